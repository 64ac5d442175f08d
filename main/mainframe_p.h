// The frame's private state, shared by its three source files: mainframe.cpp (life cycle, title,
// status bar), framelanguage.cpp (language menu, font) and framecommands.cpp (building and
// running the commands).
#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "main/frametext.h"
#include "main/mainframe.h"

class QAction;
class QMenu;
class QTimer;

namespace rt {
class AccessGuard;
}
namespace zrv01 {
class ANYFONT;
}

namespace orva {

struct CommandEntry;

struct MainFrame::Private
{
    // Calls queued for the frame die with it (the frame's widget may outlive it a moment).
    QObject lifetime;
    Private(PROTAALCLASS &t, rt::IniFile &s, rt::ErrorHandler &e)
        : translation(t), settings(s), errors(e)
    {
    }

    PROTAALCLASS &translation;
    rt::IniFile &settings;
    rt::ErrorHandler &errors;
    std::unique_ptr<rt::AppFrame> frame;
    std::unique_ptr<rt::AccessGuard> guard;
    std::unique_ptr<zrv01::ANYFONT> font;       // the frame's font manager, once the font is set
    std::map<int, QPointer<QAction>> actions;   // every control of the frame by number
    std::map<int, QPointer<QMenu>> menus;       // the menus and submenus by number
    QPointer<QTimer> timer;
    bool windowOpened = false;
    int rememberedLanguage = 0;                 // GLO:LANGUAGENO when SETCONTROLFILES last ran
    int languageMenu = 0;
    QList<int> languageItems;
    QList<int> languageNumbers;
    QString helpDirectory;
    std::function<QDateTime()> clock;

    // framecommands.cpp
    void buildCommands(MainFrame &owner);
    void addGuards();
    void markUnavailable();
    void applyToolbarRights();
    void runCommand(MainFrame &owner, const CommandEntry &entry);
    void startProcedure(const CommandEntry &entry);
    void fontDialog();
    void arrangeIcons();
};

} // namespace orva
