// SELECT4LANDS: the lands with each land's own farm, edited in the rows of the list, and the
// land lookup of the season close-off. The Farm tab lists the lands of the farm in MrFarm's
// buffer, which "Select a Farm" chooses. A farm code typed in a row gives the land that farm;
// one that no farm has opens the farms to choose from. Leaving an edited row by moving the focus
// elsewhere asks whether to save it.
#include "masterdata/masterprocedures.h"

#include <cstring>

#include <QByteArray>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "runtime/records/fieldvalue.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/editinplace.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

constexpr int FarmCodeColumn = 4, FarmDescriptionColumn = 5;

class SELECT4LANDS final : public MasterBrowse
{
public:
    SELECT4LANDS()
        : MasterBrowse(QStringLiteral("Select4Lands"), QStringLiteral("Select a Land ..."), RELATE_MrLand())
    {
        openAlso(RELATE_MrFarm());
        addJoin(ACCESS_MrFarm(), QStringLiteral("Farm:FarmNumberKey"), {"Land:FarmNumber"});
        setFormat(QStringLiteral("26L(2)|M~Code~@s4@106L(2)|M~Description~@s25@52R(2)|M~Units~C(0)@n13.3b@"
                                 "106L(2)|M~Unit Description~@s25@26L(2)|M~Farm~@s4@106L(2)|M~Farm~@s25@"));
        addColumn(QStringLiteral("Land:LandCode"));
        addColumn(QStringLiteral("Land:Description"));
        addColumn(QStringLiteral("Land:Units"));
        addColumn(QStringLiteral("Land:UnitDescription"));
        addColumn(QStringLiteral("Farm:FarmCode"));
        addColumn(QStringLiteral("Farm:Description"));
        addHidden(QStringLiteral("Land:LandNumber"));
        addHidden(QStringLiteral("Land:FarmNumber"));
        m_selectFarm = addGuardedButton(QStringLiteral("Select a Farm"), 0);
        addTab(QStringLiteral("Land &Code"), QStringLiteral("Land:LandCodeKey"));
        addTab(QStringLiteral("Desc&ription"), QStringLiteral("Land:DescriptionKey"));
        const int farm = addTab(QStringLiteral("&Farm"), QStringLiteral("Land:FarmNumberKey"), rt::LocatorKind::Step);
        addRange(farm, QStringLiteral("Land:FarmNumber"), ACCESS_MrFarm().file(), QStringLiteral("Farm:FarmNumber"));
        setEditInPlace(true);
        setCodeColumn(0, true);
    }

    std::unique_ptr<rt::Window> windowWithTips() const
    {
        auto w = declareWindow();
        w->setTip(m_selectFarm, QStringLiteral("Select a Farm to filter on"));
        return w;
    }

private:
    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        window.setTip(m_selectFarm, QStringLiteral("Select a Farm to filter on"));
        window.on(rt::Event::Accepted, m_selectFarm, [&window, &browse] {
            const int request = GLOBALREQUEST();
            GLOBALREQUEST() = RequestSelect;
            ::FARMS();
            GLOBALREQUEST() = request;
            browse.refresh(true);
            window.select(browse.list());
        });
        rt::EditInPlace *eip = browse.editInPlace();
        if (!eip)
            return;
        // Focus leaving an edited row asks whether to save it.
        eip->setActions(rt::eipaction::Always, rt::eipaction::Always, rt::eipaction::Default,
                        rt::eipaction::Always | rt::eipaction::Remain | rt::eipaction::RetainColumn);
        eip->setEditable(FarmCodeColumn, true);
        eip->setUpperCase(FarmCodeColumn);
        eip->setCellDone([eip](int column) {
            if (column == FarmCodeColumn)
                takeFarm(*eip);
            return true;
        });
    }

    // The farm code typed in the row: an existing farm, or one chosen from the farms, gives the
    // land its farm; a cancelled choice leaves the land's farm as it was. The farm in MrFarm's
    // buffer (the Farm tab's) stays.
    static void takeFarm(rt::EditInPlace &eip)
    {
        const QString code = eip.text(FarmCodeColumn).trimmed().toUpper();
        if (code.isEmpty())
            return;
        rt::RecordFile &farms = ACCESS_MrFarm().file();
        const QByteArray tabFarm(reinterpret_cast<const char *>(farms.buffer()), farms.decl().recordSize);
        (void)rt::setFieldValue(farms.decl().fields[size_t(farms.decl().fieldIndex(QStringLiteral("Farm:FarmCode")))],
                                farms.buffer(), code);
        bool found = ACCESS_MrFarm().tryFetch(FARM_FARMCODEKEY);
        if (!found) {
            const int request = GLOBALREQUEST();
            GLOBALREQUEST() = RequestSelect;
            ::FARMS();
            GLOBALREQUEST() = request;
            found = GLOBALRESPONSE() == ResponseCompleted;
        }
        if (found) {
            LAND().FarmNumber = FARM().FarmNumber;
            eip.setText(FarmCodeColumn, QString::fromLatin1(FARM().FarmCode, int(sizeof FARM().FarmCode)).trimmed());
            eip.setText(FarmDescriptionColumn,
                        QString::fromLatin1(FARM().Description, int(sizeof FARM().Description)).trimmed());
        }
        std::memcpy(farms.buffer(), tabFarm.constData(), size_t(tabFarm.size()));
    }

    int m_selectFarm = 0;
};

} // namespace

std::unique_ptr<rt::Window> select4LandsWindow()
{
    return SELECT4LANDS().windowWithTips();
}

} // namespace zrv04

void SELECT4LANDS()
{
    zrv04::SELECT4LANDS().run();
}
