// The rules of payments without their windows: a payment line saved with its posting and its
// costs, a line deleted with its costs, the costs a market deducts generated for a line, a cost
// written or deleted, the header saved from its form, the closing steps, a new payment cancelled,
// a whole payment deleted, the total mass of a payment and a note's paid total kept in step with
// its payment lines. Each writing rule is one transaction that leaves the payment's header
// totalled from its lines and costs, so a station that stops between two steps leaves a whole
// payment; none shows a window, so payments imported from files post through the same rules.
// They work on the calling thread's record buffers (MrPayH, MrPayD, MrPayC, MrDelNH) as each says.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "base/dictionary/tradefiles.h"
#include "base/trade/postpayment.h"
#include "zrv05_export.h"

namespace zrv01::trade {
class PaymentEntry;
class PaymentTaking;
class PaymentTotals;
}

namespace zrv05 {

// Why a rule wrote nothing without anything failing.
enum class PaymentRefusal : quint8 {
    None,
    BeingEntered,   // a form at another window or station holds the payment
    Gone,           // the payment is no longer on file (another station deleted it)
    Unknown,        // whether a form elsewhere holds the payment cannot be told (`reason` says why)
    Changed,        // what was read or worked out before the write no longer stands: another station wrote
};

// The outcome of a writing rule. Not ok: nothing was written; `refused` says why it was refused,
// or else `reason` holds the driver's text for the transaction error report.
struct PaymentResult
{
    bool ok = false;
    QString reason;
    QStringList notesMissing;   // delivery notes that a line names and that are not on file
    PaymentRefusal refused = PaymentRefusal::None;
    QString payment;            // refused: the payment's reference, or its number when it has none
};

// The words of a refused result (`refused` not None), in the user's language.
[[nodiscard]] ORVA_ZRV05_EXPORT QString refusalText(const PaymentResult &result);

// Takes payment `payment` into `taking` for a delete (the files open): ok when taken, refused when
// a form other than `own` holds it or that cannot be told.
[[nodiscard]] ORVA_ZRV05_EXPORT PaymentResult takePayment(zrv01::trade::PaymentTaking &taking, qint32 payment,
                                                          const zrv01::trade::PaymentEntry *own = nullptr);

// Holds payment `payment` in `entry` for its form (the files open): one form at a time enters a
// payment. Refused as BeingEntered while a form at another window or station holds it; otherwise
// not ok with the hold's sentence in `reason` when the export or a delete has taken it or the
// hold cannot be taken.
[[nodiscard]] ORVA_ZRV05_EXPORT PaymentResult holdForEntry(zrv01::trade::PaymentEntry &entry, qint32 payment);

// The proposal for the line in the MrPayD buffer from the note PayD:DnNumber names, read into the
// MrDelNH buffer. False when the note is not on file. Only while PayD:AmountPaid is 0: quantity
// := units sold less the quantity on every payment line of the note (0 when negative), unit price
// := sales / units sold (0 without units sold), amount := sales less paid (0 when negative).
[[nodiscard]] ORVA_ZRV05_EXPORT bool proposePaymentLine();

// The sum of PayD:QtyPaid over every payment line of note `dnNumber`, at 3 decimals.
[[nodiscard]] ORVA_ZRV05_EXPORT double quantityPaidOnNote(const QString &dnNumber);

// Whether payment `payment` has a line other than `except` (0: none) for delivery line `item`.
[[nodiscard]] ORVA_ZRV05_EXPORT bool deliveryLinePaidOnPayment(qint32 payment, qint32 item, qint32 exceptLink);

// The highest PayD:DetailCostNumber of payment `payment`'s lines (0 without lines).
[[nodiscard]] ORVA_ZRV05_EXPORT qint32 highestCostLink(qint32 payment);

// Saves the payment line in the MrPayD buffer with its posting to its note (POSTPAYMENT), in one
// transaction: a new line takes the cost link highest + 1; a line moved to another note takes
// its costs with it. Posted: the MrPayD buffer holds the line as stored, with its nett, and the
// file stands on it. NoteMissing: the note PayD:DnNumber names is not on file and nothing is
// written; PaymentMissing: the payment PayD:PayAutoNumber names is not, and nothing is written.
// The caller reports Failed with the reason.
[[nodiscard]] ORVA_ZRV05_EXPORT PaymentPosting savePaymentLine(const PaymentLineBefore &before, QString *reason);

// Deletes the payment line in the MrPayD buffer with its costs and takes its amount off its note
// (REVERSEPAYMENT), in one transaction. A missing note is named in notesMissing. Refused while a
// form other than `own` (the caller's) holds the payment.
[[nodiscard]] ORVA_ZRV05_EXPORT PaymentResult deletePaymentLine(const zrv01::trade::PaymentEntry *own = nullptr);

// A cost that the market's deduction table gives a payment line, per account.
struct GeneratedCost
{
    qint32 account = 0;
    double amount = 0;
    QString vatCode;
    double vatPart = 0;

    bool operator==(const GeneratedCost &) const = default;
};

// The costs of the line in the MrPayD buffer of the payment in the MrPayH buffer from the
// deduction rows of its note's market, summed per account in account order. A note with sales
// advices gives the costs its advices deduct (each advice's rows for its own line's crop and pack,
// each advice in the cents it stores), in the part the line's amount is of the advices' sales; the
// line that completes the note's payment takes per account what the advices deduct less what the
// note's other payment lines booked, so the payments of a note cost what its advices deduct, to
// the cent. A note without sales takes
// the crop of its first line on the line's amount, per-mass rows on the payment's mass
// (paymentMass). Each cost and its VAT are rounded to cents. `messages` gets the texts of a
// missing note, market or account.
[[nodiscard]] ORVA_ZRV05_EXPORT std::vector<GeneratedCost> marketCostsOfLine(QStringList &messages);

// The total mass of payment `payment` from the notes its lines pay: every line of each such note
// adds its loaded quantity times its pack's mass (its count when the pack has no mass); a line
// whose pack is not on file adds nothing, and a note paid by two lines counts twice. `missing`
// gets the driver's text for each note not on file. The thread's buffers are kept.
[[nodiscard]] ORVA_ZRV05_EXPORT double paymentMass(qint32 payment, QStringList *missing = nullptr);

// AUTOCOSTS' writing: the costs given replace the line's costs on the same accounts (a second
// run gives the same costs, not twice as many), in one transaction. Refused when the payment in
// the MrPayH buffer is no longer on file. With `workedOutAgain`, the costs are the market's costs
// of the line in the MrPayD buffer (marketCostsOfLine) as worked out before the write: they are
// worked out again inside its transaction, and the write is refused as Changed unless they still
// stand (another station's Auto or line on the same note wrote meanwhile).
[[nodiscard]] ORVA_ZRV05_EXPORT PaymentResult writeGeneratedCosts(const std::vector<GeneratedCost> &costs,
                                                                  bool workedOutAgain = false);

// The cost in the MrPayC buffer added (`insert`) or written over, with its payment's totals, in one
// transaction. On success the buffer holds the cost as written. Refused when its payment is no
// longer on file.
[[nodiscard]] ORVA_ZRV05_EXPORT PaymentResult writeCost(bool insert);

// Deletes the cost in the MrPayC buffer (the record last read) with its payment's totals, in one
// transaction. Refused while a form other than `own` holds the payment.
[[nodiscard]] ORVA_ZRV05_EXPORT PaymentResult deleteCost(const zrv01::trade::PaymentEntry *own = nullptr);

// What a payment's form saves on OK, in one transaction: the header as stored now (read again by
// its number) takes the date, agent and reference of `entries` and its totals from its lines and
// costs on file; its export mark and everything else rules keep stay as stored. On success the
// MrPayH buffer holds the header as written.
[[nodiscard]] ORVA_ZRV05_EXPORT PaymentResult saveHeaderEntries(const MrPayHRecord &entries);

// Whether the header on file under `asWritten`'s number is the one its form wrote, in `same`: the
// same agent, date and reference (a number can be given again once its payment is deleted). False
// when the header cannot be read. The thread's buffers are kept.
[[nodiscard]] ORVA_ZRV05_EXPORT bool paymentAsWritten(const MrPayHRecord &asWritten, bool *same);

// Whether payment line `line` (its payment, note and line number) keeps the nett its agent's
// payment file gave, as its mark says (zrv01::trade::PaymentFileMarks). The thread's buffers are
// kept.
[[nodiscard]] ORVA_ZRV05_EXPORT bool keepsFilesNett(const MrPayDRecord &line);

// Adds payment `payment`'s lines on file to `totals`, whose cost rows were added first, each line
// from an agent's payment file as its mark says: the costs and their VAT its form shows are then
// totals.adjustments() and totals.vatPaid(). The thread's buffers are kept.
[[nodiscard]] ORVA_ZRV05_EXPORT bool addPaymentLines(qint32 payment, zrv01::trade::PaymentTotals &totals);

// The number of costs of payment `payment` that belong to no delivery note.
[[nodiscard]] ORVA_ZRV05_EXPORT int costsWithoutNote(qint32 payment);

// What a payment's form writes when it closes, in one transaction: every cost takes the payment's
// date and its amount and VAT in cents; costs without a note are deleted when
// `dropCostsWithoutNote`, else kept and counted; then the totals, as every writing rule here
// leaves them:
// each line's nett amount := its own amount less its own costs and their VAT; the header (read
// again by its number) gets its gross and item count (the sums of its lines' amounts and
// quantities on file), its costs, their VAT, its nett income and its total mass (paymentMass).
// A line from an agent's payment file keeps the nett its file gave, and what the file deducted
// beyond its cost rows stays in the header's costs (zrv01::trade::PaymentTotals), so a payment
// nobody changed keeps its figures. Every figure is taken in cents, so the totals add up to what
// is shown. A payment no longer on file writes nothing and succeeds.
[[nodiscard]] ORVA_ZRV05_EXPORT PaymentResult settlePayment(qint32 payment, bool dropCostsWithoutNote);

// Deletes payment `payment` with all its lines and costs, in one transaction: each line leaves its
// note by REVERSEPAYMENT, as a line deleted on its own does, so the sales advices stay as they are;
// a note not on file is named in notesMissing and its lines still go. The payment is taken first
// (zrv01::trade::PaymentTaking): refused while a form other than `own` holds it. With `asWritten`
// (the header as its form wrote it), refused as Gone unless the header on file is that one: the
// same number, agent, date and reference. Without `exportedToo` (the user was not asked about a
// payment the accounting package has), refused as Changed when the header on file is marked
// exported.
[[nodiscard]] ORVA_ZRV05_EXPORT PaymentResult deleteWholePayment(qint32 payment,
                                                                 const zrv01::trade::PaymentEntry *own = nullptr,
                                                                 const MrPayHRecord *asWritten = nullptr,
                                                                 bool exportedToo = true);

// A note's paid total from its payment lines (the note in the MrDelNH buffer, read from file):
// when it differs from DelnH:TotalPaid, or the outstanding amount stands wrong, the note gets the
// total and its outstanding amount by variant (B) and is written. False when a write failed.
[[nodiscard]] ORVA_ZRV05_EXPORT bool reconcileNotePaid(double paidOnLines);

} // namespace zrv05
