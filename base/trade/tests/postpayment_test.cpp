// Posting payment lines to their delivery notes and reversing them: the note's paid, outstanding
// and complete values, export notes, a missing note, and all or nothing with the line's own write.
#include "base/dictionary/tests/messageboxes.h"
#include "base/trade/postpayment.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/transaction.h"
#include "tradefixture.h"
#include "runtime/testsupport/packed.h"

using dicttest::MessageBoxes;

using dicttest::setText;

namespace {

class PostPayment : public tradetest::TradeTest
{
protected:
    // A payment line in the MrPayD buffer, not yet stored.
    static void primeLine(const char *note, double amount, double quantity = 0)
    {
        ACCESS_MrPayD().primeRecord();
        PAYD().PayAutoNumber = 1;
        setText(PAYD().DnNumber, note);
        PAYD().AmountPaid = amount;
        PAYD().QtyPaid = quantity;
    }
    // The stored payment lines of payment 1.
    static int storedLines()
    {
        rt::RecordFile &lines = ACCESS_MrPayD().file();
        lines.set(-1);
        int n = 0;
        while (lines.next())
            ++n;
        return n;
    }
    // Reads the first stored line back into the buffer, as a form that edits it has it.
    static void readLine()
    {
        ACCESS_MrPayD().file().set(-1);
        ASSERT_TRUE(ACCESS_MrPayD().next());
    }
    // Units of the note: all of them sold.
    static void allSold(const char *number, double units)
    {
        storedNote(number);
        DELNH().UnitsLoaded = units;
        DELNH().UnitsSold = units;
        ASSERT_TRUE(ACCESS_MrDelNH().update());
    }
};

TEST_F(PostPayment, ANewLinePostsByVariantBAndAChangePostsTheDifference)
{
    addNote("DN1", 100, 10);
    allSold("DN1", 50);
    primeLine("DN1", 90);
    ASSERT_EQ(POSTPAYMENT({}), PaymentPosting::Posted);
    MrDelNHRecord note = storedNote("DN1");
    EXPECT_EQ(rt::test::packed(note.TotalPaid), 90);
    EXPECT_EQ(outstanding(note), money("10.00"));
    EXPECT_EQ(rt::test::packed(note.Complete), 0);
    EXPECT_EQ(storedLines(), 1);

    readLine();
    PAYD().AmountPaid = 100;
    ASSERT_EQ(POSTPAYMENT({true, QStringLiteral("DN1"), 90}), PaymentPosting::Posted);
    note = storedNote("DN1");
    EXPECT_EQ(rt::test::packed(note.TotalPaid), 100);
    EXPECT_EQ(outstanding(note), money("0.00"));
    EXPECT_EQ(rt::test::packed(note.Complete), 1);
    EXPECT_EQ(storedLines(), 1);
    readLine();
    EXPECT_EQ(rt::test::packed(PAYD().AmountPaid), 100);
}

TEST_F(PostPayment, ALineMovedToAnotherNoteLeavesItsOldNote)
{
    addNote("DN1", 100, 0);
    addNote("DN2", 200, 0);
    primeLine("DN1", 60);
    ASSERT_EQ(POSTPAYMENT({}), PaymentPosting::Posted);
    readLine();
    setText(PAYD().DnNumber, "DN2");
    PAYD().AmountPaid = 70;
    ASSERT_EQ(POSTPAYMENT({true, QStringLiteral("DN1"), 60}), PaymentPosting::Posted);
    EXPECT_EQ(rt::test::packed(storedNote("DN1").TotalPaid), 0);
    EXPECT_EQ(outstanding(storedNote("DN1")), money("100.00"));
    EXPECT_EQ(rt::test::packed(storedNote("DN2").TotalPaid), 70);
    EXPECT_EQ(outstanding(storedNote("DN2")), money("130.00"));
}

TEST_F(PostPayment, AMissingNoteWritesNothingAndSaysSo)
{
    primeLine("DN9", 90);
    MessageBoxes boxes;
    EXPECT_EQ(POSTPAYMENT({}), PaymentPosting::NoteMissing);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("Cannot find Delivery Note # DN9\nError ")))
        << boxes.shown()[0].text.toStdString();
    EXPECT_EQ(storedLines(), 0);
}

TEST_F(PostPayment, AnExportNoteIsRepostedAndTheLineMarkedWithItsUnitPrice)
{
    const quint32 header = addNote("EX1", 0, 0);
    DELNH().IsExport = 1;
    ASSERT_TRUE(ACCESS_MrDelNH().update());
    ACCESS_MrDelND().primeRecord();
    DELND().HAutoNumber = header;
    setText(DELND().DNNumber, "EX1");
    DELND().QtyLoaded = 40;
    ASSERT_TRUE(ACCESS_MrDelND().insert());
    ACCESS_MrSAdv().primeRecord();
    setText(SADV().DNNumber, "EX1");
    SADV().ItemAutoNumber = DELND().ItemAutoNumber;
    SADV().QtySold = 40;
    SADV().SalesIncome = 800;
    SADV().Deductions = 50;
    ASSERT_TRUE(ACCESS_MrSAdv().insert());

    primeLine("EX1", 750, 40);
    PAYD().IsExport = 0;   // whatever the form showed
    ASSERT_EQ(POSTPAYMENT({}), PaymentPosting::Posted);
    readLine();
    EXPECT_EQ(rt::test::packed(PAYD().IsExport), 1);
    EXPECT_DOUBLE_EQ(rt::test::packed(PAYD().UnitPrice), 750.0 / 40);
    const MrDelNHRecord note = storedNote("EX1");
    EXPECT_EQ(rt::test::packed(note.TotalSales), 800);   // re-posted from its advice
    EXPECT_EQ(rt::test::packed(note.TotalPaid), 750);
    EXPECT_EQ(outstanding(note), money("0.00"));   // variant (A) of the re-posting
    EXPECT_EQ(rt::test::packed(note.Complete), 0);   // from the posting, before the re-posting knew the units

    // Reversal: the advice keeps its income (posting never added to it); the note is re-posted.
    readLine();
    ASSERT_EQ(REVERSEPAYMENT(), PaymentPosting::Posted);
    EXPECT_EQ(storedLines(), 0);
    ACCESS_MrSAdv().file().set(-1);
    ASSERT_TRUE(ACCESS_MrSAdv().next());
    EXPECT_EQ(rt::test::packed(SADV().SalesIncome), 800);
    const MrDelNHRecord reversed = storedNote("EX1");
    EXPECT_EQ(rt::test::packed(reversed.TotalPaid), 0);
    EXPECT_EQ(outstanding(reversed), money("750.00"));
}

TEST_F(PostPayment, ReversingTheOnlyLineOfACompleteNoteOpensItAgain)
{
    addNote("DN1", 100, 10);
    allSold("DN1", 50);
    primeLine("DN1", 100);
    ASSERT_EQ(POSTPAYMENT({}), PaymentPosting::Posted);
    ASSERT_EQ(rt::test::packed(storedNote("DN1").Complete), 1);
    readLine();
    ASSERT_EQ(REVERSEPAYMENT(), PaymentPosting::Posted);
    const MrDelNHRecord note = storedNote("DN1");
    EXPECT_EQ(rt::test::packed(note.TotalPaid), 0);
    EXPECT_EQ(outstanding(note), money("90.00"));   // variant (A)
    EXPECT_EQ(rt::test::packed(note.Complete), 0);
    EXPECT_EQ(storedLines(), 0);
}

TEST_F(PostPayment, ReversingALineWhoseNoteIsGoneStillDeletesTheLine)
{
    addNote("DN1", 100, 0);
    primeLine("DN1", 40);
    ASSERT_EQ(POSTPAYMENT({}), PaymentPosting::Posted);
    storedNote("DN1");
    ASSERT_TRUE(ACCESS_MrDelNH().deleteRecord());
    readLine();
    EXPECT_EQ(REVERSEPAYMENT(), PaymentPosting::NoteMissing);
    EXPECT_EQ(storedLines(), 0);
}

TEST_F(PostPayment, ALineThatCannotBeWrittenLeavesTheNoteAsItWas)
{
    addNote("DN1", 100, 0);
    primeLine("DN1", 40);
    ASSERT_EQ(POSTPAYMENT({}), PaymentPosting::Posted);
    readLine();
    {
        // Another station changes the line after this thread read it.
        dicttest::ProcedureThread station(2);
        ASSERT_TRUE(ACCESS_MrPayD().open());
        ACCESS_MrPayD().file().set(-1);
        ASSERT_TRUE(ACCESS_MrPayD().next());
        PAYD().QtyPaid = 3;
        ASSERT_TRUE(ACCESS_MrPayD().update());
        ACCESS_MrPayD().close();
    }
    PAYD().AmountPaid = 90;
    MessageBoxes boxes;
    EXPECT_EQ(POSTPAYMENT({true, QStringLiteral("DN1"), 40}), PaymentPosting::Failed);
    ASSERT_EQ(boxes.shown().size(), 1u);
    // Refused for another station's change: the case's words whole, as a warning.
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Warning!"));
    EXPECT_FALSE(boxes.shown()[0].text.contains(QStringLiteral("Transaction Error"))) << boxes.shown()[0].text.toStdString();
    EXPECT_EQ(rt::test::packed(PAYD().AmountPaid), 90);   // the form still shows what the user typed
    EXPECT_EQ(rt::test::packed(storedNote("DN1").TotalPaid), 40);
    EXPECT_EQ(outstanding(storedNote("DN1")), money("60.00"));
}

TEST_F(PostPayment, InsideTheCallersTransactionNothingIsShownAndTheCallerDecides)
{
    addNote("DN1", 100, 0);
    primeLine("DN1", 40);
    ASSERT_EQ(POSTPAYMENT({}), PaymentPosting::Posted);
    {
        rt::Transaction transaction;
        ASSERT_TRUE(transaction.begin(1, {&ACCESS_MrDelNH().file(), &ACCESS_MrPayD().file()}));
        readLine();
        EXPECT_EQ(REVERSEPAYMENT(), PaymentPosting::Posted);
        // the caller gives up: rolled back with its transaction
    }
    EXPECT_EQ(storedLines(), 1);
    EXPECT_EQ(rt::test::packed(storedNote("DN1").TotalPaid), 40);
}

} // namespace
