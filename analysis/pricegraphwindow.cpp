// The price graph windows; see pricegraphwindow.h. The graph is a Qt Charts view inside the
// window's region: one bar set (agents) or two (own and market prices) over the rows' codes; the
// line graph draws the same points as lines, the Pareto graph the bars from the highest down with
// the running share of the total as a line on a percentage axis.
#include "analysis/pricegraphwindow.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QFileInfo>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QValueAxis>

#include "analysis/pngimage.h"
#include "analysis/zrv03library.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/workfile.h"
#include "base/services/reportprocedure.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/picture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/report/recordsource.h"
#include "runtime/report/reportstructure.h"
#include "runtime/ui/message.h"

namespace zrv03 {

namespace {

using rt::inLanguage;

// Draws the price rows of the work file as a bar, line or Pareto chart, which can be copied, saved
// or printed. AGENTGRAPH and MARKETSGRAPH make the title and go through runGraph, which opens the
// work file, runs the window and clears the work afterwards. When the window opens, readPoints
// copies the rows into m_points once; build makes a new chart from them then and at each change of
// type. Copying, saving and printing all take their picture from image(), which lays the live
// chart out at another size for a moment.
QString d6(qint32 day)
{
    // Parsed once and kept for later calls. The result is used without a test, which relies on the
    // fixed picture text being valid.
    static const std::optional<rt::Picture> picture = rt::Picture::parse(u"@d6");
    return picture->format(qint64(day));
}

// The parts that are not blank, joined by "/", then the period. A part left blank (no market or
// no crop chosen) leaves no "/" of its own, so the title never starts or doubles one.
QString joined(const QStringList &parts, qint32 from, qint32 to)
{
    QStringList named;
    for (const QString &p : parts)
        if (!rt::clipString(p).isEmpty())
            named << rt::clipString(p);
    const QString period = d6(from) + QStringLiteral(" - ") + d6(to);
    // For example, a blank market with crop "C1" and grade "A" gives "C1/A", two spaces and the
    // period; with every part blank only the period is left.
    return named.isEmpty() ? period : named.join(QLatin1Char('/')) + QStringLiteral("  ") + period;
}

// Without a family the application's own font is taken, so the titles follow the rest of the
// program.
QFont boldFont(int pointSize, const QString &family = QString())
{
    QFont f = family.isEmpty() ? QApplication::font() : QFont(family);
    f.setPointSize(pointSize);
    f.setBold(true);
    return f;
}

} // namespace

PriceGraphWindow::PriceGraphWindow(bool markets, const QString &title)
    : rt::Window(QStringLiteral("QuickWindow"), markets ? QStringLiteral("Markets Graph") : QStringLiteral("Agent Graph"),
                 QSize(400, 262))
    , m_markets(markets)
    , m_title(title)
{
    setProcedureName(markets ? QStringLiteral("MarketsGraph") : QStringLiteral("AgentGraph"));
    const int region = add({.type = rt::ControlType::Group, .useName = QStringLiteral("?Graph"), .at = {4, 2, 392, 236}});
    const int close = add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Close"),
                           .text = QStringLiteral("&Close"), .at = {344, 243, 48, 14}});
    // The numbers come from the order of the add calls, and the rest of the class finds its
    // controls by these constants.
    Q_ASSERT(region == Region && close == CloseButton);
    // The points must be read first, since build draws from m_points and never touches the work
    // file.
    on(rt::Event::OpenWindow, 0, [this] {
        readPoints();
        build();
    });
    on(rt::Event::Accepted, CloseButton, [this] { post(rt::Event::CloseWindow); });
    // The menu key opens the graph's menu from the keyboard, as a right click does.
    alertKey(Qt::Key_Menu);
    // Serves both ways to the menu: the MenuKey posted after a right click on the view, and the
    // keyboard's own menu key.
    on(rt::Event::AlertKey, -1, [this] {
        const int key = currentEvent().key;
        if (key == MenuKey || key == Qt::Key_Menu)
            showMenu();
    });
}

QString PriceGraphWindow::xAxisName() const
{
    return m_markets ? inLanguage("Market", "Mark") : QStringLiteral("Agent");
}

QString PriceGraphWindow::yAxisName() const
{
    return inLanguage("Ave Price", "Gem Prys");
}

QString PriceGraphWindow::ownSeriesName()
{
    return inLanguage("Own", "Eie");
}

QString PriceGraphWindow::marketSeriesName()
{
    return inLanguage("Market", "Mark");
}

// Starts from an empty list, so a second call would replace the points rather than add to them.
// Everything needed is copied out of the record buffer, as each next() overwrites it.
void PriceGraphWindow::readPoints()
{
    m_points.clear();
    rt::RecordFile &work = ACCESS_MrW50().file();
    work.clearBuffer();
    work.set(-1);
    while (work.next()) {
        Point p;
        p.row = m_markets ? int(W50().MarketNumber) : int(W50().AgentNumber);
        p.own = W50().AveIncome;
        // In the markets graph the field AveYield carries the market price. Agent rows have no
        // second price and get 0.
        p.market = m_markets ? W50().AveYield : 0;
        p.label = rt::clipString(m_markets ? rt::fromStringField(W50().MarketCode, 4)
                                           : rt::fromStringField(W50().AgentCode, 4));
        m_points.push_back(p);
    }
    // Puts the points in order of agent or market number, whatever order the rows were written in;
    // equal numbers keep the file's order.
    std::stable_sort(m_points.begin(), m_points.end(), [](const Point &a, const Point &b) { return a.row < b.row; });
}

// Null until build has made the view.
QChart *PriceGraphWindow::chart() const
{
    return m_view ? m_view->chart() : nullptr;
}

// Makes a complete new chart each time and swaps it into the view at the end, so nothing of the
// former type has to be undone. Axes and series must both be added to the chart before attachAxis
// links them.
void PriceGraphWindow::build()
{
    QWidget *region = controlWidget(Region);
    if (!region)
        return;
    // The view, its layout and the menu connection are made on the first call only. Repeating them
    // would put another view into the region at each change of type.
    if (!m_view) {
        auto *layout = new QVBoxLayout(region);
        layout->setContentsMargins(2, 2, 2, 2);
        m_view = new QChartView(region);
        m_view->setRenderHint(QPainter::Antialiasing);
        // With this policy Qt emits the signal connected below instead of passing the right click
        // to the view's own event handling.
        m_view->setContextMenuPolicy(Qt::CustomContextMenu);
        m_view->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(m_view, &QWidget::customContextMenuRequested, m_view, [this](const QPoint &) {
            post(rt::WindowEvent{rt::Event::AlertKey, Region, MenuKey, false});
        });
        layout->addWidget(m_view);
    }
    auto *chart = new QChart;
    chart->setTitle(m_title);
    chart->setTitleFont(boldFont(9));
    chart->setBackgroundBrush(QColor(192, 192, 192));
    // Without animation the chart has its final form at once, so image() cannot catch it half
    // drawn.
    chart->setAnimationOptions(QChart::NoAnimation);

    // The points in the order drawn: by row number, or for Pareto from the highest own value down.
    std::vector<Point> points = m_points;
    // Sorts the copy only: m_points stays in number order, ready for a later switch back to bars
    // or lines. Equal prices keep their number order.
    if (m_type == GraphType::Pareto)
        std::stable_sort(points.begin(), points.end(), [](const Point &a, const Point &b) { return a.own > b.own; });
    QStringList labels;
    for (const Point &p : points)
        labels << p.label;

    auto *x = new QBarCategoryAxis;
    x->append(labels);
    x->setTitleText(xAxisName());
    x->setTitleFont(boldFont(8));
    auto *y = new QValueAxis;
    y->setTitleText(yAxisName());
    y->setTitleFont(boldFont(8));
    y->setLabelFormat(QStringLiteral("%.2f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    const int sets = m_markets ? 2 : 1;
    double top = 0;
    // Finds the highest price for the axis, counting market prices only where they are drawn. It
    // starts from 0, so negative prices do not move it.
    for (const Point &p : points)
        top = std::max({top, p.own, m_markets ? p.market : 0.0});
    if (m_type == GraphType::Line) {
        for (int s = 0; s < sets; ++s) {
            auto *line = new QLineSeries;
            line->setName(s == 0 ? ownSeriesName() : marketSeriesName());
            // A category axis centres its first category on 0, its second on 1 and so on, so the
            // index as x puts each point over its label.
            for (size_t i = 0; i < points.size(); ++i)
                line->append(double(i), s == 0 ? points[i].own : points[i].market);
            chart->addSeries(line);
            line->attachAxis(x);
            line->attachAxis(y);
        }
    } else {
        // Both sets go into one bar series, which draws the own and the market price side by side
        // over each label.
        auto *bars = new QBarSeries;
        for (int s = 0; s < sets; ++s) {
            auto *set = new QBarSet(s == 0 ? ownSeriesName() : marketSeriesName());
            for (const Point &p : points)
                *set << (s == 0 ? p.own : p.market);
            bars->append(set);
        }
        chart->addSeries(bars);
        bars->attachAxis(x);
        bars->attachAxis(y);
        if (m_type == GraphType::Pareto) {
            // The share counts the own prices alone. Prices of 6, 3 and 1 have a total of 10, so
            // the line runs through 60, 90 and 100. A total of 0 gives a flat line at 0 instead of
            // a division by zero.
            double total = 0;
            for (const Point &p : points)
                total += p.own;
            auto *share = new QLineSeries;
            share->setName(QStringLiteral("%"));
            double running = 0;
            for (size_t i = 0; i < points.size(); ++i) {
                running += points[i].own;
                share->append(double(i), total != 0 ? running * 100 / total : 0);
            }
            // The share has its own fixed axis on the right; on the price axis its height would
            // depend on the size of the prices.
            auto *percent = new QValueAxis;
            percent->setRange(0, 100);
            percent->setLabelFormat(QStringLiteral("%.0f%%"));
            chart->addAxis(percent, Qt::AlignRight);
            chart->addSeries(share);
            share->attachAxis(x);
            share->attachAxis(percent);
        }
    }
    // Leaves a tenth of room above the highest value: a top price of 20 gives an upper end of 22.
    // With no price above 0 the axis runs to 1, as a range from 0 to 0 could not be drawn.
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    // Comes after setRange because it rounds the range and the ticks already set.
    y->applyNiceNumbers();

    if (m_markets) {
        chart->legend()->setVisible(true);
        chart->legend()->setAlignment(Qt::AlignRight);
        chart->legend()->setFont(boldFont(8, QStringLiteral("Liberation Serif")));
        // The Pareto share line is no series of the data: the legend names the two prices only.
        for (QLegendMarker *marker : chart->legend()->markers())
            if (marker->label() == QLatin1String("%"))
                marker->setVisible(false);
    } else {
        // A single price needs no legend; the title of the y axis names it.
        chart->legend()->setVisible(false);
    }
    // The view gives up ownership of the former chart when a new one is set, so it is deleted
    // here, and only after the swap, while the view no longer uses it. On the first call this is
    // the empty chart the view was created with.
    QChart *old = m_view->chart();
    m_view->setChart(chart);
    if (old && old != chart)
        delete old;
}

// Redraws from the points already read, so changing the type does not read the work file again.
void PriceGraphWindow::setGraphType(GraphType type)
{
    m_type = type;
    build();
}

QImage PriceGraphWindow::image(int width, int height) const
{
    QImage out(width, height, QImage::Format_ARGB32);
    // Before the view exists the caller gets this plain white picture, not a null image.
    out.fill(Qt::white);
    if (!m_view)
        return out;
    // The chart is laid out again at the image's size, so that the image holds it whole.
    QChart *c = m_view->chart();
    // The chart on screen is itself resized for the picture, so its size is kept here and put back
    // after rendering; otherwise the window would go on showing it at the picture's size.
    const QSizeF shown = c->size();
    c->resize(QSizeF(width, height));
    {
        // The inner block ends the painter before the image is returned, as a painter must not
        // outlive the work on its device.
        QPainter painter(&out);
        painter.setRenderHint(QPainter::Antialiasing);
        // The source starts at the chart's own position in the scene and is as large as the
        // target, so the chart is drawn without scaling.
        m_view->scene()->render(&painter, QRectF(0, 0, width, height), QRectF(c->pos(), QSizeF(width, height)));
    }
    c->resize(shown);
    return out;
}

bool PriceGraphWindow::saveAs(const QString &path)
{
    QImage picture = image();
    // The suffix alone decides the format: "bmp" in upper or lower case gives a bitmap, anything
    // else PNG data. The bitmap is written without an alpha channel, which loses nothing on the
    // white ground.
    const bool bitmap = QFileInfo(path).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0;
    const bool saved = bitmap ? picture.convertToFormat(QImage::Format_RGB32).save(path, "BMP") : writePng(picture, path);
    if (!saved)
        rt::message(inLanguage("The graph could not be saved as %1.", "Die grafiek kon nie as %1 gestoor word nie.").arg(path),
                    caption(), rt::MessageIcon::Exclamation);
    return saved;
}

void PriceGraphWindow::copyToClipboard()
{
    QApplication::clipboard()->setImage(image());
}

void PriceGraphWindow::askAndSave()
{
    const std::optional<QString> path = rt::saveFileDialog(
        inLanguage("Save As...", "Stoor As..."), QString(),
        QStringLiteral("PNG (*.png);;Bitmap (*.bmp)"));
    // A cancelled dialog ends here without a message, since nothing has failed.
    if (!path || path->isEmpty())
        return;
    QString file = *path;
    // A name typed without a suffix, such as "prices", becomes "prices.png", so the file's name
    // agrees with the format saveAs picks.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".png");
    (void)saveAs(file);
}

// The graph goes to the previewer as one landscape page, where it can be printed or kept as PDF.
void PriceGraphWindow::print()
{
    // The directory and the picture in it are removed when this object goes out of scope, so it
    // must live until the report has run.
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/graph.png");
    // The 1600 by 1000 picture has the same 16 to 10 shape as the band below, so it fills the band
    // without distortion.
    if (!dir.isValid() || !writePng(image(1600, 1000), file)) {
        rt::message(inLanguage("The graph could not be printed.", "Die grafiek kon nie gedruk word nie."), caption(),
                    rt::MessageIcon::Exclamation);
        return;
    }
    rt::ReportStructure report;
    report.setName(procedureName());
    rt::PageSetup setup;
    setup.orientation = rt::Orientation::Landscape;
    setup.margin = 500;
    report.setPageSetup(setup);
    // On a landscape page the paper's height lies across, so the usable width is that height less
    // a margin on both sides.
    const qint32 width = setup.paperHeight - 2 * setup.margin;
    const int band = report.addBand({.kind = rt::BandKind::Detail, .height = width * 10 / 16});
    report.addControl(band, {.kind = rt::ControlKind::Image, .x = 0, .y = 0, .width = width,
                             .height = width * 10 / 16, .imageFile = file});
    // The report prints a detail band per row of its source; this single row, whose value is not
    // printed, makes the page appear once.
    rt::ListSource one({QStringLiteral("graph")});
    one.addRow({1});
    zrv01::ReportProcedure procedure(QStringLiteral("zrv03"), procedureName(), GlobalErrors());
    (void)procedure.run(report, one);
}

// Runs on the window's own thread: the view only asks for the menu.
void PriceGraphWindow::showMenu()
{
    auto ticked = [this](GraphType type, const QString &text) {
        return (m_type == type ? QStringLiteral("+") : QString()) + text;
    };
    const QStringList items{inLanguage("Copy", "Kopieer"),
                            inLanguage("Save As...", "Stoor As..."),
                            inLanguage("Print Graph", "Druk Grafiek"),
                            QStringLiteral("-"),
                            QStringLiteral("~") + inLanguage("Graph Type", "Grafiektipe"),
                            ticked(GraphType::Line, inLanguage("Line", "Lyn")),
                            ticked(GraphType::Bar, inLanguage("Bar", "Staaf")),
                            ticked(GraphType::Pareto, QStringLiteral("Pareto"))};
    // The numbers follow the list above: the separator is not counted, but the heading "Graph
    // Type" is and takes 4, which is why the types start at 5. A new entry shifts the numbers
    // after it.
    switch (rt::popup(items.join(QLatin1Char('|')))) {
    case 1: copyToClipboard(); break;
    case 2: askAndSave(); break;
    case 3: print(); break;
    case 5: setGraphType(GraphType::Line); break;
    case 6: setGraphType(GraphType::Bar); break;
    case 7: setGraphType(GraphType::Pareto); break;
    // Covers a menu closed without a choice; the graph stays as it was.
    default: break;
    }
}

} // namespace zrv03

QString agentGraphTitle(qint32 fromDate, qint32 toDate, const QString &market, const QString &crop,
                        const QString &variety, const QString &grade, const QString &package)
{
    // The order given here is the order in the title: the market first, then from the crop down to
    // the package.
    return zrv03::joined({market, crop, variety, grade, package}, fromDate, toDate);
}

QString marketsGraphTitle(qint32 fromDate, qint32 toDate, const QString &crop, const QString &variety,
                          const QString &grade, const QString &package)
{
    return zrv03::joined({crop, variety, grade, package}, fromDate, toDate);
}

namespace {

// Names the procedure in the error handler for the length of the graph and clears the name at the
// end. The work is cleared even if its file could not be opened, and only after it has been
// closed.
void runGraph(bool markets, const QString &title)
{
    zrv03::GlobalErrors()->setProcedureName(markets ? QStringLiteral("MarketsGraph") : QStringLiteral("AgentGraph"));
    if (ACCESS_MrW50().open()) {
        zrv03::PriceGraphWindow window(markets, title);
        (void)window.ask();
        ACCESS_MrW50().close();
    }
    (void)FCCLEARWORK();
    zrv03::GlobalErrors()->setProcedureName(QString());
}

} // namespace

void AGENTGRAPH(qint32 fromDate, qint32 toDate, const QString &market, const QString &crop, const QString &variety,
                const QString &grade, const QString &package)
{
    runGraph(false, agentGraphTitle(fromDate, toDate, market, crop, variety, grade, package));
}

void MARKETSGRAPH(qint32 fromDate, qint32 toDate, const QString &crop, const QString &variety, const QString &grade,
                  const QString &package)
{
    runGraph(true, marketsGraphTitle(fromDate, toDate, crop, variety, grade, package));
}
