// The master browse (see masterbrowse.h): rights around the runtime's browse procedure, the
// delete confirmation, edit-in-place actions, the code column and a child list's parent key.
#include "masterdata/masterbrowse.h"

#include <vector>

#include <QScopeGuard>

#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "masterdata/procedurename.h"
#include "runtime/core/errorhandler.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/actionlist.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/editinplace.h"
#include "runtime/ui/listformat.h"
#include "runtime/ui/window.h"

namespace zrv04 {

namespace {

// Controls of the standard master browse and the flags that guard them.
constexpr int InsertControl = 3;
constexpr int ChangeControl = 4;
constexpr int DeleteControl = 5;
constexpr int SelectControl = 2;

} // namespace

const char *const MasterBrowse::StandardActions = "Access|Insert:3|Change:3|Delete:3";

struct MasterBrowse::Private
{
    QString key;
    QString actionList = QString::fromLatin1(StandardActions);
    rt::RelationManager *relate = nullptr;
    std::vector<std::pair<int, int>> buttonFlags;   // control, flag
    std::vector<rt::RelationManager *> alsoOpened;
    int parentField = -1;
    const rt::RecordFile *parent = nullptr;
    int parentSourceField = -1;
    int codeColumn = -1;
    bool upperCode = false;
    QString selectCaption;
    int tabs = 0;
    QString parentFieldName, parentSourceName;
    bool rangesAdded = false;
    rt::AccessGuard *guard = nullptr;   // while run() runs
    int selectFlag = 0, insertFlag = 2, changeFlag = 3, deleteFlag = 4;

    rt::RecordFile &file() const { return relate->file(); }
};

MasterBrowse::MasterBrowse(const QString &procedureKey, const QString &caption, rt::RelationManager &relate)
    : BrowseProcedure(procedureKey, caption, relate)
    , d(std::make_unique<Private>())
{
    d->key = procedureKey;
    d->relate = &relate;
    // The tips of the standard buttons; a window with tips of its own sets them after these.
    setTip(QStringLiteral("?Select:2"), QStringLiteral("Select the highlighted record"));
    setTip(QStringLiteral("?Insert:3"), QStringLiteral("Insert a new record"));
    setTip(QStringLiteral("?Change:3"), QStringLiteral("Edit the highlighted record"));
    setTip(QStringLiteral("?Delete:3"), QStringLiteral("Delete the highlighted record"));
    setTip(QStringLiteral("?Close"), QStringLiteral("Close this window"));
    setTip(QStringLiteral("?Help"), QStringLiteral("Help on this topic"));
}

MasterBrowse::~MasterBrowse() = default;

const QString &MasterBrowse::procedureKey() const { return d->key; }
void MasterBrowse::setActionList(const QString &actionList) { d->actionList = actionList; }
void MasterBrowse::openAlso(rt::RelationManager &relate) { d->alsoOpened.push_back(&relate); }
void MasterBrowse::setStandardFlags(int selectFlag, int insertFlag, int changeFlag, int deleteFlag)
{
    d->selectFlag = selectFlag;
    d->insertFlag = insertFlag;
    d->changeFlag = changeFlag;
    d->deleteFlag = deleteFlag;
}

void MasterBrowse::setSelectCaption(const QString &caption) { d->selectCaption = caption; }
void MasterBrowse::prepare(rt::Window &, rt::Browse &) {}
rt::AccessGuard *MasterBrowse::guard() const { return d->guard; }

int MasterBrowse::addGuardedButton(const QString &text, int flag)
{
    const int control = addButton(text);
    if (flag > 0)
        d->buttonFlags.emplace_back(control, flag);
    return control;
}

void MasterBrowse::setParentKey(const QString &field, const rt::RecordFile &parent, const QString &parentField)
{
    d->parentField = d->file().decl().fieldIndex(field);
    d->parent = &parent;
    d->parentSourceField = parent.decl().fieldIndex(parentField);
    d->parentFieldName = field;
    d->parentSourceName = parentField;
    Q_ASSERT_X(d->parentField >= 0 && d->parentSourceField >= 0, "MasterBrowse::setParentKey", "unknown field");
}

void MasterBrowse::setCodeColumn(int column, bool upperCase)
{
    d->codeColumn = column;
    d->upperCode = upperCase;
}

int MasterBrowse::run()
{
    const ProcedureName named(d->relate->fileManager().errors(), d->key);
    rt::AccessGuard guard(d->key, d->actionList);
    if (!guard.initialise()) {
        // Nothing opened; the guard left ResponseCancelled in GLOBALRESPONSE.
        GLOBALREQUEST() = 0;
        return ResponseCancelled;
    }
    // The guard is a local: the pointer to it goes with it, also when the thread is torn down
    // in the middle of the run.
    d->guard = &guard;
    const auto forgetGuard = qScopeGuard([this] { d->guard = nullptr; });
    if (d->parent && !d->rangesAdded) {
        // Ranges prime new records with the parent's key as well as limiting the rows.
        d->rangesAdded = true;
        for (int tab = 1; tab <= d->tabs; ++tab)
            addRange(tab, d->parentFieldName, *d->parent, d->parentSourceName);
    }
    std::vector<rt::RelationManager *> opened;
    for (rt::RelationManager *r : d->alsoOpened)
        if (r->open())
            opened.push_back(r);
    const int answer = BrowseProcedure::run();
    for (auto it = opened.rbegin(); it != opened.rend(); ++it)
        (*it)->close();
    GLOBALRESPONSE() = answer;
    return answer;
}

void MasterBrowse::setup(rt::Window &window, rt::Browse &browse)
{
    rt::AccessGuard &guard = *d->guard;
    if (d->selectFlag > 0)
        guard.addGuard(d->selectFlag, SelectControl);
    if (browse.request() != RequestView) {
        guard.addGuard(d->insertFlag, InsertControl);
        guard.addGuard(d->changeFlag, ChangeControl);
        guard.addGuard(d->deleteFlag, DeleteControl);
    }
    for (const auto &[control, flag] : d->buttonFlags)
        guard.addGuard(flag, control);
    rt::attachAccessGuard(window, guard);
    // A request that reaches the browse while its right is refused answers ResponseCancelled.
    browse.setRequestAllowed([this, &guard](int request) {
        const int flag = request == RequestInsert ? d->insertFlag
                         : request == RequestChange ? d->changeFlag
                                                    : d->deleteFlag;
        const int control = request == RequestInsert ? InsertControl
                            : request == RequestChange ? ChangeControl
                                                       : DeleteControl;
        return rt::ActionList::allows(guard.flags(), flag) && !guard.refuses(control);
    });
    // The browse enables Change and Delete when the list has rows; rights disable them again.
    browse.addAfterRefreshHook([&window, &guard] {
        rt::WindowControls controls(window);
        guard.apply(controls);
    });
    browse.setConfirmDelete([] { return FCDELETE(); });

    if (browse.selecting() && !d->selectCaption.isEmpty()) {
        // The lookup caption is already in the user's language; the translation of the designed
        // caption that runs as the window opens must not replace it.
        window.setCaption(d->selectCaption);
        window.addAfterOpenHook([caption = d->selectCaption](rt::Window &w) { w.setCaption(caption); });
    }

    if (rt::EditInPlace *eip = browse.editInPlace()) {
        eip->setActions(rt::eipaction::Always, rt::eipaction::Always, rt::eipaction::Always,
                        rt::eipaction::Always | rt::eipaction::Remain | rt::eipaction::RetainColumn);
        if (d->codeColumn >= 0 && d->upperCode)
            eip->setUpperCase(d->codeColumn);
        const int codeField = d->codeColumn >= 0 && d->upperCode ? browse.columnField(d->codeColumn) : -1;
        // The code is the record's unique key: never blank.
        if (d->codeColumn >= 0) {
            const int column = d->codeColumn;
            eip->setRequired(column, [&window, &browse, column] {
                const auto format = rt::ListFormat::parse(window.format(browse.list()));
                const QString name = format && column < int(format->columns().size())
                                         ? format->columns()[size_t(column)].header
                                         : QString();
                return zrv01::inAfrikaans()
                           ? QStringLiteral("Die %1 mag nie leeg wees nie. Tik asseblief 'n kode in.").arg(name)
                           : QStringLiteral("The %1 may not be blank. Please type a code.").arg(name);
            });
        }
        eip->setBeforeSave([this, codeField] {
            rt::RecordFile &f = d->file();
            if (codeField >= 0) {
                // The code is stored in upper case however it reached the cell (typed, pasted).
                const rt::FieldDecl &fd = f.decl().fields[size_t(codeField)];
                char *code = reinterpret_cast<char *>(f.buffer() + fd.offset);
                for (int i = 0; i < fd.size; ++i) {
                    const QChar upper = QChar::fromLatin1(code[i]).toUpper();
                    if (upper.unicode() < 256)
                        code[i] = char(upper.unicode());
                }
            }
            if (d->parent)
                f.assignField(d->parentField, d->parent, d->parentSourceField);
        });
    }
    prepare(window, browse);
}

int MasterBrowse::addTab(const QString &title, const QString &key, rt::LocatorKind locator, const QString &filter)
{
    d->tabs = BrowseProcedure::addTab(title, key, locator, filter);
    return d->tabs;
}

} // namespace zrv04
