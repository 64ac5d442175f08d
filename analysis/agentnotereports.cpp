// The reports of the note-listing windows; see agentnotes.h.
#include <memory>

#include "analysis/agentnotes.h"
#include "analysis/zrv03library.h"
#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/workfile.h"
#include "base/services/listview.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filemanager.h"

namespace zrv03 {

namespace {

using zrv01::ReportColumn;
using zrv01::textColumn;
using zrv01::numberColumn;

// Prints four listings from the rows of one work table. Each global procedure at the end passes
// its kind and range to printNotes, which has agentNotesLayout build the columns and groups, opens
// a view of W50 in a fitting key order, adds the look-ups and hands all of it to
// runWorkFileReport. The column callbacks read global record buffers, so a value is right only
// while its row and looked-up records are loaded. The rows must be in the work table beforehand;
// nothing here adds any.
template<size_t N>
QVariant text(const char (&field)[N])
{
    return rt::clipString(rt::fromStringField(field, int(N)));
}

// The one width sets the column, both pictures and both fraction widths, so they can't drift
// apart: a width of 13 gives "@n13.3b" for the rows and "@n13.3", without the b, for the totals.
ReportColumn quantityColumn(const char *head, int width, rt::ValueCallback value)
{
    return {.head = QString::fromLatin1(head), .chars = width, .value = std::move(value),
            .picture = QStringLiteral("@n%1.3b").arg(width), .fraction = width,
            .totalPicture = QStringLiteral("@n%1.3").arg(width), .totalFraction = width};
}

// Crates leaves the switch and takes the return at the end, which also gives a result for a value
// outside the enum.
const char *reportName(AgentNotesReport report)
{
    switch (report) {
    case AgentNotesReport::Outstanding: return "PrintAgentOutstanding";
    case AgentNotesReport::Completed: return "PrintAgentCompleted";
    case AgentNotesReport::Short: return "PrintAgentDeliveriesShort";
    case AgentNotesReport::Crates: break;
    }
    return "PrintAgentCrateAnalysis";
}

} // namespace

QString agentNotesReportName(AgentNotesReport report)
{
    return QString::fromLatin1(reportName(report));
}

// Builds the parts common to the four kinds first, then lets the switch add columns and titles or
// overwrite the defaults.
zrv01::WorkFileLayout agentNotesLayout(AgentNotesReport report, const QString &from, const QString &to, qint32 start,
                                       qint32 end)
{
    zrv01::WorkFileReportSpec spec;
    spec.name = agentNotesReportName(report);
    // The range values are captured by copy because the callback is kept in the layout and may run
    // after the arguments are gone.
    spec.range = [from, to, start, end] {
        return zrv01::reportRangeLine(QStringLiteral("Agent"), QStringLiteral("Agent"), from, to, start, end);
    };
    const rt::ReportFont heading{.pointSize = 10, .style = rt::fontstyle::Bold};
    // A change of AgentNumber ends the group, so an agent's rows must follow one another in the
    // view; the key picked in printNotes has to ensure that. The heading reads the AGENT buffer,
    // which the agent look-up fills.
    zrv01::ReportGroup agent{.breakValue = [] { return W50().AgentNumber; },
                             .header = {{.value = [] { return text(AGENT().AgentCode); },
                                         .picture = QStringLiteral("@s4"), .x = 0, .chars = 6, .font = heading},
                                        {.value = [] { return text(AGENT().Name); },
                                         .picture = QStringLiteral("@s25"), .x = 500, .chars = 30, .font = heading}},
                             .footerLabel = QStringLiteral("Agent Totals .:")};
    spec.totalsLabel = QStringLiteral("Report Totals .:");
    // These two columns open every kind. Crates renames the first by its index, so the note number
    // must stay at position 0.
    spec.columns = {textColumn("DelNote#", 10, [] { return text(W50().DnNumber); }, "@s10"),
                    textColumn("Date", 10, [] { return qint64(W50().Transdate); }, "@d17")};
    switch (report) {
    case AgentNotesReport::Outstanding:
    case AgentNotesReport::Completed:
        spec.title = report == AgentNotesReport::Outstanding ? QStringLiteral("Agent Delivery Notes Outstanding Report")
                                                             : QStringLiteral("Agent Delivery Notes Completd Report");
        spec.columns.push_back(numberColumn("Total Sales", 13, [] { return W50().TotalSales; }, "@n-13.2b", "@n-13.2b"));
        spec.columns.push_back(numberColumn("ProvDeduct", 13, [] { return W50().ProvDeductions; }, "@n-13.2b", "@n-13.2b"));
        spec.columns.push_back(numberColumn("Total Paid", 13, [] { return W50().TotalPaid; }, "@n-13.2b", "@n-13.2b"));
        // The outstanding amount as the note holds it, to cents.
        spec.columns.push_back(numberColumn("Outstanding", 15, [] {
            // The work row holds this amount as a double that fillAgentNotes made from a decimal.
            // Going back to two places drops the binary remainder, so that 0.10 is printed and
            // summed as exactly 0.10.
            return QVariant::fromValue(rt::Decimal::fromDouble(W50().Outstanding, 2));
        }, "@n-15.2", "@n-15.2"));
        break;
    case AgentNotesReport::Short:
        spec.title = QStringLiteral("Agent Short Sales on Delivery Notes Report");
        // The twelve columns ask for 112 characters, against 74 in the payment reports, hence the
        // wide page.
        spec.landscape = true;
        // The four codes come from master records, not from the work row. They are current only
        // because printNotes adds these look-ups for Short; using such a column in another kind
        // needs its look-up there too.
        spec.columns.push_back(textColumn("Crop", 5, [] { return text(CROP().CropCode); }, "@s4"));
        spec.columns.push_back(textColumn("Grd", 5, [] { return text(GRADE().GradeCode); }, "@s4"));
        spec.columns.push_back(textColumn("Var", 5, [] { return text(CROPV().VarietyCode); }, "@s4"));
        spec.columns.push_back(textColumn("Mark", 5, [] { return text(MARK().MarketCode); }, "@s4"));
        spec.columns.push_back(quantityColumn("Loaded", 13, [] { return W50().QtyLoaded; }));
        spec.columns.push_back(quantityColumn("Sold", 13, [] { return W50().QtySold; }));
        spec.columns.push_back(quantityColumn("Destroyed", 11, [] { return W50().QtyDestroyed; }));
        spec.columns.push_back(quantityColumn("Short", 11, [] { return W50().QtyShort; }));
        spec.columns.push_back(numberColumn("Total Sales", 13, [] { return W50().SalesIncome; }, "@n13.2b", "@n13.2b"));
        // No totals picture is given, unlike the column before it, as a sum of average prices
        // would mean nothing.
        spec.columns.push_back(numberColumn("Ave Price", 11, [] { return W50().AveIncome; }, "@n11.2b"));
        break;
    case AgentNotesReport::Crates:
        spec.title = QStringLiteral("Agent Crate Analysis");
        spec.columns[0].head = QStringLiteral("Deln No");
        // Crates out were kept with their sign's bits in the row's unsigned number.
        spec.columns.push_back(numberColumn("Crates Out", 13, [] { return qint64(qint32(W50().PalNumber)); }, "@n13",
                                            "@n13"));
        spec.columns.push_back(numberColumn("Crates In", 14, [] { return qint64(W50().CountNumber); }, "@n-14", "@n-14"));
        agent.footerLabel = QStringLiteral("Agent .:");
        spec.totalsLabel = QStringLiteral("Report .:");
        break;
    }
    // The group is copied into the layout here, so changes to it, such as the crates' footer
    // label, have to be made above this line.
    spec.groups.push_back(agent);
    return zrv01::buildWorkFileReport(spec);
}

namespace {

// The codes and dates go no further than the printed range line. They filter no rows, so they must
// be the values the work rows were filled with.
void printNotes(AgentNotesReport report, const QString &from, const QString &to, qint32 start, qint32 end)
{
    const zrv01::WorkFileLayout layout = agentNotesLayout(report, from, to, start, end);
    // Just these two kinds have SortCodes filled by fillAgentNotes; in the others the field is
    // blank and could not order the rows, so they go by agent number.
    const bool byCode = report == AgentNotesReport::Outstanding || report == AgentNotesReport::Completed;
    const int key = byCode ? W50_KEYSORTCODES : W50_AGENTNUMBERKEY;
    zrv01::ListView view(ACCESS_MrW50(), key);
    // Each look-up callback copies the row's number into the key field of the other file's buffer,
    // ready for the read by that key.
    view.addLookup(ACCESS_MrAgent(), AGENT_AGENTNUMBERKEY, [] { AGENT().AgentNumber = W50().AgentNumber; });
    // Notes of the other kinds leave these four numbers cleared, so there would be nothing to look
    // up.
    if (report == AgentNotesReport::Short) {
        view.addLookup(ACCESS_MrCropV(), CROPV_VARIETYNUMBERKEY, [] { CROPV().VarietyNumber = W50().VarietyNumber; });
        view.addLookup(ACCESS_MrMark(), MARK_MARKETNUMBERKEY, [] { MARK().MarketNumber = W50().MarketNumber; });
        view.addLookup(ACCESS_MrGrade(), GRADE_GRADENUMBERKEY, [] { GRADE().GradeNumber = W50().GradeNumber; });
        view.addLookup(ACCESS_MrCrop(), CROP_CROPNUMBERKEY, [] { CROP().CropNumber = W50().CropNumber; });
    }
    // Rows in agent-code order step by the code's text; the others by agent number.
    std::function<double()> progress;
    // The progress value has to rise along with the key order. The code's four characters are
    // therefore read as digits of a base-256 fraction: "10" gives 49/256 + 48/65536, about 0.192,
    // and "2" gives 50/256, about 0.195, so "10" comes first as it does in text order.
    if (byCode)
        progress = [] {
            const QString code = rt::foldedString(rt::fromStringField(W50().SortCodes, 4));
            double position = 0;
            double scale = 1;
            for (const QChar c : code) {
                // Divided before use, so the first character weighs 1/256 and the result stays
                // below 1.
                scale /= 256;
                // The cap at 255 keeps one character from outweighing a step in the character
                // before it.
                position += qMin<int>(c.unicode(), 255) * scale;
            }
            return position;
        };
    else
        progress = [] { return double(W50().AgentNumber); };
    zrv01::runWorkFileReport(QStringLiteral("zrv03"), GlobalErrors(), layout, view, key, progress);
}

} // namespace

} // namespace zrv03

void PRINTAGENTOUTSTANDING(const QString &from, const QString &to, qint32 start, qint32 end)
{
    zrv03::printNotes(zrv03::AgentNotesReport::Outstanding, from, to, start, end);
}

void PRINTAGENTCOMPLETED(const QString &from, const QString &to, qint32 start, qint32 end)
{
    zrv03::printNotes(zrv03::AgentNotesReport::Completed, from, to, start, end);
}

void PRINTAGENTDELIVERIESSHORT(const QString &from, const QString &to, qint32 start, qint32 end)
{
    zrv03::printNotes(zrv03::AgentNotesReport::Short, from, to, start, end);
}

void PRINTAGENTCRATEANALYSIS(const QString &from, const QString &to, qint32 start, qint32 end)
{
    zrv03::printNotes(zrv03::AgentNotesReport::Crates, from, to, start, end);
}
