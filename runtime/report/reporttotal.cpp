// Report totals.
#include "runtime/report/reporttotal.h"

#include <cmath>

namespace rt {

namespace {

bool isWholeType(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

void ReportTotal::add(const QVariant &value)
{
    ++m_count;
    if (!value.isValid() || value.isNull())
        return;
    ++m_numbers;
    if (isWholeType(value)) {
        m_wholeSum += value.toLongLong();
    } else {
        m_whole = false;
        const double x = value.toDouble();
        if (std::isfinite(x)) {
            // Neumaier's compensated summation.
            const double t = m_realSum + x;
            if (std::fabs(m_realSum) >= std::fabs(x))
                m_compensation += (m_realSum - t) + x;
            else
                m_compensation += (x - t) + m_realSum;
            m_realSum = t;
        }
    }
    if (!m_minimum.isValid() || QVariant::compare(value, m_minimum) == QPartialOrdering::Less)
        m_minimum = value;
    if (!m_maximum.isValid() || QVariant::compare(value, m_maximum) == QPartialOrdering::Greater)
        m_maximum = value;
}

QVariant ReportTotal::result(TotalKind kind) const
{
    const double realTotal = double(m_wholeSum) + m_realSum + m_compensation;
    switch (kind) {
    case TotalKind::Sum:
        return m_whole ? QVariant(m_wholeSum) : QVariant(realTotal);
    case TotalKind::Count:
        return QVariant(m_count);
    case TotalKind::Average:
        return m_numbers > 0 ? QVariant(realTotal / double(m_numbers)) : QVariant(0.0);
    case TotalKind::Minimum:
        return m_minimum.isValid() ? m_minimum : QVariant(qint64(0));
    case TotalKind::Maximum:
        return m_maximum.isValid() ? m_maximum : QVariant(qint64(0));
    case TotalKind::None:
        break;
    }
    return QVariant();
}

} // namespace rt
