// The login dialog; the service decides, the dialog counts this dialog's attempts.
#include "runtime/security/logindialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/security/securityservice.h"
#include "runtime/security/securitytexts.h"
#include "runtime/ui/message.h"

namespace rt {

// Runs the attempts of one login window: OK leads to tryLogin, which asks the service and either
// keeps the handle and accepts, or shows the reason and stays open until m_failed reaches m_tries.
// Cancel rejects without counting, so triesUsedUp() tells the two endings apart. A `tries` of 0 or
// less becomes 1, since triesUsedUp() would otherwise be true before the first attempt.
LoginDialog::LoginDialog(SecurityService &service, const QString &title, int tries, int language,
                         QWidget *parent)
    : QDialog(parent)
    , m_service(service)
    , m_tries(tries > 0 ? tries : 1)
    , m_language(language)
    , m_name(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_error(new QLabel(this))
{
    setWindowTitle(securityText(SecurityText::LoginTitle, language).arg(title));
    setProperty("orvaHelpTopic", QStringLiteral("Login"));
    m_name->setObjectName(QStringLiteral("userName"));
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(securityText(SecurityText::UserName, language), m_name);
    form->addRow(securityText(SecurityText::Password, language), m_password);
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(securityText(SecurityText::Ok, language), QDialogButtonBox::AcceptRole);
    buttons->addButton(securityText(SecurityText::Cancel, language), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    // Goes to tryLogin, not accept(), so a refused login leaves the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &LoginDialog::tryLogin);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addWidget(buttons);
    keepTitleWhole(this);
}

QString LoginDialog::errorText() const
{
    return m_error->text();
}

void LoginDialog::tryLogin()
{
    const LoginResult result = m_service.login(m_name->text(), m_password->text());
    if (result.error == SecurityError::None) {
        // Stored before accept(), so handle() is already valid when the dialog closes.
        m_handle = result.handle;
        m_password->clear();
        accept();
        return;
    }
    m_password->clear();
    m_error->setText(securityErrorText(result.error, m_language));
    adjustSize();   // room for a longer reason
    // An empty name returns before the count, so it costs no attempt.
    if (result.error == SecurityError::EmptyName) {
        m_name->setFocus();
        return;
    }
    // With m_tries 3, the third counted failure makes m_failed 3 and closes the dialog; the first
    // two fall through to another try.
    if (++m_failed >= m_tries) {
        // A lock says more than "too many times": it tells how long to wait.
        if (result.error != SecurityError::LockedOut)
            m_error->setText(securityText(SecurityText::TriesUsedUp, m_language));
        // The text is set before this, so errorText() still gives the final reason after closing.
        reject();
        return;
    }
    m_password->setFocus();
}

} // namespace rt
