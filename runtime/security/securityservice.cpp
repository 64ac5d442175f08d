// The login-security rules over a SecurityStore; the invariants are listed in the header.
#include "runtime/security/securityservice.h"

#include <map>
#include <mutex>

#include <QDateTime>

#include <sodium.h>

#include "runtime/security/actionlist.h"
#include "runtime/security/loginthrottle.h"
#include "runtime/security/passwordhash.h"
#include "runtime/security/securitystore.h"

namespace rt {

namespace {

QString nameKey(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

QString rightsKey(const QString &rightsName)
{
    return rightsName.trimmed().toCaseFolded();
}

// Only "1" allows; every other character is kept as a refusal so that a stored string never
// holds anything but the two flag characters.
QString cleanFlags(const QString &flags)
{
    QString out;
    const int n = std::min<int>(flags.size(), ActionList::EntryCount);
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append(flags.at(i) == QLatin1Char('1') ? QLatin1Char('1') : QLatin1Char('0'));
    return out;
}

// Empty and short new passwords are refused (8); login never applies this rule.
SecurityError newPasswordError(const QString &password)
{
    if (password.isEmpty())
        return SecurityError::EmptyPassword;
    // Characters as the user counts them: a letter beyond the basic plane is one, not two.
    const auto characters = password.toUcs4().size();
    return characters < minimumPasswordLength ? SecurityError::ShortPassword : SecurityError::None;
}

} // namespace

struct SecurityService::Private
{
    std::unique_ptr<SecurityStore> store;
    Clock clock;
    std::recursive_mutex mutex;
    struct Session
    {
        std::int64_t userId;
        QString name;   // as the user logged in
    };
    std::map<std::int32_t, Session> sessions;        // login handle → its user
    std::map<std::int32_t, QString> removedSessions; // ended as their user was removed, not yet told
    std::int32_t lastHandle = 0;
    SecurityError lastError = SecurityError::None;
    // The session whose user was last found on file, and the store's change count then.
    std::int32_t lookedAtHandle = 0;
    std::optional<std::int64_t> lookedAtChange;

    std::int64_t now() const { return clock(); }

    QByteArray unknownNameSecret;   // the store's key, read at the first unknown name

    void audit(const QString &event, const QString &user, const QString &actor,
               const QString &detail = QString())
    {
        // The trail must not stop an administrative change; a failed write is left on the
        // thread's error status by the store. Logins use auditRow() and fail closed.
        (void)auditRow(event, user, actor, detail);
    }
    bool auditRow(const QString &event, const QString &user, const QString &actor,
                  const QString &detail = QString())
    {
        return store->appendAudit({now(), event, user, actor, detail});
    }

    // The key under which the failures of the unknown name `key` are counted: "#" and the hex
    // digits of a keyed BLAKE2b hash, so that a password typed into the name box is never
    // stored. Nullopt when the store's key cannot be read or made.
    std::optional<QString> unknownNameFailureKey(const QString &key)
    {
        if (unknownNameSecret.isEmpty()) {
            auto secret = store->unknownNameKey();
            if (!secret || secret->size() < qsizetype(crypto_generichash_KEYBYTES_MIN))
                return std::nullopt;
            unknownNameSecret = *secret;
        }
        const QByteArray name = key.toUtf8();
        unsigned char digest[crypto_generichash_BYTES];
        if (crypto_generichash(digest, sizeof digest,
                               reinterpret_cast<const unsigned char *>(name.constData()),
                               static_cast<unsigned long long>(name.size()),
                               reinterpret_cast<const unsigned char *>(unknownNameSecret.constData()),
                               size_t(unknownNameSecret.size()))
            != 0)
            return std::nullopt;
        return QLatin1Char('#')
               + QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex());
    }

    // The session's user, or the error that refuses the call.
    SecurityError actor(std::int32_t handle, StoredUser &out)
    {
        auto it = sessions.find(handle);
        if (handle == 0 || it == sessions.end())
            return SecurityError::NotLoggedIn;
        switch (store->userById(it->second.userId, out)) {
        case StoreStatus::Ok:
            return SecurityError::None;
        case StoreStatus::NotFound:
            // Removed meanwhile (at another station): the session ends here, and its end is in
            // the trail as any log-out is.
            audit(QStringLiteral("logout"), it->second.name, it->second.name, QStringLiteral("user removed"));
            removedSessions[handle] = it->second.name;
            sessions.erase(it);
            return SecurityError::NotLoggedIn;
        case StoreStatus::Failed:
            break;
        }
        return SecurityError::StoreFailed;
    }

    SecurityError supervisorActor(std::int32_t handle, StoredUser &out, const QString &what)
    {
        const SecurityError e = actor(handle, out);
        if (e != SecurityError::None)
            return e;
        if (!out.supervisor) {
            audit(QStringLiteral("admin-refused"), out.name, out.name, what);
            return SecurityError::NotSupervisor;
        }
        return SecurityError::None;
    }

    // Records one failed attempt for `key` with its audit row `event` (and "locked-out" when it
    // locks the name), all or nothing; true when it locked the name, nullopt when it could not
    // be recorded.
    std::optional<bool> recordFailure(const QString &key, const QString &event, const QString &user,
                                      const QString &actor, const QString &detail = QString())
    {
        bool locked = false;
        const bool recorded = store->transaction([&] {
            LoginFailures state;
            if (store->failures(key, state) == StoreStatus::Failed)
                return false;
            state = LoginThrottle::afterFailure(state, now());
            locked = LoginThrottle::isLocked(state, now());
            return store->setFailures(key, state) && auditRow(event, user, actor, detail)
                   && (!locked || auditRow(QStringLiteral("locked-out"), user, QString()));
        });
        if (!recorded)
            return std::nullopt;
        return locked;
    }

    // None, LockedOut or StoreFailed (a failure state that cannot be read refuses).
    SecurityError lockState(const QString &key)
    {
        LoginFailures state;
        switch (store->failures(key, state)) {
        case StoreStatus::Failed:
            return SecurityError::StoreFailed;
        case StoreStatus::NotFound:
            return SecurityError::None;
        case StoreStatus::Ok:
            break;
        }
        return LoginThrottle::isLocked(state, now()) ? SecurityError::LockedOut
                                                      : SecurityError::None;
    }
};

SecurityService::SecurityService(std::unique_ptr<SecurityStore> store, Clock clock)
    : d(std::make_unique<Private>())
{
    Q_ASSERT(store);
    d->store = std::move(store);
    d->clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); });
}

SecurityService::~SecurityService() = default;

SecurityError SecurityService::lastError() const
{
    return d->lastError;
}

std::optional<bool> SecurityService::hasUsers()
{
    std::lock_guard lock(d->mutex);
    auto all = d->store->users();
    if (!all)
        return std::nullopt;
    return !all->empty();
}

SecurityError SecurityService::createFirstSupervisor(const QString &name, const QString &password)
{
    std::lock_guard lock(d->mutex);
    StoredUser user;
    user.name = name.trimmed();
    user.supervisor = true;
    if (user.name.isEmpty())
        return SecurityError::EmptyName;
    if (const SecurityError e = newPasswordError(password); e != SecurityError::None)
        return e;
    auto hash = PasswordHash::hash(password);
    if (!hash)
        return SecurityError::StoreFailed;
    user.hash = *hash;
    SecurityError result = SecurityError::None;
    const bool ok = d->store->transaction([&] {
        auto all = d->store->users();
        if (!all)
            return false;
        if (!all->empty()) {
            result = SecurityError::UsersExist;
            return false;
        }
        return d->store->addUser(user, nameKey(user.name)).has_value();
    });
    if (result != SecurityError::None)
        return result;
    if (!ok)
        return SecurityError::StoreFailed;
    d->audit(QStringLiteral("first-supervisor"), user.name, user.name);
    return SecurityError::None;
}

LoginResult SecurityService::login(const QString &name, const QString &password)
{
    std::lock_guard lock(d->mutex);
    const QString key = nameKey(name);
    if (key.isEmpty())
        return {SecurityError::EmptyName, 0};

    StoredUser user;
    const StoreStatus found = d->store->findUser(key, user);
    if (found == StoreStatus::Failed)
        return {SecurityError::StoreFailed, 0};
    // A name typed into the wrong box may be a password: unknown names are not written down,
    // neither in the trail nor as the key of their failure count.
    const QString auditName = found == StoreStatus::Ok ? user.name : QString();
    QString failureKey = key;
    if (found != StoreStatus::Ok) {
        const std::optional<QString> hashed = d->unknownNameFailureKey(key);
        if (!hashed)
            return {SecurityError::NotRecorded, 0};
        failureKey = *hashed;
    }

    const SecurityError locked = d->lockState(failureKey);
    if (locked != SecurityError::None) {
        d->audit(QStringLiteral("login-refused-locked"), auditName, QString());
        return {locked, 0};
    }

    bool good = false;
    if (found == StoreStatus::Ok) {
        good = PasswordHash::verify(user.hash, password);
    } else {
        PasswordHash::verifyDummy(password);
    }
    if (!good) {
        const std::optional<bool> nowLocked =
            d->recordFailure(failureKey, QStringLiteral("login-failed"), auditName, QString(),
                             found == StoreStatus::Ok ? QString() : QStringLiteral("unknown name"));
        if (!nowLocked)
            return {SecurityError::NotRecorded, 0};
        return {*nowLocked ? SecurityError::LockedOut : SecurityError::WrongPassword, 0};
    }

    // A login that leaves no trail is no login.
    const bool recorded = d->store->transaction([&] {
        return d->store->clearFailures(key) && d->auditRow(QStringLiteral("login"), user.name, user.name);
    });
    if (!recorded)
        return {SecurityError::NotRecorded, 0};
    const std::int32_t handle = ++d->lastHandle;
    d->sessions[handle] = {user.id, user.name};
    return {SecurityError::None, handle};
}

SecurityError SecurityService::logout(std::int32_t handle)
{
    std::lock_guard lock(d->mutex);
    StoredUser user;
    bool recorded = true;
    if (d->actor(handle, user) == SecurityError::None)
        recorded = d->auditRow(QStringLiteral("logout"), user.name, user.name);
    d->sessions.erase(handle);
    d->removedSessions.erase(handle);
    return recorded ? SecurityError::None : SecurityError::NotRecorded;
}

QString SecurityService::takeRemovedUser(std::int32_t handle)
{
    std::lock_guard lock(d->mutex);
    const auto it = d->removedSessions.find(handle);
    if (it == d->removedSessions.end())
        return QString();
    const QString name = it->second;
    d->removedSessions.erase(it);
    return name;
}

bool SecurityService::sessionUserRemoved(std::int32_t handle)
{
    std::lock_guard lock(d->mutex);
    if (d->removedSessions.count(handle) != 0)
        return true;
    if (d->sessions.count(handle) == 0)
        return false;
    const std::optional<std::int64_t> change = d->store->changeCount();
    if (change && handle == d->lookedAtHandle && change == d->lookedAtChange)
        return false;
    StoredUser user;
    if (d->actor(handle, user) == SecurityError::None) {
        d->lookedAtHandle = handle;
        d->lookedAtChange = change;
    }
    return d->removedSessions.count(handle) != 0;
}

std::optional<UserInfo> SecurityService::sessionUser(std::int32_t handle)
{
    std::lock_guard lock(d->mutex);
    StoredUser user;
    d->lastError = d->actor(handle, user);
    if (d->lastError != SecurityError::None)
        return std::nullopt;
    return UserInfo{user.id, user.name, user.supervisor};
}

QString SecurityService::userAllowed(std::int32_t handle, const QString &rightsName)
{
    std::lock_guard lock(d->mutex);
    StoredUser user;
    if (d->actor(handle, user) != SecurityError::None)
        return QString();
    if (user.supervisor)
        return QString(ActionList::EntryCount, QLatin1Char('1'));
    QString flags;
    if (d->store->flags(user.id, rightsKey(rightsName), flags) != StoreStatus::Ok)
        return QString();
    return flags;
}

SecurityError SecurityService::changePassword(std::int32_t handle, const QString &oldPassword,
                                              const QString &newPassword)
{
    std::lock_guard lock(d->mutex);
    StoredUser user;
    if (const SecurityError e = d->actor(handle, user); e != SecurityError::None)
        return e;
    const QString key = nameKey(user.name);
    if (const SecurityError e = d->lockState(key); e != SecurityError::None)
        return e;
    if (!PasswordHash::verify(user.hash, oldPassword)) {
        const std::optional<bool> nowLocked =
            d->recordFailure(key, QStringLiteral("password-change-failed"), user.name, user.name);
        if (!nowLocked)
            return SecurityError::NotRecorded;
        return *nowLocked ? SecurityError::LockedOut : SecurityError::WrongPassword;
    }
    if (const SecurityError e = newPasswordError(newPassword); e != SecurityError::None)
        return e;
    auto hash = PasswordHash::hash(newPassword);
    if (!hash)
        return SecurityError::StoreFailed;
    user.hash = *hash;
    if (!d->store->updateUser(user, key))
        return SecurityError::StoreFailed;
    (void)d->store->clearFailures(key);
    d->audit(QStringLiteral("password-changed"), user.name, user.name);
    return SecurityError::None;
}

SecurityError SecurityService::checkSupervisor(std::int32_t handle, const QString &what)
{
    std::lock_guard lock(d->mutex);
    StoredUser actor;
    return d->supervisorActor(handle, actor, what);
}

std::optional<std::vector<UserInfo>> SecurityService::users(std::int32_t handle)
{
    std::lock_guard lock(d->mutex);
    StoredUser actor;
    d->lastError = d->supervisorActor(handle, actor, QStringLiteral("users"));
    if (d->lastError != SecurityError::None)
        return std::nullopt;
    auto all = d->store->users();
    if (!all) {
        d->lastError = SecurityError::StoreFailed;
        return std::nullopt;
    }
    std::vector<UserInfo> out;
    out.reserve(all->size());
    for (const StoredUser &u : *all)
        out.push_back({u.id, u.name, u.supervisor});
    return out;
}

SecurityError SecurityService::addUser(std::int32_t handle, const QString &name,
                                       const QString &password, bool supervisor,
                                       std::int64_t *newId)
{
    std::lock_guard lock(d->mutex);
    StoredUser actor;
    if (const SecurityError e = d->supervisorActor(handle, actor, QStringLiteral("add user"));
        e != SecurityError::None)
        return e;
    StoredUser user;
    user.name = name.trimmed();
    user.supervisor = supervisor;
    if (user.name.isEmpty())
        return SecurityError::EmptyName;
    if (const SecurityError e = newPasswordError(password); e != SecurityError::None)
        return e;
    auto hash = PasswordHash::hash(password);
    if (!hash)
        return SecurityError::StoreFailed;
    user.hash = *hash;

    SecurityError result = SecurityError::None;
    const bool ok = d->store->transaction([&] {
        StoredUser existing;
        switch (d->store->findUser(nameKey(user.name), existing)) {
        case StoreStatus::Failed:
            return false;
        case StoreStatus::Ok:
            result = SecurityError::NameTaken;
            return false;
        case StoreStatus::NotFound:
            break;
        }
        auto id = d->store->addUser(user, nameKey(user.name));
        if (id && newId)
            *newId = *id;
        return id.has_value();
    });
    if (result != SecurityError::None)
        return result;
    if (!ok)
        return SecurityError::StoreFailed;
    d->audit(QStringLiteral("user-added"), user.name, actor.name,
             supervisor ? QStringLiteral("supervisor") : QString());
    return SecurityError::None;
}

SecurityError SecurityService::updateUser(std::int32_t handle, std::int64_t userId,
                                          const QString &name, bool supervisor,
                                          const QString &newPassword)
{
    std::lock_guard lock(d->mutex);
    StoredUser actor;
    if (const SecurityError e = d->supervisorActor(handle, actor, QStringLiteral("change user"));
        e != SecurityError::None)
        return e;
    const QString newName = name.trimmed();
    if (newName.isEmpty())
        return SecurityError::EmptyName;

    std::optional<QByteArray> newHash;
    if (!newPassword.isEmpty()) {
        if (userId == actor.id)
            return SecurityError::OwnAccount;
        if (const SecurityError e = newPasswordError(newPassword); e != SecurityError::None)
            return e;
        newHash = PasswordHash::hash(newPassword);
        if (!newHash)
            return SecurityError::StoreFailed;
    }

    SecurityError result = SecurityError::None;
    QStringList changes;
    StoredUser before;
    const bool ok = d->store->transaction([&] {
        const StoreStatus s = d->store->userById(userId, before);
        if (s != StoreStatus::Ok) {
            result = s == StoreStatus::NotFound ? SecurityError::NoSuchUser : SecurityError::None;
            return false;
        }
        if (userId == actor.id && supervisor != before.supervisor) {
            result = SecurityError::OwnAccount;
            return false;
        }
        StoredUser other;
        const StoreStatus clash = d->store->findUser(nameKey(newName), other);
        if (clash == StoreStatus::Failed)
            return false;
        if (clash == StoreStatus::Ok && other.id != userId) {
            result = SecurityError::NameTaken;
            return false;
        }
        if (before.supervisor && !supervisor) {
            auto count = d->store->supervisorCount();
            if (!count)
                return false;
            if (*count <= 1) {
                result = SecurityError::LastSupervisor;
                return false;
            }
        }
        StoredUser after = before;
        after.name = newName;
        after.supervisor = supervisor;
        if (newHash)
            after.hash = *newHash;
        if (after.name != before.name)
            changes << QStringLiteral("renamed from \"%1\"").arg(before.name);
        if (after.supervisor != before.supervisor)
            changes << (supervisor ? QStringLiteral("made supervisor")
                                   : QStringLiteral("no longer supervisor"));
        if (newHash)
            changes << QStringLiteral("password set");
        return d->store->updateUser(after, nameKey(after.name));
    });
    if (result != SecurityError::None)
        return result;
    if (!ok)
        return SecurityError::StoreFailed;
    if (!changes.isEmpty())
        d->audit(QStringLiteral("user-changed"), newName, actor.name,
                 changes.join(QStringLiteral("; ")));
    return SecurityError::None;
}

SecurityError SecurityService::removeUser(std::int32_t handle, std::int64_t userId)
{
    std::lock_guard lock(d->mutex);
    StoredUser actor;
    if (const SecurityError e = d->supervisorActor(handle, actor, QStringLiteral("remove user"));
        e != SecurityError::None)
        return e;
    if (userId == actor.id)
        return SecurityError::OwnAccount;
    SecurityError result = SecurityError::None;
    StoredUser target;
    const bool ok = d->store->transaction([&] {
        const StoreStatus s = d->store->userById(userId, target);
        if (s != StoreStatus::Ok) {
            result = s == StoreStatus::NotFound ? SecurityError::NoSuchUser : SecurityError::None;
            return false;
        }
        if (target.supervisor) {
            auto count = d->store->supervisorCount();
            if (!count)
                return false;
            if (*count <= 1) {
                result = SecurityError::LastSupervisor;
                return false;
            }
        }
        return d->store->removeUser(userId);
    });
    if (result != SecurityError::None)
        return result;
    if (!ok)
        return SecurityError::StoreFailed;
    d->lookedAtChange.reset();   // this connection's own commits leave the change count as it was
    d->audit(QStringLiteral("user-removed"), target.name, actor.name);
    return SecurityError::None;
}

std::optional<QString> SecurityService::storedFlags(std::int32_t handle, std::int64_t userId,
                                                    const QString &rightsName)
{
    std::lock_guard lock(d->mutex);
    StoredUser actor;
    d->lastError = d->supervisorActor(handle, actor, QStringLiteral("rights"));
    if (d->lastError != SecurityError::None)
        return std::nullopt;
    QString flags;
    switch (d->store->flags(userId, rightsKey(rightsName), flags)) {
    case StoreStatus::Ok:
        return flags;
    case StoreStatus::NotFound:
        return QString();
    case StoreStatus::Failed:
        break;
    }
    d->lastError = SecurityError::StoreFailed;
    return std::nullopt;
}

SecurityError SecurityService::setFlags(std::int32_t handle, std::int64_t userId,
                                        const QString &rightsName, const QString &flags)
{
    std::lock_guard lock(d->mutex);
    StoredUser actor;
    if (const SecurityError e = d->supervisorActor(handle, actor, QStringLiteral("rights"));
        e != SecurityError::None)
        return e;
    if (userId == actor.id) {
        d->audit(QStringLiteral("admin-refused"), actor.name, actor.name,
                 QStringLiteral("own rights for %1").arg(rightsName));
        return SecurityError::OwnAccount;
    }
    StoredUser target;
    switch (d->store->userById(userId, target)) {
    case StoreStatus::NotFound:
        return SecurityError::NoSuchUser;
    case StoreStatus::Failed:
        return SecurityError::StoreFailed;
    case StoreStatus::Ok:
        break;
    }
    const QString clean = cleanFlags(flags);
    QString before;
    const StoreStatus had = d->store->flags(userId, rightsKey(rightsName), before);
    if (had == StoreStatus::Failed)
        return SecurityError::StoreFailed;
    if (had == StoreStatus::Ok && before == clean)
        return SecurityError::None;
    if (!d->store->setFlags(userId, rightsKey(rightsName), clean))
        return SecurityError::StoreFailed;
    d->audit(QStringLiteral("rights-changed"), target.name, actor.name,
             QStringLiteral("%1: %2").arg(rightsName.trimmed(), clean));
    return SecurityError::None;
}

} // namespace rt
