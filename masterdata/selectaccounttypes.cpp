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
        setFormat(QStringLiteral("72R(36)|M~Type Of Deduction~C(0)@n4@106L(2)|M~Description~@s40@"));
        addColumn(QStringLiteral("A01:TypeOfDeduction"));
        addColumn(QStringLiteral("A01:Description"));
        addTab(QStringLiteral("&Type Code"), QStringLiteral("A01:TypeOfDeductionKey"), rt::LocatorKind::Step);
        addTab(QStringLiteral("&Description"), QStringLiteral("A01:DescriptionKey"));
    }

    // The runtime's browse declares Insert, Change, Delete and Help; this list has none of them.
    std::unique_ptr<rt::Window> shownWindow() const
    {
        auto w = declareWindow();
        hideEditing(*w);
        return w;
    }

private:
    static void hideEditing(rt::Window &window)
    {
        for (int control : {3, 4, 5, window.number(QStringLiteral("?Help"))}) {
            window.setEnabled(control, false);
            window.setHidden(control, true);
        }
    }

    void setup(rt::Window &window, rt::Browse &browse) override
    {
        hideEditing(window);
        browse.setRequestAllowed([](int) { return false; });
        // The browse enables Change and Delete when the list has rows; here they stay off.
        browse.addAfterRefreshHook([&window] { hideEditing(window); });
    }
};

} // namespace

std::unique_ptr<rt::Window> selectAccountTypesWindow()
{
    return SELECTACCOUNTTYPES().shownWindow();
}

} // namespace zrv04

void SELECTACCOUNTTYPES()
{
    zrv04::SELECTACCOUNTTYPES().run();
}
