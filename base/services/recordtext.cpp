// Field text conversion for the queue utility's record-file copies.
#include "base/services/recordtext.h"

#include <cstring>

#include <QtEndian>

#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filedecl.h"

namespace zrv01 {

namespace {

// Converts one field of a raw record buffer to text and back, choosing the byte layout from the
// field descriptor's type. Both directions find the field at the record plus its offset, and
// integers pass through the little-endian helpers load and store. Reading and writing must agree
// on each layout, so a change to one switch needs the same change in the other. The caller
// supplies a buffer that covers the whole field.
template<typename T>
T load(const unsigned char *p)
{
    return qFromLittleEndian<T>(p);
}

template<typename T>
void store(unsigned char *p, T value)
{
    qToLittleEndian<T>(value, p);
}

} // namespace

// A type without a case falls through the switch and gives a null string.
QString RecordText::fieldText(const rt::FieldDecl &field, const unsigned char *record)
{
    const unsigned char *p = record + field.offset;
    switch (field.type) {
    case rt::FieldType::Byte: return QString::number(*p);
    case rt::FieldType::Short: return QString::number(load<qint16>(p));
    case rt::FieldType::UShort: return QString::number(load<quint16>(p));
    case rt::FieldType::Long: return QString::number(load<qint32>(p));
    case rt::FieldType::ULong: return QString::number(load<quint32>(p));
    // Copied with memcpy because a field may start at an unaligned offset. Seven digits hide the
    // noise of widening to double: a stored 0.1 prints as 0.1, not 0.100000001490116.
    case rt::FieldType::SReal: {
        float f;
        std::memcpy(&f, p, sizeof f);
        return QString::number(double(f), 'g', 7);
    }
    case rt::FieldType::Real: {
        double d;
        std::memcpy(&d, p, sizeof d);
        return QString::number(d, 'g', 15);
    }
    case rt::FieldType::Decimal:
        return rt::Decimal::fromPackedBcd(p, field.size, field.places).toString();
    case rt::FieldType::String:
        return rt::clipString(rt::fromWindows1252(QByteArrayView(reinterpret_cast<const char *>(p), field.size)));
    // Four bytes: day, month, then a little-endian year. Bytes 15, 3, 0xE8, 0x07 are 15 March
    // 2024. A zero in any part means no date and reads as "0".
    case rt::FieldType::Date: {
        const int day = p[0], month = p[1], year = load<quint16>(p + 2);
        if (year == 0 || month == 0 || day == 0)
            return QStringLiteral("0");
        return QString::number(rt::dayNumber(year, month, day));
    }
    }
    return QString();
}

void RecordText::setFieldText(const rt::FieldDecl &field, const QString &text, unsigned char *record)
{
    unsigned char *p = record + field.offset;
    // Only the number and date cases parse the trimmed copy; STRING uses the original text, so its
    // leading blanks survive.
    const QString t = text.trimmed();
    bool ok = false;
    switch (field.type) {
    case rt::FieldType::Byte: {
        // Parsed wider than the field, hence the range check: "300" parses but is stored as 0, not
        // cut to 44.
        const uint v = t.toUInt(&ok);
        *p = ok && v <= 0xFF ? quint8(v) : 0;
        return;
    }
    case rt::FieldType::Short: {
        // toShort itself reports failure outside the range, so "40000" stores 0 instead of
        // wrapping to a negative number.
        const short v = t.toShort(&ok);
        store<qint16>(p, ok ? v : 0);
        return;
    }
    case rt::FieldType::UShort: {
        const ushort v = t.toUShort(&ok);
        store<quint16>(p, ok ? v : 0);
        return;
    }
    case rt::FieldType::Long: {
        const int v = t.toInt(&ok);
        store<qint32>(p, ok ? v : 0);
        return;
    }
    case rt::FieldType::ULong: {
        const uint v = t.toUInt(&ok);
        store<quint32>(p, ok ? v : 0);
        return;
    }
    case rt::FieldType::SReal: {
        const float f = t.toFloat(&ok);
        const float value = ok ? f : 0.0f;
        std::memcpy(p, &value, sizeof value);
        return;
    }
    case rt::FieldType::Real: {
        const double d = t.toDouble(&ok);
        const double value = ok ? d : 0.0;
        std::memcpy(p, &value, sizeof value);
        return;
    }
    case rt::FieldType::Decimal: {
        const std::optional<rt::Decimal> d = rt::Decimal::fromString(t);
        if (!d || !d->toPackedBcd(p, field.size, field.places))
            (void)rt::Decimal::fromInt(0).toPackedBcd(p, field.size, field.places);
        return;
    }
    case rt::FieldType::String: {
        // The cut comes after the conversion, so it counts bytes of the field. The blanks go in
        // first: "AB" in a field of 4 becomes "AB" and two blanks.
        const QByteArray bytes = rt::toWindows1252(text).left(field.size);
        std::memset(p, ' ', size_t(field.size));
        std::memcpy(p, bytes.constData(), size_t(bytes.size()));
        return;
    }
    case rt::FieldType::Date: {
        const int dayNumber = t.toInt(&ok);
        // Cleared before the check, so text that is no valid day number leaves the empty date,
        // which fieldText reads back as "0".
        std::memset(p, 0, 4);
        if (ok && dayNumber > 0 && rt::isValidDayNumber(dayNumber)) {
            const rt::Ymd ymd = rt::fromDayNumber(dayNumber);
            p[0] = quint8(ymd.day);
            p[1] = quint8(ymd.month);
            store<quint16>(p + 2, quint16(ymd.year));
        }
        return;
    }
    }
}

} // namespace zrv01
