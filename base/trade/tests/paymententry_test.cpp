// The rules of a payment's holds, between two holders in one program (two windows): one form at a
// time enters a payment; a rule (the export, a delete) takes only a payment no form holds, and no
// form holds one taken; rules share a payment; a form that finds the payment held is refused at
// once, and of two forms that ask at once one gets it. A delivery note's holds follow the same
// rules apart from a payment's of the same number, and a form refused one says what took it. Every
// range of the lock stands apart from the others. The same rules between two programs are tried in
// the payment station tests.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>


#include "base/trade/paymententry.h"
#include "base/trade/tests/tradefixture.h"
#include "runtime/core/language.h"

namespace {

using zrv01::trade::DirectoryLock;
using zrv01::trade::EntryRefused;
using zrv01::trade::PaymentEntry;
using zrv01::trade::PaymentHold;
using zrv01::trade::PaymentTaking;

class PaymentHolds : public tradetest::TradeTest
{
protected:
    const rt::RecordFile &file() const { return ACCESS_MrPayD().file(); }
};

// What the first holder holds, and what the second one asks for.
enum class Holder { Form, Rule, FormHalfway, RuleHalfway };

TEST_F(PaymentHolds, OneFormAtATimeAndNoRuleTakesWhatAFormHolds)
{
    constexpr qint32 P = 41;
    const struct
    {
        const char *what;
        Holder first;
        qint32 firstPayment;
        Holder second;   // Form or Rule
        bool secondGets;
        EntryRefused refused;   // a form that does not get it
    } cases[] = {
        {"form against form", Holder::Form, P, Holder::Form, false, EntryRefused::Entered},
        {"form against take", Holder::Form, P, Holder::Rule, false, {}},
        {"take against form", Holder::Rule, P, Holder::Form, false, EntryRefused::Taken},
        {"take against take", Holder::Rule, P, Holder::Rule, true, {}},
        {"form, another payment", Holder::Form, P + 1, Holder::Form, true, {}},
        {"take, another payment", Holder::Rule, P + 1, Holder::Form, true, {}},
        // Met at once: the other has held its own byte and not yet looked at this one's.
        {"a form half way against a take", Holder::FormHalfway, P, Holder::Rule, false, {}},
        {"a take half way against a form", Holder::RuleHalfway, P, Holder::Form, false, EntryRefused::Taken},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PaymentEntry form;
        PaymentTaking rule;
        DirectoryLock halfway;
        QString why;
        switch (c.first) {
        case Holder::Form: ASSERT_TRUE(form.hold(file(), c.firstPayment, &why)) << why.toStdString(); break;
        case Holder::Rule: ASSERT_EQ(rule.take(file(), c.firstPayment, nullptr, &why), PaymentHold::Free); break;
        case Holder::FormHalfway:
            ASSERT_TRUE(halfway.open(file(), &why) && halfway.hold(PaymentEntry::byteOf(c.firstPayment), &why));
            break;
        case Holder::RuleHalfway:
            ASSERT_TRUE(halfway.open(file(), &why) && halfway.hold(PaymentTaking::byteOf(c.firstPayment), &why));
            break;
        }
        if (c.second == Holder::Rule) {
            PaymentTaking second;
            EXPECT_EQ(second.take(file(), P, nullptr, &why), c.secondGets ? PaymentHold::Free : PaymentHold::Entered);
            continue;
        }
        PaymentEntry second;
        EntryRefused refused = EntryRefused::Unknown;
        const bool held = second.hold(file(), P, &why, &refused);
        EXPECT_EQ(held, c.secondGets) << why.toStdString();
        if (held)
            continue;
        EXPECT_EQ(refused, c.refused) << why.toStdString();
        EXPECT_EQ(second.payment(), 0);
        // Held before it asked: refused at the first look, not after trying again for a second.
        EXPECT_EQ(second.looks(), 1);
        // What it held while it tried stands in no one's way once it gave up.
        if (c.first == Holder::Form) {
            form.release();
            EXPECT_TRUE(second.hold(file(), P, &why)) << why.toStdString();
        }
    }
}

// A form's own hold stands in the way of no rule it asks for: a delete from its own window.
TEST_F(PaymentHolds, AFormsOwnHoldDoesNotStandInTheWayOfItsOwnRule)
{
    PaymentEntry form;
    QString why;
    ASSERT_TRUE(form.hold(file(), 7, &why)) << why.toStdString();
    PaymentTaking rule;
    EXPECT_EQ(rule.take(file(), 7, &form, &why), PaymentHold::Free);
    EXPECT_EQ(zrv01::trade::paymentBeingEntered(file(), 7, &form), PaymentHold::Free);
    EXPECT_EQ(zrv01::trade::paymentBeingEntered(file(), 7), PaymentHold::Entered);
}

// Two forms (two windows) ask for one payment at the same moment, again and again: each time one
// of them holds it and the other is refused, never both and never neither.
TEST_F(PaymentHolds, OfTwoFormsThatAskAtOnceOneGetsThePayment)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        PaymentEntry first, second;
        std::atomic<int> ready{0};
        bool held[2] = {};
        auto ask = [&](PaymentEntry &form, bool &got) {
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            QString why;
            got = form.hold(file(), 11, &why);
        };
        std::thread a([&] { ask(first, held[0]); });
        std::thread b([&] { ask(second, held[1]); });
        a.join();
        b.join();
        EXPECT_NE(held[0], held[1]);
    }
}

// A delivery note's holds stand apart from a payment's of the same number: a form on note 5 keeps
// another form off note 5 and the note's delete away from it, and leaves payment 5 free.
TEST_F(PaymentHolds, ANotesHoldStandsApartFromAPaymentsOfTheSameNumber)
{
    zrv01::trade::NoteHold noteForm;
    QString why;
    ASSERT_TRUE(noteForm.hold(file(), 5, &why)) << why.toStdString();
    zrv01::trade::NoteHold otherNoteForm;
    EntryRefused refused = EntryRefused::Unknown;
    EXPECT_FALSE(otherNoteForm.hold(file(), 5, &why, &refused));
    EXPECT_EQ(refused, EntryRefused::Entered);
    EXPECT_EQ(why, QStringLiteral("This delivery note is open in a form at another window or station."));
    zrv01::trade::NoteTaking noteDelete;
    EXPECT_EQ(noteDelete.take(file(), 5, nullptr, &why), PaymentHold::Entered);
    EXPECT_EQ(noteDelete.take(file(), 5, &noteForm, &why), PaymentHold::Free);
    EXPECT_EQ(zrv01::trade::heldInForm(file(), 5, nullptr, &why, zrv01::trade::HoldOn::DeliveryNote),
              PaymentHold::Entered);

    EXPECT_EQ(zrv01::trade::paymentBeingEntered(file(), 5), PaymentHold::Free);
    PaymentTaking paymentDelete;
    EXPECT_EQ(paymentDelete.take(file(), 5, nullptr, &why), PaymentHold::Free);
    paymentDelete.release();
    PaymentEntry paymentForm;
    EXPECT_TRUE(paymentForm.hold(file(), 5, &why)) << why.toStdString();
}

// A form refused a note that a rule took says which rule took it, in the user's language.
TEST_F(PaymentHolds, ANoteTakenSaysWhetherItIsBeingDeletedOrClosedOff)
{
    using zrv01::trade::TakenFor;
    const struct
    {
        TakenFor taker;
        int language;
        const char *said;
    } cases[] = {
        {TakenFor::Delete, 1, "This delivery note is being deleted at another window or station. Try again once that "
                              "is done."},
        {TakenFor::CloseOff, 1, "This delivery note is being closed off with the season at another window or station. "
                                "Try again once that is done."},
        {TakenFor::CloseOff, 2, "Hierdie afleweringsbrief word by 'n ander venster of werkstasie saam met die seisoen "
                                "afgesluit. Probeer weer wanneer dit klaar is."},
    };
    const qint16 was = rt::languageNumber();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.said);
        rt::languageNumber() = qint16(c.language);
        zrv01::trade::NoteTaking rule(c.taker);
        QString why;
        ASSERT_EQ(rule.take(file(), 9, nullptr, &why), PaymentHold::Free) << why.toStdString();
        zrv01::trade::NoteHold form;
        EntryRefused refused = EntryRefused::Unknown;
        EXPECT_FALSE(form.hold(file(), 9, &why, &refused));
        EXPECT_EQ(refused, EntryRefused::Taken);
        EXPECT_EQ(why, QString::fromUtf8(c.said));
    }
    rt::languageNumber() = was;
}

// Every range of the directory lock stands apart from every other, so that an export running and
// a note held (or a payment entered) never stand in each other's way whatever their numbers.
TEST_F(PaymentHolds, TheLocksRangesDoNotOverlapAndAnExportAndAHeldNoteLeaveEachOtherAlone)
{
    using zrv01::trade::LockSpans;
    for (const auto &a : LockSpans) {
        for (const auto &b : LockSpans) {
            if (&a != &b) {
                EXPECT_TRUE(a.first + a.size <= b.first || b.first + b.size <= a.first)
                    << int(a.range) << " overlaps " << int(b.range);
            }
        }
    }

    using zrv01::trade::LockRange;
    for (const qint32 n : {0, 5, 123456}) {
        SCOPED_TRACE(n);
        QString why;
        DirectoryLock exportRun;   // an export whose temporary name hashes to n
        ASSERT_TRUE(exportRun.open(file(), &why) && exportRun.hold(zrv01::trade::lockByte(LockRange::ExportRun, quint64(n)), &why))
            << why.toStdString();
        zrv01::trade::NoteHold note;
        EXPECT_TRUE(note.hold(file(), n, &why)) << why.toStdString();
        DirectoryLock journal;   // the export's recovery asks whether that run still goes
        ASSERT_TRUE(journal.open(file(), &why));
        exportRun.close();
        EXPECT_EQ(journal.heldElsewhere(zrv01::trade::lockByte(LockRange::ExportRun, quint64(n)), &why),
                  DirectoryLock::Held::No);
    }
}

} // namespace
