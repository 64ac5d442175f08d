// Excel workbooks from report pages: one worksheet, one row per line of the pages, items lined
// up in columns, numbers as numeric cells, the report's fonts. Page footers are left out.
#pragma once

#include <QString>

#include "runtime_export.h"

namespace rt::office {

struct OfficeDocument;

// Writes `document` as an .xlsx workbook to `fileName` (a full name; an existing file is
// replaced). With a non-blank `openPassword` the workbook is encrypted (Office standard
// encryption, AES-256) and opens only with that password.
// Returns false and sets the thread's error (OfficeError code, a sentence naming the file) when
// the workbook cannot be built, encrypted or written; `fileName` is then left as it was: never
// a partial or unprotected file.
[[nodiscard]] ORVA_RUNTIME_EXPORT bool writeExcelWorkbook(const OfficeDocument &document,
                                                          const QString &fileName,
                                                          const QString &openPassword);

} // namespace rt::office
