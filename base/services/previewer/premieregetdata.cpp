// The "Get" window: declared controls, the look-up through the save-file dialog, OK and Cancel.
#include "base/services/previewer/premieregetdata.h"

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>

#include "base/services/previewer/openinfront.h"
#include "base/services/windowplacement.h"
#include "runtime/core/threadcontext.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv01 {

namespace {

QString text(const char *sentence)
{
    return QCoreApplication::translate("PremiereGetData", sentence);
}

// The entry's text as typed, whether or not the user has left the entry yet.
QString entryText(const rt::Window &window, int control)
{
    if (auto *edit = qobject_cast<QLineEdit *>(window.controlWidget(control)))
        return edit->text();
    return window.value(control).toString();
}

void setEntryText(rt::Window &window, int control, const QString &value)
{
    window.setValue(control, value);
    if (auto *edit = qobject_cast<QLineEdit *>(window.controlWidget(control)))
        edit->setText(value);
}

// The default extension of a filter: the text after its last ".", none when that is a pattern.
QString defaultExtension(const QString &filter)
{
    const qsizetype dot = filter.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString ext = filter.mid(dot + 1).trimmed();
    return ext.contains(QLatin1Char('?')) || ext.contains(QLatin1Char('*')) ? QString() : ext;
}

// A prompt that answers Alt with its first letter ("&Lêernaam"); one that names a letter keeps it.
// A letter that another control of the window answers goes elsewhere in the prompt's text.
QString lettered(const QString &prompt)
{
    if (prompt.trimmed().isEmpty() || prompt.contains(QLatin1Char('&')))
        return prompt;
    return QLatin1Char('&') + prompt;
}

// Opens the window just below the control that asked for it, where the user looks, inside the
// frame's area (or the screen); without such a control it stays where it opened.
void placeBelow(rt::Window &window, QWidget *asker)
{
    QWidget *top = window.widget();
    if (!asker || !top || top->isAncestorOf(asker))
        return;
    QWidget *moved = top->parentWidget() && !top->isWindow() ? top->parentWidget() : top;
    QPoint at = asker->mapToGlobal(QPoint(0, asker->height() + 2));
    QRect room;
    if (QWidget *area = moved->isWindow() ? nullptr : moved->parentWidget()) {
        at = area->mapFromGlobal(at);
        room = area->rect();
    } else if (QScreen *screen = asker->screen()) {
        room = screen->availableGeometry();
    }
    if (!room.isEmpty()) {
        at.setX(std::max(room.left(), std::min(at.x(), room.right() - moved->width())));
        at.setY(std::max(room.top(), std::min(at.y(), room.bottom() - moved->height())));
    }
    moved->move(at);
}

} // namespace

std::unique_ptr<rt::Window> getDataWindow()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("Window"), text("Get"), QSize(321, 62));
    window->setProcedureName(QStringLiteral("PremiereGetData"));
    window->setDialog(true);
    // The prompts label the entries after them, so that Alt with their letters reaches those; the
    // look-up button names its letter too.
    window->add({rt::ControlType::Prompt, QStringLiteral("?GETWHAT"), {}, {}, {}, {}, {}, {}, 0, QRect(4, 6, 64, 10)});
    window->add({rt::ControlType::Entry, QStringLiteral("?ANS"), {}, QStringLiteral("@s255"), {}, {}, {}, {}, 0,
                 QRect(70, 4, 190, 12)});
    window->add({rt::ControlType::Button, QStringLiteral("?LOOKUPBUTTON"), text("&Browse..."), {}, {},
                 QStringLiteral("document-open"), text("Select File to Save As"), {}, 0, QRect(264, 3, 52, 14)});
    window->add({rt::ControlType::Prompt, QStringLiteral("?GETWHAT2"), {}, {}, {}, {}, {}, {}, 0, QRect(4, 22, 64, 10)});
    window->add({rt::ControlType::Entry, QStringLiteral("?ANS2"), {}, QStringLiteral("@s255"), {}, {}, {}, {}, 0,
                 QRect(70, 20, 190, 12)});
    rt::ControlDecl ok{rt::ControlType::Button, QStringLiteral("?OKBUTTON"), text("OK"), {}, {}, QStringLiteral("dialog-ok"),
                       {}, {}, 0, QRect(206, 42, 52, 16)};
    ok.defaultButton = true;
    window->add(ok);
    window->add({rt::ControlType::Button, QStringLiteral("?CANCELBUTTON"), text("Cancel"), {}, {},
                 QStringLiteral("dialog-cancel"), {}, {}, 0, QRect(262, 42, 52, 16)});
    return window;
}

int PremiereGetData(const QString &prompt, QString &answer, const QString &filter, const QString &prompt2,
                    QString *answer2)
{
    using namespace getdata;
    const std::unique_ptr<rt::Window> owned = getDataWindow();
    rt::Window &window = *owned;
    // The button that asked (it has the focus, clicked or reached by its letter).
    const QPointer<QWidget> asker = QApplication::focusWidget();
    if (!openInFront(window))
        return 0;
    WindowPlacement::keep(window, QStringLiteral("PremiereGetData"));
    placeBelow(window, asker);
    // The prompts are the caller's; the title is the design word ("Get", translated as the
    // window opened) followed by the prompt.
    window.setCaption(window.caption() + QLatin1Char(' ') + QString(prompt).remove(QLatin1Char('&')));
    window.setText(GetWhat, lettered(prompt));
    window.setText(GetWhat2, lettered(prompt2));
    setEntryText(window, Ans, answer);
    const bool lookup = !filter.trimmed().isEmpty();
    window.setHidden(LookupButton, !lookup);
    const bool second = !prompt2.trimmed().isEmpty() && answer2;
    window.setHidden(GetWhat2, !second);
    window.setHidden(Ans2, !second);
    if (second) {
        // Tab goes from the file name to the password, before the look-up button: a password typed
        // after one Tab protects the file.
        if (QWidget *name = window.controlWidget(Ans), *password = window.controlWidget(Ans2); name && password)
            QWidget::setTabOrder(name, password);
        setEntryText(window, Ans2, *answer2);
        // The second answer is always a password: it is never shown on screen.
        if (auto *edit = qobject_cast<QLineEdit *>(window.controlWidget(Ans2)))
            edit->setEchoMode(QLineEdit::Password);
    }
    // The answers are file names and passwords, not record fields: they keep every character.
    for (int entry : {Ans, Ans2})
        if (auto *edit = qobject_cast<QLineEdit *>(window.controlWidget(entry)))
            edit->setValidator(nullptr);
    window.select(Ans);
    // Opened from a menu (the format menu beside "Save As"), the menu hands the focus back to the
    // window it came from as it closes: the name takes it again once this window is up.
    window.on(rt::Event::OpenWindow, 0, [&window] { window.select(Ans); });

    int result = 0;
    window.on(rt::Event::Accepted, LookupButton, [&] {
        const QString dir = QFileInfo(entryText(window, Ans)).path();
        const std::optional<QString> chosen = rt::saveFileDialog(window.tip(LookupButton), dir, filter);
        if (!chosen)
            return;
        QString name = *chosen;
        const QString ext = defaultExtension(filter);
        if (QFileInfo(name).suffix().isEmpty() && !ext.isEmpty())
            name += QLatin1Char('.') + ext;
        setEntryText(window, Ans, name);
    });
    window.on(rt::Event::Accepted, OkButton, [&] {
        result = 1;
        answer = entryText(window, Ans);
        if (second)
            *answer2 = entryText(window, Ans2);
        window.close(rt::response::Completed);
    });
    window.on(rt::Event::Accepted, CancelButton, [&] { window.close(rt::response::Cancelled); });
    window.ask();
    return result;
}

} // namespace zrv01
