// The queue viewer's column analysis and its window.
#include "base/services/queueviewer.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QTreeView>

#include "base/services/fieldqueue.h"
#include "base/services/proqclass.h"
#include "base/services/structureregistry.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/picture.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv01 {

namespace {

// Control numbers follow the order of the add calls in the ViewerWindow constructor, counted from
// 1 with the group as control 1. Adding or moving a control there means renumbering here, or the
// handlers act on the wrong control.
constexpr int ListControl = 2;
constexpr int CloseButton = 3;
constexpr int ViewButton = 4;
constexpr int ExportButton = 5;
constexpr int PicturePrompt = 6;
constexpr int PictureEntry = 7;

// Day numbers from here through lastDateDay are taken for dates, both by columns and by
// recordView. The window is a guess from the value alone: an ordinary count that falls inside it
// is shown as a date too.
int firstDateDay() { return rt::dayNumber(1950, 1, 1); }
int lastDateDay() { return rt::dayNumber(2049, 12, 31); }

// Accepts an optional sign and digits with at most one point: "-3", "5." and ".5" pass, while an
// empty text, "1e5" and "1,000" do not.
bool isNumber(const QString &s)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return number.match(s).hasMatch();
}

// Lower-cases the whole name and then raises its first letter: "CUST_NAME" becomes "Cust_name".
QString displayName(QString name)
{
    name = name.toLower();
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

// Window over one queue. Its list has one column per entry of m_columns and one row per record,
// both in order, so list row n is record n - 1 and list column n is m_columns[n - 1]. A picture
// edit changes m_columns and rebuilds the list from it.
class ViewerWindow final : public rt::Window
{
public:
    static constexpr int LastControl = 7;

    // Analyses the queue once and hands the columns on, because the base class needs the size
    // derived from them before the members exist.
    ViewerWindow(const FieldQueue &queue, const QString &title)
        : ViewerWindow(queue, title, QueueViewer::columns(queue))
    {
    }

private:
    // The designed size grows to show every column (up to a screenful), never below the
    // viewer's own design.
    static QSize designFor(const QList<ViewColumn> &columns)
    {
        int width = 0;
        // Adds one unit per column for the gap. Columns of 50 and 90 give 51 + 91 + 16 = 158,
        // which is raised to 280; wide queues stop at 700.
        for (const ViewColumn &c : columns)
            width += c.width + 1;
        return QSize(std::clamp(width + 16, DesignWidth, MaxWidth), DesignHeight);
    }

    static constexpr int DesignWidth = 280;    // dialog units
    static constexpr int MaxWidth = 700;
    static constexpr int DesignHeight = 150;

    // The base class is initialised first, so designFor still reads the full list before m_columns
    // takes it over by move.
    ViewerWindow(const FieldQueue &queue, const QString &title, QList<ViewColumn> columns)
        : rt::Window(QStringLiteral("Window"), QStringLiteral("Queue"), designFor(columns)),
          m_queue(queue), m_title(title), m_columns(std::move(columns))
    {
        setProcedureName(QStringLiteral("PROQVIEW"));
        add({.type = rt::ControlType::Group});
        // Designed with one placeholder column; the queue's own columns replace it once the
        // window is open (and translated), so field names are never taken for texts.
        add({.type = rt::ControlType::List, .format = QStringLiteral("60L(2)|M~Veld~@s20@")});
        add({.type = rt::ControlType::Button, .text = QStringLiteral("Close"), .defaultButton = true});
        add({.type = rt::ControlType::Button, .text = QStringLiteral("View")});
        add({.type = rt::ControlType::Button, .text = QStringLiteral("Export")});
        add({.type = rt::ControlType::Prompt, .text = QStringLiteral("Picture"), .hidden = true});
        add({.type = rt::ControlType::Entry, .picture = QStringLiteral("@s40"), .hidden = true});
        // The order matters: the columns must be filled before a row can be selected, and showRow
        // reports that selection. showColumns restores an earlier selection, and at opening there
        // is none, so row 1 is chosen here.
        on(rt::Event::OpenWindow, 0, [this] {
            if (!m_title.isEmpty())
                setCaption(m_title);
            showColumns();
            if (rowCount(ListControl) > 0)
                setValue(ListControl, 1);
            showRow();
            offerPictureEditing();
        });
        on(rt::Event::Accepted, PictureEntry, [this] { endPictureEdit(); });
        on(rt::Event::NewSelection, ListControl, [this] { showRow(); });
        on(rt::Event::Accepted, CloseButton, [this] { close(rt::response::Completed); });
        on(rt::Event::Accepted, ViewButton, [this] { viewRow(); });
        on(rt::Event::Accepted, ExportButton, [this] { exportQueue(); });
    }

    // The rows as the columns' pictures want them: text for @s, numbers otherwise.
    std::vector<QVariantList> rows() const
    {
        std::vector<QVariantList> rows;
        // get() moves a queue to another record, so the walk uses a copy and leaves m_queue alone
        // in this const method.
        FieldQueue copy = m_queue;
        for (qsizetype r = 0; r < copy.records(); ++r) {
            copy.get(r);
            QVariantList row;
            for (const ViewColumn &c : m_columns) {
                const QString v = rt::clipString(copy.value(c.field));
                // A value that is no number stays text even under a numeric picture, which happens
                // when the user gives a text column "@n". Otherwise "12" goes in as an integer and
                // "12.50" as the floating-point value 12.5.
                if (c.PICTURE.startsWith(QStringLiteral("@s"), Qt::CaseInsensitive) || !isNumber(v))
                    row.append(v);
                else if (v.contains(QLatin1Char('.')))
                    row.append(v.toDouble());
                else
                    row.append(v.toLongLong());
            }
            rows.push_back(row);
        }
        return rows;
    }

    void showColumns()
    {
        // Remembers the selected row, since the rows are about to be replaced, and selects it
        // again afterwards. Rows are loaded only when the list accepts the format, and a queue
        // without columns leaves the placeholder column in place.
        const int row = value(ListControl).toInt();
        if (!m_columns.isEmpty() && setFormat(ListControl, QueueViewer::listFormat(m_columns)))
            setRows(ListControl, rows());
        if (row > 0)
            setValue(ListControl, row);
    }

    // A right click on a column offers its picture for editing.
    void offerPictureEditing()
    {
        auto *tree = qobject_cast<QTreeView *>(controlWidget(ListControl));
        if (!tree)
            return;
        // A list reports its viewport's clicks itself, in viewport coordinates.
        for (QWidget *w : {static_cast<QWidget *>(tree), static_cast<QWidget *>(tree->header())}) {
            w->setContextMenuPolicy(Qt::CustomContextMenu);
            // Using the widget as the connection's context ends the connection when the widget is
            // destroyed.
            QObject::connect(w, &QWidget::customContextMenuRequested, w, [this, tree](const QPoint &at) {
                // Qt counts columns from 0 and gives -1 where there is none, so adding 1 yields
                // the numbering of m_editing, and a click beside the columns becomes 0 and is
                // ignored.
                const int column = tree->header()->logicalIndexAt(at.x()) + 1;
                if (column >= 1 && column <= m_columns.size())
                    startPictureEdit(column);
            });
        }
    }

    // Opens the edit of one column, counted from 1. The list stays disabled until endPictureEdit
    // enables it, and m_editing carries the column number between the two.
    void startPictureEdit(int column)
    {
        m_editing = column;
        if (rt::AppFrame *frame = rt::AppFrame::instance())
            frame->setStatusText(2, rt::inLanguage("Column %1", "Kolom %1").arg(column));
        setEnabled(ListControl, false);
        setText(PicturePrompt, rt::inLanguage("Picture - %1: ", "Formaat - %1: ").arg(m_columns[column - 1].FIELDNAME));
        setValue(PictureEntry, m_columns[column - 1].PICTURE);
        setHidden(PicturePrompt, false);
        setHidden(PictureEntry, false);
        select(PictureEntry);
    }

    // Accepting the entry gives the column its picture, aligned by the picture's kind; an empty
    // or unreadable picture leaves the column as it was.
    void endPictureEdit()
    {
        // Ignores an accepted entry when no edit is under way, and keeps the index into m_columns
        // below within range.
        if (m_editing < 1 || m_editing > m_columns.size())
            return;
        const QString picture = value(PictureEntry).toString().trimmed();
        ViewColumn &c = m_columns[m_editing - 1];
        if (!picture.isEmpty() && rt::Picture::parse(picture)) {
            c.PICTURE = picture;
            // The first two characters decide the alignment whatever their case: "@N10.2" gives
            // "@n" and aligns right. A picture of another kind keeps the alignment the column had.
            const QString kind = picture.left(2).toLower();
            if (kind == QStringLiteral("@s"))
                c.align = 'L';
            else if (kind == QStringLiteral("@n"))
                c.align = 'R';
            else if (kind == QStringLiteral("@d") || kind == QStringLiteral("@t"))
                c.align = 'C';
            // Must follow the changes to picture and alignment, because the format and the row
            // values are both rebuilt from m_columns.
            showColumns();
        }
        // Reached with a good picture and a refused one alike, so the edit ends and the list is
        // usable again in both cases.
        m_editing = 0;
        setHidden(PicturePrompt, true);
        setHidden(PictureEntry, true);
        setEnabled(ListControl, true);
        select(ListControl);
    }

    // Writes the position to the status bar, if there is a frame. An empty queue has no selected
    // row and shows 0 / 0.
    void showRow()
    {
        if (rt::AppFrame *frame = rt::AppFrame::instance())
            frame->setStatusText(1, rt::inLanguage("Row %1 / %2", "Ry %1 / %2").arg(value(ListControl).toInt()).arg(m_queue.records()));
    }

    // Shows the selected record in a second viewer, one row per field. Rows count from 1 and
    // records from 0, so row 3 loads record 2; with no row selected nothing happens.
    void viewRow()
    {
        const int row = value(ListControl).toInt();
        if (row < 1 || row > m_queue.records())
            return;
        FieldQueue record = m_queue;
        record.get(row - 1);
        QueueViewer::VIEWRECORD(record, caption(), true);
    }

    void exportQueue()
    {
        // The choice is the position in the menu: 1 for Csv, 2 for Xml, and 0 when nothing was
        // chosen.
        const int choice = rt::popup(QStringLiteral("Csv|Xml"));
        if (choice == 0)
            return;
        QString name = m_title.isEmpty() ? QStringLiteral("queue") : m_title.toLower();
        // Changes the name in place, because a window title may hold characters that a file name
        // may not.
        PROQCLASS::LEGALIZEFILENAME(name);
        const bool csv = choice == 1;
        const std::optional<QString> file = rt::saveFileDialog(
            csv ? rt::inLanguage("Save queue to csv file", "Stoor die ry in 'n CSV-lêer") : rt::inLanguage("Save queue to xml file", "Stoor die ry in 'n XML-lêer"),
            name + (csv ? QStringLiteral(".csv") : QStringLiteral(".xml")),
            csv ? QStringLiteral("CSV (*.csv)") : QStringLiteral("xml (*.xml)"));
        if (!file)
            return;
        PROQCLASS q;
        const bool done = csv ? q.EXPORTTOCSV(m_queue, caption(), *file, true)
                              : q.EXPORTTOXML(m_queue, QStringLiteral("Queue"), *file, QStringLiteral("Entry"));
        if (done)
            (void)rt::message(*file, rt::inLanguage("Exported", "Uitgevoer"));
    }

    FieldQueue m_queue;
    QString m_title;
    QList<ViewColumn> m_columns;
    int m_editing = 0;   // the column whose picture is being edited, from 1; 0 none
};

} // namespace

// Derives the columns in three passes: one column per field that is not a group, then a scan of
// every record for lengths and kinds, then picture, width and alignment from what the scan found.
// Within the scan the kind flags can only be cleared, so a single value that does not fit decides
// for the whole column.
QList<ViewColumn> QueueViewer::columns(const FieldQueue &queue)
{
    QList<ViewColumn> columns;
    for (int i = 0; i < queue.fieldCount(); ++i) {
        if (queue.isGroup(i))
            continue;
        ViewColumn c;
        // Keeps the field's own index, since skipped groups make it differ from the column's
        // position: with a group as field 0, the first column is field 1.
        c.field = i;
        c.FIELDNAME = displayName(queue.fieldName(i));
        // Starting from the name's length makes the column wide enough for its heading even when
        // the values are shorter.
        c.MAXLEN = int(c.FIELDNAME.size());
        columns.append(c);
    }
    FieldQueue scan = queue;
    for (qsizetype r = 0; r < scan.records(); ++r) {
        scan.get(r);
        for (ViewColumn &c : columns) {
            const QString v = rt::clipString(scan.value(c.field));
            const int len = int(v.size());
            // Must run before the maximum is updated. With lengths 3 and 5, 5 is compared with 3
            // and clears the flag; afterwards it would equal the new maximum. The first record has
            // nothing to compare with, and a cleared flag stays cleared.
            if (r > 0 && len != c.MAXFIELDLEN && c.SAMELEN)
                c.SAMELEN = len == c.MAXFIELDLEN;
            c.MAXFIELDLEN = std::max(c.MAXFIELDLEN, len);
            c.MAXLEN = std::max(c.MAXLEN, len);
            if (isNumber(v)) {
                const qsizetype point = v.indexOf(QLatin1Char('.'));
                if (point >= 0 && point < v.size() - 1)
                    c.DECIMALS = std::max(c.DECIMALS, int(v.size() - point - 1));
                const double n = v.toDouble();
                if (n < firstDateDay() || n > lastDateDay())
                    c.DATEFIELD = false;
            } else {
                // An empty value also lands here, so one blank makes an otherwise numeric column a
                // text column.
                c.NUMERIC = false;
                c.DATEFIELD = false;
            }
        }
    }
    for (ViewColumn &c : columns) {
        // Without records no value could clear the flags, so they are cleared here and the columns
        // become text.
        if (scan.records() == 0) {
            c.NUMERIC = false;
            c.DATEFIELD = false;
        }
        // Four dialog units per character plus 10: a longest text of 12 characters gives 58. Date
        // columns replace this with a fixed 50.
        c.width = 4 * c.MAXLEN + 10;
        if (c.NUMERIC && c.DATEFIELD) {
            c.PICTURE = QStringLiteral("@d06");
            c.width = 50;
            c.align = 'C';
        } else if (c.NUMERIC) {
            c.align = 'R';
            // A single decimal is shown with two, so 1 gives "@n-15.2"; 3 gives "@n-15.3".
            c.PICTURE = c.DECIMALS == 0   ? QStringLiteral("@n-15")
                        : c.DECIMALS == 1 ? QStringLiteral("@n-15.2")
                                          : QStringLiteral("@n-15.%1").arg(c.DECIMALS);
        } else {
            // The text picture holds between 20 and 255 characters: lengths 8, 30 and 300 give
            // @s20, @s30 and @s255.
            c.PICTURE = c.MAXLEN > 255 ? QStringLiteral("@s255")
                        : c.MAXLEN > 20 ? QStringLiteral("@s%1").arg(c.MAXLEN)
                                        : QStringLiteral("@s20");
        }
    }
    return columns;
}

// Builds the list control's format, one piece per column. A left-aligned column of width 58 named
// Name gives "58L(2)|M~Name~@s20@"; a centred date repeats its alignment for the data, as in
// "50C(0)|M~Date~C(0)@d06@".
QString QueueViewer::listFormat(const QList<ViewColumn> &columns)
{
    QString format;
    for (const ViewColumn &c : columns) {
        const QString align = QStringLiteral("%1(%2)").arg(QLatin1Char(c.align)).arg(c.align == 'C' ? 0 : 2);
        // Name and picture go in through one arg call, which replaces its markers in a single
        // pass, so a "%1" inside a field name is not taken for a marker.
        format += QStringLiteral("%1%2|M~%3~%4%5@").arg(c.width).arg(align, c.FIELDNAME,
                                                           c.align == 'C' ? align : QString(), c.PICTURE);
    }
    return format;
}

// Turns the record currently loaded in the queue into a queue of its own with a row per field,
// name and value, which the same viewer can show. Groups are left out. The caller must have loaded
// the record with get() first.
FieldQueue QueueViewer::recordView(const FieldQueue &record, bool stripPrefixes)
{
    FieldQueue view({{QStringLiteral("PFIELDNAME"), QueueFieldKind::Text, 80, 0},
                     {QStringLiteral("FIELDVALUE"), QueueFieldKind::Text, 1024, 0}});
    const std::optional<rt::Picture> date = rt::Picture::parse(u"@d06");
    for (int i = 0; i < record.fieldCount(); ++i) {
        if (record.isGroup(i))
            continue;
        QString name = stripPrefixes ? record.fieldName(i) : record.field(i).label.toLower();
        QString value = rt::clipString(record.value(i));
        bool whole = false;
        const qint64 n = value.toLongLong(&whole);
        // A whole number within the date window keeps its digits and gets the date after it in
        // brackets, so a plain count can still be read as one.
        if (whole && n >= firstDateDay() && n <= lastDateDay() && date)
            value += QStringLiteral(" (") + date->format(n) + QLatin1Char(')');
        view.setValue(0, displayName(name));
        view.setValue(1, value);
        view.add();
    }
    return view;
}

// Builds the viewer without running it; the caller owns the window. VIEW builds the same window
// and runs it until it is closed.
std::unique_ptr<rt::Window> QueueViewer::window(const FieldQueue &queue, const QString &title)
{
    return std::make_unique<ViewerWindow>(queue, title);
}

void QueueViewer::VIEW(const FieldQueue &queue, const QString &title)
{
    ViewerWindow window(queue, title);
    (void)window.ask();
}

void QueueViewer::VIEWRECORD(const FieldQueue &record, const QString &title, bool stripPrefixes)
{
    VIEW(recordView(record, stripPrefixes), title.isEmpty() ? QStringLiteral("Record") : title);
}

} // namespace zrv01
