// The rules of internal deliveries and stock purchases, and the memorised words' unique key.
#include <gtest/gtest.h>

#include "base/dictionary/tests/dictionarytestsupport.h"
#include "base/dictionary/tradefiles.h"
#include "deliveries/other/otherrules.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace {

using zrv05::StockLevel;

TEST(InternalDeliveries, TheNumberIsINTAndTheAutoNumber)
{
    EXPECT_EQ(zrv05::internalDeliveryNumber(57), QStringLiteral("INT57"));
    EXPECT_EQ(zrv05::internalDeliveryNumber(1234567), QStringLiteral("INT1234567"));
    EXPECT_EQ(zrv05::internalDeliveryNumber(123456789).size(), 10);
}

TEST(InternalDeliveries, PayMassQuantityAndHarvestCostOfALoad)
{
    // 50 delivered in pieces of 20 at 14.0 % on a crop bought at 12.5 %, pack units of 50, 0.30 paid.
    const zrv05::LoadMass m = zrv05::loadMass(50, 14.0, 12.5, 20, 50, 0.30);
    EXPECT_NEAR(m.payMass, 86.0 / 87.5 * 1000, 1e-9);
    EXPECT_NEAR(m.payMass, 982.857142857, 1e-6);
    EXPECT_NEAR(m.quantity, 19.657142857, 1e-6);
    EXPECT_NEAR(m.harvestCost, 294.857142857, 1e-6);
    struct Case { double moisture, standard; int pieceUnit; double expected; };
    const Case cases[] = {
        {12.5, 12.5, 20, 1000},   // at the standard: full mass
        {10.0, 12.5, 20, 1000},   // below it: full mass
        {12.6, 12.5, 20, 87.4 / 87.5 * 1000},
        {14.0, 0, 20, 1000},      // no standard moisture (or no crop)
        {14.0, 12.5, 0, 86.0 / 87.5 * 50},   // no piece-work unit: the quantity is the mass
    };
    for (const Case &c : cases)
        EXPECT_NEAR(zrv05::loadMass(50, c.moisture, c.standard, c.pieceUnit, 50, 0).payMass, c.expected, 1e-9)
            << c.moisture << " " << c.standard << " " << c.pieceUnit;
    EXPECT_EQ(zrv05::loadMass(50, 0, 0, 20, 0, 0.3).quantity, 0);   // a pack without a unit mass
    EXPECT_EQ(zrv05::loadMass(50, 0, 0, 20, 50, 0).harvestCost, 0); // no harvester
}

TEST(StockPurchases, ReceiptsAverageTheStockAndAnUnchangedSaveChangesNothing)
{
    const StockLevel item{20, 2.00};
    const StockLevel received = zrv05::stockReceipt(item, 0, 0, 10, 5.00);
    EXPECT_EQ(received.onHand, 30);
    EXPECT_DOUBLE_EQ(received.averagePrice, 3.00);
    // The same line saved again, unchanged.
    const StockLevel again = zrv05::stockReceipt(received, 10, 5.00, 10, 5.00);
    EXPECT_EQ(again.onHand, 30);
    EXPECT_DOUBLE_EQ(again.averagePrice, 3.00);
    // Changed to 12 at 5.00: the 20 units bought at 2.00 stay as they were.
    const StockLevel changed = zrv05::stockReceipt(received, 10, 5.00, 12, 5.00);
    EXPECT_EQ(changed.onHand, 32);
    EXPECT_DOUBLE_EQ(changed.averagePrice, (12 * 5.00 + 20 * 2.00) / 32);
    // Deleted again: back to 20 at 2.00; a reversal below 0 stops at 0.
    const StockLevel reversed = zrv05::stockReversal(received, 10, 5.00);
    EXPECT_EQ(reversed.onHand, 20);
    EXPECT_DOUBLE_EQ(reversed.averagePrice, 2.00);
    const StockLevel negative = zrv05::stockReversal({10, 1.00}, 5, 9.00);
    EXPECT_EQ(negative.onHand, 5);
    EXPECT_EQ(negative.averagePrice, 0);
    EXPECT_EQ(zrv05::stockReversal({10, 1.00}, 10, 1.00).averagePrice, 0);   // nothing left
}

TEST(StockPurchases, TheVatSplitComesFromTheAmountAsEntered)
{
    const zrv05::PurchaseVat in = zrv05::purchaseVat(115.00, 15, true, 10);
    EXPECT_DOUBLE_EQ(in.vat, 15.00);
    EXPECT_DOUBLE_EQ(in.cost, 100.00);
    EXPECT_DOUBLE_EQ(in.amount, 115.00);
    EXPECT_DOUBLE_EQ(in.unitPrice, 10.00);
    const zrv05::PurchaseVat ex = zrv05::purchaseVat(100.00, 15, false, 0);
    EXPECT_DOUBLE_EQ(ex.vat, 15.00);
    EXPECT_DOUBLE_EQ(ex.amount, 115.00);
    EXPECT_EQ(ex.unitPrice, 0);
}

TEST(MemorisedWords, AWordIsUniqueWhateverItsCase)
{
    dicttest::DataSet dataSet;
    rt::FileManager &memo = ACCESS_MrMemo();
    ASSERT_TRUE(memo.open());
    memo.primeRecord();
    dicttest::setText(MEMO().MemoWord, "Apples");
    ASSERT_TRUE(memo.tryInsert());
    memo.primeRecord();
    dicttest::setText(MEMO().MemoWord, "APPLES");
    EXPECT_FALSE(memo.tryInsert());
    memo.file().clearBuffer();
    dicttest::setText(MEMO().MemoWord, "apples");
    EXPECT_TRUE(memo.tryFetch(MEMO_MEMOWORDKEY));
    memo.close();
}

} // namespace
