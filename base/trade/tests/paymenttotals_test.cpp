// A payment's totals from its lines and cost rows: a line entered in the payment form nets its
// own costs; a line from an agent's payment file keeps the nett its file gave, and what the file
// deducted beyond its cost rows stays in the header's adjustments.
#include "base/trade/paymenttotals.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/core/decimal.h"
#include "runtime/records/transaction.h"
#include "tradefixture.h"

namespace {

struct Cost
{
    double amount, vat;
};

MrPayDRecord payLine(qint32 link, double amount, double nett)
{
    MrPayDRecord d{};
    std::memset(d.DnNumber, ' ', sizeof d.DnNumber);
    std::memcpy(d.DnNumber, "D1", 2);
    d.DetailCostNumber = link;
    d.AmountPaid = amount;
    d.NettAmount = nett;
    return d;
}

MrPayCRecord payCost(qint32 link, const Cost &c)
{
    MrPayCRecord r{};
    std::memset(r.DnNumber, ' ', sizeof r.DnNumber);
    std::memcpy(r.DnNumber, "d1", 2);   // note numbers compare without letter case
    r.DetailCostNumber = link;
    r.CostAmount = c.amount;
    r.VatPart = c.vat;
    return r;
}

// Levy 10.00 (VAT 1.40) and commission 50.00 (VAT 7.00), as the payment file itemises them.
TEST(PaymentTotals, AFilesLineKeepsItsNettAndAFormsLineNetsItsCosts)
{
    const struct
    {
        const char *what;
        bool fromFile;           // as its mark says
        double amount, nett;     // the line's, as stored
        std::vector<Cost> costs;
        double lineNett, adjustments, vat, headerNett;
    } cases[] = {
        // (1000.00 - 800.00) - 8.40 = 191.60 adjustments; 1000.00 - 191.60 - 8.40 = 800.00.
        {"file, gross 1000.00, VAT 140.00, nett 800.00", true, 1000, 800, {{10, 1.40}, {50, 7.00}}, 800, 191.60, 8.40, 800},
        // (600.00 - 600.00) - 8.40 = -8.40 adjustments; 600.00 + 8.40 - 8.40 = 600.00.
        {"file, gross 600.00, nett 600.00", true, 600, 600, {{10, 1.40}, {50, 7.00}}, 600, -8.40, 8.40, 600},
        // A cost of 20.00 (VAT 2.80) itemised later: the agent still paid 800.00; the file's
        // deductions beyond the cost rows shrink to 1000.00 - 800.00 - 91.20 = 108.80.
        {"file, one more cost", true, 1000, 800, {{10, 1.40}, {50, 7.00}, {20, 2.80}}, 800, 188.80, 11.20, 800},
        // The form's line: 1000.00 - (60.00 + 8.40) = 931.60, whatever nett it stored before.
        {"form", false, 1000, 800, {{10, 1.40}, {50, 7.00}}, 931.60, 60.00, 8.40, 931.60},
        // A form's payment of 1000.00 whose cost row of 50.00 (no VAT) went without a re-total:
        // its stored nett 950.00 looks like a file's, but the line nets what is left: 1000.00.
        {"form, a cost row gone without a re-total", false, 1000, 950, {}, 1000, 0, 0, 1000},
        {"form, stale nett of an older version", false, 1000, 0, {{10, 1.40}, {50, 7.00}}, 931.60, 60.00, 8.40, 931.60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        zrv01::trade::PaymentTotals totals;
        for (const Cost &cost : c.costs)
            totals.addCost(payCost(1, cost));
        const MrPayDRecord line = payLine(1, c.amount, c.nett);
        EXPECT_DOUBLE_EQ(totals.addLine(line, c.fromFile), c.lineNett);
        EXPECT_DOUBLE_EQ(totals.gross(), c.amount);
        EXPECT_DOUBLE_EQ(totals.adjustments(), c.adjustments);
        EXPECT_DOUBLE_EQ(totals.vatPaid(), c.vat);
        EXPECT_DOUBLE_EQ(totals.nett(), c.headerNett);
    }
}

// A line is a file's by its mark alone: the transfer's link 0, or a mark kept for its payment and
// number; a mark goes with its line, or with every line of its payment, and only as its
// transaction commits.
using PaymentFileMarks = tradetest::TradeTest;

TEST_F(PaymentFileMarks, ALineIsAFilesByItsMarkAlone)
{
    zrv01::trade::PaymentFileMarks marks;
    auto fromFile = [&marks](qint32 payment, qint32 link) {
        MrPayDRecord line = payLine(link, 1000, 800);   // figures that once passed for a file's
        line.PayAutoNumber = payment;
        bool marked = false;
        EXPECT_TRUE(marks.fromFile(line, &marked));
        return marked;
    };
    // A data set that never kept a mark.
    EXPECT_TRUE(fromFile(7, 0));
    EXPECT_FALSE(fromFile(7, 1));

    ASSERT_TRUE(marks.mark(7, 1));
    ASSERT_TRUE(marks.mark(7, 1));   // kept once
    ASSERT_TRUE(marks.mark(7, 2));
    ASSERT_TRUE(marks.mark(8, 1));
    EXPECT_TRUE(fromFile(7, 1));
    EXPECT_TRUE(fromFile(7, 2));
    EXPECT_FALSE(fromFile(7, 3));
    EXPECT_FALSE(fromFile(9, 1));
    std::vector<bool> told;
    ASSERT_TRUE(marks.fromFile({payLine(0, 0, 0), payLine(1, 0, 0)}, &told));   // payment 0
    EXPECT_EQ(told, (std::vector<bool>{true, false}));

    ASSERT_TRUE(marks.forget(7, 2));
    ASSERT_TRUE(marks.forget(7, 5));   // nothing to forget
    EXPECT_TRUE(fromFile(7, 1));
    EXPECT_FALSE(fromFile(7, 2));
    ASSERT_TRUE(marks.forget(7));
    EXPECT_FALSE(fromFile(7, 1));
    EXPECT_TRUE(fromFile(8, 1));

    {
        rt::Transaction transaction;
        ASSERT_TRUE(transaction.begin(1, {&ACCESS_MrPayD().file()}));
        ASSERT_TRUE(marks.mark(9, 1));
        ASSERT_TRUE(marks.forget(8));
        EXPECT_TRUE(fromFile(9, 1));
    }   // rolled back
    EXPECT_FALSE(fromFile(9, 1));
    EXPECT_TRUE(fromFile(8, 1));
}

} // namespace
