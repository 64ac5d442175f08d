// Builds the frame's menus and toolbar from the command table; see framelayout.h.
#include "main/framelayout.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "runtime/ui/appframe.h"

namespace orva {

FrameLayout buildFrameLayout(rt::AppFrame &f, const std::function<void(const CommandEntry &)> &run)
{
    FrameLayout layout;
    auto &actions = layout.actions;
    auto &menus = layout.menus;
    QMenuBar *bar = f.widget()->menuBar();
    QToolBar *tools = f.widget()->findChild<QToolBar *>(QStringLiteral("orvaToolbar"));
    int next = -1;   // the number the frame gives to the next control it adds

    auto lastMenuAction = [&](int menu) -> QAction * {
        return menu == 0 ? bar->actions().constLast() : menus[menu]->actions().constLast();
    };
    auto addGap = [&](const CommandEntry &before) {
        QAction *gap = nullptr;
        if (before.onToolbar || before.kind == CommandKind::Toolbar) {
            f.addToolButton(QString(), QString(), {});
            gap = tools->actions().constLast();
        } else {
            f.addMenuItem(before.parent, QString(), {});
            gap = lastMenuAction(before.parent);
        }
        gap->setSeparator(true);
        actions[next] = gap;
        --next;
    };

    // The toolbar's icons come from the desktop's icon theme; where it has none of them (or there
    // is no desktop theme), from Adwaita, which the program installs with its packages.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));

    const std::vector<CommandEntry> &table = commandTable();
    for (const CommandEntry &e : table) {
        while (next > e.control)
            addGap(e);
        int number = 0;
        QAction *action = nullptr;
        switch (e.kind) {
        case CommandKind::MenuBar:
            // The menu bar's own number: a menu that is never shown.
            number = f.addMenu(QString());
            action = bar->actions().constLast();
            action->setVisible(false);
            menus[number] = action->menu();
            break;
        case CommandKind::Menu:
            number = f.addMenu(e.caption, e.parent);
            action = lastMenuAction(e.parent);
            menus[number] = action->menu();
            menus[number]->setToolTipsVisible(true);
            break;
        case CommandKind::Toolbar:
            // The toolbar's own number: a button that is never shown.
            number = f.addToolButton(QString(), QString(), {});
            action = tools->actions().constLast();
            action->setVisible(false);
            break;
        default:
            if (e.onToolbar) {
                number = f.addToolButton(e.themeIcon, e.caption, [run, &e] {
                    if (run)
                        run(e);
                });
                action = tools->actions().constLast();
                action->setStatusTip(e.caption);
            } else {
                number = f.addMenuItem(e.parent, e.caption, [run, &e] {
                    if (run)
                        run(e);
                });
                action = lastMenuAction(e.parent);
            }
            break;
        }
        Q_ASSERT(number == e.control);
        actions[number] = action;
        next = number - 1;
    }
    Q_ASSERT(next == LastFrameControl - 1 || next == LastFrameControl);
    if (next == LastFrameControl)
        addGap(table.back());
    return layout;
}

} // namespace orva
