// TRANIMPORT and TRANIMPORTAGRITEL: the sales readers' windows (see filereader.h); after the
// staging every staged row is mapped to the own codes (UPDATEIMPORTS).
#include "production/imports/importprocedures.h"

#include "base/dictionary/importfiles.h"
#include "production/imports/filereader.h"
#include "production/imports/importwindows.h"
#include "production/imports/salesreader.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

// Builds everything in which the two readers differ from the one flag `tf`; whatever is set
// without it holds for both services.
imports::ReaderSettings settings(imports::MarketService service)
{
    const bool tf = service == imports::MarketService::TechnoFresh;
    imports::ReaderSettings s;
    s.procedure = tf ? "TranImport" : "TranImportAgritel";
    s.caption = tf ? "Import TechnoFresh Electronic Sales Data" : "Import Agritel Electronic Sales Data";
    s.pattern = tf ? "*sales" : "*Sales";
    s.startInSubscriberFolder = tf;
    s.stage = imports::lineStage(service, &imports::stageSalesLines);
    s.stagedKind = imports::StagedKind::Sales;
    s.stagedBefore = "This sales file was imported before; it is not imported again.";
    s.stagedBeforeAf = "Hierdie verkoopslêer is al voorheen ingevoer; dit word nie weer ingevoer nie.";
    // Runs over whatever is staged, so rows left from earlier files are mapped along with the new
    // ones. An empty staging file, or one that cannot be opened, gives an empty report.
    s.afterwards = [] {
        if (ACCESS_QzA91().useFile() && ACCESS_QzA91().file().records() > 0)
            return imports::mappingReport(imports::mapStagedRows());
        return QString();
    };
    return s;
}

// Built at the first call and kept until the program ends, so the reference stays valid for a
// window or reader that holds on to it. The window declaration and the procedure below share this
// one object and cannot drift apart.
const imports::ReaderSettings &technoFresh()
{
    static const imports::ReaderSettings s = settings(imports::MarketService::TechnoFresh);
    return s;
}

const imports::ReaderSettings &agritel()
{
    static const imports::ReaderSettings s = settings(imports::MarketService::Agritel);
    return s;
}

} // namespace

// Gives other callers the same objects that the windows use, not copies of them.
const imports::ReaderSettings &imports::salesReader(MarketService service)
{
    return service == MarketService::TechnoFresh ? technoFresh() : agritel();
}

std::unique_ptr<rt::Window> tranImportWindow()
{
    return imports::declareReaderWindow(technoFresh());
}

std::unique_ptr<rt::Window> tranImportAgritelWindow()
{
    return imports::declareReaderWindow(agritel());
}

} // namespace zrv06

void TRANIMPORT()
{
    zrv06::imports::runReader(zrv06::technoFresh());
}

// Differs from TRANIMPORT in its settings alone; the reading itself is runReader's.
void TRANIMPORTAGRITEL()
{
    zrv06::imports::runReader(zrv06::agritel());
}
