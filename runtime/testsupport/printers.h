// Readable GoogleTest output for Qt strings and the runtime's values: include it in a test that
// compares them with EXPECT_EQ.
#pragma once

#include <ostream>

#include <QByteArray>
#include <QString>

#include "runtime/core/decimal.h"

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << "0x" << b.toHex().toStdString();
}

namespace rt {
inline void PrintTo(const Decimal &d, std::ostream *os)
{
    *os << d.toString().toStdString();
}
} // namespace rt
