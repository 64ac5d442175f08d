// Transfer of staged sales rows into sales advices. A row's advices on the note's fitting lines
// (shared by loaded quantity), their market deductions, the re-post of the note and the row's
// posted mark are kept together or not at all: the rows of one transaction (a batch of a whole
// file's Transfer, or one row) are stored whole, their notes re-posted once before it commits.
// What went wrong is returned as warnings for the window to show once the transaction has ended.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include <QList>
#include <QString>

#include "base/dictionary/tradefiles.h"
#include "base/trade/pricingrules.h"
#include "zrv06_export.h"

namespace rt {
class RecordFile;
}

namespace zrv06::imports {

struct TransferWarning
{
    QString title;
    QString text;   // "|" starts a new line
};

enum class RowTransfer : quint8 {
    AlreadyPosted,  // skipped
    Posted,         // advices added, note re-posted, row marked
    NotPosted,      // refused (no note, no fitting line, no quantity): the row stays as it was
    Failed,         // a read or write failed: everything of the row rolled back (`error`)
};

// What the rows of one transaction of a Transfer leave to its end: the notes they added advices
// to, each re-posted once, what they sold on each line meanwhile, and the rows to mark posted;
// and what they read that the transaction leaves as it was: the notes' lines and the deduction
// rules.
class ORVA_ZRV06_EXPORT TransferBatch
{
public:
    TransferBatch();
    ~TransferBatch();
    TransferBatch(const TransferBatch &) = delete;
    TransferBatch &operator=(const TransferBatch &) = delete;

    // The lines of note `note` (its internal number) as stored, in key order; false when they
    // could not be read (the thread's error status says why).
    [[nodiscard]] bool linesOf(quint32 note, std::vector<MrDelNDRecord> *lines);
    // The deduction rules of `market` for `crop`, read once in this batch's transaction: nothing
    // writes them before its end.
    const std::vector<zrv01::trade::DeductionRule> &deductionRules(qint32 market, quint32 crop);
    // An advice of `sold` units added to line `line` of note `note`.
    void sold(quint32 note, qint32 line, double sold);
    double soldSince(qint32 line) const;
    // The staged row at `position` is transferred.
    void posted(qint64 position);
    // Re-posts every note sold on (its header and lines from its advices) and marks the rows
    // posted, in the caller's transaction; false when a read or write failed (the thread's error
    // status says why). Starts the next batch either way.
    [[nodiscard]] bool close(QList<TransferWarning> *warnings);
    void clear();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Rows of one transaction in the Transfer of every staged row.
constexpr int TransferBatchRows = 200;

// The files a transfer's transaction covers, opened on the calling thread; empty when one could
// not be opened (the thread's error status says why).
ORVA_ZRV06_EXPORT std::vector<rt::RecordFile *> salesTransferFiles();

// Transfers the staged row in the QzA91 buffer, read inside the caller's transaction over
// salesTransferFiles(): its advices added, its note's re-post and its posted mark left to `batch`.
[[nodiscard]] ORVA_ZRV06_EXPORT RowTransfer transferStagedRow(QList<TransferWarning> *warnings, QString *error,
                                                              TransferBatch &batch);
// Transfers the staged row at `position` of QzA91 in a transaction of its own, its note
// re-posted. Files used are opened on the calling thread.
[[nodiscard]] ORVA_ZRV06_EXPORT RowTransfer transferSalesRow(qint64 position, QList<TransferWarning> *warnings,
                                                             QString *error);

} // namespace zrv06::imports
