/*
 * Runs small reports through ReportEngine from start to finish and checks what lands on the pages.
 * A test describes bands, breaks and controls in a ReportStructure, gives the engine a page folder
 * and rows, and calls run(). The engine writes page files and lists them in its PageQueue;
 * readPages() loads them back, and the checks compare their items by text, place or control
 * number. addBand(), addBreak() and addControl() return the numbers that tie these steps together.
 * The temporary folder has to outlive the reading. Further tests end without pages: no records, an
 * unusable folder, a cancelled run, and an engine destroyed before it closed.
 */
#include "runtime/report/reportengine.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

#include "runtime/core/decimal.h"
#include "runtime/report/pagefile.h"
#include "runtime/report/pagequeue.h"
#include "runtime/report/progresswindow.h"
#include "runtime/report/tests/reportfixture.h"
#include "runtime/testsupport/tempdir.h"

namespace rt {
namespace {

// Loads the pages in queue order. A file that can't be read is recorded as a failure and left out,
// but the test goes on, so callers assert the page count before they index the result.
std::vector<Page> readPages(const PageQueue &queue)
{
    std::vector<Page> pages;
    for (const QString &name : queue.fileNames()) {
        std::optional<Page> page = PageFile::read(name);
        EXPECT_TRUE(page.has_value()) << name.toStdString();
        if (page)
            pages.push_back(std::move(*page));
    }
    return pages;
}

// The page's texts in the order printed, blanks of pictures folded; `skipControl` left out.
QStringList texts(const Page &page, int skipControl = 0)
{
    QStringList result;
    for (const PageItem &item : page.items) {
        // Lines, boxes and images are passed over, so a page can be compared as a plain list of
        // words. Whole-page comparisons pass the page number's control as `skipControl`; its text
        // is checked in a test of its own.
        if (item.kind == PageItemKind::Text && item.controlNumber != skipControl)
            result.append(item.text.simplified());
    }
    return result;
}

// Returns the first text item whose whole text matches after blanks are folded, so "1" does not
// find "10". The pointer points into `page.items` and is good only while that page lives
// unchanged. It is null when nothing matches, hence the ASSERT_NE before each use.
const PageItem *findText(const Page &page, const QString &text)
{
    for (const PageItem &item : page.items) {
        if (item.kind == PageItemKind::Text && item.text.simplified() == text)
            return &item;
    }
    return nullptr;
}

TEST(ReportEngine, PrintsGroupsTotalsAndRepeatsThePageHeaderAfterAPageBreak)
{
    test::TempDir dir;
    // Each crop takes 12 bands: its header, two grades of five bands (header, three details,
    // footer) and its footer. Two crops and the report footer make 25. Page 1 holds the 12 of
    // Apples and the first four of Pears, which leaves nine for page 2.
    test::CropReport report = test::cropReport(16);   // the body holds 16 bands of the 25
    ReportEngine engine(report.structure);
    engine.setPageFolder(dir.path());
    auto source = test::cropRows(test::twoCropsTwoGradesThreeRows());
    ASSERT_EQ(engine.run(*source), ProcessResult::Completed);

    const std::vector<Page> pages = readPages(engine.pageQueue());
    ASSERT_EQ(pages.size(), 2u);
    const QStringList page1 = {
        "Crop Grade Report", "Item", "Quantity",
        "Crop .:", "Apples", "Class 1", "Apples C1 a", "10", "Apples C1 b", "20", "Apples C1 c", "30",
        "Grade Totals .:", "60", "Class 2", "Apples C2 a", "1", "Apples C2 b", "2", "Apples C2 c", "3",
        "Grade Totals .:", "6", "Crop Totals .:", "66",
        "Crop .:", "Pears", "Class 1", "Pears C1 a", "5", "Pears C1 b", "5"};
    const QStringList page2 = {
        "Crop Grade Report", "Item", "Quantity",
        "Pears C1 c", "5", "Grade Totals .:", "15", "Class 2", "Pears C2 a", "7", "Pears C2 b", "8",
        "Pears C2 c", "9", "Grade Totals .:", "24", "Crop Totals .:", "39", "Report Totals .:", "105"};
    // The page number differs between the pages, so it is left out here to keep the two lists
    // about the bands alone.
    EXPECT_EQ(texts(pages[0], report.pageNumberControl), page1);
    EXPECT_EQ(texts(pages[1], report.pageNumberControl), page2);

    for (const Page &page : pages) {
        SCOPED_TRACE(page.number);
        // A4 upright in thousandths of an inch: 210 mm is 8.268 inches and 297 mm is 11.693. The
        // positions below use the same unit.
        EXPECT_EQ(page.width, 8268);
        EXPECT_EQ(page.height, 11693);
        const PageItem *title = findText(page, QStringLiteral("Crop Grade Report"));
        // Stops the test when the title is missing. Past this point the page has at least one
        // item, which items.back() below relies on.
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(QPoint(title->x, title->y), QPoint(500, 500));
        EXPECT_EQ(title->band, BandKind::PageHeader);
        EXPECT_EQ(title->pointSize, 12);
        EXPECT_EQ(title->fontStyle, fontstyle::Bold);
        EXPECT_EQ(title->fontFamily, QStringLiteral("Arial"));
        // The page footer's rule at its fixed place below a body of 16 bands.
        const PageItem &rule = page.items.back();
        EXPECT_EQ(rule.kind, PageItemKind::Line);
        EXPECT_EQ(rule.band, BandKind::PageFooter);
        // The body starts at 1300 and its 16 bands of 200 end at 4500, so the rule stands at 4631
        // on both pages. Page 2 prints just nine bands, which shows that the footer does not move
        // up to follow the last one.
        EXPECT_EQ(QRect(rule.x, rule.y, rule.width, rule.height), QRect(500, 1300 + 3200 + 100 + 31, 7000, 0));
    }
    // The first band of page 2 stands at the top of the body; right-aligned totals keep their box.
    const PageItem *first = findText(pages[1], QStringLiteral("Pears C1 c"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(QPoint(first->x, first->y), QPoint(900, 1300));
    EXPECT_EQ(first->band, BandKind::Detail);
    const PageItem *total = findText(pages[1], QStringLiteral("105"));
    ASSERT_NE(total, nullptr);
    // Eight bands come before the report footer on page 2, so its top is 1300 + 1600 = 2900. The
    // width is the 1000 of the control's box, not the width of the three digits, so that a writer
    // can align the text to the right edge.
    EXPECT_EQ(QRect(total->x, total->y, total->width, total->height), QRect(3500, 1300 + 8 * 200, 1000, 0));
    EXPECT_EQ(total->align, TextAlign::Right);
    EXPECT_EQ(total->band, BandKind::ReportFooter);
    EXPECT_EQ(total->controlNumber, report.reportTotal);
}

// A report over rows (G, V) with one break on G whose footer shows the group's value and its
// totals, and a page footer with a page total.
struct TotalsReport
{
    ReportStructure s;
    // Control numbers as addControl() returned them, for use with printed(). They stay 0 until
    // totalsReport() fills them in.
    int sum = 0, count = 0, average = 0, minimum = 0, maximum = 0, report = 0, page = 0, footerGroup = 0;
};

// Builds the report with room for `bodyBands` bands of 200 in the body. The page footer's area
// begins where the body ends: with four bands the body runs from 500 to 1300 and the footer starts
// at 1300.
TotalsReport totalsReport(int bodyBands)
{
    TotalsReport r;
    PageSetup setup;
    setup.body = QRect(500, 500, 7000, 200 * bodyBands);
    setup.footer = QRect(500, 500 + 200 * bodyBands, 7000, 200);
    r.s.setPageSetup(setup);
    const int group = r.s.addBreak({.field = QStringLiteral("G")});
    const int detail = r.s.addBand({.kind = BandKind::Detail, .height = 200});
    r.s.addControl(detail, {.kind = ControlKind::Field, .field = QStringLiteral("V")});
    const int footer = r.s.addBand({.kind = BandKind::GroupFooter, .height = 200, .breakId = group});
    // Adds a total of V to the given band and returns its control number. No x is given, so the
    // totals of a band share one place on the page; that does no harm here because the test tells
    // them apart by number, not by position.
    auto total = [&](TotalKind kind, TotalReset reset, int band) {
        return r.s.addControl(band, {.kind = ControlKind::Field, .field = QStringLiteral("V"), .total = kind, .reset = reset});
    };
    r.footerGroup = r.s.addControl(footer, {.kind = ControlKind::Field, .field = QStringLiteral("G")});
    r.sum = total(TotalKind::Sum, TotalReset::Group, footer);
    r.count = total(TotalKind::Count, TotalReset::Group, footer);
    r.average = total(TotalKind::Average, TotalReset::Group, footer);
    r.minimum = total(TotalKind::Minimum, TotalReset::Group, footer);
    r.maximum = total(TotalKind::Maximum, TotalReset::Group, footer);
    // Stands in the group footer but is not reset there, so it shows the running sum up to the
    // group that just ended.
    r.report = total(TotalKind::Sum, TotalReset::Never, footer);
    const int pageFooter = r.s.addBand({.kind = BandKind::PageFooter, .height = 200});
    r.page = total(TotalKind::Sum, TotalReset::Page, pageFooter);
    return r;
}

// The text that control `number` printed on each page, in order.
QStringList printed(const std::vector<Page> &pages, int number)
{
    // Gives the texts as printed, with the blanks of their pictures, so callers trim them where a
    // picture pads. A print that left no item on the page adds no entry: the list can be shorter
    // than the number of times the band was printed.
    QStringList result;
    for (const Page &page : pages) {
        for (const PageItem &item : page.items) {
            if (item.controlNumber == number)
                result.append(item.text);
        }
    }
    return result;
}

// Puts a page break between B's only row and B's footer, so that the group totals and the page
// total must part ways. B's sum of 3 still prints on page 2, while the page total there starts
// again without it.
TEST(ReportEngine, TotalsOfEveryKindResetPerGroupPerPageOrNever)
{
    TotalsReport r = totalsReport(4);
    test::TempDir dir;
    ReportEngine engine(r.s);
    engine.setPageFolder(dir.path());
    ListSource rows({QStringLiteral("G"), QStringLiteral("V")});
    rows.addRow({"A", 4});
    rows.addRow({"A", 8});
    rows.addRow({"B", 3});
    rows.addRow({"C", 2.5});
    rows.addRow({"C", 0.25});
    ASSERT_EQ(engine.run(rows), ProcessResult::Completed);
    // Bands: A4 A8 A-footer B3 | B-footer C2.5 C0.25 C-footer: two pages of four bands.
    const std::vector<Page> pages = readPages(engine.pageQueue());
    ASSERT_EQ(pages.size(), 2u);
    // For group C the values 2.5 and 0.25 give a sum of 2.75 and an average of 2.75 / 2 = 1.375.
    // The total that is not reset runs 12, 12 + 3 = 15, 15 + 2.75 = 17.75. The page totals are 4 +
    // 8 + 3 = 15 and 2.75.
    const struct {
        const char *name;
        int control;
        QStringList expected;
    } cases[] = {
        {"footer shows the group that ended", r.footerGroup, {"A", "B", "C"}},
        {"SUM per group", r.sum, {"12", "3", "2.75"}},
        {"CNT per group", r.count, {"2", "1", "2"}},
        {"AVE per group", r.average, {"6", "3", "1.375"}},
        {"MIN per group", r.minimum, {"4", "3", "0.25"}},
        {"MAX per group", r.maximum, {"8", "3", "2.5"}},
        {"SUM never reset", r.report, {"12", "15", "17.75"}},
        {"SUM per page", r.page, {"15", "2.75"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(printed(pages, c.control), c.expected) << c.name;
}

// Defines three detail bands and lets the hook before each detail pick one by the record's KIND.
// The totals name the bands they tally, so one field, AMOUNT, feeds two separate sums.
TEST(ReportEngine, ChoosesADetailKindPerRecordAndTalliesOnlyWhereTold)
{
    ReportStructure s;
    const int sale = s.addBand({.kind = BandKind::Detail, .height = 200});
    s.addControl(sale, {.kind = ControlKind::Text, .text = QStringLiteral("sale")});
    s.addControl(sale, {.kind = ControlKind::Field, .x = 1000, .field = QStringLiteral("AMOUNT")});
    const int cost = s.addBand({.kind = BandKind::Detail, .height = 200});
    s.addControl(cost, {.kind = ControlKind::Text, .text = QStringLiteral("cost")});
    s.addControl(cost, {.kind = ControlKind::Field, .x = 1000, .field = QStringLiteral("AMOUNT")});
    const int note = s.addBand({.kind = BandKind::Detail, .height = 200});
    s.addControl(note, {.kind = ControlKind::Text, .text = QStringLiteral("note")});
    const int totals = s.addBand({.kind = BandKind::ReportFooter, .height = 200});
    // Takes AMOUNT in only when the sale band prints: 100 + 50 = 150. The cost of 30 goes to the
    // next total instead.
    const int sales = s.addControl(totals, {.kind = ControlKind::Field, .field = QStringLiteral("AMOUNT"),
                                            .total = TotalKind::Sum, .tallyBands = {sale}});
    const int costs = s.addControl(totals, {.kind = ControlKind::Field, .field = QStringLiteral("AMOUNT"),
                                            .total = TotalKind::Sum, .tallyBands = {cost}});
    const int notes = s.addControl(totals, {.kind = ControlKind::Field, .total = TotalKind::Count, .tallyBands = {note}});
    // Names no bands. The count comes to 4, the number of detail bands printed: sale, note, cost
    // and sale.
    const int details = s.addControl(totals, {.kind = ControlKind::Field, .total = TotalKind::Count});

    ListSource rows({QStringLiteral("KIND"), QStringLiteral("AMOUNT")});
    rows.addRow({"S", 100});
    rows.addRow({"C", 30});
    rows.addRow({"S", 50});
    rows.addRow({"X", 7});   // neither kind: no detail
    test::TempDir dir;
    ReportEngine engine(s);
    engine.setPageFolder(dir.path());
    // Runs with the new record already current in `rows`, so the choice made here applies to the
    // detail about to print. The lambda holds `rows` and `engine` by reference; both live until
    // the run is over.
    engine.setBeforeDetail([&] {
        const QString kind = rows.value(QStringLiteral("KIND")).toString();
        // Band 0 prints no detail for the record. The X row therefore leaves nothing on the page,
        // and its 7 reaches neither sum.
        engine.setDetailBand(kind == QLatin1String("S") ? sale : kind == QLatin1String("C") ? cost : 0);
        if (kind == QLatin1String("C")) {
            EXPECT_TRUE(engine.print(note));   // an extra band printed by the procedure itself
        }
    });
    ASSERT_EQ(engine.run(rows), ProcessResult::Completed);
    const std::vector<Page> pages = readPages(engine.pageQueue());
    ASSERT_EQ(pages.size(), 1u);
    // The note comes before "cost" because the hook prints it at once, while the chosen detail
    // band follows after the hook returns. The last four texts are the report footer's totals.
    EXPECT_EQ(texts(pages[0]), QStringList({"sale", "100", "note", "cost", "30", "sale", "50", "150", "30", "1", "4"}));
    EXPECT_EQ(printed(pages, sales), QStringList{"150"});
    EXPECT_EQ(printed(pages, costs), QStringList{"30"});
    EXPECT_EQ(printed(pages, notes), QStringList{"1"});
    EXPECT_EQ(printed(pages, details), QStringList{"4"});
}

TEST(ReportEngine, PicturesCanChangeForEachPrintAsTheFractionRuleNeeds)
{
    // Quantities: a detail cell shows three decimals only when its value has a fraction, a
    // total likewise (and a zero total shows 0). Amounts keep their fixed picture.
    ReportStructure s;
    const int group = s.addBreak({.field = QStringLiteral("G")});
    const int detail = s.addBand({.kind = BandKind::Detail, .height = 200});
    // The "b" at the end of the picture makes a zero print blank. The picture given here is a
    // starting value; the hook below sets it again for each record.
    const int qty = s.addControl(detail, {.kind = ControlKind::Field, .width = 1000, .field = QStringLiteral("Q"),
                                          .picture = QStringLiteral("@n11.3b"), .align = TextAlign::Right});
    // Picks the picture from the value: 25.5 differs from its whole part 25 and gets three
    // decimals, 12 does not. The pictures have no "b", so a zero total prints as 0. The cast to
    // qint64 needs a value within that type's range.
    const PictureRule totalPicture = [](const QVariant &value) {
        const double v = value.toDouble();
        return v != double(qint64(v)) ? QStringLiteral("@n12.3") : QStringLiteral("@n12");
    };
    const int footer = s.addBand({.kind = BandKind::GroupFooter, .height = 200, .breakId = group});
    // A total's value is not known until its footer prints, so its picture comes from a rule that
    // is handed the value, not from the hook before each detail.
    const int groupQty = s.addControl(footer, {.kind = ControlKind::Field, .field = QStringLiteral("Q"),
                                               .picture = QStringLiteral("@n12.3"), .pictureRule = totalPicture,
                                               .total = TotalKind::Sum, .reset = TotalReset::Group});
    const int groupAmount = s.addControl(footer, {.kind = ControlKind::Field, .x = 2000, .field = QStringLiteral("M"),
                                                  .picture = QStringLiteral("@n12.2"), .total = TotalKind::Sum,
                                                  .reset = TotalReset::Group});
    const int totals = s.addBand({.kind = BandKind::ReportFooter, .height = 200});
    const int reportQty = s.addControl(totals, {.kind = ControlKind::Field, .field = QStringLiteral("Q"),
                                                .picture = QStringLiteral("@n12.3"), .pictureRule = totalPicture,
                                                .total = TotalKind::Sum});
    ListSource rows({QStringLiteral("G"), QStringLiteral("Q"), QStringLiteral("M")});
    // Amounts go in as Decimal, so 1000.10 + 0.20 starts from exact cents. The result of
    // fromString() is dereferenced unchecked: the text must be a valid number.
    const auto money = [](const char *text) { return QVariant::fromValue(*Decimal::fromString(QString::fromLatin1(text))); };
    rows.addRow({"A", 12.5, money("1000.10")});
    rows.addRow({"A", 13.0, money("0.20")});
    rows.addRow({"B", 12.0, money("0")});
    rows.addRow({"B", 0.0, money("0")});
    rows.addRow({"C", 0.0, money("-5")});

    test::TempDir dir;
    ReportEngine engine(s);
    engine.setPageFolder(dir.path());
    engine.setBeforeDetail([&] {
        const double q = rows.value(QStringLiteral("Q")).toDouble();
        // Sets the detail's picture before it prints. It must keep the places the value has,
        // because a value is tallied as its column prints it. A failing ASSERT here leaves only
        // the lambda: the run itself goes on, and the test is marked as failed.
        ASSERT_TRUE(engine.structure().setPicture(qty, q != double(qint64(q)) ? QStringLiteral("@n11.3b")
                                                                             : QStringLiteral("@n11b")));
    });
    ASSERT_EQ(engine.run(rows), ProcessResult::Completed);
    const std::vector<Page> pages = readPages(engine.pageQueue());
    ASSERT_EQ(pages.size(), 1u);
    const auto trimmed = [](QStringList list) {
        for (QString &text : list)
            text = text.trimmed();
        return list;
    };
    // The zero quantities print blank, so they leave no text on the page.
    EXPECT_EQ(trimmed(printed(pages, qty)), QStringList({"12.500", "13", "12"}));
    // Group A is 12.5 + 13 = 25.5 and needs its decimals; B is 12 + 0 and C is 0, both whole. The
    // report total below adds them to 37.5.
    EXPECT_EQ(trimmed(printed(pages, groupQty)), QStringList({"25.500", "12", "0"}));
    EXPECT_EQ(trimmed(printed(pages, groupAmount)), QStringList({"1,000.30", "0.00", "-5.00"}));
    EXPECT_EQ(trimmed(printed(pages, reportQty)), QStringList({"37.500"}));

    // Numbers stay numbers for the document writers, with the places and grouping shown.
    const PageItem *amount = findText(pages[0], QStringLiteral("1,000.30"));
    ASSERT_NE(amount, nullptr);
    EXPECT_TRUE(amount->isNumber);
    EXPECT_DOUBLE_EQ(amount->number, 1000.30);
    EXPECT_EQ(amount->decimals, 2);
    EXPECT_TRUE(amount->grouped);
    const PageItem *loaded = findText(pages[0], QStringLiteral("25.500"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->isNumber);
    EXPECT_DOUBLE_EQ(loaded->number, 25.5);
    EXPECT_EQ(loaded->decimals, 3);
    // Both totals use a picture of the same family, but 25.5 is too small to show a thousands
    // separator, so it is not marked as grouped, while 1,000.30 is.
    EXPECT_FALSE(loaded->grouped);
}

// A column of money adds up to the total printed under it: three shares of 100.00 print 33.33
// each, and their sum 99.99, not the 100.00 the unrounded shares make. A value counts as its own
// column prints it (three places there: 99.999, shown as 100.00), or, with no column in the
// tallied band, as the total's picture shows it.
TEST(ReportEngine, AColumnAddsUpToWhatItPrints)
{
    ReportStructure s;
    const int detail = s.addBand({.kind = BandKind::Detail, .height = 200});
    // Adds a column that prints the same field V at another place with another picture. The
    // columns are 900 wide and start 1000 apart, so they don't overlap.
    const auto column = [&](qint32 x, const char *picture) {
        return s.addControl(detail, {.kind = ControlKind::Field, .x = x, .width = 900, .field = QStringLiteral("V"),
                                     .picture = QString::fromLatin1(picture), .align = TextAlign::Right});
    };
    const int cents = column(0, "@n13.2");
    (void)column(1000, "@n13.3");
    const int footer = s.addBand({.kind = BandKind::ReportFooter, .height = 200});
    const auto total = [&](qint32 x, TotalKind kind) {
        return s.addControl(footer, {.kind = ControlKind::Field, .x = x, .width = 900, .field = QStringLiteral("V"),
                                     .picture = QStringLiteral("@n13.2"), .align = TextAlign::Right, .total = kind});
    };
    // The calls to total() add their controls to the footer while this table is filled, so it has
    // to stand before the run. A total is matched to a column by its place: x 0 and 1000 lie under
    // the two columns and 2000 under none.
    const struct
    {
        const char *what;
        int control;
        const char *expected;
    } cases[] = {
        {"under its column", total(0, TotalKind::Sum), "99.99"},
        {"under a column of three places", total(1000, TotalKind::Sum), "100.00"},
        {"under no column", total(2000, TotalKind::Sum), "99.99"},
        {"the average under its column", total(0, TotalKind::Average), "33.33"},
    };
    // Each row holds 33.333 and so on. At two places three of them make 99.99, at three places
    // 99.999, which the total's own picture rounds to 100.00. The average is 99.99 / 3 = 33.33.
    ListSource rows({QStringLiteral("V")});
    for (int i = 0; i < 3; ++i)
        rows.addRow({100.0 / 3});

    test::TempDir dir;
    ReportEngine engine(s);
    engine.setPageFolder(dir.path());
    ASSERT_EQ(engine.run(rows), ProcessResult::Completed);
    const std::vector<Page> pages = readPages(engine.pageQueue());
    ASSERT_EQ(pages.size(), 1u);
    QStringList shares = printed(pages, cents);
    for (QString &share : shares)
        share = share.trimmed();
    EXPECT_EQ(shares, QStringList({"33.33", "33.33", "33.33"}));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList shown = printed(pages, c.control);
        // Guards the index below; the report footer prints once, so one text is expected for each
        // total.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].trimmed(), QString::fromLatin1(c.expected));
    }
}

TEST(ReportEngine, PageNumbersAndTextsFollowTheDesignOrItsTranslation)
{
    const struct {
        const char *language;
        QString pagePicture;   // empty: as designed
        QString cropTotals;    // empty: as designed
        QStringList numbers;
        QString cropTotalsShown;
    } cases[] = {
        {"English", {}, {}, {"Page 1", "Page 2"}, "Crop Totals .:"},
        {"Afrikaans", "@pBls. <<#p", "Oesgewas Totale .:", {"Bls. 1", "Bls. 2"}, "Oesgewas Totale .:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // Built anew for each language, because setPicture() and setText() change the structure
        // and one case must not carry its words into the next.
        test::CropReport report = test::cropReport(16);
        if (!c.pagePicture.isEmpty()) {
            ASSERT_TRUE(report.structure.setPicture(report.pageNumberControl, c.pagePicture));
        }
        if (!c.cropTotals.isEmpty()) {
            // The caption is the control numbered just before its total. This rests on the fixture
            // adding the two one after the other; a control put between them would shift the
            // number.
            ASSERT_TRUE(report.structure.setText(report.cropTotal - 1, c.cropTotals));
        }
        test::TempDir dir;
        ReportEngine engine(report.structure);
        engine.setPageFolder(dir.path());
        auto source = test::cropRows(test::twoCropsTwoGradesThreeRows());
        ASSERT_EQ(engine.run(*source), ProcessResult::Completed);
        const std::vector<Page> pages = readPages(engine.pageQueue());
        QStringList numbers = printed(pages, report.pageNumberControl);
        for (QString &number : numbers)
            number = number.simplified();   // the picture keeps a blank for each digit not needed
        EXPECT_EQ(numbers, c.numbers);
        // The caption prints once for each crop, Apples on page 1 and Pears on page 2, so it is
        // expected twice.
        EXPECT_EQ(printed(pages, report.cropTotal - 1), QStringList({c.cropTotalsShown, c.cropTotalsShown}));
    }
    // Only captions take a text, only values and page numbers a picture.
    test::CropReport report = test::cropReport(16);
    // A refused change is reported by the return value, so callers have to look at it. The three
    // cases are a text for a page number, a picture for a caption, and a number beyond the last
    // control.
    EXPECT_FALSE(report.structure.setText(report.pageNumberControl, QStringLiteral("x")));
    EXPECT_FALSE(report.structure.setPicture(report.cropTotal - 1, QStringLiteral("@n3")));
    EXPECT_FALSE(report.structure.setText(report.structure.lastControlNumber() + 1, QStringLiteral("x")));
}

// A body of 40 bands keeps the report on one page, so the list below shows just what the filter
// let through.
TEST(ReportEngine, FilterSkipsRecordsAndStopEndsTheReportWithItsFooters)
{
    test::CropReport report = test::cropReport(40);
    auto source = test::cropRows(test::twoCropsTwoGradesThreeRows());
    test::TempDir dir;
    ReportEngine engine(report.structure);
    engine.setPageFolder(dir.path());
    // Judges each record before it is printed or tallied. The test for Pears comes first, so the
    // first Pears row ends the report and is itself left out; among the Apples, rows ending in "
    // b" are skipped.
    engine.setRecordFilter([&] {
        const QString item = source->value(QStringLiteral("ITEM")).toString();
        if (item.startsWith(QLatin1String("Pears")))
            return RecordAction::Stop;
        return item.endsWith(QLatin1String(" b")) ? RecordAction::Skip : RecordAction::Take;
    });
    // Stopping is a normal end, not a cancel: the open grade, the crop and the report still print
    // their footers, and the result is Completed.
    ASSERT_EQ(engine.run(*source), ProcessResult::Completed);
    const std::vector<Page> pages = readPages(engine.pageQueue());
    ASSERT_EQ(pages.size(), 1u);
    // The skipped rows are missing from the totals too: Class 1 gives 10 + 30 = 40, Class 2 gives
    // 1 + 3 = 4, and crop and report both 44.
    EXPECT_EQ(texts(pages[0], report.pageNumberControl),
              QStringList({"Crop Grade Report", "Item", "Quantity", "Crop .:", "Apples", "Class 1", "Apples C1 a", "10",
                           "Apples C1 c", "30", "Grade Totals .:", "40", "Class 2", "Apples C2 a", "1", "Apples C2 c", "3",
                           "Grade Totals .:", "4", "Crop Totals .:", "44", "Report Totals .:", "44"}));
}

// A's footer is due when the row of B has been read and page 1 is full. The header of page 2
// prints at that moment and must show A, the group being closed, though the record that caused the
// break belongs to B.
TEST(ReportEngine, APageBegunByAGroupFooterShowsTheGroupItCloses)
{
    ReportStructure s;
    PageSetup setup;
    setup.body = QRect(500, 1000, 7000, 400);   // two bands a page
    s.setPageSetup(setup);
    const int header = s.addBand({.kind = BandKind::PageHeader, .height = 500});
    const int headerGroup = s.addControl(header, {.kind = ControlKind::Field, .field = QStringLiteral("G")});
    const int group = s.addBreak({.field = QStringLiteral("G")});
    const int detail = s.addBand({.kind = BandKind::Detail, .height = 200});
    s.addControl(detail, {.kind = ControlKind::Field, .field = QStringLiteral("N")});
    const int footer = s.addBand({.kind = BandKind::GroupFooter, .height = 200, .breakId = group});
    s.addControl(footer, {.kind = ControlKind::Text, .text = QStringLiteral("end")});
    ListSource rows({QStringLiteral("G"), QStringLiteral("N")});
    rows.addRow({"A", 1});
    rows.addRow({"A", 2});
    rows.addRow({"B", 3});
    test::TempDir dir;
    ReportEngine engine(s);
    engine.setPageFolder(dir.path());
    ASSERT_EQ(engine.run(rows), ProcessResult::Completed);
    // Pages: A1 A2 | A's footer, B3 | B's footer.
    const std::vector<Page> pages = readPages(engine.pageQueue());
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(printed(pages, headerGroup), QStringList({"A", "A", "B"}));
    // The header keeps its A although B's row follows on the same page, since it was printed
    // before that row's detail.
    EXPECT_EQ(texts(pages[1]), QStringList({"A", "end", "3"}));
}

// A detail of 5000 can't fit a body of 2000 even on an empty page. The engine has to print it
// there all the same, as waiting for a page with enough room would not end.
TEST(ReportEngine, ABandTallerThanTheBodyPrintsAloneOnEachPageOverTheForm)
{
    ReportStructure s;
    s.setPageSetup({.body = QRect(500, 500, 7000, 2000)});
    const int form = s.addBand({.kind = BandKind::Form});
    // Fills the paper inside margins of 500 on each side: 8268 - 1000 = 7268 and 11693 - 1000 =
    // 10693. At x and y 0 it lands at (500, 500), so the form is placed from the margins' corner.
    s.addControl(form, {.kind = ControlKind::Box, .width = 7268, .height = 10693});
    const int detail = s.addBand({.kind = BandKind::Detail, .height = 5000});
    s.addControl(detail, {.kind = ControlKind::Field, .field = QStringLiteral("N")});
    ListSource rows({QStringLiteral("N")});
    for (int i = 1; i <= 3; ++i)
        rows.addRow({i});
    test::TempDir dir;
    ReportEngine engine(s);
    engine.setPageFolder(dir.path());
    ASSERT_EQ(engine.run(rows), ProcessResult::Completed);
    const std::vector<Page> pages = readPages(engine.pageQueue());
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(texts(pages[i]), QStringList{QString::number(i + 1)});
        // The form is drawn first, behind the rest, in the margins' box.
        const PageItem &box = pages[i].items.front();
        EXPECT_EQ(box.band, BandKind::Form);
        EXPECT_EQ(QRect(box.x, box.y, box.width, box.height), QRect(500, 500, 7268, 10693));
    }
}

// Feeds the records by hand with open() and takeRecord(), because run() would also close the
// report. Leaving the inner block then destroys an engine that is still open.
TEST(ReportEngine, AnEngineDroppedBeforeItClosedTakesItsPagesWithIt)
{
    test::CropReport report = test::cropReport(4);
    auto source = test::cropRows(test::twoCropsTwoGradesThreeRows());
    QStringList written;
    QString folder;
    {
        ReportEngine engine(report.structure);
        ASSERT_TRUE(engine.open());
        while (source->next())
            ASSERT_EQ(engine.takeRecord(*source), RecordAction::Take);
        // Copied out while the engine lives, since its queue goes with it at the end of the block.
        written = engine.pageQueue().fileNames();
        folder = engine.pageQueue().folder();
    }
    // Makes sure there were files to remove; with an empty list the loop below would pass without
    // checking anything. Four bands to a page give well over three pages for these rows.
    ASSERT_GE(written.size(), 3);
    for (const QString &name : written)
        EXPECT_FALSE(QFile::exists(name));
    EXPECT_FALSE(QDir(folder).exists());
}

// Headers and footers wait for a first record: with none, not even the report footer makes a page,
// and the page number stays 0. The run still counts as completed.
TEST(ReportEngine, AReportWithoutRecordsHasNoPages)
{
    test::CropReport report = test::cropReport(16);
    ReportEngine engine(report.structure);
    auto source = test::cropRows({});
    ASSERT_EQ(engine.run(*source), ProcessResult::Completed);
    EXPECT_TRUE(engine.pageQueue().isEmpty());
    EXPECT_EQ(engine.pageNumber(), 0);
    // Called on a queue without pages; the folder must be gone afterwards even though there are no
    // files to delete.
    deletePageFiles(engine.pageQueue());
    EXPECT_FALSE(QDir(engine.pageQueue().folder()).exists());
}

// Gives no areas, so the engine works them out from the turned paper, the margins of 500 and the
// heights of the header and footer bands.
TEST(ReportEngine, LandscapeTurnsThePaperAndTheDefaultAreasFollow)
{
    ReportStructure s;
    s.setPageSetup({.orientation = Orientation::Landscape});
    const int header = s.addBand({.kind = BandKind::PageHeader, .height = 400});
    s.addControl(header, {.kind = ControlKind::Text, .text = QStringLiteral("Title")});
    const int detail = s.addBand({.kind = BandKind::Detail});   // as tall as its 10-point line
    s.addControl(detail, {.kind = ControlKind::Field, .field = QStringLiteral("N")});
    const int footer = s.addBand({.kind = BandKind::PageFooter, .height = 300});
    s.addControl(footer, {.kind = ControlKind::Line, .width = 1000});
    ListSource rows({QStringLiteral("N")});
    for (int i = 1; i <= 60; ++i)
        rows.addRow({i});
    test::TempDir dir;
    ReportEngine engine(s);
    engine.setPageFolder(dir.path());
    ASSERT_EQ(engine.run(rows), ProcessResult::Completed);
    const std::vector<Page> pages = readPages(engine.pageQueue());
    // The body is 7468 - 900 = 6568 high. 39 rows take 39 * 167 = 6513 and a fortieth would need
    // 6680, so the 60 rows split into 39 and 21.
    ASSERT_EQ(pages.size(), 2u);
    // A4 turned: 11693 wide, 8268 high; body from 900 to 8268 - 500 - 300 = 7468; a 10-point
    // line takes 167, so 39 rows fit on a page.
    EXPECT_EQ(pages[0].width, 11693);
    EXPECT_EQ(pages[0].height, 8268);
    const PageItem *first = findText(pages[0], QStringLiteral("1"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(QPoint(first->x, first->y), QPoint(500, 900));
    EXPECT_NE(findText(pages[0], QStringLiteral("39")), nullptr);
    EXPECT_EQ(findText(pages[0], QStringLiteral("40")), nullptr);
    const PageItem *carried = findText(pages[1], QStringLiteral("40"));
    ASSERT_NE(carried, nullptr);
    // The carried row starts at 900 again, below the repeated header: margin 500 plus header
    // height 400.
    EXPECT_EQ(carried->y, 900);
    // The footer's line is the last item of the page and lies at the bottom edge of the body,
    // although the 21 rows end far above it.
    EXPECT_EQ(pages[1].items.back().y, 7468);
}

// Gives one detail band four pictures, of which one can be read, and expects a single item on the
// page.
TEST(ReportEngine, ImagesAreCarriedInThePageAndAMissingOrUnreadablePictureIsLeftEmpty)
{
    test::TempDir dir;
    QFile picture(dir.file("logo.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    // The bytes need not be a real image: the engine carries them without decoding, so the test
    // can compare them as they are.
    picture.write("not really a png, but the page carries the file's bytes as they are");
    picture.close();

    ReportStructure s;
    const int detail = s.addBand({.kind = BandKind::Detail, .height = 2000});
    const int logo = s.addControl(detail, {.kind = ControlKind::Image, .x = 21, .y = 17, .width = 1792, .height = 1823,
                                           .imageFile = dir.file("logo.png")});
    const int missing = s.addControl(detail, {.kind = ControlKind::Image, .x = 5158, .width = 1792, .height = 1823,
                                              .imageFile = dir.file("absent.png")});
    // A pipe named as the picture (which would wait for a writer for ever and freeze every
    // window) and a link to a device that never ends are left empty as a missing one is, at once.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("pipe.bmp")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.file("zero.bmp")));
    for (const char *name : {"pipe.bmp", "zero.bmp"})
        s.addControl(detail, {.kind = ControlKind::Image, .x = 5158, .width = 1792, .height = 1823,
                              .imageFile = dir.file(name)});
    ListSource rows({QStringLiteral("N")});
    rows.addRow({1});
    ReportEngine engine(s);
    // The folder does not exist yet; the engine makes it.
    engine.setPageFolder(dir.file("pages"));
    ASSERT_EQ(engine.run(rows), ProcessResult::Completed);
    const std::vector<Page> pages = readPages(engine.pageQueue());
    ASSERT_EQ(pages.size(), 1u);
    // One item for four image controls: the other three leave nothing behind, not even an empty
    // frame.
    ASSERT_EQ(pages[0].items.size(), 1u);
    const PageItem &item = pages[0].items[0];
    EXPECT_EQ(item.kind, PageItemKind::Image);
    EXPECT_EQ(item.controlNumber, logo);
    EXPECT_NE(item.controlNumber, missing);
    // The control's offset of (21, 17) is added to the body's corner at (500, 500).
    EXPECT_EQ(QRect(item.x, item.y, item.width, item.height), QRect(521, 517, 1792, 1823));
    EXPECT_EQ(item.imageData, QByteArray("not really a png, but the page carries the file's bytes as they are"));
}

// Uses a plain file where a folder is needed, so "file/pages" can't be created whatever rights the
// user running the tests has.
TEST(ReportEngine, AFolderThatCannotBeMadeFailsTheReport)
{
    test::TempDir dir;
    QFile blocker(dir.file("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    test::CropReport report = test::cropReport(16);
    ReportEngine engine(report.structure);
    engine.setPageFolder(dir.file("file/pages"));
    auto source = test::cropRows(test::twoCropsTwoGradesThreeRows());
    EXPECT_EQ(engine.run(*source), ProcessResult::Failed);
    EXPECT_TRUE(engine.pageQueue().isEmpty());
}

// Clicks the progress window's Cancel (through the event loop, as a user would) once `after`
// records have been read, and notes how many pages existed at that moment.
class CancellingSource : public ListSource
{
public:
    // Keeps references to the window and the engine, so both must outlive the source. The column
    // names match the fields of the crop report.
    CancellingSource(ProgressWindow &window, const ReportEngine &engine, int after)
        : ListSource({QStringLiteral("CROP"), QStringLiteral("GRADE"), QStringLiteral("ITEM"), QStringLiteral("QTY")})
        , m_window(window), m_engine(engine), m_after(after) {}

    bool next() override
    {
        // Counts calls before the row is fetched: with `after` at 3000, 2999 rows have been handed
        // out when the click is queued. The test for equality makes it happen once.
        if (++m_read == m_after) {
            pagesAtCancel = m_engine.pageQueue().count();
            folderAtCancel = m_engine.pageQueue().folder();
            // Queued, so the button is pressed when events are next handled during the run, not
            // inside next(). findChild() takes the first push button it finds; another one in the
            // window could get the click instead.
            QMetaObject::invokeMethod(m_window.findChild<QPushButton *>(), "click", Qt::QueuedConnection);
        }
        return ListSource::next();
    }

    // Noted during the run because a cancelled engine empties its queue, and the test could no
    // longer learn from it that pages had existed.
    qsizetype pagesAtCancel = 0;
    QString folderAtCancel;

private:
    ProgressWindow &m_window;
    const ReportEngine &m_engine;
    int m_after;
    int m_read = 0;
};

TEST(ReportEngine, CancelFromTheProgressWindowLeavesNoPageFiles)
{
    test::CropReport report = test::cropReport(40);
    ReportEngine engine(report.structure);
    ProgressWindow window;
    window.show();
    // Declared after the window and the engine, whose references it holds, so it is destroyed
    // before them.
    CancellingSource source(window, engine, 3000);
    for (int i = 0; i < 10000; ++i)
        source.addRow({i < 5000 ? "Apples" : "Pears", i % 1000 < 500 ? "Class 1" : "Class 2", "Row", i});
    ProcessManager process(source);
    process.setProgressWindow(&window);

    EXPECT_EQ(engine.run(source, &process), ProcessResult::Cancelled);
    // Proves that there were pages to remove. 2999 details at 40 bands a page fill more than 70.
    EXPECT_GT(source.pagesAtCancel, 10);
    // Only an upper bound: how many more rows are read after the click depends on when the events
    // are handled.
    EXPECT_LT(process.recordsRead(), 10000);
    EXPECT_TRUE(window.isCancelRequested());
    EXPECT_TRUE(engine.pageQueue().isEmpty());
    // An empty path would make QDir stand for the current directory, which exists, so the check
    // below needs a real folder name.
    ASSERT_FALSE(source.folderAtCancel.isEmpty());
    EXPECT_FALSE(QDir(source.folderAtCancel).exists());
}

} // namespace
} // namespace rt
