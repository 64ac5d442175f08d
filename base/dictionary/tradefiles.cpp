// Declarations of the trade files (delivery notes and their lines and notes, memorised notes,
// sales advices, payments and reconciliations) and their per-thread accessors. Offsets follow from
// the fields in order; build() checks the total against the packed structs.
#include "base/dictionary/tradefiles.h"

#include <vector>

#include "base/dictionary/dictionary.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/recordfile.h"

using rt::FieldType;

namespace zrv01::detail {

// Appends the declarations in a fixed order. MrPayDA finds MrPayD at the position given by its
// FileId, so the position in the vector has to equal the id; inserting or moving a declaration
// means changing the enumeration too. The order of the fields matters just as much. The check in
// build() compares total sizes, so swapping two fields of one type, such as CratesOut and
// CratesIn, would pass it and still exchange their data.
void declareTradeFiles(std::vector<rt::FileDecl> &decls)
{
    // HAutoNumber identifies a note and is numbered automatically; lines and note texts refer to
    // it with the same ULong type. DNNumber is unique as well, so two notes cannot share a number.
    // The other keys allow duplicates and mostly serve lists: AgentNumberKey sorts an agent's
    // notes by date and then by number. TotalOutstanding is a packed decimal while the totals
    // around it are Real, so it has to be decoded before it is compared with them. DateString is a
    // separate text field beside DNDate, and a change to one does not alter the other.
    decls.push_back(rt::FileDeclBuilder("MrDelNH", "DelnH", "The delivery notes header file")
                        .diskName("MRDELNH")
                        .string("DelnH:DNNumber", 10, "@s10", "The delivery note number")
                        .field("DelnH:DNDate", FieldType::Long, "@d17", "The date")
                        .field("DelnH:HAutoNumber", FieldType::ULong, "@n13",
                                "The header auto number for del notes")
                        .field("DelnH:MarketNumber", FieldType::Long, "@n-13",
                                "The market number delivering to")
                        .field("DelnH:AgentNumber", FieldType::ULong, "@n13", "The agents number")
                        .string("DelnH:DeliverTo", 25, "@s25", "Deliver to name")
                        .string("DelnH:DeliverToAdd1", 25, "@s25", "Delivery address")
                        .string("DelnH:DeliverToAdd2", 25, "@s25", "Delivery address")
                        .string("DelnH:OrderNumber", 12, "@s12", "The order number")
                        .field("DelnH:CratesOut", FieldType::Long, "@n-13",
                                "The number of crates sent")
                        .field("DelnH:CratesIn", FieldType::Long, "@n-13",
                                "The number of crates returned")
                        .field("DelnH:TransportNumber", FieldType::ULong, "@n_6",
                                "The transporters code")
                        .string("DelnH:VehRegistration", 30, "@s30",
                                "The lorries registration number")
                        .field("DelnH:TotalSales", FieldType::Real, "@n13.2b",
                                "The sales total due")
                        .field("DelnH:TotalPaid", FieldType::Real, "@n13.2b",
                                "The total amount paid")
                        .decimal("DelnH:TotalOutstanding", 7, 2, "@n-13.2b",
                                "The outstanding amount")
                        .field("DelnH:ProvDeductions", FieldType::Real, "@n13.2b",
                                "The provisional deductions")
                        .field("DelnH:ActualCosts", FieldType::Real, "@n13.2",
                                "The actual costs recorded")
                        .field("DelnH:UnitsLoaded", FieldType::Real, "@n13.3",
                                "The # of units loaded")
                        .field("DelnH:UnitsDestroyed", FieldType::Real, "@n13.3b",
                                "The # of units destroyed")
                        .field("DelnH:UnitsSold", FieldType::Real, "@n13.3b", "The # sold")
                        .field("DelnH:TranCode", FieldType::Byte, "@n3",
                                "The Type of Delivery 0=Land 1=PackStore")
                        .field("DelnH:DeliveryType", FieldType::Byte, "@n3",
                                "0=Send to Market 1=Internal")
                        .field("DelnH:StoreNumber", FieldType::ULong, "@n13",
                                "The store code for int deliveries")
                        .field("DelnH:DateReceived", FieldType::Long, "@d17",
                                "The date the market received")
                        .field("DelnH:IsExport", FieldType::Byte, "@n3",
                                "This is an Export Delivery Note")
                        .string("DelnH:GRNumber", 10, "@s10", "The goods received number")
                        .string("DelnH:DateString", 8, "@s8",
                                "The date string to sort and search on")
                        .field("DelnH:PrintCopies", FieldType::Short, "@n2",
                                "The # of copies to print")
                        .field("DelnH:Complete", FieldType::Byte, "@n3")
                        .key("DelnH:HAutoNumberKey", {"DelnH:HAutoNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("DelnH:DNNumberKey", {"DelnH:DNNumber"}, rt::KeyUnique)
                        .key("DelnH:AgentNumberKey", {"DelnH:AgentNumber", "DelnH:DNDate",
                              "DelnH:DNNumber"},
                             0)
                        .key("DelnH:AgentDelNoteKey", {"DelnH:AgentNumber", "DelnH:DNNumber"}, 0)
                        .key("DelnH:MarketDelDateNoKey", {"DelnH:MarketNumber", "DelnH:DNDate",
                              "DelnH:DNNumber"},
                             0)
                        .key("DelnH:TransportNumberKey", {"DelnH:TransportNumber", "DelnH:DNDate",
                              "DelnH:DNNumber"},
                             0)
                        .key("DelnH:TranCodeKey", {"DelnH:TranCode", "DelnH:DNDate"}, 0)
                        .key("DelnH:DeliveryTypeKey", {"DelnH:DeliveryType"}, 0)
                        .key("DelnH:StoreNumberKey", {"DelnH:StoreNumber", "DelnH:DNDate"}, 0)
                        .key("DelnH:KeyDateStringDelNote", {"DelnH:DateString", "DelnH:DNNumber"},
                             0)
                        .build(sizeof(MrDelNHRecord)));
    // A note has many lines, so HAutoNumberKey allows duplicates. ItemAutoNumber is the unique,
    // automatically numbered one, although no key here is marked primary. Sales advices and
    // payment details point to a line through it. DNDate repeats the header's date so that lines
    // can be sorted by farm, store or picker and date; it is a field of its own and does not
    // follow a change in the header by itself. The minus before AveIncome sorts the highest
    // average first within a crop, grade, packaging or count. Re-posting changes AveIncome, and so
    // also the line's place in those four keys.
    decls.push_back(rt::FileDeclBuilder("MrDelND", "DelND", "The delivery notes detail file")
                        .diskName("MRDELND")
                        .string("DelND:DNNumber", 10, "@s10", "The delivery note number")
                        .field("DelND:HAutoNumber", FieldType::ULong, "@n13",
                                "The header auto number")
                        .field("DelND:ItemAutoNumber", FieldType::Long, "@n-13",
                                "The auto number of line item")
                        .field("DelND:DNDate", FieldType::Long, "@d17",
                                "Date duplicated for sorting")
                        .field("DelND:MemoNumber", FieldType::Short, "@n-6", "The memonumber key")
                        .field("DelND:QtyLoaded", FieldType::Real, "@n13.3b", "The quantity loaded")
                        .field("DelND:LandNumber", FieldType::ULong, "@n13", "The land number")
                        .field("DelND:FarmNumber", FieldType::ULong, "@n13",
                                "The farm it couples to")
                        .field("DelND:StoreNumber", FieldType::ULong, "@n13",
                                "The store code - if packed out of packho")
                        .field("DelND:CropNumber", FieldType::ULong, "@n13", "The crop number")
                        .field("DelND:VarietyNumber", FieldType::UShort, "@n6",
                                "The variety number")
                        .field("DelND:GradeNumber", FieldType::ULong, "@n13", "The grades number")
                        .field("DelND:PackNumber", FieldType::ULong, "@n13", "The pakaging number")
                        .field("DelND:CountNumber", FieldType::Long, "@n-14",
                                "The auto count number")
                        .field("DelND:QtySold", FieldType::Real, "@n13.3b", "The quantity sold")
                        .field("DelND:QtyShort", FieldType::Real, "@n13.3b",
                                "The quantity still outstanding")
                        .field("DelND:SalesIncome", FieldType::Real, "@n13.2b", "The sales income")
                        .field("DelND:AveIncome", FieldType::Real, "@n13.2b", "The average income")
                        .field("DelND:TransportCosts", FieldType::Real, "@n-13.2b",
                                "The transport costs on this item")
                        .string("DelND:VatCode", 2, "@s2", "The vat code")
                        .field("DelND:TransportVAT", FieldType::Real, "@n-13.2b",
                                "The VAT amount on transport")
                        .field("DelND:Destroyed", FieldType::Real, "@n13.3b",
                                "How many units destroyed")
                        .field("DelND:ItemNumber", FieldType::Long, "@n-13",
                                "The stock item number")
                        .field("DelND:BreakUpNumber", FieldType::Long, "@n-13",
                                "The break up item number")
                        .field("DelND:BreakUpQuantity", FieldType::Long, "@n-13",
                                "The break up quantity for item break ups")
                        .field("DelND:Deductions", FieldType::Real, "@n-13.2b",
                                "Provisional Deductions")
                        .field("DelND:QtyPaid", FieldType::Real, "@n13.3b", "The quantity paid for")
                        .field("DelND:ActualCosts", FieldType::Real, "@n13.2b",
                                "The actual costs per line item")
                        .field("DelND:PickByCode", FieldType::Short, "@n_6",
                                "The person who harvested the product")
                        .field("DelND:OwnQty", FieldType::Real, "@n13.3b", "Own quantity delivered")
                        .field("DelND:OwnMoisture", FieldType::SReal, "@n4.1", "Moisture %")
                        .field("DelND:PieceAmount", FieldType::Real, "@n-13.2b",
                                "The amount due for harvesting")
                        .field("DelND:ConvMass", FieldType::Real, "@n13.3b",
                                "The converted mass produced")
                        .field("DelND:Posted", FieldType::UShort, "@n6",
                                "This detail has already been posted to history")
                        .field("DelND:TransportTransferred", FieldType::Byte, "@n3",
                                "Whether Transport Data exported yet")
                        .field("DelND:ExportRejected", FieldType::Real, "@n13.3",
                                "The quantity of export rejected items")
                        .field("DelND:ReconNumber", FieldType::Long, "@n14",
                                "The reconciliation number")
                        .string("DelND:PalletBarCode", 20, "@s20")
                        .string("DelND:PalletNo", 18, "@s18")
                        .key("DelND:HAutoNumberKey", {"DelND:HAutoNumber"}, 0)
                        .key("DelND:ItemAutoNumberKey", {"DelND:ItemAutoNumber"},
                             rt::KeyUnique | rt::KeyAutoNumber)
                        .key("DelND:MemoNumberKey", {"DelND:MemoNumber"}, 0)
                        .key("DelND:LandNumberKey", {"DelND:LandNumber"}, 0)
                        .key("DelND:FarmNumberKey", {"DelND:FarmNumber", "DelND:DNDate"}, 0)
                        .key("DelND:StoreNumberKey", {"DelND:StoreNumber", "DelND:DNDate"}, 0)
                        .key("DelND:CropNumberKey", {"DelND:CropNumber", "-DelND:AveIncome"}, 0)
                        .key("DelND:VarietyNumberKey", {"DelND:VarietyNumber"}, 0)
                        .key("DelND:GradeNumberKey", {"DelND:GradeNumber", "-DelND:AveIncome"}, 0)
                        .key("DelND:PackNumberKey", {"DelND:PackNumber", "-DelND:AveIncome"}, 0)
                        .key("DelND:KeyCountNumber", {"DelND:CountNumber", "-DelND:AveIncome"}, 0)
                        .key("DelND:ItemNumberKey", {"DelND:ItemNumber", "DelND:DNNumber"}, 0)
                        .key("DelND:BreakUpNumberKey", {"DelND:BreakUpNumber", "DelND:DNNumber"}, 0)
                        .key("DelND:PickByCodeKey", {"DelND:PickByCode", "DelND:DNDate",
                              "DelND:HAutoNumber"},
                             0)
                        .key("DelND:VatCodeKey", {"DelND:VatCode"}, 0)
                        .key("DelND:KeyFruitSpec", {"DelND:HAutoNumber", "DelND:CropNumber",
                              "DelND:VarietyNumber", "DelND:GradeNumber", "DelND:PackNumber",
                              "DelND:CountNumber"},
                             0)
                        .key("DelND:KeyReconNumber", {"DelND:ReconNumber"}, 0)
                        .key("DelND:PalletNrKey", {"DelND:HAutoNumber", "DelND:PalletNo"}, 0)
                        .build(sizeof(MrDelNDRecord)));
    // No key is unique, so several advices may exist for one line, and they are added up when a
    // note is re-posted. An advice names its note by DNNumber and its line by ItemAutoNumber.
    // These are two separate fields, so they can disagree: the line may belong to another note or
    // be gone. FullCodekey starts with DNNumber, which brings the advices of one note together,
    // sorted by crop, grade and packaging; the variety is not part of it. PriceSold is shown with
    // five decimals and SalesIncome with two.
    decls.push_back(rt::FileDeclBuilder("MrSAdv", "SAdv", "The sales advices file")
                        .diskName("MRSADV")
                        .string("SAdv:DNNumber", 10, "@s10", "The delivery note number")
                        .field("SAdv:ItemAutoNumber", FieldType::Long, "@n-13",
                                "The Del Note Item Auto Number")
                        .field("SAdv:SalesDate", FieldType::Long, "@d17", "The sales date")
                        .field("SAdv:CropNumber", FieldType::ULong, "@n13", "The crop sold")
                        .field("SAdv:VarietyNumber", FieldType::UShort, "@n6", "The variety number")
                        .field("SAdv:GradeNumber", FieldType::ULong, "@n13", "The grade sold")
                        .field("SAdv:PackNumber", FieldType::ULong, "@n13", "The packaging sold")
                        .field("SAdv:QtySold", FieldType::Real, "@n13.3b", "The quantity sold")
                        .field("SAdv:Destroyed", FieldType::Real, "@n13.3b",
                                "The quantity destroyed")
                        .field("SAdv:ExportRejected", FieldType::Real, "@n13.3b",
                                "The exported produce rejected")
                        .field("SAdv:PriceSold", FieldType::Real, "@n13.5b", "The price sold for")
                        .field("SAdv:SalesIncome", FieldType::Real, "@n13.2b",
                                "The extended income")
                        .field("SAdv:Deductions", FieldType::Real, "@n-13.2b",
                                "The provisional deductions")
                        .string("SAdv:VatCode", 2, "@s2")
                        .decimal("SAdv:VatAmount", 5, 2, "@n-13.2")
                        .field("SAdv:Transferred", FieldType::Byte, "@n3",
                                "Whether sales transferred")
                        .string("SAdv:PalletNo", 18, "@s18")
                        .key("SAdv:FullCodekey", {"SAdv:DNNumber", "SAdv:CropNumber",
                              "SAdv:GradeNumber", "SAdv:PackNumber"},
                             0)
                        .key("SAdv:ItemAutoNumberKey", {"SAdv:ItemAutoNumber"}, 0)
                        .key("SAdv:SalesDateCropKey", {"SAdv:SalesDate", "SAdv:CropNumber"}, 0)
                        .key("SAdv:VarietyNumberKey", {"SAdv:VarietyNumber"}, 0)
                        .key("SAdv:VatCodeKey", {"SAdv:VatCode"}, 0)
                        .build(sizeof(MrSAdvRecord)));
    // PayAutoNumber is assigned automatically and is the one unique key; MrPayD and MrPayC repeat
    // it to tie their records to the payment. Reference may occur more than once, so a search by
    // it can find several payments. AgentNumberKey lists an agent's payments by date. AccNumber is
    // a signed Long here and in MrPayC, but a ULong in MrPayD.
    decls.push_back(rt::FileDeclBuilder("MrPayH", "PayH", "The payments header file")
                        .diskName("MRPAYH")
                        .field("PayH:PayAutoNumber", FieldType::Long, "@n-13",
                                "The payments auto number")
                        .field("PayH:AgentNumber", FieldType::ULong, "@n13", "The agents number")
                        .field("PayH:DatePaid", FieldType::Long, "@d17", "The date paid")
                        .string("PayH:Reference", 15, "@s15", "The reference number")
                        .field("PayH:GrossAmount", FieldType::Real, "@n13.2b", "The gross amount")
                        .field("PayH:TotalPaid", FieldType::Real, "@n10.2", "The total amount paid")
                        .field("PayH:TotalAdjustments", FieldType::Real, "@n13.2b",
                                "The total adjustments")
                        .field("PayH:NettIncome", FieldType::Real, "@n-13.2b",
                                "The Nett Incme after adjustments")
                        .field("PayH:AccNumber", FieldType::Long, "@n-13",
                                "The Sales account number")
                        .field("PayH:VatAmount", FieldType::Real, "@n-13.2b", "The vat received")
                        .field("PayH:VatPaid", FieldType::Real, "@n-13.2b",
                                "The VAT Paid on adjustments")
                        .field("PayH:NoOfItems", FieldType::Real, "@n13.3b", "The number of items")
                        .field("PayH:TotalMass", FieldType::Real, "@n13.3b",
                                "The total mass paying for")
                        .field("PayH:Transferred", FieldType::Byte, "@n3",
                                "Whether the payments transferred")
                        .key("PayH:PayAutoNumberKey", {"PayH:PayAutoNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("PayH:AgentNumberKey", {"PayH:AgentNumber", "PayH:DatePaid"}, 0)
                        .key("PayH:DatePaidKey", {"PayH:DatePaid"}, 0)
                        .key("PayH:AccNumberKey", {"PayH:AccNumber"}, 0)
                        .key("PayH:KeyReference", {"PayH:Reference"}, 0)
                        .build(sizeof(MrPayHRecord)));
    // One payment can cover many notes and lines, so none of the keys is unique. The payment is
    // found by PayAutoNumber, the note by DnNumber and the line by ItemAutoNumber.
    // PayAutoDNDetailCostKey has the same three parts as the key of that name in MrPayC, which
    // lets the costs of a detail be looked up with the detail's own values. The disk name is in
    // mixed case, unlike the others here, and is what ties the declaration to the stored data.
    // VatAmount is a packed decimal among Real amounts.
    decls.push_back(rt::FileDeclBuilder("MrPayD", "PayD", "The Payments detail file")
                        .diskName("MrPayD")
                        .field("PayD:PayAutoNumber", FieldType::Long, "@n-13",
                                "The payment auto number form header")
                        .string("PayD:DnNumber", 10, "@s10", "The delivery note it is paying")
                        .field("PayD:ItemAutoNumber", FieldType::Long, "@n-13",
                                "The coupling to delivery note detail")
                        .field("PayD:DetailCostNumber", FieldType::Long, "@n-14")
                        .field("PayD:AccNumber", FieldType::ULong, "@n13", "The Sales Account")
                        .field("PayD:QtyPaid", FieldType::Real, "@n13.3b", "The quantity paid")
                        .field("PayD:UnitPrice", FieldType::Real, "@n13.2b", "The paid unit price")
                        .field("PayD:AmountPaid", FieldType::Real, "@n13.2b", "The amount paid")
                        .field("PayD:IsExport", FieldType::Byte, "@n3", "This is an Export payment")
                        .decimal("PayD:VatAmount", 7, 2, "@n-13.2", "The Vat amount")
                        .field("PayD:NettAmount", FieldType::Real, "@n13.2",
                                "Amount paid minus cost")
                        .key("PayD:PayAutoNumberKey", {"PayD:PayAutoNumber", "PayD:DnNumber"}, 0)
                        .key("PayD:PayAutoDNDetailCostKey", {"PayD:PayAutoNumber", "PayD:DnNumber",
                              "PayD:DetailCostNumber"},
                             0)
                        .key("PayD:KeyAutoNumber", {"PayD:PayAutoNumber"}, 0)
                        .key("PayD:DNDetailCostKey", {"PayD:DnNumber", "PayD:DetailCostNumber"}, 0)
                        .key("PAYD:DNNUMBERKEY", {"PayD:DnNumber"}, 0, "Delivery Note")
                        .key("PayD:ItemAutoNumberKey", {"PayD:ItemAutoNumber"}, 0)
                        .key("PayD:AccNumberKey", {"PayD:AccNumber"}, 0)
                        .key("PayD:KeyPayAutoItemAuto", {"PayD:PayAutoNumber",
                              "PayD:ItemAutoNumber"},
                             0)
                        .build(sizeof(MrPayDRecord)));
    // Built from the declaration of MrPayD, which must therefore already be in the vector at its
    // own position. Changes to the fields or keys of MrPayD are made there and not repeated here.
    // The alias has a file id of its own, which PAYDA(), ACCESS_MrPayDA() and RELATE_MrPayDA()
    // use.
    decls.push_back(rt::FileDeclBuilder::alias(decls[int(FileId::MrPayD)], "MrPayDA", "PayDA",
                                              "The Payment detail alias Lookup exports"));
    // Costs belong to a payment, a note and a DetailCostNumber, and none of the keys is unique, so
    // one combination may hold several costs. TranDate is a copy kept for sorting: a key can only
    // use fields of its own file, and both AccNumberKey and VatCodeKey end in the date. It does
    // not change along with the date in the payment header. VatPart is a separate amount beside
    // CostAmount and IncomeAmount.
    decls.push_back(rt::FileDeclBuilder("MrPayC", "PayC", "The payment costs")
                        .diskName("MRPAYC")
                        .field("PayC:PayAutoNumber", FieldType::Long, "@n-13",
                                "The coupling to payment header")
                        .string("PayC:DnNumber", 10, "@s10")
                        .field("PayC:DetailCostNumber", FieldType::Long, "@n-14")
                        .field("PayC:AccNumber", FieldType::Long, "@n-13", "The account number")
                        .field("PayC:CostAmount", FieldType::Real, "@n13.2b", "The cost amount")
                        .field("PayC:IncomeAmount", FieldType::Real, "@n13.2b",
                                "Any additional amount")
                        .string("PayC:VatCode", 2, "@s2", "The vat code")
                        .field("PayC:VatPart", FieldType::Real, "@n13.2b", "The Vat part")
                        .field("PayC:TranDate", FieldType::Long, "@d17", "Duplicate for sorting")
                        .field("PayC:QuantityPaid", FieldType::Real, "@n13.3b",
                                "The quantity paid for fixed cost deducti")
                        .field("PayC:MassPaid", FieldType::Real, "@n13.3b", "The total mass paid")
                        .key("PayC:PayAutoNumberKey", {"PayC:PayAutoNumber", "PayC:DnNumber"}, 0)
                        .key("PayC:PayAutoKey", {"PayC:PayAutoNumber"}, 0)
                        .key("PayC:DNDetailCostKey", {"PayC:DnNumber", "PayC:DetailCostNumber"}, 0)
                        .key("PayC:DnNumberKey", {"PayC:DnNumber"}, 0)
                        .key("PayC:AccNumberKey", {"PayC:AccNumber", "PayC:VatCode",
                              "PayC:TranDate"},
                             0)
                        .key("PayC:VatCodeKey", {"PayC:VatCode", "PayC:TranDate"}, 0)
                        .key("PayC:PayAutoDNDetailCostKey", {"PayC:PayAutoNumber", "PayC:DnNumber",
                              "PayC:DetailCostNumber"},
                             0)
                        .build(sizeof(MrPayCRecord)));
    // A short table of codes with their descriptions. The key is unique but not numbered
    // automatically, so whoever adds a record must supply a code that is not yet in use. The code
    // is 4 characters long, as in MrDNNote, and the two lengths have to stay equal for codes to
    // match.
    decls.push_back(rt::FileDeclBuilder("MrNotes", "Notes", "Delivery note notes")
                        .diskName("MRNOTES")
                        .string("Notes:NoteCode", 4, "@s4", "The note code")
                        .string("Notes:Description", 40, "@s40", "The description")
                        .key("Notes:KeyNoteCode", {"Notes:NoteCode"},
                             rt::KeyPrimary | rt::KeyUnique)
                        .build(sizeof(MrNotesRecord)));
    // Joins delivery notes to the codes of MrNotes. The primary key is the pair of header number
    // and code, so a note can carry several codes but each of them once: note 7 may have codes A
    // and B, while a second A for note 7 is refused. Both parts must be filled in before a record
    // is added, since neither is numbered automatically. Qty has three decimals and Amount two.
    // KeyNoteCode finds the notes that use a code.
    decls.push_back(rt::FileDeclBuilder("MrDNNote", "DNNote", "The notes for the delivery notes")
                        .diskName("MRDNNOTE")
                        .field("DNNote:HAutoNumber", FieldType::ULong, "@n13",
                                "The header auto number for del notes")
                        .string("DNNote:NoteCode", 4, "@s4", "The note code")
                        .decimal("DNNote:Qty", 7, 3, "@n-13.3", "Any quantity")
                        .decimal("DNNote:Amount", 7, 2, "@n-13.2", "The amount")
                        .key("DNNote:KeyDNNote", {"DNNote:HAutoNumber", "DNNote:NoteCode"},
                             rt::KeyPrimary | rt::KeyUnique)
                        .key("DNNote:KeyNoteCode", {"DNNote:NoteCode"}, 0)
                        .build(sizeof(MrDNNoteRecord)));
    // Holds the choices for a delivery line under a key word. MemoWord and MemoNumber are both
    // unique, so a word stands for one memorised line. The number is a Short, here and in
    // DelND:MemoNumber, which limits it to 32767. Land, store, crop, variety, grade, packaging,
    // count, item and break-up fields have the same types as in MrDelND and can be carried over
    // unchanged. The quantity differs: it is a Long here and so holds whole units only, while
    // QtyLoaded is a Real and can hold 1.5.
    decls.push_back(rt::FileDeclBuilder("MrMemo", "Memo", "The memorized delivery notes")
                        .diskName("MRMEMO")
                        .field("Memo:MemoNumber", FieldType::Short, "@n-6",
                                "The memorized auto number")
                        .string("Memo:MemoWord", 15, "@s15", "The memorized key words")
                        .field("Memo:LandNumber", FieldType::ULong, "@n13", "The lands number")
                        .field("Memo:StoreNumber", FieldType::ULong, "@n13", "The store deliveries")
                        .field("Memo:CropNumber", FieldType::ULong, "@n13", "The crops number")
                        .field("Memo:VarietyNumber", FieldType::UShort, "@n6", "The variety number")
                        .field("Memo:GradeNumber", FieldType::ULong, "@n13", "The grade used")
                        .field("Memo:PackNumber", FieldType::ULong, "@n13", "The packaging")
                        .field("Memo:CountNumber", FieldType::Long, "@n-14",
                                "The auto count number")
                        .field("Memo:Quantity", FieldType::Long, "@n-13",
                                "The quantity loaded memorised for")
                        .field("Memo:ItemNumber", FieldType::Long, "@n-13",
                                "The item number in stock")
                        .field("Memo:BreakUpNumber", FieldType::Long, "@n-13",
                                "The break up number memorized for")
                        .field("Memo:BreakUpQuantity", FieldType::Long, "@n-13",
                                "The break up quantity memorized for")
                        .key("Memo:MemoWordKey", {"Memo:MemoWord"}, rt::KeyUnique)
                        .key("Memo:MemoNumberKey", {"Memo:MemoNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("Memo:LandNumberKey", {"Memo:LandNumber"}, 0)
                        .key("Memo:StoreNumberKey", {"Memo:StoreNumber"}, 0)
                        .key("Memo:CropNumberKey", {"Memo:CropNumber"}, 0)
                        .key("Memo:VarietyNumberKey", {"Memo:VarietyNumber"}, 0)
                        .key("Memo:GradeNumberKey", {"Memo:GradeNumber"}, 0)
                        .key("Memo:PackNumberKey", {"Memo:PackNumber"}, 0)
                        .key("Memo:KeyCountNumber", {"Memo:CountNumber"}, 0)
                        .build(sizeof(MrMemoRecord)));
    // ReconNumber is assigned automatically, and lines refer to it through DelND:ReconNumber, a
    // Long as well. TransportNumber has the same type as in the note header. ReconDate is the one
    // field here declared as Date; the other dates in these files are Long, so code that copies a
    // date between them must not take the two stored forms for the same. AmountDue and AmountPaid
    // are packed decimals and need decoding before arithmetic. KeyTransporter lists a
    // transporter's reconciliations by date.
    decls.push_back(rt::FileDeclBuilder("MrRecon", "Recon", "The transporter reconciliation")
                        .diskName("MRRECON")
                        .field("Recon:ReconNumber", FieldType::Long, "@n14",
                                "The reconciliation number")
                        .field("Recon:TransportNumber", FieldType::ULong, "@n_6",
                                "The transporters auto number")
                        .field("Recon:ReconDate", FieldType::Date, "@d17", "The date reconciled")
                        .decimal("Recon:AmountDue", 7, 2, "@n-13.2", "The amount due")
                        .string("Recon:PayReferenceNumber", 10, "@s10", "The payment reference")
                        .decimal("Recon:AmountPaid", 7, 2, "@n-13.2", "The amount paid")
                        .key("Recon:KeyReconNumber", {"Recon:ReconNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("Recon:KeyTransporter", {"Recon:TransportNumber", "Recon:ReconDate"},
                             0)
                        .build(sizeof(MrReconRecord)));
}

} // namespace zrv01::detail

// Returns a reference to the current header record and not a copy. Assigning to its fields
// prepares a write but stores nothing until the file manager inserts or updates, and the next read
// replaces the contents. Copy the record to keep it.
MrDelNHRecord &DELNH()
{
    // The record type and the file id are paired by hand here and in the accessors below. A wrong
    // pair would read one file's bytes with another file's layout.
    return zrv01::record<MrDelNHRecord>(zrv01::FileId::MrDelNH);
}

// The way to open, read and write the file. Its calls work on the record that DELNH() returns, so
// a fetch needs the key field set there first and leaves its result there.
rt::FileManager &ACCESS_MrDelNH()
{
    return zrv01::access(zrv01::FileId::MrDelNH);
}

// The relation manager for the same file id.
rt::RelationManager &RELATE_MrDelNH()
{
    return zrv01::relate(zrv01::FileId::MrDelNH);
}

// The current delivery line. Code that walks through the lines of a note and calls something that
// reads another line must expect this record to have changed afterwards.
MrDelNDRecord &DELND()
{
    return zrv01::record<MrDelNDRecord>(zrv01::FileId::MrDelND);
}

// An insert through this manager leaves the new ItemAutoNumber in DELND(), where the caller can
// read it.
rt::FileManager &ACCESS_MrDelND()
{
    return zrv01::access(zrv01::FileId::MrDelND);
}

rt::RelationManager &RELATE_MrDelND()
{
    return zrv01::relate(zrv01::FileId::MrDelND);
}

// The current sales advice. Its DNNumber and ItemAutoNumber are set by the writer, and both are
// needed to place the advice on a line.
MrSAdvRecord &SADV()
{
    return zrv01::record<MrSAdvRecord>(zrv01::FileId::MrSAdv);
}

// Advices have no number of their own, so reading one again takes a key with duplicates, and the
// first match need not be the one wanted.
rt::FileManager &ACCESS_MrSAdv()
{
    return zrv01::access(zrv01::FileId::MrSAdv);
}

rt::RelationManager &RELATE_MrSAdv()
{
    return zrv01::relate(zrv01::FileId::MrSAdv);
}

// The current payment header; its PayAutoNumber is what details and costs must carry.
MrPayHRecord &PAYH()
{
    return zrv01::record<MrPayHRecord>(zrv01::FileId::MrPayH);
}

// Insert the header before its details and costs, because the automatic number they refer to is
// known only after that.
rt::FileManager &ACCESS_MrPayH()
{
    return zrv01::access(zrv01::FileId::MrPayH);
}

rt::RelationManager &RELATE_MrPayH()
{
    return zrv01::relate(zrv01::FileId::MrPayH);
}

// The current payment detail, separate from the alias record that PAYDA() returns.
MrPayDRecord &PAYD()
{
    return zrv01::record<MrPayDRecord>(zrv01::FileId::MrPayD);
}

// Goes by the id of MrPayD; the alias has its own manager and has to be opened through that one.
rt::FileManager &ACCESS_MrPayD()
{
    return zrv01::access(zrv01::FileId::MrPayD);
}

rt::RelationManager &RELATE_MrPayD()
{
    return zrv01::relate(zrv01::FileId::MrPayD);
}

// The current record of the alias, with a record type and id of its own. Take care not to mix it
// up with PAYD(): fields set in one do not prepare a read through the other.
MrPayDARecord &PAYDA()
{
    return zrv01::record<MrPayDARecord>(zrv01::FileId::MrPayDA);
}

// Opening MrPayD does not stand in for opening the alias, as the two ids lead to separate
// managers.
rt::FileManager &ACCESS_MrPayDA()
{
    return zrv01::access(zrv01::FileId::MrPayDA);
}

rt::RelationManager &RELATE_MrPayDA()
{
    return zrv01::relate(zrv01::FileId::MrPayDA);
}

// The current payment cost. Payment, note and DetailCostNumber together tie it to a payment
// detail.
MrPayCRecord &PAYC()
{
    return zrv01::record<MrPayCRecord>(zrv01::FileId::MrPayC);
}

rt::FileManager &ACCESS_MrPayC()
{
    return zrv01::access(zrv01::FileId::MrPayC);
}

rt::RelationManager &RELATE_MrPayC()
{
    return zrv01::relate(zrv01::FileId::MrPayC);
}

// The current entry of the code table, not the text of a particular delivery note; for that see
// DNNOTE().
MrNotesRecord &NOTES()
{
    return zrv01::record<MrNotesRecord>(zrv01::FileId::MrNotes);
}

rt::FileManager &ACCESS_MrNotes()
{
    return zrv01::access(zrv01::FileId::MrNotes);
}

rt::RelationManager &RELATE_MrNotes()
{
    return zrv01::relate(zrv01::FileId::MrNotes);
}

// The current link between a note and a code. Its Qty and Amount are packed decimals and cannot be
// assigned like the Real fields of other records.
MrDNNoteRecord &DNNOTE()
{
    return zrv01::record<MrDNNoteRecord>(zrv01::FileId::MrDNNote);
}

rt::FileManager &ACCESS_MrDNNote()
{
    return zrv01::access(zrv01::FileId::MrDNNote);
}

rt::RelationManager &RELATE_MrDNNote()
{
    return zrv01::relate(zrv01::FileId::MrDNNote);
}

// The current memorised line, whose values can serve to fill DELND().
MrMemoRecord &MEMO()
{
    return zrv01::record<MrMemoRecord>(zrv01::FileId::MrMemo);
}

// MemoWord has to be set by the caller and must be new, while MemoNumber comes from the automatic
// key.
rt::FileManager &ACCESS_MrMemo()
{
    return zrv01::access(zrv01::FileId::MrMemo);
}

rt::RelationManager &RELATE_MrMemo()
{
    return zrv01::relate(zrv01::FileId::MrMemo);
}

// The current reconciliation. Its number is what the delivery lines it covers hold in their
// ReconNumber.
MrReconRecord &RECON()
{
    return zrv01::record<MrReconRecord>(zrv01::FileId::MrRecon);
}

rt::FileManager &ACCESS_MrRecon()
{
    return zrv01::access(zrv01::FileId::MrRecon);
}

rt::RelationManager &RELATE_MrRecon()
{
    return zrv01::relate(zrv01::FileId::MrRecon);
}
