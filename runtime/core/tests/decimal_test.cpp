/*
 * Checks exact decimal arithmetic, rounding, text parsing and the packed form stored in records.
 * Most values enter as text through dec, so no binary floating point disturbs an expected result.
 * Three kinds of trouble are kept apart: text that cannot be parsed yields no value, a result too
 * large for a Decimal becomes an invalid one that stays invalid, and a value too wide for a field
 * is refused when it is written.
 */
#include "runtime/core/decimal.h"

#include <cstring>

#include <gtest/gtest.h>

#include "runtime/testsupport/printers.h"

namespace {

using rt::Decimal;

// Reports a bad literal as a test failure and carries on with a default Decimal, which is zero, so
// the calling test still runs on.
Decimal dec(const char *text)
{
    const auto d = Decimal::fromString(QString::fromLatin1(text));
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(Decimal());
}

TEST(Decimal, ArithmeticIsExact)
{
    EXPECT_EQ(dec("0.05") + dec("0.10"), dec("0.15"));
    EXPECT_EQ((dec("0.05") + dec("0.10")).toString(), QStringLiteral("0.15"));
    EXPECT_EQ(dec("1000.10") + dec("0.20"), dec("1000.30"));
    EXPECT_EQ(dec("0.30") - dec("0.10") - dec("0.20"), Decimal());
    EXPECT_EQ(dec("12.5") * dec("0.15"), dec("1.875"));
    EXPECT_EQ(dec("-3") * dec("2.50"), dec("-7.5"));
    EXPECT_EQ(dec("10") / dec("4"), dec("2.5"));
    // One third has no finite decimal form, so such quotients are compared only after rounding.
    EXPECT_EQ((dec("1") / dec("3")).roundedTo(2), dec("0.33"));
    EXPECT_EQ((dec("2") / dec("3")).roundedTo(2), dec("0.67"));
    EXPECT_EQ((dec("-2") / dec("3")).roundedTo(2), dec("-0.67"));
    // 13 digits of money times a 3-place quantity keeps every digit.
    EXPECT_EQ(dec("99999999999.99") * dec("1000.001"), dec("100000099999989.99999"));
}

TEST(Decimal, DivisionByZeroIsZero)
{
    const Decimal q = dec("12.34") / dec("0.00");
    EXPECT_TRUE(q.isValid());
    EXPECT_TRUE(q.isZero());
}

TEST(Decimal, RoundsHalfAwayFromZero)
{
    struct Case { const char *value; int places; const char *expected; };
    const Case cases[] = {
        {"2.675", 2, "2.68"}, {"-2.675", 2, "-2.68"}, {"2.674", 2, "2.67"},
        {"-2.5", 0, "-3"},    {"2.5", 0, "3"},        {"-2.4", 0, "-2"},
        {"0.005", 2, "0.01"}, {"1.5", 3, "1.500"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const Decimal r = dec(c.value).roundedTo(c.places);
        // Compared as text because equality ignores trailing zeros: 1.5 rounded to 3 places must
        // read 1.500, which == could not tell from 1.5.
        EXPECT_EQ(r.toString(), QString::fromLatin1(c.expected));
    }
    // Doubles are taken at their shortest decimal form, not their binary expansion.
    EXPECT_EQ(Decimal::fromDouble(2.675, 2).toString(), QStringLiteral("2.68"));
    // The double nearest to 1.005 lies slightly below it, so rounding its binary value would give
    // 1.00.
    EXPECT_EQ(Decimal::fromDouble(1.005, 2).toString(), QStringLiteral("1.01"));
    EXPECT_EQ(Decimal::fromDouble(-2.5, 0).toString(), QStringLiteral("-3"));
    EXPECT_EQ(Decimal::fromDouble(0.1 + 0.2, 2), dec("0.30"));
    EXPECT_TRUE(Decimal::fromDouble(std::nan(""), 2).isZero());
    EXPECT_DOUBLE_EQ(dec("1234.56").toDouble(), 1234.56);
}

TEST(Decimal, ScaledIntegers)
{
    bool ok = false;
    EXPECT_EQ(dec("19.995").scaledTo(2, &ok), 2000);
    EXPECT_TRUE(ok);
    EXPECT_EQ(dec("-19.994").scaledTo(2, &ok), -1999);
    EXPECT_EQ(Decimal::fromScaled(1999, 2), dec("19.99"));
    // These 24 digits fit a Decimal but not the integer returned. The result 0 looks like a true
    // zero, so only ok tells the two apart.
    EXPECT_EQ(dec("123456789012345678901234").scaledTo(0, &ok), 0);
    EXPECT_FALSE(ok);
}

TEST(Decimal, TextIsParsedStrictly)
{
    EXPECT_EQ(dec(" -0.05 "), Decimal::fromScaled(-5, 2));
    EXPECT_EQ(dec("+3."), Decimal::fromInt(3));
    EXPECT_EQ(dec(".5").toString(), QStringLiteral("0.5"));
    for (const char *bad : {"", " ", "abc", "1.2.3", "1,000", "--1", ".", "1e5", "12a"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Decimal::fromString(QString::fromLatin1(bad)).has_value());
    }
}

TEST(Decimal, ComparesValuesWhateverThePlaces)
{
    EXPECT_EQ(dec("2.50"), dec("2.5"));
    EXPECT_LT(dec("-0.5"), dec("0.5"));
    EXPECT_GT(dec("1.001"), dec("1"));
    EXPECT_LT(dec("-1.001"), dec("-1"));
    EXPECT_GT(dec("100"), dec("99.999999"));
}

TEST(Decimal, PackedBcdFollowsTheRecordLayout)
{
    struct Case { std::vector<unsigned char> bytes; int places; const char *value; };
    // A field of n bytes holds 2n - 1 digits, and the leading half-byte is 0 in these positive
    // values. The bytes 01 00 00 with 2 places therefore read as the digits 10000, which is
    // 100.00.
    const Case cases[] = {
        {{0x00, 0x05}, 2, "0.05"},
        {{0x00, 0x05, 0x00}, 2, "5.00"},
        {{0x01, 0x00, 0x00}, 2, "100.00"},
        {{0x00, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12}, 2, "1234567890.12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const int width = int(c.bytes.size());
        EXPECT_EQ(Decimal::fromPackedBcd(c.bytes.data(), width, c.places), dec(c.value));
        // 0xEE occurs in no expected record, so a byte that toPackedBcd skipped would show.
        std::vector<unsigned char> written(width, 0xEE);
        ASSERT_TRUE(dec(c.value).toPackedBcd(written.data(), width, c.places));
        EXPECT_EQ(written, c.bytes);
    }
    // Negative values and rounding on the way in survive a round trip.
    unsigned char buffer[4];
    ASSERT_TRUE(dec("-123.456").toPackedBcd(buffer, 4, 2));
    EXPECT_EQ(Decimal::fromPackedBcd(buffer, 4, 2), dec("-123.46"));
    // A digit half-byte above 9 is corrupt data, not a number.
    const unsigned char corrupt[2] = {0x00, 0x0A};
    EXPECT_FALSE(Decimal::fromPackedBcd(corrupt, 2, 0).isValid());
}

TEST(Decimal, OverflowIsReportedNeverWrapped)
{
    // DECIMAL 3,2 holds 5 digits: 999.99 at most.
    const Decimal max = dec("999.99");
    EXPECT_TRUE(Decimal::fitsField(max, 3, 2));
    const Decimal over = max + dec("0.01");
    EXPECT_FALSE(Decimal::fitsField(over, 3, 2));
    // Known bytes, so that a refused write can be seen to leave the buffer as it was.
    unsigned char buffer[3] = {0x11, 0x22, 0x33};
    EXPECT_FALSE(over.toPackedBcd(buffer, 3, 2));
    EXPECT_EQ(buffer[0], 0x11);
    EXPECT_EQ(buffer[1], 0x22);
    EXPECT_EQ(buffer[2], 0x33);
    // Rounding to the field's places can itself overflow it.
    EXPECT_FALSE(Decimal::fitsField(dec("999.995"), 3, 2));
    // With 2 places this needs the six digits 100000, one more than the field has.
    EXPECT_FALSE(Decimal::fitsField(dec("-1000"), 3, 2));

    // Beyond what a Decimal can hold: invalid, and it stays invalid.
    const Decimal huge = dec("1000000000000000000000000000000");
    const Decimal product = huge * huge;
    EXPECT_FALSE(product.isValid());
    EXPECT_FALSE((product + dec("1")).isValid());
    EXPECT_FALSE(Decimal::fitsField(product, 8, 0));
    EXPECT_EQ(product.toString(), QStringLiteral("#"));
    EXPECT_FALSE(Decimal::fromDouble(1e300, 2).isValid());

    // Large but holdable results give up decimals, not the value.
    EXPECT_EQ(dec("1000000000000000000000000000") / dec("0.001"), dec("1000000000000000000000000000000"));
    // The exact product ends in 628.0617283945. Rounding to 0 places makes the check independent
    // of how many decimals survived.
    EXPECT_EQ((dec("123456789012345678.123456789") * dec("1000000000.5")).roundedTo(0),
              dec("123456789074074072629629628"));
}

} // namespace
