// The layer's windows shown and awaited without exec(): the calling procedure thread waits
// (suspended, not in a nested event loop) until its dialog finishes, so other windows and
// threads keep working meanwhile; a thread asked to end cancels its dialog.
#include "runtime/security/securitywindows.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>

#include "runtime/security/changepassworddialog.h"
#include "runtime/security/firstsupervisordialog.h"
#include "runtime/security/logindialog.h"
#include "runtime/security/loginsecurity.h"
#include "runtime/security/rightseditor.h"
#include "runtime/security/securityservice.h"
#include "runtime/security/securitytexts.h"
#include "runtime/security/userbrowse.h"
#include "runtime/ui/help.h"
#include "runtime/ui/message.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"
#include "runtime/ui/windowprivate.h"

namespace rt {

namespace {

// Disables, for its lifetime, the calling thread's active window, which stands behind the
// dialog (its thread's other windows are disabled already while it runs). Windows of other
// threads, and the frame, stay usable.
class CallerWindowBlocked
{
public:
    CallerWindowBlocked()
    {
        Window *active = Window::active();
        if (active && active->threadNumber() == ProcedureThreads::currentThread()
            && active->widget() && active->widget()->isEnabled()) {
            m_widget = active->widget();
            m_widget->setEnabled(false);
        }
    }
    ~CallerWindowBlocked()
    {
        if (m_widget)
            m_widget->setEnabled(true);
    }
    CallerWindowBlocked(const CallerWindowBlocked &) = delete;
    CallerWindowBlocked &operator=(const CallerWindowBlocked &) = delete;

private:
    QPointer<QWidget> m_widget;
};

} // namespace

int waitForDialog(QDialog *dialog)
{
    CallerWindowBlocked blocked;
    QPointer<QDialog> guard(dialog);
    const int thread = ProcedureThreads::currentThread();
    bool done = false;
    int result = QDialog::Rejected;
    // The flag and result live on this thread's stack, which outlives the connection: it is
    // cut below before the function returns.
    const QMetaObject::Connection finished =
        QObject::connect(dialog, &QDialog::finished, dialog, [&done, &result, thread](int r) {
            done = true;
            result = r;
            ProcedureThreads::wake(thread);
        });
    // F1 opens the dialog's help page.
    if (dialog->findChild<QShortcut *>(QStringLiteral("helpKey")) == nullptr) {
        auto *help = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
        help->setObjectName(QStringLiteral("helpKey"));
        QObject::connect(help, &QShortcut::activated, dialog,
                         [dialog] { showHelp(dialog->property("orvaHelpTopic").toString()); });
    }
    detail::showThreadDialog(dialog);
    while (!done && guard && guard->isVisible()) {
        if (ProcedureThreads::endRequested()) {
            dialog->reject();
            break;
        }
        ProcedureThreads::wait();
    }
    detail::endThreadDialog(dialog);
    QObject::disconnect(finished);
    return done ? result : QDialog::Rejected;
}

namespace {

// Runs `dialog` to its end and disposes of it; returns whether it was accepted.
bool runDialog(QDialog *dialog)
{
    QPointer<QDialog> guard(dialog);
    const bool accepted = waitForDialog(dialog) == QDialog::Accepted;
    if (guard)
        guard->deleteLater();
    return accepted;
}

} // namespace

bool SecurityWindows::createFirstSupervisor(SecurityService &service, int language)
{
    auto *dialog = new FirstSupervisorDialog(service, language);
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [this, dialog] { m_supervisorMade = dialog->nameEdit()->text().trimmed(); });
    return runDialog(dialog);
}

std::int32_t SecurityWindows::login(SecurityService &service, const QString &title, int tries,
                                    int language)
{
    auto *dialog = new LoginDialog(service, title, tries, language);
    // Right after the first supervisor was made, the login asks only for that supervisor's password.
    if (!m_supervisorMade.isEmpty()) {
        dialog->nameEdit()->setText(m_supervisorMade);
        dialog->passwordEdit()->setFocus(Qt::OtherFocusReason);
        m_supervisorMade.clear();
    }
    QPointer<LoginDialog> guard(dialog);
    waitForDialog(dialog);
    if (!guard)
        return 0;
    const std::int32_t handle = guard->handle();
    const bool usedUp = guard->triesUsedUp();
    const QString reason = guard->errorText();
    guard->deleteLater();
    if (usedUp)
        message(securityText(SecurityText::ErrorCaption, language), reason);
    return handle;
}

void SecurityWindows::message(const QString &caption, const QString &text)
{
    rt::message(text, caption, MessageIcon::Exclamation,
                securityText(SecurityText::Ok, LoginSecurity::language()));
}

void SecurityWindows::changePassword(SecurityService &service, std::int32_t handle, int language)
{
    if (runDialog(new ChangePasswordDialog(service, handle, language)))
        message(securityText(SecurityText::ChangePasswordTitle, language),
                securityText(SecurityText::PasswordChanged, language));
}

void SecurityWindows::browseUsers(SecurityService &service, std::int32_t handle, int language)
{
    runDialog(new UserBrowse(service, handle, language));
}

void SecurityWindows::editRights(SecurityService &service, std::int32_t handle,
                                 const QString &rightsName, int language)
{
    runDialog(new RightsEditor(service, handle, rightsName, language));
}

SecurityUi &defaultSecurityWindows()
{
    static SecurityWindows windows;
    return windows;
}

} // namespace rt
