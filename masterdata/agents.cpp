// AGENTS: the market agents, with their delivery addresses one button away. The agent's number is
// never shown; the code is unique whatever its letter case.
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

constexpr int AddressesFlag = 5;

class AGENTS final : public MasterBrowse
{
public:
    AGENTS()
        : MasterBrowse(QStringLiteral("Agents"), QStringLiteral("Marketing Agents"), RELATE_MrAgent())
    {
        setActionList(QString::fromLatin1(StandardActions) + QStringLiteral("|DelAdr"));
        setFormat(QStringLiteral("24L(2)|M~Code~@s4@100L(2)|M~Name~@s25@64L(2)|M~Tel~@s15@"
                                 "64L(2)|M~Fax~@s15@100L(2)|M~Contact Person~@s25@"));
        addColumn(QStringLiteral("Agent:AgentCode"));
        addColumn(QStringLiteral("Agent:Name"));
        addColumn(QStringLiteral("Agent:Tel"));
        addColumn(QStringLiteral("Agent:Fax"));
        addColumn(QStringLiteral("Agent:ContactPerson"));
        addHidden(QStringLiteral("Agent:AgentNumber"));
        m_addresses = addGuardedButton(QStringLiteral("Deli&very Addresses"), AddressesFlag);
        setTip(m_addresses, QStringLiteral("Additional Delivery Addresses"));
        addTab(QStringLiteral("Agent Code"), QStringLiteral("Agent:AgentCodeKey"));
        addTab(QStringLiteral("Name"), QStringLiteral("Agent:NameKey"));
        setUpdateProcedure([] { ::EDITAGENTS(); });
    }

private:
    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        const int button = m_addresses;
        rt::AccessGuard *rights = guard();
        // Addresses belong to a highlighted agent: the button follows the list, and the rights
        // (which only ever disable) have the last word.
        auto follow = [&window, &browse, rights, button] {
            const bool allowed = rt::ActionList::allows(rights->flags(), AddressesFlag) && !rights->refuses(button);
            window.setEnabled(button, allowed && !browse.page().empty());
        };
        browse.addAfterRefreshHook(follow);
        window.on(rt::Event::Accepted, button, [&browse] {
            if (!browse.fetchHighlighted())
                return;
            GLOBALREQUEST() = 0;
            ::AGENTDELIVERYADDRESS();
            browse.refresh();
        });
    }

    int m_addresses = 0;
};

} // namespace

std::unique_ptr<rt::Window> agentsWindow()
{
    return AGENTS().declareWindow();
}

} // namespace zrv04

void AGENTS()
{
    zrv04::AGENTS().run();
}
