// The browse's list (see browse.h): the page of rows it shows, reading one more keyset page at
// every move past its edge, the locators, the header sort and the thumb, with the window events
// that the list widget's keys, wheel, clicks and thumb bar post (browsekeys.cpp), handled on the
// procedure thread, where the record files live.
#include "runtime/core/language.h"
#include "runtime/ui/browse.h"

#include <cstring>

#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

#include "runtime/core/picture.h"
#include "runtime/records/threadfileskept.h"
#include "runtime/ui/windowprivate.h"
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


void Browse::Private::applyOrder()
{
    const Order &o = orders[size_t(order)];
    if (headerSort.empty()) {
        std::vector<BrowseSortColumn> cols =
            o.key >= 0 ? BrowseView::keyOrder(file().decl(), o.key) : std::vector<BrowseSortColumn>();
        // Columns after the key's leave the order no index follows.
        cols.insert(cols.end(), o.after.begin(), o.after.end());
        view->setOrder(cols, o.after.empty());
    } else {
        std::vector<BrowseSortColumn> cols;
        for (const auto &s : headerSort)
            cols.push_back({columns[size_t(s.column)].field, s.descending, true});
        view->setOrder(cols, false);
    }
    view->clearRange();
    for (const auto &r : o.ranges) {
        if (r.source)
            view->addRangeField(r.field, *r.source, r.sourceField);
        else
            view->addRangeValue(r.field, r.value);
    }
    QString why;
    if (!view->setFilter(o.filter, &why)) {
        // A filter that cannot be read is a fault of the procedure's declaration: the list
        // shows nothing rather than rows the filter was meant to keep out.
        ThreadContext::current().setError(-1, why, file().label());
        qCritical("%s", qPrintable(why));
        (void)view->setFilter(QStringLiteral("0"));
    }
}

QVariantList Browse::Private::rowValues(const BrowseRow &row, const ListFormat &format) const
{
    QVariantList values(format.fieldCount());
    for (size_t c = 0; c < columns.size() && int(c) < int(format.columns().size()); ++c) {
        const int at = format.fieldOf(int(c));
        values[at] = columns[c].value ? columns[c].value(row) : view->value(row, columns[c].join, columns[c].field);
        const ListColumn &lc = format.columns()[c];
        CellLook look;
        if (cellStyle && (lc.colour || lc.icon))
            cellStyle(row, int(c), &look);
        int next = at + 1;
        if (lc.colour) {
            values[next++] = look.text;
            values[next++] = look.background;
            values[next++] = look.selectedText;
            values[next++] = look.selectedBackground;
        }
        if (lc.icon)
            values[next++] = look.icon;
    }
    for (const auto &h : hidden)
        values.push_back(view->value(row, h.join, h.field));
    return values;
}

void Browse::Private::show()
{
    // Parsed again only when the list's format changed (a translation, a header sort mark).
    const QString formatText = window->format(list);
    if (!shownFormat || formatText != shownFormatText) {
        auto parsed = ListFormat::parse(formatText);
        shownFormat = parsed ? std::make_shared<const ListFormat>(std::move(*parsed)) : nullptr;
        shownFormatText = formatText;
    }
    const ListFormat *format = shownFormat.get();
    std::vector<QVariantList> rows;
    if (format)
        for (const auto &row : page)
            rows.push_back(rowValues(row, *format));
    window->setRows(list, rows);
    if (sel >= int(page.size()))
        sel = int(page.size()) - 1;
    if (sel < 0 && !page.empty())
        sel = 0;
    window->setValue(list, sel + 1);
    takeHighlighted();
}

// Invariant (3): the highlighted row's record stands in the buffer.
void Browse::Private::takeHighlighted()
{
    if (sel < 0 || sel >= int(page.size()))
        return;
    std::memcpy(file().buffer(), page[size_t(sel)].record.constData(), size_t(file().decl().recordSize));
}

// Fills a short page with the rows before its first one, so that a page near the end of the
// order is still full; the highlighted row stays the same row.
void Browse::Private::topUp()
{
    const int missing = rowsPerPage() - int(page.size());
    if (missing <= 0 || page.empty())
        return;
    std::vector<BrowseRow> before;
    if (!view->read(&page.front(), false, missing, &before))
        return;
    sel += int(before.size());
    for (auto &r : before)
        page.insert(page.begin(), std::move(r));
}

void Browse::Private::fillFromStart(bool atEnd)
{
    std::vector<BrowseRow> rows;
    if (view->read(nullptr, !atEnd, rowsPerPage(), &rows)) {
        if (atEnd)
            std::reverse(rows.begin(), rows.end());
        page = std::move(rows);
    } else {
        page.clear();
    }
    sel = page.empty() ? -1 : (atEnd ? int(page.size()) - 1 : 0);
}

void Browse::Private::locate(const QString &text)
{
    beginRead();
    std::vector<BrowseRow> rows;
    if (!view->readFrom(text, rowsPerPage(), &rows))
        return;
    showFrom(std::move(rows));
}

// A page read from a located row: it stands first and highlighted; none found, the end shows.
void Browse::Private::showFrom(std::vector<BrowseRow> rows)
{
    if (rows.empty()) {
        fillFromStart(true);
    } else {
        page = std::move(rows);
        sel = 0;
        topUp();
    }
    refreshed();
}

void Browse::Private::startFollowing(QWidget *listWidget)
{
    // The look is made from the event loop, between the thread's events: it only reads the
    // files' marks, which neither reads a row nor touches a buffer of the thread.
    delete followTimer.data();
    auto *timer = new QTimer(listWidget);
    followTimer = timer;
    QObject::connect(timer, &QTimer::timeout, listWidget, [this, listWidget] {
        if (!listWidget->isVisible())
            return;
        regrow = pageFitsList && rowsShown(listWidget) > pageRows;
        if (!regrow && !changedSinceRead())
            return;
        // A window opened over this one on its thread holds the thread: the list's own events
        // wait until it closes, so that window does the reading meanwhile (a list made taller
        // reads its longer page once it is uncovered).
        Window::Private *shown = detail::windowOf(window->widget());
        if (shown && shown->covered) {
            if (!followMeanwhile && changedSinceRead()) {
                followMeanwhile = true;
                detail::postMeanwhile(shown, [this] { followCovered(); });
            }
            return;
        }
        if (followPending)
            return;
        followPending = true;
        window->post(WindowEvent{Event::AlertKey, list, FollowFiles, false});
    });
    timer->start(FollowMs);
}

int Browse::Private::rowsShown(QWidget *listWidget) const
{
    auto *tree = qobject_cast<QTreeWidget *>(listWidget);
    if (!tree)
        return 0;
    // The height of a row as shown once there is one, else as its font makes it.
    const int shown = tree->topLevelItemCount() > 0 ? tree->visualItemRect(tree->topLevelItem(0)).height() : 0;
    const int rowHeight = std::max(1, shown > 0 ? shown : tree->fontMetrics().height() + 4);
    return std::max(5, tree->viewport()->height() / rowHeight);
}

void Browse::Private::follow()
{
    followPending = false;
    if (eip && eip->isEditing())
        return;
    if (regrow) {
        regrow = false;
        if (QWidget *listWidget = window->controlWidget(list))
            pageRows = std::max(pageRows, rowsShown(listWidget));
        q->refresh();
    } else if (changedSinceRead()) {
        q->refresh();
    }
}

void Browse::Private::followCovered()
{
    followMeanwhile = false;
    if (!changedSinceRead() || (eip && eip->isEditing()))
        return;
    const Window::Private *shown = detail::windowOf(window->widget());
    if (!shown || !shown->covered) {
        q->refresh();
        return;
    }
    // The window in front works on the same buffers and files: the list and what follows it (a
    // second list, totals) read, and each file is put back as it was.
    const ThreadFilesKept kept;
    q->refresh();
}

std::vector<QByteArray> Browse::Private::fileMarks() const
{
    std::vector<QByteArray> now{view->primary().dataMark()};
    for (int j = 0; j < view->joinCount(); ++j)
        now.push_back(view->joinFile(j).dataMark());
    return now;
}

void Browse::Private::refreshed()
{
    marks = reading.empty() ? fileMarks() : std::move(reading);
    reading.clear();
    show();
    if (thumbBar)
        placeThumb(thumbBar.data(), sel >= 0 ? view->thumbOf(page[size_t(sel)]) : 0);
    updateButtons();
    for (const auto &hook : afterRefresh)
        hook();
}

bool Browse::Private::tellRefused(int request, int control)
{
    if (!control || !allowed || allowed(request) || this->request == request::View)
        return false;
    const QString caption = window->text(control).remove(QLatin1Char('&')).trimmed();
    const QString text = inLanguage("You may not use \"%1\" in this window: your rights do not allow it.",
                                    "U mag nie \"%1\" in hierdie venster gebruik nie: u regte laat dit nie toe nie.");
    message(text.arg(caption), window->caption(), MessageIcon::Exclamation);
    return true;
}

void Browse::Private::updateButtons()
{
    const bool rows = !page.empty();
    if (selectControl) {
        window->setHidden(selectControl, !selecting());
        window->setEnabled(selectControl, selecting() && rows);
    }
    if (changeControl)
        window->setEnabled(changeControl, rows);
    if (deleteControl)
        window->setEnabled(deleteControl, rows && !(eip && (eip->deleteAction() & 7) == eipaction::Never));
}

void Browse::Private::setHeaders()
{
    // Headers the list shows now that it did not put there are its headers from now on: a
    // language switch translated them since (the marks were taken off for it).
    if (const QStringList shown = window->headers(list); shown != markedHeaders)
        baseHeaders = shown;
    if (baseHeaders.isEmpty())
        return;
    QStringList headers = baseHeaders;
    for (size_t i = 0; i < headerSort.size(); ++i) {
        const auto &s = headerSort[i];
        const QString sign = s.descending ? QStringLiteral("-") : QStringLiteral("+");
        const QString mark = headerSort.size() == 1 ? QStringLiteral(" [%1]").arg(sign)
                                                    : QStringLiteral(" [%1%2]").arg(sign).arg(i + 1);
        if (s.column < headers.size())
            headers[s.column] += mark;
    }
    window->setHeaders(list, headers);
    markedHeaders = headers;
}

void Browse::Private::headerClicked(int column, int modifiers)
{
    if (column < 0 || column >= int(columns.size()) || columns[size_t(column)].join >= 0 || columns[size_t(column)].value)
        return;
    if (modifiers & Qt::ShiftModifier) {
        headerSort.clear();
    } else {
        auto it = std::find_if(headerSort.begin(), headerSort.end(), [column](const SortColumn &s) { return s.column == column; });
        if (modifiers & Qt::ControlModifier) {
            if (it != headerSort.end())
                it->descending = !it->descending;
            else
                headerSort.push_back({column, false});
        } else {
            const bool reverse = headerSort.size() == 1 && it != headerSort.end();
            const bool descending = reverse ? !it->descending : false;
            headerSort.clear();
            headerSort.push_back({column, descending});
        }
    }
    reorder();
}

void Browse::Private::reorder()
{
    // A header sort on columns no key covers sorts the limited rows for the first page.
    const BusyCursor busy;
    beginRead();
    setHeaders();
    applyOrder();
    locator.clear();
    fillFromStart(false);
    refreshed();
}

// The list's menu: the actions its buttons offer now.
void Browse::Private::popupMenu()
{
    if (ownMenu) {
        ownMenu();
        return;
    }
    QStringList items;
    std::vector<int> controls;
    auto offer = [&](int control, const QString &text) {
        if (control && window->isEnabled(control) && !window->isHidden(control)) {
            // The button's caption as the window shows it, in the window's language.
            const QString shown = window->text(control);
            items << (shown.isEmpty() ? text : shown);
            controls.push_back(control);
        }
    };
    offer(selecting() ? selectControl : 0, QStringLiteral("&Select"));
    if (request != request::View) {
        offer(insertControl, QStringLiteral("&Insert"));
        offer(changeControl, QStringLiteral("&Edit"));
        offer(deleteControl, QStringLiteral("&Delete"));
    }
    const size_t buttons = controls.size();
    if (!menuItems.empty() && !items.isEmpty())
        items << QStringLiteral("-");
    for (const MenuItem &item : menuItems)
        items << (item.enabled() ? QString() : QStringLiteral("~")) + item.text();
    if (items.isEmpty())
        return;
    const int chosen = popup(items.join(QLatin1Char('|')));
    if (chosen <= 0)
        return;
    if (size_t(chosen) <= buttons)
        window->post(Event::Accepted, controls[size_t(chosen - 1)]);
    else
        menuItems[size_t(chosen) - buttons - 1].chosen();
}

int Browse::Private::orderForTab(int tab) const
{
    const auto it = tabOrders.find(tab);
    const int o = it != tabOrders.end() ? it->second : tab;
    return std::clamp(o, 1, int(orders.size())) - 1;
}

void Browse::Private::open()
{
    if (orders.empty()) {
        // No sort order declared: the file's first key, or the order records were added in.
        Order o;
        o.key = file().decl().keys.empty() ? -1 : 0;
        orders.push_back(o);
    }
    auto *tree = qobject_cast<QTreeWidget *>(window->controlWidget(list));
    baseHeaders = window->headers(list);
    markedHeaders = baseHeaders;
    if (tree) {
        watchListKeys(*window, list, tree, insertControl, deleteControl, bool(rowClick));
        tree->header()->setSectionsClickable(true);
        // The thumb stands beside the rows in the place of the view's own scroll bar, which is
        // hidden and keeps scrolling the rows themselves: whichever row is highlighted, the view
        // shows it (were the thumb the view's bar, its place would scroll the page out of sight).
        QScrollBar *bar = makeThumbBar(*window, list);
        bar->setObjectName(QStringLiteral("orvaThumb"));
        tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        tree->addScrollBarWidget(bar, Qt::AlignTop);
        tree->verticalScrollBar()->hide();
        thumbBar = bar;
        QPointer<QTreeWidget> alive = tree;
        Window *w = window;
        const int l = list;
        QObject::connect(tree->header(), &QHeaderView::sectionClicked, tree, [w, l, alive](int section) {
            if (!alive)
                return;
            const int mods = int(QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
            w->post(WindowEvent{Event::AlertKey, l, (HeaderClickBase + section) | mods, false});
        });
        if (pageRows <= 0) {
            pageFitsList = true;
            pageRows = rowsShown(tree);
        }
    }
    if (tree)
        startFollowing(tree);
    if (sheet)
        order = orderForTab(std::max(1, window->value(sheet).toInt()));
    beginRead();
    applyOrder();
    std::vector<BrowseRow> rows;
    // A lookup opens at the record the caller left in the buffer.
    // A limited list opens there within its range: the range fixes the leading columns.
    if (selecting() && view->readFromBuffer(rowsPerPage(), &rows) && !rows.empty()) {
        page = std::move(rows);
        sel = 0;
        topUp();
    } else {
        fillFromStart(false);
    }
    refreshed();
}

void Browse::selectOrder(int order)
{
    d->order = std::clamp(order, 1, int(d->orders.size())) - 1;
    d->headerSort.clear();
    d->reorder();
}

void Browse::sortByColumns(const std::vector<int> &columns)
{
    d->headerSort.clear();
    for (int c : columns) {
        const int column = c < 0 ? -c - 1 : c;
        if (column < int(d->columns.size()) && d->columns[size_t(column)].join < 0 && !d->columns[size_t(column)].value)
            d->headerSort.push_back({column, c < 0});
    }
    d->reorder();
}

QStringList Browse::headers() const { return d->window->headers(d->list); }

void Browse::refresh(bool force)
{
    d->beginRead();
    d->view->forgetBounds();
    if (force || d->page.empty()) {
        d->fillFromStart(false);
    } else {
        const qint64 at = d->sel >= 0 ? d->page[size_t(d->sel)].position : 0;
        const int index = d->sel;
        std::vector<BrowseRow> rows;
        if (d->view->readAt(d->page.front(), d->rowsPerPage(), &rows)) {
            d->page = std::move(rows);
            d->sel = std::min(index, int(d->page.size()) - 1);
            for (size_t i = 0; i < d->page.size(); ++i)
                if (d->page[i].position == at)
                    d->sel = int(i);
            if (d->page.empty())
                d->fillFromStart(true);
            d->topUp();
        }
    }
    d->refreshed();
}

void Browse::refreshAt(qint64 position)
{
    d->beginRead();
    d->view->forgetBounds();
    RecordFile &f = d->file();
    std::vector<BrowseRow> rows;
    if (position > 0 && f.getPosition(position)) {
        // The page starts at the record itself, by its order values and its place among equal
        // ones (the lines of one note share their whole key), then fills up from before.
        BrowseRow at;
        at.position = position;
        at.record = QByteArray(reinterpret_cast<const char *>(f.buffer()), f.decl().recordSize);
        if (d->view->readAt(at, d->rowsPerPage(), &rows) && !rows.empty() && rows.front().position == position) {
            d->page = std::move(rows);
            d->sel = 0;
            d->topUp();
            d->refreshed();
            return;
        }
    }
    if (position > 0 && f.getPosition(position) && d->view->readFromBuffer(d->rowsPerPage(), &rows)) {
        auto it = std::find_if(rows.begin(), rows.end(), [position](const BrowseRow &r) { return r.position == position; });
        if (it != rows.end()) {
            // Start the page at the record, then fill it up from before.
            rows.erase(rows.begin(), it);
            d->page = std::move(rows);
            d->sel = 0;
            d->topUp();
            d->refreshed();
            return;
        }
    }
    refresh();
}

const std::vector<BrowseRow> &Browse::page() const { return d->page; }
int Browse::highlighted() const { return d->sel; }

void Browse::highlight(int row)
{
    if (row < 0 || row >= int(d->page.size()))
        return;
    d->sel = row;
    d->window->setValue(d->list, row + 1);
    d->takeHighlighted();
}

void Browse::scroll(int event)
{
    // Rows read before someone wrote are read again before the list moves on from them.
    if (d->changedSinceRead() && !(d->eip && d->eip->isEditing()))
        refresh();
    d->beginRead();
    d->locator.clear();
    const int n = d->rowsPerPage();
    auto &page = d->page;
    std::vector<BrowseRow> rows;
    switch (Event(event)) {
    case Event::ScrollDown:
        if (d->sel + 1 < int(page.size())) {
            ++d->sel;
        } else if (!page.empty() && d->view->read(&page.back(), true, 1, &rows) && !rows.empty()) {
            if (int(page.size()) >= n)
                page.erase(page.begin());
            page.push_back(std::move(rows.front()));
            d->sel = int(page.size()) - 1;
        }
        break;
    case Event::ScrollUp:
        if (d->sel > 0) {
            --d->sel;
        } else if (!page.empty() && d->view->read(&page.front(), false, 1, &rows) && !rows.empty()) {
            if (int(page.size()) >= n)
                page.pop_back();
            page.insert(page.begin(), std::move(rows.front()));
            d->sel = 0;
        }
        break;
    case Event::PageDown:
        if (!page.empty() && d->view->read(&page.back(), true, n, &rows) && !rows.empty()) {
            for (auto &r : rows)
                page.push_back(std::move(r));
            page.erase(page.begin(), page.end() - std::min<ptrdiff_t>(n, ptrdiff_t(page.size())));
        } else {
            d->sel = int(page.size()) - 1;
        }
        break;
    case Event::PageUp:
        if (!page.empty() && d->view->read(&page.front(), false, n, &rows) && !rows.empty()) {
            for (auto &r : rows)
                page.insert(page.begin(), std::move(r));
            page.resize(size_t(std::min(n, int(page.size()))));
        } else {
            d->sel = 0;
        }
        break;
    case Event::ScrollTop: d->fillFromStart(false); break;
    case Event::ScrollBottom: d->fillFromStart(true); break;
    default: return;
    }
    d->refreshed();
}

QString Browse::locatorText() const { return d->locator; }

void Browse::typeLocator(const QString &characters)
{
    const Order &o = d->orders[size_t(d->order)];
    const LocatorKind kind = d->headerSort.empty() ? o.locator : LocatorKind::Incremental;
    if (kind == LocatorKind::None || kind == LocatorKind::Entry || characters.isEmpty())
        return;
    if (kind == LocatorKind::Step) {
        d->locator = characters.right(1);
    } else {
        for (QChar c : characters)
            if (d->locator.size() < 39)
                d->locator += c;
    }
    // The locator searches the first order column that no range fixes; a text column that
    // ignores letter case takes the text in upper case.
    bool noCase = false;
    for (const auto &c : d->view->order()) {
        const auto &ranges = o.ranges;
        if (std::any_of(ranges.begin(), ranges.end(), [&c](const Order::Range &r) { return r.field == c.field; }))
            continue;
        noCase = d->file().decl().fields[size_t(c.field)].type == FieldType::String && c.noCase;
        break;
    }
    if (d->headerSort.empty() && o.locatorCase != LocatorCase::Key)
        noCase = o.locatorCase == LocatorCase::Upper;
    if (noCase)
        d->locator = d->locator.toUpper();
    const QString text = d->locator;
    d->locate(text);
    d->locator = text;
}

void Browse::backspaceLocator()
{
    if (d->locator.isEmpty())
        return;
    d->locator.chop(1);
    const QString text = d->locator;
    d->locate(text);
    d->locator = text;
}

void Browse::jumpToThumb(int thumb)
{
    d->beginRead();
    std::vector<BrowseRow> rows;
    if (d->view->readAtThumb(thumb, d->rowsPerPage(), &rows))
        d->showFrom(std::move(rows));
    d->locator.clear();
}

int Browse::thumb()
{
    return d->sel >= 0 ? d->view->thumbOf(d->page[size_t(d->sel)]) : 0;
}

bool Browse::filterEvent(const WindowEvent &event)
{
    // Back in front after another window, thread or station wrote a file of the list: show what
    // it holds.
    if (event.event == Event::GainFocus && d->changedSinceRead() && !(d->eip && d->eip->isEditing()))
        refresh();
    // The window closing (its close box, Close, or Select when choosing) leaves the row under
    // edit first, whichever control has the focus; a row that stays open keeps the window open.
    const bool closing = event.event == Event::CloseWindow
        || (event.event == Event::Accepted && event.control != 0
            && (event.control == d->closeControl || (d->selecting() && event.control == d->selectControl)));
    if (closing && d->eip && !d->eip->leave())
        return false;
    if (event.control != d->list)
        return true;
    if (d->eip && !d->eip->filterEvent(event))
        return false;
    switch (event.event) {
    case Event::ScrollUp: case Event::ScrollDown: case Event::PageUp:
    case Event::PageDown: case Event::ScrollTop: case Event::ScrollBottom:
        scroll(int(event.event));
        return false;
    case Event::AlertKey: {
        const int code = event.key & CodeMask;
        if (event.key == LocatorBackspace) {
            backspaceLocator();
            return false;
        }
        if (d->rowClick && code >= RowDoubleClickBase && code < RowClickBase + 0x10000) {
            const bool dbl = code < RowClickBase;
            const int row = code - (dbl ? RowDoubleClickBase : RowClickBase);
            if (row < int(d->page.size()))
                d->rowClick(row, event.key & ~CodeMask, dbl);
            return false;
        }
        if (code >= HeaderClickBase && code < HeaderClickBase + 0x10000) {
            d->headerClicked(code - HeaderClickBase, event.key & ~CodeMask);
            return false;
        }
        if (code >= LocatorCharBase && code < LocatorBackspace) {
            typeLocator(QString(QChar(char16_t(code - LocatorCharBase))));
            return false;
        }
        if (event.key == PopupMenu) {
            d->popupMenu();
            return false;
        }
        if (event.key == FollowFiles) {
            d->follow();
            return false;
        }
        if (event.key == RefusedInsert) {
            (void)d->tellRefused(request::Insert, d->insertControl);
            return false;
        }
        if (event.key == RefusedDelete) {
            if (!d->page.empty())
                (void)d->tellRefused(request::Delete, d->deleteControl);
            return false;
        }
        if (code >= ThumbBase && code <= ThumbBase + 1000) {
            jumpToThumb(code - ThumbBase);
            return false;
        }
        return true;
    }
    default:
        return true;
    }
}

} // namespace rt
