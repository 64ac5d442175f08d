/*
 * Maps each line code to its master file, that file's number key, the line's number field and the
 * code field to show. joinLineCodes uses the first three to add joins to the view, and
 * showLineCodes uses the last to add columns to the list. A column finds its join by position
 * alone, so both must get the same codes in the same order.
 */
#include "deliveries/notes/linecodes.h"

#include <QString>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/browse.h"

namespace zrv05 {
namespace {

struct Join
{
    rt::FileManager &file;
    int key;
    const char *number;   // the line's field
    const char *code;     // the master file's field shown
};

Join joinOf(LineCode code)
{
    switch (code) {
    case LineCode::Land: return {ACCESS_MrLand(), LAND_LANDNUMBERKEY, "DelND:LandNumber", "Land:LandCode"};
    case LineCode::Store: return {ACCESS_MrPStore(), PSTORE_STORENUMBERKEY, "DelND:StoreNumber", "PStore:StoreCode"};
    case LineCode::Crop: return {ACCESS_MrCrop(), CROP_CROPNUMBERKEY, "DelND:CropNumber", "Crop:CropCode"};
    case LineCode::Variety:
        return {ACCESS_MrCropV(), CROPV_VARIETYNUMBERKEY, "DelND:VarietyNumber", "CropV:VarietyCode"};
    case LineCode::Grade: return {ACCESS_MrGrade(), GRADE_GRADENUMBERKEY, "DelND:GradeNumber", "Grade:GradeCode"};
    case LineCode::Pack: return {ACCESS_MrPack(), PACK_PACKNUMBERKEY, "DelND:PackNumber", "Pack:PackCode"};
    case LineCode::Count: break;
    }
    // Count is answered after the switch so that the function returns a value on every path.
    return {ACCESS_MrCount(), CNT_KEYCOUNTNUMBER, "DelND:CountNumber", "Cnt:CountCode"};
}

} // namespace

void joinLineCodes(rt::BrowseView &lines, std::span<const LineCode> codes)
{
    const rt::FileDecl &ld = ACCESS_MrDelND().file().decl();
    for (const LineCode code : codes) {
        const Join j = joinOf(code);
        lines.addJoin(j.file.file(), j.key, {ld.fieldIndex(QString::fromLatin1(j.number))});
    }
}

void showLineCodes(rt::Browse &list, std::span<const LineCode> codes)
{
    for (int i = 0; i < int(codes.size()); ++i) {
        const Join j = joinOf(codes[size_t(i)]);
        // The second argument is the join's index: for codes {Crop, Pack} the PackCode column
        // reads join 1. A join added to the view before these would shift that.
        list.addColumn(j.file.file().decl().fieldIndex(QString::fromLatin1(j.code)), i);
    }
}

} // namespace zrv05
