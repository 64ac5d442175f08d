// Running over the records of a source in batches, the way every long process and report of
// the program does: between batches it updates the progress (by records read or by how far a
// key value has come) and yields, so that other windows stay live and Cancel can be clicked.
//
// States and transitions (run() performs them all):
//
//   IDLE --run()--> OPENING --open hook true--> READING --source at end / Stop--> COMPLETED
//                      |                          |  \--Cancel, window gone--> CANCELLED
//                      \--open hook false--> FAILED   \--Abort, source failed--> FAILED
//
// The close hook runs once on leaving READING or OPENING, with the result, before run() returns.
// A work-file cycle uses the hooks: clear the work file and start its transaction on open,
// fill it per record, commit or roll back on close. Since no transaction may stay open across
// a yield, the batch hooks run just before and just after each yield: commit the batch, then
// begin the next transaction (either returning false fails the process).
#pragma once

#include <functional>
#include <memory>

#include <QtGlobal>

#include "runtime_export.h"

namespace rt {

class ProgressWindow;
class RecordSource;

// What to do with the record just read.
enum class RecordAction : quint8 {
    Take,   // the record was used
    Skip,   // filtered out; reading goes on
    Stop,   // the record was not used and the process ends as completed
    Abort,  // the process ends as failed (the hook has set the thread's error status)
};

enum class ProcessResult : quint8 { Completed, Cancelled, Failed };

class ORVA_RUNTIME_EXPORT ProcessManager
{
public:
    explicit ProcessManager(RecordSource &source);
    ~ProcessManager();
    ProcessManager(const ProcessManager &) = delete;
    ProcessManager &operator=(const ProcessManager &) = delete;

    // Records per batch, between yields (default 50; at least 1).
    void setBatchSize(int records);
    // Progress as records read × 100 / total (default: the source's record count).
    void setProgressByCount(qint64 total);
    // Progress as how far `key` of the current record lies from `low` to `high`.
    void setProgressByKey(std::function<double()> key, double low, double high);
    // The window to update; its Cancel (or closing or deleting it) cancels the process.
    // Not owned.
    void setProgressWindow(ProgressWindow *window);

    void setOpenHook(std::function<bool()> hook);
    void setRecordHook(std::function<RecordAction()> hook);
    void setCloseHook(std::function<void(ProcessResult)> hook);
    void setBatchHooks(std::function<bool()> beforeYield, std::function<bool()> afterYield);

    // Asks the process to stop before the next record.
    void cancel();
    bool isCancelled() const;

    // Reads the source to its end (see the states above). Not re-entrant.
    [[nodiscard]] ProcessResult run();

    qint64 recordsRead() const;
    int percent() const;   // 0..100, as last shown

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rt
