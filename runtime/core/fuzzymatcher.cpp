// Word-by-word fuzzy ranking; see fuzzymatcher.h.
#include "runtime/core/fuzzymatcher.h"

#include <QList>
#include <QString>

#include "runtime/core/fixedstring.h"

namespace rt {

namespace {

// Runs of letters and digits.
QList<QStringView> wordsOf(QStringView text)
{
    // The words are views into `text`, which must outlive them. Everything else only separates:
    // "O'Brien-2" gives "O", "Brien" and "2".
    QList<QStringView> words;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && !text.at(i).isLetterOrNumber())
            ++i;
        const qsizetype start = i;
        while (i < text.size() && text.at(i).isLetterOrNumber())
            ++i;
        if (i > start)
            words.append(text.sliced(start, i - start));
    }
    return words;
}

bool isSubsequence(QStringView needle, QStringView haystack)
{
    // Taking the earliest fit for each letter is enough: if any fit exists, this one does too.
    // "mts" is found in "matches".
    qsizetype k = 0;
    for (qsizetype i = 0; i < haystack.size() && k < needle.size(); ++i) {
        if (haystack.at(i) == needle.at(k))
            ++k;
    }
    return k == needle.size();
}

} // namespace

void FuzzyMatcher::setOption(int option, int value)
{
    if (option == NoCase)
        m_noCase = value != 0;
    else if (option == WordsOnly)
        m_wordsOnly = value != 0;
}

int FuzzyMatcher::option(int option) const
{
    if (option == NoCase)
        return m_noCase ? 1 : 0;
    if (option == WordsOnly)
        return m_wordsOnly ? 1 : 0;
    return 0;
}

int FuzzyMatcher::match(QStringView text, QStringView query) const
{
    // These copies must live to the end of the method, as the word lists point into them.
    const QString t = m_noCase ? foldedString(text) : text.toString();
    const QString q = m_noCase ? foldedString(query) : query.toString();
    const QList<QStringView> queryWords = wordsOf(q);
    if (queryWords.isEmpty())
        return 0;
    // This comes after the check for words, so a query of punctuation alone ranks 0 even against
    // the same text.
    if (compareStrings(QStringView(t).trimmed(), QStringView(q).trimmed()) == 0)
        return 100;

    const QList<QStringView> textWords = wordsOf(t);
    double total = 0.0;
    for (const QStringView word : queryWords) {
        double best = 0.0;
        for (const QStringView candidate : textWords) {
            if (candidate == word)
                best = 1.0;
            else if (m_wordsOnly)
                continue;
            else if (candidate.contains(word))
                best = qMax(best, candidate.startsWith(word) ? 0.8 : 0.6);
            else if (isSubsequence(word, candidate))
                best = qMax(best, 0.3);
        }
        // One word without a match fails the whole query, however well the others did.
        if (best == 0.0)
            return 0;
        total += best;
    }
    // "ann sm" against "Ann Smith" scores 1.0 + 0.8, and 99 * 1.8 / 2 + 0.5 is cut to 89. The cap
    // of 99 keeps 100 for equal texts.
    return qBound(1, int(99.0 * total / queryWords.size() + 0.5), 99);
}

} // namespace rt
