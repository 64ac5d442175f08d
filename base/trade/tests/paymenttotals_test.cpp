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
    constexpr double Unknown = -1;   // a total made without the header as stored
    const struct
    {
        const char *what;
        qint32 link;             // 0: as transferred from a payment file; from 1: numbered as the form's
        double amount, nett;     // the line's, as stored
        std::vector<Cost> costs;
        double storedAdjustments;   // the header's as last totalled
        double lineNett, adjustments, vat, headerNett;
    } cases[] = {
        // (1000.00 - 800.00) - 8.40 = 191.60 adjustments; 1000.00 - 191.60 - 8.40 = 800.00.
        {"file, gross 1000.00, VAT 140.00, nett 800.00", 0, 1000, 800, {{10, 1.40}, {50, 7.00}}, Unknown, 800, 191.60, 8.40, 800},
        // (600.00 - 600.00) - 8.40 = -8.40 adjustments; 600.00 + 8.40 - 8.40 = 600.00.
        {"file, gross 600.00, nett 600.00", 0, 600, 600, {{10, 1.40}, {50, 7.00}}, Unknown, 600, -8.40, 8.40, 600},
        // A cost of 20.00 (VAT 2.80) itemised later: the agent still paid 800.00; the file's
        // deductions beyond the cost rows shrink to 1000.00 - 800.00 - 91.20 = 108.80.
        {"file, one more cost", 0, 1000, 800, {{10, 1.40}, {50, 7.00}, {20, 2.80}}, Unknown, 800, 188.80, 11.20, 800},
        // The form's line: 1000.00 - (60.00 + 8.40) = 931.60, whatever nett it stored before.
        {"form", 1, 1000, 800, {{10, 1.40}, {50, 7.00}}, Unknown, 931.60, 60.00, 8.40, 931.60},
        // A conversion numbered the file's lines from 1: the header's 191.60 go beyond the cost
        // rows' 60.00 and the line's 800.00 is not 1000.00 - 68.40, so it is still the file's.
        {"file, converted", 1, 1000, 800, {{10, 1.40}, {50, 7.00}}, 191.60, 800, 191.60, 8.40, 800},
        {"file, converted, gross 600.00", 1, 600, 600, {{10, 1.40}, {50, 7.00}}, -8.40, 600, -8.40, 8.40, 600},
        // A form's payment whose header holds its cost rows: its line nets them, whatever nett an
        // older version stored in it.
        {"form, stored nett of an older version", 1, 1000, 800, {{10, 1.40}, {50, 7.00}}, 60.00, 931.60, 60.00, 8.40, 931.60},
        // A form's line that nets its costs, in a payment whose header differs from them.
        {"form, nett as its costs leave it", 1, 1000, 931.60, {{10, 1.40}, {50, 7.00}}, 75.00, 931.60, 60.00, 8.40, 931.60},
        // A form's line whose nett an older version left behind its costs (0.00), in a payment
        // whose header holds none of them: 1000.00 - 0.00 - 68.40 left over is not what the
        // header's 0.00 go beyond the costs' 60.00, so the line nets its costs.
        {"form, stale nett and header", 1, 1000, 0, {{10, 1.40}, {50, 7.00}}, 0.00, 931.60, 60.00, 8.40, 931.60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MrPayHRecord stored{};
        stored.TotalAdjustments = c.storedAdjustments;
        zrv01::trade::PaymentTotals totals = c.storedAdjustments == Unknown ? zrv01::trade::PaymentTotals()
                                                                          : zrv01::trade::PaymentTotals(stored);
        for (const Cost &cost : c.costs)
            totals.addCost(payCost(c.link, cost));
        const MrPayDRecord line = payLine(c.link, c.amount, c.nett);
        EXPECT_DOUBLE_EQ(totals.addLine(line, totals.fromPaymentFile({line})[0]), c.lineNett);
        EXPECT_DOUBLE_EQ(totals.gross(), c.amount);
        EXPECT_DOUBLE_EQ(totals.adjustments(), c.adjustments);
        EXPECT_DOUBLE_EQ(totals.vatPaid(), c.vat);
        EXPECT_DOUBLE_EQ(totals.nett(), c.headerNett);
    }
}

} // namespace
