// The generic browse window: a list of every record of one file with one column per field, read
// a page at a time through the runtime's browse (or the whole file when it is small), with its
// toolbar of commands. Column widths, hidden columns and find settings are kept per file in
// "<file>_browse.xml" beside the file.
#include "base/support/browsewindow_p.h"

#include <algorithm>

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeySequence>
#include <QRegularExpression>
#include <QTreeWidget>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/globals.h"
#include "base/services/fieldqueue.h"
#include "base/services/proqclass.h"
#include "base/services/queueviewer.h"
#include "base/support/cfilterlist.h"
#include "base/support/proattributeclass.h"
#include "base/support/tagrecords.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/core/filenames.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/dialogunits.h"
#include "runtime/ui/editinplace.h"
#include "runtime/ui/fixedcolumns.h"
#include "runtime/ui/message.h"
#include "runtime/ui/picturetext.h"
#include "runtime/ui/window.h"

namespace zrv01::browse {

namespace {

// Only the controls and their starting state are declared here. BROWSE attaches the behaviour
// afterwards with handlers on the control numbers, so a button added here does nothing until
// BROWSE handles it.
class BrowseWindow final : public rt::Window
{
public:
    explicit BrowseWindow(const QString &format)
        : rt::Window(QStringLiteral("Window"), QStringLiteral("Browse:"), QSize(460, 260))
    {
        setProcedureName(QStringLiteral("ProBrowse"));
        // The letter after each ampersand is the button's shortcut. The thirteen toolbar letters
        // (O, S, I, E, D, F, L, R, A, X, T, N, C) differ from each other and from V, Q and P in
        // the filter panel, so a new caption needs a letter outside these.
        button("?OPENBUTTON", "&Other tables", "Open other tables");
        button("?SORTBUTTON", "&Sort", "Sort according to keys");
        button("?INSERT", "&Insert", "Insert Record");
        button("?EDIT", "&Edit", "Edit Record");
        button("?DELETE", "&Delete", "Delete Record");
        button("?FIND", "&Find", "Find / Replace");
        button("?FILTER", "Fi&lter", "Set Filter");
        button("?RESET", "&Reset filter", "Reset Filter");
        button("?RELATEDBUTTON", "Rel&ated", "Browse related tables");
        button("?EXPORTBUTTON", "E&xport", "Export to CSV");
        button("?TOOLSBUTTON", "&Tools", "Tools");
        button("?INFOBUTTON", "I&nfo", "Info");
        button("?CLOSE", "&Close", "Close Window");
        add({.type = rt::ControlType::List, .useName = QStringLiteral("?LIST"), .format = format});
        // The filter-list panel, shown by Filter when the filter method is the filter list.
        const int group = add({.type = rt::ControlType::Group, .useName = QStringLiteral("?QBEGROUP"),
                               .text = QStringLiteral("Data Filter Center"), .hidden = true});
        // The list and the controls after it name the group as their parent, so showFilterPanel
        // shows or hides them together by switching the group alone.
        add({.type = rt::ControlType::List, .useName = QStringLiteral("?FILTERLIST"),
             .format = QStringLiteral("90L(2)|M~Column~@s25@90L(2)|M~Operator~@s25@130L(2)|M~Value/Expression~@s128@"
                                      "80L(2)|M~Connecting Operator~@s25@"),
             .parent = group});
        add({.type = rt::ControlType::Check, .useName = QStringLiteral("?CHECKCASE"),
             .text = QStringLiteral("Case sensitive search for string"), .parent = group, .disabled = true});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?BUTTONRESET"), .text = QStringLiteral("Reset"), .parent = group});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?BUTTONSAVEQUERY"), .text = QStringLiteral("Sa&ve Query"), .parent = group});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?BUTTONSAVEAS"), .text = QStringLiteral("Save As"), .parent = group});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?BUTTONLOADQUERY"), .text = QStringLiteral("Load &Query"), .parent = group});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?BUTTONAPPLY"), .text = QStringLiteral("A&pply"), .parent = group});
    }

private:
    void button(const char *useName, const char *text, const char *tip)
    {
        add({.type = rt::ControlType::Button, .useName = QString::fromLatin1(useName), .text = QString::fromLatin1(text),
             .tip = QString::fromLatin1(tip)});
    }
};

// Gives null when the list has no tree widget behind it, so callers test the result before using
// it.
QTreeWidget *listWidget(const rt::Window &w)
{
    return qobject_cast<QTreeWidget *>(w.controlWidget(List));
}

// The filter list's keys and double-clicks (also on its empty part) go to the filter list, and a
// column heading with a cell dragged there from the records list becomes a row ("heading;value").
constexpr int DroppedKey = -2;
// RecordsDrag writes this format and FilterListEvents accepts nothing else, so plain text dragged
// in from another program is refused. Both sides must go on using this one constant.
constexpr const char *DragFormat = "application/x-orva-filterobj";

// Turns Qt events on the filter list into AlertKey events of the window, which BROWSE handles in
// one place. An AlertKey carries only a key number, so dropped text travels beside it in the
// string m_dropped points to. That string belongs to the caller and must exist as long as drops
// can arrive.
class FilterListEvents final : public QObject
{
public:
    FilterListEvents(rt::Window &window, QTreeWidget *tree, QString *dropped)
        : QObject(tree), m_window(&window), m_viewport(tree->viewport()), m_dropped(dropped)
    {
        // Key presses reach the tree itself, while mouse and drag events reach its viewport, so
        // the filter is installed on both. Being a child of the tree, this object is deleted with
        // it.
        tree->installEventFilter(this);
        m_viewport->installEventFilter(this);
        m_viewport->setAcceptDrops(true);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Returning true ends the handling here, so the tree does not act on Insert or Delete
            // as well.
            if (key == Qt::Key_Insert || key == Qt::Key_Delete) {
                m_window->post(rt::WindowEvent{rt::Event::AlertKey, FilterList, key, false});
                return true;
            }
            break;
        }
        case QEvent::MouseButtonDblClick:
            // Both the tree and its viewport are watched. Testing for the viewport limits this to
            // double-clicks on the list's area, which includes the part below the last row.
            if (watched == m_viewport) {
                m_window->post(rt::WindowEvent{rt::Event::AlertKey, FilterList, CFILTERLIST::DoubleClick, false});
                return true;
            }
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent and QDragMoveEvent both derive from QDropEvent, so one cast serves
            // both cases. Both have to be accepted, or Qt does not deliver the drop.
            auto *drag = static_cast<QDropEvent *>(event);
            if (drag->mimeData()->hasFormat(QLatin1String(DragFormat))) {
                drag->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (!drop->mimeData()->hasFormat(QLatin1String(DragFormat)))
                break;
            *m_dropped = QString::fromUtf8(drop->mimeData()->data(QLatin1String(DragFormat)));
            // The text has been stored before the event is posted. The handler runs later and
            // takes the text from that string, so this order must stay.
            drop->acceptProposedAction();
            m_window->post(rt::WindowEvent{rt::Event::AlertKey, FilterList, DroppedKey, false});
            return true;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    rt::Window *m_window;
    QWidget *m_viewport;
    QString *m_dropped;
};

// Dragging a cell of the records list carries its column's heading and its text.
class RecordsDrag final : public QObject
{
public:
    explicit RecordsDrag(QTreeWidget *tree) : QObject(tree), m_tree(tree) { tree->viewport()->installEventFilter(this); }

    // A press remembers its point, and a later move far enough from it starts the drag. An m_start
    // of (-1, -1) means that no drag can begin until the next left press.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *me = static_cast<QMouseEvent *>(event);
            m_start = me->button() == Qt::LeftButton ? me->position().toPoint() : QPoint(-1, -1);
        } else if (event->type() == QEvent::MouseMove && m_start.x() >= 0) {
            const auto *me = static_cast<QMouseEvent *>(event);
            // The distance is the sum of the horizontal and vertical moves. With a start distance
            // of 10, a press at (50, 20) and a move to (56, 25) gives 6 + 5 = 11 and starts the
            // drag, while shorter moves remain ordinary clicks.
            if ((me->buttons() & Qt::LeftButton)
                && (me->position().toPoint() - m_start).manhattanLength() >= QApplication::startDragDistance()) {
                // The cell is looked up where the button went down, not where the pointer is now,
                // because the pointer may already be over a neighbouring cell. m_start is cleared
                // before the lookup, so one press gives at most one drag, also when it hit no
                // cell.
                const QModelIndex at = m_tree->indexAt(m_start);
                m_start = QPoint(-1, -1);
                if (at.isValid()) {
                    const QString heading = m_tree->headerItem()->text(at.column()).trimmed();
                    // A cell "Smith" under the heading "Name" travels as "Name;Smith", which is
                    // the form ONDROP is given in BROWSE.
                    const QString text = heading + QLatin1Char(';') + at.data().toString().trimmed();
                    auto *mime = new QMimeData;
                    mime->setData(QLatin1String(DragFormat), text.toUtf8());
                    mime->setText(text);
                    // The drag object takes ownership of the mime data, and Qt deletes the drag
                    // object when the drag is over, so neither is deleted here.
                    auto *drag = new QDrag(m_tree);
                    drag->setMimeData(mime);
                    // exec returns only when the drag has ended. The move is then reported as
                    // handled, so that the tree does not treat it as a selection.
                    drag->exec(Qt::CopyAction);
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTreeWidget *m_tree;
    QPoint m_start{-1, -1};
};

// The filter list's data type of a field: 18 texts, 4 dates, 5 times, 6 other numbers.
qint32 filterType(const rt::FieldDecl &f, const QString &picture)
{
    // The field's own type is tested first, so a string field counts as text even with a date
    // picture. A number field stored as a day or a time is recognised by its picture alone, in
    // either letter case.
    if (f.type == rt::FieldType::String)
        return CFILTERBASE::TextType;
    if (f.type == rt::FieldType::Date || picture.startsWith(QLatin1String("@d"), Qt::CaseInsensitive))
        return CFILTERBASE::DateType;
    if (picture.startsWith(QLatin1String("@t"), Qt::CaseInsensitive))
        return CFILTERBASE::TimeType;
    return 6;
}

// Used by BROWSE when the field definitions give no picture for the field. A decimal of size 5
// with 2 places gets max(4, 5 * 2 + 2) = 12 and so "@n-12.2"; the lower limit of 4 applies to the
// smallest sizes.
QString defaultPicture(const rt::FieldDecl &f)
{
    switch (f.type) {
    case rt::FieldType::String: return QStringLiteral("@s%1").arg(f.size);
    case rt::FieldType::Date: return QStringLiteral("@d6");
    case rt::FieldType::Decimal: return QStringLiteral("@n-%1.%2").arg(std::max(4, f.size * 2 + 2)).arg(f.places);
    case rt::FieldType::Real:
    case rt::FieldType::SReal: return QStringLiteral("@n-15.4");
    default: return QStringLiteral("@n-14");
    }
}

// The text is measured in pixels with the application's font and converted to dialog units, the
// unit in which the columns' widths are kept and saved.
int textWidth(const QString &text)
{
    const QFont font = QApplication::font();
    return rt::dialogunits::fromPixelsX(QFontMetrics(font).horizontalAdvance(text), font);
}

// Whether the picture changes the stored value's text (dates, times, patterns, edited numbers).
bool changesText(const QString &picture)
{
    // Only the prefix decides for dates, times and patterns. BROWSE stores the answer in
    // FORMATCOL, and a saved export format is taken over only where that is set.
    const QString p = picture.toLower();
    if (p.startsWith(QLatin1String("@d")) || p.startsWith(QLatin1String("@t")) || p.startsWith(QLatin1String("@p")))
        return true;
    if (!p.startsWith(QLatin1String("@n")))
        return false;
    // The scan starts after "@n" and looks for a character outside the plain ones. "@n-15.4" has
    // none and gives false, while "@n$12.2" gives true at the dollar sign.
    for (qsizetype i = 2; i < picture.size(); ++i)
        if (!QStringLiteral("0123456789-_.*`bB").contains(picture.at(i)))
            return true;
    return false;
}

// Loading and saving share this layout and reach the fields by position: 0 is the name, 1 the
// width, 2 the format, 3 replace, 4 the find type, 5 the case, 6 and 7 the two strings. A field
// that is moved or inserted has to be changed in loadSettings and at the end of BROWSE too.
zrv01::FieldQueue settingsQueue()
{
    using K = zrv01::QueueFieldKind;
    return zrv01::FieldQueue({{QStringLiteral("CS:ColName"), K::Text, 64},
                              {QStringLiteral("CS:ColWidth"), K::Number, 0},
                              {QStringLiteral("CS:ColFormat"), K::Number, 0},
                              {QStringLiteral("CS:ColReplace"), K::Number, 0},
                              {QStringLiteral("CS:ColFindType"), K::Number, 0},
                              {QStringLiteral("CS:ColFindCase"), K::Number, 0},
                              {QStringLiteral("CS:ColFindString"), K::Text, 64},
                              {QStringLiteral("CS:ColReplaceString"), K::Text, 64}});
}

// The settings file's base name: the file's name as opened, without the extension of a path.
QString settingsBaseName(const rt::RecordFile &file)
{
    // "data/orders.db" becomes "data/orders", cut at the first dot after the last slash. A name
    // without a slash keeps its extension, so "orders.db" stays as it is. A file without a disk
    // name goes by its label.
    QString name = file.diskName().isEmpty() ? file.decl().label : file.diskName();
    name = rt::posixName(name);
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        const qsizetype dot = name.indexOf(QLatin1Char('.'), slash);
        if (dot > slash)
            name.truncate(dot);
    }
    // Leading dots are dropped one at a time, so ".orders" becomes "orders", but a path that
    // begins with "./" is kept.
    while (name.startsWith(QLatin1Char('.')) && !name.startsWith(QLatin1String("./")))
        name.remove(0, 1);
    return name;
}

// Gives an empty list when there is no settings file, and BROWSE then uses the default widths. The
// rows also contain the window's place under names such as "XPos", because BROWSE writes these to
// the same file.
std::vector<ColumnSetting> loadSettings(const QString &fileName)
{
    std::vector<ColumnSetting> rows;
    const QString path = rt::findFileNoCase(fileName);
    if (!QFile::exists(path))
        return rows;
    zrv01::FieldQueue q = settingsQueue();
    PROQCLASS proq;
    (void)proq.IMPORTFROMXML(path, q, QStringLiteral("Settings"), false);
    // get makes row r the current one, and value then reads from that current row, so the call has
    // to come first.
    for (qsizetype r = 0; r < q.records(); ++r) {
        q.get(r);
        // Text that is not a number turns into 0. For the width this matters, since BROWSE takes a
        // saved width of 0 as a hidden column.
        rows.push_back({q.value(0), q.value(1).toInt(), quint8(q.value(2).toInt()), quint8(q.value(3).toInt()),
                        quint8(q.value(4).toInt()), quint8(q.value(5).toInt()), q.value(6), q.value(7)});
    }
    // The sort is stable, so if a name occurs twice its rows keep the order of the file, and
    // BROWSE takes the first of them.
    std::stable_sort(rows.begin(), rows.end(), [](const ColumnSetting &a, const ColumnSetting &b) { return a.COLNAME < b.COLNAME; });
    return rows;
}

} // namespace

// field counts from 0 as in the file's declaration, while the group counts from 1, hence the + 1.
// The cast is needed because ofFile takes a writable pointer; the bytes are only read here.
QString Session::fieldText(const unsigned char *recordBytes, int field) const
{
    RecordGroup g = RecordGroup::ofFile(*decl, const_cast<unsigned char *>(recordBytes));
    return g.text(field + 1, 1);
}

// FINDTYPE selects the test: 1 for equal, 2 for contained and 3 for a wildcard pattern. Without
// FINDCASE both sides are put in lower case first. An empty search text under type 2 matches every
// value, because every string contains the empty one.
bool Session::findMatches(const ColumnName &column, const QString &value)
{
    QString v = rt::clipString(value);
    QString f = rt::clipString(column.FINDSTRING);
    if (!column.FINDCASE) {
        v = v.toLower();
        f = f.toLower();
    }
    switch (column.FINDTYPE) {
    case 1: return v == f;
    case 2: return v.contains(f);
    case 3: {
        // The conversion adds no anchors, so the expression below adds its own and the pattern has
        // to cover the whole value. Without FINDCASE, "sm*h" matches "Smith" but not "Smithers".
        const QString pattern = QRegularExpression::wildcardToRegularExpression(f, QRegularExpression::UnanchoredWildcardConversion);
        return QRegularExpression(QStringLiteral("\\A(?:") + pattern + QStringLiteral(")\\z"),
                                  QRegularExpression::DotMatchesEverythingOption)
            .match(v)
            .hasMatch();
    }
    // A column without a chosen find type, thus 0, matches nothing.
    default: return false;
    }
}

// A string column "Name" of width 80 with picture "@s20" gives "80L(2)|M~Name~@s20@". Numbers are
// aligned right, dates and times are centred and the rest is aligned left.
QString Session::listFormat() const
{
    QString format;
    for (const ColumnName &c : columns) {
        const QString p = c.FIELDPICTURE.left(2).toLower();
        // A hidden column stays in the format with width 0 instead of being left out. Column i of
        // the list is therefore also columns[i], which takeWidths and applyFormat depend on.
        QString column = QString::number(c.HIDECOL ? 0 : std::max(0, c.width));
        if (p == QLatin1String("@n"))
            column += QStringLiteral("R(2)");
        else if (p == QLatin1String("@d") || p == QLatin1String("@t"))
            column += QStringLiteral("C");
        else
            column += QStringLiteral("L(2)");
        // GRIDON draws its lines and FIXEDCOLNO fixes the leading columns when the window opens.
        column += QStringLiteral("|M~") + rt::clipString(c.RECORDFIELDNAME) + QLatin1Char('~');
        if (!c.FIELDPICTURE.isEmpty())
            column += c.FIELDPICTURE + QLatin1Char('@');
        format += column;
    }
    return format;
}

// The counterpart of applyFormat: it reads the widths the user has dragged back into the session.
// It needs the living tree, so BROWSE calls it from the closing events, before the window is taken
// down.
void Session::takeWidths()
{
    QTreeWidget *tree = window ? listWidget(*window) : nullptr;
    if (!tree)
        return;
    for (int i = 0; i < int(columns.size()) && i < tree->columnCount(); ++i) {
        const int width = rt::dialogunits::fromPixelsX(tree->columnWidth(i), tree->font());
        // A width of 0 is saved as such and means hidden on the next opening, so a column dragged
        // shut comes back as a hidden one.
        columns[size_t(i)].width = tree->header()->isSectionHidden(i) ? 0 : width;
    }
}

// Sets the format first and then each width again in pixels of the tree's own font. Does nothing
// while there is no window.
void Session::applyFormat()
{
    if (!window)
        return;
    (void)window->setFormat(List, listFormat());
    if (QTreeWidget *tree = listWidget(*window)) {
        // Without this the header would hold a column at its minimum width, and a hidden column
        // set to 0 would still show.
        tree->header()->setMinimumSectionSize(0);
        for (int i = 0; i < int(columns.size()) && i < tree->columnCount(); ++i) {
            const ColumnName &c = columns[size_t(i)];
            tree->setColumnWidth(i, c.HIDECOL ? 0 : rt::dialogunits::toPixelsX(c.width, tree->font()));
        }
    }
    // The list is filled again after its columns have been set up anew.
    refresh();
}

// The browse is null before BROWSE has created it and again after closing, so a refresh at those
// times does nothing.
void Session::refresh()
{
    if (browse)
        browse->refresh();
}

// Brings the record form, and the in-place editor if there is one, in line with the hidden columns
// and the DisableColumns setting. The state is rebuilt from the beginning each time, so it can be
// called again after each change of either.
void Session::applyDisableColumns()
{
    disableWildcards.clear();
    const QString setting = object->BROWSEATTRIBUTE ? object->BROWSEATTRIBUTE->VALUE(QStringLiteral("DisableColumns")) : QString();
    if (!rt::clipString(setting).isEmpty())
        disableWildcards = setting.split(QLatin1Char('|'));
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnName &c = columns[i];
        editor.HIDEFIELD(c.RECORDCOLNAME, c.HIDECOL != 0);
        // Each field is enabled first, so that one disabled by an earlier setting becomes editable
        // again when no pattern matches it now.
        editor.DISABLEFIELD(c.RECORDCOLNAME, false);
        bool disabled = false;
        for (const QString &wildcard : disableWildcards) {
            const QString w = rt::clipString(wildcard);
            if (w.isEmpty())
                continue;
            // Patterns are separated by "|" and must cover the whole column name in either letter
            // case. With "ID|*_date" the columns "Id" and "ship_date" are disabled, but "Idle" is
            // not. The first match ends the search.
            const QString pattern = QRegularExpression::wildcardToRegularExpression(w, QRegularExpression::UnanchoredWildcardConversion);
            const QRegularExpression re(QStringLiteral("\\A(?:") + pattern + QStringLiteral(")\\z"),
                                        QRegularExpression::CaseInsensitiveOption);
            if (re.match(rt::clipString(c.RECORDFIELDNAME)).hasMatch()) {
                editor.DISABLEFIELD(c.RECORDCOLNAME, true);
                disabled = true;
                break;
            }
        }
        // In the list's own rows a disabled field takes no entry either.
        if (eip)
            eip->setEditable(int(i), !disabled);
    }
}

namespace {

// The information list and the status text.
zrv01::FieldQueue infoQueue(Session &s)
{
    using K = zrv01::QueueFieldKind;
    zrv01::FieldQueue q({{QStringLiteral("Info:InfoName"), K::Text, 40}, {QStringLiteral("Info:InfoValue"), K::Text, 260}});
    // The record is cleared before it is filled, so nothing of the row before is carried over. A
    // call with two empty strings gives a blank line between groups.
    auto row = [&q](const QString &name, const QString &value) {
        q.clearRecord();
        q.setValue(0, name);
        q.setValue(1, value);
        q.add();
    };
    // An unknown count appears as a question mark, since the stored numbers are then only the 0
    // that countRecords put there.
    const auto count = [&s](qint64 n) { return s.countKnown ? QString::number(n) : QStringLiteral("?"); };
    int hidden = 0;
    for (const ColumnName &c : s.columns)
        hidden += c.HIDECOL ? 1 : 0;
    row(QStringLiteral("Filename"), s.file->decl().label);
    row(QStringLiteral("Driver"), QStringLiteral("SQLite"));
    row(QStringLiteral("Prefix"), s.object->FILEPREFIX);
    row(QString(), QString());
    row(QStringLiteral("Size in bytes"), count(s.object->FILESIZE));
    row(QStringLiteral("Number of records"), count(s.object->NUMBEROFRECORDS));
    row(QStringLiteral("Record length"), QString::number(s.decl->recordSize));
    row(QStringLiteral("Number of columns"), QString::number(s.decl->fields.size()));
    if (hidden > 0)
        row(QStringLiteral("Hidden columns"), QString::number(hidden));
    row(QString(), QString());
    row(QStringLiteral("Filter"), s.view->filter());
    // currentKey is -1 or another negative number when no key orders the list, and it must not be
    // used as an index then.
    row(QStringLiteral("Sort order"), s.currentKey >= 0 ? s.decl->keys[size_t(s.currentKey)].name : QString());
    row(QString(), QString());
    row(QString(), QString());
    if (QWidget *widget = s.window->widget()) {
        row(QStringLiteral("Window size"), QStringLiteral("%1 x %2").arg(widget->width()).arg(widget->height()));
        row(QStringLiteral("Font"), widget->font().family());
        row(QStringLiteral("Font size"), QString::number(widget->font().pointSize()));
    }
    row(QString(), QString());
    row(QStringLiteral("Browse type"), s.fileLoaded ? QStringLiteral("File loaded") : QStringLiteral("Page loaded"));
    row(QStringLiteral("Queue records"), QString::number(s.browse->page().size()));
    row(QString(), QString());
    row(QStringLiteral("List separator"), s.csvSeparator);
    if (!s.disableWildcards.isEmpty())
        row(QStringLiteral("Columns to disable"), s.object->BROWSEATTRIBUTE->VALUE(QStringLiteral("DisableColumns")));
    row(QStringLiteral("Base File"), s.baseName);
    return q;
}

// A negative count from the file means that the number is not known. The stored numbers then
// become 0 and countKnown false, which shows "?" in the information list and keeps BROWSE from
// loading the file whole.
void countRecords(Session &s)
{
    const qint64 n = s.file->records();
    s.object->NUMBEROFRECORDS = qint32(std::max<qint64>(0, n));
    // The product is formed in 64 bits and then limited to what FILESIZE can hold: 3,000,000
    // records of 1,000 bytes would be 3,000,000,000 and are stored as 2,147,483,647.
    s.object->FILESIZE = qint32(std::min<qint64>(std::max<qint64>(0, n) * s.decl->recordSize, 0x7FFFFFFF));
    s.countKnown = n >= 0;
}

// Whether a file holds records of the record in `s`'s buffer under a relation with a delete rule.
QString filesHoldingChildren(Session &s)
{
    // A file that the dictionary does not know has no relations to check, so the empty answer lets
    // the delete go ahead.
    zrv01::FileId me;
    if (!zrv01::findFile(s.decl->label.toLatin1().constData(), &me))
        return QString();
    int count = 0;
    const zrv01::RelationDecl *relations = zrv01::relations(&count);
    QStringList holders;
    for (int i = 0; i < count; ++i) {
        const zrv01::RelationDecl &r = relations[i];
        // Only relations in which this file is the parent count, and a relation without a delete
        // rule never holds a delete back.
        if (r.parent != me || r.onDelete == rt::RelationRule::None)
            continue;
        // Only read: a child file that was never made holds nothing and is not made now (a
        // refused delete writes nothing, not even empty tables); one that cannot be read may
        // hold records.
        const rt::RecordFile &own = zrv01::recordFile(r.child);
        // A second RecordFile is opened on the same disk name, so the shared one keeps its open
        // state and its position. The shared one gives only its declaration and its name.
        const rt::FileDecl &cd = own.decl();
        rt::RecordFile child(cd);
        child.setDiskName(own.diskName());
        child.setCreate(false);
        // The start value of -1 means unknown, and 0 means that no linked record was found. If the
        // open fails for a reason other than a missing file, -1 remains and the file is counted as
        // a holder, so the delete is refused when in doubt.
        int linked = -1;
        if (child.open(rt::openmode::ReadOnly | rt::openmode::DenyNone)) {
            std::vector<int> fields;
            std::vector<int> values;
            // The two lists run in step: the child field at position l is compared with the parent
            // field at position l. The parent's values come from the file's buffer, which must
            // hold the record to be deleted.
            for (int l = 0; l < r.linkCount(); ++l) {
                fields.push_back(cd.fieldIndex(QString::fromLatin1(r.links[l].childField)));
                values.push_back(s.decl->fieldIndex(QString::fromLatin1(r.links[l].parentField)));
            }
            linked = child.anyLinked(cd.keyIndex(QString::fromLatin1(r.childKey)), fields, *s.decl, s.file->buffer(), values);
            child.close();
        } else if (child.errorCode() == rt::fileerror::FileNotFound) {
            continue;
        }
        // Two relations can lead to the same child file, and its label is to appear only once in
        // the message.
        if (linked != 0 && !holders.contains(cd.label))
            holders << cd.label;
    }
    return holders.join(QStringLiteral(", "));
}

// The answers count from 1: Yes, Cascade, No. Yes succeeds only when filesHoldingChildren finds no
// holder, Cascade succeeds at once, and No or no answer refuses the delete.
bool confirmDelete(Session &s)
{
    const int answer = rt::message(inLanguage("Delete the highlighted record", "Skrap die uitgeligte rekord"),
                                   inLanguage("Confirm delete", "Bevestig skrap"), rt::MessageIcon::Exclamation,
                                   inLanguage("Yes|Cascade|No", "Ja|Kaskade|Nee"), 3);
    if (answer == 1) {
        // The record alone: only while no other file holds records of it.
        const QString holders = filesHoldingChildren(s);
        if (!holders.isEmpty()) {
            rt::message(inLanguage("The record cannot be deleted alone: these files hold records of it:|",
                                   "Die rekord kan nie alleen geskrap word nie: hierdie lêers hou rekords daarvan:|")
                            + holders + inLanguage("||Choose Cascade to apply the rules of the relations.",
                                                   "||Kies Kaskade om die reëls van die verwantskappe toe te pas."),
                        inLanguage("Confirm delete", "Bevestig skrap"), rt::MessageIcon::Exclamation);
            return false;
        }
        return true;
    }
    return answer == 2;
}

// Opens the browser of a related file on the records that belong to the highlighted one. Nothing
// happens if the highlighted record cannot be fetched.
void browseRelated(Session &s)
{
    auto &related = *s.object->RELATEDBROWSERQ;
    if (related.empty() || !s.browse->fetchHighlighted())
        return;
    // With a single related file the menu is left out and that file is opened directly.
    int chosen = 1;
    if (related.size() > 1) {
        QString menu;
        QChar group;
        for (const RELATEDBROWSERQTYPE &r : related) {
            const QChar type = r.FILERELATIONTYPE.isEmpty() ? QChar() : r.FILERELATIONTYPE.at(0);
            // A separator goes in where the relation type changes, so entries of the same type
            // must stand next to each other in the queue. Types 1, 1, N give two entries, a line
            // and one entry.
            if (!menu.isEmpty())
                menu += type != group ? QStringLiteral("|-|") : QStringLiteral("|");
            group = type;
            menu += (type == QLatin1Char('1') ? QStringLiteral("<-->>  ") : QStringLiteral("<<-->  ")) + rt::clipString(r.RELATEDFILENAME);
        }
        chosen = rt::popup(menu);
        // A menu closed without a choice gives a number below 1. A choice counts from 1 without
        // the separators, which is why chosen - 1 is the index into the queue.
        if (chosen < 1)
            return;
    }
    const RELATEDBROWSERQTYPE &r = related[size_t(chosen - 1)];
    if (r.BROWSER)
        r.BROWSER->BROWSE(r.FILTER, r.RELATIONKEY, r.LOCATORFIELD, r.KEYFIELD);
    else
        rt::message(QStringLiteral("ProBrowseClass not initialized"), QStringLiteral("Cannot Browse"), rt::MessageIcon::Information);
    // The related browser can change records, so this list is read again when it returns.
    s.refresh();
}

// The view is asked first because it can refuse the text. On refusal the error is shown and the
// browse's sort orders keep their filter. editFilter uses the result to keep its editor open.
bool setFilter(Session &s, const QString &text, bool atOpen)
{
    QString error;
    if (!s.view->setFilter(rt::clipString(text), &error)) {
        // At opening the filter came from the caller and not from the user, so its text is added
        // to the error to show what was refused.
        rt::message(atOpen ? error + QLatin1Char('|') + rt::clipString(text) : error,
                    inLanguage("Illegal filter", "Ongeldige filter"), rt::MessageIcon::Information);
        return false;
    }
    // BROWSE has added one sort order for each key, counted from 1. Each gets the filter, so that
    // it still holds when the user changes the sort key.
    for (int order = 1; order <= int(s.decl->keys.size()); ++order)
        s.browse->setFilter(order, rt::clipString(text));
    s.window->setEnabled(ResetButton, !rt::clipString(text).isEmpty());
    s.browse->refresh(true);
    return true;
}

// No filter at all: the view shows every record again and Reset filter is disabled.
void clearFilter(Session &s)
{
    // s.filterText is left alone, so editFilter offers the last text again after a reset.
    for (int order = 1; order <= int(s.decl->keys.size()); ++order)
        s.browse->setFilter(order, QString());
    (void)s.view->setFilter(QString());
    s.window->setEnabled(ResetButton, false);
    s.browse->refresh(true);
}

void showFilterPanel(Session &s, bool show)
{
    s.window->setHidden(QbeGroup, !show);
    if (show)
        s.window->select(FilterList);
}

// Apply: the filter list's filter becomes the view's. A value its column cannot take is said and
// the filter shown stays as it was.
void applyFilterList(Session &s)
{
    CFILTERLIST &list = *s.filterList;
    // An empty text has two meanings, told apart by lastError: with an error a value was refused,
    // without one the list has no conditions and the filter is removed.
    const QString text = list.GETFILTER_();
    if (text.isEmpty() && !list.lastError().isEmpty()) {
        rt::message(list.lastError(), inLanguage("Illegal filter", "Ongeldige filter"), rt::MessageIcon::Information);
        return;
    }
    if (text.isEmpty()) {
        clearFilter(s);
        return;
    }
    (void)setFilter(s, text, false);
}

// Applying the emptied list is what removes the filter from the view, so both steps belong
// together.
void resetFilterList(Session &s)
{
    s.filterList->RESET();
    applyFilterList(s);
}

// Each field of the file is offered to the editor as a token. The callback applies the filter
// through setFilter already while the editor checks it, so after a successful edit only the text
// remains to be kept.
void editFilter(Session &s)
{
    PRODICTIONARYCLASS dictionary;
    dictionary.ENABLETEXTHISTORY = 1;
    for (const rt::FieldDecl &f : s.decl->fields)
        dictionary.ADDTOKEN(f.column, f.name);
    // A filter that cannot be read is refused in the editor, before it is asked about or saved;
    // a blank one leaves the filter as it is.
    QString text = s.filterText;
    // The editor works on a copy, and s.filterText takes it over only when the edit was confirmed
    // and is not blank.
    if (dictionary.EDITTEXT(QStringLiteral("Filter: ") + s.decl->label, text, false, 4096, [&s](const QString &t) {
            return rt::clipString(t).isEmpty() || setFilter(s, t, false);
        })
        && !rt::clipString(text).isEmpty())
        s.filterText = text;
}

void toolsMenu(Session &s)
{
    // The choices count from 1 without the "-" separators, so "Mass update - Basic" is 3 and
    // "Global settings" is 6. The two languages must list the same entries in the same order, or
    // the cases below would run the wrong command.
    const int choice = rt::popup(inLanguage("Hide columns|Reset column width|-|Mass update - Basic|Mass update - Extended|-|Build keys|-|Global settings",
                                            "Versteek kolomme|Herstel kolomwydtes|-|Massa-opdatering - Basies|Massa-opdatering - Uitgebrei|-|Bou sleutels|-|Globale instellings"));
    switch (choice) {
    // Hiding changes only the columns, and applyDisableColumns then carries that over to the
    // fields of the record form.
    case 1: hideColumns(s); s.applyDisableColumns(); break;
    case 2: resetColumnWidths(s); s.applyDisableColumns(); break;
    case 3: massUpdate(s, false); s.refresh(); break;
    case 4: massUpdate(s, true); s.refresh(); break;
    case 5: buildKeys(s); s.refresh(); break;
    case 6: {
        // Remembered before the settings are edited, since afterwards the old filter method can no
        // longer be read.
        const bool listBefore = s.filterMethod == 2;
        editGlobalSettings(s);
        // The edit mode may have been switched, so the in-place editor is created, dropped or
        // given its new actions at once, without closing the window.
        if (s.editModeChanged)
            s.editModeChanged();
        if (listBefore != (s.filterMethod == 2)) {
            // The old method's filter goes with it.
            if (listBefore) {
                resetFilterList(s);
                showFilterPanel(s, false);
            } else {
                clearFilter(s);
            }
        }
        s.refresh();
        break;
    }
    default: break;
    }
}

} // namespace

} // namespace zrv01::browse

using namespace zrv01::browse;

// Gives the window with its controls alone, with no file opened and no handlers attached.
std::unique_ptr<rt::Window> PROBROWSECLASS::browseWindow()
{
    return std::make_unique<BrowseWindow>(QStringLiteral("60L(2)|M@s20@"));
}

// Opens the file, builds the columns from its fields and the saved settings, connects window, view
// and browse, and runs the window until it closes. Session holds pointers to the local objects
// made here, and the handlers capture them by reference, so these objects have to stay alive until
// ask has returned and the window is killed.
void PROBROWSECLASS::BROWSE(const QString &filter, int key, int locatorField, int keyField)
{
    Q_UNUSED(keyField);
    DEBUGOUTPUT(QStringLiteral("Browse"), QStringLiteral("Begin"));
    if (!BROWSERELATIONMANAGER) {
        rt::message(QStringLiteral("ProBrowseClass not initialized"), QStringLiteral("Cannot Browse"), rt::MessageIcon::Information);
        return;
    }
    rt::RelationManager &relation = *BROWSERELATIONMANAGER;
    // From here on the file is open. It is closed by relation.close at the very end, so a new
    // early return below this point would have to close it as well.
    if (!relation.open())
        return;
    Session s;
    s.object = this;
    s.file = &relation.file();
    s.decl = &s.file->decl();
    s.record = std::make_unique<RecordGroup>(RecordGroup::ofFile(*s.decl, s.file->buffer()));
    s.currentKey = BROWSEKEY;
    s.csvSeparator = rt::clipString(CSVSEPARATOR).isEmpty() ? QStringLiteral(",") : CSVSEPARATOR;
    s.startSeparator = s.csvSeparator;
    s.filterText = filter.left(4096);
    // The caller's key replaces BROWSEKEY only when a locator field comes with it; one without the
    // other is not enough.
    if (key >= 0 && locatorField >= 0)
        s.currentKey = key;
    if (BROWSEATTRIBUTE) {
        s.filterMethod = BROWSEATTRIBUTE->VALUE(QStringLiteral("FilterMethod")).toInt();
        // Without a setting records are changed through the form.
        const QString ask = BROWSEATTRIBUTE->VALUE(QStringLiteral("AskProcedure"));
        // 0 stands for editing in the list's rows. A blank setting must therefore be caught before
        // the conversion, since it would turn into 0 as well.
        s.askProcedure = rt::clipString(ask).isEmpty() ? 1 : ask.toInt();
        s.arrowAction = BROWSEATTRIBUTE->VALUE(QStringLiteral("ArrowAction")).toInt();
        s.deleteAction = BROWSEATTRIBUTE->VALUE(QStringLiteral("DeleteAction")).toInt();
        s.enterAction = BROWSEATTRIBUTE->VALUE(QStringLiteral("EnterAction")).toInt();
        s.focusLossAction = BROWSEATTRIBUTE->VALUE(QStringLiteral("FocusLossAction")).toInt();
        s.tabAction = BROWSEATTRIBUTE->VALUE(QStringLiteral("TabAction")).toInt();
        s.eipInsert = BROWSEATTRIBUTE->VALUE(QStringLiteral("EIPInsert")).toInt();
    }

    // Columns: one per field, with the saved widths and find settings.
    s.baseName = settingsBaseName(*s.file);
    const QString settingsFile = s.baseName + QStringLiteral("_browse.xml");
    const std::vector<ColumnSetting> saved = loadSettings(settingsFile);
    for (int i = 0; i < int(s.decl->fields.size()); ++i) {
        const rt::FieldDecl &f = s.decl->fields[size_t(i)];
        // The test comes before a column is added, so a file with exactly MaxColumns fields is
        // shown complete and without the message.
        if (int(s.columns.size()) == MaxColumns) {
            if (COLUMNWARNING)
                rt::message(QStringLiteral("No of columns in table: %1|Maximum no of columns to view: %2||Increase number of columns in global extension")
                                .arg(s.decl->fields.size())
                                .arg(MaxColumns),
                            QStringLiteral("Cannot display all columns"), rt::MessageIcon::Information);
            break;
        }
        ColumnName c;
        c.COLFIELDNO = i;
        // The number is filled up to four digits: the first column is "F0001" and the twelfth
        // "F0012".
        c.QUEUECOLNAME = QStringLiteral("F%1").arg(s.columns.size() + 1, 4, 10, QLatin1Char('0'));
        c.RECORDCOLNAME = f.name;
        c.RECORDFIELDNAME = f.column;
        QString picture;
        // A picture from the field definitions comes first, matched on the column name in either
        // letter case. Only when none is found, or it is blank, does the field's type decide.
        if (FIELDDEFQ)
            for (const FIELDDEFQTYPE &d : *FIELDDEFQ)
                if (rt::clipString(d.FIELDNAME).compare(f.column, Qt::CaseInsensitive) == 0) {
                    picture = rt::clipString(d.FIELDPICTURE);
                    break;
                }
        if (picture.isEmpty())
            picture = defaultPicture(f);
        c.FIELDPICTURE = picture;
        c.EXPORTFIELDNAME = c.RECORDFIELDNAME;
        c.isString = f.type == rt::FieldType::String;
        // Dates and times are left out by their picture as well as by the type, because a plain
        // number field can hold either.
        c.numeric = !c.isString && !picture.startsWith(QLatin1String("@d"), Qt::CaseInsensitive)
            && !picture.startsWith(QLatin1String("@t"), Qt::CaseInsensitive) && f.type != rt::FieldType::Date;
        // Width: the wider of the header and a sample value, plus a margin.
        const QString p = picture.left(2).toLower();
        // The sample is as wide as values commonly get: X repeated for the length of a text, 31
        // December 2099 for a date, a long row of nines for a number. Only texts are limited by
        // COLUMNWIDTH.
        int dataWidth = 0;
        if (p == QLatin1String("@s"))
            dataWidth = std::min<int>(textWidth(QString(picture.mid(2).toInt(), QLatin1Char('X'))), COLUMNWIDTH);
        else if (p == QLatin1String("@d"))
            dataWidth = textWidth(rt::picturetext::format(picture, QVariant::fromValue(qint64(rt::dayNumber(2099, 12, 31)))));
        else if (p == QLatin1String("@t"))
            dataWidth = textWidth(rt::picturetext::format(picture, QVariant::fromValue(qint64(23 * 360000 + 59 * 6000 + 59 * 100 + 1))));
        else
            dataWidth = textWidth(rt::picturetext::format(picture, QVariant::fromValue(*rt::Decimal::fromString(u"99999999999999999999999999999999"))));
        c.DEFAULTWIDTH = std::max(textWidth(c.RECORDFIELDNAME), dataWidth) + WidthMargin;
        c.FORMATCOL = changesText(picture) ? 1 : 0;
        // The search uses the field's name exactly as it is written on closing, so a renamed field
        // finds no row and begins again with its default width.
        const auto hit = std::find_if(saved.begin(), saved.end(), [&c](const ColumnSetting &r) { return r.COLNAME == c.RECORDCOLNAME; });
        if (hit != saved.end()) {
            // There is no setting of its own for hidden columns; the width of 0 stands for it.
            c.HIDECOL = hit->COLWIDTH == 0 ? 1 : 0;
            c.REPLACE = hit->COLREPLACE;
            c.FINDTYPE = hit->COLFINDTYPE;
            c.FINDCASE = hit->COLFINDCASE;
            c.FINDSTRING = hit->COLFINDSTRING;
            c.REPLACESTRING = hit->COLREPLACESTRING;
            // For a picture that leaves the text unchanged the saved export format has no meaning
            // and is not taken over.
            if (c.FORMATCOL)
                c.FORMATFOREXPORT = hit->COLFORMAT;
            c.width = hit->COLWIDTH;
        } else {
            c.width = c.DEFAULTWIDTH;
        }
        s.columns.push_back(c);
    }

    // The window can be made only now, because its list needs the format of the finished columns.
    BrowseWindow w(s.listFormat());
    s.window = &w;
    CFILTERLIST filterList;
    s.filterList = &filterList;
    QString dropped;
    rt::BrowseView view(*s.file);
    s.view = &view;
    // The files of the other browsers are made known to the view, so that a filter can name their
    // fields. The browsed file is left out because it is the view's own.
    if (BROWSERLISTQ)
        for (const BROWSERLISTQTYPE &b : *BROWSERLISTQ)
            if (b.BROWSER && b.BROWSER->file() && b.BROWSER->file() != s.file)
                view.addFilterFile(*b.BROWSER->file());
    for (const RELATEDBROWSERQTYPE &r : *RELATEDBROWSERQ)
        if (r.BROWSER && r.BROWSER->file() && r.BROWSER->file() != s.file)
            view.addFilterFile(*r.BROWSER->file());
    rt::Browse b(w, List, view, relation);
    s.browse = &b;
    // Sort orders are added in the order of the keys, so key k is order k + 1. selectOrder in the
    // open handler and setFilter count on this.
    for (int k = 0; k < int(s.decl->keys.size()); ++k) {
        int locator = -1;
        // The key the caller asked for looks for the caller's field, and the others look for
        // LOCATORFIELD. With key 1 and locator field 4, order 2 gets field 4 if it is part of that
        // key. A field that is not part of the key leaves -1.
        for (const rt::KeyComponent &c : s.decl->keys[size_t(k)].components)
            if (c.field == (k == s.currentKey && key >= 0 ? locatorField : LOCATORFIELD))
                locator = c.field;
        (void)b.addSortOrder(k, locator, rt::LocatorKind::Incremental);
    }
    for (const ColumnName &c : s.columns)
        b.addColumn(c.COLFIELDNO);
    b.setCloseControl(CloseButton);
    // A command that is not permitted is never connected to its button. The open handler disables
    // that button too.
    if (ALLOWINSERT)
        b.setInsertControl(InsertButton);
    if (ALLOWCHANGE)
        b.setChangeControl(EditButton);
    if (ALLOWDELETE)
        b.setDeleteControl(DeleteButton);
    b.setConfirmDelete([&s] { return confirmDelete(s); });
    // The browser's own rights hold for every way into a record, edited in place too.
    b.setRequestAllowed([this](int request) {
        return request == rt::request::Insert ? ALLOWINSERT != 0
               : request == rt::request::Change ? ALLOWCHANGE != 0
                                                 : ALLOWDELETE != 0;
    });
    // Edit mode "in place": the list's own rows take the changes, with the chosen actions.
    std::unique_ptr<rt::EditInPlace> inPlace;
    // Creates or drops the in-place editor to match askProcedure, where 0 means in place. s.eip is
    // a bare pointer to it and is set right after, before applyDisableColumns uses it.
    s.editModeChanged = [&] {
        if (s.askProcedure == 0 && !inPlace)
            inPlace = std::make_unique<rt::EditInPlace>(b);
        else if (s.askProcedure != 0 && inPlace)
            inPlace.reset();
        s.eip = inPlace.get();
        if (inPlace) {
            inPlace->setActions(s.enterAction, s.tabAction, s.focusLossAction, s.arrowAction);
            inPlace->setInsertPoint(s.eipInsert);
            inPlace->setDeleteAction(s.deleteAction);
        }
        s.applyDisableColumns();
    };

    // Loading: a small file whole, a larger one a page at a time.
    countRecords(s);
    // An unknown count is treated like a large file. With a FILELOADEDMAX of 1000 and 40 records
    // the file is loaded whole and the page gets max(1, 40, 1000) = 1000 rows.
    s.fileLoaded = s.countKnown && NUMBEROFRECORDS <= FILELOADEDMAX;
    // A file loaded whole keeps room for the records inserted while it is shown.
    if (s.fileLoaded)
        b.setPageRows(std::max({1, NUMBEROFRECORDS, int(FILELOADEDMAX)}));

    // The record form: every described field, saved through the relation manager so that the
    // relations' rules hold for changed key fields.
    s.editor.INIT(&relation, BROWSEKEY, *s.record, s.decl->label);
    s.editor.GRIDON = 1;
    s.editor.CONFIRMSAVE = CONFIRMSAVE;
    s.editor.CASCADEUPDATES = 1;
    // BLOB and MEMO fields are not described to the form. The others are named with the file's
    // prefix, a colon and the field name.
    if (FIELDDEFQ)
        for (const FIELDDEFQTYPE &d : *FIELDDEFQ)
            if (d.FIELDTYPE != QLatin1String("BLOB") && d.FIELDTYPE != QLatin1String("MEMO"))
                s.editor.SETFIELD(FILEPREFIX + QLatin1Char(':') + rt::clipString(d.FIELDNAME), d.FIELDTYPE, d.FIELDPICTURE,
                                  d.EXTERNALNAME, d.DIM1, d.DIM2, d.DIM3, d.DIM4);
    // The first call has to wait until the form is initialised, because it goes on to
    // applyDisableColumns, which sets the form's fields.
    s.editModeChanged();
    b.setUpdateProcedure([&s, &relation] {
        // The request is read and cleared at once, so that a procedure called from here does not
        // find it still set. The answer stays Cancelled unless an insert or a change succeeds.
        const int request = GLOBALREQUEST();
        GLOBALREQUEST() = 0;
        int answer = rt::response::Cancelled;
        if (request == rt::request::Insert) {
            // A new record shows all its fields, including those of hidden columns.
            // applyDisableColumns puts the hidden state back after the form has closed.
            s.editor.HIDEALL(false);
            const int edited = s.editor.EDIT(*s.record, inLanguage("Insert", "nuwe rekord"));
            // Completed needs both steps: the form confirmed and the record accepted by the file
            // manager.
            if (edited != 0 && relation.fileManager().insert())
                answer = rt::response::Completed;
            s.applyDisableColumns();
        } else if (request == rt::request::Change) {
            answer = s.editor.EDIT(true) != 0 ? rt::response::Completed : rt::response::Cancelled;
        }
        GLOBALRESPONSE() = answer;
    });

    w.on(rt::Event::OpenWindow, 0, [&] {
        DEBUGOUTPUT(QStringLiteral("Browse"), QStringLiteral("After EVENT:OpenWindow ThisWindow.TakeWindowEvent"));
        w.setCaption(s.decl->label);
        if (QWidget *widget = w.widget()) {
            // When the widget sits inside another window, its parent is the frame that is moved
            // and sized. The closing code picks the frame in the same way, so the place is saved
            // and restored for the same widget.
            QWidget *frame = widget->window() != widget ? widget->parentWidget() : widget;
            // An XPOS of 0 counts as no stored place, and the window then stays where it opened. A
            // stored size is raised to at least 200 by 120.
            if (OPENMAXIMIZED || MAXIMIZED)
                frame->showMaximized();
            else if (XPOS != 0)
                frame->setGeometry(XPOS, YPOS, std::max(WIDTH, 200), std::max(HEIGHT, 120));
        }
        s.applyFormat();
        w.setEnabled(RelatedButton, !RELATEDBROWSERQ->empty());
        // Reset filter starts disabled. The setFilter call below enables it again when the opening
        // filter is accepted, so this line has to stay above it.
        w.setEnabled(ResetButton, false);
        if (!ALLOWINSERT)
            w.setEnabled(InsertButton, false);
        if (!ALLOWCHANGE)
            w.setEnabled(EditButton, false);
        if (!ALLOWDELETE)
            w.setEnabled(DeleteButton, false);
        if (s.currentKey >= 0)
            b.selectOrder(s.currentKey + 1);
        if (!rt::clipString(s.filterText).isEmpty())
            (void)setFilter(s, s.filterText, true);
        s.applyDisableColumns();
        // The filter list: every shown field is a column of it; its queries are kept under the
        // browsed file's label.
        filterList.INIT(FilterList, &w);
        filterList.APPNAME = QStringLiteral("BrowseAnyTable");
        filterList.PROCNAME = FILELABEL.left(50);
        if (INIMGR)
            filterList.INITINI(INIMGR);
        else
            (void)filterList.INITINI(QStringLiteral("zrv01.INI"), 0);
        for (const ColumnName &c : s.columns) {
            const rt::FieldDecl &f = s.decl->fields[size_t(c.COLFIELDNO)];
            const qint32 type = filterType(f, c.FIELDPICTURE);
            // Only dates and times pass on their picture; the other types are given an empty one.
            const bool pictured = type == CFILTERBASE::DateType || type == CFILTERBASE::TimeType;
            filterList.ADDCOL_(c.RECORDFIELDNAME, f.name, type, pictured ? c.FIELDPICTURE : QString(), false);
        }
        // The event objects made here belong to their trees and are deleted with them, so no
        // pointer is kept.
        if (auto *tree = qobject_cast<QTreeWidget *>(w.controlWidget(FilterList)))
            new FilterListEvents(w, tree, &dropped);
        if (QTreeWidget *records = listWidget(w)) {
            new RecordsDrag(records);
            // The records scroll sideways inside the window (asking room for all of the up to 70
            // columns would put those past the window's edge out of reach); the first FIXEDCOLNO
            // columns stay in place meanwhile.
            rt::setScrollsSideways(records);
            rt::setFixedColumns(records, std::clamp(int(FIXEDCOLNO), 0, int(s.columns.size())));
            // Grid lines between the rows and columns of the records.
            if (GRIDON)
                records->setStyleSheet(QStringLiteral(
                    "QTreeView::item { border-right: 1px solid #d4d4d4; border-bottom: 1px solid #d4d4d4; }"
                    "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
        }
    });
    b.addAfterRefreshHook([&] {
        // Related tables need a highlighted record, so the button is also disabled while the list
        // shows no rows. The hook repeats the test after each refresh.
        w.setEnabled(RelatedButton, !RELATEDBROWSERQ->empty() && !b.page().empty());
    });
    w.alertKey(Qt::Key_F3);
    w.alertKey(int(Qt::CTRL) | Qt::Key_F);
    w.on(rt::Event::AlertKey, -1, [&] {
        const int pressed = w.currentEvent().key;
        // F3 goes on with the last search. If none has been set up, it acts like Ctrl+F and posts
        // a press of the Find button.
        if (pressed == Qt::Key_F3 && s.searchColumn != 0)
            findNext(s, true);
        else if (pressed == Qt::Key_F3 || pressed == (int(Qt::CTRL) | Qt::Key_F))
            w.post(rt::Event::Accepted, FindButton);
    });
    w.on(rt::Event::Accepted, OpenButton, [&] {
        // With fewer than two browsers in the list there is no other table to choose.
        if (!BROWSERLISTQ || BROWSERLISTQ->size() < 2)
            return;
        if (browseOther(s)) {
            // lastOther counts from 1, hence the - 1. The other browser runs inside this handler,
            // and this list is refreshed when it returns.
            PROBROWSECLASS *other = (*BROWSERLISTQ)[size_t(s.lastOther - 1)].BROWSER;
            if (other)
                other->BROWSE();
            s.refresh();
        }
    });
    w.on(rt::Event::Accepted, SortButton, [&] { chooseSortKey(s); });
    w.on(rt::Event::Accepted, FindButton, [&] {
        QTreeWidget *tree = listWidget(w);
        // The search works with columns counted from 1. Without a current column Qt gives -1,
        // which becomes 0 and then column 1.
        const int column = tree ? std::max(0, tree->currentColumn()) + 1 : 1;
        askFind(s, column);
        if (s.searchColumn != 0)
            findNext(s, false);
    });
    w.on(rt::Event::Accepted, FilterButton, [&] {
        if (s.filterMethod == 2)
            showFilterPanel(s, w.isHidden(QbeGroup));
        else
            editFilter(s);
    });
    w.on(rt::Event::Accepted, ResetButton, [&] {
        if (s.filterMethod == 2) {
            resetFilterList(s);
            showFilterPanel(s, false);
        } else {
            clearFilter(s);
        }
    });
    // The filter-list panel.
    w.on(rt::Event::Accepted, FilterList, [&] { filterList.ONALERTKEY(CFILTERLIST::DoubleClick); });
    w.on(rt::Event::AlertKey, FilterList, [&] {
        const int key = w.currentEvent().key;
        if (key == DroppedKey)
            filterList.ONDROP(std::exchange(dropped, QString()));
        else
            filterList.ONALERTKEY(key);
    });
    w.on(rt::Event::Accepted, ButtonReset, [&] { resetFilterList(s); });
    w.on(rt::Event::Accepted, ButtonSaveQuery, [&] { filterList.SAVE(); });
    w.on(rt::Event::Accepted, ButtonSaveAs, [&] { filterList.SAVEAS(); });
    w.on(rt::Event::Accepted, ButtonLoadQuery, [&] {
        (void)filterList.LOAD();
        applyFilterList(s);
    });
    w.on(rt::Event::Accepted, ButtonApply, [&] { applyFilterList(s); });
    w.on(rt::Event::Accepted, RelatedButton, [&] { browseRelated(s); });
    w.on(rt::Event::Accepted, ExportButton, [&] {
        if (!b.page().empty())
            exportBrowse(s);
    });
    w.on(rt::Event::Accepted, ToolsButton, [&] { toolsMenu(s); });
    w.on(rt::Event::Accepted, InfoButton, [&] {
        // A count that was not known at opening is tried again now, before the list is built from
        // it.
        if (!s.countKnown)
            countRecords(s);
        zrv01::QueueViewer::VIEW(infoQueue(s), QStringLiteral("Info"));
    });
    // Both ways of closing read the widths, because after ask has returned only the values kept in
    // the session are saved.
    w.on(rt::Event::CloseWindow, 0, [&] { s.takeWidths(); });
    w.on(rt::Event::Accepted, CloseButton, [&] { s.takeWidths(); });

    DEBUGOUTPUT(QStringLiteral("Browse"), QStringLiteral("Before ThisWindow.Run"));
    (void)w.ask();

    // Closing: the window's place and the columns' widths and find settings are kept.
    if (QWidget *widget = w.widget()) {
        QWidget *frame = widget->window() != widget ? widget->parentWidget() : widget;
        MAXIMIZED = frame->isMaximized() ? 1 : 0;
        const QRect r = frame->geometry();
        XPOS = r.x();
        YPOS = r.y();
        WIDTH = r.width();
        HEIGHT = r.height();
    }
    zrv01::FieldQueue q = settingsQueue();
    // The rows for the window's place pass no column, and their other fields stay as clearRecord
    // left them.
    auto add = [&q](const QString &name, qint32 width, const ColumnName *c) {
        q.clearRecord();
        q.setValue(0, name);
        q.setValue(1, QString::number(width));
        if (c) {
            q.setValue(2, QString::number(c->FORMATFOREXPORT));
            q.setValue(3, QString::number(c->REPLACE));
            q.setValue(4, QString::number(c->FINDTYPE));
            q.setValue(5, QString::number(c->FINDCASE));
            q.setValue(6, c->FINDSTRING);
            q.setValue(7, c->REPLACESTRING);
        }
        q.add();
    };
    for (const ColumnName &c : s.columns)
        add(c.RECORDCOLNAME, c.HIDECOL ? 0 : c.width, &c);
    // These go into the same list as the columns, told apart only by their names.
    add(QStringLiteral("XPos"), XPOS, nullptr);
    add(QStringLiteral("YPos"), YPOS, nullptr);
    add(QStringLiteral("Width"), WIDTH, nullptr);
    add(QStringLiteral("Height"), HEIGHT, nullptr);
    add(QStringLiteral("Maximized"), MAXIMIZED, nullptr);
    PROQCLASS proq;
    (void)proq.EXPORTTOXML(q, QStringLiteral("Settings"), rt::findFileNoCase(settingsFile));
    // The window is taken down first. The session's pointers are then cleared so that nothing
    // reaches the local objects through it, and the file is closed last, when the window no longer
    // uses it.
    w.kill();
    s.window = nullptr;
    s.filterList = nullptr;
    s.eip = nullptr;
    s.editModeChanged = nullptr;
    s.browse = nullptr;
    relation.close();
    DEBUGOUTPUT(QStringLiteral("Browse"), QStringLiteral("End of ThisWindow.Kill"));
}
