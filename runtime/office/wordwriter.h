// Word documents from report pages: one paragraph per line of the pages, its items placed at
// tab stops where the report put them, in the report's fonts (the document's own font is
// Segoe UI at 10 points), a page break between pages. Page footers are left out.
#pragma once

#include <QString>

#include "runtime_export.h"

namespace rt::office {

struct OfficeDocument;

// Writes `document` as a .docx document to `fileName` (a full name; an existing file is
// replaced). With a non-blank `openPassword` the document is encrypted (Office standard
// encryption, AES-256) and opens only with that password.
// Returns false and sets the thread's error (OfficeError code, a sentence naming the file) when
// the document cannot be built, encrypted or written; `fileName` is then left as it was: never
// a partial or unprotected file.
[[nodiscard]] ORVA_RUNTIME_EXPORT bool writeWordDocument(const OfficeDocument &document,
                                                         const QString &fileName,
                                                         const QString &openPassword);

} // namespace rt::office
