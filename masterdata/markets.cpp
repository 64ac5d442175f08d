// MARKETS: the markets, edited in the rows of their list (codes in upper case), and the door to
// each market's deductions. Deleting a market takes its deductions and average prices with it.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/actionlist.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

constexpr int DeductionsFlag = 5;

class MARKETS final : public MasterBrowse
{
public:
    MARKETS()
        : MasterBrowse(QStringLiteral("Markets"), QStringLiteral("Markets"), RELATE_MrMark())
    {
        setActionList(QString::fromLatin1(StandardActions) + QStringLiteral("|Deduct"));
        openAlso(RELATE_MrAvePr());
        openAlso(RELATE_MrMDed());
        setFormat(QStringLiteral("48L(16)|M~Market Code~L(2)@s4@106L(2)|M~Description~@s25@"));
        addColumn(QStringLiteral("Mark:MarketCode"));
        addColumn(QStringLiteral("Mark:Description"));
        addHidden(QStringLiteral("Mark:MarketNumber"));
        m_deductions = addGuardedButton(QStringLiteral("&Market Deductions"), DeductionsFlag);
        setTip(m_deductions, QStringLiteral("Couple Market Accounts to the Market to calculate deductions"));
        addTab(QStringLiteral("Market Code"), QStringLiteral("Mark:MarketCodeKey"));
        addTab(QStringLiteral("Description"), QStringLiteral("Mark:DescriptionKey"));
        setEditInPlace(true);
        setCodeColumn(0, true);
    }

private:
    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        const int button = m_deductions;
        if (browse.selecting()) {
            window.setEnabled(button, false);
            window.setHidden(button, true);
            return;
        }
        rt::AccessGuard *rights = guard();
        // Deductions belong to a market: the button follows the list; rights only ever disable.
        browse.addAfterRefreshHook([&window, &browse, rights, button] {
            const bool allowed = rt::ActionList::allows(rights->flags(), DeductionsFlag) && !rights->refuses(button);
            window.setEnabled(button, allowed && !browse.page().empty());
        });
        window.on(rt::Event::Accepted, button, [&browse] {
            if (!browse.fetchHighlighted())
                return;
            GLOBALREQUEST() = 0;
            ::MARKETDEDUCTIONS();
            browse.refresh();
        });
    }

    int m_deductions = 0;
};

} // namespace

std::unique_ptr<rt::Window> marketsWindow()
{
    return MARKETS().declareWindow();
}

} // namespace zrv04

void MARKETS()
{
    zrv04::MARKETS().run();
}
