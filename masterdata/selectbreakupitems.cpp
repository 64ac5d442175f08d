// SELECTBREAKUPITEMS: a selection list of the stock items seen through the alias MrItBUp, for
// choosing the item another one breaks up into. It asks for no rights and changes nothing: its
// only actions are Select and Close.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/stockfiles.h"
#include "masterdata/masterwindows.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/browseprocedure.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

class SELECTBREAKUPITEMS final : public rt::BrowseProcedure
{
public:
    SELECTBREAKUPITEMS()
        : BrowseProcedure(QStringLiteral("SelectBreakUpItems"), QStringLiteral("Select the Break Up Item ..."),
                          RELATE_MrItBUp())
    {
        setControls({.panel = false, .select = true, .editing = false, .sheet = true, .help = false});
        setFormat(QStringLiteral("106L(2)|M~Item~@s25@"));
        addColumn(QStringLiteral("ItBUp:Description"));
        addHidden(QStringLiteral("ItBUp:ItemNumber"));
        addTab(QStringLiteral("Item"), QStringLiteral("ItBUp:DescriptionKey"));
    }

protected:
    void setup(rt::Window &window, rt::Browse &browse) override
    {
        browse.setRequestAllowed([](int) { return false; });
        // Only Select and Close: one order, so its sheet stays out of sight.
        window.setHidden(window.number(QStringLiteral("?CurrentTab")), true);
    }
};

} // namespace

std::unique_ptr<rt::Window> selectBreakUpItemsWindow()
{
    return SELECTBREAKUPITEMS().declareWindow();
}

} // namespace zrv04

void SELECTBREAKUPITEMS()
{
    zrv04::SELECTBREAKUPITEMS().run();
}
