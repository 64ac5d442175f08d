// The lines on the form of an internal delivery or of a purchase: their Insert, Edit and Delete
// buttons, unless the form only shows its header, and their own form. A new header is written
// when its first line is about to be, so that the line carries its number; the header's buffer
// is kept across the line's form.
#pragma once

#include <cstring>
#include <functional>

#include <QByteArray>
#include <QString>

#include "base/dictionary/globals.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/updateform.h"

namespace zrv05 {

// How a line names its header: the line's field holding the header's number, the header's file
// with its number key and field, and the header as its user knows it ("delivery INT57") from the
// header's buffer. `onFile`, when set, gives the header as it stands on file (as its list shows it)
// where the form's buffer shows it otherwise: the line is checked against that one, and names it.
struct HeaderLink
{
    rt::RelationManager *lines = nullptr;
    int lineField = 0;
    rt::FileManager *headers = nullptr;
    int headerKey = 0;
    int headerField = 0;
    QString (*name)() = nullptr;
    std::function<QByteArray()> onFile;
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
        // A new header's Cancel takes with it only the lines the list last showed.
        lines.addAfterRefreshHook([&form] { (void)form.readWrittenChildren(); });
        lines.setUpdateProcedure([&form, &written, header, detail, link] {
            (void)form.takeRecord();
            if (GLOBALREQUEST() == RequestInsert && !form.writeNewRecordNow())
                return;
            written = written || form.request() == RequestInsert;
            const Record kept = header();
            if (const QByteArray stored = link.onFile ? link.onFile() : QByteArray(); stored.size() == sizeof(Record))
                std::memcpy(&header(), stored.constData(), sizeof(Record));
            link.lines->choose(link.lineField, *link.headers, link.headerKey, link.headerField, link.name());
            header() = kept;
            detail();
            (void)form.readWrittenChildren();
            link.lines->forgetChosen(link.lineField);
            header() = kept;
        });
    }
};

} // namespace zrv05
