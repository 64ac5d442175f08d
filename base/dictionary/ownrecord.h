// A record file with a buffer of its own, apart from the thread's shared buffers: what a long run
// on a worker thread reads and writes through, so that it never touches a procedure thread's
// buffers and can keep a reading handle and a writing handle on one file.
#pragma once

#include "base/dictionary/dictionary.h"
#include "runtime/records/recordfile.h"

namespace zrv01 {

template<typename Record>
struct OwnRecord
{
    explicit OwnRecord(FileId id) : file(fileDecl(id), &rec) {}
    OwnRecord(const OwnRecord &) = delete;
    OwnRecord &operator=(const OwnRecord &) = delete;

    Record rec{};
    rt::RecordFile file;
};

} // namespace zrv01
