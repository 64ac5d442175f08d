// The market costs of a delivery note: every payment that pays the note adds its cost lines for
// the note once, however many lines it has for it, and what an agent's file kept back beyond
// them; VAT parts only when asked; note numbers compare without letter case, as the payment
// files' keys do.
#include "base/trade/notecosts.h"
#include "runtime/records/references.h"
#include "tradefixture.h"

using dicttest::setText;

namespace {

class NoteCosts : public tradetest::TradeTest
{
protected:
    void SetUp() override
    {
        TradeTest::SetUp();
        ASSERT_TRUE(ACCESS_MrPayC().open());
    }
    void TearDown() override
    {
        ACCESS_MrPayC().close();
        TradeTest::TearDown();
    }
    // A line of the payment form (numbered from 1; link 0 is a line from an agent's file).
    static void addPaymentLine(qint32 payment, const char *note, qint32 link = 1, double amount = 0, double nett = 0)
    {
        ACCESS_MrPayD().primeRecord();
        PAYD().PayAutoNumber = payment;
        setText(PAYD().DnNumber, note);
        PAYD().DetailCostNumber = link;
        PAYD().AmountPaid = amount;
        PAYD().NettAmount = nett;
        // The costs are read by note number alone: no payment header or note is stored.
        const rt::ReferencesNotChecked unchecked;
        ASSERT_TRUE(ACCESS_MrPayD().insert());
    }
    static void addCost(qint32 payment, const char *note, double amount, double vat, qint32 link = 0)
    {
        ACCESS_MrPayC().primeRecord();
        PAYC().PayAutoNumber = payment;
        setText(PAYC().DnNumber, note);
        PAYC().DetailCostNumber = link;
        PAYC().CostAmount = amount;
        PAYC().VatPart = vat;
        const rt::ReferencesNotChecked unchecked;
        ASSERT_TRUE(ACCESS_MrPayC().insert());
    }
    static double costsOf(const char *note, bool withVat)
    {
        char number[10];
        setText(number, note);
        return zrv01::trade::deliveryNoteCosts(number, withVat);
    }
};

TEST_F(NoteCosts, EachPayingPaymentAddsItsCostLinesForTheNoteOnce)
{
    // Payment 1 pays N1 on two lines and N2 on one; payment 2 pays N1 with its line typed "n1";
    // payment 3 pays only N2, so its cost line for N1 is not N1's.
    addPaymentLine(1, "N1", 1);
    addPaymentLine(1, "N1", 2);
    addPaymentLine(2, "n1", 1);
    addPaymentLine(1, "N2", 3);
    addPaymentLine(3, "N2", 1);
    addCost(1, "N1", 30, 4.5);
    addCost(1, "N1", 20, 3);
    addCost(1, "N2", 99, 1);
    addCost(2, "N1", 10, 1.5);
    addCost(3, "N1", 7, 1);
    addCost(3, "N2", 5, 0.5);

    struct Case
    {
        const char *note;
        bool withVat;
        double costs;
    };
    for (const Case &c : {Case{"N1", false, 60}, Case{"N1", true, 69}, Case{"n1", false, 60}, Case{"N2", false, 104},
                          Case{"N2", true, 105.5}, Case{"N3", true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.note << (c.withVat ? " with VAT" : ""));
        EXPECT_DOUBLE_EQ(costsOf(c.note, c.withVat), c.costs);
    }
}

// A payment made from an agent's payment file costs its note what the file kept back: the line of
// 1,000.00 with nett 800.00, a levy of 10.00 (VAT 1.40) and a commission of 50.00 (VAT 7.00) costs
// 1,000.00 - 800.00 = 200.00, with or without VAT, as its form's costs 191.60 and VAT 8.40 make
// it; a form's line of 1,000.00 with a cost of 50.00 (VAT 7.00) costs 50.00, or 57.00 with VAT.
TEST_F(NoteCosts, APaymentCostsItsNoteWhatItsFormDeducts)
{
    addPaymentLine(1, "F1", 0, 1000, 800);
    addCost(1, "F1", 10, 1.40);
    addCost(1, "F1", 50, 7.00);
    addPaymentLine(2, "P1", 1, 1000, 943);
    addCost(2, "P1", 50, 7.00, 1);
    // Both on one note, and two lines of the file's payment on another: 2 x 200.00.
    addPaymentLine(3, "B1", 0, 1000, 800);
    addCost(3, "B1", 60, 8.40);
    addPaymentLine(4, "B1", 1, 1000, 943);
    addCost(4, "B1", 50, 7.00, 1);
    addPaymentLine(5, "T1", 0, 1000, 800);
    addPaymentLine(5, "T1", 0, 1000, 800);
    struct Case
    {
        const char *note;
        bool withVat;
        double costs;
    };
    for (const Case &c : {Case{"F1", false, 200}, Case{"F1", true, 200}, Case{"P1", false, 50}, Case{"P1", true, 57},
                          Case{"B1", false, 250}, Case{"B1", true, 257}, Case{"T1", false, 400}}) {
        SCOPED_TRACE(testing::Message() << c.note << (c.withVat ? " with VAT" : ""));
        EXPECT_DOUBLE_EQ(costsOf(c.note, c.withVat), c.costs);
    }
}

TEST_F(NoteCosts, TheCallersPaymentBuffersAreKept)
{
    addPaymentLine(4, "N1");
    addCost(4, "N1", 12, 0);
    PAYD().PayAutoNumber = 77;
    PAYC().PayAutoNumber = 78;
    EXPECT_DOUBLE_EQ(costsOf("N1", false), 12);
    const qint32 line = PAYD().PayAutoNumber, cost = PAYC().PayAutoNumber;
    EXPECT_EQ(line, 77);
    EXPECT_EQ(cost, 78);
}

} // namespace
