// The delivery-notes browse over 100,000 notes with 1,000,000 lines (offscreen): opening at the
// first page, jumping to the last note, locating a note by its number, and the lines list of the
// next note filling when the highlight moves.
//
// Then the paid and due totals under the notes list over a data set of notes without lines
// (10,000; "--notes=N" or ORVA_TOTALS_NOTES sets another number): NotesTotals_Sum takes them as
// the window does for its first tab (every note sent to market), NotesTotals_SqlSum is its floor,
// one plain SQL SUM of each note's cents over the same rows of the same database, on a connection
// with the driver's page cache; NotesTotals_Window times the window from a note written elsewhere
// to its totals showing the note when the window comes back. OpensANoteOfManyLines opens the
// window on a note of many lines until their totals show.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "base/dictionary/tradefiles.h"
#include "deliveries/deliveryprocedures.h"
#include "rawsql.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/security/loginsecurity.h"
#include "runtime/testsupport/loggedinuser.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"

namespace {

constexpr int Notes = 100000;
constexpr int LinesPerNote = 10;

QByteArray numberOf(int i)
{
    return QByteArray::number(100000 + i);
}

void setText(char *field, int size, const QByteArray &text)
{
    for (int i = 0; i < size; ++i)
        field[i] = i < text.size() ? text[i] : ' ';
}

// A data set with the notes and their lines, made once, as the current directory.
void dataSet()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (made)
        return;
    made = true;
    QDir::setCurrent(dir.path());
    rt::RecordFile &notes = ACCESS_MrDelNH().file();
    rt::RecordFile &lines = ACCESS_MrDelND().file();
    if (!ACCESS_MrDelNH().open() || !ACCESS_MrDelND().open())
        qFatal("cannot open the delivery files");
    rt::Transaction t;
    if (!t.begin(5, {&notes, &lines}))
        qFatal("no transaction");
    qint32 line = 0;
    for (int i = 0; i < Notes; ++i) {
        notes.clearBuffer();
        DELNH().HAutoNumber = quint32(i + 1);
        setText(DELNH().DNNumber, 10, numberOf(i));
        DELNH().DNDate = 80000 + i / 50;
        DELNH().TotalPaid = 100;
        if (!notes.add())
            qFatal("add failed");
        for (int l = 0; l < LinesPerNote; ++l) {
            lines.clearBuffer();
            DELND().HAutoNumber = quint32(i + 1);
            DELND().ItemAutoNumber = ++line;
            DELND().QtyLoaded = 10 + l;
            if (!lines.add())
                qFatal("add failed");
        }
    }
    if (!t.commit())
        qFatal("commit failed");
    ACCESS_MrDelND().close();
    ACCESS_MrDelNH().close();
}

rt::Window *g_window = nullptr;
bool g_ended = false;

// Waits for `done`; a wait of a minute stops the program rather than hanging it.
void until(const std::function<bool()> &done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            qFatal("benchmark: the window did not show what was waited for within a minute");
        QCoreApplication::processEvents();
    }
}

// Opens the window; its first page (with the lines of its first note) shown unless the notes
// have no lines.
void open(bool withLines = true)
{
    g_window = nullptr;
    g_ended = false;
    (void)rt::ProcedureThreads::start([] {
        DELIVERYNOTES();
        g_window = nullptr;
        g_ended = true;
    });
    until([withLines] {
        return g_window && g_window->isOpen() && g_window->rowCount(1) > 0 && (!withLines || g_window->rowCount(2) > 0);
    });
}

void close()
{
    g_window->post(rt::Event::CloseWindow);
    until([] { return g_ended; });
}

QString firstShown()
{
    return g_window->displayedRow(1, 1).value(0).trimmed();
}

void OpensAtTheFirstPage(benchmark::State &state)
{
    dataSet();
    for (auto _ : state) {
        open();
        state.PauseTiming();
        close();
        state.ResumeTiming();
    }
}
BENCHMARK(OpensAtTheFirstPage)->Unit(benchmark::kMillisecond)->Iterations(10);

// Opening until the notes' totals over all 100,000 notes show (they are read after the page).
void OpensWithTheTotalsOfEveryNote(benchmark::State &state)
{
    dataSet();
    for (auto _ : state) {
        open();
        until([] { return g_window->value(26).toString().trimmed() == QStringLiteral("10,000,000.00"); });
        state.PauseTiming();
        close();
        state.ResumeTiming();
    }
}
BENCHMARK(OpensWithTheTotalsOfEveryNote)->Unit(benchmark::kMillisecond)->Iterations(5);

void JumpsToTheEnd(benchmark::State &state)
{
    dataSet();
    open();
    for (auto _ : state) {
        g_window->post(rt::Event::ScrollBottom, 1);
        until([] { return g_window->displayedRow(1, g_window->value(1).toInt()).value(0).trimmed()
                          == QString::fromLatin1(numberOf(Notes - 1)); });
        state.PauseTiming();
        g_window->post(rt::Event::ScrollTop, 1);
        until([] { return firstShown() == QString::fromLatin1(numberOf(0)); });
        state.ResumeTiming();
    }
    close();
}
BENCHMARK(JumpsToTheEnd)->Unit(benchmark::kMillisecond)->Iterations(10);

void LocatesANumber(benchmark::State &state)
{
    dataSet();
    open();
    int i = 0;
    for (auto _ : state) {
        const QByteArray number = numberOf((i++ * 7919) % Notes);
        QTest::keyClicks(g_window->controlWidget(1), QString::fromLatin1(number));
        until([&] { return g_window->displayedRow(1, g_window->value(1).toInt()).value(0).trimmed()
                           == QString::fromLatin1(number); });
        state.PauseTiming();
        QTest::keyClick(g_window->controlWidget(1), Qt::Key_Home);
        until([] { return firstShown() == QString::fromLatin1(numberOf(0)); });
        state.ResumeTiming();
    }
    close();
}
BENCHMARK(LocatesANumber)->Unit(benchmark::kMillisecond)->Iterations(10);

// One Down in the notes: the next note's ten lines shown with their totals.
void FillsTheLinesOfTheNextNote(benchmark::State &state)
{
    dataSet();
    open();
    for (auto _ : state) {
        const int at = g_window->value(1).toInt();
        const QString before = g_window->displayedRow(1, at).value(0).trimmed();
        g_window->post(rt::Event::ScrollDown, 1);
        // The lines follow the highlight in the same step that moves it.
        until([&] {
            const QString now = g_window->displayedRow(1, g_window->value(1).toInt()).value(0).trimmed();
            return now != before && g_window->rowCount(2) > 0;
        });
    }
    close();
}
BENCHMARK(FillsTheLinesOfTheNextNote)->Unit(benchmark::kMillisecond)->Iterations(50);

// ---- the notes' totals ----

constexpr int PaidTotal = 26, DueTotal = 28;
// The first note of many lines (5,000; "--lines=N" or ORVA_NOTE_LINES sets another number),
// then nine notes of ten lines: the window opened until the first note's lines show with their
// totals.
int NoteLines = 5000;

void noteOfManyLines()
{
    static QTemporaryDir dir;
    static bool made = false;
    QDir::setCurrent(dir.path());
    if (made)
        return;
    made = true;
    rt::RecordFile &notes = ACCESS_MrDelNH().file();
    rt::RecordFile &lines = ACCESS_MrDelND().file();
    if (!ACCESS_MrDelNH().open() || !ACCESS_MrDelND().open())
        qFatal("cannot open the delivery files");
    rt::Transaction t;
    if (!t.begin(5, {&notes, &lines}))
        qFatal("no transaction");
    qint32 line = 0;
    for (int i = 0; i < 10; ++i) {
        notes.clearBuffer();
        DELNH().HAutoNumber = quint32(i + 1);
        setText(DELNH().DNNumber, 10, numberOf(i));
        DELNH().DNDate = 80000;
        if (!notes.add())
            qFatal("add failed");
        for (int l = 0; l < (i == 0 ? NoteLines : LinesPerNote); ++l) {
            lines.clearBuffer();
            DELND().HAutoNumber = quint32(i + 1);
            DELND().ItemAutoNumber = ++line;
            DELND().QtyLoaded = 2;
            DELND().SalesIncome = 0.5;
            if (!lines.add())
                qFatal("add failed");
        }
    }
    if (!t.commit())
        qFatal("commit failed");
    ACCESS_MrDelND().close();
    ACCESS_MrDelNH().close();
}

// A total field's number, its digit groups and blanks left out.
double shownNumber(const QVariant &value)
{
    QString text = value.toString();
    text.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    return text.toDouble();
}

void OpensANoteOfManyLines(benchmark::State &state)
{
    noteOfManyLines();
    constexpr int LoadedTotal = 30, SalesTotal = 38;
    for (auto _ : state) {
        open();
        until([] {
            return shownNumber(g_window->value(LoadedTotal)) == 2.0 * NoteLines
                   && shownNumber(g_window->value(SalesTotal)) == 0.5 * NoteLines;
        });
        state.PauseTiming();
        close();
        state.ResumeTiming();
    }
    state.counters["lines"] = NoteLines;
}
BENCHMARK(OpensANoteOfManyLines)->Unit(benchmark::kMillisecond)->Iterations(5);

int TotalsNotes = 10000;   // set by "--notes=N" or ORVA_TOTALS_NOTES

// Note i of the totals' data set: every tenth an internal delivery, which the first tab leaves
// out; paid 0.00 to 999.99 and due -500.00 to 1,499.99, whole cents, so that the totals of a
// million notes still fit the total fields.
bool isInternal(int i)
{
    return i % 10 == 9;
}
qint64 paidCents(int i)
{
    return (qint64(i) * 7919) % 100000;
}
qint64 dueCents(int i)
{
    return (qint64(i) * 104729) % 200000 - 50000;
}

void fillNote(int i, qint64 paid, qint64 due, quint8 type)
{
    setText(DELNH().DNNumber, 10, QByteArray::number(i + 1));
    DELNH().DNDate = 80000 + i / 50;
    DELNH().DeliveryType = type;
    DELNH().TotalPaid = double(paid) / 100;
    if (!rt::Decimal::fromScaled(due, 2).toPackedBcd(DELNH().TotalOutstanding, int(sizeof DELNH().TotalOutstanding), 2))
        qFatal("benchmark: due amount out of range");
}

struct Totals
{
    qint64 paid = 0;
    qint64 due = 0;
    bool operator==(const Totals &) const = default;
};

// The notes for the totals, without lines, made once; their totals over the notes to market.
struct TotalsData
{
    QTemporaryDir dir;
    Totals market;
};

TotalsData &totalsDataSet()
{
    static TotalsData data;
    static bool made = false;
    QDir::setCurrent(data.dir.path());
    if (made)
        return data;
    made = true;
    rt::RecordFile &notes = ACCESS_MrDelNH().file();
    if (!ACCESS_MrDelNH().open())
        qFatal("cannot open the notes");
    rt::Transaction t;
    if (!t.begin(5, {&notes}))
        qFatal("no transaction");
    for (int i = 0; i < TotalsNotes; ++i) {
        notes.clearBuffer();
        DELNH().HAutoNumber = quint32(i + 1);
        fillNote(i, paidCents(i), dueCents(i), isInternal(i) ? 1 : 0);
        if (!notes.add())
            qFatal("add failed");
        if (!isInternal(i)) {
            data.market.paid += paidCents(i);
            data.market.due += dueCents(i);
        }
    }
    if (!t.commit())
        qFatal("commit failed");
    ACCESS_MrDelNH().close();
    return data;
}

// The totals as the window's first tab takes them: its filter, its limits' buffer, both fields
// to the cent.
bool windowSum(Totals *totals)
{
    rt::RecordFile &notes = ACCESS_MrDelNH().file();
    const rt::FileDecl &nd = notes.decl();
    rt::RecordFile limits(nd);
    limits.clearBuffer();
    rt::BrowseView view(notes);
    view.addFilterFile(limits);
    if (!view.setFilter(QStringLiteral("(~DelnH:DeliveryType)")))
        return false;
    std::vector<rt::Decimal> sums;
    if (!view.sum({nd.fieldIndex(QStringLiteral("DelnH:TotalPaid")), nd.fieldIndex(QStringLiteral("DelnH:TotalOutstanding"))},
                  2, &sums))
        return false;
    bool ok = true;
    totals->paid = sums[0].scaledTo(2, &ok);
    totals->due = sums[1].scaledTo(2, &ok);
    return ok;
}

void NotesTotals_Sum(benchmark::State &state)
{
    TotalsData &data = totalsDataSet();
    if (!ACCESS_MrDelNH().open())
        qFatal("cannot open the notes");
    Totals totals;
    for (auto _ : state) {
        if (!windowSum(&totals))
            state.SkipWithError("the sum failed");
    }
    if (!(totals == data.market))
        state.SkipWithError("the totals differ from the notes' own");
    ACCESS_MrDelNH().close();
    state.counters["notes"] = TotalsNotes;
}
BENCHMARK(NotesTotals_Sum)->Unit(benchmark::kMillisecond)->Iterations(10);

// The floor: one plain SQL SUM of each column over the notes to market, the paid amounts taken to
// the cent as the list shows them ("cents") or summed as stored ("stored": the paid total then
// comes as a real, rounded to the cent once).
void NotesTotals_SqlSum(benchmark::State &state, const char *paid)
{
    TotalsData &data = totalsDataSet();
    rt::test::RawDatabase raw(data.dir.path());
    const QByteArray sql = "SELECT SUM(" + QByteArray(paid) + "), SUM(\"TotalOutstanding\") FROM main.\"MRDELNH\""
                           " WHERE \"DeliveryType\" = 0";
    sqlite3_stmt *sum = raw.prepare(sql.constData());
    const bool cents = std::strstr(paid, "100") != nullptr;
    Totals totals;
    for (auto _ : state) {
        if (sqlite3_step(sum) != SQLITE_ROW)
            state.SkipWithError(sqlite3_errmsg(raw.db()));
        const double p = sqlite3_column_double(sum, 0);
        totals.paid = std::llround(cents ? p : p * 100);
        totals.due = sqlite3_column_int64(sum, 1);
        sqlite3_reset(sum);
    }
    if (!(totals == data.market))
        state.SkipWithError("the totals differ from the notes' own");
    state.counters["notes"] = TotalsNotes;
}
BENCHMARK_CAPTURE(NotesTotals_SqlSum, cents, "ROUND(\"TotalPaid\" * 100)")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(NotesTotals_SqlSum, stored, "\"TotalPaid\"")->Unit(benchmark::kMillisecond)->Iterations(10);

// A total as its field shows it. A total too wide for the field shows as #s, and a wait for a
// change of it would never end: the data set keeps its totals narrower.
QString moneyText(qint64 cents)
{
    const QString text = rt::Picture::parse(QStringLiteral("@n-15.2"))->format(rt::Decimal::fromScaled(cents, 2)).trimmed();
    if (text.contains(QLatin1Char('#')))
        qFatal("benchmark: a total of %lld cents is too wide for the total fields", cents);
    return text;
}

// A note to market written from another thread, as the note form would, while the list waits.
void writeNote(int i, qint64 paid)
{
    bool done = false;
    (void)rt::ProcedureThreads::start([&] {
        if (!ACCESS_MrDelNH().open())
            qFatal("cannot open the notes");
        ACCESS_MrDelNH().primeRecord();
        fillNote(i, paid, 0, 0);
        if (!ACCESS_MrDelNH().insert())
            qFatal("the note was not written");
        ACCESS_MrDelNH().close();
        done = true;
    });
    until([&] { return done; });
}

// Every note written since the data set was made goes again.
void removeNotesFrom(int first)
{
    rt::test::RawDatabase raw(totalsDataSet().dir.path(), true);
    const QByteArray sql = "DELETE FROM main.\"MRDELNH\" WHERE \"HAutoNumber\" > " + QByteArray::number(first);
    if (sqlite3_exec(raw.db(), sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("benchmark: %s", sqlite3_errmsg(raw.db()));
}

// The window is open on the first tab; a note is written elsewhere and the window comes back:
// the time until both totals show the note.
void NotesTotals_Window(benchmark::State &state)
{
    TotalsData &data = totalsDataSet();
    auto shows = [](const Totals &t) {
        const QString paid = moneyText(t.paid), due = moneyText(t.due);
        until([&] {
            return g_window->value(PaidTotal).toString().trimmed() == paid && g_window->value(DueTotal).toString().trimmed() == due;
        });
    };
    open(false);
    Totals expected = data.market;
    shows(expected);
    int written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 paid = 100 + written;
        writeNote(TotalsNotes + written++, paid);
        expected.paid += paid;
        state.ResumeTiming();
        g_window->post(rt::Event::GainFocus);
        shows(expected);
    }
    close();
    removeNotesFrom(TotalsNotes);
    state.counters["notes"] = TotalsNotes;
}
BENCHMARK(NotesTotals_Window)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The totals' data size: "--notes=N" (taken out before the benchmark library sees the
    // arguments) or ORVA_TOTALS_NOTES.
    if (const char *env = std::getenv("ORVA_TOTALS_NOTES"); env && std::atoi(env) > 0)
        TotalsNotes = std::atoi(env);
    if (const char *env = std::getenv("ORVA_NOTE_LINES"); env && std::atoi(env) > 0)
        NoteLines = std::atoi(env);
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--notes=", 8) == 0 && std::atoi(argv[i] + 8) > 0)
            TotalsNotes = std::atoi(argv[i] + 8);
        else if (std::strncmp(argv[i], "--lines=", 8) == 0 && std::atoi(argv[i] + 8) > 0)
            NoteLines = std::atoi(argv[i] + 8);
        else
            args.push_back(argv[i]);
    }
    argc = int(args.size());
    argv = args.data();
    QApplication app(argc, argv);
    rt::Window::addGlobalAfterOpenHook([](rt::Window &w) {
        if (w.procedureName() == QLatin1String("DeliveryNotes"))
            g_window = &w;
    });
    rt::ds_CloseTables();
    rt::test::LoggedInUser user({{QStringLiteral("DeliveryNotes"), QStringLiteral("1111111111")}});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    rt::ProcedureThreads::shutdown(0);
    return 0;
}
