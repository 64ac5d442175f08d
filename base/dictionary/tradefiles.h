// Record buffers of the trade files: delivery notes and their lines and notes, memorised notes,
// sales advices, payments and reconciliations. Each struct is the packed byte layout of one record
// (fields in declaration order, no gaps); the asserts pin every offset and the record size, so a
// change to a declaration that moves a field fails the build. Reach a thread's buffers and
// managers through the accessors at the end (see dictionary.h).
#pragma once

#include <cstddef>

#include <QtGlobal>

#include "zrv01_export.h"

namespace rt {
class FileManager;
class RelationManager;
} // namespace rt

#pragma pack(push, 1)

// MrDelNH "The delivery notes header file": 250 bytes.
struct MrDelNHRecord
{
    char DNNumber[10];                 // The delivery note number
    qint32 DNDate;                     // day number; The date
    quint32 HAutoNumber;               // The header auto number for del notes
    qint32 MarketNumber;               // The market number delivering to
    quint32 AgentNumber;               // The agents number
    char DeliverTo[25];                // Deliver to name
    char DeliverToAdd1[25];            // Delivery address
    char DeliverToAdd2[25];            // Delivery address
    char OrderNumber[12];              // The order number
    qint32 CratesOut;                  // The number of crates sent
    qint32 CratesIn;                   // The number of crates returned
    quint32 TransportNumber;           // The transporters code
    char VehRegistration[30];          // The lorries registration number
    double TotalSales;                 // The sales total due
    double TotalPaid;                  // The total amount paid
    unsigned char TotalOutstanding[7]; // packed BCD, 2 places; The outstanding amount
    double ProvDeductions;             // The provisional deductions
    double ActualCosts;                // The actual costs recorded
    double UnitsLoaded;                // The # of units loaded
    double UnitsDestroyed;             // The # of units destroyed
    double UnitsSold;                  // The # sold
    quint8 TranCode;                   // The Type of Delivery 0=Land 1=PackStore
    quint8 DeliveryType;               // 0=Send to Market 1=Internal
    quint32 StoreNumber;               // The store code for int deliveries
    qint32 DateReceived;               // day number; The date the market received
    quint8 IsExport;                   // This is an Export Delivery Note
    char GRNumber[10];                 // The goods received number
    char DateString[8];                // The date string to sort and search on
    qint16 PrintCopies;                // The # of copies to print
    quint8 Complete;                   // BYTE
};

// MrDelND "The delivery notes detail file": 239 bytes.
struct MrDelNDRecord
{
    char DNNumber[10];           // The delivery note number
    quint32 HAutoNumber;         // The header auto number
    qint32 ItemAutoNumber;       // The auto number of line item
    qint32 DNDate;               // day number; Date duplicated for sorting
    qint16 MemoNumber;           // The memonumber key
    double QtyLoaded;            // The quantity loaded
    quint32 LandNumber;          // The land number
    quint32 FarmNumber;          // The farm it couples to
    quint32 StoreNumber;         // The store code - if packed out of packho
    quint32 CropNumber;          // The crop number
    quint16 VarietyNumber;       // The variety number
    quint32 GradeNumber;         // The grades number
    quint32 PackNumber;          // The pakaging number
    qint32 CountNumber;          // The auto count number
    double QtySold;              // The quantity sold
    double QtyShort;             // The quantity still outstanding
    double SalesIncome;          // The sales income
    double AveIncome;            // The average income
    double TransportCosts;       // The transport costs on this item
    char VatCode[2];             // The vat code
    double TransportVAT;         // The VAT amount on transport
    double Destroyed;            // How many units destroyed
    qint32 ItemNumber;           // The stock item number
    qint32 BreakUpNumber;        // The break up item number
    qint32 BreakUpQuantity;      // The break up quantity for item break ups
    double Deductions;           // Provisional Deductions
    double QtyPaid;              // The quantity paid for
    double ActualCosts;          // The actual costs per line item
    qint16 PickByCode;           // The person who harvested the product
    double OwnQty;               // Own quantity delivered
    float OwnMoisture;           // Moisture %
    double PieceAmount;          // The amount due for harvesting
    double ConvMass;             // The converted mass produced
    quint16 Posted;              // This detail has already been posted to history
    quint8 TransportTransferred; // Whether Transport Data exported yet
    double ExportRejected;       // The quantity of export rejected items
    qint32 ReconNumber;          // The reconciliation number
    char PalletBarCode[20];      // STRING(20)
    char PalletNo[18];           // STRING(18)
};

// MrSAdv "The sales advices file": 106 bytes.
struct MrSAdvRecord
{
    char DNNumber[10];          // The delivery note number
    qint32 ItemAutoNumber;      // The Del Note Item Auto Number
    qint32 SalesDate;           // day number; The sales date
    quint32 CropNumber;         // The crop sold
    quint16 VarietyNumber;      // The variety number
    quint32 GradeNumber;        // The grade sold
    quint32 PackNumber;         // The packaging sold
    double QtySold;             // The quantity sold
    double Destroyed;           // The quantity destroyed
    double ExportRejected;      // The exported produce rejected
    double PriceSold;           // The price sold for
    double SalesIncome;         // The extended income
    double Deductions;          // The provisional deductions
    char VatCode[2];            // STRING(2)
    unsigned char VatAmount[5]; // packed BCD, 2 places
    quint8 Transferred;         // Whether sales transferred
    char PalletNo[18];          // STRING(18)
};

// MrPayH "The payments header file": 96 bytes.
struct MrPayHRecord
{
    qint32 PayAutoNumber;    // The payments auto number
    quint32 AgentNumber;     // The agents number
    qint32 DatePaid;         // day number; The date paid
    char Reference[15];      // The reference number
    double GrossAmount;      // The gross amount
    double TotalPaid;        // The total amount paid
    double TotalAdjustments; // The total adjustments
    double NettIncome;       // The Nett Incme after adjustments
    qint32 AccNumber;        // The Sales account number
    double VatAmount;        // The vat received
    double VatPaid;          // The VAT Paid on adjustments
    double NoOfItems;        // The number of items
    double TotalMass;        // The total mass paying for
    quint8 Transferred;      // Whether the payments transferred
};

// MrPayD "The Payments detail file": 66 bytes.
struct MrPayDRecord
{
    qint32 PayAutoNumber;       // The payment auto number form header
    char DnNumber[10];          // The delivery note it is paying
    qint32 ItemAutoNumber;      // The coupling to delivery note detail
    qint32 DetailCostNumber;    // LONG
    quint32 AccNumber;          // The Sales Account
    double QtyPaid;             // The quantity paid
    double UnitPrice;           // The paid unit price
    double AmountPaid;          // The amount paid
    quint8 IsExport;            // This is an Export payment
    unsigned char VatAmount[7]; // packed BCD, 2 places; The Vat amount
    double NettAmount;          // Amount paid minus cost
};

// MrPayC "The payment costs": 68 bytes.
struct MrPayCRecord
{
    qint32 PayAutoNumber;    // The coupling to payment header
    char DnNumber[10];       // STRING(10)
    qint32 DetailCostNumber; // LONG
    qint32 AccNumber;        // The account number
    double CostAmount;       // The cost amount
    double IncomeAmount;     // Any additional amount
    char VatCode[2];         // The vat code
    double VatPart;          // The Vat part
    qint32 TranDate;         // day number; Duplicate for sorting
    double QuantityPaid;     // The quantity paid for fixed cost deducti
    double MassPaid;         // The total mass paid
};

// MrNotes "Delivery note notes": 44 bytes.
struct MrNotesRecord
{
    char NoteCode[4];     // The note code
    char Description[40]; // The description
};

// MrDNNote "The notes for the delivery notes": 22 bytes.
struct MrDNNoteRecord
{
    quint32 HAutoNumber;     // The header auto number for del notes
    char NoteCode[4];        // The note code
    unsigned char Qty[7];    // packed BCD, 3 places; Any quantity
    unsigned char Amount[7]; // packed BCD, 2 places; The amount
};

// MrMemo "The memorized delivery notes": 59 bytes.
struct MrMemoRecord
{
    qint16 MemoNumber;      // The memorized auto number
    char MemoWord[15];      // The memorized key words
    quint32 LandNumber;     // The lands number
    quint32 StoreNumber;    // The store deliveries
    quint32 CropNumber;     // The crops number
    quint16 VarietyNumber;  // The variety number
    quint32 GradeNumber;    // The grade used
    quint32 PackNumber;     // The packaging
    qint32 CountNumber;     // The auto count number
    qint32 Quantity;        // The quantity loaded memorised for
    qint32 ItemNumber;      // The item number in stock
    qint32 BreakUpNumber;   // The break up number memorized for
    qint32 BreakUpQuantity; // The break up quantity memorized for
};

// MrRecon "The transporter reconciliation": 36 bytes.
struct MrReconRecord
{
    qint32 ReconNumber;          // The reconciliation number
    quint32 TransportNumber;     // The transporters auto number
    unsigned char ReconDate[4];  // day, month, 16-bit year; The date reconciled
    unsigned char AmountDue[7];  // packed BCD, 2 places; The amount due
    char PayReferenceNumber[10]; // The payment reference
    unsigned char AmountPaid[7]; // packed BCD, 2 places; The amount paid
};
#pragma pack(pop)

static_assert(sizeof(MrDelNHRecord) == 250);
static_assert(offsetof(MrDelNHRecord, DNNumber) == 0);
static_assert(offsetof(MrDelNHRecord, DNDate) == 10);
static_assert(offsetof(MrDelNHRecord, HAutoNumber) == 14);
static_assert(offsetof(MrDelNHRecord, MarketNumber) == 18);
static_assert(offsetof(MrDelNHRecord, AgentNumber) == 22);
static_assert(offsetof(MrDelNHRecord, DeliverTo) == 26);
static_assert(offsetof(MrDelNHRecord, DeliverToAdd1) == 51);
static_assert(offsetof(MrDelNHRecord, DeliverToAdd2) == 76);
static_assert(offsetof(MrDelNHRecord, OrderNumber) == 101);
static_assert(offsetof(MrDelNHRecord, CratesOut) == 113);
static_assert(offsetof(MrDelNHRecord, CratesIn) == 117);
static_assert(offsetof(MrDelNHRecord, TransportNumber) == 121);
static_assert(offsetof(MrDelNHRecord, VehRegistration) == 125);
static_assert(offsetof(MrDelNHRecord, TotalSales) == 155);
static_assert(offsetof(MrDelNHRecord, TotalPaid) == 163);
static_assert(offsetof(MrDelNHRecord, TotalOutstanding) == 171);
static_assert(offsetof(MrDelNHRecord, ProvDeductions) == 178);
static_assert(offsetof(MrDelNHRecord, ActualCosts) == 186);
static_assert(offsetof(MrDelNHRecord, UnitsLoaded) == 194);
static_assert(offsetof(MrDelNHRecord, UnitsDestroyed) == 202);
static_assert(offsetof(MrDelNHRecord, UnitsSold) == 210);
static_assert(offsetof(MrDelNHRecord, TranCode) == 218);
static_assert(offsetof(MrDelNHRecord, DeliveryType) == 219);
static_assert(offsetof(MrDelNHRecord, StoreNumber) == 220);
static_assert(offsetof(MrDelNHRecord, DateReceived) == 224);
static_assert(offsetof(MrDelNHRecord, IsExport) == 228);
static_assert(offsetof(MrDelNHRecord, GRNumber) == 229);
static_assert(offsetof(MrDelNHRecord, DateString) == 239);
static_assert(offsetof(MrDelNHRecord, PrintCopies) == 247);
static_assert(offsetof(MrDelNHRecord, Complete) == 249);

static_assert(sizeof(MrDelNDRecord) == 239);
static_assert(offsetof(MrDelNDRecord, DNNumber) == 0);
static_assert(offsetof(MrDelNDRecord, HAutoNumber) == 10);
static_assert(offsetof(MrDelNDRecord, ItemAutoNumber) == 14);
static_assert(offsetof(MrDelNDRecord, DNDate) == 18);
static_assert(offsetof(MrDelNDRecord, MemoNumber) == 22);
static_assert(offsetof(MrDelNDRecord, QtyLoaded) == 24);
static_assert(offsetof(MrDelNDRecord, LandNumber) == 32);
static_assert(offsetof(MrDelNDRecord, FarmNumber) == 36);
static_assert(offsetof(MrDelNDRecord, StoreNumber) == 40);
static_assert(offsetof(MrDelNDRecord, CropNumber) == 44);
static_assert(offsetof(MrDelNDRecord, VarietyNumber) == 48);
static_assert(offsetof(MrDelNDRecord, GradeNumber) == 50);
static_assert(offsetof(MrDelNDRecord, PackNumber) == 54);
static_assert(offsetof(MrDelNDRecord, CountNumber) == 58);
static_assert(offsetof(MrDelNDRecord, QtySold) == 62);
static_assert(offsetof(MrDelNDRecord, QtyShort) == 70);
static_assert(offsetof(MrDelNDRecord, SalesIncome) == 78);
static_assert(offsetof(MrDelNDRecord, AveIncome) == 86);
static_assert(offsetof(MrDelNDRecord, TransportCosts) == 94);
static_assert(offsetof(MrDelNDRecord, VatCode) == 102);
static_assert(offsetof(MrDelNDRecord, TransportVAT) == 104);
static_assert(offsetof(MrDelNDRecord, Destroyed) == 112);
static_assert(offsetof(MrDelNDRecord, ItemNumber) == 120);
static_assert(offsetof(MrDelNDRecord, BreakUpNumber) == 124);
static_assert(offsetof(MrDelNDRecord, BreakUpQuantity) == 128);
static_assert(offsetof(MrDelNDRecord, Deductions) == 132);
static_assert(offsetof(MrDelNDRecord, QtyPaid) == 140);
static_assert(offsetof(MrDelNDRecord, ActualCosts) == 148);
static_assert(offsetof(MrDelNDRecord, PickByCode) == 156);
static_assert(offsetof(MrDelNDRecord, OwnQty) == 158);
static_assert(offsetof(MrDelNDRecord, OwnMoisture) == 166);
static_assert(offsetof(MrDelNDRecord, PieceAmount) == 170);
static_assert(offsetof(MrDelNDRecord, ConvMass) == 178);
static_assert(offsetof(MrDelNDRecord, Posted) == 186);
static_assert(offsetof(MrDelNDRecord, TransportTransferred) == 188);
static_assert(offsetof(MrDelNDRecord, ExportRejected) == 189);
static_assert(offsetof(MrDelNDRecord, ReconNumber) == 197);
static_assert(offsetof(MrDelNDRecord, PalletBarCode) == 201);
static_assert(offsetof(MrDelNDRecord, PalletNo) == 221);

static_assert(sizeof(MrSAdvRecord) == 106);
static_assert(offsetof(MrSAdvRecord, DNNumber) == 0);
static_assert(offsetof(MrSAdvRecord, ItemAutoNumber) == 10);
static_assert(offsetof(MrSAdvRecord, SalesDate) == 14);
static_assert(offsetof(MrSAdvRecord, CropNumber) == 18);
static_assert(offsetof(MrSAdvRecord, VarietyNumber) == 22);
static_assert(offsetof(MrSAdvRecord, GradeNumber) == 24);
static_assert(offsetof(MrSAdvRecord, PackNumber) == 28);
static_assert(offsetof(MrSAdvRecord, QtySold) == 32);
static_assert(offsetof(MrSAdvRecord, Destroyed) == 40);
static_assert(offsetof(MrSAdvRecord, ExportRejected) == 48);
static_assert(offsetof(MrSAdvRecord, PriceSold) == 56);
static_assert(offsetof(MrSAdvRecord, SalesIncome) == 64);
static_assert(offsetof(MrSAdvRecord, Deductions) == 72);
static_assert(offsetof(MrSAdvRecord, VatCode) == 80);
static_assert(offsetof(MrSAdvRecord, VatAmount) == 82);
static_assert(offsetof(MrSAdvRecord, Transferred) == 87);
static_assert(offsetof(MrSAdvRecord, PalletNo) == 88);

static_assert(sizeof(MrPayHRecord) == 96);
static_assert(offsetof(MrPayHRecord, PayAutoNumber) == 0);
static_assert(offsetof(MrPayHRecord, AgentNumber) == 4);
static_assert(offsetof(MrPayHRecord, DatePaid) == 8);
static_assert(offsetof(MrPayHRecord, Reference) == 12);
static_assert(offsetof(MrPayHRecord, GrossAmount) == 27);
static_assert(offsetof(MrPayHRecord, TotalPaid) == 35);
static_assert(offsetof(MrPayHRecord, TotalAdjustments) == 43);
static_assert(offsetof(MrPayHRecord, NettIncome) == 51);
static_assert(offsetof(MrPayHRecord, AccNumber) == 59);
static_assert(offsetof(MrPayHRecord, VatAmount) == 63);
static_assert(offsetof(MrPayHRecord, VatPaid) == 71);
static_assert(offsetof(MrPayHRecord, NoOfItems) == 79);
static_assert(offsetof(MrPayHRecord, TotalMass) == 87);
static_assert(offsetof(MrPayHRecord, Transferred) == 95);

static_assert(sizeof(MrPayDRecord) == 66);
static_assert(offsetof(MrPayDRecord, PayAutoNumber) == 0);
static_assert(offsetof(MrPayDRecord, DnNumber) == 4);
static_assert(offsetof(MrPayDRecord, ItemAutoNumber) == 14);
static_assert(offsetof(MrPayDRecord, DetailCostNumber) == 18);
static_assert(offsetof(MrPayDRecord, AccNumber) == 22);
static_assert(offsetof(MrPayDRecord, QtyPaid) == 26);
static_assert(offsetof(MrPayDRecord, UnitPrice) == 34);
static_assert(offsetof(MrPayDRecord, AmountPaid) == 42);
static_assert(offsetof(MrPayDRecord, IsExport) == 50);
static_assert(offsetof(MrPayDRecord, VatAmount) == 51);
static_assert(offsetof(MrPayDRecord, NettAmount) == 58);

// MrPayDA: the alias of MrPayD, a second buffer over the same records.
using MrPayDARecord = MrPayDRecord;

static_assert(sizeof(MrPayCRecord) == 68);
static_assert(offsetof(MrPayCRecord, PayAutoNumber) == 0);
static_assert(offsetof(MrPayCRecord, DnNumber) == 4);
static_assert(offsetof(MrPayCRecord, DetailCostNumber) == 14);
static_assert(offsetof(MrPayCRecord, AccNumber) == 18);
static_assert(offsetof(MrPayCRecord, CostAmount) == 22);
static_assert(offsetof(MrPayCRecord, IncomeAmount) == 30);
static_assert(offsetof(MrPayCRecord, VatCode) == 38);
static_assert(offsetof(MrPayCRecord, VatPart) == 40);
static_assert(offsetof(MrPayCRecord, TranDate) == 48);
static_assert(offsetof(MrPayCRecord, QuantityPaid) == 52);
static_assert(offsetof(MrPayCRecord, MassPaid) == 60);

static_assert(sizeof(MrNotesRecord) == 44);
static_assert(offsetof(MrNotesRecord, NoteCode) == 0);
static_assert(offsetof(MrNotesRecord, Description) == 4);

static_assert(sizeof(MrDNNoteRecord) == 22);
static_assert(offsetof(MrDNNoteRecord, HAutoNumber) == 0);
static_assert(offsetof(MrDNNoteRecord, NoteCode) == 4);
static_assert(offsetof(MrDNNoteRecord, Qty) == 8);
static_assert(offsetof(MrDNNoteRecord, Amount) == 15);

static_assert(sizeof(MrMemoRecord) == 59);
static_assert(offsetof(MrMemoRecord, MemoNumber) == 0);
static_assert(offsetof(MrMemoRecord, MemoWord) == 2);
static_assert(offsetof(MrMemoRecord, LandNumber) == 17);
static_assert(offsetof(MrMemoRecord, StoreNumber) == 21);
static_assert(offsetof(MrMemoRecord, CropNumber) == 25);
static_assert(offsetof(MrMemoRecord, VarietyNumber) == 29);
static_assert(offsetof(MrMemoRecord, GradeNumber) == 31);
static_assert(offsetof(MrMemoRecord, PackNumber) == 35);
static_assert(offsetof(MrMemoRecord, CountNumber) == 39);
static_assert(offsetof(MrMemoRecord, Quantity) == 43);
static_assert(offsetof(MrMemoRecord, ItemNumber) == 47);
static_assert(offsetof(MrMemoRecord, BreakUpNumber) == 51);
static_assert(offsetof(MrMemoRecord, BreakUpQuantity) == 55);

static_assert(sizeof(MrReconRecord) == 36);
static_assert(offsetof(MrReconRecord, ReconNumber) == 0);
static_assert(offsetof(MrReconRecord, TransportNumber) == 4);
static_assert(offsetof(MrReconRecord, ReconDate) == 8);
static_assert(offsetof(MrReconRecord, AmountDue) == 12);
static_assert(offsetof(MrReconRecord, PayReferenceNumber) == 19);
static_assert(offsetof(MrReconRecord, AmountPaid) == 29);

// Key numbers, in declaration order (the argument of the managers' keyed reads).
// MrDelNH
constexpr int DELNH_HAUTONUMBERKEY = 0;
constexpr int DELNH_DNNUMBERKEY = 1;
constexpr int DELNH_AGENTNUMBERKEY = 2;
constexpr int DELNH_AGENTDELNOTEKEY = 3;
constexpr int DELNH_MARKETDELDATENOKEY = 4;
constexpr int DELNH_TRANSPORTNUMBERKEY = 5;
constexpr int DELNH_TRANCODEKEY = 6;
constexpr int DELNH_DELIVERYTYPEKEY = 7;
constexpr int DELNH_STORENUMBERKEY = 8;
constexpr int DELNH_KEYDATESTRINGDELNOTE = 9;

// MrDelND
constexpr int DELND_HAUTONUMBERKEY = 0;
constexpr int DELND_ITEMAUTONUMBERKEY = 1;
constexpr int DELND_MEMONUMBERKEY = 2;
constexpr int DELND_LANDNUMBERKEY = 3;
constexpr int DELND_FARMNUMBERKEY = 4;
constexpr int DELND_STORENUMBERKEY = 5;
constexpr int DELND_CROPNUMBERKEY = 6;
constexpr int DELND_VARIETYNUMBERKEY = 7;
constexpr int DELND_GRADENUMBERKEY = 8;
constexpr int DELND_PACKNUMBERKEY = 9;
constexpr int DELND_KEYCOUNTNUMBER = 10;
constexpr int DELND_ITEMNUMBERKEY = 11;
constexpr int DELND_BREAKUPNUMBERKEY = 12;
constexpr int DELND_PICKBYCODEKEY = 13;
constexpr int DELND_VATCODEKEY = 14;
constexpr int DELND_KEYFRUITSPEC = 15;
constexpr int DELND_KEYRECONNUMBER = 16;
constexpr int DELND_PALLETNRKEY = 17;

// MrSAdv
constexpr int SADV_FULLCODEKEY = 0;
constexpr int SADV_ITEMAUTONUMBERKEY = 1;
constexpr int SADV_SALESDATECROPKEY = 2;
constexpr int SADV_VARIETYNUMBERKEY = 3;
constexpr int SADV_VATCODEKEY = 4;

// MrPayH
constexpr int PAYH_PAYAUTONUMBERKEY = 0;
constexpr int PAYH_AGENTNUMBERKEY = 1;
constexpr int PAYH_DATEPAIDKEY = 2;
constexpr int PAYH_ACCNUMBERKEY = 3;
constexpr int PAYH_KEYREFERENCE = 4;

// MrPayD
constexpr int PAYD_PAYAUTONUMBERKEY = 0;
constexpr int PAYD_PAYAUTODNDETAILCOSTKEY = 1;
constexpr int PAYD_KEYAUTONUMBER = 2;
constexpr int PAYD_DNDETAILCOSTKEY = 3;
constexpr int PAYD_DNNUMBERKEY = 4;
constexpr int PAYD_ITEMAUTONUMBERKEY = 5;
constexpr int PAYD_ACCNUMBERKEY = 6;
constexpr int PAYD_KEYPAYAUTOITEMAUTO = 7;

// MrPayDA
constexpr int PAYDA_PAYAUTONUMBERKEY = 0;
constexpr int PAYDA_PAYAUTODNDETAILCOSTKEY = 1;
constexpr int PAYDA_KEYAUTONUMBER = 2;
constexpr int PAYDA_DNDETAILCOSTKEY = 3;
constexpr int PAYDA_DNNUMBERKEY = 4;
constexpr int PAYDA_ITEMAUTONUMBERKEY = 5;
constexpr int PAYDA_ACCNUMBERKEY = 6;
constexpr int PAYDA_KEYPAYAUTOITEMAUTO = 7;

// MrPayC
constexpr int PAYC_PAYAUTONUMBERKEY = 0;
constexpr int PAYC_PAYAUTOKEY = 1;
constexpr int PAYC_DNDETAILCOSTKEY = 2;
constexpr int PAYC_DNNUMBERKEY = 3;
constexpr int PAYC_ACCNUMBERKEY = 4;
constexpr int PAYC_VATCODEKEY = 5;
constexpr int PAYC_PAYAUTODNDETAILCOSTKEY = 6;

// MrNotes
constexpr int NOTES_KEYNOTECODE = 0;

// MrDNNote
constexpr int DNNOTE_KEYDNNOTE = 0;
constexpr int DNNOTE_KEYNOTECODE = 1;

// MrMemo
constexpr int MEMO_MEMOWORDKEY = 0;
constexpr int MEMO_MEMONUMBERKEY = 1;
constexpr int MEMO_LANDNUMBERKEY = 2;
constexpr int MEMO_STORENUMBERKEY = 3;
constexpr int MEMO_CROPNUMBERKEY = 4;
constexpr int MEMO_VARIETYNUMBERKEY = 5;
constexpr int MEMO_GRADENUMBERKEY = 6;
constexpr int MEMO_PACKNUMBERKEY = 7;
constexpr int MEMO_KEYCOUNTNUMBER = 8;

// MrRecon
constexpr int RECON_KEYRECONNUMBER = 0;
constexpr int RECON_KEYTRANSPORTER = 1;

// The calling procedure thread's record buffer, file manager and relation manager of each file.
ORVA_ZRV01_EXPORT MrDelNHRecord &DELNH();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrDelNH();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrDelNH();

ORVA_ZRV01_EXPORT MrDelNDRecord &DELND();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrDelND();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrDelND();

ORVA_ZRV01_EXPORT MrSAdvRecord &SADV();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrSAdv();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrSAdv();

ORVA_ZRV01_EXPORT MrPayHRecord &PAYH();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrPayH();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrPayH();

ORVA_ZRV01_EXPORT MrPayDRecord &PAYD();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrPayD();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrPayD();

ORVA_ZRV01_EXPORT MrPayDARecord &PAYDA();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrPayDA();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrPayDA();

ORVA_ZRV01_EXPORT MrPayCRecord &PAYC();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrPayC();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrPayC();

ORVA_ZRV01_EXPORT MrNotesRecord &NOTES();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrNotes();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrNotes();

ORVA_ZRV01_EXPORT MrDNNoteRecord &DNNOTE();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrDNNote();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrDNNote();

ORVA_ZRV01_EXPORT MrMemoRecord &MEMO();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrMemo();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrMemo();

ORVA_ZRV01_EXPORT MrReconRecord &RECON();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrRecon();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrRecon();
