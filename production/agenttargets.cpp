// AGENTTARGETS: the agents' marketing targets, all of them by agent code, crop code and from
// date, or those of the agent or crop last chosen with its tab's button (before any choice,
// those of number 0). Insert and Change go through EDITAGENTTARGETS; Delete asks FCDELETE.
#include "production/productionprocedures.h"

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterprocedures.h"
#include "masterdata/rowtexts.h"
#include "production/joinedtexts.h"
#include "production/productionwindows.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/window.h"

namespace zrv06 {

namespace {

// The join numbers follow the order of the addJoin calls in the constructor. Swapping those calls
// without these constants would make the agent column read the crop's record and the other way
// round.
constexpr int AgentJoin = 0;
constexpr int CropJoin = 1;

class AGENTTARGETS final : public zrv04::MasterBrowse
{
public:
    AGENTTARGETS()
        : MasterBrowse(QStringLiteral("AgentTargets"), QStringLiteral("Agent Marketing Targets"), RELATE_MrATrgt())
    {
        addJoin(ACCESS_MrAgent(), QStringLiteral("Agent:AgentNumberKey"), {"ATrgt:AgentNumber"});
        addJoin(ACCESS_MrCrop(), QStringLiteral("Crop:CropNumberKey"), {"ATrgt:CropNumber"});
        setFormat(QStringLiteral("106L(2)|M~Agent~@s30@106L(2)|M~Crop~@s30@50R(2)|M~From~@d17@50R(2)|M~To~@d17@"
                                 "52R(2)|M~Period Units~@n13.3b@"));
        // The order matters: prepare() addresses the agent and crop columns as 0 and 1 and gives
        // them texts made from the joined records instead of the bare codes.
        for (const char *f : {"ATrgt:AgentCode", "ATrgt:CropCode", "ATrgt:FromDate", "ATrgt:ToDate", "ATrgt:PeriodUnits"})
            addColumn(QString::fromLatin1(f));
        addTab(QStringLiteral("&All"), QStringLiteral("ATrgt:AgentCropDateKey"));
        m_agentTab = addTab(QStringLiteral("A&gent"), QStringLiteral("ATrgt:AgentNumberKey"), rt::LocatorKind::Step);
        // The range is on the agent's number, not on the code shown in the column. It starts at 0
        // and is replaced when an agent is chosen.
        addRangeValue(m_agentTab, QStringLiteral("ATrgt:AgentNumber"), QVariant(qint64(0)));
        m_cropTab = addTab(QStringLiteral("&Crop"), QStringLiteral("ATrgt:CropNumberKey"), rt::LocatorKind::Step);
        addRangeValue(m_cropTab, QStringLiteral("ATrgt:CropNumber"), QVariant(qint64(0)));
        m_selectAgent = addTabButton(m_agentTab, QStringLiteral("Select an Agent"));
        m_selectCrop = addTabButton(m_cropTab, QStringLiteral("Select a Crop"));
        setUpdateProcedure([] { ::EDITAGENTTARGETS(); });
    }

private:
    // Attaches the two column texts and the handlers of the select buttons, using the tab and
    // control numbers the constructor kept.
    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        zrv04::addRowText(window, browse, 0, 30, [](const rt::BrowseRow &row) { return joinedAgentText(row, AgentJoin); });
        zrv04::addRowText(window, browse, 1, 30, [](const rt::BrowseRow &row) { return joinedCropText(row, CropJoin); });
        const rt::FileDecl &decl = ACCESS_MrATrgt().file().decl();
        const int agentField = decl.fieldIndex(QStringLiteral("ATrgt:AgentNumber"));
        const int cropField = decl.fieldIndex(QStringLiteral("ATrgt:CropNumber"));
        // Copied so that the handlers hold the numbers themselves and do not depend on this
        // object.
        const int agentTab = m_agentTab, cropTab = m_cropTab;
        window.on(rt::Event::Accepted, m_selectAgent, [&window, &browse, agentTab, agentField] {
            // After a successful lookUp the chosen agent is read from AGENT(). Choosing agent
            // number 7 moves this tab's range from 0 to 7 and leaves the crop tab's range alone.
            // Without a choice the old range stays, but the list is still read again and gets the
            // focus back.
            if (lookUp(&::AGENTS))
                browse.setRangeValue(agentTab, agentField, QVariant(qint64(AGENT().AgentNumber)));
            browse.refresh(true);
            window.select(browse.list());
        });
        // Works like the agent's button, with CROP() as the source and the crop tab's own range.
        window.on(rt::Event::Accepted, m_selectCrop, [&window, &browse, cropTab, cropField] {
            if (lookUp(&::CROPS))
                browse.setRangeValue(cropTab, cropField, QVariant(qint64(CROP().CropNumber)));
            browse.refresh(true);
            window.select(browse.list());
        });
    }

    int m_agentTab = 0, m_cropTab = 0;
    int m_selectAgent = 0, m_selectCrop = 0;
};

} // namespace

std::unique_ptr<rt::Window> agentTargetsWindow()
{
    return AGENTTARGETS().declareWindow();
}

} // namespace zrv06

void AGENTTARGETS()
{
    // The qualified name picks the class; the bare name would mean this function.
    zrv06::AGENTTARGETS().run();
}
