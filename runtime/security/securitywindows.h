// The layer's own windows behind SecurityUi: each call shows its dialog without a nested event
// loop and waits for it to finish, letting every other window and procedure thread run.
#pragma once

#include <QString>

#include "runtime/security/securityui.h"
#include "runtime_export.h"

class QDialog;

namespace rt {

class ORVA_RUNTIME_EXPORT SecurityWindows final : public SecurityUi
{
public:
    bool createFirstSupervisor(SecurityService &service, int language) override;
    std::int32_t login(SecurityService &service, const QString &title, int tries,
                       int language) override;
    void message(const QString &caption, const QString &text) override;
    void changePassword(SecurityService &service, std::int32_t handle, int language) override;
    void browseUsers(SecurityService &service, std::int32_t handle, int language) override;
    void editRights(SecurityService &service, std::int32_t handle, const QString &rightsName,
                    int language) override;

private:
    // The supervisor just created on the first start, whom the next login names.
    QString m_supervisorMade;
};

// The instance that LoginSecurity uses unless a test installs another.
ORVA_RUNTIME_EXPORT SecurityUi &defaultSecurityWindows();

// Shows `dialog` and returns its result when it finishes, suspending the calling procedure
// thread meanwhile (never exec()). Rejected when the dialog is destroyed or the thread is asked
// to end. The dialog is not deleted.
ORVA_RUNTIME_EXPORT int waitForDialog(QDialog *dialog);

} // namespace rt
