// The crop analysis fill; see cropanalysis.h.
#include "analysis/cropanalysis.h"

#include <cstring>

#include "analysis/analysisreportparts.h"
#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "base/services/workfilewriter.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv03 {

namespace {

bool endedCleanly(const rt::RecordFile &file)
{
    return file.errorCode() == rt::fileerror::NoRecord || file.errorCode() == 0;
}

// The 4-character code of the record whose number `link` puts in the buffer, fetched by `key`;
// blanks when there is none.
template<size_t N>
void codeOf(rt::FileManager &file, int key, const std::function<void()> &link, const char (&field)[N], char *to)
{
    static_assert(N == 4);
    file.file().clearBuffer();
    link();
    if (file.fetch(key))
        std::memcpy(to, field, 4);
    else
        std::memset(to, ' ', 4);
}

} // namespace

CropAnalysis::CropAnalysis(CropLevel level, bool mass, qint32 start, qint32 end)
    : m_level(level)
    , m_mass(mass)
    , m_start(start)
    , m_end(end)
{
}

// The period's notes, read in one pass over the notes file: the crops' lines then find their
// note without a look-up each, and the notes' costs are gathered together.
bool CropAnalysis::readNotes()
{
    rt::RecordFile &heads = ACCESS_MrDelNH().file();
    const MrDelNHRecord &h = DELNH();
    std::vector<DeliveryNoteCosts::Wanted> wanted;
    heads.clearBuffer();
    heads.set(DELNH_HAUTONUMBERKEY);
    while (heads.next()) {
        if (h.DNDate < m_start || h.DNDate > m_end)
            continue;
        Head head{h.AgentNumber, h.MarketNumber, {}, h.TotalSales};
        std::memcpy(head.number, h.DNNumber, sizeof head.number);
        m_heads.insert(h.HAutoNumber, head);
    }
    if (!endedCleanly(heads))
        return false;
    wanted.reserve(size_t(m_heads.size()));
    for (const Head &head : std::as_const(m_heads))
        wanted.push_back({head.number, head.totalSales});
    // `wanted` points into the notes, which stay put from here on.
    if (!m_costs.gather(wanted))
        return false;
    m_notesRead = true;
    return true;
}

MrW50Record CropAnalysis::keyOf(const MrDelNDRecord &line, quint32 agent, qint32 market) const
{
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
void CropAnalysis::setSortCode(MrW50Record &row) const
{
    char *at = row.SortCodes;
    std::memcpy(at, m_cropCode, 4);
    at += 4;
    auto grade = [&] {
        codeOf(ACCESS_MrGrade(), GRADE_GRADENUMBERKEY, [&] { GRADE().GradeNumber = row.GradeNumber; },
               GRADE().GradeCode, at);
        at += 4;
    };
    auto variety = [&] {
        codeOf(ACCESS_MrCropV(), CROPV_VARIETYNUMBERKEY, [&] { CROPV().VarietyNumber = row.VarietyNumber; },
               CROPV().VarietyCode, at);
        at += 4;
    };
    auto pack = [&] {
        codeOf(ACCESS_MrPack(), PACK_PACKNUMBERKEY, [&] { PACK().PackNumber = row.PackNumber; }, PACK().PackCode, at);
        at += 4;
    };
    auto count = [&] {
        codeOf(ACCESS_MrCount(), CNT_KEYCOUNTNUMBER, [&] { CNT().CountNumber = row.CountNumber; }, CNT().CountCode, at);
        at += 4;
    };
    switch (m_level) {
    case CropLevel::Grade: grade(); break;
    case CropLevel::Land:
        codeOf(ACCESS_MrLand(), LAND_LANDNUMBERKEY, [&] { LAND().LandNumber = row.LandNumber; }, LAND().LandCode, at);
        break;
    case CropLevel::Agent:
        grade();
        codeOf(ACCESS_MrAgent(), AGENT_AGENTNUMBERKEY, [&] { AGENT().AgentNumber = row.AgentNumber; },
               AGENT().AgentCode, at);
        break;
    case CropLevel::Market:
        grade();
        codeOf(ACCESS_MrMark(), MARK_MARKETNUMBERKEY, [&] { MARK().MarketNumber = row.MarketNumber; },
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

bool CropAnalysis::addCrop(const std::function<bool()> &keepAlive)
{
    if (!m_notesRead && !readNotes())
        return false;
    const quint32 crop = CROP().CropNumber;
    std::memcpy(m_cropCode, CROP().CropCode, sizeof m_cropCode);
    const double cropArea = rt::Decimal::fromPackedBcd(CROP().Units, int(sizeof CROP().Units), 3).toDouble();
    const bool varietyArea = m_level == CropLevel::Variety || m_level == CropLevel::VarietyCount;

    // Every line of the crop, whatever its own average income.
    rt::RecordFile &lines = ACCESS_MrDelND().file();
    const MrDelNDRecord &line = DELND();
    lines.clearBuffer();
    DELND().CropNumber = crop;
    lines.setFromBuffer(DELND_CROPNUMBERKEY, 1);
    qint64 read = 0;
    while (lines.next() && line.CropNumber == crop) {
        if (++read % 2000 == 0 && keepAlive && !keepAlive())
            return false;
        // Lines of notes outside the period, or of notes that are gone, are passed over.
        const auto head = m_heads.constFind(line.HAutoNumber);
        if (head == m_heads.constEnd())
            continue;
        double scale = 1;
        if (m_mass) {
            const double *units = m_rows.packUnits(line.PackNumber);
            if (!units) {
                const QString number = rt::clipString(rt::fromStringField(head->number, 10));
                if (!m_withoutPack.contains(number))
                    m_withoutPack << number;
                continue;
            }
            scale = *units;
        }
        MrW50Record key = keyOf(line, head->agent, head->market);
        if (!m_rows.row(key))
            setSortCode(key);   // set once, when the row is added
        MrW50Record &row = m_rows.addLine(key, line, m_costs.forNote(head->number, head->totalSales), scale);
        const double area = varietyArea ? this->varietyArea(line.VarietyNumber) : cropArea;
        row.AveYield = ratio(row.QtySold + row.QtyDestroyed, area);
    }
    return endedCleanly(lines);
}

void CropAnalysis::writeTo(zrv01::WorkFileWriter &writer)
{
    // The reports read the rows by their sort code; rows of one sort code follow in the order
    // written, which is the report's own order after the sort code.
    const CropLevel level = m_level;
    m_rows.writeTo(writer, [level](const MrW50Record &a, const MrW50Record &b) {
        const int bySort = rt::foldedString(rt::fromStringField(a.SortCodes, 30))
                               .compare(rt::foldedString(rt::fromStringField(b.SortCodes, 30)));
        if (bySort != 0)
            return bySort < 0;
        if (level == CropLevel::Agent || level == CropLevel::Market) {
            if (a.GradeNumber != b.GradeNumber)
                return a.GradeNumber < b.GradeNumber;
            return a.AveIncome > b.AveIncome;
        }
        if (level == CropLevel::Land)
            return a.LandNumber < b.LandNumber;
        return false;
    });
    m_heads.clear();
    m_varietyAreas.clear();
    m_costs.clear();
    m_rows.clear();
    m_notesRead = false;
}

QString notesWithoutPackMessage(const QStringList &notes)
{
    constexpr int Shown = 20;
    QString list = notes.mid(0, Shown).join(QStringLiteral(", "));
    const bool af = zrv01::inAfrikaans();
    if (notes.size() > Shown)
        list += (af ? QStringLiteral(" en %1 ander") : QStringLiteral(" and %1 more")).arg(notes.size() - Shown);
    return (af ? QStringLiteral("Kry nie Verpakking op Aflewerings # ") : QStringLiteral("Unable to find Packaging for Delivery # "))
           + list;
}

} // namespace zrv03
