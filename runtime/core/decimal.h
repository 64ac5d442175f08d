// Exact decimal numbers for money, prices, rates and quantities that must not drift: the values
// of DECIMAL w,p fields (w bytes of packed BCD, 2w-1 digits, p of them after the point).
// A Decimal is a 128-bit scaled integer with its own number of places; arithmetic never rounds
// except where a division or a very long product must, and assignment to a field rounds half
// away from zero. A result too large to hold is "invalid" (see isValid), never wrapped.
#pragma once

#include <optional>

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include "runtime_export.h"

namespace rt {

class ORVA_RUNTIME_EXPORT Decimal
{
public:
    // Most places a value carries; a division gives at most this many.
    static constexpr int MaxPlaces = 18;
    // Most digits a value holds in all (well above the 15 of the widest field).
    static constexpr int MaxDigits = 36;

    constexpr Decimal() = default;
    // An integer value with no places.
    static Decimal fromInt(qint64 value);
    // scaled / 10^places, e.g. fromScaled(1999, 2) is 19.99. places 0..MaxPlaces (else invalid).
    static Decimal fromScaled(qint64 scaled, int places);
    // Text as a user or a file writes a number: optional blanks, an optional sign, digits with an
    // optional point and decimals ("12", "-0.05", "+3.", ".5"). Anything else, more than
    // MaxPlaces decimals or more than MaxDigits digits: nullopt.
    static std::optional<Decimal> fromString(QStringView text);
    // The double's shortest decimal form (so 2.675 is 2.675, not 2.67499...), rounded half away
    // from zero to `places`. NaN and infinities give 0; a value too large gives an invalid Decimal.
    static Decimal fromDouble(double v, int places);

    // The packed BCD form of a record buffer: `width` bytes, a sign half-byte first (0 positive,
    // 0xD negative; any non-zero sign half-byte reads as negative), then 2*width-1 digits, most
    // significant first, the last `places` of them after the point. A digit half-byte above 9
    // gives an invalid Decimal.
    static Decimal fromPackedBcd(const unsigned char *bytes, int width, int places);
    // Writes the value rounded half away from zero to `places` in that form. Returns false, and
    // leaves the buffer unchanged, when the value is invalid or does not fit 2*width-1 digits.
    [[nodiscard]] bool toPackedBcd(unsigned char *bytes, int width, int places) const;
    // Whether the value, rounded to `places`, fits a DECIMAL width,places field.
    [[nodiscard]] static bool fitsField(const Decimal &value, int width, int places);

    // Rounded half away from zero to `places` (a value with fewer places is returned as it is,
    // with `places` places).
    Decimal roundedTo(int places) const;
    // The value rounded to `places` as a scaled integer (19.99 at 2 places: 1999). *ok is set to
    // false, and 0 returned, when it does not fit 64 bits or the value is invalid.
    qint64 scaledTo(int places, bool *ok = nullptr) const;
    // Nearest double (0 for an invalid value).
    double toDouble() const;
    // Plain text with the places the value carries: "-1234.50", "0.05", "7". Invalid: "#".
    QString toString() const;

    // Number of places the value carries.
    int places() const { return m_places; }
    // False after an overflow or a corrupt packed value; invalid values stay invalid through
    // arithmetic, compare as 0 and are refused by toPackedBcd/scaledTo/fitsField.
    bool isValid() const { return m_valid; }
    bool isZero() const { return m_valid && m_low == 0 && m_high == 0; }
    bool isNegative() const { return m_valid && m_high < 0; }
    // 1, 0 or -1.
    int sign() const;
    Decimal abs() const;

    Decimal operator-() const;
    Decimal operator+(const Decimal &other) const;
    Decimal operator-(const Decimal &other) const;
    Decimal operator*(const Decimal &other) const;
    // Division rounds half away from zero to MaxPlaces places (fewer when the quotient is very
    // large), with trailing zeros dropped. Division by zero gives 0.
    Decimal operator/(const Decimal &other) const;
    Decimal &operator+=(const Decimal &other) { return *this = *this + other; }
    Decimal &operator-=(const Decimal &other) { return *this = *this - other; }
    Decimal &operator*=(const Decimal &other) { return *this = *this * other; }
    Decimal &operator/=(const Decimal &other) { return *this = *this / other; }

    // Compares values whatever their places (2.50 == 2.5).
    int compare(const Decimal &other) const;
    bool operator==(const Decimal &other) const { return compare(other) == 0; }
    bool operator!=(const Decimal &other) const { return compare(other) != 0; }
    bool operator<(const Decimal &other) const { return compare(other) < 0; }
    bool operator<=(const Decimal &other) const { return compare(other) <= 0; }
    bool operator>(const Decimal &other) const { return compare(other) > 0; }
    bool operator>=(const Decimal &other) const { return compare(other) >= 0; }

private:
    __extension__ using Int128 = __int128;
    __extension__ using UInt128 = unsigned __int128;
    static Decimal make(Int128 value, int places);
    static Decimal invalid();

    // The scaled integer as two 64-bit words, so that a Decimal is 24 bytes with 8-byte
    // alignment and a QVariant holds it in place instead of on the heap.
    Int128 value() const { return Int128((static_cast<UInt128>(quint64(m_high)) << 64) | m_low); }
    void setValue(Int128 v)
    {
        m_low = quint64(v);
        m_high = qint64(v >> 64);
    }

    quint64 m_low = 0;
    qint64 m_high = 0;
    int m_places = 0;
    bool m_valid = true;
};

} // namespace rt
