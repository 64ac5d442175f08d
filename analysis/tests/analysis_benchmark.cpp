// The agent analysis by crop, and the crop analysis by grade, over 100,000 delivery notes with 1,000,000 lines and 3,000,000 sales
// advices (offscreen): the work file filled as the window fills it (every agent read in code order,
// its notes and lines accumulated with the notes' payment costs, the rows written) against the same
// totals by one SQL GROUP BY (the floor), and the filled work file laid out as the report (without
// the previewer). ORVA_BENCH_DATA names a directory that keeps the generated data set between runs;
// ORVA_BENCH_NOTES makes a smaller one.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "analysis/agentreports.h"
#include "analysis/analysisaccumulation.h"
#include "analysis/cropanalysis.h"
#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/services/reportprocedure.h"
#include "base/services/workfilewriter.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/report/pagequeue.h"
#include "runtime/ui/procedurethreads.h"

namespace {

constexpr int Agents = 20;
constexpr int Crops = 10;
constexpr int Packs = 8;
constexpr int LinesPerNote = 10;
constexpr int AdvicesPerLine = 3;
constexpr int Days = 1000;

int notes()
{
    const int n = qEnvironmentVariableIntValue("ORVA_BENCH_NOTES");
    return n > 0 ? n : 100000;
}

qint32 firstDay()
{
    return rt::today() - Days + 1;
}

void check(bool ok, const char *what)
{
    if (!ok)
        qFatal("%s failed", what);
}

void generate()
{
    std::vector<rt::FileManager *> files{&ACCESS_MrAgent(), &ACCESS_MrCrop(), &ACCESS_MrPack(),
                                         &ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv(),
                                         &ACCESS_MrPayD(),  &ACCESS_MrPayC()};
    std::vector<rt::RecordFile *> records;
    for (rt::FileManager *f : files) {
        check(f->open(), "open");
        records.push_back(&f->file());
    }
    rt::Transaction t;
    check(t.begin(5, records), "transaction");
    for (int a = 0; a < Agents; ++a) {
        ACCESS_MrAgent().file().clearBuffer();
        AGENT().AgentNumber = quint32(a + 1);
        rt::toStringField(QStringLiteral("A%1").arg(Agents - a, 2, 10, QLatin1Char('0')), AGENT().AgentCode, 4);
        rt::toStringField(QStringLiteral("Agent %1").arg(a + 1), AGENT().Name, 25);
        check(ACCESS_MrAgent().file().add(), "agent");
    }
    for (int c = 0; c < Crops; ++c) {
        ACCESS_MrCrop().file().clearBuffer();
        CROP().CropNumber = quint32(c + 1);
        rt::toStringField(QStringLiteral("C%1").arg(c), CROP().CropCode, 4);
        rt::toStringField(QStringLiteral("Crop %1").arg(c), CROP().Description, 25);
        check(ACCESS_MrCrop().file().add(), "crop");
    }
    for (int p = 0; p < Packs; ++p) {
        ACCESS_MrPack().file().clearBuffer();
        PACK().PackNumber = quint32(p + 1);
        rt::toStringField(QStringLiteral("P%1").arg(p), PACK().PackCode, 4);
        PACK().Units = 5 + p;
        check(ACCESS_MrPack().file().add(), "pack");
    }
    qint32 item = 0;
    for (int n = 0; n < notes(); ++n) {
        const QString number = QStringLiteral("D%1").arg(n, 7, 10, QLatin1Char('0'));
        double total = 0;
        for (int l = 0; l < LinesPerNote; ++l)
            total += 100 + (n + l) % 50;
        ACCESS_MrDelNH().file().clearBuffer();
        DELNH().HAutoNumber = quint32(n + 1);
        DELNH().AgentNumber = quint32(n % Agents + 1);
        DELNH().DNDate = firstDay() + n % Days;
        DELNH().TotalSales = total;
        rt::toStringField(number, DELNH().DNNumber, 10);
        check(ACCESS_MrDelNH().file().add(), "note");
        for (int l = 0; l < LinesPerNote; ++l) {
            ACCESS_MrDelND().file().clearBuffer();
            DELND().HAutoNumber = quint32(n + 1);
            DELND().ItemAutoNumber = ++item;
            rt::toStringField(number, DELND().DNNumber, 10);
            DELND().CropNumber = quint32((n + l) % Crops + 1);
            DELND().GradeNumber = quint32(l % 4 + 1);
            DELND().PackNumber = quint32(l % Packs + 1);
            DELND().QtyLoaded = 10;
            DELND().QtySold = 9;
            DELND().Destroyed = 0.5;
            DELND().SalesIncome = 100 + (n + l) % 50;
            check(ACCESS_MrDelND().file().add(), "line");
            for (int s = 0; s < AdvicesPerLine; ++s) {
                ACCESS_MrSAdv().file().clearBuffer();
                rt::toStringField(number, SADV().DNNumber, 10);
                SADV().ItemAutoNumber = item;
                SADV().SalesDate = DELNH().DNDate + s;
                SADV().CropNumber = DELND().CropNumber;
                SADV().QtySold = 3;
                SADV().SalesIncome = DELND().SalesIncome / 3;
                check(ACCESS_MrSAdv().file().add(), "advice");
            }
        }
        // Every other note is paid, with two cost lines.
        if (n % 2 == 0) {
            ACCESS_MrPayD().file().clearBuffer();
            PAYD().PayAutoNumber = n / 2 + 1;
            rt::toStringField(number, PAYD().DnNumber, 10);
            check(ACCESS_MrPayD().file().add(), "payment line");
            for (double amount : {12.5, 7.5}) {
                ACCESS_MrPayC().file().clearBuffer();
                PAYC().PayAutoNumber = n / 2 + 1;
                rt::toStringField(number, PAYC().DnNumber, 10);
                PAYC().CostAmount = amount;
                check(ACCESS_MrPayC().file().add(), "cost line");
            }
        }
        // Commit in slices so that the journal stays small.
        if (n % 5000 == 4999) {
            check(t.commit(), "commit");
            check(t.begin(5, records), "transaction");
        }
    }
    check(t.commit(), "commit");
    for (rt::FileManager *f : files)
        f->close();
}

// The data set, made once, as the current directory.
QString dataSet()
{
    static QTemporaryDir temporary;
    static QString dir;
    if (dir.isEmpty()) {
        dir = qEnvironmentVariable("ORVA_BENCH_DATA", temporary.path());
        QDir().mkpath(dir);
        QDir::setCurrent(dir);
        check(ACCESS_MrDelNH().open(), "open");
        const bool empty = ACCESS_MrDelNH().file().records() == 0;
        ACCESS_MrDelNH().close();
        if (empty)
            generate();
    }
    return dir;
}

std::vector<rt::FileManager *> fillFiles()
{
    return {&ACCESS_MrAgent(), &ACCESS_MrW50(),  &ACCESS_MrDelNH(), &ACCESS_MrDelND(),
            &ACCESS_MrPack(),  &ACCESS_MrPayD(), &ACCESS_MrPayC()};
}

// The window's fill at the crop level over the whole period; returns the rows written.
qint64 fill()
{
    (void)FCCLEARWORK();
    zrv03::AgentNotes notes;
    zrv03::DeliveryNoteCosts costs;
    zrv03::AnalysisAccumulation rows;
    zrv01::WorkFileWriter writer;
    rt::RecordFile &agents = ACCESS_MrAgent().file();
    agents.clearBuffer();
    agents.set(AGENT_AGENTCODEKEY);
    while (agents.next())
        check(notes.addAgent(AGENT().AgentNumber, firstDay(), rt::today()), "notes");
    check(notes.accumulate(zrv03::AgentLevel::Crop, costs, rows, [](int) { return true; }), "accumulate");
    rows.writeTo(writer);
    check(writer.flush(), "flush");
    return writer.written();
}

void AgentAnalysis_Fill(benchmark::State &state)
{
    dataSet();
    for (rt::FileManager *f : fillFiles())
        check(f->open(), "open");
    qint64 written = 0;
    for (auto _ : state)
        written = fill();
    for (rt::FileManager *f : fillFiles())
        f->close();
    state.counters["rows"] = double(written);
}
BENCHMARK(AgentAnalysis_Fill)->Unit(benchmark::kMillisecond)->Iterations(3);

void AgentAnalysis_RawSql(benchmark::State &state)
{
    const QByteArray file = (dataSet() + QStringLiteral("/orva.vrx")).toUtf8();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        state.SkipWithError("cannot open the database");
    // The page cache the driver gives a data set's database.
    (void)sqlite3_exec(db, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
    qint64 rows = 0;
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT h.AgentNumber, d.CropNumber, SUM(d.QtyLoaded), SUM(d.QtySold), SUM(d.Destroyed), "
                           "SUM(d.QtyLoaded - d.QtySold - d.Destroyed), SUM(d.SalesIncome) "
                           "FROM MRDELND d JOIN MRDELNH h ON h.HAutoNumber = d.HAutoNumber "
                           "WHERE h.DNDate BETWEEN ?1 AND ?2 GROUP BY h.AgentNumber, d.CropNumber",
                           -1, &stmt, nullptr);
        sqlite3_bind_int(stmt, 1, firstDay());
        sqlite3_bind_int(stmt, 2, rt::today());
        rows = 0;
        double income = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            income += sqlite3_column_double(stmt, 6);
            ++rows;
        }
        benchmark::DoNotOptimize(income);
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    state.counters["rows"] = double(rows);
}
BENCHMARK(AgentAnalysis_RawSql)->Unit(benchmark::kMillisecond)->Iterations(3);

std::vector<rt::FileManager *> cropFiles()
{
    return {&ACCESS_MrCrop(), &ACCESS_MrW50(),  &ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrPack(),
            &ACCESS_MrPayD(), &ACCESS_MrPayC(), &ACCESS_MrGrade(), &ACCESS_MrCropV()};
}

// The crop analysis window's fill by grade over the whole period: every crop read in code order.
void CropAnalysis_Fill(benchmark::State &state)
{
    dataSet();
    for (rt::FileManager *f : cropFiles())
        check(f->open(), "open");
    qint64 written = 0;
    for (auto _ : state) {
        (void)FCCLEARWORK();
        zrv03::CropAnalysis analysis(zrv03::CropLevel::Grade, false, firstDay(), rt::today());
        zrv01::WorkFileWriter writer;
        rt::RecordFile &crops = ACCESS_MrCrop().file();
        crops.clearBuffer();
        crops.set(CROP_CROPCODEKEY);
        while (crops.next())
            check(analysis.addCrop(), "crop");
        check(analysis.read(), "lines");
        analysis.writeTo(writer);
        check(writer.flush(), "flush");
        written = writer.written();
    }
    for (rt::FileManager *f : cropFiles())
        f->close();
    state.counters["rows"] = double(written);
}
BENCHMARK(CropAnalysis_Fill)->Unit(benchmark::kMillisecond)->Iterations(3);

void CropAnalysis_RawSql(benchmark::State &state)
{
    const QByteArray file = (dataSet() + QStringLiteral("/orva.vrx")).toUtf8();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        state.SkipWithError("cannot open the database");
    // The page cache the driver gives a data set's database.
    (void)sqlite3_exec(db, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
    qint64 rows = 0;
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT d.CropNumber, d.GradeNumber, SUM(d.QtyLoaded), SUM(d.QtySold), SUM(d.Destroyed), "
                           "SUM(d.QtyLoaded - d.QtySold - d.Destroyed), SUM(d.SalesIncome) "
                           "FROM MRDELND d JOIN MRDELNH h ON h.HAutoNumber = d.HAutoNumber "
                           "WHERE h.DNDate BETWEEN ?1 AND ?2 GROUP BY d.CropNumber, d.GradeNumber",
                           -1, &stmt, nullptr);
        sqlite3_bind_int(stmt, 1, firstDay());
        sqlite3_bind_int(stmt, 2, rt::today());
        rows = 0;
        double income = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            income += sqlite3_column_double(stmt, 6);
            ++rows;
        }
        benchmark::DoNotOptimize(income);
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    state.counters["rows"] = double(rows);
}
BENCHMARK(CropAnalysis_RawSql)->Unit(benchmark::kMillisecond)->Iterations(3);

void AgentAnalysis_ReportLaidOut(benchmark::State &state)
{
    dataSet();
    qsizetype pages = 0;
    zrv01::ReportProcedure::setPreviewer(
        [&](const PRINTPREVIEWFILEQUEUE &queue, const rt::ReportStructure *, const PREMIEREPREVIEWEROPTIONS &) {
            pages = queue.count();
        });
    bool filled = false;
    bool ended = false;
    // The work file belongs to its procedure thread: fill and print on one.
    (void)rt::ProcedureThreads::start([&] {
        for (rt::FileManager *f : fillFiles())
            check(f->open(), "open");
        fill();
        filled = true;
        for (auto _ : state)
            PRINTAGENTCROPANALYSIS(QStringLiteral("A01 "), QStringLiteral("A20 "), firstDay(), rt::today());
        for (rt::FileManager *f : fillFiles())
            f->close();
        ended = true;
    });
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    zrv01::ReportProcedure::setPreviewer({});
    state.counters["pages"] = double(pages);
    (void)filled;
}
BENCHMARK(AgentAnalysis_ReportLaidOut)->Unit(benchmark::kMillisecond)->Iterations(3);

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
