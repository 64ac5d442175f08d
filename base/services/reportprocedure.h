// What every report procedure of the report libraries does around its own bands: the page header
// (title, page number, "as at" date, optional range line, column heads between two rules), and
// the run: the error handler tagged with the report's name, the progress window with Cancel and
// its kept position, the engine over the report's records, "No Records" when nothing was printed,
// the pages shown in the previewer under the report's default output names, and the page files
// deleted afterwards, whether printed or cancelled.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "base/services/previewer/premierepreviewoptions.h"
#include "runtime/report/processmanager.h"
#include "zrv01_export.h"

namespace rt {
class ErrorHandler;
class RecordSource;
class ReportStructure;
} // namespace rt

namespace zrv01 {

// The page header of a report, from top to bottom: the title centred across `width`, the page
// number at the right ("@pPage <<<#p"), "as at .:" with today's date ("@d17") and the range line
// when one is given, a full-width rule, then `headsHeight` of room for the column heads (none
// when 0) closed by a second full-width rule.
struct PageHeaderSpec
{
    QString title;
    qint32 width = 6000;        // 1/1000 inch: the report body's width
    bool withRange = false;     // a range line after the date (its text comes from `range`)
    std::function<QString()> range;
    qint32 headsHeight = 0;     // 1/1000 inch
};

struct PageHeaderControls
{
    int band = 0;
    int pageNumber = 0;         // the page-number control (its picture changes per language)
    qint32 headsTop = 0;        // where the column heads start within the band
};

ORVA_ZRV01_EXPORT PageHeaderControls addReportPageHeader(rt::ReportStructure &report, const PageHeaderSpec &spec);

// The page-number picture of the current language: "@pBls. <<#p" in Afrikaans, else
// "@pPage <<<#p".
ORVA_ZRV01_EXPORT QString pageNumberPicture();

// Tells the user, in the current language, that a report found nothing to print ("No Records").
ORVA_ZRV01_EXPORT void sayNoRecords();

class ORVA_ZRV01_EXPORT ReportProcedure
{
public:
    // `name` is the report's procedure name in mixed case ("PrintFarms"): the error handler's
    // procedure name while it runs, the name it is translated under with `libraryKey`, the
    // settings entry of its progress window, the previewer's report name and the stem of the
    // default output files.
    ReportProcedure(const QString &libraryKey, const QString &name, rt::ErrorHandler *errors);
    ~ReportProcedure();
    ReportProcedure(const ReportProcedure &) = delete;
    ReportProcedure &operator=(const ReportProcedure &) = delete;

    // The page-number control, whose picture follows the language on every row.
    void setPageNumberControl(int control);
    // Progress by how far a key value has come, instead of by record count.
    void setProgressByKey(std::function<double()> key, double low, double high);
    // Runs before each row's detail prints (per-row values).
    void setBeforeDetail(std::function<void()> hook);
    // Chooses the detail band of each row (after the before-detail hook): a report whose rows
    // are of several kinds prints each kind in its own band; 0 prints none.
    void setDetailBand(std::function<int()> band);

    // Where the pages go once laid out: the previewer (the default), or straight to the writer
    // of a document (1 PDF, 2 Excel, 3 Word, as the previewer's SaveFormat), for a report that
    // asked the user for its target before it read anything.
    void setOutputFormat(int format);
    // Asks the user where the report is to go: 0 the previewer, 1 PDF, 2 Excel, 3 Word, or -1
    // when cancelled.
    static int chooseOutputFormat();

    // Runs `report` over `source` as the comment at the top says. Takes the request from
    // GLOBALREQUEST, clears both globals, and leaves Completed, or Cancelled when the user
    // cancelled, in GLOBALRESPONSE.
    rt::ProcessResult run(const rt::ReportStructure &report, rt::RecordSource &source);

    // Where the pages go instead of the previewer (tests); an empty function restores PREMIERE.
    using Previewer = std::function<void(const PRINTPREVIEWFILEQUEUE &pages, const rt::ReportStructure *report,
                                         const PREMIEREPREVIEWEROPTIONS &options)>;
    static Previewer setPreviewer(Previewer previewer);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zrv01
