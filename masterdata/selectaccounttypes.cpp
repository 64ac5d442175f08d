// SELECTACCOUNTTYPES: the account types of the file GLO:A01 names, to pick one. Read-only and
// open to every user: nothing here can be added, changed or deleted.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/agentfiles.h"
#include "masterdata/masterwindows.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/browseprocedure.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

class SELECTACCOUNTTYPES final : public rt::BrowseProcedure
{
public:
    SELECTACCOUNTTYPES()
        : BrowseProcedure(QStringLiteral("SelectAccountTypes"), QStringLiteral("Select an Account Type"),
                          RELATE_MrA01())
    {
        setControls({.panel = false, .select = true, .editing = false, .sheet = true, .help = false});
        setFormat(QStringLiteral("72R(36)|M~Type Of Deduction~C(0)@n4@106L(2)|M~Description~@s40@"));
        addColumn(QStringLiteral("A01:TypeOfDeduction"));
        addColumn(QStringLiteral("A01:Description"));
        addTab(QStringLiteral("&Type Code"), QStringLiteral("A01:TypeOfDeductionKey"), rt::LocatorKind::Step);
        addTab(QStringLiteral("&Description"), QStringLiteral("A01:DescriptionKey"));
    }

private:
    void setup(rt::Window &, rt::Browse &browse) override
    {
        // Nothing here is added, changed or deleted, whatever reaches the browse.
        browse.setRequestAllowed([](int) { return false; });
    }
};

} // namespace

std::unique_ptr<rt::Window> selectAccountTypesWindow()
{
    return SELECTACCOUNTTYPES().declareWindow();
}

} // namespace zrv04

void SELECTACCOUNTTYPES()
{
    zrv04::SELECTACCOUNTTYPES().run();
}
