// The land analysis: the lines of each land in the period, at one of six levels (crop; crop and
// grade; with pack; with count; with variety; crop and pack). Each row carries the codes of its
// land's farm, the land, the crop and the level, and a sort code of farm, land, crop and the
// level's codes, 4 characters each (at the variety level the variety before the count), so that
// the lands print farm by farm; its yield and income per area are over the land's area.
#pragma once

#include "analysis/linesanalysis.h"
#include "zrv03_export.h"

namespace zrv03 {

class ORVA_ZRV03_EXPORT LandAnalysis final : public LinesAnalysis
{
public:
    // `level` 1 to 6; any other value is level 6.
    LandAnalysis(int level, bool mass, qint32 start, qint32 end);

    // The lines of the land in the MrLand buffer.
    [[nodiscard]] bool addLand(const std::function<bool()> &keepAlive = {}) { return addMaster(keepAlive); }
    MrW50Record keyOf(const MrDelNDRecord &line, quint32 agent, qint32 market) const override;

protected:
    int lineKey() const override;
    quint32 startMaster() override;
    bool belongs(const MrDelNDRecord &line, quint32 master) const override;
    void codeRow(MrW50Record &row) const override;
    void areaRatios(MrW50Record &row, const MrDelNDRecord &line) override;

private:
    int m_level;
    quint32 m_landNumber = 0;     // the land being read
    quint32 m_farmNumber = 0;
    char m_landCode[4] = {' ', ' ', ' ', ' '};
    double m_area = 0;
};

} // namespace zrv03
