// TRANSPORTERCOSTS: the tariffs of the transporter in MrTrans's buffer (put there by
// TRANSPORTERS), each with its market, crop and pack as codes and descriptions. The caption
// names the transporter: "Transport Costs for (T1) Trucks", in the words of the button that opens it.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "masterdata/transportercaption.h"
#include "runtime/records/filemanager.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/window.h"

namespace zrv04 {

QString transporterInCaption()
{
    auto text = [](const char *field, int size) {
        QString t = QString::fromLatin1(field, size);
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        return t;
    };
    return QStringLiteral("(%1) %2").arg(text(TRANS().TransportCode, int(sizeof TRANS().TransportCode)),
                                         text(TRANS().Name, int(sizeof TRANS().Name)));
}

namespace {

class TRANSPORTERCOSTS final : public MasterBrowse
{
public:
    TRANSPORTERCOSTS()
        : MasterBrowse(QStringLiteral("TransporterCosts"), QStringLiteral("Transport Costs for"), RELATE_MrTranCo())
    {
        openAlso(RELATE_MrTrans());
        addJoin(ACCESS_MrMark(), QStringLiteral("Mark:MarketNumberKey"), {"TrCo:MarketNumber"});
        addJoin(ACCESS_MrCrop(), QStringLiteral("Crop:CropNumberKey"), {"TrCo:CropNumber"});
        addJoin(ACCESS_MrPack(), QStringLiteral("Pack:PackNumberKey"), {"TrCo:PackNumber"});
        setFormat(QStringLiteral("24L(2)|M~Market~@s4@80L(2)|M~Description~@s25@24L(2)|M~Crop~@s4@"
                                 "80L(2)|M~Description~@s25@28L(2)|M~Packaging~@s4@80L(2)|M~Description~@s25@"
                                 "52R(2)|M~Cost~@n13.2@48R(2)|M~From Date~@d6@48R(2)|M~To Date~@d6@"));
        addColumn(QStringLiteral("Mark:MarketCode"));
        addColumn(QStringLiteral("Mark:Description"));
        addColumn(QStringLiteral("Crop:CropCode"));
        addColumn(QStringLiteral("Crop:Description"));
        addColumn(QStringLiteral("Pack:PackCode"));
        addColumn(QStringLiteral("Pack:Description"));
        addColumn(QStringLiteral("TrCo:Cost"));
        addColumn(QStringLiteral("TrCo:FromDate"));
        addColumn(QStringLiteral("TrCo:ToDate"));
        addHidden(QStringLiteral("TrCo:TransportNumber"));
        addHidden(QStringLiteral("Mark:MarketNumber"));
        addHidden(QStringLiteral("Crop:CropNumber"));
        addHidden(QStringLiteral("Pack:PackNumber"));
        addTab(QString(), QStringLiteral("TrCo:TransportNumberKey"));
        // Only the transporter's tariffs; a new one is his.
        setParentKey(QStringLiteral("TrCo:TransportNumber"), ACCESS_MrTrans().file(),
                     QStringLiteral("Trans:TransportNumber"));
        setUpdateProcedure([] { ::EDITTRANSPORTERCOSTS(); });
    }

private:
    void prepare(rt::Window &window, rt::Browse &) override
    {
        // After the translation: the translated caption, then the transporter.
        window.addAfterOpenHook([](rt::Window &w) { w.setCaption(w.caption() + QLatin1Char(' ') + transporterInCaption()); });
        // One order: no sheet to show.
        window.setHidden(window.number(QStringLiteral("?CurrentTab")), true);
    }
};

} // namespace

std::unique_ptr<rt::Window> transporterCostsWindow()
{
    return TRANSPORTERCOSTS().declareWindow();
}

} // namespace zrv04

void TRANSPORTERCOSTS()
{
    zrv04::TRANSPORTERCOSTS().run();
}
