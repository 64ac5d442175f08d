// The exported previewer procedures: one preview window per call, on the caller's thread.
#include "base/services/previewer/premiereprocedures.h"

#include "base/services/previewer/premierepreviewwindow.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/threadcontext.h"

qint32 PREMIERE(const PRINTPREVIEWFILEQUEUE &pages, const rt::ReportStructure *report,
                const PREMIEREPREVIEWEROPTIONS &options)
{
    // The window keeps only the addresses of `pages` and `report`; as a local it is destroyed
    // before the return, so both need to last just for this call.
    zrv01::PreviewWindow window(pages, report);
    // A window that could not open skips the event loop, and the caller still gets 0.
    if (window.open(options))
        window.ask();
    return 0;
}

void PREMIEREDELETEFILESINPRINTPREVIEWQUEUE(const PRINTPREVIEWFILEQUEUE &pages)
{
    rt::deletePageFiles(pages);
}

void SENDEMAIL()
{
    rt::ErrorHandler handler;
    handler.setProcedureName(QStringLiteral("SendEmail"));
    rt::ErrorArgs args;
    args.message = QStringLiteral("SendEmail");
    handler.report(rt::ErrorId::ProcedureNotDefined, args);
    // Set after the report, so the caller finds cancelled whatever the handler left there.
    rt::ThreadContext::current().globalResponse = rt::response::Cancelled;
}
