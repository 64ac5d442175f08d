// The crop production view over 1,000,000 delivery lines (100,000 notes of ten lines, a sales
// advice per line): CropProduction_View fills the work file as the window does;
// CropProduction_RawSql works out the same sums by one SQL GROUP BY on the same tables. The data
// set is built once per run in a temporary folder.
#include <cstdio>
#include <cstring>

#include <QDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "production/productionfill.h"
#include "rawsql.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/testsupport/tempdir.h"

namespace {

using zrv01::FileId;

constexpr int Notes = 100000;
constexpr int LinesPerNote = 10;
constexpr int Crops = 5, GradesPerCrop = 3, Agents = 50, Packs = 3;

// Binds a RecordFile to its own rec buffer, so a copied or moved Writer would leave file pointing
// at the old object's buffer. rec must be declared before file, whose constructor takes its
// address. blank is taken after clearBuffer, so add() puts every field back to its cleared value
// and nothing carries over from the previous record.
template<typename Record>
struct Writer
{
    explicit Writer(FileId id) : file(zrv01::fileDecl(id), &rec) { (void)file.open(); file.clearBuffer(); blank = rec; }
    Record rec{};
    Record blank{};
    rt::RecordFile file;
    void add() { (void)file.add(); rec = blank; }
};

struct DataSet
{
    rt::test::TempDir dir;
    // Initialised before the constructor body changes folder, so it holds the original one. The
    // destructor returns there before dir itself is destroyed.
    QString previous = QDir::currentPath();

    DataSet()
    {
        QDir::setCurrent(dir.path());
        Writer<MrCropRecord> crops(FileId::MrCrop);
        Writer<MrPackRecord> packs(FileId::MrPack);
        Writer<MrDelNHRecord> h(FileId::MrDelNH);
        Writer<MrDelNDRecord> d(FileId::MrDelND);
        Writer<MrSAdvRecord> a(FileId::MrSAdv);
        for (int c = 1; c <= Crops; ++c) {
            crops.rec.CropNumber = quint32(c);
            std::snprintf(crops.rec.CropCode, sizeof crops.rec.CropCode, "C%02d", c);
            crops.add();
        }
        for (int p = 1; p <= Packs; ++p) {
            packs.rec.PackNumber = quint32(p);
            std::snprintf(packs.rec.PackCode, sizeof packs.rec.PackCode, "P%02d", p);
            packs.rec.Units = 2.5 * p;
            packs.add();
        }
        // One transaction spans the 2,100,000 note, line and advice records. It is declared after
        // the writers, so it is destroyed before the files it covers.
        rt::Transaction t;
        (void)t.begin(5, {&h.file, &d.file, &a.file});
        qint32 item = 0;
        for (int n = 1; n <= Notes; ++n) {
            char dn[11];
            // Left-justified and padded with spaces to ten characters; the eleventh byte is the
            // terminator, which the copy leaves out. Note 42 becomes "42" and eight spaces.
            std::snprintf(dn, sizeof dn, "%-10d", n);
            h.rec.HAutoNumber = quint32(n);
            std::memcpy(h.rec.DNNumber, dn, 10);
            h.rec.AgentNumber = quint32(n % Agents + 1);
            h.rec.DeliveryType = n % 20 == 0 ? 1 : 0;   // one note in twenty is internal
            h.add();
            for (int l = 0; l < LinesPerNote; ++l) {
                ++item;
                d.rec.HAutoNumber = quint32(n);
                d.rec.ItemAutoNumber = item;
                d.rec.CropNumber = quint32(item % Crops + 1);
                // Gives each crop its own three grades, 1 to 15 in all. Item 7 has crop 3 and
                // grade 2 * 3 + 1 + 1 = 8, within that crop's range 7 to 9.
                d.rec.GradeNumber = quint32((item % Crops) * GradesPerCrop + item % GradesPerCrop + 1);
                d.rec.PackNumber = quint32(item % Packs + 1);
                // The quantities balance: 8 sold, 1 destroyed, 0.5 rejected and 0.5 short make the
                // 10 loaded.
                d.rec.QtyLoaded = 10;
                d.rec.QtySold = 8;
                d.rec.Destroyed = 1;
                d.rec.ExportRejected = 0.5;
                d.rec.QtyShort = 0.5;
                d.rec.SalesIncome = 25.5;
                // Marks the last line of every fifth note. With the internal notes also left out,
                // the SQL query sums 950,000 - 15,000 = 935,000 lines.
                d.rec.Posted = item % 50 == 0 ? 1 : 0;
                d.add();
                a.rec.ItemAutoNumber = item;
                a.add();
            }
        }
        (void)t.commit();
    }
    ~DataSet() { QDir::setCurrent(previous); }
};

DataSet &dataSet()
{
    // Built on the first call and shared by both benchmarks; the process stays in the temporary
    // folder until exit.
    static DataSet data;
    return data;
}

void CropProduction_View(benchmark::State &state)
{
    // Must come before the work file is opened, since it sets the current folder, and it keeps the
    // building outside the timed loop.
    dataSet();
    if (!ACCESS_MrW50().open()) {
        state.SkipWithError("work file");
        return;
    }
    qint64 rows = 0;
    for (auto _ : state) {
        (void)FCCLEARWORK();
        if (zrv06::fillProduction(zrv06::ProductionView::Crop, {}) != zrv06::FillOutcome::Completed)
            state.SkipWithError("fill failed");
        rows = ACCESS_MrW50().file().records();
    }
    ACCESS_MrW50().close();
    state.counters["rows"] = double(rows);
}
BENCHMARK(CropProduction_View)->Unit(benchmark::kMillisecond)->Iterations(3);

void CropProduction_RawSql(benchmark::State &state)
{
    rt::test::RawDatabase raw(dataSet().dir.path());
    // The left join with COALESCE keeps a line whose pack is not found, at zero mass, while a line
    // without a note drops out. GROUP BY 1, 2, 3 means agent, crop and grade, giving 50 * 15 = 750
    // rows here.
    sqlite3_stmt *q = raw.prepare(
        "SELECT h.\"AgentNumber\", d.\"CropNumber\", d.\"GradeNumber\", SUM(d.\"QtyLoaded\"), SUM(d.\"QtySold\"),"
        " SUM(d.\"Destroyed\" + d.\"ExportRejected\"), SUM(d.\"QtyShort\"), SUM(d.\"SalesIncome\"),"
        " SUM(d.\"QtyLoaded\" * COALESCE(p.\"Units\", 0))"
        " FROM main.\"MRDELND\" d JOIN main.\"MRDELNH\" h ON h.\"HAutoNumber\" = d.\"HAutoNumber\""
        " LEFT JOIN main.\"MRPACK\" p ON p.\"PackNumber\" = d.\"PackNumber\""
        " WHERE d.\"Posted\" = 0 AND h.\"DeliveryType\" = 0 GROUP BY 1, 2, 3");
    qint64 rows = 0;
    double sum = 0;
    for (auto _ : state) {
        rows = 0;
        while (sqlite3_step(q) == SQLITE_ROW) {
            ++rows;
            // Columns 3 to 8 are the six sums; reading them makes the loop fetch the results too.
            for (int c = 3; c < 9; ++c)
                sum += sqlite3_column_double(q, c);
        }
        // Rewinds the prepared statement so the next iteration runs the query again.
        sqlite3_reset(q);
    }
    // Keeps the compiler from discarding the otherwise unused sum.
    benchmark::DoNotOptimize(sum);
    state.counters["rows"] = double(rows);
}
BENCHMARK(CropProduction_RawSql)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
