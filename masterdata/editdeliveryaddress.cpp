// EDITDELIVERYADDRESS: one delivery address of the agent in MrAgent's buffer; the market it serves
// is chosen by its code or from the market list, and may be left out (market number 0).
#include "masterdata/masterprocedures.h"

#include <cstring>

#include "base/dictionary/agentfiles.h"
#include "masterdata/masterform.h"
#include "masterdata/masterwindows.h"
#include "runtime/ui/window.h"

namespace zrv04 {

QString withAgentName(const QString &caption);   // agentdeliveryaddress.cpp

namespace {

class EDITDELIVERYADDRESS final : public MasterForm
{
public:
    EDITDELIVERYADDRESS()
        : MasterForm(QStringLiteral("EditDeliveryAddress"), QStringLiteral("Edit Delivery Addresses for"),
                     RELATE_MrAgnDel())
    {
        openAlso(RELATE_MrAgent());
        addEntry(QStringLiteral("&Name .:"), QStringLiteral("AgnDel:ToWhom"), QStringLiteral("@s25"));
        addEntry(QStringLiteral("Address &1 .:"), QStringLiteral("AgnDel:Add1"), QStringLiteral("@s25"));
        addEntry(QStringLiteral("Address &2 .:"), QStringLiteral("AgnDel:Add2"), QStringLiteral("@s25"));
        m_marketCode = addLookup(QStringLiteral("&Market .:"),
                  {ACCESS_MrMark(), QStringLiteral("Mark:MarketCodeKey"), QStringLiteral("Mark:MarketCode"),
                   QStringLiteral("Mark:MarketNumber"), QStringLiteral("Mark:Description"),
                   QStringLiteral("AgnDel:MarketNumber"), [] { ::MARKETS(); }});
        setPriming([] {
            AGNDEL().AgentNumber = AGENT().AgentNumber;
            std::memcpy(AGNDEL().ToWhom, AGENT().Name, sizeof AGNDEL().ToWhom);
        });
    }

private:
    void prepare(rt::Window &window, rt::UpdateForm &) override
    {
        window.setCaption(withAgentName(window.caption()));
        // The market shows by its description; the code entry holds only what the user types.
        window.addAfterOpenHook([this](rt::Window &w) { w.setValue(m_marketCode, QString()); });
    }

    int m_marketCode = 0;
};

} // namespace

std::unique_ptr<rt::Window> editDeliveryAddressWindow()
{
    return EDITDELIVERYADDRESS().declareWindow();
}

} // namespace zrv04

void EDITDELIVERYADDRESS()
{
    zrv04::EDITDELIVERYADDRESS().run();
}
