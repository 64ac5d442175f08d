// The window of a market-data or pallet file reader: choose a file, see its lines, Update stages
// them. One window serves the sales and the payment readers of both services and the pallet
// import; what differs is a ReaderSettings. A file is read whole or not at all: when one of its
// lines cannot be read nothing is staged, the file keeps its name and the user is told every
// refused line. The staging runs on a worker thread in one transaction, with its progress and
// Cancel; the file moves to its history name only after the staging has committed.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <QList>
#include <QString>
#include <QStringList>

#include "production/imports/importfile.h"
#include "zrv06_export.h"

namespace rt {
class Window;
}

namespace zrv06::imports {

enum class MarketService : quint8;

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
    // The lines of a file imported before (a payment file's lines sent again); empty: none are
    // looked for. A file whose every line was imported before is refused; the others are staged
    // again only when the user says so.
    std::function<KnownLines(const ImportText &)> importedBefore;
    // Remembers a staged file after its staging committed (false: the user is told).
    std::function<bool(const ImportText &)> remember;
    // Runs after the staging on the procedure thread (the code mapping of every staged row).
    std::function<void()> afterwards;
};

// The settings of each reader, as its window uses them.
ORVA_ZRV06_EXPORT const ReaderSettings &salesReader(MarketService service);
ORVA_ZRV06_EXPORT const ReaderSettings &paymentReader(MarketService service);
ORVA_ZRV06_EXPORT const ReaderSettings &palletReader();

// How reading one file ended.
enum class ReaderEnd : quint8 {
    NotRead,        // the file cannot be read, or is refused whole (staged before): nothing staged
    Cancelled,      // the user cancelled: nothing staged
    Failed,         // a write failed: nothing staged
    LinesRefused,   // a line cannot be read: nothing staged, the file keeps its name
    Imported,       // every line was read and staged; the window closes
};

struct ReaderRun
{
    ReaderEnd end = ReaderEnd::NotRead;
    StageOutcome outcome;
    bool moved = false;     // the file took its history name
    QString message;        // what the user is told ("|" starts a line), in the user's language
    bool warning = false;   // the message holds something the user must act on
};

// Runs the stage of a reader over a file's text (the window: on a worker thread with progress).
using StageRunner = std::function<StageOutcome(const ImportText &)>;
// Asks the user a question ("|" starts a line); true for Yes.
using AskUser = std::function<bool(const QString &question)>;
// Reads the file at `path` and stages it as `settings` say, through `run` (empty: the settings'
// stage on this thread). A file whose lines are all read moves to its history name (when it
// staged or held something) and is remembered; any other end leaves the file and the staging
// files as they were. Lines imported before are staged again only when `ask` answers Yes (no
// `ask`: No). The settings' `afterwards` is the caller's to run.
ORVA_ZRV06_EXPORT ReaderRun importReaderFile(const ReaderSettings &settings, const QString &path,
                                             const StageRunner &run = {}, const AskUser &ask = {});

std::unique_ptr<rt::Window> declareReaderWindow(const ReaderSettings &settings);
void runReader(const ReaderSettings &settings);

} // namespace zrv06::imports
