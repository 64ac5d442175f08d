// The frame's command table: every menu, submenu, menu item and toolbar button of the
// application frame with its control number (numbered downward from -1, the menu bar, to -174,
// the toolbar's last panel), its caption, what it does, the procedure it starts and the rights
// flag of the frame's ActionList that guards it. Numbers between the listed ones are separators
// (panels on the toolbar). The table is fixed; the frame builds itself from it in number order.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

namespace orva {

enum class CommandKind : std::uint8_t {
    MenuBar,      // -1: the menu bar itself
    Menu,         // a menu of the menu bar or a submenu
    Start,        // starts `procedure` on a procedure thread of its own
    RunAndWait,   // runs the companion program `procedure` and waits for it
    Frame,        // the frame does the work itself
    Standard,     // the window system's standard action
    Toolbar,      // -159: the toolbar itself
};

// What the frame does itself for Frame and Standard commands.
enum class FrameAction : std::uint8_t {
    None, Fonts, BrowseUsers, ChangePassword, PrintSetup, Exit, Cut, Copy, Paste,
    Tile, Cascade, ArrangeIcons, HelpContents, HelpSearch, HelpHowTo,
};

struct CommandEntry
{
    int control = 0;                 // the frame's control number (negative)
    int parent = 0;                  // the menu that holds it; 0: the menu bar or the toolbar
    CommandKind kind = CommandKind::Menu;
    QString caption;                 // the design text (menus, items) or the tip (toolbar)
    QString procedure;               // Start: the procedure's name; RunAndWait: the program
    QString library;                 // the library that exports the procedure
    int rightsFlag = 0;              // position in the frame's ActionList; 0: none (a toolbar
                                     // button's procedure then applies its own rights)
    int rightsOf = 0;                // a toolbar button guarded as this menu item (its flag and
                                     // its menus' flags)
    FrameAction action = FrameAction::None;
    QString icon;                    // toolbar buttons: the design's icon file
    QString themeIcon;               // and the freedesktop theme icon that stands for it
    bool onToolbar = false;
};

// The frame's ActionList (rights name "Main"). Entry 33 "Update" guards Update Orva v2.
inline constexpr int UpdateFlag = 33;
QString frameActionList();

// The freedesktop theme icon that stands for a toolbar icon file of the design ("farm1.ico" ->
// "go-home"); empty for an unknown file.
QString themeIconOf(const QString &designIcon);

// Every entry, in number order (-1 first). Separators are not listed.
const std::vector<CommandEntry> &commandTable();
// The entry of `control`, or nullptr for a separator or an unknown number.
const CommandEntry *commandEntry(int control);

inline constexpr int FirstToolbarControl = -159;
inline constexpr int LastFrameControl = -174;
inline constexpr int SelectDataSetControl = -3;
inline constexpr int FontsControl = -14;
inline constexpr int WindowMenuControl = -151;

} // namespace orva
