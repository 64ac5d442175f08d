// The report engine: lays a ReportStructure out over records into pages and writes each
// finished page as a page file (pagefile.h) into a temporary folder, queueing its name.
//
// Per record taken (takeRecord):
//   1. the record filter may skip it or stop the report;
//   2. when a break value changed: the footers of the groups that ended, innermost first,
//      with the values of the last record printed; their group totals start again; then the
//      headers of the groups that begin, outermost first;
//   3. the before-detail hook runs: it may change texts and pictures, choose the detail band
//      (setDetailBand) or print bands itself (print);
//   4. the chosen detail band prints; totals tally.
// A band that does not fit in the body's remaining height starts a new page: the page footer,
// then a new page with the form and the page header. close() prints the last footers, the
// report footer and the last page footer.
//
// States:  NEW --open()--> OPEN --close()--> CLOSED     (page files kept for the previewer)
//                            |--cancel()--> CANCELLED   (page files made so far deleted)
//                            \--a page file cannot be written--> FAILED (then cancel())
// An engine destroyed while OPEN or FAILED deletes its page files as cancel() does; once
// CLOSED the pages belong to the caller, who deletes them with deletePageFiles().
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QVariant>

#include "runtime/report/processmanager.h"
#include "runtime_export.h"

namespace rt {

class PageQueue;
class RecordSource;
class ReportStructure;

// Formats a value in a picture ("@n12.2", "@pPage <<<#p"). The engine uses the runtime's
// pictures (runtime/core/picture.h) unless another formatter is set; a control without a
// picture shows its value as plain text.
using ValueFormatter = std::function<QString(const QVariant &value, const QString &picture)>;

class ORVA_RUNTIME_EXPORT ReportEngine
{
public:
    // The engine works on its own copy of `structure`.
    explicit ReportEngine(const ReportStructure &structure);
    ~ReportEngine();
    ReportEngine(const ReportEngine &) = delete;
    ReportEngine &operator=(const ReportEngine &) = delete;

    // The engine's copy. Texts and pictures changed here (by control number) take effect from
    // the next band printed; positions, fonts and bands are fixed once open() has run.
    ReportStructure &structure();

    // Replaces the runtime's pictures (an empty function restores them).
    void setFormatter(ValueFormatter formatter);
    // The folder for the page files; default a new folder under the system's temporary folder,
    // which deletePageFiles() also removes.
    void setPageFolder(const QString &folder);

    void setRecordFilter(std::function<RecordAction()> filter);
    void setBeforeDetail(std::function<void()> hook);
    // The detail band to print for the record being taken: the structure's first detail band
    // unless the before-detail hook chooses another, or 0 for none.
    void setDetailBand(int bandId);

    // Makes the page folder. False (error status set) when it cannot be made.
    [[nodiscard]] bool open();
    // Takes the current record of `source`; returns Abort when a page file could not be
    // written (error status set) or the engine is not open.
    [[nodiscard]] RecordAction takeRecord(const RecordSource &source);
    // Prints a body band (detail, group header or footer, report footer) now, with the values
    // of the record last taken. False when it cannot (not open, no such band, write failure).
    [[nodiscard]] bool print(int bandId);
    // Finishes the last page. A report that took no record has no pages.
    [[nodiscard]] bool close();
    // Deletes the page files made so far and empties the queue.
    void cancel();

    // open(), the process over `source` (a plain one when `process` is null; its record hook
    // is set to takeRecord), then close(); on cancel or failure the page files are deleted.
    [[nodiscard]] ProcessResult run(RecordSource &source, ProcessManager *process = nullptr);

    // The page files written so far, in page order.
    const PageQueue &pageQueue() const;
    // The number of the page being printed (the last page once closed); 0 before the first.
    int pageNumber() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rt
