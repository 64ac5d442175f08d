// An in-memory queue whose layout can be read at run time: a list of fields (label, kind, width,
// groups), a record buffer holding one value per field, and the entries added from it. Generic
// code (the queue utility's text, CSV and XML import and export) works on any queue through
// this layout; values go in and out as text.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "zrv01_export.h"

namespace rt {
struct FileDecl;
}

namespace zrv01 {

enum class QueueFieldKind : quint8 {
    Text,     // STRING(size): cut to `size` characters on assignment (size 0: no limit)
    Number,   // a number held as its text; anything else assigned becomes "0"
    Group,    // the `members` fields that follow it, seen together as one text
};

struct QueueField
{
    QString label;                            // as declared, prefix included ("Q:Name")
    QueueFieldKind kind = QueueFieldKind::Text;
    int size = 0;                             // characters of a Text field
    int members = 0;                          // Group: how many following fields it holds
};

class ORVA_ZRV01_EXPORT FieldQueue
{
public:
    explicit FieldQueue(QList<QueueField> fields);
    // A queue of lines: one Text field "Line" of `width` characters.
    static FieldQueue lineQueue(int width = 1024);
    // A queue whose record is a record file's layout: one field per field of the file, under
    // its label; STRING fields as Text of their width, every other field as a Number (DATE as
    // its day number).
    static FieldQueue fromRecordLayout(const rt::FileDecl &decl);

    int fieldCount() const { return int(m_fields.size()); }
    const QueueField &field(int i) const { return m_fields[i]; }
    // The label after its prefix and colon, in lower case ("Q:Name" gives "name").
    QString fieldName(int i) const;
    bool isGroup(int i) const { return m_fields[i].kind == QueueFieldKind::Group; }

    // The record buffer.
    void clearRecord();
    // A Text field's text as assigned (no padding); a Number's text; a Group's members' values,
    // each Text member padded to its width.
    QString value(int i) const;
    // Assigns to the buffer: a Text field is cut to its width, a Number takes the number or 0,
    // a Group spreads the text over its Text members by their widths.
    void setValue(int i, const QString &value);

    // The entries.
    qsizetype records() const { return m_entries.size(); }
    void add() { m_entries.append(m_record); }       // appends the buffer
    void get(qsizetype index);                       // entry `index` (from 0) into the buffer
    void free() { m_entries.clear(); }               // removes every entry
    void removeFirst(qsizetype count);               // as many as there are

private:
    QList<QueueField> m_fields;
    QStringList m_record;                 // one value per field; groups hold nothing
    QList<QStringList> m_entries;
};

} // namespace zrv01
