// The land analysis; see landanalysis.h.
#include "analysis/landanalysis.h"

#include <cstring>

#include "analysis/analysisreportparts.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "runtime/records/filemanager.h"

namespace zrv03 {

LandAnalysis::LandAnalysis(int level, bool mass, qint32 start, qint32 end)
    : LinesAnalysis(mass, start, end)
    , m_level(level >= 1 && level <= 5 ? level : 6)
{
}

int LandAnalysis::lineKey() const
{
    return DELND_LANDNUMBERKEY;
}

quint32 LandAnalysis::startMaster()
{
    m_landNumber = LAND().LandNumber;
    m_farmNumber = LAND().FarmNumber;
    std::memcpy(m_landCode, LAND().LandCode, sizeof m_landCode);
    m_area = LAND().Units;
    DELND().LandNumber = m_landNumber;
    return m_landNumber;
}

bool LandAnalysis::belongs(const MrDelNDRecord &line, quint32 master) const
{
    return line.LandNumber == master;
}

MrW50Record LandAnalysis::keyOf(const MrDelNDRecord &line, quint32, qint32) const
{
    MrW50Record key = clearedWorkRow();
    key.LandNumber = line.LandNumber;
    key.CropNumber = line.CropNumber;
    if (m_level >= 2 && m_level <= 5)
        key.GradeNumber = line.GradeNumber;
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
    const quint32 farm = m_farmNumber;
    copyCode(ACCESS_MrFarm(), FARM_FARMNUMBERKEY, [farm] { FARM().FarmNumber = farm; }, FARM().FarmCode, row.FarmCode);
    std::memcpy(row.LandCode, m_landCode, 4);
    copyCode(ACCESS_MrCrop(), CROP_CROPNUMBERKEY, [&] { CROP().CropNumber = row.CropNumber; }, CROP().CropCode,
             row.CropCode);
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

void LandAnalysis::areaRatios(MrW50Record &row, const MrDelNDRecord &)
{
    row.AveYield = ratio(row.QtySold + row.QtyDestroyed, m_area);
    row.IncomePerHA = ratio(row.SalesIncome, m_area);
}

} // namespace zrv03
