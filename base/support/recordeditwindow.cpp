// The record editor's two EDIT operations and their window: a list of name and value rows whose
// value cell opens an entry (or, for values above 255 bytes, a multi-line text) in place. Keys of
// the edit controls are handed to the editor, which moves between rows as a list of fields is
// worked through; a value the field cannot hold is refused where it was typed.
//
// States of one edit:  OPENING --> EDITING (one value cell open, or none) --Save/Cancel/close-->
// CLOSED. The record buffer changes only when Save or Cancel writes the rows into it.
#include "base/support/prorecordeditclass.h"

#include <cstring>

#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include "base/dictionary/globals.h"
#include "base/services/fieldqueue.h"
#include "base/services/proqclass.h"
#include "base/services/queueviewer.h"
#include "base/support/profontclass.h"
#include "base/support/recordgroup.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/message.h"
#include "runtime/ui/picturetext.h"
#include "runtime/ui/window.h"

namespace {

enum : int { List = 1, FieldNameEntry, FieldValueEntry, FieldTextBox, ExportButton, OkButton, CancelButton };

constexpr int LongestShortValue = 255;   // longer values are edited in the multi-line text
constexpr int LongestValue = 4096;       // longer fields are not listed

class RecordEditWindow final : public rt::Window
{
public:
    RecordEditWindow()
        : rt::Window(QStringLiteral("Window"), QStringLiteral("Edit"), QSize(320, 200))
    {
        setProcedureName(QStringLiteral("ProRecordEdit"));
        add({.type = rt::ControlType::List, .useName = QStringLiteral("?LIST"),
             .format = QStringLiteral("120L(2)|M~Column~@s80@300L(2)|M~Value~@s255@")});
        add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?FIELDNAME"), .picture = QStringLiteral("@s60"),
             .hidden = true});
        add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?FIELDVALUE"), .picture = QStringLiteral("@s255"),
             .hidden = true});
        add({.type = rt::ControlType::Text, .useName = QStringLiteral("?FIELDTEXT"), .hidden = true});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?EXPORTBUTTON"), .text = QStringLiteral("Export")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?OKBUTTON"), .text = QStringLiteral("&Save")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CANCELBUTTON"), .text = QStringLiteral("&Cancel")});
    }
};

// One row of the list.
struct EditRow
{
    QString FIELDNAME;
    QString FIELDVALUE;       // the value as text: numbers plain, dates as day numbers
    qint32 FIELDCOLNO = 0;    // the field's position in the record
    qint32 FIELDQNO = 0;      // the row of the field list, or the entry of the caller's queue, from 1
    qint32 FIELDLEN = 0;
    bool ISTEXT = false;
    QString FIELDTYPE;
    QString PICTURE;
    bool DISABLED = false;
};

bool pictureKind(const QString &picture, const char *prefix)
{
    return picture.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// Date, time and pattern values are shown through their pictures; the others as they stand.
QString shownValue(const EditRow &row)
{
    const QString picture = rt::clipString(row.PICTURE);
    if (pictureKind(picture, "@d") || pictureKind(picture, "@t") || pictureKind(picture, "@p"))
        return rt::picturetext::format(picture, row.FIELDVALUE.toLongLong());
    return row.FIELDVALUE;
}

// The value an entry of this picture holds for the row's text.
QVariant entryValue(const QString &picture, const QString &text)
{
    if (pictureKind(picture, "@n")) {
        const auto d = rt::Decimal::fromString(text.trimmed().isEmpty() ? QStringLiteral("0") : text.trimmed());
        return d ? QVariant::fromValue(*d) : QVariant::fromValue(rt::Decimal());
    }
    if (pictureKind(picture, "@d") || pictureKind(picture, "@t") || pictureKind(picture, "@p"))
        return text.toLongLong();
    return text;
}

QString plainText(const QVariant &value)
{
    if (value.canConvert<rt::Decimal>() && value.typeId() == qMetaTypeId<rt::Decimal>())
        return value.value<rt::Decimal>().toString();
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return QString::number(value.toLongLong());
    return value.toString();
}

// Hands the keys the editor moves by to its window as alert keys of the control.
class EditKeys final : public QObject
{
public:
    EditKeys(rt::Window &window, int control, QObject *parent) : QObject(parent), m_window(window), m_control(control) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *ke = static_cast<QKeyEvent *>(event);
        const int key = ke->key();
        const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
        const bool ctrl = mods == Qt::ControlModifier, plain = mods == Qt::NoModifier;
        bool handled = false;
        switch (key) {
        case Qt::Key_Tab: case Qt::Key_Escape: case Qt::Key_PageUp: case Qt::Key_PageDown:
            handled = plain || (ctrl && key != Qt::Key_Tab && key != Qt::Key_Escape);
            break;
        case Qt::Key_Backtab: handled = true; break;
        case Qt::Key_Home: case Qt::Key_End: handled = plain || ctrl; break;
        case Qt::Key_Return: case Qt::Key_Enter: handled = plain && m_control == FieldValueEntry; break;
        case Qt::Key_Up: case Qt::Key_Down: handled = plain && m_control == FieldValueEntry; break;
        default: break;
        }
        if (!handled)
            return false;
        m_window.post({rt::Event::AlertKey, m_control, key | int(mods), false});
        return true;
    }

private:
    rt::Window &m_window;
    int m_control;
};

// One run of the record form.
class EditSession
{
public:
    EditSession(PRORECORDEDITCLASS &editor, RecordGroup *record, EditQueue *queue, const QString &title)
        : m_editor(editor), m_record(record), m_queue(queue), m_title(rt::clipString(title))
    {
    }

    int run();

private:
    void fillRows();
    void fitNumericPictures();
    void showRows();
    QTreeWidget *tree() const { return qobject_cast<QTreeWidget *>(m_window.controlWidget(List)); }
    void beginEdit(int row);
    // Takes the open cell's text into its row; false (after a message) when the field cannot hold it.
    bool acceptEdit();
    void closeEditor();
    void move(int key);
    void goTo(int row);
    int visibleRows() const;
    void writeRows();
    bool changed() const;
    void restore();
    void save();
    void cancel();
    void exportRows();
    void keepGeometry();

    PRORECORDEDITCLASS &m_editor;
    RecordGroup *m_record;
    EditQueue *m_queue;
    QString m_title;
    QByteArray m_saved;
    std::vector<EditRow> m_rows;
    RecordEditWindow m_window;
    int m_editing = 0;            // the row whose value cell is open; 0: none
    int m_current = 0;            // the list's current row
    int m_result = 0;
};

void EditSession::fillRows()
{
    m_rows.clear();
    if (m_queue) {
        for (size_t i = 0; i < m_queue->size(); ++i) {
            const EditQueueEntry &e = (*m_queue)[i];
            EditRow row;
            row.FIELDNAME = (m_editor.DEBUGON ? QString::number(i + 1) + QLatin1Char(' ') : QString()) + e.name;
            row.FIELDVALUE = e.value;
            row.FIELDCOLNO = row.FIELDQNO = qint32(i + 1);
            row.FIELDTYPE = QStringLiteral("STRING");
            row.PICTURE = e.picture;
            row.FIELDLEN = e.length;
            row.ISTEXT = row.FIELDLEN > LongestShortValue;
            if (row.FIELDLEN <= LongestValue)
                m_rows.push_back(row);
        }
        return;
    }
    const RecordFieldQ &fields = *m_editor.RECORDFIELDQ;
    for (size_t i = 0; i < fields.size(); ++i) {
        const RECORDFIELDQTYPE &f = fields[i];
        if (f.HIDDEN || f.ISGROUP || f.ISOVER != 0 || f.FIELDNO > m_record->fieldCount())
            continue;
        EditRow row;
        row.FIELDNAME = (m_editor.DEBUGON ? QString::number(i + 1) + QLatin1Char(' ') : QString()) + f.FIELDNAME;
        row.FIELDVALUE = m_record->text(f.FIELDNO, f.DIMNO);
        row.FIELDCOLNO = f.FIELDNO;
        row.FIELDQNO = qint32(i + 1);
        row.DISABLED = f.DISABLED || m_editor.READONLY;
        row.FIELDTYPE = f.FIELDTYPE;
        row.PICTURE = f.FIELDPICTURE;
        row.FIELDLEN = f.FIELDSIZE;
        row.ISTEXT = row.FIELDLEN > LongestShortValue;
        if (row.FIELDLEN <= LongestValue)
            m_rows.push_back(row);
    }
}

void EditSession::fitNumericPictures()
{
    zrv01::FieldQueue changes({{"Q:Row", zrv01::QueueFieldKind::Number, 0},
                               {"Q:Name", zrv01::QueueFieldKind::Text, 80},
                               {"Q:OldPicture", zrv01::QueueFieldKind::Text, 40},
                               {"Q:NewPicture", zrv01::QueueFieldKind::Text, 40},
                               {"Q:Value", zrv01::QueueFieldKind::Text, 64}});
    for (size_t i = 0; i < m_rows.size(); ++i) {
        EditRow &row = m_rows[i];
        const QString picture = rt::clipString(row.PICTURE);
        if (!pictureKind(picture, "@n"))
            continue;
        const QString value = rt::clipString(row.FIELDVALUE).trimmed();
        QString replaced;
        const auto number = rt::Decimal::fromString(value.isEmpty() ? QStringLiteral("0") : value);
        if (!number) {
            replaced = QStringLiteral("@s255");
        } else if (const std::optional<rt::Picture> p = rt::Picture::parse(picture);
                   p && p->format(*number).trimmed().startsWith(QLatin1Char('#'))) {   // its own width
            int length = int(value.size());
            const qsizetype point = value.lastIndexOf(QLatin1Char('.'));
            int decimals = 2;
            if (point >= 0) {
                decimals = length - int(point + 1);
                length = int(point + 1);
            }
            replaced = QStringLiteral("@n%1.%2").arg(length / 3 + 1 + decimals + length).arg(decimals);
        }
        if (replaced.isEmpty())
            continue;
        changes.setValue(0, QString::number(i + 1));
        changes.setValue(1, row.FIELDNAME);
        changes.setValue(2, picture);
        changes.setValue(3, replaced);
        changes.setValue(4, value.left(64));
        changes.add();
        row.PICTURE = replaced;
    }
    if (changes.records() > 0)
        zrv01::QueueViewer::VIEW(changes, QStringLiteral("Pictures changed to fit field size or type"));
}

void EditSession::showRows()
{
    std::vector<QVariantList> rows;
    for (const EditRow &row : m_rows)
        rows.push_back({row.FIELDNAME, shownValue(row)});
    m_window.setRows(List, rows);
    if (m_current >= 1)
        m_window.setValue(List, m_current);
    // The current row's name stands out in bold on silver; GRIDON draws the cells' borders.
    if (QTreeWidget *t = tree())
        t->setStyleSheet(QStringLiteral("QTreeView::item:selected { color: black; background: #c0c0c0; font-weight: bold; }")
                         + (m_editor.GRIDON ? QStringLiteral("QTreeView::item { border-right: 1px solid #c0c0c0; "
                                                             "border-bottom: 1px solid #c0c0c0; }")
                                            : QString()));
}

int EditSession::visibleRows() const
{
    QTreeWidget *t = tree();
    if (!t || !t->topLevelItemCount())
        return 1;
    const int h = std::max(1, t->visualItemRect(t->topLevelItem(0)).height());
    return std::max(1, t->viewport()->height() / h);
}

void EditSession::beginEdit(int row)
{
    if (row < 1 || row > int(m_rows.size()))
        return;
    m_current = row;
    m_window.setValue(List, row);
    showRows();
    const EditRow &r = m_rows[size_t(row - 1)];
    const int control = r.ISTEXT ? FieldTextBox : FieldValueEntry;
    QTreeWidget *t = tree();
    QWidget *w = m_window.controlWidget(control);
    if (!t || !w)
        return;
    QTreeWidgetItem *item = t->topLevelItem(row - 1);
    t->scrollToItem(item);
    if (w->parentWidget() != t->viewport())
        w->setParent(t->viewport());
    QRect cell = t->visualItemRect(item);
    cell.setLeft(t->header()->sectionViewportPosition(1));
    cell.setWidth(std::max(t->header()->sectionSize(1), 80));
    if (r.ISTEXT)
        cell.setHeight(std::max(cell.height() * 4, 80));
    w->setGeometry(cell);
    QFont bold = t->font();
    bold.setBold(true);
    w->setFont(bold);
    if (r.ISTEXT) {
        m_window.setValue(FieldTextBox, r.FIELDVALUE);
    } else {
        const QString picture = rt::clipString(r.PICTURE).isEmpty() ? QStringLiteral("@s255") : rt::clipString(r.PICTURE);
        if (!m_window.setPicture(FieldValueEntry, picture))
            (void)m_window.setPicture(FieldValueEntry, QStringLiteral("@s255"));
        m_window.setValue(FieldValueEntry, entryValue(m_window.picture(FieldValueEntry), r.FIELDVALUE));
    }
    m_window.setReadOnly(control, r.DISABLED);
    m_window.setHidden(control, false);
    w->show();
    w->raise();
    m_editing = row;
    m_window.select(control);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->selectAll();
}

bool EditSession::acceptEdit()
{
    if (!m_editing)
        return true;
    EditRow &r = m_rows[size_t(m_editing - 1)];
    QString text;
    if (r.ISTEXT) {
        text = m_window.value(FieldTextBox).toString();
    } else {
        auto *edit = qobject_cast<QLineEdit *>(m_window.controlWidget(FieldValueEntry));
        QString refusal;
        const auto value = rt::picturetext::parse(m_window.picture(FieldValueEntry), edit ? edit->text() : QString(), &refusal);
        if (!value) {
            rt::message(refusal, m_window.caption(), rt::MessageIcon::Exclamation);
            m_window.select(FieldValueEntry);
            return false;
        }
        text = plainText(*value);
    }
    if (!r.DISABLED && m_record && !m_queue) {
        QString refusal;
        const auto stored = m_record->checkValue(r.FIELDCOLNO, text, &refusal);
        if (!stored) {
            rt::message(refusal, m_window.caption(), rt::MessageIcon::Exclamation);
            m_window.select(r.ISTEXT ? FieldTextBox : FieldValueEntry);
            return false;
        }
        text = *stored;
    }
    if (!r.DISABLED)
        r.FIELDVALUE = text;
    closeEditor();
    return true;
}

void EditSession::closeEditor()
{
    if (!m_editing)
        return;
    const bool isText = m_rows[size_t(m_editing - 1)].ISTEXT;
    m_editing = 0;
    m_window.setHidden(isText ? FieldTextBox : FieldValueEntry, true);
    showRows();
}

void EditSession::goTo(int row)
{
    if (row > int(m_rows.size())) {
        m_window.select(m_editor.READONLY ? CancelButton : OkButton);
        return;
    }
    if (row < 1) {
        m_window.select(CancelButton);
        return;
    }
    beginEdit(row);
}

void EditSession::move(int key)
{
    const int current = m_editing ? m_editing : m_current;
    if (!acceptEdit())
        return;
    const int rows = int(m_rows.size()), visible = visibleRows();
    const int plain = key & ~int(Qt::KeyboardModifierMask);
    const bool ctrl = key & Qt::ControlModifier;
    QTreeWidget *t = tree();
    switch (plain) {
    case Qt::Key_Tab: case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Down:
        goTo(current + 1);
        break;
    case Qt::Key_Backtab: case Qt::Key_Escape: case Qt::Key_Up:
        goTo(current - 1);
        break;
    case Qt::Key_PageUp:
        if (ctrl) {
            goTo(1);
        } else {
            const int target = current < visible ? 1 : current - visible + 1;
            if (t && target >= 1)
                t->scrollToItem(t->topLevelItem(target - 1), QAbstractItemView::PositionAtTop);
            goTo(target);
        }
        break;
    case Qt::Key_PageDown:
        if (ctrl) {
            goTo(rows);
        } else if (current > rows - visible) {
            if (t && rows)
                t->scrollToItem(t->topLevelItem(rows - 1), QAbstractItemView::PositionAtBottom);
            goTo(rows);
        } else {
            if (t)
                t->scrollToItem(t->topLevelItem(current - 1), QAbstractItemView::PositionAtTop);
            goTo(current + visible - 1);
        }
        break;
    case Qt::Key_Home:
        goTo(1);
        break;
    case Qt::Key_End:
        if (ctrl)
            goTo(rows);
        else
            m_window.select(m_editor.READONLY ? CancelButton : OkButton);
        break;
    default:
        break;
    }
}

void EditSession::writeRows()
{
    for (const EditRow &row : m_rows) {
        const RECORDFIELDQTYPE &f = (*m_editor.RECORDFIELDQ)[size_t(row.FIELDQNO - 1)];
        if (row.DISABLED)
            continue;
        if (const auto stored = m_record->checkValue(f.FIELDNO, row.FIELDVALUE))
            m_record->setText(f.FIELDNO, f.DIMNO, *stored);
    }
}

bool EditSession::changed() const
{
    return m_record && std::memcmp(m_record->data(), m_saved.constData(), size_t(m_saved.size())) != 0;
}

void EditSession::restore()
{
    if (m_record)
        std::memcpy(m_record->data(), m_saved.constData(), size_t(m_saved.size()));
}

void EditSession::save()
{
    if (!acceptEdit())
        return;
    if (m_queue) {
        for (const EditRow &row : m_rows)
            (*m_queue)[size_t(row.FIELDQNO - 1)].value = row.FIELDVALUE;
        m_result = 1;
        keepGeometry();
        m_window.close(rt::response::Completed);
        return;
    }
    writeRows();
    const int cascade = m_editor.CASCADEUPDATES;
    m_result = cascade + 1;
    if (changed() && (m_editor.CONFIRMSAVE || cascade == 2)) {
        const QString buttons = cascade == 0 ? rt::inLanguage("Yes|No", "Ja|Nee")
            : cascade == 1                   ? rt::inLanguage("Cascade|No", "Kaskade|Nee")
                                             : rt::inLanguage("Yes|Cascade|No", "Ja|Kaskade|Nee");
        const int answer = rt::message(rt::inLanguage("Record changed - Save changes", "Rekord verander - Stoor veranderinge"),
                                       rt::inLanguage("Confirm", "Bevestig"), rt::MessageIcon::Exclamation, buttons);
        const int no = cascade == 2 ? 3 : 2;
        if (answer == no) {
            restore();
            m_result = 0;
        } else {
            m_result = cascade == 0 ? 1 : cascade == 1 ? 2 : answer;
        }
    }
    keepGeometry();
    m_window.close(rt::response::Completed);
}

void EditSession::cancel()
{
    if (!m_editor.READONLY && !m_queue) {
        if (m_editing)
            (void)acceptEdit();
        writeRows();
        if (changed() && m_editor.CONFIRMSAVE) {
            const int answer = rt::message(rt::inLanguage("Record changed - Discard changes",
                                                          "Rekord verander - Gooi veranderinge weg"),
                                           rt::inLanguage("Confirm", "Bevestig"), rt::MessageIcon::Exclamation,
                                           rt::inLanguage("Yes|No", "Ja|Nee"), 1);
            if (answer != 1) {
                // Back to the editing: the rows keep the changes, the buffer what it held.
                restore();
                if (!m_rows.empty())
                    beginEdit(std::max(m_current, 1));
                return;
            }
        }
    }
    restore();
    m_result = 0;
    keepGeometry();
    m_window.close(rt::response::Cancelled);
}

void EditSession::exportRows()
{
    if (!acceptEdit())
        return;
    const QString name = PRORECORDEDITCLASS::exportFileName(m_title, m_rows.empty() ? QString() : m_rows.front().FIELDVALUE);
    const auto file = rt::saveFileDialog(rt::inLanguage("Save ", "Stoor ") + m_title, QDir::current().filePath(name),
                                         QStringLiteral("CSV File (*.csv);;XML File (*.xml)"));
    if (!file)
        return;
    zrv01::FieldQueue queue({{"Q:ExportName", zrv01::QueueFieldKind::Text, 80},
                             {"Q:ExportValue", zrv01::QueueFieldKind::Text, 1024}});
    for (const EditRow &row : m_rows) {
        queue.setValue(0, row.FIELDNAME);
        queue.setValue(1, row.FIELDVALUE.left(1024));
        queue.add();
    }
    PROQCLASS utility;
    if (file->contains(QLatin1String(".csv"), Qt::CaseInsensitive))
        (void)utility.EXPORTTOCSV(queue, QString(), *file, false);
    else
        (void)utility.EXPORTTOXML(queue, QStringLiteral("Record"), *file);
}

void EditSession::keepGeometry()
{
    QWidget *w = m_window.widget();
    if (!w)
        return;
    QWidget *frame = w->window() == w ? w : w->parentWidget();
    if (!frame)
        frame = w;
    m_editor.MAXIMIZED = frame->isMaximized();
    if (!frame->isMaximized()) {
        const QRect r = frame->geometry();
        m_editor.XPOS = r.x();
        m_editor.YPOS = r.y();
        m_editor.WIDTH = r.width();
        m_editor.HEIGHT = r.height();
    }
}

int EditSession::run()
{
    if (m_record)
        m_saved = QByteArray(reinterpret_cast<const char *>(m_record->data()), m_record->size());
    fillRows();
    fitNumericPictures();
    PROFONTCLASS font;
    // The calling window's font, which the edit window takes.
    QString callerFont;
    qint32 callerSize = 0;
    if (rt::Window *caller = rt::Window::active(); caller && caller->widget()) {
        callerFont = caller->widget()->font().family();
        callerSize = caller->widget()->font().pointSize();
    }
    m_window.on(rt::Event::OpenWindow, 0, [&] {
        m_window.setCaption(rt::inLanguage("Edit %1", "Wysig %1").arg(m_title).trimmed());
        if (!m_editor.CONFIRMSAVE)
            m_window.setText(OkButton, QStringLiteral("OK"));
        if (m_editor.READONLY) {
            m_window.setHidden(OkButton, true);
            m_window.setText(CancelButton, rt::inLanguage("&Close", "&Sluit"));
        }
        for (int control : {FieldValueEntry, FieldTextBox})
            if (QWidget *w = m_window.controlWidget(control))
                w->installEventFilter(new EditKeys(m_window, control, w));
        // End and the moves past the last row put the focus on a button: Enter then presses it.
        for (int control : {ExportButton, OkButton, CancelButton})
            if (auto *b = qobject_cast<QPushButton *>(m_window.controlWidget(control)))
                b->setAutoDefault(true);
        // The edit controls open over the list's cells, so only the list takes the height the
        // window has to spare.
        if (QTreeWidget *t = tree())
            if (auto *grid = qobject_cast<QGridLayout *>(t->parentWidget()->layout())) {
                int listRow = 0, column = 0, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(grid->indexOf(t), &listRow, &column, &rowSpan, &columnSpan);
                for (int r = 0; r < grid->rowCount(); ++r)
                    grid->setRowStretch(r, r == listRow ? 1 : 0);
                for (int control : {FieldValueEntry, FieldTextBox})
                    if (QWidget *w = m_window.controlWidget(control))
                        w->setParent(t->viewport());
            }
        if (QTreeWidget *t = tree(); t && m_editor.LINEHEIGHT > 0)
            t->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(m_editor.LINEHEIGHT + 4));
        font.DUMMYFEQ = 4096;
        font.INIT(m_window, QStringLiteral("editonthespot"), callerFont, callerSize);
        QWidget *w = m_window.widget();
        QWidget *frame = w && w->window() != w ? w->parentWidget() : w;
        if (frame && m_editor.MAXIMIZED)
            frame->showMaximized();
        else if (frame && m_editor.XPOS != 0)
            frame->setGeometry(m_editor.XPOS, m_editor.YPOS, m_editor.WIDTH, m_editor.HEIGHT);
        if (!m_rows.empty())
            beginEdit(1);
        else
            showRows();
    });
    m_window.on(rt::Event::NewSelection, List, [&] {
        const int row = m_window.value(List).toInt();
        if (row == m_editing || row < 1)
            return;
        if (!acceptEdit()) {
            m_window.setValue(List, m_editing);
            return;
        }
        beginEdit(row);
    });
    m_window.on(rt::Event::Selected, List, [&] {
        // The keyboard brought the focus to the list (and it still has it): its current value
        // cell opens.
        QWidget *list = m_window.controlWidget(List);
        if (!m_editing && !m_rows.empty() && list && list->hasFocus())
            beginEdit(std::max(m_current, 1));
    });
    m_window.on(rt::Event::AlertKey, FieldValueEntry, [&] { move(m_window.currentEvent().key); });
    m_window.on(rt::Event::AlertKey, FieldTextBox, [&] { move(m_window.currentEvent().key); });
    m_window.on(rt::Event::Accepted, OkButton, [&] { save(); });
    m_window.on(rt::Event::Accepted, CancelButton, [&] { cancel(); });
    m_window.on(rt::Event::Accepted, ExportButton, [&] { exportRows(); });
    m_window.on(rt::Event::CloseWindow, 0, [&] {
        keepGeometry();
        m_result = 0;
    });
    (void)m_window.ask();
    m_window.kill();
    return m_result;
}

} // namespace

std::unique_ptr<rt::Window> PRORECORDEDITCLASS::editWindow()
{
    return std::make_unique<RecordEditWindow>();
}

QString PRORECORDEDITCLASS::exportFileName(const QString &title, const QString &firstValue)
{
    QString name = rt::clipString(title);
    const qsizetype point = name.indexOf(QLatin1Char('.'));
    if (point >= 0)
        name = name.mid(point + 1);
    QString file = name + QLatin1Char('_') + rt::clipString(firstValue);
    PROQCLASS::LEGALIZEFILENAME(file);
    return file;
}

int PRORECORDEDITCLASS::EDIT(RecordGroup &record, const QString &title, bool rebuild, EditQueue *queue)
{
    if (rebuild)
        (void)BUILDRECORDFIELDQ(record, *RECORDFIELDQ, FIELDREFQ.get());
    EditSession session(*this, &record, queue, title);
    return session.run();
}

int PRORECORDEDITCLASS::EDIT(bool loaded)
{
    const QString caption = QStringLiteral("Error proRecordEditClass");
    if (!EDITRELATIONMANAGER || !EDITFILEBUFFER) {
        rt::message(QStringLiteral("Object not initialized"), QStringLiteral("proRecordEditClass"), rt::MessageIcon::Information);
        return 0;
    }
    rt::RelationManager &relation = *EDITRELATIONMANAGER;
    const bool cascading = CASCADEUPDATES != 0;
    if (cascading && !relation.open()) {
        rt::message(QStringLiteral("EditRelationManager.Open"), caption, rt::MessageIcon::Information);
        return 0;
    }
    int result = 0;
    bool fetched = true;
    if (!loaded) {
        const auto &keys = relation.file().decl().keys;
        const bool unique = EDITFILEKEY >= 0 && EDITFILEKEY < int(keys.size())
            && (keys[size_t(EDITFILEKEY)].unique || keys[size_t(EDITFILEKEY)].primary);
        if (!unique) {
            rt::message(QStringLiteral("FileManager Fetch|The key is not unique"), caption, rt::MessageIcon::Information);
            fetched = false;
        } else if (!relation.fileManager().fetch(EDITFILEKEY)) {
            rt::message(QStringLiteral("FileManager Fetch|Make sure to set the key values"), caption,
                        rt::MessageIcon::Information);
            fetched = false;
        }
    }
    if (fetched) {
        result = EDIT(*EDITFILEBUFFER, FILEDESCRIPTION, false, nullptr);
        if (result == 1 && !relation.fileManager().update()) {
            rt::message(QStringLiteral("FileManager Update|Changes to record not saved"), caption,
                        rt::MessageIcon::Information);
            result = 0;
        } else if (result == 2 && !relation.update()) {
            rt::message(QStringLiteral("RelationManager Update|Changes to record not saved"), caption,
                        rt::MessageIcon::Information);
            result = 0;
        }
    }
    if (cascading)
        relation.close();
    return result;
}
