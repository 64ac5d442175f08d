// Report totals.
#include "runtime/report/reporttotal.h"

#include <cmath>

namespace rt {

namespace {

// Accumulates the values of one total and orders report values for its minimum and maximum. add()
// puts whole numbers, Decimals and finite reals with known places into an exact sum, and other
// values into a compensated double sum. The flags it sets on the way decide in sum() which type
// the result has, and result() derives each kind of total from this shared state.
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

bool isDecimal(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<Decimal>();
}

bool isReal(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// Callers rule out reals first, since toLongLong() would lose their fraction.
Decimal exactOf(const QVariant &value)
{
    return isDecimal(value) ? value.value<Decimal>() : Decimal::fromInt(value.toLongLong());
}

} // namespace

bool isReportNumber(const QVariant &value)
{
    return isWholeType(value) || isDecimal(value) || isReal(value);
}

int compareReportValues(const QVariant &a, const QVariant &b)
{
    if (isReportNumber(a) && isReportNumber(b)) {
        // Exact comparison matters for large values: as doubles, 9007199254740993 and
        // 9007199254740992 would come out equal.
        if (!isReal(a) && !isReal(b))
            return exactOf(a).compare(exactOf(b));
        const double x = isDecimal(a) ? a.value<Decimal>().toDouble() : a.toDouble();
        const double y = isDecimal(b) ? b.value<Decimal>().toDouble() : b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const QPartialOrdering order = QVariant::compare(a, b);
    return order == QPartialOrdering::Less ? -1 : order == QPartialOrdering::Greater ? 1 : 0;
}

void ReportTotal::add(const QVariant &value, int places)
{
    // Counted before the null test, while m_numbers counts only real values. Tallying 10, null and
    // 20 gives a count of 3 but an average of 30 / 2 = 15.
    ++m_count;
    if (!value.isValid() || value.isNull())
        return;
    ++m_numbers;
    if (isWholeType(value) || isDecimal(value)) {
        m_decimal = m_decimal || isDecimal(value);
        const Decimal exact = exactOf(value);
        // Rounds each value before adding, not the sum afterwards: 0.125 twice at two places adds
        // 0.13 + 0.13 = 0.26, matching the printed column, where the plain sum would be 0.25.
        m_exact += places >= 0 && exact.places() > places ? exact.roundedTo(places) : exact;
    } else if (places >= 0 && isReal(value) && std::isfinite(value.toDouble())) {
        // The amount goes into the exact sum, but the flag still makes the result a double.
        m_real = true;
        m_exact += Decimal::fromDouble(value.toDouble(), places);
    } else {
        m_real = true;
        const double x = value.toDouble();
        if (std::isfinite(x)) {
            // Neumaier's compensated summation.
            const double t = m_realSum + x;
            // The smaller operand is the one that loses digits. Adding 1 to 1e16 leaves t at 1e16,
            // and (1e16 - t) + 1 saves the lost 1 in m_compensation. Both branches need the old
            // m_realSum, so it is replaced only afterwards.
            if (std::fabs(m_realSum) >= std::fabs(x))
                m_compensation += (m_realSum - t) + x;
            else
                m_compensation += (x - t) + m_realSum;
            m_realSum = t;
        }
    }
    // The first value seeds the minimum, and an equal later one does not replace it. The value is
    // kept unrounded and in its own type.
    if (!m_minimum.isValid() || compareReportValues(value, m_minimum) < 0)
        m_minimum = value;
    if (!m_maximum.isValid() || compareReportValues(value, m_maximum) > 0)
        m_maximum = value;
}

QVariant ReportTotal::sum() const
{
    if (m_real)
        return m_exact.toDouble() + m_realSum + m_compensation;
    if (m_decimal)
        return QVariant::fromValue(m_exact);
    return QVariant(m_exact.scaledTo(0));
}

QVariant ReportTotal::result(TotalKind kind) const
{
    switch (kind) {
    case TotalKind::Sum:
        return sum();
    case TotalKind::Count:
        return QVariant(m_count);
    case TotalKind::Average:
        if (m_numbers == 0)
            return QVariant(qint64(0));
        if (m_real)
            return sum().toDouble() / double(m_numbers);
        // Divides as Decimal even when all values were whole, so the average of 1 and 2 is not cut
        // to 1.
        return QVariant::fromValue(m_exact / Decimal::fromInt(m_numbers));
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
