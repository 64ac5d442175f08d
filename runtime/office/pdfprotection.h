// Opening password and permissions on a PDF that the report renderer wrote: AES-256 encryption
// with the user's password and a random owner password that exists only while the file is
// written, so nobody can lift the permissions.
#pragma once

#include <cstdint>

#include <QString>

#include "runtime_export.h"

namespace rt::office {

// Reads the PDF `source`, encrypts it (AES-256) with `userPassword` (blank: the file opens
// without a password but the permissions still hold) and a random owner password, grants the
// permissions of `permissionBits` (bits of the PDF encryption dictionary, as
// PREMIEREPDFOPTIONS::GETPERMISSIONS gives them for our engine: 4 print, 8 modify, 16 copy,
// 32 annotate) and writes the result to `target` (which may equal `source`). The document
// information of the result is blank (title, author, subject, keywords, creator and producer
// empty; no metadata stream).
// Returns false and sets the thread's error (OfficeError code, a sentence naming the file) when
// the source cannot be read or the encrypted file cannot be written; `target` is then left as it
// was (never an unprotected copy in its place) and `source` is never changed on failure.
[[nodiscard]] ORVA_RUNTIME_EXPORT bool protectPdf(const QString &source, const QString &target,
                                                  const QString &userPassword,
                                                  std::int32_t permissionBits);

} // namespace rt::office
