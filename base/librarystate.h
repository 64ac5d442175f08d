// What every library of the system owns from the moment it is loaded: an error handler and a
// settings manager of its own (replaced by the main program's when its INIT entry runs), a fuzzy
// matcher, a translation object, and its registration with the login-security layer, which it
// closes again when unloaded. Each library keeps one of these as a static object and builds its
// INIT and KILL entries on init() and kill(), which act once per process; a kill does not re-arm
// init. Loading a library writes nothing: the security tables open with the first INIT.
#pragma once

#include <memory>

#include <QString>

#include "zrv01_export.h"

namespace rt {
class ErrorHandler;
class FuzzyMatcher;
class IniFile;
} // namespace rt

namespace zrv01 {

class ORVA_ZRV01_EXPORT LibraryState
{
public:
    // `settingsFile`: the library's own settings file in the start directory ("zrv05.INI").
    // `securityPath` and `securityOption`: the directory word and first option the library gives
    // the login-security layer ("EXEDIR", 0 or an empty word, 1). `appName`: the application
    // name the library gives the login-security layer and AppNameDesc ("zrv04"); empty: the
    // program's name, and AppNameDesc as it is.
    LibraryState(const QString &settingsFile, const QString &securityPath, int securityOption,
                 const QString &appName = QString());
    ~LibraryState();
    LibraryState(const LibraryState &) = delete;
    LibraryState &operator=(const LibraryState &) = delete;

    rt::ErrorHandler *errors() const;     // the handler in force
    rt::IniFile *settings() const;        // the settings manager in force
    rt::FuzzyMatcher *fuzzyMatcher() const;

    // The first call opens the login-security tables (when nobody has yet) and the translation
    // object, and takes the handler and settings given
    // (each only when not null) and returns true; later calls change nothing and return false.
    [[nodiscard]] bool init(rt::ErrorHandler *errors, rt::IniFile *settings);
    // The first call releases the translation object and returns true; later calls return false.
    [[nodiscard]] bool kill();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zrv01
