// The code ranges of report windows; see rangemasters.h.
#include "lookups/rangemasters.h"

#include "base/dictionary/agentfiles.h"
#include "lookups/lookupprocedures.h"
#include "runtime/core/fixedstring.h"

namespace zrv1a {

// Describes the agent file to a report window's from and to prompts: its key, how to read and set
// the code in the shared record buffer, and the list that looks agents up.
zrv01::RangeMaster agentRange()
{
    return {.file = &ACCESS_MrAgent(),
            .codeKey = AGENT_AGENTCODEKEY,
            .code = [] { return rt::fromStringField(AGENT().AgentCode, int(sizeof AGENT().AgentCode)); },
            .name = [] { return rt::fromStringField(AGENT().Name, int(sizeof AGENT().Name)); },
            .setCode = [](const QString &code) {
                // Writes the code into the agent buffer without fetching, so the name there still
                // belongs to the record loaded before.
                rt::toStringField(code, AGENT().AgentCode, int(sizeof AGENT().AgentCode));
            },
            .lookup = [] { SELECTAGENTS(); },
            .fromPrompt = QStringLiteral("&From Agent .:"),
            .fromTip = QStringLiteral("Look up the Agents table"),
            .toPrompt = QStringLiteral("&To Agent .:"),
            .toTip = QStringLiteral("Look up the Agents table")};
}

} // namespace zrv1a
