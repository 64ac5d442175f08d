// The delivery-line analyses' reading; see linesanalysis.h.
#include "analysis/linesanalysis.h"

#include <cstring>

#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "base/services/workfilewriter.h"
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

} // namespace

void copyCode(rt::FileManager &file, int key, const std::function<void()> &link, const char *field, char *to)
{
    file.file().clearBuffer();
    link();
    if (file.fetch(key))
        std::memcpy(to, field, 4);
    else
        std::memset(to, ' ', 4);
}

int compareSortCodes(const MrW50Record &a, const MrW50Record &b)
{
    return rt::foldedString(rt::fromStringField(a.SortCodes, 30))
        .compare(rt::foldedString(rt::fromStringField(b.SortCodes, 30)));
}

LinesAnalysis::LinesAnalysis(bool mass, qint32 start, qint32 end)
    : m_mass(mass)
    , m_start(start)
    , m_end(end)
{
}

LinesAnalysis::~LinesAnalysis() = default;

// The period's notes, read in one pass over the notes file: the lines then find their note
// without a look-up each, and the notes' costs are gathered together.
bool LinesAnalysis::readNotes()
{
    rt::RecordFile &heads = ACCESS_MrDelNH().file();
    const MrDelNHRecord &h = DELNH();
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
    std::vector<DeliveryNoteCosts::Wanted> wanted;
    wanted.reserve(size_t(m_heads.size()));
    for (const Head &head : std::as_const(m_heads))
        wanted.push_back({head.number, head.totalSales});
    if (!m_costs.gather(wanted))
        return false;
    m_notesRead = true;
    return true;
}

bool LinesAnalysis::addMaster(const std::function<bool()> &keepAlive)
{
    if (!m_notesRead && !readNotes())
        return false;
    rt::RecordFile &lines = ACCESS_MrDelND().file();
    const MrDelNDRecord &line = DELND();
    lines.clearBuffer();
    const quint32 master = startMaster();
    lines.setFromBuffer(lineKey(), 1);
    qint64 read = 0;
    while (lines.next() && belongs(line, master)) {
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
            codeRow(key);   // set once, when the row is added
        MrW50Record &row = m_rows.addLine(key, line, m_costs.forNote(head->number, head->totalSales), scale);
        areaRatios(row, line);
    }
    return endedCleanly(lines);
}

void LinesAnalysis::writeTo(zrv01::WorkFileWriter &writer)
{
    // The reports read the rows by their sort code; rows of one sort code follow in the order
    // written, which is the report's own order after the sort code.
    const AnalysisAccumulation::Order after = order();
    m_rows.writeTo(writer, [&after](const MrW50Record &a, const MrW50Record &b) {
        const int bySort = compareSortCodes(a, b);
        if (bySort != 0)
            return bySort < 0;
        return after && after(a, b);
    });
    m_heads.clear();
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
    return (af ? QStringLiteral("Kry nie Verpakking op Aflewerings # ")
               : QStringLiteral("Unable to find Packaging for Delivery # "))
           + list;
}

} // namespace zrv03
