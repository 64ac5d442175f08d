// How the standard messages name a file to its user: by the description its declaration gives
// ("Land file") rather than its label ("MrLand"). The record layer registers a file's
// description under its label before it reports; the messages about the file itself (opening,
// creating, its key file, framing a transaction) keep the label, which finds it on disk.
#pragma once

#include <QString>

#include "runtime_export.h"

namespace rt {

// An empty description forgets the label's.
ORVA_RUNTIME_EXPORT void setFileDescription(const QString &label, const QString &description);
// The description registered for `label`, or the label itself.
ORVA_RUNTIME_EXPORT QString fileDescription(const QString &label);

} // namespace rt
