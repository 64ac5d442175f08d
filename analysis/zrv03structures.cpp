// ZRV03's translatable structures, registered for the translation hook, the language build and the
// coverage test: every report window and every report. Their Afrikaans texts are in analysis.af.txt.
#include <memory>

#include "analysis/agentnotes.h"
#include "analysis/agentreports.h"
#include "analysis/cropreports.h"
#include "analysis/graphswindow.h"
#include "analysis/landactionanalysis.h"
#include "analysis/landreports.h"
#include "analysis/marketreports.h"
#include "analysis/markwindow.h"
#include "analysis/pricegraphwindow.h"
#include "analysis/prnagentanalysis.h"
#include "analysis/prncropanalysis.h"
#include "analysis/prnlandanalysis.h"
#include "analysis/prnmarketanalysis.h"
#include "analysis/salesanalysisreport.h"
#include "analysis/salesreports.h"
#include "analysis/saleswindows.h"
#include "analysis/storereports.h"
#include "analysis/storewindows.h"
#include "analysis/zrv03library.h"
#include "base/services/structureregistry.h"

// Registers each report and window under the library's key with its procedure name, its kind and a
// function that builds it. Nothing is built here: a structure comes into being only when its
// entry's function is called, which matters because zrv03.cpp calls this while the library is
// loading, before the main program has started. Where several structures share one layout function
// or window class, a loop registers them and each entry keeps its own level, choice or flag. A new
// report or window needs an entry here for the translation hook to find it by name.
void ZRV03_registerStructures()
{
    using zrv01::OpenedStructure;
    // The procedure is exported and can be called again after the call at load; without the flag a
    // second call would add the entries twice.
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString key = QStringLiteral("zrv03");
    // Members are numbered from 1 and the count itself is included. The name is worked out now,
    // the layout only when the entry is opened.
    for (int member = 1; member <= zrv03::AgentReportCount; ++member)
        zrv01::StructureRegistry::add({key, zrv03::agentReportName(member), QStringLiteral("report"), [member] {
                                           // The number is captured by value, because the entry is
                                           // used long after the loop variable is gone.
                                           return OpenedStructure::report(std::make_unique<rt::ReportStructure>(
                                               zrv03::agentReportLayout(member).report));
                                       }});
    // Entries for windows differ from those for reports in the kind and in the OpenedStructure
    // call. The two must agree, since one labels what the other delivers.
    zrv01::StructureRegistry::add({key, QStringLiteral("PrnAgentAnalysis"), QStringLiteral("QuickWindow"), [] {
                                       return OpenedStructure::window(std::make_unique<zrv03::PrnAgentAnalysisWindow>());
                                   }});
    // Wraps a layout function as a report entry. The key is captured by reference, which is sound
    // only because the helper is used inside this function; the entry it adds outlives the call,
    // so the layout function is copied into it.
    auto addReport = [&key](const QString &name, std::function<zrv01::WorkFileLayout()> layout) {
        zrv01::StructureRegistry::add({key, name, QStringLiteral("report"), [layout] {
                                           // Each opening asks for a fresh layout and takes only
                                           // its report part, so one opened structure does not
                                           // share changes with the next.
                                           return OpenedStructure::report(
                                               std::make_unique<rt::ReportStructure>(layout().report));
                                       }});
    };
    // Eight levels, each with and without the financial figures, give 16 reports. Name and layout
    // get the same pair, so an entry cannot open another variant's report.
    for (int level = 1; level <= 8; ++level)
        for (bool financial : {false, true}) {
            // The loop number is cast straight to the enumeration, so the levels must keep the
            // values 1 to 8.
            const auto l = zrv03::CropLevel(level);
            addReport(zrv03::cropReportName(l, financial), [l, financial] { return zrv03::cropReportLayout(l, financial); });
        }
    // Four levels in two variants, 8 reports. Here the level stays a plain number.
    for (int level = 1; level <= 4; ++level)
        for (bool financial : {false, true})
            addReport(zrv03::marketReportName(level, financial),
                      [level, financial] { return zrv03::marketReportLayout(level, financial); });
    // Six levels in two variants, 12 reports.
    for (int level = 1; level <= 6; ++level)
        for (bool financial : {false, true})
            addReport(zrv03::landReportName(level, financial),
                      [level, financial] { return zrv03::landReportLayout(level, financial); });
    zrv01::StructureRegistry::add({key, QStringLiteral("PrnLandAnalysis"), QStringLiteral("QuickWindow"), [] {
                                       return OpenedStructure::window(std::make_unique<zrv03::PrnLandAnalysisWindow>());
                                   }});
    zrv01::StructureRegistry::add({key, QStringLiteral("PrnActionAnalysis"), QStringLiteral("QuickWindow"), [] {
                                       return OpenedStructure::window(std::make_unique<zrv03::PrnActionAnalysisWindow>());
                                   }});
    // A single report whose layout takes no argument, so there is nothing for the function to
    // capture.
    zrv01::StructureRegistry::add({key, QStringLiteral("PrintLandActionAnalysis"), QStringLiteral("report"), [] {
                                       return OpenedStructure::report(
                                           std::make_unique<rt::ReportStructure>(zrv03::landActionReport().report));
                                   }});
    // These are the choices 1 to 5 that the store window offers, and the same number selects the
    // name and the layout. A sixth analysis would need the upper limit raised as well.
    for (int choice = 1; choice <= 5; ++choice)
        addReport(zrv03::storeReportName(choice), [choice] { return zrv03::storeReportLayout(choice); });
    // One report lists by crop and the other by harvester; both share a layout function and differ
    // by this flag.
    for (bool byCrop : {true, false})
        addReport(zrv03::harvesterReportName(byCrop), [byCrop] { return zrv03::harvesterReportLayout(byCrop); });
    addReport(QStringLiteral("PrintPackagingUsed"), [] { return zrv03::packagingUsedLayout(); });
    // The three store windows are default-built, so opening one for translation needs no code
    // range, period or choice.
    zrv01::StructureRegistry::add({key, QStringLiteral("PrnStoreAnalysis"), QStringLiteral("QuickWindow"), [] {
                                       return OpenedStructure::window(std::make_unique<zrv03::PrnStoreAnalysisWindow>());
                                   }});
    zrv01::StructureRegistry::add({key, QStringLiteral("PrnPickAnalysis"), QStringLiteral("QuickWindow"), [] {
                                       return OpenedStructure::window(std::make_unique<zrv03::PrnPickAnalysisWindow>());
                                   }});
    zrv01::StructureRegistry::add({key, QStringLiteral("PrnPackagingUsed"), QStringLiteral("QuickWindow"), [] {
                                       return OpenedStructure::window(std::make_unique<zrv03::PrnPackagingUsedWindow>());
                                   }});
    zrv01::StructureRegistry::add({key, QStringLiteral("PrnCropAnalysis"), QStringLiteral("QuickWindow"), [] {
                                       return OpenedStructure::window(std::make_unique<zrv03::PrnCropAnalysisWindow>());
                                   }});
    zrv01::StructureRegistry::add({key, QStringLiteral("PrnMarketAnalysis"), QStringLiteral("QuickWindow"), [] {
                                       return OpenedStructure::window(std::make_unique<zrv03::PrnMarketAnalysisWindow>());
                                   }});
    using zrv03::AgentNotesReport;
    // Each kind of agent note report brings a report and a window. The list is written out, so a
    // value added to the enumeration is not registered until it is added here.
    for (const AgentNotesReport r : {AgentNotesReport::Outstanding, AgentNotesReport::Completed, AgentNotesReport::Short,
                                     AgentNotesReport::Crates}) {
        zrv01::StructureRegistry::add({key, zrv03::agentNotesReportName(r), QStringLiteral("report"), [r] {
                                           return OpenedStructure::report(std::make_unique<rt::ReportStructure>(
                                               zrv03::agentNotesLayout(r).report));
                                       }});
        // One class serves all four windows; the captured value tells it which one to be, and must
        // be the one the name was made from.
        zrv01::StructureRegistry::add({key, zrv03::agentNotesWindowName(r), QStringLiteral("QuickWindow"), [r] {
                                           return OpenedStructure::window(
                                               std::make_unique<zrv03::PrnAgentNotesWindow>(r));
                                       }});
    }
    using zrv03::SalesReport;
    // Three sales reports through one layout function. The sales analysis has a layout of its own
    // and is added after them.
    for (const SalesReport r : {SalesReport::SalesDates, SalesReport::SalesPayments, SalesReport::PaymentsPerCrop})
        addReport(zrv03::salesReportName(r), [r] { return zrv03::salesReportLayout(r); });
    addReport(QStringLiteral("PrintSalesAnalysis"), [] { return zrv03::salesAnalysisLayout(); });
    // The same range window appears under two names: false gives PrnSalesDates and true gives
    // PrnSalesPayments. The flag picks both the name and the window's behaviour, so the two stay
    // in step.
    for (const bool accounting : {false, true})
        zrv01::StructureRegistry::add({key, accounting ? QStringLiteral("PrnSalesPayments") : QStringLiteral("PrnSalesDates"),
                                       QStringLiteral("QuickWindow"), [accounting] {
                                           return OpenedStructure::window(
                                               std::make_unique<zrv03::SalesRangeWindow>(accounting));
                                       }});
    // Payments per crop shares its layout function with the two reports above but has a window
    // class of its own.
    zrv01::StructureRegistry::add({key, QStringLiteral("PrnPaymentsPerCrop"), QStringLiteral("QuickWindow"), [] {
                                       return OpenedStructure::window(std::make_unique<zrv03::PrnPaymentsPerCropWindow>());
                                   }});
    zrv01::StructureRegistry::add({key, QStringLiteral("PrnSalesAnalysis"), QStringLiteral("QuickWindow"), [] {
                                       return OpenedStructure::window(std::make_unique<zrv03::PrnSalesAnalysisWindow>());
                                   }});
    zrv01::StructureRegistry::add({key, QStringLiteral("Graphs"), QStringLiteral("QuickWindow"), [] {
                                       return OpenedStructure::window(std::make_unique<zrv03::GraphsWindow>());
                                   }});
    // The marking window is registered once for agents and once for markets; the list passed to it
    // decides which one is built.
    for (const zrv03::MarkList list : {zrv03::MarkList::Agents, zrv03::MarkList::Markets})
        zrv01::StructureRegistry::add({key,
                                       list == zrv03::MarkList::Agents ? QStringLiteral("MarkAgents")
                                                                       : QStringLiteral("MarkMarkets"),
                                       QStringLiteral("QuickWindow"), [list] {
                                           return OpenedStructure::window(std::make_unique<zrv03::MarkWindow>(list));
                                       }});
    // As with the marking window, one class under two names: false is AgentGraph and true is
    // MarketsGraph.
    for (const bool markets : {false, true})
        zrv01::StructureRegistry::add({key, markets ? QStringLiteral("MarketsGraph") : QStringLiteral("AgentGraph"),
                                       QStringLiteral("QuickWindow"), [markets] {
                                           return OpenedStructure::window(
                                               std::make_unique<zrv03::PriceGraphWindow>(markets, QString()));
                                       }});
}
