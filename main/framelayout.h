// The frame's controls as the command table numbers them: every menu, item and toolbar button
// gets the table's number in the frame (the menu bar -1 and the toolbar -159 are controls that
// are never shown; the numbers between the listed ones are separators), so that translation and
// rights address the same numbers as the table.
#pragma once

#include <functional>
#include <map>

#include <QPointer>

#include "main/commandtable.h"

class QAction;
class QMenu;

namespace rt {
class AppFrame;
}

namespace orva {

struct FrameLayout
{
    std::map<int, QPointer<QAction>> actions;   // every control by number
    std::map<int, QPointer<QMenu>> menus;       // the menus and submenus by number
};

// Adds the table's controls to `frame`, which has none yet. `run` is called with the entry of
// the item or button that the user chooses (nothing happens when it is empty).
FrameLayout buildFrameLayout(rt::AppFrame &frame, const std::function<void(const CommandEntry &)> &run);

} // namespace orva
