// Declarations of the work files (the work file that reports, views and exports fill and empty)
// and their per-thread accessors. Offsets follow from the fields in order; build() checks the
// total against the packed structs.
#include "base/dictionary/workfile.h"

#include <vector>

#include "base/dictionary/dictionary.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/recordfile.h"

using rt::FieldType;

namespace zrv01::detail {

// Appends the declaration of the work file to the caller's list, leaving entries already there in
// place. The declaration is a run-time twin of MrW50Record: names, types and lengths are given
// again here, in the struct's order, because field offsets are derived by adding up the widths.
// The accessors further down do not call this function; they look the file up by FileId::MrW50 and
// give the calling thread its record buffer, file manager or relation manager. A change to the
// record therefore has to be made in the struct, in its offset asserts and in this chain together.
void declareWorkFiles(std::vector<rt::FileDecl> &decls)
{
    // Field order fixes the layout: four 4-byte and 2-byte fields (4 + 4 + 4 + 2) put
    // W50:HAutoNumber at offset 14, with no alignment gap, as in the packed struct. build()
    // receives only the total, 394, so exchanging two fields of equal width, such as two Reals,
    // leaves that total unchanged; compare the order with the struct by eye. Key order matters as
    // well: the W50_ constants in workfile.h number the keys from 0 in the order of these key()
    // calls, so W50:AccNumberKey is 0 and W50:KeyDNNumber is 23. A key inserted in the middle
    // shifts every later number.
    decls.push_back(rt::FileDeclBuilder("MrW50", "W50", "The works file")
                        .diskName("MRW50")
                        .threadPrivate()
                        .field("W50:AccNumber", FieldType::Long, "@n13", "The account #")
                        .field("W50:AgentNumber", FieldType::ULong, "@n13", "The agent number")
                        .field("W50:CropNumber", FieldType::ULong, "@n13", "The Crop number")
                        .field("W50:VarietyNumber", FieldType::UShort, "@n6", "The variety number")
                        .field("W50:HAutoNumber", FieldType::ULong, "@n13",
                                "The Delivery Note Header #")
                        .field("W50:FarmNumber", FieldType::Long, "@n-14", "The farm number")
                        .field("W50:LandNumber", FieldType::ULong, "@n13", "The land number")
                        .field("W50:GradeNumber", FieldType::ULong, "@n13", "The grade number")
                        .field("W50:PackNumber", FieldType::ULong, "@n13", "The pack number")
                        .field("W50:CountNumber", FieldType::Long, "@n-14", "The auto count number")
                        .field("W50:MarketNumber", FieldType::Long, "@n-14", "The market number")
                        .field("W50:PalNumber", FieldType::ULong, "@n13", "The palet number")
                        .field("W50:PickByCode", FieldType::Short, "@n-7", "The picker number")
                        .field("W50:StoreNumber", FieldType::ULong, "@n13", "The Pack store number")
                        .field("W50:TransportNumber", FieldType::ULong, "@n13", "The transporter #")
                        .string("W50:VatCode", 2, "@s2", "The VAT Code")
                        .string("W50:SeasonCode", 4, "@s4", "The season code")
                        .field("W50:SuppNumber", FieldType::Short, "@n-6", "The supplier number")
                        .field("W50:Transdate", FieldType::Long, "@d17", "The transaction date")
                        .string("W50:Description", 40, "@s40", "Any description")
                        .field("W50:QtyLoaded", FieldType::Real, "@n-13.3b", "The quantity loaded")
                        .field("W50:QtySold", FieldType::Real, "@n-13.3b", "The quantity sold")
                        .field("W50:QtyDestroyed", FieldType::Real, "@n13.3b",
                                "The quantity destroyed")
                        .field("W50:QtyShort", FieldType::Real, "@n13.3b", "The quantity short")
                        .field("W50:SalesIncome", FieldType::Real, "@n-15.2b", "The sales income")
                        .field("W50:AveIncome", FieldType::Real, "@n-13.2b", "The average income")
                        .field("W50:CostAmount", FieldType::Real, "@n-15.2b", "The cost amount")
                        .field("W50:Outstanding", FieldType::Real, "@n-15.2b",
                                "The outstanding amount")
                        .field("W50:ProvDeductions", FieldType::Real, "@n-13.2b",
                                "The provisional deductions")
                        .field("W50:ConvMass", FieldType::Real, "@n10.2", "The converted mass")
                        .field("W50:AveYield", FieldType::Real, "@n13.3b", "The average yield")
                        .field("W50:AveMassUnit", FieldType::Real, "@n13.3b",
                                "The average per mass unit")
                        .field("W50:IncomePerHA", FieldType::Real, "@n13.3b")
                        .field("W50:ProdReceived", FieldType::Real, "@n13.3b",
                                "The production received")
                        .field("W50:TotalSales", FieldType::Real, "@n-13.2b",
                                "The total sales for headers")
                        .field("W50:TotalPaid", FieldType::Real, "@n-13.2b",
                                "The total paid or received for headers")
                        .field("W50:TotalVat", FieldType::Real, "@n-13.2b",
                                "The total VAT o  documents")
                        .string("W50:DnNumber", 10, "@s10", "The delivery note number")
                        .string("W50:Reference", 20, "@s20", "Any reference")
                        .field("W50:ItemAutoNumber", FieldType::Long, "@n-13",
                                "The auto number of line item")
                        .string("W50:SortCodes", 30, "@s30",
                                "A sort codes field (concatenate fields here)")
                        .string("W50:AccCode", 4, "@s4", "The Account code")
                        .string("W50:AgentCode", 4, "@s4", "The agents code")
                        .string("W50:CropCode", 4, "@s4", "The Crop Code")
                        .string("W50:VarietyCode", 4, "@s4", "The variety code")
                        .string("W50:FarmCode", 4, "@s4", "The farm code")
                        .string("W50:GradeCode", 4, "@s4", "The Grade code")
                        .string("W50:LandCode", 4, "@s4", "The land code")
                        .string("W50:MarketCode", 4, "@s4", "The user market code")
                        .string("W50:PackCode", 4, "@s4", "The packaging code")
                        .string("W50:CountCode", 4, "@s4", "The count code")
                        .string("W50:PickCode", 4, "@s4", "The pickers code")
                        .string("W50:StoreCode", 4, "@s4", "The Pack Store Code")
                        .string("W50:SuppCode", 4, "@s4", "The Suppliers Code")
                        .string("W50:TransportCode", 4, "@s4", "The transporters code")
                        .field("W50:SalesDate", FieldType::Long, "@d17")
                        .field("W50:UnitPrice", FieldType::Real, "@n10.2")
                        .string("W50:PalletNo", 18, "@s18")
                        .key("W50:AccNumberKey", {"W50:AccNumber", "W50:Transdate"},
                             rt::KeyCaseSensitive)
                        .key("W50:PalNumberKey", {"W50:PalNumber", "W50:Transdate"},
                             rt::KeyCaseSensitive)
                        .key("W50:AgentNumberKey", {"W50:AgentNumber", "W50:Transdate"},
                             rt::KeyCaseSensitive)
                        .key("W50:CropNumberKey", {"W50:CropNumber", "W50:Transdate"},
                             rt::KeyCaseSensitive)
                        .key("W50:VarietyNumberKey", {"W50:VarietyNumber", "W50:Transdate"}, 0)
                        .key("W50:HAutoNumberKey", {"W50:HAutoNumber"}, rt::KeyCaseSensitive)
                        .key("W50:FarmNumberKey", {"W50:FarmNumber"}, rt::KeyCaseSensitive)
                        .key("W50:LandNumberKey", {"W50:LandNumber", "W50:Transdate"},
                             rt::KeyCaseSensitive)
                        .key("W50:GradeNumberKey", {"W50:GradeNumber", "W50:Transdate"},
                             rt::KeyCaseSensitive)
                        .key("W50:PackNumberKey", {"W50:PackNumber"}, rt::KeyCaseSensitive)
                        .key("W50:MarketNumberKey", {"W50:MarketNumber"}, rt::KeyCaseSensitive)
                        .key("W50:PickByCodeKey", {"W50:PickByCode", "W50:Transdate"},
                             rt::KeyCaseSensitive)
                        .key("W50:StoreNumberKey", {"W50:StoreNumber", "W50:Transdate"},
                             rt::KeyCaseSensitive)
                        .key("W50:TransportNumberKey", {"W50:TransportNumber", "W50:Transdate"},
                             rt::KeyCaseSensitive)
                        .key("W50:VatCodeKey", {"W50:VatCode", "W50:Transdate"},
                             rt::KeyCaseSensitive)
                        .key("W50:SuppNumberKey", {"W50:SuppNumber"}, rt::KeyCaseSensitive)
                        .key("W50:FullCodeKey", {"W50:SeasonCode", "W50:AgentNumber",
                              "W50:LandNumber", "W50:CropNumber", "W50:VarietyNumber",
                              "W50:GradeNumber", "W50:PackNumber", "W50:CountNumber",
                              "W50:MarketNumber", "W50:PickByCode"},
                             rt::KeyCaseSensitive)
                        .key("W50:TrimKey", {"W50:AccNumber", "W50:Reference"},
                             rt::KeyCaseSensitive)
                        .key("W50:KeyItemAutoNumber", {"W50:ItemAutoNumber"}, 0)
                        .key("W50:KeyDNHAutoItemAutoNumber", {"W50:DnNumber", "W50:HAutoNumber",
                              "W50:ItemAutoNumber"},
                             0)
                        .key("W50:KeySortCodes", {"W50:SortCodes"}, 0)
                        .key("W50:KeyCount", {"W50:CountNumber"}, 0)
                        .key("W50:AgentDateDnKey", {"W50:AgentNumber", "W50:Transdate",
                              "W50:DnNumber"},
                             0)
                        .key("W50:KeyDNNumber", {"W50:DnNumber"}, 0)
                        .build(sizeof(MrW50Record)));
}

} // namespace zrv01::detail

// Hands out the buffer by reference, so an assignment to a field of the result changes the
// thread's current record itself and is seen by later W50() calls on that thread. Code that must
// keep a row's values while the buffer is reused has to copy the struct. A reference obtained on
// one thread still names that thread's buffer when used on another, so call W50() again on the
// thread that does the work.
MrW50Record &W50()
{
    // The template argument supplies the layout and the FileId selects the file, so the two must
    // name the same file. With a mismatched pair, the fields would be read at offsets belonging to
    // another record.
    return zrv01::record<MrW50Record>(zrv01::FileId::MrW50);
}

// Gives the file manager that belongs to the same file and thread as the buffer from W50(). Keyed
// reads through it take the W50_ key numbers, and a compound key is ordered by its first
// component: W50_FULLCODEKEY (16) starts with the season code, then the agent number, so the
// leading components have to be set in the buffer for a lookup on that key to be meaningful.
rt::FileManager &ACCESS_MrW50()
{
    // The result is a reference to a manager held elsewhere, so the caller neither owns nor
    // deletes it. The header only forward-declares rt::FileManager, which means a source file that
    // calls its members must also include the full class definition.
    return zrv01::access(zrv01::FileId::MrW50);
}

// Gives the relation manager for the work file, looked up with the same FileId as the buffer and
// the file manager, so the three accessors agree on which file they serve. As with those, the
// result is tied to the calling thread; fetch it where it is used instead of keeping it in a
// static shared between threads.
rt::RelationManager &RELATE_MrW50()
{
    // The zrv01:: qualification is needed because the accessors are defined at global scope, after
    // the namespace has closed. They have to stay there to match the exported declarations in
    // workfile.h; moved inside the namespace, they would be different functions and callers of the
    // global ones would fail to link.
    return zrv01::relate(zrv01::FileId::MrW50);
}
