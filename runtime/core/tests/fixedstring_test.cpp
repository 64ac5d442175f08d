#include "runtime/core/fixedstring.h"

#include <gtest/gtest.h>

#include "runtime/testsupport/printers.h"

namespace {

TEST(FixedString, CutPadAndClip)
{
    EXPECT_EQ(rt::fitString(u"Apples", 4), QStringLiteral("Appl"));
    EXPECT_EQ(rt::fitString(u"Fig", 5), QStringLiteral("Fig  "));
    EXPECT_EQ(rt::cutString(u"Fig", 5), QStringLiteral("Fig"));
    EXPECT_EQ(rt::clipString(u" Fig  "), QStringLiteral(" Fig"));
    EXPECT_EQ(rt::clipString(u"   "), QString());
    EXPECT_EQ(rt::cutString(u"ab😀", 3), QStringLiteral("ab"));   // never half a character
}

TEST(FixedString, ComparisonIgnoresTrailingBlanksAndFoldsLatin1)
{
    struct Case { const char16_t *a; const char16_t *b; int noCase; int exact; };
    const Case cases[] = {
        {u"ABC  ", u"abc", 0, -1},
        {u"Crème", u"CRÈME", 0, 1},
        {u"ê", u"Ê", 0, 1},
        {u"abc", u"abd", -1, -1},
        {u"ab", u"abc", -1, -1},
        {u"é", u"E", 1, 1},          // accents are not dropped, only case
        {u"x", u"×", -1, -1},        // the multiplication sign is no letter
        {u"ÿ", u"Ÿ", -1, -1},        // capital Ÿ lies outside Latin-1: not folded
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.a).toStdString() + " / " + QString::fromUtf16(c.b).toStdString());
        EXPECT_EQ(rt::compareNoCase(c.a, c.b), c.noCase);
        EXPECT_EQ(rt::compareNoCase(c.b, c.a), -c.noCase);
        EXPECT_EQ(rt::compareStrings(c.a, c.b), c.exact);
    }
    EXPECT_TRUE(rt::equalsNoCase(u"Sauvignon Blanc ", u"SAUVIGNON BLANC"));
}

TEST(FixedString, Windows1252)
{
    EXPECT_EQ(rt::toWindows1252(u"€ é Œ Ÿ ™"), QByteArray("\x80 \xE9 \x8C \x9F \x99"));
    EXPECT_EQ(rt::fromWindows1252("\x80\xE9\x8C\x9F\x93x\x94"), QString::fromUtf16(u"€éŒŸ“x”"));
    // One '?' per character that Windows-1252 lacks, a surrogate pair included.
    EXPECT_EQ(rt::toWindows1252(u"a日b😀c"), QByteArray("a?b?c"));
    // Every byte survives a round trip, the five unassigned ones too.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(rt::toWindows1252(rt::fromWindows1252(all)), all);
}

TEST(FixedString, CharactersOutsideWindows1252)
{
    EXPECT_EQ(rt::charactersOutsideWindows1252(u"Plaas €é?"), QString());
    EXPECT_EQ(rt::charactersOutsideWindows1252(u"Plaas €漢字Ω"), QString::fromUtf16(u"漢字Ω"));
    // Each once, a surrogate pair as one character.
    EXPECT_EQ(rt::charactersOutsideWindows1252(u"Ω😀xΩ😀"), QString::fromUtf16(u"Ω😀"));
}

TEST(FixedString, RecordBufferFieldsAreWindows1252PaddedWithBlanks)
{
    char field[6];
    rt::toStringField(u"Crème fraîche", field, 6);
    EXPECT_EQ(QByteArray(field, 6), QByteArray("Cr\xE8me "));
    EXPECT_EQ(rt::fromStringField(field, 6), QString::fromUtf8("Crème "));
    rt::toStringField(u"Fig", field, 6);
    EXPECT_EQ(QByteArray(field, 6), QByteArray("Fig   "));
    // A surrogate pair takes one column, like any other character.
    rt::toStringField(u"a😀bcdefg", field, 6);
    EXPECT_EQ(QByteArray(field, 6), QByteArray("a?bcde"));
}

TEST(FixedString, OutsideTextIsUtf8WhenValidElseWindows1252)
{
    EXPECT_EQ(rt::fromUtf8OrWindows1252("Cr\xC3\xA8me"), QString::fromUtf8("Crème"));
    EXPECT_EQ(rt::fromUtf8OrWindows1252("\xEF\xBB\xBFKoue"), QStringLiteral("Koue"));
    EXPECT_EQ(rt::fromUtf8OrWindows1252("Cr\xE8me \x80" "5"), QString::fromUtf8("Crème €5"));
}

} // namespace
