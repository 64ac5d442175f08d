// PACKSTORES: the pack stores and silos, edited in the rows of their list; codes in upper case.
// The totals the deliveries keep are neither shown nor edited here.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

class PACKSTORES final : public MasterBrowse
{
public:
    PACKSTORES()
        : MasterBrowse(QStringLiteral("PackStores"), QStringLiteral("Pack Stores"), RELATE_MrPStore())
    {
        openAlso(RELATE_MrDelND());
        setFormat(QStringLiteral("24L(2)|M~Code~@s4@91L(2)|M~Description~@s25@91L(2)|M~Received Description~L(0)@s25@"
                                 "91L(2)|M~Sold Description~@s25@40L(2)|M~Pall Track Code~@s10@"));
        addColumn(QStringLiteral("PStore:StoreCode"));
        addColumn(QStringLiteral("PStore:Description"));
        addColumn(QStringLiteral("PStore:ReceivedDescription"));
        addColumn(QStringLiteral("PStore:SoldDescription"));
        addColumn(QStringLiteral("PStore:PallTrackCode"));
        addHidden(QStringLiteral("PStore:StoreNumber"));
        addTab(QStringLiteral("Store Code"), QStringLiteral("PStore:StoreCodeKey"));
        addTab(QStringLiteral("Description"), QStringLiteral("PStore:DescriptionKey"));
        setEditInPlace(true);
        setCodeColumn(0, true);
    }
};

} // namespace

std::unique_ptr<rt::Window> packStoresWindow()
{
    return PACKSTORES().declareWindow();
}

} // namespace zrv04

void PACKSTORES()
{
    zrv04::PACKSTORES().run();
}
