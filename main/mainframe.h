// The application frame "Main": logs the user in, builds the menus and toolbar of the command
// table, keeps the title, status bar, help, locale and the login layer's language in step with
// the current language, offers the language menu and the font dialog, applies the user's rights
// for "Main" to its menus, starts each command's procedure on a procedure thread of its own and,
// once open, the data-set selection.
//
//   created --init()--> logged in, window open (false: no login or no right: never opens)
//           --open()--> data-set selection started --the user closes--> closed (logged out,
//           position stored)
// The frame's "events" are its commands, its clock tick and its activation: after each one the
// frame refreshes title, help, locale and login language, re-runs SETCONTROLFILES when the
// language changed, and applies the rights again.
#pragma once

#include <functional>
#include <memory>

#include <QDateTime>
#include <QString>
#include <QStringList>

class PROTAALCLASS;

namespace rt {
class AppFrame;
class ErrorHandler;
class IniFile;
}

namespace orva {

class MainFrame
{
public:
    MainFrame(PROTAALCLASS &translation, rt::IniFile &settings, rt::ErrorHandler &errors);
    ~MainFrame();
    MainFrame(const MainFrame &) = delete;
    MainFrame &operator=(const MainFrame &) = delete;

    // Login, program directory, [USER] keys, rights and the window. False when nobody logged in
    // or the first rights flag of "Main" refuses; the frame then never opens.
    [[nodiscard]] bool init();
    // Opening: starts the data-set selection on a procedure thread of its own.
    void open();
    // True from init() until the frame closed.
    bool isOpen() const;
    // Closes the frame (as Exit does).
    void close();
    rt::AppFrame *frame() const;

    // What follows every event of the frame: title, locale, help, login language, shared-file
    // names after a language change, and the rights.
    void afterEvent();
    // Fills the status zones 3 (day name and long date) and 4 (time) from the clock.
    void updateStatus();
    // The clock that the status bar shows (tests give a fixed day).
    void setClock(std::function<QDateTime()> clock);

    QString title() const;
    // The language menu's number, 0 when there is none; its items in order.
    int languageMenu() const;
    QList<int> languageItems() const;
    // The command run when the user picks a language item (also from tests).
    void chooseLanguageItem(int index);
    // The help pages now in force (a directory per language).
    QString helpDirectory() const;

    // Runs the command of a frame control as the user's choice of it would (menu items, toolbar
    // buttons and language items); false when the control is disabled or has no command.
    bool accept(int control);

private:
    void closing();
    void buildLanguageMenu();
    void applyFont();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace orva
