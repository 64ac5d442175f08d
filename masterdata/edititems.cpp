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
        addEntry(QStringLiteral("&Description .:"), QStringLiteral("Item:Description"));
        addEntry(QStringLiteral("Stock &On Hand .:"), QStringLiteral("Item:StockOnHand"));
        addEntry(QStringLiteral("Average Cost .:"), QStringLiteral("Item:AvePrice"));
        addEntry(QStringLiteral("Mi&nimum Level .:"), QStringLiteral("Item:MinimumLevel"));
        addEntry(QStringLiteral("Ma&ximum Level .:"), QStringLiteral("Item:MaximumLevel"));
        CodeLookup supplier{ACCESS_MrSupp(),
                            QStringLiteral("Supp:SuppCodeKey"),
                            QStringLiteral("Supp:SuppCode"),
                            QStringLiteral("Supp:SuppNumber"),
                            QStringLiteral("Supp:Name"),
                            QStringLiteral("Item:SuppNumber"),
                            [] { SUPPLIERS(); }};
        supplier.codeEntry = false;
        addLookup(QStringLiteral("&Supplier .:"), supplier);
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
