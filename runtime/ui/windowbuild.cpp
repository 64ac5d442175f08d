// Widgets of a declared window: one Qt widget per control, placed by Qt layouts (controls
// without a design rectangle) or at their dialog-unit rectangle and moved by the resizer when
// the window grows (the designed size is the smallest). Widget signals and key presses become
// window events; nothing here runs procedure code.
#include "runtime/ui/windowprivate.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QColor>

#include "runtime/ui/dialogunits.h"
#include "runtime/ui/picturetext.h"

namespace rt {

namespace {

const char *const ControlProperty = "orvaControl";   // control number on a control's widget
const char *const DesignProperty = "orvaDesign";     // design size (pixels) of a placing host
const char *const DirtyProperty = "orvaDirty";       // a memo changed since it got the focus

QIcon iconFor(const QString &name)
{
    if (name.isEmpty())
        return {};
    if (QFile::exists(name))
        return QIcon(name);
    return QIcon::fromTheme(name);
}

Qt::Alignment toQt(ListAlign a)
{
    switch (a) {
    case ListAlign::Right:
    case ListAlign::Decimal: return Qt::AlignRight | Qt::AlignVCenter;
    case ListAlign::Centre: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

int controlOf(QObject *o)
{
    for (; o; o = o->parent()) {
        const QVariant v = o->property(ControlProperty);
        if (v.isValid())
            return v.toInt();
        if (dynamic_cast<WindowWidget *>(o))
            return 0;
    }
    return 0;
}

bool stretches(ControlType t)
{
    return t == ControlType::List || t == ControlType::Text || t == ControlType::Sheet
        || t == ControlType::Group || t == ControlType::Option || t == ControlType::Image;
}

// Places the absolutely positioned children of `host` for its current size. Controls that hold
// content stretch with the host; the others keep their size and keep their centre in proportion.
void relayout(Window::Private *p, QWidget *host)
{
    const QSize design = host->property(DesignProperty).toSize();
    if (design.isEmpty())
        return;
    const double sx = std::max(1.0, double(host->width()) / design.width());
    const double sy = std::max(1.0, double(host->height()) / design.height());
    for (auto &c : p->controls) {
        if (!c.widget || c.designPixels.isEmpty() || c.widget->parentWidget() != host)
            continue;
        const QRect r = c.designPixels;
        if (stretches(c.decl.type)) {
            c.widget->setGeometry(qRound(r.x() * sx), qRound(r.y() * sy), qRound(r.width() * sx),
                                  qRound(r.height() * sy));
        } else {
            const QPointF centre(r.center().x() * sx, r.center().y() * sy);
            c.widget->setGeometry(qRound(centre.x() - r.width() / 2.0), qRound(centre.y() - r.height() / 2.0),
                                  r.width(), r.height());
        }
    }
}

// Automatic placement in one host: a prompt and the control after it share a row; buttons that
// follow one another share a right-aligned row; everything else takes a row of its own.
struct Flow
{
    QGridLayout *grid = nullptr;
    QHBoxLayout *buttons = nullptr;
    int row = 0;
    bool promptOpen = false;

    void place(QWidget *w, ControlType type)
    {
        if (type == ControlType::Prompt) {
            if (promptOpen)
                ++row;
            grid->addWidget(w, row, 0);
            promptOpen = true;
            buttons = nullptr;
            return;
        }
        if (type == ControlType::Button) {
            if (!buttons) {
                if (promptOpen)
                    ++row;
                buttons = new QHBoxLayout;
                buttons->addStretch(1);
                grid->addLayout(buttons, row++, 0, 1, 2);
                promptOpen = false;
            }
            buttons->addWidget(w);
            return;
        }
        buttons = nullptr;
        if (promptOpen)
            grid->addWidget(w, row++, 1);
        else
            grid->addWidget(w, row++, 0, 1, 2);
        promptOpen = false;
        if (stretches(type))
            grid->setRowStretch(row - 1, 1);
    }
};

// Routes key presses, focus changes and host resizes of every window to its Window.
class KeyRouter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

void ensureRouter()
{
    static QPointer<KeyRouter> router;
    if (!router && qApp) {
        router = new KeyRouter(qApp);
        qApp->installEventFilter(router);
    }
}

bool handleKey(Window::Private *p, QObject *watched, QKeyEvent *ke)
{
    const int combined = ke->key() | int(ke->modifiers() & ~Qt::KeypadModifier);
    const int control = controlOf(watched);
    if (std::find(p->alertKeys.begin(), p->alertKeys.end(), combined) != p->alertKeys.end()) {
        p->enqueue({Event::AlertKey, control, combined, false});
        return true;
    }
    if (p->historyKey && combined == p->historyKey
        && std::count(p->historyFields.begin(), p->historyFields.end(), control)) {
        p->enqueue({Event::AlertKey, control, combined, false});
        return true;
    }
    if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && ke->modifiers() == Qt::NoModifier) {
        const ControlState *s = p->state(control);
        const ControlType t = s ? s->decl.type : ControlType::None;
        if (t == ControlType::List || t == ControlType::Text || t == ControlType::Button)
            return false;
        int def = 0;
        for (std::size_t i = 0; i < p->controls.size() && !def; ++i)
            if (p->controls[i].decl.defaultButton && !p->controls[i].decl.disabled)
                def = int(i + 1);
        if (!def)
            return false;
        if (t == ControlType::Entry) {
            auto *edit = qobject_cast<QLineEdit *>(s->widget);
            if (edit && edit->isModified()) {
                if (!p->commitEntry(control))
                    return true;
                p->enqueue({Event::Accepted, control, 0, false});
            }
        }
        p->enqueue({Event::Accepted, def, 0, false});
        return true;
    }
    return false;
}

bool KeyRouter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::Resize)
        return false;
    if (!watched->isWidgetType())
        return false;
    if (type == QEvent::Resize) {
        if (watched->property(DesignProperty).isValid() && !dynamic_cast<WindowWidget *>(watched))
            if (Window::Private *p = detail::windowOf(watched))
                relayout(p, static_cast<QWidget *>(watched));
        return false;
    }
    Window::Private *p = detail::windowOf(watched);
    if (!p || !p->open)
        return false;
    if (type == QEvent::KeyPress)
        return handleKey(p, watched, static_cast<QKeyEvent *>(event));
    const int control = controlOf(watched);
    if (!control || watched->property(ControlProperty).toInt() != control)
        return false;
    if (type == QEvent::FocusIn) {
        p->enqueue({Event::Selected, control, 0, false});
        if (const ControlState *s = p->state(control))
            detail::showStatusMessage(s->decl.message);
    } else if (watched->property(DirtyProperty).toBool()) {
        watched->setProperty(DirtyProperty, false);
        p->enqueue({Event::Accepted, control, 0, false});
    }
    return false;
}

} // namespace

WindowWidget::WindowWidget(Window::Private *o)
    : owner(o)
{
}

void WindowWidget::closeEvent(QCloseEvent *event)
{
    // The procedure decides: CloseWindow reaches its handler, and the default action closes.
    if (owner && owner->open) {
        owner->enqueue({Event::CloseWindow, 0, 0, false});
        event->ignore();
        return;
    }
    event->accept();
}

void WindowWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && owner && owner->open && !owner->frameChild)
        owner->enqueue({isActiveWindow() ? Event::GainFocus : Event::LoseFocus, 0, 0, false});
    QWidget::changeEvent(event);
}

void WindowWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (owner)
        relayout(owner, this);
}

bool Window::Private::commitEntry(int control)
{
    ControlState *s = state(control);
    auto *edit = s ? qobject_cast<QLineEdit *>(s->widget) : nullptr;
    if (!edit)
        return false;
    const auto parsed = picturetext::parse(s->decl.picture, edit->text());
    if (!parsed) {
        QApplication::beep();
        edit->setText(picturetext::format(s->decl.picture, s->value));
        edit->setModified(false);
        return false;
    }
    s->value = *parsed;
    edit->setText(picturetext::format(s->decl.picture, s->value));
    edit->setModified(false);
    return true;
}

void Window::Private::build()
{
    ensureRouter();
    auto *w = new WindowWidget(this);
    widget = w;
    w->setWindowTitle(caption);
    const QFont font = w->font();

    std::map<QWidget *, Flow> flows;
    std::map<QWidget *, QRect> bounds;   // absolute children's extent per host
    auto hostOf = [&](const ControlDecl &decl) -> QWidget * {
        if (decl.parent == 0)
            return w;
        return state(decl.parent)->page;
    };

    for (std::size_t i = 0; i < controls.size(); ++i) {
        ControlState &c = controls[i];
        const int number = int(i + 1);
        QWidget *host = hostOf(c.decl);
        QWidget *made = nullptr;
        Window::Private *self = this;
        QPointer<WindowWidget> alive = w;
        auto post = [self, alive](Event e, int n) {
            if (alive && alive->owner)
                self->enqueue({e, n, 0, false});
        };

        switch (c.decl.type) {
        case ControlType::Prompt:
        case ControlType::String: {
            auto *label = new QLabel(host);
            made = label;
            break;
        }
        case ControlType::Image: {
            auto *label = new QLabel(host);
            made = label;
            break;
        }
        case ControlType::Entry: {
            auto *edit = new QLineEdit(host);
            QObject::connect(edit, &QLineEdit::editingFinished, edit, [self, alive, number, edit, post] {
                if (!alive || !alive->owner || !edit->isModified())
                    return;
                if (self->commitEntry(number))
                    post(Event::Accepted, number);
            });
            made = edit;
            break;
        }
        case ControlType::Text: {
            auto *memo = new QPlainTextEdit(host);
            QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [self, alive, number, memo] {
                if (!alive || !alive->owner)
                    return;
                self->state(number)->value = memo->toPlainText();
                memo->setProperty(DirtyProperty, true);
            });
            made = memo;
            break;
        }
        case ControlType::Button: {
            auto *button = new QPushButton(host);
            button->setAutoDefault(false);
            QObject::connect(button, &QPushButton::clicked, button, [post, number] { post(Event::Accepted, number); });
            made = button;
            break;
        }
        case ControlType::Check: {
            auto *box = new QCheckBox(host);
            QObject::connect(box, &QCheckBox::clicked, box, [self, alive, number, post](bool on) {
                if (!alive || !alive->owner)
                    return;
                self->state(number)->value = on;
                post(Event::Accepted, number);
            });
            made = box;
            break;
        }
        case ControlType::Group:
        case ControlType::Option: {
            auto *box = new QGroupBox(host);
            c.page = box;
            made = box;
            break;
        }
        case ControlType::Radio: {
            auto *radio = new QRadioButton(host);
            const int option = c.decl.parent;
            int index = 0;
            for (std::size_t k = 0; k <= i; ++k)
                if (controls[k].decl.parent == option && controls[k].decl.type == ControlType::Radio)
                    ++index;
            QObject::connect(radio, &QRadioButton::clicked, radio, [self, alive, option, index, post] {
                if (!alive || !alive->owner)
                    return;
                self->state(option)->value = index;
                post(Event::Accepted, option);
            });
            made = radio;
            break;
        }
        case ControlType::List: {
            auto *tree = new QTreeWidget(host);
            tree->setRootIsDecorated(false);
            tree->setUniformRowHeights(true);
            tree->setAllColumnsShowFocus(true);
            tree->setSelectionMode(QAbstractItemView::SingleSelection);
            QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [self, alive, number, tree, post](QTreeWidgetItem *item) {
                if (!alive || !alive->owner || !item)
                    return;
                self->state(number)->value = tree->indexOfTopLevelItem(item) + 1;
                post(Event::NewSelection, number);
            });
            QObject::connect(tree, &QTreeWidget::itemActivated, tree, [post, number] { post(Event::Accepted, number); });
            made = tree;
            break;
        }
        case ControlType::DropList:
        case ControlType::Combo:
        case ControlType::DropCombo: {
            auto *combo = new QComboBox(host);
            combo->setEditable(c.decl.type != ControlType::DropList);
            QObject::connect(combo, &QComboBox::activated, combo, [self, alive, number, combo, post] {
                if (!alive || !alive->owner)
                    return;
                self->state(number)->value = combo->currentText();
                post(Event::NewSelection, number);
                post(Event::Accepted, number);
            });
            if (combo->lineEdit())
                QObject::connect(combo->lineEdit(), &QLineEdit::editingFinished, combo, [self, alive, number, combo, post] {
                    if (!alive || !alive->owner || combo->currentText() == self->state(number)->value.toString())
                        return;
                    self->state(number)->value = combo->currentText();
                    post(Event::Accepted, number);
                });
            made = combo;
            break;
        }
        case ControlType::Sheet: {
            auto *tabs = new QTabWidget(host);
            QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [self, alive, number, post](int index) {
                if (!alive || !alive->owner)
                    return;
                self->state(number)->value = index + 1;
                post(Event::NewSelection, number);
            });
            c.value = 1;
            made = tabs;
            break;
        }
        case ControlType::Tab: {
            auto *tabs = qobject_cast<QTabWidget *>(state(c.decl.parent)->widget);
            auto *page = new QWidget;
            tabs->addTab(page, c.decl.text);
            c.page = page;
            c.widget = page;
            page->setProperty(ControlProperty, number);
            break;
        }
        case ControlType::Progress: {
            auto *bar = new QProgressBar(host);
            bar->setRange(0, 100);
            made = bar;
            break;
        }
        default:
            break;
        }
        if (!made)
            continue;
        c.widget = made;
        made->setProperty(ControlProperty, number);
        if (!c.decl.at.isEmpty()) {
            c.designPixels = dialogunits::toPixels(c.decl.at, font);
            made->setGeometry(c.designPixels);
            bounds[host] = bounds[host].united(c.designPixels);
        } else {
            Flow &flow = flows[host];
            if (!flow.grid)
                flow.grid = new QGridLayout(host);
            flow.place(made, c.decl.type);
        }
        applyText(number);
        applyFlags(number);
        showChoices(number);
        showRows(number);
        showValue(number);
    }
    // Options show their chosen radio once the radios exist.
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i].decl.type == ControlType::Option)
            showValue(int(i + 1));
    // Prompts label the control declared after them, so Alt+letter reaches it.
    for (std::size_t i = 0; i + 1 < controls.size(); ++i)
        if (auto *label = qobject_cast<QLabel *>(controls[i].widget); label && controls[i].decl.type == ControlType::Prompt)
            label->setBuddy(controls[i + 1].widget);

    for (const auto &[host, extent] : bounds) {
        const QSize design(extent.right() + 8, extent.bottom() + 8);
        host->setProperty(DesignProperty, design);
        host->setMinimumSize(design);
    }
    if (!designSize.isEmpty()) {
        const QSize px = dialogunits::toPixels(designSize, font);
        w->setProperty(DesignProperty, px);
        w->setMinimumSize(px);
        w->resize(px);
    } else {
        w->resize(w->sizeHint().expandedTo(w->minimumSize()));
    }

    if (QMdiArea *area = detail::frameArea()) {
        QMdiSubWindow *sub = area->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        frameChild = sub;
        QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub,
                         [self = this, alive = QPointer<WindowWidget>(w)](Qt::WindowStates before, Qt::WindowStates now) {
                             if (!alive || !alive->owner)
                                 return;
                             const bool was = before & Qt::WindowActive, is = now & Qt::WindowActive;
                             if (was != is)
                                 self->enqueue({is ? Event::GainFocus : Event::LoseFocus, 0, 0, false});
                         });
    }
    if (timerMs > 0)
        q->setTimer(timerMs);
}

void Window::Private::applyText(int control)
{
    ControlState *s = state(control);
    if (!s || !s->widget)
        return;
    const QString &text = s->decl.text;
    QWidget *w = s->widget;
    w->setToolTip(s->decl.tip);
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (s->decl.type == ControlType::Image) {
            const QIcon icon = iconFor(s->decl.icon.isEmpty() ? text : s->decl.icon);
            label->setPixmap(icon.pixmap(s->designPixels.isEmpty() ? QSize(32, 32) : s->designPixels.size()));
        } else {
            label->setText(text);
        }
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        button->setText(text);
        if (auto *push = qobject_cast<QPushButton *>(w)) {
            push->setIcon(iconFor(s->decl.icon));
            push->setDefault(s->decl.defaultButton);
        }
    } else if (auto *box = qobject_cast<QGroupBox *>(w)) {
        box->setTitle(text);
    } else if (s->decl.type == ControlType::Tab) {
        auto *tabs = qobject_cast<QTabWidget *>(state(s->decl.parent)->widget);
        if (tabs)
            tabs->setTabText(tabs->indexOf(w), text);
    }
}

void Window::Private::applyFlags(int control)
{
    ControlState *s = state(control);
    if (!s || !s->widget)
        return;
    if (s->decl.type == ControlType::Tab) {
        auto *tabs = qobject_cast<QTabWidget *>(state(s->decl.parent)->widget);
        const int index = tabs ? tabs->indexOf(s->widget) : -1;
        if (index >= 0) {
            tabs->setTabEnabled(index, !s->decl.disabled);
            tabs->setTabVisible(index, !s->decl.hidden);
        }
        return;
    }
    s->widget->setEnabled(!s->decl.disabled);
    s->widget->setVisible(!s->decl.hidden);
    if (auto *edit = qobject_cast<QLineEdit *>(s->widget))
        edit->setReadOnly(s->decl.readOnly);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(s->widget))
        memo->setReadOnly(s->decl.readOnly);
}

void Window::Private::showValue(int control)
{
    ControlState *s = state(control);
    if (!s || !s->widget)
        return;
    QWidget *w = s->widget;
    const QSignalBlocker block(w);
    switch (s->decl.type) {
    case ControlType::Entry: {
        auto *edit = static_cast<QLineEdit *>(w);
        edit->setText(picturetext::format(s->decl.picture, s->value));
        edit->setModified(false);
        break;
    }
    case ControlType::Text:
        static_cast<QPlainTextEdit *>(w)->setPlainText(s->value.toString());
        w->setProperty(DirtyProperty, false);
        break;
    case ControlType::Check:
        static_cast<QCheckBox *>(w)->setChecked(s->value.toBool());
        break;
    case ControlType::Option: {
        int index = 0;
        for (auto &c : controls)
            if (c.decl.parent == control && c.decl.type == ControlType::Radio && c.widget)
                static_cast<QRadioButton *>(c.widget.data())->setChecked(++index == s->value.toInt());
        break;
    }
    case ControlType::DropList:
    case ControlType::Combo:
    case ControlType::DropCombo: {
        auto *combo = static_cast<QComboBox *>(w);
        const int at = combo->findText(s->value.toString());
        if (at >= 0)
            combo->setCurrentIndex(at);
        else if (combo->isEditable())
            combo->setEditText(s->value.toString());
        break;
    }
    case ControlType::List: {
        auto *tree = static_cast<QTreeWidget *>(w);
        if (QTreeWidgetItem *item = tree->topLevelItem(s->value.toInt() - 1))
            tree->setCurrentItem(item);
        break;
    }
    case ControlType::Sheet:
        static_cast<QTabWidget *>(w)->setCurrentIndex(std::max(0, s->value.toInt() - 1));
        break;
    case ControlType::Progress:
        static_cast<QProgressBar *>(w)->setValue(std::clamp(s->value.toInt(), 0, 100));
        break;
    default:
        break;
    }
}

void Window::Private::showChoices(int control)
{
    ControlState *s = state(control);
    auto *combo = s ? qobject_cast<QComboBox *>(s->widget) : nullptr;
    if (!combo)
        return;
    const QSignalBlocker block(combo);
    combo->clear();
    if (s->list) {
        for (const auto &row : s->rows)
            combo->addItem(s->list->formatRow(row).value(0));
    } else {
        combo->addItems(s->choices);
    }
    showValue(control);
}

void Window::Private::showRows(int control)
{
    ControlState *s = state(control);
    if (!s || !s->widget || !s->list)
        return;
    if (qobject_cast<QComboBox *>(s->widget)) {
        showChoices(control);
        return;
    }
    auto *tree = qobject_cast<QTreeWidget *>(s->widget);
    if (!tree)
        return;
    const QSignalBlocker block(tree);
    const auto &cols = s->list->columns();
    const QFont font = tree->font();
    tree->clear();
    tree->setColumnCount(int(cols.size()));
    QStringList headers;
    for (const auto &col : cols)
        headers << col.header;
    tree->setHeaderLabels(headers);
    tree->setHeaderHidden(std::all_of(cols.begin(), cols.end(), [](const ListColumn &c) { return c.header.isEmpty(); }));
    for (int i = 0; i < int(cols.size()); ++i) {
        const ListColumn &col = cols[std::size_t(i)];
        tree->setColumnWidth(i, dialogunits::toPixelsX(col.width, font));
        tree->headerItem()->setTextAlignment(i, toQt(col.headerAlign));
        tree->header()->setSectionResizeMode(i, col.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    }
    for (const auto &row : s->rows) {
        auto *item = new QTreeWidgetItem(tree, s->list->formatRow(row));
        for (int i = 0; i < int(cols.size()); ++i) {
            item->setTextAlignment(i, toQt(cols[std::size_t(i)].align));
            if (const int icon = s->list->iconOf(row, i); icon > 0 && icon <= s->icons.size())
                item->setIcon(i, iconFor(s->icons.at(icon - 1)));
            if (const int fg = s->list->colourOf(row, i, 0); fg >= 0)
                item->setForeground(i, QColor(QRgb(fg)));
            if (const int bg = s->list->colourOf(row, i, 1); bg >= 0)
                item->setBackground(i, QColor(QRgb(bg)));
        }
    }
    if (QTreeWidgetItem *item = tree->topLevelItem(s->value.toInt() - 1))
        tree->setCurrentItem(item);
}

void Window::Private::scrollList(int control, Event event)
{
    ControlState *s = state(control);
    if (!s || s->decl.type != ControlType::List || s->rows.empty())
        return;
    const int count = int(s->rows.size());
    int page = 10;
    if (auto *tree = qobject_cast<QTreeWidget *>(s->widget)) {
        const int rowHeight = std::max(1, tree->sizeHintForRow(0));
        page = std::max(1, tree->viewport()->height() / rowHeight - 1);
    }
    int row = s->value.toInt();
    switch (event) {
    case Event::ScrollUp: row -= 1; break;
    case Event::ScrollDown: row += 1; break;
    case Event::PageUp: row -= page; break;
    case Event::PageDown: row += page; break;
    case Event::ScrollTop: row = 1; break;
    case Event::ScrollBottom: row = count; break;
    default: return;
    }
    row = std::clamp(row, 1, count);
    if (row == s->value.toInt())
        return;
    s->value = row;
    showValue(control);
    enqueue({Event::NewSelection, control, 0, false});
}

} // namespace rt
