// Declarations of the import files (the staging files of imported market sales and payment data)
// and their per-thread accessors. Offsets follow from the fields in order; build() checks the
// total against the packed structs.
#include "base/dictionary/importfiles.h"

#include <vector>

#include "base/dictionary/dictionary.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/recordfile.h"

using rt::FieldType;

namespace zrv01::detail {

// Appends five declarations, A90 to A94, to whatever decls already holds; nothing is cleared, so a
// second call on the same vector would add them again. Each chain lists its fields in the order of
// the matching struct, because a field's offset is the sum of the widths before it. The size check
// compares totals, so swapping two fields of equal width, such as A91's Variety and Grade (42
// bytes each), leaves the total unchanged: keep the order in step with the struct by hand.
void declareImportFiles(std::vector<rt::FileDecl> &decls)
{
    // One text field makes up the whole record, so its width of 255 is also the record size. The
    // chain declares no key, which is why the header has no key number for this file.
    decls.push_back(rt::FileDeclBuilder("QzA90", "A90", "The Ascii file")
                        .diskName("QZA90")
                        .textLine()
                        .string("A90:TxtLine", 255, "@s255")
                        .build(sizeof(QzA90Record)));
    // Real takes 8 bytes, Long and ULong 4, UShort 2 and Byte 1. The first four texts take 10 + 42
    // + 42 + 42 = 136 bytes, so QtyReceived starts at 136 and MarketCode at 144; the full list
    // ends at 297. Both dates are held twice, as 8 characters of text and as a day number. The
    // keys number from 0 in the order written here, which differs from the field order:
    // AgentNumberKey is 0 although MarketNumber comes first in the record. A key inserted before
    // the others shifts the A91_ constants.
    decls.push_back(rt::FileDeclBuilder("QzA91", "A91", "The Imported sales data")
                        .diskName("QZA91")
                        .string("A91:Product", 10, "@s10", "The Txt product")
                        .string("A91:Variety", 42, "@s42", "The variety")
                        .string("A91:Grade", 42, "@s42", "The grade")
                        .string("A91:Packaging", 42, "@s42", "The Contained from Txt file")
                        .field("A91:QtyReceived", FieldType::Real, "@n13.3b",
                                "The quantity received in total")
                        .string("A91:MarketCode", 5, "@s5", "The market code")
                        .string("A91:DelNoteNumber", 10, "@s10", "The farmers delivery number")
                        .string("A91:DateReceived", 8, "@s8",
                                "The string date received on market from Txt")
                        .field("A91:StdDateRec", FieldType::Long, "@d17",
                                "The Standard date received")
                        .field("A91:RandValue", FieldType::Real, "@n13.2b",
                                "The rand value of sales from Txt File")
                        .string("A91:DateSold", 8, "@s8", "The string date sold form Txt file")
                        .field("A91:StdDateSold", FieldType::Long, "@d17", "The standard date sold")
                        .field("A91:QtySold", FieldType::Real, "@n13.3b",
                                "The quantity sold from Txt file")
                        .string("A91:GoodsRecNote", 10, "@s10", "The goods rec note from Txt file")
                        .string("A91:Agent", 28, "@s28", "The agent from Txt file")
                        .string("A91:ProducerCode", 23, "@s23", "The producer code from Txt file")
                        .field("A91:QtyDestroyed", FieldType::Real, "@n13.3b",
                                "The quantity destroyed")
                        .field("A91:MarketNumber", FieldType::ULong, "@n13", "The Orva market #")
                        .field("A91:AgentNumber", FieldType::ULong, "@n13", "The Orva agent number")
                        .field("A91:CropNumber", FieldType::ULong, "@n13", "The Orva Crop Number")
                        .field("A91:VarietyNumber", FieldType::UShort, "@n6",
                                "The Orva variety number")
                        .field("A91:GradeNumber", FieldType::ULong, "@n13", "The Orva grade number")
                        .field("A91:PackNumber", FieldType::ULong, "@n13",
                                "The Orva packaging number")
                        .decimal("A91:Count", 4, 0, "@n10.0")
                        .field("A91:LineNUmber", FieldType::UShort, "@n6")
                        .field("A91:Posted", FieldType::Byte, "@n3",
                                "Whether posted or not 0=No 1=Yes")
                        .key("A91:AgentNumberKey", {"A91:AgentNumber"}, 0)
                        .key("A91:MarketNumberKey", {"A91:MarketNumber"}, 0)
                        .key("A91:CropNumberKey", {"A91:CropNumber"}, 0)
                        .key("A91:VarietyNumberKey", {"A91:VarietyNumber"}, 0)
                        .key("A91:GradeNumberKey", {"A91:GradeNumber"}, 0)
                        .key("A91:PackNumberKey", {"A91:PackNumber"}, 0)
                        .build(sizeof(QzA91Record)));
    // Pairs the text codes of an import with the Orva numbers for market, crop, variety, grade,
    // packaging and agent. FullCodeKey joins seven parts, 5 + 10 + 42 + 42 + 42 + 28 + 4 = 173
    // bytes, and is case-sensitive, so codes that differ only in case are different key values.
    // GoodsRecNumber is not part of it. The parts have the same widths as A91's MarketCode,
    // Product, Variety, Grade, Packaging, Agent and Count; change a width in both files together,
    // or a code that fits one will be cut short in the other.
    decls.push_back(rt::FileDeclBuilder("QzA92", "A92", "The dictionary for imported sales data")
                        .diskName("QZA92")
                        .string("A92:MarketCode", 5, "@s5", "The market code from txt file")
                        .string("A92:Product", 10, "@s10", "The product code from txt file")
                        .string("A92:Variety", 42, "@s42", "The variety code from txt file")
                        .string("A92:Class", 42, "@s42", "The Grade or Class from txt file")
                        .string("A92:ContainerCode", 42, "@s42", "The Container code form Txt file")
                        .string("A92:AgentCode", 28, "@s28", "The agent from txt file")
                        .string("A92:GoodsRecNumber", 10, "@s10",
                                "The Markets Goods Received Number")
                        .field("A92:MarketNumber", FieldType::ULong, "@n13",
                                "The Orva market number")
                        .field("A92:CropNumber", FieldType::ULong, "@n13", "The Orva crop number")
                        .field("A92:VarietyNumber", FieldType::UShort, "@n6",
                                "The Orva variety number")
                        .field("A92:GradeNumber", FieldType::ULong, "@n13", "The Orva grade number")
                        .field("A92:PackNumber", FieldType::ULong, "@n13",
                                "The Orva packaging number")
                        .field("A92:AgentNumber", FieldType::ULong, "@n13", "The Orva agent number")
                        .decimal("A92:Count", 4, 0, "@n10.0")
                        .key("A92:FullCodeKey", {"A92:MarketCode", "A92:Product", "A92:Variety",
                              "A92:Class", "A92:ContainerCode", "A92:AgentCode", "A92:Count"},
                             rt::KeyCaseSensitive)
                        .key("A92:MarketCodeKey", {"A92:MarketCode"}, 0)
                        .key("A92:ProductKey", {"A92:Product"}, 0)
                        .key("A92:VarietyKey", {"A92:Variety"}, 0)
                        .key("A92:ClassKey", {"A92:Class"}, 0)
                        .key("A92:ContainerCodeKey", {"A92:ContainerCode"}, 0)
                        .key("A92:AgentCodeKey", {"A92:AgentCode"}, 0)
                        .build(sizeof(QzA92Record)));
    // GrossSales and NettSales take 6 bytes, the other amounts 5. Packed BCD holds two digits a
    // byte with one half-byte for the sign, so 5 bytes give 9 digits, or 7 before the point:
    // -9,999,999.99 is 13 characters, which matches @n-13.2. From Levy at offset 80 come eight
    // groups of amount, VAT and code, 5 + 5 + 2 = 12 bytes each, ending at 80 + 96 = 176, where
    // OrvaDeliveryNo starts. DelNoteDate orders by delivery number first and then by the day
    // number, not the date text, so the payments of one delivery run in date order.
    decls.push_back(rt::FileDeclBuilder("QzA93", "A93", "The Imported Pay data")
                        .diskName("QZA93")
                        .string("A93:MRSDeliveryID", 10, "@s10", "The Txt MRS Id")
                        .string("A93:SalesAccountNo", 25, "@s25", "Sales account no from txt file")
                        .field("A93:OrvaSalesAccNo", FieldType::ULong, "@n13")
                        .string("A93:PaymentDate", 8, "@s8", "Payment date from TXT file")
                        .field("A93:StdDatePay", FieldType::Long, "@d17", "The Standard date paid")
                        .string("A93:PaymentType", 10, "@s10", "From TXT file")
                        .decimal("A93:GrossSales", 6, 2, "@n-15.2")
                        .decimal("A93:Vat", 5, 2, "@n-13.2")
                        .string("A93:VatCode", 2, "@s2")
                        .decimal("A93:NettSales", 6, 2, "@n-15.2")
                        .decimal("A93:Levy", 5, 2, "@n-13.2")
                        .decimal("A93:LevyVat", 5, 2, "@n-13.2")
                        .string("A93:LevyVatCode", 2, "@s2")
                        .decimal("A93:Dues", 5, 2, "@n-13.2")
                        .decimal("A93:DuesVat", 5, 2, "@n-13.2")
                        .string("A93:DuesVatCode", 2, "@s2")
                        .decimal("A93:Commission", 5, 2, "@n-13.2")
                        .decimal("A93:CommissionVat", 5, 2, "@n-13.2")
                        .string("A93:CommissionVatCode", 2, "@s2")
                        .decimal("A93:BankCharges", 5, 2, "@n-13.2")
                        .decimal("A93:BankChargesVat", 5, 2, "@n-13.2")
                        .string("A93:BankChargesVatCode", 2, "@s2")
                        .decimal("A93:FloorCharges", 5, 2, "@n-13.2")
                        .decimal("A93:FloorChargesVat", 5, 2, "@n-13.2")
                        .string("A93:FloorChargesVatCode", 2, "@s2")
                        .decimal("A93:ColdStorage", 5, 2, "@n-13.2")
                        .decimal("A93:ColdStorageVat", 5, 2, "@n-13.2")
                        .string("A93:ColdStorageVatCode", 2, "@s2")
                        .decimal("A93:Transport", 5, 2, "@n-13.2")
                        .decimal("A93:TransportVat", 5, 2, "@n-13.2")
                        .string("A93:TransportVatCode", 2, "@s2")
                        .decimal("A93:OtherDeductions", 5, 2, "@n-13.2")
                        .decimal("A93:OtherDeductionsVat", 5, 2, "@n-13.2")
                        .string("A93:OtherDeductionsVayCode", 2, "@s2")
                        .string("A93:OrvaDeliveryNo", 10, "@s10")
                        .field("A93:Posted", FieldType::Byte, "@n3",
                                "Whether posted or not 0=No 1=Yes")
                        .string("A93:OrvaSalesAcc", 4, "@s4")
                        .string("A93:OrvaLevyAcc", 4, "@s4")
                        .string("A93:OrvaDuesAcc", 4, "@s4")
                        .string("A93:OrvaCommissionAcc", 4, "@s4")
                        .string("A93:OrvaBankChargesAcc", 4, "@s4")
                        .string("A93:OrvaFloorChargesAcc", 4, "@s4")
                        .string("A93:OrvaColdStorageAcc", 4, "@s4")
                        .string("A93:OrvaTransportAcc", 4, "@s4")
                        .string("A93:OrvaOtherDeductionsAcc", 4, "@s4")
                        .key("A93:DelNoteDate", {"A93:OrvaDeliveryNo", "A93:StdDatePay"}, 0)
                        .build(sizeof(QzA93Record)));
    // Nine account codes of 4 characters give 36 bytes. They stand in the same order and width as
    // the nine that end an A93 record, so A93's offset less 187 is the offset here:
    // OrvaTransportAcc is at 215 there and at 28 here. The cold storage account has a different
    // name in each file, OrvaColdChargesAcc here and OrvaColdStorageAcc in A93, so code that
    // matches the fields by name must allow for that pair.
    decls.push_back(rt::FileDeclBuilder("QzA94", "A94", "The dictionary for imported payment data")
                        .diskName("QZA94")
                        .string("A94:OrvaSalesAcc", 4, "@s4")
                        .string("A94:OrvaLevyAcc", 4, "@s4")
                        .string("A94:OrvaDuesAcc", 4, "@s4")
                        .string("A94:OrvaCommissionAcc", 4, "@s4")
                        .string("A94:OrvaBankChargesAcc", 4, "@s4")
                        .string("A94:OrvaFloorChargesAcc", 4, "@s4")
                        .string("A94:OrvaColdChargesAcc", 4, "@s4")
                        .string("A94:OrvaTransportAcc", 4, "@s4")
                        .string("A94:OrvaOtherDeductionsAcc", 4, "@s4")
                        .build(sizeof(QzA94Record)));
}

} // namespace zrv01::detail

// The struct type and the file id must name the same file: the type decides how the bytes are
// read, the id which file's buffer is meant. TxtLine has no room for a closing zero when all 255
// characters are used, so read it by length and not as a C string.
QzA90Record &A90()
{
    return zrv01::record<QzA90Record>(zrv01::FileId::QzA90);
}

rt::FileManager &ACCESS_QzA90()
{
    return zrv01::access(zrv01::FileId::QzA90);
}

rt::RelationManager &RELATE_QzA90()
{
    return zrv01::relate(zrv01::FileId::QzA90);
}

// Packing puts some numbers at odd offsets, for example RandValue at 171. Read and write them
// through the struct; a plain double pointer to such a field would be misaligned.
QzA91Record &A91()
{
    return zrv01::record<QzA91Record>(zrv01::FileId::QzA91);
}

// Keyed reads through this manager take the A91_ key numbers, for example A91_CROPNUMBERKEY = 2
// for the third key declared.
rt::FileManager &ACCESS_QzA91()
{
    return zrv01::access(zrv01::FileId::QzA91);
}

rt::RelationManager &RELATE_QzA91()
{
    return zrv01::relate(zrv01::FileId::QzA91);
}

// The fields that make up a key live in this buffer beside the Orva numbers, so the codes and
// their translation share one record.
QzA92Record &A92()
{
    return zrv01::record<QzA92Record>(zrv01::FileId::QzA92);
}

rt::FileManager &ACCESS_QzA92()
{
    return zrv01::access(zrv01::FileId::QzA92);
}

rt::RelationManager &RELATE_QzA92()
{
    return zrv01::relate(zrv01::FileId::QzA92);
}

// The amounts are byte arrays in packed BCD and need converting before any arithmetic.
// OrvaSalesAccNo, StdDatePay and Posted are the only fields that read directly as numbers.
QzA93Record &A93()
{
    return zrv01::record<QzA93Record>(zrv01::FileId::QzA93);
}

// This file has a single key, so A93_DELNOTEDATE = 0 is the one key number that applies.
rt::FileManager &ACCESS_QzA93()
{
    return zrv01::access(zrv01::FileId::QzA93);
}

rt::RelationManager &RELATE_QzA93()
{
    return zrv01::relate(zrv01::FileId::QzA93);
}

// Every field is text of exactly 4 characters without a terminator; a full code runs straight into
// the next field if it is read as a C string.
QzA94Record &A94()
{
    return zrv01::record<QzA94Record>(zrv01::FileId::QzA94);
}

// With no key declared for this file, there is no key number to pass to a keyed read.
rt::FileManager &ACCESS_QzA94()
{
    return zrv01::access(zrv01::FileId::QzA94);
}

// The declarations above give fields and keys but state no relation, so the match between these
// accounts and A93's is not defined by them.
rt::RelationManager &RELATE_QzA94()
{
    return zrv01::relate(zrv01::FileId::QzA94);
}
