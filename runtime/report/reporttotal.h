// One running total of a report control (SUM, CNT, AVE, MIN, MAX). Internal to the engine.
// Whole numbers and Decimal values are summed exactly; a value that its column prints to some
// places counts as printed, rounded to them, so that a column adds up to its total; other REAL
// (double) values with compensated summation, so that thousands of rows add up without drift.
#pragma once

#include <QVariant>

#include "runtime/core/decimal.h"
#include "runtime/report/reportstructure.h"

namespace rt {

class ReportTotal
{
public:
    // `places`: the places the value is printed with (rounded half away from zero to them, as
    // pictures round); -1 adds it as it is.
    void add(const QVariant &value, int places = -1);
    void reset() { *this = ReportTotal(); }
    // The total shown for `kind`. With nothing tallied every kind gives 0; an average of
    // nothing is 0, never a division by zero. A sum of whole numbers is a qint64, of whole
    // numbers and Decimals a Decimal, and with any REAL value a double.
    QVariant result(TotalKind kind) const;

private:
    QVariant sum() const;

    qint64 m_count = 0;        // tallies, values or not
    qint64 m_numbers = 0;      // tallies that carried a value
    Decimal m_exact;           // sum of the whole-number and Decimal values
    bool m_decimal = false;    // a Decimal value was among them
    double m_realSum = 0;      // sum of the REAL values ...
    double m_compensation = 0; // ... and the low-order part lost in it
    bool m_real = false;       // a REAL value was among them
    QVariant m_minimum;
    QVariant m_maximum;
};

// Orders two report values: numbers by value whatever their types (Decimal included), other
// values as QVariant orders them. -1, 0 or 1; values that cannot be ordered compare as equal.
int compareReportValues(const QVariant &a, const QVariant &b);

// Whether a value is a number type (whole, REAL or Decimal).
bool isReportNumber(const QVariant &value);

} // namespace rt
