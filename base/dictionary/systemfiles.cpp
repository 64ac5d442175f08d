// Declarations of the system files (data sets, bank details, program settings, the backup record
// and the summaries file) and their per-thread accessors. Offsets follow from the fields in order;
// build() checks the total against the packed structs.
#include "base/dictionary/systemfiles.h"

#include <vector>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/sharedfilenames.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/recordfile.h"

using rt::FieldType;

namespace zrv01::detail {

// Appends one declaration per system file to decls and leaves what is already there in place. The
// field calls must follow the order and sizes of the packed struct, because offsets are summed
// from them: in S90 a 2-byte number and a 25-byte name put DataSetDirectory at 27. The size given
// to build() covers only the total, so swapping two 20-byte strings such as Telephone and Cell
// would still add up while reading each other's bytes. The order of the key calls matters as well,
// since the key constants in the header count from 0 in that order.
void declareSystemFiles(std::vector<rt::FileDecl> &decls)
{
    // The disk name comes from a function, not from a fixed string as for MrSpec, so it follows
    // whatever GLO_SYS90() returns when the function is called. Removed stays last: the fields
    // before it fill bytes 0 to 449, so they keep their places from the 450-byte layout and the
    // new byte lands at 450. The number key is primary, unique and auto-numbered, and the name key
    // is unique too, so two sets cannot share a name, even if one of them is marked as removed.
    decls.push_back(rt::FileDeclBuilder("QzS90", "S90", "The Data Sets file")
                        .diskNameFrom([] { return GLO_SYS90(); })
                        .field("S90:DataSetNumber", FieldType::UShort, "@n6", "The data set number")
                        .string("S90:DataSetName", 25, "@s25", "The data set name")
                        .string("S90:DataSetDirectory", 64, "@s64", "The data set directory")
                        .string("S90:Add1", 25, "@s25", "The address line 1")
                        .string("S90:Add2", 25, "@s25", "The Address line 2")
                        .string("S90:Add3", 25, "@s25", "The address line 3")
                        .string("S90:PostCode", 12, "@s12", "The post code")
                        .string("S90:Telephone", 20, "@s20", "The telephone #")
                        .string("S90:Cell", 20, "@s20", "Cell phone number")
                        .string("S90:Fax", 20, "@s20", "The fax number")
                        .string("S90:EMail", 64, "@s64", "The email address")
                        .string("S90:VATRegistration", 20, "@s20", "The VAT Registration number")
                        .string("S90:DocImageLeft", 64, "@s64",
                                "The left hand image file on documents")
                        .string("S90:DocImageRight", 64, "@s64",
                                "The image file name for documents right")
                        .field("S90:Removed", FieldType::Byte, "@n3", "Whether the set was removed")
                        .key("S90:DataSetNumberKey", {"S90:DataSetNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("S90:DataSetNameKey", {"S90:DataSetName"}, rt::KeyUnique)
                        .build(sizeof(QzS90Record)));
    // The only key is neither primary nor unique, so the declaration itself does not limit a data
    // set to one bank details record. DataSetNumber has the same 2-byte type as in S90, which lets
    // a number from there be used as the key value here. The strings add 160 bytes to it, giving
    // 162.
    decls.push_back(rt::FileDeclBuilder("QzS92", "S92", "Other user details")
                        .diskNameFrom([] { return GLO_SYS92(); })
                        .field("S92:DataSetNumber", FieldType::UShort, "@n6")
                        .string("S92:CellNumber", 20, "@s20")
                        .string("S92:AccountName", 25, "@s25")
                        .string("S92:BankName", 25, "@s25")
                        .string("S92:AccountNumber", 25, "@s25")
                        .string("S92:BranchCode", 20, "@s20")
                        .string("S92:BranchName", 25, "@s25")
                        .string("S92:CompCode", 20, "@s20", "Company code for Standard Bank (CATS)")
                        .key("S92:DataSetNumberKey", {"S92:DataSetNumber"}, 0)
                        .build(sizeof(QzS92Record)));
    // No key is declared, so the header has no key numbers for this file and its records cannot be
    // read by key. The 4 in the decimal call is the size in bytes and the 2 is the number of
    // decimal places; with 4 bytes PointsPerPrice starts at 4, as the struct expects, and the
    // whole record comes to 328.
    decls.push_back(rt::FileDeclBuilder("MrSpec", "RSpec", "The market specifications file")
                        .diskName("MRSPEC")
                        .decimal("RSpec:PriceEvalUnits", 4, 2, "@n-10.2",
                                "The price evaluation diff units")
                        .field("RSpec:PointsPerPrice", FieldType::ULong, "@n13",
                                "The number of points per unit")
                        .field("RSpec:TargetEvalUnits", FieldType::ULong, "@n13",
                                "The target evaluation units")
                        .field("RSpec:PointsPerTarget", FieldType::ULong, "@n13",
                                "The # of points per target")
                        .string("RSpec:DiziviNo", 10, "@s10", "The national Palet Reg #")
                        .field("RSpec:PayDetail", FieldType::Byte, "@n3",
                                "Whether to pay detail items or not")
                        .string("RSpec:Prefix", 5, "@s5", "Prefix for delivery number")
                        .field("RSpec:DeliveryNumber", FieldType::ULong, "@n6",
                                "The starting delivery note number")
                        .string("RSpec:VuvuVadDataDirectory", 128, "@s128",
                                "The VuvuVad Data Directory")
                        .string("RSpec:SimFiniDataDirectory", 128, "@s128",
                                "The SimFini Data directory")
                        .string("RSpec:GABNr", 35, "@s35")
                        .field("RSpec:InvoiceDetail", FieldType::Byte, "@n3",
                                "Deliver note detail on invoice")
                        .build(sizeof(MrSpecRecord)));
    // A single 4-byte field and no key, so this file too has no key numbers.
    decls.push_back(rt::FileDeclBuilder("MrSpes", "Spes", "System spesifications")
                        .diskName("MRSPES")
                        .field("Spes:LastBackup", FieldType::Long, "@n-14",
                                "Transaction number with last backup")
                        .build(sizeof(MrSpesRecord)));
    // The primary key allows one record for each combination of agent, crop, grade and pack: agent
    // 5, crop 2, grade 1 can appear with pack 3 and again with pack 4, but not twice with pack 3.
    // AgentNumberKey has the same components in the same order without being unique. The other
    // keys lead with a different number to group the same records another way. PackNumberKey sorts
    // by the grade's code after the pack, not by its number, so GradeCode has to be filled in for
    // that order to be right.
    decls.push_back(rt::FileDeclBuilder("MrSum", "Sum", "The summaries file - is a temporary file")
                        .diskName("MRSUM")
                        .string("Sum:AgentCode", 4, "@s4", "The agent code")
                        .field("Sum:AgentNumber", FieldType::ULong, "@n13", "The agents number")
                        .field("Sum:CropNumber", FieldType::ULong, "@n13", "The Crops number")
                        .field("Sum:GradeNumber", FieldType::ULong, "@n13", "The grades number")
                        .field("Sum:PackNumber", FieldType::ULong, "@n13", "The packaging number")
                        .string("Sum:GradeCode", 4, "@s4", "The grade code")
                        .field("Sum:SummaryDate", FieldType::Long, "@d17",
                                "The date last summarised")
                        .field("Sum:QtyLoaded", FieldType::Real, "@n13.3b", "The total loaded")
                        .field("Sum:QtySold", FieldType::Real, "@n13.3b", "The total sold")
                        .field("Sum:Destroyed", FieldType::Real, "@n13.3b", "The total destroyed")
                        .field("Sum:QtyShort", FieldType::Real, "@n13.3b",
                                "The quantity still unaccounted for")
                        .field("Sum:SalesIncome", FieldType::Real, "@n13.2b",
                                "The total sales income")
                        .field("Sum:AveIncome", FieldType::Real, "@n13.2b", "The ave income")
                        .field("Sum:Mass", FieldType::Real, "@n-13.3b", "The total mass sold")
                        .field("Sum:TotalCosts", FieldType::Real, "@n-13.2b",
                                "The costs on the delivery note")
                        .field("Sum:NettRealise", FieldType::Real, "@n-13.2b",
                                "The nett realised per mass")
                        .key("SUM:FULLCODEKEY", {"Sum:AgentNumber", "Sum:CropNumber",
                              "Sum:GradeNumber", "Sum:PackNumber"},
                             rt::KeyPrimary | rt::KeyUnique, "The primary key for no duplicates")
                        .key("Sum:AgentNumberKey", {"Sum:AgentNumber", "Sum:CropNumber",
                              "Sum:GradeNumber", "Sum:PackNumber"},
                             0)
                        .key("Sum:CropNumberKey", {"Sum:CropNumber", "Sum:AgentNumber",
                              "Sum:GradeNumber", "Sum:PackNumber"},
                             0)
                        .key("Sum:GradeNumberKey", {"Sum:GradeNumber", "Sum:AgentNumber"}, 0)
                        .key("Sum:PackNumberKey", {"Sum:PackNumber", "Sum:GradeCode"}, 0)
                        .build(sizeof(MrSumRecord)));
}

} // namespace zrv01::detail

// Returns a reference, so assignments change the thread's own buffer; storing the result in a
// plain auto variable makes a separate copy of 451 bytes instead. The record type and the FileId
// must name the same file, because the id selects the buffer and the type decides how its bytes
// are read.
QzS90Record &S90()
{
    return zrv01::record<QzS90Record>(zrv01::FileId::QzS90);
}

// The header only forward-declares the manager classes, so a caller that uses their members must
// also include the runtime header that defines them.
rt::FileManager &ACCESS_QzS90()
{
    return zrv01::access(zrv01::FileId::QzS90);
}

rt::RelationManager &RELATE_QzS90()
{
    return zrv01::relate(zrv01::FileId::QzS90);
}

QzS92Record &S92()
{
    return zrv01::record<QzS92Record>(zrv01::FileId::QzS92);
}

rt::FileManager &ACCESS_QzS92()
{
    return zrv01::access(zrv01::FileId::QzS92);
}

rt::RelationManager &RELATE_QzS92()
{
    return zrv01::relate(zrv01::FileId::QzS92);
}

// PriceEvalUnits in this buffer is four raw packed BCD bytes and must be converted before any
// arithmetic, unlike the plain integers beside it.
MrSpecRecord &RSPEC()
{
    return zrv01::record<MrSpecRecord>(zrv01::FileId::MrSpec);
}

rt::FileManager &ACCESS_MrSpec()
{
    return zrv01::access(zrv01::FileId::MrSpec);
}

rt::RelationManager &RELATE_MrSpec()
{
    return zrv01::relate(zrv01::FileId::MrSpec);
}

MrSpesRecord &SPES()
{
    return zrv01::record<MrSpesRecord>(zrv01::FileId::MrSpes);
}

rt::FileManager &ACCESS_MrSpes()
{
    return zrv01::access(zrv01::FileId::MrSpes);
}

rt::RelationManager &RELATE_MrSpes()
{
    return zrv01::relate(zrv01::FileId::MrSpes);
}

// The numeric totals are doubles at offsets from 28 on, which are not multiples of 8, so use them
// through the struct and do not take a plain double pointer to them.
MrSumRecord &SUM()
{
    return zrv01::record<MrSumRecord>(zrv01::FileId::MrSum);
}

// Keyed reads through this manager take the SUM_ constants 0 to 4, matching the five keys declared
// above.
rt::FileManager &ACCESS_MrSum()
{
    return zrv01::access(zrv01::FileId::MrSum);
}

rt::RelationManager &RELATE_MrSum()
{
    return zrv01::relate(zrv01::FileId::MrSum);
}
