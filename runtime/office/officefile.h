// Last step of the Excel and Word writers: the finished package is encrypted when a password
// is given and replaces the target file in one step. Internal to runtime/office.
#pragma once

#include <QByteArray>
#include <QString>

#include "runtime/office/officeerror.h"

namespace rt::office {

// Sets the thread's error to `code` and `text`; returns false for the caller to pass on.
bool officeFailure(OfficeError code, const QString &text);

// Writes `package` (an OOXML zip) to `fileName`, encrypted with `openPassword` when that is not
// blank. False with the thread's error set on failure; `fileName` is then unchanged.
bool saveOfficeFile(const QByteArray &package, const QString &fileName, const QString &openPassword);

} // namespace rt::office
