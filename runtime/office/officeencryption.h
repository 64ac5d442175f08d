// Office password encryption of an OOXML package (ECMA-376 agile encryption: AES-256-CBC,
// SHA-512, 100000 hash rounds), the form that Excel and Word open after asking for the
// password. Internal to runtime/office.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace rt::office {

// The compound file that holds `package` (a .xlsx or .docx zip) encrypted with `password`
// (not empty): the streams EncryptionInfo and EncryptedPackage and the data-space description.
// std::nullopt when the cryptography fails; nothing is kept of the password or the keys.
std::optional<QByteArray> encryptOfficePackage(const QByteArray &package, const QString &password);

} // namespace rt::office
