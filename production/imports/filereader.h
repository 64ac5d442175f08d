// The window of a market-data file reader: choose a file, see its lines, Update stages them.
// One window serves the sales and the payment readers of both services; what differs is a
// ReaderSettings. The staging runs on a worker thread in one transaction, with its progress
// and Cancel; the file moves to its history name only after the staging has committed.
#pragma once

#include <atomic>
#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "production/imports/importfile.h"

namespace rt {
class Window;
}

namespace zrv06::imports {

struct StageOutcome
{
    bool ok = false;
    bool cancelled = false;
    int staged = 0;
    int known = 0;              // lines found already imported and left as they are
    QList<RejectedLine> rejected;
    QStringList report;         // further lines of the closing message (what else the run did)
    bool warnings = false;      // the report holds something the user must act on
    QString error;
};

struct ReaderSettings
{
    const char *procedure = "";     // "TranImport"
    const char *caption = "";       // "Import TechnoFresh Electronic Sales Data"
    const char *pattern = "";       // the file dialog's pattern, "*sales"
    bool startInSubscriberFolder = false;   // the dialog starts in the settings' folder, else the data set's
    bool guarded = false;   // started from the frame: the user needs the Access right of `procedure`
    bool stageCountsPercent = false;   // `done` of the stage is a percentage of its work, not lines handled
    // Stages the lines (runs on a worker thread; `cancel` and `done` are shared with the window).
    std::function<StageOutcome(const ImportText &, const std::atomic<bool> *cancel, std::atomic<int> *done)> stage;
    // Refuses a file before anything is staged (a file staged before); empty: nothing refused.
    std::function<QString(const ImportText &)> refuse;
    // Remembers a staged file after its staging committed (false: the user is told).
    std::function<bool(const ImportText &)> remember;
    // Runs after the staging on the procedure thread (the code mapping of every staged row).
    std::function<void()> afterwards;
};

std::unique_ptr<rt::Window> declareReaderWindow(const ReaderSettings &settings);
void runReader(const ReaderSettings &settings);

} // namespace zrv06::imports
