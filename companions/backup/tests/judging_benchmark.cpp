// How long judging a backup takes, and how much memory at its peak, as a restore judges it before
// anything is unpacked (its directory, its database's header, then its schema where it lies in the
// archive), for genuine backups beside hostile ones. Genuine: the set's own small backup, and
// backups made by the program of sets it made (a season of 890,000 lines of which all but one in
// a hundred were closed off, some 320 MB mostly of freed pages; a season of 3,200,000 lines with
// files first used after it, some 1.2 GB whose schema lies at its end). Hostile, of a few kilobytes
// or megabytes: a table of layouts whose b-tree points at one page over and over, two levels and
// three; 3,000,000 rows of layouts; the pages read backwards behind 1 GiB of zero pages; 300 views
// of about 1 MB; a schema row repeated 200,000 times; schema pages of 64 KiB a thousand deep whose
// every cell names the next page; 2 GB of zero pages said to be in use; nearly 1 GiB of pages said
// to be free that hold data; 200,000 entries, counted so by the classic end record or by the
// zip64 one alone; the database packed by bzip2. Beside them: the cost per GiB of zeros its header
// counts free before what the judging reads (1 and 2 GiB), and a whole restore of a database
// followed by 1 GiB of pages counted free that hold data, which the unpacking stops. Run one case
// per process under /usr/bin/time -v, e.g.
// --benchmark_filter=Judge/Looping; the counter peak_MiB is the peak resident memory of the judging
// alone (the process's high-water mark is reset before it, when it was rss_before_MiB).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <sqlite3.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "base/dictionary/systemfiles.h"
#include "base/dictionary/tradefiles.h"
#include "companions/backup/archivejudging.h"
#include "base/dictionary/tests/largenote.h"
#include "companions/backup/backupfiles.h"
#include "companions/backup/tests/hostilearchives.h"
#include "companions/backup/tests/setshapes.h"
#include "runtime/records/databasecopy.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/layoutupgrade.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/zip/ziparchive.h"

namespace {

using okabacktest::PageFile;

QTemporaryDir &root()
{
    static QTemporaryDir dir;
    return dir;
}

QString file(const QString &name)
{
    return root().filePath(name);
}

void exec(const QString &path, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    char *message = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK)
        qFatal("%s", message);
    sqlite3_close(db);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A copy of a data set's database holding the delivery notes and the table of layouts with 52 of
// its rows, changed by `sql`.
QString baseCopy(const QString &name, const QByteArray &sql)
{
    static const QString base = [] {
        const QString set = file(QStringLiteral("set"));
        QDir().mkpath(set);
        QDir::setCurrent(set);
        for (rt::FileManager *f : {&ACCESS_MrDelNH(), &ACCESS_MrSpes()}) {
            if (!f->open())
                qFatal("cannot make the data set");
            f->close();
        }
        QString error;
        const QString path = file(QStringLiteral("base.vrx"));
        if (!rt::snapshotDatabase(QDir(set).filePath(QStringLiteral("orva.vrx")), path, &error))
            qFatal("%s", qPrintable(error));
        exec(path, rt::LayoutUpgrade::versionTableStatement()
                       + ";WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 52) "
                         "INSERT INTO OrvaLayouts SELECT 'Mr' || i, 1 FROM n");
        return path;
    }();
    const QString path = file(name);
    QFile::remove(path);
    QFile::copy(base, path);
    exec(path, sql);
    return path;
}

QString zipped(const QString &database)
{
    const QString archive = database + QStringLiteral(".zip");
    QString error;
    if (!rt::zip::writeArchive(archive, {{QStringLiteral("orva.vrx"), database}}, &error))
        qFatal("%s", qPrintable(error));
    QFile::remove(database);
    return archive;
}

// The table of layouts made a b-tree whose every interior cell, on `levels` levels, points at the
// one page below it.
QString looping(int levels)
{
    const QString path = baseCopy(QStringLiteral("looping%1.vrx").arg(levels), "SELECT 1");
    const quint32 root = okabacktest::rootPage(path, "OrvaLayouts");
    PageFile pages(readAll(path));
    const quint32 first = pages.pages() + 1;
    pages.grow(quint32(levels));
    std::memcpy(pages.page(first), pages.page(root), size_t(pages.pageSize()));
    const size_t cells = PageFile::interiorCells(pages.pageSize());
    for (int level = 1; level < levels; ++level)
        PageFile::interior(pages.page(first + quint32(level)), pages.pageSize(),
                           std::vector<quint32>(cells, first + quint32(level) - 1));
    PageFile::interior(pages.page(root), pages.pageSize(), std::vector<quint32>(cells, first + quint32(levels) - 1));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(pages.bytes()) != pages.bytes().size())
        qFatal("cannot write");
    out.close();
    return zipped(path);
}

// The rows of the table of layouts on pages read backwards, behind 1 GiB of zero pages.
QString backwards()
{
    const QString path = baseCopy(QStringLiteral("backwards.vrx"), "DELETE FROM OrvaLayouts WHERE rowid > 1");
    PageFile head(readAll(path));
    const int size = head.pageSize();
    const quint32 root = okabacktest::rootPage(path, "OrvaLayouts");
    const quint32 leaves = quint32(PageFile::interiorCells(size));
    const qint64 zeros = qint64(1) << 30;
    const QByteArray tail = okabacktest::backwardsLayoutPages(head, root, leaves, zeros);
    const QString archive = file(QStringLiteral("backwards.zip"));
    if (!okabacktest::writeZipWithZeros(archive, {{"orva.vrx", head.bytes(), zeros, tail}}))
        qFatal("cannot write");
    return archive;
}

// Schema pages of 64 KiB, a thousand deep, whose every cell names the next page: 85 kB packed. A
// walk that listed every page a cell names before it checked it would list 32 million.
QString fanningOut()
{
    constexpr int Size = 65536;
    constexpr quint32 Depth = 1000;
    QByteArray bytes(qsizetype(Size) * Depth, '\0');
    std::memcpy(bytes.data(), readAll(baseCopy(QStringLiteral("fanout.vrx"), "SELECT 1")).constData(), 100);
    auto put = [&bytes](qsizetype at, quint32 value) {
        for (int i = 3; i >= 0; --i, value >>= 8)
            bytes[at + i] = char(value & 0xFF);
    };
    bytes[16] = 0;
    bytes[17] = 1;   // pages of 65536 bytes
    put(28, Depth);
    put(92, quint32(quint8(bytes[24])) << 24 | quint32(quint8(bytes[25])) << 16 | quint32(quint8(bytes[26])) << 8
                | quint8(bytes[27]));
    for (quint32 page = 1; page < Depth; ++page)
        PageFile::fanOut(bytes.data() + qsizetype(page - 1) * Size, page == 1 ? 100 : 0, Size, page + 1);
    bytes[qsizetype(Depth - 1) * Size] = 0x0D;
    const QString path = file(QStringLiteral("fanout.vrx"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        qFatal("cannot write");
    out.close();
    return zipped(path);
}

QString viewsOfAMegabyte()
{
    QByteArray sql = "SELECT 1";
    const QByteArray text(1000000 - 100, 'x');
    for (int i = 0; i < 300; ++i)
        sql += ";CREATE VIEW v" + QByteArray::number(i) + " AS SELECT '" + text + "' AS a";
    return zipped(baseCopy(QStringLiteral("views.vrx"), sql));
}

// A data set made through the program's own code in the folder `name`, backed up by the program:
// a season of `lines` lines, of which all but one in `kept` were closed off (1: none), and with
// `lateFiles` the files first used once it had grown.
QString genuineBackup(const QString &name, qint64 lines, int kept, bool lateFiles)
{
    const QString set = file(name);
    QDir().mkpath(set);
    QDir::setCurrent(set);
    QFile ini(QDir(set).filePath(QStringLiteral("Bramb.Ini")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[SPECS]\r\nVersion=6.0c\r\n") < 0)
        qFatal("cannot write the settings");
    ini.close();
    dicttest::writeLargeNote("SEASON", lines, [] {}, okabacktest::seasonFigures);
    if (kept > 1) {
        rt::FileManager *files[] = {&ACCESS_MrDelND(), &ACCESS_MrSAdv()};
        for (rt::FileManager *f : files)
            if (!f->open())
                qFatal("cannot open the season");
        rt::Transaction t;
        if (!t.begin(5, {&files[0]->file(), &files[1]->file()}))
            qFatal("no transaction");
        for (rt::FileManager *f : files)
            if (!okabacktest::closeOff(f->file(), kept))
                qFatal("cannot close off");
        if (!t.commit())
            qFatal("cannot commit");
        for (rt::FileManager *f : files)
            f->close();
    }
    if (lateFiles && !okabacktest::openFilesFirstUsedLate())
        qFatal("cannot open the files first used late");
    const QString archive = file(name + QStringLiteral(".zip"));
    QString error;
    if (!okaback::packDataSet(set, archive, &error))
        qFatal("%s", qPrintable(error));
    QDir::setCurrent(root().path());
    QDir(set).removeRecursively();
    return archive;
}

// 2 GB of zero pages that its header says are in use, behind a sound head.
QString zerosInUse()
{
    PageFile head(readAll(baseCopy(QStringLiteral("zeros.vrx"), "SELECT 1")));
    const qint64 zeros = qint64(2000) << 20;
    head.tellPages(head.pages() + quint32(zeros / head.pageSize()));
    const QString archive = file(QStringLiteral("zeros.zip"));
    if (!okabacktest::writeZipWithZeros(archive, {{"orva.vrx", head.bytes(), zeros}}))
        qFatal("cannot write");
    return archive;
}

// Nearly 1 GiB of pages its header counts free that hold data, with the two rows of the table of
// layouts behind them (before the page at 1 GiB, which SQLite never uses).
QString freeButFilled()
{
    const QString path = baseCopy(QStringLiteral("filled.vrx"), "DELETE FROM OrvaLayouts WHERE rowid > 1");
    PageFile head(readAll(path));
    const quint32 filled = quint32((qint64(1) << 30) / head.pageSize()) - head.pages() - 3;
    const QByteArray tail =
        okabacktest::backwardsLayoutPages(head, okabacktest::rootPage(path, "OrvaLayouts"), 2, qint64(filled) * head.pageSize());
    QByteArray bytes = head.bytes();
    for (int i = 0; i < 4; ++i)
        bytes[36 + i] = char((filled >> (8 * (3 - i))) & 0xFF);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        qFatal("cannot write");
    const QByteArray page(head.pageSize(), 'x');
    for (quint32 p = 0; p < filled; ++p)
        out.write(page);
    out.write(tail);
    out.close();
    return zipped(path);
}

// An archive of 200,000 entries, the first the set's database.
QString manyEntries()
{
    const QString archive = file(QStringLiteral("many.zip"));
    const QString database = baseCopy(QStringLiteral("many.vrx"), "SELECT 1");
    std::vector<rt::zip::ArchiveEntry> entries{{QStringLiteral("orva.vrx"), database, std::nullopt}};
    for (int i = 0; i < 200000; ++i)
        entries.push_back({QStringLiteral("n%1.txt").arg(i, 6, 10, QLatin1Char('0')), QString(), QByteArray("x")});
    QString error;
    if (!rt::zip::writeArchive(archive, entries, &error))
        qFatal("%s", qPrintable(error));
    return archive;
}

// The rows of the table of layouts behind `gib` GiB of zero pages that its header counts free, as
// a close-off leaves them: judging it inflates them all, at the cost of inflating zeros.
QString zerosClaimedFree(int gib)
{
    const QString path = baseCopy(QStringLiteral("claimed%1.vrx").arg(gib), "DELETE FROM OrvaLayouts WHERE rowid > 1");
    PageFile head(readAll(path));
    const qint64 zeros = (qint64(gib) << 30) - qint64(head.pages() + 3) * head.pageSize();
    const QByteArray tail =
        okabacktest::backwardsLayoutPages(head, okabacktest::rootPage(path, "OrvaLayouts"), 2, zeros);
    QByteArray bytes = head.bytes();
    okabacktest::putBigEndian(bytes.data() + 36, quint32(zeros / head.pageSize()));
    const QString archive = file(QStringLiteral("claimed%1.zip").arg(gib));
    if (!okabacktest::writeZipWithZeros(archive, {{"orva.vrx", bytes, zeros, tail}}))
        qFatal("cannot write");
    return archive;
}

// The set's database packed by bzip2 behind 256 MiB of zeros, as no backup of the program is.
QString otherMethod()
{
    const QByteArray database = readAll(baseCopy(QStringLiteral("bzip2.vrx"), "SELECT 1")) + QByteArray(256 << 20, '\0');
    const QString archive = file(QStringLiteral("bzip2.zip"));
    int rc = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &rc);
    const zip_int64_t i =
        z ? zip_file_add(z, "orva.vrx", zip_source_buffer(z, database.constData(), zip_uint64_t(database.size()), 0), 0) : -1;
    if (i < 0 || zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_BZIP2, 1) != 0 || zip_close(z) != 0)
        qFatal("cannot write the bzip2 archive");
    return archive;
}

// An archive of 200,000 entries whose classic end record counts 2 of them: its zip64 end record
// counts them all.
QString manyEntriesCountedTwo()
{
    const QString archive = file(QStringLiteral("counted.zip"));
    QFile::remove(archive);
    QFile::copy(manyEntries(), archive);
    QFile out(archive);
    if (!out.open(QIODevice::ReadWrite) || !out.seek(out.size() - 22 + 8) || out.write(QByteArray("\2\0\2\0", 4)) != 4)
        qFatal("cannot write");
    return archive;
}

// The peak resident memory from here on: what making the archive took and gave back is given
// back to the system first.
void resetPeak()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A figure of /proc/self/status ("VmHWM:", "VmRSS:") in MiB.
double statusMiB(const QByteArray &figure)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(figure))
            return line.mid(figure.size()).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

void judge(benchmark::State &state, const QString &archive, bool refused)
{
    const QString spill = file(QStringLiteral("spill"));
    QDir().mkpath(spill);
    state.counters["zip_bytes"] = double(QFileInfo(archive).size());
    QList<qint64> sizes;
    QStringList names;
    QString unused;
    if (rt::zip::listArchive(archive, &names, &unused, &sizes) && !sizes.isEmpty())
        state.counters["db_MiB"] = double(sizes.first()) / (1 << 20);
    for (auto _ : state) {
        resetPeak();
        state.counters["rss_before_MiB"] = statusMiB("VmRSS:");
        // As a restore judges it: what its directory and header tell, then its schema in place.
        rt::zip::ArchiveReader reader(archive, okaback::maxArchiveEntries());
        okaback::ArchiveFacts facts;
        QString problem = reader.isOpen() ? okaback::archiveProblem(reader, &facts) : reader.openError();
        if (problem.isEmpty())
            problem = okaback::archiveDatabaseProblem(reader, facts, spill);
        state.counters["peak_MiB"] = statusMiB("VmHWM:");
        if (problem.isEmpty() == refused) {
            state.SkipWithError(("unexpected: " + problem.left(300)).toUtf8().constData());
            return;
        }
        state.SetLabel(problem.left(160).toStdString());
    }
}

void Judge_Own(benchmark::State &state)
{
    static const QString archive = zipped(baseCopy(QStringLiteral("own.vrx"), "DELETE FROM OrvaLayouts WHERE rowid > 2"));
    judge(state, archive, false);
}

void Judge_GenuineClosedOff(benchmark::State &state)
{
    static const QString archive = genuineBackup(QStringLiteral("closedoff"), 890000, 100, false);
    judge(state, archive, false);
}

void Judge_GenuineSchemaAtTheEnd(benchmark::State &state)
{
    static const QString archive = genuineBackup(QStringLiteral("late"), 3200000, 1, true);
    judge(state, archive, false);
}

void Judge_ZerosInUse(benchmark::State &state)
{
    static const QString archive = zerosInUse();
    judge(state, archive, true);
}

void Judge_FreeButFilled(benchmark::State &state)
{
    static const QString archive = freeButFilled();
    judge(state, archive, true);
}

void Judge_ManyEntries(benchmark::State &state)
{
    static const QString archive = manyEntries();
    judge(state, archive, true);
}

void Judge_Looping(benchmark::State &state)
{
    judge(state, looping(int(state.range(0))), true);
}

void Judge_ManyLayoutRows(benchmark::State &state)
{
    static const QString archive = zipped(baseCopy(
        QStringLiteral("rows.vrx"), "WITH RECURSIVE n(i) AS (SELECT 53 UNION ALL SELECT i + 1 FROM n WHERE i < 3000000) "
                                    "INSERT INTO OrvaLayouts SELECT 'X' || i, 1 FROM n"));
    judge(state, archive, true);
}

void Judge_Backwards(benchmark::State &state)
{
    static const QString archive = backwards();
    judge(state, archive, true);
}

void Judge_FanningOut(benchmark::State &state)
{
    static const QString archive = fanningOut();
    judge(state, archive, true);
}

void Judge_Views(benchmark::State &state)
{
    static const QString archive = viewsOfAMegabyte();
    judge(state, archive, true);
}

void Judge_RepeatedRows(benchmark::State &state)
{
    static const QString archive = zipped(baseCopy(
        QStringLiteral("repeated.vrx"),
        "PRAGMA writable_schema = ON; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
        "INSERT INTO sqlite_schema SELECT s.* FROM sqlite_schema AS s, n WHERE s.name = 'sqlite_autoindex_OrvaLayouts_1'"));
    judge(state, archive, true);
}

void Judge_ZerosClaimedFree(benchmark::State &state)
{
    judge(state, zerosClaimedFree(int(state.range(0))), false);
}

void Judge_OtherMethod(benchmark::State &state)
{
    static const QString archive = otherMethod();
    judge(state, archive, true);
}

void Judge_ManyEntriesCountedTwo(benchmark::State &state)
{
    static const QString archive = manyEntriesCountedTwo();
    judge(state, archive, true);
}

// A restore of a set's database followed by 1 GiB of pages its header counts free that hold data,
// listed by its free-page list (262,143 pages of 0x5A on 259 listing pages) behind all that the
// judging reads: the judging takes it, the unpacking stops once it passes the data counted in
// use. Time and peak of the whole restore, into a set of its own.
void Restore_FreeButFilledBehind(benchmark::State &state)
{
    static const QString archive = [] {
        const QString path = baseCopy(QStringLiteral("behind.vrx"), "SELECT 1");
        PageFile head(readAll(path));
        const int size = head.pageSize();
        const quint32 first = head.pages() + 1;
        const quint32 pages = quint32((qint64(1) << 30) / size) - 1;
        const quint32 perTrunk = quint32(size / 4 - 8);
        head.tellPages(head.pages() + pages);
        QByteArray bytes = head.bytes();
        okabacktest::putBigEndian(bytes.data() + 32, first);
        okabacktest::putBigEndian(bytes.data() + 36, pages);
        const QString database = file(QStringLiteral("behind.db"));
        QFile out(database);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            qFatal("cannot write");
        const QByteArray filled(size, 'Z');
        for (quint32 at = 0; at < pages; at += perTrunk + 1) {
            QByteArray trunk(size, '\0');
            const quint32 count = std::min(perTrunk, pages - at - 1);
            okabacktest::putBigEndian(trunk.data(), at + perTrunk + 1 < pages ? first + at + perTrunk + 1 : 0);
            okabacktest::putBigEndian(trunk.data() + 4, count);
            for (quint32 i = 0; i < count; ++i)
                okabacktest::putBigEndian(trunk.data() + 8 + 4 * i, first + at + 1 + i);
            out.write(trunk);
            for (quint32 i = 0; i < count; ++i)
                out.write(filled);
        }
        out.close();
        const QString zip = file(QStringLiteral("behind.zip"));
        QString error;
        if (!rt::zip::writeArchive(zip, {{QStringLiteral("orva.vrx"), database},
                                         {QStringLiteral("Bramb.Ini"), QString(), QByteArray("[SPECS]\r\nVersion=6.0c\r\n")}},
                                   &error))
            qFatal("%s", qPrintable(error));
        QFile::remove(database);
        return zip;
    }();
    const QString set = file(QStringLiteral("into"));
    QDir().mkpath(set);
    state.counters["zip_bytes"] = double(QFileInfo(archive).size());
    for (auto _ : state) {
        resetPeak();
        const okaback::RestoreResult result = okaback::restoreBackup(archive, set);
        state.counters["peak_MiB"] = statusMiB("VmHWM:");
        if (result.outcome == okaback::RestoreOutcome::Success) {
            state.SkipWithError("restored");
            return;
        }
        state.SetLabel(result.detail.left(160).toStdString());
    }
}

} // namespace

BENCHMARK(Judge_ZerosClaimedFree)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Judge_OtherMethod)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Judge_ManyEntriesCountedTwo)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Restore_FreeButFilledBehind)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Judge_Own)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Judge_GenuineClosedOff)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Judge_GenuineSchemaAtTheEnd)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Judge_ZerosInUse)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Judge_FreeButFilled)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Judge_ManyEntries)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Judge_Looping)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Judge_Looping)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Judge_ManyLayoutRows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Judge_Backwards)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Judge_FanningOut)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Judge_Views)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Judge_RepeatedRows)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
