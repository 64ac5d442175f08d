// GRADES: the grades of the crop in the MrCrop buffer, edited in the rows of their list. Grade
// codes are upper case and unique over all crops; a new row belongs to the listed crop.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/farmfiles.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "runtime/records/filemanager.h"
#include "runtime/ui/window.h"

namespace zrv04 {

// "Grades for" + the crop's name: the caption of a list of one crop's records.
QString cropCaption(const QString &caption)
{
    return caption + QLatin1Char(' ')
           + QString::fromLatin1(CROP().Description, int(sizeof CROP().Description)).trimmed();
}

namespace {

class GRADES final : public MasterBrowse
{
public:
    GRADES()
        : MasterBrowse(QStringLiteral("Grades"), QStringLiteral("Grades for"), RELATE_MrGrade())
    {
        openAlso(RELATE_MrCrop());
        setFormat(QStringLiteral("24L(2)|M~Code~@s4@100L(2)|M~Description~@s25@56R(2)|M~Buy Price~L(2)@n13.2b@"
                                 "56R(2)|M~Mass for Price~L(2)@n13.3b@64L(2)|M~Mass Description~@s15@"
                                 "44L(2)|M~Pall Track Code~@s10@"));
        addColumn(QStringLiteral("Grade:GradeCode"));
        addColumn(QStringLiteral("Grade:Description"));
        addColumn(QStringLiteral("Grade:BuyPrice"));
        addColumn(QStringLiteral("Grade:BuyMass"));
        addColumn(QStringLiteral("Grade:BuyMassDesc"));
        addColumn(QStringLiteral("Grade:PallTrackCode"));
        addHidden(QStringLiteral("Grade:CropNumber"));
        addHidden(QStringLiteral("Grade:GradeNumber"));
        addTab(QStringLiteral("Grade Code"), QStringLiteral("Grade:GradeCodeKey"));
        addTab(QStringLiteral("Description"), QStringLiteral("Grade:DescriptionKey"));
        setParentKey(QStringLiteral("Grade:CropNumber"), ACCESS_MrCrop().file(), QStringLiteral("Crop:CropNumber"));
        setEditInPlace(true);
        setCodeColumn(0, true);
    }

private:
    void prepare(rt::Window &window, rt::Browse &) override { window.setCaption(cropCaption(window.caption())); }
};

} // namespace

std::unique_ptr<rt::Window> gradesWindow()
{
    return GRADES().declareWindow();
}

} // namespace zrv04

void GRADES()
{
    zrv04::GRADES().run();
}
