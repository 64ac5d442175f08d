// IMPORTVUVUVAD and IMPORTAGRITEL: the working window of a sales import (see stagingbrowse.h):
// the staged rows of QzA91 with the own codes they map to; Import reads a sales file, Insert and
// Edit open EDITIMPORT, Probable finds the most probable delivery note of each row without one,
// Transfer turns the rows into sales advices.
#include "production/imports/importprocedures.h"

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/importfiles.h"
#include "production/imports/importwindows.h"
#include "production/imports/salesmatching.h"
#include "production/imports/stagingbrowse.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

// The own code that a number points to, read by the number key; blank when it points nowhere.
template<typename Record, size_t N>
QString codeOf(rt::FileManager &file, Record &buffer, int key, char (Record::*code)[N])
{
    if (!file.useFile() || !file.fetch(key))
        return QString();
    return rt::fromStringField(buffer.*code, int(N)).trimmed();
}

QVariant number(double value, int places)
{
    return QVariant::fromValue(rt::Decimal::fromDouble(value, places));
}

QVariantList row()
{
    const QzA91Record r = A91();
    MARK().MarketNumber = qint32(r.MarketNumber);
    AGENT().AgentNumber = r.AgentNumber;
    CROP().CropNumber = r.CropNumber;
    CROPV().VarietyNumber = r.VarietyNumber;
    GRADE().GradeNumber = r.GradeNumber;
    PACK().PackNumber = r.PackNumber;
    return {codeOf(ACCESS_MrMark(), MARK(), MARK_MARKETNUMBERKEY, &MrMarkRecord::MarketCode),
            codeOf(ACCESS_MrAgent(), AGENT(), AGENT_AGENTNUMBERKEY, &MrAgentRecord::AgentCode),
            codeOf(ACCESS_MrCrop(), CROP(), CROP_CROPNUMBERKEY, &MrCropRecord::CropCode),
            codeOf(ACCESS_MrCropV(), CROPV(), CROPV_VARIETYNUMBERKEY, &MrCropVRecord::VarietyCode),
            codeOf(ACCESS_MrGrade(), GRADE(), GRADE_GRADENUMBERKEY, &MrGradeRecord::GradeCode),
            codeOf(ACCESS_MrPack(), PACK(), PACK_PACKNUMBERKEY, &MrPackRecord::PackCode),
            rt::fromStringField(r.DelNoteNumber, 10).trimmed(),
            qint64(r.StdDateSold),
            number(r.QtySold, 3),
            number(r.RandValue, 2),
            // A row without a quantity shows no unit price.
            number(r.QtySold != 0 ? r.RandValue / r.QtySold : 0, 2)};
}

imports::StagingSettings settings(bool technoFresh)
{
    imports::StagingSettings s;
    s.procedure = technoFresh ? "ImportVuvuVad" : "ImportAgriTel";
    s.caption = technoFresh ? "Import TechnoFresh Sales Data" : "Import Agritel Sales Data";
    s.format = "24L(2)|M~Mark~@s4@24L(2)|M~Agent~@s4@24L(2)|M~Crop~@s4@24L(2)|M~Varty~@s4@"
               "24L(2)|M~Grde~@s4@24L(2)|M~Pack~@s4@44L(2)|M~DelNote#~@s10@"
               "60R(2)|M~Date Sold~@d17@60R(2)|M~Qty Sold~@n13.3b@56R(2)|M~Sales~@n13.2b@"
               "60R(2)|M~Unit Sale~@n13.2b@";
    s.listTip = "The imported sales lines";
    s.zapQuestion = "Delete ALL the imported sales lines, posted or not, of every user of this data set?";
    s.zapQuestionAf = "Skrap AL die ingevoerde verkoopslyne, oorgedra of nie, van elke gebruiker van hierdie datastel?";
    s.file = &ACCESS_QzA91();
    s.relate = &RELATE_QzA91();
    s.row = row;
    s.posted = [] { return A91().Posted != 0; };
    s.open = [] { return rt::fromStringField(A91().DelNoteNumber, 10).trimmed().isEmpty(); };
    s.form = [] { ::EDITIMPORT(); };
    s.reader = technoFresh ? &::TRANIMPORT : &::TRANIMPORTAGRITEL;
    s.transfer = [] { ::TRANSFERDATA(); };
    s.probable = [] { return imports::matchProbableNotes(); };
    return s;
}

} // namespace

std::unique_ptr<rt::Window> importVuvuVadWindow()
{
    return imports::declareStagingBrowse(settings(true));
}

std::unique_ptr<rt::Window> importAgritelWindow()
{
    return imports::declareStagingBrowse(settings(false));
}

} // namespace zrv06

void IMPORTVUVUVAD()
{
    zrv06::imports::runStagingBrowse(zrv06::settings(true));
}

void IMPORTAGRITEL()
{
    zrv06::imports::runStagingBrowse(zrv06::settings(false));
}
