// ActionLists: the "|"-separated names of a guarded procedure's actions ("Access|Insert:3|…").
// Entry 1 guards the whole procedure; a full list always has 251 entries (250 separators), the
// unnamed ones empty. The AccessFlags string answers entry n with its character n.
#pragma once

#include <QString>
#include <QStringList>

#include "runtime_export.h"

namespace rt {

class ORVA_RUNTIME_EXPORT ActionList
{
public:
    static constexpr int EntryCount = 251;     // entries of a full list
    static constexpr int FlagsSize = 252;      // AccessFlags buffer, one more than the entries

    // The full list for `list`, with or without its trailing empty entries: the named entries
    // followed by empty ones up to EntryCount. A list longer than EntryCount is cut to it.
    [[nodiscard]] static QString padded(const QString &list);

    // The named entries of `list`, without the trailing empty ones.
    [[nodiscard]] static QStringList entries(const QString &list);

    // True when character `position` (1-based) of `flags` is "1". A position beyond the end of
    // `flags`, position 0 or a negative one refuses: rights fail closed.
    [[nodiscard]] static bool allows(const QString &flags, int position);
};

} // namespace rt
