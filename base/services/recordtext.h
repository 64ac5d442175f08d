// A record buffer's fields as text, through the file's field descriptors: how the queue utility
// moves records between record files and queues whose values are text. Numbers as digits
// (DECIMAL with its places), STRING without trailing blanks, DATE as its day number.
#pragma once

#include <QString>

#include "zrv01_export.h"

namespace rt {
struct FieldDecl;
}

namespace zrv01 {

class ORVA_ZRV01_EXPORT RecordText
{
public:
    // The text of `field` in `record`.
    static QString fieldText(const rt::FieldDecl &field, const unsigned char *record);
    // Puts `text` into `field` of `record`: a STRING is cut to its width and padded; a number
    // that does not parse, or does not fit the field, becomes 0.
    static void setFieldText(const rt::FieldDecl &field, const QString &text, unsigned char *record);
};

} // namespace zrv01
