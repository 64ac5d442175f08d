// The guarded procedures of ZRV04 with their ActionLists, known from the moment the library
// loads, so that a supervisor can set a user's rights for a window nobody has opened yet.
#include "runtime/security/guardedprocedures.h"

#include "masterdata/masterbrowse.h"

namespace zrv04 {

// Each call pairs a procedure name with its action list, the names joined by "|", and opens no
// window or file. Where the browse class is shown, as for Farms, Lands, Items and Grades, the name
// equals the first argument it passes to MasterBrowse, so rename both together.
void registerGuardedProcedures()
{
    // Built from the browse base class's own constant, so both use one list. Names are appended
    // behind it, so lengthening the constant would move their positions while constants such as
    // ActionsFlag stay fixed.
    const QString standard = QString::fromLatin1(MasterBrowse::StandardActions);
    for (const char *name : {"VatRates", "PackStores", "PaletTypes", "Pickers"})
        rt::GuardedProcedures::registerProcedure(QString::fromLatin1(name), standard);
    rt::GuardedProcedures::registerProcedure(QStringLiteral("Suppliers"), standard);
    rt::GuardedProcedures::registerProcedure(QStringLiteral("Items"), standard);
    // Written out because Select stands second. Counting from 1, Lands is 6 and Unattac 7,
    // matching LandsFlag and UnattachedFlag in FARMS, which passes this same string to
    // setActionList; keep both strings and those constants in step.
    rt::GuardedProcedures::registerProcedure(QStringLiteral("Farms"),
                                             QStringLiteral("Access|Select|Insert|Edit|Delete|Lands|Unattac"));
    // LANDS builds the same list and tests Actions as flag 5, so the standard part has to supply
    // exactly four names.
    rt::GuardedProcedures::registerProcedure(QStringLiteral("Lands"), standard + QStringLiteral("|Actions"));
    rt::GuardedProcedures::registerProcedure(QStringLiteral("UnattachedLands"),
                                             QStringLiteral("Access|Insert|Change|Delete"));
    for (const char *name : {"AgentDeliveryAddress", "MarketAccounts", "MarketDeductions"})
        rt::GuardedProcedures::registerProcedure(QString::fromLatin1(name), standard);
    rt::GuardedProcedures::registerProcedure(QStringLiteral("Agents"), standard + QStringLiteral("|DelAdr"));
    rt::GuardedProcedures::registerProcedure(QStringLiteral("Markets"), standard + QStringLiteral("|Deduct"));
    for (const char *name : {"CropVarieties", "Grades"})
        rt::GuardedProcedures::registerProcedure(QString::fromLatin1(name), standard);
    rt::GuardedProcedures::registerProcedure(QStringLiteral("Crops"), standard + QStringLiteral("|Other"));
    rt::GuardedProcedures::registerProcedure(QStringLiteral("PackCodes"), standard + QStringLiteral("|Insert|Change|Delete"));
    rt::GuardedProcedures::registerProcedure(QStringLiteral("Transporters"), standard + QStringLiteral("|Cost"));
    rt::GuardedProcedures::registerProcedure(QStringLiteral("TransporterCosts"), standard);
    rt::GuardedProcedures::registerProcedure(QStringLiteral("MaintainDNNotes"), standard);
    rt::GuardedProcedures::registerProcedure(QStringLiteral("SelectItems"), QStringLiteral("Access|Insert|Change|Delete"));
    rt::GuardedProcedures::registerProcedure(QStringLiteral("ActionTypes"), standard + QStringLiteral("|Insert|Change|Delete"));
    rt::GuardedProcedures::registerProcedure(QStringLiteral("Select4Lands"), standard);
    // Order matters among appended names too: after four standard names, CloseOff is position 5
    // and History 6.
    rt::GuardedProcedures::registerProcedure(QStringLiteral("Seasons"), standard + QStringLiteral("|CloseOff|History"));
    for (const char *name : {"UnattachedGrades", "UnattachedVarieties"})
        rt::GuardedProcedures::registerProcedure(QString::fromLatin1(name), QStringLiteral("Access|Insert|Change|Delete"));
}

} // namespace zrv04
