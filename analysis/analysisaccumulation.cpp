// Analysis rows and delivery-note costs; see analysisaccumulation.h.
#include "analysis/analysisaccumulation.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <QtEndian>

#include "base/dictionary/farmfiles.h"
#include "base/services/workfilewriter.h"
#include "base/trade/notecosts.h"
#include "base/trade/paymenttotals.h"
#include "base/trade/pricingrules.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv03 {

namespace {

// Whether a read loop ended at the end of its range rather than on an error.
bool endedCleanly(const rt::RecordFile &file)
{
    // Code 0 counts as a clean end because a loop may also stop on a row that was read well but
    // lies outside the range, such as the first line of the next note.
    return file.errorCode() == rt::fileerror::NoRecord || file.errorCode() == 0;
}

} // namespace

// The member totalSales is initialised before perSales, which tests the rounded member rather than
// the argument. Total sales of 0.004 are held as 0.00, so perSales becomes 0 instead of a huge
// rate. Costs of 150.00 on sales of 1000.00 give 0.15.
DeliveryNoteCosts::Note::Note(double totalSales, double costs)
    : totalSales(rt::Decimal::fromDouble(totalSales, 2))
    , costs(costs)
    , perSales(costs != 0 && !this->totalSales.isZero() ? costs / this->totalSales.toDouble() : 0)
{
}

// The MrDelNH buffer must still hold the wanted note when this is called, since both the number
// and the total sales are taken from it.
const DeliveryNoteCosts::Note &DeliveryNoteCosts::forNote()
{
    return forNote(DELNH().DNNumber, DELNH().TotalSales);
}

DeliveryNoteCosts::Number DeliveryNoteCosts::folded(const char *number)
{
    // One byte per character, and the folded letters are one byte each (Windows-1252 holds the
    // Latin-1 letters at their own codes; the other bytes fold to themselves).
    Number out;
    // The cast to unsigned char keeps bytes from 0x80 up at their own codes; a negative char would
    // widen to a different 16-bit character before folding.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = char(rt::foldCase(char16_t(static_cast<unsigned char>(number[i]))));
    return out;
}

size_t DeliveryNoteCosts::NumberHash::operator()(const Number &number) const noexcept
{
    // The view is given its length because the ten bytes carry no terminating zero.
    return std::hash<std::string_view>()(std::string_view(number.data(), number.size()));
}

size_t DeliveryNoteCosts::NumberHash::operator()(const std::pair<qint32, Number> &payment) const noexcept
{
    // The multiplication spreads neighbouring payment numbers over the whole word before the XOR,
    // so the payments of one note do not crowd together. Equality is still decided by the pair
    // itself.
    return (*this)(payment.second) ^ (size_t(quint32(payment.first)) * 0x9E3779B97F4A7C15ull);
}

// A note already held is returned as it stands, and the totalSales passed with it is then ignored.
// The map does not move its elements when it grows, so the returned reference survives later
// insertions and ends only with clear().
const DeliveryNoteCosts::Note &DeliveryNoteCosts::forNote(const char (&noteNumber)[10], double totalSales)
{
    const Number number = folded(noteNumber);
    if (auto found = m_notes.find(number); found != m_notes.end())
        return found->second;
    return m_notes.try_emplace(number, totalSales, zrv01::trade::deliveryNoteCosts(noteNumber)).first->second;
}

// Nothing is stored in the members until both passes and the costing have succeeded, so a false
// return leaves the notes and payments as they were. A true return does not promise that the notes
// were gathered: when a pass would not pay, they are left for forNote to look up one by one. The
// passes overwrite the MrPayD and MrPayC buffers.
bool DeliveryNoteCosts::gather(const std::vector<Wanted> &notes)
{
    std::unordered_map<Number, double, NumberHash> wanted;   // folded note number -> total sales
    wanted.reserve(notes.size());
    for (const Wanted &w : notes) {
        const Number number = folded(w.number);
        // Notes already held are left out, and of several entries with the same folded number the
        // first one's total sales are kept.
        if (!m_notes.count(number))
            wanted.emplace(number, w.totalSales);
    }
    // With 100 wanted notes the look-ups count as 400 reads, so a file of 500 payment lines is
    // left to forNote, while one of 300 or 400 lines is read through here.
    rt::RecordFile &lines = ACCESS_MrPayD().file();
    // Note by note costs about two reads per note; a pass reads every payment line once.
    if (wanted.empty() || qint64(wanted.size()) * 4 < lines.records())
        return true;
    // Each payment of a wanted note with its lines on the note, then its cost rows for the note.
    std::unordered_map<std::pair<qint32, Number>, std::pair<std::vector<MrPayCRecord>, std::vector<MrPayDRecord>>,
                       NumberHash>
        pairs;
    lines.clearBuffer();
    lines.set(PAYD_DNNUMBERKEY);
    while (lines.next()) {
        const std::pair<qint32, Number> pair{qint32(PAYD().PayAutoNumber), folded(PAYD().DnNumber)};
        // The record is copied, because the next read overwrites the buffer it stands in.
        if (wanted.count(pair.second) && !m_payments.count(pair))
            pairs[pair].second.push_back(PAYD());
    }
    if (!endedCleanly(lines))
        return false;
    std::unordered_map<Number, double, NumberHash> sums;
    if (!pairs.empty()) {
        rt::RecordFile &costs = ACCESS_MrPayC().file();
        costs.clearBuffer();
        costs.set(PAYC_PAYAUTONUMBERKEY);
        while (costs.next()) {
            // Only payments found in the first pass have an entry here, so cost rows of other
            // notes or payments are passed over.
            const auto pair = pairs.find({qint32(PAYC().PayAutoNumber), folded(PAYC().DnNumber)});
            if (pair != pairs.end())
                pair->second.first.push_back(PAYC());
        }
        if (!endedCleanly(costs))
            return false;
        // Each payment costs its note as its form totals it (an agent's file's lines what the
        // file kept back of them).
        zrv01::trade::PaymentFileMarks marks;
        for (const auto &[pair, paid] : pairs) {
            double cost = 0;
            if (!zrv01::trade::paymentCostsOfNote(paid.first, paid.second, false, marks, &cost))
                return false;
            double &sum = sums[pair.second];
            // The sum is brought back to cents after each payment, so binary fractions do not
            // build up over many payments.
            sum = zrv01::trade::cents(sum + cost);
        }
    }
    for (const auto &[pair, paid] : pairs)
        m_payments.insert(pair);
    m_notes.reserve(m_notes.size() + wanted.size());
    for (const auto &[number, totalSales] : wanted) {
        const auto sum = sums.find(number);
        // A wanted note without payments is stored with costs of 0, so that forNote finds it and
        // does not search the payment files again.
        m_notes.insert_or_assign(number, Note(totalSales, sum == sums.end() ? 0.0 : sum->second));
    }
    return true;
}

// References and pointers obtained from forNote become invalid here, so no accumulation may be
// under way.
void DeliveryNoteCosts::clear()
{
    m_notes.clear();
    m_payments.clear();
}

// The key holds every field that tells rows apart, and fields an analysis level does not use stay
// equal in all its rows. The array compares from the first element on, which makes this field
// order the default order of writing. Season "2023" becomes 0x32303233, which sorts before "2024"
// as the text does.
AnalysisAccumulation::Key AnalysisAccumulation::keyOf(const MrW50Record &r)
{
    static_assert(sizeof r.SeasonCode == sizeof(quint32));
    return {qint64(qFromBigEndian<quint32>(r.SeasonCode)), qint64(r.AgentNumber), qint64(r.LandNumber),
            qint64(r.CropNumber), qint64(r.VarietyNumber), qint64(r.GradeNumber), qint64(r.PackNumber),
            qint64(r.CountNumber), qint64(r.MarketNumber), qint64(r.PickByCode)};
}

// A missing pack is remembered as well, so it is looked up only once. The pointer leads into the
// hash, where a later insertion may move the entry; use it before asking for another pack. A first
// look-up overwrites the MrPack buffer.
const double *AnalysisAccumulation::packUnits(quint32 packNumber)
{
    auto found = m_packs.find(packNumber);
    if (found == m_packs.end()) {
        PACK().PackNumber = packNumber;
        const bool have = ACCESS_MrPack().fetch(PACK_PACKNUMBERKEY);
        found = m_packs.insert(packNumber, std::make_pair(have, have ? PACK().Units : 0.0));
    }
    return found->first ? &found->second : nullptr;
}

// Each call adds the line again, so a line must be passed once per run. For example, a line
// selling 20 units for 200.00 from a note with perSales 0.15 adds 30.00 of costs; alone in its row
// it gives AveIncome (200 - 30) / 20 = 8.50.
MrW50Record &AnalysisAccumulation::addLine(const MrW50Record &key, const MrDelNDRecord &line,
                                          const DeliveryNoteCosts::Note &note, double scale)
{
    auto [it, added] = m_rows.try_emplace(keyOf(key), key);
    MrW50Record &row = it->second;
    // ConvMass is a mass already through the pack's units, so `scale` is not applied to it.
    if (const double *units = packUnits(line.PackNumber))
        row.ConvMass += (line.QtySold + line.Destroyed) * *units;
    row.QtyLoaded += line.QtyLoaded * scale;
    row.QtySold += line.QtySold * scale;
    row.QtyDestroyed += line.Destroyed * scale;
    // Of 100 loaded, 90 sold and 4 destroyed, 6 are short; the figure turns negative when more was
    // sold and destroyed than loaded.
    row.QtyShort += (line.QtyLoaded - (line.QtySold + line.Destroyed)) * scale;
    row.SalesIncome = zrv01::trade::cents(row.SalesIncome + zrv01::trade::cents(line.SalesIncome));
    if (note.perSales != 0)
        row.CostAmount += note.perSales * line.SalesIncome;
    // Ratios of the running sums. Sold and destroyed that cancel out divide by 0, which gives 0.
    const double units = row.QtySold + row.QtyDestroyed;
    // Both ratios are worked out afresh from the sums on each call, as averages of single lines
    // would not give the average of the row.
    row.AveIncome = units != 0 ? (row.SalesIncome - row.CostAmount) / units : 0;
    row.AveMassUnit = row.ConvMass != 0 ? row.SalesIncome / row.ConvMass : 0;
    return row;
}

const MrW50Record *AnalysisAccumulation::row(const MrW50Record &key) const
{
    const auto found = m_rows.find(keyOf(key));
    return found == m_rows.end() ? nullptr : &found->second;
}

// The rows are gone afterwards, but the packs read so far are kept for further rows; clear() drops
// both.
void AnalysisAccumulation::writeTo(zrv01::WorkFileWriter &writer, const Order &before)
{
    if (!before) {
        for (const auto &[key, row] : m_rows)
            writer.add(row);
    } else {
        // Pointers are sorted instead of copies of the records, which works because the map stays
        // unchanged until the rows are written. The stable sort keeps the map's key order among
        // rows that `before` finds equal.
        std::vector<const MrW50Record *> rows;
        rows.reserve(m_rows.size());
        for (const auto &[key, row] : m_rows)
            rows.push_back(&row);
        std::stable_sort(rows.begin(), rows.end(),
                         [&before](const MrW50Record *a, const MrW50Record *b) { return before(*a, *b); });
        for (const MrW50Record *row : rows)
            writer.add(*row);
    }
    m_rows.clear();
}

void AnalysisAccumulation::clear()
{
    m_rows.clear();
    m_packs.clear();
}

MrW50Record agentAnalysisKey(AgentLevel level, const MrDelNHRecord &header, const MrDelNDRecord &line)
{
    return agentAnalysisKey(level, header.AgentNumber, line);
}

// The record is zeroed first and its strings are blanked afterwards, since zeroing would wipe the
// blanks.
MrW50Record clearedWorkRow()
{
    MrW50Record key;
    std::memset(&key, 0, sizeof key);
    // Strings of a cleared record are blank.
    std::memset(key.VatCode, ' ', sizeof key.VatCode);
    std::memset(key.SeasonCode, ' ', sizeof key.SeasonCode);
    std::memset(key.Description, ' ', sizeof key.Description);
    std::memset(key.DnNumber, ' ', sizeof key.DnNumber);
    std::memset(key.Reference, ' ', sizeof key.Reference);
    std::memset(key.SortCodes, ' ', sizeof key.SortCodes);
    // One call blanks everything from AccCode up to, but not including, SalesDate. This relies on
    // the record's layout: a number placed between the two would be filled with blank bytes
    // instead of 0.
    std::memset(key.AccCode, ' ', offsetof(MrW50Record, SalesDate) - offsetof(MrW50Record, AccCode));
    std::memset(key.PalletNo, ' ', sizeof key.PalletNo);
    return key;
}

MrW50Record agentAnalysisKey(AgentLevel level, quint32 agentNumber, const MrDelNDRecord &line)
{
    MrW50Record key = clearedWorkRow();
    key.AgentNumber = agentNumber;
    // The cases run from the finest level to the coarsest and fall through, so each level also
    // takes the fields of the coarser ones: Pack sets pack, grade and crop. Land stands apart and
    // returns with only agent and land set.
    switch (level) {
    case AgentLevel::Land:
        key.LandNumber = line.LandNumber;
        return key;
    case AgentLevel::Variety:
        key.VarietyNumber = line.VarietyNumber;
        [[fallthrough]];
    case AgentLevel::Count:
        key.CountNumber = line.CountNumber;
        [[fallthrough]];
    case AgentLevel::Pack:
        key.PackNumber = line.PackNumber;
        [[fallthrough]];
    case AgentLevel::Grade:
        key.GradeNumber = line.GradeNumber;
        [[fallthrough]];
    case AgentLevel::Crop:
        key.CropNumber = line.CropNumber;
        break;
    }
    return key;
}

MrW50Record marketAnalysisKey(int level, quint32 agent, qint32 market, const MrDelNDRecord &line)
{
    MrW50Record key = clearedWorkRow();
    key.MarketNumber = market;
    key.CropNumber = line.CropNumber;
    // Levels 2 and 4 split by grade, levels 3 and 4 by agent. A field that is not split by stays
    // 0, so its lines fall into one row.
    if (level == 2 || level == 4)
        key.GradeNumber = line.GradeNumber;
    if (level == 3 || level == 4)
        key.AgentNumber = agent;
    return key;
}

// AveIncome changes with each added line, so this order is meaningful only once all lines are in,
// as when writeTo sorts.
bool marketRowBefore(const MrW50Record &a, const MrW50Record &b)
{
    if (a.MarketNumber != b.MarketNumber)
        return a.MarketNumber < b.MarketNumber;
    if (a.CropNumber != b.CropNumber)
        return a.CropNumber < b.CropNumber;
    if (a.GradeNumber != b.GradeNumber)
        return a.GradeNumber < b.GradeNumber;
    return a.AveIncome > b.AveIncome;
}

bool accumulateAgent(quint32 agentNumber, AgentLevel level, qint32 start, qint32 end, DeliveryNoteCosts &costs,
                     AnalysisAccumulation &rows)
{
    rt::RecordFile &heads = ACCESS_MrDelNH().file();
    rt::RecordFile &lines = ACCESS_MrDelND().file();
    MrDelNHRecord &header = DELNH();
    MrDelNDRecord &line = DELND();
    // The notes are keyed by agent and date: the period's notes stand together.
    heads.clearBuffer();
    header.AgentNumber = agentNumber;
    header.DNDate = start;
    // Agent and date both take part in the positioning, so reading begins at the agent's first
    // note dated on or after `start`.
    heads.setFromBuffer(DELNH_AGENTNUMBERKEY, 2);
    while (heads.next()) {
        // In key order, another agent or a date after `end` means that no wanted note follows, so
        // this is the normal successful end.
        if (header.AgentNumber != agentNumber || header.DNDate > end)
            return true;
        const quint32 note = header.HAutoNumber;
        lines.clearBuffer();
        line.HAutoNumber = note;
        lines.setFromBuffer(DELND_HAUTONUMBERKEY);
        while (lines.next()) {
            if (line.HAutoNumber != note)
                break;
            // forNote() reads the header buffer, which the loop over the lines leaves on the
            // current note. The first line of a note may cause payment reads; later lines get the
            // stored costs.
            rows.addLine(agentAnalysisKey(level, header, line), line, costs.forNote());
        }
        if (!endedCleanly(lines))
            return false;
    }
    return endedCleanly(heads);
}

} // namespace zrv03

namespace zrv03 {

bool AgentNotes::addAgent(quint32 agentNumber, qint32 start, qint32 end)
{
    ACCESS_MrDelNH().file().clearBuffer();
    DELNH().AgentNumber = agentNumber;
    DELNH().DNDate = start;
    // The test reads the live header buffer, so it judges the note just read and not the one set
    // up for positioning.
    return addNotes(DELNH_AGENTNUMBERKEY, [agentNumber] { return DELNH().AgentNumber == agentNumber; }, end);
}

bool AgentNotes::addMarket(qint32 marketNumber, qint32 start, qint32 end)
{
    ACCESS_MrDelNH().file().clearBuffer();
    DELNH().MarketNumber = marketNumber;
    DELNH().DNDate = start;
    return addNotes(DELNH_MARKETDELDATENOKEY, [marketNumber] { return DELNH().MarketNumber == marketNumber; }, end);
}

// The caller must have put the agent or market number and the start date into the cleared MrDelNH
// buffer. Notes are appended to those already gathered, and those read before an error remain in
// the list.
bool AgentNotes::addNotes(int key, const std::function<bool()> &same, qint32 end)
{
    // The notes are keyed by number and date: the period's notes stand together.
    rt::RecordFile &heads = ACCESS_MrDelNH().file();
    MrDelNHRecord &header = DELNH();
    heads.setFromBuffer(key, 2);
    while (heads.next()) {
        if (!same() || header.DNDate > end)
            return true;
        // The header's values are copied because the next read replaces the buffer, and the lines
        // are read only after all notes are gathered.
        Note note{header.HAutoNumber, header.AgentNumber, header.MarketNumber, {}, header.TotalSales};
        std::memcpy(note.number, header.DNNumber, sizeof note.number);
        m_notes.push_back(note);
    }
    return endedCleanly(heads);
}

bool AgentNotes::accumulate(AgentLevel level, DeliveryNoteCosts &costs, AnalysisAccumulation &rows,
                            const std::function<bool(int)> &progress)
{
    return accumulate([level](const Note &n, const MrDelNDRecord &line) { return agentAnalysisKey(level, n.agent, line); },
                      costs, rows, progress);
}

bool AgentNotes::accumulate(const KeyOf &keyOf, DeliveryNoteCosts &costs, AnalysisAccumulation &rows,
                            const std::function<bool(int)> &progress)
{
    if (m_notes.empty())
        return true;
    std::vector<DeliveryNoteCosts::Wanted> wanted;
    wanted.reserve(m_notes.size());
    QHash<quint32, qsizetype> byHeader;
    quint32 low = m_notes.front().header;
    quint32 high = low;
    for (const Note &n : m_notes) {
        // Only a pointer to the number is passed on, so m_notes must not change while the costs
        // are gathered.
        wanted.push_back({n.number, n.totalSales});
        byHeader.insert(n.header, qsizetype(&n - m_notes.data()));
        low = qMin(low, n.header);
        high = qMax(high, n.header);
    }
    // This comes before the lines are read, so that the note costs are at hand where one pass over
    // the payments pays.
    if (!costs.gather(wanted))
        return false;

    rt::RecordFile &lines = ACCESS_MrDelND().file();
    MrDelNDRecord &line = DELND();
    // Each note's costs are looked up once; the costs of the notes met stay where they are.
    std::vector<const DeliveryNoteCosts::Note *> noteCosts(m_notes.size(), nullptr);
    // Costs are fetched when a note's first line turns up, so a note without lines asks for none.
    auto add = [&](size_t i) {
        const Note &n = m_notes[i];
        if (!noteCosts[i])
            noteCosts[i] = &costs.forNote(n.number, n.totalSales);
        rows.addLine(keyOf(n, line), line, *noteCosts[i]);
    };
    const double span = double(high - low) + 1;
    // The notes' lines lie close together when the notes fill much of their span of numbers:
    // one pass over that span reads fewer rows than a look-up per note would cost.
    if (span <= 4.0 * double(m_notes.size())) {
        lines.clearBuffer();
        line.HAutoNumber = low;
        lines.setFromBuffer(DELND_HAUTONUMBERKEY);
        qint64 read = 0;
        while (lines.next()) {
            if (line.HAutoNumber > high)
                return true;
            // The percentage follows the position in the span of numbers rather than the count of
            // lines, which is not known beforehand.
            if (++read % 2000 == 0 && !progress(int((line.HAutoNumber - low) * 100.0 / span)))
                return false;
            // Lines of notes that were not gathered, such as another agent's, lie in the same span
            // and are skipped.
            if (const auto found = byHeader.constFind(quint32(line.HAutoNumber)); found != byHeader.constEnd())
                add(size_t(found.value()));
        }
        return endedCleanly(lines);
    }
    for (size_t i = 0; i < m_notes.size(); ++i) {
        const Note &n = m_notes[i];
        // The first call comes at note 0, before any line is read, so `progress` must be callable
        // even for a single note.
        if (i % 200 == 0 && !progress(int(i * 100 / m_notes.size())))
            return false;
        lines.clearBuffer();
        line.HAutoNumber = n.header;
        lines.setFromBuffer(DELND_HAUTONUMBERKEY);
        while (lines.next() && line.HAutoNumber == n.header)
            add(i);
        if (!endedCleanly(lines))
            return false;
    }
    return true;
}

} // namespace zrv03
