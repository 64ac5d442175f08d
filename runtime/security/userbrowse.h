// The user browse: the supervisor's list of users with Insert, Change and Delete, and the way to
// the rights editor (the list's popup menu, Ctrl+F8). Forms, the rights editor and the delete
// question open over it without a nested event loop; the list is refilled after each.
#pragma once

#include <cstdint>
#include <vector>

#include <QDialog>

#include "runtime/security/securityservice.h"
#include "runtime_export.h"

class QLabel;
class QPoint;
class QPushButton;
class QTableWidget;

namespace rt {

class ORVA_RUNTIME_EXPORT UserBrowse : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(UserBrowse)

public:
    UserBrowse(SecurityService &service, std::int32_t handle, int language,
               QWidget *parent = nullptr);

    QTableWidget *list() const { return m_list; }
    QPushButton *insertButton() const { return m_insert; }
    QPushButton *changeButton() const { return m_change; }
    QPushButton *deleteButton() const { return m_delete; }
    QString errorText() const;

    // Re-reads the users; the highlighted user stays highlighted when still there.
    void refill();

private:
    const UserInfo *highlighted() const;
    void openForm(const UserInfo *user);
    void askRemove();
    void openRights();
    void popupMenu(const QPoint &at);

    SecurityService &m_service;
    std::int32_t m_handle;
    int m_language;
    std::vector<UserInfo> m_users;   // in list order
    QTableWidget *m_list;
    QLabel *m_error;
    QPushButton *m_insert;
    QPushButton *m_change;
    QPushButton *m_delete;
};

} // namespace rt
