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

#include <QDir>

#include "base/services/languagefile.h"
#include "base/services/packeddefinition.h"
#include "base/services/servicemessages.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/recordfile.h"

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

// Opens every table; false when pro100 cannot be opened (the others are then closed too).
bool openLanguageFile(const QString &path, const QString &prefix)
{
    EngineState &s = state();
    const QString dir = LanguageFile::directoryFor(path);
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    const QString base = dir + rt::clipString(prefix) + QStringLiteral("lan.vrx\\!");
    for (int t = 0; t < LanguageFile::TableCount; ++t) {
        const auto table = LanguageFile::Table(t);
        s.tableNames[t] = base + LanguageFile::tableName(table);
        auto f = std::make_unique<rt::RecordFile>(LanguageFile::declaration(table), bufferFor(s, table));
        f->setDiskName(s.tableNames[t]);
        f->setCreate(true);
        if (!f->open(rt::openmode::Shared)) {
            if (table == LanguageFile::Pro100) {
                ServiceMessages::show(QStringLiteral("Open"),
                                      QStringLiteral("Open ") + s.tableNames[t] + QLatin1Char('|') + f->errorText());
                ServiceMessages::halt(QStringLiteral("Cannot open language files"));
                return false;
            }
            continue;   // read later where needed, and reported there
        }
        s.files[t] = std::move(f);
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
            ServiceMessages::halt(QStringLiteral("Get PRO101:") + errorOf(f101));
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
            ServiceMessages::halt(QStringLiteral("Get PRO102:") + errorOf(f102));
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

// Stores `definition` as the language-1 definition of (appKey, procName, name). Returns true
// when the stored definition differs from before (a new structure included).
bool storeDefinition(const QString &appKey, const QString &procName, const QString &name,
                     const QByteArray &definition, qint16 language, quint8 type)
{
    EngineState &s = state();
    rt::RecordFile *f101 = file(LanguageFile::Pro101);
    rt::RecordFile *f102 = file(LanguageFile::Pro102);
    if (!f101 || !f102) {
        ServiceMessages::halt(QStringLiteral("Get PRO101:") + errorOf(f101 ? f102 : f101));
        return false;
    }
    fillStructureId(s, appKey, procName, name);
    if (!f101->get(LanguageFile::F101_STRUKTUURIDKEY)) {
        if (f101->errorCode() != rt::fileerror::NotFound) {
            ServiceMessages::halt(QStringLiteral("Get PRO101:") + f101->errorText());
            return false;
        }
        // A new structure: the next number after the highest one stored.
        const PRO101Record wanted = s.f101;
        qint32 number = 1;
        f101->set(LanguageFile::F101_STRUKTUURNOKEY);
        if (f101->previous()) {
            number = s.f101.STRUKTUURNO + 1;
        } else if (f101->errorCode() != rt::fileerror::NoRecord) {
            ServiceMessages::halt(QStringLiteral("Previous PRO101:") + f101->errorText());
            return false;
        }
        s.f101 = wanted;
        s.f101.STRUKTUURNO = number;
        s.f101.TIPE = type;
        s.f101.GEWYSIG = 0;
        if (!f101->add()) {
            ServiceMessages::halt(QStringLiteral("Add PRO101:") + f101->errorText());
            return false;
        }
        s.f102.STRUKTUURNO = number;
        s.f102.TAALNO = language;
        f102->setMemo(definition);
        if (!f102->add()) {
            ServiceMessages::halt(QStringLiteral("Add PRO102:") + f102->errorText());
            return false;
        }
        return true;
    }

    s.f102.STRUKTUURNO = s.f101.STRUKTUURNO;
    s.f102.TAALNO = language;
    if (!f102->get(LanguageFile::F102_STRUKTUURNOKEY)) {
        if (f102->errorCode() != rt::fileerror::NotFound) {
            ServiceMessages::halt(QStringLiteral("Get PRO102:") + f102->errorText());
            return false;
        }
        // The structure's row was added but its definition never was (the two adds are not
        // one transaction): add it now instead of refusing the structure for good.
        s.f102.STRUKTUURNO = s.f101.STRUKTUURNO;
        s.f102.TAALNO = language;
        f102->setMemo(definition);
        if (!f102->add()) {
            ServiceMessages::halt(QStringLiteral("Add PRO102:") + f102->errorText());
            return false;
        }
        return true;
    }
    const bool changed = clippedBytes(f102->memo()) != clippedBytes(definition);
    if (changed) {
        s.f101.GEWYSIG = 1;
        if (!f101->put())
            ServiceMessages::show(QStringLiteral("Error"), QStringLiteral("Put PRO101:") + f101->errorText());
    }
    f102->setMemo(definition);
    if (!f102->put()) {
        ServiceMessages::halt(QStringLiteral("Put PRO102:") + f102->errorText());
        return false;
    }
    return changed;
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
