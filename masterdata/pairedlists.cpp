/*
 * Puts the buttons of two lists under access rights and keeps a child list in step with the
 * highlighted row of its parent. guardListButtons sets up one browse at a time; the PairedLists
 * constructor then registers hooks that do the rest while the window runs. A new selection or a
 * refresh of the parent refreshes the children, and a refresh of either list applies the rights
 * again. The hooks hold references to the browses, the guard and the pairing itself, so these must
 * outlast the window's run.
 */
#include "masterdata/pairedlists.h"

#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "runtime/records/recordfile.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/actionlist.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/window.h"

namespace zrv04 {

void guardListButtons(rt::Browse &browse, rt::AccessGuard &guard, int firstFlag, ListButtons buttons)
{
    if (browse.request() != RequestView) {
        browse.setInsertControl(buttons.insert);
        browse.setChangeControl(buttons.change);
        browse.setDeleteControl(buttons.remove);
    }
    browse.setRequestAllowed([&guard, firstFlag, buttons](int request) {
        // With a first flag of 5, a change request tests flag 6 and the change button. A request
        // that is neither insert nor change is taken as a deletion.
        const int offset = request == RequestInsert ? 0 : request == RequestChange ? 1 : 2;
        const int control = offset == 0 ? buttons.insert : offset == 1 ? buttons.change : buttons.remove;
        return rt::ActionList::allows(guard.flags(), firstFlag + offset) && !guard.refuses(control);
    });
    browse.setConfirmDelete([] { return FCDELETE(); });
}

PairedLists::PairedLists(rt::Window &window, rt::AccessGuard &guard, int parentList, rt::Browse &parent,
                         rt::RecordFile &parentFile, ListButtons parentButtons, rt::Browse &children,
                         ListButtons childButtons, std::function<bool()> canAdd)
{
    if (parent.request() != RequestView) {
        // The six controls get flags 2 to 7 in this order, whatever was passed to
        // guardListButtons, so its first flags have to be 2 for the parent and 5 for the children.
        int flag = 2;
        for (const int control : {parentButtons.insert, parentButtons.change, parentButtons.remove,
                                  childButtons.insert, childButtons.change, childButtons.remove})
            guard.addGuard(flag++, control);
    }
    rt::attachAccessGuard(window, guard);

    auto follow = [this, &parent, &parentFile, &children] {
        // The children's ranges read this buffer; with no parent row it would otherwise still hold
        // an earlier one.
        if (parent.page().empty())
            parentFile.clearBuffer();
        if (m_childrenShown)
            children.refresh(true);
    };
    window.addAfterOpenHook([this](rt::Window &) { m_childrenShown = true; });
    window.on(rt::Event::NewSelection, parentList, follow);
    parent.addAfterRefreshHook(follow);

    auto rightsAgain = [&window, &guard] {
        rt::WindowControls controls(window);
        guard.apply(controls);
    };
    parent.addAfterRefreshHook(rightsAgain);
    children.addAfterRefreshHook(rightsAgain);
    const int add = childButtons.insert;
    auto addable = [&parent, canAdd] { return !parent.page().empty() && (!canAdd || canAdd()); };
    window.addEventFilter([add, addable](rt::Window &w, const rt::WindowEvent &e) {
        const bool can = addable();
        if (w.isOpen())
            w.setEnabled(add, can);
        return !(e.event == rt::Event::Accepted && e.control == add && !can);
    });
    window.addAfterOpenHook([add, addable, rightsAgain](rt::Window &w) {
        w.setEnabled(add, addable());
        rightsAgain();
    });
}

} // namespace zrv04
