// A parameter window whose Print gathers the delivery notes of each master record in the range
// (an agent's or a market's notes of the period), then accumulates their lines into analysis
// rows, which reach the work file in the order its report prints them.
#pragma once

#include "analysis/analysisaccumulation.h"
#include "base/services/parameterwindow.h"
#include "zrv03_export.h"

namespace zrv03 {

class ORVA_ZRV03_EXPORT NotesAnalysisWindow : public zrv01::ParameterWindow
{
public:
    using zrv01::ParameterWindow::ParameterWindow;

protected:
    // Adds the notes of the master record in the buffer, dated in the period.
    virtual bool addNotes(AgentNotes &notes) = 0;
    // The work-file key of a line of a note.
    virtual AgentNotes::KeyOf keyOf() const = 0;
    // The order the rows are written in; empty: key order.
    virtual AnalysisAccumulation::Order order() const { return {}; }

    void startFill() override;
    bool fillFor() override;
    bool finishFill() override;

private:
    AgentNotes m_notes;
    DeliveryNoteCosts m_costs;
    AnalysisAccumulation m_rows;
};

} // namespace zrv03
