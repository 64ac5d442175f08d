// Test-side decryption of Office agile-encrypted files, written from the format description
// apart from the writer: it reads EncryptionInfo, checks the password with the verifier,
// decrypts the package and checks its HMAC.
#pragma once

#include <QByteArray>
#include <QString>

namespace rt::office::test {

enum class Decrypted { Ok, WrongPassword, Corrupt };

// Decrypts the compound file `file` with `password`; on Ok `package` holds the original zip.
// `why` says what was wrong for Corrupt.
Decrypted decryptOfficeFile(const QByteArray &file, const QString &password, QByteArray &package,
                            QString *why = nullptr);

} // namespace rt::office::test
