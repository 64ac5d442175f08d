// Exact decimal arithmetic on 128-bit scaled integers; see decimal.h for the rules.
#include "runtime/core/decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace rt {

// Small and plain enough for QVariant to keep it in place (no heap block per value).
static_assert(sizeof(Decimal) <= 3 * sizeof(void *) && alignof(Decimal) <= alignof(double)
              && std::is_trivially_copyable_v<Decimal> && std::is_trivially_destructible_v<Decimal>);

namespace {

__extension__ using Int128 = __int128;

// 10^0 .. 10^38, the powers an Int128 holds.
constexpr std::array<Int128, 39> Powers = [] {
    std::array<Int128, 39> t{};
    t[0] = 1;
    for (size_t i = 1; i < t.size(); ++i)
        t[i] = t[i - 1] * 10;
    return t;
}();

Int128 pow10(int n)
{
    Q_ASSERT(n >= 0 && n <= 38);
    return Powers[size_t(n)];
}

Int128 absValue(Int128 v) { return v < 0 ? -v : v; }

// value * 10^n, false on overflow.
bool scaleUp(Int128 value, int n, Int128 *out)
{
    if (n > 38)
        return value == 0 ? (*out = 0, true) : false;
    // Within 64 bits when both fit: the same product without 128-bit arithmetic.
    qint64 small;
    if (n <= 18 && value >= std::numeric_limits<qint64>::min() && value <= std::numeric_limits<qint64>::max()
        && !__builtin_mul_overflow(qint64(value), qint64(pow10(n)), &small)) {
        *out = small;
        return true;
    }
    return !__builtin_mul_overflow(value, pow10(n), out);
}

// numerator / denominator rounded half away from zero; denominator != 0.
Int128 divideRounded(Int128 numerator, Int128 denominator)
{
    // Most values are far below 2^62: the same in 64-bit arithmetic, which is much cheaper.
    constexpr Int128 Small = Int128(1) << 62;
    if (numerator > -Small && numerator < Small && denominator > -Small && denominator < Small) {
        const qint64 n = qint64(numerator);
        const qint64 d = qint64(denominator);
        qint64 q = n / d;
        const qint64 r = n % d < 0 ? -(n % d) : n % d;
        const qint64 ad = d < 0 ? -d : d;
        if (r >= ad - r)
            q += ((n < 0) != (d < 0)) ? -1 : 1;
        return q;
    }
    Int128 q = numerator / denominator;
    const Int128 r = absValue(numerator % denominator);
    if (r >= absValue(denominator) - r)
        q += ((numerator < 0) != (denominator < 0)) ? -1 : 1;
    return q;
}

// value / 10^n rounded half away from zero.
Int128 scaleDown(Int128 value, int n)
{
    if (n > 38)
        return 0;
    return divideRounded(value, pow10(n));
}

// Parses [sign] digits [. digits] from ASCII text. Leading zeros are dropped; the digits kept
// are written to `digits` with the number of decimals in *decimals.
struct ParsedNumber
{
    bool negative = false;
    QByteArray digits;   // integer and fraction digits, no leading zeros
    int decimals = 0;
};

std::optional<ParsedNumber> parseNumber(const char *begin, const char *end)
{
    ParsedNumber n;
    const char *p = begin;
    if (p != end && (*p == '-' || *p == '+')) {
        n.negative = *p == '-';
        ++p;
    }
    bool sawDigit = false;
    bool sawPoint = false;
    for (; p != end; ++p) {
        if (*p >= '0' && *p <= '9') {
            sawDigit = true;
            if (!(n.digits.isEmpty() && *p == '0') || sawPoint)
                n.digits.append(*p);
            if (sawPoint)
                ++n.decimals;
        } else if (*p == '.' && !sawPoint) {
            sawPoint = true;
        } else {
            return std::nullopt;
        }
    }
    if (!sawDigit)
        return std::nullopt;
    return n;
}

} // namespace

Decimal Decimal::make(Int128 value, int places)
{
    if (places < 0 || places > MaxPlaces)
        return invalid();
    // Too many digits: give up decimals (rounding) before giving up the value.
    while (absValue(value) >= pow10(MaxDigits) && places > 0) {
        value = scaleDown(value, 1);
        --places;
    }
    if (absValue(value) >= pow10(MaxDigits))
        return invalid();
    Decimal d;
    d.setValue(value);
    d.m_places = places;
    return d;
}

Decimal Decimal::invalid()
{
    Decimal d;
    d.m_valid = false;
    return d;
}

Decimal Decimal::fromInt(qint64 value)
{
    // Any 64-bit integer is within MaxDigits: nothing for make() to check.
    Decimal d;
    d.setValue(value);
    return d;
}

Decimal Decimal::fromScaled(qint64 scaled, int places)
{
    return make(scaled, places);
}

std::optional<Decimal> Decimal::fromString(QStringView text)
{
    const QByteArray latin = text.trimmed().toLatin1();
    const auto parsed = parseNumber(latin.constData(), latin.constData() + latin.size());
    if (!parsed || parsed->decimals > MaxPlaces)
        return std::nullopt;
    // Leading zeros of the fraction were kept; only the significant digits count.
    QByteArray significant = parsed->digits;
    while (significant.size() > 1 && significant.front() == '0')
        significant.remove(0, 1);
    if (significant.size() > MaxDigits)
        return std::nullopt;
    Int128 value = 0;
    for (char c : parsed->digits)
        value = value * 10 + (c - '0');
    return make(parsed->negative ? -value : value, parsed->decimals);
}

Decimal Decimal::fromDouble(double v, int places)
{
    if (!std::isfinite(v))
        return Decimal();
    places = qBound(0, places, int(MaxPlaces));
    // Most stored values are whole or have a few decimals. When |v| is the double nearest some
    // r / 10^k with r below 2^40 and k <= places, that decimal is its shortest form (the doubles
    // there lie closer together than 10^-k, so no other such decimal reads back as v), and no
    // rounding is needed: the same value as the text route below, without printing.
    const double magnitude = std::fabs(v);
    constexpr double Exact = 1099511627776.0;   // 2^40
    double scale = 1;
    for (int k = 0; k <= places && magnitude * scale < Exact; ++k, scale *= 10) {
        const double r = std::nearbyint(magnitude * scale);
        if (r / scale == magnitude) {
            // Below 2^40 * 10^18, well within MaxDigits: nothing for make() to check.
            const Int128 value = Int128(qint64(r)) * pow10(places - k);
            Decimal d;
            d.setValue(std::signbit(v) ? -value : value);
            d.m_places = places;
            return d;
        }
    }
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    if (result.ec != std::errc())
        return invalid();
    // The digits as parseNumber() keeps them (no leading zeros of the whole part), read in place.
    const char *p = buffer;
    const char *const end = result.ptr;
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    char digits[sizeof buffer];
    int count = 0;
    int decimals = 0;
    bool sawDigit = false;
    bool sawPoint = false;
    for (; p != end; ++p) {
        if (*p >= '0' && *p <= '9') {
            sawDigit = true;
            if (!(count == 0 && *p == '0') || sawPoint)
                digits[count++] = *p;
            if (sawPoint)
                ++decimals;
        } else if (*p == '.' && !sawPoint) {
            sawPoint = true;
        } else {
            return invalid();
        }
    }
    if (!sawDigit)
        return invalid();
    // Round the shortest form half away from zero at `places`.
    const int intDigits = count - decimals;
    bool roundUp = false;
    if (decimals > places) {
        roundUp = digits[intDigits + places] >= '5';
        count = intDigits + places;
        decimals = places;
    }
    if (intDigits + places > MaxDigits)
        return invalid();
    Int128 value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (digits[i] - '0');
    if (!scaleUp(value, places - decimals, &value))
        return invalid();
    if (roundUp)
        ++value;
    return make(negative ? -value : value, places);
}

Decimal Decimal::fromPackedBcd(const unsigned char *bytes, int width, int places)
{
    const int digits = 2 * width - 1;
    if (width < 1 || width > 16 || places < 0 || places > qMin(digits, int(MaxPlaces)))
        return invalid();
    Int128 value = 0;
    for (int i = 1; i < 2 * width; ++i) {
        const int nibble = (i % 2 == 0) ? bytes[i / 2] >> 4 : bytes[i / 2] & 0x0F;
        if (nibble > 9)
            return invalid();
        value = value * 10 + nibble;
    }
    const bool negative = (bytes[0] >> 4) != 0;
    return make(negative ? -value : value, places);
}

bool Decimal::toPackedBcd(unsigned char *bytes, int width, int places) const
{
    const int digits = 2 * width - 1;
    if (!m_valid || width < 1 || width > 16 || places < 0 || places > qMin(digits, int(MaxPlaces)))
        return false;
    const Decimal r = roundedTo(places);
    if (!r.m_valid || absValue(r.value()) >= pow10(digits))
        return false;
    unsigned char out[16] = {};
    Int128 magnitude = absValue(r.value());
    for (int i = 2 * width - 1; i >= 1; --i) {
        const int digit = int(magnitude % 10);
        magnitude /= 10;
        if (i % 2 == 0)
            out[i / 2] |= digit << 4;
        else
            out[i / 2] |= digit;
    }
    if (r.value() < 0)
        out[0] |= 0xD0;
    std::memcpy(bytes, out, width);
    return true;
}

bool Decimal::fitsField(const Decimal &value, int width, int places)
{
    unsigned char scratch[16];
    return value.toPackedBcd(scratch, width, places);
}

Decimal Decimal::roundedTo(int places) const
{
    if (!m_valid)
        return *this;
    places = qBound(0, places, int(MaxPlaces));
    if (places == m_places)
        return *this;   // already within the digits make() allows
    if (places > m_places) {
        Int128 v;
        if (!scaleUp(value(), places - m_places, &v))
            return invalid();
        return make(v, places);
    }
    return make(scaleDown(value(), m_places - places), places);
}

qint64 Decimal::scaledTo(int places, bool *ok) const
{
    const Decimal r = roundedTo(places);
    const bool fits = r.m_valid && r.value() >= std::numeric_limits<qint64>::min()
                      && r.value() <= std::numeric_limits<qint64>::max();
    if (ok)
        *ok = fits;
    return fits ? qint64(r.value()) : 0;
}

double Decimal::toDouble() const
{
    if (!m_valid)
        return 0.0;
    // Through the text form so that 0.1 gives the double nearest 0.1.
    const QByteArray text = toString().toLatin1();
    double v = 0.0;
    std::from_chars(text.constData(), text.constData() + text.size(), v);
    return v;
}

QString Decimal::toString() const
{
    if (!m_valid)
        return QStringLiteral("#");
    // At most 39 digits (an Int128), a point and a sign.
    char text[48];
    char *const end = text + sizeof text;
    char *p = end;
    Int128 magnitude = absValue(value());
    int digits = 0;
    // The digits beyond 64 bits first, then the rest in 64-bit arithmetic.
    while (magnitude > Int128(std::numeric_limits<quint64>::max())) {
        *--p = char('0' + int(magnitude % 10));
        magnitude /= 10;
        ++digits;
    }
    quint64 low = quint64(magnitude);
    do {
        *--p = char('0' + int(low % 10));
        low /= 10;
        ++digits;
    } while (low != 0);
    while (digits <= m_places) {
        *--p = '0';
        ++digits;
    }
    if (m_places > 0) {
        // The point goes before the last m_places digits.
        std::memmove(p - 1, p, size_t(digits - m_places));
        --p;
        end[-m_places - 1] = '.';
    }
    if (value() < 0)
        *--p = '-';
    return QString::fromLatin1(p, qsizetype(end - p));
}

int Decimal::sign() const
{
    if (!m_valid || value() == 0)
        return 0;
    return value() < 0 ? -1 : 1;
}

Decimal Decimal::abs() const
{
    return value() < 0 ? -*this : *this;
}

Decimal Decimal::operator-() const
{
    Decimal d = *this;
    d.setValue(-d.value());
    return d;
}

Decimal Decimal::operator+(const Decimal &other) const
{
    if (!m_valid || !other.m_valid)
        return invalid();
    const int places = qMax(m_places, other.m_places);
    Int128 a, b, sum;
    if (!scaleUp(value(), places - m_places, &a) || !scaleUp(other.value(), places - other.m_places, &b)
        || __builtin_add_overflow(a, b, &sum))
        return invalid();
    return make(sum, places);
}

Decimal Decimal::operator-(const Decimal &other) const
{
    return *this + (-other);
}

namespace {
// Drops trailing zero decimals.
void normalise(Int128 *value, int *places)
{
    while (*places > 0 && *value % 10 == 0) {
        *value /= 10;
        --*places;
    }
}
} // namespace

Decimal Decimal::operator*(const Decimal &other) const
{
    if (!m_valid || !other.m_valid)
        return invalid();
    Int128 a = value(), b = other.value(), product;
    int pa = m_places, pb = other.m_places;
    if (__builtin_mul_overflow(a, b, &product)) {
        normalise(&a, &pa);
        normalise(&b, &pb);
        if (__builtin_mul_overflow(a, b, &product))
            return invalid();
    }
    int places = pa + pb;
    if (places > MaxPlaces) {
        product = scaleDown(product, places - MaxPlaces);
        places = MaxPlaces;
    }
    return make(product, places);
}

Decimal Decimal::operator/(const Decimal &other) const
{
    if (!m_valid || !other.m_valid)
        return invalid();
    if (other.value() == 0)
        return Decimal();
    Int128 a = value(), b = other.value();
    int pa = m_places, pb = other.m_places;
    normalise(&a, &pa);
    normalise(&b, &pb);
    // quotient * 10^places = a * 10^(places - pa + pb) / b
    for (int places = MaxPlaces; places >= 0; --places) {
        const int k = places - pa + pb;
        if (k < 0)
            break;
        Int128 numerator;
        if (!scaleUp(a, k, &numerator))
            continue;
        Int128 q = divideRounded(numerator, b);
        int p = places;
        normalise(&q, &p);
        return make(q, p);
    }
    return invalid();
}

int Decimal::compare(const Decimal &other) const
{
    const Int128 a = m_valid ? value() : 0;
    const Int128 b = other.m_valid ? other.value() : 0;
    const int pa = m_valid ? m_places : 0;
    const int pb = other.m_valid ? other.m_places : 0;
    // Whole parts first, so that no alignment can overflow; then the fractions.
    const Int128 wholeA = a / pow10(pa), wholeB = b / pow10(pb);
    if (wholeA != wholeB)
        return wholeA < wholeB ? -1 : 1;
    const int places = qMax(pa, pb);
    const Int128 fracA = (a - wholeA * pow10(pa)) * pow10(places - pa);
    const Int128 fracB = (b - wholeB * pow10(pb)) * pow10(places - pb);
    if (fracA == fracB)
        return 0;
    return fracA < fracB ? -1 : 1;
}

} // namespace rt
