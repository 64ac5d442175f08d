// SELECTITEMS: the stock items that one pack is made of, each with the quantity a pack takes,
// edited in the rows of their list. A typed item number that no stock item has opens the stock
// items to choose from; a row is never written without a stock item. OK and Cancel both close:
// every row was written when its editing ended.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "runtime/core/language.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/editinplace.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

constexpr int ItemColumn = 1, DescriptionColumn = 2;

class SELECTITEMS final : public MasterBrowse
{
public:
    explicit SELECTITEMS(quint32 packNumber)
        : MasterBrowse(QStringLiteral("SelectItems"), QStringLiteral("Select Items"), RELATE_MrPackItem())
    {
        setActionList(QStringLiteral("Access|Insert|Change|Delete"));
        addJoin(ACCESS_MrItem(), QStringLiteral("Item:ItemNumberKey"), {"PItem:ItemNumber"});
        setFormat(QStringLiteral("52R(2)|M~Pack #~L(2)@n13@52R(2)|M~Item #~L(2)@n-13@100L(2)|M~Item~@s25@"
                                 "28R(2)|M~Qty~L(2)@n6@"));
        addColumn(QStringLiteral("PItem:PackNumber"));
        addColumn(QStringLiteral("PItem:ItemNumber"));
        addColumn(QStringLiteral("Item:Description"));
        addColumn(QStringLiteral("PItem:Quantity"));
        addHidden(QStringLiteral("Item:ItemNumber"));
        m_ok = addGuardedButton(QStringLiteral("&OK"), 0);
        // Only the pack's items; a new row is the pack's.
        const int tab = addTab(QString(), QStringLiteral("PItem:PackNumberKey"), rt::LocatorKind::Step);
        addRangeValue(tab, QStringLiteral("PItem:PackNumber"), QVariant(qint64(packNumber)));
        setCloseText(QStringLiteral("&Cancel"));
        setEditInPlace(true);
    }

private:
    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        // One order: no sheet to show.
        window.setHidden(window.number(QStringLiteral("?CurrentTab")), true);
        const int close = window.number(QStringLiteral("?Close"));
        window.on(rt::Event::Accepted, m_ok, [&window, close] { window.post(rt::Event::Accepted, close); });
        browse.setConfirmDelete([] { return true; });
        rt::EditInPlace *eip = browse.editInPlace();
        if (!eip)
            return;
        eip->setEditable(0, false);
        eip->setCellDone([eip](int column) { return column != ItemColumn || takeItem(*eip); });
        // A row whose item number names no stock item is not written.
        eip->setSaveCheck([eip, &window] {
            ITEM().ItemNumber = PITEM().ItemNumber;
            if (PITEM().ItemNumber != 0 && ACCESS_MrItem().tryFetch(ITEM_ITEMNUMBERKEY))
                return true;
            rt::message(rt::inLanguage("Choose a stock item for this row.", "Kies 'n voorraaditem vir hierdie ry."),
                        window.caption(), rt::MessageIcon::Exclamation);
            return false;
        });
    }

    // The item number typed in the row: found, or chosen from the stock items; the row shows
    // the item's number and description. False (the entry stays) when no item was chosen.
    static bool takeItem(rt::EditInPlace &eip)
    {
        ITEM().ItemNumber = eip.text(ItemColumn).trimmed().toInt();
        bool found = ITEM().ItemNumber != 0 && ACCESS_MrItem().tryFetch(ITEM_ITEMNUMBERKEY);
        if (!found) {
            const int request = GLOBALREQUEST();
            GLOBALREQUEST() = RequestSelect;
            ::ITEMS();
            GLOBALREQUEST() = request;
            found = GLOBALRESPONSE() == ResponseCompleted && ITEM().ItemNumber != 0;
            if (!found)
                ACCESS_MrItem().file().clearBuffer();
        }
        eip.setText(ItemColumn, QString::number(ITEM().ItemNumber));
        eip.setText(DescriptionColumn, QString::fromLatin1(ITEM().Description, int(sizeof ITEM().Description)).trimmed());
        return found;
    }

    int m_ok = 0;
};

} // namespace

std::unique_ptr<rt::Window> selectItemsWindow()
{
    return SELECTITEMS(0).declareWindow();
}

} // namespace zrv04

void SELECTITEMS(quint32 packNumber)
{
    // The window answers ResponseCancelled whatever happens, and the caller finds its request as
    // it left it.
    const int request = GLOBALREQUEST();
    zrv04::SELECTITEMS(packNumber).run();
    GLOBALREQUEST() = request;
    GLOBALRESPONSE() = ResponseCancelled;
}
