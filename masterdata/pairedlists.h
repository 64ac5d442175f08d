// Two lists in one window, a parent and the children of its highlighted row, each list with its
// own Insert, Change and Delete buttons under three rights flags of their own: the parent's from
// flag 2, the children's from flag 5.
#pragma once

#include <functional>

#include "zrv04_export.h"

namespace rt {
class AccessGuard;
class Browse;
class RecordFile;
class Window;
}

namespace zrv04 {

struct ListButtons
{
    int insert;
    int change;
    int remove;
};

// The browse's buttons (unless it only views) under the rights of its three flags from
// `firstFlag`; a deletion asks first.
ORVA_ZRV04_EXPORT void guardListButtons(rt::Browse &browse, rt::AccessGuard &guard, int firstFlag, ListButtons buttons);

// Ties the child list to the parent: the children follow the highlighted parent row (with none
// the parent buffer is cleared and so are they), the rights are applied again after either list
// is read, and the children's Insert is enabled only while the parent list has a row and
// `canAdd` allows; a press that comes anyway then is dropped. Keep it as long as the window.
class PairedLists
{
public:
    PairedLists(rt::Window &window, rt::AccessGuard &guard, int parentList, rt::Browse &parent,
                rt::RecordFile &parentFile, ListButtons parentButtons, rt::Browse &children,
                ListButtons childButtons, std::function<bool()> canAdd = {});
    PairedLists(const PairedLists &) = delete;
    PairedLists &operator=(const PairedLists &) = delete;

private:
    bool m_childrenShown = false;
};

} // namespace zrv04
