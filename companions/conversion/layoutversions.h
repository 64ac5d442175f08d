// The version of the current layout of every record file, as the conversion announces them and
// as a restore checks a backup against them, and how data versions compare.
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

// Whether `text` is a data version of this program: a number, a point and a number, and letters
// ("6.0c", "10.0a", "1"); "-7.0", "5.0a junk" and a number no int holds are none.
bool isVersion(const QString &text);
// A version line as a message shows it: at most its first 20 characters, an ellipsis after them.
QString versionShown(const QString &text);

// Data versions ("6.0c", "5.0m", "10.0a", "1"): compared as versions, number by number and then
// the letter, without regard to case. A text that is no version counts as below every version.
int compareVersions(const QString &a, const QString &b);

} // namespace orvaconv
