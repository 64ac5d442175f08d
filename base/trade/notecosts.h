// The market costs of a delivery note: what every payment that pays the note costs it, each payment
// counted once however many lines it has for the note, by the payment form's rule
// (PaymentTotals::noteCosts): its cost rows for the note, and what an agent's payment file kept
// back of its lines beyond them. Note numbers compare as the files' keys compare them: without
// letter case.
#pragma once

#include <vector>

#include "base/dictionary/tradefiles.h"
#include "zrv01_export.h"

namespace zrv01::trade {

class PaymentFileMarks;

// The sum, in cents, of what the payments of the note numbered `number` cost it; with `withVat`
// the VAT of the costs too. MrPayD and MrPayC must be open on this thread; their buffers are kept.
// A payment line whose mark cannot be read counts as the form's.
[[nodiscard]] ORVA_ZRV01_EXPORT double deliveryNoteCosts(const char (&number)[10], bool withVat = false);

// What one payment costs one note, in cents: `costs` are its cost rows for the note, `lines` its
// lines on the note, each told by `marks` whether it came from an agent's file. False when a mark
// cannot be read (the thread's error status says why); `result` then holds the costs as if every
// such line were the form's.
[[nodiscard]] ORVA_ZRV01_EXPORT bool paymentCostsOfNote(const std::vector<MrPayCRecord> &costs,
                                                        const std::vector<MrPayDRecord> &lines, bool withVat,
                                                        PaymentFileMarks &marks, double *result);

} // namespace zrv01::trade
