// IMPORTVUVUVAD and IMPORTAGRITEL: the working window of a sales import (see stagingbrowse.h):
// the staged rows of QzA91 with the own codes they map to; Import reads a sales file, Insert and
// Edit open EDITIMPORT, Probable finds the most probable delivery note of each row without one,
// Transfer turns the rows into sales advices.
#include "production/imports/importprocedures.h"

#include <cstring>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/importfiles.h"
#include "production/imports/importwindows.h"
#include "production/imports/salesmatching.h"
#include "production/imports/stagedfiles.h"
#include "production/imports/stagingbrowse.h"
#include "runtime/core/decimal.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

// The own record each code column shows: joined by the number the row maps to.
struct CodeJoin
{
    rt::FileManager &(*file)();
    int key;
    const char *number;   // the row's own number
    const char *code;     // the own record's code
};

const CodeJoin codeJoins[] = {
    {&ACCESS_MrMark, MARK_MARKETNUMBERKEY, "A91:MarketNumber", "Mark:MarketCode"},
    {&ACCESS_MrAgent, AGENT_AGENTNUMBERKEY, "A91:AgentNumber", "Agent:AgentCode"},
    {&ACCESS_MrCrop, CROP_CROPNUMBERKEY, "A91:CropNumber", "Crop:CropCode"},
    {&ACCESS_MrCropV, CROPV_VARIETYNUMBERKEY, "A91:VarietyNumber", "CropV:VarietyCode"},
    {&ACCESS_MrGrade, GRADE_GRADENUMBERKEY, "A91:GradeNumber", "Grade:GradeCode"},
    {&ACCESS_MrPack, PACK_PACKNUMBERKEY, "A91:PackNumber", "Pack:PackCode"},
};

// The row's own codes (blank where its number points nowhere), its note, date, quantity and
// value, and the price of one unit.
void columns(rt::BrowseView &view, rt::Browse &browse)
{
    const rt::FileDecl &staged = ACCESS_QzA91().file().decl();
    const auto field = [&staged](const char *name) { return staged.fieldIndex(QString::fromLatin1(name)); };
    for (const CodeJoin &j : codeJoins) {
        rt::FileManager &own = j.file();
        (void)own.useFile();
        const int join = view.joinCount();
        view.addJoin(own.file(), j.key, {field(j.number)});
        browse.addColumn(own.file().decl().fieldIndex(QString::fromLatin1(j.code)), join);
    }
    for (const char *name : {"A91:DelNoteNumber", "A91:StdDateSold", "A91:QtySold", "A91:RandValue"})
        browse.addColumn(field(name));
    browse.addColumnValue([](const rt::BrowseRow &row) {
        QzA91Record r;
        std::memcpy(&r, row.record.constData(), sizeof r);
        // A row without a quantity shows no unit price.
        const double quantity = r.QtySold, value = r.RandValue;
        return QVariant::fromValue(rt::Decimal::fromDouble(quantity != 0 ? value / quantity : 0, 2));
    });
}

imports::StagingSettings settings(bool technoFresh)
{
    imports::StagingSettings s;
    s.procedure = technoFresh ? "ImportVuvuVad" : "ImportAgriTel";
    s.caption = technoFresh ? "Import TechnoFresh Sales Data" : "Import Agritel Sales Data";
    s.format = "24L(2)|M*~Mark~@s4@24L(2)|M*~Agent~@s4@24L(2)|M*~Crop~@s4@24L(2)|M*~Varty~@s4@"
               "24L(2)|M*~Grde~@s4@24L(2)|M*~Pack~@s4@44L(2)|M*~DelNote#~@s10@"
               "60R(2)|M*~Date Sold~@d17@60R(2)|M*~Qty Sold~@n13.3b@56R(2)|M*~Sales~@n13.2b@"
               "60R(2)|M*~Unit Sale~@n13.2b@";
    s.listTip = "The imported sales lines (those transferred already in grey)";
    s.noteColumn = 6;
    s.zapQuestion = "Delete ALL the imported sales lines, posted or not, of every user of this data set?";
    s.zapQuestionAf = "Skrap AL die ingevoerde verkoopslyne, oorgedra of nie, van elke gebruiker van hierdie datastel?";
    s.file = &ACCESS_QzA91;
    s.relate = &RELATE_QzA91;
    s.postedField = "A91:Posted";
    s.kind = imports::StagedKind::Sales;
    s.columns = columns;
    s.form = [] { ::EDITIMPORT(); };
    s.reader = technoFresh ? &::TRANIMPORT : &::TRANIMPORTAGRITEL;
    s.transfer = [] { ::TRANSFERDATA(); };
    s.probable = [] { return imports::matchProbableNotes(); };
    s.openFilter = "~A91:DelNoteNumber";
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
