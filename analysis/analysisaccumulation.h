// How delivery lines become the rows of an analysis in the work file: one row per analysis key
// with the summed quantities, income and share of the market costs of every line under that key,
// and the per-unit and per-mass ratios of those sums; and the market costs of a delivery note as
// its payments recorded them (each note's costs gathered once per run, each payment's cost lines
// for a note added once). Widget-free: the windows call it inside their fill, and tests call it
// on the thread's record files.
#pragma once

#include <array>
#include <functional>
#include <vector>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <QHash>
#include <QString>

#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "runtime/core/decimal.h"
#include "zrv03_export.h"

namespace zrv01 {
class WorkFileWriter;
} // namespace zrv01

namespace zrv03 {

class ORVA_ZRV03_EXPORT DeliveryNoteCosts
{
public:
    struct Note
    {
        Note(double totalSales, double costs);
        rt::Decimal totalSales;   // the note's total sales, held to 2 places
        double costs = 0;         // the cost amounts of its payments
        double perSales = 0;      // the costs over the total sales, 0 when either is 0
    };

    // The note whose header stands in the MrDelNH buffer (the reference stays valid until clear()). The first time a note is asked for,
    // its payment lines (MrPayD by note number) and the cost lines of each payment for the note
    // (MrPayC) are read; a payment met again for the same note adds nothing more.
    const Note &forNote();
    const Note &forNote(const char (&number)[10], double totalSales);
    // Gathers the costs of many notes at once, by one pass over MrPayD and one over MrPayC,
    // when that reads less than asking note by note would; the notes are then at hand.
    struct Wanted
    {
        const char *number;   // 10 characters
        double totalSales;
    };
    [[nodiscard]] bool gather(const std::vector<Wanted> &notes);
    void clear();

private:
    // A note number as notes are told apart: its 10 bytes with the letters folded (numbers of one
    // width are equal without their trailing blanks exactly when their bytes are).
    using Number = std::array<char, 10>;
    static Number folded(const char *number);
    struct NumberHash
    {
        size_t operator()(const Number &number) const noexcept;
        size_t operator()(const std::pair<qint32, Number> &payment) const noexcept;
    };
    // By the folded note number; a note once asked for stays where it is.
    std::unordered_map<Number, Note, NumberHash> m_notes;
    std::unordered_set<std::pair<qint32, Number>, NumberHash> m_payments;   // (payment number, note) added
};

// The rows of one run, kept in memory by their work-file key until they are written.
class ORVA_ZRV03_EXPORT AnalysisAccumulation
{
public:
    // Adds the line to the row whose key fields `key` holds (every other field of `key` is 0 or
    // blank; a new row is a copy of `key`), with its share of the note's costs, and returns the
    // row. The line's pack (MrPack, read once per run) gives the mass; a missing pack adds no
    // mass and says nothing. `scale` multiplies the four quantities (a pack's mass per unit, to
    // count them as mass). The ratios follow the row's sums; a divisor of 0 gives 0, a sum as a
    // divisor counting as a whole.
    MrW50Record &addLine(const MrW50Record &key, const MrDelNDRecord &line, const DeliveryNoteCosts::Note &note,
                         double scale = 1);
    // The mass of one unit of the pack, or nullptr when the pack does not exist.
    const double *packUnits(quint32 packNumber);
    // Hands every row to `writer` and forgets them: in key order, or, given `before`, in the order
    // it gives (rows it finds equal stay in key order).
    using Order = std::function<bool(const MrW50Record &, const MrW50Record &)>;
    void writeTo(zrv01::WorkFileWriter &writer, const Order &before = {});
    size_t rowCount() const { return m_rows.size(); }
    // The row of `key`, or nullptr.
    const MrW50Record *row(const MrW50Record &key) const;
    void clear();

private:
    // The full-code key: season (its 4 bytes as one big-endian number, so that it compares as its
    // bytes do), agent, land, crop, variety, grade, pack, count, market, harvester.
    using Key = std::array<qint64, 10>;
    static Key keyOf(const MrW50Record &row);

    std::map<Key, MrW50Record> m_rows;
    QHash<quint32, std::pair<bool, double>> m_packs;   // pack number -> (found, units)
};

// The notes of one run, gathered agent by agent or market by market (in the order the masters are
// read), whose lines are then accumulated: by one pass over the lines file when the notes' lines lie
// close together in it (a long period), else note by note. Rows are sums, so the order in which lines
// reach them does not change them.
enum class AgentLevel : int;
class ORVA_ZRV03_EXPORT AgentNotes
{
public:
    struct Note
    {
        quint32 header;      // DELNH:HAUTONUMBER
        quint32 agent;
        qint32 market;
        char number[10];     // DELNH:DNNUMBER
        double totalSales;
    };
    // The work-file key of a line of a note.
    using KeyOf = std::function<MrW50Record(const Note &, const MrDelNDRecord &)>;

    // Adds the notes of `agentNumber` (of `marketNumber`) dated from `start` to `end` (both
    // inclusive). False when reading failed; the thread's error status says why.
    [[nodiscard]] bool addAgent(quint32 agentNumber, qint32 start, qint32 end);
    [[nodiscard]] bool addMarket(qint32 marketNumber, qint32 start, qint32 end);
    size_t count() const { return m_notes.size(); }
    // Accumulates every line of the gathered notes under its key. `progress(percent)` runs now
    // and then; when it answers false the reading stops and false is returned. False also when
    // reading failed.
    [[nodiscard]] bool accumulate(const KeyOf &keyOf, DeliveryNoteCosts &costs, AnalysisAccumulation &rows,
                                  const std::function<bool(int)> &progress);
    // The same at an agent analysis level.
    [[nodiscard]] bool accumulate(AgentLevel level, DeliveryNoteCosts &costs, AnalysisAccumulation &rows,
                                  const std::function<bool(int)> &progress);
    void clear() { m_notes.clear(); }

private:
    // Adds the notes of key `key` whose first component is in the buffer, from `start` to `end`.
    bool addNotes(int key, const std::function<bool()> &same, qint32 end);

    std::vector<Note> m_notes;
};

// Analysis levels of the agent analysis window.
enum class AgentLevel : int { Crop = 1, Grade = 2, Pack = 3, Count = 4, Variety = 5, Land = 6 };

// A work-file row with every number 0 and every string blank.
ORVA_ZRV03_EXPORT MrW50Record clearedWorkRow();

// The work-file key of the line at `level`: the note's agent and the level's fields of the line.
ORVA_ZRV03_EXPORT MrW50Record agentAnalysisKey(AgentLevel level, const MrDelNHRecord &header,
                                               const MrDelNDRecord &line);
ORVA_ZRV03_EXPORT MrW50Record agentAnalysisKey(AgentLevel level, quint32 agentNumber, const MrDelNDRecord &line);

// The work-file key of a line of a note of `agent` to `market` at a market analysis level: 1 crop,
// 2 crop and grade, 3 crop and agent, 4 crop, grade and agent (all under the market).
ORVA_ZRV03_EXPORT MrW50Record marketAnalysisKey(int level, quint32 agent, qint32 market, const MrDelNDRecord &line);
// The order the market reports print the rows of one market in: crop, grade, then the best nett
// price per unit first.
ORVA_ZRV03_EXPORT bool marketRowBefore(const MrW50Record &a, const MrW50Record &b);

// Adds the lines of the notes of `agentNumber` dated from `start` to `end` (both inclusive) at
// `level`. False when reading a file failed; the thread's error status says why.
[[nodiscard]] ORVA_ZRV03_EXPORT bool accumulateAgent(quint32 agentNumber, AgentLevel level, qint32 start, qint32 end,
                                                     DeliveryNoteCosts &costs, AnalysisAccumulation &rows);

} // namespace zrv03
