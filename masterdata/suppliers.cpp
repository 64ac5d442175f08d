// SUPPLIERS: the suppliers of stock, edited in the rows of their list; codes in upper case. It is
// also the supplier lookup of the stock items and the purchases.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/stockfiles.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

class SUPPLIERS final : public MasterBrowse
{
public:
    SUPPLIERS()
        : MasterBrowse(QStringLiteral("Suppliers"), QStringLiteral("Suppliers"), RELATE_MrSupp())
    {
        openAlso(RELATE_MrItem());
        setFormat(QStringLiteral("24L(2)|M~Code~@s4@106L(2)|M~Name~@s25@64L(2)|M~Tele Number~@s15@"
                                 "80L(2)|M~Contact Person~@s25@"));
        addColumn(QStringLiteral("Supp:SuppCode"));
        addColumn(QStringLiteral("Supp:Name"));
        addColumn(QStringLiteral("Supp:TeleNumber"));
        addColumn(QStringLiteral("Supp:ContactPerson"));
        addHidden(QStringLiteral("Supp:SuppNumber"));
        addTab(QStringLiteral("Supplier &Code"), QStringLiteral("Supp:SuppCodeKey"));
        addTab(QStringLiteral("&Name"), QStringLiteral("Supp:NameKey"));
        setEditInPlace(true);
        setCodeColumn(0, true);
    }
};

} // namespace

std::unique_ptr<rt::Window> suppliersWindow()
{
    return SUPPLIERS().declareWindow();
}

} // namespace zrv04

void SUPPLIERS()
{
    zrv04::SUPPLIERS().run();
}
