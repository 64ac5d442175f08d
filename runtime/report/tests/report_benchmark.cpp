// Speed of the report engine on a long report: laying out 10,000 detail rows (about 200
// pages) into page files, rendering those pages into one PDF, and both one after the other (as
// a report printed to PDF runs). The floor: the same pages' items of every kind (texts in their
// colour and alignment, lines and boxes with their pens, images), already in memory, drawn by a
// bare QPdfWriter at the renderer's resolution, each font made once; both say how many items of
// each kind they draw. And a report of
// 1,001 pages written to PDF with an opening password, against the same pages written plain.
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "runtime/office/pdfprotection.h"
#include "runtime/report/pagefile.h"
#include "runtime/report/pagequeue.h"
#include "runtime/report/pagerenderer.h"
#include "runtime/report/reportengine.h"
#include "runtime/report/tests/reportfixture.h"

namespace {

// The first 5000 rows are Apples and the rest Pears, with classes that change every 500 rows and
// start again every 5000. Row i = 5750 is Pears, and 750 / 500 + 1 makes it Class 2. The rows come
// out already grouped by crop and class for the first 10,000.
std::vector<QVariantList> longWorkFile(int count = 10000)
{
    std::vector<QVariantList> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const QString crop = i < 5000 ? QStringLiteral("Apples") : QStringLiteral("Pears");
        const QString grade = QStringLiteral("Class %1").arg(i % 5000 / 500 + 1);
        rows.push_back({crop, grade, QStringLiteral("Delivery line %1").arg(i + 1), i % 97});
    }
    return rows;
}

// Gives an empty queue if the run fails. The page files stay on disk after the engine is gone, so
// the caller has to remove them with deletePageFiles.
rt::PageQueue layOut(const rt::test::CropReport &report, const std::vector<QVariantList> &rows)
{
    auto source = rt::test::cropRows(rows);
    rt::ReportEngine engine(report.structure);
    if (engine.run(*source) != rt::ProcessResult::Completed)
        return {};
    return engine.pageQueue();
}

// Holds the whole report in memory, so the files may be deleted afterwards and drawing can be
// timed without reading them.
std::vector<rt::Page> readPages(const rt::PageQueue &queue)
{
    std::vector<rt::Page> pages;
    for (qsizetype i = 0; i < queue.count(); ++i)
        pages.push_back(*rt::PageFile::read(queue.at(i)));
    return pages;
}

// How many items of each kind the pages hold, as the benchmark's counters.
void countItems(benchmark::State &state, const std::vector<rt::Page> &pages)
{
    // Indexed by the numeric value of the kind, so a fifth kind needs a fifth slot here and a
    // counter of its own below.
    double counts[4] = {};
    for (const rt::Page &page : pages)
        for (const rt::PageItem &item : page.items)
            ++counts[int(item.kind)];
    state.counters["pages"] = double(pages.size());
    state.counters["texts"] = counts[int(rt::PageItemKind::Text)];
    state.counters["lines"] = counts[int(rt::PageItemKind::Line)];
    state.counters["boxes"] = counts[int(rt::PageItemKind::Box)];
    state.counters["images"] = counts[int(rt::PageItemKind::Image)];
}

void BM_LayOutTenThousandRows(benchmark::State &state)
{
    const rt::test::CropReport report = rt::test::cropReport(48);
    const std::vector<QVariantList> rows = longWorkFile();
    // Kept outside the loop because each queue ends with its iteration, while the counter is set
    // after the last one.
    qsizetype pages = 0;
    for (auto _ : state) {
        const rt::PageQueue queue = layOut(report, rows);
        pages = queue.count();
        // Deleting the page files is not part of laying out, so the clock stands still for it.
        state.PauseTiming();
        rt::deletePageFiles(queue);
        state.ResumeTiming();
    }
    state.counters["pages"] = double(pages);
}
// The number of iterations is fixed, so the library does not choose one from the measured time.
BENCHMARK(BM_LayOutTenThousandRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RenderTenThousandRowsToPdf(benchmark::State &state)
{
    const rt::test::CropReport report = rt::test::cropReport(48);
    // Laid out once, before the clock starts; the loop then times reading the page files and
    // drawing them.
    const rt::PageQueue queue = layOut(report, longWorkFile());
    QTemporaryDir dir;
    for (auto _ : state) {
        if (!rt::PageRenderer::writePdf(queue, dir.filePath(QStringLiteral("report.pdf"))))
            state.SkipWithError("the PDF could not be written");
    }
    // Has to come before the deletion, because the items are counted from the page files.
    countItems(state, readPages(queue));
    rt::deletePageFiles(queue);
}
BENCHMARK(BM_RenderTenThousandRowsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LayOutAndRenderTenThousandRowsToPdf(benchmark::State &state)
{
    const rt::test::CropReport report = rt::test::cropReport(48);
    const std::vector<QVariantList> rows = longWorkFile();
    QTemporaryDir dir;
    qsizetype pages = 0;
    for (auto _ : state) {
        // Lays out afresh in every iteration, since the page files of the last one are deleted at
        // its end.
        const rt::PageQueue queue = layOut(report, rows);
        pages = queue.count();
        if (!rt::PageRenderer::writePdf(queue, dir.filePath(QStringLiteral("report.pdf"))))
            state.SkipWithError("the PDF could not be written");
        // Runs with the clock on, so this figure includes the deletion, unlike that of
        // BM_LayOutTenThousandRows.
        rt::deletePageFiles(queue);
    }
    state.counters["pages"] = double(pages);
}
BENCHMARK(BM_LayOutAndRenderTenThousandRowsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QPdfWriterFloor(benchmark::State &state)
{
    const rt::test::CropReport report = rt::test::cropReport(48);
    const rt::PageQueue queue = layOut(report, longWorkFile());
    const std::vector<rt::Page> pages = readPages(queue);
    // The pages are in memory by now, so the timed loop reads no page files.
    rt::deletePageFiles(queue);
    QTemporaryDir dir;
    constexpr int Resolution = 1200;
    for (auto _ : state) {
        QPdfWriter writer(dir.filePath(QStringLiteral("floor.pdf")));
        writer.setResolution(Resolution);
        // Page sizes are in thousandths of an inch, so a width of 8268 becomes 8.268 inches. The
        // first page sets the size for the whole document.
        writer.setPageSize(QPageSize(QSizeF(pages.front().width / 1000.0, pages.front().height / 1000.0), QPageSize::Inch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        // One unit becomes 1.2 dots, which lets the items be drawn at their stored coordinates.
        // The margins are zero so that the origin is the corner of the paper.
        painter.scale(Resolution / 1000.0, Resolution / 1000.0);
        // Lives for one iteration, so every PDF bears the cost of making its fonts.
        QHash<QString, QFont> fonts;
        for (size_t p = 0; p < pages.size(); ++p) {
            if (p > 0)
                writer.newPage();
            for (const rt::PageItem &item : pages[p].items) {
                switch (item.kind) {
                case rt::PageItemKind::Text: {
                    // Family, size and style make up a font; colour is left out because it belongs
                    // to the pen.
                    const QString key = item.fontFamily + QString::number(item.pointSize) + QString::number(item.fontStyle);
                    auto font = fonts.find(key);
                    if (font == fonts.end()) {
                        QFont f(rt::reportFontFamily(item.fontFamily));
                        // The painter's scale enlarges the font as well, so the size is reduced by
                        // the same factor first. A 10 point text is set at 8.33 points, which at
                        // 1200 dots and a scale of 1.2 comes out as 10 again.
                        f.setPointSizeF(item.pointSize * 1000.0 / writer.logicalDpiY());
                        f.setBold(item.fontStyle & rt::fontstyle::Bold);
                        f.setItalic(item.fontStyle & rt::fontstyle::Italic);
                        f.setUnderline(item.fontStyle & rt::fontstyle::Underline);
                        font = fonts.insert(key, f);
                    }
                    painter.setFont(*font);
                    painter.setPen(QColor::fromRgba(item.color));
                    const Qt::Alignment align = item.align == rt::TextAlign::Right    ? Qt::AlignRight
                                                : item.align == rt::TextAlign::Center ? Qt::AlignHCenter
                                                                                      : Qt::AlignLeft;
                    // A text may have no width or height. The rectangle then serves as an anchor,
                    // and TextDontClip lets the letters run past it: right-aligned text ends at x,
                    // left-aligned text starts there.
                    painter.drawText(QRectF(item.x, item.y, qMax(item.width, 0), qMax(item.height, 0)),
                                     int(align) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, item.text);
                    break;
                }
                case rt::PageItemKind::Line:
                    // In Qt a pen of width 0 draws the thinnest line the device has, whatever the
                    // scale.
                    painter.setPen(QPen(QColor::fromRgba(item.color), item.penWidth));
                    // Width and height are the distance to the end point, so a vertical rule has
                    // width 0.
                    painter.drawLine(QLineF(item.x, item.y, item.x + item.width, item.y + item.height));
                    break;
                case rt::PageItemKind::Box:
                    painter.setPen(QPen(QColor::fromRgba(item.color), item.penWidth));
                    painter.setBrush(item.filled ? QBrush(QColor::fromRgba(item.fillColor)) : QBrush(Qt::NoBrush));
                    painter.drawRect(QRectF(item.x, item.y, item.width, item.height));
                    // Put back so that the fill of one box does not carry over to later drawing.
                    painter.setBrush(Qt::NoBrush);
                    break;
                case rt::PageItemKind::Image:
                    // Decodes the stored bytes each time an image is drawn, so decoding is part of
                    // the measured time.
                    painter.drawImage(QRectF(item.x, item.y, item.width, item.height), QImage::fromData(item.imageData));
                    break;
                }
            }
        }
        // Finishes the document, so completing the file counts towards the iteration.
        painter.end();
    }
    countItems(state, pages);
}
BENCHMARK(BM_QPdfWriterFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// 47,840 rows lay out on 1,001 pages.
constexpr int ThousandPageRows = 47840;

// The counterpart of BM_ThousandPagesToProtectedPdf: rows, bands and page files are made the same
// way and outside the loop, so the two times can be compared directly.
void BM_ThousandPagesToPlainPdf(benchmark::State &state)
{
    const rt::test::CropReport report = rt::test::cropReport(48);
    const rt::PageQueue queue = layOut(report, longWorkFile(ThousandPageRows));
    QTemporaryDir dir;
    for (auto _ : state) {
        if (!rt::PageRenderer::writePdf(queue, dir.filePath(QStringLiteral("plain.pdf"))))
            state.SkipWithError("the PDF could not be written");
    }
    state.counters["pages"] = double(queue.count());
    rt::deletePageFiles(queue);
}
BENCHMARK(BM_ThousandPagesToPlainPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// Times writeProtectedPdf from page files to finished PDF. What it takes beyond the plain run is
// the price of the protection.
void BM_ThousandPagesToProtectedPdf(benchmark::State &state)
{
    const rt::test::CropReport report = rt::test::cropReport(48);
    const rt::PageQueue queue = layOut(report, longWorkFile(ThousandPageRows));
    QTemporaryDir dir;
    for (auto _ : state) {
        const QString target = dir.filePath(QStringLiteral("protected.pdf"));
        if (!rt::office::writeProtectedPdf(queue, target, QStringLiteral("Kraal-7"), 4))
            state.SkipWithError("the PDF could not be written");
    }
    state.counters["pages"] = double(queue.count());
    // Comes after the loop because every iteration reads the same page files.
    rt::deletePageFiles(queue);
}
BENCHMARK(BM_ThousandPagesToProtectedPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Must happen before the application object is made, as Qt picks its platform then. A platform
    // already set in the environment is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts need a running QGuiApplication, so it comes before the benchmarks and lives until they
    // are done. It also takes Qt's own arguments out before the benchmark library reads the rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
