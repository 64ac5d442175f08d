// The lines on the form of an internal delivery or of a purchase: their Insert, Edit and Delete
// buttons, unless the form only shows its header, and their own form. A new header is written
// when its first line is about to be, so that the line carries its number; the header's buffer
// is kept across the line's form.
#pragma once

#include "base/dictionary/globals.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/updateform.h"

namespace zrv05 {

struct FormLines
{
    int insert = 0, change = 0, del = 0;

    // `written` is set once a new header is on file; `header` is its record buffer and `detail`
    // the line's form.
    template<typename Record>
    void attach(rt::UpdateForm &form, rt::Browse &lines, bool view, bool &written, Record &(*header)(),
                void (*detail)()) const
    {
        if (!view) {
            lines.setInsertControl(insert);
            lines.setChangeControl(change);
            lines.setDeleteControl(del);
        }
        lines.setUpdateProcedure([&form, &written, header, detail] {
            (void)form.takeRecord();
            if (GLOBALREQUEST() == RequestInsert && !form.writeNewRecordNow())
                return;
            written = written || form.request() == RequestInsert;
            const Record kept = header();
            detail();
            header() = kept;
        });
    }
};

} // namespace zrv05
