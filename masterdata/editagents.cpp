// EDITAGENTS: the form of one agent. A new agent's code starts as its number, so that an office
// that numbers its agents need not type a code at all.
#include "masterdata/masterprocedures.h"

#include <cstring>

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
        struct Row { const char *prompt; const char *field; const char *picture; };
        static const Row rows[] = {
            {"&Agent Code .:", "Agent:AgentCode", "@s4"},
            {"&Name .:", "Agent:Name", "@s25"},
            {"A&ddress .:", "Agent:Add1", "@s25"},
            {"&Town / City .:", "Agent:Add2", "@s25"},
            {"&Post Code .:", "Agent:PostCode", "@s4"},
            {"T&elephone .:", "Agent:Tel", "@s15"},
            {"&Fax .:", "Agent:Fax", "@s15"},
            {"Cell .:", "Agent:Cell", "@s20"},
            {"&Contact Person:", "Agent:ContactPerson", "@s25"},
            {"Crate&s Received .:", "Agent:CratesReceived", "@n-13"},
            {"Crates Ret&urned .:", "Agent:CratesReturned", "@n-13"},
        };
        for (const Row &r : rows)
            addEntry(QString::fromUtf8(r.prompt), QString::fromUtf8(r.field), QString::fromUtf8(r.picture));
        setPriming(primeAgentCode);
    }
};

} // namespace

std::unique_ptr<rt::Window> editAgentsWindow()
{
    return EDITAGENTS().declareWindow();
}

} // namespace zrv04

void EDITAGENTS()
{
    zrv04::EDITAGENTS().run();
}
