// The rules of the login-security layer, without windows: first supervisor, login with lock-out,
// sessions (login handles), rights per user and procedure, user administration and the audit
// trail. Invariants the service keeps:
//  (1) no password is stored, logged or returned; only Argon2id hashes reach the store;
//  (2) rights fail closed: an unknown handle, a removed user, a missing row or a store error
//      gives an empty AccessFlags string, which refuses every action;
//  (3) a supervisor is allowed every action of every procedure;
//  (4) only a supervisor administers users and rights, and never their own account's rights,
//      supervisor flag or password (their own password changes only with the old one);
//  (5) at least one supervisor remains once the first has been created;
//  (6) nothing typed as the name of an unknown user is stored: its failures are counted under a
//      keyed hash of the name, whose key lives in the store;
//  (7) a login is refused when its failure count or its audit row cannot be written;
//  (8) a password set from now on (first supervisor, new user, reset or change) has at least
//      minimumPasswordLength characters; stored shorter ones still log in until changed.
// Every public call is safe from any procedure thread; the store is used under one lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "runtime_export.h"

namespace rt {

class SecurityStore;

inline constexpr int minimumPasswordLength = 8;

enum class SecurityError : std::uint8_t {
    None,
    StoreFailed,      // the database could not be read or written
    NotLoggedIn,      // the handle names no live session
    NotSupervisor,    // the caller is not a supervisor
    EmptyName,
    EmptyPassword,
    ShortPassword,    // a new password shorter than minimumPasswordLength
    NameTaken,        // another user has this name (letter case not counted)
    NoSuchUser,
    LastSupervisor,   // the change would leave no supervisor
    OwnAccount,       // a supervisor may not change their own rights, supervisor flag or
                      // (without the old one) password, nor remove themselves
    WrongPassword,    // wrong name or password; which of the two is not told
    LockedOut,        // too many failed attempts; try again later
    UsersExist,       // the first supervisor can only be created while there are no users
    NotRecorded,      // a login (or a wrong old password) whose failure count or audit row
                      // cannot be written is refused
};

struct UserInfo
{
    std::int64_t id = 0;
    QString name;
    bool supervisor = false;
};

struct LoginResult
{
    SecurityError error = SecurityError::None;
    std::int32_t handle = 0;   // the login handle; 0 unless error is None
};

class ORVA_RUNTIME_EXPORT SecurityService
{
public:
    using Clock = std::function<std::int64_t()>;   // ms since the epoch

    // Takes the store; `clock` defaults to the system clock.
    explicit SecurityService(std::unique_ptr<SecurityStore> store, Clock clock = {});
    ~SecurityService();
    SecurityService(const SecurityService &) = delete;
    SecurityService &operator=(const SecurityService &) = delete;

    // True when at least one user exists; nullopt when the store cannot be read.
    [[nodiscard]] std::optional<bool> hasUsers();
    // Creates the first user, a supervisor; refused with UsersExist once any user exists.
    [[nodiscard]] SecurityError createFirstSupervisor(const QString &name, const QString &password);

    // Checks name and password against the lock-out rule; on success opens a session.
    [[nodiscard]] LoginResult login(const QString &name, const QString &password);
    // Ends the session whatever happens; NotRecorded when its audit row could not be written
    // (the store's reason on the thread's error status), None otherwise.
    SecurityError logout(std::int32_t handle);
    // The name of the user whose session `handle` ended because a supervisor removed the user
    // meanwhile (its log-out is then in the trail), once; empty otherwise and afterwards.
    [[nodiscard]] QString takeRemovedUser(std::int32_t handle);
    // Whether the session `handle` ended because a supervisor removed its user, here or at
    // another station (takeRemovedUser then names the user). The user is looked up again only
    // when the store changed since the last look, so this is cheap enough to ask at every write.
    // False for a handle that is no session, and when the store cannot be read.
    [[nodiscard]] bool sessionUserRemoved(std::int32_t handle);
    // The session's user as stored now; nullopt when the handle or the user is gone.
    [[nodiscard]] std::optional<UserInfo> sessionUser(std::int32_t handle);

    // The AccessFlags of the session's user for `rightsName`: all "1" for a supervisor, the
    // stored flags otherwise, empty when there are none or they cannot be read (2).
    [[nodiscard]] QString userAllowed(std::int32_t handle, const QString &rightsName);

    // The session's user changes their own password, giving the old one. A wrong old password
    // counts as a failed login attempt.
    [[nodiscard]] SecurityError changePassword(std::int32_t handle, const QString &oldPassword,
                                               const QString &newPassword);

    // Administration, for a supervisor's session only. users() is empty when refused or unread;
    // lastError() tells which.
    [[nodiscard]] std::optional<std::vector<UserInfo>> users(std::int32_t handle);
    [[nodiscard]] SecurityError addUser(std::int32_t handle, const QString &name,
                                        const QString &password, bool supervisor,
                                        std::int64_t *newId = nullptr);
    // An empty `newPassword` keeps the user's password.
    [[nodiscard]] SecurityError updateUser(std::int32_t handle, std::int64_t userId,
                                           const QString &name, bool supervisor,
                                           const QString &newPassword);
    [[nodiscard]] SecurityError removeUser(std::int32_t handle, std::int64_t userId);
    // The stored flags of `userId` for `rightsName` (empty when none).
    [[nodiscard]] std::optional<QString> storedFlags(std::int32_t handle, std::int64_t userId,
                                                     const QString &rightsName);
    // Stores `flags` ("1" allows, anything else is kept as "0") for `userId` and `rightsName`.
    [[nodiscard]] SecurityError setFlags(std::int32_t handle, std::int64_t userId,
                                         const QString &rightsName, const QString &flags);
    // None when the session's user is a supervisor, else NotLoggedIn/NotSupervisor/StoreFailed.
    // A refusal is written to the audit trail under `what`.
    [[nodiscard]] SecurityError checkSupervisor(std::int32_t handle, const QString &what);

    // The error of the last call that returned an optional.
    [[nodiscard]] SecurityError lastError() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rt
