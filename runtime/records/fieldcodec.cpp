// Field conversion between packed buffers and stored values (see fieldcodec.h). Text that is
// plain ASCII passes through untouched, which is nearly all key text, so the Windows-1252
// conversion only runs for the few values that need it.
#include "runtime/records/fieldcodec.h"

#include <cstring>

#include <QString>
#include <QtEndian>

#include <sqlite3.h>

#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"

namespace rt::records {

namespace {

// Moves one field at a time between a packed record buffer and SQLite. On the way out encodeField
// turns the field's bytes into a Value and bindValue hands it to a statement; on the way back
// columnValue fills a Value and decodeField writes it into the buffer. bindField and decodeColumn
// are shorter routes for the common cases and fall back on that pair for the rest. Nothing is kept
// between calls: record, declaration and statement come from the caller, and the field's offset
// and size are taken as they are, so the buffer must be as long as the declaration says.
bool isAscii(const char *data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return false;
    }
    return true;
}

QByteArray windows1252ToUtf8(const char *data, qsizetype size)
{
    // ASCII bytes are the same in both encodings, so the copy is already the result. Other bytes
    // grow: 0xE9 becomes the two bytes C3 A9.
    if (isAscii(data, size))
        return QByteArray(data, size);
    return fromWindows1252(QByteArrayView(data, size)).toUtf8();
}

// The result can be shorter than the input, so callers cut to the field's width after this call,
// not before it.
QByteArray utf8ToWindows1252(const char *data, qsizetype size)
{
    if (isAscii(data, size))
        return QByteArray(data, size);
    return toWindows1252(QString::fromUtf8(data, size));
}

// The packed form of a scaled integer written digit by digit, as Decimal::toPackedBcd writes it
// (sign nibble first, 0xD for a negative value); false, with nothing written, when the field's
// width or places are not a packed decimal's or the value has more digits than the field.
bool scaledToPackedDirect(qint64 scaled, int size, int places, unsigned char *out)
{
    // Two digits to a byte, less the first high nibble, which holds the sign: 4 bytes give 7
    // digits.
    const int digits = 2 * size - 1;
    if (size < 1 || size > 16 || places < 0 || places > qMin(digits, int(Decimal::MaxPlaces)))
        return false;
    // Negating as unsigned keeps the lowest qint64 defined, as its magnitude of 2^63 has no signed
    // counterpart.
    quint64 magnitude = scaled < 0 ? quint64(0) - quint64(scaled) : quint64(scaled);
    // Up to 18 digits the limit is a 64-bit integer; any 64-bit magnitude has fewer than 19.
    if (digits < 19) {
        quint64 limit = 1;
        for (int i = 0; i < digits; ++i)
            limit *= 10;
        // With 2 bytes the limit is 1000: 999 goes on, 1000 is refused before a byte of the field
        // has changed.
        if (magnitude >= limit)
            return false;
    }
    // Fills from the last byte forward, low digit first. For -1234 in 3 bytes: 4 and 3 make 0x34,
    // 2 and 1 make 0x12, and the first byte has digit 0 with the sign, 0xD0, so the field reads D0
    // 12 34.
    for (int i = size - 1; i >= 0; --i) {
        unsigned char byte = static_cast<unsigned char>(magnitude % 10);
        magnitude /= 10;
        if (i > 0) {
            byte |= static_cast<unsigned char>((magnitude % 10) << 4);
            magnitude /= 10;
        } else if (scaled < 0) {
            byte |= 0xD0;
        }
        out[i] = byte;
    }
    return true;
}

// Bytes that form no valid Decimal give false and a scaled value of 0, so a caller that ignores
// the result still reads a number.
bool packedToScaled(const unsigned char *bytes, int size, int places, qint64 *scaled)
{
    const Decimal value = Decimal::fromPackedBcd(bytes, size, places);
    bool ok = value.isValid();
    *scaled = ok ? value.scaledTo(places, &ok) : 0;
    return ok;
}

// Tries the digit loop first and goes through Decimal only for what that refuses. A refused
// attempt has written nothing, so the second way starts from an untouched field.
void scaledToPacked(qint64 scaled, int size, int places, unsigned char *out)
{
    if (scaledToPackedDirect(scaled, size, places, out))
        return;
    // A stored value always fits its field; should one not, the field reads as 0 rather than as
    // a cut number.
    if (!Decimal::fromScaled(scaled, places).toPackedBcd(out, size, places))
        (void)Decimal::fromInt(0).toPackedBcd(out, size, places);
}

// The signed types extend their sign into 64 bits: the bytes FF FF read as -1 for a Short and as
// 65535 for a UShort.
qint64 readInteger(FieldType type, const unsigned char *p)
{
    switch (type) {
    case FieldType::Byte: return p[0];
    case FieldType::Short: return qFromLittleEndian<qint16>(p);
    case FieldType::UShort: return qFromLittleEndian<quint16>(p);
    case FieldType::Long: return qFromLittleEndian<qint32>(p);
    case FieldType::ULong: return qFromLittleEndian<quint32>(p);
    default: return 0;
    }
}

// Narrowing keeps the low bits without a range check: 70000 written to a UShort is stored as 4464.
// Types that are not integers write nothing.
void writeInteger(FieldType type, qint64 v, unsigned char *p)
{
    switch (type) {
    case FieldType::Byte: p[0] = static_cast<unsigned char>(v); break;
    case FieldType::Short: qToLittleEndian<qint16>(qint16(v), p); break;
    case FieldType::UShort: qToLittleEndian<quint16>(quint16(v), p); break;
    case FieldType::Long: qToLittleEndian<qint32>(qint32(v), p); break;
    case FieldType::ULong: qToLittleEndian<quint32>(quint32(v), p); break;
    default: break;
    }
}

void putText(const FieldDecl &field, const char *utf8, qsizetype size, unsigned char *record)
{
    unsigned char *out = record + field.offset;
    if (isAscii(utf8, size)) {
        // Nearly every stored text: its bytes are the field's, with no copy in between.
        const qsizetype n = qMin<qsizetype>(size, field.size);
        std::memcpy(out, utf8, size_t(n));
        // The blanks also wipe what a longer earlier text left behind: "AB" in a field of 5 is
        // followed by three blanks.
        std::memset(out + n, ' ', size_t(field.size - n));
        return;
    }
    const QByteArray bytes = utf8ToWindows1252(utf8, size);
    // The cut is made on Windows-1252 bytes, one to a character; cutting the UTF-8 form could
    // split a character in two.
    const qsizetype n = qMin<qsizetype>(bytes.size(), field.size);
    std::memcpy(out, bytes.constData(), size_t(n));
    std::memset(out + n, ' ', size_t(field.size - n));
}

} // namespace

// The view points into the record itself, so it holds only as long as the record lives and keeps
// its bytes.
QByteArrayView fieldBytes(const FieldDecl &field, const unsigned char *record, bool *ascii)
{
    const char *p = reinterpret_cast<const char *>(record + field.offset);
    qsizetype n = field.size;
    // Zero bytes count as blanks here, so a string field filled with zeros reads as empty text,
    // like a blank one.
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0))
        --n;
    if (ascii)
        *ascii = isAscii(p, n);
    return QByteArrayView(p, n);
}

// Compares only the member that the kind uses. The kinds must match too: Int 5 and Real 5.0 are
// different values.
bool Value::operator==(const Value &other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::Int: return i == other.i;
    case Kind::Real: return r == other.r;
    default: return bytes == other.bytes;
    }
}

// The defaults match a cleared field, and decimals and dates fall under INTEGER because they are
// stored as a scaled number and a day number.
const char *columnType(FieldType type)
{
    switch (type) {
    case FieldType::SReal:
    case FieldType::Real: return "REAL NOT NULL DEFAULT 0";
    case FieldType::String: return "TEXT NOT NULL DEFAULT ''";
    default: return "INTEGER NOT NULL DEFAULT 0";
    }
}

// An Int of 12345 stored with 2 places is 123.45, which becomes 123.5 when 1 place is asked for.
std::optional<Decimal> storedDecimal(const Value &value, int storedPlaces, int places)
{
    switch (value.kind) {
    case Value::Kind::Int: return Decimal::fromScaled(value.i, storedPlaces).roundedTo(places);
    case Value::Kind::Real: return Decimal::fromDouble(value.r, places);
    default: return std::nullopt;
    }
}

Value encodeField(const FieldDecl &field, const unsigned char *record, bool *ok)
{
    const unsigned char *p = record + field.offset;
    // A new Value is Int 0, so the integer, decimal and date cases need to set only its number.
    Value v;
    switch (field.type) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::UShort:
    case FieldType::Long:
    case FieldType::ULong:
        v.i = readInteger(field.type, p);
        break;
    case FieldType::SReal: {
        float f;
        // Fields are packed without padding, so this address may not be aligned for a float;
        // copying the bytes avoids reading through a misaligned pointer.
        std::memcpy(&f, p, 4);
        v.kind = Value::Kind::Real;
        v.r = f;
        break;
    }
    case FieldType::Real:
        v.kind = Value::Kind::Real;
        std::memcpy(&v.r, p, 8);
        break;
    case FieldType::Decimal: {
        const bool good = packedToScaled(p, field.size, field.places, &v.i);
        // The flag is only ever turned false, never set to true, so a caller can start it at true
        // and pass it through a whole record's fields to learn whether one failed.
        if (ok && !good)
            *ok = false;
        break;
    }
    case FieldType::Date:
        v.i = dayNumberFromDateField(p);
        break;
    case FieldType::String: {
        const QByteArrayView bytes = fieldBytes(field, record);
        v.kind = Value::Kind::Text;
        v.bytes = windows1252ToUtf8(bytes.data(), bytes.size());
        break;
    }
    }
    return v;
}

// Writes only inside the field's own bytes. The field's type decides the layout and the value's
// kind decides the conversion, through the two helpers below.
void decodeField(const FieldDecl &field, const Value &value, unsigned char *record)
{
    unsigned char *p = record + field.offset;
    const auto asInt = [&]() -> qint64 {
        switch (value.kind) {
        case Value::Kind::Int: return value.i;
        // The fraction is dropped, not rounded: 2.9 becomes 2.
        case Value::Kind::Real: return qint64(value.r);
        // Text that is no whole number becomes 0, as toLongLong() returns 0 when it fails.
        default: return value.bytes.trimmed().toLongLong();
        }
    };
    const auto asReal = [&]() -> double {
        switch (value.kind) {
        case Value::Kind::Int: return double(value.i);
        case Value::Kind::Real: return value.r;
        default: return value.bytes.trimmed().toDouble();
        }
    };
    switch (field.type) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::UShort:
    case FieldType::Long:
    case FieldType::ULong:
        writeInteger(field.type, asInt(), p);
        break;
    case FieldType::SReal: {
        const float f = float(asReal());
        std::memcpy(p, &f, 4);
        break;
    }
    case FieldType::Real: {
        const double d = asReal();
        std::memcpy(p, &d, 8);
        break;
    }
    case FieldType::Decimal:
        // An Int is taken as already scaled by the field's places: 1234 in a field with 2 places
        // means 12.34.
        scaledToPacked(asInt(), field.size, field.places, p);
        break;
    case FieldType::Date:
        dateFieldFromDayNumber(int(asInt()), p);
        break;
    case FieldType::String:
        // Numbers go into a text field as decimal digits from the left: -5 in a field of 4 is "-5"
        // and two blanks.
        if (value.kind == Value::Kind::Int) {
            const QByteArray text = QByteArray::number(value.i);
            putText(field, text.constData(), text.size(), record);
        } else if (value.kind == Value::Kind::Real) {
            const QByteArray text = QByteArray::number(value.r);
            putText(field, text.constData(), text.size(), record);
        } else {
            putText(field, value.bytes.constData(), value.bytes.size(), record);
        }
        break;
    }
}

// Zero bytes are also a valid packed decimal 0, because a sign nibble of 0 is what a value that is
// not negative gets.
void clearField(const FieldDecl &field, unsigned char *record)
{
    std::memset(record + field.offset, field.type == FieldType::String ? ' ' : 0,
                size_t(field.size));
}

void bindValue(sqlite3_stmt *stmt, int index, const Value &value)
{
    switch (value.kind) {
    case Value::Kind::Int: sqlite3_bind_int64(stmt, index, value.i); break;
    case Value::Kind::Real: sqlite3_bind_double(stmt, index, value.r); break;
    case Value::Kind::Text:
        // SQLite must take its own copy: bindField passes a temporary Value whose bytes are gone
        // before the statement steps.
        sqlite3_bind_text(stmt, index, value.bytes.constData(), int(value.bytes.size()),
                          SQLITE_TRANSIENT);
        break;
    case Value::Kind::Blob:
        sqlite3_bind_blob(stmt, index, value.bytes.constData(), int(value.bytes.size()),
                          SQLITE_TRANSIENT);
        break;
    }
}

void bindField(sqlite3_stmt *stmt, int index, const FieldDecl &field, const unsigned char *record, bool *ok)
{
    if (field.type == FieldType::String) {
        bool ascii = false;
        const QByteArrayView bytes = fieldBytes(field, record, &ascii);
        // A blank field still gives a pointer into the record, with length 0, so it binds as empty
        // text. A null pointer would bind NULL, which a NOT NULL column refuses.
        if (ascii) {
            // ASCII is stored as it is, read from the record while the statement steps.
            sqlite3_bind_text(stmt, index, bytes.data(), int(bytes.size()), SQLITE_STATIC);
            return;
        }
    }
    // What comes this way is copied when bound, so only the ASCII route above depends on the
    // record staying unchanged.
    bindValue(stmt, index, encodeField(field, record, ok));
}

Value columnValue(sqlite3_stmt *stmt, int column)
{
    Value v;
    columnValue(stmt, column, &v);
    return v;
}

// Each case sets all the members, so a Value used again for the next row keeps no number or text
// from the last one.
void columnValue(sqlite3_stmt *stmt, int column, Value *value)
{
    Value &v = *value;
    const auto takeBytes = [&](const void *data, int size) {
        // A detached array keeps its room: no allocation for a value no longer than the last.
        if (size <= 0) {
            // As QByteArray(data, 0): empty text stays text ("", not null), as it was read.
            v.bytes = QByteArray(static_cast<const char *>(data), 0);
            return;
        }
        v.bytes.resize(size);
        std::memcpy(v.bytes.data(), data, size_t(size));
    };
    // The type is asked before a value is fetched, since a fetch that converts the column leaves
    // its reported type undefined.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        v.kind = Value::Kind::Int;
        v.i = sqlite3_column_int64(stmt, column);
        v.r = 0;
        v.bytes.clear();
        break;
    case SQLITE_FLOAT:
        v.kind = Value::Kind::Real;
        v.i = 0;
        v.r = sqlite3_column_double(stmt, column);
        v.bytes.clear();
        break;
    case SQLITE_BLOB: {
        v.kind = Value::Kind::Blob;
        v.i = 0;
        v.r = 0;
        const void *data = sqlite3_column_blob(stmt, column);
        takeBytes(data, sqlite3_column_bytes(stmt, column));
        break;
    }
    case SQLITE_NULL:
        // NULL has no kind of its own: it arrives as Int 0 without bytes.
        v = Value();
        break;
    default: {
        v.kind = Value::Kind::Text;
        v.i = 0;
        v.r = 0;
        // The text is fetched before its length, because sqlite3_column_text() may convert the
        // value and the length must be that of the converted form.
        const unsigned char *text = sqlite3_column_text(stmt, column);
        takeBytes(text, sqlite3_column_bytes(stmt, column));
        break;
    }
    }
}

void copyValue(const Value &from, Value *to)
{
    to->kind = from.kind;
    to->i = from.i;
    to->r = from.r;
    if (from.bytes.isEmpty()) {
        to->bytes = from.bytes;   // empty (or null) as it is: nothing to share
        return;
    }
    // Plain assignment would share one buffer between the two, and the next write to either would
    // have to allocate its own.
    to->bytes.resize(from.bytes.size());
    std::memcpy(to->bytes.data(), from.bytes.constData(), size_t(from.bytes.size()));
}

void decodeColumn(const FieldDecl &field, sqlite3_stmt *stmt, int column, unsigned char *record)
{
    // One look-up of the column; its value converts as sqlite3_column_int64() and the others
    // would convert it. The connection is used by one thread only, so the value needs no lock.
    sqlite3_value *value = sqlite3_column_value(stmt, column);
    unsigned char *p = record + field.offset;
    switch (field.type) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::UShort:
    case FieldType::Long:
    case FieldType::ULong:
        writeInteger(field.type, sqlite3_value_int64(value), p);
        break;
    case FieldType::Real: {
        const double d = sqlite3_value_double(value);
        std::memcpy(p, &d, 8);
        break;
    }
    case FieldType::String: {
        const char *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        // A NULL column gives a null pointer and length 0, which turns into a field full of
        // blanks.
        putText(field, text ? text : "", sqlite3_value_bytes(value), record);
        break;
    }
    case FieldType::Decimal:
        // Only an INTEGER is sure to be in scaled form. Other types take the longer route, where
        // decodeField picks the conversion by kind. The test comes before any fetch that could
        // convert the value.
        if (sqlite3_value_type(value) != SQLITE_INTEGER) {
            decodeField(field, columnValue(stmt, column), record);
            break;
        }
        scaledToPacked(sqlite3_value_int64(value), field.size, field.places, p);
        break;
    case FieldType::Date:
        if (sqlite3_value_type(value) != SQLITE_INTEGER) {
            decodeField(field, columnValue(stmt, column), record);
            break;
        }
        dateFieldFromDayNumber(int(sqlite3_value_int64(value)), p);
        break;
    default:
        // SReal comes this way, and decodeField narrows the double to the field's four bytes.
        decodeField(field, columnValue(stmt, column), record);
        break;
    }
}

// A binary memo keeps its trailing blanks and zeros, which may be data; a text memo loses them.
Value encodeMemo(const MemoDecl &memo, const QByteArray &bytes)
{
    Value v;
    if (memo.binary) {
        v.kind = Value::Kind::Blob;
        v.bytes = bytes.left(memo.size);
    } else {
        // The cut comes before the trimming, so blanks laid bare by it go too: "abcd efg" with a
        // size of 5 is cut to "abcd " and stored as "abcd".
        qsizetype n = qMin<qsizetype>(bytes.size(), memo.size);
        while (n > 0 && (bytes[n - 1] == ' ' || bytes[n - 1] == 0))
            --n;
        v.kind = Value::Kind::Text;
        v.bytes = windows1252ToUtf8(bytes.constData(), n);
    }
    return v;
}

QByteArray decodeMemo(const MemoDecl &memo, sqlite3_stmt *stmt, int column)
{
    const char *data = static_cast<const char *>(sqlite3_column_blob(stmt, column));
    const int size = sqlite3_column_bytes(stmt, column);
    // SQLite returns a null pointer for NULL and for a blob of length zero; both become an empty
    // memo.
    if (!data)
        return QByteArray();
    if (memo.binary)
        return QByteArray(data, size).left(memo.size);
    // The size limit counts Windows-1252 bytes, so it is applied after the conversion.
    return utf8ToWindows1252(data, size).left(memo.size);
}

} // namespace rt::records
