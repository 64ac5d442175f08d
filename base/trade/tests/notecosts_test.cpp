// The market costs of a delivery note: every payment that pays the note adds its cost lines for
// the note once, however many lines it has for it; VAT parts only when asked; note numbers
// compare without letter case, as the payment files' keys do.
#include "base/trade/notecosts.h"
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
    static void addPaymentLine(qint32 payment, const char *note)
    {
        ACCESS_MrPayD().primeRecord();
        PAYD().PayAutoNumber = payment;
        setText(PAYD().DnNumber, note);
        ASSERT_TRUE(ACCESS_MrPayD().insert());
    }
    static void addCost(qint32 payment, const char *note, double amount, double vat)
    {
        ACCESS_MrPayC().primeRecord();
        PAYC().PayAutoNumber = payment;
        setText(PAYC().DnNumber, note);
        PAYC().CostAmount = amount;
        PAYC().VatPart = vat;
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
    addPaymentLine(1, "N1");
    addPaymentLine(1, "N1");
    addPaymentLine(2, "n1");
    addPaymentLine(1, "N2");
    addPaymentLine(3, "N2");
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
