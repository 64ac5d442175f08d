// The user form of the user browse: a supervisor adds a user or changes one's name, supervisor
// right or password. For an existing user an empty password keeps the old one.
#pragma once

#include <cstdint>

#include <QDialog>

#include "runtime_export.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rt {

class SecurityService;
struct UserInfo;

class ORVA_RUNTIME_EXPORT UserForm : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(UserForm)

public:
    // `user` null: a new user.
    UserForm(SecurityService &service, std::int32_t handle, const UserInfo *user, int language,
             QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_name; }
    QCheckBox *supervisorBox() const { return m_supervisor; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *repeatEdit() const { return m_repeat; }
    QPushButton *okButton() const { return m_ok; }
    QString errorText() const;

private:
    void save();

    SecurityService &m_service;
    std::int32_t m_handle;
    std::int64_t m_userId;          // 0 for a new user
    int m_language;
    QLineEdit *m_name;
    QCheckBox *m_supervisor;
    QLineEdit *m_password;
    QLineEdit *m_repeat;
    QLabel *m_error;
    QPushButton *m_ok;
};

} // namespace rt
