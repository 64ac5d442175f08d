// The lines on the form of an internal delivery or of a purchase: their Insert, Edit and Delete
// buttons, unless the form only shows its header, and their own form. A new header is written
// when its first line is about to be, so that the line carries its number; the header's buffer
// is kept across the line's form.
#pragma once

#include <QString>

#include "base/dictionary/globals.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/updateform.h"

namespace zrv05 {

// How a line names its header: the line's field holding the header's number, the header's file
// with its number key and field, and the header as its user knows it ("delivery INT57").
struct HeaderLink
{
    rt::RelationManager *lines = nullptr;
    int lineField = 0;
    rt::FileManager *headers = nullptr;
    int headerKey = 0;
    int headerField = 0;
    QString (*name)() = nullptr;
};

struct FormLines
{
    int insert = 0, change = 0, del = 0;

    // `written` is set once a new header is on file; `header` is its record buffer and `detail`
    // the line's form. Every line the form writes goes only under the header as the form has it:
    // one another station deleted meanwhile (or replaced under its number) refuses the line,
    // naming the header, and nothing is written.
    template<typename Record>
    void attach(rt::UpdateForm &form, rt::Browse &lines, bool view, bool &written, Record &(*header)(),
                void (*detail)(), const HeaderLink &link) const
    {
        if (!view) {
            lines.setInsertControl(insert);
            lines.setChangeControl(change);
            lines.setDeleteControl(del);
        }
        lines.setUpdateProcedure([&form, &written, header, detail, link] {
            (void)form.takeRecord();
            if (GLOBALREQUEST() == RequestInsert && !form.writeNewRecordNow())
                return;
            written = written || form.request() == RequestInsert;
            const Record kept = header();
            link.lines->choose(link.lineField, *link.headers, link.headerKey, link.headerField, link.name());
            detail();
            link.lines->forgetChosen(link.lineField);
            header() = kept;
        });
    }
};

} // namespace zrv05
