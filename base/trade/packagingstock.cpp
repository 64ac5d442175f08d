// Packaging stock and moisture conversion of delivery lines.
#include "base/trade/packagingstock.h"

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/stockfiles.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv01::trade {

// Turns packs into whole units of packaging, moves those units on the stock items, and converts
// quantities for moisture. movePackagingStock collects a pack's items through packItems and passes
// each to moveItemStock. A failure midway leaves the earlier items written, so undoing them is up
// to the caller's transaction. A product that does not convert to a whole number counts as 0
// units.
qint64 packagingUnits(double quantity, int itemsPerPack)
{
    bool ok = false;
    const qint64 units = rt::Decimal::fromDouble(quantity * itemsPerPack, 0).scaledTo(0, &ok);
    return ok ? units : 0;
}

bool movePackagingStock(quint32 pack, double quantity, int sign)
{
    if (pack == 0)
        return true;
    // Checked here because packItems answers a file that will not open with an empty list, which
    // would pass for a pack without items.
    if (!ACCESS_MrPackItem().useFile() || !ACCESS_MrItem().useFile())
        return false;
    for (const PackItem &row : packItems(pack))
        if (!moveItemStock(row.item, sign * packagingUnits(quantity, row.quantity)))
            return false;
    return true;
}

std::vector<PackItem> packItems(quint32 pack)
{
    std::vector<PackItem> found;
    if (!ACCESS_MrPackItem().useFile())
        return found;
    rt::RecordFile &rows = ACCESS_MrPackItem().file();
    MrPackItemRecord &row = PITEM();
    rows.clearBuffer();
    row.PackNumber = pack;
    rows.setFromBuffer(PITEM_PACKNUMBERKEY);
    while (rows.next() && row.PackNumber == pack)
        found.push_back({row.ItemNumber, row.Quantity});
    return found;
}

bool moveItemStock(qint32 item, qint64 units)
{
    if (!ACCESS_MrItem().useFile())
        return false;
    ACCESS_MrItem().file().clearBuffer();
    ITEM().ItemNumber = item;
    if (!ACCESS_MrItem().fetch(ITEM_ITEMNUMBERKEY))
        return true;
    ITEM().StockOnHand = qint32(ITEM().StockOnHand + units);
    return ACCESS_MrItem().tryUpdate();
}

double moistureConverted(double quantity, double measured, const rt::Decimal &standard, bool *converted)
{
    const double s = standard.toDouble();
    const double dry = (rt::Decimal::fromInt(100) - standard).toDouble();
    // With 100 measured at 20 and a standard of 14, the result is 80 x 100 / 86, about 93.02.
    const bool applies = measured != 0 && s != 0 && measured > s && dry != 0;
    if (converted)
        *converted = applies;
    return applies ? (100 - measured) * quantity / dry : quantity;
}

} // namespace zrv01::trade
