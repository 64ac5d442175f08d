// Edit in place (see editinplace.h). The entry boxes live on the list widget's row; their keys
// become window events for the list, so the row is saved on the procedure thread.
#include "runtime/core/language.h"
#include "runtime/ui/editinplace.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

#include "runtime/core/picture.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/fixedcolumns.h"
#include "runtime/records/browseview.h"
#include "runtime/records/fieldvalue.h"
#include "runtime/ui/listformat.h"
#include "runtime/ui/message.h"
#include "runtime/ui/picturetext.h"
#include "runtime/ui/textentry.h"
#include "runtime/ui/window.h"

namespace rt {

namespace {

// AlertKey codes of the row's entries: + 16 * column + Key, so that a key is taken for the cell
// whose entry reported it, whichever widget the focus is on by then.
constexpr int EipKeyBase = 0x00F00000;   // apart from the browse's codes (browse_p.h)
constexpr int EipKeyEnd = EipKeyBase + 0x10000;

// Reports the keys of one entry box of the row to the window.
class EntryKeys : public QObject
{
public:
    EntryKeys(Window &window, int list, QLineEdit *edit, const std::vector<QPointer<QLineEdit>> *row,
              std::set<int> *owed)
        : QObject(edit), m_window(&window), m_list(list), m_row(row), m_owed(owed)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A cell entered owes its rule until it is left; the focus coming back with its window or
        // from a popup is no new entry.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
                return false;
            if (event->type() == QEvent::FocusIn)
                m_owed->insert(columnOf());
            else
                post(EditInPlace::Key::FocusLoss);   // to another cell of the row or out of it
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *ke = static_cast<QKeyEvent *>(event);
        switch (ke->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: post(EditInPlace::Key::Enter); return true;
        case Qt::Key_Tab: post(EditInPlace::Key::Tab); return true;
        case Qt::Key_Backtab: post(EditInPlace::Key::BackTab); return true;
        case Qt::Key_Up: post(EditInPlace::Key::Up); return true;
        case Qt::Key_Down: post(EditInPlace::Key::Down); return true;
        case Qt::Key_Escape: post(EditInPlace::Key::Escape); return true;
        default: return false;
        }
    }

private:
    int columnOf() const
    {
        int column = 0;
        for (size_t c = 0; c < m_row->size(); ++c)
            if ((*m_row)[c] == parent())
                column = int(c);
        return column;
    }
    void post(EditInPlace::Key key)
    {
        m_window->post(WindowEvent{Event::AlertKey, m_list, EipKeyBase + 16 * columnOf() + int(key), false});
    }

    Window *m_window;
    int m_list;
    const std::vector<QPointer<QLineEdit>> *m_row;
    std::set<int> *m_owed;
};

// The refusal of a row the rights do not let the user open, naming the right.
QString refusalText(int request)
{
    const bool insert = request == request::Insert;
    return insert ? inLanguage("You do not have the Insert right: no new row is opened.",
                               "Jy het nie die reg Voeg by nie: geen nuwe ry word oopgemaak nie.")
                  : inLanguage("You do not have the Change right: the existing row is not opened.",
                               "Jy het nie die reg Verander nie: die bestaande ry word nie oopgemaak nie.");
}

bool asksFirst(int action)
{
    const int what = action & 7;
    return what == eipaction::Default || what == eipaction::Prompted;
}

} // namespace

struct EditInPlace::Private
{
    Browse *browse = nullptr;
    std::map<int, bool> editable;
    std::set<int> upper;
    int enterAction = eipaction::Always;
    int tabAction = eipaction::Always;
    int focusAction = eipaction::Always;
    int arrowAction = eipaction::Always | eipaction::Remain | eipaction::RetainColumn;
    int insertPoint = eipinsert::After;
    int deleteAction = eipaction::Prompted;
    std::function<void()> beforeSave;
    std::function<bool()> saveCheck;
    std::function<bool()> writer;
    std::function<void()> afterSave;
    std::function<bool(int)> cellDone;
    int keyColumn = -1;               // the column whose entry reported the key being handled
    std::map<int, std::function<QString()>> required;   // column -> its message

    bool editing = false;
    bool isNew = false;
    int row = -1;                     // page row under edit
    int column = 0;
    std::set<int> owed;               // cells entered whose rule has not run since
    QByteArray before;                // the buffer before the row opened
    std::vector<QPointer<QLineEdit>> entries;   // per list column; null where none
    std::vector<QPointer<QObject>> keyFilters;  // the key filter installed on each entry
    std::vector<QString> texts;       // the row buffer when no widget shows it

    Window &window() const { return browse->window(); }
    RecordFile &file() const { return browse->view().primary(); }
    QTreeWidget *tree() const { return qobject_cast<QTreeWidget *>(window().controlWidget(browse->list())); }

    bool isEditable(int c) const
    {
        const auto it = editable.find(c);
        if (it != editable.end())
            return it->second;
        return browse->columnJoin(c) < 0;
    }
    int firstEditable() const
    {
        for (int c = 0; c < browse->columnCount(); ++c)
            if (isEditable(c))
                return c;
        return -1;
    }
    QString pictureOf(int c) const
    {
        const auto format = ListFormat::parse(window().format(browse->list()));
        if (!format || c >= int(format->columns().size()))
            return QString();
        return format->columns()[size_t(c)].picture;
    }

    void openEditors(int focusColumn)
    {
        const int n = browse->columnCount();
        entries.assign(size_t(n), nullptr);
        keyFilters.assign(size_t(n), nullptr);
        texts.assign(size_t(n), QString());
        const BrowseRow &r = browse->page()[size_t(row)];
        for (int c = 0; c < n; ++c)
            texts[size_t(c)] = picturetext::format(pictureOf(c), browse->view().value(r, browse->columnJoin(c), browse->columnField(c)));
        QTreeWidget *t = tree();
        QTreeWidgetItem *item = t ? t->topLevelItem(row) : nullptr;
        column = isEditable(focusColumn) ? focusColumn : firstEditable();
        owed.clear();
        if (column >= 0)
            owed.insert(column);
        if (!item)
            return;
        for (int c = 0; c < n; ++c) {
            if (!isEditable(c))
                continue;
            auto *edit = new QLineEdit(texts[size_t(c)]);
            if (isTextPicture(pictureOf(c)))
                refuseOutsideWindows1252(edit);
            int limit = picturetext::inputLength(pictureOf(c));
            // A text column takes no more characters than its field holds.
            if (browse->columnJoin(c) < 0) {
                const FieldDecl &fd = file().decl().fields[size_t(browse->columnField(c))];
                if (fd.type == FieldType::String && (limit <= 0 || fd.size < limit))
                    limit = fd.size;
            }
            if (limit > 0)
                edit->setMaxLength(std::max(limit, int(texts[size_t(c)].size())));   // a wide figure shows whole
            if (upper.count(c))
                QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
                    const int at = edit->cursorPosition();
                    edit->setText(text.toUpper());
                    edit->setCursorPosition(at);
                });
            auto *keys = new EntryKeys(window(), browse->list(), edit, &entries, &owed);
            edit->installEventFilter(keys);
            // A fixed column's entry lies on the list's fixed part.
            cellView(t, c)->setIndexWidget(t->model()->index(row, c), edit);
            entries[size_t(c)] = edit;
            keyFilters[size_t(c)] = keys;
        }
        if (column >= 0 && entries[size_t(column)])
            entries[size_t(column)]->setFocus(Qt::OtherFocusReason);
    }

    void closeEditors()
    {
        for (size_t c = 0; c < entries.size(); ++c)
            if (entries[c]) {
                texts[c] = entries[c]->text();
                // The filter reads `entries`; it must not see the entry's last events.
                if (c < keyFilters.size() && keyFilters[c]) {
                    entries[c]->removeEventFilter(keyFilters[c]);
                    keyFilters[c]->deleteLater();
                }
                entries[c]->deleteLater();
            }
        entries.clear();
        keyFilters.clear();
        owed.clear();
        editing = false;
    }

    void focusCell(int c)
    {
        column = c;
        if (c >= 0 && c < int(entries.size()) && entries[size_t(c)])
            entries[size_t(c)]->setFocus(Qt::OtherFocusReason);
    }

    // Runs the rule of a cell being left; false keeps the focus on the cell, which owes its rule
    // again.
    bool runRule(int c)
    {
        owed.erase(c);
        if (!cellDone || cellDone(c))
            return true;
        owed.insert(c);
        focusCell(c);
        return false;
    }

    // The rules every cell entered still owes, however it was left (a click on another cell,
    // row or window), before the row is written.
    bool runOwedRules()
    {
        while (!owed.empty())
            if (!runRule(*owed.begin()))
                return false;
        return true;
    }

    // The record of the row the list shows as its current one when that is another row than the
    // one under edit (a click on another row); 0 when none.
    qint64 movedTo() const
    {
        const int shown = window().value(browse->list()).toInt() - 1;
        if (shown == row || shown < 0 || shown >= int(browse->page().size()))
            return 0;
        return browse->page()[size_t(shown)].position;
    }

    // The highlight follows the row the user moved to once the row left is saved or abandoned,
    // so that what the list shows highlighted is what Change opens.
    void follow(qint64 position)
    {
        if (position == 0)
            return;
        const auto &page = browse->page();
        for (size_t r = 0; r < page.size(); ++r)
            if (page[r].position == position) {
                browse->highlight(int(r));
                return;
            }
        browse->refreshAt(position);
    }

    // The row stays open: it is the list's current row again and its cell has the focus.
    void keepRow()
    {
        if (!editing)
            return;
        window().setValue(browse->list(), row + 1);
        focusCell(column);
    }

    // The question whether to save the row: 1 Yes, 2 No, 3 Cancel.
    int askSave() const
    {
        return message(inLanguage("Do you want to save the changes to this row?",
                                  "Wil u die veranderinge aan hierdie ry stoor?"),
                       window().caption(), MessageIcon::Question, inLanguage("&Yes|&No|&Cancel", "&Ja|&Nee|&Kanselleer"),
                       1);
    }

    QString textOf(int c) const
    {
        if (c < int(entries.size()) && entries[size_t(c)])
            return entries[size_t(c)]->text();
        return c < int(texts.size()) ? texts[size_t(c)] : QString();
    }
};

EditInPlace::EditInPlace(Browse &browse)
    : d(std::make_unique<Private>())
{
    d->browse = &browse;
    browse.setEditInPlace(this);
}

EditInPlace::~EditInPlace()
{
    d->browse->setEditInPlace(nullptr);
}

void EditInPlace::setEditable(int column, bool editable) { d->editable[column] = editable; }
void EditInPlace::setUpperCase(int column) { d->upper.insert(column); }

void EditInPlace::setActions(int enter, int tab, int focusLoss, int arrow)
{
    d->enterAction = enter;
    d->tabAction = tab;
    d->focusAction = focusLoss;
    d->arrowAction = arrow;
}

void EditInPlace::setInsertPoint(int point) { d->insertPoint = point; }
void EditInPlace::setDeleteAction(int action) { d->deleteAction = action; }
int EditInPlace::deleteAction() const { return d->deleteAction; }

void EditInPlace::setBeforeSave(std::function<void()> hook) { d->beforeSave = std::move(hook); }
void EditInPlace::setSaveCheck(std::function<bool()> check) { d->saveCheck = std::move(check); }
void EditInPlace::setWriter(std::function<bool()> writer) { d->writer = std::move(writer); }
void EditInPlace::setAfterSave(std::function<void()> hook) { d->afterSave = std::move(hook); }
void EditInPlace::setCellDone(std::function<bool(int)> hook) { d->cellDone = std::move(hook); }
void EditInPlace::setRequired(int column, std::function<QString()> message) { d->required[column] = std::move(message); }
bool EditInPlace::isEditing() const { return d->editing; }
bool EditInPlace::isNewRow() const { return d->editing && d->isNew; }
int EditInPlace::column() const { return d->column; }
QString EditInPlace::text(int column) const { return d->textOf(column); }

void EditInPlace::setText(int column, const QString &text)
{
    if (column < int(d->entries.size()) && d->entries[size_t(column)])
        d->entries[size_t(column)]->setText(text);
    if (column < int(d->texts.size()))
        d->texts[size_t(column)] = text;
}

bool EditInPlace::edit(int request, int column)
{
    if (d->editing && !save())
        return false;
    Browse &b = *d->browse;
    // Every way into a row (the buttons, Enter, a double-click, an arrow that goes on editing the
    // next row) comes here: an existing row opens only with the Change right, a new one only with
    // the Insert right.
    if (!b.requestAllowed(request)) {
        message(refusalText(request), d->window().caption(), MessageIcon::Exclamation);
        return false;
    }
    RecordFile &f = d->file();
    // A row appended goes after the list's last row, which is shown first.
    if (request == request::Insert && d->insertPoint == eipinsert::Append)
        b.scroll(int(Event::ScrollBottom));
    d->before = QByteArray(reinterpret_cast<const char *>(f.buffer()), f.decl().recordSize);
    if (request == request::Insert) {
        // The new row shows the number it will most likely get; the number is drawn when the
        // row is written (a number another station took meanwhile gives way to the next).
        (void)b.primeNewRecord();
        BrowseRow row;
        row.record = QByteArray(reinterpret_cast<const char *>(f.buffer()), f.decl().recordSize);
        row.joined.resize(size_t(b.view().joinCount()));
        const int current = std::max(0, b.highlighted());
        if (d->insertPoint == eipinsert::Before)
            d->row = current;
        else if (d->insertPoint == eipinsert::Append)
            d->row = int(b.page().size());
        else
            d->row = b.page().empty() ? 0 : current + 1;
        b.insertPageRow(d->row, row);
        d->row = b.highlighted();
        d->isNew = true;
    } else {
        if (!b.fetchHighlighted())
            return false;
        d->row = b.highlighted();
        d->isNew = false;
    }
    d->editing = true;
    d->openEditors(column >= 0 ? column : d->firstEditable());
    return true;
}

bool EditInPlace::save()
{
    if (!d->editing)
        return true;
    if (!d->runOwedRules())
        return false;
    Browse &b = *d->browse;
    RecordFile &f = d->file();
    const qint64 movedTo = d->movedTo();
    for (int c = 0; c < b.columnCount(); ++c) {
        if (!d->isEditable(c) || b.columnJoin(c) >= 0)
            continue;
        QString refusal;
        const auto value = picturetext::parse(d->pictureOf(c), d->textOf(c), &refusal);
        const FieldDecl &fd = f.decl().fields[size_t(b.columnField(c))];
        if (!value || !setFieldValue(fd, f.buffer(), *value)) {
            if (refusal.isEmpty())
                refusal = inLanguage("The value \"%1\" does not fit this column.",
                                     "Die waarde \"%1\" pas nie in hierdie kolom nie.")
                              .arg(d->textOf(c));
            message(refusal, d->window().caption(), MessageIcon::Exclamation);
            d->column = c;
            if (c < int(d->entries.size()) && d->entries[size_t(c)])
                d->entries[size_t(c)]->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    for (const auto &[c, text] : d->required) {
        if (!d->textOf(c).trimmed().isEmpty())
            continue;
        message(text(), d->window().caption(), MessageIcon::Exclamation);
        d->column = c;
        if (c < int(d->entries.size()) && d->entries[size_t(c)])
            d->entries[size_t(c)]->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (d->beforeSave)
        d->beforeSave();
    if (d->saveCheck && !d->saveCheck())
        return false;
    const bool written = d->writer ? d->writer() : d->isNew ? b.relation().insert() : b.relation().update();
    if (!written)
        return false;   // reported by the managers; the row stays open with its entries
    d->closeEditors();
    b.refreshAt(f.position());
    d->follow(movedTo);
    if (d->afterSave)
        d->afterSave();
    return true;
}

void EditInPlace::abandon()
{
    if (!d->editing)
        return;
    Browse &b = *d->browse;
    RecordFile &f = d->file();
    const qint64 movedTo = d->movedTo();
    d->closeEditors();
    if (d->isNew) {
        b.removePageRow(d->row);
    }
    std::memcpy(f.buffer(), d->before.constData(), size_t(d->before.size()));
    b.refresh();
    d->follow(movedTo);
}

bool EditInPlace::leave()
{
    if (!d->editing)
        return true;
    if (asksFirst(d->focusAction)) {
        const int answer = d->askSave();
        if (answer == 3) {
            d->keepRow();
            return false;
        }
        if (answer == 2) {
            abandon();
            return true;
        }
    }
    if (save())
        return true;
    d->keepRow();
    return false;
}

void EditInPlace::key(Key key)
{
    if (!d->editing)
        return;
    // The column whose entry reported the key, else the one that has the focus now.
    if (d->keyColumn >= 0 && d->keyColumn < int(d->entries.size()) && d->entries[size_t(d->keyColumn)]) {
        d->column = d->keyColumn;
    } else {
        for (size_t c = 0; c < d->entries.size(); ++c)
            if (d->entries[c] && d->entries[c]->hasFocus())
                d->column = int(c);
    }
    d->keyColumn = -1;
    if (key != Key::Escape && key != Key::FocusLoss && !d->runRule(d->column))
        return;
    int action = eipaction::Always;
    int move = 0;   // rows to move for "remain editing"
    switch (key) {
    case Key::Escape:
        abandon();
        return;
    case Key::Tab:
    case Key::BackTab: {
        const int step = key == Key::Tab ? 1 : -1;
        int c = d->column + step;
        while (c >= 0 && c < d->browse->columnCount() && !d->isEditable(c))
            c += step;
        if (c >= 0 && c < d->browse->columnCount()) {
            d->column = c;
            d->owed.insert(c);
            if (d->entries[size_t(c)])
                d->entries[size_t(c)]->setFocus(Qt::TabFocusReason);
            return;
        }
        if (key == Key::BackTab)
            return;
        action = d->tabAction;
        move = 1;
        break;
    }
    case Key::Enter: action = d->enterAction; move = 1; break;
    case Key::FocusLoss: {
        // Reported when the focus left an entry: a click on another cell of the row runs the rule
        // of the cell it left; the row is saved only when the focus is outside it now (entries of
        // a row just closed report their own going too).
        QWidget *now = QApplication::focusWidget();
        if (!now)
            return;
        for (size_t c = 0; c < d->entries.size(); ++c)
            if (d->entries[c] && d->entries[c] == now) {
                const int left = d->column;
                if (left != int(c) && d->owed.count(left) && !d->runRule(left))
                    return;
                d->column = int(c);
                return;
            }
        // Focus taken by a button (clicked, or pressed by its letter): the press waits behind
        // this event, and where the user cancels the row's question it is dropped with it.
        if (!leave())
            d->window().dropPendingPresses(now);
        return;
    }
    case Key::Up: action = d->arrowAction; move = -1; break;
    case Key::Down: action = d->arrowAction; move = 1; break;
    }
    if (asksFirst(action)) {
        const int answer = d->askSave();
        if (answer == 3) {
            d->keepRow();
            return;
        }
        action = (answer == 1 ? eipaction::Always : eipaction::Never) | (action & ~7);
    }
    const int column = (action & eipaction::RetainColumn) ? d->column : d->firstEditable();
    if ((action & 7) == eipaction::Never)
        abandon();
    else if (!save())
        return;
    if (!(action & eipaction::Remain) || move == 0)
        return;
    Browse &b = *d->browse;
    auto current = [&b]() -> qint64 { return b.highlighted() >= 0 ? b.page()[size_t(b.highlighted())].position : 0; };
    const qint64 before = current();
    b.scroll(int(move > 0 ? Event::ScrollDown : Event::ScrollUp));
    if (current() != before && current() != 0)
        (void)edit(request::Change, column);
}

bool EditInPlace::filterEvent(const WindowEvent &event)
{
    if (event.event == Event::AlertKey && (event.key & 0x00FFFFFF) >= EipKeyBase && (event.key & 0x00FFFFFF) < EipKeyEnd) {
        const int code = (event.key & 0x00FFFFFF) - EipKeyBase;
        d->keyColumn = code / 16;
        key(Key(code % 16));
        return false;
    }
    if (!d->editing)
        return true;
    // A click on another row leaves the row as focus leaving it does: saved, or asked about first
    // where that asks. (A new current cell in the same row is only the entries taking the focus.)
    if (event.event == Event::NewSelection)
        return d->window().value(d->browse->list()).toInt() - 1 == d->row || leave();
    // The list's own moves while a row is open save it first.
    if (event.event == Event::ScrollUp || event.event == Event::ScrollDown || event.event == Event::PageUp
        || event.event == Event::PageDown || event.event == Event::ScrollTop || event.event == Event::ScrollBottom)
        return save();
    return true;
}

} // namespace rt
