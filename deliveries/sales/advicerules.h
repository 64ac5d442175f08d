// The rules of a delivery line's sales advices below the windows: what the other advices of the
// line leave for one advice, the cap of its quantities, the price an income gives, and the
// export produce that is destroyed or rejected after the sale. Widget-free: the windows show the
// outcome and the messages.
#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "zrv05_export.h"

namespace zrv05 {

// What the advices of one delivery line add up to.
struct AdviceTotals
{
    double sold = 0;        // SAdv:QtySold
    double destroyed = 0;   // SAdv:Destroyed
    double rejected = 0;    // SAdv:ExportRejected
    double sales = 0;       // SAdv:SalesIncome
    double deductions = 0;  // SAdv:Deductions
    int count = 0;          // advices read

    double accounted() const { return sold + destroyed + rejected; }
};

// The advices of line `itemAutoNumber` (MrSAdv, opened by the caller) summed in key order. The
// MrSAdv buffer is kept. False when a read failed (the totals then hold what was read).
[[nodiscard]] ORVA_ZRV05_EXPORT bool sumAdvices(qint32 itemAutoNumber, AdviceTotals *totals);

// The most that one advice of a line may account for (sold + destroyed + rejected): what was
// loaded less what the line's other advices account for. `line` sums all stored advices of the
// line; `ownStored` is what the advice itself accounted for when it was read (0 for a new one).
[[nodiscard]] ORVA_ZRV05_EXPORT double adviceMaximum(double loaded, const AdviceTotals &line, double ownStored);

// Whether `quantity` goes beyond `limit` (quantities are compared at their third decimal).
[[nodiscard]] ORVA_ZRV05_EXPORT bool beyond(double quantity, double limit);

// The quantity cap of an advice row. When sold + destroyed + rejected goes beyond `maximum` the
// sold quantity is cut to what is left beside the destroyed and rejected ones (never below 0);
// `stillOver` says that the destroyed and rejected quantities alone go beyond the maximum.
struct Capped
{
    bool over = false;       // the row went beyond its maximum
    double sold = 0;         // the sold quantity to keep
    bool stillOver = false;  // beyond it even with nothing sold
};
[[nodiscard]] ORVA_ZRV05_EXPORT Capped capAdvice(double maximum, double sold, double destroyed, double rejected);

// Income over quantity; 0 when nothing was sold.
[[nodiscard]] ORVA_ZRV05_EXPORT double unitPrice(double income, double sold);
// The price a typed income gives: an income of 0 leaves `price` as it is.
[[nodiscard]] ORVA_ZRV05_EXPORT double priceFromIncome(double income, double sold, double price);

// How writing advices together with their note ended.
enum class AdviceWrite : quint8 {
    Written,   // the advices and the note's totals are stored
    Refused,   // the advices' own write failed: MrSAdv's error status says why
    Failed,    // the transaction or the re-post failed (`failure` says why)
};

// Writes sales advices by `write` (plain writes of the MrSAdv buffer, tryInsert, tryUpdate or
// tryDelete, which leave their failure in the file's error status) and re-posts note
// `hAutoNumber` and its lines from their advices, in one transaction over MrDelNH, MrDelND and
// MrSAdv, so that a note's totals never differ from its advices. Written: the MrDelNH buffer
// holds the note as stored, the MrDelND buffer line `item` as stored (or what it held), and the
// MrSAdv buffer and position the advice written; `leftOut` names advices whose line was not
// found. Otherwise nothing is stored and the buffers are as they were; the caller tells the user.
[[nodiscard]] ORVA_ZRV05_EXPORT AdviceWrite writeAdvicesWithNote(quint32 hAutoNumber, qint32 item,
                                                                 const std::function<bool()> &write,
                                                                 QString *failure, QStringList *leftOut);

// writeAdvicesWithNote for the advice row that a window writes (`operation`: 0 insert, 1 update,
// 2 delete of the MrSAdv buffer) on the line in the MrDelND buffer, with the messages shown after
// the transaction: the file's own message for a refused write, the transaction error report
// otherwise, and the advices left out of the re-post. True when written.
[[nodiscard]] ORVA_ZRV05_EXPORT bool writeAdviceRow(int operation);

// One line of an export note as the rejected-produce window opened on it.
struct RejectedAtOpening
{
    qint32 itemAutoNumber = 0;
    double rejected = 0;         // DelND:ExportRejected then
    quint32 landNumber = 0, farmNumber = 0, storeNumber = 0, cropNumber = 0;
    quint16 varietyNumber = 0;
    quint32 gradeNumber = 0, packNumber = 0;
};

// The note that takes the newly rejected produce, for an internal market.
struct RejectedTransfer
{
    QString dnNumber;
    qint32 date = 0;
    qint32 marketNumber = 0;
    quint32 agentNumber = 0;
};

enum class RejectedOutcome : quint8 {
    Done,
    NumberBlank,    // the transfer has no note number: nothing written
    NumberTaken,    // another note has that number: nothing written
    Failed,         // a read or write failed: nothing kept (`failure` says why)
};

// The lines of the note in the MrDelNH buffer after their rejected quantities were edited: in
// one transaction over MrDelNH, MrDelND and MrSAdv, the first advice of each changed line takes
// the change of its rejected quantity and sells what is left of what the line loaded beside the
// line's other advices, at its income's price. With a transfer, a new note is added with a line
// for each line whose rejected quantity rose, holding the rise; the rise leaves its line (which
// loads that much less, its advice keeping the rejected quantity it had), so nothing is counted
// on both notes. Then the new note and the window's note are re-posted from their advices.
// Afterwards the MrDelNH buffer holds the window's note as stored.
[[nodiscard]] ORVA_ZRV05_EXPORT RejectedOutcome carryRejected(const std::vector<RejectedAtOpening> &opening,
                                                              const RejectedTransfer *transfer,
                                                              QString *failure = nullptr);

} // namespace zrv05
