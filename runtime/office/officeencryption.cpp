// Agile encryption with OpenSSL's libcrypto. Key derivation: H0 = SHA-512(salt + password as
// UTF-16LE), Hn = SHA-512(n as uint32 LE + Hn-1) for n below the spin count; each purpose's key
// is the first 32 bytes of SHA-512(H + its block key). A random 32-byte key encrypts the package
// in 4096-byte segments (IV: SHA-512(key-data salt + segment number) cut to 16 bytes); the
// password's keys encrypt that key and a verifier, and an HMAC-SHA-512 over the encrypted
// package guards its integrity. Salts and keys come from libsodium's random generator.
#include "runtime/office/officeencryption.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QtEndian>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sodium.h>

#include "runtime/office/compoundfile.h"

namespace rt::office {

namespace {

// Encrypts a package in memory and wraps the result in a compound file. encryptOfficePackage()
// drives everything: it encrypts the data under a random key, computes the integrity value over
// the finished ciphertext, and then encrypts that random key under one derived from the password.
// The key-data salt feeds the IVs of the segments and integrity values, while the password salt
// feeds the password hash and is itself the IV for the three values under password keys. Helpers
// report failure as false, which ends the run with std::nullopt and no partial result.
constexpr int SpinCount = 100000;
// Also the length of an IV and of the verifier, since it equals the AES block size. The salt, key
// and hash sizes are repeated as literals in the XML of encryptionInfo(), so a change here must be
// made there too.
constexpr int SaltSize = 16;
constexpr int KeyBytes = 32;
constexpr int HashSize = 64;
// A multiple of 16, so that only the last segment can need padding.
constexpr int SegmentSize = 4096;

using Bytes = std::vector<unsigned char>;

// Each purpose mixes in its own constant: the first three make three different keys out of one
// password hash, the last two make two different IVs out of one salt. A reader has to use the same
// bytes, so they cannot be changed.
const Bytes BlockVerifierInput = {0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79};
const Bytes BlockVerifierValue = {0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e};
const Bytes BlockKeyValue = {0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6};
const Bytes BlockIntegrityKey = {0x5f, 0xb2, 0xad, 0x01, 0x0c, 0xb9, 0xe1, 0xf6};
const Bytes BlockIntegrityValue = {0xa0, 0x67, 0x7f, 0x02, 0xb2, 0x2c, 0x84, 0x33};

// Key material that wipes itself.
struct Secret : Bytes
{
    using Bytes::Bytes;
    // Wipes the bytes the vector holds at its end. A buffer given up earlier because the vector
    // grew is not reached, so code that appends to a Secret reserves the full size first.
    ~Secret()
    {
        if (!empty())
            sodium_memzero(data(), size());
    }
};

Bytes randomBytes(size_t n)
{
    // libsodium must be initialised before this is called; encryptOfficePackage() does so before
    // its first use.
    Bytes b(n);
    randombytes_buf(b.data(), n);
    return b;
}

Bytes concat(const Bytes &a, const Bytes &b)
{
    Bytes r(a);
    r.insert(r.end(), b.begin(), b.end());
    return r;
}

Bytes le32(quint32 v)
{
    Bytes b(4);
    qToLittleEndian(v, b.data());
    return b;
}

struct MdCtxFree
{
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
struct CipherCtxFree
{
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};

bool sha512(const unsigned char *data, size_t size, unsigned char *out)
{
    // `out` must have room for 64 bytes; the length reported back is compared with that size as
    // well.
    unsigned int n = 0;
    return EVP_Digest(data, size, out, &n, EVP_sha512(), nullptr) == 1 && n == HashSize;
}

bool sha512(const Bytes &data, Bytes &out)
{
    out.resize(HashSize);
    return sha512(data.data(), data.size(), out.data());
}

// The spun password hash H.
bool passwordHash(const QString &password, const Bytes &salt, Secret &hash)
{
    Secret input;
    // Salt plus two bytes per UTF-16 unit, reserved at once so that appending never moves the
    // password to a new buffer.
    input.reserve(salt.size() + static_cast<size_t>(password.size()) * 2);
    input.insert(input.end(), salt.begin(), salt.end());
    for (QChar c : password) {
        // Low byte first: "A" (U+0041) becomes 41 00. A character outside the basic plane goes in
        // as its two surrogates, four bytes.
        input.push_back(static_cast<unsigned char>(c.unicode() & 0xff));
        input.push_back(static_cast<unsigned char>(c.unicode() >> 8));
    }
    hash.resize(HashSize);
    if (!sha512(input.data(), input.size(), hash.data()))
        return false;
    // One context serves all rounds and is initialised afresh in each, which spares an allocation
    // per round.
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx)
        return false;
    unsigned char round[4];
    for (quint32 i = 0; i < SpinCount; ++i) {
        // The counter goes in before the previous hash, and the order matters to the result. Round
        // 1 hashes 01 00 00 00 followed by the 64 bytes of round 0. The final call may write into
        // `hash` because its old contents have already been absorbed.
        qToLittleEndian(i, round);
        if (EVP_DigestInit_ex(ctx.get(), EVP_sha512(), nullptr) != 1
            || EVP_DigestUpdate(ctx.get(), round, 4) != 1
            || EVP_DigestUpdate(ctx.get(), hash.data(), hash.size()) != 1
            || EVP_DigestFinal_ex(ctx.get(), hash.data(), nullptr) != 1)
            return false;
    }
    return true;
}

bool deriveKey(const Secret &hash, const Bytes &blockKey, Secret &key)
{
    Secret input;
    input.reserve(hash.size() + blockKey.size());
    input.insert(input.end(), hash.begin(), hash.end());
    input.insert(input.end(), blockKey.begin(), blockKey.end());
    // The digest needs its full 64 bytes of room, so the key is cut to length only after hashing.
    key.resize(HashSize);
    if (!sha512(input.data(), input.size(), key.data()))
        return false;
    key.resize(KeyBytes);
    return true;
}

// AES-256-CBC without padding; `size` is a multiple of 16.
bool aesCbc(const Bytes &key, const unsigned char *iv, const unsigned char *in, size_t size,
            unsigned char *out)
{
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    int n1 = 0, n2 = 0;
    // Padding is switched off after the initialisation and before any data. With it on, the cipher
    // would add up to 16 bytes and write past `out`, which has room for exactly `size`. An input
    // that is not a multiple of 16 makes the final call fail.
    return ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv) == 1
           && EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1
           && EVP_EncryptUpdate(ctx.get(), out, &n1, in, static_cast<int>(size)) == 1
           && EVP_EncryptFinal_ex(ctx.get(), out + n1, &n2) == 1
           && static_cast<size_t>(n1 + n2) == size;
}

bool aesCbc(const Bytes &key, const Bytes &iv, const Bytes &in, Bytes &out)
{
    out.resize(in.size());
    return aesCbc(key, iv.data(), in.data(), in.size(), out.data());
}

// IV for a purpose: SHA-512(key-data salt + block key) cut to 16 bytes.
bool blockIv(const Bytes &salt, const Bytes &blockKey, Bytes &iv)
{
    // `iv` first receives the whole 64-byte hash. The block key is either one of the integrity
    // constants or a segment number as four bytes.
    if (!sha512(concat(salt, blockKey), iv))
        return false;
    iv.resize(SaltSize);
    return true;
}

QByteArray base64(const Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), static_cast<qsizetype>(b.size())).toBase64();
}

QByteArray unicodeLp(const QString &s)
{
    // The prefix counts the bytes of the text without the padding that follows.
    // "StrongEncryptionDataSpace" has 25 units: the prefix says 50, two zero bytes fill up to 52,
    // and the whole takes 56 bytes.
    QByteArray b(4, '\0');
    qToLittleEndian(static_cast<quint32>(s.size() * 2), b.data());
    for (QChar c : s) {
        b.append(static_cast<char>(c.unicode() & 0xff));
        b.append(static_cast<char>(c.unicode() >> 8));
    }
    while (b.size() % 4)
        b.append('\0');
    return b;
}

QByteArray u32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// The data-space streams that tell Office the package is behind the encryption transform.
std::vector<CompoundStream> dataSpaces()
{
    // The literal is split because a hex escape takes in every hex digit that follows: in one
    // piece, the D and a of "DataSpaces" would become part of the escape. "\x06Primary" below
    // needs no split, as P is no hex digit.
    const QString ds = QStringLiteral("\x06" "DataSpaces/");
    const QByteArray version1 = u32(0x00000001);  // major 1, minor 0

    QByteArray version = unicodeLp(QStringLiteral("Microsoft.Container.DataSpaces"));
    version += version1 + version1 + version1;  // reader, updater, writer

    // The names form a chain that must agree with the stream paths returned below: the map ties
    // EncryptedPackage to StrongEncryptionDataSpace, the stream of that name under DataSpaceInfo
    // names StrongEncryptionTransform, and the storage of that name under TransformInfo holds the
    // description.
    QByteArray entry = u32(1) + u32(0) + unicodeLp(QStringLiteral("EncryptedPackage"))
                       + unicodeLp(QStringLiteral("StrongEncryptionDataSpace"));
    // The entry's length includes its own four-byte length field: the entry is 4 + 4 + 36 + 56 =
    // 100 bytes, so 104 is written.
    QByteArray map = u32(8) + u32(1) + u32(static_cast<quint32>(entry.size() + 4)) + entry;

    QByteArray info = u32(8) + u32(1) + unicodeLp(QStringLiteral("StrongEncryptionTransform"));

    const QByteArray transformId = unicodeLp(QStringLiteral("{FF9A3F03-56EF-4613-BDD5-5A41C1D07246}"));
    // This length covers itself, the number after it and the identifier, but not the name appended
    // next: the 38 units of the identifier take 80 bytes with their prefix, so 88 is written.
    QByteArray primary = u32(static_cast<quint32>(8 + transformId.size())) + u32(1) + transformId;
    primary += unicodeLp(QStringLiteral("Microsoft.Container.EncryptionTransform"));
    primary += version1 + version1 + version1;
    primary += u32(0) + u32(0) + u32(0) + u32(4);  // no name, block size, cipher mode, reserved

    return {
        {ds + QStringLiteral("Version"), version},
        {ds + QStringLiteral("DataSpaceMap"), map},
        {ds + QStringLiteral("DataSpaceInfo/StrongEncryptionDataSpace"), info},
        {ds + QStringLiteral("TransformInfo/StrongEncryptionTransform/\x06Primary"), primary},
    };
}

QByteArray encryptionInfo(const Bytes &keySalt, const Bytes &passwordSalt, const Bytes &hmacKey,
                          const Bytes &hmacValue, const Bytes &verifierInput,
                          const Bytes &verifierValue, const Bytes &keyValue)
{
    // Shared by the key data and the password's key entry, which therefore always announce the
    // same algorithms and sizes. The trailing blank separates it from the attribute that follows.
    // The parameters for the HMAC key and value, the verifier and the package key are expected
    // already encrypted; as all seven have one type, the compiler won't notice a swapped pair.
    const QByteArray common = "saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" "
                              "cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" "
                              "hashAlgorithm=\"SHA512\" ";
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
        "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\" "
        "xmlns:c=\"http://schemas.microsoft.com/office/2006/keyEncryptor/certificate\">";
    xml += "<keyData " + common + "saltValue=\"" + base64(keySalt) + "\"/>";
    xml += "<dataIntegrity encryptedHmacKey=\"" + base64(hmacKey) + "\" encryptedHmacValue=\""
           + base64(hmacValue) + "\"/>";
    xml += "<keyEncryptors><keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
           "<p:encryptedKey spinCount=\"" + QByteArray::number(SpinCount) + "\" " + common
           + "saltValue=\"" + base64(passwordSalt) + "\" encryptedVerifierHashInput=\""
           + base64(verifierInput) + "\" encryptedVerifierHashValue=\"" + base64(verifierValue)
           + "\" encryptedKeyValue=\"" + base64(keyValue) + "\"/></keyEncryptor></keyEncryptors>"
           "</encryption>";
    // Eight binary bytes come before the XML text, which follows directly without a length.
    QByteArray stream = u32(0x00040004) + u32(0x40);  // version 4.4, agile
    return stream + xml;
}

} // namespace

std::optional<QByteArray> encryptOfficePackage(const QByteArray &package, const QString &password)
{
    // sodium_init() returns 1 when the library is already initialised, so only a negative result
    // is a failure. It has to come before the first random bytes.
    if (password.isEmpty() || sodium_init() < 0)
        return std::nullopt;

    const Bytes keySalt = randomBytes(SaltSize);
    const Bytes passwordSalt = randomBytes(SaltSize);
    // The data is encrypted under this random key and not under the password, which only protects
    // the key.
    Secret packageKey(KeyBytes);
    randombytes_buf(packageKey.data(), packageKey.size());

    // The package: its size, then each segment encrypted with its own IV.
    const size_t size = static_cast<size_t>(package.size());
    // The true size goes in front unencrypted, because zero padding alone would not show a reader
    // where the package ends.
    Bytes encrypted(8);
    qToLittleEndian(static_cast<quint64>(size), encrypted.data());
    // A package of 5000 bytes makes segments of 4096 and 904 bytes; the second is padded to (904 +
    // 15) / 16 * 16 = 912, so `encrypted` ends at 8 + 4096 + 912 = 5016 bytes. An empty package
    // leaves just the size field.
    for (size_t offset = 0, segment = 0; offset < size; offset += SegmentSize, ++segment) {
        const size_t n = std::min<size_t>(SegmentSize, size - offset);
        Bytes plain(reinterpret_cast<const unsigned char *>(package.constData()) + offset,
                    reinterpret_cast<const unsigned char *>(package.constData()) + offset + n);
        plain.resize((n + 15) / 16 * 16, 0);
        Bytes iv;
        // The segment number enters the IV, so two equal segments do not give equal ciphertext.
        if (!blockIv(keySalt, le32(static_cast<quint32>(segment)), iv))
            return std::nullopt;
        // The offset is remembered instead of a pointer, since the resize may move the buffer.
        const size_t at = encrypted.size();
        encrypted.resize(at + plain.size());
        if (!aesCbc(packageKey, iv.data(), plain.data(), plain.size(), encrypted.data() + at))
            return std::nullopt;
    }

    // Integrity: a random HMAC key, and the HMAC of the encrypted package, both encrypted.
    Secret hmacKey(HashSize);
    randombytes_buf(hmacKey.data(), hmacKey.size());
    Bytes hmacValue(HashSize);
    unsigned int hmacSize = 0;
    // Runs over the finished buffer, size field and padding included, so nothing may be added to
    // `encrypted` after this.
    if (!HMAC(EVP_sha512(), hmacKey.data(), static_cast<int>(hmacKey.size()), encrypted.data(),
              encrypted.size(), hmacValue.data(), &hmacSize)
        || hmacSize != HashSize)
        return std::nullopt;
    Bytes iv, encryptedHmacKey, encryptedHmacValue;
    // `iv` is used twice: each blockIv() call must come right before the encryption it serves, and
    // the left-to-right evaluation of || ensures that.
    if (!blockIv(keySalt, BlockIntegrityKey, iv) || !aesCbc(packageKey, iv, hmacKey, encryptedHmacKey)
        || !blockIv(keySalt, BlockIntegrityValue, iv)
        || !aesCbc(packageKey, iv, hmacValue, encryptedHmacValue))
        return std::nullopt;

    // The password's keys: a verifier that tells a wrong password, and the package key.
    Secret hash, verifierInputKey, verifierValueKey, keyValueKey;
    // The costly spinning is done once; the three keys then take one further hash each.
    if (!passwordHash(password, passwordSalt, hash)
        || !deriveKey(hash, BlockVerifierInput, verifierInputKey)
        || !deriveKey(hash, BlockVerifierValue, verifierValueKey)
        || !deriveKey(hash, BlockKeyValue, keyValueKey))
        return std::nullopt;
    const Bytes verifier = randomBytes(SaltSize);
    Bytes verifierHash;
    Bytes encryptedVerifier, encryptedVerifierHash, encryptedKey;
    // One IV serves all three values, as each is encrypted under its own key. Their lengths of 16,
    // 64 and 32 bytes are multiples of the block size, which the cipher without padding requires.
    // A reader decrypts the verifier, hashes it and compares that with the decrypted hash to tell
    // whether the password fits.
    if (!sha512(verifier, verifierHash)
        || !aesCbc(verifierInputKey, passwordSalt, verifier, encryptedVerifier)
        || !aesCbc(verifierValueKey, passwordSalt, verifierHash, encryptedVerifierHash)
        || !aesCbc(keyValueKey, passwordSalt, packageKey, encryptedKey))
        return std::nullopt;

    std::vector<CompoundStream> streams = dataSpaces();
    // The stream names are part of the format, and EncryptedPackage must also match the name in
    // the data-space map.
    streams.push_back({QStringLiteral("EncryptionInfo"),
                       encryptionInfo(keySalt, passwordSalt, encryptedHmacKey, encryptedHmacValue,
                                      encryptedVerifier, encryptedVerifierHash, encryptedKey)});
    streams.push_back({QStringLiteral("EncryptedPackage"),
                       QByteArray(reinterpret_cast<const char *>(encrypted.data()),
                                  static_cast<qsizetype>(encrypted.size()))});
    return buildCompoundFile(streams);
}

} // namespace rt::office
