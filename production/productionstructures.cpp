// ZRV06's translatable structures, registered for the translation hook, the language build and
// the coverage test. Every window of the library is added here; its Afrikaans texts are in
// production.af.txt.
#include <memory>

#include "base/services/structureregistry.h"
#include "production/printrecon.h"
#include "production/export/exportwindows.h"
#include "production/imports/importwindows.h"
#include "production/productionwindows.h"
#include "runtime/ui/window.h"
#include "zrv06_export.h"

// Adds one registry entry for each window in the table and one for the report. The C linkage keeps
// the exported name unmangled, so it can be looked up by that plain name.
extern "C" ORVA_ZRV06_EXPORT void ZRV06_registerStructures()
{
    using zrv01::OpenedStructure;
    // Lets the function be called more than once: later calls return here, and no structure is
    // added twice.
    static bool done = false;
    if (done)
        return;
    done = true;
    const struct
    {
        // The name the structure is registered under, beside the function that builds its window.
        // The table holds plain function pointers, so filling it creates no window; a new window
        // belongs here as one more row.
        const char *procedure;
        std::unique_ptr<rt::Window> (*window)();
    } windows[] = {
        {"BuildPallets", zrv06::buildPalletsWindow},
        {"EditPallets", zrv06::editPalletsWindow},
        {"EditMixedPallets", zrv06::editMixedPalletsWindow},
        {"AddPallets", zrv06::addPalletsWindow},
        {"AddMixedPallets", zrv06::addMixedPalletsWindow},
        {"LandActions", zrv06::landActionsWindow},
        {"EditLandActions", zrv06::editLandActionsWindow},
        {"AgentTargets", zrv06::agentTargetsWindow},
        {"EditAgentTargets", zrv06::editAgentTargetsWindow},
        {"PriceEvaluations", zrv06::priceEvaluationsWindow},
        {"ReadPriceEvaluations", zrv06::readPriceEvaluationsWindow},
        {"TargetEvaluations", zrv06::targetEvaluationsWindow},
        {"ReadTargetEvaluations", zrv06::readTargetEvaluationsWindow},
        {"TechnoFreshImports", zrv06::technoFreshImportsWindow},
        {"AgritelImports", zrv06::agritelImportsWindow},
        {"ImportVuvuVad", zrv06::importVuvuVadWindow},
        {"ImportAgriTel", zrv06::importAgritelWindow},
        {"TranImport", zrv06::tranImportWindow},
        {"TranImportAgritel", zrv06::tranImportAgritelWindow},
        {"UpdateImports", zrv06::updateImportsWindow},
        {"EditImport", zrv06::editImportWindow},
        {"TransferData", zrv06::transferDataWindow},
        {"ImportPayData", zrv06::importPayDataWindow},
        {"ImportAgritelPayData", zrv06::importAgritelPayDataWindow},
        {"PayImport", zrv06::payImportWindow},
        {"PayImportAgritel", zrv06::payImportAgritelWindow},
        {"UpdatePayments", zrv06::updatePaymentsWindow},
        {"EditImportPayments", zrv06::editImportPaymentsWindow},
        {"TransferPayData", zrv06::transferPayDataWindow},
        {"PallTrackImport", zrv06::pallTrackImportWindow},
        {"UpdateDeductDates", zrv06::updateDeductDatesWindow},
        {"CropProduction", zrv06::cropProductionWindow},
        {"LandProduction", zrv06::landProductionWindow},
        {"PackStoreProduction", zrv06::packStoreProductionWindow},
        {"ViewAccountsDates", zrv06::viewAccountsDatesWindow},
        {"ViewAllAccountsDates", zrv06::viewAllAccountsDatesWindow},
        {"ViewDeliveriesDates", zrv06::viewDeliveriesDatesWindow},
        {"ViewPaymentsDates", zrv06::viewPaymentsDatesWindow},
        {"ReconcileTransport", zrv06::reconcileTransportWindow},
        {"EditRecon", zrv06::editReconWindow},
        {"ReconcileDeliveries", zrv06::reconcileDeliveriesWindow},
        {"ExportTrim", zrv06::exportTrimWindow},
    };
    for (const auto &w : windows) {
        // The lambda below captures this copy of the pointer. A reference to `w` would dangle,
        // since the table is a local of this function and the registered lambda can be called
        // after it has returned.
        auto make = w.window;
        // BuildPallets, for example, is entered as zrv06, BuildPallets, QuickWindow. Its window is
        // made only when the lambda is called, a new one at each call.
        zrv01::StructureRegistry::add({QStringLiteral("zrv06"), QString::fromLatin1(w.procedure),
                                       QStringLiteral("QuickWindow"),
                                       [make] { return OpenedStructure::window(make()); }});
    }
    // Stands outside the table because it opens a report structure and not a window.
    zrv01::StructureRegistry::add({QStringLiteral("zrv06"), QStringLiteral("PrintRecon"), QStringLiteral("report"), [] {
        // A default statement, with blank texts, zero amounts and no rows, is enough to build the
        // layout, so neither a reconciliation record nor the letterhead's file is read here.
        auto statement = std::make_shared<const zrv06::ReconStatement>();
        // Only the report is taken from the layout; the band numbers and the page number are
        // dropped with the temporary.
        return OpenedStructure::report(
            std::make_unique<rt::ReportStructure>(zrv06::printReconLayout(statement).report));
    }});
}
