// Transfer of staged sales rows into sales advices. Each row is one transaction: its advices on
// the note's fitting lines (shared by loaded quantity), their market deductions, the re-post of
// the note and the row's posted mark are kept together or not at all. What went wrong is
// returned as warnings for the window to show once the transaction has ended.
#pragma once

#include <QList>
#include <QString>

#include "zrv06_export.h"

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

// Transfers the staged row at `position` of QzA91. Files used are opened on the calling thread.
[[nodiscard]] ORVA_ZRV06_EXPORT RowTransfer transferSalesRow(qint64 position, QList<TransferWarning> *warnings,
                                                             QString *error);

} // namespace zrv06::imports
