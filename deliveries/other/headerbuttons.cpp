// The buttons of a list of headers over their lines; see headerbuttons.h.
#include "deliveries/other/headerbuttons.h"

#include <memory>

#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "runtime/records/recordfile.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/actionlist.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/window.h"

namespace zrv05 {

void HeaderButtons::attach(rt::Browse &headers, rt::AccessGuard &guard, std::function<void()> update) const
{
    headers.setSelectControl(select);
    headers.setCloseControl(close);
    headers.setInsertControl(insert);
    headers.setChangeControl(change);
    headers.setDeleteControl(del);
    headers.setUpdateProcedure(std::move(update));
    headers.setRequestAllowed([&guard, b = *this](int request) {
        const int step = request == RequestInsert ? 0 : request == RequestChange ? 1 : 2;
        const int control = step == 0 ? b.insert : step == 1 ? b.change : b.del;
        return rt::ActionList::allows(guard.flags(), b.insertFlag + step) && !guard.refuses(control);
    });
    headers.setConfirmDelete([] { return FCDELETE(); });
}

void HeaderButtons::guardAndFollow(rt::Window &w, rt::AccessGuard &guard, rt::Browse &headers,
                                   rt::RecordFile &headerFile, rt::Browse &lines) const
{
    guard.addGuard(insertFlag, insert);
    guard.addGuard(insertFlag + 1, change);
    guard.addGuard(insertFlag + 2, del);
    rt::attachAccessGuard(w, guard);

    auto open = std::make_shared<bool>(false);
    auto follow = [open, &headers, &headerFile, &lines] {
        if (headers.page().empty())
            headerFile.clearBuffer();
        if (*open)
            lines.refresh(true);
    };
    w.addAfterOpenHook([open, follow](rt::Window &) {
        *open = true;
        follow();
    });
    w.on(rt::Event::NewSelection, headerList, follow);
    headers.addAfterRefreshHook(follow);
}

} // namespace zrv05
