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

    // Takes the land in the MrLand buffer.
    [[nodiscard]] bool addLand() { return addMaster(); }
    MrW50Record keyOf(const MrDelNDRecord &line, quint32 agent, qint32 market) const override;

protected:
    rt::FileManager &masterFile() const override;
    int lineKey() const override;
    quint32 masterOf(const MrDelNDRecord &line) const override;
    void linkLines(quint32 master) const override;
    quint32 takeMaster() override;
    void codeRow(MrW50Record &row) const override;
    void areaRatios(MrW50Record &row, const MrDelNDRecord &line) override;

private:
    struct Land
    {
        quint32 farm;
        char code[4];
        double area;
    };
    int m_level;
    QHash<quint32, Land> m_lands;   // the lands taken
};

} // namespace zrv03
