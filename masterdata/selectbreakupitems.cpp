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
        setFormat(QStringLiteral("106L(2)|M~Item~@s25@"));
        addColumn(QStringLiteral("ItBUp:Description"));
        addHidden(QStringLiteral("ItBUp:ItemNumber"));
        addTab(QStringLiteral("Item"), QStringLiteral("ItBUp:DescriptionKey"));
    }

protected:
    void setup(rt::Window &window, rt::Browse &browse) override
    {
        browse.setRequestAllowed([](int) { return false; });
        // Only Select and Close: the buttons and keys that would change the list do nothing.
        const int help = window.number(QStringLiteral("?Help"));
        for (int c : {3, 4, 5, window.number(QStringLiteral("?CurrentTab")), help})
            window.setHidden(c, true);
        window.addEventFilter([help](rt::Window &, const rt::WindowEvent &e) {
            return !(e.event == rt::Event::Accepted && (e.control == 3 || e.control == 4 || e.control == 5
                                                        || e.control == help));
        });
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
