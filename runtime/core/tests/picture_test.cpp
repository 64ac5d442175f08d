/*
 * Checks both directions of rt::Picture: a picture string is parsed, format turns a number, day or
 * time into text of the picture's width, and deformat reads typed or formatted text back. Most
 * tests walk a table of cases, and SCOPED_TRACE names the case that failed. The last test joins
 * the two directions by reading back what format wrote. The picture language is state shared by
 * all these tests: English is expected at the start of each, so a test that switches it has to
 * switch it back.
 */
#include "runtime/core/picture.h"

#include <gtest/gtest.h>

#include "runtime/testsupport/printers.h"

#include "runtime/core/daynumber.h"

namespace {

using rt::Decimal;
using rt::Picture;

// A picture that does not parse is reported as a failure and replaced by "@s1", so the test goes
// on without reading an empty optional. The fallback is parsed on every call, even when it is not
// needed, so "@s1" itself must stay valid.
Picture pic(const char *text)
{
    const auto p = Picture::parse(QString::fromLatin1(text));
    EXPECT_TRUE(p.has_value()) << text;
    return p.value_or(*Picture::parse(u"@s1"));
}

// The result is dereferenced unchecked, so pass only literals that are valid numbers.
Decimal dec(const char *text) { return *Decimal::fromString(QString::fromLatin1(text)); }

// Restores English after a test that switches the language.
struct LanguageGuard
{
    // Runs on every way out of the scope, also when a failed ASSERT returns early.
    ~LanguageGuard() { rt::setPictureLanguage(1); }
};

TEST(Picture, FormatsNumbers)
{
    // Expected texts fill the whole width, and sign, commas and point count towards it. Rounding
    // comes first and goes away from zero on a half: 0.004 becomes 0.00 and is blanked by "b",
    // while -0.005 becomes -0.01 and is shown. Commas are not dropped to make a number fit: -9,999
    // needs six columns, so "@n5" gives hashes although -9999 has five characters. A sign after
    // the number keeps its column, left blank for a positive value.
    struct Case { const char *picture; const char *value; const char *expected; };
    const Case cases[] = {
        {"@n13.2", "1234.5", "     1,234.50"},
        {"@n13.2b", "0", "             "},
        {"@n-13.2b", "0.004", "             "},     // rounds to zero: blank
        {"@n-13.2", "-5", "        -5.00"},
        {"@n13.2", "-5", "        -5.00"},         // the sign shows without a sign in the picture
        {"@n-13.2b", "-0.005", "        -0.01"},
        {"@n13", "1234567", "    1,234,567"},
        {"@n-14", "-1234567", "    -1,234,567"},
        {"@n13.3b", "2.5", "        2.500"},
        {"@n10.0", "12.5", "        13"},
        {"@n_6", "1234", "  1234"},
        {"@n_6", "-12", "   -12"},
        {"@n03", "7", "007"},
        {"@n05", "-12", "-0012"},
        {"@n13.2-", "-5", "        5.00-"},
        {"@n13.2-", "5", "        5.00 "},
        {"@n(13.2)", "-1234", "   (1,234.00)"},
        {"@n*10.2", "12", "*****12.00"},
        {"@n3", "1000", "###"},                    // too wide: never a cut number
        {"@n4.1", "99.95", "####"},               // rounding pushes it over
        {"@n-7", "-99999", "-99,999"},
        {"@n6", "-9999", "-9,999"},
        {"@n5", "-9999", "#####"},                 // the minus sign needs its column too
        {"@n6", "0", "     0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " " + c.value);
        EXPECT_EQ(pic(c.picture).format(dec(c.value)), QString::fromLatin1(c.expected));
    }
    // REAL values and integers.
    EXPECT_EQ(pic("@n13.2").format(2.675), QStringLiteral("         2.68"));
    EXPECT_EQ(pic("@n-13").format(qint64(-42)), QStringLiteral("          -42"));
    // NaN is shown as zero, in the usual width.
    EXPECT_EQ(pic("@n13.2").format(std::nan("")), QStringLiteral("         0.00"));
    // Thirty digits and nine commas take 39 of the 40 columns; the value is far beyond 64 bits, so
    // it must not pass through an integer or a double on the way.
    EXPECT_EQ(pic("@n40").format(dec("999999999999999999999999999999")).trimmed(),
              QStringLiteral("999,999,999,999,999,999,999,999,999,999"));
}

TEST(Picture, FormatsTextDatesTimesAndPatterns)
{
    // The table holds days, times and plain numbers alike as qint64; the picture decides how the
    // value is read. Zero as a day or time means none and gives blanks, with or without "b". In a
    // pattern "<" leaves a leading zero blank and "#" shows it, so 0 in "<<<#" is three blanks and
    // a 0. A number with too many digits, such as 12345 in four places, turns the whole width into
    // hashes, the fixed words included.
    const int day = rt::dayNumber(2024, 3, 5);
    struct Case { const char *picture; qint64 value; const char *expected; };
    const Case cases[] = {
        {"@d17", day, "2024/03/05"},
        {"@d17b", 0, "          "},
        {"@d17", 0, "          "},                 // no date
        {"@d10", day, "2024/03/05"},
        {"@d12", day, "20240305"},
        {"@d6", day, " 5/03/2024"},
        {"@d06", day, "05/03/2024"},
        {"@d4", day, "5 March 2024"},
        {"@t4", rt::timeOfDay(23, 59, 59), "23:59:59"},
        {"@t4", rt::timeOfDay(9, 5, 3), " 9:05:03"},
        {"@t04", rt::timeOfDay(9, 5, 3), "09:05:03"},
        {"@t3", rt::timeOfDay(9, 5, 3), "09:05"},
        {"@t1", 0, "     "},
        {"@pPage <<<#p", 7, "Page    7"},
        {"@pPage <<<#p", 1234, "Page 1234"},
        {"@pPage <<<#p", 12345, "#########"},
        {"@pBls. <<#p", 12, "Bls.  12"},
        {"@p<<<#p", 0, "   0"},
        {"@p<<<#p", -5, "  -5"},
        {"@p##p", -5, "##"},
        {"@p p", 0, " "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(pic(c.picture).format(c.value), QString::fromUtf8(c.expected));
    }
    // Text is cut or padded to the width; unlike a number, it is never replaced by hashes when too
    // long.
    EXPECT_EQ(pic("@s4").formatText(u"Apples"), QStringLiteral("Appl"));
    EXPECT_EQ(pic("@s6").formatText(u"Fig"), QStringLiteral("Fig   "));
    EXPECT_EQ(pic("pPage <<<#p").format(3), QStringLiteral("Page    3"));   // stored without "@"

    // Declared before the switch, so that English comes back however the test ends. Language 2
    // changes the separators of "@d17" as well as the month's name in "@d4".
    LanguageGuard guard;
    rt::setPictureLanguage(2);
    EXPECT_EQ(pic("@d17").format(day), QStringLiteral("2024-03-05"));
    EXPECT_EQ(pic("@d4").format(day), QStringLiteral("5 Maart 2024"));
}

TEST(Picture, MalformedPicturesAreRefused)
{
    // Parses directly, since pic() would report each refusal as a failure. Among the refused are a
    // missing or zero width, a sign on both sides, an unclosed bracket, an unknown letter or form
    // number, and a pattern without its closing "p".
    for (const char *bad : {"", "@", "@x12", "@n", "@n0", "@n13.2q", "@n99", "@n-13.2-", "@n(13.2",
                            "@s", "@sx", "@d", "@d99", "@d17c", "@t", "@t7", "@pabc", "@p"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Picture::parse(QString::fromLatin1(bad)).has_value());
    }
    // The type letter may be a capital, and a point with no digits after it means no decimals.
    EXPECT_EQ(pic("@N13.3b").places(), 3);
    EXPECT_TRUE(pic("@N13.3b").blankWhenZero());
    EXPECT_EQ(pic("@n-15.").places(), 0);
}

TEST(Picture, EveryPictureInUseParsesAndKeepsItsWidth)
{
    // The pictures of the dictionary, windows and reports; list formats add "@" separators
    // after them, and report layouts may drop the leading "@".
    const char *const pictures[] = {
        "@N13.3b", "@d06", "@d10", "@d12", "@d17", "@d17b", "@d6", "@n-10", "@n-10.2", "@n-11", "@n-11.2b",
        "@n-12.3", "@n-13", "@n-13.2", "@n-13.2b", "@n-13.3", "@n-13.3b", "@n-13.4b", "@n-13.5b", "@n-13b",
        "@n-14", "@n-14.2b", "@n-14.3b", "@n-15", "@n-15.2", "@n-15.2b", "@n-15.4b", "@n-16.3b", "@n-18.2",
        "@n-18.3", "@n-6", "@n-7", "@n-8", "@n-9.2", "@n-9.2b", "@n03", "@n10", "@n10.0", "@n10.2",
        "@n10.2b", "@n10.3", "@n10.3b", "@n11", "@n11.1b", "@n11.2b", "@n11.3", "@n11.3b", "@n11b", "@n12",
        "@n12.2b", "@n12.3", "@n12.3b", "@n12b", "@n13", "@n13.2", "@n13.2b", "@n13.3", "@n13.3b",
        "@n13.5b", "@n13.6b", "@n13b", "@n14", "@n14.2", "@n15", "@n15.2", "@n15.2b", "@n2", "@n3", "@n3b",
        "@n4", "@n4.1", "@n4.1b", "@n4b", "@n5.2", "@n6", "@n6b", "@n7", "@n8", "@n8.2b", "@n8.3",
        "@n8.3b", "@n8b", "@n9", "@n9.2", "@n9.2b", "@n_10", "@n_14", "@n_5", "@n_6", "@s1", "@s10",
        "@s10b", "@s12", "@s128", "@s13", "@s15", "@s18", "@s2", "@s20", "@s20b", "@s23", "@s25", "@s255",
        "@s25b", "@s28", "@s30", "@s35", "@s4", "@s40", "@s42", "@s5", "@s60", "@s64", "@s8", "@s80",
        "@t04", "@t4", "@t3", "@n-15.", "@n-13.2", "d4", "t1",
        "@p p", "@p<<<#p", "@pBls. <<#p", "@pPage <<<#p",
    };
    for (const char *text : pictures) {
        SCOPED_TRACE(text);
        const auto p = Picture::parse(QString::fromLatin1(text));
        ASSERT_TRUE(p.has_value());
        if (p->kind() == Picture::Kind::Date && (p->text() == QLatin1String("@d4")))
            continue;   // the long date's length follows the month's name
        // Number, pattern and text pictures all get 7, which is short enough for the narrowest of
        // them.
        const qint64 sample = p->kind() == Picture::Kind::Date   ? rt::dayNumber(2024, 12, 31)
                              : p->kind() == Picture::Kind::Time ? rt::timeOfDay(23, 59, 59)
                                                                 : 7;
        EXPECT_EQ(p->format(sample).size(), p->width());
        // Written out with commas this number takes 12 columns, more than many of these pictures
        // have, and it is negative for days and times. Whatever is shown instead must still fill
        // exactly the width.
        EXPECT_EQ(p->format(qint64(-123456789)).size(), p->width());
    }
}

TEST(Picture, DeformatsNumbers)
{
    // Reading is wider than the picture: a sign in front, behind or as brackets is taken by a
    // picture that has none of them. Commas and the fill of blanks or asterisks are skipped, blank
    // text is zero, and surplus decimals are rounded to the picture's places, 1234.567 to 1234.57.
    struct Case { const char *picture; const char *text; const char *expected; };
    const Case cases[] = {
        {"@n13.2", "     1,234.50", "1234.50"},
        {"@n13.2", "1234.567", "1234.57"},
        {"@n-13.2", "-5.00", "-5"},
        {"@n13.2", "5.00-", "-5"},
        {"@n13.2", "(1,234.00)", "-1234"},
        {"@n13.2b", "   ", "0"},
        {"@n_6", "  1234", "1234"},
        {"@n*10.2", "*****12.00", "12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " '" + c.text + "'");
        const rt::PictureValue v = pic(c.picture).deformat(QString::fromLatin1(c.text));
        ASSERT_TRUE(v.ok()) << v.message.toStdString();
        EXPECT_EQ(v.number, dec(c.expected));
    }
    // A comma is only taken before a full group of three digits, so "12,50" is refused rather than
    // read as 1250 or 12.5. A lone "-" is an error, though blank text is zero.
    for (const char *bad : {"abc", "12,50", "1,234,5", "1.2.3", "--5", "5-3", "1e3", "-", "12 34"}) {
        SCOPED_TRACE(bad);
        const rt::PictureValue v = pic("@n13.2").deformat(QString::fromLatin1(bad));
        EXPECT_EQ(v.error, rt::PictureError::NotANumber);
        EXPECT_TRUE(v.message.contains(QString::fromLatin1(bad)));
    }
}

TEST(Picture, DeformatsDatesAndTimes)
{
    // The order of day and year comes from the text, not from the picture: "05/03/24" is read day
    // first even by "@d17". Two-digit years land in different centuries, 24 in 2024 and 85 in
    // 1985. "@d4" takes the Afrikaans month name while the language is English.
    const int day = rt::dayNumber(2024, 3, 5);
    struct Case { const char *picture; const char *text; qint64 expected; };
    const Case cases[] = {
        {"@d17", "2024/03/05", day},
        {"@d17", "2024-3-5", day},
        {"@d17", "05/03/24", day},
        {"@d17", "5/3/2024", day},
        {"@d6", "2024-03-05", day},
        {"@d6", "2024/3/5", day},
        {"@d06", "5/3/24", day},
        {"@d17", "20240305", day},
        {"@d17b", "", 0},
        {"@d06", "05/03/2024", day},
        {"@d6", " 5/03/2024", day},
        {"@d12", "20240305", day},
        {"@d4", "5 March 2024", day},
        {"@d4", "5 Maart 2024", day},
        {"@d17", "01/01/85", rt::dayNumber(1985, 1, 1)},
        {"@d17", "28/02/2026", rt::dayNumber(2026, 2, 28)},
        {"@t4", "23:59:59", rt::timeOfDay(23, 59, 59)},
        {"@t1", "0905", rt::timeOfDay(9, 5)},
        {"@t1", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " '" + c.text + "'");
        const rt::PictureValue v = pic(c.picture).deformat(QString::fromLatin1(c.text));
        ASSERT_TRUE(v.ok()) << v.message.toStdString();
        // Days and times come back in the same Decimal field as numbers, hence the conversion.
        EXPECT_EQ(v.number, Decimal::fromInt(c.expected));
    }
    // NoSuchDate is for text in a proper form that names no day of the calendar, such as 29
    // February 2023; NotADate is for text in no accepted form. Times have no such split: hour 25
    // and a stray letter both give NotATime.
    struct Bad { const char *picture; const char *text; rt::PictureError error; };
    const Bad bad[] = {
        {"@d17", "2024/02/30", rt::PictureError::NoSuchDate},
        {"@d17", "2023/02/29", rt::PictureError::NoSuchDate},
        {"@d17", "2024/13/01", rt::PictureError::NoSuchDate},
        {"@d17", "yesterday", rt::PictureError::NotADate},
        {"@d17", "2024/03", rt::PictureError::NotADate},
        {"@d17", "2024/03/05/01", rt::PictureError::NotADate},
        {"@d17", "202/03/05", rt::PictureError::NotADate},
        {"@d6", "5 March 2024", rt::PictureError::NotADate},
        {"@t4", "25:00", rt::PictureError::NotATime},
        {"@t4", "12:5x", rt::PictureError::NotATime},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(std::string(b.picture) + " '" + b.text + "'");
        const rt::PictureValue v = pic(b.picture).deformat(QString::fromLatin1(b.text));
        EXPECT_EQ(v.error, b.error);
        EXPECT_FALSE(v.message.isEmpty());
    }
    // A refused date names the forms it takes, in the current language.
    EXPECT_EQ(pic("@d17").deformat(u"28.02.x").message.toStdString(),
              "\"28.02.x\" is not a date. Type the date as yyyy/mm/dd or dd/mm/yyyy.");
    rt::setPictureLanguage(2);
    EXPECT_EQ(pic("@d17").deformat(u"gister").message.toStdString(),
              "\"gister\" is nie 'n datum nie. Tik die datum as jjjj-mm-dd of dd/mm/jjjj.");
    // A failed EXPECT does not leave the test, so this line is reached even when the message above
    // is wrong.
    rt::setPictureLanguage(1);
}

TEST(Picture, EveryFormattedValueReadsBack)
{
    const char *numberPictures[] = {"@n13.2", "@n-13.2b", "@n13", "@n_6", "@n03", "@n13.2-", "@n(13.2)", "@n*10.2", "@n12.3"};
    const char *values[] = {"0", "1", "-1", "1234.5", "-987654.32", "0.07", "-0.5"};
    for (const char *p : numberPictures) {
        const Picture picture = pic(p);
        for (const char *v : values) {
            SCOPED_TRACE(std::string(p) + " " + v);
            const QString shown = picture.format(dec(v));
            // Hashes keep nothing of the value: -987654.32 in "@n_6" needs seven columns, so there
            // is nothing to read back.
            if (shown.contains(u'#'))
                continue;
            const rt::PictureValue back = picture.deformat(shown);
            ASSERT_TRUE(back.ok()) << "\"" << shown.toStdString() << "\" " << back.message.toStdString();
            // format has already dropped decimals, so the value is compared as rounded to the
            // picture's places: 1234.5 shown by "@n13" reads back as 1235.
            EXPECT_EQ(back.number, dec(v).roundedTo(picture.places()));
        }
    }
    // Each date picture must be able to read its own output, with blanks, without separators or
    // with a month name, for an early day, a leap day and the last day of year 9999.
    for (const char *p : {"@d17", "@d6", "@d06", "@d10", "@d12", "@d4"}) {
        SCOPED_TRACE(p);
        for (const int day : {rt::dayNumber(1801, 1, 1), rt::dayNumber(2024, 2, 29), rt::dayNumber(9999, 12, 31)})
            EXPECT_EQ(pic(p).deformat(pic(p).format(day)).number, Decimal::fromInt(day));
    }
}

} // namespace
