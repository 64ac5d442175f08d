// Field values for windows (see fieldvalue.h); the stored forms come from the record codec.
#include "runtime/records/fieldvalue.h"

#include <cstring>

#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/fieldcodec.h"
#include "runtime/records/filedecl.h"

namespace rt {

namespace {

// Turns a field of a packed record into a QVariant for display and back again, and merges two
// versions of a record. Reading goes through the record codec's encodeField, and the field's type
// and picture then choose the variant's type. Writing builds a stored value first and hands it to
// decodeField as the last step, so a refused value never reaches the buffer. The merge works on
// raw field bytes and converts nothing.
bool timeOrDatePicture(const QString &picture)
{
    if (picture.size() < 2 || picture.at(0) != u'@')
        return false;
    const char16_t c = picture.at(1).unicode();
    return c == u'd' || c == u'D' || c == u't' || c == u'T';
}

Decimal toDecimal(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    // Nine places drop the noise of binary fractions: 0.30000000000000004 becomes 0.3.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return Decimal::fromDouble(v.toDouble(), 9);
    // Text that is not a number counts as a default Decimal, not as a failure.
    if (v.typeId() == QMetaType::QString)
        return Decimal::fromString(v.toString().trimmed()).value_or(Decimal());
    return Decimal::fromInt(v.toLongLong());
}

} // namespace

QVariant fieldValue(const FieldDecl &field, const unsigned char *record)
{
    if (field.type == FieldType::String) {
        // The stored text without its trailing blanks, straight from the buffer's bytes.
        bool ascii = false;
        const QByteArrayView bytes = records::fieldBytes(field, record, &ascii);
        return ascii ? QString::fromLatin1(bytes) : fromWindows1252(bytes);
    }
    // No flag is passed, so a packed decimal with invalid digits is shown as 0.
    const records::Value v = records::encodeField(field, record);
    switch (field.type) {
    case FieldType::String:
        return QString::fromUtf8(v.bytes);
    case FieldType::Decimal:
        return QVariant::fromValue(Decimal::fromScaled(v.i, field.places));
    case FieldType::Real:
    case FieldType::SReal:
        return QVariant::fromValue(Decimal::fromDouble(v.r, 9));
    case FieldType::Date:
        return QVariant(qint64(v.i));
    default:
        // Only the picture tells a time or date kept in an integer field from a plain number: with
        // "@t4" a Long gives a qint64, with "@n8" a Decimal.
        if (timeOrDatePicture(field.picture))
            return QVariant(qint64(v.i));
        return QVariant::fromValue(Decimal::fromInt(v.i));
    }
}

bool setFieldValue(const FieldDecl &field, unsigned char *record, const QVariant &value)
{
    records::Value v;
    switch (field.type) {
    case FieldType::String:
        v.kind = records::Value::Kind::Text;
        v.bytes = value.toString().toUtf8();
        break;
    case FieldType::Decimal: {
        const Decimal d = toDecimal(value);
        // The fit is tested before scaling, so a number too large for the field's digits is
        // refused instead of being cut.
        if (!Decimal::fitsField(d, field.size, field.places))
            return false;
        v.i = d.scaledTo(field.places);
        break;
    }
    case FieldType::Real:
    case FieldType::SReal:
        v.kind = records::Value::Kind::Real;
        v.r = toDecimal(value).toDouble();
        break;
    // Integers and dates: a Decimal is rounded to a whole number, and text that is no whole number
    // makes toLongLong() fail, so the field stays as it was.
    default: {
        bool ok = true;
        if (value.metaType() == QMetaType::fromType<Decimal>())
            v.i = value.value<Decimal>().scaledTo(0, &ok);
        else
            v.i = value.toLongLong(&ok);
        if (!ok)
            return false;
        break;
    }
    }
    records::decodeField(field, v, record);
    return true;
}

void keepOthersChanges(const FileDecl &decl, const QByteArray &shown, const QByteArray &stored, unsigned char *record)
{
    Q_ASSERT(shown.size() == decl.recordSize && stored.size() == decl.recordSize);
    for (const FieldDecl &fd : decl.fields) {
        const auto at = size_t(fd.offset);
        // Say A was shown as 1 and B as 2, the user set B to 3 and someone else stored A as 5: the
        // record ends with A 5 and B 3. Where both changed the same field, the user's value stays.
        if (std::memcmp(record + at, shown.constData() + at, size_t(fd.size)) == 0)
            std::memcpy(record + at, stored.constData() + at, size_t(fd.size));
    }
}

} // namespace rt
