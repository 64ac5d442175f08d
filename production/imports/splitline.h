// The comma splitter of every import reader: one text line cut into its columns at a delimiter.
// Quotes have no meaning to it, so a quoted value holding the delimiter is split there; the
// readers catch the shifted columns by their column counts and number checks.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include "zrv06_export.h"

namespace zrv06 {
// The width of one entry of the field queue: every value beyond it is cut.
constexpr int FieldQueueWidth = 40;

// The columns SPLITLINE gives (see below), each handed to `column` in order as a view into `line`
// instead of a copy, for a reader that takes a few columns of many.
template<typename Column>
void forEachColumn(QStringView line, QStringView delimiter, int width, Column &&column)
{
    qsizetype n = line.size();
    while (n > 0 && line.at(n - 1) == u' ')
        --n;
    if (delimiter.isEmpty()) {
        if (n > 0)
            column(line.left(qMin<qsizetype>(n, width)));
        return;
    }
    // A delimiter of one character (the usual comma) is found by the character search.
    const bool oneCharacter = delimiter.size() == 1;
    qsizetype p = 0;
    while (p < n) {
        const qsizetype q = oneCharacter ? line.indexOf(delimiter.front(), p) : line.indexOf(delimiter, p);
        if (q < 0 || q >= n) {
            column(line.mid(p, qMin<qsizetype>(n - p, width)));
            return;
        }
        column(line.mid(p, qMin<qsizetype>(q - p, width)));
        p = q + delimiter.size();
    }
}
} // namespace zrv06

// SPLITLINE: empties `fieldQueue` and fills it with the columns of `line` (its trailing spaces
// not counted) at `delimiter`, each cut to `width` characters. Consecutive delimiters give an
// empty entry, a leading one an empty first entry, one at the very end no entry after it; an
// empty or all-blank line gives none. Spaces around values stay.
ORVA_ZRV06_EXPORT void SPLITLINE(QStringList &fieldQueue, const QString &line, const QString &delimiter,
                                 int width = zrv06::FieldQueueWidth);
