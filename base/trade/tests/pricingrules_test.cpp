// The pricing rules: the VAT part of an amount, a sales advice's VAT, the transport tariff of a
// delivery line and the market deductions of a sale.
#include <cmath>
#include <map>
#include <vector>

#include <QString>

#include "base/dictionary/repostonesalesadvice.h"
#include "base/dictionary/tests/messageboxes.h"
#include "base/trade/pricingrules.h"
#include "runtime/core/decimal.h"
#include "tradefixture.h"
#include "runtime/testsupport/packed.h"

using dicttest::MessageBoxes;

using dicttest::setText;

namespace {

class PricingRules : public tradetest::TradeTest
{
};

// A money figure in cents rounds its decimal digits half away from zero: 1.005 (stored as
// 1.00499...) is 1.01, 0.1 + 0.2 is 0.30, 1,381.9375 is 1,381.94, -0.004 is 0 without a sign;
// and every figure rounds as its decimal form does, quickly or not.
TEST(Cents, RoundTheDecimalDigitsHalfAwayFromZero)
{
    using zrv01::trade::cents;
    EXPECT_EQ(cents(1.005), 1.01);
    EXPECT_EQ(cents(-1.005), -1.01);
    EXPECT_EQ(cents(2.675), 2.68);
    EXPECT_EQ(cents(0.1 + 0.2), 0.3);
    EXPECT_EQ(cents(1381.9375), 1381.94);
    EXPECT_EQ(cents(12.5 * 110.555), 1381.94);
    EXPECT_FALSE(std::signbit(cents(-0.004)));
    EXPECT_EQ(cents(1e20), 1e20);
    quint64 seed = 88172645463325252ull;
    for (int i = 0; i < 200000; ++i) {
        seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
        // Thousandths, ten-thousandths and any double up to a hundred million, either sign.
        const double v = i % 3 == 0   ? double(qint64(seed % 200000001) - 100000000) / 1000
                         : i % 3 == 1 ? double(qint64(seed % 20000001) - 10000000) / 10000
                                      : (double(seed >> 11) / double(1ull << 53) - 0.5) * 2e8;
        ASSERT_EQ(cents(v), rt::Decimal::fromDouble(v, 2).toDouble()) << v;
    }
}

TEST_F(PricingRules, VatPartByCodeAndStatus)
{
    addVat("S", 15);
    addVat("Z", 0);
    const struct
    {
        const char *name;
        double amount;
        const char *code;
        const char *status;
        double vat;
        double net;
    } cases[] = {
        {"inclusive", 115, "S", "I", 15, 100},
        {"on top", 100, "S", "", 15, 100},
        {"exclusive status E", 100, "S", "E", 15, 100},
        {"lower-case i is not inclusive", 100, "S", "i", 15, 100},
        {"inclusive at rate 0", 115, "Z", "I", 0, 115},
        {"code not in the file", 115, "X", "I", 0, 115},
        {"blank code", 115, "", "I", 0, 115},
        {"code found whatever its case", 100, "s", "", 15, 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const VatPart part = CALCVATPART(c.amount, QString::fromLatin1(c.code), QString::fromLatin1(c.status));
        EXPECT_NEAR(part.vat, c.vat, 1e-9);
        EXPECT_NEAR(part.amount, c.net, 1e-9);
    }
}

TEST_F(PricingRules, SalesAdviceVatIsTheIncomeAtTheRateInCents)
{
    addVat("S", 15);
    const struct
    {
        const char *code;
        double income;
        const char *vat;
    } cases[] = {
        {"S", 1000, "150.00"},
        {"S", 0.1, "0.02"},   // 0.015 rounds half away from zero
        {"", 1000, "0.00"},
        {"X", 1000, "0.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        ACCESS_MrSAdv().file().clearBuffer();
        setText(SADV().VatCode, c.code);
        SADV().SalesIncome = c.income;
        SALESADVICEVAT();
        EXPECT_EQ(rt::Decimal::fromPackedBcd(SADV().VatAmount, 5, 2), money(c.vat));
        EXPECT_EQ(rt::test::packed(SADV().SalesIncome), c.income);   // never reduced
    }
}

// A note of `market` carried by `transporter` on `date` with a line of 10 units of crop 1.
void deliver(quint32 transporter, qint32 market, int date, quint32 pack)
{
    ACCESS_MrDelNH().file().clearBuffer();
    DELNH().TransportNumber = transporter;
    DELNH().MarketNumber = market;
    DELNH().DNDate = date;
    ACCESS_MrDelND().file().clearBuffer();
    DELND().CropNumber = 1;
    DELND().PackNumber = pack;
    DELND().QtyLoaded = 10;
}

TEST_F(PricingRules, TariffValidOnTheNoteDateWithBothEndsIncluded)
{
    addVat("S", 15);
    addTariff(7, 3, 1, 2, 100, 200, "2.00", "S", "");
    const struct
    {
        int date;
        double costs;
        double vat;
    } cases[] = {{100, 20, 3}, {200, 20, 3}, {150, 20, 3}, {99, 0, 0}, {201, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date);
        deliver(7, 3, c.date, 2);
        TRANSPORTTARIFF();
        EXPECT_NEAR(rt::test::packed(DELND().TransportCosts), c.costs, 1e-9);
        EXPECT_NEAR(rt::test::packed(DELND().TransportVAT), c.vat, 1e-9);
        EXPECT_EQ(dicttest::text(DELND().VatCode), c.costs != 0 ? QStringLiteral("S") : QString());
    }
}

TEST_F(PricingRules, TheLastTariffHoldingTheDateWinsAndInclusiveCostLosesItsVat)
{
    addVat("S", 15);
    addVat("Z", 0);
    addTariff(7, 3, 1, 2, 100, 300, "1.00", "Z", "");
    addTariff(7, 3, 1, 2, 150, 250, "11.50", "S", "I");
    addTariff(7, 3, 1, 2, 400, 500, "9.00", "Z", "");   // another season
    deliver(7, 3, 200, 2);
    TRANSPORTTARIFF();
    EXPECT_NEAR(rt::test::packed(DELND().TransportCosts), 100, 1e-9);   // 115.00 with its 15.00 VAT taken off
    EXPECT_NEAR(rt::test::packed(DELND().TransportVAT), 15, 1e-9);
    EXPECT_EQ(dicttest::text(DELND().VatCode), QStringLiteral("S"));
}

TEST_F(PricingRules, TariffsOfAnotherCropPackOrMarketAreNeverUsed)
{
    addTariff(7, 3, 2, 2, 0, 1000, "5.00");   // another crop
    addTariff(7, 3, 1, 9, 0, 1000, "5.00");   // another pack
    addTariff(7, 4, 1, 2, 0, 1000, "5.00");   // another market
    addTariff(8, 3, 1, 2, 0, 1000, "5.00");   // another transporter
    deliver(7, 3, 500, 2);
    DELND().TransportCosts = 12;   // what the line had before
    TRANSPORTTARIFF();
    EXPECT_EQ(rt::test::packed(DELND().TransportCosts), 12);   // no tariff for the date: kept
}

TEST_F(PricingRules, NoMarketOrTransporterClearsTransportAndNoPackLeavesIt)
{
    addTariff(7, 3, 1, 2, 0, 1000, "5.00");
    const struct
    {
        const char *name;
        quint32 transporter;
        qint32 market;
        quint32 pack;
        double costs;
    } cases[] = {{"no market", 7, 0, 2, 0}, {"no transporter", 0, 3, 2, 0}, {"no pack", 0, 0, 0, 12}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        deliver(c.transporter, c.market, 500, c.pack);
        setText(DELND().VatCode, "S");
        DELND().TransportCosts = 12;
        DELND().TransportVAT = 1.8;
        TRANSPORTTARIFF();
        EXPECT_EQ(rt::test::packed(DELND().TransportCosts), rt::test::packed(c.costs));
        EXPECT_EQ(rt::test::packed(DELND().TransportVAT), c.costs != 0 ? 1.8 : 0);
        EXPECT_EQ(dicttest::text(DELND().VatCode), c.costs != 0 ? QStringLiteral("S") : QString());
    }
}

// A sale on a line of `crop` in `pack` of a note to market 3.
double deductionsOf(double income, double quantity, quint32 crop = 1, quint32 pack = 0)
{
    ACCESS_MrDelNH().file().clearBuffer();
    DELNH().MarketNumber = 3;
    ACCESS_MrDelND().file().clearBuffer();
    DELND().CropNumber = crop;
    DELND().PackNumber = pack;
    return CALCMARKETDEDUCTIONS(income, quantity);
}

TEST_F(PricingRules, PercentageRowsOfDeductTypeTwoApplyToTheRunningNett)
{
    const qint32 fixed = addAccount("FIX", 1);
    const qint32 percent = addAccount("PCT", 2);
    addDeduction(3, 1, 1, fixed, "10");
    addDeduction(3, 1, 2, percent, "5", 2);
    addDeduction(3, 2, 1, percent, "50", 2);   // another crop of the market
    addDeduction(4, 1, 1, fixed, "99");        // another market
    EXPECT_NEAR(deductionsOf(1000, 100), 59.5, 1e-9);

    ACCESS_MrMDed().file().clearBuffer();
    MDED().MarketNumber = 3;
    MDED().CropNumber = 1;
    MDED().SequenceNumber = 2;
    ASSERT_TRUE(ACCESS_MrMDed().fetch(MDED_MARKETCROPSEQKEY));
    MDED().DeductType = 1;
    ASSERT_TRUE(ACCESS_MrMDed().update());
    EXPECT_NEAR(deductionsOf(1000, 100), 60, 1e-9);
}

// Market 3 deducts from crop 1: 10.00 fixed, then 5 % of the running nett; from crop 2 (its rows
// added out of sequence) 20.00 fixed, then 10 % of the running nett; from crop 3: 0.25 a unit.
// Markets 2 and 4 deduct from the same crops too. A sale of 100 units for 1,000.00 of:
//   crop 1: 10.00 + 5 % of 990.00 = 10.00 + 49.50 = 59.50
//   crop 2: 20.00 + 10 % of 980.00 = 20.00 + 98.00 = 118.00 (in added order it would be 120.00)
//   crop 3: 100 x 0.25 = 25.00
//   crop 4: no rows, nothing
// and one of 10 units for 250.50 of crop 2: 20.00 + 10 % of 230.50 = 43.05. The rows read once
// for a market and crop price each sale as reading them for it does.
TEST_F(PricingRules, ACropsDeductionsAreItsOwnRowsInSequenceWhateverLiesAroundThem)
{
    const qint32 fixed = addAccount("FIX", 1);
    const qint32 percent = addAccount("PCT", 2);
    const qint32 perUnit = addAccount("UNI", 3);
    for (const qint32 market : {2, 4})
        for (const quint32 crop : {1u, 2u, 3u, 4u})
            addDeduction(market, crop, 1, fixed, "99");
    addDeduction(3, 1, 1, fixed, "10");
    addDeduction(3, 1, 2, percent, "5", 2);
    addDeduction(3, 2, 2, percent, "10", 2);
    addDeduction(3, 2, 1, fixed, "20");
    addDeduction(3, 3, 1, perUnit, "0.25");
    const struct
    {
        quint32 crop;
        double income, quantity;
        const char *expected;
    } cases[] = {
        {1, 1000, 100, "59.50"}, {2, 1000, 100, "118.00"}, {3, 1000, 100, "25.00"}, {4, 1000, 100, "0.00"}, {2, 250.50, 10, "43.05"},
    };
    std::map<quint32, std::vector<zrv01::trade::DeductionRule>> rules;
    for (const quint32 crop : {1u, 2u, 3u, 4u})
        rules[crop] = zrv01::trade::marketDeductionRules(3, crop);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "crop " << c.crop << ", income " << c.income);
        const rt::Decimal expected = money(c.expected);
        EXPECT_EQ(rt::Decimal::fromDouble(deductionsOf(c.income, c.quantity, c.crop), 6), expected);
        const zrv01::trade::Deductions read = zrv01::trade::marketDeductions(rules[c.crop], c.income, c.quantity, 0);
        EXPECT_EQ(rt::Decimal::fromDouble(read.amount, 6), expected);
        EXPECT_EQ(read.missingAccounts + read.missingPacks, 0);
    }
}

TEST_F(PricingRules, DeductionsPerUnitAndPerMassUnit)
{
    const qint32 perUnit = addAccount("UNI", 3);
    const qint32 perMass = addAccount("KG", 4);
    const qint32 income = addAccount("INC", 5);
    const quint32 pack = addPack(12.5);
    addDeduction(3, 1, 1, perUnit, "0.50");
    addDeduction(3, 1, 2, perMass, "0.02");
    addDeduction(3, 1, 3, income, "1000");   // an income account deducts nothing
    EXPECT_NEAR(deductionsOf(1000, 100, 1, pack), 50 + 100 * 12.5 * 0.02, 1e-9);
    EXPECT_NEAR(deductionsOf(1000, 100, 1, 999), 50, 1e-9);   // no such pack: the mass row deducts nothing
}

// Three advices on a market taking 5 % commission and 0.05 a kg: each advice's deductions are in
// cents as it shows them, and the note's provisional deductions and outstanding amount are worked
// from those, so the advices and the note agree to the cent.
TEST_F(PricingRules, AnAdvicesDeductionsAreInCentsAndTheNoteSumsThem)
{
    addDeduction(5, 1, 1, addAccount("COM", 2), "5");
    addDeduction(5, 1, 2, addAccount("LEV", 4), "0.05");
    auto pack = [](const char *code, double kg) {
        ACCESS_MrPack().primeRecord();
        setText(PACK().PackCode, code);
        PACK().Units = kg;
        EXPECT_TRUE(ACCESS_MrPack().insert());
        return quint32(PACK().PackNumber);
    };
    const quint32 tenKg = pack("T10", 10);
    const quint32 sixKg = pack("S6", 6);
    const quint32 note = addNote("C36", 0, 0);
    ACCESS_MrDelNH().file().clearBuffer();
    DELNH().HAutoNumber = note;
    ASSERT_TRUE(ACCESS_MrDelNH().fetch(DELNH_HAUTONUMBERKEY));
    DELNH().MarketNumber = 5;
    ASSERT_TRUE(ACCESS_MrDelNH().update());
    const MrDelNHRecord header = DELNH();
    const struct
    {
        double sold, price;
        quint32 pack;
        const char *deductions;
    } advices[] = {{63, 150.00, tenKg, "504.00"}, {63, 148.33, tenKg, "498.74"}, {90, 77.77, sixKg, "376.97"}};
    for (const auto &a : advices) {
        SCOPED_TRACE(a.deductions);
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = note;
        setText(DELND().DNNumber, "C36");
        DELND().CropNumber = 1;
        DELND().PackNumber = a.pack;
        DELND().QtyLoaded = a.sold;
        ASSERT_TRUE(ACCESS_MrDelND().insert());
        const double income = a.sold * a.price;
        DELNH() = header;
        const double deductions = CALCMARKETDEDUCTIONS(income, a.sold);
        EXPECT_EQ(rt::Decimal::fromDouble(deductions, 6), money(a.deductions)) << deductions;
        ACCESS_MrSAdv().primeRecord();
        setText(SADV().DNNumber, "C36");
        SADV().ItemAutoNumber = DELND().ItemAutoNumber;
        SADV().QtySold = a.sold;
        SADV().PriceSold = a.price;
        SADV().SalesIncome = income;
        SADV().Deductions = deductions;
        ASSERT_TRUE(ACCESS_MrSAdv().insert());
    }
    DELNH() = header;
    ASSERT_TRUE(REPOSTONESALESADVICE());
    const MrDelNHRecord n = storedNote("C36");
    EXPECT_EQ(rt::Decimal::fromDouble(n.ProvDeductions, 6), money("1379.71")) << n.ProvDeductions;
    // 9,450.00 + 9,344.79 + 6,999.30 less 1,379.71.
    EXPECT_EQ(outstanding(n), money("24414.38")) << outstanding(n).toString().toStdString();
}

TEST_F(PricingRules, FixedAmountOnNothingSoldMakesTheNettNegative)
{
    addDeduction(3, 1, 1, addAccount("FIX", 1), "10");
    addDeduction(3, 1, 2, addAccount("PCT", 2), "5", 2);
    EXPECT_NEAR(deductionsOf(0, 0), 10 - 0.5, 1e-9);   // 5 % of a nett of -10
}

TEST_F(PricingRules, AMissingAccountWarnsOnceAndDeductsNothing)
{
    addDeduction(3, 1, 1, 4711, "25");   // no such account
    addDeduction(3, 1, 2, addAccount("FIX", 1), "10");
    MessageBoxes boxes;
    EXPECT_NEAR(deductionsOf(1000, 100), 10, 1e-9);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Warning! Missing Data"));
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Unable to find Market Account ..."));
}

} // namespace
