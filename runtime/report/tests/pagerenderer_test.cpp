/*
 * Checks that laid-out pages come out right as PDF, on a printer and as an image. Most tests lay
 * out a small crop report with ReportEngine, hand the resulting queue of page files to
 * PageRenderer and read the PDF's text back through pdftotext. The failure tests damage a page
 * file or pass an empty queue and look at which file the ThreadContext error names. The last test
 * works on pixels: it renders one page with toImage and scans for dark runs where the design puts
 * rules, box edges and letters.
 */
#include "runtime/report/pagerenderer.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPrinter>
#include <QProcess>

#include <gtest/gtest.h>

#include "runtime/core/threadcontext.h"
#include "runtime/report/pagefile.h"
#include "runtime/report/pagequeue.h"
#include "runtime/report/reportengine.h"
#include "runtime/report/tests/reportfixture.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/hang.h"

namespace rt {
namespace {

// Needs pdftotext on the search path; the final "-" sends the text to standard output, and -layout
// keeps the columns of a row together. The checks are EXPECT because ASSERT cannot be used in a
// function that returns a value, so after a failure the caller still gets whatever text there was.
QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(rt::test::HangMs));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Checks that each text occurs in `haystack`, each after the one before.
void expectInOrder(const QString &haystack, const QStringList &texts)
{
    qsizetype from = 0;
    for (const QString &text : texts) {
        const qsizetype at = haystack.indexOf(text, from);
        // ASSERT leaves only this helper, so the calling test goes on after a failure.
        ASSERT_GE(at, 0) << "missing or out of order: " << text.toStdString() << "\n" << haystack.toStdString();
        // Searching on from the end of the match makes a repeated text, such as "Grade Totals .:",
        // need an occurrence of its own each time.
        from = at + text.size();
    }
}

// The engine is gone when this returns, but the queue still names page files below dir, so dir
// must live as long as the queue is used. With 16 body bands the fixture fills two pages, which
// the tests rely on when they address the second one.
PageQueue layOutFixture(const test::TempDir &dir, int bodyBands)
{
    test::CropReport report = test::cropReport(bodyBands);
    ReportEngine engine(report.structure);
    engine.setPageFolder(dir.file("pages"));
    auto source = test::cropRows(test::twoCropsTwoGradesThreeRows());
    EXPECT_EQ(engine.run(*source), ProcessResult::Completed);
    return engine.pageQueue();
}

// The totals add up across the levels: 60 and 6 make 66 for Apples, 15 and 24 make 39 for Pears,
// and 66 and 39 make the 105 of the report.
const QStringList fixtureTextsInOrder = {
    "Apples C1 a", "10", "Apples C1 c", "30", "Grade Totals .:", "60", "Apples C2 a", "1", "Grade Totals .:", "6",
    "Crop Totals .:", "66", "Pears C1 a", "5", "Pears C1 c", "5", "Grade Totals .:", "15", "Pears C2 c", "9",
    "Grade Totals .:", "24", "Crop Totals .:", "39", "Report Totals .:", "105"};

TEST(PageRenderer, PdfHoldsTheDetailAndTotalTextsInOrder)
{
    test::TempDir dir;
    const PageQueue queue = layOutFixture(dir, 16);
    ASSERT_EQ(queue.count(), 2);
    ASSERT_TRUE(PageRenderer::writePdf(queue, dir.file("report.pdf"), QStringLiteral("PrintCropGrades")));
    expectInOrder(pdfText(dir.file("report.pdf")), fixtureTextsInOrder);
}

// The PDF drawn into a device (as the PDF protection takes it while the pages are drawn) is the
// whole report; an empty queue or a damaged page fails it, naming the file it was meant for.
TEST(PageRenderer, WritesThePdfIntoADevice)
{
    test::TempDir dir;
    const PageQueue queue = layOutFixture(dir, 16);
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(PageRenderer::writePdf(queue, buffer, dir.file("report.pdf")));
    EXPECT_TRUE(buffer.data().startsWith("%PDF-"));
    // Trimmed because a line end may follow the closing mark.
    EXPECT_TRUE(buffer.data().trimmed().endsWith("%%EOF"));
    // pdftotext is given a path, so the buffer is saved to a file before its text is checked.
    QFile file(dir.file("report.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(buffer.data());
    file.close();
    expectInOrder(pdfText(dir.file("report.pdf")), fixtureTextsInOrder);

    QBuffer empty;
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    ThreadContext::current().clearError();
    EXPECT_FALSE(PageRenderer::writePdf(PageQueue(), empty, dir.file("empty.pdf")));
    EXPECT_EQ(ThreadContext::current().errorFile(), dir.file("empty.pdf"));
    // The refusal comes before anything is drawn, so the device has received no bytes.
    EXPECT_TRUE(empty.data().isEmpty());

    QFile damaged(queue.at(1));
    // ReadWrite keeps the existing contents, where WriteOnly alone would empty the file.
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    // Offset 40 lies beyond the 18-byte page file header, so seven payload bytes change while the
    // size stays the same and the checksum no longer fits.
    damaged.seek(40);
    damaged.write("garbage");
    damaged.close();
    QBuffer cut;
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    ThreadContext::current().clearError();
    EXPECT_FALSE(PageRenderer::writePdf(queue, cut, dir.file("damaged.pdf")));
    // For a damaged page the error names the page file and not the PDF, unlike the empty queue
    // above.
    EXPECT_EQ(ThreadContext::current().errorFile(), queue.at(1));
}

TEST(PageRenderer, PrintsThePagesOfARangeOnAPrinter)
{
    test::TempDir dir;
    const PageQueue queue = layOutFixture(dir, 16);
    QPrinter printer(QPrinter::HighResolution);
    // Printing to PDF needs no real printer and leaves a file whose text can be read back.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.file("printed.pdf"));
    // The range counts pages from 1 and includes both ends, so 2 to 2 prints just the second page.
    ASSERT_TRUE(PageRenderer::print(queue, printer, 2, 2));
    const QString text = pdfText(dir.file("printed.pdf"));
    EXPECT_FALSE(text.contains(QStringLiteral("Apples C1 a")));
    expectInOrder(text, {"Pears C1 c", "Report Totals .:", "105"});
}

TEST(PageRenderer, RefusesToWriteAPdfItCannotComplete)
{
    test::TempDir dir;
    const PageQueue queue = layOutFixture(dir, 16);

    ThreadContext::current().clearError();
    EXPECT_FALSE(PageRenderer::writePdf(PageQueue(), dir.file("empty.pdf")));
    EXPECT_NE(ThreadContext::current().errorCode(), 0);
    EXPECT_FALSE(QFile::exists(dir.file("empty.pdf")));

    ThreadContext::current().clearError();
    // The pages are sound here, so the failure comes from the target folder that does not exist.
    EXPECT_FALSE(PageRenderer::writePdf(queue, dir.file("no/such/folder/report.pdf")));
    EXPECT_NE(ThreadContext::current().errorCode(), 0);

    QFile damaged(queue.at(1));
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    damaged.seek(40);
    damaged.write("garbage");
    damaged.close();
    ThreadContext::current().clearError();
    EXPECT_FALSE(PageRenderer::writePdf(queue, dir.file("damaged.pdf")));
    EXPECT_EQ(ThreadContext::current().errorFile(), queue.at(1));
    // A failure part of the way through must not leave an incomplete PDF at the target path.
    EXPECT_FALSE(QFile::exists(dir.file("damaged.pdf")));
}

// Design names are matched without regard to case. The two user interface fonts fall back to the
// application's font, and a family that is already a report font keeps its name.
TEST(PageRenderer, MapsDesignFontsToTheReportFonts)
{
    const struct {
        const char *design;
        QString installed;
    } cases[] = {
        {"Arial", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Times-Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"MS Sans Serif", QGuiApplication::font().family()},
        {"Segoe UI", QGuiApplication::font().family()},
        {"Liberation Mono", "Liberation Mono"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reportFontFamily(QString::fromLatin1(c.design)), c.installed) << c.design;
}

// --- Positions --------------------------------------------------------------------------------

constexpr double Dpi = 200;              // one device pixel is 5/1000 inch
// Page units are thousandths of an inch, so at 200 dots per inch the page width of 8268 units
// becomes 1653.6 pixels.
double px(double units) { return units * Dpi / 1000.0; }

// The cut at half grey means a faintly covered pixel at the edge of a smoothed stroke does not
// count as ink.
bool dark(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

// The first dark pixel scanning from `from` in steps of (dx, dy), or -1 within `limit` steps.
int firstDark(const QImage &image, QPoint from, int dx, int dy, int limit)
{
    // Points outside the image are skipped instead of ending the scan. The result is the
    // coordinate along the direction of travel, x for a horizontal scan and y for a vertical one.
    for (int i = 0; i < limit; ++i) {
        const QPoint p = from + QPoint(dx * i, dy * i);
        if (image.rect().contains(p) && dark(image, p.x(), p.y()))
            return dx ? p.x() : p.y();
    }
    return -1;
}

// The middle of the dark run crossed when scanning from `from` along (dx, dy).
double darkRunCentre(const QImage &image, QPoint from, int dx, int dy, int limit)
{
    const int start = firstDark(image, from, dx, dy, limit);
    // Passes the -1 on; it lies far from the expected coordinates, so the EXPECT_NEAR of the
    // caller fails.
    if (start < 0)
        return -1;
    int end = start;
    QPoint p = dx ? QPoint(start, from.y()) : QPoint(from.x(), start);
    while (image.rect().contains(p + QPoint(dx, dy)) && dark(image, p.x() + dx, p.y() + dy)) {
        p += QPoint(dx, dy);
        end = dx ? p.x() : p.y();
    }
    // Pixel n covers n to n + 1, hence the added 1: a run over pixels 582 and 583 has its middle
    // at (582 + 583 + 1) / 2 = 583. The sum is the same for a scan that runs backwards.
    return (start + end + 1) / 2.0;
}

TEST(PageRenderer, DrawsAPositionedLayoutWithinOneDevicePixel)
{
    // A delivery-note style page: a header block at (500, 500), a body of rows from
    // (500, 3167) and a footer rule at (500, 10000) + 31.
    ReportStructure s;
    // No paper size is set, so the page takes the default, which the image size check below
    // expects to be 8268 by 11693 units.
    PageSetup setup;
    setup.header = QRect(500, 500, 7000, 2667);
    setup.body = QRect(500, 3167, 7000, 6800);
    setup.footer = QRect(500, 10000, 7000, 300);
    s.setPageSetup(setup);
    const int header = s.addBand({.kind = BandKind::PageHeader, .height = 2667});
    s.addControl(header, {.kind = ControlKind::Text, .x = 52, .y = 292, .text = QStringLiteral("HHH"),
                          .font = {.family = QStringLiteral("Arial"), .pointSize = 10}});
    // A right-aligned text without a width ends at its x, so 5480 is the designed right edge of
    // the letters.
    s.addControl(header, {.kind = ControlKind::Text, .x = 5480, .y = 729, .text = QStringLiteral("HH"),
                          .align = TextAlign::Right});
    s.addControl(header, {.kind = ControlKind::Box, .x = 4000, .y = 1000, .width = 1500, .height = 800, .penWidth = 10});
    s.addControl(header, {.kind = ControlKind::Line, .x = 0, .y = 2417, .width = 7000, .penWidth = 10});
    // Control positions count from the top left of their band. The detail band repeats every 200
    // units, so row 2 starts at 3167 + 400 = 3567.
    const int detail = s.addBand({.kind = BandKind::Detail, .height = 200});
    s.addControl(detail, {.kind = ControlKind::Line, .x = 3490, .y = 0, .height = 200, .penWidth = 10});
    s.addControl(detail, {.kind = ControlKind::Line, .x = 0, .y = 200, .width = 3490, .penWidth = 10});
    const int footer = s.addBand({.kind = BandKind::PageFooter, .height = 300});
    s.addControl(footer, {.kind = ControlKind::Line, .x = 0, .y = 31, .width = 7000, .penWidth = 10});

    test::TempDir dir;
    ReportEngine engine(s);
    engine.setPageFolder(dir.path());
    ListSource rows({QStringLiteral("N")});
    // Five rows take 1000 of the 6800 units of the body, so everything stays on one page.
    for (int i = 0; i < 5; ++i)
        rows.addRow({i});
    ASSERT_EQ(engine.run(rows), ProcessResult::Completed);
    ASSERT_EQ(engine.pageQueue().count(), 1);
    const std::optional<Page> page = PageFile::read(engine.pageQueue().at(0));
    ASSERT_TRUE(page.has_value());
    const QImage image = PageRenderer::toImage(*page, Dpi);
    ASSERT_EQ(image.size(), QSize(qRound(px(8268)), qRound(px(11693))));

    // Rules and box edges: the middle of the drawn stroke lies on the designed coordinate.
    EXPECT_NEAR(darkRunCentre(image, QPoint(int(px(4000)), int(px(2900))), 0, 1, 40), px(500 + 2417), 1.0);
    // Each scan starts in blank paper near its rule and is kept short, so it does not run into
    // another one. Here it goes down from pixel 1990 for at most 40 pixels, and the rule is
    // expected at 10031 units, or 2006.2 pixels.
    EXPECT_NEAR(darkRunCentre(image, QPoint(int(px(4000)), int(px(9950))), 0, 1, 40), px(10000 + 31), 1.0);
    // Runs at a height inside the box, which spans 1500 to 2300 units, so it crosses the left edge
    // and no horizontal one.
    EXPECT_NEAR(darkRunCentre(image, QPoint(int(px(4400)), int(px(1700))), 1, 0, 40), px(500 + 4000), 1.0);
    EXPECT_NEAR(darkRunCentre(image, QPoint(int(px(5000)), int(px(1450))), 0, 1, 40), px(500 + 1000), 1.0);
    // Goes leftwards to meet the right edge from its outer side.
    EXPECT_NEAR(darkRunCentre(image, QPoint(int(px(6000)), int(px(2000))), -1, 0, 60), px(500 + 4000 + 1500), 1.0);
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        const double top = 3167 + 200 * row;
        // Halfway down the row, clear of the horizontal rules at its top and bottom.
        EXPECT_NEAR(darkRunCentre(image, QPoint(int(px(3900)), int(px(top + 100))), 1, 0, 40), px(500 + 3490), 1.0);
        // Starts 150 units into the row, past the rule of the row above, and has 50 units, or 10
        // pixels, to go.
        EXPECT_NEAR(darkRunCentre(image, QPoint(int(px(2000)), int(px(top + 150))), 0, 1, 40), px(top + 200), 1.0);
    }

    // Text: the ink of "H" starts at the designed x plus the glyph's left bearing and below
    // the designed y by the font's ascent less the letter's height.
    QFont font(reportFontFamily(QStringLiteral("Arial")));
    // At 1000 pixels without hinting, the metrics are fine enough to scale down to the drawn size
    // without rounding to whole pixels.
    font.setPixelSize(1000);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(font);
    // Ten points are 10 / 72 inch, or 27.8 pixels at 200 dots per inch, so one font unit comes to
    // about 0.028 pixels.
    const double em = 10.0 / 72.0 * Dpi / 1000.0;   // pixels per font unit of the 1000-pixel font
    const QRectF ink = metrics.tightBoundingRect(QStringLiteral("H"));
    // ink.top() is negative because it is measured from the baseline, so the sum is the gap
    // between the top of the line and the top of the letter.
    const double inkTop = (metrics.ascent() + ink.top()) * em;
    // The row scanned lies 3 pixels below the top of the letter, where "H" has just its two stems
    // and no crossbar; 792 is the band's 500 plus the control's 292.
    EXPECT_NEAR(firstDark(image, QPoint(int(px(400)), int(px(792) + inkTop + 3)), 1, 0, 200),
                px(500 + 52) + ink.left() * em, 1.0);
    const int stem = int(px(500 + 52) + ink.left() * em + 1);   // a column through the left stem
    EXPECT_NEAR(firstDark(image, QPoint(stem, int(px(700))), 0, 1, 200), px(500 + 292) + inkTop, 1.0);
    const double rightBearing = metrics.horizontalAdvance(QStringLiteral("H")) - ink.right();
    // Scanning leftwards finds the last inked pixel, whose right side is one further on, hence the
    // added 1. The height 1229 is 500 + 729.
    EXPECT_NEAR(firstDark(image, QPoint(int(px(6200)), int(px(1229) + inkTop + 3)), -1, 0, 200) + 1,
                px(500 + 5480) - rightBearing * em, 1.0);
}

} // namespace
} // namespace rt
