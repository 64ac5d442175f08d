// The crop analysis: the lines of each crop in the period, at one of eight levels (grade, land,
// agent, market, variety, pack, count, or variety with pack and count); each row's sort code is the
// crop's code and the level's codes, 4 characters each, and its yield the sold and destroyed
// quantity over the crop's area, or the variety's at the variety levels.
#pragma once

#include "analysis/linesanalysis.h"
#include "zrv03_export.h"

namespace zrv03 {

// The levels, by their value in the window.
enum class CropLevel : int { Grade = 1, Land = 2, Agent = 3, Market = 4, Variety = 5, Pack = 6, Count = 7,
                             VarietyCount = 8 };

class ORVA_ZRV03_EXPORT CropAnalysis final : public LinesAnalysis
{
public:
    CropAnalysis(CropLevel level, bool mass, qint32 start, qint32 end);

    // Takes the crop in the MrCrop buffer.
    [[nodiscard]] bool addCrop() { return addMaster(); }
    MrW50Record keyOf(const MrDelNDRecord &line, quint32 agent, qint32 market) const override;

protected:
    rt::FileManager &masterFile() const override;
    int lineKey() const override;
    quint32 masterOf(const MrDelNDRecord &line) const override;
    void linkLines(quint32 master) const override;
    quint32 takeMaster() override;
    void codeRow(MrW50Record &row) const override;
    void areaRatios(MrW50Record &row, const MrDelNDRecord &line) override;
    AnalysisAccumulation::Order order() const override;

private:
    double varietyArea(quint16 variety);

    struct Crop
    {
        char code[4];
        double area;
    };
    CropLevel m_level;
    QHash<quint32, Crop> m_crops;   // the crops taken
    QHash<quint16, double> m_varietyAreas;
};

} // namespace zrv03
