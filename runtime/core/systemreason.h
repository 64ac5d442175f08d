// The system's reason for a failed file operation, in the user's language: the C library gives
// its texts in English only.
#pragma once

#include <QString>

#include "runtime_export.h"

namespace rt {

// Why an operation failed with the error number `error` (errno): the C library's text in English,
// its Afrikaans for the reasons a file operation meets, else "system error N" with the English.
ORVA_RUNTIME_EXPORT QString systemReason(int error);

} // namespace rt
