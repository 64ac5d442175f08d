// The most probable delivery note of each staged sales row that names none: the first note of
// the row's agent, in note-number order and dated on or before the sale, with a line of the
// row's crop, grade and pack that still has room for the row. Rows matched earlier in the same
// run count against a line, so a line never takes more than it loaded.
#pragma once

#include "zrv06_export.h"

namespace zrv06::imports {

// Matches every staged row of QzA91 with a blank delivery-note number and writes the note's
// number into it. Returns the number of rows matched; -1 when a read or write failed (rows
// matched before the failure keep their number).
[[nodiscard]] ORVA_ZRV06_EXPORT int matchProbableNotes();

} // namespace zrv06::imports
