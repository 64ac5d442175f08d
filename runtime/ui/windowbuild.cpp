// Widgets of a declared window: one Qt widget per control, placed by Qt layouts (controls
// without a design rectangle) or at their dialog-unit rectangle (the resizer in windowevents.cpp
// moves those when the window grows), and kept showing the controls' values, rows and flags.
// Widget signals become window events; nothing here runs procedure code.
#include "runtime/ui/windowprivate.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionTitleBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtMath>

#include "runtime/core/picture.h"
#include "runtime/ui/dialogunits.h"
#include "runtime/ui/fixedcolumns.h"
#include "runtime/ui/picturetext.h"

namespace rt {

namespace {

// The program's choice of a list's current row leaves its columns scrolled where the user put
// them (the row's first cell need not come into sight).
void makeCurrent(QTreeWidget *tree, QTreeWidgetItem *item, int across)
{
    tree->setCurrentItem(item);
    tree->horizontalScrollBar()->setValue(across);
}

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

// Automatic placement in one host: a prompt and the control after it share a row; buttons that
// follow one another share a right-aligned row (a control declared hidden between them does not
// end it); everything else takes a row of its own.
struct Flow
{
    QGridLayout *grid = nullptr;
    QHBoxLayout *buttons = nullptr;
    int row = 0;
    bool promptOpen = false;
    QWidget *lastEntry = nullptr;     // the entry placed last, with its cell
    int lastRow = 0, lastColumn = 0, lastSpan = 1;
    QHBoxLayout *besideEntry = nullptr;   // the entry and the controls placed beside it
    bool entryToCome = false;   // besideEntry was begun on a prompt's line before its entry

    // A control on the line of the entry placed just before it (a look-up's "..." button).
    void placeBeside(QWidget *w)
    {
        if (!besideEntry) {
            grid->removeWidget(lastEntry);
            besideEntry = new QHBoxLayout;
            besideEntry->setContentsMargins(0, 0, 0, 0);
            besideEntry->addWidget(lastEntry, 1);
            grid->addLayout(besideEntry, lastRow, lastColumn, 1, lastSpan);
        }
        besideEntry->addWidget(w);
    }

    // `stretch`: the control takes a share of the height the window gives beyond its minimum.
    // `beside`: on the line of the entry placed just before it, when there is one.
    void place(QWidget *w, ControlType type, bool stretch, bool hidden, bool beside = false)
    {
        if (beside && lastEntry) {
            placeBeside(w);
            return;
        }
        if (entryToCome && type == ControlType::Entry) {
            // The entry declared after its look-up button comes first on the prompt's line.
            besideEntry->insertWidget(0, w, 1);
            entryToCome = false;
            lastEntry = w;
            lastRow = row++;
            lastColumn = 1;
            lastSpan = 1;
            promptOpen = false;
            return;
        }
        if (beside && promptOpen && !hidden) {
            // A look-up button declared between a prompt and its entry: on the prompt's line,
            // where the entry joins it.
            besideEntry = new QHBoxLayout;
            besideEntry->setContentsMargins(0, 0, 0, 0);
            besideEntry->addWidget(w);
            grid->addLayout(besideEntry, row, 1);
            entryToCome = true;
            return;
        }
        entryToCome = false;
        lastEntry = nullptr;
        besideEntry = nullptr;
        if (hidden && buttons && type != ControlType::Button && type != ControlType::Prompt) {
            // Takes no room while hidden; the row of buttons goes on after it.
            grid->addWidget(w, row, 0, 1, 2);
            return;
        }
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
        if (type == ControlType::Entry) {
            lastEntry = w;
            lastRow = row;
            lastColumn = promptOpen ? 1 : 0;
            lastSpan = promptOpen ? 1 : 2;
        }
        if (promptOpen)
            grid->addWidget(w, row++, 1);
        else
            grid->addWidget(w, row++, 0, 1, 2);
        promptOpen = false;
        if (stretch)
            grid->setRowStretch(row - 1, 1);
    }
};

// The title bar of a window in the frame looks active only while the frame has the keys. The
// area keeps its window active while a message box, a dialog or another program has them, and
// its title bar would look as active as theirs: one window at a time looks active, as on the
// platform the program models.
class FrameChildTitleStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionTitleBar *>(option);
        if (control != CC_TitleBar || !bar || !widget || widget->isActiveWindow()) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QStyleOptionTitleBar inactive = *bar;
        inactive.state &= ~State_Active;
        inactive.titleBarState &= ~(int(State_Active) | int(Qt::WindowActive));
        inactive.palette.setCurrentColorGroup(QPalette::Inactive);
        QProxyStyle::drawComplexControl(control, &inactive, painter, widget);
    }

    // The frame's windows draw their title bars again as the frame gains or loses the keys (the
    // area's own active window stays as it was).
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
            if (auto *area = watched->findChild<QMdiArea *>())
                for (QMdiSubWindow *sub : area->subWindowList())
                    sub->update();
        return false;
    }
};

QStyle *frameChildTitleStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new FrameChildTitleStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void Window::Private::build()
{
    detail::ensureKeyRouter();
    auto *w = new WindowWidget(this);
    widget = w;
    w->setWindowTitle(caption);
    // The caption as declared, for translation: what the procedure built on it (a record's
    // name) is kept when the designed part is translated.
    w->setProperty("orvaDesignedCaption", designedCaption);
    const QFont font = w->font();

    std::map<QWidget *, Flow> flows;
    std::map<QWidget *, QRect> bounds;   // absolute children's extent per host
    auto hostOf = [&](const ControlDecl &decl) -> QWidget * {
        if (decl.parent == 0)
            return w;
        return state(decl.parent)->page;
    };

    // A look-up's "..." button stands on the line of its code entry, after it, in every window the
    // layout places: declared right after its entry, or between the entry's prompt and the entry.
    auto lookUpBeside = [&](std::size_t i) {
        const ControlDecl &button = controls[i].decl;
        const auto is = [&](std::size_t at, ControlType type) {
            return at < controls.size() && controls[at].decl.type == type && controls[at].decl.parent == button.parent
                   && controls[at].decl.at.isEmpty();
        };
        if (button.type != ControlType::Button || button.text != QLatin1String("...") || i == 0)
            return false;
        return is(i - 1, ControlType::Entry) || (is(i - 1, ControlType::Prompt) && is(i + 1, ControlType::Entry));
    };
    for (std::size_t i = 0; i < controls.size(); ++i) {
        ControlState &c = controls[i];
        const int number = int(i + 1);
        QWidget *host = hostOf(c.decl);
        QWidget *made = makeWidget(number, host);
        if (!made)
            continue;
        c.widget = made;
        made->setProperty(detail::ControlProperty, number);
        connectWidget(number);
        if (!c.decl.at.isEmpty()) {
            c.designPixels = dialogunits::toPixels(c.decl.at, font);
            made->setGeometry(c.designPixels);
            bounds[host] = bounds[host].united(c.designPixels);
        } else {
            Flow &flow = flows[host];
            if (!flow.grid)
                flow.grid = new QGridLayout(host);
            flow.place(made, c.decl.type, stretches(number), c.decl.hidden, c.decl.beside || lookUpBeside(i));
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
        host->setProperty(detail::DesignProperty, design);
        host->setMinimumSize(design);
    }
    if (!designSize.isEmpty()) {
        const QSize px = dialogunits::toPixels(designSize, font);
        w->setProperty(detail::DesignProperty, px);
        w->setMinimumSize(px);
        w->resize(px);
    } else {
        w->resize(w->sizeHint().expandedTo(w->minimumSize()));
    }

    showInFrame();
    if (timerMs > 0)
        q->setTimer(timerMs);
}

// Puts the window into the frame as one of its sub-windows, when there is a frame; its
// activation comes to the window as GainFocus and LoseFocus.
void Window::Private::showInFrame()
{
    if (QMdiArea *area = detail::frameArea()) {
        QMdiSubWindow *sub = area->addSubWindow(widget);
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        sub->setStyle(frameChildTitleStyle());
        area->window()->installEventFilter(frameChildTitleStyle());
        frameChild = sub;
        fitCaption();
        QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub,
                         [self = this, alive = widget->takesEvents()](Qt::WindowStates before, Qt::WindowStates now) {
                             if (!*alive)
                                 return;
                             const bool was = before & Qt::WindowActive, is = now & Qt::WindowActive;
                             if (was && !is)
                                 detail::clearStatusMessage(self);
                             if (was != is)
                                 self->enqueue({is ? Event::GainFocus : Event::LoseFocus, 0, 0, false});
                         });
    }
}

bool Window::Private::holdsControls(int container) const
{
    for (const ControlState &c : controls) {
        if (c.decl.type == ControlType::Tab)
            continue;   // a page, not what it holds
        int steps = int(controls.size());   // bounds a faulty parent chain
        for (int parent = c.decl.parent; parent > 0 && steps-- > 0;) {
            if (parent == container)
                return true;
            const ControlState *p = state(parent);
            parent = p ? p->decl.parent : 0;
        }
    }
    return false;
}

bool Window::Private::stretches(int control) const
{
    const ControlState *s = state(control);
    if (!s || !detail::stretches(s->decl.type))
        return false;
    return s->decl.type != ControlType::Sheet || holdsControls(control);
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
            if (lettered && s->decl.type == ControlType::Prompt)
                letterEveryButton();
        }
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        button->setText(text);
        if (auto *push = qobject_cast<QPushButton *>(w)) {
            push->setIcon(iconFor(s->decl.icon));
            push->setDefault(s->decl.defaultButton);
            // A button is never narrower than its text with the style's margins beside it, also
            // where its designed width or its row leaves less (a translated caption).
            const QString shown = QString(text).remove(QLatin1Char('&'));
            int wanted = 0;
            if (!shown.isEmpty() && push->icon().isNull()) {
                const QStyle *style = push->style();
                wanted = push->fontMetrics().horizontalAdvance(shown)
                         + 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push)
                                + style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, push));
            }
            push->setMinimumWidth(wanted);
        }
        if (lettered)
            letterEveryButton();
    } else if (auto *box = qobject_cast<QGroupBox *>(w)) {
        box->setTitle(text);
    } else if (s->decl.type == ControlType::Tab) {
        auto *tabs = qobject_cast<QTabWidget *>(state(s->decl.parent)->widget);
        if (tabs)
            tabs->setTabText(tabs->indexOf(w), text);
        if (lettered)
            letterEveryButton();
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
    // What the user cannot change looks it: the window's own colour behind the text, not the
    // white of a field that takes typing.
    const auto lookReadOnly = [](QWidget *w, bool readOnly) {
        const char *const looksReadOnly = "orvaLooksReadOnly";
        if (readOnly == w->property(looksReadOnly).toBool())
            return;
        QPalette palette = w->palette();
        palette.setColor(QPalette::Base, readOnly ? palette.color(QPalette::Window)
                                                  : QApplication::palette(w).color(QPalette::Base));
        w->setPalette(palette);
        w->setProperty(looksReadOnly, readOnly);
    };
    if (auto *edit = qobject_cast<QLineEdit *>(s->widget)) {
        edit->setReadOnly(s->decl.readOnly);
        // Tab passes over what the user cannot change; a click still reaches it to copy its text.
        edit->setFocusPolicy(s->decl.readOnly ? Qt::ClickFocus : Qt::StrongFocus);
        lookReadOnly(edit, s->decl.readOnly);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(s->widget)) {
        memo->setReadOnly(s->decl.readOnly);
        lookReadOnly(memo, s->decl.readOnly);
    }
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
        const int limit = picturetext::inputLength(s->decl.picture);
        const QString text = picturetext::format(s->decl.picture, s->value);
        // A figure wider than its picture shows whole, never cut at the typing limit.
        edit->setMaxLength(limit > 0 ? std::max(limit, int(text.size())) : 32767);
        edit->setText(text);
        edit->setModified(false);
        break;
    }
    case ControlType::Text:
        static_cast<QPlainTextEdit *>(w)->setPlainText(s->value.toString());
        w->setProperty(detail::DirtyProperty, false);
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
            makeCurrent(tree, item, tree->horizontalScrollBar()->value());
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

namespace {

// The characters a string picture shows ("@s18": 18); 0 for other pictures.
int stringPictureLength(const QString &picture)
{
    if (picture.size() < 3 || picture.at(0) != u'@' || picture.at(1).toLower() != u's')
        return 0;
    qsizetype end = 2;
    while (end < picture.size() && picture.at(end).isDigit())
        ++end;
    return picture.mid(2, end - 2).toInt();
}

} // namespace

// The width a list column is shown at: its designed width, widened where that would cut its
// header's text, and for a code (a string of up to 4 characters) or a column the procedure
// marked whole, where it would cut a value of its picture's length in the font's widest
// character. A hidden column (width 0) stays hidden.
int Window::Private::shownWidth(const QTreeWidget *tree, const ListColumn &col, bool whole)
{
    const QFont font = tree->font();
    const int designed = dialogunits::toPixelsX(col.width, font);
    if (col.width <= 0)
        return designed;
    int wanted = designed;
    if (!col.header.isEmpty()) {
        const QHeaderView *header = tree->header();
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        const int text = qCeil(QFontMetricsF(header->font()).horizontalAdvance(col.header));
        wanted = std::max(wanted, text + 2 * margin + dialogunits::toPixelsX(col.headerIndent, font) + 2);
    }
    const int length = stringPictureLength(col.picture);
    if (!col.icon && length > 0 && (whole || length <= 4)) {
        // The item's text margins, as the view's style draws a cell, beside the column's indent.
        const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
        const int text = qCeil(length * dialogunits::widestCharacter(font));
        wanted = std::max(wanted, text + 2 * margin + dialogunits::toPixelsX(col.indent, font) + 2);
    }
    return wanted;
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
    const int across = tree->horizontalScrollBar()->value();
    const auto &cols = s->list->columns();
    const QFont font = tree->font();
    tree->clear();
    tree->setColumnCount(int(cols.size()));
    QStringList headers;
    for (const auto &col : cols)
        headers << col.header;
    tree->setHeaderLabels(headers);
    tree->setHeaderHidden(std::all_of(cols.begin(), cols.end(), [](const ListColumn &c) { return c.header.isEmpty(); }));
    // Columns keep their designed widths, also those narrower than the header's usual least
    // width (an icon column of 10 dialog units), but never hide their header's text or a value
    // meant to show whole (see shownWidth).
    // Widths are set when the format or its headers are new to the list, so that widths the
    // user dragged stay while the rows are read again.
    const QString shownFormat = s->list->text() + QLatin1Char('\n') + s->list->headers().join(QLatin1Char('\n'));
    const bool newFormat = tree->property("orvaShownFormat").toString() != shownFormat;
    tree->setProperty("orvaShownFormat", shownFormat);
    int narrowest = tree->header()->minimumSectionSize();
    for (const ListColumn &col : cols)
        if (col.width > 0)
            narrowest = std::min(narrowest, dialogunits::toPixelsX(col.width, font));
    tree->header()->setMinimumSectionSize(std::max(1, narrowest));
    int designWidth = 0;
    for (int i = 0; i < int(cols.size()); ++i) {
        const ListColumn &col = cols[std::size_t(i)];
        const int shown = shownWidth(tree, col, s->wholeColumns.contains(i));
        if (newFormat)
            tree->setColumnWidth(i, shown);
        designWidth += shown;
        tree->headerItem()->setTextAlignment(i, toQt(col.headerAlign));
        tree->header()->setSectionResizeMode(i, col.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    }
    // A list the layout places is at least as wide as its columns, with its frame
    // and a vertical scroll bar beside them; one placed at a design rectangle keeps that.
    if (s->designPixels.isEmpty() && !scrollsSideways(tree)) {
        const int scrollBar = tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
        tree->setMinimumWidth(designWidth + 2 * tree->frameWidth() + scrollBar);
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
    showFiguresWhole(tree, cols);
    if (QTreeWidgetItem *item = tree->topLevelItem(s->value.toInt() - 1))
        makeCurrent(tree, item, across);
    else
        tree->horizontalScrollBar()->setValue(across);
}

// A column of figures widens to the widest figure its rows show, never cutting one ("…"): a
// large farm's year is wider than the figures a list was designed for, whoever formatted them
// (a column of text that the procedure fills with figures too). Other texts keep their widths.
void Window::Private::showFiguresWhole(QTreeWidget *tree, const std::vector<ListColumn> &cols)
{
    const QFontMetricsF metrics(tree->font());
    static const QString figureCharacters = QStringLiteral("0123456789,.-()# ");
    // No figure character is wider than this: only a text that might not fit is measured.
    qreal widest = 0;
    for (const QChar c : figureCharacters)
        widest = std::max(widest, metrics.horizontalAdvance(c));
    auto isFigure = [](const QString &text) {
        return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return figureCharacters.contains(c); });
    };
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    for (int i = 0; i < int(cols.size()); ++i) {
        const ListColumn &col = cols[std::size_t(i)];
        const Picture *p = picturetext::parsedPicture(col.picture);
        if (col.width <= 0 || col.icon || !p || tree->isColumnHidden(i))
            continue;
        const bool figures = p->kind() == Picture::Kind::Number;
        if (!figures && p->kind() != Picture::Kind::String)
            continue;
        const int room = tree->columnWidth(i) - 2 * margin - dialogunits::toPixelsX(col.indent, tree->font()) - 2;
        int wanted = 0;
        for (int r = 0; r < tree->topLevelItemCount(); ++r) {
            const QString text = tree->topLevelItem(r)->text(i);
            if (text.size() * widest <= room || (!figures && !isFigure(text)))
                continue;
            wanted = std::max(wanted, qCeil(metrics.horizontalAdvance(text)) - room);
        }
        if (wanted > 0)
            tree->setColumnWidth(i, tree->columnWidth(i) + wanted);
    }
}

} // namespace rt
