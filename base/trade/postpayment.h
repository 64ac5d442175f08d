// Posting a payment line to the delivery note it pays, and reversing it when the line goes. Each
// runs as one transaction together with the write or delete of the payment line itself, so a note's
// TotalPaid never differs from its lines because a write half-failed. Called inside a transaction
// that the caller already runs (deleting a whole payment), they join it and show nothing.
#pragma once

#include <QString>
#include <QtGlobal>

#include "zrv01_export.h"

// How a payment line stood before the edit being posted.
struct PaymentLineBefore
{
    bool stored = false;   // false: a new line, which the posting adds
    QString dnNumber;      // the note the stored line paid
    double amount = 0;     // its PayD:AmountPaid
};

enum class PaymentPosting : quint8 {
    Posted,        // the note and the line are written
    NoteMissing,   // the note the line names does not exist (see each function)
    Failed,        // a read or write failed: nothing is written (thread's error status)
    PaymentMissing,   // the payment the line names is no longer on file: nothing is written
};

// POSTPAYMENT: posts the payment line in the MrPayD buffer and writes it (adds a new line, or
// writes the stored one over). On the note that PayD:DnNumber names: TotalPaid gains the amount
// less what the line paid it before, the outstanding amount follows variant (B), Complete
// CALCCOMPLETE; a line moved from another note takes its old amount off that note first (variant
// (A)). An export note marks the line an export line, is re-posted from its sales advices (which
// sets its outstanding amount by variant (A)) and the line's unit price becomes amount / quantity
// (0 without a quantity). A missing note writes nothing and, in a transaction of its own, shows
// "Cannot find Delivery Note # ...". On failure the MrDelNH and MrPayD buffers are as they were.
[[nodiscard]] ORVA_ZRV01_EXPORT PaymentPosting POSTPAYMENT(const PaymentLineBefore &before);

// POSTPAYMENT's reversal: deletes the payment line in the MrPayD buffer (the record last read) and
// takes its amount off its note: TotalPaid less the amount, the outstanding amount by variant (A),
// Complete by CALCCOMPLETE; an export note is re-posted from its sales advices first. The sales
// advices themselves are not changed, since posting never changed them. NoteMissing: the line is
// deleted all the same and the caller tells the user. On failure nothing is deleted or written.
[[nodiscard]] ORVA_ZRV01_EXPORT PaymentPosting REVERSEPAYMENT();
