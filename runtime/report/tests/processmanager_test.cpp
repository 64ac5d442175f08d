/*
 * Checks how ProcessManager drives a record source: when it yields, how it works out its progress,
 * which hooks it calls and what result it ends with. The tests feed it a ListSource with a KEY
 * column of 10, 20, 30 and so on, so a key tells which record is current. A yield function
 * installed by the fixture notes the percentage at each yield through two globals. Hooks and
 * progress callbacks read the current record straight from the source, which must therefore
 * outlive the run.
 */
#include "runtime/report/processmanager.h"

#include <vector>

#include <gtest/gtest.h>

#include "runtime/core/threadcontext.h"
#include "runtime/core/yield.h"
#include "runtime/report/progresswindow.h"
#include "runtime/report/recordsource.h"

namespace rt {
namespace {

// Records the process's percentage at every yield.
std::vector<int> g_percentAtYield;
// Points at a process local to the running test and is not owned. While it is null, recordingYield
// notes -1.
const ProcessManager *g_process = nullptr;

void recordingYield()
{
    g_percentAtYield.push_back(g_process ? g_process->percent() : -1);
}

// Puts the yield function in place before each test and takes it out afterwards. By the time of
// TearDown the test's local process is already destroyed, so g_process has to be cleared as well.
class ProcessManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_percentAtYield.clear();
        setYieldFunction(recordingYield);
    }
    void TearDown() override
    {
        setYieldFunction(nullptr);
        g_process = nullptr;
    }
};

ListSource numbers(int count)
{
    ListSource source({QStringLiteral("KEY")});
    for (int i = 1; i <= count; ++i)
        source.addRow({i * 10});
    return source;
}

TEST_F(ProcessManagerTest, YieldsEveryBatchWithProgressByRecordCount)
{
    ListSource source = numbers(200);
    ProcessManager process(source);
    g_process = &process;
    process.setBatchSize(50);
    ProgressWindow window;
    process.setProgressWindow(&window);
    ASSERT_EQ(process.run(), ProcessResult::Completed);
    // 200 records in batches of 50 give four yields, each a quarter further on; the last comes
    // with the final record.
    EXPECT_EQ(g_percentAtYield, std::vector<int>({25, 50, 75, 100}));
    EXPECT_EQ(process.recordsRead(), 200);
    EXPECT_EQ(window.percent(), 100);
}

TEST_F(ProcessManagerTest, ProgressByKeyValueFollowsTheKeyNotTheCount)
{
    // Keys 10 .. 400 over a range of 0 .. 800: half way at the end of the records read.
    ListSource source = numbers(40);
    ProcessManager process(source);
    g_process = &process;
    process.setBatchSize(10);
    process.setProgressByKey([&] { return source.value(QStringLiteral("KEY")).toDouble(); }, 0, 800);
    ASSERT_EQ(process.run(), ProcessResult::Completed);
    // The tenth record has key 100, and 100 of 800 is 12.5 per cent, which is cut to 12; key 300
    // gives 37.5 and is cut to 37.
    EXPECT_EQ(g_percentAtYield, std::vector<int>({12, 25, 37, 50}));
}

TEST_F(ProcessManagerTest, HooksFrameTheRunAndDecideItsResult)
{
    const struct {
        const char *name;
        bool open;
        // What the record hook answers for the third of five records. Stop and Abort both leave
        // the count at 3, as that record has been read when the hook runs; they differ in the
        // result.
        RecordAction at3;
        ProcessResult result;
        qint64 read;
        std::vector<int> taken;
    } cases[] = {
        {"all taken", true, RecordAction::Take, ProcessResult::Completed, 5, {1, 2, 3, 4, 5}},
        {"skip one", true, RecordAction::Skip, ProcessResult::Completed, 5, {1, 2, 4, 5}},
        {"stop", true, RecordAction::Stop, ProcessResult::Completed, 3, {1, 2}},
        {"abort", true, RecordAction::Abort, ProcessResult::Failed, 3, {1, 2}},
        {"open refused", false, RecordAction::Take, ProcessResult::Failed, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ListSource source = numbers(5);
        ProcessManager process(source);
        std::vector<int> taken;
        std::vector<ProcessResult> closed;
        process.setOpenHook([&] { return c.open; });
        process.setRecordHook([&] {
            const int n = source.value(QStringLiteral("KEY")).toInt() / 10;
            if (n == 3 && c.at3 != RecordAction::Take)
                return c.at3;
            taken.push_back(n);
            return RecordAction::Take;
        });
        process.setCloseHook([&](ProcessResult result) { closed.push_back(result); });
        EXPECT_EQ(process.run(), c.result);
        EXPECT_EQ(process.recordsRead(), c.read);
        EXPECT_EQ(taken, c.taken);
        // The close hook runs exactly once with the same result that run returns, even when the
        // open hook refused and no record was read.
        EXPECT_EQ(closed, std::vector<ProcessResult>{c.result});
    }
}

TEST_F(ProcessManagerTest, BatchHooksCloseAndReopenAroundEveryYield)
{
    // A work-file cycle commits before each yield and begins again after it, so that no
    // transaction is open while other windows run.
    ListSource source = numbers(120);
    ProcessManager process(source);
    process.setBatchSize(50);
    QStringList events;
    process.setOpenHook([&] { events << QStringLiteral("begin"); return true; });
    process.setBatchHooks([&] { events << QStringLiteral("commit"); return true; },
                          [&] { events << QStringLiteral("begin"); return true; });
    process.setCloseHook([&](ProcessResult) { events << QStringLiteral("commit"); });
    // Here the number of yields matters and not the percentage, so any value will do.
    setYieldFunction([] { g_percentAtYield.push_back(0); });
    ASSERT_EQ(process.run(), ProcessResult::Completed);
    // 120 records yield after 50 and after 100. The first begin comes from the open hook and the
    // last commit from the close hook, which covers the remaining 20 records.
    EXPECT_EQ(events, QStringList({"begin", "commit", "begin", "commit", "begin", "commit"}));
    EXPECT_EQ(g_percentAtYield.size(), 2u);

    ListSource again = numbers(120);
    ProcessManager failing(again);
    failing.setBatchSize(50);
    // The hook that ends a batch refuses at the first yield point, so the run fails after 50
    // records.
    failing.setBatchHooks([] { return false; }, nullptr);
    EXPECT_EQ(failing.run(), ProcessResult::Failed);
    EXPECT_EQ(failing.recordsRead(), 50);
}

// Delivers its two rows and fails on the third call of next. As next returns false at an ordinary
// end too, failed is what tells the process the two apart.
class FailingSource : public ListSource
{
public:
    FailingSource() : ListSource({QStringLiteral("KEY")}) { addRow({1}); addRow({2}); }
    bool next() override
    {
        // Counts before comparing, so calls 1 and 2 reach the list and the third sets the error.
        if (++m_calls < 3)
            return ListSource::next();
        ThreadContext::current().setError(90, QStringLiteral("The view could not be read."));
        return false;
    }
    bool failed() const override { return m_calls >= 3; }

private:
    int m_calls = 0;
};

TEST_F(ProcessManagerTest, ASourceThatFailsFailsTheProcess)
{
    FailingSource source;
    ProcessManager process(source);
    EXPECT_EQ(process.run(), ProcessResult::Failed);
    EXPECT_EQ(process.recordsRead(), 2);
}

TEST_F(ProcessManagerTest, CancelClosingOrLosingTheWindowStopsBeforeTheNextRecord)
{
    enum class How { Cancel, CloseWindow, DeleteWindow };
    for (How how : {How::Cancel, How::CloseWindow, How::DeleteWindow}) {
        SCOPED_TRACE(int(how));
        ListSource source = numbers(100);
        ProcessManager process(source);
        // On the heap because one of the cases deletes it while the process is still running.
        auto *window = new ProgressWindow;
        window->show();
        process.setProgressWindow(window);
        process.setRecordHook([&] {
            // Key 70 is the seventh record. The hook still takes it, so seven are read and the
            // eighth is not.
            if (source.value(QStringLiteral("KEY")).toInt() == 70) {
                if (how == How::Cancel)
                    process.cancel();
                else if (how == How::CloseWindow)
                    window->close();
                else
                    delete window;
            }
            return RecordAction::Take;
        });
        EXPECT_EQ(process.run(), ProcessResult::Cancelled);
        EXPECT_EQ(process.recordsRead(), 7);
        // After the deletion the pointer dangles, so that case must neither look at the window nor
        // delete it again.
        if (how != How::DeleteWindow) {
            EXPECT_TRUE(process.isCancelled());
            if (how == How::CloseWindow) {
                EXPECT_TRUE(window->isVisible());   // it waits for its process to clean up
            }
            delete window;
        }
    }
}

} // namespace
} // namespace rt
