// The guarded procedures of ZRV06 with their ActionLists, known from the moment the library
// loads, so that a supervisor can set a user's rights for a window nobody has opened yet.
#include "runtime/security/guardedprocedures.h"

namespace zrv06 {

void registerGuardedProcedures()
{
    rt::GuardedProcedures::registerProcedure(QStringLiteral("BuildPallets"),
                                             QStringLiteral("Access|Insert|Change|Delete|Insert:2|Change:2|Delete:2"));
    rt::GuardedProcedures::registerProcedure(QStringLiteral("LandActions"), QStringLiteral("Access|Insert:3|Change:3|Delete:3"));
    rt::GuardedProcedures::registerProcedure(QStringLiteral("AgentTargets"), QStringLiteral("Access|Insert:3|Change:3|Delete:3"));
    rt::GuardedProcedures::registerProcedure(QStringLiteral("ReconcileTransport"), QStringLiteral("Access|Insert|Change|Delete|Print"));
    rt::GuardedProcedures::registerProcedure(QStringLiteral("ExportTrim"), QStringLiteral("Access"));
}

} // namespace zrv06
