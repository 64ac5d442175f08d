/*
 * Gives a library its working objects and lets the main program replace two of them later. The
 * constructor sets up the fuzzy matcher and passes name, path and font to the login-security
 * layer; init() then opens that layer, starts the translation and can redirect the error handler
 * and settings that the accessors return. init() and kill() each have their own flag. The
 * destructor closes the security tables whether or not either has run.
 */
#include "base/librarystate.h"

#include <QDir>

#include "base/dictionary/datalibrary.h"
#include "base/services/protaalclass.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/fuzzymatcher.h"
#include "runtime/core/inifile.h"
#include "runtime/security/loginsecurity.h"

namespace zrv01 {

struct LibraryState::Private
{
    // A relative name is resolved against the current directory at this moment, so a later change
    // of directory does not move the file.
    explicit Private(const QString &settingsFile)
        : ownSettings(QDir::current().absoluteFilePath(settingsFile))
    {
    }

    rt::ErrorHandler ownErrors;
    rt::IniFile ownSettings;
    rt::FuzzyMatcher fuzzyMatcher;
    // Both pointers start at the objects above, so errors() and settings() give something usable
    // before init(). Objects passed to init() are not owned here and must outlive their use.
    rt::ErrorHandler *errors = &ownErrors;
    rt::IniFile *settings = &ownSettings;
    PROTAALCLASS translation;
    bool initDone = false;
    bool killDone = false;
};

LibraryState::LibraryState(const QString &settingsFile, const QString &securityPath,
                           int securityOption, const QString &appName)
    : d(std::make_unique<Private>(settingsFile))
{
    d->fuzzyMatcher.setOption(rt::FuzzyMatcher::NoCase, 1);
    d->fuzzyMatcher.setOption(rt::FuzzyMatcher::WordsOnly, 0);
    // Registered with the login-security layer, whose tables lie in the program directory, and
    // the font of its windows. Loading touches no file: the tables open with the first INIT.
    rt::ds_InitFileCallback();
    rt::ds_SetAppName(appName.isEmpty() ? QStringLiteral("Orva v6") : appName);
    if (!appName.isEmpty())
        setAppNameDesc(appName);
    rt::ds_SetPath(securityPath, QString(), QString(), securityOption, 1, 1);
    rt::ds_SetDefaultFont(QStringLiteral("Ms Sans Serif"), 0, 8, 0, 0, 0, 400, 0);
}

LibraryState::~LibraryState()
{
    rt::ds_CloseTables();
}

rt::ErrorHandler *LibraryState::errors() const
{
    return d->errors;
}

rt::IniFile *LibraryState::settings() const
{
    return d->settings;
}

rt::FuzzyMatcher *LibraryState::fuzzyMatcher() const
{
    return &d->fuzzyMatcher;
}

bool LibraryState::init(rt::ErrorHandler *errors, rt::IniFile *settings)
{
    if (d->initDone)
        return false;
    // Set before the work, whose results are discarded: true means "this was the first call", not
    // that both steps succeeded.
    d->initDone = true;
    (void)rt::ds_CreSec();   // a layer already open stays as it is
    (void)d->translation.INIT(QString(), QString(), 0, 0, 0, 0);
    if (errors)
        d->errors = errors;
    if (settings)
        d->settings = settings;
    return true;
}

bool LibraryState::kill()
{
    if (d->killDone)
        return false;
    d->killDone = true;
    // Only the translation ends here; a handler or settings object taken over by init() stays in
    // force.
    d->translation.KILL();
    return true;
}

} // namespace zrv01
