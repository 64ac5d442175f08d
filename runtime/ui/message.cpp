// Message boxes, popups and dialogs that wait by yielding the procedure thread; see message.h.
// A dialog is shown non-modal: the calling thread's windows are disabled behind it, other
// threads' windows stay usable. The dialog lives in a QPointer, since the frame may close it.
#include "runtime/ui/message.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QSpacerItem>
#include <QTextBoundaryFinder>
#include <QFontDialog>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QGuiApplication>
#include <QSet>
#include <QCursor>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <vector>

#include "runtime/core/errorhandler.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/ui/accesskeys.h"
#include "runtime/ui/filedialogwords.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/windowprivate.h"

namespace rt {

namespace {

// Disables the calling thread's windows for its lifetime.
struct ThreadWindowsBlocked
{
    ThreadWindowsBlocked() { detail::setThreadWindowsEnabled(false); }
    ~ThreadWindowsBlocked() { detail::setThreadWindowsEnabled(true); }
};

// Shows `dialog` and waits, yielding, until it finishes; returns its result code. A thread that
// is asked to end rejects the dialog. The dialog is deleted afterwards.
int waitForDialog(QDialog *dialog)
{
    ThreadWindowsBlocked blocked;
    QPointer<QDialog> guard(dialog);
    const int thread = ProcedureThreads::currentThread();
    bool done = false;
    int result = QDialog::Rejected;
    QObject::connect(dialog, &QDialog::finished, dialog, [&done, &result, thread, dialog](int r) {
        done = true;
        result = r;
        // What the user types on from here is for the window the dialog returns to.
        detail::holdTypedKeys(thread);
        detail::giveKeysBackFrom(dialog);
        ProcedureThreads::wake(thread);
    });
    detail::showThreadDialog(dialog);
    while (!done && guard) {
        if (ProcedureThreads::endRequested()) {
            dialog->reject();
            break;
        }
        ProcedureThreads::wait();
    }
    detail::endThreadDialog(dialog);
    if (guard) {
        QObject::disconnect(dialog, &QDialog::finished, nullptr, nullptr);
        delete dialog;
    }
    return done ? result : QDialog::Rejected;
}

// A word of a message kept whole on its line: a word joiner at every place inside it where a line
// could break (after a "/", a "-", before an opening bracket).
QString unbreakable(const QString &word)
{
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, word);
    QString out;
    qsizetype from = 0;
    for (qsizetype at = lines.toNextBoundary(); at > 0 && at < word.size(); at = lines.toNextBoundary()) {
        out += QStringView(word).sliced(from, at - from);
        out += QChar(0x2060);
        from = at;
    }
    out += QStringView(word).sliced(from);
    return out;
}

// A message wraps between words only: a path (a word with a "/" or "\\" in it) shows whole on one
// line, the box growing to hold it. Only a word wider than `width` pixels, which no box could
// hold, may break after each "/" or "\\" (an invisible break), so that the whole of it shows in a
// box no wider than the screen. A no-break space joins a word as any other letter does.
QString breakableText(const QString &text, const QFontMetrics &metrics, int width)
{
    auto breaksLine = [](QChar c) { return c.isSpace() && c != QChar::Nbsp; };
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype end = i;
        while (end < text.size() && !breaksLine(text.at(end)))
            ++end;
        QString word = text.mid(i, end - i);
        if (metrics.horizontalAdvance(word) > width) {
            word.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
            word.replace(QLatin1Char('\\'), QStringLiteral("\\\u200B"));
        } else if (word.contains(QLatin1Char('/')) || word.contains(QLatin1Char('\\'))) {
            word = unbreakable(word);
        }
        out += word;
        while (end < text.size() && breaksLine(text.at(end)))
            out += text.at(end++);
        i = end;
    }
    return out;
}

// The widest line a message box shows before it cuts a word anywhere: the box grows to the
// screen's width on a small screen, else to that less 480 pixels and at most 1000 (as the box
// sizes itself), less its icon and margins. A path narrower than that shows whole on its line.
int widestMessageLine(const QScreen *screen)
{
    const int width = screen ? screen->availableGeometry().width() : 1024;
    return (width <= 1024 ? width : std::min(width - 480, 1000)) - 120;
}

// A message box wraps its text by the rules of Unicode, which break a path after any "/". Its own
// label keeps the text as given (the box's text()); a label of ours in its place draws it wrapped
// between words only (see breakableText), wrapping where the box would wrap its own: when the
// text's widest line is wider than half the screen (at most 500 pixels). The box then grows to
// hold the widest word, as it does for its own label.
void drawWrappedBetweenWords(QMessageBox *box, const QScreen *screen)
{
    auto *own = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    const int index = own && grid ? grid->indexOf(own) : -1;
    if (index < 0)
        return;   // the box draws its own label
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    auto *drawn = new QLabel(box);
    drawn->setObjectName(QStringLiteral("orvaMessageText"));
    drawn->setTextFormat(Qt::PlainText);
    drawn->setText(breakableText(own->text(), own->fontMetrics(), widestMessageLine(screen)));
    drawn->setAlignment(own->alignment());
    drawn->setContentsMargins(own->contentsMargins());
    drawn->setIndent(own->indent());
    drawn->setTextInteractionFlags(own->textInteractionFlags());
    drawn->setSizePolicy(own->sizePolicy());
    int widest = 0;
    for (const QString &line : own->text().split(QLatin1Char('\n')))
        widest = std::max(widest, own->fontMetrics().horizontalAdvance(line));
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    const int softLimit = std::min(screenWidth / 2, 500);
    drawn->setWordWrap(widest > softLimit);
    // Wrapped, it is no narrower than the box makes its own (the box measures it as it is), and
    // wide enough for its widest word.
    if (drawn->wordWrap())
        drawn->setMinimumWidth(std::max(softLimit - grid->contentsMargins().left() - grid->contentsMargins().right(),
                                        drawn->minimumSizeHint().width()));
    own->hide();
    grid->addWidget(drawn, row, column, rows, columns);
}

QWidget *dialogParent()
{
    // Top level, so that it does not sit inside (and is not disabled with) a window of the thread;
    // showThreadDialog keeps it above them.
    return nullptr;
}

struct ThreadDialog
{
    int thread;
    QPointer<QWidget> dialog;
    bool left = false;   // the user chose a window of another thread while it stood
    WId shownAs = 0;     // its window on the screen (gone with its handle as it hides)
    quint32 shownMark = 0;   // on X, the server's time as it was shown (askServerTime())
};

std::vector<ThreadDialog> &threadDialogs()
{
    static std::vector<ThreadDialog> dialogs;
    return dialogs;
}

// The top-level window that the calling thread's dialog belongs above: the frame, else the
// thread's active window.
QWindow *ownerWindow()
{
    QWidget *owner = nullptr;
    if (QMdiArea *area = detail::frameArea())
        owner = area->window();
    else if (Window *active = Window::active(); active && active->widget())
        owner = active->widget()->window();
    else
        owner = QApplication::activeWindow();
    return owner ? owner->windowHandle() : nullptr;
}

} // namespace

void detail::showThreadDialog(QWidget *dialog)
{
    // Keys held for the thread's window were typed for what the user expected there, not for a
    // question the user has not seen yet.
    detail::dropTypedKeys(ProcedureThreads::currentThread());
    auto &dialogs = threadDialogs();
    dialogs.erase(std::remove_if(dialogs.begin(), dialogs.end(), [](const ThreadDialog &t) { return !t.dialog; }),
                  dialogs.end());
    QWindow *owner = ownerWindow();
    dialog->setWindowModality(Qt::NonModal);
    detail::watchKeysOfBoxes();
    dialogs.push_back({ProcedureThreads::currentThread(), dialog, false, dialog->winId()});
    if (owner && dialog->windowHandle() && owner != dialog->windowHandle())
        dialog->windowHandle()->setTransientParent(owner);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    for (ThreadDialog &t : dialogs)
        if (t.dialog == dialog)
            t.shownMark = detail::askServerTime();
}

void detail::giveKeysBackFrom(QWidget *dialog)
{
    // The keys go back to the window the box stood over as it goes, whether or not the window
    // manager gives them: some give them to no window once the window that had them is gone.
    QWindow *box = dialog->windowHandle();
    QWindow *owner = box ? box->transientParent() : nullptr;
    WId shownAs = 0;
    for (const ThreadDialog &t : threadDialogs())
        if (t.dialog == dialog)
            shownAs = t.shownAs;
    detail::keysOfBoxGoTo(shownAs, owner);
    // Only keys the box had: a box that goes while the user works in another program takes nothing
    // from it. On X the server's last word tells; elsewhere whether no other window of the program
    // has them.
    const QWindow *focus = QGuiApplication::focusWindow();
    const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
    const bool hadKeys = onX ? detail::hadXKeys(shownAs) : !focus || focus == box;
    if (owner && owner->isVisible() && hadKeys) {
        if (onX)
            detail::giveXKeysTo(owner);
        owner->requestActivate();
    }
}

void detail::endThreadDialog(QWidget *dialog)
{
    auto &dialogs = threadDialogs();
    dialogs.erase(std::remove_if(dialogs.begin(), dialogs.end(),
                                 [dialog](const ThreadDialog &t) { return !t.dialog || t.dialog == dialog; }),
                  dialogs.end());
}

bool detail::answersMessage(QObject *watched, const QKeyEvent *ke, bool press)
{
    // The box's own handling animates the button and closes a tenth of a second later; a key
    // typed meanwhile went to the box, which took nothing (or answered it twice). Answered at
    // once, the box is gone and that key is held for the window the box returns to.
    auto *widget = qobject_cast<QWidget *>(watched);
    auto *box = widget ? qobject_cast<QMessageBox *>(widget->window()) : nullptr;
    const Qt::KeyboardModifiers modifiers = ke->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (!box || box->objectName() != QLatin1String("orvaMessage") || !box->isVisible()
        || (modifiers != Qt::AltModifier && modifiers != Qt::NoModifier))
        return false;
    // Enter: the button with the focus, else the default one, as the box would press it.
    if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget());
        if (!button || button->window() != box)
            button = box->defaultButton();
        if (!button || !button->isVisible() || !button->isEnabled())
            return false;
        if (press)
            button->click();
        return true;
    }
    if (ke->key() < Qt::Key_0 || ke->key() > Qt::Key_Z)
        return false;
    const QKeySequence wanted(QKeyCombination(Qt::AltModifier, Qt::Key(ke->key())));
    for (QAbstractButton *button : box->buttons())
        if (button->isVisible() && button->isEnabled() && QKeySequence::mnemonic(button->text()) == wanted) {
            if (press)
                button->click();
            return true;
        }
    return false;
}

QWidget *detail::threadDialog(int thread)
{
    const auto &dialogs = threadDialogs();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if (it->thread == thread && it->dialog && it->dialog->isVisible())
            return it->dialog;
    return nullptr;
}

QWidget *detail::frontThreadDialog()
{
    const auto &dialogs = threadDialogs();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if (it->dialog && it->dialog->isVisible())
            return it->dialog;
    return nullptr;
}

QWidget *detail::unleftThreadDialog()
{
    const auto &dialogs = threadDialogs();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if (it->dialog && it->dialog->isVisible() && !it->left)
            return it->dialog;
    return nullptr;
}

void detail::chooseThreadWindows(int thread, quint64 clickTime)
{
    // A busy program may show a box before it reads a click the user made before the box came
    // (the click that brought the frame to the front, which asked it): that click chose nothing
    // over the box. On X, the server's clock tells.
    const auto cameAfterTheClick = [clickTime](const ThreadDialog &t) {
        return t.shownMark && clickTime && !detail::serverTimeBefore(t.shownMark, clickTime);
    };
    for (ThreadDialog &t : threadDialogs())
        if (t.thread == thread)
            t.left = false;
        else if (!cameAfterTheClick(t))
            t.left = true;
}

void keepTitleWhole(QDialog *dialog)
{
    QFont bold = dialog->font();
    bold.setBold(true);
    const QFontMetrics bar(bold);
    // Window managers draw titles in a font of their own, often a size larger: a quarter more.
    // Never wider than the screen: a title longer than that (a long path) is cut, not the window.
    int wanted = bar.horizontalAdvance(dialog->windowTitle()) * 5 / 4 + 6 * bar.height();
    if (const QScreen *screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen())
        wanted = std::min(wanted, screen->availableGeometry().width() * 9 / 10);
    if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout()); grid && qobject_cast<QMessageBox *>(dialog))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    else
        dialog->setMinimumWidth(std::max(dialog->minimumSizeHint().width(), wanted));
}

namespace {

// Stands for a "|" of a value in a message text until the box shows it (a character of the
// private use area, which no text of the program holds).
constexpr QChar LiteralBar(0xE07C);

} // namespace

QString messageLiteral(const QString &value)
{
    return QString(value).replace(QLatin1Char('|'), LiteralBar);
}

namespace {

struct MessagesShown : ThreadData
{
    quint64 count = 0;
};

const char messagesShownKey = 0;

MessagesShown &shownOnThread()
{
    return ThreadContext::current().dataOf<MessagesShown>(&messagesShownKey);
}

} // namespace

quint64 messagesShown()
{
    return shownOnThread().count;
}

namespace {

// A box hands the keys it had to the window it stood over before it goes, however it is answered
// (a click, its letter, Esc): what is typed on goes there, not to no window while the window
// manager does its part.
class AnsweredBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;
    void done(int r) override
    {
        if (QWindow *window = windowHandle(); window && window->handle() && detail::hadXKeys(winId()))
            detail::giveXKeysTo(window->transientParent());
        QMessageBox::done(r);
    }
};

} // namespace

int message(const QString &text, const QString &caption, MessageIcon icon, const QString &buttons, int defaultButton)
{
    ++shownOnThread().count;
    auto *box = new AnsweredBox(dialogParent());
    box->setObjectName(QStringLiteral("orvaMessage"));
    box->setWindowTitle(caption);
    const QScreen *screen = QGuiApplication::primaryScreen();
    box->setText(QString(text).replace(QLatin1Char('|'), QLatin1Char('\n')).replace(LiteralBar, QLatin1Char('|')));
    switch (icon) {
    case MessageIcon::Information: box->setIcon(QMessageBox::Information); break;
    case MessageIcon::Question: box->setIcon(QMessageBox::Question); break;
    case MessageIcon::Exclamation: box->setIcon(QMessageBox::Warning); break;
    case MessageIcon::Hand: box->setIcon(QMessageBox::Critical); break;
    default: break;
    }
    const QStringList names = buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons.split(QLatin1Char('|'));
    int chosen = 0;
    QList<QPushButton *> made;
    for (int i = 0; i < names.size(); ++i) {
        auto *b = box->addButton(names.at(i), QMessageBox::ActionRole);
        made << b;
        QObject::connect(b, &QPushButton::clicked, box, [&chosen, i] { chosen = i + 1; });
    }
    if (defaultButton >= 1 && defaultButton <= made.size()) {
        box->setDefaultButton(made.at(defaultButton - 1));
        made.at(defaultButton - 1)->setFocus();
    }
    box->setEscapeButton(made.constLast());
    drawWrappedBetweenWords(box, screen);
    keepTitleWhole(box);
    waitForDialog(box);
    return chosen ? chosen : int(names.size());
}

namespace {

// The button that asked for a popup: the one with the focus, pressed by a key or the mouse.
QAbstractButton *askingButton()
{
    auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
    return button && button->isVisible() && (detail::lastInputFromKeyboard() || button->underMouse()) ? button : nullptr;
}

// Where a popup opens: just below the button that asked for it; at the mouse, unless a key asked
// for it: then at the control with the focus (a list's highlighted row, else just below it).
QPoint popupPosition()
{
    QWidget *focus = QApplication::focusWidget();
    if (QAbstractButton *button = askingButton())
        return button->mapToGlobal(QPoint(0, button->height()));
    if (!detail::lastInputFromKeyboard() || !focus || !focus->isVisible())
        return QCursor::pos();
    if (auto *view = qobject_cast<QAbstractItemView *>(focus)) {
        const QRect row = view->visualRect(view->currentIndex());
        if (row.isValid() && view->viewport()->rect().intersects(row))
            return view->viewport()->mapToGlobal(row.bottomLeft());
    }
    return focus->mapToGlobal(QPoint(0, focus->height()));
}

} // namespace

int popup(const QString &items)
{
    // Where it opens is known from the focus, which the thread's windows lose once blocked.
    const QPoint at = popupPosition();
    const bool atButton = askingButton() != nullptr;
    const bool byKey = detail::lastInputFromKeyboard();
    ThreadWindowsBlocked blocked;
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("orvaPopup"));
    int index = 0;
    for (const QString &item : items.split(QLatin1Char('|'))) {
        if (item == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        QString text = item;
        const bool ticked = text.startsWith(QLatin1Char('+'));
        if (ticked)
            text.remove(0, 1);
        const bool disabled = text.startsWith(QLatin1Char('~'));
        if (disabled)
            text.remove(0, 1);
        QAction *a = menu->addAction(text);
        a->setData(++index);
        a->setEnabled(!disabled);
        if (ticked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
    }
    // Every item answers a letter: one whose text names none takes the first letter of its text
    // that no other item answers.
    QSet<QChar> taken;
    for (const QAction *a : menu->actions())
        if (const QChar key = accessKey(a->text()); !key.isNull())
            taken.insert(key);
    for (QAction *a : menu->actions()) {
        const QString text = a->text();
        if (a->isSeparator() || text.contains(QLatin1Char('&')))
            continue;
        for (qsizetype i = 0; i < text.size(); ++i)
            if (const QChar c = text.at(i).toLower(); c.isLetterOrNumber() && !taken.contains(c)) {
                taken.insert(c);
                a->setText(text.left(i) + QLatin1Char('&') + text.mid(i));
                break;
            }
    }
    // Opened by a key or at its button, the first item is highlighted, so Enter or the arrows
    // go on from there.
    const int thread = ProcedureThreads::currentThread();
    int chosen = 0;
    bool done = false;
    QObject::connect(menu.get(), &QMenu::triggered, menu.get(), [&chosen](QAction *a) { chosen = a->data().toInt(); });
    // A menu hides before it reports the chosen action, so finish one turn later.
    QObject::connect(menu.get(), &QMenu::aboutToHide, menu.get(), [&done, thread, m = menu.get()] {
        detail::holdTypedKeys(thread);
        QTimer::singleShot(0, m, [&done, thread] {
            done = true;
            ProcedureThreads::wake(thread);
        });
    });
    menu->popup(at);
    if (atButton || byKey)
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && a->isEnabled()) {
                menu->setActiveAction(a);
                break;
            }
    while (!done) {
        if (ProcedureThreads::endRequested()) {
            menu->hide();
            break;
        }
        ProcedureThreads::wait();
    }
    return chosen;
}

void beep()
{
    QApplication::beep();
}

void installErrorMessageBoxes()
{
    ErrorHandler::setDefaultSink([](const ErrorMessage &m) {
        // Its line breaks are newlines already: a "|" left is a value's own.
        const QString text = messageLiteral(m.displayText());
        switch (m.kind) {
        case ErrorKind::Question:
            return message(text, m.title, MessageIcon::Question, inLanguage("&Yes|&No", "&Ja|&Nee"), 2) == 1
                ? ErrorAnswer::Yes
                : ErrorAnswer::No;
        case ErrorKind::Notice:
            (void)message(text, m.title, MessageIcon::Information);
            return ErrorAnswer::Ok;
        default:
            (void)message(text, m.title, MessageIcon::Exclamation);
            return ErrorAnswer::Ok;
        }
    });
}

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

namespace {

std::optional<QString> fileDialog(QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode, const QString &caption,
                                  const QString &directory, const QString &filter)
{
    QFileDialog *dialog = detail::makeFileDialog(dialogParent(), caption, directory, filter, mode, fileMode);
    QPointer<QFileDialog> guard(dialog);
    QString chosen;
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [&chosen](const QString &f) { chosen = f; });
    if (waitForDialog(dialog) != QDialog::Accepted || chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

} // namespace

std::optional<QString> openFileDialog(const QString &caption, const QString &directory, const QString &filter)
{
    return fileDialog(QFileDialog::AcceptOpen, QFileDialog::ExistingFile, caption, directory, filter);
}

std::optional<QString> saveFileDialog(const QString &caption, const QString &directory, const QString &filter)
{
    return fileDialog(QFileDialog::AcceptSave, QFileDialog::AnyFile, caption, directory, filter);
}

std::optional<QString> directoryDialog(const QString &caption, const QString &directory)
{
    return fileDialog(QFileDialog::AcceptOpen, QFileDialog::Directory, caption, directory, QString());
}

bool printerDialog(QPrinter &printer)
{
    return waitForDialog(new QPrintDialog(&printer, dialogParent())) == QDialog::Accepted;
}

std::optional<QFont> fontDialog(const QFont &initial, const QString &caption)
{
    auto *dialog = new QFontDialog(initial, dialogParent());
    dialog->setWindowTitle(caption);
    QFont chosen;
    QObject::connect(dialog, &QFontDialog::fontSelected, dialog, [&chosen](const QFont &f) { chosen = f; });
    if (waitForDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return chosen;
}

} // namespace rt
