// A payment's totals from its lines and cost rows: a line entered in the payment form nets its
// own costs; a line from an agent's payment file keeps the nett its file gave, and what the file
// deducted beyond its cost rows stays in the header's adjustments.
#include "base/trade/paymenttotals.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/core/decimal.h"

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
        qint32 link;             // 0: transferred from a payment file; from 1: entered in the form
        double amount, nett;     // the line's, as stored
        std::vector<Cost> costs;
        double lineNett, adjustments, vat, headerNett;
    } cases[] = {
        // (1000.00 - 800.00) - 8.40 = 191.60 adjustments; 1000.00 - 191.60 - 8.40 = 800.00.
        {"file, gross 1000.00, VAT 140.00, nett 800.00", 0, 1000, 800, {{10, 1.40}, {50, 7.00}}, 800, 191.60, 8.40, 800},
        // (600.00 - 600.00) - 8.40 = -8.40 adjustments; 600.00 + 8.40 - 8.40 = 600.00.
        {"file, gross 600.00, nett 600.00", 0, 600, 600, {{10, 1.40}, {50, 7.00}}, 600, -8.40, 8.40, 600},
        // A cost of 20.00 (VAT 2.80) itemised later: the agent still paid 800.00; the file's
        // deductions beyond the cost rows shrink to 1000.00 - 800.00 - 91.20 = 108.80.
        {"file, one more cost", 0, 1000, 800, {{10, 1.40}, {50, 7.00}, {20, 2.80}}, 800, 188.80, 11.20, 800},
        // The form's line: 1000.00 - (60.00 + 8.40) = 931.60, whatever nett it stored before.
        {"form", 1, 1000, 800, {{10, 1.40}, {50, 7.00}}, 931.60, 60.00, 8.40, 931.60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        zrv01::trade::PaymentTotals totals;
        for (const Cost &cost : c.costs)
            totals.addCost(payCost(c.link, cost));
        EXPECT_DOUBLE_EQ(totals.addLine(payLine(c.link, c.amount, c.nett)), c.lineNett);
        EXPECT_DOUBLE_EQ(totals.gross(), c.amount);
        EXPECT_DOUBLE_EQ(totals.adjustments(), c.adjustments);
        EXPECT_DOUBLE_EQ(totals.vatPaid(), c.vat);
        EXPECT_DOUBLE_EQ(totals.nett(), c.headerNett);
    }
}

} // namespace
