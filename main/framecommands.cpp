// The frame's menus, toolbar and commands, built from the command table: every number of the
// table becomes the same number in the frame (the gaps are separators), each item's command
// runs its procedure on a procedure thread of its own, and the rights of "Main" guard the
// menus and items that the table gives a flag.
#include "main/mainframe.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTreeWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QToolBar>

#include "base/services/anyfont.h"
#include "companions/backup/backupfiles.h"
#include "main/commandtable.h"
#include "main/companionprogram.h"
#include "main/framelayout.h"
#include "main/datasets.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "main/helpwindow.h"
#include "main/mainframe_p.h"
#include "main/procedurecatalog.h"
#include "main/programstate.h"
#include "runtime/security/guardedprocedures.h"
#include "main/settingsfiles.h"
#include "runtime/core/inifile.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/actionlist.h"
#include "runtime/security/loginsecurity.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/message.h"
#include "runtime/ui/procedurethreads.h"

namespace orva {

namespace {

QString withoutAccessKeys(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Starts `work` on a procedure thread of its own, so the frame keeps running while it waits.
void onOwnThread(std::function<void()> work, const QString &name)
{
    (void)rt::ProcedureThreads::start(std::move(work), name);
}

QPrinter &printSetupPrinter()
{
    static QPrinter printer;
    return printer;
}

} // namespace

void MainFrame::Private::buildCommands(MainFrame &owner)
{
    rt::AppFrame &f = *frame;
    FrameLayout layout = buildFrameLayout(f, [&owner](const CommandEntry &e) { owner.d->runCommand(owner, e); });
    actions = std::move(layout.actions);
    menus = std::move(layout.menus);

    // The Window menu lists the open procedure windows below its own items.
    QMenu *windowMenu = menus[WindowMenuControl];
    QMdiArea *area = f.widget()->findChild<QMdiArea *>();
    QObject::connect(windowMenu, &QMenu::aboutToShow, windowMenu, [windowMenu, area] {
        for (QAction *a : windowMenu->actions())
            if (a->property("orvaChildWindow").toBool()) {
                windowMenu->removeAction(a);
                a->deleteLater();
            }
        const QList<QMdiSubWindow *> children = area->subWindowList();
        if (children.isEmpty())
            return;
        windowMenu->addSeparator()->setProperty("orvaChildWindow", true);
        int n = 1;
        for (QMdiSubWindow *child : children) {
            QAction *a = windowMenu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(child->windowTitle()));
            a->setProperty("orvaChildWindow", true);
            a->setCheckable(true);
            a->setChecked(child == area->activeSubWindow());
            QObject::connect(a, &QAction::triggered, area, [area, window = QPointer<QMdiSubWindow>(child)] {
                if (window)
                    area->setActiveSubWindow(window);
            });
        }
    });
}

void MainFrame::Private::addGuards()
{
    for (const CommandEntry &e : commandTable()) {
        // A flag on a menu disables the menu and everything in it.
        const CommandEntry *first = e.rightsOf ? commandEntry(e.rightsOf) : &e;
        for (const CommandEntry *p = first; p; p = p->parent ? commandEntry(p->parent) : nullptr)
            if (p->rightsFlag)
                guard->addGuard(p->rightsFlag, e.control);
    }
}

void MainFrame::Private::markUnavailable()
{
    for (const CommandEntry &e : commandTable()) {
        if (e.kind != CommandKind::Start || e.procedure == QLatin1String("DataSets"))
            continue;
        if (ProcedureCatalog::find(e.procedure))
            continue;
        QAction *action = actions[e.control];
        if (!action)
            continue;
        action->setEnabled(false);
        const QString tip = inLanguage("%1 is not available yet: its window is still being built.",
                                      "%1 is nog nie beskikbaar nie: sy venster word nog gebou.")
                                .arg(withoutAccessKeys(action->text()));
        action->setToolTip(tip);
        action->setStatusTip(tip);
    }
}

// A toolbar button that opens a window the user may not open is disabled, as its window would
// refuse; it follows that window's own Access right and the flags of the menu item that opens the
// same window (that item's own and its menus'), read again whenever the frame becomes active, so a
// right given meanwhile brings it back.
void MainFrame::Private::applyToolbarRights()
{
    const QStringList guarded = rt::GuardedProcedures::names();
    const QString mainFlags = rt::ds_UserAllowed(rt::LoginSecurity::currentHandle(), QStringLiteral("Main"), QString(), 0, 0, 1);
    // Allowed when some menu item opening the same window is (or when no menu item opens it).
    const auto menuAllows = [&mainFlags](const CommandEntry &button) {
        bool items = false;
        for (const CommandEntry &item : commandTable()) {
            if (item.onToolbar || item.kind != CommandKind::Start || item.parent == 0
                || item.procedure.compare(button.procedure, Qt::CaseInsensitive) != 0)
                continue;
            items = true;
            bool allowed = true;
            for (const CommandEntry *p = &item; p && allowed; p = p->parent ? commandEntry(p->parent) : nullptr)
                allowed = !p->rightsFlag || rt::ActionList::allows(mainFlags, p->rightsFlag);
            if (allowed)
                return true;
        }
        return !items;
    };
    for (const CommandEntry &e : commandTable()) {
        if (!e.onToolbar || e.kind != CommandKind::Start || e.rightsOf || !ProcedureCatalog::find(e.procedure))
            continue;
        QAction *action = actions[e.control];
        if (!action)
            continue;
        if (!menuAllows(e)) {
            action->setEnabled(false);
            continue;
        }
        for (const QString &rightsName : guarded)
            if (rightsName.compare(e.procedure, Qt::CaseInsensitive) == 0) {
                const QString flags = rt::ds_UserAllowed(rt::LoginSecurity::currentHandle(), rightsName, QString(), 0, 0, 1);
                action->setEnabled(flags.startsWith(QLatin1Char('1')));
                break;
            }
    }
}

void MainFrame::Private::runCommand(MainFrame &owner, const CommandEntry &e)
{
    switch (e.kind) {
    case CommandKind::Start:
        if (e.procedure == QLatin1String("DataSets"))
            onOwnThread([] { DataSets(); }, e.procedure);
        else
            startProcedure(e);
        break;
    case CommandKind::RunAndWait: {
        QWidget *window = frame->widget();
        window->setEnabled(false);
        // The backup program may restore the data set in use under the open windows.
        const QString dataSetDir = dataSetChosen() ? QDir::currentPath() : QString();
        const QString stamp = dataSetDir.isEmpty() ? QString() : okaback::restoreStamp(dataSetDir);
        const CompanionResult result = runCompanionProgram(e.procedure);
        window->setEnabled(true);
        (void)closeWindowsOfRestoredSet(dataSetDir, stamp);
        if (!result.ok) {
            const QString text = result.message;
            onOwnThread([text] {
                rt::message(text, inLanguage("Backup / Restore", "Rugsteun / Herstel"), rt::MessageIcon::Exclamation);
            }, e.procedure);
        }
        break;
    }
    case CommandKind::Frame:
    case CommandKind::Standard:
        switch (e.action) {
        case FrameAction::Fonts:
            onOwnThread([&owner] { owner.d->fontDialog(); owner.applyFont(); }, QStringLiteral("Fonts"));
            break;
        case FrameAction::BrowseUsers:
            onOwnThread([] { rt::ds_operatorbrowse(AppNumQueue().AppNum); }, QStringLiteral("BrowseUsers"));
            break;
        case FrameAction::ChangePassword:
            onOwnThread([] { rt::ds_changepassword(AppNumQueue().AppNum); }, QStringLiteral("ChangePassword"));
            break;
        case FrameAction::PrintSetup:
            onOwnThread([] { (void)rt::printerDialog(printSetupPrinter()); }, QStringLiteral("PrintSetup"));
            break;
        case FrameAction::Exit:
            owner.close();
            return;
        case FrameAction::Cut:
        case FrameAction::Copy:
        case FrameAction::Paste:
            if (QWidget *w = QApplication::focusWidget()) {
                const char *slot = e.action == FrameAction::Cut ? "cut" : e.action == FrameAction::Copy ? "copy" : "paste";
                if (auto *tree = qobject_cast<QTreeWidget *>(w)) {
                    // A list copies its highlighted row as text, its columns separated by tabs.
                    if (e.action == FrameAction::Copy && tree->currentItem()) {
                        QStringList cells;
                        for (int c = 0; c < tree->columnCount(); ++c)
                            cells << tree->currentItem()->text(c).trimmed();
                        QGuiApplication::clipboard()->setText(cells.join(QLatin1Char('\t')));
                    }
                } else if (w->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(
                               (QByteArray(slot) + "()").constData())) >= 0) {
                    QMetaObject::invokeMethod(w, slot);
                }
            }
            break;
        case FrameAction::Tile:
            frame->tile();
            break;
        case FrameAction::Cascade:
            frame->cascade();
            break;
        case FrameAction::ArrangeIcons:
            arrangeIcons();
            break;
        case FrameAction::HelpContents:
            showHelp(helpDirectory, HelpPage::Contents);
            break;
        case FrameAction::HelpSearch:
            showHelp(helpDirectory, HelpPage::Search);
            break;
        case FrameAction::HelpHowTo:
            showHelp(helpDirectory, HelpPage::HowToUse);
            break;
        case FrameAction::None:
            break;
        }
        break;
    default:
        break;
    }
    owner.afterEvent();
}

void MainFrame::Private::startProcedure(const CommandEntry &e)
{
    if (!dataSetChosen()) {
        // Until a data set is chosen the current directory is the program directory: a
        // procedure started now would create the set's files there.
        onOwnThread([] {
            rt::message(inLanguage("Choose a data set first (File > Select a Data Set).",
                                  "Kies eers 'n datastel (Lêer > Kies 'n Datastel)."),
                        inLanguage("No Data Set selected", "Geen Datastel gekies nie"), rt::MessageIcon::Exclamation);
        }, e.procedure);
        return;
    }
    if (ProcedureCatalog::Procedure procedure = ProcedureCatalog::find(e.procedure))
        onOwnThread(std::move(procedure), e.procedure);
}

void MainFrame::Private::fontDialog()
{
    StoredFont font = userFontGlobals();
    if (font.disable || !frame)
        return;
    QFont initial = frame->widget()->font();
    if (!font.name.trimmed().isEmpty())
        initial.setFamily(font.name.trimmed());
    if (font.size > 0)
        initial.setPointSize(font.size);
    const std::optional<QFont> chosen = rt::fontDialog(initial, inLanguage("Select Font", "Kies Lettertipe"));
    if (!chosen)
        return;
    font.name = chosen->family();
    font.size = chosen->pointSize();
    font.style = int(chosen->weight()) | (chosen->italic() ? 0x1000 : 0) | (chosen->underline() ? 0x2000 : 0)
                 | (chosen->strikeOut() ? 0x4000 : 0);
    setUserFontGlobals(font);
    if ((AnyFont_Save() & 3) == 3) {
        // The program directory's "orva.INI", where the frame reads the font at the next start.
        // Named in full rather than by changing the current directory, which other threads use.
        rt::IniFile file(GLO_PROGRAMDIR().trimmed() + QStringLiteral("/orva.INI"));
        (void)writeStoredFont(file, AnyFont_SaveSection(), font);
    } else if (AnyFont_Save() & 1) {
        rt::IniFile file(AnyFont_SaveName());
        (void)writeStoredFont(file, AnyFont_SaveSection(), font);
    }
}

void MainFrame::Private::arrangeIcons()
{
    QMdiArea *area = frame->widget()->findChild<QMdiArea *>();
    if (!area)
        return;
    int x = 0;
    const int bottom = area->viewport()->height();
    for (QMdiSubWindow *w : area->subWindowList()) {
        if (!w->isMinimized())
            continue;
        w->move(x, bottom - w->height());
        x += w->width();
    }
}

bool MainFrame::accept(int control)
{
    if (!isOpen())
        return false;
    const int language = int(d->languageItems.indexOf(control));
    QAction *action = d->actions.count(control) ? d->actions[control].data() : nullptr;
    if (!action || !action->isEnabled() || action->isSeparator() || action->menu())
        return false;
    if (language >= 0) {
        chooseLanguageItem(language);
        afterEvent();
        return true;
    }
    action->trigger();
    return true;
}

} // namespace orva
