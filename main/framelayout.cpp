// Builds the frame's menus and toolbar from the command table; see framelayout.h.
#include "main/framelayout.h"

#include <utility>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

#include "runtime/ui/appframe.h"

namespace orva {

namespace {

// The style's own icon that stands in for a toolbar icon where no icon theme has it.
QStyle::StandardPixmap standardIconOf(const QString &designIcon)
{
    static const std::pair<const char *, QStyle::StandardPixmap> icons[] = {
        {"farm1.ico", QStyle::SP_DirHomeIcon},
        {"Gewas.ico", QStyle::SP_FileDialogDetailedView},
        {"picker.ico", QStyle::SP_DesktopIcon},
        {"market.ico", QStyle::SP_DriveNetIcon},
        {"Agent.ico", QStyle::SP_FileDialogInfoView},
        {"Delivery.ico", QStyle::SP_ArrowRight},
        {"Credit.ico", QStyle::SP_FileDialogListView},
        {"DelNote.ico", QStyle::SP_FileIcon},
        {"Trans.ico", QStyle::SP_FileDialogNewFolder},
        {"pay.ico", QStyle::SP_DialogSaveButton},
        {"aveprice.ico", QStyle::SP_ArrowUp},
        {"imports.ico", QStyle::SP_ArrowDown},
        {"Exit1.ico", QStyle::SP_DialogCloseButton},
    };
    for (const auto &[design, standard] : icons)
        if (designIcon.compare(QLatin1String(design), Qt::CaseInsensitive) == 0)
            return standard;
    return QStyle::SP_FileIcon;
}

} // namespace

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
    // is no desktop theme), from Adwaita, which the program installs with its packages; where
    // neither has one, the style's own icon stands in.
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
                if (action->icon().isNull())
                    action->setIcon(QApplication::style()->standardIcon(standardIconOf(e.icon)));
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
