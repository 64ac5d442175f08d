// The "Get" window: declared controls, the look-up through the save-file dialog, OK and Cancel.
#include "base/services/previewer/premieregetdata.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>

#include "base/services/previewer/windowpositions.h"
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

} // namespace

int PremiereGetData(const QString &prompt, QString &answer, const QString &filter, const QString &prompt2,
                    QString *answer2)
{
    using namespace getdata;
    rt::Window window(QStringLiteral("Window"), text("Get %1").arg(prompt), QSize(321, 62));
    window.setProcedureName(QStringLiteral("PremiereGetData"));
    window.add({rt::ControlType::String, QStringLiteral("?GETWHAT"), prompt, {}, {}, {}, {}, {}, 0, QRect(4, 6, 64, 10)});
    window.add({rt::ControlType::Entry, QStringLiteral("?ANS"), {}, QStringLiteral("@s255"), {}, {}, {}, {}, 0,
                QRect(70, 4, 226, 12)});
    window.add({rt::ControlType::Button, QStringLiteral("?LOOKUPBUTTON"), {}, {}, {}, QStringLiteral("document-open"),
                text("Select File to Save As"), {}, 0, QRect(300, 3, 16, 14)});
    window.add({rt::ControlType::String, QStringLiteral("?GETWHAT2"), prompt2, {}, {}, {}, {}, {}, 0, QRect(4, 22, 64, 10)});
    window.add({rt::ControlType::Entry, QStringLiteral("?ANS2"), {}, QStringLiteral("@s255"), {}, {}, {}, {}, 0,
                QRect(70, 20, 226, 12)});
    rt::ControlDecl ok{rt::ControlType::Button, QStringLiteral("?OKBUTTON"), text("OK"), {}, {}, QStringLiteral("dialog-ok"),
                       {}, {}, 0, QRect(206, 42, 52, 16)};
    ok.defaultButton = true;
    window.add(ok);
    window.add({rt::ControlType::Button, QStringLiteral("?CANCELBUTTON"), text("Cancel"), {}, {},
                QStringLiteral("dialog-cancel"), {}, {}, 0, QRect(262, 42, 52, 16)});

    if (!window.init())
        return 0;
    restoreWindowPosition(window, QStringLiteral("PremiereGetData"));
    setEntryText(window, Ans, answer);
    const bool lookup = !filter.trimmed().isEmpty();
    window.setHidden(LookupButton, !lookup);
    const bool second = !prompt2.trimmed().isEmpty() && answer2;
    window.setHidden(GetWhat2, !second);
    window.setHidden(Ans2, !second);
    if (second) {
        setEntryText(window, Ans2, *answer2);
        // The second answer is always a password: it is never shown on screen.
        if (auto *edit = qobject_cast<QLineEdit *>(window.controlWidget(Ans2)))
            edit->setEchoMode(QLineEdit::Password);
    }
    window.select(Ans);

    int result = 0;
    window.on(rt::Event::Accepted, LookupButton, [&] {
        const QString dir = QFileInfo(entryText(window, Ans)).path();
        const std::optional<QString> chosen = rt::saveFileDialog(text("Select File to Save As"), dir, filter);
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
        saveWindowPosition(window, QStringLiteral("PremiereGetData"));
        window.close(rt::response::Completed);
    });
    window.on(rt::Event::Accepted, CancelButton, [&] {
        saveWindowPosition(window, QStringLiteral("PremiereGetData"));
        window.close(rt::response::Cancelled);
    });
    window.on(rt::Event::CloseWindow, 0, [&] { saveWindowPosition(window, QStringLiteral("PremiereGetData")); });
    window.ask();
    return result;
}

} // namespace zrv01
