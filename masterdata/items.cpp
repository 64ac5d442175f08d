// ITEMS: the stock items with their stock on hand, levels and average price, changed through
// EDITITEMS. The Supplier tab lists the items of the supplier in the thread's MrSupp buffer
// (none yet: the items without a supplier); "Select a Supplier" puts another one there.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "runtime/records/filemanager.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

class ITEMS final : public MasterBrowse
{
public:
    ITEMS()
        : MasterBrowse(QStringLiteral("Items"), QStringLiteral("Stock Items"), RELATE_MrItem())
    {
        setFormat(QStringLiteral("106L(2)|M~Item~@s25@46R(2)|M~On Hand~@n-13@40R(2)|M~Min Level~C(0)@n7@"
                                 "40R(2)|M~Max Level~C(0)@n7@48R(2)|M~Ave Price~R(0)@n-12.3@"));
        addColumn(QStringLiteral("Item:Description"));
        addColumn(QStringLiteral("Item:StockOnHand"));
        addColumn(QStringLiteral("Item:MinimumLevel"));
        addColumn(QStringLiteral("Item:MaximumLevel"));
        addColumn(QStringLiteral("Item:AvePrice"));
        addHidden(QStringLiteral("Item:ItemNumber"));
        addHidden(QStringLiteral("Item:SuppNumber"));
        addTab(QStringLiteral("Desc&ription"), QStringLiteral("Item:DescriptionKey"));
        m_supplierTab = addTab(QStringLiteral("S&upplier"), QStringLiteral("Item:SuppNumberKey"), rt::LocatorKind::None);
        addRange(m_supplierTab, QStringLiteral("Item:SuppNumber"), ACCESS_MrSupp().file(),
                 QStringLiteral("Supp:SuppNumber"));
        m_selectSupplier = addTabButton(m_supplierTab, QStringLiteral("Select a Supplier"));
        setUpdateProcedure([] { EDITITEMS(); });
        // Not smaller than this, whatever the layout would allow.
        setDesignSize(QSize(247, 180));
    }

protected:
    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        window.on(rt::Event::Accepted, m_selectSupplier, [&browse] {
            (void)browse.fetchHighlighted();
            GLOBALREQUEST() = RequestSelect;
            SUPPLIERS();
            GLOBALREQUEST() = 0;
            browse.refresh(false);
        });
    }

private:
    int m_supplierTab = 0;
    int m_selectSupplier = 0;
};

} // namespace

std::unique_ptr<rt::Window> itemsWindow()
{
    return ITEMS().declareWindow();
}

} // namespace zrv04

void ITEMS()
{
    zrv04::ITEMS().run();
}
