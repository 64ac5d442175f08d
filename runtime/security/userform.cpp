// User form: the service enforces who may change what; the form only collects the values.
#include "runtime/security/userform.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/security/securityservice.h"
#include "runtime/security/securitytexts.h"

namespace rt {

// Shows a name, a supervisor box and two password fields, and hands them to the service when OK is
// pressed. The constructor fills the name and box from `user` if there is one and keeps just its
// id, so the pointer is not needed afterwards. save() compares the passwords, then lets that id
// choose between adding and updating. A failure puts a text in the error label and leaves the
// dialog open; success closes it as accepted. The service is held by reference and must outlive
// the form.
UserForm::UserForm(SecurityService &service, std::int32_t handle, const UserInfo *user,
                   int language, QWidget *parent)
    : QDialog(parent)
    , m_service(service)
    , m_handle(handle)
    , m_userId(user ? user->id : 0)
    , m_language(language)
    , m_name(new QLineEdit(this))
    , m_supervisor(new QCheckBox(securityText(SecurityText::Supervisor, language), this))
    , m_password(new QLineEdit(this))
    , m_repeat(new QLineEdit(this))
    , m_error(new QLabel(this))
{
    setWindowTitle(securityText(SecurityText::UserFormTitle, language));
    setProperty("orvaHelpTopic", QStringLiteral("EditUser"));
    m_name->setObjectName(QStringLiteral("userName"));
    m_supervisor->setObjectName(QStringLiteral("supervisor"));
    m_password->setObjectName(QStringLiteral("password"));
    m_repeat->setObjectName(QStringLiteral("repeat"));
    m_password->setEchoMode(QLineEdit::Password);
    m_repeat->setEchoMode(QLineEdit::Password);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    if (user) {
        m_name->setText(user->name);
        m_supervisor->setChecked(user->supervisor);
    }

    auto *form = new QFormLayout;
    form->addRow(securityText(SecurityText::UserName, language), m_name);
    form->addRow(QString(), m_supervisor);
    form->addRow(securityText(SecurityText::Password, language), m_password);
    form->addRow(securityText(SecurityText::RepeatPassword, language), m_repeat);
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(securityText(SecurityText::Ok, language), QDialogButtonBox::AcceptRole);
    buttons->addButton(securityText(SecurityText::Cancel, language), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    // OK goes to save() and not straight to accept(), so pressing it closes the dialog only once
    // the service has taken the values.
    connect(buttons, &QDialogButtonBox::accepted, this, &UserForm::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    if (user) {
        auto *hint = new QLabel(securityText(SecurityText::KeepPasswordHint, language), this);
        hint->setWordWrap(true);
        layout->addWidget(hint);
    }
    layout->addWidget(m_error);
    layout->addWidget(buttons);
}

QString UserForm::errorText() const
{
    return m_error->text();
}

void UserForm::save()
{
    // Two empty fields compare equal, so an existing user can be renamed without typing a
    // password. On a mismatch the service is not called and just the repeat is emptied.
    if (m_password->text() != m_repeat->text()) {
        m_error->setText(securityText(SecurityText::PasswordsDiffer, m_language));
        m_repeat->clear();
        m_repeat->setFocus();
        return;
    }
    // Id 0 chooses adding, so a stored user must not have that id. The two calls take the password
    // and the supervisor flag in opposite order.
    const SecurityError e =
        m_userId == 0 ? m_service.addUser(m_handle, m_name->text(), m_password->text(),
                                          m_supervisor->isChecked())
                      : m_service.updateUser(m_handle, m_userId, m_name->text(),
                                             m_supervisor->isChecked(), m_password->text());
    if (e != SecurityError::None) {
        m_error->setText(securityErrorText(e, m_language));
        return;
    }
    // The passwords are wiped before closing because the form object, and the text in its fields,
    // can outlive accept().
    m_password->clear();
    m_repeat->clear();
    accept();
}

} // namespace rt
