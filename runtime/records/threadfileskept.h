// Keeps the state (buffer, memo, current record and key position) of every record file made on
// the calling thread, and puts each back when it goes: for work that borrows the thread between
// the steps of another window's procedure (a list under a form reading its files again).
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "runtime/records/recordfile.h"
#include "runtime_export.h"

namespace rt {

class ORVA_RUNTIME_EXPORT ThreadFilesKept
{
public:
    ThreadFilesKept();
    ~ThreadFilesKept();
    ThreadFilesKept(const ThreadFilesKept &) = delete;
    ThreadFilesKept &operator=(const ThreadFilesKept &) = delete;

private:
    std::vector<std::pair<RecordFile *, std::unique_ptr<RecordFile::State>>> m_kept;
};

} // namespace rt
