// The ds_… calls over the security service and the layer's windows; the layer's states are
// drawn in the header. The calls run on the GUI thread (procedure threads are fibers on it); the
// write check runs on whichever thread writes, worker threads too, so what it reads and writes of
// the layer (the service, the session, the removed user, the language) is kept under the layer's
// lock or is atomic. Nothing here holds the service's lock across a window, nor the layer's lock
// across anything but the check and plain assignments.
#include "runtime/security/loginsecurity.h"

#include <atomic>
#include <memory>
#include <mutex>

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMetaObject>
#include "runtime/core/wholefile.h"

#include "runtime/core/filemodes.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/writecheck.h"
#include "runtime/security/guardedprocedures.h"
#include "runtime/security/securityservice.h"
#include "runtime/security/securitystore.h"
#include "runtime/security/securitytexts.h"
#include "runtime/security/securityui.h"
#include "runtime/security/securitywindows.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/message.h"

namespace rt {

SecurityUi::~SecurityUi() = default;

namespace {

struct Layer
{
    QString appName;
    QString directory;                           // empty: the program directory
    std::atomic<int> language{1};
    std::unique_ptr<SecurityService> service;
    std::int32_t handle = 0;                     // the login of ds_LoginText, 0 when none
    SecurityUi *ui = nullptr;                    // null: the layer's own windows
    std::function<bool()> dataSetsListed;
    bool otherLayout = false;                    // the database was refused as another layout
    QString removedUser;                         // the user of the session that ended as removed,
                                                 // until the next login: nothing is written
    int openResult = 0;                          // SQLite's result of the last ds_CreSec
    // Held by the write check while it runs, and by the GUI thread to change `service`, `handle`
    // or `removedUser` (which the GUI thread alone reads unlocked only for `service`).
    std::mutex session;
};

Layer &layer()
{
    static Layer l;
    return l;
}

void showError(SecurityError error)
{
    const int lang = layer().language;
    LoginSecurity::ui().message(securityText(SecurityText::ErrorCaption, lang),
                                securityErrorText(error, lang));
}

void showAccessRestricted()
{
    const int lang = layer().language;
    LoginSecurity::ui().message(securityText(SecurityText::AccessRestrictedCaption, lang),
                                securityText(SecurityText::AccessRestricted, lang));
}

bool sessionMayWrite(QString *why);

// None when `handle` is a supervisor's session; otherwise shows why not and says so.
bool supervisorOnly(std::int32_t handle, const QString &what)
{
    SecurityService *service = layer().service.get();
    if (!service) {
        showAccessRestricted();
        return false;
    }
    const SecurityError e = service->checkSupervisor(handle, what);
    if (e == SecurityError::None)
        return true;
    if (e == SecurityError::StoreFailed)
        showError(e);
    else
        showAccessRestricted();
    return false;
}

// Writes the users marker unless it exists; a marker that cannot be written leaves the data-set
// list as the only sign that the directory is not new.
void markUsersSetUp()
{
    const QString path = LoginSecurity::usersMarkerPath();
    if (QFileInfo::exists(path))
        return;
    (void)rt::replaceWholeFile(path, "The users of this program directory have been set up in orva.vrx. While "
                                     "this file exists, a user database without users is treated as damaged.\n");
}

// Ends the session; a log-out whose audit row cannot be written (a full disk) is told, once.
void logoutRecorded(SecurityService &service, std::int32_t handle)
{
    if (service.logout(handle) == SecurityError::None)
        return;
    const int lang = layer().language;
    LoginSecurity::ui().message(securityText(SecurityText::ErrorCaption, lang),
                                securityText(SecurityText::LogoutNotRecorded, lang)
                                    .arg(messageLiteral(ThreadContext::current().errorText())));
}

// A directory whose users were set up before, or that lists data sets, is not new.
bool programDirectoryIsNew()
{
    if (QFileInfo::exists(LoginSecurity::usersMarkerPath()))
        return false;
    return !(layer().dataSetsListed && layer().dataSetsListed());
}

} // namespace

QString LoginSecurity::usersMarkerPath()
{
    return QFileInfo(databasePath()).absolutePath() + QStringLiteral("/orva.users");
}

void LoginSecurity::setDataSetsListed(std::function<bool()> listed)
{
    layer().dataSetsListed = std::move(listed);
}

int LoginSecurity::openResult()
{
    return layer().openResult;
}

std::int32_t LoginSecurity::currentHandle()
{
    Layer &l = layer();
    const std::lock_guard hold(l.session);
    return l.handle;
}

SecurityService *LoginSecurity::service()
{
    return layer().service.get();
}

int LoginSecurity::language()
{
    return layer().language;
}

QString LoginSecurity::programDirectory()
{
    const QString home = qEnvironmentVariable("ORVA_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    return QDir::homePath() + QStringLiteral("/.local/share/orva");
}

QString LoginSecurity::databasePath()
{
    const QString dir = layer().directory.isEmpty() ? programDirectory() : layer().directory;
    // The same database the record driver keeps the directory's record files in.
    return dir + QLatin1Char('/') + dataSetDatabaseName();
}

void LoginSecurity::setUi(SecurityUi *ui)
{
    layer().ui = ui;
}

SecurityUi &LoginSecurity::ui()
{
    return layer().ui ? *layer().ui : defaultSecurityWindows();
}

void ds_InitFileCallback()
{
}

void ds_SetAppName(const QString &appName)
{
    layer().appName = appName;
}

void ds_SetPath(const QString &path, const QString &, const QString &, int, int, int)
{
    const QString p = path.trimmed();
    const bool programDir = p.isEmpty() || p.compare(QLatin1String("EXEDIR"), Qt::CaseInsensitive) == 0
                            || p.compare(QLatin1String("HERE"), Qt::CaseInsensitive) == 0;
    layer().directory = programDir ? QString() : QDir::cleanPath(p);
}

bool ds_CreSec()
{
    Layer &l = layer();
    if (l.service)
        return true;
    const QString path = LoginSecurity::databasePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto store = openSqliteSecurityStore(path, &l.openResult);
    l.otherLayout = !store && ThreadContext::current().errorCode() == fileerror::InvalidDataFile;
    if (!store)
        return false;
    // The database holds the password hashes: a directory or file made before the program kept
    // new files from other accounts loses their access now.
    removeOthersAccess(QFileInfo(path).absolutePath());
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        removeOthersAccess(path + suffix);
    {
        const std::lock_guard hold(l.session);
        l.service = std::make_unique<SecurityService>(std::move(store));
    }
    setWriteCheck(sessionMayWrite);
    // A database set up before the marker existed gets it now.
    if (l.service->hasUsers().value_or(false))
        markUsersSetUp();
    return true;
}

void ds_SetDefaultFont(const QString &, int, int, int, int, int, int, int)
{
    // The layer's windows take the application's font.
}

void ds_CloseTables()
{
    Layer &l = layer();
    if (const std::int32_t handle = LoginSecurity::currentHandle(); l.service && handle)
        logoutRecorded(*l.service, handle);
    const std::lock_guard hold(l.session);
    l.handle = 0;
    l.removedUser.clear();
    l.service.reset();
}

std::int32_t ds_LoginText(int tries, const QString &title, const QString &, const QString &)
{
    Layer &l = layer();
    if (!l.service && l.otherLayout) {
        LoginSecurity::ui().message(securityText(SecurityText::ErrorCaption, l.language),
                                    securityText(SecurityText::UserDatabaseOtherLayout, l.language)
                                        .arg(messageLiteral(QDir::toNativeSeparators(LoginSecurity::databasePath()))));
        return 0;
    }
    if (!l.service) {
        showError(SecurityError::StoreFailed);
        return 0;
    }
    const std::optional<bool> anyUser = l.service->hasUsers();
    if (!anyUser) {
        showError(SecurityError::StoreFailed);
        return 0;
    }
    if (!*anyUser) {
        if (!programDirectoryIsNew()) {
            LoginSecurity::ui().message(
                securityText(SecurityText::ErrorCaption, l.language),
                securityText(SecurityText::UserDatabaseDamaged, l.language)
                    .arg(messageLiteral(QDir::toNativeSeparators(LoginSecurity::databasePath()))));
            return 0;
        }
        if (!LoginSecurity::ui().createFirstSupervisor(*l.service, l.language))
            return 0;
        if (l.service && l.service->hasUsers().value_or(false))
            markUsersSetUp();
    }
    // The window may have outlived the layer (closed meanwhile): check again after waiting.
    if (!l.service)
        return 0;
    const std::int32_t handle =
        LoginSecurity::ui().login(*l.service, title, tries > 0 ? tries : 1, l.language);
    if (handle != 0 && l.service) {
        const std::lock_guard hold(l.session);
        l.handle = handle;
        l.removedUser.clear();
    }
    return l.service ? handle : 0;
}

void ds_Logout(std::int32_t handle)
{
    Layer &l = layer();
    if (l.service)
        logoutRecorded(*l.service, handle);
    const std::lock_guard hold(l.session);
    if (handle == l.handle)
        l.handle = 0;
}

namespace {

// Nothing more is done under a user whose session has ended: once the frame's event loop turns
// again, every window still open closes as when the program ends, a form's entries unsaved (the
// frame's menus already refuse the rest).
void closeWindowsOfEndedSession()
{
    AppFrame *frame = AppFrame::instance();
    if (!frame || !frame->isOpen())
        return;
    QMetaObject::invokeMethod(
        frame->widget(),
        [] {
            if (AppFrame *f = AppFrame::instance(); f && f->isOpen())
                (void)f->endOtherProcedures();
        },
        Qt::QueuedConnection);
}

// The session `handle` has ended as its user `removed` was removed: nothing more is written under
// it until the next login. The caller holds the layer's lock.
void endRemovedSessionLocked(std::int32_t handle, const QString &removed)
{
    Layer &l = layer();
    if (handle == l.handle) {
        l.handle = 0;
        l.removedUser = removed;
    }
}

// Every write asks first (rt::setWriteCheck): a session whose user was removed at another station
// writes nothing more, however long a window has kept the focus. The user is told and the windows
// close once the event loop turns again, never inside the write. Any thread may write: the whole
// check holds the layer's lock, so the session cannot end or the service go while it looks, and
// of two threads that both find the user removed, the one that comes second finds it ended.
bool sessionMayWrite(QString *why)
{
    Layer &l = layer();
    const std::lock_guard hold(l.session);
    SecurityService *service = l.service.get();
    const std::int32_t handle = l.handle;
    if (service && handle != 0 && service->sessionUserRemoved(handle)) {
        const QString removed = service->takeRemovedUser(handle);
        if (!removed.isEmpty())
            endRemovedSessionLocked(handle, removed);
        AppFrame *frame = AppFrame::instance();
        if (!removed.isEmpty() && frame && frame->isOpen())
            QMetaObject::invokeMethod(
                frame->widget(),
                [removed, language = l.language.load()] {
                    LoginSecurity::ui().message(
                        securityText(SecurityText::ErrorCaption, language),
                        securityText(SecurityText::RemovedWhileLoggedIn, language).arg(messageLiteral(removed)));
                    closeWindowsOfEndedSession();
                },
                Qt::QueuedConnection);
    }
    if (l.removedUser.isEmpty())
        return true;
    *why = securityText(SecurityText::NotSavedUserRemoved, l.language).arg(l.removedUser);
    return false;
}

} // namespace

QString ds_UserAllowed(std::int32_t handle, const QString &rightsName, const QString &, int, int,
                       int)
{
    Layer &l = layer();
    SecurityService *service = l.service.get();
    if (!service)
        return QString();
    const QString flags = service->userAllowed(handle, rightsName);
    // A user removed at another station while logged in here is told why everything is refused
    // now, once; the session has ended and its log-out is in the trail.
    if (flags.isEmpty())
        if (const QString removed = service->takeRemovedUser(handle); !removed.isEmpty()) {
            {
                const std::lock_guard hold(l.session);
                endRemovedSessionLocked(handle, removed);
            }
            LoginSecurity::ui().message(securityText(SecurityText::ErrorCaption, l.language),
                                        securityText(SecurityText::RemovedWhileLoggedIn, l.language).arg(messageLiteral(removed)));
            closeWindowsOfEndedSession();
        }
    return flags;
}

void ds_SecwinMessage(const QString &key)
{
    if (key.compare(QLatin1String("AccessRestricted"), Qt::CaseInsensitive) == 0) {
        showAccessRestricted();
        return;
    }
    LoginSecurity::ui().message(securityText(SecurityText::ErrorCaption, layer().language), key);
}

void ds_SetAccess(std::int32_t handle, const QString &rightsName, const QString &actionList)
{
    GuardedProcedures::registerProcedure(rightsName, actionList);
    if (!supervisorOnly(handle, QStringLiteral("rights editor for %1").arg(rightsName)))
        return;
    LoginSecurity::ui().editRights(*layer().service, handle, rightsName, layer().language);
}

void ds_operatorbrowse(std::int32_t handle)
{
    if (!supervisorOnly(handle, QStringLiteral("user browse")))
        return;
    LoginSecurity::ui().browseUsers(*layer().service, handle, layer().language);
}

void ds_changepassword(std::int32_t handle)
{
    SecurityService *service = layer().service.get();
    if (!service || !service->sessionUser(handle)) {
        showError(SecurityError::NotLoggedIn);
        return;
    }
    LoginSecurity::ui().changePassword(*service, handle, layer().language);
}

void ds_SetLanguage(const QString &languageFile)
{
    layer().language =
        languageFile.trimmed().compare(QLatin1String("Afrik.Irf"), Qt::CaseInsensitive) == 0 ? 2 : 1;
}

} // namespace rt
