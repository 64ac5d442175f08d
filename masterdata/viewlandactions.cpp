// VIEWLANDACTIONS: the actions recorded for the land in MrLand's buffer, by date, to look at
// only: no rights of its own, nothing to add, change or delete, and no button but Close. The
// caption names the land.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/farmfiles.h"
#include "masterdata/masterwindows.h"
#include "runtime/records/filemanager.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/browseprocedure.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

class VIEWLANDACTIONS final : public rt::BrowseProcedure
{
public:
    VIEWLANDACTIONS()
        : BrowseProcedure(QStringLiteral("ViewLandActions"), QStringLiteral("View Actions for Land/Block"),
                          RELATE_MrLndAct())
    {
        setSelectionList();
        setFormat(QStringLiteral("22L(2)|~Type~@s4@22L(2)|~Act~@s4@50R(2)|~Date~@d17@256L(2)|~Remarks~@s64@"));
        addColumn(QStringLiteral("Lac:ActionTypeCode"));
        addColumn(QStringLiteral("Lac:ActionCode"));
        addColumn(QStringLiteral("Lac:ActionDate"));
        addColumn(QStringLiteral("Lac:Remarks"));
        const int tab = addTab(QString(), QStringLiteral("Lac:KeyLand"), rt::LocatorKind::Step);
        addRange(tab, QStringLiteral("Lac:LandCode"), ACCESS_MrLand().file(), QStringLiteral("Land:LandCode"));
    }

private:
    void setup(rt::Window &window, rt::Browse &) override
    {
        // After the translation: the caption, a blank and the land's code.
        window.addAfterOpenHook([](rt::Window &w) {
            w.setCaption(w.caption() + QLatin1Char(' ') + QString::fromLatin1(LAND().LandCode, int(sizeof LAND().LandCode)));
        });
    }
};

} // namespace

std::unique_ptr<rt::Window> viewLandActionsWindow()
{
    return VIEWLANDACTIONS().declareWindow();
}

} // namespace zrv04

void VIEWLANDACTIONS()
{
    zrv04::VIEWLANDACTIONS().run();
}
