// ZRV02's translatable structures, registered for the translation hook, the language build and the
// coverage test: every list report and the agent choice window. Their Afrikaans texts are in
// listings.af.txt.
#include <memory>

#include "base/services/structureregistry.h"
#include "listings/agentlists.h"
#include "listings/lists.h"
#include "listings/transactions.h"
#include "listings/zrv02library.h"

namespace zrv02 {

// Registers the translatable reports and windows of the library under its name, each with a
// function that builds the structure on demand. listReports is the fixed table of list reports,
// built on first use; ZRV02_registerStructures walks it and then adds the transaction reports and
// windows by hand. The registered functions build nothing until they are called, and each call
// makes a new structure that the caller owns.
const std::vector<ListEntry> &listReports()
{
    // A plain function pointer takes no arguments, so the two agent lists, which differ in the
    // byName flag, are wrapped in lambdas. These capture nothing, which is what lets them convert
    // to the pointer type.
    static const std::vector<ListEntry> lists = {
        {"PrintFarms", farmsList},
        {"PrintCrops", cropsList},
        {"PrintAgents", [] { return agentsList(false); }},
        {"PrintAgentsNames", [] { return agentsList(true); }},
        {"PrintPackaging", packagingList},
        {"PrintAccounts", accountsList},
        {"PrintMarkets", marketsList},
        {"PrintITems", itemsList},
        {"PrintSuppliers", suppliersList},
        {"PrintActions", actionsList},
        {"PrintVATRates", vatRatesList},
        {"PrintTransporters", transportersList},
    };
    return lists;
}

} // namespace zrv02

// Repeated calls are harmless: the flag is set before the first entry is added, so a second call
// returns at once and no structure is registered twice.
void ZRV02_registerStructures()
{
    using zrv01::OpenedStructure;
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const zrv02::ListEntry &e : zrv02::listReports()) {
        // The pointer is copied so that the registered lambda holds its own value instead of a
        // reference to the loop's entry.
        auto make = e.layout;
        zrv01::StructureRegistry::add({QStringLiteral("zrv02"), QString::fromLatin1(e.name), QStringLiteral("report"),
                                       [make] {
                                           // A layout is built afresh for each opening and just
                                           // its report is kept. The band numbers and width beside
                                           // it are needed while the controls are placed, not
                                           // afterwards.
                                           return OpenedStructure::report(
                                               std::make_unique<rt::ReportStructure>(make().report));
                                       }});
    }
    zrv01::StructureRegistry::add({QStringLiteral("zrv02"), QStringLiteral("PrnAgents"), QStringLiteral("QuickWindow"),
                                   [] { return OpenedStructure::window(std::make_unique<zrv02::PrnAgentsWindow>()); }});

    // The transaction reports and their windows.
    auto addReport = [](const QString &name, std::function<zrv01::WorkFileLayout()> layout) {
        // Unlike the table's function pointers, a std::function can hold a lambda with captures,
        // which the loop over the notes reports below needs.
        zrv01::StructureRegistry::add({QStringLiteral("zrv02"), name, QStringLiteral("report"), [layout] {
                                           return OpenedStructure::report(
                                               std::make_unique<rt::ReportStructure>(layout().report));
                                       }});
    };
    auto addWindow = [](const QString &name, std::function<std::unique_ptr<rt::Window>()> make) {
        zrv01::StructureRegistry::add({QStringLiteral("zrv02"), name, QStringLiteral("QuickWindow"),
                                       [make] { return OpenedStructure::window(make()); }});
    };
    using zrv02::NotesReport;
    addReport(QStringLiteral("PrintAgentPayments"), [] { return zrv02::agentPaymentsLayout(); });
    // One builder serves two structures; the flag picks the per-agent form, and each form is
    // registered under its own name.
    addReport(QStringLiteral("PrintAccountTransactions"), [] { return zrv02::accountTransactionsLayout(false); });
    addReport(QStringLiteral("PrintAccountTransactionsPerAgent"), [] { return zrv02::accountTransactionsLayout(true); });
    addReport(QStringLiteral("PrintVATTransactions"), [] { return zrv02::vatTransactionsLayout(); });
    // The report kind is captured by value because r ends with each turn of the loop while the
    // registered functions live on. Both names come from the same functions the window itself
    // uses, so registration and use can't drift apart.
    for (const NotesReport r : {NotesReport::Agent, NotesReport::Transporter, NotesReport::Detail}) {
        addReport(zrv02::notesReportName(r), [r] { return zrv02::notesLayout(r); });
        addWindow(zrv02::notesWindowName(r), [r] { return std::make_unique<zrv02::PrnNotesWindow>(r); });
    }
    addReport(QStringLiteral("PrintSalesDetail"), [] { return zrv02::salesDetailLayout(); });
    addReport(QStringLiteral("PrintPallets"), [] { return zrv02::palletsLayout(); });
    addWindow(QStringLiteral("PrnPayments"), [] { return std::make_unique<zrv02::PrnPaymentsWindow>(); });
    addWindow(QStringLiteral("PrnAccountTransactions"),
              [] { return std::make_unique<zrv02::PrnAccountTransactionsWindow>(); });
    addWindow(QStringLiteral("PrnVATTransactions"), [] { return std::make_unique<zrv02::PrnVatTransactionsWindow>(); });
    addWindow(QStringLiteral("PrnPallets"), [] { return std::make_unique<zrv02::PrnPalletsWindow>(); });
}
