// What a payment's header totals to from its lines and cost rows, worked the one way every
// re-total of a payment takes (the payment form's steps, the close-off, the deduction-date
// update): each cost and its VAT in cents; a line's nett amount its amount less its own costs
// (those linked to it by note and line number) and their VAT; the header's gross the sum of its
// lines, its adjustments the sum of its costs, its nett the gross less the adjustments and the
// costs' VAT.
//
// A line transferred from an agent's payment file keeps the nett amount the file gave: the
// transfer links such a line and its costs with 0, where the payment form numbers its lines from
// 1. What the file deducted beyond the costs it itemises (its adjustments less the cost rows)
// stays part of the header's adjustments through every re-total, so the payment goes on saying
// what the agent paid, however often it is opened.
#pragma once

#include <map>
#include <utility>

#include <QString>

#include "base/dictionary/tradefiles.h"
#include "zrv01_export.h"

namespace zrv01::trade {

class ORVA_ZRV01_EXPORT PaymentTotals
{
public:
    // Every cost row of the payment first, then its lines.
    void addCost(const MrPayCRecord &cost);
    // Adds the line and gives its nett amount, in cents.
    double addLine(const MrPayDRecord &line);

    double gross() const { return m_gross; }
    double items() const { return m_items; }
    double adjustments() const;   // the costs and what a payment file deducted beyond them
    double vatPaid() const { return m_vat; }
    double nett() const;

    // Whether `line` came from an agent's payment file (and so keeps the nett amount it gave).
    static bool fromPaymentFile(const MrPayDRecord &line);

private:
    double m_costs = 0, m_vat = 0, m_gross = 0, m_items = 0, m_unitemised = 0;
    std::map<std::pair<QString, qint32>, double> m_perLine;   // (note, line number): costs with VAT
};

} // namespace zrv01::trade
