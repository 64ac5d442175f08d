// A delivery note's outstanding amount in its two variants, its completion, and the picture rule
// for quantities.
#include "base/trade/outstanding.h"
#include "base/trade/quantitypicture.h"
#include "tradefixture.h"

namespace {

// Checks the outstanding amount, the completion flag and the quantity pictures. The note tests
// store nothing: they clear the DELNH() buffer, fill in its sums, let CALCOUTSTANDING and
// CALCCOMPLETE work on it and read the result from the same buffer. Clearing first matters,
// because a field left from the case before would enter the next sum.
class Outstanding : public tradetest::TradeTest
{
};

TEST_F(Outstanding, VariantsDifferOnlyWhileWhatIsOwedIsWithinTheDeductions)
{
    // With sales less paid as what is owed, variant A takes the deductions off anything owed above
    // 0: 100 - 95 = 5, less 10, gives -5.00. Variant B does so only when more than the deductions
    // is owed, so it keeps 5.00. At 0 or below both leave the deductions out: 100 - 120 gives
    // -20.00, not -30.00.
    const struct
    {
        const char *name;
        double sales, deductions, paid;
        const char *a;
        const char *b;
    } cases[] = {
        {"paid all but the deductions", 100, 10, 90, "0.00", "10.00"},
        {"nothing paid", 100, 10, 0, "90.00", "90.00"},
        {"owed within the deductions", 100, 10, 95, "-5.00", "5.00"},
        {"paid in full", 100, 10, 100, "0.00", "0.00"},
        {"overpaid", 100, 10, 120, "-20.00", "-20.00"},
        {"owed equals the deductions", 100, 10, 90, "0.00", "10.00"},
        {"sums compared at cents", 1000.10 + 0.20, 0, 1000.30, "0.00", "0.00"},
        {"nothing sold", 0, 0, 300, "-300.00", "-300.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zrv01::trade::outstandingAmount(c.sales, c.paid, c.deductions, OutstandingVariant::A), money(c.a));
        EXPECT_EQ(zrv01::trade::outstandingAmount(c.sales, c.paid, c.deductions, OutstandingVariant::B), money(c.b));

        ACCESS_MrDelNH().file().clearBuffer();
        DELNH().TotalSales = c.sales;
        DELNH().ProvDeductions = c.deductions;
        DELNH().TotalPaid = c.paid;
        ASSERT_TRUE(CALCOUTSTANDING(OutstandingVariant::B));
        EXPECT_EQ(outstanding(DELNH()), money(c.b));
    }
}

TEST_F(Outstanding, AnAmountTooLargeForTheFieldIsRefusedAndTheFieldKept)
{
    ACCESS_MrDelNH().file().clearBuffer();
    DELNH().TotalSales = 12.5;
    // Puts a known 12.50 in the field, so that the refused call below can be seen to leave it
    // alone.
    ASSERT_TRUE(CALCOUTSTANDING(OutstandingVariant::A));
    DELNH().TotalSales = 1e15;   // 16 digits before the point; the field holds 11
    EXPECT_FALSE(CALCOUTSTANDING(OutstandingVariant::A));
    EXPECT_EQ(outstanding(DELNH()), money("12.50"));
}

TEST_F(Outstanding, CompleteNeedsSalesNothingOutstandingAndEveryUnitAccountedFor)
{
    // Units balance when loaded equals destroyed plus sold, as 10 = 2 + 8. The last case needs a
    // tolerant comparison: as doubles, 0.2 + 10.1 falls just short of 10.3.
    const struct
    {
        const char *name;
        double sales, paid, loaded, destroyed, sold;
        quint8 complete;
    } cases[] = {
        {"settled", 100, 100, 10, 2, 8, 1},
        {"units left", 100, 100, 10, 0, 8, 0},
        {"something outstanding", 100, 90, 10, 2, 8, 0},
        {"no sales, whatever is paid", 0, 0, 10, 2, 8, 0},
        {"fractions that add up", 100, 100, 10.3, 0.2, 10.1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ACCESS_MrDelNH().file().clearBuffer();
        DELNH().TotalSales = c.sales;
        DELNH().TotalPaid = c.paid;
        DELNH().UnitsLoaded = c.loaded;
        DELNH().UnitsDestroyed = c.destroyed;
        DELNH().UnitsSold = c.sold;
        // Starts as the opposite of the expected flag, so a call that sets nothing fails the case.
        DELNH().Complete = 1 - c.complete;
        ASSERT_TRUE(CALCOUTSTANDING(OutstandingVariant::B));
        CALCCOMPLETE();
        EXPECT_EQ(DELNH().Complete, c.complete);
    }
}

TEST(QuantityPicture, ThreeDecimalsOnlyForAFraction)
{
    EXPECT_EQ(zrv01::trade::quantityPicture(12, 13), QStringLiteral("@n13"));
    EXPECT_EQ(zrv01::trade::quantityPicture(12.5, 13), QStringLiteral("@n13.3"));
    // The sign does not hide the fraction: -0.25 gets its three decimals like a positive value.
    EXPECT_EQ(zrv01::trade::quantityPicture(-0.25, 10, true), QStringLiteral("@n10.3b"));
    EXPECT_EQ(zrv01::trade::quantityText(12, 13).trimmed(), QStringLiteral("12"));
    EXPECT_EQ(zrv01::trade::quantityText(12.5, 13).trimmed(), QStringLiteral("12.500"));
    EXPECT_EQ(zrv01::trade::quantityText(0, 13, true).trimmed(), QString());
    // A large farm's year shows whole in a column of 13, as every figure on a window does.
    EXPECT_EQ(zrv01::trade::quantityText(10000000.5, 13).trimmed(), QStringLiteral("10,000,000.500"));
    // This text has 15 characters, more than the 13 asked for, and must still not be cut or
    // replaced by a filler.
    EXPECT_EQ(zrv01::trade::quantityText(-10000000.5, 13).trimmed(), QStringLiteral("-10,000,000.500"));
}

} // namespace
