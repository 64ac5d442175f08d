// How long judging a backup's record database takes, and how much memory at its peak, for the
// hostile backups of a few kilobytes or megabytes (a table of layouts whose b-tree points at one
// page over and over, two levels and three; 3,000,000 rows of layouts; the pages read backwards
// behind 1 GiB of zero pages; 300 views of about 1 MB; a schema row repeated 200,000 times;
// schema pages of 64 KiB a thousand deep whose every cell names the next page), and
// for the floor: the set's own backup, judged the same way. Run one case per process under
// /usr/bin/time -v, e.g. --benchmark_filter=Judge/Looping; the counter peak_MiB is the peak
// resident memory of the judging alone (the process's high-water mark is reset before it).
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "base/dictionary/systemfiles.h"
#include "base/dictionary/tradefiles.h"
#include "companions/backup/archivejudging.h"
#include "companions/backup/tests/hostilearchives.h"
#include "runtime/records/databasecopy.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/layoutupgrade.h"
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

// The peak resident memory from here on.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

void judge(benchmark::State &state, const QString &archive, bool refused)
{
    const QString spill = file(QStringLiteral("spill"));
    QDir().mkpath(spill);
    state.counters["zip_bytes"] = double(QFileInfo(archive).size());
    for (auto _ : state) {
        resetPeak();
        // As a restore judges it: what its directory and header tell, then its schema in place.
        rt::zip::ArchiveReader reader(archive, okaback::maxArchiveEntries());
        okaback::ArchiveFacts facts;
        QString problem = reader.isOpen() ? okaback::archiveProblem(reader, &facts) : reader.openError();
        if (problem.isEmpty())
            problem = okaback::archiveDatabaseProblem(reader, facts, spill);
        state.counters["peak_MiB"] = peakMiB();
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

} // namespace

BENCHMARK(Judge_Own)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Judge_Looping)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Judge_Looping)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Judge_ManyLayoutRows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Judge_Backwards)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Judge_FanningOut)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Judge_Views)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Judge_RepeatedRows)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
