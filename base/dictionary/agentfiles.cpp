// Declarations of the agent files (agents, markets and their deductions, accounts and account
// types, VAT, transporters, average prices, targets and evaluations) and their per-thread
// accessors. Offsets follow from the fields in order; build() checks the total against the packed
// structs.
#include "base/dictionary/agentfiles.h"

#include <vector>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/sharedfilenames.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/recordfile.h"

using rt::FieldType;

namespace zrv01::detail {

// Appends fourteen file declarations to the caller's list, each giving the fields, pictures and
// keys of one file, and then defines the global functions that reach those files by FileId. For
// each file there are three such functions, giving its record buffer, its file manager and its
// relation manager, all returned by reference. The order of the appends matters: the alias entry
// finds its source by using a FileId as an index into the list, so whatever is appended before
// this function runs, and the order inside it, must keep positions and ids in step.
void declareAgentFiles(std::vector<rt::FileDecl> &decls)
{
    // The field order here is the record layout, so it has to follow MrAgentRecord field by field.
    // The size passed to build() only fixes the total: swapping Add1 and Add2, both 25 characters,
    // would leave the sum unchanged. Agent:AgentNumber is the numbered primary key that other
    // files store as a ULong. Agent:AgentCode must also be unique, and because its key lacks
    // KeyCaseSensitive, "ab12" and "AB12" count as the same code. Two agents may share a name,
    // since NameKey is not unique.
    decls.push_back(rt::FileDeclBuilder("MrAgent", "Agent", "The Agents file")
                        .diskName("MRAGENT")
                        .field("Agent:AgentNumber", FieldType::ULong, "@n13",
                                "The agent auto number")
                        .string("Agent:AgentCode", 4, "@s4", "The agents code")
                        .string("Agent:Name", 25, "@s25", "The agents name")
                        .string("Agent:Add1", 25, "@s25", "The agents address")
                        .string("Agent:Add2", 25, "@s25", "The agents address")
                        .string("Agent:PostCode", 4, "@s4", "The post code")
                        .string("Agent:Tel", 15, "@s15", "The telephone number")
                        .string("Agent:Cell", 20, "@s20", "Cell phone number")
                        .string("Agent:Fax", 15, "@s15", "The fax number")
                        .string("Agent:ContactPerson", 25, "@s25",
                                "The contact person at the agent")
                        .field("Agent:CratesReceived", FieldType::Long, "@n-13",
                                "The number of crates received")
                        .field("Agent:CratesReturned", FieldType::Long, "@n-13",
                                "The number of crates returned")
                        .field("Agent:TargetQty", FieldType::Long, "@n-13",
                                "This is for evaluation")
                        .decimal("Agent:TargetSales", 7, 2, "@n-18.2", "This is for evaluation")
                        .field("Agent:EarliestDate", FieldType::Long, "@d17", "The earliest date")
                        .field("Agent:LastDate", FieldType::Long, "@d17", "The last date")
                        .field("Agent:Mark", FieldType::Byte, "@n3")
                        .key("Agent:AgentNumberKey", {"Agent:AgentNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("Agent:NameKey", {"Agent:Name"}, rt::KeyCaseSensitive)
                        .key("Agent:AgentCodeKey", {"Agent:AgentCode"}, rt::KeyUnique)
                        .build(sizeof(MrAgentRecord)));
    // Neither key is unique, so one agent can have several delivery addresses and a market can
    // appear in many of them. With no primary key, an agent number alone does not single out a
    // row. The number types mirror the parent files, ULong for agents and Long for markets, and
    // must change together with them.
    decls.push_back(rt::FileDeclBuilder("MrAgnDel", "AgnDel", "The Agents Delivery Addresses")
                        .diskName("MRAGNDEL")
                        .field("AgnDel:AgentNumber", FieldType::ULong, "@n13", "The agent number")
                        .string("AgnDel:ToWhom", 25, "@s25", "To whom must it be delivered")
                        .string("AgnDel:Add1", 25, "@s25", "Address line 1")
                        .string("AgnDel:Add2", 25, "@s25", "Address line 2")
                        .field("AgnDel:MarketNumber", FieldType::Long, "@n-13",
                                "The market number this is coupling to")
                        .key("AgnDel:AgentNumberKey", {"AgnDel:AgentNumber"}, 0)
                        .key("AgnDel:MarketNumberKey", {"AgnDel:MarketNumber"}, 0)
                        .build(sizeof(MrAgnDelRecord)));
    // Offsets add up from the top: MarketNumber takes bytes 0 to 3, MarketCode 4 to 7, Description
    // 8 to 32 and Mark byte 33, which makes 34 bytes in all. A field inserted in the middle moves
    // everything after it, so existing data and the struct would both have to follow. Code and
    // description are each unique, so a second market with an existing description breaks a key
    // even when its code is new.
    decls.push_back(rt::FileDeclBuilder("MrMark", "Mark", "The Market file")
                        .diskName("MRMARK")
                        .field("Mark:MarketNumber", FieldType::Long, "@n-13", "The auto market #")
                        .string("Mark:MarketCode", 4, "@s4", "The user market code")
                        .string("Mark:Description", 25, "@s25", "The market description")
                        .field("Mark:Mark", FieldType::Byte, "@n3")
                        .key("Mark:MarketNumberKey", {"Mark:MarketNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("Mark:MarketCodeKey", {"Mark:MarketCode"}, rt::KeyUnique)
                        .key("Mark:DescriptionKey", {"Mark:Description"}, rt::KeyUnique)
                        .build(sizeof(MrMarkRecord)));
    // MDed:MarketCropSeqKey puts the deductions of one market and crop next to each other in
    // sequence order: for market 3 and crop 7, sequence 1 is read before sequence 2, and both
    // before crop 8. The key is not unique, so two deductions may carry the same sequence number
    // and their relative order is then not fixed by the key. The account, crop and VAT code keys
    // each lead with the value that links a deduction to another file.
    decls.push_back(rt::FileDeclBuilder("MrMDed", "MDed", "The market deductions")
                        .diskName("MRMDED")
                        .field("MDed:MarketNumber", FieldType::Long, "@n-13",
                                "The related market number")
                        .field("MDed:AccNumber", FieldType::Long, "@n-13", "The cost account #")
                        .field("MDed:CropNumber", FieldType::ULong, "@n13",
                                "The Crop it is applicable to")
                        .decimal("MDed:Amount", 8, 6, "@n13.6b", "The amount or comission %")
                        .string("MDed:VatCode", 2, "@s2", "The default VAT Code")
                        .string("MDed:VatStatus", 1, "@s1", "Is VAT (I)nclusive, or (E)xclusive")
                        .field("MDed:DeductType", FieldType::Byte, "@n3",
                                "Deduct off 1=Gross Amount  2=Nett Amount")
                        .field("MDed:SequenceNumber", FieldType::UShort, "@n4",
                                "The sequence number")
                        .key("MDed:MarketNumberKey", {"MDed:MarketNumber"}, 0)
                        .key("MDed:AccNumberKey", {"MDed:AccNumber"}, 0)
                        .key("MDed:CropNumberKey", {"MDed:CropNumber"}, rt::KeyCaseSensitive)
                        .key("MDed:VatCodeKey", {"MDed:VatCode"}, rt::KeyCaseSensitive)
                        .key("MDed:MarketCropSeqKey", {"MDed:MarketNumber", "MDed:CropNumber",
                              "MDed:SequenceNumber"},
                             rt::KeyCaseSensitive)
                        .build(sizeof(MrMDedRecord)));
    // The primary key is the third one declared, so code that wants the account number order must
    // name Accs:AccNumberKey and not take the first key. Accs:AccCodeKey is unique and case
    // sensitive, so "ab01" and "AB01" are two different accounts, unlike agent codes.
    // Accs:TypeOfDeduction holds the number of a row in MrA01, and both sides store it as UShort.
    decls.push_back(rt::FileDeclBuilder("MrAccs", "Accs", "The Cost accounts file")
                        .diskName("MrAccs")
                        .field("Accs:AccNumber", FieldType::Long, "@n-13", "The Account number")
                        .string("Accs:AccCode", 4, "@s4", "The Account code")
                        .string("Accs:Description", 25, "@s25", "The account description")
                        .field("Accs:TypeOfDeduction", FieldType::UShort, "@n2",
                                "Type 1=Fxd, 2=%, 3=Fxd bag, 4=FxdKg 5=In")
                        .field("Accs:Commission", FieldType::Real, "@n-13.3b", "The commission %")
                        .field("Accs:Amount", FieldType::Real, "@n-13.3b",
                                "Amount posted to account")
                        .string("Accs:VatCode", 2, "@s2",
                                "The Vat Code associated with this accoun")
                        .string("Accs:VatStatus", 1, "@s1", "Whether the default Incl or Excl")
                        .key("Accs:DescriptionKey", {"Accs:Description"}, 0)
                        .key("Accs:AccCodeKey", {"Accs:AccCode"},
                             rt::KeyUnique | rt::KeyCaseSensitive)
                        .key("Accs:AccNumberKey", {"Accs:AccNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("Accs:VatCodekey", {"Accs:VatCode"}, 0)
                        .key("Accs:TypeOfDeductionKey", {"Accs:TypeOfDeduction"},
                             rt::KeyCaseSensitive)
                        .build(sizeof(MrAccsRecord)));
    // The index is the numeric value of FileId::MrAccs, so MrAccs must already have been appended,
    // at exactly that position; anything else there would give the alias the wrong layout. The
    // argument is evaluated before push_back can move the list's storage. A reference to an
    // element kept across a later push_back could dangle, which is why the element is looked up
    // here and not remembered from above.
    decls.push_back(rt::FileDeclBuilder::alias(decls[int(FileId::MrAccs)], "MrAcSale", "AcSale",
                                              "The Sales acc alias"));
    // The disk name comes from a callable instead of a literal, so the file opened depends on what
    // GLO_A01() returns when the lambda is called. The lambda captures nothing and therefore holds
    // no copy of the name. Type numbers are assigned by the auto-number key, while descriptions
    // must be unique with case taken into account, so "Fixed" and "FIXED" can both exist.
    decls.push_back(rt::FileDeclBuilder("MrA01", "A01", "The Account types")
                        .diskNameFrom([] { return GLO_A01(); })
                        .field("A01:TypeOfDeduction", FieldType::UShort, "@n4",
                                "The account type number")
                        .string("A01:Description", 40, "@s40", "The account description")
                        .key("A01:TypeOfDeductionKey", {"A01:TypeOfDeduction"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyCaseSensitive | rt::KeyAutoNumber)
                        .key("A01:DescriptionKey", {"A01:Description"},
                             rt::KeyUnique | rt::KeyCaseSensitive)
                        .build(sizeof(MrA01Record)));
    // The primary key is the two-character code itself, with no auto number, so whoever adds a
    // rate must supply a code that is not yet in use. Deductions, accounts and transport costs
    // store the same two characters, so changing a code here leaves their rows pointing at the old
    // one unless they are changed too. The rate is a single-precision value shown with one
    // decimal; a rate such as 12.25 is held with more detail than the picture displays.
    decls.push_back(rt::FileDeclBuilder("MrVat", "Vat", "The Vat Rate file")
                        .diskName("MrVat")
                        .string("Vat:VatCode", 2, "@s2", "The vat code")
                        .string("Vat:Description", 25, "@s25", "The Vat description")
                        .field("Vat:VatRate", FieldType::SReal, "@n4.1", "The Vat Rate")
                        .key("Vat:VatCodeKey", {"Vat:VatCode"}, rt::KeyPrimary | rt::KeyUnique)
                        .build(sizeof(MrVatRecord)));
    // The layout parallels the agents file up to the contact person, but it is a separate record
    // and the two need not stay alike. The ten fields add up to 4+4+25+25+25+4+15+20+15+25 = 162
    // bytes, the figure the struct must match. The number is the link used by the cost files; the
    // four-character code is unique as well, but can be edited without breaking those links.
    decls.push_back(rt::FileDeclBuilder("MrTrans", "Trans", "The transporters file")
                        .diskName("MRTRANS")
                        .field("Trans:TransportNumber", FieldType::ULong, "@n_6",
                                "The transporters auto number")
                        .string("Trans:TransportCode", 4, "@s4", "The transporters code")
                        .string("Trans:Name", 25, "@s25", "The transporters name")
                        .string("Trans:Add1", 25, "@s25", "The transporters address")
                        .string("Trans:Add2", 25, "@s25", "The transporters address")
                        .string("Trans:PostCode", 4, "@s4", "The Post Code")
                        .string("Trans:Tel", 15, "@s15", "The telephone number")
                        .string("Trans:Cell", 20, "@s20", "Cell phone number")
                        .string("Trans:Fax", 15, "@s15", "The fax number")
                        .string("Trans:ContactPerson", 25, "@s25",
                                "The contact person at the transporter")
                        .key("Trans:TransportNumberKey", {"Trans:TransportNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("Trans:NameKey", {"Trans:Name"}, rt::KeyCaseSensitive)
                        .key("Trans:TransportCodeKey", {"Trans:TransportCode"}, rt::KeyUnique)
                        .build(sizeof(MrTransRecord)));
    // TrCo:FullCodeKey identifies a combination of transporter, market, crop and pack, but leaves
    // out the dates and is not unique. Two costs for 2/5/1/4, one for each season, therefore share
    // a key value, and a reader has to go through the matching rows and compare FromDate and
    // ToDate to pick the right one. Nothing in these keys stops two date ranges for the same
    // combination from overlapping.
    decls.push_back(rt::FileDeclBuilder("MrTranCo", "TrCo", "The transport costs per market")
                        .diskName("MRTRANCO")
                        .field("TrCo:TransportNumber", FieldType::ULong, "@n_6",
                                "The transporters auto number")
                        .field("TrCo:FromDate", FieldType::Long, "@d6")
                        .field("TrCo:ToDate", FieldType::Long, "@d6")
                        .field("TrCo:MarketNumber", FieldType::Long, "@n-13", "The auto market #")
                        .field("TrCo:CropNumber", FieldType::ULong, "@n13",
                                "The crops unique number")
                        .field("TrCo:PackNumber", FieldType::ULong, "@n13",
                                "Th auto packaging number")
                        .decimal("TrCo:Cost", 7, 2, "@n13.2", "The transport cost")
                        .string("TrCo:VatCode", 2, "@s2", "The vat code")
                        .string("TrCo:VatStatus", 1, "@s1", "Whether Inclusive or Exclusive")
                        .key("TrCo:TransportNumberKey", {"TrCo:TransportNumber"}, 0)
                        .key("TrCo:MarketNumberKey", {"TrCo:MarketNumber"}, 0)
                        .key("TrCo:CropNumberKey", {"TrCo:CropNumber"}, 0)
                        .key("TrCo:PackNumberKey", {"TrCo:PackNumber"}, 0)
                        .key("TrCo:FullCodeKey", {"TrCo:TransportNumber", "TrCo:MarketNumber",
                              "TrCo:CropNumber", "TrCo:PackNumber"},
                             0)
                        .key("TrCo:VatCodeKey", {"TrCo:VatCode"}, 0)
                        .build(sizeof(MrTranCoRecord)));
    // Despite its name, TransT:TransportNumberKey spans six fields, so reading along it groups
    // rows by transporter, then by date, then by delivery note, with the crop, grade and pack
    // lines of a note together. Reports that break on these levels rely on that order. The note
    // number is a string and compares as text, so on one date "10" comes before "9".
    decls.push_back(rt::FileDeclBuilder("MrTransT", "TransT", "The temporary transport costs file")
                        .diskName("MRTRANST")
                        .field("TransT:TransportNumber", FieldType::ULong, "@n13",
                                "The transporters code")
                        .string("TransT:DnNumber", 10, "@s10", "The delivery note number")
                        .field("TransT:DNDate", FieldType::Long, "@d17", "The delivery note date")
                        .field("TransT:AgentNumber", FieldType::ULong, "@n13", "The agents number")
                        .string("TransT:DeliverTo", 25, "@s25", "Deliver the load to")
                        .field("TransT:CropNumber", FieldType::ULong, "@n13", "The crops number")
                        .field("TransT:GradeNumber", FieldType::ULong, "@n13", "The grades number")
                        .field("TransT:PackNumber", FieldType::ULong, "@n13",
                                "The packaging number")
                        .field("TransT:QtyLoaded", FieldType::Real, "@n13.3b",
                                "The quantity loaded")
                        .field("TransT:Destroyed", FieldType::Real, "@n13.3b",
                                "The quantity destroyed")
                        .field("TransT:TransportCosts", FieldType::Real, "@n13.2b",
                                "The transport costs")
                        .key("TransT:TransportNumberKey", {"TransT:TransportNumber",
                              "TransT:DNDate", "TransT:DnNumber", "TransT:CropNumber",
                              "TransT:GradeNumber", "TransT:PackNumber"},
                             0)
                        .key("TransT:CropNumberKey", {"TransT:CropNumber"}, 0)
                        .key("TransT:AgentNumberKey", {"TransT:AgentNumber"}, 0)
                        .key("TransT:GradeNumberKey", {"TransT:GradeNumber"}, 0)
                        .key("TransT:PackNumberKey", {"TransT:PackNumber"}, 0)
                        .build(sizeof(MrTransTRecord)));
    // The two long keys serve different questions: the first walks one market by date, the second
    // follows one crop by date across markets. Because AvePr:CropNumberKey omits the market,
    // prices from several markets for the same crop, date, grade and pack share one key value, and
    // MarketNumber has to be read from the row to tell them apart.
    decls.push_back(rt::FileDeclBuilder("MrAvePr", "AvePr", "The market average prices")
                        .diskName("MRAVEPR")
                        .field("AvePr:MarketNumber", FieldType::Long, "@n-13", "The market number")
                        .field("AvePr:SalesDate", FieldType::Long, "@d17", "The sales date")
                        .field("AvePr:CropNumber", FieldType::ULong, "@n13", "The crop")
                        .field("AvePr:GradeNumber", FieldType::ULong, "@n13", "The grade")
                        .field("AvePr:PackNumber", FieldType::ULong, "@n13", "The packaging")
                        .decimal("AvePr:AvePrice", 7, 2, "@n13.2", "The average price")
                        .key("AvePr:MarketNumberKey", {"AvePr:MarketNumber", "AvePr:SalesDate",
                              "AvePr:CropNumber", "AvePr:GradeNumber", "AvePr:PackNumber"},
                             0)
                        .key("AvePr:CropNumberKey", {"AvePr:CropNumber", "AvePr:SalesDate",
                              "AvePr:GradeNumber", "AvePr:PackNumber"},
                             0)
                        .key("AvePr:GradeNumberKey", {"AvePr:GradeNumber"}, 0)
                        .key("AvePr:PackNumberKey", {"AvePr:PackNumber"}, 0)
                        .build(sizeof(MrAvePrRecord)));
    // ATrgt:AgentCropDateKey sorts on codes stored in the row itself, not on the agent and crop
    // numbers. These are copies, so when an agent or crop gets a new code the copies must be
    // rewritten, or targets stay sorted under the old one. Several targets may share an agent and
    // start date; only TargetNumber is unique, and it is the value an evaluation row stores.
    decls.push_back(rt::FileDeclBuilder("MrATrgt", "ATrgt", "The Agent Target file")
                        .diskName("MRATRGT")
                        .field("ATrgt:AgentNumber", FieldType::ULong, "@n13", "The agents number")
                        .field("ATrgt:TargetNumber", FieldType::ULong, "@n13",
                                "The auto target number")
                        .field("ATrgt:CropNumber", FieldType::ULong, "@n13", "The crop")
                        .field("ATrgt:FromDate", FieldType::Long, "@d17", "The from date")
                        .field("ATrgt:ToDate", FieldType::Long, "@d17", "The To date")
                        .field("ATrgt:TagetUnits", FieldType::Real, "@n13.3b", "The target units")
                        .field("ATrgt:EvalPeriod", FieldType::Byte, "@n3",
                                "Evaluate Weekly/Monthly")
                        .field("ATrgt:PeriodUnits", FieldType::Real, "@n13.3b",
                                "The number of units for period")
                        .string("ATrgt:AgentCode", 4, "@s4", "The agent code for look ups")
                        .string("ATrgt:CropCode", 4, "@s4", "The crop code for sorting purposes")
                        .key("ATrgt:AgentNumberKey", {"ATrgt:AgentNumber", "ATrgt:FromDate"}, 0)
                        .key("ATrgt:CropNumberKey", {"ATrgt:CropNumber", "ATrgt:FromDate"}, 0)
                        .key("ATrgt:TargetNumberKey", {"ATrgt:TargetNumber"},
                             rt::KeyPrimary | rt::KeyUnique | rt::KeyAutoNumber)
                        .key("ATrgt:AgentCropDateKey", {"ATrgt:AgentCode", "ATrgt:CropCode",
                              "ATrgt:FromDate"},
                             0)
                        .build(sizeof(MrATrgtRecord)));
    // The minus sign in AEval:CropNumberKey marks a descending part: for the same crop, date,
    // grade and pack, an agent with 90 price points is listed before one with 70. Dropping the
    // sign would turn such a ranking upside down. AEval:AgentTargetKey gathers all evaluations of
    // one agent against one target, whatever their dates. No key is unique, so evaluating the same
    // agent, date and product twice can leave two rows.
    decls.push_back(rt::FileDeclBuilder("MrAEval", "AEval", "Agent Evaluation File")
                        .diskName("MRAEVAL")
                        .field("AEval:AgentNumber", FieldType::ULong, "@n13", "The agents number")
                        .field("AEval:EvalDate", FieldType::Long, "@d17", "The evaluation date")
                        .field("AEval:CropNumber", FieldType::ULong, "@n13", "The crop")
                        .field("AEval:GradeNumber", FieldType::ULong, "@n13", "The grade")
                        .field("AEval:PackNumber", FieldType::ULong, "@n13", "The packaging")
                        .decimal("AEval:AgentAvePrice", 7, 2, "@n-13.2", "The agents ave price")
                        .decimal("AEval:MarketAvePrice", 7, 2, "@n-13.2",
                                "The markets average price")
                        .field("AEval:PriceEvalPoint", FieldType::Long, "@n-13",
                                "The price evaluation point")
                        .field("AEval:TargetNumber", FieldType::ULong, "@n13", "The traget number")
                        .field("AEval:TargetDelivery", FieldType::Real, "@n13.3b",
                                "The agents target deliveries")
                        .field("AEval:ActualDelivery", FieldType::Real, "@n13.3b",
                                "The actual delivery")
                        .field("AEval:TargetEvalPoint", FieldType::Long, "@n-13b",
                                "The target delivery evaluation point")
                        .field("AEval:TotalSold", FieldType::Real, "@n13.3b", "The total bags sold")
                        .decimal("AEval:TotalIncome", 7, 2, "@n-18.2",
                                "The total income from sales")
                        .key("AEval:AgentNumberKey", {"AEval:AgentNumber", "AEval:EvalDate",
                              "AEval:CropNumber", "AEval:GradeNumber", "AEval:PackNumber"},
                             0)
                        .key("AEval:AgentTargetKey", {"AEval:AgentNumber", "AEval:TargetNumber"}, 0)
                        .key("AEval:CropNumberKey", {"AEval:CropNumber", "AEval:EvalDate",
                              "AEval:GradeNumber", "AEval:PackNumber", "-AEval:PriceEvalPoint"},
                             0)
                        .key("AEval:GradeNumberKey", {"AEval:GradeNumber"}, 0)
                        .key("AEval:PackNumberKey", {"AEval:PackNumber"}, 0)
                        .build(sizeof(MrAEvalRecord)));
}

} // namespace zrv01::detail

// Gives direct access to the agent buffer, so an assignment through the reference changes the
// current record in memory; writing it to disk is a separate step. The accessors stand outside the
// namespace, which is why the calls carry the zrv01 prefix.
MrAgentRecord &AGENT()
{
    // The struct type and the FileId are paired by hand and must name the same file, otherwise the
    // fields would be read at another record's offsets.
    return zrv01::record<MrAgentRecord>(zrv01::FileId::MrAgent);
}

// The manager is handed out by reference and stays owned elsewhere, so callers must neither delete
// it nor keep it for use on another thread.
rt::FileManager &ACCESS_MrAgent()
{
    return zrv01::access(zrv01::FileId::MrAgent);
}

// Uses the same id as the buffer and file manager accessors, so all three speak about one file.
rt::RelationManager &RELATE_MrAgent()
{
    return zrv01::relate(zrv01::FileId::MrAgent);
}

// The buffer holds one address at a time; stepping to an agent's next address replaces the values,
// so anything needed later has to be copied out first.
MrAgnDelRecord &AGNDEL()
{
    return zrv01::record<MrAgnDelRecord>(zrv01::FileId::MrAgnDel);
}

rt::FileManager &ACCESS_MrAgnDel()
{
    return zrv01::access(zrv01::FileId::MrAgnDel);
}

rt::RelationManager &RELATE_MrAgnDel()
{
    return zrv01::relate(zrv01::FileId::MrAgnDel);
}

// The fields are fixed-length strings, so a short code or description fills only part of its
// space.
MrMarkRecord &MARK()
{
    return zrv01::record<MrMarkRecord>(zrv01::FileId::MrMark);
}

rt::FileManager &ACCESS_MrMark()
{
    return zrv01::access(zrv01::FileId::MrMark);
}

rt::RelationManager &RELATE_MrMark()
{
    return zrv01::relate(zrv01::FileId::MrMark);
}

// Read MDed:DeductType together with Amount, since the same percentage gives different results on
// the gross (1) and the nett (2) amount.
MrMDedRecord &MDED()
{
    return zrv01::record<MrMDedRecord>(zrv01::FileId::MrMDed);
}

rt::FileManager &ACCESS_MrMDed()
{
    return zrv01::access(zrv01::FileId::MrMDed);
}

rt::RelationManager &RELATE_MrMDed()
{
    return zrv01::relate(zrv01::FileId::MrMDed);
}

// The meaning of Commission and Amount depends on TypeOfDeduction, so check the type before using
// either.
MrAccsRecord &ACCS()
{
    return zrv01::record<MrAccsRecord>(zrv01::FileId::MrAccs);
}

rt::FileManager &ACCESS_MrAccs()
{
    return zrv01::access(zrv01::FileId::MrAccs);
}

rt::RelationManager &RELATE_MrAccs()
{
    return zrv01::relate(zrv01::FileId::MrAccs);
}

// The alias has its own FileId and so a different entry from ACCS(), which lets code work on a
// sales account while another account is current in the main buffer. Values set through ACCS()
// should not be expected here.
MrAcSaleRecord &ACSALE()
{
    return zrv01::record<MrAcSaleRecord>(zrv01::FileId::MrAcSale);
}

// Takes the alias id, not MrAccs; using the main file's id would act on the other entry.
rt::FileManager &ACCESS_MrAcSale()
{
    return zrv01::access(zrv01::FileId::MrAcSale);
}

rt::RelationManager &RELATE_MrAcSale()
{
    return zrv01::relate(zrv01::FileId::MrAcSale);
}

// To name an account's deduction type, the number from the account is matched against
// A01:TypeOfDeduction.
MrA01Record &A01()
{
    return zrv01::record<MrA01Record>(zrv01::FileId::MrA01);
}

rt::FileManager &ACCESS_MrA01()
{
    return zrv01::access(zrv01::FileId::MrA01);
}

rt::RelationManager &RELATE_MrA01()
{
    return zrv01::relate(zrv01::FileId::MrA01);
}

// Looked up by the two-character code stored in an account, deduction or transport cost; whether
// that amount already includes VAT is kept in the referring row's VatStatus, not here.
MrVatRecord &VAT()
{
    return zrv01::record<MrVatRecord>(zrv01::FileId::MrVat);
}

rt::FileManager &ACCESS_MrVat()
{
    return zrv01::access(zrv01::FileId::MrVat);
}

rt::RelationManager &RELATE_MrVat()
{
    return zrv01::relate(zrv01::FileId::MrVat);
}

// The same transport number appears in TrCo and TransT rows, so it is the value to carry over when
// moving between these buffers.
MrTransRecord &TRANS()
{
    return zrv01::record<MrTransRecord>(zrv01::FileId::MrTrans);
}

rt::FileManager &ACCESS_MrTrans()
{
    return zrv01::access(zrv01::FileId::MrTrans);
}

rt::RelationManager &RELATE_MrTrans()
{
    return zrv01::relate(zrv01::FileId::MrTrans);
}

// A cost found by its four numbers applies only if the wanted date also lies between this row's
// FromDate and ToDate.
MrTranCoRecord &TRCO()
{
    return zrv01::record<MrTranCoRecord>(zrv01::FileId::MrTranCo);
}

rt::FileManager &ACCESS_MrTranCo()
{
    return zrv01::access(zrv01::FileId::MrTranCo);
}

rt::RelationManager &RELATE_MrTranCo()
{
    return zrv01::relate(zrv01::FileId::MrTranCo);
}

// Quantities and costs are floating-point values here, unlike the decimal cost in TrCo, so totals
// should be rounded before they are compared with decimal amounts.
MrTransTRecord &TRANST()
{
    return zrv01::record<MrTransTRecord>(zrv01::FileId::MrTransT);
}

rt::FileManager &ACCESS_MrTransT()
{
    return zrv01::access(zrv01::FileId::MrTransT);
}

rt::RelationManager &RELATE_MrTransT()
{
    return zrv01::relate(zrv01::FileId::MrTransT);
}

// A direct lookup along the market key needs all five parts filled: market, date, crop, grade and
// pack.
MrAvePrRecord &AVEPR()
{
    return zrv01::record<MrAvePrRecord>(zrv01::FileId::MrAvePr);
}

rt::FileManager &ACCESS_MrAvePr()
{
    return zrv01::access(zrv01::FileId::MrAvePr);
}

rt::RelationManager &RELATE_MrAvePr()
{
    return zrv01::relate(zrv01::FileId::MrAvePr);
}

// TargetNumber comes from the auto-number key, so it is not known for a new target until that
// number has been assigned.
MrATrgtRecord &ATRGT()
{
    return zrv01::record<MrATrgtRecord>(zrv01::FileId::MrATrgt);
}

rt::FileManager &ACCESS_MrATrgt()
{
    return zrv01::access(zrv01::FileId::MrATrgt);
}

rt::RelationManager &RELATE_MrATrgt()
{
    return zrv01::relate(zrv01::FileId::MrATrgt);
}

// The row keeps both average prices beside the points, so a score can be checked against the
// figures stored with it.
MrAEvalRecord &AEVAL()
{
    return zrv01::record<MrAEvalRecord>(zrv01::FileId::MrAEval);
}

rt::FileManager &ACCESS_MrAEval()
{
    return zrv01::access(zrv01::FileId::MrAEval);
}

// As the last id of this group, MrAEval depends on every earlier append keeping its place in the
// list.
rt::RelationManager &RELATE_MrAEval()
{
    return zrv01::relate(zrv01::FileId::MrAEval);
}
