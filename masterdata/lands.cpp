// LANDS: the lands of the farm in the thread's MrFarm buffer (put there by FARMS), edited in the
// rows of their list. Codes are stored in upper case, and a new land belongs to the listed farm.
// Land codes and descriptions are unique over all farms of the data set, so a duplicate is
// refused even when the other land belongs to another farm.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "runtime/core/language.h"
#include "runtime/records/filemanager.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/actionlist.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

constexpr int ActionsFlag = 5;

class LANDS final : public MasterBrowse
{
public:
    LANDS()
        : MasterBrowse(QStringLiteral("Lands"), QStringLiteral("Lands for"), RELATE_MrLand())
    {
        openAlso(RELATE_MrFarm());
        setActionList(QString::fromLatin1(StandardActions) + QStringLiteral("|Actions"));
        setFormat(QStringLiteral("24L(2)|M~Code~@s4@106L(2)|M~Description~@s25@44R(2)|M~Units~@n11.3@"
                                 "106L(2)|M~Unit Description~@s25@"));
        addColumn(QStringLiteral("Land:LandCode"));
        addColumn(QStringLiteral("Land:Description"));
        addColumn(QStringLiteral("Land:Units"));
        addColumn(QStringLiteral("Land:UnitDescription"));
        addHidden(QStringLiteral("Land:FarmNumber"));
        addHidden(QStringLiteral("Land:LandNumber"));
        // The code tab lists the lands in the order they were added.
        addTab(QStringLiteral("Land Code"), QStringLiteral("Land:LandNumberKey"));
        addTab(QStringLiteral("Description"), QStringLiteral("Land:DescriptionKey"));
        // Only the farm's lands; a new row takes the farm's number.
        setParentKey(QStringLiteral("Land:FarmNumber"), ACCESS_MrFarm().file(), QStringLiteral("Farm:FarmNumber"));
        // The actions recorded for the highlighted land.
        m_actions = addGuardedButton(QStringLiteral("&Actions"), ActionsFlag);
        setEditInPlace(true);
        setCodeColumn(0, true);
    }

protected:
    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        // The caption names the farm, as it stands when the list opens.
        const QString farm = QString::fromLatin1(FARM().Description, int(sizeof FARM().Description)).trimmed();
        if (browse.selecting())
            window.setCaption(rt::inLanguage("Select a Land for %1", "Kies 'n Land vir %1").arg(farm));
        else
            window.setCaption(QStringLiteral("%1 %2").arg(window.caption(), farm));
        const bool selecting = browse.selecting();
        rt::AccessGuard *rights = guard();
        // A highlighted land and the right (the rights only ever disable) enable the button.
        auto updateActions = [&window, &browse, rights, selecting, this] {
            window.setHidden(m_actions, selecting);
            const bool allowed = rt::ActionList::allows(rights->flags(), ActionsFlag) && !rights->refuses(m_actions);
            window.setEnabled(m_actions, allowed && !browse.page().empty());
        };
        browse.addAfterRefreshHook(updateActions);
        window.addAfterEventHook([updateActions](rt::Window &) { updateActions(); });
        window.on(rt::Event::Accepted, m_actions, [&window, &browse] {
            if (!browse.fetchHighlighted())
                return;
            ::VIEWLANDACTIONS();
            browse.refresh();
            window.select(browse.list());
        });
    }

private:
    int m_actions = 0;
};

} // namespace

std::unique_ptr<rt::Window> landsWindow()
{
    return LANDS().declareWindow();
}

} // namespace zrv04

void LANDS()
{
    zrv04::LANDS().run();
}
