// The farms list over 5,000 farms with two lands each (offscreen): one pass of the list's view
// over all 10,000 rows against the same rows read by one plain SQL join (the floor), and the whole
// list laid out into page files as it runs from the menu (without the previewer). The floor's
// connection has the driver's page cache and collation.
// Two more show where the pass's time goes: the same pass over files already open (the floor's
// connection, page cache and statement also outlive its passes), and the join reading every
// column of both files, as the view must, since a report may read any field of its buffers.
// Run with ORVA_HOME pointing at a scratch program directory.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "base/dictionary/farmfiles.h"
#include "base/services/reportprocedure.h"
#include "base/services/listview.h"
#include "listings/zrv02library.h"
#include "rawsql.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/report/pagequeue.h"
#include "runtime/ui/procedurethreads.h"

namespace {

constexpr int Farms = 5000;

QString codeOf(int i)
{
    return QString::number(i, 36).toUpper().rightJustified(4, QLatin1Char('0'));
}

// A data set with the farms and their lands, made once, as the current directory.
const QTemporaryDir &dataSet()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        QDir::setCurrent(dir.path());
        if (!ACCESS_MrFarm().open() || !ACCESS_MrLand().open())
            qFatal("cannot open the farm files");
        rt::RecordFile &farm = ACCESS_MrFarm().file();
        rt::RecordFile &land = ACCESS_MrLand().file();
        rt::Transaction t;
        if (!t.begin(5, {&farm, &land}))
            qFatal("no transaction");
        for (int i = 0; i < Farms; ++i) {
            farm.clearBuffer();
            FARM().FarmNumber = quint32(i + 1);
            rt::toStringField(codeOf(i), FARM().FarmCode, 4);
            rt::toStringField(QStringLiteral("Farm ") + codeOf(i), FARM().Description, 25);
            if (!farm.add())
                qFatal("add failed");
            for (int j = 0; j < 2; ++j) {
                land.clearBuffer();
                LAND().LandNumber = quint32(2 * i + j + 1);
                LAND().FarmNumber = quint32(i + 1);
                rt::toStringField(codeOf(2 * i + j), LAND().LandCode, 4);
                rt::toStringField(QStringLiteral("Land ") + codeOf(2 * i + j), LAND().Description, 25);
                LAND().Units = 1.5 + j;
                if (!land.add())
                    qFatal("add failed");
            }
        }
        if (!t.commit())
            qFatal("commit failed");
        ACCESS_MrLand().close();
        ACCESS_MrFarm().close();
    }
    return dir;
}

void viewPass(benchmark::State &state)
{
    qint64 rows = 0;
    for (auto _ : state) {
        zrv01::ListView view(ACCESS_MrFarm(), FARM_FARMCODEKEY);
        view.setChildren(ACCESS_MrLand(), LAND_FARMNUMBERKEY, [] { LAND().FarmNumber = FARM().FarmNumber; },
                         [] { return LAND().FarmNumber == FARM().FarmNumber; });
        if (!view.open())
            state.SkipWithError("cannot open");
        rows = 0;
        double units = 0;
        while (view.next()) {
            units += LAND().Units;
            ++rows;
        }
        benchmark::DoNotOptimize(units);
        view.close();
    }
    state.counters["rows"] = double(rows);
}

void ViewPass(benchmark::State &state)
{
    dataSet();
    viewPass(state);
}
BENCHMARK(ViewPass)->Unit(benchmark::kMillisecond)->Iterations(5);

void ViewPassOpenFiles(benchmark::State &state)
{
    dataSet();
    if (!ACCESS_MrFarm().open() || !ACCESS_MrLand().open())
        state.SkipWithError("cannot open");
    viewPass(state);
    ACCESS_MrLand().close();
    ACCESS_MrFarm().close();
}
BENCHMARK(ViewPassOpenFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

void SqlFloor(benchmark::State &state)
{
    rt::test::RawDatabase raw(dataSet().path());
    sqlite3_stmt *stmt = raw.prepare(
        "SELECT f.FarmCode, f.Description, f.Units, l.LandCode, l.Description, l.Units "
        "FROM MRFARM f LEFT JOIN MRLAND l ON l.FarmNumber = f.FarmNumber "
        "ORDER BY f.FarmCode COLLATE ORVA_NOCASE, l.Description COLLATE ORVA_NOCASE");
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        double units = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 4));
            units += sqlite3_column_double(stmt, 5);
            ++rows;
        }
        benchmark::DoNotOptimize(units);
        sqlite3_reset(stmt);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(SqlFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

void SqlFloorEveryColumn(benchmark::State &state)
{
    rt::test::RawDatabase raw(dataSet().path());
    sqlite3_stmt *stmt = raw.prepare(
        "SELECT f.rowid, f.*, l.rowid, l.* FROM MRFARM f LEFT JOIN MRLAND l ON l.FarmNumber = f.FarmNumber "
        "ORDER BY f.FarmCode COLLATE ORVA_NOCASE, l.Description COLLATE ORVA_NOCASE");
    const int columns = sqlite3_column_count(stmt);
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        double units = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_TEXT: benchmark::DoNotOptimize(sqlite3_column_text(stmt, c)); break;
                case SQLITE_FLOAT: units += sqlite3_column_double(stmt, c); break;
                default: benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c)); break;
                }
            }
            ++rows;
        }
        benchmark::DoNotOptimize(units);
        sqlite3_reset(stmt);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(SqlFloorEveryColumn)->Unit(benchmark::kMillisecond)->Iterations(5);

void PrintFarmsLaidOut(benchmark::State &state)
{
    dataSet();
    qsizetype pages = 0;
    zrv01::ReportProcedure::setPreviewer(
        [&](const PRINTPREVIEWFILEQUEUE &queue, const rt::ReportStructure *, const PREMIEREPREVIEWEROPTIONS &) {
            pages = queue.count();
        });
    for (auto _ : state) {
        bool ended = false;
        (void)rt::ProcedureThreads::start([&] {
            PRINTFARMS();
            ended = true;
        });
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    zrv01::ReportProcedure::setPreviewer({});
    state.counters["pages"] = double(pages);
}
BENCHMARK(PrintFarmsLaidOut)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    rt::ProcedureThreads::shutdown(0);
    return 0;
}
