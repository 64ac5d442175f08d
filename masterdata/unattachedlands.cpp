// UNATTACHEDLANDS: the lands that belong to no farm (farm number 0). They are neither added nor
// deleted here: Insert and Delete are hidden and whatever would press them is dropped. Change
// opens EDITUNATTACHEDLANDS, where a land is given a farm; it then leaves this list.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/farmfiles.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

constexpr int InsertControl = 3;
constexpr int DeleteControl = 5;

class UNATTACHEDLANDS final : public MasterBrowse
{
public:
    UNATTACHEDLANDS()
        : MasterBrowse(QStringLiteral("UnattachedLands"), QStringLiteral("Maintain Unattached Lands"),
                       RELATE_MrLand())
    {
        setActionList(QStringLiteral("Access|Insert|Change|Delete"));
        setControls({.panel = true, .select = false, .editing = true, .sheet = false, .help = false});
        setFormat(QStringLiteral("24L(2)|~Code~@s4@100L(2)|~Description~@s25@"));
        addColumn(QStringLiteral("Land:LandCode"));
        addColumn(QStringLiteral("Land:Description"));
        addHidden(QStringLiteral("Land:FarmNumber"));
        addHidden(QStringLiteral("Land:LandNumber"));
        const int tab = addTab(QStringLiteral("Land Code"), QStringLiteral("Land:LandCodeKey"), rt::LocatorKind::Step);
        addRangeValue(tab, QStringLiteral("Land:FarmNumber"), 0u);
        setUpdateProcedure([] { EDITUNATTACHEDLANDS(); });
    }

protected:
    void prepare(rt::Window &window, rt::Browse &) override
    {
        for (int c : {InsertControl, DeleteControl})
            window.setHidden(c, true);
        window.addEventFilter([](rt::Window &, const rt::WindowEvent &e) {
            return !(e.event == rt::Event::Accepted && (e.control == InsertControl || e.control == DeleteControl));
        });
    }
};

} // namespace

std::unique_ptr<rt::Window> unattachedLandsWindow()
{
    return UNATTACHEDLANDS().declareWindow();
}

} // namespace zrv04

void UNATTACHEDLANDS()
{
    zrv04::UNATTACHEDLANDS().run();
}
