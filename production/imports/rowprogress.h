// The small progress window of a pass over a staging file (the code and account mappings, the
// transfers): one bar and Cancel, the rows visited in record order on the procedure thread, which
// yields between rows (walkRows) or between batches of rows, each batch one transaction
// (walkBatches), so that the windows stay live and Cancel works. No transaction spans a yield;
// a pass stopped anywhere (Cancel, a kill) leaves whole rows or whole batches.
#pragma once

#include <functional>
#include <memory>
#include <vector>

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

// How one row of a pass in batches went.
enum class BatchRow : quint8 {
    Done,      // handled inside the batch's transaction
    Outside,   // needs the procedure thread outside any transaction (a form): the batch before it
               // is committed first, then `outside` handles it
    Failed,    // a read or write failed: the batch is rolled back and the pass stops
};

struct BatchPass
{
    int rows = 500;                          // rows of one transaction
    std::vector<rt::RecordFile *> files;     // what each batch's transaction covers
    std::function<BatchRow()> row;           // the row in the walked file's buffer, read in the transaction
    std::function<bool()> outside;           // the row left for outside, read again; false stops the pass
    std::function<bool()> close;             // the batch's last writes, before its commit; false fails it
    std::function<void(bool committed)> ended;   // after each batch, outside its transaction
};

struct PassEnd
{
    bool cancelled = false;
    bool failed = false;       // a batch could not begin, write or commit (but for a lock): it was rolled back
    QString error;             // why (the thread's error status then)
};

// Shows the window and passes every row of `file` (as the rows stood when the pass began; a row
// gone meanwhile is passed over) through `pass`, `pass.rows` rows to a transaction. A batch that
// meets another station's write lock is rolled back (`ended(false)`) and tried again once the
// windows have had their turn, until it goes through or the user cancels.
PassEnd walkBatches(const QString &procedure, const QString &caption, rt::RecordFile &file, const BatchPass &pass);

} // namespace zrv06::imports
