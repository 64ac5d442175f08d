// The reports that print what a parameter window left in the work file MrW50: their range line,
// the rule that shows a quantity with three decimals only when it has a fraction, a report laid
// out from a table of columns and groups (page header with title, page number, date and range
// line; group headers; footers with a rule, a label and the sums of the totalled columns; the
// report totals; a page-footer rule), and the run over a view of the work file through the
// shared report procedure, with progress stepped over the first group's number.
#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QVariant>

#include "runtime/report/reportstructure.h"
#include "zrv01_export.h"

namespace rt {
class ErrorHandler;
class RecordSource;
} // namespace rt

namespace zrv01 {

class ListView;

// "From Agent " from " to " to "    For period " start " to " end, dates in "@d17"; in Afrikaans
// "Vanaf " ... " tot " ... "    Vir periode " ... " tot " .... The codes are inserted as passed,
// trailing blanks kept; `word` and `afrikaansWord` name the range ("Agent", "Agent").
ORVA_ZRV01_EXPORT QString reportRangeLine(const QString &word, const QString &afrikaansWord, const QString &from,
                                          const QString &to, qint32 start, qint32 end);
// The range line clipped, followed by "   Summarised" ("   Opgesom").
ORVA_ZRV01_EXPORT QString summarisedRangeLine(const QString &range);

// The picture of a quantity cell: "@n<width>.3b" when the value shown to three decimals has a
// fraction, else "@n<width>b"; for a total "@n<width>.3" or "@n<width>" (a zero total shows 0).
ORVA_ZRV01_EXPORT QString fractionPicture(const QVariant &value, int width, bool total);
ORVA_ZRV01_EXPORT rt::PictureRule fractionRule(int width, bool total);

// One column of the detail line, laid out left to right in the order given.
struct ReportColumn
{
    QString head;                 // the column head
    int chars = 0;                // the column's width in characters of the report font
    rt::ValueCallback value;      // the cell's value
    QString picture;              // the cell's picture
    int fraction = 0;             // > 0: the cell's picture follows fractionPicture() at this width
    QString totalPicture;         // the picture of the column's sums; empty: no sums
    int totalFraction = 0;        // > 0: the sums' pictures follow fractionPicture() at this width
    bool left = false;            // codes and dates stand left, numbers right
    bool reportTotal = true;      // the report totals carry its sums too
};

// A column of codes, names or dates: left-aligned under `picture`.
ORVA_ZRV01_EXPORT ReportColumn textColumn(const char *head, int chars, rt::ValueCallback value, const char *picture);
// A column of figures: right-aligned under `picture`, summed under `totalPicture` when given.
ORVA_ZRV01_EXPORT ReportColumn numberColumn(const char *head, int chars, rt::ValueCallback value, const char *picture,
                                            const char *totalPicture = nullptr);
// A day as the reports print it ("@d17").
ORVA_ZRV01_EXPORT QString reportDate(qint32 day);

// A value printed in a group header (at a position) or a footer (under a column).
struct ReportGroupField
{
    rt::ValueCallback value;
    QString picture;
    qint32 x = 0;                 // header: 1/1000 inch from the left
    int chars = 0;                // header: width in characters
    int line = 0;                 // header: 0-based line of the band
    int column = -1;              // the column it stands under (a header's: -1, at x)
    rt::ReportFont font;
};

struct ReportGroup
{
    rt::ValueCallback breakValue;             // a new group starts when this changes
    std::vector<ReportGroupField> header;     // none: no header band
    int headerLines = 1;
    QString footerLabel;                      // e.g. "Agent Totals .:"
    std::vector<ReportGroupField> footer;     // printed beside the sums (per-unit figures)
    bool closingRule = false;                 // a full-width rule ends the footer
    bool footerless = false;                  // a header only: no footer, no sums
};

struct WorkFileReportSpec
{
    QString name;                 // "PrintAgentCropAnalysis"
    QString title;
    bool landscape = false;
    std::vector<ReportColumn> columns;
    std::vector<ReportGroup> groups;          // outermost first
    QString totalsLabel;                      // the report totals' label ("Report Totals .:")
    std::vector<ReportGroupField> totals;     // printed beside the report totals' sums
    std::function<QString()> range;           // the range line
    double pointSize = 8;                     // the report font's size (a wide portrait report: 7)
    bool reportTotals = true;                 // false: no report-totals band after the last group
};

struct WorkFileLayout
{
    rt::ReportStructure report;
    int pageNumber = 0;           // the page-number control
    qint32 width = 0;             // the body's width, 1/1000 inch
};

ORVA_ZRV01_EXPORT WorkFileLayout buildWorkFileReport(const WorkFileReportSpec &spec);

// Runs the report over `view` (MrW50 read by `workKey`, with the look-ups of the codes it
// prints), with progress stepped over `progress` (the first group's number) between the first
// and the last row, and `beforeDetail` before each row's detail prints. `libraryKey` and
// `errors`: the library's translation key and error handler.
ORVA_ZRV01_EXPORT void runWorkFileReport(const QString &libraryKey, rt::ErrorHandler *errors,
                                         const WorkFileLayout &layout, ListView &view, int workKey,
                                         std::function<double()> progress, std::function<void()> beforeDetail = {});
// The same for a report whose rows are of several kinds: the report takes its records from
// `rows` (which reads `view`, for example leaving out rows that print nothing), and `detailBand`
// chooses each record's detail band (0 prints none).
ORVA_ZRV01_EXPORT void runWorkFileReport(const QString &libraryKey, rt::ErrorHandler *errors,
                                         const WorkFileLayout &layout, ListView &view, rt::RecordSource &rows,
                                         int workKey, std::function<double()> progress,
                                         std::function<void()> beforeDetail, std::function<int()> detailBand);

} // namespace zrv01
