// Change password: the logged-in user gives the old password and the new one twice.
#pragma once

#include <cstdint>

#include <QDialog>

#include "runtime_export.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace rt {

class SecurityService;

class ORVA_RUNTIME_EXPORT ChangePasswordDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(ChangePasswordDialog)

public:
    ChangePasswordDialog(SecurityService &service, std::int32_t handle, int language,
                         QWidget *parent = nullptr);

    // The dialog owns the widgets these accessors return; the pointers are valid only while it
    // lives.
    QLineEdit *oldEdit() const { return m_old; }
    QLineEdit *newEdit() const { return m_new; }
    QLineEdit *repeatEdit() const { return m_repeat; }
    QPushButton *okButton() const { return m_ok; }
    QString errorText() const;

private:
    // Runs on OK and decides whether the dialog closes or stays open with an error.
    void change();

    // Held by reference, so the service must outlive the dialog.
    SecurityService &m_service;
    std::int32_t m_handle;
    int m_language;
    QLineEdit *m_old;
    QLineEdit *m_new;
    QLineEdit *m_repeat;
    QLabel *m_error;
    QPushButton *m_ok;
};

} // namespace rt
