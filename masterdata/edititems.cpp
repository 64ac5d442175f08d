// EDITITEMS: the form of one stock item. The supplier is chosen only through the lookup button
// (there is no code entry); the supplier's name shows read-only beside it, blank when the item has
// none or its supplier is gone.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/stockfiles.h"
#include "masterdata/masterform.h"
#include "masterdata/masterwindows.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

class EDITITEMS final : public MasterForm
{
public:
    EDITITEMS()
        : MasterForm(QStringLiteral("EditItems"), QStringLiteral("Edit Stock Levels"), RELATE_MrItem())
    {
        addPanel();
        addHelpButton();
        setTip(addEntry(QStringLiteral("&Description .:"), QStringLiteral("Item:Description"), QStringLiteral("@s25")),
               QStringLiteral("The item description"));
        setTip(addEntry(QStringLiteral("Stoc&k On Hand .:"), QStringLiteral("Item:StockOnHand"), QStringLiteral("@n-13")),
               QStringLiteral("The stock on hand"));
        setTip(addEntry(QStringLiteral("Average Cost .:"), QStringLiteral("Item:AvePrice"), QStringLiteral("@n-12.3")),
               QStringLiteral("The average cost price"));
        setTip(addEntry(QStringLiteral("Mi&nimum Level .:"), QStringLiteral("Item:MinimumLevel"), QStringLiteral("@n7")),
               QStringLiteral("The minimum level to reorder"));
        setTip(addEntry(QStringLiteral("Ma&ximum Level .:"), QStringLiteral("Item:MaximumLevel"), QStringLiteral("@n7")),
               QStringLiteral("The maximum level to order to"));
        CodeLookup supplier{ACCESS_MrSupp(),
                            QStringLiteral("Supp:SuppCodeKey"),
                            QStringLiteral("Supp:SuppCode"),
                            QStringLiteral("Supp:SuppNumber"),
                            QStringLiteral("Supp:Name"),
                            QStringLiteral("Item:SuppNumber"),
                            [] { SUPPLIERS(); }};
        supplier.codeEntry = false;
        // Without a code entry the lookup is its button, the name and the hidden number.
        const int number = addLookup(QStringLiteral("&Supplier .:"), supplier);
        setTip(number - 2, QStringLiteral("Look Up Suppliers"));
        setTip(number - 1, QStringLiteral("The suppliers name"));
        setTip(number, QStringLiteral("The supplier"));
    }
};

} // namespace

std::unique_ptr<rt::Window> editItemsWindow()
{
    return EDITITEMS().declareWindow();
}

} // namespace zrv04

void EDITITEMS()
{
    zrv04::EDITITEMS().run();
}
