// First-start dialog: the supervisor's name and password, the password typed twice.
#include "runtime/security/firstsupervisordialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/security/securityservice.h"
#include "runtime/security/securitytexts.h"

namespace rt {

// The service is kept by reference and has to outlive the dialog. The widgets belong to the dialog
// through their parent or its layout.
FirstSupervisorDialog::FirstSupervisorDialog(SecurityService &service, int language,
                                             QWidget *parent)
    : QDialog(parent)
    , m_service(service)
    , m_language(language)
    , m_name(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_repeat(new QLineEdit(this))
    , m_error(new QLabel(this))
{
    setWindowTitle(securityText(SecurityText::FirstSupervisorTitle, language));
    auto *intro = new QLabel(securityText(SecurityText::FirstSupervisorIntro, language), this);
    intro->setWordWrap(true);
    setProperty("orvaHelpTopic", QStringLiteral("FirstSupervisor"));
    m_name->setObjectName(QStringLiteral("userName"));
    m_password->setObjectName(QStringLiteral("password"));
    m_repeat->setObjectName(QStringLiteral("repeat"));
    m_password->setEchoMode(QLineEdit::Password);
    m_repeat->setEchoMode(QLineEdit::Password);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(securityText(SecurityText::UserName, language), m_name);
    form->addRow(securityText(SecurityText::Password, language), m_password);
    form->addRow(securityText(SecurityText::RepeatPassword, language), m_repeat);
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(securityText(SecurityText::Ok, language), QDialogButtonBox::AcceptRole);
    buttons->addButton(securityText(SecurityText::Cancel, language), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    // OK goes through create(), so an accepted result means that the service has created the user.
    connect(buttons, &QDialogButtonBox::accepted, this, &FirstSupervisorDialog::create);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addWidget(buttons);
}

QString FirstSupervisorDialog::errorText() const
{
    return m_error->text();
}

// Either accepts, rejects or leaves the dialog open with a message. The name goes to the service
// as typed; whether it will do is the service's answer.
void FirstSupervisorDialog::create()
{
    // A mismatch stops here without a service call. The name and first password stay, and only the
    // repeat is typed again. Two empty fields count as equal, so an empty password is left for the
    // service to judge.
    if (m_password->text() != m_repeat->text()) {
        m_error->setText(securityText(SecurityText::PasswordsDiffer, m_language));
        m_repeat->clear();
        m_repeat->setFocus();
        return;
    }
    const SecurityError e = m_service.createFirstSupervisor(m_name->text(), m_password->text());
    // Both password fields are emptied whatever the outcome, but the name stays, so a retry needs
    // only the password.
    m_password->clear();
    m_repeat->clear();
    if (e != SecurityError::None) {
        // The text is set before the dialog may close, so errorText() can still be read after a
        // rejection.
        m_error->setText(securityErrorText(e, m_language));
        // Once a user exists there is no first supervisor left to create, so a retry is pointless
        // and the dialog closes.
        if (e == SecurityError::UsersExist)
            reject();
        else
            m_password->setFocus();   // both fields are empty: the password is typed again first
        return;
    }
    accept();
}

} // namespace rt
