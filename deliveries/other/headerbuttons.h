// The buttons of a list of headers above a list of the highlighted header's lines, as the internal
// deliveries and the item purchases have them: Select (hidden), Insert, Edit, Delete and Close on
// the header list, Insert, Edit and Delete guarded by three rights flags in a row; and the lines,
// which follow the header highlighted.
#pragma once

#include <functional>

namespace rt {
class AccessGuard;
class Browse;
class RecordFile;
class Window;
} // namespace rt

namespace zrv05 {

struct HeaderButtons
{
    int headerList = 0;
    int select = 0, insert = 0, change = 0, del = 0, close = 0;
    int insertFlag = 0;   // the Insert right's flag; Change and Delete follow it

    // The header list's buttons, its form (`update`) and its requests: each allowed by its right
    // in `guard` unless the guard refuses its button; a delete is confirmed first.
    void attach(rt::Browse &headers, rt::AccessGuard &guard, std::function<void()> update) const;
    // The buttons guarded by their rights in the window, and the lines refreshed for the header
    // highlighted once the window is open (an empty header list clears `headerFile`'s buffer).
    void guardAndFollow(rt::Window &w, rt::AccessGuard &guard, rt::Browse &headers, rt::RecordFile &headerFile,
                        rt::Browse &lines) const;
};

} // namespace zrv05
