// The crop analysis: every delivery line of a crop whose note is dated in the period becomes part
// of the work-file row of its crop and level key (grade, land, agent, market, variety, pack,
// count, or variety with pack and count), which carries a sort code made of the crop's code and
// the level's codes, 4 characters each. Quantities are units, or masses when asked for (a line
// whose pack is gone is then left out, and its note named afterwards); the yield is the sold and
// destroyed quantity over the crop's area, or the variety's at the variety levels.
// Widget-free: the crop analysis window calls it crop by crop, and so do tests and benchmarks.
#pragma once

#include <functional>

#include <QHash>
#include <QStringList>

#include "analysis/analysisaccumulation.h"
#include "zrv03_export.h"

namespace zrv03 {

// The levels, by their value in the window.
enum class CropLevel : int { Grade = 1, Land = 2, Agent = 3, Market = 4, Variety = 5, Pack = 6, Count = 7,
                             VarietyCount = 8 };

class ORVA_ZRV03_EXPORT CropAnalysis
{
public:
    CropAnalysis(CropLevel level, bool mass, qint32 start, qint32 end);

    // Adds the lines of the crop in the MrCrop buffer. `keepAlive` runs now and then; when it
    // answers false the reading stops. False when stopped or when reading failed (the thread's
    // error status says why).
    [[nodiscard]] bool addCrop(const std::function<bool()> &keepAlive = {});
    // Hands the rows to `writer` in the order their report prints them, and forgets them.
    void writeTo(zrv01::WorkFileWriter &writer);
    size_t rowCount() const { return m_rows.rowCount(); }
    const AnalysisAccumulation &rows() const { return m_rows; }
    // In mass mode: the notes with a line whose pack does not exist, in the order met.
    const QStringList &notesWithoutPack() const { return m_withoutPack; }
    // The work-file key of a line of a note of `agent` to `market` at the level (sort code not set).
    MrW50Record keyOf(const MrDelNDRecord &line, quint32 agent, qint32 market) const;

private:
    struct Head
    {
        quint32 agent;
        qint32 market;
        char number[10];
        double totalSales;
    };
    bool readNotes();
    void setSortCode(MrW50Record &row) const;
    double varietyArea(quint16 variety);

    CropLevel m_level;
    bool m_mass;
    qint32 m_start;
    qint32 m_end;
    bool m_notesRead = false;
    char m_cropCode[4] = {' ', ' ', ' ', ' '};   // the crop being read
    QHash<quint32, Head> m_heads;              // the period's notes by header number
    QHash<quint16, double> m_varietyAreas;
    DeliveryNoteCosts m_costs;
    AnalysisAccumulation m_rows;
    QStringList m_withoutPack;
};

// The message that names the notes whose lines were left out for want of their pack, in the
// user's language.
ORVA_ZRV03_EXPORT QString notesWithoutPackMessage(const QStringList &notes);

} // namespace zrv03
