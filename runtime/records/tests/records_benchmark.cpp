// How fast the record driver is on a large file: a page of 30 records read forwards or
// backwards from any position, a pass over the whole file in key order, 100,000 inserts in one
// transaction, a cascade delete through two levels, and a rebuild of every key. The *_Driver_* /
// *_RawSql_* pairs read the same rows through RecordFile and through one plain SQLite statement
// on the same table, to show what the driver adds; Page30_Browse_* reads the page as a list fills
// it (the browse's keyset read). The file of 1,000,000 lands (three keys) is generated once into
// $TMPDIR/orva-records-benchmark and reused by later runs.
#include <random>

#include <QDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "rawsql.h"
#include "recordsfixture.h"
#include "runtime/records/browseview.h"
#include "runtime/records/keybuild.h"
#include "runtime/records/transaction.h"
#include "runtime/testsupport/tempdir.h"

using namespace rt;
using namespace rt::test;

namespace {

constexpr qint64 BigFileRecords = 1000000;

struct BigFile
{
    QString dir = QDir::tempPath() + QStringLiteral("/orva-records-benchmark");
    std::unique_ptr<FixtureFiles> files;

    BigFile()
    {
        QDir().mkpath(dir);
        Rules rules;
        rules.farmLandDelete = RelationRule::Cascade;
        rules.landBlockDelete = RelationRule::Cascade;
        rules.farmNoteDelete = RelationRule::None;
        files = std::make_unique<FixtureFiles>(dir, rules);
        FixtureFiles &f = *files;
        if (!f.relateFarm->open() || !f.accessLand.open() || !f.accessBlock.open()
            || !f.accessNote.open())
            qFatal("benchmark: cannot open %s", qPrintable(dir));
        fillBigLandFile(f, BigFileRecords);
    }
};

BigFile &bigFile()
{
    static BigFile big;
    return big;
}

// Positions on a random key value of key `key` and reads 30 records.
void Page(benchmark::State &state, bool forward)
{
    FixtureFiles &f = *bigFile().files;
    const int key = int(state.range(0));
    std::mt19937 random(7);
    int read = 0;
    for (auto _ : state) {
        f.landFile.clearBuffer();
        f.land.LandNumber = qint32(1 + random() % BigFileRecords);
        f.land.FarmNumber = qint16(1 + random() % 1000);
        setText(f.land.LandCode, randomCode(random));
        f.landFile.setFromBuffer(key);
        for (int i = 0; i < 30; ++i)
            read += (forward ? f.landFile.next() : f.landFile.previous()) ? 1 : 0;
    }
    state.counters["records/page"] = double(read) / double(state.iterations());
}

void PageForward(benchmark::State &state)
{
    Page(state, true);
}
BENCHMARK(PageForward)->Arg(landkey::Number)->Arg(landkey::FarmLand)->Arg(landkey::Code)
    ->Unit(benchmark::kMillisecond);

void PageBackward(benchmark::State &state)
{
    Page(state, false);
}
BENCHMARK(PageBackward)->Arg(landkey::Number)->Arg(landkey::FarmLand)->Arg(landkey::Code)
    ->Unit(benchmark::kMillisecond);

// ---- the driver beside plain SQL ----

RawDatabase &rawDatabase()
{
    static RawDatabase raw(bigFile().dir);
    return raw;
}

// Every record in the order of `key`, through the driver.
void FullPassDriver(benchmark::State &state, int key)
{
    FixtureFiles &f = *bigFile().files;
    qint64 read = 0;
    double sum = 0;
    for (auto _ : state) {
        read = 0;
        f.landFile.set(key);
        while (f.landFile.next()) {
            ++read;
            sum += f.land.Size + f.land.FarmNumber;
        }
    }
    benchmark::DoNotOptimize(sum);
    if (read != BigFileRecords)
        state.SkipWithError("the pass did not read every record");
}

// The same rows by one SELECT ... ORDER BY, every column taken as the driver takes it.
void FullPassRaw(benchmark::State &state, const char *orderBy)
{
    const QByteArray sql = QByteArray("SELECT rowid, \"LandNumber\", \"FarmNumber\", \"LandCode\", \"Size\" FROM main.\"LAND\" ORDER BY ")
                           + orderBy;
    sqlite3_stmt *q = rawDatabase().prepare(sql.constData());
    qint64 read = 0;
    double sum = 0;
    for (auto _ : state) {
        read = 0;
        while (sqlite3_step(q) == SQLITE_ROW) {
            ++read;
            sum += double(sqlite3_column_int64(q, 0)) + sqlite3_column_int(q, 1) + sqlite3_column_int(q, 2)
                   + sqlite3_column_bytes(q, 3) + *sqlite3_column_text(q, 3) + sqlite3_column_double(q, 4);
        }
        sqlite3_reset(q);
    }
    benchmark::DoNotOptimize(sum);
    if (read != BigFileRecords)
        state.SkipWithError("the pass did not read every record");
}

void FullPass_Driver_NumberKey(benchmark::State &state)
{
    FullPassDriver(state, landkey::Number);
}
BENCHMARK(FullPass_Driver_NumberKey)->Unit(benchmark::kMillisecond)->Iterations(1);

void FullPass_RawSql_NumberKey(benchmark::State &state)
{
    FullPassRaw(state, "\"LandNumber\" ASC, rowid ASC");
}
BENCHMARK(FullPass_RawSql_NumberKey)->Unit(benchmark::kMillisecond)->Iterations(1);

void FullPass_Driver_TextKey(benchmark::State &state)
{
    FullPassDriver(state, landkey::Code);
}
BENCHMARK(FullPass_Driver_TextKey)->Unit(benchmark::kMillisecond)->Iterations(1);

void FullPass_RawSql_TextKey(benchmark::State &state)
{
    FullPassRaw(state, "\"LandCode\" COLLATE ORVA_NOCASE ASC, rowid ASC");
}
BENCHMARK(FullPass_RawSql_TextKey)->Unit(benchmark::kMillisecond)->Iterations(1);

// 30 records from a random code onwards.
void Page30_Driver_TextKey(benchmark::State &state)
{
    FixtureFiles &f = *bigFile().files;
    std::mt19937 random(17);
    int read = 0;
    for (auto _ : state) {
        f.landFile.clearBuffer();
        setText(f.land.LandCode, randomCode(random));
        f.landFile.setFromBuffer(landkey::Code);
        f.landFile.readAhead(30);
        for (int i = 0; i < 30; ++i)
            read += f.landFile.next() ? 1 : 0;
    }
    state.counters["records/page"] = double(read) / double(state.iterations());
}
BENCHMARK(Page30_Driver_TextKey)->Unit(benchmark::kMicrosecond);

// The same page as a list fills it: the browse's keyset read of 30 rows from the typed code.
void Page30_Browse_TextKey(benchmark::State &state)
{
    FixtureFiles &f = *bigFile().files;
    BrowseView view(f.landFile);
    view.setOrder(BrowseView::keyOrder(landDecl(), landkey::Code));
    std::mt19937 random(17);
    std::vector<BrowseRow> rows;
    int read = 0;
    for (auto _ : state) {
        if (!view.readFrom(randomCode(random), 30, &rows))
            state.SkipWithError("the page was not read");
        read += int(rows.size());
    }
    state.counters["records/page"] = double(read) / double(state.iterations());
}
BENCHMARK(Page30_Browse_TextKey)->Unit(benchmark::kMicrosecond);

void Page30_RawSql_TextKey(benchmark::State &state)
{
    sqlite3_stmt *q = rawDatabase().prepare(
        "SELECT rowid, \"LandNumber\", \"FarmNumber\", \"LandCode\", \"Size\" FROM main.\"LAND\""
        " WHERE \"LandCode\" COLLATE ORVA_NOCASE >= ?1"
        " ORDER BY \"LandCode\" COLLATE ORVA_NOCASE ASC, rowid ASC LIMIT 30");
    std::mt19937 random(17);
    int read = 0;
    double sum = 0;
    for (auto _ : state) {
        const QByteArray code = randomCode(random).toUtf8();
        sqlite3_bind_text(q, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(q) == SQLITE_ROW) {
            ++read;
            sum += double(sqlite3_column_int64(q, 0)) + sqlite3_column_int(q, 1) + sqlite3_column_int(q, 2)
                   + sqlite3_column_bytes(q, 3) + *sqlite3_column_text(q, 3) + sqlite3_column_double(q, 4);
        }
        sqlite3_reset(q);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["records/page"] = double(read) / double(state.iterations());
}
BENCHMARK(Page30_RawSql_TextKey)->Unit(benchmark::kMicrosecond);

// 100,000 inserts through the file manager (auto-numbered) in one transaction, into the file of
// 1,000,000 records; the transaction is rolled back outside the timing so the file stays as it is.
void Insert100kInOneTransaction(benchmark::State &state)
{
    FixtureFiles &f = *bigFile().files;
    std::mt19937 random(11);
    for (auto _ : state) {
        if (!logout(10, {&f.landFile}))
            state.SkipWithError("no transaction");
        for (int i = 0; i < 100000; ++i) {
            f.accessLand.primeRecord();
            f.land.FarmNumber = qint16(1 + random() % 1000);
            setText(f.land.LandCode, randomCode(random));
            if (!f.accessLand.insert()) {
                state.SkipWithError("insert failed");
                break;
            }
        }
        if (!commit())
            state.SkipWithError("commit failed");
        state.PauseTiming();
        // Take the new records out again (their numbers are the highest).
        if (!logout(10, {&f.landFile}))
            state.SkipWithError("no transaction");
        f.land.LandNumber = qint32(BigFileRecords + 1);
        f.landFile.setFromBuffer(landkey::Number);
        while (f.landFile.next())
            (void)f.landFile.remove();
        if (!commit())
            state.SkipWithError("commit failed");
        state.ResumeTiming();
    }
}
BENCHMARK(Insert100kInOneTransaction)->Iterations(3)->Unit(benchmark::kMillisecond);

// Deleting a farm whose 50 lands (among the 1,000,000) each have 4 blocks, under cascade rules.
void CascadeDelete50x4(benchmark::State &state)
{
    FixtureFiles &f = *bigFile().files;
    std::mt19937 random(13);
    for (auto _ : state) {
        state.PauseTiming();
        // A farm number that no land of the big file refers to.
        f.farmFile.clearBuffer();
        f.farm.FarmNumber = 30000;
        setText(f.farm.FarmCode, "CASC");
        setText(f.farm.Tag, "CASC");
        if (!f.farmFile.add()) {
            state.SkipWithError(qPrintable(f.farmFile.errorText()));
            break;
        }
        for (int l = 0; l < 50; ++l) {
            const qint32 land = f.addLand(30000, randomCode(random));
            for (int b = 0; b < 4; ++b)
                f.addBlock(quint32(land));
        }
        if (!f.accessFarm.fetch(farmkey::Number)) {
            state.SkipWithError("farm missing");
            break;
        }
        state.ResumeTiming();
        if (!f.relateFarm->deleteRecord()) {
            state.SkipWithError(qPrintable(ThreadContext::current().errorText()));
            break;
        }
    }
    if (f.blockFile.records() != 0 || f.landFile.records() != BigFileRecords)
        state.SkipWithError("the cascade deleted too little or too much");
}
BENCHMARK(CascadeDelete50x4)->Unit(benchmark::kMillisecond);

} // namespace

// Rebuilding the three keys of the whole file in one exclusive transaction, telling the progress
// as the browse's Build keys does.
void RebuildKeysWithProgress(benchmark::State &state)
{
    FixtureFiles &f = *bigFile().files;
    qint64 reports = 0;
    for (auto _ : state) {
        if (buildAllKeys(f.landFile, [&](const KeyBuildProgress &) { return ++reports > 0; }) != KeyBuildResult::Built)
            state.SkipWithError("rebuild failed");
    }
    state.counters["reports"] = double(reports) / double(state.iterations());
}
BENCHMARK(RebuildKeysWithProgress)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
