// The batch loop of processes and reports (states in processmanager.h).
#include "runtime/report/processmanager.h"

#include <cmath>

#include <QPointer>

#include "runtime/core/yield.h"
#include "runtime/report/progresswindow.h"
#include "runtime/report/recordsource.h"

namespace rt {

// Reads a record source one record at a time, passes each record to the record hook, and pauses
// after each full batch to show progress and yield. Private holds the settings, the hooks and the
// run state. run() drives them in a fixed order: open hook, records with the batch hooks around
// each yield, then the close hook with the result. Settings belong before run(); cancel() or the
// window may end it between records.
struct ProcessManager::Private
{
    RecordSource &source;
    int batchSize = 50;
    qint64 total = -1;                       // for progress by count; -1: the source's count
    std::function<double()> key;             // for progress by key; empty: by count
    double low = 0;
    double high = 0;
    QPointer<ProgressWindow> window;
    bool hadWindow = false;                  // a window was given, so its loss means Cancel
    std::function<bool()> openHook;
    std::function<RecordAction()> recordHook;
    std::function<void(ProcessResult)> closeHook;
    std::function<bool()> beforeYield;
    std::function<bool()> afterYield;
    bool cancelled = false;
    qint64 read = 0;
    int percent = 0;

    explicit Private(RecordSource &s) : source(s) {}

    int computePercent() const
    {
        if (key) {
            // An empty or reversed range, or a NaN bound, gives 0 rather than a division by zero.
            if (!(high > low))
                return 0;
            // With low 100, high 300 and a key of 150 this is 50 * 100 / 200 = 25. Keys outside
            // the range are held to 0 or 100.
            const double share = (key() - low) * 100.0 / (high - low);
            return std::isfinite(share) ? int(qBound(0.0, share, 100.0)) : 0;
        }
        // Skipped records count too: 50 read of 200 shows 25. An unknown or zero count stays at 0
        // until completion.
        const qint64 count = total >= 0 ? total : source.recordCount();
        return count > 0 ? int(qMin<qint64>(read * 100 / count, 100)) : 0;
    }

    void showPercent(int value)
    {
        percent = value;
        if (window)
            window->setPercent(value);
    }

    bool cancelRequested() const
    {
        // The QPointer turns null when the window is deleted; hadWindow tells that from a process
        // that never had one.
        return cancelled || (hadWindow && (!window || window->isCancelRequested()));
    }
};

ProcessManager::ProcessManager(RecordSource &source)
    : d(std::make_unique<Private>(source))
{
}

ProcessManager::~ProcessManager() = default;

void ProcessManager::setBatchSize(int records) { d->batchSize = qMax(1, records); }
// computePercent() tries the key first, so it must be cleared for the count to apply.
void ProcessManager::setProgressByCount(qint64 total) { d->key = nullptr; d->total = total; }

void ProcessManager::setProgressByKey(std::function<double()> key, double low, double high)
{
    d->key = std::move(key);
    d->low = low;
    d->high = high;
}

void ProcessManager::setProgressWindow(ProgressWindow *window)
{
    d->window = window;
    d->hadWindow = window != nullptr;
}

void ProcessManager::setOpenHook(std::function<bool()> hook) { d->openHook = std::move(hook); }
void ProcessManager::setRecordHook(std::function<RecordAction()> hook) { d->recordHook = std::move(hook); }
void ProcessManager::setCloseHook(std::function<void(ProcessResult)> hook) { d->closeHook = std::move(hook); }
void ProcessManager::setBatchHooks(std::function<bool()> beforeYield, std::function<bool()> afterYield)
{
    d->beforeYield = std::move(beforeYield);
    d->afterYield = std::move(afterYield);
}

void ProcessManager::cancel() { d->cancelled = true; }
bool ProcessManager::isCancelled() const { return d->cancelRequested(); }
qint64 ProcessManager::recordsRead() const { return d->read; }
int ProcessManager::percent() const { return d->percent; }

ProcessResult ProcessManager::run()
{
    // The cancelled flag is not cleared here, so a cancel() made before run() still ends it before
    // the first record.
    d->read = 0;
    d->showPercent(0);
    ProcessResult result = ProcessResult::Completed;
    if (d->openHook && !d->openHook()) {
        result = ProcessResult::Failed;
    } else {
        for (;;) {
            // Tested before next(), so a Cancel clicked during a yield takes effect after the
            // after-yield hook and before another record is read.
            if (d->cancelRequested()) {
                result = ProcessResult::Cancelled;
                break;
            }
            if (!d->source.next()) {
                result = d->source.failed() ? ProcessResult::Failed : ProcessResult::Completed;
                break;
            }
            ++d->read;
            const RecordAction action = d->recordHook ? d->recordHook() : RecordAction::Take;
            // The result is still Completed here; the stopping record stays in the count.
            if (action == RecordAction::Stop)
                break;
            if (action == RecordAction::Abort) {
                result = ProcessResult::Failed;
                break;
            }
            // With batches of 50, 120 records yield at 50 and 100; the last 20 are left to the
            // close hook.
            if (d->read % d->batchSize == 0) {
                d->showPercent(d->computePercent());
                if (d->beforeYield && !d->beforeYield()) {
                    result = ProcessResult::Failed;
                    break;
                }
                yieldProcedureThread();
                if (d->afterYield && !d->afterYield()) {
                    result = ProcessResult::Failed;
                    break;
                }
            }
        }
    }
    if (result == ProcessResult::Completed)
        d->showPercent(100);
    // Also reached when the open hook returned false, so the hook must cope with a process that
    // read nothing.
    if (d->closeHook)
        d->closeHook(result);
    return result;
}

} // namespace rt
