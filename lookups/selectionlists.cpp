// The selection lists of ZRV1A as settings: one row per list (file, key, caption, columns,
// carried fields, letter case of the locator, texts of Select and Close, help topic and, for a
// limited list, the parent that fixes the leading fields of the key).
#include "lookups/selectionlists.h"

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/stockfiles.h"
#include "lookups/lookupprocedures.h"
#include "lookups/selectionlist.h"
#include "runtime/ui/window.h"

namespace zrv1a {

namespace {

using L = LetterCase;

// Building the table inside a function puts the work off until the first call, when C++ guarantees
// that one thread fills it while others wait. The rows then stay in place until the program ends,
// which SelectionList relies on because it keeps a reference to its row.
const std::vector<SelectionListSpec> &specs()
{
    // Rows are filled by position in the member order of SelectionListSpec, so a member added in
    // the middle there shifts the values here. A row that stops early takes the defaults:
    // SelectAgents ends after its carried fields and so gets the upper-case locator, the tips and
    // no parent. To reach a later member the ones before it must be written out, which is why
    // SelectVATRates has an empty carried list before L::Exact and the limited lists repeat the
    // default case, tips and help topic before their parent.
    static const std::vector<SelectionListSpec> lists = {
        // The code-key lists: a whole file in the order of its code.
        {"SelectAccounts", "Select an Account", RELATE_MrAccs, "Accs:AccCodeKey",
         "26L(2)|M~Code~@s4@100L(2)|M~Account~@s25@", {"Accs:AccCode", "Accs:Description"}, {"Accs:AccNumber"}},
        {"SelectAgents", "Select an Agent", RELATE_MrAgent, "Agent:AgentCodeKey",
         "26L(2)|M~Code~@s4@106L(2)|M~Name~@s25@80L(2)|M~Add 1~@s25@80L(2)|M~Add 2~@s25@",
         {"Agent:AgentCode", "Agent:Name", "Agent:Add1", "Agent:Add2"}, {"Agent:AgentNumber"}},
        {"SelectCrops", "Select a Crop", RELATE_MrCrop, "Crop:CropCodeKey",
         "24L(4)|~Crop~L(2)@s4@100L(4)|~Description~L(2)@s25@", {"Crop:CropCode", "Crop:Description"},
         {"Crop:CropNumber", "Crop:ThisCropUsesCounts"}},
        {"SelectFarms", "Select a Farm", RELATE_MrFarm, "Farm:FarmCodeKey",
         "24L(2)|~Farm~@s4@100L(2)|~Description~@s25@", {"Farm:FarmCode", "Farm:Description"}, {"Farm:FarmNumber"}},
        {"SelectPallets", "Select a Pallet Type", RELATE_MrPalH, "PalH:PaletCodeKey",
         "25L(2)|M~Code~@s4@104L(2)|M~Description~@s25@51R(2)|M~OpenBalance~@n13@50R(2)|M~OpenDate~@d17@",
         {"PalH:PaletCode", "PalH:Description", "PalH:OpeningBalance", "PalH:OpeningDate"}, {"PalH:PalNumber"},
         L::Ignored, false, "SelectPallets"},
        {"SelectTransporter", "Select a Transporter", RELATE_MrTrans, "Trans:TransportCodeKey",
         "26L(2)|M~Code~@s4@100L(2)|M~Name~@s25@100L(2)|M~Add 1~@s25@100L(2)|M~Add 2~@s25@",
         {"Trans:TransportCode", "Trans:Name", "Trans:Add1", "Trans:Add2"}, {"Trans:TransportNumber"}},
        {"SelectVATRates", "Select a VAT Rate", RELATE_MrVat, "Vat:VatCodeKey",
         "24L(4)|M~Vat~L(2)@s2@106L(2)|M~Description~@s25@", {"Vat:VatCode", "Vat:Description"}, {}, L::Exact},
        {"SelectMarkets", "Select a Market", RELATE_MrMark, "Mark:MarketCodeKey",
         "30L(4)|~Market~L(2)@s4@100L(4)|~Description~L(2)@s25@", {"Mark:MarketCode", "Mark:Description"},
         {"Mark:MarketNumber"}},
        {"SelectPStores", "Select a Pack Store", RELATE_MrPStore, "PStore:StoreCodeKey",
         "30L(4)|~Store~L(2)@s4@100L(4)|~Description~L(2)@s25@", {"PStore:StoreCode", "PStore:Description"},
         {"PStore:StoreNumber"}},
        {"SelectPickers", "Select a Picker", RELATE_MrPick, "RPick:PickCodeKey",
         "30L(4)|~Picker~L(2)@s4@100L(4)|~Name~L(2)@s25@", {"RPick:PickCode", "RPick:Name"}, {"RPick:PickByCode"}},
        {"SelectActionTypes", "Select an Action Type", RELATE_MrActHd, "ActH:KeyActionType",
         "22L(4)|~Type~L(2)@s4@160L(4)|~Description~L(2)@s40@", {"ActH:ActionTypeCode", "ActH:Description"}, {}},
        // The limited lists: the children of the parent in the parent's buffer.
        {"SelectCounts", "Select a Count", RELATE_MrCount, "Cnt:KeyCropPackCount",
         "24L(4)|~Code~L(2)@s4@160L(4)|~Description~L(2)@s40@", {"Cnt:CountCode", "Cnt:Description"},
         {"Cnt:CountNumber", "Cnt:SizeCode", "Cnt:CropCode", "Cnt:PackCode"}, L::Ignored, true, "Select2Agents",
         ACCESS_MrPack, {{"Cnt:CropCode", "Pack:CropCode"}, {"Cnt:PackCode", "Pack:PackCode"}}},
        {"SelectGrades", "Select a Grade", RELATE_MrGrade, "Grade:CropNumberKey",
         "26L(4)|~Grade~L(2)@s4@100L(4)|~Description~L(2)@s25@", {"Grade:GradeCode", "Grade:Description"},
         {"Grade:GradeNumber", "Grade:CropNumber"}, L::Ignored, true, "Select2Agents", ACCESS_MrCrop,
         {{"Grade:CropNumber", "Crop:CropNumber"}}},
        {"SelectVarieties", "Select a Variety", RELATE_MrCropV, "CropV:CropNumberKey",
         "24L(4)|~Cde~L(2)@s4@100L(4)|~Description~L(2)@s25@", {"CropV:VarietyCode", "CropV:Description"},
         {"CropV:VarietyNumber", "CropV:CropNumber"}, L::Ignored, true, "Select2Agents", ACCESS_MrCrop,
         {{"CropV:CropNumber", "Crop:CropNumber"}}},
        {"SelectPackCodes", "Select a Pack Code", RELATE_MrPack, "Pack:KeyCropPack",
         "24L(4)|~Pack~L(2)@s4@100L(4)|~Description~L(2)@s25@", {"Pack:PackCode", "Pack:Description"},
         {"Pack:PackNumber", "Pack:CropCode"}, L::Ignored, true, "Select2Agents", ACCESS_MrCrop,
         {{"Pack:CropCode", "Crop:CropCode"}}},
        {"SelectLands", "Select a Land/Block", RELATE_MrLand, "Land:FarmNumberKey",
         "24L(4)|~Land~L(2)@s4@100L(4)|~Description~L(2)@s25@", {"Land:LandCode", "Land:Description"},
         {"Land:LandNumber", "Land:FarmNumber"}, L::Ignored, true, "Select2Agents", ACCESS_MrFarm,
         {{"Land:FarmNumber", "Farm:FarmNumber"}}},
        {"SelectActions", "Select an Action", RELATE_MrActDt, "ActD:KeyActionTypeAct",
         "22L(4)|~Act~L(2)@s4@160L(4)|~Description~L(2)@s40@", {"ActD:ActionCode", "ActD:Description"},
         {"ActD:ActionTypeCode"}, L::Ignored, true, "Select2Agents", ACCESS_MrActHd,
         {{"ActD:ActionTypeCode", "ActH:ActionTypeCode"}}},
        // The all-record lists on the same files and keys.
        {"SelectAllLands", "Select a Land/Block", RELATE_MrLand, "Land:FarmNumberKey",
         "24L(4)|~Land~L(2)@s4@100L(4)|~Description~L(2)@s25@", {"Land:LandCode", "Land:Description"},
         {"Land:LandNumber", "Land:FarmNumber"}},
        {"SelectAllActions", "Select an Action", RELATE_MrActDt, "ActD:KeyActionTypeAct",
         "22L(4)|~Act~L(2)@s4@160L(4)|~Description~L(2)@s40@", {"ActD:ActionCode", "ActD:Description"},
         {"ActD:ActionTypeCode"}},
    };
    return lists;
}

} // namespace

// The result refers to the table's own row, so it can be kept for as long as the program runs.
// Names are compared with case: SelectVATRates is found, SelectVatRates is not.
const SelectionListSpec &selectionListSpec(const char *procedure)
{
    // The first match wins, so a second row with the same name would never be reached.
    for (const auto &s : specs())
        if (qstrcmp(s.procedure, procedure) == 0)
            return s;
    // An unknown name stops a build that has assertions on, with the name in the message. With
    // assertions off, control goes on to the first row, SelectAccounts.
    Q_ASSERT_X(false, "selectionListSpec", procedure);
    return specs().front();
}

std::vector<const char *> selectionListNames()
{
    // The vector is a new one for each call, but its pointers are the table's string literals and
    // stay valid after it is gone.
    std::vector<const char *> names;
    for (const auto &s : specs())
        names.push_back(s.procedure);
    return names;
}

// Builds the window without running the list, so the thread's request and response are left alone.
// The caller owns the window.
std::unique_ptr<rt::Window> selectionListWindow(const char *procedure)
{
    return SelectionList(selectionListSpec(procedure)).window();
}

} // namespace zrv1a

namespace {

// The answer of run() can be dropped here because run() has already put it in the thread's global
// response, where the caller of a procedure without a return value reads it.
void runList(const char *procedure)
{
    zrv1a::SelectionList(zrv1a::selectionListSpec(procedure)).run();
}

} // namespace

// These procedures take no arguments: the request and the starting record come from the thread's
// globals and the file's buffer. Each literal must match a procedure name in the table exactly.
void SELECTACCOUNTS() { runList("SelectAccounts"); }
void SELECTAGENTS() { runList("SelectAgents"); }
// Carries Crop:CropNumber along with the shown code, so the crop picked here can limit
// SELECTGRADES and SELECTVARIETIES next.
void SELECTCROPS() { runList("SelectCrops"); }
void SELECTFARMS() { runList("SelectFarms"); }
void SELECTPALLETS() { runList("SelectPallets"); }
void SELECTTRANSPORTER() { runList("SelectTransporter"); }
void SELECTVATRATES() { runList("SelectVATRates"); }
void SELECTMARKETS() { runList("SelectMarkets"); }
void SELECTPSTORES() { runList("SelectPStores"); }
void SELECTPICKERS() { runList("SelectPickers"); }
void SELECTACTIONTYPES() { runList("SelectActionTypes"); }
// Needs both Pack:CropCode and Pack:PackCode in the pack buffer beforehand. A pick in
// SELECTPACKCODES supplies them, the first as a carried field.
void SELECTCOUNTS() { runList("SelectCounts"); }
void SELECTGRADES() { runList("SelectGrades"); }
void SELECTVARIETIES() { runList("SelectVarieties"); }
// Limited by the crop's code, unlike grades and varieties, which go by its number; a caller that
// fills the crop buffer by hand must set the field the list uses.
void SELECTPACKCODES() { runList("SelectPackCodes"); }
void SELECTLANDS() { runList("SelectLands"); }
// Shows the actions of the type in ActH:ActionTypeCode, the field a pick in SELECTACTIONTYPES
// leaves there.
void SELECTACTIONS() { runList("SelectActions"); }
// Has no parent, so the farm buffer plays no part. Rows still follow Land:FarmNumberKey, and the
// carried Land:FarmNumber tells the caller which farm the chosen land belongs to.
void SELECTALLLANDS() { runList("SelectAllLands"); }
void SELECTALLACTIONS() { runList("SelectAllActions"); }
