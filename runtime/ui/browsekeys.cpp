// The browse's list widget turned into window events for its procedure thread (see browse_p.h):
// its keys, wheel, context menu and row clicks, and the scroll bar beside it whose thumb stands
// where the highlighted row stands among all the rows.
#include "runtime/ui/browse_p.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWheelEvent>

#include "runtime/ui/window.h"

namespace rt::browsedetail {

namespace {

// Turns the list widget's keys, wheel and header clicks into window events.
class ListKeys : public QObject
{
public:
    ListKeys(Window &window, int list, QTreeWidget *tree, int insert, int del, bool rowClicks)
        : QObject(tree), m_window(&window), m_list(list), m_tree(tree), m_viewport(tree->viewport()),
          m_insert(insert), m_delete(del), m_rowClicks(rowClicks)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The viewport is compared as kept: the filter also sees the events of the tree's own
        // destruction, when the tree can no longer be asked for it.
        if (m_rowClicks && watched == m_viewport
            && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
            // Ctrl+click, Shift+click and double-clicks on a row go to the procedure instead of
            // moving the highlight (a plain press still highlights the row).
            const auto *me = static_cast<QMouseEvent *>(event);
            const int mods = int(me->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
            const bool dbl = event->type() == QEvent::MouseButtonDblClick;
            const QModelIndex at = m_tree->indexAt(me->position().toPoint());
            if (me->button() == Qt::LeftButton && at.isValid() && (dbl || mods)) {
                const int base = dbl ? RowDoubleClickBase : RowClickBase;
                m_window->post(WindowEvent{Event::AlertKey, m_list, (base + at.row()) | mods, false});
                return true;
            }
        }
        if (event->type() == QEvent::Wheel) {
            const auto *we = static_cast<QWheelEvent *>(event);
            const Event e = we->angleDelta().y() > 0 ? Event::ScrollUp : Event::ScrollDown;
            for (int i = 0; i < 3; ++i)
                m_window->post(e, m_list);
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            m_window->post(WindowEvent{Event::AlertKey, m_list, PopupMenu, false});
            return true;
        }
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *ke = static_cast<QKeyEvent *>(event);
        switch (ke->key()) {
        case Qt::Key_Up: m_window->post(Event::ScrollUp, m_list); return true;
        case Qt::Key_Down: m_window->post(Event::ScrollDown, m_list); return true;
        case Qt::Key_PageUp: m_window->post(Event::PageUp, m_list); return true;
        case Qt::Key_PageDown: m_window->post(Event::PageDown, m_list); return true;
        case Qt::Key_Home: m_window->post(Event::ScrollTop, m_list); return true;
        case Qt::Key_End: m_window->post(Event::ScrollBottom, m_list); return true;
        case Qt::Key_Insert:
            if (m_insert && m_window->isEnabled(m_insert))
                m_window->post(Event::Accepted, m_insert);
            else if (m_insert)
                m_window->post(WindowEvent{Event::AlertKey, m_list, RefusedInsert, false});
            return true;
        case Qt::Key_Delete:
            if (m_delete && m_window->isEnabled(m_delete))
                m_window->post(Event::Accepted, m_delete);
            else if (m_delete)
                m_window->post(WindowEvent{Event::AlertKey, m_list, RefusedDelete, false});
            return true;
        case Qt::Key_Backspace:
            m_window->post(WindowEvent{Event::AlertKey, m_list, LocatorBackspace, false});
            return true;
        default:
            break;
        }
        const QString text = ke->text();
        if (text.size() == 1 && text.at(0).isPrint() && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            m_window->post(WindowEvent{Event::AlertKey, m_list, LocatorCharBase + text.at(0).unicode(), false});
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Window *m_window;
    int m_list;
    QTreeWidget *m_tree;
    QObject *m_viewport;
    int m_insert;
    int m_delete;
    bool m_rowClicks;
};

// The list's scroll bar: its thumb stands where the highlighted row stands between the first and
// the last row, by its value or its place (BrowseView::thumbOf; the list itself holds only a
// page), and moving it posts events for the browse. It scrolls nothing itself.
class ThumbBar : public QScrollBar
{
public:
    ThumbBar(Window &window, int list)
        : QScrollBar(Qt::Vertical), m_window(&window), m_list(list)
    {
        place(0);
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
            switch (action) {
            case SliderSingleStepAdd: post(Event::ScrollDown); break;
            case SliderSingleStepSub: post(Event::ScrollUp); break;
            case SliderPageStepAdd: post(Event::PageDown); break;
            case SliderPageStepSub: post(Event::PageUp); break;
            case SliderToMinimum: post(Event::ScrollTop); break;
            case SliderToMaximum: post(Event::ScrollBottom); break;
            default: break;
            }
        });
        connect(this, &QAbstractSlider::sliderReleased, this, [this] {
            m_window->post(WindowEvent{Event::AlertKey, m_list, ThumbBase + sliderPosition(), false});
        });
    }

    void place(int thumb)
    {
        m_thumb = thumb;
        m_own = true;
        setRange(0, 1000);
        setPageStep(100);
        setSingleStep(10);
        setValue(thumb);
        m_own = false;
    }

protected:
    void sliderChange(SliderChange change) override
    {
        if (!m_own && !isSliderDown() && (change == SliderRangeChange || change == SliderValueChange)) {
            place(m_thumb);
            return;
        }
        QScrollBar::sliderChange(change);
    }

private:
    void post(Event e) { m_window->post(e, m_list); }

    Window *m_window;
    int m_list;
    int m_thumb = 0;
    bool m_own = false;
};

} // namespace

void watchListKeys(Window &window, int list, QTreeWidget *tree, int insert, int del, bool rowClicks)
{
    auto *keys = new ListKeys(window, list, tree, insert, del, rowClicks);
    tree->installEventFilter(keys);
    tree->viewport()->installEventFilter(keys);
}

QScrollBar *makeThumbBar(Window &window, int list)
{
    return new ThumbBar(window, list);
}

void placeThumb(QScrollBar *bar, int thumb)
{
    static_cast<ThumbBar *>(bar)->place(thumb);
}

} // namespace rt::browsedetail
