// Text entries hold what a record's text field can store: the fields keep Windows-1252 bytes, so
// a character outside that set would be stored as "?" and lost.
#pragma once

#include <QString>

#include "runtime_export.h"

class QLineEdit;

namespace rt {

// Whether an entry with `picture` holds text ("@s…", or no picture at all).
ORVA_RUNTIME_EXPORT bool isTextPicture(const QString &picture);

// Makes `edit` refuse characters outside Windows-1252 as they are typed or pasted: they are left
// out, the rest of the text is kept, and a tip at the entry names them (in the program's
// language, as the picture language says).
ORVA_RUNTIME_EXPORT void refuseOutsideWindows1252(QLineEdit *edit);

} // namespace rt
