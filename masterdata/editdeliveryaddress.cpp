// EDITDELIVERYADDRESS: one delivery address of the agent in MrAgent's buffer; the market it serves
// is chosen by its code or from the market list, and may be left out (market number 0).
#include "masterdata/masterprocedures.h"

#include <cstring>
#include <utility>
#include <vector>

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
        addHelpButton();
        m_tips = {{addEntry(QStringLiteral("&Name .:"), QStringLiteral("AgnDel:ToWhom"), QStringLiteral("@s25")),
                    QStringLiteral("To whom must it be delivered")},
                   {addEntry(QStringLiteral("Address &1 .:"), QStringLiteral("AgnDel:Add1"), QStringLiteral("@s25")),
                    QStringLiteral("Address line 1")},
                   {addEntry(QStringLiteral("Address &2 .:"), QStringLiteral("AgnDel:Add2"), QStringLiteral("@s25")),
                    QStringLiteral("Address line 2")}};
        m_marketCode = addLookup(QStringLiteral("&Market .:"),
                  {ACCESS_MrMark(), QStringLiteral("Mark:MarketCodeKey"), QStringLiteral("Mark:MarketCode"),
                   QStringLiteral("Mark:MarketNumber"), QStringLiteral("Mark:Description"),
                   QStringLiteral("AgnDel:MarketNumber"), [] { ::MARKETS(); }});
        m_tips.emplace_back(m_marketCode + 1, QStringLiteral("Look up Markets"));
        m_tips.emplace_back(m_marketCode + 2, QStringLiteral("The market description"));
        setPriming([] {
            AGNDEL().AgentNumber = AGENT().AgentNumber;
            std::memcpy(AGNDEL().ToWhom, AGENT().Name, sizeof AGNDEL().ToWhom);
        });
    }

    std::unique_ptr<rt::Window> windowWithTips() const
    {
        auto w = declareWindow();
        for (const auto &[control, tip] : m_tips)
            w->setTip(control, tip);
        return w;
    }

private:
    void prepare(rt::Window &window, rt::UpdateForm &) override
    {
        for (const auto &[control, tip] : m_tips)
            window.setTip(control, tip);
        window.setCaption(withAgentName(window.caption()));
        // The market shows by its description; the code entry holds only what the user types.
        window.addAfterOpenHook([this](rt::Window &w) { w.setValue(m_marketCode, QString()); });
    }

    int m_marketCode = 0;
    std::vector<std::pair<int, QString>> m_tips;   // control, tip
};

} // namespace

std::unique_ptr<rt::Window> editDeliveryAddressWindow()
{
    return EDITDELIVERYADDRESS().windowWithTips();
}

} // namespace zrv04

void EDITDELIVERYADDRESS()
{
    zrv04::EDITDELIVERYADDRESS().run();
}
