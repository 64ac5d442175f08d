// Declarations of record files: label, field prefix, disk name, the packed record's fields, keys,
// memo and alias. The dictionary declares each file once with FileDeclBuilder; the driver
// (RecordFile) creates the file's table and indexes from it and binds record buffers through its
// field descriptors. A declaration is immutable once built and is shared by every thread.
//
// Declaring a file:
//
//   const rt::FileDecl &mrLand()
//   {
//       static const rt::FileDecl decl = rt::FileDeclBuilder("MrLand", "Land", "Land file")
//           .diskName("MRLAND")
//           .field("Land:LandNumber", rt::FieldType::ULong, "@n13", "The lands unique #")
//           .string("Land:LandCode", 4, "@s4", "The land code")
//           .decimal("Land:Units", 7, 3, "@n13.3", "How big")
//           ...
//           .key("Land:LandNumberKey", {"Land:LandNumber"},
//                rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
//           .key("Land:FarmNumberKey", {"Land:FarmNumber", "-Land:Description"})
//           .build(sizeof(MrLandRecord));
//       return decl;
//   }
//
// Fields follow each other without gaps in declaration order, so the builder derives each offset;
// build() checks the total against the record size and asserts on a mismatch. Keys are
// case-insensitive unless they carry KeyCaseSensitive and allow duplicates unless KeyUnique; a
// component name with a leading "-" sorts descending.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include <QString>

#include "runtime_export.h"

namespace rt {

enum class FieldType : quint8 {
    Byte,    // 1 byte, unsigned
    Short,   // 2 bytes, signed, little-endian
    UShort,  // 2 bytes, unsigned, little-endian
    Long,    // 4 bytes, signed, little-endian (also day-number dates)
    ULong,   // 4 bytes, unsigned, little-endian
    SReal,   // 4-byte IEEE float
    Real,    // 8-byte IEEE double
    Decimal, // packed BCD of `size` bytes, `places` after the point; stored scaled by 10^places
    String,  // `size` Windows-1252 bytes, blank-padded; stored as UTF-8 without trailing blanks
    Date,    // 4 bytes: day, month, 16-bit year; stored as a day number
};

enum class FileKind : quint8 {
    Keyed,    // a table in the directory's database
    TextLine, // a plain text file, one line per record, one STRING field
};

struct FieldDecl
{
    QString name;        // "Land:LandNumber"
    QString column;      // the name after the prefix: "LandNumber" (also the table's column)
    FieldType type = FieldType::Long;
    int offset = 0;      // bytes from the start of the record
    int size = 0;        // bytes in the record
    int places = 0;      // DECIMAL: digits after the point
    QString picture;     // display picture, "@n13"
    QString description; // one line for the dictionary
};

struct KeyComponent
{
    int field = 0;           // index into FileDecl::fields
    bool descending = false;
};

enum KeyFlag : unsigned {
    KeyUnique = 0x1,        // refuses a second record with equal components
    KeyPrimary = 0x2,       // the file's identifying key (also unique)
    KeyCaseSensitive = 0x4, // string components compare exactly (default: without letter case)
    KeyAutoNumber = 0x8,    // the last component is numbered on insert by the file manager
};

struct KeyDecl
{
    QString name;        // dictionary name, "Land:LandNumberKey"
    QString description; // what messages name it by: the dictionary name unless given
    std::vector<KeyComponent> components;
    bool unique = false;
    bool primary = false;
    bool caseSensitive = false;
    bool autoNumber = false;
};

struct MemoDecl
{
    QString name;        // "Season:ManagementNotes"; empty: the file has no memo
    int size = 0;        // most bytes kept
    bool binary = false; // raw bytes (stored as BLOB) rather than text
};

struct ORVA_RUNTIME_EXPORT FileDecl
{
    QString label;       // "MrLand": the file's name in messages
    QString prefix;      // "Land"
    QString description; // "Land file"
    QString diskName;    // "MRLAND", "C:/dir/QzS90", "/prog/ZRVlan.vrx\!pro100"
    // When set, the disk name in force at each open is this function's answer (the name globals
    // of the shared files); diskName is then only the default.
    std::function<QString()> diskNameSource;
    FileKind kind = FileKind::Keyed;
    int recordSize = 0;
    std::vector<FieldDecl> fields;
    std::vector<KeyDecl> keys;
    MemoDecl memo;
    // Private to the procedure thread that opens it (the work file): its rows live in that
    // thread's connection only and vanish with it; other threads never see or block them.
    bool threadPrivate = false;
    // The file this one is an alias of (same table, fields and keys; a buffer of its own).
    const FileDecl *aliasOf = nullptr;

    // Index of the field or key named `name` (case-insensitive, with or without the prefix), or -1.
    int fieldIndex(const QString &name) const;
    int keyIndex(const QString &name) const;
};

class ORVA_RUNTIME_EXPORT FileDeclBuilder
{
public:
    FileDeclBuilder(const QString &label, const QString &prefix, const QString &description);
    ~FileDeclBuilder();
    FileDeclBuilder(const FileDeclBuilder &) = delete;
    FileDeclBuilder &operator=(const FileDeclBuilder &) = delete;

    FileDeclBuilder &diskName(const QString &name);
    FileDeclBuilder &diskNameFrom(std::function<QString()> source);
    FileDeclBuilder &textLine();      // a text-line file: declare its one STRING field
    FileDeclBuilder &threadPrivate(); // see FileDecl::threadPrivate

    // A fixed-size field (BYTE, SHORT, USHORT, LONG, ULONG, SREAL, REAL, DATE).
    FileDeclBuilder &field(const QString &name, FieldType type, const QString &picture = QString(),
                           const QString &description = QString());
    FileDeclBuilder &string(const QString &name, int size, const QString &picture = QString(),
                            const QString &description = QString());
    FileDeclBuilder &decimal(const QString &name, int size, int places,
                             const QString &picture = QString(),
                             const QString &description = QString());
    FileDeclBuilder &memo(const QString &name, int size, bool binary = false);

    // Components by field name; a leading "-" marks a descending component. `description`
    // replaces the dictionary name in messages ("Delivery Note").
    FileDeclBuilder &key(const QString &name, std::initializer_list<const char *> components,
                         unsigned flags = 0, const QString &description = QString());

    // The declaration; asserts that the fields fill exactly `recordSize` bytes.
    FileDecl build(int recordSize);
    // An alias over `original`: same disk name, fields, keys and memo under another label and
    // prefix (field and key names take the alias's prefix).
    static FileDecl alias(const FileDecl &original, const QString &label, const QString &prefix,
                          const QString &description);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Size in bytes of a field of a fixed-size type; 0 for DECIMAL and STRING.
ORVA_RUNTIME_EXPORT int fixedFieldSize(FieldType type);

// Whether two records of `decl` (each decl.recordSize bytes) are one record by what identifies
// it, as stored (byte for byte):
//  - the same auto-number, where the file numbers its records, and
//  - the same values in at least one other unique key: each tells one record from all others,
//    so a record whose code another station changed is still the record; or, where the file
//    has no other unique key, the same values in every other key (an auto-number is given again
//    once the highest record is deleted, so it proves nothing alone).
// `asWritten`: `b` is a record as this station wrote it before its form's OK (reserved, or
// written for its children), which no other station re-keys while it is being entered; then the
// values of every key that is not unique must be the same too, which tells apart a record another
// station added in its place even where its unique values are made from the number given again
// (an internal delivery's number). A row position proves nothing at all. Any two records of a
// file without keys are one.
ORVA_RUNTIME_EXPORT bool sameRecord(const FileDecl &decl, const unsigned char *a, const unsigned char *b,
                                    bool asWritten = false);

} // namespace rt
