// The analyses that read the delivery lines of one master record after another (the lines of a
// crop, or of a land): every line whose note is dated in the period becomes part of the work-file
// row of its key, which carries its codes and sort code from when it is added. Quantities are units,
// or masses when asked for: a line whose pack is gone cannot be weighed, so it is then left out
// and its note named afterwards. Widget-free: the windows call it master by master, and so do tests
// and benchmarks.
#pragma once

#include <functional>

#include <QHash>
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

    // Adds the lines of the master record in its buffer. `keepAlive` runs now and then; when it
    // answers false the reading stops. False when stopped or when reading failed (the thread's
    // error status says why).
    [[nodiscard]] bool addMaster(const std::function<bool()> &keepAlive = {});
    // Hands the rows to `writer` in the order their report prints them, and forgets them.
    void writeTo(zrv01::WorkFileWriter &writer);
    size_t rowCount() const { return m_rows.rowCount(); }
    const AnalysisAccumulation &rows() const { return m_rows; }
    // In mass mode: the notes with a line whose pack does not exist, in the order met.
    const QStringList &notesWithoutPack() const { return m_withoutPack; }
    // The work-file key of a line of a note of `agent` to `market` (codes not set).
    virtual MrW50Record keyOf(const MrDelNDRecord &line, quint32 agent, qint32 market) const = 0;

protected:
    // The key of the lines file whose first component is the master's number, and that number
    // taken from the master's buffer (which the reading may not keep).
    virtual int lineKey() const = 0;
    virtual quint32 startMaster() = 0;
    // Whether the line read still belongs to the master of number `master`.
    virtual bool belongs(const MrDelNDRecord &line, quint32 master) const = 0;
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
    };
    bool readNotes();

    bool m_mass;
    qint32 m_start;
    qint32 m_end;
    bool m_notesRead = false;
    QHash<quint32, Head> m_heads;              // the period's notes by header number
    DeliveryNoteCosts m_costs;
    AnalysisAccumulation m_rows;
    QStringList m_withoutPack;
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
