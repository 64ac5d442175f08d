// VATRATES: the VAT rates, edited in the rows of their list. The code is kept as typed; the key
// ignores letter case, so "s" and "S" are one code.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

class VATRATES final : public MasterBrowse
{
public:
    VATRATES()
        : MasterBrowse(QStringLiteral("VatRates"), QStringLiteral("VAT Rates"), RELATE_MrVat())
    {
        openAlso(RELATE_MrPack());
        setFormat(QStringLiteral("24L(6)|M~Code~L(2)@s2@106L(2)|M~Description~@s25@20R(2)|M~Rate~@n4.1@"));
        addColumn(QStringLiteral("Vat:VatCode"));
        addColumn(QStringLiteral("Vat:Description"));
        addColumn(QStringLiteral("Vat:VatRate"));
        addTab(QStringLiteral("Code"), QStringLiteral("Vat:VatCodeKey"));
        setEditInPlace(true);
        setCodeColumn(0, false);
    }
};

} // namespace

std::unique_ptr<rt::Window> vatRatesWindow()
{
    return VATRATES().declareWindow();
}

} // namespace zrv04

void VATRATES()
{
    zrv04::VATRATES().run();
}
