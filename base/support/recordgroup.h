// A record group as the support tools see it: a buffer with a layout that can be read at run
// time (each field's label, type, size, number of elements, groups, and which fields share
// storage) and whose elements read and write as text. A record file's buffer has the layout of its
// declaration; callers with other records (a mass update's columns) describe their own.
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "runtime/records/filedecl.h"
#include "zrv01_export.h"

struct ORVA_ZRV01_EXPORT RecordLayoutField
{
    QString label;                           // "LAND:LANDNUMBER"; an external name may follow "|"
    rt::FieldType type = rt::FieldType::String;
    int offset = 0;                          // bytes from the start of the record
    int size = 0;                            // bytes of one element
    int places = 0;                          // DECIMAL
    int elements = 1;                        // array elements over all dimensions
    bool group = false;                      // its bytes are those of the fields declared after it
};

class ORVA_ZRV01_EXPORT RecordGroup
{
public:
    RecordGroup(unsigned char *buffer, int size, std::vector<RecordLayoutField> fields);
    // The buffer of a record file with the layout of its declaration.
    static RecordGroup ofFile(const rt::FileDecl &decl, unsigned char *buffer);

    unsigned char *data() const { return m_buffer; }
    int size() const { return m_size; }
    // Fields are numbered from 1; a number past the last has no field.
    int fieldCount() const { return int(m_fields.size()); }
    const RecordLayoutField &field(int n) const { return m_fields[size_t(n - 1)]; }
    // Whether field n lies in the storage of field n-1 (declared over it, or the first member of
    // the group n-1).
    bool sharesStorageWithPrevious(int n) const;

    // Element e (from 1) of field n as text: numbers in plain decimal notation, strings without
    // trailing blanks, dates as their day numbers.
    QString text(int n, int element) const;
    // Writes text that checkValue() accepted into element e of field n.
    void setText(int n, int element, const QString &text);
    // The text in the form the field stores, or nullopt with a sentence in `refusal` when the
    // field cannot hold it (not a number, too many digits, out of the type's range, too long).
    std::optional<QString> checkValue(int n, const QString &text, QString *refusal = nullptr) const;

private:
    rt::FieldDecl element(int n, int e) const;

    unsigned char *m_buffer;
    int m_size;
    std::vector<RecordLayoutField> m_fields;
};
