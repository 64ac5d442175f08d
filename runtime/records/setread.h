// Reading a master file together with the child records of each master record, by set: the
// masters are read a batch at a time, and the children of a whole batch by one query per child
// file, instead of a positioning read and a read-ahead per master record that the next master
// throws away. Relies on RecordFile's state (recordfile_p.h) and the connection's stamp.
//
// What the caller sees is what the plain loop
//     master.next() ... child.clearBuffer(); link(); child.setFromBuffer(key, 1); child.next() ...
// would give: the same records in the same order in the same buffers, each child record the
// file's current record (so put() works on it), and records that others add or change before a
// record is handed out are seen, because a batch is used only while the stored data is as it was
// when the batch was read (Connection::stamp); after a write the reading goes on from the last
// record handed out, as the plain loop would.
//
// Invariants:
//  (1) while a SetRead reads a master file, only the SetRead moves that file's cursor (the master
//      records handed out are copies of the batch; the cursor stands at the batch's last record);
//  (2) a child record handed out from a set is a record whose first key component equals the
//      master's value (as the key compares it), in key order; the caller still tests each record
//      it takes, as it tested the plain loop's, and stops at the first that does not belong.
#pragma once

#include <functional>
#include <memory>

#include "runtime_export.h"

namespace rt {

class RecordFile;

class ORVA_RUNTIME_EXPORT SetRead
{
public:
    // Reads `master` on from where it is set (set() or setFromBuffer() before the first call).
    explicit SetRead(RecordFile &master);
    ~SetRead();
    SetRead(const SetRead &) = delete;
    SetRead &operator=(const SetRead &) = delete;

    // Child file number i (the return value, from 0): the records of `file` in the order of `key`
    // whose first key component equals the value that `link` puts in the file's cleared buffer.
    int addChildren(RecordFile &file, int key, std::function<void()> link);
    // Master records for which `keep` answers false are passed over; reading ends at the first
    // record for which `end` answers true (the end of a range; that record is not handed out).
    void setFilter(std::function<bool()> keep);
    void setEnd(std::function<bool()> end);

    // The next master record, in the master's buffer. False at the end of the file or the range,
    // or when a read failed (failed(); the file's error says why).
    [[nodiscard]] bool nextMaster();
    // The next child record of the current master in child file i's buffer. False when there is
    // none more (the file's error is NoRecord) or a read failed (failed()).
    [[nodiscard]] bool nextChild(int i);
    bool failed() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rt
