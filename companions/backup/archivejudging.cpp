// What a backup archive must be for a restore to take it; see archivejudging.h.
#include "companions/backup/archivejudging.h"

#include <cerrno>
#include <limits>
#include <memory>
#include <vector>

#include <unistd.h>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/sharedprocedures.h"
#include "companions/backup/backupsteps.h"
#include "companions/backup/restoreschema.h"
#include "companions/conversion/layoutversions.h"
#include "runtime/core/filenames.h"
#include "runtime/core/inifile.h"
#include "runtime/core/language.h"
#include "runtime/core/systemreason.h"
#include "runtime/core/wholefile.h"
#include "runtime/records/connection.h"
#include "runtime/records/databasecopy.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/recordfile.h"

namespace okaback {

using namespace steps;

namespace {

// A data set's pages in use hold its records: once there are many of them they pack to no less
// than a fiftieth of their size. Its free pages are zeros (the program's SQLite zeroes every page
// it frees), which pack to a thousandth, so that a set most of whose records were removed packs
// far tighter as a whole. Pages said to be in use of more than `PackedRatioFrom` bytes that pack
// more than `MaxPackedRatio` times tighter are no data set's: inflating them would only cost
// time and the disk.
constexpr qint64 PackedRatioFrom = qint64(64) << 20;
constexpr qint64 MaxPackedRatio = 100;

// The number of `bytes` bytes at `at` of a database's header, most significant first.
quint32 number(const QByteArray &header, int at, int bytes)
{
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | quint8(header.at(at + i));
    return value;
}

// The size of the pages of a record database whose first bytes are `header`; 0 when it tells none.
quint32 pageSizeOf(const QByteArray &header)
{
    if (header.size() < 18)
        return 0;
    const quint32 size = number(header, 16, 2);
    return size == 1 ? 65536 : size;
}

// `problem`, a clause about the record database, as a sentence about the archive `archivePath`;
// or, with `ownSet`, about the user's own data set in that folder, of which the archive is the
// backup being made: the user knows the set, not the archive, and it is the program's own.
QString holdsNoDataSet(const QString &archivePath, const QString &problem, const QString &ownSet = QString())
{
    if (!ownSet.isEmpty())
        return rt::inLanguage("The data set %1 cannot be backed up as it is: %2 (in its %3), so a restore would refuse "
                              "its backup.",
                              "Die datastel %1 kan nie gerugsteun word soos dit is nie: %2 (in sy %3), dus sou 'n "
                              "herstel sy rugsteun weier.")
            .arg(QDir::toNativeSeparators(ownSet), problem, rt::dataSetDatabaseName());
    return rt::inLanguage("%1 holds no data set of this program: %2 (in its %3).",
                          "%1 bevat geen datastel van hierdie program nie: %2 (in sy %3).")
        .arg(archivePath, problem, rt::dataSetDatabaseName());
}

// What the judging says of a database whose reading was stopped at a bound.
QString readTooMuch()
{
    return rt::inLanguage("judging it reads more than %1 bytes, more than any data set of this program needs",
                          "om dit te beoordeel word meer as %1 grepe gelees, meer as wat enige datastel van hierdie "
                          "program nodig het")
        .arg(rt::zip::EntryReadBudget);
}

QString tooFilled(qint64 bound)
{
    return rt::inLanguage("its pages hold more data than the %1 bytes that its header counts in use",
                          "sy bladsye bevat meer data as die %1 grepe wat sy kop as in gebruik tel")
        .arg(bound);
}

// A clause of the archive's own ("X: orva.vrx: its packed data is damaged") as a sentence.
QString sentence(const QString &clause)
{
    return clause.endsWith(QLatin1Char('.')) ? clause : clause + QLatin1Char('.');
}

// Why a record database whose first bytes are `header`, which unpacks to `size` bytes and takes
// `packed` bytes in its archive, is no database of a data set; empty when its header is sound.
// Such a file begins with a header of 100 bytes: its mark, its page size, the versions of its
// format, the number of its pages (when the two counters it keeps agree) and of its free pages.
QString headerProblem(const QByteArray &header, qint64 size, qint64 packed)
{
    if (header.size() < 100 || !header.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return rt::inLanguage("it is no database", "dit is geen databasis nie");
    const quint32 pageSize = pageSizeOf(header);
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || number(header, 19, 1) < 1 || number(header, 19, 1) > 2
        || number(header, 44, 4) > 4 || number(header, 56, 4) > 3)
        return rt::inLanguage("it is a database of a form that this program does not read",
                              "dit is 'n databasis van 'n vorm wat hierdie program nie lees nie");
    // The program stores text as UTF-8 only (0: not told, read as UTF-8).
    if (number(header, 56, 4) > 1)
        return rt::inLanguage("its text is stored as %1, but this program stores text as UTF-8",
                              "sy teks is as %1 gestoor, maar hierdie program stoor teks as UTF-8")
            .arg(number(header, 56, 4) == 2 ? QStringLiteral("UTF-16le") : QStringLiteral("UTF-16be"));
    // A database of this program always tells its pages; bytes after them are none of its data.
    const quint32 pages = number(header, 28, 4);
    const bool pagesKnown = number(header, 24, 4) == number(header, 92, 4) && pages > 0;
    if (size < pageSize || (pagesKnown && size < qint64(pages) * pageSize))
        return rt::inLanguage("it is cut short", "dit is afgekap");
    if (!pagesKnown)
        return rt::inLanguage("its header does not tell how many pages it has",
                              "sy kop sê nie hoeveel bladsye dit het nie");
    if (size > qint64(pages) * pageSize)
        return rt::inLanguage("it is %1 bytes long, more than its %2 pages of %3 bytes",
                              "dit is %1 grepe lank, meer as sy %2 bladsye van %3 grepe")
            .arg(size)
            .arg(pages)
            .arg(pageSize);
    // The first page holds the schema: it is never free.
    const quint32 free = number(header, 36, 4);
    if (free >= pages)
        return rt::inLanguage("its header counts %1 free pages of its %2", "sy kop tel %1 vrye bladsye van sy %2")
            .arg(free)
            .arg(pages);
    const qint64 inUse = qint64(pages - free) * pageSize;
    if (inUse > PackedRatioFrom && inUse / MaxPackedRatio > packed)
        return rt::inLanguage("its pages in use, %1 bytes, are packed into %2 bytes, which no data set of this program "
                              "packs into: only empty pages pack so tightly",
                              "sy bladsye in gebruik, %1 grepe, is in %2 grepe ingepak, waarin geen datastel van hierdie "
                              "program inpak nie: net leë bladsye pak so dig in")
            .arg(inUse)
            .arg(packed);
    return QString();
}

// The most bytes that are not zeros in a database whose header is `header` (sound, see
// headerProblem): its pages in use, and the pages that list its free pages, each of which lists
// at most a quarter of its size in page numbers.
qint64 filledBoundOf(const QByteArray &header)
{
    const qint64 pageSize = pageSizeOf(header);
    const qint64 pages = number(header, 28, 4);
    const qint64 free = number(header, 36, 4);
    const qint64 usable = pageSize - quint8(header.at(20));
    const qint64 listing = free / std::max<qint64>(1, usable / 4 - 8) + 1;
    return (pages - free + std::min(free, listing)) * pageSize;
}

// Why the entries of an archive are not those of a data set: only the record database and the
// settings files a data set's folder holds, each of at most maxSettingsBytes() and each once
// whatever the case of its letters, in the archive's top folder; a sentence naming the archive,
// empty when they are. Names are judged as their bytes say: a byte that is not UTF-8 matches
// none of them.
QString entriesProblem(const QString &archivePath, const QList<rt::zip::EntryInfo> &entries)
{
    // A control character of a name shows as a mark of its own, never as a break of the message.
    auto shown = [](QString name) {
        for (QChar &c : name)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Format)
                c = QChar::ReplacementCharacter;
        return name;
    };
    QHash<QString, QString> seen;
    for (const rt::zip::EntryInfo &e : entries) {
        if (!e.name.contains(QLatin1Char('/'))) {
            if (const QString first = seen.value(rt::fileNameKey(e.name)); !first.isNull())
                return rt::inLanguage("%1 holds \"%2\" twice (also as \"%3\"), which no backup of this program does.",
                                      "%1 bevat \"%2\" twee keer (ook as \"%3\"), wat geen rugsteun van hierdie program "
                                      "doen nie.")
                    .arg(archivePath, shown(first), shown(e.name));
            seen.insert(rt::fileNameKey(e.name), e.name);
            if (rt::sameFileName(e.name, rt::dataSetDatabaseName()))
                continue;
        }
        if (e.name.contains(QLatin1Char('/')) || !isDataSetSettingsFile(e.name))
            return rt::inLanguage("%1 holds \"%2\", which no data set holds.", "%1 bevat \"%2\", wat geen datastel bevat nie.")
                .arg(archivePath, shown(e.name));
        if (e.size > maxSettingsBytes())
            return rt::inLanguage("%1 holds the settings file %2 of %3 bytes, more than the %4 bytes that this program "
                                  "reads of a settings file.",
                                  "%1 bevat die instellingslêer %2 van %3 grepe, meer as die %4 grepe wat hierdie "
                                  "program van 'n instellingslêer lees.")
                .arg(archivePath, shown(e.name))
                .arg(e.size)
                .arg(maxSettingsBytes());
    }
    return QString();
}

} // namespace

qint64 maxSettingsBytes()
{
    return rt::MaxSettingsFileBytes;
}

qint64 maxArchiveEntries()
{
    // The record database and the settings files.
    return 1 + settingsFileNames().size();
}

bool ArchiveFacts::olderVersion() const
{
    return orvaconv::compareVersions(version, FCVERSION()) < 0;
}

QString versionIn(const std::optional<QString> &stored)
{
    const QString version = stored.value_or(QString()).trimmed();
    return version.isEmpty() ? QStringLiteral("1") : version;
}

QString notRestored(const QString &problem)
{
    return rt::inLanguage("%1 It was not restored and the data set is as it was.",
                          "%1 Dit is nie herstel nie en die datastel is soos dit was.")
        .arg(problem);
}

QString noVersionBackup(const QString &archivePath, const QString &version)
{
    return rt::inLanguage("The backup %1 names the version \"%2\", which is no version of Orva.",
                          "Die rugsteun %1 noem die weergawe \"%2\", wat geen weergawe van Orva is nie.")
        .arg(archivePath, orvaconv::versionShown(version));
}

QString newerBackup(const QString &archivePath, const QString &version)
{
    return rt::inLanguage("The backup %1 was made by Orva version %2, which is newer than this program (version %3): "
                          "restore it with Orva %2 or later.",
                          "Die rugsteun %1 is deur Orva weergawe %2 gemaak, wat nuwer as hierdie program (weergawe %3) "
                          "is: herstel dit met Orva %2 of later.")
        .arg(archivePath, version, FCVERSION());
}

QString archiveProblem(rt::zip::ArchiveReader &archive, ArchiveFacts *facts, const QString &ownSet)
{
    *facts = ArchiveFacts();
    const QString archivePath = archive.path();
    QString error;
    if (!archive.list(&facts->entries, &error))
        return sentence(error);
    for (qsizetype i = 0; i < facts->entries.size() && facts->database < 0; ++i)
        if (rt::sameFileName(facts->entries.at(i).name, rt::dataSetDatabaseName()))
            facts->database = i;
    if (facts->database < 0)
        return rt::inLanguage("%1 holds no data set (no %2 in it).", "%1 bevat geen datastel nie (geen %2 daarin nie).")
            .arg(archivePath, rt::dataSetDatabaseName());
    if (const QString problem = entriesProblem(archivePath, facts->entries); !problem.isEmpty())
        return problem;
    const rt::zip::EntryInfo &database = facts->entries.at(facts->database);
    if (!archive.readEntryStart(database.name, 100, &facts->header, &error))
        return sentence(error);
    if (const QString problem = headerProblem(facts->header, database.size, database.packedSize); !problem.isEmpty())
        return holdsNoDataSet(archivePath, problem, ownSet);
    facts->pageSize = pageSizeOf(facts->header);
    facts->filledBound = filledBoundOf(facts->header);
    // A backup of a newer version may hold what this one does not know: it is left unrestored.
    QByteArray settings;
    for (const rt::zip::EntryInfo &e : std::as_const(facts->entries))
        if (rt::sameFileName(e.name, u"Bramb.Ini") && !archive.readEntry(e.name, maxSettingsBytes(), &settings, &error))
            return sentence(error);
    facts->version = versionIn(rt::IniFile::findIn(settings, u"SPECS", u"Version"));
    if (!orvaconv::isVersion(facts->version))
        return ownSet.isEmpty() ? noVersionBackup(archivePath, facts->version)
                                : rt::inLanguage("The data set %1 names the version \"%2\" in its settings, which is no "
                                                 "version of Orva, so a restore would refuse its backup.",
                                                 "Die datastel %1 noem die weergawe \"%2\" in sy instellings, wat geen "
                                                 "weergawe van Orva is nie, dus sou 'n herstel sy rugsteun weier.")
                                      .arg(QDir::toNativeSeparators(ownSet), orvaconv::versionShown(facts->version));
    if (orvaconv::compareVersions(facts->version, FCVERSION()) > 0)
        return ownSet.isEmpty() ? newerBackup(archivePath, facts->version)
                                : rt::inLanguage("The data set %1 is of Orva version %2, which is newer than this program "
                                                 "(version %3): back it up with Orva %2 or later.",
                                                 "Die datastel %1 is van Orva weergawe %2, wat nuwer as hierdie program "
                                                 "(weergawe %3) is: rugsteun dit met Orva %2 of later.")
                                      .arg(QDir::toNativeSeparators(ownSet), facts->version, FCVERSION());
    return QString();
}

QString archiveDatabaseProblem(rt::zip::ArchiveReader &archive, const ArchiveFacts &facts, const QString &judgingDir)
{
    const QString archivePath = archive.path();
    auto noRoom = [&](const QString &reason) {
        return rt::inLanguage("There is no room in %1 to judge the backup %2 (%3): make room on its disk, or see that the "
                              "folder may be written, and try again.",
                              "Daar is nie plek in %1 om die rugsteun %2 te beoordeel nie (%3): maak plek op sy skyf, of "
                              "sorg dat daar in die gids geskryf kan word, en probeer weer.")
            .arg(QDir::toNativeSeparators(judgingDir), archivePath, reason);
    };
    reached("archive-judging");
    QTemporaryDir judging(QDir(judgingDir).filePath(QStringLiteral(".okaback-judging-XXXXXX")));
    if (!judging.isValid())
        return noRoom(rt::systemReason(errno));
    rt::zip::EntryFailure failure = rt::zip::EntryFailure::None;
    const QString problem = schemaProblemInArchive(archive, facts.entries.at(facts.database).name, judging.path(),
                                                   facts.filledBound, facts.olderVersion(), &failure);
    switch (failure) {
    case rt::zip::EntryFailure::None:
        return problem.isEmpty() ? QString() : holdsNoDataSet(archivePath, problem);
    case rt::zip::EntryFailure::ReadTooMuch:
        return holdsNoDataSet(archivePath, readTooMuch());
    case rt::zip::EntryFailure::TooFilled:
        return holdsNoDataSet(archivePath, tooFilled(facts.filledBound));
    case rt::zip::EntryFailure::Room:
        return noRoom(problem);
    case rt::zip::EntryFailure::Archive:
    case rt::zip::EntryFailure::Connection:
        break;
    }
    return sentence(problem);
}

QString unpackedTooFilled(const QString &archivePath, qint64 filledBound)
{
    return holdsNoDataSet(archivePath, tooFilled(filledBound));
}

QString packedDatabaseProblem(const ArchiveFacts &facts, const QString &database, const QString &dataSetDir)
{
    // Its bytes that are not zeros, over the whole of it, as its unpacking counts them.
    rt::WholeFileRead refused;
    const int fd = rt::openNamedFile(database, &refused);
    if (fd < 0)
        return rt::inLanguage("The snapshot of the data set's database cannot be read (%1).",
                              "Die afskrif van die datastel se databasis kan nie gelees word nie (%1).")
            .arg(rt::readRefusalReason(refused, 0));
    qint64 filled = 0;
    int readError = 0;
    {
        std::vector<char> block(size_t(1) << 20);
        for (qint64 at = 0;;) {
            const ssize_t n = ::pread(fd, block.data(), block.size(), off_t(at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                readError = n < 0 ? errno : 0;
                break;
            }
            filled += rt::zip::filledBytes(block.data(), n);
            at += n;
        }
        ::close(fd);
    }
    if (readError != 0)
        return rt::inLanguage("The snapshot of the data set's database cannot be read (%1).",
                              "Die afskrif van die datastel se databasis kan nie gelees word nie (%1).")
            .arg(rt::systemReason(readError));
    if (filled > facts.filledBound)
        return holdsNoDataSet(QString(), tooFilled(facts.filledBound), dataSetDir);
    // Its schema, through a connection held to the same bounds as the restore's.
    rt::zip::EntryFailure failure = rt::zip::EntryFailure::None;
    const QString problem = schemaProblemInPlace(database, facts.olderVersion(), &failure);
    switch (failure) {
    case rt::zip::EntryFailure::None:
        return problem.isEmpty() ? QString() : holdsNoDataSet(QString(), problem, dataSetDir);
    case rt::zip::EntryFailure::ReadTooMuch:
        return holdsNoDataSet(QString(), readTooMuch(), dataSetDir);
    default:
        return rt::inLanguage("The snapshot of the data set's database cannot be read (%1).",
                              "Die afskrif van die datastel se databasis kan nie gelees word nie (%1).")
            .arg(steps::reasonAbout(problem, database));
    }
}

QString unpackedDatabaseProblem(const QString &archivePath, const QString &database, bool olderLayouts,
                                const QString &ownSet)
{
    QStringList tables;
    if (QString unused; !rt::checkDatabase(database, &tables, &unused))
        return ownSet.isEmpty()
                   ? rt::inLanguage("%1 holds no data set of this program: its %2 is damaged or holds no files.",
                                    "%1 bevat geen datastel van hierdie program nie: sy %2 is beskadig of bevat geen "
                                    "lêers nie.")
                         .arg(archivePath, rt::dataSetDatabaseName())
                   : holdsNoDataSet(archivePath,
                                    rt::inLanguage("it is damaged or holds no files", "dit is beskadig of bevat geen lêers nie"),
                                    ownSet);
    QString problem = schemaProblemIn(database, olderLayouts);
    if (problem.isEmpty())
        problem = layoutProblem(database, olderLayouts);
    return problem.isEmpty() ? QString() : holdsNoDataSet(archivePath, problem, ownSet);
}

// Why the record database at `path` is no data set that this program can take; empty when it
// is one. Every data set file that it holds must be stored in the file's current layout, or in
// an older one that the database records for it and the conversion brings up to date when the
// set is next chosen; and it must hold one at least. A table that is only named like one of
// ours is no data set. An older layout is only let in with `olderLayouts`: in a set of an older
// version, which the conversion brings up to date.
QString layoutProblem(const QString &path, bool olderLayouts)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> db(raw, sqlite3_close);
    if (rc != SQLITE_OK)
        return rt::inLanguage("it cannot be read (%1)", "dit kan nie gelees word nie (%1)")
            .arg(QString::fromUtf8(sqlite3_errstr(rc)));
    // A program that opens or closes the set's database meanwhile holds it for a moment.
    sqlite3_busy_timeout(db.get(), rt::records::DefaultBusyMs);
    // The first column of every row of `sql`, with `bind` as its parameter. A read that fails (a
    // database held longer than the wait) is told as such, never taken for a file it lacks.
    QString failure;
    auto column = [&](const char *sql, const QString &bind, int which = 0) {
        QStringList values;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db.get(), sql, -1, &stmt, nullptr) != SQLITE_OK) {
            if (failure.isEmpty())
                failure = QString::fromUtf8(sqlite3_errmsg(db.get()));
            return values;
        }
        const QByteArray b = bind.toUtf8();
        if (!bind.isNull())
            sqlite3_bind_text(stmt, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(stmt)) == SQLITE_ROW)
            values.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, which))));
        if (step != SQLITE_DONE && failure.isEmpty())
            failure = QString::fromUtf8(sqlite3_errmsg(db.get()));
        sqlite3_finalize(stmt);
        return values;
    };
    auto unreadable = [&failure] {
        return rt::inLanguage("it cannot be read (%1)", "dit kan nie gelees word nie (%1)").arg(failure);
    };
    const QStringList tables = column("SELECT name FROM sqlite_schema WHERE type = 'table'", QString());
    if (!failure.isEmpty())
        return unreadable();
    // The layout versions the database records, by label.
    QHash<QString, int> recorded;
    if (QString problem; !recordedLayoutsOf(db.get(), &recorded, &problem))
        return problem;
    bool any = false;
    for (int i = 0; i < zrv01::FileCount; ++i) {
        const rt::FileDecl &decl = zrv01::fileDecl(zrv01::FileId(i));
        if (decl.kind != rt::FileKind::Keyed || decl.threadPrivate || decl.aliasOf)
            continue;
        const qsizetype stored = tables.indexOf(QRegularExpression(
            QStringLiteral("^%1$").arg(QRegularExpression::escape(decl.label)), QRegularExpression::CaseInsensitiveOption));
        if (stored < 0)
            continue;
        any = true;
        QSet<QString> have;
        for (const QString &c : column("SELECT name FROM pragma_table_info(?1)", tables.at(stored)))
            have.insert(c.toLower());
        QSet<QString> want;
        for (const rt::FieldDecl &f : decl.fields)
            want.insert(f.column.toLower());
        if (!decl.memo.name.isEmpty())
            want.insert(decl.memo.name.mid(decl.memo.name.indexOf(QLatin1Char(':')) + 1).toLower());
        if (!failure.isEmpty())
            return unreadable();
        if (have == want)
            continue;
        const int current = orvaconv::layoutVersion(decl.label);
        const int older = recorded.value(decl.label.toLower(), -1);
        if (olderLayouts && older >= 0 && older < current)
            continue;
        return rt::inLanguage("its file %1 is not stored in a layout of this program",
                              "sy lêer %1 is nie in 'n uitleg van hierdie program gestoor nie")
            .arg(decl.label);
    }
    if (!failure.isEmpty())
        return unreadable();
    return any ? QString()
               : rt::inLanguage("it holds none of the data set's files", "dit bevat geen van die datastel se lêers nie");
}

} // namespace okaback
