// The small progress window of a pass over a staging file (the code and account mappings, the
// transfers): one bar and Cancel, the rows visited in record order one at a time on the
// procedure thread, which yields after each so that the windows stay live and Cancel works. No
// transaction spans a row.
#pragma once

#include <functional>
#include <memory>

#include <QString>

namespace rt {
class RecordFile;
class Window;
} // namespace rt

namespace zrv06::imports {

// The window: `caption`, procedure name `procedure`, a progress bar "?LOC:PERCENT" and Cancel.
std::unique_ptr<rt::Window> declareRowProgress(const QString &procedure, const QString &caption);
// Shows the window and calls `row` for every row of `file` (read into its buffer), as the rows
// stood when the pass began; a row that has gone meanwhile is passed over. `row` returns false to
// stop. Returns false when the user cancelled.
bool walkRows(const QString &procedure, const QString &caption, rt::RecordFile &file, const std::function<bool()> &row);

} // namespace zrv06::imports
