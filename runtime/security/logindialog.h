// The login dialog: user name and masked password, tried against the security service until
// a login succeeds, the user cancels or the allowed attempts are used up.
#pragma once

#include <cstdint>

#include <QDialog>

#include "runtime_export.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace rt {

class SecurityService;

class ORVA_RUNTIME_EXPORT LoginDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(LoginDialog)

public:
    LoginDialog(SecurityService &service, const QString &title, int tries, int language,
                QWidget *parent = nullptr);

    // The handle of the successful login; 0 until then.
    [[nodiscard]] std::int32_t handle() const { return m_handle; }

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *passwordEdit() const { return m_password; }
    QPushButton *okButton() const { return m_ok; }
    // The reason of the last refusal; after the last attempt, why the dialog gave up.
    QString errorText() const;
    // True when the dialog closed because every allowed attempt failed.
    [[nodiscard]] bool triesUsedUp() const { return m_failed >= m_tries; }

private:
    void tryLogin();

    SecurityService &m_service;
    int m_tries;                   // attempts allowed in this dialog
    int m_failed = 0;              // attempts failed so far
    int m_language;
    std::int32_t m_handle = 0;
    QLineEdit *m_name;
    QLineEdit *m_password;
    QLabel *m_error;
    QPushButton *m_ok;
};

} // namespace rt
