// The description table against the files and fields a data set holds: 63 files in label
// order, their field rows in declaration order with their types' pictures, and the descriptions
// that carry codes or rules.
#include <QStringList>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "base/support/describeallfiles.h"
#include "base/support/prodictionaryclass.h"

namespace {

// One row of the expected table, held as plain C strings so that the whole table is constant data;
// the field list stays packed in a single string and is only taken apart by parseFields when a
// test runs. Label, description and prefix are compared for exact equality, so case, spacing and
// spelling all count.
struct ExpectedFile
{
    // Looked up by position: entry f of the table is compared with entry f of the dictionary's
    // queue, so the label also fixes where the row must stand.
    const char *label;
    const char *description;
    // Spelled out for each file because it can't be derived from the label: MrSeas has Season,
    // MrPick has RPick and MrTranCo has TrCo.
    const char *prefix;
    // The empty string does not demand one particular driver name; the test then only insists that
    // the driver is something other than ASCII.
    const char *driver;      // "ASCII", or "" for the record driver
    // The number of fields in the list below, stated separately so that a name dropped from or
    // added to the long string by accident shows up as a mismatch. Both have to be changed
    // together.
    int rows;
    // The separator is a comma and one blank, and a picture stands in quotes inside parentheses. A
    // picture is given where it must match exactly; a field without one is checked against the
    // rule for its type. The order matters, since fields are compared by index.
    const char *fields;      // "Name, Name (\"@pic\"), ..." in declaration order
};

// Rows must stay in case-sensitive label order, where digits come before capitals and capitals
// before small letters: MrA01, MrAEval, MrATrgt, MrAcSale, MrAccs. A new row put elsewhere would
// shift the comparison for the entries after it. Adding a field means changing the list, the row
// count and the grand total of 711 in the first test; a new file also changes the expected size,
// which is taken from this array.
const ExpectedFile expectedFiles[] = {
    {"MrA01", "The Account types", "A01", "", 2,
     R"x(TypeOfDeduction ("@n4"), Description)x"},
    {"MrAEval", "Agent Evaluation File", "AEval", "", 14,
     R"x(AgentNumber, EvalDate ("@d17"), CropNumber, GradeNumber, PackNumber, AgentAvePrice, MarketAvePrice, PriceEvalPoint, TargetNumber, TargetDelivery, ActualDelivery, TargetEvalPoint ("@n-13b"), TotalSold, TotalIncome ("@n-18.2"))x"},
    {"MrATrgt", "The Agent Target file", "ATrgt", "", 10,
     R"x(AgentNumber, TargetNumber, CropNumber, FromDate ("@d17"), ToDate ("@d17"), TagetUnits, EvalPeriod, PeriodUnits, AgentCode, CropCode)x"},
    {"MrAcSale", "The Sales acc alias", "AcSale", "", 8,
     R"x(AccNumber, AccCode, Description, TypeOfDeduction ("@n2"), Commission ("@n-13.3b"), Amount ("@n-13.3b"), VatCode, VatStatus)x"},
    {"MrAccs", "The Cost accounts file", "Accs", "", 8,
     R"x(AccNumber, AccCode, Description, TypeOfDeduction ("@n2"), Commission ("@n-13.3b"), Amount ("@n-13.3b"), VatCode, VatStatus)x"},
    {"MrActDt", "The action detail", "ActD", "", 3,
     R"x(ActionTypeCode, ActionCode, Description)x"},
    {"MrActHd", "The main actions header file", "ActH", "", 2,
     R"x(ActionTypeCode, Description)x"},
    {"MrAgent", "The Agents file", "Agent", "", 17,
     R"x(AgentNumber, AgentCode, Name, Add1, Add2, PostCode, Tel, Cell, Fax, ContactPerson, CratesReceived, CratesReturned, TargetQty, TargetSales ("@n-18.2"), EarliestDate ("@d17"), LastDate ("@d17"), Mark)x"},
    {"MrAgnDel", "The Agents Delivery Addresses", "AgnDel", "", 5,
     R"x(AgentNumber, ToWhom, Add1, Add2, MarketNumber)x"},
    {"MrAvePr", "The market average prices", "AvePr", "", 6,
     R"x(MarketNumber, SalesDate ("@d17"), CropNumber, GradeNumber, PackNumber, AvePrice ("@n13.2"))x"},
    {"MrCount", "The counts for crops", "Cnt", "", 6,
     R"x(CountNumber ("@n-14"), CropCode, PackCode, CountCode, Description, SizeCode)x"},
    {"MrCrop", "The Crop File", "Crop", "", 14,
     R"x(CropNumber, CropCode, Description, Units ("@n-12.3"), UnitDescription, Commission ("@n5.2"), TotalYield, AveYield, SalesIncome ("@n13.2"), AveIncome ("@n13.2"), PostedTo, Moisture ("@n4.1"), ThisCropUsesCounts, ThisCropUsesPackCodes)x"},
    {"MrCropV", "The Crop Varieties", "CropV", "", 6,
     R"x(VarietyNumber, CropNumber, VarietyCode, Description, Units ("@n-12.3"), UnitDescription)x"},
    {"MrDNNote", "The notes for the delivery notes", "DNNote", "", 4,
     R"x(HAutoNumber, NoteCode, Qty, Amount)x"},
    {"MrDelND", "The delivery notes detail file", "DelND", "", 39,
     R"x(DNNumber, HAutoNumber, ItemAutoNumber, DNDate ("@d17"), MemoNumber, QtyLoaded, LandNumber, FarmNumber, StoreNumber, CropNumber, VarietyNumber, GradeNumber, PackNumber, CountNumber ("@n-14"), QtySold, QtyShort, SalesIncome ("@n13.2b"), AveIncome ("@n13.2b"), TransportCosts ("@n-13.2b"), VatCode, TransportVAT ("@n-13.2b"), Destroyed, ItemNumber, BreakUpNumber, BreakUpQuantity, Deductions ("@n-13.2b"), QtyPaid, ActualCosts ("@n13.2b"), PickByCode ("@n_6"), OwnQty, OwnMoisture, PieceAmount ("@n-13.2b"), ConvMass, Posted, TransportTransferred, ExportRejected ("@n13.3"), ReconNumber ("@n14"), PalletBarCode, PalletNo)x"},
    {"MrDelNH", "The delivery notes header file", "DelnH", "", 30,
     R"x(DNNumber, DNDate ("@d17"), HAutoNumber, MarketNumber, AgentNumber, DeliverTo, DeliverToAdd1, DeliverToAdd2, OrderNumber, CratesOut, CratesIn, TransportNumber ("@n_6"), VehRegistration, TotalSales ("@n13.2b"), TotalPaid ("@n13.2b"), TotalOutstanding ("@n-13.2b"), ProvDeductions ("@n13.2b"), ActualCosts ("@n13.2"), UnitsLoaded ("@n13.3"), UnitsDestroyed, UnitsSold, TranCode, DeliveryType, StoreNumber, DateReceived ("@d17"), IsExport, GRNumber, DateString, PrintCopies ("@n2"), Complete)x"},
    {"MrFarm", "The Farms file", "Farm", "", 6,
     R"x(FarmNumber, FarmCode, Description, Units ("@n13.3"), UnitDescription, PallTrackCode)x"},
    {"MrGrade", "The grades file", "Grade", "", 12,
     R"x(GradeNumber, GradeCode, Description, CropNumber, TotalYield, BoughtYield, TotalIncome ("@n-18.2"), PostedTo, BuyPrice ("@n13.2"), BuyMass, BuyMassDesc, PallTrackCode)x"},
    {"MrHist", "The history file", "Hist", "", 14,
     R"x(SeasonCode, LandNumber, AgentNumber, CropNumber, GradeNumber, PackNumber, QtyLoaded, QtySold, Destroyed, QtyShort, SalesIncome ("@n13.2"), AveIncome ("@n13.2"), Yield ("@n13.3"), YieldDescription)x"},
    {"MrItBUp", "The Item break up alias", "ItBUp", "", 10,
     R"x(ItemNumber, Description, StockOnHand, AvePrice ("@n-12.3"), MinimumLevel ("@n7"), MaximumLevel ("@n7"), SuppNumber, BreakUpNumber, BreakUpItem, BreakUpQuantity ("@n6"))x"},
    {"MrItSum", "Item Summary File", "ItSum", "", 11,
     R"x(ItemNumber, TransDate ("@d17"), CropNumber, PackNumber, DNNumber, QtyLoaded, BreakUp ("@n-10"), PurchaseNumber ("@n_10"), SuppNumber, QtyPurchased ("@n-11"), Balance)x"},
    {"MrItem", "The Inventory Items file", "Item", "", 10,
     R"x(ItemNumber, Description, StockOnHand, AvePrice ("@n-12.3"), MinimumLevel ("@n7"), MaximumLevel ("@n7"), SuppNumber, BreakUpNumber, BreakUpItem, BreakUpQuantity ("@n6"))x"},
    {"MrLand", "Land file", "Land", "", 12,
     R"x(LandNumber, LandCode, FarmNumber, Description, Units, UnitDescription, TotalYield, AveYield, SalesIncome ("@n13.2b"), AveIncome ("@n13.2b"), PostedTo, PallTrackCode)x"},
    {"MrLndAct", "The land Actions file", "Lac", "", 6,
     R"x(FarmCode, LandCode, ActionTypeCode, ActionCode, ActionDate, Remarks)x"},
    {"MrMDed", "The market deductions", "MDed", "", 8,
     R"x(MarketNumber, AccNumber, CropNumber, Amount ("@n13.6b"), VatCode, VatStatus, DeductType, SequenceNumber ("@n4"))x"},
    {"MrMark", "The Market file", "Mark", "", 4,
     R"x(MarketNumber, MarketCode, Description, Mark)x"},
    {"MrMemo", "The memorized delivery notes", "Memo", "", 13,
     R"x(MemoNumber, MemoWord, LandNumber, StoreNumber, CropNumber, VarietyNumber, GradeNumber, PackNumber, CountNumber ("@n-14"), Quantity, ItemNumber, BreakUpNumber, BreakUpQuantity)x"},
    {"MrNotes", "Delivery note notes", "Notes", "", 2,
     R"x(NoteCode, Description)x"},
    {"MrPStore", "The Pack store", "PStore", "", 9,
     R"x(StoreNumber, StoreCode, Description, TotalReceived, TotalBought, ReceivedDescription, TotalSold, SoldDescription, PallTrackCode)x"},
    {"MrPack", "The packaging file", "Pack", "", 12,
     R"x(PackNumber, PackCode, Description, Units ("@n8.3"), UnitDescription, CropCode, PostedTo, ItemNumber, ProdCount ("@n6"), CountDescription, PieceWorkUnit, PieceWorkDesc)x"},
    {"MrPackItem", "The packaging item file", "PItem", "", 3,
     R"x(PackNumber, ItemNumber, Quantity ("@n6"))x"},
    {"MrPalD", "The Palet detail", "PalD", "", 5,
     R"x(PalNumber, PalCode, Description, CropNumber, Quantity ("@n4"))x"},
    {"MrPalH", "The palets header file", "PalH", "", 5,
     R"x(PalNumber, PaletCode, Description, OpeningBalance ("@n13"), OpeningDate ("@d17"))x"},
    {"MrPalT", "The palets transactions file", "PalT", "", 10,
     R"x(PalNumber, TranDate ("@d17"), HAutoNumber, MarketNumber, AgentNumber, Reference, Description, CountIn, CountOut, Balance)x"},
    {"MrPallC", "The Mixed Pallets file", "PalC", "", 10,
     R"x(PalletNumber, LandCode, FarmNumber, StoreCode, CropCode, VarietyCode, GradeCode, PackCode, CountCode, Cartons ("@n6"))x"},
    {"MrPallet", "The Pallets file", "Pall", "", 21,
     R"x(PalletNumber, LandCode, FarmNumber, StoreCode, CropCode, VarietyCode, GradeCode, PackCode, CountCode, Cartons ("@n6"), DatePacked, HAutoNumber, ItemAutoNumber, MixedPallet, MarkRecord, DelNNumber, AgentCode, MarkCode, OrderNumber, TransportCode, VehRegistration)x"},
    {"MrPayC", "The payment costs", "PayC", "", 11,
     R"x(PayAutoNumber, DnNumber, DetailCostNumber ("@n-14"), AccNumber, CostAmount ("@n13.2b"), IncomeAmount ("@n13.2b"), VatCode, VatPart ("@n13.2b"), TranDate ("@d17"), QuantityPaid, MassPaid)x"},
    {"MrPayD", "The Payments detail file", "PayD", "", 11,
     R"x(PayAutoNumber, DnNumber, ItemAutoNumber, DetailCostNumber ("@n-14"), AccNumber, QtyPaid, UnitPrice ("@n13.2b"), AmountPaid ("@n13.2b"), IsExport, VatAmount, NettAmount ("@n13.2"))x"},
    {"MrPayDA", "The Payment detail alias Lookup exports", "PayDA", "", 11,
     R"x(PayAutoNumber, DnNumber, ItemAutoNumber, DetailCostNumber ("@n-14"), AccNumber, QtyPaid, UnitPrice ("@n13.2b"), AmountPaid ("@n13.2b"), IsExport, VatAmount, NettAmount ("@n13.2"))x"},
    {"MrPayH", "The payments header file", "PayH", "", 14,
     R"x(PayAutoNumber, AgentNumber, DatePaid ("@d17"), Reference, GrossAmount ("@n13.2b"), TotalPaid ("@n10.2"), TotalAdjustments ("@n13.2b"), NettIncome ("@n-13.2b"), AccNumber, VatAmount ("@n-13.2b"), VatPaid ("@n-13.2b"), NoOfItems, TotalMass, Transferred)x"},
    {"MrPick", "The pickers file", "RPick", "", 4,
     R"x(PickByCode ("@n6"), PickCode, Name, PieceWorkPayment ("@n13.2b"))x"},
    {"MrPurcD", "The purchases detail file", "PurcD", "", 20,
     R"x(PurchaseNumber, TranNumber, TranCode, SuppNumber, StoreNumber, PurchaseDate ("@d17"), CropNumber, GradeNumber, ItemNumber, Quantity ("@n-14.3b"), CostPrice ("@n-13.2b"), CostUnits ("@n6b"), UnitPrice ("@n-15.4b"), VatCode, VatPart ("@n13.2b"), VatStatus, PurchaseAmount ("@n13.2b"), Moisture, DryMass, PaidAmount ("@n13.2b"))x"},
    {"MrPurcH", "The purchases header file", "PurcH", "", 7,
     R"x(PurchaseNumber, SuppNumber, PurchaseDate ("@d17"), SuppInvoiceNumber, PurchaseAmount ("@n-14.2b"), PurchaseType, StoreNumber ("@n6"))x"},
    {"MrRecon", "The transporter reconciliation", "Recon", "", 6,
     R"x(ReconNumber ("@n14"), TransportNumber ("@n_6"), ReconDate, AmountDue, PayReferenceNumber, AmountPaid)x"},
    {"MrSAdv", "The sales advices file", "SAdv", "", 17,
     R"x(DNNumber, ItemAutoNumber, SalesDate ("@d17"), CropNumber, VarietyNumber, GradeNumber, PackNumber, QtySold, Destroyed, ExportRejected, PriceSold ("@n13.5b"), SalesIncome ("@n13.2b"), Deductions ("@n-13.2b"), VatCode, VatAmount, Transferred, PalletNo)x"},
    {"MrSPay", "The suppliers payments", "SPay", "", 5,
     R"x(TranNumber, SuppNumber ("@n6"), PaidDate ("@d17"), PaidReference, PaidAmount ("@n13.2b"))x"},
    {"MrSeas", "The season file", "Season", "", 5,
     R"x(SeasonCode, Description, StartDate ("@d17"), EndingDate ("@d17"), ManagementNotes)x"},
    {"MrSpec", "The market specifications file", "RSpec", "", 12,
     R"x(PriceEvalUnits ("@n-10.2"), PointsPerPrice, TargetEvalUnits, PointsPerTarget, DiziviNo, PayDetail, Prefix, DeliveryNumber ("@n6"), VuvuVadDataDirectory, SimFiniDataDirectory, GABNr, InvoiceDetail)x"},
    {"MrSpes", "System spesifications", "Spes", "", 1,
     R"x(LastBackup ("@n-14"))x"},
    {"MrSum", "The summaries file - is a temporary file", "Sum", "", 16,
     R"x(AgentCode, AgentNumber, CropNumber, GradeNumber, PackNumber, GradeCode, SummaryDate ("@d17"), QtyLoaded, QtySold, Destroyed, QtyShort, SalesIncome ("@n13.2b"), AveIncome ("@n13.2b"), Mass ("@n-13.3b"), TotalCosts ("@n-13.2b"), NettRealise ("@n-13.2b"))x"},
    {"MrSupp", "The suppliers file", "Supp", "", 6,
     R"x(SuppNumber, SuppCode, Name, TeleNumber, ContactPerson, Outstanding ("@n-14.2b"))x"},
    {"MrTranCo", "The transport costs per market", "TrCo", "", 9,
     R"x(TransportNumber ("@n_6"), FromDate ("@d6"), ToDate ("@d6"), MarketNumber, CropNumber, PackNumber, Cost ("@n13.2"), VatCode, VatStatus)x"},
    {"MrTrans", "The transporters file", "Trans", "", 10,
     R"x(TransportNumber ("@n_6"), TransportCode, Name, Add1, Add2, PostCode, Tel, Cell, Fax, ContactPerson)x"},
    {"MrTransT", "The temporary transport costs file", "TransT", "", 11,
     R"x(TransportNumber, DnNumber, DNDate ("@d17"), AgentNumber, DeliverTo, CropNumber, GradeNumber, PackNumber, QtyLoaded, Destroyed, TransportCosts ("@n13.2b"))x"},
    {"MrVat", "The Vat Rate file", "Vat", "", 3,
     R"x(VatCode, Description, VatRate)x"},
    {"MrW50", "The works file", "W50", "", 58,
     R"x(AccNumber ("@n13"), AgentNumber, CropNumber, VarietyNumber, HAutoNumber, FarmNumber ("@n-14"), LandNumber, GradeNumber, PackNumber, CountNumber ("@n-14"), MarketNumber ("@n-14"), PalNumber, PickByCode ("@n-7"), StoreNumber, TransportNumber, VatCode, SeasonCode, SuppNumber, Transdate ("@d17"), Description, QtyLoaded ("@n-13.3b"), QtySold ("@n-13.3b"), QtyDestroyed, QtyShort, SalesIncome ("@n-15.2b"), AveIncome ("@n-13.2b"), CostAmount ("@n-15.2b"), Outstanding ("@n-15.2b"), ProvDeductions ("@n-13.2b"), ConvMass ("@n10.2"), AveYield, AveMassUnit, IncomePerHA, ProdReceived, TotalSales ("@n-13.2b"), TotalPaid ("@n-13.2b"), TotalVat ("@n-13.2b"), DnNumber, Reference, ItemAutoNumber, SortCodes, AccCode, AgentCode, CropCode, VarietyCode, FarmCode, GradeCode, LandCode, MarketCode, PackCode, CountCode, PickCode, StoreCode, SuppCode, TransportCode, SalesDate ("@d17"), UnitPrice ("@n10.2"), PalletNo)x"},
    {"QzA90", "The Ascii file", "A90", "ASCII", 1,
     R"x(TxtLine)x"},
    {"QzA91", "The Imported sales data", "A91", "", 26,
     R"x(Product, Variety, Grade, Packaging, QtyReceived, MarketCode, DelNoteNumber, DateReceived, StdDateRec ("@d17"), RandValue ("@n13.2b"), DateSold, StdDateSold ("@d17"), QtySold, GoodsRecNote, Agent, ProducerCode, QtyDestroyed, MarketNumber, AgentNumber, CropNumber, VarietyNumber, GradeNumber, PackNumber, Count ("@n10.0"), LineNUmber, Posted)x"},
    {"QzA92", "The dictionary for imported sales data", "A92", "", 14,
     R"x(MarketCode, Product, Variety, Class, ContainerCode, AgentCode, GoodsRecNumber, MarketNumber, CropNumber, VarietyNumber, GradeNumber, PackNumber, AgentNumber, Count ("@n10.0"))x"},
    {"QzA93", "The Imported Pay data", "A93", "", 45,
     R"x(MRSDeliveryID, SalesAccountNo, OrvaSalesAccNo, PaymentDate, StdDatePay ("@d17"), PaymentType, GrossSales ("@n-15.2"), Vat, VatCode, NettSales ("@n-15.2"), Levy, LevyVat, LevyVatCode, Dues, DuesVat, DuesVatCode, Commission, CommissionVat, CommissionVatCode, BankCharges, BankChargesVat, BankChargesVatCode, FloorCharges, FloorChargesVat, FloorChargesVatCode, ColdStorage, ColdStorageVat, ColdStorageVatCode, Transport, TransportVat, TransportVatCode, OtherDeductions, OtherDeductionsVat, OtherDeductionsVayCode, OrvaDeliveryNo, Posted, OrvaSalesAcc, OrvaLevyAcc, OrvaDuesAcc, OrvaCommissionAcc, OrvaBankChargesAcc, OrvaFloorChargesAcc, OrvaColdStorageAcc, OrvaTransportAcc, OrvaOtherDeductionsAcc)x"},
    {"QzA94", "The dictionary for imported payment data", "A94", "", 9,
     R"x(OrvaSalesAcc, OrvaLevyAcc, OrvaDuesAcc, OrvaCommissionAcc, OrvaBankChargesAcc, OrvaFloorChargesAcc, OrvaColdChargesAcc, OrvaTransportAcc, OrvaOtherDeductionsAcc)x"},
    {"QzS90", "The Data Sets file", "S90", "", 14,
     R"x(DataSetNumber, DataSetName, DataSetDirectory, Add1, Add2, Add3, PostCode, Telephone, Cell, Fax, EMail, VATRegistration, DocImageLeft, DocImageRight)x"},
    {"QzS92", "Other user details", "S92", "", 8,
     R"x(DataSetNumber, CellNumber, AccountName, BankName, AccountNumber, BranchCode, BranchName, CompCode)x"},
};

// Ties one field of one file to its full description text. The first test only limits the length
// of descriptions, so a text is pinned down word for word only when it is listed here.
struct ExpectedDescription
{
    // A file label as in the table above, used to select the file in the dictionary.
    const char *file;
    // The field has to be named together with its file, because names repeat: VatStatus occurs in
    // MrAccs, MrMDed, MrPurcD and MrTranCo with a different text in each.
    const char *field;
    const char *description;
};

// The order is free here, as each row is looked up by file and field. The texts are compared
// exactly, including the double blank in the DeductType row and texts that break off in mid-word,
// such as the one for StoreNumber in MrDelND.
const ExpectedDescription expectedDescriptions[] = {
    {"MrAccs", "TypeOfDeduction", "Type 1=Fxd, 2=%, 3=Fxd bag, 4=FxdKg 5=In"},
    {"MrAccs", "VatStatus", "Whether the default Incl or Excl"},
    {"MrATrgt", "EvalPeriod", "Evaluate Weekly/Monthly"},
    {"MrCrop", "PostedTo", "Whether this crop has been posted to"},
    {"MrCrop", "Moisture", "The moisture % when buying"},
    {"MrCrop", "ThisCropUsesCounts", "Whether this crop uses counts"},
    {"MrCrop", "ThisCropUsesPackCodes", "This crop uses packaging"},
    {"MrDelND", "DNDate", "Date duplicated for sorting"},
    {"MrDelND", "StoreNumber", "The store code - if packed out of packho"},
    {"MrDelND", "PickByCode", "The person who harvested the product"},
    {"MrDelND", "Posted", "This detail has already been posted to history"},
    {"MrDelND", "TransportTransferred", "Whether Transport Data exported yet"},
    {"MrDelNH", "TranCode", "The Type of Delivery 0=Land 1=PackStore"},
    {"MrDelNH", "DeliveryType", "0=Send to Market 1=Internal"},
    {"MrDelNH", "StoreNumber", "The store code for int deliveries"},
    {"MrDelNH", "IsExport", "This is an Export Delivery Note"},
    {"MrDelNH", "DateString", "The date string to sort and search on"},
    {"MrHist", "YieldDescription", "The yield description from Pack files"},
    {"MrLand", "Units", "The no of ha."},
    {"MrMDed", "Amount", "The amount or comission %"},
    {"MrMDed", "VatStatus", "Is VAT (I)nclusive, or (E)xclusive"},
    {"MrMDed", "DeductType", "Deduct off 1=Gross Amount  2=Nett Amount"},
    {"MrPack", "Units", "How many kg one of them"},
    {"MrPack", "ProdCount", "How many items per pack"},
    {"MrPallet", "MixedPallet", "This is a mixed pallet"},
    {"MrPallet", "MarkRecord", "To mark this record"},
    {"MrPayH", "Transferred", "Whether the payments transferred"},
    {"MrPurcD", "TranCode", "Type of trans 0=Pack 1=Produce"},
    {"MrPurcD", "SuppNumber", "Duplicate this for sorting"},
    {"MrPurcD", "VatStatus", "Whether inclusive or exclusive"},
    {"MrPurcD", "PurchaseAmount", "The purchase amount (inclusive)"},
    {"MrPurcH", "PurchaseType", "The type 0=Packaging 1=Produce"},
    {"MrSAdv", "Transferred", "Whether sales transferred"},
    {"MrSpec", "PayDetail", "Whether to pay detail items or not"},
    {"MrSpec", "Prefix", "Prefix for delivery number"},
    {"MrSpec", "DeliveryNumber", "The starting delivery note number"},
    {"MrSpes", "LastBackup", "Transaction number with last backup"},
    {"MrTranCo", "VatStatus", "Whether Inclusive or Exclusive"},
    {"MrW50", "SortCodes", "A sort codes field (concatenate fields here)"},
    {"QzA91", "MarketNumber", "The Orva market #"},
    {"QzA91", "Posted", "Whether posted or not 0=No 1=Yes"},
    {"QzA92", "Class", "The Grade or Class from txt file"},
    {"QzA93", "Posted", "Whether posted or not 0=No 1=Yes"},
    {"QzS92", "CompCode", "Company code for Standard Bank (CATS)"},
};

// The parsed form of one item from a field list, used only while a file's rows are being compared.
struct ExpectedField
{
    QString name;
    QString picture;   // empty: the type's default
};

// Splits a packed field list into names and pictures, keeping the order. For example,
// TypeOfDeduction ("@n4"), Description gives two entries: TypeOfDeduction with @n4, and
// Description with an empty picture. No picture may contain a comma followed by a blank, since the
// split would cut it in two.
std::vector<ExpectedField> parseFields(const char *text)
{
    std::vector<ExpectedField> fields;
    // Group 1 is the name, group 2 the picture without its quotes; the part in parentheses is
    // optional. The anchors make the whole item match, so stray text after a name is reported and
    // not silently dropped. The raw string needs its own delimiter because the pattern itself
    // contains a closing parenthesis followed by a quote, which would end a plain raw string
    // early. Being static, the pattern is built once for all files.
    static const QRegularExpression item(QStringLiteral(R"re(^(\w+)(?: \("([^"]+)"\))?$)re"));
    for (const QString &part : QString::fromUtf8(text).split(QStringLiteral(", "))) {
        const auto m = item.match(part.trimmed());
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so can't be
        // used in a function that returns a vector. The message shows the item that could not be
        // read.
        EXPECT_TRUE(m.hasMatch()) << part.toStdString();
        // An item that failed to match is still added, with an empty name. The number of entries
        // then stays in step with the list, and the later items keep their positions. When the
        // optional group took no part in the match, captured(2) is a null string, which isEmpty()
        // treats as no picture.
        fields.push_back({m.captured(1), m.captured(2)});
    }
    return fields;
}

// The display picture a field of this type shows when the list gives none.
QString defaultPicture(const QString &type)
{
    // STRING and DECIMAL are left out on purpose of this map, as the first test handles them by
    // prefix before it gets here: their pictures vary from field to field. As an example of a
    // lookup, LandNumber in MrLand has no picture in the table and is a ULONG, so @n13 is
    // expected.
    static const std::map<QString, QString> pictures = {
        {"BYTE", "@n3"},     {"SHORT", "@n-6"},    {"USHORT", "@n6"},   {"LONG", "@n-13"},
        {"ULONG", "@n13"},   {"REAL", "@n13.3b"},  {"SREAL", "@n4.1"},  {"DATE", "@d17"},
        {"MEMO", "@s255"},
    };
    const auto it = pictures.find(type);
    // A type that is not in the map yields an empty string, so a field of such a type passes only
    // if its own picture is empty too. A new type with a default picture therefore needs an entry
    // above.
    return it == pictures.end() ? QString() : it->second;
}

// Gives each test a freshly described dictionary. GoogleTest builds a new fixture object for every
// test, so the entries that one test adds or the file it selects do not carry over to the next.
class DescriptionTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before DescribeAllFiles: this hands the dictionary the queue that the
        // descriptions go into, and the tests read that same queue directly through files.
        dictionary.SETFILEDEFQ(files);
        DescribeAllFiles(dictionary);
    }
    // Runs after the test body even when an ASSERT has ended it early, and while both members
    // still exist.
    void TearDown() override { dictionary.FREEFILEDEFQ(files); }

    // Declared before the dictionary, so it is constructed first and destroyed last; the
    // dictionary works on this queue and must not outlive it.
    FILEDEFQTYPE files;
    PRODICTIONARYCLASS dictionary;
};

} // namespace

// Walks the table and the queue side by side. Checks that later steps depend on are ASSERTs and
// end the test at once; the others are EXPECTs, so that one run reports as many differences as
// possible.
TEST_F(DescriptionTable, ListsEveryFileAndFieldOfADataSet)
{
    // Has to be fatal: the loop runs over files.size() and uses the same index in expectedFiles,
    // so a longer queue would read past the end of the table.
    ASSERT_EQ(files.size(), std::size(expectedFiles));
    int rows = 0;
    for (size_t f = 0; f < files.size(); ++f) {
        const ExpectedFile &doc = expectedFiles[f];
        const FileDefEntry &file = files[f];
        // Adds the label to every failure message raised in this pass of the loop; without it a
        // mismatch could not be traced to its file.
        SCOPED_TRACE(doc.label);
        EXPECT_EQ(file.FILENAME, QString::fromUtf8(doc.label));
        EXPECT_EQ(file.FILEDESCRIPTION, QString::fromUtf8(doc.description));
        EXPECT_EQ(file.FILEPREFIX, QString::fromUtf8(doc.prefix));
        // Tests the first character, so the empty string takes the else branch. In the table only
        // QzA90 names a driver.
        if (*doc.driver)
            EXPECT_EQ(file.FILEDRIVER, QString::fromUtf8(doc.driver));
        else
            EXPECT_NE(file.FILEDRIVER, QStringLiteral("ASCII"));
        // Guards the dereferences of FIELDQ that follow.
        ASSERT_TRUE(file.FIELDQ);
        const std::vector<ExpectedField> fields = parseFields(doc.fields);
        // Checks the table against itself before the dictionary's rows are looked at: the parsed
        // list must have as many entries as the row count says. A failure here points to the
        // table, not to the described files.
        ASSERT_EQ(int(fields.size()), doc.rows);
        // The data sets' layout carries one field more than listed here: the mark of a removed set,
        // which the data-set list keeps so that a removed set can be brought back.
        const bool removedMark = file.FILENAME == QLatin1String("QzS90");
        // For QzS90 the table lists 14 fields, so 15 are required; for any other file the sizes
        // must be equal. It is fatal because the loop below indexes the file's rows by the length
        // of the parsed list.
        ASSERT_EQ(file.FIELDQ->size(), fields.size() + (removedMark ? 1 : 0));
        if (removedMark) {
            // The extra row must be the last one, so that the 14 listed fields keep their indexes.
            // The loop below does not reach it, which is why its name and type are checked here.
            EXPECT_EQ(file.FIELDQ->back().FIELDNAME, QStringLiteral("Removed"));
            EXPECT_EQ(file.FIELDQ->back().FIELDTYPE, QStringLiteral("BYTE"));
        }
        // Counts the listed fields only, so the extra row of QzS90 is not part of the total. After
        // the first three files the sum is 2 + 14 + 10 = 26.
        rows += int(fields.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            const FIELDDEFQTYPE &row = (*file.FIELDQ)[i];
            SCOPED_TRACE(fields[i].name.toStdString());
            EXPECT_EQ(row.FIELDNAME, fields[i].name);
            // An upper limit on the length in characters; an empty description would pass as well.
            EXPECT_LE(row.FIELDDESCRIPTION.size(), 80);
            EXPECT_TRUE(row.EXTERNALNAME.isEmpty());
            // One check for all four dimensions: as long as none is negative, the sum is zero only
            // if each of them is, which means that no field is described as an array.
            EXPECT_EQ(row.DIM1 + row.DIM2 + row.DIM3 + row.DIM4, 0);
            // The order of these branches matters. STRING comes first, so such a field needs only
            // a picture starting with @s whatever its length, and a picture listed for it in the
            // table would not be compared. After that a listed picture wins over the rules for the
            // type.
            if (row.FIELDTYPE == QLatin1String("STRING")) {
                EXPECT_TRUE(row.FIELDPICTURE.startsWith(QLatin1String("@s"))) << row.FIELDPICTURE.toStdString();
            } else if (!fields[i].picture.isEmpty()) {
                // An exact match, so a trailing b or a minus sign counts: @n13.2 and @n13.2b are
                // different pictures.
                EXPECT_EQ(row.FIELDPICTURE, fields[i].picture);
            } else if (row.FIELDTYPE == QLatin1String("DECIMAL")) {
                // Only the start is fixed, because the number of decimals may differ between
                // fields: @n-13.2 and @n-13.3b would both pass. A DECIMAL field that needs another
                // width has to have its picture in the table.
                EXPECT_TRUE(row.FIELDPICTURE.startsWith(QLatin1String("@n-13."))) << row.FIELDPICTURE.toStdString();
            } else {
                EXPECT_EQ(row.FIELDPICTURE, defaultPicture(row.FIELDTYPE)) << row.FIELDTYPE.toStdString();
            }
        }
    }
    // The sum of the row counts in the table. Every file has already been checked against its own
    // count, so this catches changes to the table as a whole and has to be adjusted whenever a
    // listed field is added or removed.
    EXPECT_EQ(rows, 711);
}

// Finds each listed field by name and compares its text exactly. Unlike the first test it goes
// through SETTOFIELDQ and current(), so it also exercises the lookup by label.
TEST_F(DescriptionTable, DescriptionsThatCarryCodesAndRules)
{
    for (const ExpectedDescription &doc : expectedDescriptions) {
        // Names both file and field, since neither alone identifies the row that failed.
        SCOPED_TRACE(std::string(doc.file) + " " + doc.field);
        // Selects the file that current() refers to on the next line. If the label is not found
        // the test has to stop, or the field would be searched for in a file that was not asked
        // for.
        ASSERT_TRUE(dictionary.SETTOFIELDQ(QString::fromUtf8(doc.file)));
        const FieldDefQ &fields = *dictionary.current().FIELDQ;
        // Takes the first row with that name; the position within the file plays no part here, as
        // the first test has already covered the order.
        const auto it = std::find_if(fields.begin(), fields.end(),
                                     [&](const FIELDDEFQTYPE &f) { return f.FIELDNAME == QLatin1String(doc.field); });
        // Must be fatal, because the next line dereferences the iterator and end() may not be
        // dereferenced.
        ASSERT_NE(it, fields.end());
        EXPECT_EQ(it->FIELDDESCRIPTION, QString::fromUtf8(doc.description));
    }
}

// Looks closely at a few rows, with their types, which the table does not list, and then checks
// that each alias has the same fields as the file it stands for.
TEST_F(DescriptionTable, LandSeasonsAndAliases)
{
    ASSERT_TRUE(dictionary.SETTOFIELDQ(QStringLiteral("MrLand")));
    // A reference to the selected entry. It is used only up to the next SETTOFIELDQ, so nothing
    // here depends on what it refers to once another file is selected.
    const FileDefEntry &land = dictionary.current();
    EXPECT_EQ(land.FILEPREFIX, QStringLiteral("Land"));
    EXPECT_EQ(land.FILEDESCRIPTION, QStringLiteral("Land file"));
    // Also protects the calls to front() below, which need at least one row.
    ASSERT_EQ(land.FIELDQ->size(), 12u);
    // A known case of a default picture: the table gives none for LandNumber, and its type ULONG
    // leads to @n13 in defaultPicture.
    EXPECT_EQ(land.FIELDQ->front().FIELDNAME, QStringLiteral("LandNumber"));
    EXPECT_EQ(land.FIELDQ->front().FIELDTYPE, QStringLiteral("ULONG"));
    EXPECT_EQ(land.FIELDQ->front().FIELDPICTURE, QStringLiteral("@n13"));

    ASSERT_TRUE(dictionary.SETTOFIELDQ(QStringLiteral("MrSeas")));
    // Taken from the end because ManagementNotes is the last of the five fields listed for MrSeas,
    // so this also pins down its position.
    const FIELDDEFQTYPE &notes = dictionary.current().FIELDQ->back();
    EXPECT_EQ(notes.FIELDNAME, QStringLiteral("ManagementNotes"));
    EXPECT_EQ(notes.FIELDTYPE, QStringLiteral("MEMO"));
    EXPECT_EQ(notes.FIELDPICTURE, QStringLiteral("@s255"));

    // Only the fields are shared within a pair; label, prefix and file description differ.
    // MrAcSale, for instance, has the prefix AcSale and MrAccs has Accs, yet both list the same 8
    // fields.
    const struct { const char *alias, *base; } aliases[] = {
        {"MrAcSale", "MrAccs"}, {"MrItBUp", "MrItem"}, {"MrPayDA", "MrPayD"}};
    for (const auto &a : aliases) {
        SCOPED_TRACE(a.alias);
        ASSERT_TRUE(dictionary.SETTOFIELDQ(QString::fromUtf8(a.base)));
        // Bound to the field queue itself and not to the entry that holds it, because the
        // selection moves to the alias on the next line while both queues are needed in the loop.
        // The base file's rows must therefore stay in place when another file is selected.
        const FieldDefQ &base = *dictionary.current().FIELDQ;
        ASSERT_TRUE(dictionary.SETTOFIELDQ(QString::fromUtf8(a.alias)));
        const FieldDefQ &alias = *dictionary.current().FIELDQ;
        // Fatal, since the loop uses one index for both queues.
        ASSERT_EQ(alias.size(), base.size());
        // Stricter than the first test: types, complete pictures and descriptions must agree,
        // including the lengths in STRING pictures that are otherwise left open. A change to a
        // base file's fields thus has to be made in its alias as well.
        for (size_t i = 0; i < base.size(); ++i) {
            EXPECT_EQ(alias[i].FIELDNAME, base[i].FIELDNAME);
            EXPECT_EQ(alias[i].FIELDTYPE, base[i].FIELDTYPE);
            EXPECT_EQ(alias[i].FIELDPICTURE, base[i].FIELDPICTURE);
            EXPECT_EQ(alias[i].FIELDDESCRIPTION, base[i].FIELDDESCRIPTION);
        }
    }
}

// Fixes what happens on a repeated call: nothing is replaced or merged, and each file gets a
// second entry. A caller that wants a single set must not run the description twice on the same
// queue.
TEST_F(DescriptionTable, ASecondRunAddsEverythingAgain)
{
    // The second run, as SetUp has already done the first. With 63 files in the table the queue
    // must now hold 126 entries.
    DescribeAllFiles(dictionary);
    ASSERT_EQ(files.size(), 2 * std::size(expectedFiles));
    // Sorted by label: each file's two entries stand side by side, each with its own rows.
    EXPECT_EQ(files[0].FILENAME, files[1].FILENAME);
    // Both entries are for MrA01 and should have its 2 fields each. Had the second run appended
    // its rows to the first entry's queue, the sizes would differ, for example 4 against 0.
    EXPECT_EQ(files[0].FIELDQ->size(), files[1].FIELDQ->size());
    // Checks the doubling at another place than the front of the queue: QzA90 is the one file with
    // this driver, so two runs must give exactly two such entries.
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [](const FileDefEntry &f) { return f.FILEDRIVER == QLatin1String("ASCII"); }),
              2);
}
