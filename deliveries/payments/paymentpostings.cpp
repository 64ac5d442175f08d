// AUTOCOSTS and REPOSTPAYMENTS: the two payment procedures without a window of their own; and the
// report of a payment rule that wrote nothing and the question before an exported payment changes,
// which the payment windows share.
#include "deliveries/paymentprocedures.h"

#include <cstring>

#include "base/dictionary/globals.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "deliveries/frame/frame.h"
#include "deliveries/payments/paymentrules.h"
#include "deliveries/payments/paymentwindows.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"

// These functions stand between the payment rules and the user. The rules hand back results and
// texts instead of showing them, and the messages are shown here. Rules and reads work in the
// shared PAYH() and PAYD() buffers, so a caller's record is copied before they run and put back
// where they would leave another one.
void zrv05::reportPaymentFailure(const PaymentResult &result)
{
    // No refusal means that the files or the transaction failed, and the reason tells why; a
    // refusal has a text of its own.
    if (result.refused == PaymentRefusal::None)
        reportTransactionError(result.reason);
    else
        (void)rt::message(refusalText(result), inLanguage("Payments", "Betalings"), rt::MessageIcon::Exclamation);
}

// Goes by the mark on file, not the one in the caller's buffer. A payment that is not on file or
// cannot be read counts as not exported, so the answer is true without a question.
bool zrv05::mayChangeExported(qint32 payment, bool *exported)
{
    const MrPayHRecord kept = PAYH();
    ACCESS_MrPayH().file().clearBuffer();
    PAYH().PayAutoNumber = payment;
    const bool marked = ACCESS_MrPayH().useFile() && ACCESS_MrPayH().tryFetch(PAYH_PAYAUTONUMBERKEY)
                        && PAYH().Transferred != 0;
    const MrPayHRecord read = PAYH();
    // Restored before the question, so the caller's header is back while the message waits.
    PAYH() = kept;
    if (exported)
        *exported = marked;
    return !marked || mayChangeExported(read);
}

// Looks only at the record given and reads no file. Only the first button, Yes, gives true.
bool zrv05::mayChangeExported(const MrPayHRecord &read)
{
    return read.Transferred == 0
           || rt::message(inLanguage("This payment has already been exported to the accounting package, which will "
                                     "not get this change.|Change it all the same?",
                                     "Hierdie betaling is reeds na die rekeningkundige pakket uitgevoer, wat nie "
                                     "hierdie verandering sal kry nie.|Verander dit in elk geval?"),
                          inLanguage("Payment exported already", "Betaling reeds uitgevoer"), rt::MessageIcon::Question,
                          inLanguage("&Yes|&No", "&Ja|&Nee"), 2)
                  == 1;
}

void AUTOCOSTS()
{
    QStringList messages;
    const MrPayDRecord line = PAYD();
    const std::vector<zrv05::GeneratedCost> costs = zrv05::marketCostsOfLine(messages);
    // The note, market and account messages are the same English text in both languages.
    for (const QString &text : messages)
        (void)rt::message(text, QString(), rt::MessageIcon::None);
    // Puts the line back before the write, in case working out the costs or the messages changed
    // PAYD().
    PAYD() = line;
    // The messages waited for the user: the costs are worked out again as the write begins.
    const zrv05::PaymentResult written = zrv05::writeGeneratedCosts(costs, true);
    PAYD() = line;
    if (!written.ok)
        zrv05::reportPaymentFailure(written);
}

void REPOSTPAYMENTS()
{
    if (!ACCESS_MrPayH().useFile())
        return;
    const MrPayHRecord payment = PAYH();
    QStringList missing;
    // Worked out before the transaction begins, which keeps the transaction down to one read and
    // one update.
    const double mass = zrv05::paymentMass(payment.PayAutoNumber, &missing);
    QString failure;
    {
        rt::Transaction transaction;
        if (!transaction.begin(1, {&ACCESS_MrPayH().file()})) {
            zrv05::reportTransactionError(rt::ThreadContext::current().errorText());
            return;
        }
        // The header is read afresh inside the transaction, so only TotalMass changes on file and
        // unsaved edits in PAYH() are not written with it.
        ACCESS_MrPayH().file().clearBuffer();
        PAYH().PayAutoNumber = payment.PayAutoNumber;
        if (ACCESS_MrPayH().tryFetch(PAYH_PAYAUTONUMBERKEY)) {
            PAYH().TotalMass = mass;
            // The commit is tried only after a good update. The error text is kept at once, to be
            // shown after the block.
            if (!ACCESS_MrPayH().tryUpdate() || !transaction.commit())
                failure = rt::ThreadContext::current().errorText();
        } else {
            // With no header read, nothing is written: the mass goes into the caller's record
            // only.
            PAYH() = payment;
            PAYH().TotalMass = mass;
        }
    }
    for (const QString &text : missing)
        (void)rt::message(QStringLiteral("Error Posting to DelnH ...|Error ") + text);
    if (!failure.isEmpty()) {
        // The caller gets its header back with the old mass, since the new one was not stored.
        PAYH() = payment;
        zrv05::reportTransactionError(failure);
    }
}
