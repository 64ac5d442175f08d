// The buttons of a list of headers over their lines; see headerbuttons.h.
#include "deliveries/other/headerbuttons.h"

#include <memory>

#include "masterdata/pairedlists.h"
#include "runtime/records/recordfile.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/window.h"

namespace zrv05 {

// Wires a window of two lists in two steps: attach() gives the header list its controls, update
// procedure and rights, then guardAndFollow() guards the buttons in the window and refreshes the
// lines after a new selection or a refresh of the headers.
void HeaderButtons::attach(rt::Browse &headers, rt::AccessGuard &guard, std::function<void()> update) const
{
    headers.setSelectControl(select);
    headers.setCloseControl(close);
    headers.setUpdateProcedure(std::move(update));
    zrv04::guardListButtons(headers, guard, insertFlag, {insert, change, del});
}

void HeaderButtons::guardAndFollow(rt::Window &w, rt::AccessGuard &guard, rt::Browse &headers,
                                   rt::RecordFile &headerFile, rt::Browse &lines) const
{
    guard.addGuard(insertFlag, insert);
    guard.addGuard(insertFlag + 1, change);
    guard.addGuard(insertFlag + 2, del);
    rt::attachAccessGuard(w, guard);

    // Shared by the hooks because it must outlive this call. Until the window has opened, a
    // refresh of the headers leaves the lines alone.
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
