// A record field as a window shows and takes it: the bridge between packed record buffers and the
// values of entries and list cells (QString for text, rt::Decimal for numbers, qint64 for dates
// and times). The browse view, the browse, the update form and the edit-in-place rows use it.
#pragma once

#include <QByteArray>
#include <QVariant>

#include "runtime_export.h"

namespace rt {

struct FieldDecl;
struct FileDecl;

// The field's value in `record`: a date or time picture ("@d", "@t") gives the day number or
// time as qint64, a text field QString, any other number an rt::Decimal.
ORVA_RUNTIME_EXPORT QVariant fieldValue(const FieldDecl &field, const unsigned char *record);
// Puts `value` into the field (texts cut to the field's width, numbers rounded half away from
// zero to its places). False, with the record unchanged, when a number does not fit.
ORVA_RUNTIME_EXPORT bool setFieldValue(const FieldDecl &field, unsigned char *record, const QVariant &value);
// `record` holds what the user made of the record `shown` (both of `decl`'s size): every field the
// user left as shown takes its value from `stored`, the record as it stands now, so that writing
// `record` puts only the user's own changes over what others stored meanwhile.
ORVA_RUNTIME_EXPORT void keepOthersChanges(const FileDecl &decl, const QByteArray &shown, const QByteArray &stored,
                                           unsigned char *record);

} // namespace rt
