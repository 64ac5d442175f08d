// TRANSPORTERS: the transporters who carry the farm's deliveries, with the tariffs of the
// highlighted one a button away. The code is unique whatever its letter case; a transporter that
// tariffs, reconciliations or delivery notes name cannot be deleted.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/actionlist.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

// Must match the position of the "Cost" action that the constructor appends to the action list;
// the button's guard and the check in prepare both use it, so an action put in before "Cost" would
// shift it.
constexpr int CostFlag = 5;

class TRANSPORTERS final : public MasterBrowse
{
public:
    TRANSPORTERS()
        : MasterBrowse(QStringLiteral("Transporters"), QStringLiteral("Transporters"), RELATE_MrTrans())
    {
        // The delivery notes' manager reaches every file a delete of a transporter checks.
        openAlso(RELATE_MrDelNH());
        // "Cost" goes at the end so that the standard actions keep their positions.
        setActionList(QString::fromLatin1(StandardActions) + QStringLiteral("|Cost"));
        setFormat(QStringLiteral("24L(2)|M~Code~@s4@100L(2)|M~Name~@s25@64L(2)|M~Telephone~@s15@"
                                 "64L(2)|M~Fax~@s15@100L(2)|M~Contact Person~@s25@"));
        // The columns follow the order of the format above: "Code" shows the first one added,
        // "Contact Person" the fifth.
        addColumn(QStringLiteral("Trans:TransportCode"));
        addColumn(QStringLiteral("Trans:Name"));
        addColumn(QStringLiteral("Trans:Tel"));
        addColumn(QStringLiteral("Trans:Fax"));
        addColumn(QStringLiteral("Trans:ContactPerson"));
        addHidden(QStringLiteral("Trans:TransportNumber"));
        m_costs = addGuardedButton(QStringLiteral("&Transport Costs"), CostFlag);
        addTab(QStringLiteral("&Code"), QStringLiteral("Trans:TransportCodeKey"));
        addTab(QStringLiteral("&Name"), QStringLiteral("Trans:NameKey"));
        setUpdateProcedure([] { ::EDITTRANSPORTER(); });
    }

    // Builds the window without running the list, and sets the tips itself so that they are there
    // without prepare.
    std::unique_ptr<rt::Window> windowWithTips() const
    {
        auto w = declareWindow();
        setTips(*w);
        return w;
    }

private:
    static void setTips(rt::Window &w)
    {
        const struct { const char *control, *tip; } tips[] = {
            {"?Select:2", "Select the highlighted record"}, {"?Insert:3", "Insert a new record"},
            {"?Change:3", "Edit the highlighted record"},   {"?Delete:3", "Delete the highlighted record"},
            {"?Close", "Close this window"},                {"?Help", "Help on this topic"},
        };
        // A name for which number() gives no positive control is passed over, so one table serves
        // whichever of these buttons the window has.
        for (const auto &t : tips)
            if (const int c = w.number(QString::fromLatin1(t.control)); c > 0)
                w.setTip(c, QString::fromLatin1(t.tip));
    }

    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        setTips(window);
        const int button = m_costs;
        rt::AccessGuard *rights = guard();
        // Tariffs belong to a highlighted transporter; the rights only ever disable.
        browse.addAfterRefreshHook([&window, &browse, rights, button] {
            // Worked out again after each refresh, since the page may have become empty: with the
            // right but no rows the button is still disabled.
            const bool allowed = rt::ActionList::allows(rights->flags(), CostFlag) && !rights->refuses(button);
            window.setEnabled(button, allowed && !browse.page().empty());
        });
        // Loads the highlighted transporter into MrTrans's buffer first, because TRANSPORTERCOSTS
        // takes its parent number and its caption from there; if the fetch fails, nothing opens.
        window.on(rt::Event::Accepted, button, [&window, &browse] {
            if (!browse.fetchHighlighted())
                return;
            // The request is shared by all procedures: the tariff list starts with 0 instead of
            // this list's request, which is put back once it returns.
            const int request = GLOBALREQUEST();
            GLOBALREQUEST() = 0;
            ::TRANSPORTERCOSTS();
            GLOBALREQUEST() = request;
            browse.refresh();
            window.select(browse.list());
        });
    }

    // Control number of the costs button, set by the constructor and copied by prepare into its
    // hooks.
    int m_costs = 0;
};

} // namespace

std::unique_ptr<rt::Window> transportersWindow()
{
    return TRANSPORTERS().windowWithTips();
}

} // namespace zrv04

void TRANSPORTERS()
{
    zrv04::TRANSPORTERS().run();
}
