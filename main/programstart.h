// The main program's start-up and shut-down. The start-up builds the program's error handler,
// fuzzy matcher, settings manager (".\orva.INI") and translation object, makes the program
// directory current, reads the language of this computer and user from "Bramb.Ini", sets the
// font defaults, the window styling and the login-security layer, and initialises the linked
// libraries in a fixed order; the frame then runs until the user closes it; the shut-down
// flushes the settings, shuts the libraries down in the same order (not the reverse), closes the
// login-security tables and remembers the language for the computer and user.
//
//   created --startUp()--> started --openFrame()--> frame open --(user closes)--> frame closed
//           --shutDown()--> ended.   A failed login: openFrame() returns false; shutDown() runs
//   as usual, so the per-user language is still written. A start on a full disk, or in a program
//   directory that cannot be written, says so, takes away what it made and sets nothing up:
//   openFrame() returns false and shutDown() writes nothing.
// run() does all of it with the event loop; main() only builds the application and calls run().
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

class PROTAALCLASS;

namespace rt {
class ErrorHandler;
class FuzzyMatcher;
class IniFile;
}

namespace orva {

class MainFrame;

// A linked library's two entries.
struct LibraryEntry
{
    QString name;                                          // "ZRV04"
    void (*init)(rt::ErrorHandler *, rt::IniFile *) = nullptr;
    void (*kill)() = nullptr;
};

// What the start-up asks of the machine and the user; tests give their own.
struct StartEnvironment
{
    std::function<QString()> computerName;                 // the machine's name
    std::function<std::optional<QString>()> userName;      // the user's name; nullopt when unknown
    // [Language] Mode "ASK": 1 "Save Text for translation", 2 "Translate Text", 0 no choice.
    std::function<int()> askMode;
    // The libraries' INIT and KILL entries in their order: ZRV01, ZRV04, ZRV05, ZRV06, ZRV02,
    // ZRV03.
    std::vector<LibraryEntry> libraries;
    // The room left on the disk that holds a directory, in bytes; empty: as the system tells it.
    std::function<qint64(const QString &dir)> bytesFree;
    // Shows a message of the start-up itself (a language file that cannot be read) and waits
    // for the user; empty: the message goes to the log.
    std::function<void(const QString &caption, const QString &text)> showMessage;
};

// The machine's host name, the login user, the popup menu at the mouse and the real libraries.
StartEnvironment defaultEnvironment();

class ProgramStart
{
public:
    explicit ProgramStart(StartEnvironment environment = defaultEnvironment());
    ~ProgramStart();
    ProgramStart(const ProgramStart &) = delete;
    ProgramStart &operator=(const ProgramStart &) = delete;

    // Everything up to the frame (once).
    void startUp();
    // Logs in and opens the frame, which then starts the data-set selection; false when the
    // login failed or "Main" is refused (no frame).
    [[nodiscard]] bool openFrame();
    // The frame while it is open.
    MainFrame *frame() const;
    // Everything after the frame has closed (once); closes the frame first if it is open.
    void shutDown();
    // startUp(), openFrame(), the event loop while the frame is open, shutDown(). Returns the
    // program's exit code (0).
    int run();

    rt::ErrorHandler &errors();
    rt::IniFile &settings();
    rt::FuzzyMatcher &fuzzyMatcher();
    PROTAALCLASS &translation();

private:
    void reportLanguageFile(const QString &file, const QStringList &faults);
    void reportDiskFull(const QString &programDir, const QStringList &before, bool madeDirectory, bool firstStart);
    void reportNoWriteAccess(const QString &programDir, int error);
    void showStartMessage(const QString &caption, const QString &text);
    qint64 bytesFree(const QString &dir) const;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace orva
