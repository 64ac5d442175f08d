// The widgets of a window's controls: each made for its control's type (makeWidget), with the
// handlers that turn what the user does with it into the window's events (connectWidget), and
// the painter of a list's cells.
#include "runtime/ui/windowprivate.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>

#include "runtime/ui/dialogunits.h"
#include "runtime/ui/textentry.h"

namespace rt {

namespace {

// Draws a list's cells with the format's indents (dialog units from the aligned edge) and the
// dividers on the right of the columns that ask for one.
class ColumnDelegate : public QStyledItemDelegate
{
public:
    ColumnDelegate(Window::Private *window, int control, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_window(window)
        , m_control(control)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ListColumn *col = column(index.column());
        if (!col) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        if (col->icon) {
            // An icon column shows its icon only, in the middle of the cell; its text (the
            // value the icon stands for) is not drawn.
            QStyleOptionViewItem cell(option);
            initStyleOption(&cell, index);
            const QIcon icon = cell.icon;
            cell.text.clear();
            cell.icon = QIcon();
            cell.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
            const QWidget *view = option.widget;
            QStyle *style = view ? view->style() : QApplication::style();
            style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
            if (!icon.isNull()) {
                const int side = std::min({option.rect.width(), option.rect.height(), cell.decorationSize.width()});
                QRect place(0, 0, side, side);
                place.moveCenter(option.rect.center());
                icon.paint(painter, place, Qt::AlignCenter);
            }
            drawDivider(painter, option, *col);
            return;
        }
        QStyleOptionViewItem indented(option);
        const int indent = dialogunits::toPixelsX(col->indent, option.font);
        if (indent > 0) {
            // The indent moves the text, not the cell: the row's highlight fills the whole cell.
            QStyleOptionViewItem cell(option);
            initStyleOption(&cell, index);
            const QWidget *view = option.widget;
            (view ? view->style() : QApplication::style())->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, view);
        }
        if (col->align == ListAlign::Left)
            indented.rect.adjust(indent, 0, 0, 0);
        else if (col->align != ListAlign::Centre)
            indented.rect.adjust(0, 0, -indent, 0);
        QStyledItemDelegate::paint(painter, indented, index);
        drawDivider(painter, option, *col);
    }

private:
    static void drawDivider(QPainter *painter, const QStyleOptionViewItem &option, const ListColumn &col)
    {
        if (!col.divider)
            return;
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }

    const ListColumn *column(int i) const
    {
        const ControlState *s = m_window->state(m_control);
        if (!s || !s->list || i < 0 || i >= int(s->list->columns().size()))
            return nullptr;
        return &s->list->columns()[std::size_t(i)];
    }

    Window::Private *m_window;   // outlives the delegate: kill() deletes the widgets first
    int m_control;
};

} // namespace

QWidget *Window::Private::makeWidget(int number, QWidget *host)
{
    ControlState &c = controls[std::size_t(number - 1)];
    switch (c.decl.type) {
    case ControlType::Prompt:
    case ControlType::String:
    case ControlType::Image:
        return new QLabel(host);
    case ControlType::Entry: {
        auto *edit = new QLineEdit(host);
        if (isTextPicture(c.decl.picture))
            refuseOutsideWindows1252(edit);
        return edit;
    }
    case ControlType::Text:
        return new QPlainTextEdit(host);
    case ControlType::Button: {
        auto *button = new QPushButton(host);
        button->setAutoDefault(false);
        return button;
    }
    case ControlType::Check:
        return new QCheckBox(host);
    case ControlType::Group:
    case ControlType::Option: {
        auto *box = new QGroupBox(host);
        c.page = box;
        return box;
    }
    case ControlType::Radio:
        return new QRadioButton(host);
    case ControlType::List: {
        auto *tree = new QTreeWidget(host);
        tree->setRootIsDecorated(false);
        tree->setUniformRowHeights(true);
        tree->setAllColumnsShowFocus(true);
        tree->setSelectionMode(QAbstractItemView::SingleSelection);
        tree->setItemDelegate(new ColumnDelegate(this, number, tree));
        return tree;
    }
    case ControlType::DropList:
    case ControlType::Combo:
    case ControlType::DropCombo: {
        auto *combo = new QComboBox(host);
        combo->setEditable(c.decl.type != ControlType::DropList);
        return combo;
    }
    case ControlType::Sheet: {
        auto *tabs = new QTabWidget(host);
        // Tabs that only choose (a browse's sort orders) are a bar: the controls above or
        // below them take the height, not empty pages.
        if (!holdsControls(number)) {
            tabs->setDocumentMode(true);
            tabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        }
        return tabs;
    }
    case ControlType::Tab: {
        // A page of its sheet, not a widget of its own place.
        auto *tabs = qobject_cast<QTabWidget *>(state(c.decl.parent)->widget);
        auto *page = new QWidget;
        tabs->addTab(page, c.decl.text);
        c.page = page;
        c.widget = page;
        page->setProperty(detail::ControlProperty, number);
        return nullptr;
    }
    case ControlType::Progress: {
        auto *bar = new QProgressBar(host);
        bar->setRange(0, 100);
        return bar;
    }
    default:
        return nullptr;
    }
}

void Window::Private::connectWidget(int number)
{
    QWidget *made = state(number)->widget;
    Window::Private *self = this;
    // Signals can come while the widget is being destroyed: the handlers read a flag that
    // outlives it, never the widget.
    const std::shared_ptr<const bool> alive = widget->takesEvents();
    auto post = [self, alive](Event e, int n) {
        if (*alive)
            self->enqueue({e, n, 0, false});
    };
    if (auto *edit = qobject_cast<QLineEdit *>(made)) {
        // An entry that gives up the keys to a box (its window disabled behind it, or another
        // window in front) is not left: the user comes back to it as typed, and it takes its
        // value when the user leaves it.
        QObject::connect(edit, &QLineEdit::editingFinished, edit, [self, alive, number, edit, post] {
            const bool away = edit->property(detail::AwayProperty).toBool();
            edit->setProperty(detail::AwayProperty, false);
            edit->setProperty(detail::ToldAwayProperty, away && edit->isModified());
            if (!*alive || !edit->isModified() || !edit->isEnabled() || away)
                return;
            if (self->commitEntry(number))
                post(Event::Accepted, number);
        });
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(made)) {
        QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [self, alive, number, memo] {
            if (!*alive)
                return;
            self->state(number)->value = memo->toPlainText();
            memo->setProperty(detail::DirtyProperty, true);
        });
    } else if (auto *button = qobject_cast<QPushButton *>(made)) {
        QObject::connect(button, &QPushButton::clicked, button, [post, number] { post(Event::Accepted, number); });
    } else if (auto *box = qobject_cast<QCheckBox *>(made)) {
        QObject::connect(box, &QCheckBox::clicked, box, [self, alive, number, post](bool on) {
            if (!*alive)
                return;
            self->state(number)->value = on;
            post(Event::Accepted, number);
        });
    } else if (auto *radio = qobject_cast<QRadioButton *>(made)) {
        // A radio chooses its place among its option's radios.
        const int option = state(number)->decl.parent;
        int index = 0;
        for (int k = 1; k <= number; ++k)
            if (state(k)->decl.parent == option && state(k)->decl.type == ControlType::Radio)
                ++index;
        QObject::connect(radio, &QRadioButton::clicked, radio, [self, alive, option, index, post] {
            if (!*alive)
                return;
            self->state(option)->value = index;
            post(Event::Accepted, option);
        });
    } else if (auto *tree = qobject_cast<QTreeWidget *>(made)) {
        QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [self, alive, number, tree, post](QTreeWidgetItem *item) {
            if (!*alive || !item)
                return;
            self->state(number)->value = tree->indexOfTopLevelItem(item) + 1;
            post(Event::NewSelection, number);
        });
        QObject::connect(tree, &QTreeWidget::itemActivated, tree, [post, number] { post(Event::Accepted, number); });
    } else if (auto *combo = qobject_cast<QComboBox *>(made)) {
        QObject::connect(combo, &QComboBox::activated, combo, [self, alive, number, combo, post] {
            if (!*alive)
                return;
            self->state(number)->value = combo->currentText();
            post(Event::NewSelection, number);
            post(Event::Accepted, number);
        });
        if (combo->lineEdit())
            QObject::connect(combo->lineEdit(), &QLineEdit::editingFinished, combo, [self, alive, number, combo, post] {
                if (!*alive || combo->currentText() == self->state(number)->value.toString())
                    return;
                self->state(number)->value = combo->currentText();
                post(Event::Accepted, number);
            });
    } else if (auto *tabs = qobject_cast<QTabWidget *>(made)) {
        QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [self, alive, number, post](int index) {
            if (!*alive)
                return;
            self->state(number)->value = index + 1;
            post(Event::NewSelection, number);
        });
    }
}

} // namespace rt
