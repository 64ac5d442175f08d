// PICKERS: the harvesters with their piece-work rate, edited in the rows of their list; codes in
// upper case.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

// MasterBrowse does the work; this class only describes the list to it, all in the constructor.
class PICKERS final : public MasterBrowse
{
public:
    PICKERS()
        : MasterBrowse(QStringLiteral("Pickers"), QStringLiteral("Harvesters"), RELATE_MrPick())
    {
        openAlso(RELATE_MrDelND());
        // The three parts of the format belong to the three columns added below, in the same
        // order, so a column added or moved has to change in both places.
        setFormat(QStringLiteral("24L(2)|M~Code~@s4@106L(2)|M~Name~@s25@56R(2)|M~Piece Work Rate~@n13.2@"));
        addColumn(QStringLiteral("RPick:PickCode"));
        addColumn(QStringLiteral("RPick:Name"));
        addColumn(QStringLiteral("RPick:PieceWorkPayment"));
        addHidden(QStringLiteral("RPick:PickByCode"));
        addTab(QStringLiteral("Picker Code"), QStringLiteral("RPick:PickCodeKey"));
        addTab(QStringLiteral("Name"), QStringLiteral("RPick:NameKey"));
        setEditInPlace(true);
        // Columns count from 0, so this means RPick:PickCode and has to follow that column if the
        // order changes.
        setCodeColumn(0, true);
    }
};

} // namespace

std::unique_ptr<rt::Window> pickersWindow()
{
    return PICKERS().declareWindow();
}

} // namespace zrv04

void PICKERS()
{
    zrv04::PICKERS().run();
}
