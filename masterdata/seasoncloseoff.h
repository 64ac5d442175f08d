// The close-off of a season, without its window: the season's delivery lines of one crop or one
// land rolled up into the season history and removed with their sales advices and payments, then
// the pack stores' deliveries of that crop or land (of every crop and land when neither is
// chosen), closed off the same way, the season's stock purchases and the season's delivery notes
// left without lines.
//
// The whole run is one transaction: it is kept only when every pass has ended, and a Cancel, an
// error or a refused lock leaves the data set exactly as it was. It reads and writes through its
// own record files on the calling thread's connection, so the window runs it on a worker thread
// (rt::runOnWorkerThread) and follows its progress from the procedure thread.
//
// What goes with what:
//  - a removed delivery line takes its sales advices along, and its pallets are released (free,
//    unticked, on no note or line);
//  - a paid note (in part or whole) that holds lines of crops or lands still open is left whole,
//    its chosen lines marked as offered to the history, and named in the result; it goes whole
//    (its lines closed off before, payments, costs and the rest) at the close-off that finds no
//    line on it still open;
//  - an unpaid note that lost lines and keeps others is re-posted from what it keeps (sales,
//    provisional deductions, units, outstanding amount), so it never counts the lines that went;
//  - a removed note takes its pallet movements and its delivery-note notes along, and its pallets
//    are released; unless payments are left, it takes its payment lines and the costs booked
//    against it too: a payment that also pays other notes keeps their lines, its totals are
//    worked out again from what is left, and it goes only when no payment line is left;
//  - a transport reconciliation that linked a removed line, or counted the notes of its delivery
//    note, has its amount due written again from what it still holds;
//  - a note is removed as empty only when it is dated inside the season or this run removed its
//    last lines: a note another user has only just started is never touched;
//  - a payment being entered at a form (zrv01::trade::PaymentEntry) is left in place, with the
//    notes it pays, and named in the result; they go at a later close-off.
//  - a delivery note open in its form at another window or station is left as it is, with all its
//    lines, and named in the result; it goes at a later close-off.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "zrv04_export.h"

namespace zrv04 {

struct CloseOffOptions
{
    QByteArray seasonCode;        // SEASON:SEASONCODE (up to 4 characters)
    qint32 startDate = 0;         // first day of the season (day number), included
    qint32 endDate = 0;           // last day of the season, included
    quint32 cropNumber = 0;       // the crop closed off; 0: none
    quint32 landNumber = 0;       // the land closed off (only when no crop); 0: none
    bool discard = false;         // write no history
    bool leaveUnpaid = true;      // keep the lines of notes with 100.00 or more outstanding
    bool leavePayments = false;   // keep payments and their costs
    bool leavePurchases = false;  // keep the season's stock purchases
    bool closePackStores = true;  // close off the season's pack-store and silo deliveries too
};

// Shared between the run (on its worker thread) and the window that follows it.
struct ORVA_ZRV04_EXPORT CloseOffProgress
{
    std::atomic<qint64> done{0};    // lines and notes examined so far
    std::atomic<qint64> total{0};   // what `done` counts towards
    std::atomic_bool cancel{false}; // set to stop the run; nothing it did is kept
    // Called on the run's thread after each record counted (tests cancel half-way from it).
    std::function<void(qint64 done)> onStep;

    int percent() const;            // 0..100
};

struct CloseOffResult
{
    enum class Outcome : quint8 { Completed, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    QString error;            // Failed: what failed, with the record driver's reason
    QStringList notices;      // lines whose note is missing ("Cannot find Delivery # 123")
    qint64 historyRows = 0;   // history rows added
    qint64 linesRemoved = 0;
    qint64 linesKept = 0;     // lines left in place as unpaid (marked as offered to the history)
    QStringList keptWhole;    // paid notes left whole, as they hold lines still open (their numbers)
    QStringList heldPayments; // payments left in place with the notes they pay, as a form at another
                              // window or station holds them (each one's reference, or its number)
    QStringList heldNotes;    // delivery notes left as they are, with all their lines, as a form at
                              // another window or station has them open (their numbers)
    qint64 notesRemoved = 0;
    qint64 paymentsRemoved = 0;
    qint64 purchasesRemoved = 0;
};

// Runs the close-off on the calling thread, in one transaction over the current data set.
ORVA_ZRV04_EXPORT CloseOffResult closeOffSeason(const CloseOffOptions &options, CloseOffProgress &progress);

// Only one close-off runs on a data set at a time, in any program or window. Held while the
// object lives; null when another close-off holds the data set in `directory`.
class ORVA_ZRV04_EXPORT CloseOffLock
{
public:
    static std::unique_ptr<CloseOffLock> take(const QString &directory);
    ~CloseOffLock();
    CloseOffLock(const CloseOffLock &) = delete;
    CloseOffLock &operator=(const CloseOffLock &) = delete;

private:
    CloseOffLock();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zrv04
