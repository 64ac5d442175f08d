// Taking and giving back delivery-note numbers. The settings record is read inside the write
// transaction (BEGIN IMMEDIATE), so the read, the check and the write of the counter are one step
// for every station; the messages wait until the transaction has ended.
#include "base/trade/deliverynumber.h"

#include <cstring>

#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/systemfiles.h"
#include "base/dictionary/tradefiles.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/language.h"
#include "runtime/core/decimal.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"

namespace {

// Hands out delivery-note numbers from a counter in the settings record and can put the latest one
// back. NEXTDELIVERYNUMBER prepares the note buffer, lets takeDeliveryNumber do the locked work,
// and turns the outcome into a filled number field or a message. The MrSpec buffer behind RSPEC()
// is the shared state: readSettings fills it, and the update writes the raised counter from it.
// The counter returned by taking a number is the value to pass to GIVEBACKDELIVERYNUMBER.
constexpr int LockSeconds = 1;

// The first settings record into the MrSpec buffer, added with its defaults when there is none.
bool readSettings()
{
    rt::RecordFile &specs = ACCESS_MrSpec().file();
    specs.set(-1);
    if (specs.next())
        return true;
    // NoRecord alone means that the file is empty. After another error a settings record may well
    // exist, and adding one would leave two.
    if (specs.errorCode() != rt::fileerror::NoRecord)
        return false;
    specs.clearBuffer();
    MrSpecRecord &spec = RSPEC();
    (void)rt::Decimal::fromScaled(5, 2).toPackedBcd(spec.PriceEvalUnits, sizeof spec.PriceEvalUnits, 2);
    spec.PointsPerPrice = 1;
    spec.TargetEvalUnits = 100;
    spec.PointsPerTarget = 1;
    spec.DeliveryNumber = 1;
    // The insert runs inside the caller's transaction, so it becomes lasting only with the
    // caller's commit.
    return ACCESS_MrSpec().tryInsert();
}

// Fills the fixed field with blanks first, as it has no terminating zero: "DN42" is stored as four
// characters and six blanks. Text beyond the field's size is cut.
void setNumber(char (&field)[10], const QString &number)
{
    std::memset(field, ' ', sizeof field);
    const QByteArray bytes = number.toLatin1();
    std::memcpy(field, bytes.constData(), size_t(std::min<qsizetype>(bytes.size(), sizeof field)));
}

} // namespace

namespace zrv01::trade {

// The length is tested after the counter is joined on, so a growing counter can outgrow a prefix
// that used to fit: an eight-character prefix takes 99 but not 100.
QString deliveryNumberText(const QString &prefix, quint32 counter)
{
    QString text = prefix;
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    text += QString::number(counter);
    return text.size() <= DeliveryNumberWidth ? text : QString();
}

TakenNumber takeDeliveryNumber()
{
    TakenNumber taken;
    if (ACCESS_MrSpec().useFile()) {
        rt::Transaction transaction;
        if (transaction.begin(LockSeconds, {&ACCESS_MrSpec().file()}) && readSettings()) {
            MrSpecRecord &spec = RSPEC();
            const QString prefix = QString::fromLatin1(spec.Prefix, sizeof spec.Prefix);
            const QString number = deliveryNumberText(prefix, spec.DeliveryNumber);
            if (number.isEmpty()) {
                // Nothing changed: a record added just now starts at 1, which always fits.
                taken.outcome = TakenNumber::Outcome::TooLong;
                taken.number = prefix.trimmed() + QString::number(spec.DeliveryNumber);
                transaction.rollback();
                return taken;
            }
            // The text was made from the old value, so the note gets 57 while the record, and
            // taken.counter, hold 58.
            ++spec.DeliveryNumber;
            // The outcome becomes Taken only after the commit has succeeded; a number must not
            // reach a note while its counter could still be undone.
            if (ACCESS_MrSpec().tryUpdate() && transaction.commit()) {
                taken.outcome = TakenNumber::Outcome::Taken;
                taken.number = number;
                taken.counter = spec.DeliveryNumber;
                return taken;
            }
        }
    }
    // A file that does not open, a lock not obtained, and a failed read, update or commit all end
    // here, with outcome still at its default, Failed.
    taken.reason = rt::ThreadContext::current().errorText();
    return taken;
}

} // namespace zrv01::trade

std::optional<quint32> NEXTDELIVERYNUMBER()
{
    MrDelNHRecord &note = DELNH();
    // Blanked before the attempt, so a failure does not leave the number of an earlier note in the
    // buffer.
    std::memset(note.DNNumber, ' ', sizeof note.DNNumber);
    note.DNDate = rt::today();
    note.TranCode = 0;

    const zrv01::trade::TakenNumber taken = zrv01::trade::takeDeliveryNumber();
    switch (taken.outcome) {
    case zrv01::trade::TakenNumber::Outcome::Taken:
        setNumber(note.DNNumber, taken.number);
        return taken.counter;
    case zrv01::trade::TakenNumber::Outcome::TooLong: {
        (void)rt::message(
            rt::inLanguage("The next delivery note number %1 is longer than 10 characters and was not taken.|"
                           "Shorten the prefix or the next number in the program settings, or type a number yourself.",
                           "Die volgende afleweringsbriefnommer %1 is langer as 10 karakters en is nie geneem nie.|"
                           "Verkort die voorvoegsel of die volgende nommer in die programinstellings, of tik self 'n nommer.")
                .arg(taken.number),
            rt::inLanguage("Warning!", "Waarskuwing!"), rt::MessageIcon::Exclamation);
        return std::nullopt;
    }
    case zrv01::trade::TakenNumber::Outcome::Failed:
        zrv01::reportTransactionError(taken.reason);
        return std::nullopt;
    }
    return std::nullopt;
}

// Compares and writes under one lock. With taken 58, a stored 58 goes back to 57; if another
// station has since moved it to 59, nothing is written and the number stays used up.
bool GIVEBACKDELIVERYNUMBER(quint32 taken)
{
    // Zero is refused because taken - 1 would wrap round to the largest unsigned value.
    if (taken == 0 || !ACCESS_MrSpec().useFile())
        return false;
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, {&ACCESS_MrSpec().file()}))
        return false;
    rt::RecordFile &specs = ACCESS_MrSpec().file();
    specs.set(-1);
    // Unlike readSettings, this adds no record when there is none, as there is then no counter to
    // put back.
    if (!specs.next() || RSPEC().DeliveryNumber != taken)
        return false;
    RSPEC().DeliveryNumber = taken - 1;
    return ACCESS_MrSpec().tryUpdate() && transaction.commit();
}
