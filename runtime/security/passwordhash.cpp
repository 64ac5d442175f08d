// Argon2id hashing with libsodium's interactive limits: strong enough for a desktop login and
// quick enough (well under a second) that the login dialog stays responsive.
#include "runtime/security/passwordhash.h"

#include <mutex>

#include <sodium.h>

namespace rt {

namespace {

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// UTF-8 bytes of a password that are wiped when the buffer goes.
class SecretBytes
{
public:
    explicit SecretBytes(const QString &text) : m_bytes(text.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(m_bytes.data(), static_cast<size_t>(m_bytes.size())); }
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;

    const char *data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

} // namespace

std::optional<QByteArray> PasswordHash::hash(const QString &password)
{
    if (!sodiumReady())
        return std::nullopt;
    SecretBytes secret(password);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return QByteArray(out);
}

bool PasswordHash::verify(const QByteArray &storedHash, const QString &password)
{
    if (!sodiumReady() || storedHash.isEmpty() || storedHash.size() >= crypto_pwhash_STRBYTES)
        return false;
    // crypto_pwhash_str_verify reads a NUL-terminated string of at most STRBYTES.
    char stored[crypto_pwhash_STRBYTES] = {};
    std::copy(storedHash.cbegin(), storedHash.cend(), stored);
    SecretBytes secret(password);
    return crypto_pwhash_str_verify(stored, secret.data(), secret.size()) == 0;
}

void PasswordHash::verifyDummy(const QString &password)
{
    static std::once_flag once;
    static QByteArray dummy;
    std::call_once(once, [] {
        if (auto h = hash(QStringLiteral("no such user")))
            dummy = *h;
    });
    (void)verify(dummy, password);
}

} // namespace rt
