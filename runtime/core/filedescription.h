// How the standard messages name a file to its user: by the description its declaration gives
// ("Land file") rather than its label ("MrLand"). The record layer registers a file's
// description under its label before it reports; the messages about the file itself (opening,
// creating, its key file, framing a transaction) keep the label, which finds it on disk.
// Descriptions are written in English; the dictionary gives each its Afrikaans form, which the
// messages use when the program speaks Afrikaans.
#pragma once

#include <QString>

#include "runtime_export.h"

namespace rt {

// An empty description forgets the label's.
ORVA_RUNTIME_EXPORT void setFileDescription(const QString &label, const QString &description);
// The description registered for `label`, or the label itself.
ORVA_RUNTIME_EXPORT QString fileDescription(const QString &label);

// The Afrikaans form of a description of a file or field ("Land file" → "Landlêer").
ORVA_RUNTIME_EXPORT void setAfrikaansDescription(const QString &english, const QString &afrikaans);
// `english` in the program's language: its Afrikaans form when the program speaks Afrikaans and
// one is known, else `english` itself.
ORVA_RUNTIME_EXPORT QString descriptionForUser(const QString &english);

} // namespace rt
