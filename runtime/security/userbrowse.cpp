// User browse over the service's user list; refusals (last supervisor, own account) are shown
// under the list in the layer's language.
#include "runtime/security/userbrowse.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "runtime/security/rightseditor.h"
#include "runtime/security/securitytexts.h"
#include "runtime/security/userform.h"
#include "runtime/ui/help.h"

namespace rt {

UserBrowse::UserBrowse(SecurityService &service, std::int32_t handle, int language,
                       QWidget *parent)
    : QDialog(parent)
    , m_service(service)
    , m_handle(handle)
    , m_language(language)
    , m_list(new QTableWidget(0, 2, this))
    , m_error(new QLabel(this))
{
    setWindowTitle(securityText(SecurityText::UsersTitle, language));
    // The Help button reads this property when it is clicked. The topic is a fixed key, the same
    // in each language.
    setProperty("orvaHelpTopic", QStringLiteral("Users"));
    m_list->setObjectName(QStringLiteral("users"));
    // The heading reuses the label of an entry field, so its colon is taken off.
    m_list->setHorizontalHeaderLabels({securityText(SecurityText::UserName, language).remove(QLatin1Char(':')),
                                       securityText(SecurityText::Supervisor, language)});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without this a double-click would edit the cell in place. It is meant to open the form
    // through Change.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);

    m_insert = new QPushButton(securityText(SecurityText::Insert, language), this);
    m_change = new QPushButton(securityText(SecurityText::Change, language), this);
    m_delete = new QPushButton(securityText(SecurityText::Delete, language), this);
    auto *close = new QPushButton(securityText(SecurityText::Close, language), this);
    auto *help = new QPushButton(securityText(SecurityText::Help, language), this);
    help->setObjectName(QStringLiteral("help"));
    connect(help, &QPushButton::clicked, this, [this] { showHelp(property("orvaHelpTopic").toString()); });
    connect(m_insert, &QPushButton::clicked, this, [this] { openForm(nullptr); });
    connect(m_change, &QPushButton::clicked, this, [this] {
        if (const UserInfo *u = highlighted())
            openForm(u);
    });
    // Goes through the button, so a double-click does nothing while Change is disabled.
    connect(m_list, &QTableWidget::cellDoubleClicked, m_change, &QPushButton::click);
    connect(m_delete, &QPushButton::clicked, this, &UserBrowse::askRemove);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &UserBrowse::popupMenu);
    auto *rights = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F8), this);
    connect(rights, &QShortcut::activated, this, &UserBrowse::openRights);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_insert, m_change, m_delete})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(help);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_error);
    layout->addLayout(buttons);
    resize(420, 320);
    // Comes last because it uses the list, the error label and the Change and Delete buttons made
    // above.
    refill();
}

QString UserBrowse::errorText() const
{
    return m_error->text();
}

// Reads the users from the service again and rebuilds the rows, keeping the same user highlighted
// where possible. Row n of the list is entry n of m_users, and highlighted() relies on that. A
// successful read leaves the error text alone, so a refusal shown by askRemove() survives the
// refill.
void UserBrowse::refill()
{
    const UserInfo *before = highlighted();
    // The id is copied because before points into m_users, which is replaced below.
    const std::int64_t keepId = before ? before->id : 0;
    auto users = m_service.users(m_handle);
    // A failed read shows its reason and empties the list, which also disables Change and Delete
    // further down.
    if (!users) {
        m_error->setText(securityErrorText(m_service.lastError(), m_language));
        m_users.clear();
    } else {
        m_users = std::move(*users);
    }
    m_list->setRowCount(int(m_users.size()));
    // Starts at the first row and moves to the kept user if that id is found. After the
    // highlighted user was removed no id matches and row 0 is selected; with no users it is -1 and
    // nothing is.
    int keepRow = m_users.empty() ? -1 : 0;
    for (int row = 0; row < int(m_users.size()); ++row) {
        const UserInfo &u = m_users[std::size_t(row)];
        m_list->setItem(row, 0, new QTableWidgetItem(u.name));
        // The caption of the Yes button serves as the mark, without its ampersand. Ordinary users
        // get an empty cell.
        m_list->setItem(row, 1, new QTableWidgetItem(
                                    u.supervisor ? securityText(SecurityText::Yes, m_language).remove(QLatin1Char('&'))
                                                 : QString()));
        if (u.id == keepId)
            keepRow = row;
    }
    // The name column is as wide as its heading or its longest name, whichever is wider.
    m_list->resizeColumnToContents(0);
    if (keepRow >= 0)
        m_list->selectRow(keepRow);
    m_change->setEnabled(!m_users.empty());
    m_delete->setEnabled(!m_users.empty());
}

// The pointer leads into m_users and holds only until the next refill(), so a caller that waits
// for an answer must copy what it needs. It is null when no row is current or the row lies outside
// the users.
const UserInfo *UserBrowse::highlighted() const
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= int(m_users.size()))
        return nullptr;
    return &m_users[std::size_t(row)];
}

// A null user adds one, otherwise the given user is changed. open() returns at once, so the form
// lives on the heap, deletes itself on closing and brings the list up to date through its accepted
// signal. Cancelling it refills nothing.
void UserBrowse::openForm(const UserInfo *user)
{
    m_error->clear();
    auto *form = new UserForm(m_service, m_handle, user, m_language, this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowModality(Qt::WindowModal);
    connect(form, &QDialog::accepted, this, &UserBrowse::refill);
    form->open();
}

// The rights editor opens on the frame's rights; its procedure box reaches every other window.
void UserBrowse::openRights()
{
    m_error->clear();
    auto *editor = new RightsEditor(m_service, m_handle, QStringLiteral("Main"), m_language, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::WindowModal);
    editor->open();
}

// The buttons' actions and the rights editor; opened from the keyboard it stands at the
// highlighted row.
void UserBrowse::popupMenu(const QPoint &at)
{
    // popup() returns while the menu is still showing, so it cannot be a local; it deletes itself
    // when it closes.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("usersMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QPushButton *b : {m_insert, m_change, m_delete}) {
        // Clicks the button itself, so the menu and the button share one action. The enabled state
        // is copied as it is at the moment of opening.
        QAction *a = menu->addAction(b->text(), b, &QPushButton::click);
        a->setEnabled(b->isEnabled());
    }
    menu->addSeparator();
    menu->addAction(securityText(SecurityText::RightsCommand, m_language), this, &UserBrowse::openRights);
    QPoint where = at;
    // With the mouse outside the rows the request is taken to come from the keyboard, and the
    // centre of the current cell replaces the given point. Both are in viewport coordinates, as
    // mapToGlobal() below expects.
    if (!m_list->viewport()->rect().contains(m_list->viewport()->mapFromGlobal(QCursor::pos())))
        where = m_list->visualRect(m_list->currentIndex()).center();
    menu->popup(m_list->viewport()->mapToGlobal(where));
}

void UserBrowse::askRemove()
{
    const UserInfo *u = highlighted();
    if (!u)
        return;
    m_error->clear();
    // The answer arrives after this method has returned and the list may have been refilled by
    // then, so the id is kept and not the pointer.
    const std::int64_t id = u->id;
    auto *box = new QMessageBox(QMessageBox::Question, securityText(SecurityText::UsersTitle, m_language),
                                securityText(SecurityText::ConfirmRemove, m_language).arg(u->name),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("confirmRemove"));
    QPushButton *yes = box->addButton(securityText(SecurityText::Yes, m_language), QMessageBox::YesRole);
    QPushButton *no = box->addButton(securityText(SecurityText::No, m_language), QMessageBox::NoRole);
    box->setDefaultButton(no);   // Enter answers No
    box->setAttribute(Qt::WA_DeleteOnClose);
    // With this as the context, the connection ends if the browse is destroyed before the answer.
    connect(box, &QMessageBox::finished, this, [this, box, yes, id] {
        // No and closing the box by other means both end here. Only a click on Yes goes on to
        // remove the user.
        if (box->clickedButton() != yes)
            return;
        const SecurityError e = m_service.removeUser(m_handle, id);
        if (e != SecurityError::None)
            m_error->setText(securityErrorText(e, m_language));
        // Also runs after a refusal, so the rows match what the service holds. The reason set
        // above stays on display.
        refill();
    });
    box->open();
}

} // namespace rt
