// The agent payments report over a generated data set: 100,000 delivery notes of 10 lines each
// (1,000,000 lines) for 50 agents, each note paid by one payment with a line per delivery line and
// one cost line. Measured: the fill of the work file as the window runs it, and the fill with the
// whole report laid out into page files (without the previewer), with the peak resident memory of
// the process. The floor, AgentPayments_RawSql, makes the same rows by plain SQL (every agent's
// payments in the period with their lines and cost lines, and the same sort codes) and writes them
// to a table shaped as the work file (its columns and keys) in transactions of 2,000 rows as the
// writer does, on a connection with the driver's page cache. ORVA_BENCH_NOTES sets another number
// of notes (10 lines each).
// Run with ORVA_HOME pointing at a scratch program directory.
#include <sys/resource.h>

#include <functional>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/dictionary.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "base/services/reportprocedure.h"
#include "base/services/workfilewriter.h"
#include "listings/transactions.h"
#include "rawsql.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/report/pagequeue.h"
#include "runtime/ui/procedurethreads.h"

namespace {

constexpr int Agents = 50;
constexpr int LinesPerNote = 10;
constexpr qint32 FirstDay = 80000;

int notes()
{
    static const int n = qEnvironmentVariableIsSet("ORVA_BENCH_NOTES") ? qEnvironmentVariableIntValue("ORVA_BENCH_NOTES")
                                                                       : 100000;
    return n;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;   // kilobytes on Linux
}

// The data set, made once, as the current directory.
const QTemporaryDir &dataSet()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (made)
        return dir;
    made = true;
    QDir::setCurrent(dir.path());
    rt::FileManager *files[] = {&ACCESS_MrAgent(), &ACCESS_MrAccs(), &ACCESS_MrDelNH(), &ACCESS_MrDelND(),
                                &ACCESS_MrPayH(), &ACCESS_MrPayD(), &ACCESS_MrPayC()};
    for (rt::FileManager *f : files)
        if (!f->open())
            qFatal("cannot open %s", qPrintable(f->label()));
    rt::RecordFile &agent = ACCESS_MrAgent().file();
    rt::RecordFile &accs = ACCESS_MrAccs().file();
    rt::RecordFile &heads = ACCESS_MrDelNH().file();
    rt::RecordFile &lines = ACCESS_MrDelND().file();
    rt::RecordFile &pays = ACCESS_MrPayH().file();
    rt::RecordFile &payLines = ACCESS_MrPayD().file();
    rt::RecordFile &costs = ACCESS_MrPayC().file();
    auto check = [](bool ok) {
        if (!ok)
            qFatal("add failed");
    };
    {
        rt::Transaction t;
        if (!t.begin(5, {&agent, &accs}))
            qFatal("no transaction");
        for (int a = 1; a <= Agents; ++a) {
            agent.clearBuffer();
            AGENT().AgentNumber = quint32(a);
            rt::toStringField(QStringLiteral("A%1").arg(a, 3, 10, QLatin1Char('0')), AGENT().AgentCode, 4);
            rt::toStringField(QStringLiteral("Agent %1").arg(a), AGENT().Name, 25);
            check(agent.add());
        }
        for (int a = 1; a <= 2; ++a) {
            accs.clearBuffer();
            ACCS().AccNumber = a;
            rt::toStringField(a == 1 ? QStringLiteral("SL") : QStringLiteral("MD"), ACCS().AccCode, 4);
            ACCS().TypeOfDeduction = a == 1 ? 5 : 1;
            check(accs.add());
        }
        if (!t.commit())
            qFatal("commit failed");
    }
    const int batch = 5000;
    qint32 item = 0;
    for (int first = 0; first < notes(); first += batch) {
        rt::Transaction t;
        if (!t.begin(5, {&heads, &lines, &pays, &payLines, &costs}))
            qFatal("no transaction");
        for (int n = first; n < qMin(notes(), first + batch); ++n) {
            const QString number = QStringLiteral("N%1").arg(n + 1, 7, 10, QLatin1Char('0'));
            const qint32 day = FirstDay + n % 365;
            heads.clearBuffer();
            DELNH().HAutoNumber = quint32(n + 1);
            rt::toStringField(number, DELNH().DNNumber, 10);
            DELNH().DNDate = day;
            DELNH().AgentNumber = quint32(n % Agents + 1);
            DELNH().UnitsLoaded = 100;
            DELNH().TotalSales = 1000;
            check(heads.add());
            pays.clearBuffer();
            PAYH().PayAutoNumber = n + 1;
            PAYH().AgentNumber = quint32(n % Agents + 1);
            PAYH().DatePaid = day + 20;
            rt::toStringField(QStringLiteral("PAY") + number, PAYH().Reference, 15);
            PAYH().GrossAmount = 1000;
            PAYH().NettIncome = 900;
            check(pays.add());
            for (int l = 0; l < LinesPerNote; ++l) {
                lines.clearBuffer();
                DELND().HAutoNumber = quint32(n + 1);
                DELND().ItemAutoNumber = ++item;
                rt::toStringField(number, DELND().DNNumber, 10);
                DELND().QtyLoaded = 10;
                DELND().QtySold = 10;
                DELND().SalesIncome = 100;
                check(lines.add());
                payLines.clearBuffer();
                PAYD().PayAutoNumber = n + 1;
                rt::toStringField(number, PAYD().DnNumber, 10);
                PAYD().ItemAutoNumber = item;
                PAYD().AccNumber = 1;
                PAYD().QtyPaid = 10;
                PAYD().UnitPrice = 10;
                PAYD().AmountPaid = 100;
                (void)rt::Decimal::fromInt(15).toPackedBcd(PAYD().VatAmount, 7, 2);
                check(payLines.add());
            }
            costs.clearBuffer();
            PAYC().PayAutoNumber = n + 1;
            rt::toStringField(number, PAYC().DnNumber, 10);
            PAYC().AccNumber = 2;
            PAYC().CostAmount = 100;
            PAYC().VatPart = 15;
            PAYC().TranDate = day + 20;
            check(costs.add());
        }
        if (!t.commit())
            qFatal("commit failed");
    }
    for (rt::FileManager *f : files)
        f->close();
    return dir;
}

// What the payments window does on Print: every agent's rows into the work file, in short
// transactions between agents; then, when `print`, the report laid out. `filled`, when given, is
// called with the work file filled.
qint64 runPayments(bool print, const std::function<void()> &filled = {})
{
    qint64 rows = 0;
    rt::FileManager *files[] = {&ACCESS_MrW50(), &ACCESS_MrAgent(), &ACCESS_MrPayH(), &ACCESS_MrPayD(),
                                &ACCESS_MrPayC()};
    for (rt::FileManager *f : files)
        if (!f->open())
            qFatal("cannot open %s", qPrintable(f->label()));
    (void)FCCLEARWORK();
    zrv01::WorkFileWriter writer;
    rt::RecordFile &agents = ACCESS_MrAgent().file();
    agents.set(AGENT_AGENTCODEKEY);
    while (agents.next()) {
        if (!zrv02::fillAgentPayments(FirstDay, FirstDay + 400, false, writer) || !writer.flushIfFull())
            qFatal("fill failed");
    }
    if (!writer.flush())
        qFatal("flush failed");
    rows = ACCESS_MrW50().file().records();
    if (filled)
        filled();
    if (print)
        PRINTAGENTPAYMENTS(QStringLiteral("A001"), QStringLiteral("A050"), FirstDay, FirstDay + 400, false);
    (void)FCCLEARWORK();
    for (auto it = std::rbegin(files); it != std::rend(files); ++it)
        (*it)->close();
    return rows;
}

void runOnProcedureThread(const std::function<void()> &work)
{
    bool ended = false;
    (void)rt::ProcedureThreads::start([&] {
        work();
        ended = true;
    });
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void AgentPayments_Fill(benchmark::State &state)
{
    dataSet();
    const double before = peakMegabytes();
    qint64 rows = 0;
    double sum = 0;
    // The gross, amount paid and cost amount of every row, summed as the floor sums them (not timed).
    auto sumRows = [&] {
        state.PauseTiming();
        sum = 0;
        rt::RecordFile &work = ACCESS_MrW50().file();
        work.set(-1);
        while (work.next())
            sum += W50().SalesIncome + W50().ProdReceived + W50().CostAmount;
        state.ResumeTiming();
    };
    for (auto _ : state)
        runOnProcedureThread([&] { rows = runPayments(false, sumRows); });
    state.counters["rows"] = double(rows);
    state.counters["sum"] = sum;
    state.counters["peakMB"] = peakMegabytes();
    state.counters["peakBeforeMB"] = before;
}
BENCHMARK(AgentPayments_Fill)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void AgentPayments_FillAndLayout(benchmark::State &state)
{
    dataSet();
    const double before = peakMegabytes();
    qsizetype pages = 0;
    qint64 rows = 0;
    zrv01::ReportProcedure::setPreviewer(
        [&](const PRINTPREVIEWFILEQUEUE &queue, const rt::ReportStructure *, const PREMIEREPREVIEWEROPTIONS &) {
            pages = queue.count();
        });
    for (auto _ : state)
        runOnProcedureThread([&] { rows = runPayments(true); });
    zrv01::ReportProcedure::setPreviewer({});
    state.counters["rows"] = double(rows);
    state.counters["pages"] = double(pages);
    state.counters["peakMB"] = peakMegabytes();
    state.counters["peakBeforeMB"] = before;
}
BENCHMARK(AgentPayments_FillAndLayout)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The work file's table and keys, as a temporary table of the floor's connection: its columns
// typed and defaulted as the driver makes them (so the columns a row leaves alone hold the same
// zeros and blanks) and every key an index of the same collation and direction.
void createWorkTable(sqlite3 *db)
{
    const rt::FileDecl &decl = zrv01::fileDecl(zrv01::FileId::MrW50);
    QByteArray sql = "CREATE TEMP TABLE w (";
    for (size_t i = 0; i < decl.fields.size(); ++i) {
        const rt::FieldType type = decl.fields[i].type;
        sql += (i ? ", \"" : "\"") + decl.fields[i].column.toUtf8() + '"';
        sql += type == rt::FieldType::String                                     ? " TEXT NOT NULL DEFAULT ''"
               : type == rt::FieldType::Real || type == rt::FieldType::SReal ? " REAL NOT NULL DEFAULT 0"
                                                                                : " INTEGER NOT NULL DEFAULT 0";
    }
    sql += ')';
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("floor: %s", sqlite3_errmsg(db));
    for (size_t k = 0; k < decl.keys.size(); ++k) {
        QByteArray index = QByteArray("CREATE ") + (decl.keys[k].unique ? "UNIQUE " : "") + "INDEX temp.w"
                           + QByteArray::number(qsizetype(k)) + " ON w (";
        for (size_t c = 0; c < decl.keys[k].components.size(); ++c) {
            const rt::KeyComponent &component = decl.keys[k].components[c];
            const rt::FieldDecl &field = decl.fields[size_t(component.field)];
            index += (c ? ", \"" : "\"") + field.column.toUtf8() + '"';
            if (field.type == rt::FieldType::String)
                index += decl.keys[k].caseSensitive ? " COLLATE BINARY" : " COLLATE ORVA_NOCASE";
            index += component.descending ? " DESC" : " ASC";
        }
        index += ')';
        if (sqlite3_exec(db, index.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("floor: %s", sqlite3_errmsg(db));
    }
}

QByteArray columnText(sqlite3_stmt *q, int column)
{
    return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(q, column)), sqlite3_column_bytes(q, column));
}

// The floor: what the fill does, in plain SQL. Agents in the order of their codes; each agent's
// payments in the period in date order, each followed by its lines (in note-number order) and
// its cost lines, as the fill reads them; every row with the fill's sort text, inserted into the
// work-file-shaped table in transactions of at least 2,000 rows between agents, as the writer
// commits them. Counted: the rows, and the gross, amount paid and cost amount summed as the fill's
// are (AgentPayments_Fill's sum).
void AgentPayments_RawSql(benchmark::State &state)
{
    const QTemporaryDir &dir = dataSet();
    rt::test::RawDatabase raw(dir.path(), true);
    createWorkTable(raw.db());
    sqlite3_stmt *agents = raw.prepare("SELECT AgentNumber FROM MRAGENT ORDER BY AgentCode COLLATE ORVA_NOCASE, rowid");
    sqlite3_stmt *payments = raw.prepare(
        "SELECT PayAutoNumber, DatePaid, Reference, GrossAmount, NettIncome FROM MRPAYH"
        " WHERE AgentNumber = ?1 AND DatePaid >= ?2 AND DatePaid <= ?3 ORDER BY DatePaid, rowid");
    sqlite3_stmt *lines = raw.prepare(
        "SELECT DnNumber, AccNumber, QtyPaid, UnitPrice, AmountPaid, VatAmount FROM MRPAYD WHERE PayAutoNumber = ?1"
        " ORDER BY DnNumber COLLATE ORVA_NOCASE, rowid");
    sqlite3_stmt *costs = raw.prepare(
        "SELECT AccNumber, VatPart, CostAmount FROM MRPAYC WHERE PayAutoNumber = ?1 ORDER BY rowid");
    sqlite3_stmt *insert = raw.prepare(
        "INSERT INTO w (AgentNumber, Transdate, Description, AccNumber, QtyLoaded, ProvDeductions, ProdReceived,"
        " Outstanding, SalesIncome, AveIncome, CostAmount, SortCodes)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    qint64 rows = 0;
    double sum = 0;
    auto exec = [&](const char *sql) {
        if (sqlite3_exec(raw.db(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("floor: %s", sqlite3_errmsg(raw.db()));
    };
    // One work row: the numbers not given stay 0, as the fill's cleared row has them.
    struct Numbers { qint64 account = 0; double qty = 0, price = 0, paid = 0, vat = 0, gross = 0, nett = 0, cost = 0; };
    auto write = [&](qint64 agent, qint64 day, const QByteArray &description, const Numbers &n) {
        QByteArray sort = zrv02::sortNumber(quint32(agent)).toLatin1() + description.leftJustified(15, ' ', true)
                          + zrv02::sortDay(qint32(day)).toLatin1();
        QByteArray text = description;
        while (text.endsWith(' '))
            text.chop(1);
        sqlite3_bind_int64(insert, 1, agent);
        sqlite3_bind_int64(insert, 2, day);
        sqlite3_bind_text(insert, 3, text.constData(), int(text.size()), SQLITE_STATIC);
        sqlite3_bind_int64(insert, 4, n.account);
        sqlite3_bind_double(insert, 5, n.qty);
        sqlite3_bind_double(insert, 6, n.price);
        sqlite3_bind_double(insert, 7, n.paid);
        sqlite3_bind_double(insert, 8, n.vat);
        sqlite3_bind_double(insert, 9, n.gross);
        sqlite3_bind_double(insert, 10, n.nett);
        sqlite3_bind_double(insert, 11, n.cost);
        sqlite3_bind_text(insert, 12, sort.constData(), int(sort.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            qFatal("floor: %s", sqlite3_errmsg(raw.db()));
        sqlite3_reset(insert);
        sum += n.gross + n.paid + n.cost;
        ++rows;
    };
    for (auto _ : state) {
        exec("DELETE FROM w");
        rows = 0;
        sum = 0;
        qint64 waiting = 0;
        exec("BEGIN");
        while (sqlite3_step(agents) == SQLITE_ROW) {
            const qint64 agent = sqlite3_column_int64(agents, 0);
            sqlite3_bind_int64(payments, 1, agent);
            sqlite3_bind_int(payments, 2, FirstDay);
            sqlite3_bind_int(payments, 3, FirstDay + 400);
            while (sqlite3_step(payments) == SQLITE_ROW) {
                const qint64 payment = sqlite3_column_int64(payments, 0);
                const qint64 day = sqlite3_column_int64(payments, 1);
                const QByteArray reference = columnText(payments, 2);
                write(agent, day, reference,
                      {.gross = sqlite3_column_double(payments, 3), .nett = sqlite3_column_double(payments, 4)});
                sqlite3_bind_int64(lines, 1, payment);
                while (sqlite3_step(lines) == SQLITE_ROW)
                    write(agent, day, columnText(lines, 0),
                          {.account = sqlite3_column_int64(lines, 1), .qty = sqlite3_column_double(lines, 2),
                           .price = sqlite3_column_double(lines, 3), .paid = sqlite3_column_double(lines, 4),
                           .vat = -double(sqlite3_column_int64(lines, 5)) / 100.0});
                sqlite3_reset(lines);
                sqlite3_bind_int64(costs, 1, payment);
                while (sqlite3_step(costs) == SQLITE_ROW)
                    write(agent, day, reference,
                          {.account = sqlite3_column_int64(costs, 0), .vat = sqlite3_column_double(costs, 1),
                           .cost = sqlite3_column_double(costs, 2)});
                sqlite3_reset(costs);
            }
            sqlite3_reset(payments);
            if (rows - waiting >= 2000) {
                exec("COMMIT");
                exec("BEGIN");
                waiting = rows;
            }
        }
        sqlite3_reset(agents);
        exec("COMMIT");
    }
    state.counters["rows"] = double(rows);
    state.counters["sum"] = sum;
}
BENCHMARK(AgentPayments_RawSql)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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
