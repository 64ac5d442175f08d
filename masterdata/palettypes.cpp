// PALETTYPES: the pallet types with their opening balance and its date, edited in the rows of
// their list; codes in upper case (their key compares letter case).
#include "masterdata/masterprocedures.h"

#include "base/dictionary/stockfiles.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

class PALETTYPES final : public MasterBrowse
{
public:
    PALETTYPES()
        : MasterBrowse(QStringLiteral("PaletTypes"), QStringLiteral("Pallet Types"), RELATE_MrPalH())
    {
        setFormat(QStringLiteral("24L(2)|M~Code~@s4@106L(2)|M~Description~@s25@56R(2)|M~Open Bal~@n13@"
                                 "40R(2)|M~Open Date~@d17@"));
        addColumn(QStringLiteral("PalH:PaletCode"));
        addColumn(QStringLiteral("PalH:Description"));
        addColumn(QStringLiteral("PalH:OpeningBalance"));
        addColumn(QStringLiteral("PalH:OpeningDate"));
        addHidden(QStringLiteral("PalH:PalNumber"));
        addTab(QStringLiteral("&Palet Code"), QStringLiteral("PalH:PaletCodeKey"));
        addTab(QStringLiteral("Des&cription"), QStringLiteral("PalH:DescriptionKey"), rt::LocatorKind::Step);
        setEditInPlace(true);
        setCodeColumn(0, true);
    }
};

} // namespace

std::unique_ptr<rt::Window> paletTypesWindow()
{
    return PALETTYPES().declareWindow();
}

} // namespace zrv04

void PALETTYPES()
{
    zrv04::PALETTYPES().run();
}
