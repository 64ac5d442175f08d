// ZRV01's process-wide objects (its own error handler and settings manager, GlobalErrors,
// INIMgr, its fuzzy matcher) and its load, unload, thread and INIT/KILL steps.
#include "base/dictionary/datalibrary.h"

#include <memory>

#include <QDir>

#include "base/dictionary/dictionary.h"
#include "base/services/protaalclass.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/fuzzymatcher.h"
#include "runtime/core/inifile.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/security/loginsecurity.h"

namespace zrv01 {

namespace {

struct Process
{
    std::unique_ptr<rt::ErrorHandler> ownErrors;
    std::unique_ptr<rt::IniFile> ownSettings;
    std::unique_ptr<rt::FuzzyMatcher> fuzzyMatcher;
    rt::ErrorHandler *globalErrors = nullptr;
    rt::IniFile *iniMgr = nullptr;
    PROTAALCLASS translation;  // ZRV01's translation object
    QString appNameDesc;
    bool initDone = false;     // the INIT flag
    bool killDone = false;     // the KILL flag
    bool hooksAdded = false;
};

Process &process()
{
    static Process p;
    return p;
}

// Registers the library with the login-security layer: its name and the program directory as the
// place of the layer's tables. The tables are opened (created when missing) by the first INIT,
// not when the library loads, so loading touches no file. A layer that cannot open its tables
// stays closed and refuses every login; the main program reports that.
void registerWithLoginSecurity()
{
    const QString name = QStringLiteral("Orva v6");
    rt::ds_InitFileCallback();
    rt::ds_SetAppName(name);
    rt::ds_SetPath(QString(), QString(), QString(), 1, 1, 1);
    process().appNameDesc = name;
    rt::ds_SetDefaultFont(QStringLiteral("Ms Sans Serif"), 0, 8, 0, 0, 0, 400, 0);
}

} // namespace

rt::ErrorHandler *GlobalErrors()
{
    return process().globalErrors;
}

rt::IniFile *INIMgr()
{
    return process().iniMgr;
}

rt::FuzzyMatcher *FuzzyMatcher()
{
    return process().fuzzyMatcher.get();
}

QString AppNameDesc()
{
    return process().appNameDesc;
}

void setAppNameDesc(const QString &name)
{
    process().appNameDesc = name;
}

void DataLibraryStart()
{
    Process &p = process();
    p.ownErrors = std::make_unique<rt::ErrorHandler>();
    // The start directory: the current directory changes later with the chosen data set.
    p.ownSettings = std::make_unique<rt::IniFile>(
        QDir::current().absoluteFilePath(QStringLiteral("zrv01.INI")));
    p.iniMgr = p.ownSettings.get();
    if (!p.globalErrors)
        p.globalErrors = p.ownErrors.get();

    dictionaryInit(rt::ThreadContext::mainThread());
    if (!p.hooksAdded) {
        p.hooksAdded = true;
        rt::ThreadContext::addThreadHooks(
            [](rt::ThreadContext &context) { DataLibraryThreadStart(context); },
            [](rt::ThreadContext &context) { DataLibraryThreadEnd(context); });
    }

    p.fuzzyMatcher = std::make_unique<rt::FuzzyMatcher>();
    p.fuzzyMatcher->setOption(rt::FuzzyMatcher::NoCase, 1);
    p.fuzzyMatcher->setOption(rt::FuzzyMatcher::WordsOnly, 0);

    registerWithLoginSecurity();
}

void DataLibraryStop()
{
    Process &p = process();
    rt::ds_CloseTables();
    // Thread 1's files and managers go before the declarations they use are destroyed with the
    // library.
    dictionaryKill(rt::ThreadContext::mainThread());
    p.fuzzyMatcher.reset();
    p.iniMgr = nullptr;
    p.globalErrors = nullptr;
    p.ownSettings.reset();
    p.ownErrors.reset();
}

int DataLibraryThreadStart(rt::ThreadContext &context)
{
    // Thread 1 got its dictionary when the library was loaded.
    if (context.threadNumber() != 1)
        dictionaryInit(context);
    return context.threadNumber();
}

void DataLibraryThreadEnd(rt::ThreadContext &context)
{
    dictionaryKill(context);
}

} // namespace zrv01

void ZRV01_INIT(rt::ErrorHandler *errors, rt::IniFile *settings)
{
    zrv01::Process &p = zrv01::process();
    if (p.initDone)
        return;
    p.initDone = true;
    (void)rt::ds_CreSec();   // a layer already open stays as it is
    (void)p.translation.INIT(QString(), QString(), 0, 0, 0, 0);
    if (errors)
        p.globalErrors = errors;
    if (settings)
        p.iniMgr = settings;
    // Managers made before this call report through the caller's handler too.
    for (int i = 0; i < zrv01::FileCount; ++i)
        zrv01::access(zrv01::FileId(i)).setErrorHandler(p.globalErrors);
}

void ZRV01_KILL()
{
    zrv01::Process &p = zrv01::process();
    if (p.killDone)
        return;
    p.killDone = true;
    p.translation.KILL();
}
