// Rights editor over the guarded-procedure registry and the service's stored flags.
#include "runtime/security/rightseditor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/security/actionlist.h"
#include "runtime/security/guardedprocedures.h"
#include "runtime/security/securitytexts.h"

namespace rt {

RightsEditor::RightsEditor(SecurityService &service, std::int32_t handle,
                           const QString &rightsName, int language, QWidget *parent)
    : QDialog(parent)
    , m_service(service)
    , m_handle(handle)
    , m_language(language)
    , m_procedure(new QComboBox(this))
    , m_users(new QListWidget(this))
    , m_entries(new QListWidget(this))
    , m_error(new QLabel(this))
    , m_neededFirst(new QLabel(this))
{
    setProperty("orvaHelpTopic", QStringLiteral("Rights"));
    m_procedure->setObjectName(QStringLiteral("procedure"));
    m_users->setObjectName(QStringLiteral("users"));
    m_entries->setObjectName(QStringLiteral("entries"));
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_neededFirst->setObjectName(QStringLiteral("neededFirst"));
    m_neededFirst->setWordWrap(true);
    m_neededFirst->hide();

    // Each procedure by its caption in the current language beside its rights name.
    const auto addProcedure = [this](const QString &name) {
        const QString caption = GuardedProcedures::caption(name);
        m_procedure->addItem(caption.compare(name, Qt::CaseInsensitive) == 0
                                 ? name
                                 : QStringLiteral("%1 (%2)").arg(caption, name),
                             name);
    };
    for (const QString &name : GuardedProcedures::names())
        addProcedure(name);
    int current = -1;
    for (int i = 0; i < m_procedure->count() && current < 0; ++i)
        if (m_procedure->itemData(i).toString().compare(rightsName, Qt::CaseInsensitive) == 0)
            current = i;
    if (current < 0 && !rightsName.isEmpty()) {
        addProcedure(rightsName);
        current = m_procedure->count() - 1;
    }
    m_procedure->setCurrentIndex(std::max(current, 0));

    auto *note = new QLabel(securityText(SecurityText::SupervisorsHaveAll, language) + QLatin1Char(' ')
                                + securityText(SecurityText::TickAllows, language),
                            this);
    note->setWordWrap(true);
    auto *close = new QPushButton(securityText(SecurityText::Close, language), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *form = new QFormLayout;
    form->addRow(securityText(SecurityText::Procedure, language), m_procedure);
    auto *lists = new QHBoxLayout;
    lists->addWidget(m_users);
    lists->addWidget(m_entries);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(lists);
    layout->addWidget(m_neededFirst);
    layout->addWidget(m_error);
    layout->addLayout(buttons);
    resize(520, 380);

    loadUsers();
    connect(m_procedure, &QComboBox::currentIndexChanged, this, [this] {
        setWindowTitle(securityText(SecurityText::RightsTitle, m_language).arg(m_procedure->currentText()));
        loadEntries();
    });
    connect(m_users, &QListWidget::currentRowChanged, this, &RightsEditor::loadEntries);
    connect(m_entries, &QListWidget::itemChanged, this, &RightsEditor::storeEntry);
    setWindowTitle(securityText(SecurityText::RightsTitle, language).arg(m_procedure->currentText()));
    loadEntries();
}

QString RightsEditor::errorText() const
{
    return m_error->text();
}

QString RightsEditor::noteText() const
{
    return m_neededFirst->isHidden() ? QString() : m_neededFirst->text();
}

// A user without the first right of the procedure every other right needs can do nothing with
// the others: the editor says so while that user is selected.
void RightsEditor::showNeededFirst()
{
    const QString needed = GuardedProcedures::neededFirst();
    const std::int64_t user = selectedUser();
    bool lacking = false;
    if (!needed.isEmpty() && user != 0) {
        const auto flags = m_service.storedFlags(m_handle, user, needed);
        lacking = flags && !ActionList::allows(*flags, 1);
    }
    if (lacking)
        m_neededFirst->setText(securityText(SecurityText::NeedsRightFirst, m_language)
                                   .arg(m_userRows[std::size_t(m_users->currentRow())].name,
                                        GuardedProcedures::caption(needed)));
    m_neededFirst->setVisible(lacking);
}

void RightsEditor::loadUsers()
{
    const auto self = m_service.sessionUser(m_handle);
    auto all = m_service.users(m_handle);
    if (!all) {
        m_error->setText(securityErrorText(m_service.lastError(), m_language));
        return;
    }
    for (const UserInfo &u : *all) {
        if (u.supervisor || (self && u.id == self->id))
            continue;
        m_userRows.push_back(u);
        m_users->addItem(u.name);
    }
    if (m_userRows.empty())
        m_error->setText(securityText(SecurityText::NoUsersToSet, m_language));
    else
        m_users->setCurrentRow(0);
}

std::int64_t RightsEditor::selectedUser() const
{
    const int row = m_users->currentRow();
    return row >= 0 && row < int(m_userRows.size()) ? m_userRows[std::size_t(row)].id : 0;
}

void RightsEditor::loadEntries()
{
    m_loading = true;
    m_entries->clear();
    const std::int64_t user = selectedUser();
    const QString rightsName = m_procedure->currentData().toString();
    const QStringList names = ActionList::entries(GuardedProcedures::actionList(rightsName));
    if (user != 0) {
        const auto flags = m_service.storedFlags(m_handle, user, rightsName);
        if (!flags)
            m_error->setText(securityErrorText(m_service.lastError(), m_language));
        for (int i = 0; i < names.size(); ++i) {
            // Each entry by what it allows in the user's language beside its name.
            const QString caption = GuardedProcedures::flagCaption(rightsName, i + 1, m_language);
            const QString shown = caption.isEmpty() || caption.compare(names.at(i), Qt::CaseInsensitive) == 0
                                      ? names.at(i)
                                      : QStringLiteral("%1 (%2)").arg(caption, names.at(i));
            auto *item = new QListWidgetItem(shown, m_entries);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            const bool allowed = flags && ActionList::allows(*flags, i + 1);
            item->setCheckState(allowed ? Qt::Checked : Qt::Unchecked);
        }
        // The editor cannot show a right it could not read, so it offers none to change.
        m_entries->setEnabled(flags.has_value());
    }
    m_loading = false;
    showNeededFirst();
}

void RightsEditor::storeEntry(QListWidgetItem *)
{
    if (m_loading)
        return;
    const std::int64_t user = selectedUser();
    if (user == 0)
        return;
    QString flags;
    for (int i = 0; i < m_entries->count(); ++i)
        flags.append(m_entries->item(i)->checkState() == Qt::Checked ? QLatin1Char('1')
                                                                     : QLatin1Char('0'));
    const SecurityError e = m_service.setFlags(m_handle, user, m_procedure->currentData().toString(), flags);
    m_error->setText(e == SecurityError::None ? QString() : securityErrorText(e, m_language));
    if (e != SecurityError::None)
        loadEntries();
    else
        showNeededFirst();
}

} // namespace rt
