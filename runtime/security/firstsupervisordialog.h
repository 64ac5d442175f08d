// The first start: with no users at all, this dialog asks for the supervisor's name and
// password (twice) and creates that user. There is no built-in account.
#pragma once

#include <QDialog>

#include "runtime_export.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace rt {

class SecurityService;

class ORVA_RUNTIME_EXPORT FirstSupervisorDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(FirstSupervisorDialog)

public:
    FirstSupervisorDialog(SecurityService &service, int language, QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *repeatEdit() const { return m_repeat; }
    QPushButton *okButton() const { return m_ok; }
    QString errorText() const;

private:
    void create();

    SecurityService &m_service;
    int m_language;
    QLineEdit *m_name;
    QLineEdit *m_password;
    QLineEdit *m_repeat;
    QLabel *m_error;
    QPushButton *m_ok;
};

} // namespace rt
