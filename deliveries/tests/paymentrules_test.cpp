// The payment rules without windows: the proposal of a line from its note, a line saved with its
// posting and cost link, moved to another note with its costs, deleted with its costs, the
// market's costs of a line, the totals written when a payment closes, a whole payment deleted
// and a note's paid total kept in step.
#include <cstring>
#include <tuple>

#include <optional>

#include <gtest/gtest.h>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tests/dictionarytestsupport.h"
#include "base/dictionary/repostonesalesadvice.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/pricingrules.h"
#include "deliveries/paymentprocedures.h"
#include "deliveries/payments/paymentrules.h"
#include "runtime/records/references.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

using dicttest::setText;

namespace {

std::vector<rt::FileManager *> files()
{
    return {&ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv(), &ACCESS_MrPayH(), &ACCESS_MrPayD(),
            &ACCESS_MrPayC(), &ACCESS_MrMark(), &ACCESS_MrMDed(), &ACCESS_MrAccs(), &ACCESS_MrVat(), &ACCESS_MrPack()};
}

class PaymentRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (rt::FileManager *f : files())
            ASSERT_TRUE(f->open());
    }
    void TearDown() override
    {
        for (rt::FileManager *f : files())
            f->close();
    }
    static void addNote(const char *number, double sales, double unitsSold, double paid)
    {
        ACCESS_MrDelNH().primeRecord();
        setText(DELNH().DNNumber, number);
        DELNH().TotalSales = sales;
        DELNH().UnitsSold = unitsSold;
        DELNH().UnitsLoaded = unitsSold;
        DELNH().TotalPaid = paid;
        ASSERT_TRUE(ACCESS_MrDelNH().insert());
    }
    static MrDelNHRecord note(const char *number)
    {
        ACCESS_MrDelNH().file().clearBuffer();
        setText(DELNH().DNNumber, number);
        EXPECT_TRUE(ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY)) << number;
        return DELNH();
    }
    static double outstanding(const MrDelNHRecord &n)
    {
        return rt::Decimal::fromPackedBcd(n.TotalOutstanding, 7, 2).toDouble();
    }
    static qint32 addPayment(double mass = 0)
    {
        ACCESS_MrPayH().primeRecord();
        PAYH().TotalMass = mass;
        EXPECT_TRUE(ACCESS_MrPayH().insert());
        return PAYH().PayAutoNumber;
    }
    // A line saved as the line form saves it; its cost link.
    static qint32 payLine(qint32 payment, const char *number, double amount, double qty = 0)
    {
        ACCESS_MrPayD().file().clearBuffer();
        PAYD().PayAutoNumber = payment;
        setText(PAYD().DnNumber, number);
        PAYD().AmountPaid = amount;
        PAYD().QtyPaid = qty;
        QString why;
        EXPECT_EQ(zrv05::savePaymentLine({}, &why), PaymentPosting::Posted) << why.toStdString();
        return PAYD().DetailCostNumber;
    }
    static void addCost(qint32 payment, const char *number, qint32 link, qint32 account, double amount, double vat)
    {
        ACCESS_MrPayC().file().clearBuffer();
        PAYC().PayAutoNumber = payment;
        setText(PAYC().DnNumber, number);
        PAYC().DetailCostNumber = link;
        PAYC().AccNumber = account;
        PAYC().CostAmount = amount;
        PAYC().VatPart = vat;
        // Accounts the rules are tested without.
        const rt::ReferencesNotChecked unchecked;
        ASSERT_TRUE(ACCESS_MrPayC().insert());
    }
    static std::vector<MrPayCRecord> costs(qint32 payment)
    {
        std::vector<MrPayCRecord> all;
        ACCESS_MrPayC().file().clearBuffer();
        PAYC().PayAutoNumber = payment;
        ACCESS_MrPayC().file().setFromBuffer(PAYC_PAYAUTOKEY);
        while (ACCESS_MrPayC().next() && PAYC().PayAutoNumber == payment)
            all.push_back(PAYC());
        return all;
    }
    static std::vector<MrPayDRecord> lines(qint32 payment)
    {
        std::vector<MrPayDRecord> all;
        ACCESS_MrPayD().file().clearBuffer();
        PAYD().PayAutoNumber = payment;
        ACCESS_MrPayD().file().setFromBuffer(PAYD_KEYAUTONUMBER);
        while (ACCESS_MrPayD().next() && PAYD().PayAutoNumber == payment)
            all.push_back(PAYD());
        return all;
    }
    static bool readLine(qint32 payment, const char *number, qint32 link)
    {
        ACCESS_MrPayD().file().clearBuffer();
        PAYD().PayAutoNumber = payment;
        setText(PAYD().DnNumber, number);
        PAYD().DetailCostNumber = link;
        return ACCESS_MrPayD().fetch(PAYD_PAYAUTODNDETAILCOSTKEY);
    }
    static qint32 addAccount(const char *code, quint16 type)
    {
        ACCESS_MrAccs().primeRecord();
        setText(ACCS().AccCode, code);
        ACCS().TypeOfDeduction = type;
        EXPECT_TRUE(ACCESS_MrAccs().insert());
        return ACCS().AccNumber;
    }
    // Market `code` deducting, on crop 1, by the accounts given at their amounts, in sequence.
    static qint32 addMarket(const char *code, const std::vector<std::pair<qint32, double>> &rows)
    {
        ACCESS_MrMark().primeRecord();
        setText(MARK().MarketCode, code);
        setText(MARK().Description, code);
        EXPECT_TRUE(ACCESS_MrMark().insert());
        const qint32 market = MARK().MarketNumber;
        quint16 sequence = 0;
        for (const auto &[account, amount] : rows) {
            ACCESS_MrMDed().file().clearBuffer();
            MDED().MarketNumber = market;
            MDED().CropNumber = 1;
            MDED().AccNumber = account;
            EXPECT_TRUE(rt::Decimal::fromDouble(amount, 6).toPackedBcd(MDED().Amount, 8, 6));
            MDED().SequenceNumber = ++sequence;
            EXPECT_TRUE(ACCESS_MrMDed().insert());
        }
        return market;
    }
    // A line of note `header` of `crop` in `pack` with one advice selling `sold` at `price`,
    // deducting what the note's market deducts; the advice's income.
    static double addSale(const MrDelNHRecord &header, quint32 crop, quint32 pack, double sold, double price)
    {
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = header.HAutoNumber;
        std::memcpy(DELND().DNNumber, header.DNNumber, sizeof header.DNNumber);
        DELND().CropNumber = crop;
        DELND().PackNumber = pack;
        DELND().QtyLoaded = sold;
        EXPECT_TRUE(ACCESS_MrDelND().insert());
        const double income = sold * price;
        ACCESS_MrSAdv().primeRecord();
        std::memcpy(SADV().DNNumber, header.DNNumber, sizeof header.DNNumber);
        SADV().ItemAutoNumber = DELND().ItemAutoNumber;
        SADV().QtySold = sold;
        SADV().PriceSold = price;
        SADV().SalesIncome = income;
        SADV().Deductions = zrv01::trade::marketDeductions(income, sold, header.MarketNumber, crop, pack).amount;
        EXPECT_TRUE(ACCESS_MrSAdv().insert());
        return income;
    }
    // The payment line of payment `payment` for `number` with link `link` in the MrPayD buffer, and
    // its payment in the MrPayH buffer, as Auto finds them.
    static bool readLineAndPayment(qint32 payment, const char *number, qint32 link)
    {
        if (!readLine(payment, number, link))
            return false;
        ACCESS_MrPayH().file().clearBuffer();
        PAYH().PayAutoNumber = payment;
        return ACCESS_MrPayH().fetch(PAYH_PAYAUTONUMBERKEY);
    }

    dicttest::DataSet m_dataSet;
};

TEST_F(PaymentRules, TheProposalIsWhatTheNoteSoldLessWhatIsPaid)
{
    addNote("D1", 1000, 100, 400);
    const qint32 other = addPayment();
    (void)payLine(other, "D1", 0, 40);   // 40 units on a line of another payment
    addNote("OVER", 1000, 100, 1200);
    struct Case { const char *note; double amountBefore, qty, price, amount; };
    for (const Case c : {Case{"D1", 0, 60, 10, 600}, Case{"D1", 250, 0, 0, 250}, Case{"OVER", 0, 100, 10, 0}}) {
        ACCESS_MrPayD().file().clearBuffer();
        setText(PAYD().DnNumber, c.note);
        PAYD().AmountPaid = c.amountBefore;
        ASSERT_TRUE(zrv05::proposePaymentLine()) << c.note;
        const MrPayDRecord line = PAYD();
        EXPECT_DOUBLE_EQ(double(line.QtyPaid), c.qty) << c.note;
        EXPECT_DOUBLE_EQ(double(line.UnitPrice), c.price) << c.note;
        EXPECT_DOUBLE_EQ(double(line.AmountPaid), c.amount) << c.note;
    }
    ACCESS_MrPayD().file().clearBuffer();
    setText(PAYD().DnNumber, "NONE");
    EXPECT_FALSE(zrv05::proposePaymentLine());
}

TEST_F(PaymentRules, ALineIsPostedLinkedAfterTheHighestAndMovesWithItsCosts)
{
    addNote("D1", 1000, 100, 0);
    addNote("D2", 500, 50, 0);
    const qint32 p = addPayment();
    EXPECT_EQ(payLine(p, "D1", 300), 1);
    const qint32 second = payLine(p, "D1", 100);
    EXPECT_EQ(second, 2);
    // The first line goes: the next line still takes the highest + 1, not the count + 1.
    ASSERT_TRUE(readLine(p, "D1", 1));
    ASSERT_TRUE(zrv05::deletePaymentLine().ok);
    EXPECT_EQ(payLine(p, "D1", 50), 3);
    EXPECT_DOUBLE_EQ(double(note("D1").TotalPaid), 150);
    EXPECT_DOUBLE_EQ(outstanding(note("D1")), 850);

    // Line 2 moves to D2 with its cost; line 3's cost stays on D1.
    addCost(p, "D1", 2, 7, 10, 1.5);
    addCost(p, "D1", 3, 7, 5, 0);
    ASSERT_TRUE(readLine(p, "D1", 2));
    PaymentLineBefore before{true, QStringLiteral("D1"), 100};
    setText(PAYD().DnNumber, "D2");
    PAYD().AmountPaid = 120;
    QString why;
    ASSERT_EQ(zrv05::savePaymentLine(before, &why), PaymentPosting::Posted) << why.toStdString();
    EXPECT_DOUBLE_EQ(double(note("D1").TotalPaid), 50);
    EXPECT_DOUBLE_EQ(double(note("D2").TotalPaid), 120);
    for (const MrPayCRecord &c : costs(p)) {
        const qint32 link = c.DetailCostNumber;
        EXPECT_EQ(dicttest::text(c.DnNumber), link == 2 ? "D2" : "D1") << link;
    }
    // A line for a note that does not exist writes nothing.
    ACCESS_MrPayD().file().clearBuffer();
    PAYD().PayAutoNumber = p;
    setText(PAYD().DnNumber, "NONE");
    PAYD().AmountPaid = 10;
    EXPECT_EQ(zrv05::savePaymentLine({}, &why), PaymentPosting::NoteMissing);
    EXPECT_EQ(lines(p).size(), 2u);

    // Deleting line 2 takes its cost with it and its amount off D2.
    ASSERT_TRUE(readLine(p, "D2", 2));
    ASSERT_TRUE(zrv05::deletePaymentLine().ok);
    EXPECT_DOUBLE_EQ(double(note("D2").TotalPaid), 0);
    const std::vector<MrPayCRecord> left = costs(p);
    ASSERT_EQ(left.size(), 1u);
    const qint32 link = left[0].DetailCostNumber;
    EXPECT_EQ(link, 3);
}

TEST_F(PaymentRules, AutoCostsFollowTheMarketsRowsPerAccountAndDoNotDoubleOnASecondRun)
{
    ACCESS_MrMark().primeRecord();
    setText(MARK().MarketCode, "JHB");
    ASSERT_TRUE(ACCESS_MrMark().insert());
    const qint32 market = MARK().MarketNumber;
    ACCESS_MrVat().file().clearBuffer();
    setText(VAT().VatCode, "S");
    VAT().VatRate = 15;
    ASSERT_TRUE(ACCESS_MrVat().insert());
    const qint32 fixed = addAccount("FIX", 1), percent = addAccount("COM", 2), perMass = addAccount("KG", 4);
    struct Row { qint32 account; double amount; const char *vat; const char *status; quint8 deductType; };
    quint16 sequence = 0;
    for (const Row r : {Row{fixed, 100, "S", "E", 1}, Row{percent, 10, "", "", 2}, Row{perMass, 2, "", "", 1},
                        Row{fixed, 20, "", "", 1}, Row{9999, 1, "", "", 1}}) {
        ACCESS_MrMDed().file().clearBuffer();
        MDED().MarketNumber = market;
        MDED().AccNumber = r.account;
        ASSERT_TRUE(rt::Decimal::fromDouble(r.amount, 6).toPackedBcd(MDED().Amount, 8, 6));
        setText(MDED().VatCode, r.vat);
        setText(MDED().VatStatus, r.status);
        MDED().DeductType = r.deductType;
        MDED().SequenceNumber = ++sequence;
        // Account 9999 is on no file, as a market's rows from before may name.
        std::optional<rt::ReferencesNotChecked> fromBefore;
        if (r.account == 9999)
            fromBefore.emplace();
        ASSERT_TRUE(ACCESS_MrMDed().insert());
    }
    ACCESS_MrDelNH().primeRecord();
    setText(DELNH().DNNumber, "D1");
    DELNH().MarketNumber = market;
    ASSERT_TRUE(ACCESS_MrDelNH().insert());
    const qint32 p = addPayment(0);
    const qint32 link = payLine(p, "D1", 1000);
    ASSERT_TRUE(readLine(p, "D1", link));
    ACCESS_MrPayH().file().clearBuffer();
    PAYH().PayAutoNumber = p;
    ASSERT_TRUE(ACCESS_MrPayH().fetch(PAYH_PAYAUTONUMBERKEY));

    for (int run = 0; run < 2; ++run) {
        QStringList messages;
        const std::vector<zrv05::GeneratedCost> generated = zrv05::marketCostsOfLine(messages);
        EXPECT_EQ(messages, QStringList{QStringLiteral("Unable to find Account # 9999")});
        ASSERT_TRUE(zrv05::writeGeneratedCosts(generated).ok);
        const std::vector<MrPayCRecord> stored = costs(p);
        ASSERT_EQ(stored.size(), 3u) << "run " << run;
        for (const MrPayCRecord &c : stored) {
            const qint32 account = c.AccNumber;
            const double amount = c.CostAmount, vat = c.VatPart;
            const qint32 costLink = c.DetailCostNumber;
            EXPECT_EQ(costLink, link);
            EXPECT_EQ(dicttest::text(c.DnNumber), "D1");
            if (account == fixed) {            // 100 with 15 % on top, then 20 more on the same account
                EXPECT_DOUBLE_EQ(amount, 120);
                EXPECT_DOUBLE_EQ(vat, 15);
                EXPECT_EQ(dicttest::text(c.VatCode), "S");
            } else if (account == percent) {   // 10 % of the nett after the fixed 100
                EXPECT_NEAR(amount, 90, 1e-9);
                EXPECT_DOUBLE_EQ(vat, 0);
            } else {                           // per mass unit on a payment without mass
                EXPECT_EQ(account, perMass);
                EXPECT_DOUBLE_EQ(amount, 0);
            }
        }
    }
}

// A market that takes 5 % commission with 15 % VAT on top and a levy of 0.05 per kg without VAT,
// and a note of two lines of 63 boxes of 10 kg sold for 11,250.00: its advices deduct 625.50.
class PaymentCosts : public PaymentRules
{
protected:
    void SetUp() override
    {
        PaymentRules::SetUp();
        ACCESS_MrMark().primeRecord();
        setText(MARK().MarketCode, "JHB");
        ASSERT_TRUE(ACCESS_MrMark().insert());
        market = MARK().MarketNumber;
        ACCESS_MrVat().file().clearBuffer();
        setText(VAT().VatCode, "S");
        VAT().VatRate = 15;
        ASSERT_TRUE(ACCESS_MrVat().insert());
        commission = addAccount("COM", 2);
        levy = addAccount("LEVY", 4);
        quint16 sequence = 0;
        for (const auto &[account, amount, vat] : {std::tuple{commission, 5.0, "S"}, std::tuple{levy, 0.05, ""}}) {
            ACCESS_MrMDed().file().clearBuffer();
            MDED().MarketNumber = market;
            MDED().AccNumber = account;
            ASSERT_TRUE(rt::Decimal::fromDouble(amount, 6).toPackedBcd(MDED().Amount, 8, 6));
            setText(MDED().VatCode, vat);
            setText(MDED().VatStatus, "E");
            MDED().SequenceNumber = ++sequence;
            ASSERT_TRUE(ACCESS_MrMDed().insert());
        }
        ACCESS_MrPack().primeRecord();
        setText(PACK().PackCode, "10KG");
        PACK().Units = 10;
        ASSERT_TRUE(ACCESS_MrPack().insert());
        pack = PACK().PackNumber;
        ACCESS_MrDelNH().primeRecord();
        setText(DELNH().DNNumber, "D1");
        DELNH().MarketNumber = market;
        DELNH().TotalSales = 11250;
        ASSERT_TRUE(ACCESS_MrDelNH().insert());
        const quint32 header = DELNH().HAutoNumber;
        for (int i = 0; i < 2; ++i) {
            ACCESS_MrDelND().primeRecord();
            DELND().HAutoNumber = header;
            setText(DELND().DNNumber, "D1");
            DELND().PackNumber = pack;
            DELND().QtyLoaded = 63;
            ASSERT_TRUE(ACCESS_MrDelND().insert());
        }
    }
    // A new payment of 11,250.00 for D1, its line read and its header in the buffer as the form
    // holds it (no mass worked out yet), with the costs Auto generates written.
    qint32 payWithAutoCosts()
    {
        const qint32 p = addPayment(0);
        const qint32 link = payLine(p, "D1", 11250, 126);
        EXPECT_TRUE(readLine(p, "D1", link));
        ACCESS_MrPayH().file().clearBuffer();
        PAYH().PayAutoNumber = p;
        EXPECT_TRUE(ACCESS_MrPayH().fetch(PAYH_PAYAUTONUMBERKEY));
        QStringList messages;
        const std::vector<zrv05::GeneratedCost> generated = zrv05::marketCostsOfLine(messages);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(zrv05::writeGeneratedCosts(generated).ok);
        return p;
    }
    static MrPayHRecord header(qint32 p)
    {
        ACCESS_MrPayH().file().clearBuffer();
        PAYH().PayAutoNumber = p;
        EXPECT_TRUE(ACCESS_MrPayH().fetch(PAYH_PAYAUTONUMBERKEY));
        return PAYH();
    }

    qint32 market = 0, commission = 0, levy = 0;
    quint32 pack = 0;
};

TEST_F(PaymentCosts, AutoChargesTheLevyOnTheMassOfTheNotesThePaymentPays)
{
    const double advices = zrv01::trade::marketDeductions(11250, 126, market, 0, pack).amount;
    EXPECT_NEAR(advices, 625.50, 1e-9);
    const qint32 p = payWithAutoCosts();
    double total = 0;
    for (const MrPayCRecord &c : costs(p)) {
        const qint32 account = c.AccNumber;
        const double amount = c.CostAmount;
        EXPECT_DOUBLE_EQ(amount, account == levy ? 63.00 : 562.50) << account;
        total += amount;
    }
    EXPECT_DOUBLE_EQ(total, 625.50);
    // The payment keeps the mass its lines pay once it is closed.
    ASSERT_TRUE(zrv05::settlePayment(p, false).ok);
    EXPECT_DOUBLE_EQ(double(header(p).TotalMass), 1260);
}

TEST_F(PaymentCosts, EveryFigureOfAPaymentIsInCentsAndTheTotalsAddUp)
{
    // Without the levy the commission is 562.50 and its VAT 84.375, kept as 84.38.
    ACCESS_MrMDed().file().clearBuffer();
    MDED().MarketNumber = market;
    ACCESS_MrMDed().file().setFromBuffer(MDED_MARKETCROPSEQKEY);
    while (ACCESS_MrMDed().next() && MDED().MarketNumber == market)
        if (MDED().AccNumber == levy) {
            ASSERT_TRUE(ACCESS_MrMDed().deleteRecord());
        }
    const qint32 p = payWithAutoCosts();
    const std::vector<MrPayCRecord> stored = costs(p);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_DOUBLE_EQ(double(stored[0].CostAmount), 562.50);
    EXPECT_DOUBLE_EQ(double(stored[0].VatPart), 84.38);
    ACCESS_MrPayH().file().clearBuffer();
    PAYH().PayAutoNumber = p;
    ASSERT_TRUE(ACCESS_MrPayH().fetch(PAYH_PAYAUTONUMBERKEY));
    PAYH().GrossAmount = 11250;
    ASSERT_TRUE(ACCESS_MrPayH().update());

    ASSERT_TRUE(zrv05::settlePayment(p, false).ok);
    const MrPayHRecord h = header(p);
    EXPECT_DOUBLE_EQ(double(h.TotalAdjustments), 562.50);
    EXPECT_DOUBLE_EQ(double(h.VatPaid), 84.38);
    EXPECT_DOUBLE_EQ(double(h.NettIncome), 10603.12);
    const std::vector<MrPayDRecord> paid = lines(p);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_DOUBLE_EQ(double(paid[0].NettAmount), 10603.12);

    // A cost stored before VAT was kept in cents still counts at the cents it shows.
    ACCESS_MrPayC().file().clearBuffer();
    PAYC().PayAutoNumber = p;
    ACCESS_MrPayC().file().setFromBuffer(PAYC_PAYAUTOKEY);
    ASSERT_TRUE(ACCESS_MrPayC().next());
    PAYC().VatPart = 84.375;
    ASSERT_TRUE(ACCESS_MrPayC().update());
    ASSERT_TRUE(zrv05::settlePayment(p, false).ok);
    EXPECT_DOUBLE_EQ(double(header(p).NettIncome), 10603.12);
    EXPECT_DOUBLE_EQ(double(costs(p)[0].VatPart), 84.38);
}

// A payment of a whole note: Auto costs what the note's sales advices deduct, to the cent. The
// advices of 63 boxes of 10 kg at 150.00 and at 148.33 and 90 boxes of 6 kg at 77.77 on a market
// taking 5 % and 0.05 a kg deduct 504.00, 498.74 and 376.97, the note 1,379.71; and a note of
// plums and pears of 12,000.00 each on a market with 5 % commission on plums alone costs 600.00.
TEST_F(PaymentRules, AutoCostsOfAWholeNoteAreWhatItsAdvicesDeductToTheCent)
{
    struct Sale
    {
        quint32 crop;
        double sold, price, kg;
    };
    const struct
    {
        const char *note;
        std::vector<Sale> sales;
        bool levy;
        double costs;
    } cases[] = {
        {"LEVY", {{1, 63, 150.00, 10}, {1, 63, 148.33, 10}, {1, 90, 77.77, 6}}, true, 1379.71},
        {"MIX", {{1, 100, 120.00, 10}, {2, 100, 120.00, 10}}, false, 600.00},
    };
    const qint32 commission = addAccount("COM", 2);
    const qint32 levy = addAccount("LEV", 4);
    int packs = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.note);
        std::vector<std::pair<qint32, double>> rows{{commission, 5.0}};
        if (c.levy)
            rows.emplace_back(levy, 0.05);
        const qint32 market = addMarket(c.note, rows);
        ACCESS_MrDelNH().primeRecord();
        setText(DELNH().DNNumber, c.note);
        DELNH().MarketNumber = market;
        ASSERT_TRUE(ACCESS_MrDelNH().insert());
        const MrDelNHRecord header = DELNH();
        double sales = 0;
        for (const Sale &sale : c.sales) {
            ACCESS_MrPack().primeRecord();
            setText(PACK().PackCode, QByteArray::number(++packs).constData());
            PACK().Units = sale.kg;
            ASSERT_TRUE(ACCESS_MrPack().insert());
            sales += addSale(header, sale.crop, quint32(PACK().PackNumber), sale.sold, sale.price);
        }
        DELNH() = header;
        ASSERT_TRUE(REPOSTONESALESADVICE());
        EXPECT_DOUBLE_EQ(double(note(c.note).ProvDeductions), c.costs);

        const qint32 p = addPayment();
        ASSERT_TRUE(readLineAndPayment(p, c.note, payLine(p, c.note, sales)));
        QStringList messages;
        double total = 0;
        for (const zrv05::GeneratedCost &cost : zrv05::marketCostsOfLine(messages))
            total += cost.amount + cost.vatPart;
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
        EXPECT_DOUBLE_EQ(zrv01::trade::cents(total), c.costs);
    }
}

// A note's advices of 10 at 123.45 (1,234.50) and 10 at 493.85 (4,938.50) on a market taking 5 %
// commission (KOMM) deduct 61.725 and 246.925, kept as 61.73 and 246.93: 308.66 on sales of
// 6,173.00. Three payments with Auto costs pay it. The first two take their part of the 308.66:
// 3,000.00 takes 308.66 x 3000 / 6173 = 150.0049, so 150.00; 1,000.00 takes 50.0016, so 50.00;
// 2,173.00 on its own would take 108.6535, so 108.65. The one that completes the note takes what
// is left of the 308.66: 108.66 after 150.00 and 50.00; 150.01 after 108.65 and 50.00.
TEST_F(PaymentRules, ThePaymentThatCompletesANoteBooksWhatItsAdvicesDeductedLessTheOthers)
{
    const qint32 commission = addAccount("KOMM", 2);
    const struct
    {
        const char *note;
        std::vector<double> payments, costs;
    } cases[] = {
        {"K1", {3000, 1000, 2173}, {150.00, 50.00, 108.66}},
        {"K2", {2173, 1000, 3000}, {108.65, 50.00, 150.01}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.note);
        const qint32 market = addMarket(c.note, {{commission, 5.0}});
        ACCESS_MrDelNH().primeRecord();
        setText(DELNH().DNNumber, c.note);
        DELNH().MarketNumber = market;
        ASSERT_TRUE(ACCESS_MrDelNH().insert());
        const MrDelNHRecord header = DELNH();
        for (const double price : {123.45, 493.85})
            (void)addSale(header, 1, 0, 10, price);
        DELNH() = header;
        ASSERT_TRUE(REPOSTONESALESADVICE());
        ASSERT_DOUBLE_EQ(double(note(c.note).ProvDeductions), 308.66);

        double booked = 0;
        for (size_t i = 0; i < c.payments.size(); ++i) {
            const qint32 p = addPayment();
            ASSERT_TRUE(readLineAndPayment(p, c.note, payLine(p, c.note, c.payments[i])));
            AUTOCOSTS();
            const std::vector<MrPayCRecord> made = costs(p);
            ASSERT_EQ(made.size(), 1u);
            EXPECT_EQ(qint32(made[0].AccNumber), commission);
            EXPECT_DOUBLE_EQ(double(made[0].CostAmount), c.costs[i]) << "payment of " << c.payments[i];
            booked += made[0].CostAmount;
        }
        EXPECT_DOUBLE_EQ(zrv01::trade::cents(booked), 308.66);
    }
}

TEST_F(PaymentRules, ClosingDatesTheCostsAndTotalsEachLineAndTheHeader)
{
    addNote("D1", 1000, 100, 0);
    addNote("D2", 1000, 100, 0);
    const qint32 p = addPayment();
    ACCESS_MrPayH().file().clearBuffer();
    PAYH().PayAutoNumber = p;
    ASSERT_TRUE(ACCESS_MrPayH().fetch(PAYH_PAYAUTONUMBERKEY));
    PAYH().DatePaid = 80000;
    // Left from before its lines changed: the close works the gross and items from the lines.
    PAYH().GrossAmount = 100;
    PAYH().NoOfItems = 1;
    ASSERT_TRUE(ACCESS_MrPayH().update());
    const qint32 one = payLine(p, "D1", 1000, 10);
    const qint32 two = payLine(p, "D2", 500, 2.5);
    addCost(p, "D1", one, 1, 100, 15);
    addCost(p, "D2", two, 1, 50, 0);
    addCost(p, "", 0, 1, 7, 0);
    EXPECT_EQ(zrv05::costsWithoutNote(p), 1);

    // Kept: the loose cost counts in the header's costs.
    ASSERT_TRUE(zrv05::settlePayment(p, false).ok);
    for (const MrPayCRecord &c : costs(p)) {
        const qint32 date = c.TranDate;
        EXPECT_EQ(date, 80000);
    }
    for (const MrPayDRecord &l : lines(p)) {
        const double nett = l.NettAmount;
        EXPECT_DOUBLE_EQ(nett, dicttest::text(l.DnNumber) == "D1" ? 1000 - 115 : 500 - 50);
    }
    ACCESS_MrPayH().file().clearBuffer();
    PAYH().PayAutoNumber = p;
    ASSERT_TRUE(ACCESS_MrPayH().fetch(PAYH_PAYAUTONUMBERKEY));
    MrPayHRecord h = PAYH();
    EXPECT_DOUBLE_EQ(double(h.GrossAmount), 1500);
    EXPECT_DOUBLE_EQ(double(h.NoOfItems), 12.5);
    EXPECT_DOUBLE_EQ(double(h.TotalAdjustments), 157);
    EXPECT_DOUBLE_EQ(double(h.VatPaid), 15);
    EXPECT_DOUBLE_EQ(double(h.NettIncome), 1500 - 172);

    // Dropped: the loose cost goes.
    ASSERT_TRUE(zrv05::settlePayment(p, true).ok);
    EXPECT_EQ(costs(p).size(), 2u);
    ACCESS_MrPayH().file().clearBuffer();
    PAYH().PayAutoNumber = p;
    ASSERT_TRUE(ACCESS_MrPayH().fetch(PAYH_PAYAUTONUMBERKEY));
    h = PAYH();
    EXPECT_DOUBLE_EQ(double(h.TotalAdjustments), 150);
}

TEST_F(PaymentRules, APaymentOverThreeNotesDeletedTakesOnlyItsOwnLinesOffEachNote)
{
    for (const char *n : {"A", "B", "C"})
        addNote(n, 1000, 100, 0);
    const qint32 other = addPayment();
    (void)payLine(other, "B", 200);
    const qint32 p = addPayment();
    (void)payLine(p, "A", 100);
    (void)payLine(p, "B", 300);
    const qint32 link = payLine(p, "C", 400);
    (void)payLine(p, "C", 50);
    addCost(p, "C", link, 1, 10, 0);
    ASSERT_TRUE(zrv05::deleteWholePayment(p).ok);
    EXPECT_DOUBLE_EQ(double(note("A").TotalPaid), 0);
    EXPECT_DOUBLE_EQ(double(note("B").TotalPaid), 200);
    EXPECT_DOUBLE_EQ(double(note("C").TotalPaid), 0);
    EXPECT_DOUBLE_EQ(outstanding(note("B")), 800);
    EXPECT_TRUE(lines(p).empty());
    EXPECT_TRUE(costs(p).empty());
    ACCESS_MrPayH().file().clearBuffer();
    PAYH().PayAutoNumber = p;
    EXPECT_FALSE(ACCESS_MrPayH().tryFetch(PAYH_PAYAUTONUMBERKEY));
    EXPECT_EQ(lines(other).size(), 1u);
}

TEST_F(PaymentRules, ANotesPaidTotalFollowsItsPaymentLines)
{
    addNote("D1", 1000, 100, 250);
    MrDelNHRecord n = note("D1");
    ASSERT_TRUE(zrv05::reconcileNotePaid(0));
    n = note("D1");
    EXPECT_DOUBLE_EQ(double(n.TotalPaid), 0);
    EXPECT_DOUBLE_EQ(outstanding(n), 1000);
}

TEST_F(PaymentRules, TheTotalMassOfAPaymentComesFromItsNotesLinesAndPacks)
{
    ACCESS_MrPack().primeRecord();
    setText(PACK().PackCode, "KG");
    PACK().Units = 12.5;
    ASSERT_TRUE(ACCESS_MrPack().insert());
    const quint32 kg = PACK().PackNumber;
    ACCESS_MrPack().primeRecord();
    setText(PACK().PackCode, "CNT");
    PACK().ProdCount = 4;
    ASSERT_TRUE(ACCESS_MrPack().insert());
    const quint32 count = PACK().PackNumber;
    addNote("D1", 1000, 100, 0);
    const quint32 header = note("D1").HAutoNumber;
    for (const auto &[pack, qty] : {std::pair{kg, 10.0}, {count, 3.0}, {9999u, 100.0}}) {
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = header;
        DELND().PackNumber = pack;
        DELND().QtyLoaded = qty;
        // A line of a pack no longer kept, as older data may hold.
        const rt::ReferencesNotChecked asStored;
        ASSERT_TRUE(ACCESS_MrDelND().insert());
    }
    const qint32 p = addPayment(5);
    (void)payLine(p, "D1", 10);
    (void)payLine(p, "D1", 20);   // a note paid by two lines counts twice
    ACCESS_MrPayH().file().clearBuffer();
    PAYH().PayAutoNumber = p;
    ASSERT_TRUE(ACCESS_MrPayH().fetch(PAYH_PAYAUTONUMBERKEY));
    REPOSTPAYMENTS();
    ACCESS_MrPayH().file().clearBuffer();
    PAYH().PayAutoNumber = p;
    ASSERT_TRUE(ACCESS_MrPayH().fetch(PAYH_PAYAUTONUMBERKEY));
    const double mass = PAYH().TotalMass;
    EXPECT_DOUBLE_EQ(mass, 2 * (10 * 12.5 + 3 * 4));
}

// An export note with an advice of 100 sold for 500.00 paid 100.00 and the payment taken back:
// the line deleted inside its payment, or the whole payment deleted (from the payments of one
// note, and when a new payment is cancelled). Whichever way, the advice and the note's sales are
// as before the payment, and its paid, outstanding and complete state come out the same.
TEST_F(PaymentRules, EveryWayOfTakingAPaymentBackLeavesTheSalesAsTheyWere)
{
    struct Way { const char *note; bool wholePayment; };
    for (const Way way : {Way{"EX1", false}, Way{"EX2", true}}) {
        SCOPED_TRACE(way.note);
        ACCESS_MrDelNH().primeRecord();
        setText(DELNH().DNNumber, way.note);
        DELNH().IsExport = 1;
        ASSERT_TRUE(ACCESS_MrDelNH().insert());
        const quint32 header = DELNH().HAutoNumber;
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = header;
        setText(DELND().DNNumber, way.note);
        DELND().QtyLoaded = 100;
        ASSERT_TRUE(ACCESS_MrDelND().insert());
        const qint32 item = DELND().ItemAutoNumber;
        ACCESS_MrSAdv().primeRecord();
        setText(SADV().DNNumber, way.note);
        SADV().ItemAutoNumber = item;
        SADV().QtySold = 100;
        SADV().SalesIncome = 500;
        SADV().PriceSold = 5;
        ASSERT_TRUE(ACCESS_MrSAdv().insert());
        (void)note(way.note);
        ASSERT_TRUE(REPOSTONESALESADVICE());
        const MrDelNHRecord before = note(way.note);

        const qint32 p = addPayment();
        ACCESS_MrPayD().file().clearBuffer();
        PAYD().PayAutoNumber = p;
        setText(PAYD().DnNumber, way.note);
        PAYD().ItemAutoNumber = item;
        PAYD().QtyPaid = 20;
        PAYD().AmountPaid = 100;
        QString why;
        ASSERT_EQ(zrv05::savePaymentLine({}, &why), PaymentPosting::Posted) << why.toStdString();
        const qint32 link = PAYD().DetailCostNumber;
        ASSERT_DOUBLE_EQ(double(note(way.note).TotalPaid), 100);

        if (way.wholePayment) {
            ASSERT_TRUE(zrv05::deleteWholePayment(p).ok);
        } else {
            ASSERT_TRUE(readLine(p, way.note, link));
            ASSERT_TRUE(zrv05::deletePaymentLine().ok);
        }
        EXPECT_TRUE(lines(p).empty());
        ACCESS_MrSAdv().file().clearBuffer();
        SADV().ItemAutoNumber = item;
        ACCESS_MrSAdv().file().setFromBuffer(SADV_ITEMAUTONUMBERKEY);
        ASSERT_TRUE(ACCESS_MrSAdv().next());
        const double income = SADV().SalesIncome, price = SADV().PriceSold;
        EXPECT_DOUBLE_EQ(income, 500);
        EXPECT_DOUBLE_EQ(price, 5);
        const MrDelNHRecord after = note(way.note);
        EXPECT_DOUBLE_EQ(double(after.TotalSales), 500);
        EXPECT_DOUBLE_EQ(double(after.TotalPaid), 0);
        EXPECT_EQ(outstanding(after), outstanding(before));
        EXPECT_EQ(outstanding(after), 500);
        EXPECT_EQ(quint8(after.Complete), quint8(before.Complete));
    }
}

} // namespace
