// Opening password and permissions on a PDF that the report renderer wrote: AES-256 encryption
// with the user's password and a random owner password that exists only while the file is
// written, so nobody can lift the permissions.
#pragma once

#include <cstdint>

#include <QString>

#include "runtime_export.h"

namespace rt {
class PageQueue;
}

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

// Writes every page of `pages` to the PDF `target`, protected as protectPdf() protects a file,
// while the pages are drawn: the encrypted file is written once and the unprotected report is
// never written (were the renderer's PDF ever of another form, it would be, in a private folder,
// for qpdf). Returns false and sets the thread's error as protectPdf() and
// PageRenderer::writePdf() do (a page file that cannot be read among them); `target` is then
// left as it was.
[[nodiscard]] ORVA_RUNTIME_EXPORT bool writeProtectedPdf(const PageQueue &pages, const QString &target,
                                                         const QString &userPassword, std::int32_t permissionBits);

} // namespace rt::office
