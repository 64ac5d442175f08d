// ACTIONTYPES: the action types of land and block actions and, below them, the actions of the
// highlighted type, both edited in the rows of their lists; each list has its own buttons and
// rights. Codes are stored in upper case. A new action belongs to the highlighted type, so the
// action list offers Add only while there is a type. A type with actions or land actions, and
// an action that land actions use, cannot be deleted.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "masterdata/masterwindows.h"
#include "masterdata/pairedlists.h"
#include "masterdata/procedurename.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/actionlist.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/editinplace.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

// Controls in declaration order.
enum Control : int {
    TypeList = 1, ActionList, Select, Insert, Change, Delete, Sheet, TypeTab, Close, Help, Add, ActionChange, Remove
};
const char *const Actions = "Access|Insert:3|Change:3|Delete:3|Insert|Change|Delete";

std::unique_ptr<rt::Window> declare(bool selecting)
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("Land/Block Action Types"));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("ActionTypes"));
    w.add({rt::ControlType::List, QStringLiteral("?Browse:1"), {}, {},
           QStringLiteral("28L(2)|M~Type~@s4@160L(2)|M~Description~@s40@"), {}, {}, QStringLiteral("Browsing Records")});
    w.add({rt::ControlType::List, QStringLiteral("?Browse:2"), {}, {},
           QStringLiteral("28L(2)|M~Act~@s4@160L(2)|M~Description~@s40@"), {}, {}, QStringLiteral("Browsing Records")});
    rt::ControlDecl selectDecl{rt::ControlType::Button, QStringLiteral("?Select:2"), QStringLiteral("&Select")};
    selectDecl.hidden = !selecting;
    selectDecl.defaultButton = selecting;
    w.add(selectDecl);
    w.add({rt::ControlType::Button, QStringLiteral("?Insert:3"), QStringLiteral("&Insert")});
    w.add({rt::ControlType::Button, QStringLiteral("?Change:3"), QStringLiteral("&Edit")});
    w.add({rt::ControlType::Button, QStringLiteral("?Delete:3"), QStringLiteral("&Delete")});
    const int sheet = w.add({rt::ControlType::Sheet, QStringLiteral("?CurrentTab")});
    w.add({rt::ControlType::Tab, {}, QStringLiteral("Action Types"), {}, {}, {}, {}, {}, sheet});
    w.add({rt::ControlType::Button, QStringLiteral("?Close"), QStringLiteral("Close")});
    w.add({rt::ControlType::Button, QStringLiteral("?Help"), QStringLiteral("&Help")});
    w.add({rt::ControlType::Button, QStringLiteral("?Insert:2"), QStringLiteral("&Add")});
    w.add({rt::ControlType::Button, QStringLiteral("?Change:2"), QStringLiteral("&Change")});
    w.add({rt::ControlType::Button, QStringLiteral("?Delete:2"), QStringLiteral("&Remove")});
    Q_ASSERT(w.lastControl() == Remove);
    return window;
}

// A list's row editor: the code column in upper case, and saved as the frame saves rows.
void editRows(rt::EditInPlace &eip)
{
    eip.setActions(rt::eipaction::Always, rt::eipaction::Always, rt::eipaction::Always,
                   rt::eipaction::Always | rt::eipaction::Remain | rt::eipaction::RetainColumn);
    eip.setUpperCase(0);
}

// The code field of the buffer in upper case, however it reached the cell.
template<size_t N>
void upperCase(char (&code)[N])
{
    for (char &c : code) {
        const QChar upper = QChar::fromLatin1(c).toUpper();
        if (upper.unicode() < 256)
            c = char(upper.unicode());
    }
}

int run()
{
    const ProcedureName named(ACCESS_MrActDt().errors(), QStringLiteral("ActionTypes"));
    rt::AccessGuard guard(QStringLiteral("ActionTypes"), QString::fromLatin1(Actions));
    if (!guard.initialise()) {
        GLOBALREQUEST() = 0;
        return ResponseCancelled;
    }
    const int request = GLOBALREQUEST();
    const std::unique_ptr<rt::Window> window = declare(request == RequestSelect);
    rt::Window &w = *window;
    if (!RELATE_MrActDt().open()) {
        GLOBALREQUEST() = 0;
        GLOBALRESPONSE() = ResponseCancelled;
        return ResponseCancelled;
    }
    const bool typesOpen = RELATE_MrActHd().open();
    int answer = ResponseCancelled;
    if (typesOpen) {
        rt::RecordFile &types = ACCESS_MrActHd().file();
        rt::RecordFile &actions = ACCESS_MrActDt().file();
        const rt::FileDecl &td = types.decl();
        const rt::FileDecl &ad = actions.decl();

        rt::BrowseView typeView(types);
        rt::Browse typeBrowse(w, TypeList, typeView, RELATE_MrActHd());
        typeBrowse.setSelectControl(Select);
        typeBrowse.setCloseControl(Close);
        typeBrowse.setSheet(Sheet);
        typeBrowse.addSortOrder(td.keyIndex(QStringLiteral("ActH:KeyActionType")));
        for (const char *f : {"ActH:ActionTypeCode", "ActH:Description"})
            typeBrowse.addColumn(td.fieldIndex(QString::fromLatin1(f)));
        rt::EditInPlace typeRows(typeBrowse);
        guardListButtons(typeBrowse, guard, 2, {Insert, Change, Delete});
        editRows(typeRows);
        typeRows.setBeforeSave([] { upperCase(ACTH().ActionTypeCode); });

        // The action list is never a lookup; it is view-only when the window is.
        GLOBALREQUEST() = request == RequestView ? RequestView : 0;
        rt::BrowseView actionView(actions);
        actionView.addFilterFile(types);
        rt::Browse actionBrowse(w, ActionList, actionView, RELATE_MrActDt());
        const int order = actionBrowse.addSortOrder(ad.keyIndex(QStringLiteral("ActD:KeyActionTypeAct")),
                                                    ad.fieldIndex(QStringLiteral("ActD:ActionCode")));
        actionBrowse.addRange(order, ad.fieldIndex(QStringLiteral("ActD:ActionTypeCode")), types,
                              td.fieldIndex(QStringLiteral("ActH:ActionTypeCode")));
        for (const char *f : {"ActD:ActionCode", "ActD:Description"})
            actionBrowse.addColumn(ad.fieldIndex(QString::fromLatin1(f)));
        actionBrowse.addHidden(ad.fieldIndex(QStringLiteral("ActD:ActionTypeCode")));
        rt::EditInPlace actionRows(actionBrowse);
        guardListButtons(actionBrowse, guard, 5, {Add, ActionChange, Remove});
        editRows(actionRows);
        // An action is written under the highlighted type, whatever the row held.
        actionRows.setBeforeSave([] {
            upperCase(ACTD().ActionCode);
            std::copy(std::begin(ACTH().ActionTypeCode), std::end(ACTH().ActionTypeCode), ACTD().ActionTypeCode);
        });
        // The actions follow the highlighted type; Add needs a type.
        const PairedLists paired(w, guard, TypeList, typeBrowse, types, {Insert, Change, Delete}, actionBrowse,
                                 {Add, ActionChange, Remove});
        answer = w.ask();
    }
    if (typesOpen)
        RELATE_MrActHd().close();
    RELATE_MrActDt().close();
    GLOBALREQUEST() = 0;
    GLOBALRESPONSE() = answer;
    return answer;
}

} // namespace

std::unique_ptr<rt::Window> actionTypesWindow()
{
    return declare(false);
}

} // namespace zrv04

void ACTIONTYPES()
{
    (void)zrv04::run();
}
