// The previewer's procedures that every report calls: show the pages, then delete them.
#pragma once

#include "base/services/previewer/premierepreviewoptions.h"
#include "zrv01_export.h"

namespace rt {
class ReportStructure;
}

// Shows `pages` in the "Report Preview" window on the calling procedure thread and returns when
// it closes; printing and files are done from there. Works on its own copy of `options`, so the
// caller's record is never changed. Always returns 0, so a report never prints its pages again.
ORVA_ZRV01_EXPORT qint32 PREMIERE(const PRINTPREVIEWFILEQUEUE &pages, const rt::ReportStructure *report,
                                  const PREMIEREPREVIEWEROPTIONS &options);

// Deletes every page file that `pages` names; files that are gone or cannot be deleted are
// skipped without a message. The queue keeps its entries.
ORVA_ZRV01_EXPORT void PREMIEREDELETEFILESINPRINTPREVIEWQUEUE(const PRINTPREVIEWFILEQUEUE &pages);

// E-mail is not part of this system: reports "Procedure not defined" for SendEmail and answers
// GLOBALRESPONSE cancelled.
ORVA_ZRV01_EXPORT void SENDEMAIL();
