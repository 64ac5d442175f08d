// The agent analysis by crop, and the crop analysis by grade, over 100,000 delivery notes with 1,000,000 lines and 3,000,000 sales
// advices, every other note paid by a payment as the payment form writes it, with two costs
// (offscreen): the work file filled as the window fills it (every agent read in code order,
// its notes and lines accumulated with the notes' payment costs and the packs' mass, the rows
// written) against the same rows by one SQL statement (the floor: the period's notes with their
// payments' costs, their lines summed by the row's key with each line's cost share and mass; each
// floor checks its sums against the fill's), and the filled work file laid out as the report
// (without the previewer). ORVA_BENCH_DATA names a directory that keeps the generated data set
// between runs; ORVA_BENCH_NOTES makes a smaller one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "analysis/agentnotes.h"
#include "analysis/agentreports.h"
#include "analysis/analysisaccumulation.h"
#include "analysis/cropanalysis.h"
#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/services/reportprocedure.h"
#include "base/services/workfilewriter.h"
#include "base/trade/paymenttotals.h"
#include "base/trade/pricingrules.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/report/pagequeue.h"
#include "runtime/testsupport/packed.h"
#include "runtime/ui/procedurethreads.h"
#include "rawsql.h"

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

// The mass of a unit of the pack numbered `p` + 1.
double packUnits(int p)
{
    return 5 + p;
}

void check(bool ok, const char *what)
{
    if (!ok)
        qFatal("%s failed", what);
}

// The accounts and VAT code the payments use: a sales account for the lines, and a commission
// and a levy, both with VAT at 15 %, for their costs.
constexpr qint32 SalesAccount = 1, CommissionAccount = 2, LevyAccount = 3;

void addAccount(qint32 number, const char *code, quint16 type)
{
    ACCESS_MrAccs().file().clearBuffer();
    ACCS().AccNumber = number;
    rt::toStringField(QString::fromLatin1(code), ACCS().AccCode, 4);
    rt::toStringField(QString::fromLatin1(code), ACCS().Description, 25);
    ACCS().TypeOfDeduction = type;
    if (type != 5) {
        rt::toStringField(QStringLiteral("S"), ACCS().VatCode, 2);
        rt::toStringField(QStringLiteral("E"), ACCS().VatStatus, 1);
    }
    check(ACCESS_MrAccs().file().add(), "account");
}

// Payment `payment` of `note` as the payment form leaves it: its line pays the note's sales (the
// note's paid total, as the line posted it), numbered 1 as the form numbers a payment's first
// line, its two costs linked to that line, and the line's nett and the header's totals worked
// out by the payment rule. `mass` is the note's mass.
void addPayment(qint32 payment, const MrDelNHRecord &note, double mass)
{
    const qint32 paid = note.DNDate + 30;
    zrv01::trade::PaymentTotals totals;
    std::vector<MrPayCRecord> costs;
    for (const auto &[account, amount] : {std::pair{CommissionAccount, 12.5}, std::pair{LevyAccount, 7.5}}) {
        MrPayCRecord c{};
        c.PayAutoNumber = payment;
        std::memcpy(c.DnNumber, note.DNNumber, sizeof c.DnNumber);
        c.DetailCostNumber = 1;
        c.AccNumber = account;
        c.CostAmount = amount;
        rt::toStringField(QStringLiteral("S"), c.VatCode, 2);
        c.VatPart = zrv01::trade::vatPartInCents(amount, 15, false).vat;
        c.TranDate = paid;
        totals.addCost(c);
        costs.push_back(c);
    }
    MrPayDRecord line{};
    line.PayAutoNumber = payment;
    std::memcpy(line.DnNumber, note.DNNumber, sizeof line.DnNumber);
    line.DetailCostNumber = 1;
    line.AccNumber = SalesAccount;
    line.QtyPaid = LinesPerNote * 9;
    line.AmountPaid = note.TotalSales;
    line.UnitPrice = line.AmountPaid / line.QtyPaid;
    line.NettAmount = totals.addLine(line, false);
    ACCESS_MrPayH().file().clearBuffer();
    PAYH().PayAutoNumber = payment;
    PAYH().AgentNumber = note.AgentNumber;
    PAYH().DatePaid = paid;
    rt::toStringField(QStringLiteral("EFT%1").arg(payment), PAYH().Reference, 15);
    PAYH().GrossAmount = totals.gross();
    PAYH().NoOfItems = totals.items();
    PAYH().TotalAdjustments = totals.adjustments();
    PAYH().VatPaid = totals.vatPaid();
    PAYH().NettIncome = totals.nett();
    PAYH().TotalMass = mass;
    check(ACCESS_MrPayH().file().add(), "payment");
    PAYD() = line;
    check(ACCESS_MrPayD().file().add(), "payment line");
    for (const MrPayCRecord &c : costs) {
        PAYC() = c;
        check(ACCESS_MrPayC().file().add(), "cost line");
    }
}

void generate()
{
    std::vector<rt::FileManager *> files{&ACCESS_MrAgent(), &ACCESS_MrCrop(), &ACCESS_MrPack(),
                                         &ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv(),
                                         &ACCESS_MrVat(),   &ACCESS_MrAccs(),  &ACCESS_MrPayH(),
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
    ACCESS_MrVat().file().clearBuffer();
    rt::toStringField(QStringLiteral("S"), VAT().VatCode, 2);
    rt::toStringField(QStringLiteral("Standard"), VAT().Description, 25);
    VAT().VatRate = 15;
    check(ACCESS_MrVat().file().add(), "VAT code");
    addAccount(SalesAccount, "S1", 5);
    addAccount(CommissionAccount, "COM", 2);
    addAccount(LevyAccount, "LEVY", 1);
    for (int p = 0; p < Packs; ++p) {
        ACCESS_MrPack().file().clearBuffer();
        PACK().PackNumber = quint32(p + 1);
        rt::toStringField(QStringLiteral("P%1").arg(p), PACK().PackCode, 4);
        PACK().Units = packUnits(p);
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
        // Every other note is paid in full, with two cost lines (addPayment).
        const bool paid = n % 2 == 0;
        DELNH().TotalPaid = paid ? total : 0;
        rt::toStringField(number, DELNH().DNNumber, 10);
        check(ACCESS_MrDelNH().file().add(), "note");
        const MrDelNHRecord note = DELNH();
        double mass = 0;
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
            mass += DELND().QtyLoaded * packUnits(l % Packs);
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
        if (paid)
            addPayment(n / 2 + 1, note, mass);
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
        check(ACCESS_MrDelNH().open() && ACCESS_MrPayH().open(), "open");
        const bool empty = ACCESS_MrDelNH().file().records() == 0;
        const bool paid = ACCESS_MrPayH().file().records() != 0;
        ACCESS_MrDelNH().close();
        ACCESS_MrPayH().close();
        if (empty)
            generate();
        else if (!paid)
            qFatal("%s was kept from a run that wrote payment lines without their payments: delete it",
                   qPrintable(dir));
    }
    return dir;
}

std::vector<rt::FileManager *> fillFiles()
{
    return {&ACCESS_MrAgent(), &ACCESS_MrW50(),  &ACCESS_MrDelNH(), &ACCESS_MrDelND(),
            &ACCESS_MrPack(),  &ACCESS_MrPayD(), &ACCESS_MrPayC()};
}

// The data set for a floor that reads the tables of `files`: each is opened once, so that a
// table no fill has made yet (the generator writes no grades) exists, empty, whichever
// benchmark runs first.
QString floorDataSet(const std::vector<rt::FileManager *> &files)
{
    const QString dir = dataSet();
    for (rt::FileManager *f : files)
        check(f->open(), "open");
    for (rt::FileManager *f : files)
        f->close();
    return dir;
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

// The plain-SQL work of a fill: the period's notes with their payments' costs (each payment's cost
// lines for a note counted once, however many of its lines name the note), and every line of those
// notes summed by the analysis key with its share of its note's costs and its pack's mass. `keys`
// names the row's two key columns; `lines` joins the notes n and their lines d as the fill reads
// them; `taken` keeps the lines of the masters the fill reads.
QByteArray floorSql(const char *keys, const char *lines, const char *taken)
{
    return QByteArrayLiteral(
               "WITH paid(note, amount) AS (SELECT c.DnNumber, SUM(c.CostAmount) FROM MRPAYC c"
               " WHERE EXISTS (SELECT 1 FROM MrPayD p WHERE p.PayAutoNumber = c.PayAutoNumber"
               " AND p.DnNumber = c.DnNumber COLLATE ORVA_NOCASE)"
               " GROUP BY c.DnNumber COLLATE ORVA_NOCASE),"
               " notes(head, agent, sales, costs) AS MATERIALIZED (SELECT h.HAutoNumber, h.AgentNumber, ROUND(h.TotalSales, 2),"
               " paid.amount FROM MRDELNH h LEFT JOIN paid ON paid.note = h.DNNumber COLLATE ORVA_NOCASE"
               " WHERE h.DNDate BETWEEN ?1 AND ?2)"
               " SELECT ")
           + keys
           + ", SUM(d.QtyLoaded), SUM(d.QtySold), SUM(d.Destroyed), SUM(d.QtyLoaded - (d.QtySold + d.Destroyed)),"
             " SUM(d.SalesIncome), TOTAL(n.costs / n.sales * d.SalesIncome), TOTAL((d.QtySold + d.Destroyed) * k.Units)"
             " FROM "
           + lines + " LEFT JOIN MRPACK k ON k.PackNumber = d.PackNumber WHERE " + taken + " GROUP BY " + keys;
}

// The rows of a work file by their two key numbers.
using Key = std::pair<quint32, quint32>;
using KeyOf = Key (*)(const MrW50Record &);
using Rows = std::map<Key, MrW50Record>;
// Sets a floor's row from what its statement selects beside the sums: the key numbers and more.
using Take = void (*)(sqlite3_stmt *, MrW50Record &);

// Steps `stmt` (bound to the whole period): key numbers, then the sums as floorSql() selects them,
// with the ratios the fill gives the row's sums.
Rows floorRows(sqlite3_stmt *stmt, KeyOf keyOf, Take take)
{
    sqlite3_bind_int(stmt, 1, firstDay());
    sqlite3_bind_int(stmt, 2, rt::today());
    Rows rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        MrW50Record row = zrv03::clearedWorkRow();
        row.QtyLoaded = sqlite3_column_double(stmt, 2);
        row.QtySold = sqlite3_column_double(stmt, 3);
        row.QtyDestroyed = sqlite3_column_double(stmt, 4);
        row.QtyShort = sqlite3_column_double(stmt, 5);
        row.SalesIncome = sqlite3_column_double(stmt, 6);
        row.CostAmount = sqlite3_column_double(stmt, 7);
        row.ConvMass = sqlite3_column_double(stmt, 8);
        const double units = row.QtySold + row.QtyDestroyed;
        row.AveIncome = units != 0 ? (row.SalesIncome - row.CostAmount) / units : 0;
        row.AveMassUnit = row.ConvMass != 0 ? row.SalesIncome / row.ConvMass : 0;
        take(stmt, row);
        rows.emplace(keyOf(row), row);
    }
    sqlite3_reset(stmt);
    return rows;
}

// The rows `fill` leaves in the work file, run once with `files` open.
Rows filledRows(const std::vector<rt::FileManager *> &files, qint64 (*fill)(), KeyOf keyOf)
{
    for (rt::FileManager *f : files)
        check(f->open(), "open");
    (void)fill();
    Rows rows;
    rt::RecordFile &work = ACCESS_MrW50().file();
    work.clearBuffer();
    work.set(-1);
    while (work.next())
        rows.emplace(keyOf(W50()), W50());
    for (rt::FileManager *f : files)
        f->close();
    return rows;
}

// The sums and ratios of a row, by name (copies: the record is packed).
std::vector<std::pair<const char *, double>> figures(const MrW50Record &r)
{
    using rt::test::packed;
    return {{"QtyLoaded", packed(r.QtyLoaded)},     {"QtySold", packed(r.QtySold)},
            {"QtyDestroyed", packed(r.QtyDestroyed)}, {"QtyShort", packed(r.QtyShort)},
            {"SalesIncome", packed(r.SalesIncome)}, {"CostAmount", packed(r.CostAmount)},
            {"ConvMass", packed(r.ConvMass)},       {"AveIncome", packed(r.AveIncome)},
            {"AveMassUnit", packed(r.AveMassUnit)}, {"AveYield", packed(r.AveYield)}};
}

// The fill's rows are the floor's: the same keys and sort codes, and the same sums and ratios but
// for the order in which they were added up.
void checkSame(const Rows &fill, const Rows &floor, const char *what)
{
    if (fill.size() != floor.size())
        qFatal("%s: the fill wrote %zu rows, the floor found %zu", what, fill.size(), floor.size());
    for (const auto &[key, a] : fill) {
        const auto found = floor.find(key);
        if (found == floor.end())
            qFatal("%s: the floor has no row %u/%u", what, key.first, key.second);
        const MrW50Record &b = found->second;
        const auto filled = figures(a);
        const auto floored = figures(b);
        for (size_t i = 0; i < filled.size(); ++i) {
            const double x = filled[i].second;
            const double y = floored[i].second;
            if (std::abs(x - y) > 1e-9 * std::max({1.0, std::abs(x), std::abs(y)}))
                qFatal("%s: row %u/%u: the fill's %s is %.10g, the floor's %.10g", what, key.first, key.second,
                       filled[i].first, x, y);
        }
        if (std::memcmp(a.SortCodes, b.SortCodes, sizeof a.SortCodes) != 0)
            qFatal("%s: row %u/%u: the sort codes differ", what, key.first, key.second);
    }
}

Key agentKey(const MrW50Record &r)
{
    return {rt::test::packed(r.AgentNumber), rt::test::packed(r.CropNumber)};
}

void takeAgentRow(sqlite3_stmt *stmt, MrW50Record &row)
{
    row.AgentNumber = quint32(sqlite3_column_int64(stmt, 0));
    row.CropNumber = quint32(sqlite3_column_int64(stmt, 1));
}

QByteArray agentFloorSql()
{
    // The lines note by note.
    return floorSql("n.agent, d.CropNumber", "notes n JOIN MRDELND d ON d.HAutoNumber = n.head",
                    "n.agent IN (SELECT AgentNumber FROM MRAGENT)");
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
    rt::test::RawDatabase raw(floorDataSet(fillFiles()));
    sqlite3_stmt *stmt = raw.prepare(agentFloorSql().constData());
    size_t rows = 0;
    for (auto _ : state) {
        const Rows sums = floorRows(stmt, agentKey, takeAgentRow);
        rows = sums.size();
        benchmark::DoNotOptimize(sums);
    }
    checkSame(filledRows(fillFiles(), fill, agentKey), floorRows(stmt, agentKey, takeAgentRow), "agent analysis");
    state.counters["rows"] = double(rows);
}
BENCHMARK(AgentAnalysis_RawSql)->Unit(benchmark::kMillisecond)->Iterations(3);

std::vector<rt::FileManager *> cropFiles()
{
    return {&ACCESS_MrCrop(), &ACCESS_MrW50(),  &ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrPack(),
            &ACCESS_MrPayD(), &ACCESS_MrPayC(), &ACCESS_MrGrade(), &ACCESS_MrCropV()};
}

// The crop analysis by grade: the lines' sums by crop and grade (the crops hold every line: one pass
// over the lines in the file's order, as the fill reads them), then each row's crop code, grade code
// and yield over the crop's area (held to 3 places).
QByteArray cropFloorSql()
{
    return "SELECT s.*, c.CropCode, g.GradeCode, c.Units / 1000.0 FROM ("
           + floorSql("d.CropNumber, d.GradeNumber", "MRDELND d NOT INDEXED CROSS JOIN notes n ON n.head = d.HAutoNumber",
                      "d.CropNumber IN (SELECT CropNumber FROM MRCROP)")
           + ") s JOIN MRCROP c ON c.CropNumber = s.CropNumber LEFT JOIN MRGRADE g ON g.GradeNumber = s.GradeNumber";
}

Key cropKey(const MrW50Record &r)
{
    return {rt::test::packed(r.CropNumber), rt::test::packed(r.GradeNumber)};
}

void takeCropRow(sqlite3_stmt *stmt, MrW50Record &row)
{
    row.CropNumber = quint32(sqlite3_column_int64(stmt, 0));
    row.GradeNumber = quint32(sqlite3_column_int64(stmt, 1));
    const QString crop = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 9)));
    const QString grade = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 10)));
    rt::toStringField(crop.leftJustified(4, QLatin1Char(' '), true) + grade, row.SortCodes, int(sizeof row.SortCodes));
    const double area = sqlite3_column_double(stmt, 11);
    row.AveYield = area != 0 ? (row.QtySold + row.QtyDestroyed) / area : 0;
}

// The crop analysis window's fill by grade over the whole period: every crop read in code order;
// returns the rows written.
qint64 cropFill()
{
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
    return writer.written();
}

void CropAnalysis_Fill(benchmark::State &state)
{
    dataSet();
    for (rt::FileManager *f : cropFiles())
        check(f->open(), "open");
    qint64 written = 0;
    for (auto _ : state)
        written = cropFill();
    for (rt::FileManager *f : cropFiles())
        f->close();
    state.counters["rows"] = double(written);
}
BENCHMARK(CropAnalysis_Fill)->Unit(benchmark::kMillisecond)->Iterations(3);

void CropAnalysis_RawSql(benchmark::State &state)
{
    rt::test::RawDatabase raw(floorDataSet(cropFiles()));
    sqlite3_stmt *stmt = raw.prepare(cropFloorSql().constData());
    size_t rows = 0;
    for (auto _ : state) {
        const Rows sums = floorRows(stmt, cropKey, takeCropRow);
        rows = sums.size();
        benchmark::DoNotOptimize(sums);
    }
    checkSame(filledRows(cropFiles(), cropFill, cropKey), floorRows(stmt, cropKey, takeCropRow), "crop analysis");
    state.counters["rows"] = double(rows);
}
BENCHMARK(CropAnalysis_RawSql)->Unit(benchmark::kMillisecond)->Iterations(3);

// The agents' notes report's fill as its window makes it: every agent read in code order, a row
// per note of the period written, the rows flushed as the window's cycle flushes them. The data
// set's notes have nothing outstanding, so Completed Payments writes a row for every note: the
// same rows (and work) as Outstanding Payments over a year of notes none of which is paid.
qint64 notesFill()
{
    (void)FCCLEARWORK();
    zrv01::WorkFileWriter writer;
    rt::RecordFile &agents = ACCESS_MrAgent().file();
    agents.clearBuffer();
    agents.set(AGENT_AGENTCODEKEY);
    while (agents.next())
        check(zrv03::fillAgentNotes(zrv03::AgentNotesReport::Completed, firstDay(), rt::today(), writer)
                  && writer.flushIfFull(),
              "notes");
    check(writer.flush(), "flush");
    return writer.written();
}

std::vector<rt::FileManager *> notesFiles()
{
    return {&ACCESS_MrAgent(), &ACCESS_MrW50(), &ACCESS_MrDelNH()};
}

void AgentNotes_Fill(benchmark::State &state)
{
    dataSet();
    for (rt::FileManager *f : notesFiles())
        check(f->open(), "open");
    qint64 written = 0;
    for (auto _ : state)
        written = notesFill();
    for (rt::FileManager *f : notesFiles())
        f->close();
    state.counters["rows"] = double(written);
}
BENCHMARK(AgentNotes_Fill)->Unit(benchmark::kMillisecond)->Iterations(3);

// Its floor: a table of the connection's own, as the work file is (its columns, and its 20 keys as
// indexes over the same columns and collations), emptied and then given the same rows (the
// period's notes of the agents, in code and date order, the columns the fill leaves cleared
// empty) by one INSERT ... SELECT in plain SQLite with the driver's durability; the rows'
// count and sums are checked against the fill's.
void AgentNotes_RawSql(benchmark::State &state)
{
    const QString dir = floorDataSet(notesFiles());
    for (rt::FileManager *f : notesFiles())
        check(f->open(), "open");
    const qint64 filled = notesFill();
    double filledSums = 0;
    rt::RecordFile &work = ACCESS_MrW50().file();
    work.clearBuffer();
    work.set(-1);
    while (work.next())
        filledSums += double(W50().AgentNumber) + double(W50().Transdate) + W50().TotalSales + W50().TotalPaid;
    for (rt::FileManager *f : notesFiles())
        f->close();

    rt::test::RawDatabase raw(dir, true);
    auto exec = [&raw](const QByteArray &sql) {
        char *error = nullptr;
        if (sqlite3_exec(raw.db(), sql.constData(), nullptr, nullptr, &error) != SQLITE_OK)
            qFatal("floor: %s: %s", sql.constData(), error);
    };
    exec("PRAGMA synchronous = FULL");
    const rt::FileDecl &decl = ACCESS_MrW50().file().decl();
    auto quoted = [](const QString &name) { return '"' + name.toUtf8() + '"'; };
    QByteArray table = "CREATE TEMP TABLE FLOORW50 (";
    for (size_t f = 0; f < decl.fields.size(); ++f) {
        const rt::FieldType type = decl.fields[f].type;
        table += (f ? ", " : "") + quoted(decl.fields[f].column)
                 + (type == rt::FieldType::String ? " TEXT" : type == rt::FieldType::Real ? " REAL" : " INTEGER");
    }
    exec(table + ')');
    for (size_t k = 0; k < decl.keys.size(); ++k) {
        const rt::KeyDecl &key = decl.keys[k];
        QByteArray index = QByteArray("CREATE ") + (key.unique ? "UNIQUE " : "") + "INDEX temp.FLOORW50_"
                           + QByteArray::number(qsizetype(k)) + " ON FLOORW50 (";
        for (size_t c = 0; c < key.components.size(); ++c) {
            const rt::FieldDecl &field = decl.fields[size_t(key.components[c].field)];
            index += (c ? ", " : "") + quoted(field.column);
            if (field.type == rt::FieldType::String)
                index += key.caseSensitive ? " COLLATE BINARY" : " COLLATE ORVA_NOCASE";
            index += key.components[c].descending ? " DESC" : " ASC";
        }
        exec(index + ')');
    }
    const std::map<QString, QByteArray> fromNote{
        {"AgentNumber", "h.AgentNumber"}, {"Transdate", "h.DNDate"},       {"DnNumber", "h.DNNumber"},
        {"TotalSales", "h.TotalSales"},   {"ProvDeductions", "h.ProvDeductions"},
        {"TotalPaid", "h.TotalPaid"},     {"Outstanding", "h.TotalOutstanding / 100.0"},
        {"SortCodes", "a.AgentCode"}};
    QByteArray columns, values;
    for (const rt::FieldDecl &field : decl.fields) {
        const auto own = fromNote.find(field.column);
        columns += (columns.isEmpty() ? "" : ", ") + quoted(field.column);
        values += (values.isEmpty() ? "" : ", ")
                  + (own != fromNote.end() ? own->second : QByteArray(field.type == rt::FieldType::String ? "''" : "0"));
    }
    const QByteArray insert = "INSERT INTO FLOORW50 (" + columns + ") SELECT " + values
                              + " FROM MRAGENT a JOIN MRDELNH h ON h.AgentNumber = a.AgentNumber"
                                " WHERE h.DNDate BETWEEN " + QByteArray::number(firstDay()) + " AND "
                              + QByteArray::number(rt::today()) + " AND h.TotalOutstanding = 0"
                                " ORDER BY a.AgentCode COLLATE ORVA_NOCASE, h.DNDate, h.rowid";
    for (auto _ : state) {
        exec("DELETE FROM FLOORW50");
        exec("BEGIN IMMEDIATE");
        exec(insert);
        exec("COMMIT");
    }
    sqlite3_stmt *sums = raw.prepare("SELECT COUNT(*), TOTAL(AgentNumber + Transdate + TotalSales + TotalPaid) FROM FLOORW50");
    if (sqlite3_step(sums) != SQLITE_ROW || sqlite3_column_int64(sums, 0) != filled
        || std::abs(sqlite3_column_double(sums, 1) - filledSums) > 1e-6 * std::max(1.0, filledSums))
        qFatal("notes floor: %lld rows, the fill's %lld", sqlite3_column_int64(sums, 0), qint64(filled));
    sqlite3_reset(sums);
    state.counters["rows"] = double(filled);
    state.counters["keys"] = double(decl.keys.size());
}
BENCHMARK(AgentNotes_RawSql)->Unit(benchmark::kMillisecond)->Iterations(3);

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
