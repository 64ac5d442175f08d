// The window of a market-data or pallet file reader: choose a file, see its lines, Update stages
// them. One window serves the sales and the payment readers of both services and the pallet
// import; what differs is a ReaderSettings. A file is read whole or not at all: when one of its
// lines cannot be read nothing is staged, the file keeps its name and the user is told every
// refused line. The reading and the staging run on a worker thread, the staging in one
// transaction, with their progress and Cancel; the file moves to its history name only after the
// staging has committed.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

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
enum class StagedKind : quint8;
struct StagedFile;
struct StagedLines;

struct StageOutcome
{
    bool ok = false;
    bool cancelled = false;
    int staged = 0;
    int known = 0;              // lines found already imported and left as they are
    RejectedLines rejected;
    QStringList report;         // further lines of the closing message (what else the run did)
    bool warnings = false;      // the report holds something the user must act on
    bool stagedElsewhere = false;   // a file of the same content was staged meanwhile: nothing was
    QString error;
    // Why the file held nothing to import, when nothing was staged and no line was known; empty:
    // it holds no line but empty ones.
    QString nothing;
};

// What a reader's work on a worker thread shares with its window: Cancel, and how far it has
// come (`done` of `total`; the work sets both).
struct ReaderWork
{
    std::atomic<bool> cancel{false};
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
};

struct ReaderSettings
{
    const char *procedure = "";     // "TranImport"
    const char *caption = "";       // "Import TechnoFresh Electronic Sales Data"
    const char *pattern = "";       // the file dialog's pattern, "*sales"
    bool startInSubscriberFolder = false;   // the dialog starts in the settings' folder, else the data set's
    bool guarded = false;   // started from the frame: the user needs the Access right of `procedure`
    // Stages the lines (in the window on a worker thread, which shares `work` with it), adding
    // `remember` (when given) in the same transaction.
    std::function<StageOutcome(const ImportText &, ReaderWork &work, const StagedFile *remember)> stage;
    // Files of this kind are remembered by their content as their lines are staged, and a file
    // of a content staged before is not staged again (see stagedfiles.h); empty: not remembered.
    std::optional<StagedKind> stagedKind;
    const char *stagedBefore = "", *stagedBeforeAf = "";   // why such a file is refused
    // A file remembered elsewhere before files were remembered in the data set; empty: none.
    std::function<bool(const ImportText &)> rememberedElsewhere;
    // The lines of a file imported before (a payment file's lines sent again); empty: none are
    // looked for. A file whose every line was imported before is refused; the others are staged
    // again only when the user says so.
    std::function<KnownLines(const ImportText &, ReaderWork &)> importedBefore;
    // The most characters of a line the reader reads (a longer line is refused or cut by its stage).
    qsizetype lineLimit = MaxLineLength + 1;
    // Runs after the staging on the procedure thread (the code mapping of every staged row);
    // what it returns ends the closing message.
    std::function<QString()> afterwards;
};

// The outcome of staging a file's lines, as the reader tells it.
ORVA_ZRV06_EXPORT StageOutcome stageOutcome(const StagedLines &staged);
// A reader's stage that stages a service's lines through `stager` (stageSalesLines,
// stagePaymentLines), counting them in the work.
using LineStager = StagedLines (*)(MarketService, const ImportLines &, const std::atomic<bool> *, std::atomic<qint64> *,
                                   const StagedFile *);
ORVA_ZRV06_EXPORT std::function<StageOutcome(const ImportText &, ReaderWork &, const StagedFile *)>
lineStage(MarketService service, LineStager stager);

// The settings of each reader, as its window uses them.
ORVA_ZRV06_EXPORT const ReaderSettings &salesReader(MarketService service);
ORVA_ZRV06_EXPORT const ReaderSettings &paymentReader(MarketService service);
ORVA_ZRV06_EXPORT const ReaderSettings &palletReader();

// How reading one file ended.
enum class ReaderEnd : quint8 {
    NotRead,        // the file cannot be read, is refused whole (staged before) or holds nothing to
                    // import: nothing staged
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

// Runs a reader's work to its end: the window runs it on a worker thread with its progress and
// Cancel (the work must not touch windows or the calling thread's buffers).
using WorkRunner = std::function<void(const std::function<void(ReaderWork &)> &work)>;
// Asks the user a question ("|" starts a line); true for Yes.
using AskUser = std::function<bool(const QString &question)>;
// Reads the file at `path` and stages it as `settings` say, the reading and the staging through
// `run` (empty: on this thread). A file whose lines are all read moves to its history name (when
// it staged or held something, and still is what was read); any other end leaves the file and the
// staging files as they were. A file that changed after it was read (one still being written)
// stages nothing and keeps its name, and so does a file with nothing to import.
// A file remembered as staged before stages nothing: still under the name it was staged from, it
// takes its history name; otherwise it is refused. Lines imported before are staged again only
// when `ask` answers Yes (no `ask`: No). The settings' `afterwards` is the caller's to run.
ORVA_ZRV06_EXPORT ReaderRun importReaderFile(const ReaderSettings &settings, const QString &path,
                                             const WorkRunner &run = {}, const AskUser &ask = {});

std::unique_ptr<rt::Window> declareReaderWindow(const ReaderSettings &settings);
void runReader(const ReaderSettings &settings);

} // namespace zrv06::imports
