// The rights editor: for one procedure's ActionList, the supervisor ticks per user which entries
// are allowed. Any registered procedure can be chosen, also one never opened. Supervisors are
// not listed (they may do everything), nor is the editing supervisor. Each tick is stored at
// once, so nothing is lost when the editor closes.
#pragma once

#include <cstdint>
#include <vector>

#include <QDialog>

#include "runtime/security/securityservice.h"
#include "runtime_export.h"

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;

namespace rt {

class ORVA_RUNTIME_EXPORT RightsEditor : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(RightsEditor)

public:
    RightsEditor(SecurityService &service, std::int32_t handle, const QString &rightsName,
                 int language, QWidget *parent = nullptr);

    QComboBox *procedureBox() const { return m_procedure; }
    QListWidget *userList() const { return m_users; }
    // One checkable item per named entry of the ActionList, in list order.
    QListWidget *entryList() const { return m_entries; }
    QString errorText() const;
    // What the editor says of the selected user's rights as a whole; empty when nothing.
    QString noteText() const;

private:
    void loadUsers();
    void loadEntries();
    void storeEntry(QListWidgetItem *item);
    void showNeededFirst();
    std::int64_t selectedUser() const;

    SecurityService &m_service;
    std::int32_t m_handle;
    int m_language;
    std::vector<UserInfo> m_userRows;    // the users listed, in list order
    bool m_loading = false;              // set while the ticks are filled from the store
    QComboBox *m_procedure;
    QListWidget *m_users;
    QListWidget *m_entries;
    QLabel *m_error;
    QLabel *m_neededFirst;   // says that the user lacks the right every other right needs
};

} // namespace rt
