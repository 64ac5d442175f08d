// The guarded windows of the market-data imports with their ActionLists, known from the moment
// ZRV06 loads, so that a supervisor can set a user's rights for them before anybody opens them.
#include "runtime/security/guardedprocedures.h"

namespace zrv06 {

void registerGuardedImports()
{
    for (const char *name : {"TechnoFreshImports", "AgritelImports", "PallTrackImport"})
        rt::GuardedProcedures::registerProcedure(QString::fromLatin1(name), QStringLiteral("Access"));
    for (const char *name : {"ImportVuvuVad", "ImportAgriTel", "ImportPayData", "ImportAgritelPayData"})
        rt::GuardedProcedures::registerProcedure(QString::fromLatin1(name), QStringLiteral("Access|Insert:3|Change:3|Delete:3"));
}

} // namespace zrv06
