// A payment's totals from its lines and cost rows; see paymenttotals.h.
#include "base/trade/paymenttotals.h"

#include "base/trade/pricingrules.h"

namespace zrv01::trade {
namespace {

QString noteOf(const char (&number)[10])
{
    return QString::fromLatin1(number, int(sizeof number)).trimmed().toUpper();
}

} // namespace

PaymentTotals::PaymentTotals(const MrPayHRecord &stored) : m_storedAdjustments(cents(stored.TotalAdjustments)) {}

void PaymentTotals::addCost(const MrPayCRecord &cost)
{
    const double amount = cents(cost.CostAmount), vat = cents(cost.VatPart);
    m_costs = cents(m_costs + amount);
    m_vat = cents(m_vat + vat);
    m_perLine[{noteOf(cost.DnNumber), qint32(cost.DetailCostNumber)}] += amount + vat;
}

double PaymentTotals::own(const MrPayDRecord &line) const
{
    const auto it = m_perLine.find({noteOf(line.DnNumber), qint32(line.DetailCostNumber)});
    return it != m_perLine.end() ? cents(it->second) : 0;
}

double PaymentTotals::unitemised(const MrPayDRecord &line) const
{
    return cents(cents(line.AmountPaid) - cents(line.NettAmount) - own(line));
}

double PaymentTotals::addLine(const MrPayDRecord &line, bool fromFile)
{
    const double amount = cents(line.AmountPaid);
    m_gross = cents(m_gross + amount);
    m_items += line.QtyPaid;
    if (!fromFile)
        return cents(amount - own(line));
    m_unitemised = cents(m_unitemised + unitemised(line));
    return cents(line.NettAmount);
}

double PaymentTotals::adjustments() const
{
    return cents(m_costs + m_unitemised);
}

double PaymentTotals::nett() const
{
    return cents(m_gross - (adjustments() + m_vat));
}

std::vector<bool> PaymentTotals::fromPaymentFile(const std::vector<MrPayDRecord> &lines) const
{
    std::vector<bool> fromFile(lines.size(), false);
    std::vector<size_t> numbered;   // lines numbered as the form's whose nett is not what it gives
    double left = 0;                // what the file's lines leave beyond their costs
    for (size_t i = 0; i < lines.size(); ++i) {
        const double rest = unitemised(lines[i]);
        if (lines[i].DetailCostNumber == 0)
            fromFile[i] = true;   // linked as the transfer links it
        else if (rest != 0)
            numbered.push_back(i);
        else
            continue;
        left = cents(left + rest);
    }
    // A form's line nets its own costs at every commit, and the form's payment's adjustments are
    // its cost rows: the lines numbered as the form's that leave something over are the file's
    // only when that is what the header's adjustments go beyond the cost rows.
    if (!numbered.empty() && m_storedAdjustments && cents(*m_storedAdjustments - m_costs) == left)
        for (const size_t i : numbered)
            fromFile[i] = true;
    return fromFile;
}

} // namespace zrv01::trade
