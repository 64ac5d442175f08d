// The delivery-notes browse over 100,000 notes with 1,000,000 lines (offscreen): opening at the
// first page, jumping to the last note, locating a note by its number, and the lines list of the
// next note filling when the highlight moves.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "base/dictionary/tradefiles.h"
#include "deliveries/deliveryprocedures.h"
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

void until(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents();
}

void open()
{
    g_window = nullptr;
    g_ended = false;
    (void)rt::ProcedureThreads::start([] {
        DELIVERYNOTES();
        g_window = nullptr;
        g_ended = true;
    });
    until([] { return g_window && g_window->isOpen() && g_window->rowCount(1) > 0 && g_window->rowCount(2) > 0; });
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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    rt::Window::addGlobalAfterOpenHook([](rt::Window &w) {
        if (w.procedureName() == QLatin1String("DeliveryNotes"))
            g_window = &w;
    });
    rt::ds_CloseTables();
    rt::test::LoggedInUser user({{QStringLiteral("DeliveryNotes"), QStringLiteral("1111111111")}});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    rt::ProcedureThreads::shutdown(0);
    return 0;
}
