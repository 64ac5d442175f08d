// Record buffers of the stock files: suppliers, stock items, purchases, supplier payments, pallet
// types and transactions, built and mixed pallets. Each struct is the packed byte layout of one
// record (fields in declaration order, no gaps); the asserts pin every offset and the record size,
// so a change to a declaration that moves a field fails the build. Reach a thread's buffers and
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

// MrSupp "The suppliers file": 79 bytes.
struct MrSuppRecord
{
    qint16 SuppNumber;      // The suppliers auto number
    char SuppCode[4];       // The Suppliers Code
    char Name[25];          // The suppliers name
    char TeleNumber[15];    // The suppliers telephone number
    char ContactPerson[25]; // Thye suppliers contact person
    double Outstanding;     // The outstanding amount
};

// MrItem "The Inventory Items file": 86 bytes.
struct MrItemRecord
{
    qint32 ItemNumber;      // The auto number for items
    char Description[25];   // The item description
    qint32 StockOnHand;     // The stock on hand
    double AvePrice;        // The average cost price
    qint32 MinimumLevel;    // The minimum level to reorder
    qint32 MaximumLevel;    // The maximum level to order to
    qint32 SuppNumber;      // The supplier
    qint32 BreakUpNumber;   // Any break up of products number
    char BreakUpItem[25];   // The break up description
    qint32 BreakUpQuantity; // The default break up quantity
};

// MrItSum "Item Summary File": 54 bytes.
struct MrItSumRecord
{
    qint32 ItemNumber;     // The item number
    qint32 TransDate;      // day number; The transaction date
    quint32 CropNumber;    // The crop number
    quint32 PackNumber;    // The packaging number
    char DNNumber[10];     // The delivery note number
    double QtyLoaded;      // The quantity loaded
    qint32 BreakUp;        // The quantity in break up
    qint32 PurchaseNumber; // The purchase number
    qint32 SuppNumber;     // The suppliers number
    qint32 QtyPurchased;   // The quantity purchased
    qint32 Balance;        // The stock balance
};

// MrPurcH "The purchases header file": 40 bytes.
struct MrPurcHRecord
{
    qint32 PurchaseNumber;      // The auto number for purchases
    qint32 SuppNumber;          // The suppliers number
    qint32 PurchaseDate;        // day number; The purchase date
    char SuppInvoiceNumber[15]; // The suppliers invoice number
    double PurchaseAmount;      // The amount purchased
    quint8 PurchaseType;        // The type 0=Packaging 1=Produce
    quint32 StoreNumber;        // The store code for product puchases
};

// MrPurcD "The purchases detail file": 100 bytes.
struct MrPurcDRecord
{
    qint32 PurchaseNumber; // The purchase number
    quint32 TranNumber;    // Auto unique transaction number
    quint8 TranCode;       // Type of trans 0=Pack 1=Produce
    qint32 SuppNumber;     // Duplicate this for sorting
    quint32 StoreNumber;   // Duplicate for sorting
    qint32 PurchaseDate;   // day number; The purchased date
    quint32 CropNumber;    // The Crop
    quint32 GradeNumber;   // The grade
    qint32 ItemNumber;     // The Item number
    double Quantity;       // The quantity purchased
    double CostPrice;      // The cost of the stock
    qint32 CostUnits;      // The cost per unit
    double UnitPrice;      // The unit cost
    char VatCode[2];       // The Vat Code
    double VatPart;        // The vat part
    char VatStatus[1];     // Whether inclusive or exclusive
    double PurchaseAmount; // The purchase amount (inclusive)
    float Moisture;        // The moisture %
    double DryMass;        // The converted dry mass
    double PaidAmount;     // The amount paid for stock
};

// MrSPay "The suppliers payments": 30 bytes.
struct MrSPayRecord
{
    quint32 TranNumber;     // The auto number from Purchases detail
    qint16 SuppNumber;      // The supplier being paid
    qint32 PaidDate;        // day number; The date paid
    char PaidReference[12]; // The payment reference
    double PaidAmount;      // The amount paying
};

// MrPalH "The palets header file": 41 bytes.
struct MrPalHRecord
{
    quint32 PalNumber;     // The auto palet number
    char PaletCode[4];     // The Palet Code
    char Description[25];  // The description
    qint32 OpeningBalance; // The opening balance stock
    qint32 OpeningDate;    // day number; The opening balance date
};

// MrPallet "The Pallets file": 132 bytes.
struct MrPalletRecord
{
    char PalletNumber[18];       // The pallet number
    char LandCode[4];            // STRING(4)
    quint32 FarmNumber;          // ULONG
    char StoreCode[4];           // STRING(4)
    char CropCode[4];            // The Crop Code
    char VarietyCode[4];         // The variety code
    char GradeCode[4];           // The Grade code
    char PackCode[4];            // The packaging code
    char CountCode[4];           // The count code
    qint32 Cartons;              // The quantity cartons
    unsigned char DatePacked[4]; // day, month, 16-bit year; The date packed
    quint32 HAutoNumber;         // The header auto number for del notes
    qint32 ItemAutoNumber;       // The auto number of line item
    quint8 MixedPallet;          // This is a mixed pallet
    quint8 MarkRecord;           // To mark this record
    char DelNNumber[10];         // STRING(10)
    char AgentCode[4];           // STRING(4)
    char MarkCode[4];            // STRING(4)
    char OrderNumber[12];        // STRING(12)
    char TransportCode[4];       // STRING(4)
    char VehRegistration[30];    // STRING(30)
};

// MrPallC "The Mixed Pallets file": 54 bytes.
struct MrPallCRecord
{
    char PalletNumber[18]; // The pallet number
    char LandCode[4];      // STRING(4)
    quint32 FarmNumber;    // ULONG
    char StoreCode[4];     // STRING(4)
    char CropCode[4];      // The Crop Code
    char VarietyCode[4];   // The variety code
    char GradeCode[4];     // The Grade code
    char PackCode[4];      // The packaging code
    char CountCode[4];     // The count code
    qint32 Cartons;        // The quantity cartons
};

// MrPalD "The Palet detail": 39 bytes.
struct MrPalDRecord
{
    quint32 PalNumber;    // The auto palet number
    char PalCode[4];      // The palet code for crop specs
    char Description[25]; // The description
    quint32 CropNumber;   // The crops unique number
    quint16 Quantity;     // The # of units packed on a single palet
};

// MrPalT "The palets transactions file": 72 bytes.
struct MrPalTRecord
{
    quint32 PalNumber;    // The palet type number
    qint32 TranDate;      // day number; The transaction date
    quint32 HAutoNumber;  // The Delivery # booked out on
    qint32 MarketNumber;  // From which depot
    quint32 AgentNumber;  // ULONG
    char Reference[15];   // Any market reference number
    char Description[25]; // A description of the transaction
    quint32 CountIn;      // The # that came in
    quint32 CountOut;     // The number that went out
    qint32 Balance;       // The running balance
};
#pragma pack(pop)

static_assert(sizeof(MrSuppRecord) == 79);
static_assert(offsetof(MrSuppRecord, SuppNumber) == 0);
static_assert(offsetof(MrSuppRecord, SuppCode) == 2);
static_assert(offsetof(MrSuppRecord, Name) == 6);
static_assert(offsetof(MrSuppRecord, TeleNumber) == 31);
static_assert(offsetof(MrSuppRecord, ContactPerson) == 46);
static_assert(offsetof(MrSuppRecord, Outstanding) == 71);

static_assert(sizeof(MrItemRecord) == 86);
static_assert(offsetof(MrItemRecord, ItemNumber) == 0);
static_assert(offsetof(MrItemRecord, Description) == 4);
static_assert(offsetof(MrItemRecord, StockOnHand) == 29);
static_assert(offsetof(MrItemRecord, AvePrice) == 33);
static_assert(offsetof(MrItemRecord, MinimumLevel) == 41);
static_assert(offsetof(MrItemRecord, MaximumLevel) == 45);
static_assert(offsetof(MrItemRecord, SuppNumber) == 49);
static_assert(offsetof(MrItemRecord, BreakUpNumber) == 53);
static_assert(offsetof(MrItemRecord, BreakUpItem) == 57);
static_assert(offsetof(MrItemRecord, BreakUpQuantity) == 82);

// MrItBUp: the alias of MrItem, a second buffer over the same records.
using MrItBUpRecord = MrItemRecord;

static_assert(sizeof(MrItSumRecord) == 54);
static_assert(offsetof(MrItSumRecord, ItemNumber) == 0);
static_assert(offsetof(MrItSumRecord, TransDate) == 4);
static_assert(offsetof(MrItSumRecord, CropNumber) == 8);
static_assert(offsetof(MrItSumRecord, PackNumber) == 12);
static_assert(offsetof(MrItSumRecord, DNNumber) == 16);
static_assert(offsetof(MrItSumRecord, QtyLoaded) == 26);
static_assert(offsetof(MrItSumRecord, BreakUp) == 34);
static_assert(offsetof(MrItSumRecord, PurchaseNumber) == 38);
static_assert(offsetof(MrItSumRecord, SuppNumber) == 42);
static_assert(offsetof(MrItSumRecord, QtyPurchased) == 46);
static_assert(offsetof(MrItSumRecord, Balance) == 50);

static_assert(sizeof(MrPurcHRecord) == 40);
static_assert(offsetof(MrPurcHRecord, PurchaseNumber) == 0);
static_assert(offsetof(MrPurcHRecord, SuppNumber) == 4);
static_assert(offsetof(MrPurcHRecord, PurchaseDate) == 8);
static_assert(offsetof(MrPurcHRecord, SuppInvoiceNumber) == 12);
static_assert(offsetof(MrPurcHRecord, PurchaseAmount) == 27);
static_assert(offsetof(MrPurcHRecord, PurchaseType) == 35);
static_assert(offsetof(MrPurcHRecord, StoreNumber) == 36);

static_assert(sizeof(MrPurcDRecord) == 100);
static_assert(offsetof(MrPurcDRecord, PurchaseNumber) == 0);
static_assert(offsetof(MrPurcDRecord, TranNumber) == 4);
static_assert(offsetof(MrPurcDRecord, TranCode) == 8);
static_assert(offsetof(MrPurcDRecord, SuppNumber) == 9);
static_assert(offsetof(MrPurcDRecord, StoreNumber) == 13);
static_assert(offsetof(MrPurcDRecord, PurchaseDate) == 17);
static_assert(offsetof(MrPurcDRecord, CropNumber) == 21);
static_assert(offsetof(MrPurcDRecord, GradeNumber) == 25);
static_assert(offsetof(MrPurcDRecord, ItemNumber) == 29);
static_assert(offsetof(MrPurcDRecord, Quantity) == 33);
static_assert(offsetof(MrPurcDRecord, CostPrice) == 41);
static_assert(offsetof(MrPurcDRecord, CostUnits) == 49);
static_assert(offsetof(MrPurcDRecord, UnitPrice) == 53);
static_assert(offsetof(MrPurcDRecord, VatCode) == 61);
static_assert(offsetof(MrPurcDRecord, VatPart) == 63);
static_assert(offsetof(MrPurcDRecord, VatStatus) == 71);
static_assert(offsetof(MrPurcDRecord, PurchaseAmount) == 72);
static_assert(offsetof(MrPurcDRecord, Moisture) == 80);
static_assert(offsetof(MrPurcDRecord, DryMass) == 84);
static_assert(offsetof(MrPurcDRecord, PaidAmount) == 92);

static_assert(sizeof(MrSPayRecord) == 30);
static_assert(offsetof(MrSPayRecord, TranNumber) == 0);
static_assert(offsetof(MrSPayRecord, SuppNumber) == 4);
static_assert(offsetof(MrSPayRecord, PaidDate) == 6);
static_assert(offsetof(MrSPayRecord, PaidReference) == 10);
static_assert(offsetof(MrSPayRecord, PaidAmount) == 22);

static_assert(sizeof(MrPalHRecord) == 41);
static_assert(offsetof(MrPalHRecord, PalNumber) == 0);
static_assert(offsetof(MrPalHRecord, PaletCode) == 4);
static_assert(offsetof(MrPalHRecord, Description) == 8);
static_assert(offsetof(MrPalHRecord, OpeningBalance) == 33);
static_assert(offsetof(MrPalHRecord, OpeningDate) == 37);

static_assert(sizeof(MrPalletRecord) == 132);
static_assert(offsetof(MrPalletRecord, PalletNumber) == 0);
static_assert(offsetof(MrPalletRecord, LandCode) == 18);
static_assert(offsetof(MrPalletRecord, FarmNumber) == 22);
static_assert(offsetof(MrPalletRecord, StoreCode) == 26);
static_assert(offsetof(MrPalletRecord, CropCode) == 30);
static_assert(offsetof(MrPalletRecord, VarietyCode) == 34);
static_assert(offsetof(MrPalletRecord, GradeCode) == 38);
static_assert(offsetof(MrPalletRecord, PackCode) == 42);
static_assert(offsetof(MrPalletRecord, CountCode) == 46);
static_assert(offsetof(MrPalletRecord, Cartons) == 50);
static_assert(offsetof(MrPalletRecord, DatePacked) == 54);
static_assert(offsetof(MrPalletRecord, HAutoNumber) == 58);
static_assert(offsetof(MrPalletRecord, ItemAutoNumber) == 62);
static_assert(offsetof(MrPalletRecord, MixedPallet) == 66);
static_assert(offsetof(MrPalletRecord, MarkRecord) == 67);
static_assert(offsetof(MrPalletRecord, DelNNumber) == 68);
static_assert(offsetof(MrPalletRecord, AgentCode) == 78);
static_assert(offsetof(MrPalletRecord, MarkCode) == 82);
static_assert(offsetof(MrPalletRecord, OrderNumber) == 86);
static_assert(offsetof(MrPalletRecord, TransportCode) == 98);
static_assert(offsetof(MrPalletRecord, VehRegistration) == 102);

static_assert(sizeof(MrPallCRecord) == 54);
static_assert(offsetof(MrPallCRecord, PalletNumber) == 0);
static_assert(offsetof(MrPallCRecord, LandCode) == 18);
static_assert(offsetof(MrPallCRecord, FarmNumber) == 22);
static_assert(offsetof(MrPallCRecord, StoreCode) == 26);
static_assert(offsetof(MrPallCRecord, CropCode) == 30);
static_assert(offsetof(MrPallCRecord, VarietyCode) == 34);
static_assert(offsetof(MrPallCRecord, GradeCode) == 38);
static_assert(offsetof(MrPallCRecord, PackCode) == 42);
static_assert(offsetof(MrPallCRecord, CountCode) == 46);
static_assert(offsetof(MrPallCRecord, Cartons) == 50);

static_assert(sizeof(MrPalDRecord) == 39);
static_assert(offsetof(MrPalDRecord, PalNumber) == 0);
static_assert(offsetof(MrPalDRecord, PalCode) == 4);
static_assert(offsetof(MrPalDRecord, Description) == 8);
static_assert(offsetof(MrPalDRecord, CropNumber) == 33);
static_assert(offsetof(MrPalDRecord, Quantity) == 37);

static_assert(sizeof(MrPalTRecord) == 72);
static_assert(offsetof(MrPalTRecord, PalNumber) == 0);
static_assert(offsetof(MrPalTRecord, TranDate) == 4);
static_assert(offsetof(MrPalTRecord, HAutoNumber) == 8);
static_assert(offsetof(MrPalTRecord, MarketNumber) == 12);
static_assert(offsetof(MrPalTRecord, AgentNumber) == 16);
static_assert(offsetof(MrPalTRecord, Reference) == 20);
static_assert(offsetof(MrPalTRecord, Description) == 35);
static_assert(offsetof(MrPalTRecord, CountIn) == 60);
static_assert(offsetof(MrPalTRecord, CountOut) == 64);
static_assert(offsetof(MrPalTRecord, Balance) == 68);

// Key numbers, in declaration order (the argument of the managers' keyed reads).
// MrSupp
constexpr int SUPP_SUPPCODEKEY = 0;
constexpr int SUPP_NAMEKEY = 1;
constexpr int SUPP_SUPPNUMBERKEY = 2;

// MrItem
constexpr int ITEM_DESCRIPTIONKEY = 0;
constexpr int ITEM_ITEMNUMBERKEY = 1;
constexpr int ITEM_SUPPNUMBERKEY = 2;
constexpr int ITEM_BREAKUPNUMBERKEY = 3;

// MrItBUp
constexpr int ITBUP_DESCRIPTIONKEY = 0;
constexpr int ITBUP_ITEMNUMBERKEY = 1;
constexpr int ITBUP_SUPPNUMBERKEY = 2;
constexpr int ITBUP_BREAKUPNUMBERKEY = 3;

// MrItSum
constexpr int ITSUM_TRANSDATEKEY = 0;
constexpr int ITSUM_CROPNUMBERKEY = 1;
constexpr int ITSUM_PACKNUMBERKEY = 2;
constexpr int ITSUM_SUPPNUMBERKEY = 3;

// MrPurcH
constexpr int PURCH_PURCHASENUMBERKEY = 0;
constexpr int PURCH_SUPPNUMBERKEY = 1;
constexpr int PURCH_PURCHASETYPEKEY = 2;
constexpr int PURCH_STORENUMBERKEY = 3;

// MrPurcD
constexpr int PURCD_PURCHASENUMBERKEY = 0;
constexpr int PURCD_TRANNUMBERKEY = 1;
constexpr int PURCD_ITEMNUMBERKEY = 2;
constexpr int PURCD_VATCODEKEY = 3;
constexpr int PURCD_CROPNUMBERKEY = 4;
constexpr int PURCD_GRADENUMBERKEY = 5;
constexpr int PURCD_SUPPNUMBERKEY = 6;
constexpr int PURCD_STORENUMBERKEY = 7;

// MrSPay
constexpr int SPAY_TRANNUMBERKEY = 0;
constexpr int SPAY_SUPPNUMBERKEY = 1;

// MrPalH
constexpr int PALH_PALNUMBERKEY = 0;
constexpr int PALH_PALETCODEKEY = 1;
constexpr int PALH_DESCRIPTIONKEY = 2;

// MrPallet
constexpr int PALL_KEYPALLETNUMBER = 0;
constexpr int PALL_KEYLAND = 1;
constexpr int PALL_KEYFARM = 2;
constexpr int PALL_KEYSTORE = 3;
constexpr int PALL_KEYCROP = 4;
constexpr int PALL_KEYVARIETY = 5;
constexpr int PALL_KEYGRADE = 6;
constexpr int PALL_KEYCROPPACK = 7;
constexpr int PALL_KEYCROPPACKCOUNT = 8;
constexpr int PALL_KEYDELNOTEHEADER = 9;
constexpr int PALL_KEYDELNOTEDETAIL = 10;

// MrPallC
constexpr int PALC_KEYPALLETNUMBER = 0;
constexpr int PALC_KEYLAND = 1;
constexpr int PALC_KEYFARM = 2;
constexpr int PALC_KEYSTORE = 3;
constexpr int PALC_KEYCROP = 4;
constexpr int PALC_KEYVARIETY = 5;
constexpr int PALC_KEYGRADE = 6;
constexpr int PALC_KEYCROPPACK = 7;
constexpr int PALC_KEYCROPPACKCOUNT = 8;

// MrPalD
constexpr int PALD_PALNUMBERKEY = 0;
constexpr int PALD_PALCODEKEY = 1;

// MrPalT
constexpr int PALT_PALDATEKEY = 0;
constexpr int PALT_HAUTONUMBERKEY = 1;
constexpr int PALT_MARKETNUMBERKEY = 2;
constexpr int PALT_AGENTNUMBERKEY = 3;
constexpr int PALT_MARKETAGENTDATEKEY = 4;

// The calling procedure thread's record buffer, file manager and relation manager of each file.
ORVA_ZRV01_EXPORT MrSuppRecord &SUPP();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrSupp();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrSupp();

ORVA_ZRV01_EXPORT MrItemRecord &ITEM();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrItem();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrItem();

ORVA_ZRV01_EXPORT MrItBUpRecord &ITBUP();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrItBUp();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrItBUp();

ORVA_ZRV01_EXPORT MrItSumRecord &ITSUM();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrItSum();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrItSum();

ORVA_ZRV01_EXPORT MrPurcHRecord &PURCH();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrPurcH();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrPurcH();

ORVA_ZRV01_EXPORT MrPurcDRecord &PURCD();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrPurcD();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrPurcD();

ORVA_ZRV01_EXPORT MrSPayRecord &SPAY();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrSPay();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrSPay();

ORVA_ZRV01_EXPORT MrPalHRecord &PALH();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrPalH();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrPalH();

ORVA_ZRV01_EXPORT MrPalletRecord &PALL();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrPallet();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrPallet();

ORVA_ZRV01_EXPORT MrPallCRecord &PALC();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrPallC();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrPallC();

ORVA_ZRV01_EXPORT MrPalDRecord &PALD();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrPalD();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrPalD();

ORVA_ZRV01_EXPORT MrPalTRecord &PALT();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrPalT();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrPalT();
