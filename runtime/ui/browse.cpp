// The browse (see browse.h): its settings, the update call with GLOBALREQUEST/GLOBALRESPONSE
// and record navigation, the delete, the lookup answer. The page, scrolling, locators and header
// sorting are in browselist.cpp; the shared state in browse_p.h.
#include "runtime/ui/browse.h"

#include <cstring>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTreeWidget>

#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/browse_p.h"
#include "runtime/records/browseview.h"
#include "runtime/ui/editinplace.h"
#include "runtime/records/fieldvalue.h"
#include "runtime/ui/listformat.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace rt {

using namespace browsedetail;

namespace {

// The browses whose update procedure runs on one procedure thread, innermost last.
struct AskingBrowses : ThreadData
{
    std::vector<Browse *> stack;
};

// Only the address of this constant matters: it is the key of the stack in the thread's context.
const char askingKey = 0;

// Returns this thread's stack, made at the first call and owned by the thread context from then
// on. Each procedure thread has its own, so no locking is needed.
std::vector<Browse *> &askingBrowses()
{
    auto &ctx = ThreadContext::current();
    if (auto *data = static_cast<AskingBrowses *>(ctx.data(&askingKey)))
        return data->stack;
    auto fresh = std::make_unique<AskingBrowses>();
    auto *raw = fresh.get();
    ctx.setData(&askingKey, std::move(fresh));
    return raw->stack;
}

// Keeps a browse on the stack for as long as its update procedure runs; the destructor takes it
// off however that call is left. Scopes must nest, as the pop removes whatever is last.
struct AskingScope
{
    explicit AskingScope(Browse *browse) { askingBrowses().push_back(browse); }
    ~AskingScope() { askingBrowses().pop_back(); }
    AskingScope(const AskingScope &) = delete;
    AskingScope &operator=(const AskingScope &) = delete;
};

} // namespace

// Lets a form that is still open show a record it just saved in the browse that called it. Only
// the innermost browse of this thread is considered, and only when its primary file is the same
// object as `file` and its window is open. The position is also kept for ask(), which highlights
// it when the insert ends.
void Browse::refreshAsking(const RecordFile &file, qint64 position)
{
    const std::vector<Browse *> &stack = askingBrowses();
    if (!stack.empty() && &stack.back()->view().primary() == &file && stack.back()->window().isOpen()) {
        stack.back()->d->addedInSeries = position;
        stack.back()->refreshAt(position);
    }
}

Browse::Browse(Window &window, int list, BrowseView &view, RelationManager &relate)
    : d(std::make_unique<Private>())
{
    d->q = this;
    d->window = &window;
    d->list = list;
    d->view = &view;
    d->relate = &relate;
    auto &ctx = ThreadContext::current();
    // The request meant for this browse is taken over and cleared at once, so that a procedure
    // started from here does not find it and take it for its own.
    d->request = ctx.globalRequest;
    ctx.globalRequest = 0;
    ctx.globalResponse = 0;
    // A copy of the caller's record, which the destructor puts back when a lookup ends without a
    // choice.
    d->savedBuffer = QByteArray(reinterpret_cast<const char *>(view.primary().buffer()), view.primary().decl().recordSize);

    // The list opens only after the window has, so the orders, columns and ranges set between the
    // constructor and the opening are in place by then.
    window.addAfterOpenHook([p = d.get()](Window &) { p->open(); });
    window.addEventFilter([this](Window &, const WindowEvent &e) { return filterEvent(e); });
    window.on(Event::NewSelection, list, [p = d.get()] {
        // The list counts rows from 1 and the page from 0: value 3 is page[2], and value 0 (no
        // row) becomes -1 and is ignored.
        const int row = p->window->value(p->list).toInt() - 1;
        if (row >= 0 && row < int(p->page.size())) {
            p->sel = row;
            p->locator.clear();
            p->takeHighlighted();
        }
    });
    // Enter or a double-click on a row: Select when choosing, else Change (or why not).
    window.on(Event::Accepted, list, [this] {
        if (d->selecting() && d->selectControl && d->window->isEnabled(d->selectControl))
            selectHighlighted();
        else if (d->changeControl && d->window->isEnabled(d->changeControl) && !d->page.empty())
            (void)ask(request::Change);
        else if (!d->selecting() && !d->page.empty())
            (void)d->tellRefused(request::Change, d->changeControl);
    });
    // The navigation buttons go to the list itself; the set...Control() methods map the buttons
    // that need a control of their own.
    window.setToolbarControl(ToolbarButton::Top, list);
    window.setToolbarControl(ToolbarButton::PageUp, list);
    window.setToolbarControl(ToolbarButton::Up, list);
    window.setToolbarControl(ToolbarButton::Down, list);
    window.setToolbarControl(ToolbarButton::PageDown, list);
    window.setToolbarControl(ToolbarButton::Bottom, list);
}

Browse::~Browse()
{
    delete d->followTimer.data();   // a window that outlives its browse looks no more
    // A lookup that chose nothing leaves the buffer as the caller had it.
    if (d->selecting() && d->window->response() != response::Completed)
        std::memcpy(d->view->primary().buffer(), d->savedBuffer.constData(), size_t(d->savedBuffer.size()));
}

void Browse::setSelectControl(int control)
{
    d->selectControl = control;
    d->window->on(Event::Accepted, control, [this] {
        if (d->selecting() && !d->page.empty())
            selectHighlighted();
    });
    // The toolbar's Select is mapped only in a lookup. The request was read in the constructor, so
    // it is known here.
    if (d->selecting())
        d->window->setToolbarControl(ToolbarButton::Select, control);
}

void Browse::setInsertControl(int control)
{
    d->insertControl = control;
    d->window->on(Event::Accepted, control, [this] { (void)ask(request::Insert); });
    d->window->setToolbarControl(ToolbarButton::Insert, control);
}

void Browse::setChangeControl(int control)
{
    d->changeControl = control;
    d->window->on(Event::Accepted, control, [this] {
        if (!d->page.empty())
            (void)ask(request::Change);
    });
    d->window->setToolbarControl(ToolbarButton::Change, control);
}

void Browse::setDeleteControl(int control)
{
    d->deleteControl = control;
    d->window->on(Event::Accepted, control, [this] { deleteHighlighted(); });
    d->window->setToolbarControl(ToolbarButton::Delete, control);
}

void Browse::setCloseControl(int control)
{
    d->closeControl = control;
    d->window->on(Event::Accepted, control, [this] {
        // In a lookup, Close means nothing was chosen: any response but Completed makes the
        // destructor restore the caller's buffer.
        d->window->close(d->selecting() ? response::Cancelled : response::Completed);
    });
}

void Browse::setSheet(int sheet)
{
    d->sheet = sheet;
    d->window->on(Event::NewSelection, sheet, [this] {
        // A sheet without a value counts as on its first tab. orderForTab() answers from 0 and
        // selectOrder() counts from 1, hence the + 1 below.
        const int o = d->orderForTab(std::max(1, d->window->value(d->sheet).toInt()));
        // A header sort hides the tab's own order, so choosing a tab goes back to that order even
        // when its number is unchanged.
        if (o != d->order || !d->headerSort.empty())
            selectOrder(o + 1);
    });
}

void Browse::mapTab(int tab, int order) { d->tabOrders[tab] = order; }

// Returns the order's number, counted from 1, which the other methods that take an `order` expect;
// they subtract 1 without checking, so 0 or an unknown number is not allowed.
int Browse::addSortOrder(int key, int locatorField, LocatorKind locator, int entryControl)
{
    Order o;
    o.key = key;
    o.locatorField = locatorField;
    o.locator = locator;
    o.entry = entryControl;
    d->orders.push_back(o);
    const int number = int(d->orders.size());
    if (locator == LocatorKind::Entry && entryControl)
        d->window->on(Event::Accepted, entryControl, [this, number, entryControl] {
            // Orders may share one entry control: each adds its own handler, and only that of the
            // current order locates.
            if (currentOrder() == number)
                d->locate(d->window->value(entryControl).toString().trimmed());
        });
    return number;
}

void Browse::addRange(int order, int field, const RecordFile &source, int sourceField)
{
    // Only the address of the source file is kept, so the file must live as long as the browse
    // uses the range.
    d->orders[size_t(order - 1)].ranges.push_back({field, &source, sourceField, {}});
}

void Browse::addRangeValue(int order, int field, const QVariant &value)
{
    d->orders[size_t(order - 1)].ranges.push_back({field, nullptr, 0, value});
}

void Browse::setRangeValue(int order, int field, const QVariant &value)
{
    // Changes only ranges added by addRangeValue(); one that follows a field of another file keeps
    // its source. A field without a fixed range is left without one.
    for (auto &r : d->orders[size_t(order - 1)].ranges)
        if (!r.source && r.field == field)
            r.value = value;
    // Another order picks the value up when it is next applied; only the current one needs it now.
    if (order == currentOrder())
        d->applyOrder();
}

void Browse::addOrderColumn(int order, int field, bool descending)
{
    d->orders[size_t(order - 1)].after.push_back({field, descending, true});
}

void Browse::setFilter(int order, const QString &filter) { d->orders[size_t(order - 1)].filter = filter; }
void Browse::setLocatorCase(int order, LocatorCase letterCase) { d->orders[size_t(order - 1)].locatorCase = letterCase; }
void Browse::setRowClick(RowClick handler) { d->rowClick = std::move(handler); }
void Browse::setSelectCheck(std::function<bool()> check) { d->selectCheck = std::move(check); }
void Browse::addColumn(int field, int join) { d->columns.push_back({field, join}); }
// Such a column belongs to no field, so columnField() and columnJoin() answer -1 for it.
void Browse::addColumnValue(ColumnValue value) { d->columns.push_back({-1, -1, std::move(value)}); }
void Browse::addHidden(int field, int join) { d->hidden.push_back({field, join}); }
int Browse::columnCount() const { return int(d->columns.size()); }
int Browse::columnField(int column) const { return d->columns[size_t(column)].field; }
int Browse::columnJoin(int column) const { return d->columns[size_t(column)].join; }

void Browse::setIcons(const QStringList &icons)
{
    d->icons = icons;
    d->window->setListIcons(d->list, icons);
}

void Browse::setCellStyle(CellStyle style) { d->cellStyle = std::move(style); }
void Browse::setPageRows(int rows) { d->pageRows = rows; }
void Browse::setUpdateProcedure(std::function<void()> procedure) { d->update = std::move(procedure); }
void Browse::setRequestAllowed(std::function<bool(int)> allowed) { d->allowed = std::move(allowed); }
// Without a check set, every request is allowed.
bool Browse::requestAllowed(int request) const { return !d->allowed || d->allowed(request); }
void Browse::setConfirmDelete(std::function<bool()> confirm) { d->confirmDelete = std::move(confirm); }
void Browse::setDeleteAction(std::function<void()> action) { d->deleteAction = std::move(action); }
void Browse::setPopupMenu(std::function<void()> menu) { d->ownMenu = std::move(menu); }

void Browse::addMenuItem(std::function<QString()> text, std::function<bool()> enabled, std::function<void()> chosen)
{
    d->menuItems.push_back({std::move(text), std::move(enabled), std::move(chosen)});
}
void Browse::addAfterRefreshHook(std::function<void()> hook) { d->afterRefresh.push_back(std::move(hook)); }
void Browse::setEditInPlace(EditInPlace *eip) { d->eip = eip; }
EditInPlace *Browse::editInPlace() const { return d->eip; }

// Changes only the page in memory, not the file. A position outside the page is moved to its
// nearest end, and the new row becomes the highlighted one.
void Browse::insertPageRow(int at, const BrowseRow &row)
{
    at = std::clamp(at, 0, int(d->page.size()));
    d->page.insert(d->page.begin() + at, row);
    d->sel = at;
    d->show();
}

void Browse::removePageRow(int at)
{
    if (at < 0 || at >= int(d->page.size()))
        return;
    d->page.erase(d->page.begin() + at);
    d->show();
}

int Browse::request() const { return d->request; }
bool Browse::selecting() const { return d->selecting(); }
BrowseView &Browse::view() const { return *d->view; }
RelationManager &Browse::relation() const { return *d->relate; }
Window &Browse::window() const { return *d->window; }
int Browse::list() const { return d->list; }
int Browse::currentOrder() const { return d->order + 1; }

bool Browse::fetchHighlighted()
{
    // Covers an empty page as well as no highlight; callers must not use the record buffer after
    // false.
    if (d->sel < 0 || d->sel >= int(d->page.size()))
        return false;
    // The row's record by what it is: another station's record that took its place is not it.
    const BrowseRow &row = d->page[size_t(d->sel)];
    return d->file().getPosition(row.position, row.record);
}

// Prepares the buffer for a new record that falls within the current order's ranges. False means
// the record could not be reserved, and ask() then opens no form.
bool Browse::primeNewRecord()
{
    RecordFile &f = d->file();
    d->relate->fileManager().primeRecord();
    // The range values come after primeRecord(), so they win over what it put in the same fields.
    // In a list limited to one customer, the new record starts with that customer.
    for (const auto &r : d->orders[size_t(d->order)].ranges) {
        if (r.source)
            f.assignField(r.field, r.source, r.sourceField);
        else
            (void)setFieldValue(f.decl().fields[size_t(r.field)], f.buffer(), r.value);
    }
    // An edit-in-place row is written by its own insert.
    return !d->reservesNewRecords || d->eip || reserveNewRecord(*d->relate);
}

void Browse::setReservesNewRecords(bool on) { d->reservesNewRecords = on; }

// Runs an insert or change from start to end and returns how it was answered; a refusal counts as
// Cancelled. With edit-in-place the list does the editing and the rest is skipped. Otherwise the
// request travels to the update procedure through the thread context, the answer comes back the
// same way, and the list is read again around the resulting record.
int Browse::ask(int request)
{
    if (d->tellRefused(request, request == request::Insert ? d->insertControl : d->changeControl))
        return response::Cancelled;
    if (d->allowed && !d->allowed(request))
        return response::Cancelled;
    // A browse that was itself opened to view changes nothing.
    if (d->request == request::View)
        return response::Cancelled;
    if (d->eip && (request == request::Insert || request == request::Change))
        return d->eip->edit(request) ? response::Completed : response::Cancelled;
    if (!d->update)
        return response::Cancelled;
    auto &ctx = ThreadContext::current();
    if (request == request::Insert) {
        if (!primeNewRecord())
            return response::Cancelled;
    } else if (!fetchHighlighted()) {
        // The highlighted record is gone or could not be read: the list is read again rather than
        // a form opened on the wrong record.
        refresh();
        return response::Cancelled;
    }
    int answer = response::Cancelled;
    d->addedInSeries = 0;
    for (;;) {
        // Set anew on each round, as the request is cleared after every call. The response and the
        // navigation request are emptied too, so nothing left from an earlier form is read as this
        // one's.
        ctx.globalRequest = request;
        ctx.globalResponse = 0;
        ctx.vcrRequest = vcr::None;
        {
            // The inner block ends the scope right after the form, before this browse refreshes or
            // scrolls.
            const AskingScope asking(this);
            d->update();
        }
        // A procedure that set no response counts as cancelled.
        answer = ctx.globalResponse ? ctx.globalResponse : response::Cancelled;
        ctx.globalRequest = 0;
        ctx.globalResponse = 0;
        const int move = ctx.vcrRequest;
        ctx.vcrRequest = vcr::None;
        // Only a saved change that asks for another record goes round again; an insert or a
        // cancelled form ends here.
        if (answer != response::Completed || move == vcr::None || request != request::Change)
            break;
        // The form saved and asks for the neighbouring record: open it again there.
        refreshAt(d->file().position());
        // Indexed by the navigation request less 1, so request 1 is ScrollDown and 6 is
        // ScrollBottom; the order must stay in step with the vcr constants.
        static const Event moves[] = {Event::ScrollDown, Event::ScrollUp, Event::PageDown, Event::PageUp,
                                      Event::ScrollTop, Event::ScrollBottom};
        const qint64 before = d->sel >= 0 ? d->page[size_t(d->sel)].position : 0;
        scroll(int(moves[move - 1]));
        // The same position after scrolling means there is no further record: Down on the last row
        // ends the loop instead of opening that record again.
        if (d->sel < 0 || d->page[size_t(d->sel)].position == before || !fetchHighlighted())
            break;
    }
    // A form that added records in series leaves the one it saved last highlighted, whatever
    // record its file was left on after.
    if (answer == response::Completed)
        refreshAt(request == request::Insert && d->addedInSeries > 0 ? d->addedInSeries : d->file().position());
    else
        refresh();
    // Emptied so that a later insert does not highlight a record of this series.
    d->addedInSeries = 0;
    return answer;
}

void Browse::deleteHighlighted()
{
    if (d->tellRefused(request::Delete, d->deleteControl))
        return;
    if (d->allowed && !d->allowed(request::Delete))
        return;
    if (d->request == request::View)
        return;
    // Editing in the list: the delete action says whether to ask, or that nothing is deleted.
    const int action = d->eip ? d->eip->deleteAction() & 7 : eipaction::Prompted;
    if (action == eipaction::Never)
        return;
    // What goes with the record is read before the user is asked: the delete takes only that.
    if (fetchHighlighted() && d->relate->readChildren()) {
        // Always skips the question; otherwise the program's own confirmation replaces the
        // standard message, where 1 is the first button, Yes.
        const bool yes = action == eipaction::Always ? true
                         : d->confirmDelete
                             ? d->confirmDelete()
                             : message(QStringLiteral("Are you sure you want to delete the highlighted record?"),
                                       QStringLiteral("Confirm Delete"), MessageIcon::Question,
                                       QStringLiteral("&Yes|&No"), 2) == 1;
        // A delete action takes the place of the relation's delete, so it must remove the record
        // itself.
        if (yes && d->deleteAction)
            d->deleteAction();
        else if (yes)
            (void)d->relate->deleteRecord();
        // Forgotten after a No as well, so that the children read for this record are not used for
        // a later delete.
        d->relate->forgetChildren();
    }
    // Also reached when the record had gone or the user said No, so the list shows the file as it
    // is now.
    refresh();
}

void Browse::selectHighlighted()
{
    // The program's check may refuse the choice; the window then stays open on the same row.
    if (d->sel < 0 || (d->selectCheck && !d->selectCheck()))
        return;
    d->takeHighlighted();
    // Completed tells the destructor to leave the buffer alone, so the caller keeps the record
    // taken above.
    d->window->close(response::Completed);
}

} // namespace rt
