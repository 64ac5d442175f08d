// Resolves "PREFIX:FIELD" against every file of the dictionary; a handle is the file's number
// times FieldSlots plus the field's index.
#include "base/support/currentrecordfields.h"

#include "base/dictionary/dictionary.h"
#include "base/services/recordtext.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filedecl.h"

namespace zrv01 {

namespace {

// Callers look a name up once with field() and pass the integer it returns to value() and
// isText(), which split it by division and remainder. The record buffer is read at each value()
// call, so a handle outlives a change of record. Field 5 of file 2 gets 2 * 4096 + 5 = 8197.
constexpr int FieldSlots = 4096;

const rt::FieldDecl &fieldOf(int handle)
{
    return fileDecl(FileId(handle / FieldSlots)).fields[size_t(handle % FieldSlots)];
}

} // namespace

int CurrentRecordFields::field(const QString &name)
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return -1;
    const QString prefix = name.left(colon).trimmed();
    for (int f = 0; f < FileCount; ++f) {
        const rt::FileDecl &decl = fileDecl(FileId(f));
        if (!rt::equalsNoCase(decl.prefix, prefix))
            continue;
        // The whole name, prefix included, is looked up, and the first file with that prefix
        // settles the answer.
        const int index = decl.fieldIndex(name.trimmed());
        return index < 0 ? -1 : f * FieldSlots + index;
    }
    return -1;
}

QVariant CurrentRecordFields::value(int field) const
{
    const rt::FieldDecl &fd = fieldOf(field);
    const QString text = RecordText::fieldText(fd, recordBuffer(FileId(field / FieldSlots)));
    switch (fd.type) {
    case rt::FieldType::String: return text;
    case rt::FieldType::SReal:
    case rt::FieldType::Real: return text.toDouble();
    // A decimal without places becomes an integer, the others a double.
    case rt::FieldType::Decimal: return fd.places > 0 ? QVariant(text.toDouble()) : QVariant(text.toLongLong());
    default: return text.toLongLong();
    }
}

bool CurrentRecordFields::isText(int field) const
{
    return fieldOf(field).type == rt::FieldType::String;
}

} // namespace zrv01
