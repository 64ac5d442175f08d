// ZRV05's translatable structures, registered for the translation hook, the language build and
// the coverage test. Their Afrikaans texts are in deliveries.af.txt.
#include <memory>

#include "base/services/structureregistry.h"
#include "deliveries/deliverywindows.h"
#include "deliveries/other/otherwindows.h"
#include "deliveries/printouts/notewindows.h"
#include "deliveries/printouts/printouts.h"
#include "deliveries/payments/paymentwindows.h"
#include "runtime/ui/window.h"
#include "zrv05_export.h"

// Puts a builder for each window and printout layout listed here into the shared
// StructureRegistry, under the library name "zrv05". Nothing is built during registration: an
// entry holds a callable that makes a new window or layout whenever it is run. Windows come from a
// local table of names and factory functions, while printouts go through a small helper that wraps
// a layout function. A static flag lets the first call do the work and turns later calls into
// no-ops.
extern "C" ORVA_ZRV05_EXPORT void ZRV05_registerStructures()
{
    using zrv01::OpenedStructure;
    static bool done = false;
    if (done)
        return;
    // Set before the first add, so a call that arrives while the entries are being added also
    // returns at once and no structure is entered twice.
    done = true;
    const struct
    {
        const char *procedure;
        // A plain function pointer, not a window: the table costs no construction, and each call
        // hands its caller a window to own.
        std::unique_ptr<rt::Window> (*window)();
    } windows[] = {
        {"DeliveryNotes", zrv05::deliveryNotesWindow},
        {"EditDeliveries", zrv05::editDeliveriesWindow},
        {"EditDeliveryDetail", zrv05::editDeliveryDetailWindow},
        {"EditDeliveryPalets", zrv05::editDeliveryPaletsWindow},
        {"PalletsReceived", zrv05::palletsReceivedWindow},
        {"SalesAdvice", zrv05::salesAdviceWindow},
        {"ProdSalesAdvices", zrv05::prodSalesAdvicesWindow},
        {"SelectDeliveryNote", zrv05::selectDeliveryNoteWindow},
        {"ExportDestroyed", zrv05::exportDestroyedWindow},
        {"ExportRejected", zrv05::exportRejectedWindow},
        {"DeliveryNoteNotes", zrv05::deliveryNoteNotesWindow},
        {"EditDeliveryNotes", zrv05::editDeliveryNotesWindow},
        {"ViewDNBuiltPallets", zrv05::viewDNBuiltPalletsWindow},
        {"AveragePrices", zrv05::averagePricesWindow},
        {"EditAveragePrices", zrv05::editAveragePricesWindow},
        {"Memowords", zrv05::memoWordsWindow},
        {"SelectMemoLands", zrv05::selectMemoLandsWindow},
        {"SelectMemoStores", zrv05::selectMemoStoresWindow},
        {"EditMemowords", zrv05::editMemoWordsWindow},
        {"InternalDeliveries", zrv05::internalDeliveriesWindow},
        {"EditInternalDeliveries", zrv05::editInternalDeliveriesWindow},
        {"EditIntDelvDetail", zrv05::editIntDelvDetailWindow},
        {"ItemPurchases", zrv05::itemPurchasesWindow},
        {"EditPurchases", zrv05::editPurchasesWindow},
        {"EditPurchasesDetail", zrv05::editPurchasesDetailWindow},
        {"Payments", zrv05::paymentsWindow},
        {"EditPayHeader", zrv05::editPayHeaderWindow},
        {"EditPayDeliveries", zrv05::editPayDeliveriesWindow},
        {"EditPayDeliveryDetail", zrv05::editPayDeliveryDetailWindow},
        {"SelectDeliveries", zrv05::selectDeliveriesWindow},
        {"SelectDeliveryDetail", zrv05::selectDeliveryDetailWindow},
        {"EditPaymentDeductions", zrv05::editPaymentDeductionsWindow},
        {"SelectSalesAccounts", zrv05::selectSalesAccountsWindow},
        {"EditSalesAccounts", zrv05::editSalesAccountsWindow},
        {"DeliveryNotePayments", zrv05::deliveryNotePaymentsWindow},
    };
    for (const auto &w : windows) {
        // The pointer is copied out because the stored lambda outlives this local table; capturing
        // w by reference would leave it dangling after the return.
        auto make = w.window;
        // The row "Payments", for example, becomes zrv05, Payments, QuickWindow, with a lambda
        // that calls paymentsWindow when run.
        zrv01::StructureRegistry::add({QStringLiteral("zrv05"), QString::fromLatin1(w.procedure),
                                       QStringLiteral("QuickWindow"),
                                       [make] { return OpenedStructure::window(make()); }});
    }
    // The layout function is captured by value for the same lifetime reason, and its result is
    // moved to the heap only when the entry is opened.
    auto report = [](const QString &name, std::function<rt::ReportStructure()> layout) {
        zrv01::StructureRegistry::add({QStringLiteral("zrv05"), name, QStringLiteral("report"), [layout] {
                                           return OpenedStructure::report(std::make_unique<rt::ReportStructure>(layout()));
                                       }});
    };
    // Counts from 1 up to and including NotePrintoutCount, so the cast needs the enumerators to
    // run without gaps from 1; a count of 3 would register 1, 2 and 3.
    for (int m = 1; m <= zrv05::NotePrintoutCount; ++m) {
        const auto member = zrv05::NotePrintout(m);
        // The name is fixed now, the layout is made later from the lambda's own copy of member.
        report(zrv05::notePrintoutName(member), [member] { return zrv05::notePrintoutLayout(member, nullptr); });
    }
    report(QStringLiteral("PrintDeliveryPallets"), [] { return zrv05::palletPrintoutLayout(nullptr); });
    report(QStringLiteral("PrintSalesDetail1"), [] { return zrv05::salesDetailLayout(QString(), QString()); });
}
