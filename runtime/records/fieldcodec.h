// Conversion between a packed record buffer's fields and the values stored in the database.
// Internal to runtime/records. The stored forms: integers as INTEGER, SREAL/REAL as REAL, DECIMAL
// as INTEGER scaled by 10^places, STRING as UTF-8 TEXT without trailing blanks, DATE as a day
// number; the memo as TEXT (UTF-8) or BLOB.
#pragma once

#include <optional>

#include <QByteArray>

#include "runtime/core/decimal.h"

#include "runtime/records/filedecl.h"

struct sqlite3_stmt;

namespace rt::records {

// One stored value, as bound to or read from a statement.
struct Value
{
    enum class Kind : quint8 { Int, Real, Text, Blob };
    Kind kind = Kind::Int;
    qint64 i = 0;     // Int
    double r = 0;     // Real
    QByteArray bytes; // Text (UTF-8) or Blob

    bool operator==(const Value &other) const;
};

// A STRING field's bytes in `record` without its trailing blanks (Windows-1252, as the buffer
// holds them); `ascii` (when given) tells whether every byte is ASCII, stored as it is.
QByteArrayView fieldBytes(const FieldDecl &field, const unsigned char *record, bool *ascii = nullptr);
// The stored value of `field` in `record`. `ok` (when given) turns false when the field holds
// something that has no stored form (a packed decimal with a bad digit).
Value encodeField(const FieldDecl &field, const unsigned char *record, bool *ok = nullptr);
// Puts a stored value into `field` of `record`, converting between kinds when the column holds
// another (a LONG linked to a ULONG, a number read as text).
void decodeField(const FieldDecl &field, const Value &value, unsigned char *record);
// Zero or blank, as a cleared record holds it.
void clearField(const FieldDecl &field, unsigned char *record);

void bindValue(sqlite3_stmt *stmt, int index, const Value &value);
// Binds the stored value of `field` in `record` to parameter `index`, as bindValue(encodeField())
// would; ASCII text is bound where it lies in the record, not copied: the record must stay as it
// is until the statement is reset (each caller binds, steps once and resets, as records::Statement
// does when it goes).
void bindField(sqlite3_stmt *stmt, int index, const FieldDecl &field, const unsigned char *record, bool *ok = nullptr);
Value columnValue(sqlite3_stmt *stmt, int column);
// The same into `value`, reusing the room its bytes already have.
void columnValue(sqlite3_stmt *stmt, int column, Value *value);
// A copy of `from` in `to` that shares no bytes with it, reusing the room `to` already has, so
// that either can be filled again without an allocation.
void copyValue(const Value &from, Value *to);
// Reads column `column` straight into `field`, without an intermediate Value.
void decodeColumn(const FieldDecl &field, sqlite3_stmt *stmt, int column, unsigned char *record);

// A stored number as a DECIMAL field of `places` places holds it (rounded half away from zero):
// an INTEGER scaled by 10^storedPlaces (a DECIMAL column's places; 0 for whole numbers), a REAL
// by its shortest decimal form. Texts and blobs: nullopt.
std::optional<Decimal> storedDecimal(const Value &value, int storedPlaces, int places);

// The memo's stored value and back: text memos hold Windows-1252 bytes in memory.
Value encodeMemo(const MemoDecl &memo, const QByteArray &bytes);
QByteArray decodeMemo(const MemoDecl &memo, sqlite3_stmt *stmt, int column);

// The SQL column type of a field.
const char *columnType(FieldType type);

} // namespace rt::records
