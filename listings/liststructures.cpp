// ZRV02's translatable structures, registered for the translation hook, the language build and the
// coverage test: every list report and the agent choice window. Their Afrikaans texts are in
// listings.af.txt.
#include <memory>

#include "base/services/structureregistry.h"
#include "listings/agentlists.h"
#include "listings/lists.h"
#include "listings/zrv02library.h"

namespace zrv02 {

const std::vector<ListEntry> &listReports()
{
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

void ZRV02_registerStructures()
{
    using zrv01::OpenedStructure;
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const zrv02::ListEntry &e : zrv02::listReports()) {
        auto make = e.layout;
        zrv01::StructureRegistry::add({QStringLiteral("zrv02"), QString::fromLatin1(e.name), QStringLiteral("report"),
                                       [make] {
                                           return OpenedStructure::report(
                                               std::make_unique<rt::ReportStructure>(make().report));
                                       }});
    }
    zrv01::StructureRegistry::add({QStringLiteral("zrv02"), QStringLiteral("PrnAgents"), QStringLiteral("QuickWindow"),
                                   [] { return OpenedStructure::window(std::make_unique<zrv02::PrnAgentsWindow>()); }});
}
