// The shared shape and run of the list reports; see listreport.h.
#include "listings/listreport.h"

#include "base/services/reportprocedure.h"
#include "base/services/listview.h"
#include "listings/zrv02library.h"
#include "runtime/core/decimal.h"

namespace zrv02 {

// Builds the frame that list reports share and runs them through the report procedure. startList
// sets the page and the page header and keeps the header's band, heads position and page number
// control in a ListLayout, which the add functions then use to place controls by line. finishList
// closes the layout with a footer rule. runList takes the finished layout and a view, opens the
// view, wires progress and the page number, runs the report and closes the view. Both sizes fill
// 8,000 units across: 6000 + 2 x 1000, or 7000 + 2 x 500.
ListLayout startList(const QString &name, const QString &title, bool wide, int headLines)
{
    ListLayout list;
    list.width = wide ? 7000 : 6000;
    list.report.setName(name);
    list.report.setFont({.family = QStringLiteral("Arial"), .pointSize = 8});
    rt::PageSetup setup;
    setup.margin = wide ? 500 : 1000;
    list.report.setPageSetup(setup);
    const zrv01::PageHeaderControls header = zrv01::addReportPageHeader(
        list.report, {.title = title, .width = list.width, .headsHeight = headLines * LineHeight});
    list.pageNumber = header.pageNumber;
    list.headerBand = header.band;
    list.headsTop = header.headsTop;
    return list;
}

void finishList(ListLayout &list)
{
    const int footer = list.report.addBand({.kind = rt::BandKind::PageFooter, .height = 100});
    addRule(list, footer, 0, 30, list.width);
}

int addText(ListLayout &list, int band, qint32 x, int line, const QString &text, qint32 width, rt::TextAlign align)
{
    const qint32 top = band == list.headerBand ? list.headsTop : 0;
    return list.report.addControl(band, {.kind = rt::ControlKind::Text, .x = x, .y = top + line * LineHeight,
                                         .width = width, .text = text, .align = align});
}

int addField(ListLayout &list, int band, qint32 x, int line, qint32 width, rt::ValueCallback value,
             const QString &picture, rt::TextAlign align)
{
    return list.report.addControl(band, {.kind = rt::ControlKind::Field, .x = x, .y = line * LineHeight,
                                         .width = width, .value = std::move(value), .picture = picture,
                                         .align = align});
}

int addRule(ListLayout &list, int band, qint32 x, qint32 y, qint32 width)
{
    return list.report.addControl(band, {.kind = rt::ControlKind::Line, .x = x, .y = y, .width = width});
}

int addBand(ListLayout &list, rt::BandKind kind, int lines, int breakId, qint32 extra)
{
    // A three-line band with extra 80 is 3 x 180 + 80 = 620 high.
    return list.report.addBand({.kind = kind, .height = lines * LineHeight + extra, .breakId = breakId});
}

QVariant decimal(const unsigned char *bytes, int width, int places)
{
    return QVariant::fromValue(rt::Decimal::fromPackedBcd(bytes, width, places));
}

void runList(const ListLayout &list, ListView &view, std::function<QString()> progressText, bool caseSensitive,
             std::function<void()> beforeDetail)
{
    zrv01::ReportProcedure procedure(QStringLiteral("zrv02"), list.report.name(), GlobalErrors());
    if (!view.open())
        return;   // the file manager has reported why
    // The view must be open and have its progress text before the low and high ends are read
    // below, because those two are passed as values, once.
    view.setProgressText(std::move(progressText), caseSensitive);
    procedure.setPageNumberControl(list.pageNumber);
    procedure.setProgressByKey([&view] { return view.progressPosition(); }, view.progressLow(), view.progressHigh());
    procedure.setBeforeDetail(std::move(beforeDetail));
    (void)procedure.run(list.report, view);
    // Reached whatever run returned, so an opened view is closed in either case.
    view.close();
}

} // namespace zrv02
