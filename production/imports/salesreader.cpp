// The sales readers' staging; see salesreader.h.
#include "production/imports/salesreader.h"

#include "runtime/records/filemanager.h"

namespace zrv06::imports {

// Hands stageLines a parser that fills the QzA91 buffer directly. The service is captured by
// value, so one function serves both layouts and the parser does not depend on this call's
// parameters.
StagedSales stageSalesLines(MarketService service, const ImportLines &lines, const std::atomic<bool> *cancel,
                            std::atomic<qint64> *done, const StagedFile *remember)
{
    return stageLines(
        lines, ACCESS_QzA91(),
        [service](const QString &line, QString *reason) { return parseSalesLine(service, line, &A91(), reason); }, MaxLineLength + 1, cancel, done,
        remember);
}

} // namespace zrv06::imports
