// Adds finished rows to the calling thread's work file MrW50 in short transactions: a report's
// fill keeps rows here and writes them between the master records it reads, so that no
// transaction is open while the window shows its progress, and a failed write is rolled back and
// reported, never passed over.
#pragma once

#include <vector>

#include "base/dictionary/workfile.h"
#include "zrv01_export.h"

namespace zrv01 {

class ORVA_ZRV01_EXPORT WorkFileWriter
{
public:
    // Keeps a copy of `row` for the next flush, in the order given.
    void add(const MrW50Record &row) { m_rows.push_back(row); }
    size_t waiting() const { return m_rows.size(); }
    // Rows written since the writer was made or cleared.
    qint64 written() const { return m_written; }

    // Writes the waiting rows in one transaction over MrW50 when at least `batch` wait.
    [[nodiscard]] bool flushIfFull(size_t batch = 2000);
    // Writes every waiting row in one transaction over MrW50. False, with nothing of this batch
    // kept and the failure shown as "Transaction Error - " and the driver's text, when the
    // transaction cannot start or a row cannot be added.
    [[nodiscard]] bool flush();
    void clear();

private:
    std::vector<MrW50Record> m_rows;
    qint64 m_written = 0;
};

} // namespace zrv01
