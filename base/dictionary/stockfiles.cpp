// Declarations of the stock files (suppliers, stock items, purchases, supplier payments, pallet
// types and transactions, built and mixed pallets) and their per-thread accessors. Offsets follow
// from the fields in order; build() checks the total against the packed structs.
#include "base/dictionary/stockfiles.h"

#include <vector>

#include "base/dictionary/dictionary.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/recordfile.h"

using rt::FieldType;

namespace zrv01::detail {

// Appends twelve declarations to decls without clearing it, so a second call on the same vector
// would add them all again. The order matters: the MrItem declaration must land at index
// int(FileId::MrItem), because the alias below finds it by that position. Within a file, the field
// order sets the offsets and must match the record struct. The size check compares totals only:
// swapping PurcD:CropNumber and PurcD:GradeNumber, both ULong, leaves the total unchanged, yet
// each name would then read the other's bytes.
void declareStockFiles(std::vector<rt::FileDecl> &decls)
{
    // Codes are compared with case and names without, so "Ab1" and "AB1" can be two suppliers'
    // codes, while "Smith" and "SMITH" clash in Supp:NameKey. The primary number is a Short, which
    // ends at 32767. SPay:SuppNumber is a Short too, whereas the item, summary and purchase files
    // hold the supplier as a Long; widening the number here means widening it in MrSPay as well.
    decls.push_back(rt::FileDeclBuilder("MrSupp", "Supp", "The suppliers file")
                        .diskName("MRSUPP")
                        .field("Supp:SuppNumber", FieldType::Short, "@n-6",
                                "The suppliers auto number")
                        .string("Supp:SuppCode", 4, "@s4", "The Suppliers Code")
                        .string("Supp:Name", 25, "@s25", "The suppliers name")
                        .string("Supp:TeleNumber", 15, "@s15", "The suppliers telephone number")
                        .string("Supp:ContactPerson", 25, "@s25", "Thye suppliers contact person")
                        .field("Supp:Outstanding", FieldType::Real, "@n-14.2b",
                                "The outstanding amount")
                        .key("Supp:SuppCodeKey", {"Supp:SuppCode"},
                             rt::KeyUnique | rt::KeyCaseSensitive)
                        .key("Supp:NameKey", {"Supp:Name"}, rt::KeyUnique)
                        .key("Supp:SuppNumberKey", {"Supp:SuppNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .build(sizeof(MrSuppRecord)));
    // Item:SuppNumber and Item:BreakUpNumber have keys without the unique flag, so many items can
    // share one supplier or one break-up item. Item:BreakUpNumber has the same type as
    // Item:ItemNumber, since it refers to another record of this same file, and Item:BreakUpItem
    // is as long as Item:Description, so a full description fits. Descriptions are unique without
    // regard to case. Stock and levels are whole numbers, while the average price is a Real shown
    // with three decimals.
    decls.push_back(rt::FileDeclBuilder("MrItem", "Item", "The Inventory Items file")
                        .diskName("MrItem")
                        .field("Item:ItemNumber", FieldType::Long, "@n-13",
                                "The auto number for items")
                        .string("Item:Description", 25, "@s25", "The item description")
                        .field("Item:StockOnHand", FieldType::Long, "@n-13", "The stock on hand")
                        .field("Item:AvePrice", FieldType::Real, "@n-12.3",
                                "The average cost price")
                        .field("Item:MinimumLevel", FieldType::Long, "@n7",
                                "The minimum level to reorder")
                        .field("Item:MaximumLevel", FieldType::Long, "@n7",
                                "The maximum level to order to")
                        .field("Item:SuppNumber", FieldType::Long, "@n-13", "The supplier")
                        .field("Item:BreakUpNumber", FieldType::Long, "@n-13",
                                "Any break up of products number")
                        .string("Item:BreakUpItem", 25, "@s25", "The break up description")
                        .field("Item:BreakUpQuantity", FieldType::Long, "@n6",
                                "The default break up quantity")
                        .key("Item:DescriptionKey", {"Item:Description"}, rt::KeyUnique)
                        .key("Item:ItemNumberKey", {"Item:ItemNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("Item:SuppNumberKey", {"Item:SuppNumber"}, 0)
                        .key("Item:BreakUpNumberKey", {"Item:BreakUpNumber"}, 0)
                        .build(sizeof(MrItemRecord)));
    // A second view of the item file under its own name and prefix, so that an item and the item
    // it breaks up into can be held at the same time. It is derived from the MrItem declaration,
    // which must therefore already be in decls; a field added to MrItem has to reach MrItBUpRecord
    // too. The reference into decls is used before push_back can move the elements.
    decls.push_back(rt::FileDeclBuilder::alias(decls[int(FileId::MrItem)], "MrItBUp", "ItBUp",
                                              "The Item break up alias"));
    // None of the keys is primary or unique, so rows with equal values are accepted and nothing
    // declared here identifies a single row. ItSum:ItemNumber has no key, so the rows of one item
    // cannot be looked up by key; the declared orders are date, crop, packaging and supplier. The
    // loaded quantity is a Real and can hold fractions, but the balance, the break-up and the
    // purchased quantity are Longs and hold whole units only.
    decls.push_back(rt::FileDeclBuilder("MrItSum", "ItSum", "Item Summary File")
                        .diskName("MRITSUM")
                        .field("ItSum:ItemNumber", FieldType::Long, "@n-13", "The item number")
                        .field("ItSum:TransDate", FieldType::Long, "@d17", "The transaction date")
                        .field("ItSum:CropNumber", FieldType::ULong, "@n13", "The crop number")
                        .field("ItSum:PackNumber", FieldType::ULong, "@n13", "The packaging number")
                        .string("ItSum:DNNumber", 10, "@s10", "The delivery note number")
                        .field("ItSum:QtyLoaded", FieldType::Real, "@n13.3b", "The quantity loaded")
                        .field("ItSum:BreakUp", FieldType::Long, "@n-10",
                                "The quantity in break up")
                        .field("ItSum:PurchaseNumber", FieldType::Long, "@n_10",
                                "The purchase number")
                        .field("ItSum:SuppNumber", FieldType::Long, "@n-13", "The suppliers number")
                        .field("ItSum:QtyPurchased", FieldType::Long, "@n-11",
                                "The quantity purchased")
                        .field("ItSum:Balance", FieldType::Long, "@n-13", "The stock balance")
                        .key("ItSum:TransDateKey", {"ItSum:TransDate"}, 0)
                        .key("ItSum:CropNumberKey", {"ItSum:CropNumber"}, 0)
                        .key("ItSum:PackNumberKey", {"ItSum:PackNumber"}, 0)
                        .key("ItSum:SuppNumberKey", {"ItSum:SuppNumber"}, 0)
                        .build(sizeof(MrItSumRecord)));
    // One record per purchase, whose automatic number ties it to the lines in MrPurcD. The
    // supplier, type and store keys each end in the purchase date, so reading one supplier's
    // purchases gives them in date order without sorting. The date is a Long shown through a date
    // picture, so it sorts as a plain number. PurcH:PurchaseType uses the same values as
    // PurcD:TranCode: 0 for packaging, 1 for produce.
    decls.push_back(rt::FileDeclBuilder("MrPurcH", "PurcH", "The purchases header file")
                        .diskName("MRPURCH")
                        .field("PurcH:PurchaseNumber", FieldType::Long, "@n-13",
                                "The auto number for purchases")
                        .field("PurcH:SuppNumber", FieldType::Long, "@n-13", "The suppliers number")
                        .field("PurcH:PurchaseDate", FieldType::Long, "@d17", "The purchase date")
                        .string("PurcH:SuppInvoiceNumber", 15, "@s15",
                                "The suppliers invoice number")
                        .field("PurcH:PurchaseAmount", FieldType::Real, "@n-14.2b",
                                "The amount purchased")
                        .field("PurcH:PurchaseType", FieldType::Byte, "@n3",
                                "The type 0=Packaging 1=Produce")
                        .field("PurcH:StoreNumber", FieldType::ULong, "@n6",
                                "The store code for product puchases")
                        .key("PurcH:PurchaseNumberKey", {"PurcH:PurchaseNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("PurcH:SuppNumberKey", {"PurcH:SuppNumber", "PurcH:PurchaseDate"}, 0)
                        .key("PurcH:PurchaseTypeKey", {"PurcH:PurchaseType", "PurcH:PurchaseDate"},
                             0)
                        .key("PurcH:StoreNumberKey", {"PurcH:StoreNumber", "PurcH:PurchaseDate"}, 0)
                        .build(sizeof(MrPurcHRecord)));
    // The line's identity is PurcD:TranNumber, not purchase and item: purchase 12 may list item 7
    // twice, as transactions 501 and 502, because PurcD:PurchaseNumberKey is not unique. Supplier,
    // store and date repeat the header's values because a key can only use fields of its own file.
    // Code that changes one of them in MrPurcH must change it in the lines as well, or the
    // supplier, store, crop and grade keys keep listing them under the old values.
    decls.push_back(rt::FileDeclBuilder("MrPurcD", "PurcD", "The purchases detail file")
                        .diskName("MRPURCD")
                        .field("PurcD:PurchaseNumber", FieldType::Long, "@n-13",
                                "The purchase number")
                        .field("PurcD:TranNumber", FieldType::ULong, "@n13",
                                "Auto unique transaction number")
                        .field("PurcD:TranCode", FieldType::Byte, "@n3",
                                "Type of trans 0=Pack 1=Produce")
                        .field("PurcD:SuppNumber", FieldType::Long, "@n-13",
                                "Duplicate this for sorting")
                        .field("PurcD:StoreNumber", FieldType::ULong, "@n13",
                                "Duplicate for sorting")
                        .field("PurcD:PurchaseDate", FieldType::Long, "@d17", "The purchased date")
                        .field("PurcD:CropNumber", FieldType::ULong, "@n13", "The Crop")
                        .field("PurcD:GradeNumber", FieldType::ULong, "@n13", "The grade")
                        .field("PurcD:ItemNumber", FieldType::Long, "@n-13", "The Item number")
                        .field("PurcD:Quantity", FieldType::Real, "@n-14.3b",
                                "The quantity purchased")
                        .field("PurcD:CostPrice", FieldType::Real, "@n-13.2b",
                                "The cost of the stock")
                        .field("PurcD:CostUnits", FieldType::Long, "@n6b", "The cost per unit")
                        .field("PurcD:UnitPrice", FieldType::Real, "@n-15.4b", "The unit cost")
                        .string("PurcD:VatCode", 2, "@s2", "The Vat Code")
                        .field("PurcD:VatPart", FieldType::Real, "@n13.2b", "The vat part")
                        .string("PurcD:VatStatus", 1, "@s1", "Whether inclusive or exclusive")
                        .field("PurcD:PurchaseAmount", FieldType::Real, "@n13.2b",
                                "The purchase amount (inclusive)")
                        .field("PurcD:Moisture", FieldType::SReal, "@n4.1", "The moisture %")
                        .field("PurcD:DryMass", FieldType::Real, "@n13.3b",
                                "The converted dry mass")
                        .field("PurcD:PaidAmount", FieldType::Real, "@n13.2b",
                                "The amount paid for stock")
                        .key("PurcD:PurchaseNumberKey", {"PurcD:PurchaseNumber",
                              "PurcD:ItemNumber"},
                             0)
                        .key("PurcD:TranNumberKey", {"PurcD:TranNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("PurcD:ItemNumberKey", {"PurcD:ItemNumber", "PurcD:PurchaseNumber"}, 0)
                        .key("PurcD:VatCodeKey", {"PurcD:VatCode", "PurcD:PurchaseNumber"}, 0)
                        .key("PurcD:CropNumberKey", {"PurcD:CropNumber", "PurcD:PurchaseDate"}, 0)
                        .key("PurcD:GradeNumberKey", {"PurcD:GradeNumber", "PurcD:PurchaseDate"}, 0)
                        .key("PurcD:SuppNumberKey", {"PurcD:SuppNumber", "PurcD:PurchaseDate"}, 0)
                        .key("PurcD:StoreNumberKey", {"PurcD:StoreNumber", "PurcD:PurchaseDate"}, 0)
                        .build(sizeof(MrPurcDRecord)));
    // Each payment points at one purchase line through SPay:TranNumber, which has the type of
    // PurcD:TranNumber. No key is unique, so a line can be paid in parts: transaction 501 may have
    // two payments, even on the same day, and SPay:TranNumberKey lists them by date. Without a
    // primary key, a single payment cannot be named by key values alone.
    decls.push_back(rt::FileDeclBuilder("MrSPay", "SPay", "The suppliers payments")
                        .diskName("MRSPAY")
                        .field("SPay:TranNumber", FieldType::ULong, "@n13",
                                "The auto number from Purchases detail")
                        .field("SPay:SuppNumber", FieldType::Short, "@n6",
                                "The supplier being paid")
                        .field("SPay:PaidDate", FieldType::Long, "@d17", "The date paid")
                        .string("SPay:PaidReference", 12, "@s12", "The payment reference")
                        .field("SPay:PaidAmount", FieldType::Real, "@n13.2b", "The amount paying")
                        .key("SPay:TranNumberKey", {"SPay:TranNumber", "SPay:PaidDate"}, 0)
                        .key("SPay:SuppNumberKey", {"SPay:SuppNumber", "SPay:PaidDate"}, 0)
                        .build(sizeof(MrSPayRecord)));
    // A pallet type, not a physical pallet: MrPalD and MrPalT refer to it by PalH:PalNumber, while
    // a built pallet in MrPallet is known by its own 18-character number. The code is unique with
    // regard to case, the description without. The opening balance and its date are kept here,
    // apart from the movements in MrPalT, so a stock count that starts from the transactions alone
    // would miss it.
    decls.push_back(rt::FileDeclBuilder("MrPalH", "PalH", "The palets header file")
                        .diskName("MRPALH")
                        .field("PalH:PalNumber", FieldType::ULong, "@n13", "The auto palet number")
                        .string("PalH:PaletCode", 4, "@s4", "The Palet Code")
                        .string("PalH:Description", 25, "@s25", "The description")
                        .field("PalH:OpeningBalance", FieldType::Long, "@n13",
                                "The opening balance stock")
                        .field("PalH:OpeningDate", FieldType::Long, "@d17",
                                "The opening balance date")
                        .key("PalH:PalNumberKey", {"PalH:PalNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("PalH:PaletCodeKey", {"PalH:PaletCode"},
                             rt::KeyUnique | rt::KeyCaseSensitive)
                        .key("PalH:DescriptionKey", {"PalH:Description"}, rt::KeyUnique)
                        .build(sizeof(MrPalHRecord)));
    // The pallet number is primary but not automatic, so the caller must supply it, and a number
    // already in the file is refused as a duplicate. Crop, variety, grade, pack and count are held
    // as codes, not as the automatic numbers the purchase files use, so the two cannot be compared
    // directly. The two delivery-note keys are not unique: one note or one note line can carry
    // many pallets. Pall:DatePacked is a Date, unlike the Long dates of the other stock files, so
    // do not copy raw bytes between them.
    decls.push_back(rt::FileDeclBuilder("MrPallet", "Pall", "The Pallets file")
                        .diskName("MRPALLET")
                        .string("Pall:PalletNumber", 18, "@s18", "The pallet number")
                        .string("Pall:LandCode", 4, "@s4")
                        .field("Pall:FarmNumber", FieldType::ULong, "@n13")
                        .string("Pall:StoreCode", 4, "@s4")
                        .string("Pall:CropCode", 4, "@s4", "The Crop Code")
                        .string("Pall:VarietyCode", 4, "@s4", "The variety code")
                        .string("Pall:GradeCode", 4, "@s4", "The Grade code")
                        .string("Pall:PackCode", 4, "@s4", "The packaging code")
                        .string("Pall:CountCode", 4, "@s4", "The count code")
                        .field("Pall:Cartons", FieldType::Long, "@n6", "The quantity cartons")
                        .field("Pall:DatePacked", FieldType::Date, "@d17", "The date packed")
                        .field("Pall:HAutoNumber", FieldType::ULong, "@n13",
                                "The header auto number for del notes")
                        .field("Pall:ItemAutoNumber", FieldType::Long, "@n-13",
                                "The auto number of line item")
                        .field("Pall:MixedPallet", FieldType::Byte, "@n3", "This is a mixed pallet")
                        .field("Pall:MarkRecord", FieldType::Byte, "@n3", "To mark this record")
                        .string("Pall:DelNNumber", 10, "@s10")
                        .string("Pall:AgentCode", 4, "@s4")
                        .string("Pall:MarkCode", 4, "@s4")
                        .string("Pall:OrderNumber", 12, "@s12")
                        .string("Pall:TransportCode", 4, "@s4")
                        .string("Pall:VehRegistration", 30, "@s30")
                        .key("Pall:KeyPalletNumber", {"Pall:PalletNumber"},
                             rt::KeyPrimary | rt::KeyUnique)
                        .key("Pall:KeyLand", {"Pall:LandCode"}, 0)
                        .key("Pall:KeyFarm", {"Pall:FarmNumber"}, 0)
                        .key("Pall:KeyStore", {"Pall:StoreCode"}, 0)
                        .key("Pall:KeyCrop", {"Pall:CropCode"}, 0)
                        .key("Pall:KeyVariety", {"Pall:VarietyCode"}, 0)
                        .key("Pall:KeyGrade", {"Pall:GradeCode"}, 0)
                        .key("Pall:KeyCropPack", {"Pall:CropCode", "Pall:PackCode"}, 0)
                        .key("Pall:KeyCropPackCount", {"Pall:CropCode", "Pall:PackCode",
                              "Pall:CountCode"},
                             0)
                        .key("Pall:KeyDelNoteHeader", {"Pall:HAutoNumber"}, 0)
                        .key("Pall:KeyDelNoteDetail", {"Pall:ItemAutoNumber"}, 0)
                        .build(sizeof(MrPalletRecord)));
    // The contents of a mixed pallet, one row for each combination of crop, variety, grade, pack
    // and count. Land, farm and store are not part of the primary key: if farms 3 and 5 both put
    // the same combination on pallet "A1", the second row is a duplicate, even though the farm
    // differs. Because the pallet number leads that key, all rows of one pallet lie together in
    // it.
    decls.push_back(rt::FileDeclBuilder("MrPallC", "PalC", "The Mixed Pallets file")
                        .diskName("MRPALLC")
                        .string("PalC:PalletNumber", 18, "@s18", "The pallet number")
                        .string("PalC:LandCode", 4, "@s4")
                        .field("PalC:FarmNumber", FieldType::ULong, "@n13")
                        .string("PalC:StoreCode", 4, "@s4")
                        .string("PalC:CropCode", 4, "@s4", "The Crop Code")
                        .string("PalC:VarietyCode", 4, "@s4", "The variety code")
                        .string("PalC:GradeCode", 4, "@s4", "The Grade code")
                        .string("PalC:PackCode", 4, "@s4", "The packaging code")
                        .string("PalC:CountCode", 4, "@s4", "The count code")
                        .field("PalC:Cartons", FieldType::Long, "@n6", "The quantity cartons")
                        .key("PalC:KeyPalletNumber", {"PalC:PalletNumber", "PalC:CropCode",
                              "PalC:VarietyCode", "PalC:GradeCode", "PalC:PackCode",
                              "PalC:CountCode"},
                             rt::KeyPrimary | rt::KeyUnique)
                        .key("PalC:KeyLand", {"PalC:LandCode"}, 0)
                        .key("PalC:KeyFarm", {"PalC:FarmNumber"}, 0)
                        .key("PalC:KeyStore", {"PalC:StoreCode"}, 0)
                        .key("PalC:KeyCrop", {"PalC:CropCode"}, 0)
                        .key("PalC:KeyVariety", {"PalC:VarietyCode"}, 0)
                        .key("PalC:KeyGrade", {"PalC:GradeCode"}, 0)
                        .key("PalC:KeyCropPack", {"PalC:CropCode", "PalC:PackCode"}, 0)
                        .key("PalC:KeyCropPackCount", {"PalC:CropCode", "PalC:PackCode",
                              "PalC:CountCode"},
                             0)
                        .build(sizeof(MrPallCRecord)));
    // The primary key is PalD:PalCode alone, so a code is unique across all pallet types: once
    // type 1 uses "P1", type 2 cannot. One type can have many rows, since PalD:PalNumberKey allows
    // duplicates. The key ignores case, unlike PalH:PaletCodeKey, so "p1" and "P1" clash here. The
    // quantity is a UShort and cannot go below 0 or above 65535.
    decls.push_back(rt::FileDeclBuilder("MrPalD", "PalD", "The Palet detail")
                        .diskName("MRPALD")
                        .field("PalD:PalNumber", FieldType::ULong, "@n13", "The auto palet number")
                        .string("PalD:PalCode", 4, "@s4", "The palet code for crop specs")
                        .string("PalD:Description", 25, "@s25", "The description")
                        .field("PalD:CropNumber", FieldType::ULong, "@n13",
                                "The crops unique number")
                        .field("PalD:Quantity", FieldType::UShort, "@n4",
                                "The # of units packed on a single palet")
                        .key("PalD:PalNumberKey", {"PalD:PalNumber"}, 0)
                        .key("PalD:PalCodeKey", {"PalD:PalCode"}, rt::KeyPrimary | rt::KeyUnique)
                        .build(sizeof(MrPalDRecord)));
    // The counts in and out are unsigned, so a movement's direction is told by which field is
    // filled, not by a sign. The balance is signed and can go below zero: from 10, with 15 going
    // out, it becomes -5. As it is stored in the row, a movement entered with an earlier date
    // makes the balances of later rows out of date until they are recalculated. Rows of one type
    // on the same date have no further order in PalT:PalDateKey.
    decls.push_back(rt::FileDeclBuilder("MrPalT", "PalT", "The palets transactions file")
                        .diskName("MRPALT")
                        .field("PalT:PalNumber", FieldType::ULong, "@n13", "The palet type number")
                        .field("PalT:TranDate", FieldType::Long, "@d17", "The transaction date")
                        .field("PalT:HAutoNumber", FieldType::ULong, "@n13",
                                "The Delivery # booked out on")
                        .field("PalT:MarketNumber", FieldType::Long, "@n-13", "From which depot")
                        .field("PalT:AgentNumber", FieldType::ULong, "@n13")
                        .string("PalT:Reference", 15, "@s15", "Any market reference number")
                        .string("PalT:Description", 25, "@s25", "A description of the transaction")
                        .field("PalT:CountIn", FieldType::ULong, "@n13", "The # that came in")
                        .field("PalT:CountOut", FieldType::ULong, "@n13",
                                "The number that went out")
                        .field("PalT:Balance", FieldType::Long, "@n-13", "The running balance")
                        .key("PalT:PalDateKey", {"PalT:PalNumber", "PalT:TranDate"}, 0)
                        .key("PalT:HAutoNumberKey", {"PalT:HAutoNumber"}, 0)
                        .key("PalT:MarketNumberKey", {"PalT:MarketNumber", "PalT:TranDate"}, 0)
                        .key("PalT:AgentNumberKey", {"PalT:AgentNumber", "PalT:TranDate"}, 0)
                        .key("PalT:MarketAgentDateKey", {"PalT:MarketNumber", "PalT:AgentNumber",
                              "PalT:TranDate"},
                             0)
                        .build(sizeof(MrPalTRecord)));
}

} // namespace zrv01::detail

// Returns a reference into the calling thread's record buffer, not a copy. Its contents change
// with the next read of the file on that thread, so values needed afterwards must be copied out
// first. Do not hand the reference to another thread; a call made there gives that thread's own
// buffer.
MrSuppRecord &SUPP()
{
    // The record type and the FileId must name the same file, because the buffer is seen through
    // the struct given here. The same holds for each buffer accessor below.
    return zrv01::record<MrSuppRecord>(zrv01::FileId::MrSupp);
}

// Uses the same FileId as SUPP(), so the manager and the buffer belong together. Its file() gives
// the record file that a transaction is started over, in the way FCCLEARWORK does for the work
// file.
rt::FileManager &ACCESS_MrSupp()
{
    return zrv01::access(zrv01::FileId::MrSupp);
}

// The declarations above set up fields and keys only. A link such as Item:SuppNumber to
// Supp:SuppNumber is not stated by them, so adding a key there does not by itself relate two
// files.
rt::RelationManager &RELATE_MrSupp()
{
    return zrv01::relate(zrv01::FileId::MrSupp);
}

MrItemRecord &ITEM()
{
    return zrv01::record<MrItemRecord>(zrv01::FileId::MrItem);
}

rt::FileManager &ACCESS_MrItem()
{
    return zrv01::access(zrv01::FileId::MrItem);
}

rt::RelationManager &RELATE_MrItem()
{
    return zrv01::relate(zrv01::FileId::MrItem);
}

// A buffer apart from ITEM(), although both stand for records of the same item file. With item 7
// in ITEM(), its break-up item 9 can be read into this one without losing item 7. If both hold the
// same item, a change made in one does not show in the other until it is read again.
MrItBUpRecord &ITBUP()
{
    return zrv01::record<MrItBUpRecord>(zrv01::FileId::MrItBUp);
}

// Reads meant for the break-up item must go through this manager; using ACCESS_MrItem() instead
// would replace the record in ITEM().
rt::FileManager &ACCESS_MrItBUp()
{
    return zrv01::access(zrv01::FileId::MrItBUp);
}

rt::RelationManager &RELATE_MrItBUp()
{
    return zrv01::relate(zrv01::FileId::MrItBUp);
}

MrItSumRecord &ITSUM()
{
    return zrv01::record<MrItSumRecord>(zrv01::FileId::MrItSum);
}

rt::FileManager &ACCESS_MrItSum()
{
    return zrv01::access(zrv01::FileId::MrItSum);
}

rt::RelationManager &RELATE_MrItSum()
{
    return zrv01::relate(zrv01::FileId::MrItSum);
}

// The header's buffer is separate from PURCD(), so it keeps its values while the lines of the
// purchase are read one after another.
MrPurcHRecord &PURCH()
{
    return zrv01::record<MrPurcHRecord>(zrv01::FileId::MrPurcH);
}

rt::FileManager &ACCESS_MrPurcH()
{
    return zrv01::access(zrv01::FileId::MrPurcH);
}

rt::RelationManager &RELATE_MrPurcH()
{
    return zrv01::relate(zrv01::FileId::MrPurcH);
}

// Before a new line is written, the purchase number, supplier, store and date have to be filled
// from PURCH(); the declaration repeats these fields but does not copy their values.
MrPurcDRecord &PURCD()
{
    return zrv01::record<MrPurcDRecord>(zrv01::FileId::MrPurcD);
}

rt::FileManager &ACCESS_MrPurcD()
{
    return zrv01::access(zrv01::FileId::MrPurcD);
}

rt::RelationManager &RELATE_MrPurcD()
{
    return zrv01::relate(zrv01::FileId::MrPurcD);
}

// MrSPay has no automatic number, so SPay:TranNumber must be set from the purchase line being paid
// before a payment is added.
MrSPayRecord &SPAY()
{
    return zrv01::record<MrSPayRecord>(zrv01::FileId::MrSPay);
}

rt::FileManager &ACCESS_MrSPay()
{
    return zrv01::access(zrv01::FileId::MrSPay);
}

rt::RelationManager &RELATE_MrSPay()
{
    return zrv01::relate(zrv01::FileId::MrSPay);
}

// Holds a pallet type. The similar names are easy to mix up: PALL() is a built pallet, PALC() a
// row of a mixed pallet's contents, PALD() a type's detail and PALT() a movement.
MrPalHRecord &PALH()
{
    return zrv01::record<MrPalHRecord>(zrv01::FileId::MrPalH);
}

rt::FileManager &ACCESS_MrPalH()
{
    return zrv01::access(zrv01::FileId::MrPalH);
}

rt::RelationManager &RELATE_MrPalH()
{
    return zrv01::relate(zrv01::FileId::MrPalH);
}

MrPalletRecord &PALL()
{
    return zrv01::record<MrPalletRecord>(zrv01::FileId::MrPallet);
}

rt::FileManager &ACCESS_MrPallet()
{
    return zrv01::access(zrv01::FileId::MrPallet);
}

rt::RelationManager &RELATE_MrPallet()
{
    return zrv01::relate(zrv01::FileId::MrPallet);
}

// To go through one mixed pallet, start PalC:KeyPalletNumber at its number and stop when
// PalC:PalletNumber changes, as the rows of the next pallet follow directly.
MrPallCRecord &PALC()
{
    return zrv01::record<MrPallCRecord>(zrv01::FileId::MrPallC);
}

rt::FileManager &ACCESS_MrPallC()
{
    return zrv01::access(zrv01::FileId::MrPallC);
}

rt::RelationManager &RELATE_MrPallC()
{
    return zrv01::relate(zrv01::FileId::MrPallC);
}

MrPalDRecord &PALD()
{
    return zrv01::record<MrPalDRecord>(zrv01::FileId::MrPalD);
}

rt::FileManager &ACCESS_MrPalD()
{
    return zrv01::access(zrv01::FileId::MrPalD);
}

rt::RelationManager &RELATE_MrPalD()
{
    return zrv01::relate(zrv01::FileId::MrPalD);
}

// Holds one movement at a time, so a running balance carried from row to row must be kept in a
// variable of the caller: the next read replaces the previous row's PalT:Balance.
MrPalTRecord &PALT()
{
    return zrv01::record<MrPalTRecord>(zrv01::FileId::MrPalT);
}

rt::FileManager &ACCESS_MrPalT()
{
    return zrv01::access(zrv01::FileId::MrPalT);
}

rt::RelationManager &RELATE_MrPalT()
{
    return zrv01::relate(zrv01::FileId::MrPalT);
}
