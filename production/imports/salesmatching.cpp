// Probable delivery notes of staged sales rows; see salesmatching.h.
#include "production/imports/salesmatching.h"

#include <cstring>
#include <map>
#include <vector>

#include "base/dictionary/importfiles.h"
#include "base/dictionary/tradefiles.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv06::imports {
namespace {

// Quantities are compared at their third decimal, as a person reading them would.
bool atLeast(double a, double b)
{
    // The tolerance keeps a rounding remainder in sums of doubles from deciding: 12.9996 passes
    // against 13, 12.999 does not.
    return a + 0.0005 >= b;
}

// Zero bytes count as blank too, so a cleared field and a space-padded one both pass.
bool blank(const char *field, int width)
{
    for (int i = 0; i < width; ++i)
        if (field[i] != ' ' && field[i] != '\0')
            return false;
    return true;
}

} // namespace

int matchProbableNotes()
{
    rt::FileManager &staging = ACCESS_QzA91();
    if (!staging.useFile() || !ACCESS_MrDelNH().useFile() || !ACCESS_MrDelND().useFile())
        return -1;
    rt::RecordFile &rows = staging.file();
    // Positions are gathered before anything is written, so the updates further down cannot
    // disturb this walk.
    std::vector<qint64> open;
    rows.set(-1);
    while (rows.next())
        if (blank(A91().DelNoteNumber, 10))
            open.push_back(rows.position());

    std::map<qint32, double> running;   // per delivery line: sold so far in this run
    int matched = 0;
    rt::RecordFile &notes = ACCESS_MrDelNH().file();
    rt::RecordFile &lines = ACCESS_MrDelND().file();
    for (const qint64 position : open) {
        if (!rows.getPosition(position))
            continue;   // another user took the row away meanwhile
        const QzA91Record row = A91();
        // Another user may have filled in a number since the first pass; it is kept.
        if (!blank(row.DelNoteNumber, 10))
            continue;
        bool found = false;
        notes.clearBuffer();
        DELNH().AgentNumber = row.AgentNumber;
        notes.setFromBuffer(DELNH_AGENTDELNOTEKEY, 1);
        while (!found && notes.next() && DELNH().AgentNumber == row.AgentNumber) {
            if (DELNH().DNDate > row.StdDateSold)
                continue;
            const MrDelNHRecord note = DELNH();
            lines.clearBuffer();
            DELND().HAutoNumber = note.HAutoNumber;
            lines.setFromBuffer(DELND_HAUTONUMBERKEY, 1);
            while (lines.next() && DELND().HAutoNumber == note.HAutoNumber) {
                const MrDelNDRecord &line = DELND();
                if (line.CropNumber != row.CropNumber || line.GradeNumber != row.GradeNumber
                    || line.PackNumber != row.PackNumber || !atLeast(line.QtyLoaded, line.QtySold + row.QtySold))
                    continue;
                // Starts from the stored sold quantity when a line is first met and keeps the
                // run's total after that. With 100 loaded and 40 sold, a row of 35 raises it to
                // 75; a later row of 30 passes the test above (70) but fails the next one (105)
                // and goes on to another line.
                auto it = running.try_emplace(qint32(line.ItemAutoNumber), double(line.QtySold)).first;
                if (atLeast(line.QtyLoaded, it->second + row.QtySold)) {
                    it->second += row.QtySold;
                    found = true;
                    break;
                }
            }
            if (found) {
                // Reads the row again right before the write, so the update starts from its stored
                // values. A failure here ends the run, while a row gone at the first read is only
                // passed over.
                if (!rows.getPosition(position))
                    return -1;
                std::memcpy(A91().DelNoteNumber, note.DNNumber, sizeof note.DNNumber);
                if (!staging.tryUpdate())
                    return -1;
                ++matched;
            }
        }
    }
    return matched;
}

} // namespace zrv06::imports
