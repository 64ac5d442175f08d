// The sales readers' staging; see salesreader.h.
#include "production/imports/salesreader.h"

#include <vector>

#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace zrv06::imports {

StagedSales stageSalesLines(MarketService service, const QStringList &lines, const std::atomic<bool> *cancel,
                            std::atomic<int> *done)
{
    StagedSales result;
    std::vector<QzA91Record> rows;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QzA91Record row;
        QString reason;
        if (parseSalesLine(service, lines.at(i), &row, &reason))
            rows.push_back(row);
        else if (!reason.isEmpty())
            result.rejected.append({int(i + 1), reason});
    }
    // A file is read whole or not at all: one line that cannot be read stages nothing.
    if (rows.empty() || !result.rejected.isEmpty()) {
        result.ok = true;
        return result;
    }
    rt::FileManager &staging = ACCESS_QzA91();
    // Opened without the file manager's messages: this may run on a worker thread, which shows
    // nothing; the caller tells the user.
    if (!staging.file().isOpen() && !staging.file().open()) {
        result.error = rt::ThreadContext::current().errorText();
        return result;
    }
    rt::Transaction transaction;
    if (!transaction.begin(1, {&staging.file()})) {
        result.error = rt::ThreadContext::current().errorText();
        return result;
    }
    for (const QzA91Record &row : rows) {
        if (cancel && cancel->load()) {
            result.cancelled = true;
            return result;
        }
        if (done)
            ++*done;
        A91() = row;
        if (!staging.file().add()) {
            result.error = rt::ThreadContext::current().errorText();
            return result;   // the guard rolls every row of this file back
        }
    }
    if (!transaction.commit()) {
        result.error = rt::ThreadContext::current().errorText();
        return result;
    }
    result.staged = int(rows.size());
    result.ok = true;
    return result;
}

} // namespace zrv06::imports
