// The fifteen guarded procedures of the deliveries library with their ActionLists. Entry 1
// ("Access") opens the window; the later entries guard its buttons in the order each window
// declares them.
#include "deliveries/frame/frame.h"

#include <iterator>

#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/security/guardedprocedures.h"

namespace zrv05 {
namespace {

struct Guarded
{
    const char *rightsName;
    const char *actions;
};

constexpr Guarded guarded[] = {
    {"AveragePrices", "Access|Insert:3|Change:3|Delete:3"},
    {"ExportDestroyed", "Access|Insert|Change|Delete"},
    {"DeliveryNotes", "Access|SalesAdv|Print|Payment|Additions|Export|Insert:3|Change:3|Delete:3|PrnSales"},
    {"ExportRejected", "Access|Insert|Change|Delete"},
    {"DeliveryNotePayments", "Access|Delete"},
    {"SalesAdvice", "Access|Insert:3|Change:3|Delete:3"},
    {"SelectMemoLands", "Access|Insert:3|Change:3|Delete:3"},
    {"SelectMemoStores", "Access|Insert:3|Change:3|Delete:3"},
    {"InternalDeliveries", "Access|Insert:3|Change:3|Delete:3"},
    {"Memowords", "Access|Insert:3|Change:3|Delete:3"},
    {"Payments", "Access|Insert:3|Change:3|Delete:3"},
    {"SelectSalesAccounts", "Access|Insert:3|Change:3|Delete:3"},
    {"ItemPurchases", "Access|Insert:3|Change:3|Delete:3"},
    {"ProdSalesAdvices", "Access|Insert|Change|Delete"},
    {"DeliveryNoteNotes", "Access|Insert:2|Change:2|Delete:2"},
};
static_assert(std::size(guarded) == 15);

// The cut the report makes of the driver's reason.
constexpr int ReasonWidth = 32;

} // namespace

void registerGuardedProcedures()
{
    for (const Guarded &g : guarded)
        rt::GuardedProcedures::registerProcedure(QString::fromLatin1(g.rightsName), QString::fromLatin1(g.actions));
}

void reportTransactionError(const QString &reason)
{
    // A write refused before it began (the session's user was removed), or because another
    // station changed or deleted the record meanwhile, says why whole.
    const int code = rt::ThreadContext::current().errorCode();
    const bool refused = code == rt::fileerror::AccessDenied || code == rt::fileerror::ReferenceGone
                         || code == rt::fileerror::ChangedByOther;
    zrv01::reportTransactionError(refused ? reason : reason.left(ReasonWidth));
}

} // namespace zrv05
