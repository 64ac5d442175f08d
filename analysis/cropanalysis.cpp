// The crop analysis; see cropanalysis.h.
#include "analysis/cropanalysis.h"

#include <cstring>

#include "analysis/analysisreportparts.h"
#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv03 {

// Supplies the crop-specific steps that LinesAnalysis calls: how lines link to a crop, the key a
// line falls under, the sort code, the yield and the row order. m_level steers the key, the codes,
// the area and the order, so a change to one level usually touches several of these methods.
// takeMaster has to store a crop's code and area before codeRow and areaRatios can use them. Field
// values travel through the shared record buffers, such as CROP() and DELND(), which hold one
// record at a time.
CropAnalysis::CropAnalysis(CropLevel level, bool mass, qint32 start, qint32 end)
    : LinesAnalysis(mass, start, end)
    , m_level(level)
{
}

rt::FileManager &CropAnalysis::masterFile() const
{
    return ACCESS_MrCrop();
}

int CropAnalysis::lineKey() const
{
    return DELND_CROPNUMBERKEY;
}

quint32 CropAnalysis::masterOf(const MrDelNDRecord &line) const
{
    return line.CropNumber;
}

void CropAnalysis::linkLines(quint32 master) const
{
    // Sets the link field in the shared MrDelND buffer, not in this object, which is why the
    // method can be const.
    DELND().CropNumber = master;
}

// Every line of the crop is read, whatever its own average income.
quint32 CropAnalysis::takeMaster()
{
    // Units is packed decimal with three decimals, so the digits 12500 become 12.5. Code and area
    // are copied because the buffer is reused for the next crop.
    Crop crop{{}, rt::Decimal::fromPackedBcd(CROP().Units, int(sizeof CROP().Units), 3).toDouble()};
    std::memcpy(crop.code, CROP().CropCode, sizeof crop.code);
    // A crop taken twice replaces its entry, so there is one per crop number.
    m_crops.insert(quint32(CROP().CropNumber), crop);
    return CROP().CropNumber;
}

MrW50Record CropAnalysis::keyOf(const MrDelNDRecord &line, quint32 agent, qint32 market) const
{
    // Fields that the level does not set stay cleared, so lines differing only in those get equal
    // keys: at Grade, two lines of grade 3 in different packs match.
    MrW50Record key = clearedWorkRow();
    key.CropNumber = line.CropNumber;
    switch (m_level) {
    case CropLevel::Grade: key.GradeNumber = line.GradeNumber; break;
    case CropLevel::Land: key.LandNumber = line.LandNumber; break;
    case CropLevel::Agent:
        key.GradeNumber = line.GradeNumber;
        key.AgentNumber = agent;
        break;
    case CropLevel::Market:
        key.GradeNumber = line.GradeNumber;
        key.MarketNumber = market;
        break;
    case CropLevel::Variety: key.VarietyNumber = line.VarietyNumber; break;
    case CropLevel::Pack: key.PackNumber = line.PackNumber; break;
    case CropLevel::VarietyCount:
        key.VarietyNumber = line.VarietyNumber;
        [[fallthrough]];
    case CropLevel::Count:
        key.PackNumber = line.PackNumber;
        key.CountNumber = line.CountNumber;
        break;
    }
    return key;
}

// The crop's code, then the level's codes, each 4 characters at a fixed place.
void CropAnalysis::codeRow(MrW50Record &row) const
{
    // The helpers below share this cursor and move it on by 4. VarietyCount thus fills crop 0-3,
    // variety 4-7, pack 8-11 and count 12-15.
    char *at = row.SortCodes;
    const auto crop = m_crops.constFind(quint32(row.CropNumber));
    if (crop != m_crops.constEnd())
        std::memcpy(at, crop->code, 4);
    // The cursor moves even when the crop was not found, so the level's codes keep their places.
    at += 4;
    auto grade = [&] {
        copyCode(ACCESS_MrGrade(), GRADE_GRADENUMBERKEY, [&] { GRADE().GradeNumber = row.GradeNumber; },
               GRADE().GradeCode, at);
        at += 4;
    };
    auto variety = [&] {
        copyCode(ACCESS_MrCropV(), CROPV_VARIETYNUMBERKEY, [&] { CROPV().VarietyNumber = row.VarietyNumber; },
               CROPV().VarietyCode, at);
        at += 4;
    };
    auto pack = [&] {
        copyCode(ACCESS_MrPack(), PACK_PACKNUMBERKEY, [&] { PACK().PackNumber = row.PackNumber; }, PACK().PackCode, at);
        at += 4;
    };
    auto count = [&] {
        copyCode(ACCESS_MrCount(), CNT_KEYCOUNTNUMBER, [&] { CNT().CountNumber = row.CountNumber; }, CNT().CountCode, at);
        at += 4;
    };
    switch (m_level) {
    case CropLevel::Grade: grade(); break;
    case CropLevel::Land:
        copyCode(ACCESS_MrLand(), LAND_LANDNUMBERKEY, [&] { LAND().LandNumber = row.LandNumber; }, LAND().LandCode, at);
        break;
    case CropLevel::Agent:
        grade();
        copyCode(ACCESS_MrAgent(), AGENT_AGENTNUMBERKEY, [&] { AGENT().AgentNumber = row.AgentNumber; },
               AGENT().AgentCode, at);
        break;
    case CropLevel::Market:
        grade();
        copyCode(ACCESS_MrMark(), MARK_MARKETNUMBERKEY, [&] { MARK().MarketNumber = row.MarketNumber; },
               MARK().MarketCode, at);
        break;
    case CropLevel::Variety: variety(); break;
    case CropLevel::Pack: pack(); break;
    case CropLevel::Count:
        pack();
        count();
        break;
    case CropLevel::VarietyCount:
        variety();
        pack();
        count();
        break;
    }
}

double CropAnalysis::varietyArea(quint16 variety)
{
    // A variety that cannot be fetched is remembered with area 0, so it is not looked up again and
    // its yield becomes 0.
    auto found = m_varietyAreas.constFind(variety);
    if (found != m_varietyAreas.constEnd())
        return found.value();
    ACCESS_MrCropV().file().clearBuffer();
    CROPV().VarietyNumber = variety;
    const double area = ACCESS_MrCropV().fetch(CROPV_VARIETYNUMBERKEY)
                            ? rt::Decimal::fromPackedBcd(CROPV().Units, int(sizeof CROPV().Units), 3).toDouble()
                            : 0.0;
    m_varietyAreas.insert(variety, area);
    return area;
}

void CropAnalysis::areaRatios(MrW50Record &row, const MrDelNDRecord &line)
{
    const bool byVariety = m_level == CropLevel::Variety || m_level == CropLevel::VarietyCount;
    // Sold 90 and destroyed 10 over an area of 4 give 25; an unknown crop has area 0 and gives 0.
    row.AveYield = ratio(row.QtySold + row.QtyDestroyed, byVariety ? varietyArea(line.VarietyNumber) : m_crops.value(quint32(line.CropNumber)).area);
}

AnalysisAccumulation::Order CropAnalysis::order() const
{
    if (m_level == CropLevel::Agent || m_level == CropLevel::Market)
        return [](const MrW50Record &a, const MrW50Record &b) {
            // Grade ascending, then the best average income first: grade 1 at 5 and 7 and grade 2
            // at 9 come out as 7, 5, 9.
            if (a.GradeNumber != b.GradeNumber)
                return a.GradeNumber < b.GradeNumber;
            return a.AveIncome > b.AveIncome;
        };
    if (m_level == CropLevel::Land)
        return [](const MrW50Record &a, const MrW50Record &b) { return a.LandNumber < b.LandNumber; };
    // An empty function: the other levels ask for no order of their own.
    return {};
}

} // namespace zrv03
