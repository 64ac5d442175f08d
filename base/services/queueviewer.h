// The queue viewer: any field queue in a window with one column per field, pictures and
// alignment chosen from the values; any record field by field; export to CSV or XML. A tool to
// inspect data while the system runs (the translation engine shows its field queues with it when
// a stored definition is out of date). Values are shown as text: a number is never followed as a
// reference to another queue.
#pragma once

#include <memory>

#include <QList>
#include <QString>

#include "zrv01_export.h"

namespace rt {
class Window;
}

namespace zrv01 {

class FieldQueue;

// One column of the viewer, from the values of one field.
struct ViewColumn
{
    int field = 0;              // the field's index in the queue
    QString FIELDNAME;          // lower case with an upper-case first letter
    bool NUMERIC = true;        // every value seen is a number
    int DECIMALS = 0;           // most digits seen after a decimal point
    QString PICTURE;            // the display picture
    int MAXLEN = 0;             // longest of the name and the values
    int MAXFIELDLEN = 0;        // longest value
    bool SAMELEN = true;        // all values have the same length
    bool DATEFIELD = true;      // every value is a day number of 1950 to 2049
    int width = 0;              // dialog units
    char align = 'L';           // 'L', 'R' or 'C'
};

class ORVA_ZRV01_EXPORT QueueViewer
{
public:
    // The columns of the queue's fields in order (groups are seen through their members).
    static QList<ViewColumn> columns(const FieldQueue &queue);
    // The list format of the columns ("<width><align>(2)|M~<name>~@picture@" per column).
    static QString listFormat(const QList<ViewColumn> &columns);
    // The entries of the record view of the queue's record buffer: per field (groups skipped)
    // its name (without its prefix when `stripPrefixes`) and its value; a whole number of the
    // 1950-2049 day range is followed by its date.
    static FieldQueue recordView(const FieldQueue &record, bool stripPrefixes);

    // The viewer's window over `queue`, not yet open ("Queue", or `title`).
    static std::unique_ptr<rt::Window> window(const FieldQueue &queue, const QString &title = QString());
    // Shows the queue and waits until the user closes the viewer (on a procedure thread).
    static void VIEW(const FieldQueue &queue, const QString &title = QString());
    // Shows the record buffer of `record` field by field, under `title` or "Record".
    static void VIEWRECORD(const FieldQueue &record, const QString &title = QString(), bool stripPrefixes = true);
};

} // namespace zrv01
