// The land analysis; see landanalysis.h.
#include "analysis/landanalysis.h"

#include <cstring>

#include "analysis/analysisreportparts.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "runtime/records/filemanager.h"

namespace zrv03 {

// Supplies what is particular to lands in the reading that LinesAnalysis drives. A land is first
// taken from the LAND buffer, and its farm, code and area stay in m_lands for the rows made later.
// For a delivery line the base class then asks keyOf for its row, has codeRow fill the codes when
// that row is new, and calls areaRatios once the line has been added.
LandAnalysis::LandAnalysis(int level, bool mass, qint32 start, qint32 end)
    : LinesAnalysis(mass, start, end)
    , m_level(level >= 1 && level <= 5 ? level : 6)
{
}

rt::FileManager &LandAnalysis::masterFile() const
{
    return ACCESS_MrLand();
}

int LandAnalysis::lineKey() const
{
    return DELND_LANDNUMBERKEY;
}

quint32 LandAnalysis::masterOf(const MrDelNDRecord &line) const
{
    return line.LandNumber;
}

void LandAnalysis::linkLines(quint32 master) const
{
    // read() clears the lines buffer just before this call, so nothing of the previous land's last
    // line is left in it.
    DELND().LandNumber = master;
}

quint32 LandAnalysis::takeMaster()
{
    // Copied out because the LAND buffer will hold another record later; taking the same land
    // twice just replaces its entry.
    Land land{LAND().FarmNumber, {}, LAND().Units};
    std::memcpy(land.code, LAND().LandCode, sizeof land.code);
    m_lands.insert(quint32(LAND().LandNumber), land);
    return LAND().LandNumber;
}

// Agent and market are ignored, so lines of one land and crop sent to different markets share a
// row.
MrW50Record LandAnalysis::keyOf(const MrDelNDRecord &line, quint32, qint32) const
{
    MrW50Record key = clearedWorkRow();
    key.LandNumber = line.LandNumber;
    key.CropNumber = line.CropNumber;
    if (m_level >= 2 && m_level <= 5)
        key.GradeNumber = line.GradeNumber;
    // Level 6 comes through here without a grade, so it merges the grades of a pack.
    if (m_level >= 3)
        key.PackNumber = line.PackNumber;
    if (m_level == 4 || m_level == 5)
        key.CountNumber = line.CountNumber;
    if (m_level == 5)
        key.VarietyNumber = line.VarietyNumber;
    return key;
}

// The codes of the farm, the land, the crop and the level's masters (blank when a master is
// gone), and the sort code made of them.
void LandAnalysis::codeRow(MrW50Record &row) const
{
    const Land land = m_lands.value(quint32(row.LandNumber), Land{0, {' ', ' ', ' ', ' '}, 0});
    copyCode(ACCESS_MrFarm(), FARM_FARMNUMBERKEY, [&land] { FARM().FarmNumber = land.farm; }, FARM().FarmCode,
             row.FarmCode);
    std::memcpy(row.LandCode, land.code, 4);
    copyCode(ACCESS_MrCrop(), CROP_CROPNUMBERKEY, [&] { CROP().CropNumber = row.CropNumber; }, CROP().CropCode,
             row.CropCode);
    // Level 5 fills the most: farm at 0, land 4, crop 8, grade 12, pack 16, variety 20, count 24,
    // ending at 28 of the 30 characters compared.
    char *at = row.SortCodes;
    for (const char *code : {row.FarmCode, row.LandCode, row.CropCode}) {
        std::memcpy(at, code, 4);
        at += 4;
    }
    auto piece = [&at](const char *code) {
        std::memcpy(at, code, 4);
        at += 4;
    };
    if (m_level >= 2 && m_level <= 5) {
        copyCode(ACCESS_MrGrade(), GRADE_GRADENUMBERKEY, [&] { GRADE().GradeNumber = row.GradeNumber; },
                 GRADE().GradeCode, row.GradeCode);
        piece(row.GradeCode);
    }
    if (m_level >= 3) {
        copyCode(ACCESS_MrPack(), PACK_PACKNUMBERKEY, [&] { PACK().PackNumber = row.PackNumber; }, PACK().PackCode,
                 row.PackCode);
        piece(row.PackCode);
    }
    if (m_level == 5) {
        copyCode(ACCESS_MrCropV(), CROPV_VARIETYNUMBERKEY, [&] { CROPV().VarietyNumber = row.VarietyNumber; },
                 CROPV().VarietyCode, row.VarietyCode);
        piece(row.VarietyCode);
    }
    if (m_level == 4 || m_level == 5) {
        copyCode(ACCESS_MrCount(), CNT_KEYCOUNTNUMBER, [&] { CNT().CountNumber = row.CountNumber; }, CNT().CountCode,
                 row.CountCode);
        piece(row.CountCode);
    }
}

void LandAnalysis::areaRatios(MrW50Record &row, const MrDelNDRecord &line)
{
    // Worked out from the row's running sums: 500 sold and 20 destroyed on an area of 4 give a
    // yield of 130.
    const double area = m_lands.value(quint32(line.LandNumber)).area;
    row.AveYield = ratio(row.QtySold + row.QtyDestroyed, area);
    row.IncomePerHA = ratio(row.SalesIncome, area);
}

} // namespace zrv03
