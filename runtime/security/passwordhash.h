// Password hashing for the login-security layer: Argon2id through libsodium's string format,
// which carries its own salt and cost settings, so a stored hash is all that verification needs.
// Passwords are handled as UTF-8 bytes and wiped from our own buffers after use.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "runtime_export.h"

namespace rt {

class ORVA_RUNTIME_EXPORT PasswordHash
{
public:
    // The Argon2id string for `password` ("$argon2id$v=19$m=…"), with a fresh random salt.
    // Returns nullopt when the library cannot start or runs out of memory.
    [[nodiscard]] static std::optional<QByteArray> hash(const QString &password);

    // True when `password` matches `storedHash`. A malformed or empty hash never matches.
    [[nodiscard]] static bool verify(const QByteArray &storedHash, const QString &password);

    // Spends the time of one verification without any stored hash, so that a login with an
    // unknown name takes as long as one with a wrong password.
    static void verifyDummy(const QString &password);
};

} // namespace rt
