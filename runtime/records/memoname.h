// The memo of a file as a name in a filter: "Season:ManagementNotes", or "ManagementNotes".
#pragma once

#include <QString>

#include "runtime_export.h"

namespace rt {

struct FileDecl;

// Whether `name` names the file's text memo, under the rules of FileDecl::fieldIndex (with or
// without the prefix, letter case not counted); a field of that name wins. A binary memo is no
// text and is never named.
[[nodiscard]] ORVA_RUNTIME_EXPORT bool namesTextMemo(const FileDecl &decl, const QString &name);

} // namespace rt
