// What a payment's header totals to from its lines and cost rows, worked the one way every
// re-total of a payment takes (the payment form's steps, the close-off, the deduction-date
// update): each cost and its VAT in cents; a line's nett amount its amount less its own costs
// (those linked to it by note and line number) and their VAT; the header's gross the sum of its
// lines, its adjustments the sum of its costs, its nett the gross less the adjustments and the
// costs' VAT.
//
// A line transferred from an agent's payment file keeps the nett amount the file gave. What the
// file deducted beyond the costs it itemises (its adjustments less the cost rows) stays part of
// the header's adjustments through every re-total, so the payment goes on saying what the agent
// paid, however often it is opened. Such a line is told by the transfer's link 0 (the payment form
// numbers its lines from 1) or, once a conversion of an old data set has numbered it like the
// form's, by what its payment's stored figures still say: its nett is not its amount less its own
// costs, and what such lines leave over is what the header's adjustments go beyond the cost rows.
// (Lines whose nett an older version left behind their costs do not add up to the header so, and
// net their costs.) Those figures tell only while the payment stands as last totalled: a rule that
// changes a line or its costs tells its lines before the change and hands what it found to addLine.
#pragma once

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "base/dictionary/tradefiles.h"
#include "zrv01_export.h"

namespace zrv01::trade {

class ORVA_ZRV01_EXPORT PaymentTotals
{
public:
    PaymentTotals() = default;
    // The totals of a payment on file whose header, as last totalled, is `stored`.
    explicit PaymentTotals(const MrPayHRecord &stored);

    // Every cost row of the payment first, then its lines.
    void addCost(const MrPayCRecord &cost);
    // Which of the payment's lines `lines`, as stored, came from an agent's payment file (and so
    // keep the nett amount it gave), told from the payment as it stands on file; every cost row
    // added first.
    std::vector<bool> fromPaymentFile(const std::vector<MrPayDRecord> &lines) const;
    // Adds the line and gives its nett amount, in cents: the nett it keeps when it came from an
    // agent's payment file (`fromFile`), else its amount less its own costs and their VAT.
    double addLine(const MrPayDRecord &line, bool fromFile);

    double gross() const { return m_gross; }
    double items() const { return m_items; }
    double adjustments() const;   // the costs and what a payment file deducted beyond them
    double vatPaid() const { return m_vat; }
    double nett() const;

private:
    double own(const MrPayDRecord &line) const;   // the line's costs with their VAT, in cents
    // What the line leaves beyond its nett and its own costs, in cents.
    double unitemised(const MrPayDRecord &line) const;

    std::optional<double> m_storedAdjustments;
    double m_costs = 0, m_vat = 0, m_gross = 0, m_items = 0, m_unitemised = 0;
    std::map<std::pair<QString, qint32>, double> m_perLine;   // (note, line number): costs with VAT
};

} // namespace zrv01::trade
