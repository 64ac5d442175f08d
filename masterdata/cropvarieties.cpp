// CROPVARIETIES: the varieties of the crop in the MrCrop buffer, edited in the rows of their list.
// Variety codes are upper case and unique over all crops; a new row belongs to the listed crop.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/farmfiles.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "runtime/records/filemanager.h"
#include "runtime/ui/window.h"

namespace zrv04 {

QString cropCaption(const QString &caption);   // grades.cpp

namespace {

class CROPVARIETIES final : public MasterBrowse
{
public:
    CROPVARIETIES()
        : MasterBrowse(QStringLiteral("CropVarieties"), QStringLiteral("Varieties for"), RELATE_MrCropV())
    {
        openAlso(RELATE_MrCrop());
        setFormat(QStringLiteral("24L(2)|M~Cde~@s4@100L(2)|M~Description~@s25@56R(2)|M~Units~L(2)@n12.3b@"
                                 "100L(2)|M~Unit Description~@s25@"));
        addColumn(QStringLiteral("CropV:VarietyCode"));
        addColumn(QStringLiteral("CropV:Description"));
        addColumn(QStringLiteral("CropV:Units"));
        addColumn(QStringLiteral("CropV:UnitDescription"));
        addHidden(QStringLiteral("CropV:CropNumber"));
        addHidden(QStringLiteral("CropV:VarietyNumber"));
        addTab(QStringLiteral("Variety Code"), QStringLiteral("CropV:CropNumberKey"));
        addTab(QStringLiteral("Description"), QStringLiteral("CropV:DescriptionKey"));
        setParentKey(QStringLiteral("CropV:CropNumber"), ACCESS_MrCrop().file(), QStringLiteral("Crop:CropNumber"));
        setEditInPlace(true);
        setCodeColumn(0, true);
    }

private:
    void prepare(rt::Window &window, rt::Browse &) override { window.setCaption(cropCaption(window.caption())); }
};

} // namespace

std::unique_ptr<rt::Window> cropVarietiesWindow()
{
    return CROPVARIETIES().declareWindow();
}

} // namespace zrv04

void CROPVARIETIES()
{
    zrv04::CROPVARIETIES().run();
}
