// The shipped contents of the language file's pro100 and pro110 tables and the first-start copy
// of the shipped file.
#include "base/services/languagesetup.h"

#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QMap>

#include "base/services/languagefile.h"
#include "base/services/packeddefinition.h"
#include "runtime/core/filenames.h"
#include "runtime/core/wholefile.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace zrv01::languagesetup {

QList<LanguageRow> shippedLanguages()
{
    return {
        {1, QStringLiteral("English"), QStringLiteral("Choose Language"), QStringLiteral("Language"),
         QStringLiteral("&Choose"), QStringLiteral("Close"), QStringLiteral("Help")},
        {2, QStringLiteral("Afrikaans"), QStringLiteral("Kies Taal"), QStringLiteral("Taal"),
         QStringLiteral("&Kies"), QStringLiteral("Klaar"), QStringLiteral("Help")},
    };
}

QList<ControlType> shippedControlTypes()
{
    // code, name, text, status-bar message, tip. A list's "text" is its column headers.
    return {
        {2, QStringLiteral("String"), true, false, true},
        {3, QStringLiteral("Image"), false, false, true},
        {8, QStringLiteral("Entry"), false, true, true},
        {9, QStringLiteral("Button"), true, true, true},
        {10, QStringLiteral("Prompt"), true, true, true},
        {11, QStringLiteral("Option"), true, true, true},
        {12, QStringLiteral("Check"), true, true, true},
        {13, QStringLiteral("Group"), true, false, true},
        {14, QStringLiteral("List"), true, true, true},
        {15, QStringLiteral("Combo"), true, true, true},
        {17, QStringLiteral("Text"), false, true, true},
        {19, QStringLiteral("Menu"), true, true, true},
        {20, QStringLiteral("Item"), true, true, true},
        {21, QStringLiteral("Radio"), true, true, true},
        {24, QStringLiteral("Frame"), true, false, false},
        {25, QStringLiteral("Window"), true, false, false},
        {33, QStringLiteral("DropList"), true, true, true},
        {34, QStringLiteral("DropCombo"), true, true, true},
        {35, QStringLiteral("Progress"), false, true, true},
        {37, QStringLiteral("Sheet"), false, true, true},
        {38, QStringLiteral("Tab"), true, true, true},
    };
}

namespace {

// Adds the row in the buffer, or writes it over the row with the same primary key.
bool addOrPut(rt::RecordFile &f, int primaryKey, const void *row, int size)
{
    QByteArray wanted(static_cast<const char *>(row), size);
    if (f.get(primaryKey)) {
        std::memcpy(f.buffer(), wanted.constData(), size);
        return f.put();
    }
    std::memcpy(f.buffer(), wanted.constData(), size);
    return f.add();
}

} // namespace

bool writeTables(const QString &tableBase)
{
    // A language file holds all six tables: one that lacks any is damaged.
    for (int t = 0; t < LanguageFile::TableCount; ++t) {
        const auto table = LanguageFile::Table(t);
        rt::RecordFile f(LanguageFile::declaration(table));
        f.setDiskName(tableBase + LanguageFile::tableName(table));
        f.setCreate(true);
        if (!f.open(rt::openmode::Shared))
            return false;
    }
    PRO100Record r100{};
    rt::RecordFile f100(LanguageFile::declaration(LanguageFile::Pro100), &r100);
    f100.setDiskName(tableBase + LanguageFile::tableName(LanguageFile::Pro100));
    f100.setCreate(true);
    if (!f100.open(rt::openmode::Shared))
        return false;
    for (const LanguageRow &l : shippedLanguages()) {
        f100.clearBuffer();
        r100.TAALNO = l.number;
        LanguageFile::setString(r100.TAALBESKRYF, 25, l.name);
        LanguageFile::setString(r100.KIESTAALBYSKRIF, 40, l.chooseTitle);
        LanguageFile::setString(r100.TAALBYSKRIF, 20, l.language);
        LanguageFile::setString(r100.KIESBYSKRIF, 20, l.choose);
        LanguageFile::setString(r100.KLAARBYSKRIF, 20, l.close);
        LanguageFile::setString(r100.HELPBYSKRIF, 20, l.help);
        const PRO100Record row = r100;
        if (!addOrPut(f100, LanguageFile::F100_TAALNOKEY, &row, sizeof row))
            return false;
    }
    PRO110Record r110{};
    rt::RecordFile f110(LanguageFile::declaration(LanguageFile::Pro110), &r110);
    f110.setDiskName(tableBase + LanguageFile::tableName(LanguageFile::Pro110));
    f110.setCreate(true);
    if (!f110.open(rt::openmode::Shared))
        return false;
    for (const ControlType &t : shippedControlTypes()) {
        f110.clearBuffer();
        r110.CONTROLEQNO = t.CONTROLEQNO;
        LanguageFile::setString(r110.CONTROLNAAM, 15, t.CONTROLNAAM);
        r110.TEXTTOELAATBAAR = t.TEXTTOELAATBAAR ? 1 : 0;
        r110.HLPTOELAATBAAR = t.HLPTOELAATBAAR ? 1 : 0;
        r110.TIPTOELAATBAAR = t.TIPTOELAATBAAR ? 1 : 0;
        const PRO110Record row = r110;
        if (!addOrPut(f110, LanguageFile::F110_CONTROLEQNOKEY, &row, sizeof row))
            return false;
    }
    return true;
}

QString shippedFileName()
{
    return QStringLiteral("ZRVlan.vrx");
}

namespace {

constexpr quint8 SingleText = 2;

struct Tables
{
    PRO100Record r100{};
    PRO101Record r101{};
    PRO102Record r102{};
    PRO110Record r110{};
    rt::RecordFile f100{LanguageFile::declaration(LanguageFile::Pro100), &r100};
    rt::RecordFile f101{LanguageFile::declaration(LanguageFile::Pro101), &r101};
    rt::RecordFile f102{LanguageFile::declaration(LanguageFile::Pro102), &r102};
    rt::RecordFile f110{LanguageFile::declaration(LanguageFile::Pro110), &r110};

    bool open(const QString &path, int mode)
    {
        const QString base = path + QStringLiteral("\\!");
        for (auto [file, table] : {std::pair{&f100, LanguageFile::Pro100}, std::pair{&f101, LanguageFile::Pro101},
                                   std::pair{&f102, LanguageFile::Pro102}, std::pair{&f110, LanguageFile::Pro110}}) {
            file->setDiskName(base + LanguageFile::tableName(table));
            file->setCreate(mode != rt::openmode::ReadOnly);
            if (!file->open(mode))
                return false;
        }
        return true;
    }
};

// The definitions of one structure, by language.
QMap<qint16, QByteArray> definitions(Tables &t, qint32 number)
{
    QMap<qint16, QByteArray> out;
    t.r102 = PRO102Record{};
    t.r102.STRUKTUURNO = number;
    t.f102.setFromBuffer(LanguageFile::F102_STRUKTUURNOKEY, 1);
    while (t.f102.next()) {
        const PRO102Record row = t.r102;
        if (row.STRUKTUURNO != number)
            break;
        out.insert(qint16(row.TAALNO), t.f102.memo());
    }
    return out;
}

QByteArray clipped(QByteArray bytes)
{
    while (!bytes.isEmpty() && (bytes.back() == ' ' || bytes.back() == '\0'))
        bytes.chop(1);
    return bytes;
}

// A translation of the copy made for an older design, brought to the shipped design: a control
// whose design texts did not change keeps the copy's translation (it may be the user's own
// edit); a new or changed one takes the shipped translation, or the design text without one.
std::optional<QByteArray> carried(const QByteArray &oldHome, const QByteArray &newHome, const QByteArray &oldTranslation,
                                  const std::optional<QByteArray> &shippedTranslation)
{
    const auto oldEntries = PackedDefinition::unpack(oldHome);
    const auto newEntries = PackedDefinition::unpack(newHome);
    const auto translated = PackedDefinition::unpack(oldTranslation);
    if (!oldEntries || !newEntries || !translated)
        return shippedTranslation;
    std::optional<QList<FieldEntry>> shipped;
    if (shippedTranslation)
        shipped = PackedDefinition::unpack(*shippedTranslation);
    const auto byNumber = [](const QList<FieldEntry> &entries, qint32 no) -> const FieldEntry * {
        for (const FieldEntry &e : entries) {
            if (e.NO == no)
                return &e;
        }
        return nullptr;
    };
    QList<FieldEntry> result;
    result.reserve(newEntries->size());
    for (const FieldEntry &entry : *newEntries) {
        const FieldEntry *before = byNumber(*oldEntries, entry.NO);
        const FieldEntry *mine = byNumber(*translated, entry.NO);
        const FieldEntry *theirs = shipped ? byNumber(*shipped, entry.NO) : nullptr;
        if (before && *before == entry && mine && mine->TIPE == entry.TIPE)
            result.append(*mine);
        else if (theirs && theirs->TIPE == entry.TIPE)
            result.append(*theirs);
        else
            result.append(entry);
    }
    return PackedDefinition::pack(result);
}

bool writeDefinition(Tables &t, qint32 number, qint16 language, const QByteArray &definition)
{
    t.r102 = PRO102Record{};
    t.r102.STRUKTUURNO = number;
    t.r102.TAALNO = language;
    if (t.f102.get(LanguageFile::F102_STRUKTUURNOKEY)) {
        if (t.f102.memo() == definition)
            return true;
        t.f102.setMemo(definition);
        return t.f102.put();
    }
    t.r102.STRUKTUURNO = number;
    t.r102.TAALNO = language;
    t.f102.setMemo(definition);
    return t.f102.add();
}

// The definitions the previous shipped file held for the structure of `shippedRow` (same library,
// procedure and structure name); none when there is no previous file or it lacked the structure.
QMap<qint16, QByteArray> previousDefinitions(Tables *previous, const PRO101Record &shippedRow)
{
    if (!previous)
        return {};
    previous->r101 = shippedRow;
    if (!previous->f101.get(LanguageFile::F101_STRUKTUURIDKEY))
        return {};
    const qint32 number = previous->r101.STRUKTUURNO;
    return definitions(*previous, number);
}

// Brings one shipped structure into the copy (see mergeShippedRows).
bool mergeStructure(Tables &copy, const PRO101Record &shippedRow, const QMap<qint16, QByteArray> &shipped,
                    const QMap<qint16, QByteArray> &previous)
{
    copy.r101 = shippedRow;
    qint32 number = 0;
    if (copy.f101.get(LanguageFile::F101_STRUKTUURIDKEY)) {
        number = copy.r101.STRUKTUURNO;
    } else {
        if (copy.f101.errorCode() != rt::fileerror::NotFound)
            return false;
        copy.f101.set(LanguageFile::F101_STRUKTUURNOKEY);
        number = copy.f101.previous() ? copy.r101.STRUKTUURNO + 1 : 1;
        copy.r101 = shippedRow;
        copy.r101.STRUKTUURNO = number;
        copy.r101.GEWYSIG = 0;
        if (!copy.f101.add())
            return false;
    }
    const QMap<qint16, QByteArray> mine = definitions(copy, number);
    const QByteArray shippedHome = shipped.value(1);
    const bool sameDesign = !mine.contains(1) || !shipped.contains(1) || clipped(mine.value(1)) == clipped(shippedHome);
    // A translation that still reads as the previous shipped file had it was never changed here:
    // it takes the shipped text, corrections included. One changed here is the user's, and kept.
    const auto untouched = [&](qint16 language) {
        return previous.contains(language) && clipped(previous.value(language)) == clipped(mine.value(language));
    };
    for (auto it = shipped.cbegin(); it != shipped.cend(); ++it) {
        if (it.key() == 1)
            continue;
        if ((!mine.contains(it.key()) || untouched(it.key())) && !writeDefinition(copy, number, it.key(), it.value()))
            return false;
    }
    if (!mine.contains(1) && shipped.contains(1) && !writeDefinition(copy, number, 1, shippedHome))
        return false;
    if (sameDesign)
        return true;
    // The program's design of this structure changed since the copy was made.
    if (!writeDefinition(copy, number, 1, shippedHome))
        return false;
    for (auto it = mine.cbegin(); it != mine.cend(); ++it) {
        if (it.key() == 1 || (shipped.contains(it.key()) && untouched(it.key())))
            continue;
        const std::optional<QByteArray> theirs =
            shipped.contains(it.key()) ? std::optional<QByteArray>(shipped.value(it.key())) : std::nullopt;
        std::optional<QByteArray> merged;
        if (shippedRow.TIPE == SingleText)
            merged = theirs;
        else
            merged = carried(mine.value(1), shippedHome, it.value(), theirs);
        if (merged && !writeDefinition(copy, number, it.key(), *merged))
            return false;
    }
    return true;
}

template <typename Row>
bool addMissing(rt::RecordFile &from, Row &fromRow, rt::RecordFile &to, Row &toRow, int primaryKey)
{
    from.set(primaryKey);
    while (from.next()) {
        toRow = fromRow;
        if (to.get(primaryKey))
            continue;
        if (to.errorCode() != rt::fileerror::NotFound)
            return false;
        toRow = fromRow;
        if (!to.add() && to.errorCode() != rt::fileerror::DuplicateKey)
            return false;
    }
    return from.errorCode() == rt::fileerror::NoRecord;
}

// The shipped file as it was last brought into the copy, kept beside the copy: a translation of
// the copy that still equals it was never changed by the user.
QString previousShippedPath(const QString &copyPath)
{
    return copyPath + QStringLiteral(".lastshipped");
}

QString stampOf(const QFileInfo &shipped)
{
    return QStringLiteral("%1 %2 %3").arg(shipped.canonicalFilePath()).arg(shipped.size())
        .arg(shipped.lastModified().toMSecsSinceEpoch());
}

} // namespace

bool mergeShippedRows(const QString &copyPath, const QString &shippedPath, const QString &previousPath)
{
    Tables shipped;
    Tables copy;
    if (!shipped.open(shippedPath, rt::openmode::ReadOnly | rt::openmode::DenyNone)
        || !copy.open(copyPath, rt::openmode::Shared))
        return false;
    // Without the previous shipped file every translation of the copy counts as the user's.
    std::optional<Tables> previous;
    if (!previousPath.isEmpty() && QFileInfo::exists(previousPath)) {
        previous.emplace();
        if (!previous->open(previousPath, rt::openmode::ReadOnly | rt::openmode::DenyNone))
            previous.reset();
    }
    rt::Transaction transaction;
    if (!transaction.begin(5, {&copy.f100, &copy.f101, &copy.f102, &copy.f110}))
        return false;
    if (!addMissing(shipped.f110, shipped.r110, copy.f110, copy.r110, LanguageFile::F110_CONTROLEQNOKEY))
        return false;
    // The site's languages are the copy's: a language the site removed is not brought back.
    QList<qint16> languages{1};
    copy.f100.set(LanguageFile::F100_TAALNOKEY);
    while (copy.f100.next()) {
        const qint16 language = copy.r100.TAALNO;   // a copy: the record is packed
        languages.append(language);
    }
    shipped.f101.set(LanguageFile::F101_STRUKTUURNOKEY);
    while (shipped.f101.next()) {
        const PRO101Record row = shipped.r101;
        QMap<qint16, QByteArray> texts = definitions(shipped, row.STRUKTUURNO);
        texts.removeIf([&languages](const auto &it) { return !languages.contains(it.key()); });
        if (!mergeStructure(copy, row, texts, previousDefinitions(previous ? &*previous : nullptr, row)))
            return false;
    }
    if (shipped.f101.errorCode() != rt::fileerror::NoRecord)
        return false;
    return transaction.commit();
}

QString shippedFile(const QString &shareDir)
{
    QStringList sources;
    if (!shareDir.isEmpty()) {
        sources << QDir(shareDir).filePath(shippedFileName());
    } else {
        const QString appDir = QCoreApplication::applicationDirPath();
        sources << QDir(appDir).filePath(shippedFileName())
                << QDir(appDir).filePath(QStringLiteral("../share/orva/") + shippedFileName());
    }
    for (const QString &candidate : std::as_const(sources)) {
        const QString source = rt::findFileNoCase(candidate);
        if (QFileInfo::exists(source))
            return source;
    }
    return QString();
}

bool installLanguageFile(const QString &programDir, const QString &shareDir)
{
    std::function<void()> keepShipped;
    const bool installed = installLanguageFile(programDir, shareDir, &keepShipped);
    if (keepShipped)
        keepShipped();
    return installed;
}

bool installLanguageFile(const QString &programDir, const QString &shareDir, std::function<void()> *keepShipped)
{
    *keepShipped = nullptr;
    const QString target = rt::findFileNoCase(QDir(programDir).filePath(shippedFileName()));
    if (const QString source = shippedFile(shareDir); !source.isEmpty()) {
        if (QFileInfo::exists(target)) {
            // An update ships rows the copy lacks; the copy's own rows (the user's translations)
            // are kept. The stamp beside the copy says which shipped file was merged last.
            const QFileInfo info(source);
            if (info.canonicalFilePath() == QFileInfo(target).canonicalFilePath())
                return true;
            QFile stampFile(target + QStringLiteral(".shipped"));
            const QString stamp = stampOf(info);
            if (QString::fromUtf8(rt::readWholeFile(stampFile.fileName(), 64 * 1024).bytes) == stamp)
                return true;
            // A stamp that cannot be written only makes the next start merge once more.
            if (mergeShippedRows(target, source, previousShippedPath(target))
                && rt::copyWholeFile(source, previousShippedPath(target)))
                (void)rt::replaceWholeFile(stampFile.fileName(), stamp.toUtf8());
            return true;
        }
        QDir().mkpath(programDir);
        if (!rt::copyWholeFile(source, target))
            return false;
        // Without the stamp the next start merges once more, which changes nothing in a copy
        // still as shipped: a start cut short before this is done loses nothing.
        *keepShipped = [source, target] {
            (void)rt::copyWholeFile(source, previousShippedPath(target));
            (void)rt::replaceWholeFile(target + QStringLiteral(".shipped"), stampOf(QFileInfo(source)).toUtf8());
        };
        return true;
    }
    return QFileInfo::exists(target);
}

} // namespace zrv01::languagesetup
