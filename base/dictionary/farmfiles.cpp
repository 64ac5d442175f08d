// Declarations of the farm files (farms, lands, crops, varieties, grades, packagings, pack stores,
// pickers, seasons, history and land actions) and their per-thread accessors. Offsets follow from
// the fields in order; build() checks the total against the packed structs.
#include "base/dictionary/farmfiles.h"

#include <vector>

#include "base/dictionary/dictionary.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/recordfile.h"

using rt::FieldType;

namespace zrv01::detail {

// Appends fifteen declarations to the process-wide list, MrFarm at index 0 to MrActDt at index 14,
// and the accessors below later reach the same files by FileId. The list is indexed by FileId when
// a thread makes its record files, so the order here must stay that of the enum; declarations()
// asserts the total count, not the order. This group has to run first, into storage already
// reserved, because alias declarations keep pointers into it. The accessors hold nothing
// themselves: they go through the calling thread's dictionary, which is made at first use if the
// thread has none.
void declareFarmFiles(std::vector<rt::FileDecl> &decls)
{
    // FarmNumber is the automatically numbered primary key, and FarmCode must be unique as well.
    // Description and PallTrackCode have keys with no flags, so two farms may share either value
    // and a lookup by them can meet more than one record. A field added or resized here needs the
    // same change in MrFarmRecord, or the size given to build() no longer agrees with the fields.
    decls.push_back(rt::FileDeclBuilder("MrFarm", "Farm", "The Farms file")
                        .diskName("MRFARM")
                        .field("Farm:FarmNumber", FieldType::ULong, "@n13", "The Farm number")
                        .string("Farm:FarmCode", 4, "@s4", "The farm code")
                        .string("Farm:Description", 25, "@s25", "The farm description")
                        .decimal("Farm:Units", 7, 3, "@n13.3", "How big is the farm")
                        .string("Farm:UnitDescription", 25, "@s25", "What is the units?")
                        .string("Farm:PallTrackCode", 10, "@s10")
                        .key("Farm:FarmNumberKey", {"Farm:FarmNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("Farm:FarmCodeKey", {"Farm:FarmCode"}, rt::KeyUnique)
                        .key("Farm:DescriptionKey", {"Farm:Description"}, 0)
                        .key("Farm:PallTrackCodeKey", {"Farm:PallTrackCode"}, 0)
                        .build(sizeof(MrFarmRecord)));
    // FarmNumberKey is the child key that ties lands to their farm; it is not unique, so a farm
    // can have many lands, and within a farm they come in order of Description. Description and
    // LandCode are unique over the whole file, not per farm: a land "North" on farm 1 keeps farm 2
    // from having a "North" too. Units is a Real here but a decimal in MrFarm, so the two cannot
    // be copied as raw bytes.
    decls.push_back(rt::FileDeclBuilder("MrLand", "Land", "Land file")
                        .diskName("MRLAND")
                        .field("Land:LandNumber", FieldType::ULong, "@n13", "The lands unique #")
                        .string("Land:LandCode", 4, "@s4", "The land code")
                        .field("Land:FarmNumber", FieldType::ULong, "@n13",
                                "The farm it couples to")
                        .string("Land:Description", 25, "@s25", "A description of the land")
                        .field("Land:Units", FieldType::Real, "@n13.3b", "The no of ha.")
                        .string("Land:UnitDescription", 25, "@s25", "The description of units")
                        .field("Land:TotalYield", FieldType::Real, "@n13.3b",
                                "The total yield received")
                        .field("Land:AveYield", FieldType::Real, "@n13.3b", "The average yield")
                        .field("Land:SalesIncome", FieldType::Real, "@n13.2b",
                                "The total sales income")
                        .field("Land:AveIncome", FieldType::Real, "@n13.2b",
                                "The average income per unit")
                        .string("Land:PostedTo", 1, "@s1", "Whether this land has been posted to")
                        .string("Land:PallTrackCode", 10, "@s10")
                        .key("Land:LandNumberKey", {"Land:LandNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("Land:DescriptionKey", {"Land:Description"}, rt::KeyUnique)
                        .key("Land:LandCodeKey", {"Land:LandCode"}, rt::KeyUnique)
                        .key("Land:FarmNumberKey", {"Land:FarmNumber", "Land:Description"}, 0)
                        .key("Land:PallTrackCodeKey", {"Land:PallTrackCode"}, 0)
                        .build(sizeof(MrLandRecord)));
    // The yields are Real while SalesIncome and AveIncome are decimals; the fields of the same
    // names in MrLand are Real, so code that carries income from one file to the other must
    // convert it. DescriptionKey is the one key here flagged case sensitive, and it lacks the
    // unique flag, so two crops may have the same description. CropCode is unique, which lets
    // MrPack and MrCount name a crop by its code instead of its number.
    decls.push_back(rt::FileDeclBuilder("MrCrop", "Crop", "The Crop File")
                        .diskName("MRCROP")
                        .field("Crop:CropNumber", FieldType::ULong, "@n13",
                                "The crops unique number")
                        .string("Crop:CropCode", 4, "@s4", "The Crop Code")
                        .string("Crop:Description", 25, "@s25", "The description of the crop")
                        .decimal("Crop:Units", 5, 3, "@n-12.3", "The no of units planted")
                        .string("Crop:UnitDescription", 25, "@s25", "A description of the units")
                        .decimal("Crop:Commission", 3, 2, "@n5.2", "The commission %")
                        .field("Crop:TotalYield", FieldType::Real, "@n13.3b",
                                "The total yield loaded")
                        .field("Crop:AveYield", FieldType::Real, "@n13.3b", "The average yield")
                        .decimal("Crop:SalesIncome", 7, 2, "@n13.2", "Income from sales")
                        .decimal("Crop:AveIncome", 7, 2, "@n13.2", "The average income per unit")
                        .string("Crop:PostedTo", 1, "@s1", "Whether this crop has been posted to")
                        .decimal("Crop:Moisture", 3, 1, "@n4.1", "The moisture % when buying")
                        .field("Crop:ThisCropUsesCounts", FieldType::Byte, "@n3",
                                "Whether this crop uses counts")
                        .field("Crop:ThisCropUsesPackCodes", FieldType::Byte, "@n3",
                                "This crop uses packaging")
                        .key("Crop:CropNumberKey", {"Crop:CropNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("Crop:DescriptionKey", {"Crop:Description"}, rt::KeyCaseSensitive)
                        .key("Crop:CropCodeKey", {"Crop:CropCode"}, rt::KeyUnique)
                        .build(sizeof(MrCropRecord)));
    // VarietyNumber is a UShort, so automatic numbering has room up to 65535, far less than the
    // ULong numbers of the farm, land and crop files. The primary key is the second one declared,
    // so do not take the first key of a file to be its primary key. CropNumberKey lists a crop's
    // varieties by code, yet VarietyCodeKey makes the code unique over all crops: a code used
    // under crop 1 cannot be used again under crop 2.
    decls.push_back(rt::FileDeclBuilder("MrCropV", "CropV", "The Crop Varieties")
                        .diskName("MRCROPV")
                        .field("CropV:VarietyNumber", FieldType::UShort, "@n6",
                                "The variety number")
                        .field("CropV:CropNumber", FieldType::ULong, "@n13",
                                "The crops unique number")
                        .string("CropV:VarietyCode", 4, "@s4", "The variety code")
                        .string("CropV:Description", 25, "@s25", "The variety description")
                        .decimal("CropV:Units", 5, 3, "@n-12.3", "The no of units planted")
                        .string("CropV:UnitDescription", 25, "@s25", "A description of the units")
                        .key("CropV:CropNumberKey", {"CropV:CropNumber", "CropV:VarietyCode"}, 0)
                        .key("CropV:VarietyNumberKey", {"CropV:VarietyNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("CropV:DescriptionKey", {"CropV:Description"}, 0)
                        .key("CropV:VarietyCodeKey", {"CropV:VarietyCode"}, rt::KeyUnique)
                        .build(sizeof(MrCropVRecord)));
    // Two keys start with CropNumber: one lists a crop's grades by description, the other by
    // PallTrackCode, and neither is unique. GradeCode is unique over all crops, so it finds a
    // grade without the crop. BuyPrice is the price of BuyMass, not of one unit: a price of 50.00
    // with a mass of 10 comes to 5.00 for each unit of mass.
    decls.push_back(rt::FileDeclBuilder("MrGrade", "Grade", "The grades file")
                        .diskName("MRGRADE")
                        .field("Grade:GradeNumber", FieldType::ULong, "@n13",
                                "The gardes auto number")
                        .string("Grade:GradeCode", 4, "@s4", "The Grade code")
                        .string("Grade:Description", 25, "@s25", "The description")
                        .field("Grade:CropNumber", FieldType::ULong, "@n13", "The crops number")
                        .field("Grade:TotalYield", FieldType::Real, "@n13.3b", "The total yield")
                        .field("Grade:BoughtYield", FieldType::Real, "@n13.3b",
                                "The amount bought from outside")
                        .decimal("Grade:TotalIncome", 7, 2, "@n-18.2",
                                "The total income for the grade")
                        .string("Grade:PostedTo", 1, "@s1", "Whether this grade has been posted to")
                        .decimal("Grade:BuyPrice", 7, 2, "@n13.2",
                                "What price paying for this grade")
                        .field("Grade:BuyMass", FieldType::Real, "@n13.3b",
                                "For what mass is the price")
                        .string("Grade:BuyMassDesc", 15, "@s15",
                                "For what mass is that price paid for")
                        .string("Grade:PallTrackCode", 10, "@s10")
                        .key("Grade:GradeNumberKey", {"Grade:GradeNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("Grade:DescriptionKey", {"Grade:Description"}, rt::KeyCaseSensitive)
                        .key("Grade:GradeCodeKey", {"Grade:GradeCode"}, rt::KeyUnique)
                        .key("Grade:CropNumberKey", {"Grade:CropNumber", "Grade:Description"}, 0)
                        .key("Grade:CropPallTrackKey", {"Grade:CropNumber", "Grade:PallTrackCode"},
                             0)
                        .build(sizeof(MrGradeRecord)));
    // PackCode alone does not identify a packaging, since PackCodeKey allows duplicates; the
    // unique pair is crop code and pack code in KeyCropPack. The code "CART" can stand once under
    // crop "APPL" and once under crop "PEAR", but not twice under "APPL". Code that has only the
    // pack code must therefore also know the crop, or use PackNumber. ItemNumber is a signed Long,
    // the same type as PItem:ItemNumber, so the two compare without conversion.
    decls.push_back(rt::FileDeclBuilder("MrPack", "Pack", "The packaging file")
                        .diskName("MRPACK")
                        .field("Pack:PackNumber", FieldType::ULong, "@n13",
                                "Th auto packaging number")
                        .string("Pack:PackCode", 4, "@s4", "The packaging code")
                        .string("Pack:Description", 25, "@s25", "The description")
                        .field("Pack:Units", FieldType::Real, "@n8.3", "How many kg one of them")
                        .string("Pack:UnitDescription", 25, "@s25", "The description of the unit")
                        .string("Pack:CropCode", 4, "@s4", "The crop coupled to")
                        .string("Pack:PostedTo", 1, "@s1", "Whether this packaging has posted to")
                        .field("Pack:ItemNumber", FieldType::Long, "@n-13",
                                "The item it draws stock from")
                        .field("Pack:ProdCount", FieldType::Short, "@n6", "How many items per pack")
                        .string("Pack:CountDescription", 25, "@s25", "The count description")
                        .field("Pack:PieceWorkUnit", FieldType::UShort, "@n6",
                                "The mass to meaure piece work in")
                        .string("Pack:PieceWorkDesc", 25, "@s25", "The piece work description")
                        .key("Pack:PackNumberKey", {"Pack:PackNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("Pack:DescriptionKey", {"Pack:Description"}, rt::KeyCaseSensitive)
                        .key("Pack:PackCodeKey", {"Pack:PackCode"}, 0)
                        .key("Pack:ItemNumberKey", {"Pack:ItemNumber"}, 0)
                        .key("Pack:KeyCropPack", {"Pack:CropCode", "Pack:PackCode"}, rt::KeyUnique)
                        .build(sizeof(MrPackRecord)));
    // A count belongs to a crop and packaging by their codes, with the same width of 4 as in
    // MrPack. CountCode is unique only within that pair: "100" may appear under each packaging of
    // a crop, once in each. The leading parts of KeyCropPackCount also bring together the counts
    // of one crop, and within it those of one packaging.
    decls.push_back(rt::FileDeclBuilder("MrCount", "Cnt", "The counts for crops")
                        .diskName("MRCOUNT")
                        .field("Cnt:CountNumber", FieldType::Long, "@n-14", "The auto count number")
                        .string("Cnt:CropCode", 4, "@s4", "The Crop Code")
                        .string("Cnt:PackCode", 4, "@s4", "The packaging code")
                        .string("Cnt:CountCode", 4, "@s4", "The count code")
                        .string("Cnt:Description", 40, "@s40", "The description")
                        .string("Cnt:SizeCode", 4, "@s4", "The size code of the fruit")
                        .key("Cnt:KeyCountNumber", {"Cnt:CountNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("Cnt:KeyCropPackCount", {"Cnt:CropCode", "Cnt:PackCode",
                              "Cnt:CountCode"},
                             rt::KeyUnique)
                        .build(sizeof(MrCountRecord)));
    // No key here is primary or unique, so the same packaging and item can stand in several
    // records and no key value is sure to name a single one; code that changes or deletes a line
    // must first be positioned on that very record. PackNumberKey gives the items of a packaging,
    // ItemNumberKey the packagings that use an item. The disk name is shorter than the label, and
    // findFile() goes by the label "MrPackItem".
    decls.push_back(rt::FileDeclBuilder("MrPackItem", "PItem", "The packaging item file")
                        .diskName("MRPACKIT")
                        .field("PItem:PackNumber", FieldType::ULong, "@n13",
                                "Th auto packaging number")
                        .field("PItem:ItemNumber", FieldType::Long, "@n-13",
                                "The item it draws stock from")
                        .field("PItem:Quantity", FieldType::Short, "@n6", "How many items")
                        .key("PItem:PackNumberKey", {"PItem:PackNumber"}, 0)
                        .key("PItem:ItemNumberKey", {"PItem:ItemNumber"}, 0)
                        .build(sizeof(MrPackItemRecord)));
    // StoreNumber and StoreCode each identify one store, while Description and PallTrackCode may
    // repeat. The three totals are stored values, not computed on reading, so a flow that changes
    // what they add up must also update them here. Each description text belongs to the quantities
    // it follows and says what they are counted in.
    decls.push_back(rt::FileDeclBuilder("MrPStore", "PStore", "The Pack store")
                        .diskName("MRPSTORE")
                        .field("PStore:StoreNumber", FieldType::ULong, "@n13", "The Store Number")
                        .string("PStore:StoreCode", 4, "@s4", "The Pack Store Code")
                        .string("PStore:Description", 25, "@s25", "The pack store description")
                        .field("PStore:TotalReceived", FieldType::Real, "@n13.3b",
                                "The total own pro received by pack store")
                        .field("PStore:TotalBought", FieldType::Real, "@n13.3b",
                                "The total bought produce")
                        .string("PStore:ReceivedDescription", 25, "@s25",
                                "What is it that the store received")
                        .field("PStore:TotalSold", FieldType::Real, "@n13.3b",
                                "The total stock sold by the store")
                        .string("PStore:SoldDescription", 25, "@s25",
                                "What is it that the Store sells")
                        .string("PStore:PallTrackCode", 10, "@s10")
                        .key("PStore:StoreNumberKey", {"PStore:StoreNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("PStore:StoreCodeKey", {"PStore:StoreCode"}, rt::KeyUnique)
                        .key("PStore:DescriptionKey", {"PStore:Description"}, 0)
                        .key("PStore:PallTrackCodeKey", {"PStore:PallTrackCode"}, 0)
                        .build(sizeof(MrPStoreRecord)));
    // The two code fields are easily confused, as their prompts are the same: PickByCode is the
    // automatic number and primary key, PickCode the four-character text code. PickByCode is a
    // signed Short, so its numbers end at 32767. Name is unique too, so two pickers with the same
    // name need something in the text to tell them apart.
    decls.push_back(rt::FileDeclBuilder("MrPick", "RPick", "The pickers file")
                        .diskName("MRPICK")
                        .field("RPick:PickByCode", FieldType::Short, "@n6", "The pickers code")
                        .string("RPick:PickCode", 4, "@s4", "The pickers code")
                        .string("RPick:Name", 25, "@s25", "The pickers name")
                        .field("RPick:PieceWorkPayment", FieldType::Real, "@n13.2b",
                                "The piece work payment amount")
                        .key("RPick:PickByCodeKey", {"RPick:PickByCode"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("RPick:PickCodeKey", {"RPick:PickCode"}, rt::KeyUnique)
                        .key("RPick:NameKey", {"RPick:Name"}, rt::KeyUnique)
                        .build(sizeof(MrPickRecord)));
    // The primary key is the text SeasonCode and is not numbered automatically, so the caller must
    // fill it before an insert, and a second season with that code is a duplicate. Both dates are
    // Longs shown through a date picture, that is, day numbers that can be subtracted to get a
    // span in days. ManagementNotes is declared as a memo of 1000, apart from the ordinary fields.
    decls.push_back(rt::FileDeclBuilder("MrSeas", "Season", "The season file")
                        .diskName("MRSEAS")
                        .string("Season:SeasonCode", 4, "@s4", "The season code")
                        .string("Season:Description", 25, "@s25", "The season description")
                        .field("Season:StartDate", FieldType::Long, "@d17", "The Starting date")
                        .field("Season:EndingDate", FieldType::Long, "@d17", "The ending date")
                        .memo("Season:ManagementNotes", 1000)
                        .key("Season:SeasonCodeKey", {"Season:SeasonCode"},
                             rt::KeyPrimary | rt::KeyUnique)
                        .build(sizeof(MrSeasRecord)));
    // One record stands for one combination of season, agent, land, crop, grade and packaging, and
    // all six make up the primary key. SeasonCodeKey leaves the agent out and so is not unique: if
    // agents 1 and 2 both sold the same grade and packaging from land 3 in a season, their two
    // records stand together under it. The five remaining keys each lead with one number followed
    // by the season. Totals for a combination are to be added to its record, since a second insert
    // would be a duplicate.
    decls.push_back(rt::FileDeclBuilder("MrHist", "Hist", "The history file")
                        .diskName("MRHIST")
                        .string("Hist:SeasonCode", 4, "@s4", "The history season code")
                        .field("Hist:LandNumber", FieldType::ULong, "@n13", "The land")
                        .field("Hist:AgentNumber", FieldType::ULong, "@n13", "The agents number")
                        .field("Hist:CropNumber", FieldType::ULong, "@n13", "The Crops number")
                        .field("Hist:GradeNumber", FieldType::ULong, "@n13", "The grade")
                        .field("Hist:PackNumber", FieldType::ULong, "@n13", "The packaging")
                        .field("Hist:QtyLoaded", FieldType::Real, "@n13.3b", "The total loaded")
                        .field("Hist:QtySold", FieldType::Real, "@n13.3b", "The total sold")
                        .field("Hist:Destroyed", FieldType::Real, "@n13.3b", "The total destroyed")
                        .field("Hist:QtyShort", FieldType::Real, "@n13.3b",
                                "The quantity still unaccounted for")
                        .decimal("Hist:SalesIncome", 7, 2, "@n13.2", "The total sales income")
                        .decimal("Hist:AveIncome", 7, 2, "@n13.2", "The ave income")
                        .field("Hist:Yield", FieldType::Real, "@n13.3",
                                "The total yield for season")
                        .string("Hist:YieldDescription", 25, "@s25",
                                "The yield description from Pack files")
                        .key("HIST:FULLCODEKEY", {"Hist:SeasonCode", "Hist:AgentNumber",
                              "Hist:LandNumber", "Hist:CropNumber", "Hist:GradeNumber",
                              "Hist:PackNumber"},
                             rt::KeyPrimary | rt::KeyUnique, "The primary key for no duplicates")
                        .key("Hist:SeasonCodeKey", {"Hist:SeasonCode", "Hist:LandNumber",
                              "Hist:CropNumber", "Hist:GradeNumber", "Hist:PackNumber"},
                             0)
                        .key("Hist:AgentNumberKey", {"Hist:AgentNumber", "Hist:SeasonCode"}, 0)
                        .key("Hist:LandNumberKey", {"Hist:LandNumber", "Hist:SeasonCode"}, 0)
                        .key("Hist:CropNumberKey", {"Hist:CropNumber", "Hist:SeasonCode"}, 0)
                        .key("Hist:GradeNumberKey", {"Hist:GradeNumber", "Hist:SeasonCode"}, 0)
                        .key("Hist:PackNumberKey", {"Hist:PackNumber", "Hist:SeasonCode"}, 0)
                        .build(sizeof(MrHistRecord)));
    // The farm, land and action are held by their four-character codes, not by number. No key is
    // primary or unique, so the same action can be entered twice for a land on one day. Each key
    // ends in ActionDate, which puts the records of one farm, land or action in date order.
    // ActionDate is of type Date, not the Long that MrSeas uses under the same picture, so the raw
    // values of the two are not interchangeable.
    decls.push_back(rt::FileDeclBuilder("MrLndAct", "Lac", "The land Actions file")
                        .diskName("MRLNDACT")
                        .string("Lac:FarmCode", 4, "@s4", "The farm code")
                        .string("Lac:LandCode", 4, "@s4", "The land code")
                        .string("Lac:ActionTypeCode", 4, "@s4", "The action code")
                        .string("Lac:ActionCode", 4, "@s4", "The actual action code")
                        .field("Lac:ActionDate", FieldType::Date, "@d17", "The date of the action")
                        .string("Lac:Remarks", 64, "@s64", "Any remarks")
                        .key("Lac:KeyFarm", {"Lac:FarmCode", "Lac:ActionDate"}, 0)
                        .key("Lac:KeyLand", {"Lac:LandCode", "Lac:ActionDate"}, 0)
                        .key("Lac:KeyActionTypeAct", {"Lac:ActionTypeCode", "Lac:ActionCode",
                              "Lac:ActionDate"},
                             0)
                        .build(sizeof(MrLndActRecord)));
    // The text code is the whole primary key and has no automatic number, so it must be filled
    // before an insert. ActionTypeCode is also the leading part of MrActDt's primary key, and the
    // two fields must keep the same width.
    decls.push_back(rt::FileDeclBuilder("MrActHd", "ActH", "The main actions header file")
                        .diskName("MRACTHD")
                        .string("ActH:ActionTypeCode", 4, "@s4", "The action code")
                        .string("ActH:Description", 40, "@s40", "The description")
                        .key("ActH:KeyActionType", {"ActH:ActionTypeCode"},
                             rt::KeyPrimary | rt::KeyUnique)
                        .build(sizeof(MrActHdRecord)));
    // ActionCode has meaning only together with its type: "01" under type "SPRA" and "01" under
    // type "PLOU" are two different actions. A lookup must therefore give both parts. The strings
    // of 4, 4 and 40 characters lie one after the other, so Description starts at offset 8 and the
    // record takes 48 bytes. This is index 14; the agent files follow from 15.
    decls.push_back(rt::FileDeclBuilder("MrActDt", "ActD", "The action detail")
                        .diskName("MRACTDT")
                        .string("ActD:ActionTypeCode", 4, "@s4", "The action code")
                        .string("ActD:ActionCode", 4, "@s4", "The actual action code")
                        .string("ActD:Description", 40, "@s40", "The description")
                        .key("ActD:KeyActionTypeAct", {"ActD:ActionTypeCode", "ActD:ActionCode"},
                             rt::KeyPrimary | rt::KeyUnique)
                        .build(sizeof(MrActDtRecord)));
}

} // namespace zrv01::detail

// Views this thread's raw buffer of the file as its packed struct; nothing is copied, so writing
// to a member changes the buffer the file manager works with. The reference lasts until the
// thread's dictionary is destroyed and must not be kept beyond that or handed to another thread.
MrFarmRecord &FARM()
{
    // The cast behind record() checks nothing: the struct and the FileId must name the same file,
    // or the members are read at another file's offsets without any error from the compiler.
    return zrv01::record<MrFarmRecord>(zrv01::FileId::MrFarm);
}

// Each thread has one manager per file, so procedures on the same thread share its open file and
// its buffer, and a read in a called procedure replaces the record its caller was looking at. The
// first such call on a thread without a dictionary creates the managers of all the files, not just
// this one.
rt::FileManager &ACCESS_MrFarm()
{
    return zrv01::access(zrv01::FileId::MrFarm);
}

// The relation manager is built on the file manager that ACCESS_MrFarm() returns, so both act on
// the same file and buffer. Use this one when related records must follow a change or delete under
// the relation rules; the plain file manager deals with a single record.
rt::RelationManager &RELATE_MrFarm()
{
    return zrv01::relate(zrv01::FileId::MrFarm);
}

MrLandRecord &LAND()
{
    return zrv01::record<MrLandRecord>(zrv01::FileId::MrLand);
}

rt::FileManager &ACCESS_MrLand()
{
    return zrv01::access(zrv01::FileId::MrLand);
}

rt::RelationManager &RELATE_MrLand()
{
    return zrv01::relate(zrv01::FileId::MrLand);
}

MrCropRecord &CROP()
{
    return zrv01::record<MrCropRecord>(zrv01::FileId::MrCrop);
}

rt::FileManager &ACCESS_MrCrop()
{
    return zrv01::access(zrv01::FileId::MrCrop);
}

rt::RelationManager &RELATE_MrCrop()
{
    return zrv01::relate(zrv01::FileId::MrCrop);
}

// The two-byte VarietyNumber comes first in the packed struct, so CropNumber starts at offset 2,
// not at a multiple of four. Copy such a member to a local variable instead of passing on a
// pointer or reference to it.
MrCropVRecord &CROPV()
{
    return zrv01::record<MrCropVRecord>(zrv01::FileId::MrCropV);
}

rt::FileManager &ACCESS_MrCropV()
{
    return zrv01::access(zrv01::FileId::MrCropV);
}

rt::RelationManager &RELATE_MrCropV()
{
    return zrv01::relate(zrv01::FileId::MrCropV);
}

MrGradeRecord &GRADE()
{
    return zrv01::record<MrGradeRecord>(zrv01::FileId::MrGrade);
}

rt::FileManager &ACCESS_MrGrade()
{
    return zrv01::access(zrv01::FileId::MrGrade);
}

rt::RelationManager &RELATE_MrGrade()
{
    return zrv01::relate(zrv01::FileId::MrGrade);
}

// CropCode here is text, whereas GRADE() and CROPV() hold the crop's number; going from a
// packaging to its crop takes a read by Crop:CropCodeKey.
MrPackRecord &PACK()
{
    return zrv01::record<MrPackRecord>(zrv01::FileId::MrPack);
}

rt::FileManager &ACCESS_MrPack()
{
    return zrv01::access(zrv01::FileId::MrPack);
}

rt::RelationManager &RELATE_MrPack()
{
    return zrv01::relate(zrv01::FileId::MrPack);
}

// The record accessor takes its name from the prefix Cnt, while the manager accessors below use
// the label MrCount.
MrCountRecord &CNT()
{
    return zrv01::record<MrCountRecord>(zrv01::FileId::MrCount);
}

rt::FileManager &ACCESS_MrCount()
{
    return zrv01::access(zrv01::FileId::MrCount);
}

rt::RelationManager &RELATE_MrCount()
{
    return zrv01::relate(zrv01::FileId::MrCount);
}

MrPackItemRecord &PITEM()
{
    return zrv01::record<MrPackItemRecord>(zrv01::FileId::MrPackItem);
}

rt::FileManager &ACCESS_MrPackItem()
{
    return zrv01::access(zrv01::FileId::MrPackItem);
}

rt::RelationManager &RELATE_MrPackItem()
{
    return zrv01::relate(zrv01::FileId::MrPackItem);
}

MrPStoreRecord &PSTORE()
{
    return zrv01::record<MrPStoreRecord>(zrv01::FileId::MrPStore);
}

rt::FileManager &ACCESS_MrPStore()
{
    return zrv01::access(zrv01::FileId::MrPStore);
}

rt::RelationManager &RELATE_MrPStore()
{
    return zrv01::relate(zrv01::FileId::MrPStore);
}

// The prefix is RPick, not Pick, and field and key names passed as text must use it, as in
// "RPick:NameKey".
MrPickRecord &RPICK()
{
    return zrv01::record<MrPickRecord>(zrv01::FileId::MrPick);
}

rt::FileManager &ACCESS_MrPick()
{
    return zrv01::access(zrv01::FileId::MrPick);
}

rt::RelationManager &RELATE_MrPick()
{
    return zrv01::relate(zrv01::FileId::MrPick);
}

MrSeasRecord &SEASON()
{
    return zrv01::record<MrSeasRecord>(zrv01::FileId::MrSeas);
}

// Also the way to the season's notes, through file().memo(), as the record file keeps memos and
// SEASON() gives just the record buffer. The memo belongs to this thread's record file like the
// buffer does.
rt::FileManager &ACCESS_MrSeas()
{
    return zrv01::access(zrv01::FileId::MrSeas);
}

rt::RelationManager &RELATE_MrSeas()
{
    return zrv01::relate(zrv01::FileId::MrSeas);
}

// The six key fields at the head and in the middle of a season's record decide which combination
// it stands for; set all of them for a new record, since the buffer is shared by the whole thread
// and may still hold values from earlier work.
MrHistRecord &HIST()
{
    return zrv01::record<MrHistRecord>(zrv01::FileId::MrHist);
}

rt::FileManager &ACCESS_MrHist()
{
    return zrv01::access(zrv01::FileId::MrHist);
}

rt::RelationManager &RELATE_MrHist()
{
    return zrv01::relate(zrv01::FileId::MrHist);
}

MrLndActRecord &LAC()
{
    return zrv01::record<MrLndActRecord>(zrv01::FileId::MrLndAct);
}

rt::FileManager &ACCESS_MrLndAct()
{
    return zrv01::access(zrv01::FileId::MrLndAct);
}

rt::RelationManager &RELATE_MrLndAct()
{
    return zrv01::relate(zrv01::FileId::MrLndAct);
}

// ACTH() and ACTD() both have an ActionTypeCode, but in separate buffers: setting it in the header
// does not set it in the detail record.
MrActHdRecord &ACTH()
{
    return zrv01::record<MrActHdRecord>(zrv01::FileId::MrActHd);
}

rt::FileManager &ACCESS_MrActHd()
{
    return zrv01::access(zrv01::FileId::MrActHd);
}

rt::RelationManager &RELATE_MrActHd()
{
    return zrv01::relate(zrv01::FileId::MrActHd);
}

MrActDtRecord &ACTD()
{
    return zrv01::record<MrActDtRecord>(zrv01::FileId::MrActDt);
}

rt::FileManager &ACCESS_MrActDt()
{
    return zrv01::access(zrv01::FileId::MrActDt);
}

// The relations come from the dictionary's relation table, not from this declaration, so a new
// link between files is added there. A call after the thread's dictionary was killed makes a fresh
// set of managers, and references taken before the kill do not lead to it.
rt::RelationManager &RELATE_MrActDt()
{
    return zrv01::relate(zrv01::FileId::MrActDt);
}
