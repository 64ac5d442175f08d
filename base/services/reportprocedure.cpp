// The report page header and the run of a report procedure; see reportprocedure.h.
#include "base/services/reportprocedure.h"

#include <QPointer>

#include "base/dictionary/globals.h"
#include "base/services/previewer/premiereprocedures.h"
#include "base/services/previewer/premierewriters.h"
#include "base/services/previewer/previeweroutput.h"
#include "base/services/structureregistry.h"
#include "base/services/windowplacement.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/report/progresswindow.h"
#include "runtime/report/recordsource.h"
#include "runtime/report/reportengine.h"
#include "runtime/report/reportstructure.h"
#include "runtime/ui/message.h"
#include "runtime/ui/procedurethreads.h"

namespace zrv01 {

namespace {

// Lays out the page header that reports share and drives one report run from the records to the
// finished pages. A caller builds the header with addReportPageHeader, gives its page-number
// control and optional hooks to a ReportProcedure, then calls run. There the engine fills a page
// queue from the record source under a progress window, and the queue goes to the injected
// previewer, a document writer or PREMIERE. The setters only store what run uses, so they come
// before it. The injected previewer is one static shared by all ReportProcedure objects.
constexpr qint32 LineHeight = 200;   // 1/1000 inch: one line of the 8-point report font

ReportProcedure::Previewer &previewer()
{
    static ReportProcedure::Previewer p;
    return p;
}

} // namespace

QString pageNumberPicture()
{
    return rt::inLanguage("@pPage <<<#p", "@pBls. <<#p");
}

void sayNoRecords()
{
    const bool af = inAfrikaans();
    rt::message(af ? QStringLiteral("Daar is geen rekords beskikbaar om te verwerk nie.")
                   : QStringLiteral("There are no records available to process."),
                af ? QStringLiteral("Geen Rekords") : QStringLiteral("No Records"), rt::MessageIcon::Information);
}

PageHeaderControls addReportPageHeader(rt::ReportStructure &report, const PageHeaderSpec &spec)
{
    using rt::ControlKind;
    PageHeaderControls c;
    // Three text lines of 200 plus 50 put the first rule at 650 and the heads at 700. With 400 of
    // heads the second rule falls at 700 + 400 + 50 = 1150 and the band is 1200 high; without
    // heads it is 750.
    const qint32 rule1 = 3 * LineHeight + 50;
    const qint32 headsTop = rule1 + 50;
    const qint32 height = spec.headsHeight > 0 ? headsTop + spec.headsHeight + 100 : rule1 + 100;
    c.band = report.addBand({.kind = rt::BandKind::PageHeader, .height = height});
    report.addControl(c.band, {.kind = ControlKind::Text, .x = 0, .y = 0, .width = spec.width, .text = spec.title,
                               .align = rt::TextAlign::Center,
                               .font = {.pointSize = 12, .style = rt::fontstyle::Bold}});
    // The picture starts in English; run replaces it in Afrikaans, but only if the returned id was
    // given to setPageNumberControl.
    c.pageNumber = report.addControl(c.band, {.kind = ControlKind::PageNumber, .x = spec.width - 1500,
                                              .y = LineHeight + 50, .width = 1500,
                                              .picture = QStringLiteral("@pPage <<<#p"),
                                              .align = rt::TextAlign::Right});
    const qint32 dateLine = 2 * LineHeight + 50;
    report.addControl(c.band, {.kind = ControlKind::Text, .x = 0, .y = dateLine, .text = QStringLiteral("as at .:")});
    // The function reads the date when it is called, not when the header is built.
    report.addControl(c.band, {.kind = ControlKind::Field, .x = 700, .y = dateLine, .width = 1000,
                               .value = [] { return QVariant(rt::today()); }, .picture = QStringLiteral("@d17")});
    // Both the flag and a function are needed, since calling an empty std::function throws. The
    // control keeps its own copy of the function, so the spec may go away, but whatever the
    // function refers to must live as long as the report uses it.
    if (spec.withRange && spec.range)
        report.addControl(c.band, {.kind = ControlKind::Field, .x = 1800, .y = dateLine, .width = spec.width - 1800,
                                   .value = [range = spec.range] { return QVariant(range()); }});
    report.addControl(c.band, {.kind = ControlKind::Line, .x = 0, .y = rule1, .width = spec.width});
    if (spec.headsHeight > 0) {
        c.headsTop = headsTop;
        report.addControl(c.band, {.kind = ControlKind::Line, .x = 0, .y = headsTop + spec.headsHeight + 50,
                                   .width = spec.width});
    }
    return c;
}

namespace {

// The name a report's files are proposed under: its title as the user reads it, in the user's
// language: the first text of its page header (translated in Afrikaans), without the stars some
// titles stand between and with "-" for "/". A report without such a title keeps its own name.
QString outputFileStem(const rt::ReportStructure &report, const QString &name)
{
    // Needs the structure after translateReport has run on it, or the name would not be in the
    // user's language. Band 0 means there is no page header.
    const int header = report.findBand(rt::BandKind::PageHeader);
    if (header == 0)
        return name;
    for (int control : report.bandControls(header)) {
        const rt::ControlSpec *c = report.control(control);
        if (!c || c->kind != rt::ControlKind::Text)
            continue;
        // A "/" of a title ("Pakstoor / Silo") would name a folder.
        const QString title = QString(c->text).remove(QLatin1Char('*')).replace(QLatin1Char('/'), QLatin1Char('-')).simplified();
        // "*** Pakstoor / Silo ***" becomes "Pakstoor - Silo". A text of stars alone ends up
        // empty, and the search goes on to the next text control.
        if (!title.isEmpty())
            return title;
    }
    return name;
}

} // namespace

struct ReportProcedure::Private
{
    QString libraryKey;
    QString name;
    // May be null, and is not owned: it must outlive the run.
    rt::ErrorHandler *errors = nullptr;
    // 0 means that no control was set, and run then leaves the pictures alone.
    int pageNumber = 0;
    // Empty means progress is not measured by key, and low and high are then unused.
    std::function<double()> key;
    double low = 0;
    double high = 0;
    std::function<void()> beforeDetail;
    std::function<int()> detailBand;
    // A SaveFormat value; one that matches no document writer leads to PREMIERE.
    int outputFormat = 0;
};

ReportProcedure::ReportProcedure(const QString &libraryKey, const QString &name, rt::ErrorHandler *errors)
    : d(std::make_unique<Private>())
{
    d->libraryKey = libraryKey;
    d->name = name;
    d->errors = errors;
}

// Defined here because Private is an incomplete type in the header, where unique_ptr could not
// delete it.
ReportProcedure::~ReportProcedure() = default;

void ReportProcedure::setPageNumberControl(int control)
{
    d->pageNumber = control;
}

void ReportProcedure::setProgressByKey(std::function<double()> key, double low, double high)
{
    d->key = std::move(key);
    d->low = low;
    d->high = high;
}

void ReportProcedure::setBeforeDetail(std::function<void()> hook)
{
    d->beforeDetail = std::move(hook);
}

void ReportProcedure::setDetailBand(std::function<int()> band)
{
    d->detailBand = std::move(band);
}

void ReportProcedure::setOutputFormat(int format)
{
    d->outputFormat = format;
}

int ReportProcedure::chooseOutputFormat()
{
    const bool af = inAfrikaans();
    const int pressed = rt::message(af ? QStringLiteral("Waarheen moet die verslag gaan?")
                                       : QStringLiteral("Where must the report go?"),
                                    af ? QStringLiteral("Verslag") : QStringLiteral("Report"),
                                    rt::MessageIcon::Question,
                                    af ? QStringLiteral("&Voorskou en druk|&PDF|&Excel|&Word|Kanselleer")
                                       : QStringLiteral("&Preview and print|&PDF|&Excel|&Word|Cancel"));
    // Buttons count from 1 and formats from 0, so &PDF, button 2, gives 1 and Cancel, button 5,
    // gives -1. The button order must therefore follow SaveFormat. The caller has to act on -1
    // itself, because run would treat it as the previewer.
    return pressed >= 1 && pressed <= 4 ? pressed - 1 : -1;
}

// Returns the function that was set before, so a caller can put it back afterwards.
ReportProcedure::Previewer ReportProcedure::setPreviewer(Previewer p)
{
    Previewer old = std::move(previewer());
    previewer() = std::move(p);
    return old;
}

rt::ProcessResult ReportProcedure::run(const rt::ReportStructure &report, rt::RecordSource &source)
{
    rt::ThreadContext &thread = rt::ThreadContext::current();
    thread.globalRequest = rt::request::None;
    thread.globalResponse = 0;
    if (d->errors)
        d->errors->setProcedureName(d->name);

    // From here on the work is done on the engine's structure; the caller's report is const and is
    // not changed through this reference.
    rt::ReportEngine engine(report);
    translateReport(engine.structure(), d->libraryKey, d->name);
    if (d->pageNumber != 0 && inAfrikaans())
        (void)engine.structure().setPicture(d->pageNumber, pageNumberPicture());
    // The order matters: the caller's hook runs before the band is chosen, so the choice can use
    // values the hook has just set for this row. The lambda refers to this object and to the local
    // engine, which both outlive engine.run below.
    engine.setBeforeDetail([this, &engine] {
        if (d->pageNumber != 0 && inAfrikaans())
            (void)engine.structure().setPicture(d->pageNumber, pageNumberPicture());
        if (d->beforeDetail)
            d->beforeDetail();
        if (d->detailBand)
            engine.setDetailBand(d->detailBand());
    });

    // The progress window has no parent; the user may close it while we yield. It goes when the
    // run ends, also when the program's end unwinds this thread in the middle of the run.
    struct ProgressOwner
    {
        // The QPointer turns null once the window is deleted, so the destructor has nothing left
        // to delete after the explicit delete that follows the run.
        QPointer<rt::ProgressWindow> window = new rt::ProgressWindow;
        ~ProgressOwner() { delete window.data(); }
    } owner;
    const QPointer<rt::ProgressWindow> &progress = owner.window;
    // Closing must only hide the window, because the process manager still uses it during the run.
    progress->setAttribute(Qt::WA_DeleteOnClose, false);
    progress->setUserText(QString());
    WindowPlacement::keep(*progress, d->name);
    progress->show();

    // Declared after the window's owner and so destroyed before it, also when the thread unwinds.
    rt::ProcessManager process(source);
    process.setProgressWindow(progress);
    if (d->key)
        process.setProgressByKey(d->key, d->low, d->high);
    // The program's end asks the thread to stop: the run stops as if cancelled.
    process.setBatchHooks(nullptr, [&process] {
        if (rt::ProcedureThreads::endRequested())
            process.cancel();
        // True on both paths: the stop is asked for through cancel() alone.
        return true;
    });
    const rt::ProcessResult result = engine.run(source, &process);
    // Removed here rather than at the end of the function, so the progress window is gone before a
    // message or the previewer appears.
    delete progress.data();

    if (result == rt::ProcessResult::Completed) {
        // Tests pages laid out, not records read, so a run that read rows but produced no page
        // also says "No Records".
        if (engine.pageQueue().count() == 0) {
            sayNoRecords();
        } else {
            PREMIEREPREVIEWEROPTIONS options =
                PREMIEREPREVIEWEROPTIONS::forReport(d->name, &engine.structure(), outputFileStem(engine.structure(), d->name));
            // An injected previewer comes before the output format, so it receives the pages even
            // when a document was chosen.
            if (previewer())
                previewer()(engine.pageQueue(), &engine.structure(), options);
            else if (d->outputFormat == int(SaveFormat::Pdf))
                (void)PremiereCreatePDFFromQueue(engine.pageQueue(), options);
            else if (d->outputFormat == int(SaveFormat::Excel))
                (void)PremiereCreateExcelFromQueue(engine.pageQueue(), options);
            else if (d->outputFormat == int(SaveFormat::Word))
                (void)PremiereCreateWordFromQueue(engine.pageQueue(), options);
            else
                (void)PREMIERE(engine.pageQueue(), &engine.structure(), options);
        }
    }
    // Printed or cancelled, the page files go (a cancelled run has deleted its own already).
    PREMIEREDELETEFILESINPRINTPREVIEWQUEUE(engine.pageQueue());

    // Set after the previewer has returned, so it replaces any response left by what ran in
    // between. Only a cancelled run answers Cancelled; one that found nothing to print answers
    // Completed.
    thread.globalResponse = result == rt::ProcessResult::Cancelled ? rt::response::Cancelled : rt::response::Completed;
    if (d->errors)
        d->errors->setProcedureName(QString());
    return result;
}

} // namespace zrv01
