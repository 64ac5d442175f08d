/*
 * Takes an agile-encrypted Office file apart and gives back the plain package, telling a wrong
 * password from a damaged file. readCompoundFile supplies the two streams, and the XML in
 * EncryptionInfo supplies the salts and the encrypted keys. The password is hashed into a key that
 * opens the verifier and then the package secret; that secret opens the HMAC fields and the
 * package segments. The password is checked before the HMAC, so a wrong one is reported as such
 * and not as corruption. `package` is assigned only on success.
 */
#include "agiledecryptor.h"

#include <QXmlStreamReader>
#include <QtEndian>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "compoundreader.h"

namespace rt::office::test {

namespace {

QByteArray sha512(const QByteArray &data)
{
    QByteArray out(64, '\0');
    unsigned int n = 0;
    EVP_Digest(data.constData(), size_t(data.size()), reinterpret_cast<unsigned char *>(out.data()), &n,
               EVP_sha512(), nullptr);
    return out;
}

// Fixes the byte order whatever the host's, since these bytes go into hashes and a swapped counter
// would give another key.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray aesDecrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &in)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    QByteArray out(in.size() + 16, '\0');
    int n1 = 0, n2 = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                       reinterpret_cast<const unsigned char *>(iv.constData()));
    // The decrypted fields are cut to length by the callers, so their filler is not PKCS padding;
    // with the padding check left on, EVP_DecryptFinal_ex would hold back the last block and
    // reject it.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n1,
                      reinterpret_cast<const unsigned char *>(in.constData()), int(in.size()));
    EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + n1, &n2);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(n1 + n2);
    return out;
}

} // namespace

Decrypted decryptOfficeFile(const QByteArray &file, const QString &password, QByteArray &package, QString *why)
{
    auto corrupt = [&](const QString &reason) {
        if (why)
            *why = reason;
        return Decrypted::Corrupt;
    };
    QString cfbWhy;
    const auto streams = readCompoundFile(file, &cfbWhy);
    if (!streams)
        return corrupt(cfbWhy);
    const auto info = streams->find(QStringLiteral("EncryptionInfo"));
    const auto encrypted = streams->find(QStringLiteral("EncryptedPackage"));
    if (info == streams->end() || encrypted == streams->end())
        return corrupt(QStringLiteral("streams missing"));
    const QByteArray &ei = info->second;
    // Version 4.4 with flags 0x40 marks the agile form. These eight bytes stand before the XML,
    // and the size is tested first so that the reads stay inside the stream.
    if (ei.size() < 8 || qFromLittleEndian<quint16>(ei.constData()) != 4
        || qFromLittleEndian<quint16>(ei.constData() + 2) != 4
        || qFromLittleEndian<quint32>(ei.constData() + 4) != 0x40)
        return corrupt(QStringLiteral("not agile encryption"));

    QXmlStreamReader xml(ei.mid(8));
    QXmlStreamAttributes keyData, integrity, keyEncryptor;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // encryptedKey is matched with its namespace because a certificate key encryptor uses the
        // same element name.
        if (xml.name() == QLatin1String("keyData"))
            keyData = xml.attributes();
        else if (xml.name() == QLatin1String("dataIntegrity"))
            integrity = xml.attributes();
        else if (xml.name() == QLatin1String("encryptedKey")
                 && xml.namespaceUri() == QLatin1String("http://schemas.microsoft.com/office/2006/keyEncryptor/password"))
            keyEncryptor = xml.attributes();
    }
    if (xml.hasError() || keyData.isEmpty() || integrity.isEmpty() || keyEncryptor.isEmpty())
        return corrupt(QStringLiteral("EncryptionInfo XML incomplete: %1").arg(xml.errorString()));
    // Both elements must name the same algorithms, because the hash, the key length and the
    // chaining mode are fixed in the code below.
    for (const QXmlStreamAttributes *a : {&keyData, &keyEncryptor}) {
        if (a->value(QLatin1String("cipherAlgorithm")) != QLatin1String("AES")
            || a->value(QLatin1String("cipherChaining")) != QLatin1String("ChainingModeCBC")
            || a->value(QLatin1String("hashAlgorithm")) != QLatin1String("SHA512")
            || a->value(QLatin1String("keyBits")) != QLatin1String("256"))
            return corrupt(QStringLiteral("not AES-256-CBC with SHA-512"));
    }
    auto b64 = [](const QXmlStreamAttributes &a, const char *name) {
        return QByteArray::fromBase64(a.value(QLatin1String(name)).toLatin1());
    };

    // The password's key for each purpose.
    const QByteArray passwordSalt = b64(keyEncryptor, "saltValue");
    // The password is hashed as UTF-16 little-endian without a terminator: "pw" becomes the bytes
    // 70 00 77 00.
    QByteArray utf16;
    for (QChar c : password)
        utf16 += le32(c.unicode()).left(2);
    QByteArray h = sha512(passwordSalt + utf16);
    const int spin = keyEncryptor.value(QLatin1String("spinCount")).toInt();
    // The counter goes in front of the previous hash; the other order would give a different key.
    for (int i = 0; i < spin; ++i)
        h = sha512(le32(quint32(i)) + h);
    // Each purpose has its own block constant, so one slow hash `h` yields three different keys.
    auto key = [&](const char *blockHex) { return sha512(h + QByteArray::fromHex(blockHex)).left(32); };

    const QByteArray verifier = aesDecrypt(key("feb1ab5af7218e97"), passwordSalt, b64(keyEncryptor, "encryptedVerifierHashInput"));
    const QByteArray verifierHash = aesDecrypt(key("d74d2ced0fab6838"), passwordSalt, b64(keyEncryptor, "encryptedVerifierHashValue"));
    if (sha512(verifier) != verifierHash.left(64))
        return Decrypted::WrongPassword;
    const QByteArray secret = aesDecrypt(key("14bb1d44831772c7"), passwordSalt, b64(keyEncryptor, "encryptedKeyValue")).left(32);

    // Integrity of the encrypted package, then the package segment by segment.
    const QByteArray keySalt = b64(keyData, "saltValue");
    // Here the IV is derived from the keyData salt and a block constant, while the password fields
    // above use their salt as the IV directly.
    const QByteArray hmacKey = aesDecrypt(secret, sha512(keySalt + QByteArray::fromHex("5f2da7697cb39e93")).left(16),
                                          b64(integrity, "encryptedHmacKey")).left(64);
    const QByteArray hmacExpected = aesDecrypt(secret, sha512(keySalt + QByteArray::fromHex("a05b7f46e438b608")).left(16),
                                               b64(integrity, "encryptedHmacValue")).left(64);
    const QByteArray &stream = encrypted->second;
    QByteArray hmac(64, '\0');
    unsigned int hmacSize = 0;
    // The HMAC covers the whole stream with its eight-byte size prefix, so a changed length is
    // noticed as well.
    HMAC(EVP_sha512(), hmacKey.constData(), int(hmacKey.size()), reinterpret_cast<const unsigned char *>(stream.constData()),
         size_t(stream.size()), reinterpret_cast<unsigned char *>(hmac.data()), &hmacSize);
    if (hmac != hmacExpected)
        return corrupt(QStringLiteral("HMAC does not match"));

    const quint64 size = qFromLittleEndian<quint64>(stream.constData());
    QByteArray plain;
    // Each 4096-byte segment is a CBC run of its own, with an IV made from its number. A package
    // of 4097 bytes takes 4112 encrypted bytes: segment 0 at offset 8 and segment 1, 16 bytes
    // long, at 4104. The stored size then cuts off the 15 filler bytes.
    for (qsizetype at = 8, segment = 0; at < stream.size(); at += 4096, ++segment) {
        const QByteArray iv = sha512(keySalt + le32(quint32(segment))).left(16);
        plain += aesDecrypt(secret, iv, stream.mid(at, 4096));
    }
    if (quint64(plain.size()) < size)
        return corrupt(QStringLiteral("package shorter than its size"));
    package = plain.left(qsizetype(size));
    return Decrypted::Ok;
}

} // namespace rt::office::test
