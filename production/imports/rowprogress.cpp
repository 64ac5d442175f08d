// The progress window of a pass over a staging file; see rowprogress.h.
#include "production/imports/rowprogress.h"

#include <vector>

#include "runtime/core/threadcontext.h"
#include "runtime/core/yield.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv06::imports {

// Runs a pass over a record file behind a small window with a bar and Cancel. Both walks first
// list the positions of the rows, then read each row again by its position. walkRows hands over
// one row at a time; walkBatches groups rows into transactions, and only after a transaction has
// ended does it report, call `outside` and yield. Cancel merely sets a flag in PassWindow, looked
// at before the next row or batch.
std::unique_ptr<rt::Window> declareRowProgress(const QString &procedure, const QString &caption)
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), caption);
    window->setProcedureName(procedure);
    window->add({.type = rt::ControlType::Progress, .useName = QStringLiteral("?LOC:PERCENT")});
    window->add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Cancel"), .text = QStringLiteral("Cancel")});
    return window;
}

namespace {

// The window of a pass: its progress and Cancel.
class PassWindow
{
public:
    PassWindow(const QString &procedure, const QString &caption) : m_window(declareRowProgress(procedure, caption))
    {
        // Controls go by number in the order declareRowProgress adds them: 1 is the bar (see
        // show), 2 is Cancel. A control added ahead of these shifts both.
        m_window->on(rt::Event::Accepted, 2, [this] { m_cancelled = true; });
        m_window->on(rt::Event::CloseWindow, 0, [this] { m_cancelled = true; });
        m_open = m_window->init();
    }
    ~PassWindow()
    {
        if (m_open)
            m_window->kill();
    }
    PassWindow(const PassWindow &) = delete;
    PassWindow &operator=(const PassWindow &) = delete;

    bool open() const { return m_open; }
    // Handles what came for the window; false once the user cancelled.
    bool goOn()
    {
        // Once set, the flag stays set, and the window's events are no longer handled.
        if (m_cancelled || !m_window->handlePending())
            m_cancelled = true;
        return !m_cancelled;
    }
    // Rounded down: 50 rows of 400 show 12. The qMax keeps a total of 0 from dividing by zero.
    void show(size_t done, size_t total) { m_window->setValue(1, int(done * 100 / qMax<size_t>(total, 1))); }

private:
    std::unique_ptr<rt::Window> m_window;
    bool m_cancelled = false;
    bool m_open = false;
};

// The positions of the file's rows now, in record order.
std::vector<qint64> positionsOf(rt::RecordFile &file)
{
    // The list is complete before the first callback runs, so rows a callback adds are not visited
    // and its own reads or writes cannot derail the walk.
    std::vector<qint64> positions;
    file.set(-1);
    while (file.next())
        positions.push_back(file.position());
    return positions;
}

} // namespace

bool walkRows(const QString &procedure, const QString &caption, rt::RecordFile &file, const std::function<bool()> &row)
{
    PassWindow window(procedure, caption);
    // A window that does not open counts as cancelled, before a row is read.
    if (!window.open())
        return false;
    const std::vector<qint64> positions = positionsOf(file);
    size_t done = 0;
    for (const qint64 position : positions) {
        if (!window.goOn())
            return false;
        window.show(++done, positions.size());
        // A `row` that returns false ends the loop but not as a cancel: the result is still true.
        if (file.getPosition(position) && !row())
            break;
        rt::yieldProcedureThread();
    }
    return true;
}

PassEnd walkBatches(const QString &procedure, const QString &caption, rt::RecordFile &file, const BatchPass &pass)
{
    PassEnd end;
    PassWindow window(procedure, caption);
    if (!window.open()) {
        end.cancelled = true;
        return end;
    }
    const std::vector<qint64> positions = positionsOf(file);
    size_t next = 0;
    while (next < positions.size()) {
        if (!window.goOn()) {
            end.cancelled = true;
            break;
        }
        const size_t first = next;
        qint64 outside = 0;
        bool failed = false, locked = false;
        {
            // This block bounds the transaction: it is gone before `ended`, `outside` and the
            // yield run.
            rt::Transaction transaction;
            failed = !transaction.begin(1, pass.files);
            // With 1200 positions and 500 rows a batch, the batches take 500, 500 and 200. Rows
            // that have gone count too, since next moves past them. pass.rows must be above 0, or
            // next would stand still.
            while (!failed && next < positions.size() && next - first < size_t(pass.rows)) {
                // Read inside the transaction, so that what is written is what was read.
                if (!file.getPosition(positions[next++]))
                    continue;
                const BatchRow step = pass.row();
                failed = step == BatchRow::Failed;
                if (step == BatchRow::Outside) {
                    // next has already moved on, so the row just read is at next - 1. A position
                    // of 0 stands for no such row.
                    outside = positions[next - 1];
                    break;
                }
            }
            // Each step runs only if those before it succeeded: after a failed row neither `close`
            // nor the commit is called.
            failed = failed || (pass.close && !pass.close()) || !transaction.commit();
            // Another station held its write lock past the wait: the batch, rolled back, is tried
            // again (its rows read afresh) until the lock is free or the user cancels.
            locked = failed && rt::ThreadContext::current().errorCode() == rt::fileerror::FileLocked;
            if (failed && !locked) {
                end.failed = true;
                end.error = rt::ThreadContext::current().errorText();
            }
        }
        if (pass.ended)
            pass.ended(!failed);
        if (locked) {
            // The same rows go through `row` again, so whatever it gathers in memory must be
            // undone in `ended(false)`, or it counts twice.
            next = first;
            rt::yieldProcedureThread();
            continue;
        }
        if (end.failed)
            break;
        window.show(next, positions.size());
        // Reads the row afresh, as `close` may have used the buffer since; a row that has gone is
        // skipped and the pass goes on.
        if (outside != 0 && file.getPosition(outside) && !pass.outside())
            break;
        rt::yieldProcedureThread();
    }
    return end;
}

} // namespace zrv06::imports
