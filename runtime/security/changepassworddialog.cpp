// Change-password dialog; a wrong old password counts towards the lock-out (see the service).
#include "runtime/security/changepassworddialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/security/securityservice.h"
#include "runtime/security/securitytexts.h"

namespace rt {

// The fields and the label are children of the dialog and are deleted with it. The OK button is
// created by the button box, so m_ok is set only in the body.
ChangePasswordDialog::ChangePasswordDialog(SecurityService &service, std::int32_t handle,
                                           int language, QWidget *parent)
    : QDialog(parent)
    , m_service(service)
    , m_handle(handle)
    , m_language(language)
    , m_old(new QLineEdit(this))
    , m_new(new QLineEdit(this))
    , m_repeat(new QLineEdit(this))
    , m_error(new QLabel(this))
{
    setWindowTitle(securityText(SecurityText::ChangePasswordTitle, language));
    for (QLineEdit *e : {m_old, m_new, m_repeat})
        e->setEchoMode(QLineEdit::Password);
    setProperty("orvaHelpTopic", QStringLiteral("ChangePassword"));
    m_old->setObjectName(QStringLiteral("oldPassword"));
    m_new->setObjectName(QStringLiteral("newPassword"));
    m_repeat->setObjectName(QStringLiteral("repeat"));
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);

    // Has no parent yet; addLayout() below hands it to the dialog's main layout.
    auto *form = new QFormLayout;
    form->addRow(securityText(SecurityText::OldPassword, language), m_old);
    form->addRow(securityText(SecurityText::NewPassword, language), m_new);
    form->addRow(securityText(SecurityText::RepeatNewPassword, language), m_repeat);
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(securityText(SecurityText::Ok, language), QDialogButtonBox::AcceptRole);
    buttons->addButton(securityText(SecurityText::Cancel, language), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    // OK runs change() instead of accept(), so the dialog closes as accepted only after the
    // service has changed the password.
    connect(buttons, &QDialogButtonBox::accepted, this, &ChangePasswordDialog::change);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addWidget(buttons);
}

QString ChangePasswordDialog::errorText() const
{
    return m_error->text();
}

void ChangePasswordDialog::change()
{
    // Compared before the service is called, so a slip in the repeated password never counts as a
    // wrong old one. Only the repeat is cleared; the other two fields keep their text.
    if (m_new->text() != m_repeat->text()) {
        m_error->setText(securityText(SecurityText::PasswordsDiffer, m_language));
        m_repeat->clear();
        m_repeat->setFocus();
        return;
    }
    const SecurityError e = m_service.changePassword(m_handle, m_old->text(), m_new->text());
    // Cleared on success and failure alike, so after an error all three have to be typed again.
    for (QLineEdit *edit : {m_old, m_new, m_repeat})
        edit->clear();
    if (e != SecurityError::None) {
        // Set before a possible reject(), so errorText() still tells the caller why the dialog
        // closed.
        m_error->setText(securityErrorText(e, m_language));
        // Another try in this dialog cannot help in these two cases, so it closes; other errors
        // leave it open at the first empty field.
        if (e == SecurityError::LockedOut || e == SecurityError::NotLoggedIn)
            reject();
        else
            m_old->setFocus();
        return;
    }
    accept();
}

} // namespace rt
