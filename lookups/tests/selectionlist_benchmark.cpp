// A code-key selection list over 100,000 agents (offscreen): the whole lookup call until the
// window shows the page at the buffer's code with that row highlighted, and one Page Down.
// Run with ORVA_HOME pointing at a scratch program directory.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "lookups/lookupprocedures.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"

namespace {

// codeOf() pads to four characters, so up to 1,679,616 agents (36 to the fourth) would still get
// codes of equal length.
constexpr int Agents = 100000;

// Digits sort before capital letters and the zeros fill from the left, so code order is the order
// of i: 0 gives "0000", 50000 "12KW" and 99999 "255R".
QByteArray codeOf(int i)
{
    QByteArray code = QByteArray::number(i, 36).toUpper();
    return code.rightJustified(4, '0');
}

// Fills the whole fixed-width field: short text is padded with spaces, longer text is cut at size,
// and no terminating zero is written.
void setText(char *field, int size, const QByteArray &text)
{
    for (int i = 0; i < size; ++i)
        field[i] = i < text.size() ? text[i] : ' ';
}

// A data set with the agents, made once, as the current directory.
const QTemporaryDir &dataSet()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        QDir::setCurrent(dir.path());
        rt::RecordFile &file = ACCESS_MrAgent().file();
        if (!ACCESS_MrAgent().open())
            qFatal("cannot open MrAgent");
        rt::Transaction t;
        if (!t.begin(5, {&file}))
            qFatal("no transaction");
        for (int i = 0; i < Agents; ++i) {
            file.clearBuffer();
            AGENT().AgentNumber = quint32(i + 1);
            setText(AGENT().AgentCode, 4, codeOf(i));
            setText(AGENT().Name, 25, "Agent " + codeOf(i));
            if (!file.add())
                qFatal("add failed");
        }
        if (!t.commit())
            qFatal("commit failed");
        ACCESS_MrAgent().close();
    }
    return dir;
}

// The started procedure captures this object by address, so it has to outlive the procedure;
// stop() waits for that.
struct OpenList
{
    rt::Window *window = nullptr;
    bool ended = false;

    void start(const QByteArray &code)
    {
        // Cleared before the thread starts, so a wait cannot be satisfied by the previous run's
        // window or end.
        window = nullptr;
        ended = false;
        (void)rt::ProcedureThreads::start([this, code] {
            // The code goes in right before the call because the list opens at what it finds in
            // the buffer.
            ACCESS_MrAgent().file().clearBuffer();
            setText(AGENT().AgentCode, 4, code);
            GLOBALREQUEST() = RequestSelect;
            SELECTAGENTS();
            window = nullptr;
            ended = true;
        });
    }
    QString highlighted() const
    {
        return window->displayedRow(1, window->value(1).toInt()).value(0);
    }
    void until(const std::function<bool()> &done)
    {
        while (!done())
            QCoreApplication::processEvents();
    }
    // Needs a window, so call it only after until() has seen one.
    void stop()
    {
        window->post(rt::Event::CloseWindow);
        until([&] { return ended; });
    }
};

OpenList *g_list = nullptr;

void OpensAtTheBuffersCode(benchmark::State &state)
{
    (void)dataSet();
    OpenList list;
    g_list = &list;
    int i = 0;
    for (auto _ : state) {
        // The stride shares no factor with 100,000, so no code repeats within a run: 0, 7919,
        // 15838, and the 14th step wraps to 2947.
        const QByteArray code = codeOf((i++ * 7919) % Agents);
        list.start(code);
        list.until([&] { return list.window && list.window->isOpen() && list.window->rowCount(1) > 0
                                && list.highlighted() == QString::fromLatin1(code); });
        // Closing the list stays out of the measured time.
        state.PauseTiming();
        list.stop();
        state.ResumeTiming();
    }
}
BENCHMARK(OpensAtTheBuffersCode)->Unit(benchmark::kMillisecond)->Iterations(20);

void PageDown(benchmark::State &state)
{
    (void)dataSet();
    OpenList list;
    g_list = &list;
    // Starting at row 50,000 leaves room for 50 pages; at the end of the file the top row would
    // stop changing and the wait below would not finish.
    list.start(codeOf(Agents / 2));
    list.until([&] { return list.window && list.window->isOpen() && list.window->rowCount(1) > 0; });
    for (auto _ : state) {
        const QString before = list.window->displayedRow(1, 1).value(0);
        list.window->post(rt::Event::PageDown, 1);
        list.until([&] { return list.window->displayedRow(1, 1).value(0) != before; });
    }
    list.stop();
}
BENCHMARK(PageDown)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform name while QApplication is constructed, so this comes first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    rt::Window::addGlobalAfterOpenHook([](rt::Window &w) {
        if (g_list)
            g_list->window = &w;
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    rt::ProcedureThreads::shutdown(0);
    return 0;
}
