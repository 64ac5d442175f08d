// Storage of the login-security layer: users with their password hashes, rights per user and
// procedure, failed-login state per login name, and the audit trail. The service holds the
// rules; a store only keeps rows. The SQLite store keeps them in the program directory's
// database; tests may give the service any other store.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "runtime/security/loginthrottle.h"
#include "runtime_export.h"

namespace rt {

enum class StoreStatus : std::uint8_t { Ok, NotFound, Failed };

struct StoredUser
{
    std::int64_t id = 0;    // row number; never reused while the row exists
    QString name;           // as typed when created, surrounding blanks removed
    QByteArray hash;        // Argon2id string, never the password
    bool supervisor = false;
};

struct AuditEntry
{
    std::int64_t atMs = 0;  // ms since the epoch
    QString event;          // "login", "login-failed", "rights-changed", …
    QString userName;       // whom the event concerns
    QString actor;          // who did it (empty for a login attempt)
    QString detail;         // non-secret detail, e.g. "Agents: 1101"
};

class ORVA_RUNTIME_EXPORT SecurityStore
{
public:
    virtual ~SecurityStore();

    // Runs `work` as one transaction that other processes cannot interleave with; commits when
    // it returns true, rolls back otherwise. Returns false when the work or the commit failed.
    [[nodiscard]] virtual bool transaction(const std::function<bool()> &work) = 0;

    [[nodiscard]] virtual std::optional<std::vector<StoredUser>> users() = 0;
    // `nameKey` is the case-folded name.
    [[nodiscard]] virtual StoreStatus findUser(const QString &nameKey, StoredUser &out) = 0;
    [[nodiscard]] virtual StoreStatus userById(std::int64_t id, StoredUser &out) = 0;
    [[nodiscard]] virtual std::optional<std::int64_t> addUser(const StoredUser &user,
                                                              const QString &nameKey) = 0;
    [[nodiscard]] virtual bool updateUser(const StoredUser &user, const QString &nameKey) = 0;
    [[nodiscard]] virtual bool removeUser(std::int64_t id) = 0;   // with the user's rights
    [[nodiscard]] virtual std::optional<int> supervisorCount() = 0;

    // Flags of one user for one procedure; `rightsKey` is the case-folded rights name.
    [[nodiscard]] virtual StoreStatus flags(std::int64_t userId, const QString &rightsKey,
                                            QString &out) = 0;
    [[nodiscard]] virtual bool setFlags(std::int64_t userId, const QString &rightsKey,
                                        const QString &flags) = 0;

    [[nodiscard]] virtual StoreStatus failures(const QString &nameKey, LoginFailures &out) = 0;
    [[nodiscard]] virtual bool setFailures(const QString &nameKey, const LoginFailures &state) = 0;
    [[nodiscard]] virtual bool clearFailures(const QString &nameKey) = 0;

    // The random key under which failures of unknown names are counted (see SecurityService),
    // made and kept at its first use; nullopt when it can be neither read nor made.
    [[nodiscard]] virtual std::optional<QByteArray> unknownNameKey() = 0;

    [[nodiscard]] virtual bool appendAudit(const AuditEntry &entry) = 0;
    [[nodiscard]] virtual std::optional<std::vector<AuditEntry>> audit() = 0;

    // A number that changes whenever another connection (another station) committed to the
    // store, read without reading any table; nullopt when it cannot be read.
    [[nodiscard]] virtual std::optional<std::int64_t> changeCount() = 0;
};

// The store in the SQLite database `databasePath`, whose tables are created when missing.
// Returns nullptr (and sets the thread's error) when the database cannot be opened or set up;
// a database that holds one of the store's tables with other columns is refused unchanged, with
// the error fileerror::InvalidDataFile. `sqliteResult`, when given, takes SQLite's primary result
// code of the step that failed (SQLITE_FULL on a full disk), or SQLITE_OK.
[[nodiscard]] ORVA_RUNTIME_EXPORT std::unique_ptr<SecurityStore>
openSqliteSecurityStore(const QString &databasePath, int *sqliteResult = nullptr);

} // namespace rt
