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

void PaymentTotals::addCost(const MrPayCRecord &cost)
{
    const double amount = cents(cost.CostAmount), vat = cents(cost.VatPart);
    m_costs = cents(m_costs + amount);
    m_vat = cents(m_vat + vat);
    m_perLine[{noteOf(cost.DnNumber), qint32(cost.DetailCostNumber)}] += amount + vat;
}

double PaymentTotals::addLine(const MrPayDRecord &line)
{
    const double amount = cents(line.AmountPaid);
    m_gross = cents(m_gross + amount);
    m_items += line.QtyPaid;
    const auto it = m_perLine.find({noteOf(line.DnNumber), qint32(line.DetailCostNumber)});
    const double own = it != m_perLine.end() ? cents(it->second) : 0;
    if (!fromPaymentFile(line))
        return cents(amount - own);
    const double nett = cents(line.NettAmount);
    m_unitemised = cents(m_unitemised + (amount - nett - own));
    return nett;
}

double PaymentTotals::adjustments() const
{
    return cents(m_costs + m_unitemised);
}

double PaymentTotals::nett() const
{
    return cents(m_gross - (adjustments() + m_vat));
}

bool PaymentTotals::fromPaymentFile(const MrPayDRecord &line)
{
    return line.DetailCostNumber == 0;
}

} // namespace zrv01::trade
