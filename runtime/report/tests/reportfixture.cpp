/*
 * Builds the report definition and the sample rows that the report tests share. The definition is
 * put together top down: page geometry first, then bands, with each control attached through the
 * id its band was given. The two breaks come before the group bands, because those bands carry the
 * break ids. Ids a test needs afterwards are stored beside the structure in the returned object,
 * while the others stay local. Rows are made separately and matched to the Field controls by
 * column name, so the names in both places must agree.
 */
#include "runtime/report/tests/reportfixture.h"

namespace rt::test {

CropReport cropReport(int bodyBands)
{
    CropReport r;
    // An alias into the result, so everything added below lands in the object that is returned.
    ReportStructure &s = r.structure;
    s.setName(QStringLiteral("PrintCropGrades"));
    PageSetup setup;
    setup.header = QRect(500, 500, 7000, 800);
    // The page height follows from the band count: with 10 bands the body is 2000 high and runs
    // from 1300 to 3300, and the footer starts 100 lower, at 3400. The 200 here must match the
    // height of the group, detail and total bands, or bodyBands no longer says how many fit.
    setup.body = QRect(500, 1300, 7000, 200 * bodyBands);
    setup.footer = QRect(500, 1300 + 200 * bodyBands + 100, 7000, 100);
    s.setPageSetup(setup);

    const int header = s.addBand({.kind = BandKind::PageHeader, .height = 800});
    s.addControl(header, {.kind = ControlKind::Text, .x = 0, .y = 0, .text = QStringLiteral("Crop Grade Report"),
                          .font = {.pointSize = 12, .style = fontstyle::Bold}});
    // Ends at 5500 + 1500 = 7000, the right edge of the page areas and of the rules.
    r.pageNumberControl = s.addControl(header, {.kind = ControlKind::PageNumber, .x = 5500, .y = 250, .width = 1500,
                                                .picture = QStringLiteral("@pPage <<<#p"), .align = TextAlign::Right});
    s.addControl(header, {.kind = ControlKind::Line, .x = 0, .y = 500, .width = 7000});
    s.addControl(header, {.kind = ControlKind::Text, .x = 0, .y = 550, .text = QStringLiteral("Item")});
    s.addControl(header, {.kind = ControlKind::Text, .x = 3000, .y = 550, .width = 1000, .text = QStringLiteral("Quantity"),
                          .align = TextAlign::Right});
    s.addControl(header, {.kind = ControlKind::Line, .x = 0, .y = 750, .width = 7000});

    // CROP is added before GRADE, the same nesting in which the rows are sorted: grade changes
    // within crop.
    const int crop = s.addBreak({.field = QStringLiteral("CROP")});
    const int grade = s.addBreak({.field = QStringLiteral("GRADE")});

    const int cropHeader = s.addBand({.kind = BandKind::GroupHeader, .height = 200, .breakId = crop});
    s.addControl(cropHeader, {.kind = ControlKind::Text, .x = 0, .y = 0, .text = QStringLiteral("Crop .:")});
    s.addControl(cropHeader, {.kind = ControlKind::Field, .x = 800, .y = 0, .field = QStringLiteral("CROP")});
    const int gradeHeader = s.addBand({.kind = BandKind::GroupHeader, .height = 200, .breakId = grade});
    s.addControl(gradeHeader, {.kind = ControlKind::Field, .x = 200, .y = 0, .field = QStringLiteral("GRADE")});

    r.detailBand = s.addBand({.kind = BandKind::Detail, .height = 200});
    s.addControl(r.detailBand, {.kind = ControlKind::Field, .x = 400, .y = 0, .field = QStringLiteral("ITEM")});
    // The quantity and its three totals share x 3000 and width 1000, right aligned, so their
    // figures line up under the column head.
    r.qtyControl = s.addControl(r.detailBand, {.kind = ControlKind::Field, .x = 3000, .y = 0, .width = 1000,
                                               .field = QStringLiteral("QTY"), .align = TextAlign::Right});

    // The footer names the same break id as the grade header, which makes the two a pair around
    // one group.
    const int gradeFooter = s.addBand({.kind = BandKind::GroupFooter, .height = 200, .breakId = grade});
    s.addControl(gradeFooter, {.kind = ControlKind::Text, .x = 200, .y = 0, .text = QStringLiteral("Grade Totals .:")});
    r.gradeTotal = s.addControl(gradeFooter, {.kind = ControlKind::Field, .x = 3000, .y = 0, .width = 1000,
                                              .field = QStringLiteral("QTY"), .align = TextAlign::Right,
                                              .total = TotalKind::Sum, .reset = TotalReset::Group});
    const int cropFooter = s.addBand({.kind = BandKind::GroupFooter, .height = 200, .breakId = crop});
    s.addControl(cropFooter, {.kind = ControlKind::Text, .x = 0, .y = 0, .text = QStringLiteral("Crop Totals .:")});
    r.cropTotal = s.addControl(cropFooter, {.kind = ControlKind::Field, .x = 3000, .y = 0, .width = 1000,
                                            .field = QStringLiteral("QTY"), .align = TextAlign::Right,
                                            .total = TotalKind::Sum, .reset = TotalReset::Group});

    const int totals = s.addBand({.kind = BandKind::ReportFooter, .height = 200});
    s.addControl(totals, {.kind = ControlKind::Text, .x = 0, .y = 0, .text = QStringLiteral("Report Totals .:")});
    // Sets no reset, unlike the two group totals, so it keeps the default and runs over the whole
    // report.
    r.reportTotal = s.addControl(totals, {.kind = ControlKind::Field, .x = 3000, .y = 0, .width = 1000,
                                          .field = QStringLiteral("QTY"), .align = TextAlign::Right,
                                          .total = TotalKind::Sum});

    const int footer = s.addBand({.kind = BandKind::PageFooter, .height = 100});
    s.addControl(footer, {.kind = ControlKind::Line, .x = 0, .y = 31, .width = 7000});
    return r;
}

// Values are positional: each row must hold crop, grade, item and quantity in the order of the
// column names.
std::unique_ptr<ListSource> cropRows(const std::vector<QVariantList> &rows)
{
    auto source = std::make_unique<ListSource>(
        QStringList{QStringLiteral("CROP"), QStringLiteral("GRADE"), QStringLiteral("ITEM"), QStringLiteral("QTY")});
    for (const QVariantList &row : rows)
        source->addRow(row);
    return source;
}

// Grade sums are 60 and 6 for Apples, 15 and 24 for Pears; crop sums are 66 and 39, and the report
// sum is 105. Both crops use the same grade names, so a grade total that ran on across a crop
// would show.
std::vector<QVariantList> twoCropsTwoGradesThreeRows()
{
    return {
        {"Apples", "Class 1", "Apples C1 a", 10}, {"Apples", "Class 1", "Apples C1 b", 20},
        {"Apples", "Class 1", "Apples C1 c", 30}, {"Apples", "Class 2", "Apples C2 a", 1},
        {"Apples", "Class 2", "Apples C2 b", 2},  {"Apples", "Class 2", "Apples C2 c", 3},
        {"Pears", "Class 1", "Pears C1 a", 5},    {"Pears", "Class 1", "Pears C1 b", 5},
        {"Pears", "Class 1", "Pears C1 c", 5},    {"Pears", "Class 2", "Pears C2 a", 7},
        {"Pears", "Class 2", "Pears C2 b", 8},    {"Pears", "Class 2", "Pears C2 c", 9},
    };
}

} // namespace rt::test
