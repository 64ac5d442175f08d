// A small crops-and-grades report over an in-memory work file, shared by the engine, renderer
// and benchmark: page header with title, page number and column heads; a break per crop and
// per grade, each with a header and a footer that sums the quantity; detail rows; a report
// total; a page footer rule.
#pragma once

#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

#include "runtime/report/recordsource.h"
#include "runtime/report/reportstructure.h"

namespace rt::test {

struct CropReport
{
    ReportStructure structure;
    int pageNumberControl = 0;
    int detailBand = 0;
    int qtyControl = 0;        // the detail's quantity
    int gradeTotal = 0;        // SUM of quantity, reset per grade
    int cropTotal = 0;         // SUM of quantity, reset per crop
    int reportTotal = 0;       // SUM of quantity, never reset
};

// `bodyBands`: how many 200-high bands fit in the body of a page.
CropReport cropReport(int bodyBands);

// Rows (CROP, GRADE, ITEM, QTY) in break order.
std::unique_ptr<ListSource> cropRows(const std::vector<QVariantList> &rows);

// Two crops × two grades × three rows, with quantities whose totals are easy to check.
std::vector<QVariantList> twoCropsTwoGradesThreeRows();

} // namespace rt::test
