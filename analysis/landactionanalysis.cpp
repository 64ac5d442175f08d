// The land action analysis window and report; see landactionanalysis.h.
#include "analysis/landactionanalysis.h"

#include <cstring>

#include "analysis/agentrange.h"
#include "analysis/analysisreportparts.h"
#include "analysis/zrv03library.h"
#include "base/dictionary/farmfiles.h"
#include "base/services/listview.h"
#include "base/services/reportprocedure.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/fieldvalue.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv03 {

namespace {

constexpr qint32 LineHeight = 180;   // 1/1000 inch: one line of the 8-point report font
constexpr qint32 CharWidth = 62;     // 1/1000 inch: one digit of the report font

// Pads or cuts the code to exactly four characters before folding it, so that a typed "A1" equals
// a stored "A1" followed by two blanks. Both sides of a comparison must go through this function.
QString folded4(const QString &code)
{
    return rt::foldedString(code.leftJustified(4, QLatin1Char(' '), true));
}

// The action date of the land action in the buffer, as a day number.
qint32 actionDate()
{
    // The date is read by field name from the raw record buffer, so the result is that of
    // whichever land action was read last. The field's index is looked up on the first call only
    // and kept in the static.
    rt::RecordFile &file = ACCESS_MrLndAct().file();
    static const int field = file.decl().fieldIndex(QStringLiteral("Lac:ActionDate"));
    return qint32(rt::fieldValue(file.decl().fields[size_t(field)], file.buffer()).toLongLong());
}

} // namespace

// The base class supplies the land range and the dates; this window adds no options of its own,
// hence the empty list.
PrnActionAnalysisWindow::PrnActionAnalysisWindow()
    : zrv01::ParameterWindow(QStringLiteral("PrnActionAnalysis"), QStringLiteral("Print Action Analysis"), landRange(),
                             {}, QSize(282, 98))
{
    finishControls(OptionsTop + 2);
}

void PrnActionAnalysisWindow::printReport()
{
    PRINTLANDACTIONANALYSIS(fromCode(), toCode(), startDate(), endDate());
}

// Both ranges are inclusive. Codes compare as text and not as numbers: "B10" lies within "A1" to
// "B2", because its second character, 1, sorts before 2.
bool landActionInRange(const QString &code, qint32 day, const QString &from, const QString &to, qint32 start,
                       qint32 end)
{
    const QString c = folded4(code);
    return c >= folded4(from) && c <= folded4(to) && day >= start && day <= end;
}

zrv01::WorkFileLayout landActionReport(const QString &from, const QString &to, qint32 start, qint32 end)
{
    using rt::BandKind;
    using rt::ControlKind;
    zrv01::WorkFileLayout l;
    rt::ReportStructure &r = l.report;
    r.setName(QStringLiteral("PrintLandActionAnalysis"));
    r.setFont({.family = QStringLiteral("Arial"), .pointSize = 8});
    rt::PageSetup setup;
    setup.margin = 500;
    r.setPageSetup(setup);
    // The margin is taken off on both sides, so 2 * 500 = 1000 thousandths of an inch, one inch in
    // all, is lost from the paper's width.
    l.width = setup.paperWidth - 2 * setup.margin;

    // Date, action and remarks, left to right.
    const qint32 dateX = 0;
    // Columns are placed in digit widths: the action starts at 12 * 62 = 744 and the remarks at
    // 744 + 42 * 62 = 3348. The date and action fields below are 11 and 41 characters wide, which
    // leaves one character free before the next column.
    const qint32 actionX = 12 * CharWidth;
    const qint32 remarksX = actionX + 42 * CharWidth;
    // The range line is built by a callback that holds copies of the bounds, so the layout can be
    // used after this function's arguments are gone.
    const zrv01::PageHeaderControls header = zrv01::addReportPageHeader(
        r, {.title = QStringLiteral("Land Action Analysis Report"), .width = l.width, .withRange = true,
            .range = [from, to, start, end] {
                return zrv01::reportRangeLine(QStringLiteral("Land"), QStringLiteral("Land"), from, to, start, end);
            },
            .headsHeight = LineHeight});
    // The caller passes this control on to the report procedure, so it has to travel with the
    // layout.
    l.pageNumber = header.pageNumber;
    const std::pair<qint32, const char *> heads[] = {{dateX, "Date"}, {actionX, "Action"}, {remarksX, "Remarks"}};
    for (const auto &[x, text] : heads)
        r.addControl(header.band, {.kind = ControlKind::Text, .x = x, .y = header.headsTop,
                                   .text = QString::fromLatin1(text)});

    // A land group starts with the land's number: actions of lands not on file share number 0.
    const int land = r.addBreak({.value = [] { return LAND().LandNumber; }});
    // The extra 60 leaves a gap of 30 above and below the line, matching the y of 30 given to the
    // fields.
    const int landHeader = r.addBand({.kind = BandKind::GroupHeader, .height = LineHeight + 60, .breakId = land});
    const struct
    {
        rt::ValueCallback value;
        const char *picture;
        qint32 x;
        int chars;
        rt::TextAlign align;
    } landFields[] = {
        {[] { return code(LAND().LandCode); }, "@s4", 0, 6, rt::TextAlign::Left},
        {[] { return code(LAND().Description); }, "@s25", 7 * CharWidth, 27, rt::TextAlign::Left},
        {[] { return LAND().Units; }, "@n13.3b", 35 * CharWidth, 14, rt::TextAlign::Right},
        {[] { return code(LAND().UnitDescription); }, "@s25", 50 * CharWidth, 27, rt::TextAlign::Left},
    };
    // The callbacks read the LAND buffer when the band is printed, so the view must have looked up
    // the land of the current action by then.
    for (const auto &f : landFields)
        r.addControl(landHeader, {.kind = ControlKind::Field, .x = f.x, .y = 30, .width = f.chars * CharWidth,
                                  .value = f.value, .picture = QString::fromLatin1(f.picture), .align = f.align});

    // One line is printed for each action that passes the filter. Date and remarks come from the
    // action itself, the description from the ACTD record that the view looks up.
    const int detail = r.addBand({.kind = BandKind::Detail, .height = LineHeight});
    r.addControl(detail, {.kind = ControlKind::Field, .x = dateX, .width = 11 * CharWidth,
                          .value = [] { return qint64(actionDate()); }, .picture = QStringLiteral("@d17")});
    r.addControl(detail, {.kind = ControlKind::Field, .x = actionX, .width = 41 * CharWidth,
                          .value = [] { return code(ACTD().Description); }, .picture = QStringLiteral("@s40")});
    // The remarks take whatever width is left, so a change to the columns before them needs no
    // change here.
    r.addControl(detail, {.kind = ControlKind::Field, .x = remarksX, .width = l.width - remarksX,
                          .value = [] { return code(LAC().Remarks); }, .picture = QStringLiteral("@s64")});

    // The land's footer is a blank gap.
    (void)r.addBand({.kind = BandKind::GroupFooter, .height = LineHeight, .breakId = land});

    const int footer = r.addBand({.kind = BandKind::PageFooter, .height = 100});
    r.addControl(footer, {.kind = ControlKind::Line, .x = 0, .y = 30, .width = l.width});
    return l;
}

} // namespace zrv03

void PRINTLANDACTIONANALYSIS(const QString &from, const QString &to, qint32 start, qint32 end)
{
    const zrv01::WorkFileLayout layout = zrv03::landActionReport(from, to, start, end);
    zrv01::ReportProcedure procedure(QStringLiteral("zrv03"), layout.report.name(), zrv03::GlobalErrors());
    // The view reads the actions in land order. The report's land break needs this: it starts a
    // group whenever the land number changes, so unsorted actions would split one land over
    // several groups.
    zrv01::ListView view(ACCESS_MrLndAct(), LAC_KEYLAND);
    // The bounds are held here and compared with each action's fields: nothing typed becomes part
    // of an expression.
    view.setFilter([from, to, start, end] {
        return zrv03::landActionInRange(rt::fromStringField(LAC().LandCode, int(sizeof LAC().LandCode)),
                                        zrv03::actionDate(), from, to, start, end);
    });
    // An action code is looked up together with its action type, and both parts of the key must be
    // filled from the current action before the fetch.
    view.addLookup(ACCESS_MrActDt(), ACTD_KEYACTIONTYPEACT, [] {
        std::memcpy(ACTD().ActionTypeCode, LAC().ActionTypeCode, sizeof ACTD().ActionTypeCode);
        std::memcpy(ACTD().ActionCode, LAC().ActionCode, sizeof ACTD().ActionCode);
    });
    // This look-up supplies both the land header's fields and the number on which the groups
    // break.
    view.addLookup(ACCESS_MrLand(), LAND_LANDCODEKEY,
                   [] { std::memcpy(LAND().LandCode, LAC().LandCode, sizeof LAND().LandCode); });
    if (!view.open())
        return;   // the file manager has reported why
    view.setProgressText([] { return rt::fromStringField(LAC().LandCode, int(sizeof LAC().LandCode)); }, false);
    procedure.setPageNumberControl(layout.pageNumber);
    // The callback holds the view by reference, so the view must stay alive until run() returns.
    // The limits are taken here because the view has to be open first.
    procedure.setProgressByKey([&view] { return view.progressPosition(); }, view.progressLow(), view.progressHigh());
    (void)procedure.run(layout.report, view);
    // The view is closed whatever the result of the run, which is not looked at.
    view.close();
}

void PRNACTIONANALYSIS()
{
    // Nothing is printed here directly: the window calls printReport(), which passes the chosen
    // ranges to PRINTLANDACTIONANALYSIS().
    zrv03::PrnActionAnalysisWindow window;
    (void)window.run(zrv03::GlobalErrors());
}
