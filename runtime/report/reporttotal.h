// One running total of a report control (SUM, CNT, AVE, MIN, MAX). Internal to the engine.
// Whole numbers are summed exactly in 64 bits; other numbers in double with compensated
// summation, so that thousands of rows of amounts add up without drift.
#pragma once

#include <QVariant>

#include "runtime/report/reportstructure.h"

namespace rt {

class ReportTotal
{
public:
    void add(const QVariant &value);
    void reset() { *this = ReportTotal(); }
    // The total shown for `kind`. With nothing tallied every kind gives 0; an average of
    // nothing is 0, never a division by zero.
    QVariant result(TotalKind kind) const;

private:
    qint64 m_count = 0;        // tallies, values or not
    qint64 m_numbers = 0;      // tallies that carried a value
    qint64 m_wholeSum = 0;     // sum of the whole-number values
    double m_realSum = 0;      // sum of the other values ...
    double m_compensation = 0; // ... and the low-order part lost in it
    bool m_whole = true;       // every value so far was a whole-number type
    QVariant m_minimum;
    QVariant m_maximum;
};

} // namespace rt
