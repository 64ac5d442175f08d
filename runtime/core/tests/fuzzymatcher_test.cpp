/*
 * Tests the score that rt::FuzzyMatcher::match gives a text, its first argument, for a query, its
 * second. The checks expect 0 for no match and 100 for an equal text, and hold the order of the
 * scores between them rather than exact figures.
 */
#include "runtime/core/fuzzymatcher.h"

#include <gtest/gtest.h>

namespace {

TEST(FuzzyMatcher, EveryQueryWordMustBeFound)
{
    const rt::FuzzyMatcher m;   // the libraries' settings: no case, not only whole words
    EXPECT_EQ(m.option(rt::FuzzyMatcher::NoCase), 1);
    EXPECT_EQ(m.option(rt::FuzzyMatcher::WordsOnly), 0);
    EXPECT_EQ(m.match(u"Granny Smith", u"granny smith "), 100);
    EXPECT_GT(m.match(u"Granny Smith", u"SMITH granny"), 0);
    EXPECT_GT(m.match(u"Crème Fraîche", u"CRÈME"), 0);
    EXPECT_EQ(m.match(u"Granny Smith", u"smith pear"), 0);
    EXPECT_EQ(m.match(u"Granny Smith", u"   "), 0);
}

TEST(FuzzyMatcher, CloserMatchesRankHigher)
{
    const rt::FuzzyMatcher m;
    const int whole = m.match(u"Granny Smith apples", u"smith");
    const int prefix = m.match(u"Smithfield market", u"smith");
    const int inside = m.match(u"Blacksmith farm", u"smith");
    // The letters s, t, m, h occur in this order in "Spitsmith" but not side by side; that still
    // matches, below an unbroken run.
    const int scattered = m.match(u"Spitsmith", u"stmh");
    EXPECT_GT(whole, prefix);
    EXPECT_GT(prefix, inside);
    EXPECT_GT(inside, scattered);
    EXPECT_GT(scattered, 0);
    EXPECT_LT(whole, 100);
}

TEST(FuzzyMatcher, OptionsForCaseAndWholeWords)
{
    rt::FuzzyMatcher m;
    m.setOption(rt::FuzzyMatcher::NoCase, 0);
    EXPECT_EQ(m.match(u"Granny Smith", u"granny"), 0);
    EXPECT_GT(m.match(u"Granny Smith", u"Granny"), 0);

    m.setOption(rt::FuzzyMatcher::NoCase, 1);
    m.setOption(rt::FuzzyMatcher::WordsOnly, 1);
    // "gran" only begins a word, so it no longer matches.
    EXPECT_EQ(m.match(u"Granny Smith", u"gran"), 0);
    EXPECT_GT(m.match(u"Granny Smith", u"smith"), 0);
}

} // namespace
