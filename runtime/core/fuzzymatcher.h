// Fuzzy matching for list searches: how well a typed query matches a text, as a rank from 0 (no
// match) to 100 (the same text). Every word of the query must be found in the text: as a whole
// word (best), inside a word, or as its letters in order within one word (weakest). Options:
// NoCase compares without regard to case (Latin-1 letters as well as ASCII); WordsOnly accepts
// whole words only.
#pragma once

#include <QStringView>

#include "runtime_export.h"

namespace rt {

class ORVA_RUNTIME_EXPORT FuzzyMatcher
{
public:
    enum Option { NoCase = 1, WordsOnly = 2 };

    // NoCase on and WordsOnly off, the settings every library uses.
    FuzzyMatcher() = default;

    // Sets option 1 (NoCase) or 2 (WordsOnly) on (non-zero) or off; other numbers are ignored.
    void setOption(int option, int value);
    int option(int option) const;

    // 0 when some word of the query is not found (or the query is blank), 100 when text and
    // query are equal (trailing blanks aside), else 1..99: higher the closer the words match.
    int match(QStringView text, QStringView query) const;

private:
    bool m_noCase = true;
    bool m_wordsOnly = false;
};

} // namespace rt
