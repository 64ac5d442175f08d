// The version of the current layout of every record file, as the conversion announces them and
// as a restore checks a backup against them.
#pragma once

#include <span>

#include <QString>

namespace orvaconv {

struct LayoutVersion
{
    const char *label;
    int version;
};
std::span<const LayoutVersion> layoutVersions();
// The version of the file's current layout; -1 for a label of no record file.
int layoutVersion(const QString &label);

} // namespace orvaconv
