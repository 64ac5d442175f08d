// A record field as a window shows and takes it: the bridge between packed record buffers and the
// values of entries and list cells (QString for text, rt::Decimal for numbers, qint64 for dates
// and times). The browse view, the browse, the update form and the edit-in-place rows use it.
#pragma once

#include <QVariant>

#include "runtime_export.h"

namespace rt {

struct FieldDecl;

// The field's value in `record`: a date or time picture ("@d", "@t") gives the day number or
// time as qint64, a text field QString, any other number an rt::Decimal.
ORVA_RUNTIME_EXPORT QVariant fieldValue(const FieldDecl &field, const unsigned char *record);
// Puts `value` into the field (texts cut to the field's width, numbers rounded half away from
// zero to its places). False, with the record unchanged, when a number does not fit.
ORVA_RUNTIME_EXPORT bool setFieldValue(const FieldDecl &field, unsigned char *record, const QVariant &value);

} // namespace rt
