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
        Head head{h.AgentNumber, h.MarketNumber, {}, h.TotalSales, nullptr};
        std::memcpy(head.number, h.DNNumber, sizeof head.number);
        m_heads.insert(quint32(h.HAutoNumber), head);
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

bool LinesAnalysis::addMaster()
{
    if (!m_notesRead && !readNotes())
        return false;
    m_masters.insert(takeMaster());
    return true;
}

void LinesAnalysis::addLine(const MrDelNDRecord &line)
{
    // Lines of notes outside the period, or of notes that are gone, are passed over.
    const auto head = m_heads.find(quint32(line.HAutoNumber));
    if (head == m_heads.end())
        return;
    double scale = 1;
    if (m_mass) {
        const double *units = m_rows.packUnits(line.PackNumber);
        if (!units) {
            const QString number = rt::clipString(rt::fromStringField(head->number, 10));
            if (!m_withoutPack.contains(number))
                m_withoutPack << number;
        }
        // A line that cannot be weighed adds no quantity; its income and cost share still count.
        scale = units ? *units : 0;
    }
    MrW50Record key = keyOf(line, head->agent, head->market);
    if (!m_rows.row(key))
        codeRow(key);   // set once, when the row is added
    // The note's costs are looked up once; the costs of the notes met stay where they are.
    if (!head->costs)
        head->costs = &m_costs.forNote(head->number, head->totalSales);
    MrW50Record &row = m_rows.addLine(key, line, *head->costs, scale);
    areaRatios(row, line);
}

bool LinesAnalysis::read(const std::function<bool(int)> &progress)
{
    if (m_masters.isEmpty())
        return true;
    rt::RecordFile &lines = ACCESS_MrDelND().file();
    const MrDelNDRecord &line = DELND();
    const qint64 total = lines.records();
    qint64 read = 0;
    auto goOn = [&] {
        return ++read % 2000 != 0 || !progress || progress(total > 0 ? int(read * 100 / total) : 100);
    };
    // Masters that are many of the file hold most of its lines: one pass over the file reads them
    // in its own order, which is quicker than by the key, master by master.
    if (4 * qint64(m_masters.size()) >= masterFile().file().records()) {
        lines.clearBuffer();
        lines.set(-1);
        while (lines.next()) {
            if (!goOn())
                return false;
            if (m_masters.contains(masterOf(line)))
                addLine(line);
        }
        return endedCleanly(lines);
    }
    for (const quint32 master : std::as_const(m_masters)) {
        lines.clearBuffer();
        linkLines(master);
        lines.setFromBuffer(lineKey(), 1);
        while (lines.next() && masterOf(line) == master) {
            if (!goOn())
                return false;
            addLine(line);
        }
        if (!endedCleanly(lines))
            return false;
    }
    return true;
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
    m_masters.clear();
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
