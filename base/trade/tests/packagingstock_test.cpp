// The packaging stock of delivery lines (one rounding, the same units taken and given back) and
// the moisture conversion of a line's quantity.
#include "base/dictionary/stockfiles.h"
#include "base/trade/packagingstock.h"
#include "runtime/records/references.h"
#include "tradefixture.h"

using dicttest::setText;

namespace {

// Checks how a delivery line moves packaging stock and how its quantity is converted for moisture.
// The stock tests add items and link them to a pack with a number per pack, then call
// movePackagingStock with -1 to take and +1 to give back, and read the stock from file after each
// move. The moisture test needs no files and so does without the fixture.
class PackagingStock : public tradetest::TradeTest
{
protected:
    void SetUp() override
    {
        TradeTest::SetUp();
        ASSERT_TRUE(ACCESS_MrPackItem().open());
        ASSERT_TRUE(ACCESS_MrItem().open());
    }
    // Closes in the reverse order of SetUp, and before the base class ends its own part.
    void TearDown() override
    {
        ACCESS_MrItem().close();
        ACCESS_MrPackItem().close();
        TradeTest::TearDown();
    }
    static qint32 addItem(const char *name, qint32 stock)
    {
        ACCESS_MrItem().primeRecord();
        setText(ITEM().Description, name);
        ITEM().StockOnHand = stock;
        EXPECT_TRUE(ACCESS_MrItem().insert());
        // The caller never sets the item number; it is read from the buffer once the insert has
        // filled it in.
        return ITEM().ItemNumber;
    }
    static void addPackItem(quint32 pack, qint32 item, qint16 quantity)
    {
        ACCESS_MrPackItem().primeRecord();
        PITEM().PackNumber = pack;
        PITEM().ItemNumber = item;
        PITEM().Quantity = quantity;
        // Older data may hold a pack's item that is gone.
        const rt::ReferencesNotChecked unchecked;
        ASSERT_TRUE(ACCESS_MrPackItem().insert());
    }
    // Fetches the item again by its key, so the figure is the stored one and not what addItem or
    // an earlier read left in the buffer.
    static qint32 stockOf(qint32 item)
    {
        ACCESS_MrItem().file().clearBuffer();
        ITEM().ItemNumber = item;
        EXPECT_TRUE(ACCESS_MrItem().fetch(ITEM_ITEMNUMBERKEY));
        return ITEM().StockOnHand;
    }
};

TEST_F(PackagingStock, ALineTakesQuantityTimesItemsPerPackAndGivesTheSameBack)
{
    const quint32 pack = addPack(10);
    const qint32 box = addItem("Box", 100);
    const qint32 liner = addItem("Liner", 100);
    addPackItem(pack, box, 1);
    addPackItem(pack, liner, 2);
    addPackItem(pack, 4711, 3);   // an item that is gone is passed over

    // 10 packs take 10 x 1 boxes and 10 x 2 liners: 100 becomes 90 and 80. The missing item 4711
    // must not make the call fail.
    ASSERT_TRUE(zrv01::trade::movePackagingStock(pack, 10, -1));
    EXPECT_EQ(stockOf(box), 90);
    EXPECT_EQ(stockOf(liner), 80);
    ASSERT_TRUE(zrv01::trade::movePackagingStock(pack, 10, +1));
    EXPECT_EQ(stockOf(box), 100);
    EXPECT_EQ(stockOf(liner), 100);

    // 2.5 packs of 1 item: 3 taken and 3 given back, never 2 one way and 3 the other.
    ASSERT_TRUE(zrv01::trade::movePackagingStock(pack, 2.5, -1));
    // The units moved are rounded, not the resulting stock: 2.5 becomes 3, so 100 goes to 97.
    // Rounding 97.5 instead would leave 98, and the way back might not end at 100.
    EXPECT_EQ(stockOf(box), 97);
    ASSERT_TRUE(zrv01::trade::movePackagingStock(pack, 2.5, +1));
    EXPECT_EQ(stockOf(box), 100);
    EXPECT_TRUE(zrv01::trade::movePackagingStock(0, 10, -1));   // no pack, no stock
    EXPECT_EQ(stockOf(box), 100);
}

TEST(MoistureConversion, OnlyAboveTheStandardMoisture)
{
    // Above the standard, the quantity is scaled by the dry parts: 1000 x 85 / 88 is about
    // 965.909. In the other cases it stays 1000; a standard of 100 would make the divisor 100 -
    // 100 = 0.
    const struct
    {
        const char *name;
        double measured;
        const char *standard;
        double quantity;
        bool converted;
    } cases[] = {
        {"above the standard", 15.0, "12.0", (100 - 15.0) * 1000 / (100 - 12.0), true},
        {"at the standard", 12.0, "12.0", 1000, false},
        {"below the standard", 10.0, "12.0", 1000, false},
        {"no standard", 15.0, "0", 1000, false},
        {"nothing measured", 0, "12.0", 1000, false},
        {"a standard of 100", 150.0, "100.0", 1000, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set to the wrong answer beforehand, so the call has to write the flag in both
        // directions.
        bool converted = !c.converted;
        const double q = zrv01::trade::moistureConverted(1000, c.measured, *rt::Decimal::fromString(QString::fromLatin1(c.standard)),
                                                         &converted);
        EXPECT_NEAR(q, c.quantity, 1e-9);
        EXPECT_EQ(converted, c.converted);
    }
    // A figure written out by hand, which does not lean on the formula in the table; the flag
    // argument may be left out.
    EXPECT_NEAR(zrv01::trade::moistureConverted(1000, 15.0, *rt::Decimal::fromString(u"12.0")), 965.909, 0.001);
}

} // namespace
