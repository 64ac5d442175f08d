// The translation engine's shared state, its language-file handling and the single-text
// translation. Design notes:
//  (1) one EngineState for the process; every PROTAALCLASS object works on it;
//  (2) the six tables stay open from the first INIT with a prefix until KILL, except pro110,
//      which is closed once its rows are in controlTypes;
//  (3) the pro100 buffer always holds the current language's row after STELTAAL and
//      GETTAALLYS; the messages of a missing definition quote its name.
#include "base/services/protaalclass.h"

#include <cstring>
#include <memory>
#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include "base/services/languagefile.h"
#include "base/services/languagesetup.h"
#include "base/services/packeddefinition.h"
#include "base/services/servicemessages.h"
#include "base/services/structuretranslation.h"
#include "runtime/core/filenames.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/systemreason.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

using zrv01::PackedDefinition;
using zrv01::ServiceMessages;

namespace {

constexpr int TextResultSize = 255;
constexpr quint8 SingleTextType = 2;

struct EngineState
{
    qint16 languageNo = 0;          // current language (pro100 TAALNO); 0 until one is set
    quint8 mode = 0;                // PROTAALCLASS::Mode*
    quint8 structureWarning = 0;    // report structures without an entry ("Not translated")
    quint8 languageWarning = 0;     // report structures without a definition in the language
    QString keptName;               // the language file's name as INIT returns it
    QString tableNames[LanguageFile::TableCount];
    PRO100Record f100{};
    PRO101Record f101{};
    PRO102Record f102{};
    PRO110Record f110{};
    std::unique_ptr<rt::RecordFile> files[LanguageFile::TableCount];
    QList<ControlType> controlTypes;
};

EngineState &state()
{
    static EngineState s;
    return s;
}

rt::RecordFile *file(LanguageFile::Table table)
{
    return state().files[table].get();
}

QString errorOf(const rt::RecordFile *f)
{
    return f ? f->errorText() : rt::fileErrorText(rt::fileerror::NotOpen);
}

// A language table that cannot be read or written: the message names the operation, and the
// system carries on in English (windows keep their design texts, code-built texts are English)
// instead of repeating the failure at every window.
void tableFailed(const QString &text)
{
    EngineState &s = state();
    ServiceMessages::show(QStringLiteral("Error"), text);
    s.mode = PROTAALCLASS::ModeOff;
    if (s.languageNo != 0)
        s.languageNo = 1;
}

void *bufferFor(EngineState &s, LanguageFile::Table table)
{
    switch (table) {
    case LanguageFile::Pro100: return &s.f100;
    case LanguageFile::Pro101: return &s.f101;
    case LanguageFile::Pro102: return &s.f102;
    case LanguageFile::Pro110: return &s.f110;
    default: return nullptr;   // the word tables are never read: their own buffers serve
    }
}

// A language file that holds some of its tables and lacks others is damaged: a lost table is
// not made again empty (its texts would be gone without a word), the file is left as it is for
// its owner, and the system runs in English. The message names the way back: the shipped copy.
void reportMissingTables(const QString &base, const QStringList &missing)
{
    QString file = base;
    file.chop(2);   // "\\!"
    file = QDir::toNativeSeparators(file);
    QString shipped = zrv01::languagesetup::shippedFile();
    if (shipped.isEmpty()) {
        const QString kept = file + QStringLiteral(".lastshipped");
        if (QFileInfo::exists(rt::posixName(kept)))
            shipped = kept;
    }
    const QString names = missing.join(QStringLiteral(", "));
    const QString english =
        QStringLiteral("The language file %1 is damaged: tables missing: %2. Orva leaves it as it is and carries on "
                       "in English. To get the translations back, close Orva and copy the shipped language file %3 "
                       "over it.");
    const QString afrikaans =
        QStringLiteral("Die taallêer %1 is beskadig: tabelle wat ontbreek: %2. Orva laat dit soos dit is en gaan in Engels "
                       "voort. Om die vertalings terug te kry, maak Orva toe en kopieer die verskafte taallêer %3 "
                       "daaroor.");
    const QString from = shipped.isEmpty() ? QStringLiteral("ZRVlan.vrx") : QDir::toNativeSeparators(shipped);
    ServiceMessages::show(QStringLiteral("Damaged language file"),
                          english.arg(file, names, from) + QLatin1Char('|') + afrikaans.arg(file, names, from));
}

// Opens every table; false when pro100 cannot be opened or the file lacks some of its tables
// (the others are then closed too). A file that lacks all of them is new: its tables are made.
bool openLanguageFile(const QString &path, const QString &prefix)
{
    EngineState &s = state();
    const QString dir = LanguageFile::directoryFor(path);
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    const QString base = dir + rt::clipString(prefix) + QStringLiteral("lan.vrx\\!");
    QStringList missing;
    for (const bool create : {false, true}) {
        for (int t = 0; t < LanguageFile::TableCount; ++t) {
            const auto table = LanguageFile::Table(t);
            if (s.files[t])
                continue;
            s.tableNames[t] = base + LanguageFile::tableName(table);
            auto f = std::make_unique<rt::RecordFile>(LanguageFile::declaration(table), bufferFor(s, table));
            f->setDiskName(s.tableNames[t]);
            f->setCreate(create);
            if (f->open(rt::openmode::Shared)) {
                s.files[t] = std::move(f);
                continue;
            }
            if (!create && f->errorCode() == rt::fileerror::FileNotFound) {
                missing << LanguageFile::tableName(table);
                continue;
            }
            if (table == LanguageFile::Pro100) {
                ServiceMessages::show(QStringLiteral("Open"),
                                      QStringLiteral("Open ") + s.tableNames[t] + QLatin1Char('|') + f->errorText());
                ServiceMessages::show(QStringLiteral("Error"), QStringLiteral("Cannot open language files"));
                return false;
            }
            // other tables are read later where needed, and reported there
        }
        if (missing.isEmpty() || create)
            return true;
        if (missing.size() < LanguageFile::TableCount) {
            reportMissingTables(base, missing);
            for (auto &f : s.files)
                f.reset();
            return false;
        }
        missing.clear();   // no table at all: a new file, whose tables are made now
    }
    return true;
}

void loadControlTypes()
{
    EngineState &s = state();
    rt::RecordFile *f = file(LanguageFile::Pro110);
    if (!f)
        return;
    s.controlTypes.clear();
    f->set(LanguageFile::F110_CONTROLEQNOKEY);
    while (f->next()) {
        s.controlTypes.append({s.f110.CONTROLEQNO, LanguageFile::string(s.f110.CONTROLNAAM, 15),
                               s.f110.TEXTTOELAATBAAR == 1, s.f110.HLPTOELAATBAAR == 1, s.f110.TIPTOELAATBAAR == 1});
    }
    f->close();
    s.files[LanguageFile::Pro110].reset();
}

QString structureText(const QString &appKey, const QString &procName, const QString &name)
{
    return QStringLiteral("App: ") + rt::clipString(appKey) + QStringLiteral("|Proc: ") + rt::clipString(procName)
           + QStringLiteral("|Window: ") + rt::clipString(name);
}

void fillStructureId(EngineState &s, const QString &appKey, const QString &procName, const QString &name)
{
    LanguageFile::setString(s.f101.APPNAAM, 16, appKey);
    LanguageFile::setString(s.f101.PROCNAAM, 80, procName);
    LanguageFile::setString(s.f101.STRUKTUURNAAM, 32, name);
}

// The structure lookup: leaves the pro101 and pro102 rows in their buffers and returns the
// definition, or nothing (the pro102 buffer's STRUKTUURNO then 0) when there is none.
std::optional<QByteArray> lookUp(const QString &appKey, const QString &procName, const QString &name,
                                 qint16 language)
{
    EngineState &s = state();
    fillStructureId(s, appKey, procName, name);
    s.f102.STRUKTUURNO = 0;
    rt::RecordFile *f101 = file(LanguageFile::Pro101);
    if (!f101 || !f101->get(LanguageFile::F101_STRUKTUURIDKEY)) {
        if (f101 && f101->errorCode() == rt::fileerror::NotFound) {
            if (s.structureWarning)
                ServiceMessages::show(QStringLiteral("Not translated"), structureText(appKey, procName, name));
        } else {
            tableFailed(QStringLiteral("Get PRO101:") + errorOf(f101));
        }
        return std::nullopt;
    }
    s.f102.STRUKTUURNO = s.f101.STRUKTUURNO;
    s.f102.TAALNO = language;
    rt::RecordFile *f102 = file(LanguageFile::Pro102);
    if (!f102 || !f102->get(LanguageFile::F102_STRUKTUURNOKEY)) {
        s.f102.STRUKTUURNO = 0;
        if (f102 && f102->errorCode() == rt::fileerror::NotFound) {
            if (s.languageWarning)
                ServiceMessages::show(QStringLiteral("Not ") + LanguageFile::string(s.f100.TAALBESKRYF, 25),
                                      structureText(appKey, procName, name));
        } else {
            tableFailed(QStringLiteral("Get PRO102:") + errorOf(f102));
        }
        return std::nullopt;
    }
    return f102->memo();
}

QByteArray clippedBytes(const QByteArray &bytes)
{
    qsizetype n = bytes.size();
    while (n > 0 && bytes[n - 1] == ' ')
        --n;
    return bytes.left(n);
}

// Rewrites the other languages' definitions of structure `number` for a new design layout.
void carryTranslations(qint32 number, const QList<zrv01::FieldEntry> &oldHome, const QList<zrv01::FieldEntry> &newHome)
{
    EngineState &s = state();
    rt::RecordFile *f102 = file(LanguageFile::Pro102);
    QList<qint16> languages;
    s.f102.STRUKTUURNO = number;
    s.f102.TAALNO = 2;
    f102->setFromBuffer(LanguageFile::F102_STRUKTUURNOKEY);
    while (f102->next() && s.f102.STRUKTUURNO == number)
        languages.append(s.f102.TAALNO);
    for (const qint16 language : std::as_const(languages)) {
        s.f102.STRUKTUURNO = number;
        s.f102.TAALNO = language;
        if (!f102->get(LanguageFile::F102_STRUKTUURNOKEY))
            continue;
        const std::optional<QList<zrv01::FieldEntry>> oldTranslation = PackedDefinition::unpack(f102->memo());
        if (!oldTranslation)
            continue;   // a damaged translation is left for the translator
        const std::optional<QByteArray> packed
            = PackedDefinition::pack(zrv01::structuretext::carry(oldHome, newHome, *oldTranslation));
        if (!packed)
            continue;
        f102->setMemo(*packed);
        if (!f102->put())
            tableFailed(QStringLiteral("Put PRO102:") + f102->errorText());
    }
}

// Adds the rows of a structure that is not in the file yet, taking its number inside one
// transaction so two programs recording at once cannot both take the same number. Returns the
// number, 0 on failure (reported), or -1 when another program added the structure meanwhile.
qint32 addStructure(const QByteArray &definition, qint16 language, quint8 type)
{
    EngineState &s = state();
    rt::RecordFile *f101 = file(LanguageFile::Pro101);
    rt::RecordFile *f102 = file(LanguageFile::Pro102);
    const PRO101Record wanted = s.f101;
    rt::Transaction transaction;
    // A transaction of this thread that is already running (none is expected while a window
    // opens) is left alone: the rows are then added as the thread's other writes are.
    if (!transaction.begin(2, {f101, f102})
        && rt::ThreadContext::current().errorCode() != rt::fileerror::TransactionActive) {
        tableFailed(QStringLiteral("Previous PRO101:") + rt::ThreadContext::current().errorText());
        return 0;
    }
    qint32 number = 1;
    f101->set(LanguageFile::F101_STRUKTUURNOKEY);
    if (f101->previous()) {
        number = s.f101.STRUKTUURNO + 1;
    } else if (f101->errorCode() != rt::fileerror::NoRecord) {
        tableFailed(QStringLiteral("Previous PRO101:") + f101->errorText());
        return 0;
    }
    s.f101 = wanted;
    s.f101.STRUKTUURNO = number;
    s.f101.TIPE = type;
    s.f101.GEWYSIG = 0;
    if (!f101->add()) {
        if (f101->errorCode() == rt::fileerror::DuplicateKey) {
            s.f101 = wanted;
            return -1;
        }
        tableFailed(QStringLiteral("Add PRO101:") + f101->errorText());
        return 0;
    }
    s.f102.STRUKTUURNO = number;
    s.f102.TAALNO = language;
    f102->setMemo(definition);
    if (!f102->add()) {
        tableFailed(QStringLiteral("Add PRO102:") + f102->errorText());
        return 0;
    }
    if (transaction.isActive() && !transaction.commit()) {
        tableFailed(QStringLiteral("Add PRO101:") + rt::ThreadContext::current().errorText());
        return 0;
    }
    return number;
}

// Stores `definition` as the language-1 definition of (appKey, procName, name); when it changed
// and the structure is not a single text, the other languages are carried to the new layout.
// Returns true when the stored definition differs from before (a new structure included).
bool storeDefinition(const QString &appKey, const QString &procName, const QString &name,
                     const QByteArray &definition, qint16 language, quint8 type)
{
    EngineState &s = state();
    rt::RecordFile *f101 = file(LanguageFile::Pro101);
    rt::RecordFile *f102 = file(LanguageFile::Pro102);
    if (!f101 || !f102) {
        tableFailed(QStringLiteral("Get PRO101:") + errorOf(f101 ? f102 : f101));
        return false;
    }
    fillStructureId(s, appKey, procName, name);
    if (!f101->get(LanguageFile::F101_STRUKTUURIDKEY)) {
        if (f101->errorCode() != rt::fileerror::NotFound) {
            tableFailed(QStringLiteral("Get PRO101:") + f101->errorText());
            return false;
        }
        const qint32 added = addStructure(definition, language, type);
        if (added >= 0)
            return added > 0;
        // Another program recorded it first: store over its row below.
        if (!f101->get(LanguageFile::F101_STRUKTUURIDKEY)) {
            tableFailed(QStringLiteral("Get PRO101:") + f101->errorText());
            return false;
        }
    }

    s.f102.STRUKTUURNO = s.f101.STRUKTUURNO;
    s.f102.TAALNO = language;
    if (!f102->get(LanguageFile::F102_STRUKTUURNOKEY)) {
        if (f102->errorCode() != rt::fileerror::NotFound) {
            tableFailed(QStringLiteral("Get PRO102:") + f102->errorText());
            return false;
        }
        // The structure's row was added but its definition never was: add it now instead of
        // refusing the structure for good.
        s.f102.STRUKTUURNO = s.f101.STRUKTUURNO;
        s.f102.TAALNO = language;
        f102->setMemo(definition);
        if (!f102->add()) {
            tableFailed(QStringLiteral("Add PRO102:") + f102->errorText());
            return false;
        }
        return true;
    }
    const QByteArray old = f102->memo();
    const bool changed = clippedBytes(old) != clippedBytes(definition);
    std::optional<QList<zrv01::FieldEntry>> oldHome, newHome;
    if (changed) {
        s.f101.GEWYSIG = 1;
        if (!f101->put())
            ServiceMessages::show(QStringLiteral("Error"), QStringLiteral("Put PRO101:") + f101->errorText());
        if (type != SingleTextType) {
            oldHome = PackedDefinition::unpack(old);
            newHome = PackedDefinition::unpack(definition);
        }
    }
    f102->setMemo(definition);
    if (!f102->put()) {
        tableFailed(QStringLiteral("Put PRO102:") + f102->errorText());
        return false;
    }
    if (oldHome && newHome)
        carryTranslations(s.f101.STRUKTUURNO, *oldHome, *newHome);
    return changed;
}

// The runtime tells the system's reasons from any thread, so it gets their Afrikaans once, as the
// file opens: read without the engine's warnings, since a language file of an older build has
// none and leaves them in English.
void handOverSystemReasons()
{
    EngineState &s = state();
    const quint8 structureWarning = std::exchange(s.structureWarning, quint8(0));
    const quint8 languageWarning = std::exchange(s.languageWarning, quint8(0));
    QHash<QString, QString> afrikaans;
    for (const rt::SystemReasonText &t : rt::systemReasonTexts()) {
        const QString name = QString::fromLatin1(t.name);
        const std::optional<QByteArray> definition =
            lookUp(QStringLiteral("zrv01"), QString::fromLatin1(zrv01::SystemReasonProcedure), name, 2);
        if (definition)
            afrikaans.insert(name, rt::clipString(PackedDefinition::unpackText(*definition)));
    }
    s.structureWarning = structureWarning;
    s.languageWarning = languageWarning;
    rt::setSystemReasonsInAfrikaans(afrikaans);
}

QString fitted(const QString &text)
{
    return text.left(TextResultSize).leftJustified(TextResultSize, QLatin1Char(' '));
}

} // namespace

QString PROTAALCLASS::INIT(const QString &prefix, const QString &path, quint8 mode, qint16 language,
                           quint8 structureWarning, quint8 languageWarning)
{
    EngineState &s = state();
    if (rt::clipString(prefix).isEmpty())
        return s.keptName;
    s.mode = mode;
    s.structureWarning = structureWarning;
    s.languageWarning = languageWarning;
    if (!s.files[LanguageFile::Pro100]) {
        if (!openLanguageFile(path, prefix)) {
            KILL();
            return QString();
        }
        s.keptName = s.tableNames[LanguageFile::Pro100];
    }
    STELTAAL(mode != ModeOff ? language : 1);
    if (s.controlTypes.isEmpty())
        loadControlTypes();
    if (mode == ModeTranslate)
        handOverSystemReasons();
    return s.keptName;
}

void PROTAALCLASS::KILL()
{
    EngineState &s = state();
    s.mode = ModeOff;
    s.languageNo = 0;
    for (auto &f : s.files)
        f.reset();   // closes the table
    s.controlTypes.clear();
}

QString PROTAALCLASS::VERTAALSTRING(const QString &appKey, const QString &procName, const QString &name,
                                    const QString &text, qint16 language)
{
    EngineState &s = state();
    switch (s.mode) {
    case ModeTranslate: {
        const qint16 wanted = language == 0 ? s.languageNo : language;
        if (wanted == 1)
            return fitted(text);
        const std::optional<QByteArray> definition = lookUp(appKey, procName, name, wanted);
        return fitted(definition ? PackedDefinition::unpackText(*definition) : text);
    }
    case ModeSaveTexts:
        (void)storeDefinition(appKey, procName, name, PackedDefinition::packText(text), 1, SingleTextType);
        return text;
    default:
        return text;
    }
}

void PROTAALCLASS::VERTAALSTRUKTUUR(zrv01::TranslationTarget &target, const QString &appKey,
                                    const QString &procName, const QString &structureName, qint32 lastField,
                                    qint16 language)
{
    EngineState &s = state();
    if (s.mode == ModeTranslate) {
        const qint16 wanted = language == 0 ? s.languageNo : language;
        if (wanted == 1 && language == 0)
            return;
        const std::optional<QByteArray> definition = lookUp(appKey, procName, structureName, wanted);
        if (!definition)
            return;
        const std::optional<QList<zrv01::FieldEntry>> stored = PackedDefinition::unpack(*definition);
        if (!stored) {
            ServiceMessages::show(QStringLiteral("Error %1").arg(s.f101.STRUKTUURNO),
                                  QStringLiteral("Definition in %1 outdated")
                                      .arg(LanguageFile::string(s.f100.TAALBESKRYF, 25)));
            return;
        }
        (void)zrv01::structuretext::apply(target, *stored, lastField, s.f101.STRUKTUURNO,
                                          LanguageFile::string(s.f100.TAALBESKRYF, 25));
    } else if (s.mode == ModeSaveTexts) {
        const QList<zrv01::FieldEntry> captured = zrv01::structuretext::capture(target, lastField);
        const quint8 type = quint8(captured.isEmpty() ? 0 : captured.first().TIPE);
        if (const std::optional<QByteArray> packed = PackedDefinition::pack(captured))
            (void)storeDefinition(appKey, procName, structureName, *packed, 1, type);
    }
}

void PROTAALCLASS::STELTAAL(qint16 language)
{
    EngineState &s = state();
    rt::RecordFile *f = file(LanguageFile::Pro100);
    if (!f)
        return;
    const PRO100Record saved = s.f100;
    s.f100.TAALNO = language;
    if (!f->get(LanguageFile::F100_TAALNOKEY)) {
        s.f100 = saved;
        return;
    }
    s.languageNo = language;
}

void PROTAALCLASS::SETTAALMODE(quint8 mode)
{
    state().mode = mode;
}

quint8 PROTAALCLASS::GETTAALMODE() const
{
    return state().mode;
}

qint16 PROTAALCLASS::GETTAALNO() const
{
    return state().languageNo;
}

QString PROTAALCLASS::GETTAALNAAM()
{
    EngineState &s = state();
    rt::RecordFile *f = file(LanguageFile::Pro100);
    s.f100.TAALNO = s.languageNo;
    if (!f || !f->get(LanguageFile::F100_TAALNOKEY)) {
        std::memset(&s.f100, 0, sizeof s.f100);
        LanguageFile::setString(s.f100.TAALBESKRYF, 25, QString());
        LanguageFile::setString(s.f100.KIESTAALBYSKRIF, 40, QString());
        LanguageFile::setString(s.f100.TAALBYSKRIF, 20, QString());
        LanguageFile::setString(s.f100.KIESBYSKRIF, 20, QString());
        LanguageFile::setString(s.f100.KLAARBYSKRIF, 20, QString());
        LanguageFile::setString(s.f100.HELPBYSKRIF, 20, QString());
        LanguageFile::setString(s.f100.TAALBESKRYF, 25, QStringLiteral("**********"));
    }
    return LanguageFile::string(s.f100.TAALBESKRYF, 25);
}

void PROTAALCLASS::GETTAALLYS(QStringList &queue)
{
    EngineState &s = state();
    queue.clear();
    if (rt::RecordFile *f = file(LanguageFile::Pro100)) {
        f->set(LanguageFile::F100_TAALNOKEY);
        while (f->next()) {
            queue.append(QStringLiteral("%1-").arg(int(s.f100.TAALNO), 2, 10, QLatin1Char('0'))
                         + LanguageFile::string(s.f100.TAALBESKRYF, 25).leftJustified(25, QLatin1Char(' ')));
        }
    }
    STELTAAL(s.languageNo);
}

QList<PRO100Record> PROTAALCLASS::languageRows()
{
    EngineState &s = state();
    QList<PRO100Record> rows;
    if (rt::RecordFile *f = file(LanguageFile::Pro100)) {
        f->set(LanguageFile::F100_TAALNOKEY);
        while (f->next())
            rows.append(s.f100);
    }
    PROTAALCLASS().STELTAAL(s.languageNo);
    return rows;
}

const PRO100Record &PROTAALCLASS::languageRecord()
{
    return state().f100;
}

std::optional<ControlType> PROTAALCLASS::controlType(qint32 code)
{
    for (const ControlType &t : std::as_const(state().controlTypes)) {
        if (t.CONTROLEQNO == code)
            return t;
    }
    return std::nullopt;
}

QString PROTAALCLASS::tableFileName(int table)
{
    Q_ASSERT(table >= 0 && table < LanguageFile::TableCount);
    return state().tableNames[table];
}
