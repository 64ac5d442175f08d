// Fixed columns of a list (see fixedcolumns.h).
#include "runtime/ui/fixedcolumns.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTreeView>

namespace rt {

namespace {

const char *const FixedPartName = "orvaFixedColumns";
const char *const SidewaysProperty = "orvaScrollsSideways";

// Built as a child of the list, so the list owns it and the two share one model, one selection
// model and one delegate. Signals from the list drive it: a change of column widths or count runs
// sync, which copies the widths and ends in place, which works out the geometry. Mouse input goes
// the other way, through eventFilter to the list's viewport.
class FixedPart final : public QTreeView
{
public:
    FixedPart(QTreeView *list, int count)
        : QTreeView(list), m_list(list), m_listHeader(list->header()), m_count(count)
    {
        setObjectName(QString::fromLatin1(FixedPartName));
        // setModel gives the view a selection model of its own, so the list's must be set after
        // it; in the other order the two views would select apart.
        setModel(list->model());
        setSelectionModel(list->selectionModel());
        setItemDelegate(list->itemDelegate());
        setRootIsDecorated(false);
        setUniformRowHeights(true);
        setAllColumnsShowFocus(list->allColumnsShowFocus());
        setSelectionMode(list->selectionMode());
        setSelectionBehavior(list->selectionBehavior());
        // The scroll bars' values are copied as they are, so both views must count in the same
        // unit, rows or pixels.
        setVerticalScrollMode(list->verticalScrollMode());
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        header()->setStretchLastSection(false);
        header()->setSectionsMovable(false);
        header()->setSectionsClickable(true);
        // With a larger minimum, a column the list shows very narrow could come out wider here and
        // no longer lie over its own.
        header()->setMinimumSectionSize(0);

        // Rows: the list leads, the fixed part never scrolls on its own.
        QScrollBar *own = verticalScrollBar();
        QScrollBar *lists = list->verticalScrollBar();
        auto follow = [this] {
            if (listGoing())
                return;
            if (verticalScrollBar()->value() != m_list->verticalScrollBar()->value())
                verticalScrollBar()->setValue(m_list->verticalScrollBar()->value());
        };
        connect(lists, &QScrollBar::valueChanged, this, follow);
        connect(own, &QScrollBar::valueChanged, this, follow);
        // A value set while this bar's range is still short is cut to that range. With the list at
        // 40 and a maximum of 0 here, the value stays 0; once the range grows to 100, this
        // connection brings it to 40.
        connect(own, &QScrollBar::rangeChanged, this, follow);
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
            if (v != 0)
                horizontalScrollBar()->setValue(0);
        });

        // Columns: the list's widths; a width dragged here goes to the list.
        connect(list->header(), &QHeaderView::sectionResized, this, [this] { sync(); });
        connect(list->header(), &QHeaderView::sectionCountChanged, this, [this] { sync(); });
        connect(list->header(), &QHeaderView::geometriesChanged, this, [this] { place(); });
        // A drag from 80 to 120 sets the list's column to 120; the list's header then reports it
        // and sync runs, finds both widths equal, and only place has work left. Widths set by sync
        // itself are kept out by m_syncing.
        connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
            if (!m_syncing && column < m_count && m_list->columnWidth(column) != size)
                m_list->setColumnWidth(column, size);
        });
        connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
            if (m_list->header()->sectionsClickable())
                emit m_list->header()->sectionClicked(column);
        });
        // Fixed columns are counted by index, so a column inserted at 0 with a count of 2 pushes
        // the old column 1 to index 2, and sync must hide it here.
        if (QAbstractItemModel *m = list->model()) {
            connect(m, &QAbstractItemModel::columnsInserted, this, [this] { sync(); });
            connect(m, &QAbstractItemModel::columnsRemoved, this, [this] { sync(); });
            connect(m, &QAbstractItemModel::modelReset, this, [this] { sync(); });
            connect(m, &QAbstractItemModel::headerDataChanged, this, [this] { sync(); });
        }
        list->installEventFilter(this);
        m_listViewport = list->viewport();
        m_listViewport->installEventFilter(this);
        viewport()->installEventFilter(this);
        sync();
    }

    int count() const { return m_count; }

    void setCount(int count)
    {
        m_count = count;
        sync();
    }

    void sync()
    {
        if (listGoing())
            return;
        m_syncing = true;
        const int columns = m_list->header()->count();
        for (int c = 0; c < columns; ++c) {
            // A column hidden in the list still uses up its place in the count: with a count of 2
            // and column 0 hidden, only column 1 is shown here.
            const bool shown = c < m_count && !m_list->isColumnHidden(c);
            setColumnHidden(c, !shown);
            if (shown && columnWidth(c) != m_list->columnWidth(c))
                setColumnWidth(c, m_list->columnWidth(c));
        }
        header()->setSectionsClickable(true);
        m_syncing = false;
        place();
    }

    void place()
    {
        if (listGoing())
            return;
        int width = 0;
        const int columns = m_list->header()->count();
        for (int c = 0; c < m_count && c < columns; ++c)
            if (!m_list->isColumnHidden(c))
                width += m_list->columnWidth(c);
        // Nothing to show, as when each fixed column is hidden in the list; a later sync or place
        // shows the part again once there is some width.
        if (m_count <= 0 || width <= 0) {
            hide();
            return;
        }
        const bool headed = !m_list->isHeaderHidden();
        setHeaderHidden(!headed);
        const int headerHeight = headed ? m_list->header()->height() : 0;
        if (headed)
            header()->setFixedHeight(headerHeight);
        const int frame = m_list->frameWidth();
        // Coordinates are those of the list, not of its viewport, hence the offset by the frame.
        // With a frame of 1, widths 80 and 40, a header of 24 and a viewport of 300 by 200, the
        // part lies at 1, 1 and measures 120 by 224. The limit to the viewport's width keeps it
        // off the vertical scroll bar.
        setGeometry(frame, frame, std::min(width, m_list->viewport()->width()), headerHeight + m_list->viewport()->height());
        show();
        raise();
        verticalScrollBar()->setValue(m_list->verticalScrollBar()->value());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The list (this part's parent) and its viewport are compared as plain objects: while
        // the list is being destroyed it is no longer a tree view and must not be asked anything.
        if (watched == parent() || watched == m_listViewport) {
            if (event->type() == QEvent::Resize || event->type() == QEvent::Show
                || event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
                place();
            return false;
        }
        if (watched != viewport())
            return QTreeView::eventFilter(watched, event);
        // The mouse goes to the list, at the same row and column of its own rows: for as long
        // as the list takes the event its columns stand unscrolled, so that the fixed ones lie
        // where they lie here (a list does not take a click left of its rows).
        auto forward = [this](QEvent *moved) {
            // Handling the event may destroy the list, for instance when a double-click closes its
            // window, so the bar is held by a guarded pointer and nothing else of the list is
            // touched afterwards.
            QPointer<QScrollBar> across = m_list->horizontalScrollBar();
            const int scrolled = across->value();
            if (scrolled != 0)
                across->setValue(0);
            QCoreApplication::sendEvent(m_list->viewport(), moved);
            if (across && across->value() != scrolled)
                across->setValue(scrolled);
        };
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            const auto *me = static_cast<QMouseEvent *>(event);
            if (event->type() == QEvent::MouseMove && me->buttons() == Qt::NoButton)
                return false;   // hovering is the part's own
            // Qt gives focus by click only for real input, not for an event sent by the program,
            // and the part itself takes none, so the list is given it here.
            if (event->type() == QEvent::MouseButtonPress && m_list->focusPolicy() != Qt::NoFocus)
                m_list->setFocus(Qt::MouseFocusReason);
            // The position needs no conversion: place puts both viewports at the same left edge
            // and under headers of equal height.
            QMouseEvent moved(event->type(), me->position(), me->scenePosition(), me->globalPosition(), me->button(),
                              me->buttons(), me->modifiers(), me->pointingDevice());
            forward(&moved);
            // Reporting the event as handled keeps the part from acting on it too, which would
            // change the shared selection twice.
            return true;
        }
        // Not sent through forward, which would put the sideways position back and so undo a
        // sideways turn of the wheel.
        case QEvent::Wheel:
            QCoreApplication::sendEvent(m_list->viewport(), event);
            return true;
        case QEvent::ContextMenu: {
            const auto *ce = static_cast<QContextMenuEvent *>(event);
            QContextMenuEvent moved(ce->reason(), ce->pos(), ce->globalPos(), ce->modifiers());
            forward(&moved);
            return true;
        }
        default:
            return false;
        }
    }

private:
    // While the list is being destroyed its header goes before its model, whose last reset
    // still reaches this part: the list's parts may no longer be asked for.
    // isNull() does not cast: the list may be half destroyed when this is asked.
    bool listGoing() const { return m_list.isNull() || m_listHeader.isNull(); }

    QPointer<QTreeView> m_list;
    QPointer<QHeaderView> m_listHeader;
    QPointer<QWidget> m_listViewport;
    int m_count = 0;
    bool m_syncing = false;
};

// The class has no meta-object of its own, so the search by type matches a plain QTreeView as
// well; the object name is what tells the part apart. No other direct child of a list may bear it.
FixedPart *partOf(const QTreeView *list)
{
    return list ? list->findChild<FixedPart *>(QString::fromLatin1(FixedPartName), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void setFixedColumns(QTreeView *list, int count)
{
    if (!list)
        return;
    FixedPart *part = partOf(list);
    // Deleting the part also destroys widgets that were put into its cells through cellView.
    if (count <= 0) {
        delete part;
        return;
    }
    if (part)
        part->setCount(count);
    else
        new FixedPart(list, count);
}

int fixedColumns(const QTreeView *list)
{
    const FixedPart *part = partOf(list);
    return part ? part->count() : 0;
}

void setScrollsSideways(QTreeView *list)
{
    if (!list)
        return;
    list->setProperty(SidewaysProperty, true);
    list->setMinimumWidth(0);
}

bool scrollsSideways(const QTreeView *list)
{
    return list && list->property(SidewaysProperty).toBool();
}

// The answer holds for the present count: with 2 fixed columns, 0 and 1 give the part and 2 gives
// the list. Ask again after setFixedColumns. Without a part the list itself comes back, null
// included.
QAbstractItemView *cellView(QTreeView *list, int column)
{
    FixedPart *part = partOf(list);
    if (part && column < part->count())
        return part;
    return list;
}

} // namespace rt
