// The agent sales analysis report; see salesanalysisreport.h. A footer prints while the next
// row already stands in the buffers, so the agent's name and quantity on hand that its footer
// shows are kept from the agent's last row.
#include "analysis/salesanalysisreport.h"

#include <memory>

#include "analysis/analysisreportparts.h"
#include "analysis/zrv03library.h"
#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/workfile.h"
#include "base/services/listview.h"
#include "runtime/core/picture.h"
#include "runtime/records/filemanager.h"

namespace zrv03 {

namespace {

using zrv01::ReportColumn;
using zrv01::textColumn;
using zrv01::numberColumn;
using zrv01::reportDate;

// One object serves a whole print run: the row callback writes it through `add()` and the agent
// footer's lambdas read it, so they must all hold the same shared pointer.
struct AgentOnHand
{
    bool started = false;
    quint32 agent = 0;
    double onHand = 0;      // the agent's loaded less sold up to the row before the footer
    QString name;

    void add()
    {
        // Adds the current work row to the agent's balance, starting again from 0 when the agent
        // number changes, so rows must arrive agent by agent. A line row carries only a loaded
        // quantity and a sale row only a sold one: 100 loaded, then 30 and 20 sold, leaves 50.
        const quint32 number = W50().AgentNumber;
        if (!started || number != agent)
            onHand = 0;
        started = true;
        agent = number;
        onHand += W50().QtyLoaded - W50().QtySold;
        name = code(AGENT().Name).toString();
    }
};

zrv01::WorkFileLayout layoutWith(const std::shared_ptr<AgentOnHand> &agent, const QString &from, const QString &to,
                                 qint32 start, qint32 end)
{
    zrv01::WorkFileReportSpec spec;
    spec.name = QStringLiteral("PrintSalesAnalysis");
    spec.title = QStringLiteral("Agent Sales Analysis");
    spec.landscape = true;
    // The lambda keeps its own copies of the range and picks the language when it is called, not
    // when the layout is built.
    spec.range = [from, to, start, end] {
        if (GLO_LANGUAGENO() == 2)
            return QStringLiteral("Vanaf Agent ") + from + QStringLiteral(" tot ") + to
                   + QStringLiteral("    Vir periode ") + reportDate(start) + QStringLiteral(" tot ") + reportDate(end);
        return QStringLiteral("From Agent ") + from + QStringLiteral(" to ") + to + QStringLiteral("    For period ")
               + reportDate(start) + QStringLiteral(" to ") + reportDate(end);
    };
    // Crop, grade and variety texts come from their own files' buffers, not from the work row, so
    // a view printing this layout needs lookups that fill those buffers for each row.
    spec.columns = {
        textColumn("DNdate", 10, [] { return qint64(W50().Transdate); }, "@d17b"),
        textColumn("DN #", 10, [] { return code(W50().DnNumber); }, "@s10b"),
        textColumn("Crop", 20, [] { return code(CROP().Description); }, "@s25"),
        textColumn("Grade", 20, [] { return code(GRADE().Description); }, "@s25b"),
        textColumn("Variety", 20, [] { return code(CROPV().Description); }, "@s25b"),
        textColumn("Sales Date", 10, [] { return qint64(W50().SalesDate); }, "@d17b"),
        numberColumn("Qty Load", 13, [] { return W50().QtyLoaded; }, "@n-13.3b", "@n12.3b"),
        numberColumn("Sales Qty", 13, [] { return W50().QtySold; }, "@n-13.3b", "@n12.3b"),
        numberColumn("Unit Price", 10, [] { return W50().UnitPrice; }, "@n10.2b"),
        numberColumn("On Hand", 16, [] { return W50().QtyShort; }, "@n13.3b"),
        numberColumn("Ave Price", 13, [] { return W50().AveIncome; }, "@n-13.2b"),
    };
    const rt::ReportFont heading{.pointSize = 10, .style = rt::fontstyle::Bold};
    // The header may read AGENT directly because the new agent's row is already in the buffers;
    // the footer must use the kept values. Its positions 2 and 9 count from 0 and stand for Crop
    // and On Hand, so adding or moving a column means adjusting them.
    spec.groups.push_back(
        {.breakValue = [] { return qint64(W50().AgentNumber); },
         .header = {{.value = [] { return code(AGENT().AgentCode); }, .picture = QStringLiteral("@s4"), .x = 0,
                     .chars = 6, .font = heading},
                    {.value = [] { return code(AGENT().Name); }, .picture = QStringLiteral("@s25"), .x = 500,
                     .chars = 30, .font = heading}},
         .footerLabel = QStringLiteral("Agent Totals .:"),
         .footer = {underColumn(2, [agent] { return agent->name; }, QStringLiteral("@s25")),
                    underColumn(9, [agent] { return agent->onHand; }, QStringLiteral("@n-16.3b"))}});
    spec.totalsLabel = QStringLiteral("Report Totals .:");
    return zrv01::buildWorkFileReport(spec);
}

} // namespace

// The state made here is not reachable by the caller, so nothing feeds it and its footer values
// stay an empty name and 0; printing goes through `PRINTSALESANALYSIS`, which connects `add()`.
zrv01::WorkFileLayout salesAnalysisLayout(const QString &from, const QString &to, qint32 start, qint32 end)
{
    return layoutWith(std::make_shared<AgentOnHand>(), from, to, start, end);
}

} // namespace zrv03

// Prints the work file as it stands, in CountNumber order, so it must be filled beforehand; the
// range arguments only supply heading text and select no rows.
void PRINTSALESANALYSIS(const QString &from, const QString &to, qint32 start, qint32 end)
{
    auto agent = std::make_shared<zrv03::AgentOnHand>();
    const zrv01::WorkFileLayout layout = zrv03::layoutWith(agent, from, to, start, end);
    zrv01::ListView view(ACCESS_MrW50(), W50_KEYCOUNT);
    // Each lambda copies the row's number into the other file's key field, which the lookup then
    // reads by. The agent lookup also supplies the name that `add()` keeps.
    view.addLookup(ACCESS_MrCropV(), CROPV_VARIETYNUMBERKEY, [] { CROPV().VarietyNumber = W50().VarietyNumber; });
    view.addLookup(ACCESS_MrGrade(), GRADE_GRADENUMBERKEY, [] { GRADE().GradeNumber = W50().GradeNumber; });
    view.addLookup(ACCESS_MrAgent(), AGENT_AGENTNUMBERKEY, [] { AGENT().AgentNumber = W50().AgentNumber; });
    view.addLookup(ACCESS_MrCrop(), CROP_CROPNUMBERKEY, [] { CROP().CropNumber = W50().CropNumber; });
    zrv01::runWorkFileReport(QStringLiteral("zrv03"), zrv03::GlobalErrors(), layout, view, W50_KEYCOUNT,
                             [] { return double(W50().CountNumber); }, [agent] { agent->add(); });
}
