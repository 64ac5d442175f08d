// The export to the accounting package, without its window: the sales advices, payments (with
// their cost lines) and delivery-line transport costs not exported yet are grouped per agent or
// transporter and delivery note, written as the package's fixed-column file (exportlines.h) into
// its data directory, and marked as exported; and Unmark, which takes every mark off again.
//
// An export is all or nothing. It runs in one transaction over the data set: the file is written
// under a temporary name in the target directory, read back and checked, the marks are written,
// the file takes its name (never replacing a file of that name) and only then is the transaction
// committed, with a journal record that makes file and marks one step even when the run is killed
// (exportjournal.h; the next run or window settles what a stopped run left). A Cancel, an amount
// too wide for its columns or any failure leaves no file and nothing marked. A payment that a
// form holds as being entered (zrv01::trade::PaymentEntry) is left for a later export and named;
// every payment gathered is taken until the marks' commit, so no form opens it meanwhile; and
// where holds cannot be read the export stops and says so. Unmark takes the
// marks off by one write per file. Both runs read and write through record files of their own, so the window runs
// them on a worker thread (rt::runOnWorkerThread) and follows their progress.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "zrv06_export.h"

namespace zrv06::accounting {

// The steps of putting the file in place: its names about to be recorded in the journal (the run
// may wait for the database there) and recorded, before the file is made; the file written and
// checked under its temporary name; the marks and the journal record written; the file given its
// name; the transaction committed.
enum class ExportStep : quint8 { Reserving, Reserved, Checked, Marked, Named, Committed };

// What the runs that were stopped short (a kill, a power cut) left, settled.
struct Recovery
{
    QStringList completed;   // export files whose marks had been committed: they stay, marked
    QStringList missing;     // export files whose marks had been committed, no longer in their folder
    QStringList undone;      // export files whose marks had not been: removed, their records unmarked
    int temporaries = 0;     // temporary names of runs whose marks had not been committed, removed
    QStringList notRemoved;  // names that could not be removed, with the reason: tried again next time
    QString error;           // the journal could not be read or written

    bool any() const
    {
        return !completed.isEmpty() || !missing.isEmpty() || !undone.isEmpty() || temporaries > 0
               || !notRemoved.isEmpty();
    }
};

struct ExportOptions
{
    QString directory;            // the accounting package's data directory
    bool sales = true;
    bool payments = true;
    bool transport = false;
    bool invoiceDetail = false;   // a sale row per delivery-note line instead of per note and crop
    bool afrikaans = false;       // the descriptions' prefixes in Afrikaans
    qint32 today = 0;             // the day number that names the file
    // Called once the temporary file has been written and checked, before the marks and the
    // move (tests use it to put a rival file in the way).
    std::function<void()> afterCheck;
    // The rows held in memory at once before a sorted batch goes to a temporary file (0: the
    // standard batch; tests make it small).
    int batchRows = 0;
    // Called as the run passes each step of putting its file in place (tests stop it there).
    std::function<void(ExportStep)> atStep;
};

// Shared between a run (on its worker thread) and the window that follows it.
struct ORVA_ZRV06_EXPORT ExportProgress
{
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic_bool cancel{false};   // set to stop the run; nothing it did is kept

    int percent() const;              // 0..100
};

struct ExportResult
{
    enum class Outcome : quint8 {
        Written,           // the file is in place and its records are marked
        NothingToExport,   // nothing new: no file
        NoDirectory,       // the directory does not exist
        FileExists,        // a file of the export's name is there already; it was left alone
        TooWide,           // a number does not fit its columns (see `tooWide`)
        Cancelled,
        Failed,            // see `error`
    };
    Outcome outcome = Outcome::Failed;
    QString fileName;      // the export file's path (also when it exists already)
    QString error;         // Failed: what failed, with the system's reason
    // TooWide: the number's text, its columns, and the document and account of its line.
    struct TooWide { QByteArray value; int width = 0; QString document, account; };
    TooWide tooWide;
    Recovery recovered;    // what stopped runs left, settled before this one
    // Payments left for a later export because a form at another window or station holds them.
    struct Left { qint32 number = 0; QString reference; };
    std::vector<Left> beingEntered;
    // Names of this run, when it did not finish, that could not be taken away (the export file
    // among them when its folder refused): the next run tries again.
    QStringList notRemoved;
    qint64 lines = 0;      // lines written
    qint64 advices = 0, payments = 0, deliveryLines = 0;   // records marked
};

// Settles what stopped runs of this data set left: the names its journal records hold, in
// whatever folder they are. Every export does this first; the window does it when it opens.
ORVA_ZRV06_EXPORT Recovery recoverCutShortExports();

ORVA_ZRV06_EXPORT ExportResult exportToAccounting(const ExportOptions &options, ExportProgress &progress);

struct UnmarkResult
{
    enum class Outcome : quint8 { Completed, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    QString error;
    qint64 advices = 0, payments = 0, deliveryLines = 0;   // marks taken off
};

// Takes the export mark off every sales advice, payment and delivery line, in one transaction.
ORVA_ZRV06_EXPORT UnmarkResult unmarkExports(ExportProgress &progress);

} // namespace zrv06::accounting
