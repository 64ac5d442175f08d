// EDITAGENTS: the form of one agent. A new agent's code starts as its number, so that an office
// that numbers its agents need not type a code at all.
#include "masterdata/masterprocedures.h"

#include <cstring>
#include <utility>
#include <vector>

#include "base/dictionary/agentfiles.h"
#include "masterdata/masterform.h"
#include "masterdata/masterwindows.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

// The agent's number as a decimal text, cut to the code's four characters (12345 gives "1234").
void primeAgentCode()
{
    MrAgentRecord &agent = AGENT();
    const QByteArray digits = QByteArray::number(agent.AgentNumber).left(int(sizeof agent.AgentCode));
    std::memset(agent.AgentCode, ' ', sizeof agent.AgentCode);
    std::memcpy(agent.AgentCode, digits.constData(), size_t(digits.size()));
}

class EDITAGENTS final : public MasterForm
{
public:
    EDITAGENTS()
        : MasterForm(QStringLiteral("EditAgents"), QStringLiteral("Edit Marketing Agents"), RELATE_MrAgent())
    {
        for (const Row &r : Rows)
            m_tips.emplace_back(addEntry(QString::fromUtf8(r.prompt), QString::fromUtf8(r.field),
                                         QString::fromUtf8(r.picture)),
                                QString::fromUtf8(r.tip));
        setCodeField(QStringLiteral("Agent:AgentCode"));
        setPriming(primeAgentCode);
        addHelpButton();
    }

    std::unique_ptr<rt::Window> windowWithTips() const
    {
        auto w = declareWindow();
        for (const auto &[control, tip] : m_tips)
            w->setTip(control, tip);
        return w;
    }

private:
    struct Row { const char *prompt; const char *field; const char *picture; const char *tip; };
    static constexpr Row Rows[] = {
        {"&Agent Code .:", "Agent:AgentCode", "@s4", "The agents code"},
        {"&Name .:", "Agent:Name", "@s25", "The agents name"},
        {"A&ddress .:", "Agent:Add1", "@s25", "The agents address"},
        {"&Town / City .:", "Agent:Add2", "@s25", "The agents address"},
        {"&Post Code .:", "Agent:PostCode", "@s4", "The post code"},
        {"T&elephone .:", "Agent:Tel", "@s15", "The telephone number"},
        {"&Fax .:", "Agent:Fax", "@s15", "The fax number"},
        {"Cell .:", "Agent:Cell", "@s20", "Cell phone number"},
        {"&Contact Person:", "Agent:ContactPerson", "@s25", "The contact person at the agent"},
        {"Crate&s Received .:", "Agent:CratesReceived", "@n-13", "The number of crates received"},
        {"Crates Ret&urned .:", "Agent:CratesReturned", "@n-13", "The number of crates returned"},
    };

    void prepare(rt::Window &window, rt::UpdateForm &) override
    {
        for (const auto &[control, tip] : m_tips)
            window.setTip(control, tip);
    }

    std::vector<std::pair<int, QString>> m_tips;   // entry, tip
};

} // namespace

std::unique_ptr<rt::Window> editAgentsWindow()
{
    return EDITAGENTS().windowWithTips();
}

} // namespace zrv04

void EDITAGENTS()
{
    zrv04::EDITAGENTS().run();
}
