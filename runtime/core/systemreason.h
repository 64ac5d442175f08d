// The system's reason for a failed file operation, in the user's language: the C library gives
// its texts in English only, so the Afrikaans comes from the language file, where the reasons are
// single texts of their own (the translation engine hands them over when it opens the file).
#pragma once

#include <QHash>
#include <QString>

#include <vector>

#include "runtime_export.h"

namespace rt {

// Why an operation failed with the error number `error` (errno): the C library's text in English;
// in Afrikaans the language file's text of that reason, else "system error N" with the English.
ORVA_RUNTIME_EXPORT QString systemReason(int error);

// A reason that a file operation meets, under its name in the language file ("ENOENT"), with its
// design text in English; the last, of error 0, is the text of any other number ("%1" the number,
// "%2" the C library's English).
struct SystemReasonText
{
    int error;
    const char *name;
    const char *english;
};
ORVA_RUNTIME_EXPORT const std::vector<SystemReasonText> &systemReasonTexts();

// The Afrikaans of the reasons by name, as the language file gives them; an empty set (no language
// file) leaves every reason in English. Safe to call while other threads tell reasons.
ORVA_RUNTIME_EXPORT void setSystemReasonsInAfrikaans(const QHash<QString, QString> &texts);

} // namespace rt
