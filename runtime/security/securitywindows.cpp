// The layer's windows shown and awaited without exec(): the calling procedure thread yields
// until its dialog closes, so other windows keep working meanwhile.
#include "runtime/security/securitywindows.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "runtime/core/yield.h"
#include "runtime/security/changepassworddialog.h"
#include "runtime/security/firstsupervisordialog.h"
#include "runtime/security/logindialog.h"
#include "runtime/security/rightseditor.h"
#include "runtime/security/securityservice.h"
#include "runtime/security/securitytexts.h"
#include "runtime/security/userbrowse.h"

namespace rt {

void waitUntilClosed(QWidget *window)
{
    QPointer<QWidget> guard(window);
    window->show();
    window->raise();
    window->activateWindow();
    while (guard && guard->isVisible())
        yieldProcedureThread();
}

namespace {

// Runs `dialog` to its end and disposes of it; returns whether it was accepted.
template<typename Dialog>
bool runDialog(Dialog *dialog)
{
    QPointer<Dialog> guard(dialog);
    waitUntilClosed(dialog);
    const bool accepted = guard && guard->result() == QDialog::Accepted;
    if (guard)
        guard->deleteLater();
    return accepted;
}

} // namespace

bool SecurityWindows::createFirstSupervisor(SecurityService &service, int language)
{
    return runDialog(new FirstSupervisorDialog(service, language));
}

std::int32_t SecurityWindows::login(SecurityService &service, const QString &title, int tries,
                                    int language)
{
    auto *dialog = new LoginDialog(service, title, tries, language);
    QPointer<LoginDialog> guard(dialog);
    waitUntilClosed(dialog);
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
    auto *box = new QMessageBox(QMessageBox::Information, caption, text, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("securityMessage"));
    runDialog(box);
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
