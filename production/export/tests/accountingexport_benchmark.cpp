// The accounting export over 100,000 sales advices (10,000 notes of ten lines, an advice and
// transport costs per line, 50 agents, 5 crops) and as many payments as notes, of two cost lines
// each; "--advices=N" or ORVA_EXPORT_ADVICES sets another number of advices (a tenth of it
// notes). Export_All gathers, writes, checks, marks and moves the file as the window does (Unmark
// and the file's removal between runs are not timed); Export_RawSql is its floor: the same sales,
// payments and transport grouped by plain SQL on the same tables, a line of the file's width per
// row written to a file, flushed to the disk and read back in pieces, and the same records
// marked, in one transaction, on a connection with the driver's page cache and durability (the
// marks taken off again and the file removed between runs, not timed). Unmark_All takes every
// mark off as the window's Unmark does (the records marked again between runs, not timed). The
// data set is built once per run in a temporary folder.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "production/export/accountingexport.h"
#include "rawsql.h"
#include "runtime/core/daynumber.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/testsupport/tempdir.h"

namespace {

using zrv01::FileId;

constexpr int LinesPerNote = 10;
constexpr int Crops = 5, Agents = 50;
int Notes = 10000;      // set from the number of advices asked for
int Payments = 10000;

template<typename Record>
struct Writer
{
    explicit Writer(FileId id) : file(zrv01::fileDecl(id), &rec) { (void)file.open(); file.clearBuffer(); blank = rec; }
    Record rec{};
    Record blank{};
    rt::RecordFile file;
    void add() { (void)file.add(); rec = blank; }
};

template<size_t N>
void put(char (&field)[N], const char *text)
{
    std::memset(field, ' ', N);
    std::memcpy(field, text, std::min(N, std::strlen(text)));
}

struct DataSet
{
    rt::test::TempDir dir;
    QString previous = QDir::currentPath();

    DataSet()
    {
        QDir::setCurrent(dir.path());
        QDir(dir.path()).mkdir(QStringLiteral("simfini"));
        Writer<MrAgentRecord> agents(FileId::MrAgent);
        Writer<MrCropRecord> crops(FileId::MrCrop);
        Writer<MrAccsRecord> accounts(FileId::MrAccs);
        Writer<MrDelNHRecord> h(FileId::MrDelNH);
        Writer<MrDelNDRecord> d(FileId::MrDelND);
        Writer<MrSAdvRecord> a(FileId::MrSAdv);
        Writer<MrPayHRecord> p(FileId::MrPayH);
        Writer<MrPayCRecord> c(FileId::MrPayC);
        char text[32];
        for (int i = 1; i <= Agents; ++i) {
            agents.rec.AgentNumber = quint32(i);
            std::snprintf(text, sizeof text, "A%d", i);
            put(agents.rec.AgentCode, text);
            put(agents.rec.Name, "Market agent");
            agents.add();
        }
        for (int i = 1; i <= Crops; ++i) {
            crops.rec.CropNumber = quint32(i);
            std::snprintf(text, sizeof text, "C%d", i);
            put(crops.rec.CropCode, text);
            put(crops.rec.Description, "Crop");
            crops.add();
        }
        for (int i = 1; i <= 2; ++i) {
            accounts.rec.AccNumber = i;
            put(accounts.rec.AccCode, i == 1 ? "COM" : "HAN");
            put(accounts.rec.Description, "Cost");
            accounts.add();
        }
        rt::Transaction t;
        (void)t.begin(5, {&h.file, &d.file, &a.file, &p.file, &c.file});
        const qint32 day = rt::dayNumber(2024, 3, 1);
        qint32 item = 0;
        for (int n = 1; n <= Notes; ++n) {
            std::snprintf(text, sizeof text, "D%d", n);
            h.rec.HAutoNumber = quint32(n);
            put(h.rec.DNNumber, text);
            h.rec.DNDate = day + n % 30;
            h.rec.AgentNumber = quint32(n % Agents + 1);
            h.rec.TransportNumber = 1;
            h.add();
            for (int l = 0; l < LinesPerNote; ++l) {
                ++item;
                d.rec.HAutoNumber = quint32(n);
                d.rec.ItemAutoNumber = item;
                put(d.rec.DNNumber, text);
                d.rec.CropNumber = quint32(item % Crops + 1);
                d.rec.TransportCosts = 12.5;
                d.rec.TransportVAT = 1.88;
                d.add();
                a.rec.ItemAutoNumber = item;
                put(a.rec.DNNumber, text);
                a.rec.SalesDate = day + n % 30;
                a.rec.CropNumber = quint32(item % Crops + 1);
                a.rec.QtySold = 8;
                a.rec.SalesIncome = 204.25;
                a.add();
            }
        }
        for (int n = 1; n <= Payments; ++n) {
            p.rec.PayAutoNumber = n;
            p.rec.AgentNumber = quint32(n % Agents + 1);
            p.rec.DatePaid = day + n % 30;
            std::snprintf(text, sizeof text, "REM%d", n);
            put(p.rec.Reference, text);
            p.rec.GrossAmount = 2042.5;
            p.rec.TotalAdjustments = 120;
            p.add();
            for (int k = 1; k <= 2; ++k) {
                c.rec.PayAutoNumber = n;
                c.rec.AccNumber = k;
                c.rec.CostAmount = 60;
                c.add();
            }
        }
        (void)t.commit();
    }
    ~DataSet() { QDir::setCurrent(previous); }
};

DataSet &dataSet()
{
    static DataSet data;
    return data;
}

void Export_All(benchmark::State &state)
{
    DataSet &data = dataSet();
    zrv06::accounting::ExportOptions options;
    options.directory = data.dir.file(QStringLiteral("simfini"));
    options.transport = true;
    options.today = rt::dayNumber(2024, 3, 5);
    qint64 lines = 0;
    for (auto _ : state) {
        zrv06::accounting::ExportProgress progress;
        const auto result = zrv06::accounting::exportToAccounting(options, progress);
        if (result.outcome != zrv06::accounting::ExportResult::Outcome::Written)
            state.SkipWithError("export failed");
        lines = result.lines;
        state.PauseTiming();
        QFile::remove(result.fileName);
        zrv06::accounting::ExportProgress again;
        if (zrv06::accounting::unmarkExports(again).outcome != zrv06::accounting::UnmarkResult::Outcome::Completed)
            state.SkipWithError("unmark failed");
        state.ResumeTiming();
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(Export_All)->Unit(benchmark::kMillisecond)->Iterations(3);

// One run of the floor's work (what Export_RawSql times) over `raw`: the three groupings written
// to `path`, flushed, read back, and the records marked, in one transaction; the rows and their
// sum go to `rows` and `sum`. False, with the database's or the system's complaint in `why`.
[[gnu::noinline]] bool exportByStatements(rt::test::RawDatabase &raw, sqlite3_stmt *const (&queries)[3],
                                          const QByteArray &path, qint64 *rows, double *sum, QByteArray *why)
{
    auto exec = [&](const char *sql) {
        if (sqlite3_exec(raw.db(), sql, nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        *why = sqlite3_errmsg(raw.db());
        return false;
    };
    *rows = 0;
    if (!exec("BEGIN IMMEDIATE"))
        return false;
    // A line of the export file's width (135 columns and CR LF) per row, as the export writes it.
    std::FILE *out = std::fopen(path.constData(), "wb");
    if (!out) {
        *why = "cannot write the floor's file";
        return false;
    }
    char line[160];
    for (sqlite3_stmt *q : queries) {
        while (sqlite3_step(q) == SQLITE_ROW) {
            ++*rows;
            *sum += sqlite3_column_double(q, 2);
            const int n = std::snprintf(line, sizeof line, "5%-8lld%-10.10s%-3s%-21lld%-40.40s%-10.2f%-12s%-12.2f%-1d%-5d%-12.2f\r\n",
                                        sqlite3_column_int64(q, 0), reinterpret_cast<const char *>(sqlite3_column_text(q, 1)),
                                        "S/V", sqlite3_column_int64(q, 0), "Sale-Crop", sqlite3_column_double(q, 2), "0.00",
                                        sqlite3_column_double(q, 2), 0, 15, 0.0);
            const size_t length = size_t(qBound(0, n, int(sizeof line) - 1));
            if (std::fwrite(line, 1, length, out) != length)
                *why = "write failed";
        }
        sqlite3_reset(q);
    }
    if (std::fflush(out) != 0 || ::fsync(fileno(out)) != 0 || std::fclose(out) != 0)
        *why = "flush failed";
    {
        // Read back in pieces.
        const int fd = ::open(path.constData(), O_RDONLY);
        std::vector<char> piece(1 << 16);
        quint64 check = 0;
        for (ssize_t n; (n = ::read(fd, piece.data(), piece.size())) > 0;)
            for (ssize_t i = 0; i < n; ++i)
                check = check * 31 + quint8(piece[size_t(i)]);
        ::close(fd);
        benchmark::DoNotOptimize(check);
    }
    // The records exported: advices with a delivery line, payments, lines with transport costs.
    return exec("UPDATE main.\"MRSADV\" SET \"Transferred\" = 1 WHERE \"Transferred\" = 0 AND \"ItemAutoNumber\" IN"
                " (SELECT \"ItemAutoNumber\" FROM main.\"MRDELND\")")
           && exec("UPDATE main.\"MRPAYH\" SET \"Transferred\" = 1 WHERE \"Transferred\" = 0")
           && exec("UPDATE main.\"MRDELND\" SET \"TransportTransferred\" = 1 WHERE \"TransportTransferred\" = 0"
                   " AND \"TransportCosts\" <> 0")
           && exec("COMMIT") && why->isEmpty();
}

void Export_RawSql(benchmark::State &state)
{
    rt::test::RawDatabase raw(dataSet().dir.path(), true);
    (void)sqlite3_exec(raw.db(), "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    auto exec = [&](const char *sql) {
        if (sqlite3_exec(raw.db(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(raw.db()));
    };
    sqlite3_stmt *const queries[3] = {
        raw.prepare("SELECT h.\"AgentNumber\", a.\"CropNumber\", d.\"DNNumber\", MIN(a.\"SalesDate\"), SUM(a.\"QtySold\"),"
                    " SUM(a.\"SalesIncome\")"
                    " FROM main.\"MRSADV\" a JOIN main.\"MRDELND\" d ON d.\"ItemAutoNumber\" = a.\"ItemAutoNumber\""
                    " LEFT JOIN main.\"MRDELNH\" h ON h.\"HAutoNumber\" = d.\"HAutoNumber\""
                    " WHERE a.\"Transferred\" = 0 GROUP BY 1, 2, 3 ORDER BY 1, 2, 3"),
        raw.prepare("SELECT p.\"AgentNumber\", p.\"Reference\", p.\"GrossAmount\" - p.\"TotalAdjustments\" - p.\"VatPaid\","
                    " c.\"AccNumber\", c.\"CostAmount\""
                    " FROM main.\"MRPAYH\" p LEFT JOIN main.\"MRPAYC\" c ON c.\"PayAutoNumber\" = p.\"PayAutoNumber\""
                    " WHERE p.\"Transferred\" = 0 ORDER BY 1, 2"),
        raw.prepare("SELECT h.\"TransportNumber\", d.\"DNNumber\", SUM(d.\"TransportCosts\"), SUM(d.\"TransportVAT\")"
                    " FROM main.\"MRDELND\" d LEFT JOIN main.\"MRDELNH\" h ON h.\"HAutoNumber\" = d.\"HAutoNumber\""
                    " WHERE d.\"TransportTransferred\" = 0 AND d.\"TransportCosts\" <> 0 GROUP BY 1, 2 ORDER BY 1, 2"),
    };
    const QByteArray path = QFile::encodeName(dataSet().dir.file(QStringLiteral("simfini/floor.txt")));
    qint64 rows = 0;
    double sum = 0;
    for (auto _ : state) {
        if (QByteArray why; !exportByStatements(raw, queries, path, &rows, &sum, &why))
            state.SkipWithError(why.constData());
        state.PauseTiming();
        std::remove(path.constData());
        exec("UPDATE main.\"MRSADV\" SET \"Transferred\" = 0");
        exec("UPDATE main.\"MRPAYH\" SET \"Transferred\" = 0");
        exec("UPDATE main.\"MRDELND\" SET \"TransportTransferred\" = 0");
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(sum);
    state.counters["rows"] = double(rows);
}
BENCHMARK(Export_RawSql)->Unit(benchmark::kMillisecond)->Iterations(3);

void Unmark_All(benchmark::State &state)
{
    DataSet &data = dataSet();
    rt::test::RawDatabase raw(data.dir.path(), true);
    qint64 marks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const char *sql : {"UPDATE main.\"MRSADV\" SET \"Transferred\" = 1",
                                "UPDATE main.\"MRPAYH\" SET \"Transferred\" = 1",
                                "UPDATE main.\"MRDELND\" SET \"TransportTransferred\" = 1"})
            if (sqlite3_exec(raw.db(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
                state.SkipWithError(sqlite3_errmsg(raw.db()));
        state.ResumeTiming();
        zrv06::accounting::ExportProgress progress;
        const auto result = zrv06::accounting::unmarkExports(progress);
        if (result.outcome != zrv06::accounting::UnmarkResult::Outcome::Completed)
            state.SkipWithError("unmark failed");
        marks = result.advices + result.payments + result.deliveryLines;
    }
    state.counters["marks"] = double(marks);
}
BENCHMARK(Unmark_All)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // The data size: "--advices=N" (taken out before the benchmark library sees the arguments)
    // or ORVA_EXPORT_ADVICES.
    qint64 advices = 0;
    if (const char *env = std::getenv("ORVA_EXPORT_ADVICES"))
        advices = std::atoll(env);
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--advices=", 10) == 0)
            advices = std::atoll(argv[i] + 10);
        else
            args.push_back(argv[i]);
    }
    if (advices > 0)
        Notes = Payments = int(qMax<qint64>(1, advices / LinesPerNote));
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
