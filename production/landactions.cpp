// LANDACTIONS: the actions done on lands and blocks, by farm, by land or by action, each by
// date. The Land and Action tabs show the actions of the land or action last chosen with their
// tab's Select button (before any choice, those with a blank code). Insert, Change and Delete go
// through EDITLANDACTIONS; a delete asks the plain confirmation question.
#include "production/productionprocedures.h"

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "lookups/lookupprocedures.h"
#include "masterdata/masterbrowse.h"
#include "production/productionwindows.h"
#include "runtime/records/filemanager.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

class LANDACTIONS final : public zrv04::MasterBrowse
{
public:
    LANDACTIONS()
        : MasterBrowse(QStringLiteral("LandActions"), QStringLiteral("Land / Block Actions"), RELATE_MrLndAct())
    {
        setFormat(QStringLiteral("22L(2)|~Farm~@s4@33L(2)|M~Lnd/Blk~@s4@22L(2)|~Type~@s4@22L(2)|~Act~@s4@"
                                 "50R(2)|~Date~@d17@80L(2)|~Notes~@s64@"));
        for (const char *f : {"Lac:FarmCode", "Lac:LandCode", "Lac:ActionTypeCode", "Lac:ActionCode", "Lac:ActionDate",
                              "Lac:Remarks"})
            addColumn(QString::fromLatin1(f));
        addTab(QStringLiteral("&Farm"), QStringLiteral("Lac:KeyFarm"));
        const int land = addTab(QStringLiteral("&Land"), QStringLiteral("Lac:KeyLand"), rt::LocatorKind::Step);
        addRange(land, QStringLiteral("Lac:LandCode"), ACCESS_MrLand().file(), QStringLiteral("Land:LandCode"));
        const int action = addTab(QStringLiteral("&Action"), QStringLiteral("Lac:KeyActionTypeAct"), rt::LocatorKind::Step);
        addRange(action, QStringLiteral("Lac:ActionTypeCode"), ACCESS_MrActDt().file(), QStringLiteral("ActD:ActionTypeCode"));
        addRange(action, QStringLiteral("Lac:ActionCode"), ACCESS_MrActDt().file(), QStringLiteral("ActD:ActionCode"));
        m_selectLand = addTabButton(land, QStringLiteral("Select a Land"));
        m_selectAction = addTabButton(action, QStringLiteral("Select an Action"));
        setUpdateProcedure([] { ::EDITLANDACTIONS(); });
    }

private:
    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        browse.setConfirmDelete([] {
            const bool af = zrv01::inAfrikaans();
            return rt::message(af ? QStringLiteral("Is u seker u wil die gemerkte rekord skrap?")
                                  : QStringLiteral("Are you sure you want to delete the highlighted record?"),
                               af ? QStringLiteral("Bevestig skrap") : QStringLiteral("Confirm Delete"),
                               rt::MessageIcon::Question, af ? QStringLiteral("&Ja|&Nee") : QStringLiteral("&Yes|&No"), 2)
                   == 1;
        });
        // The tab shows whatever the list leaves in the buffer; its answer is not looked at.
        auto choose = [&window, &browse](void (*list)()) {
            (void)browse.fetchHighlighted();
            const int request = GLOBALREQUEST();
            GLOBALREQUEST() = RequestSelect;
            list();
            GLOBALREQUEST() = request;
            browse.refresh(true);
            window.select(browse.list());
        };
        window.on(rt::Event::Accepted, m_selectLand, [choose] { choose(&::SELECTALLLANDS); });
        window.on(rt::Event::Accepted, m_selectAction, [choose] { choose(&::SELECTALLACTIONS); });
    }

    int m_selectLand = 0;
    int m_selectAction = 0;
};

} // namespace

std::unique_ptr<rt::Window> landActionsWindow()
{
    return LANDACTIONS().declareWindow();
}

} // namespace zrv06

void LANDACTIONS()
{
    zrv06::LANDACTIONS().run();
}
