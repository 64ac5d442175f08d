// The analyses that read the delivery lines of one master record after another (the lines of a
// crop, or of a land): every line whose note is dated in the period becomes part of the work-file
// row of its key, which carries its codes and sort code from when it is added. Quantities are units,
// or masses when asked for: a line whose pack is gone cannot be weighed, so it then adds no
// quantity (its income and cost share still count) and its note is named afterwards. Widget-free: the windows call it master by master, and so do tests
// and benchmarks.
#pragma once

#include <functional>

#include <QHash>
#include <QSet>
#include <QStringList>

#include "analysis/analysisaccumulation.h"
#include "zrv03_export.h"

namespace rt {
class FileManager;
} // namespace rt

namespace zrv03 {

class ORVA_ZRV03_EXPORT LinesAnalysis
{
public:
    LinesAnalysis(bool mass, qint32 start, qint32 end);
    virtual ~LinesAnalysis();
    LinesAnalysis(const LinesAnalysis &) = delete;
    LinesAnalysis &operator=(const LinesAnalysis &) = delete;

    // Takes the master record in its buffer into the analysis; its lines are read by read().
    // False when reading the period's notes failed (the thread's error status says why).
    [[nodiscard]] bool addMaster();
    // Reads the lines of the masters taken: by one pass over the lines file when they hold much of
    // it, else master by master. `progress(percent)` runs now and then; when it answers false the
    // reading stops. False when stopped or when reading failed (the thread's error status says why).
    [[nodiscard]] bool read(const std::function<bool(int)> &progress = {});
    // Hands the rows to `writer` in the order their report prints them, and forgets them.
    void writeTo(zrv01::WorkFileWriter &writer);
    size_t rowCount() const { return m_rows.rowCount(); }
    const AnalysisAccumulation &rows() const { return m_rows; }
    // In mass mode: the notes with a line whose pack does not exist, in the order met.
    const QStringList &notesWithoutPack() const { return m_withoutPack; }
    // The work-file key of a line of a note of `agent` to `market` (codes not set).
    virtual MrW50Record keyOf(const MrDelNDRecord &line, quint32 agent, qint32 market) const = 0;

protected:
    // The master file, the key of the lines file whose first component is the master's number,
    // and the number of a line's master.
    virtual rt::FileManager &masterFile() const = 0;
    virtual int lineKey() const = 0;
    virtual quint32 masterOf(const MrDelNDRecord &line) const = 0;
    // Puts `master` in the lines buffer as the key's first component.
    virtual void linkLines(quint32 master) const = 0;
    // Keeps what the rows need of the master in its buffer (codes, area); returns its number.
    virtual quint32 takeMaster() = 0;
    // Fills the codes and sort code of a row about to be added.
    virtual void codeRow(MrW50Record &row) const = 0;
    // The ratios over an area, after the line was added to `row`.
    virtual void areaRatios(MrW50Record &row, const MrDelNDRecord &line) = 0;
    // The order the report prints rows of one sort code in; empty: key order.
    virtual AnalysisAccumulation::Order order() const { return {}; }

private:
    struct Head
    {
        quint32 agent;
        qint32 market;
        char number[10];
        double totalSales;
        const DeliveryNoteCosts::Note *costs;   // once asked for
    };
    bool readNotes();
    void addLine(const MrDelNDRecord &line);

    bool m_mass;
    qint32 m_start;
    qint32 m_end;
    bool m_notesRead = false;
    QHash<quint32, Head> m_heads;              // the period's notes by header number
    DeliveryNoteCosts m_costs;
    AnalysisAccumulation m_rows;
    QStringList m_withoutPack;
    QSet<quint32> m_masters;                   // the masters taken
};

// The message that names the notes whose lines were left out for want of their pack, in the
// user's language.
ORVA_ZRV03_EXPORT QString notesWithoutPackMessage(const QStringList &notes);

// Copies the 4-character code of the record of `file` that `link` names (by putting its number in
// the buffer) and `key` finds into `to`; blanks when there is none.
void copyCode(rt::FileManager &file, int key, const std::function<void()> &link, const char *field, char *to);

// Orders rows by their sort codes as the sort-code key compares them.
int compareSortCodes(const MrW50Record &a, const MrW50Record &b);

} // namespace zrv03
