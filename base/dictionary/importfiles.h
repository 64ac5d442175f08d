// Record buffers of the import files: the staging files of imported market sales and payment data.
// Each struct is the packed byte layout of one record (fields in declaration order, no gaps); the
// asserts pin every offset and the record size, so a change to a declaration that moves a field
// fails the build. Reach a thread's buffers and managers through the accessors at the end (see
// dictionary.h).
#pragma once

#include <cstddef>

#include <QtGlobal>

#include "zrv01_export.h"

namespace rt {
class FileManager;
class RelationManager;
} // namespace rt

#pragma pack(push, 1)

// QzA90 "The Ascii file": 255 bytes.
struct QzA90Record
{
    char TxtLine[255]; // STRING(255)
};

// QzA91 "The Imported sales data": 297 bytes.
struct QzA91Record
{
    char Product[10];       // The Txt product
    char Variety[42];       // The variety
    char Grade[42];         // The grade
    char Packaging[42];     // The Contained from Txt file
    double QtyReceived;     // The quantity received in total
    char MarketCode[5];     // The market code
    char DelNoteNumber[10]; // The farmers delivery number
    char DateReceived[8];   // The string date received on market from Txt
    qint32 StdDateRec;      // day number; The Standard date received
    double RandValue;       // The rand value of sales from Txt File
    char DateSold[8];       // The string date sold form Txt file
    qint32 StdDateSold;     // day number; The standard date sold
    double QtySold;         // The quantity sold from Txt file
    char GoodsRecNote[10];  // The goods rec note from Txt file
    char Agent[28];         // The agent from Txt file
    char ProducerCode[23];  // The producer code from Txt file
    double QtyDestroyed;    // The quantity destroyed
    quint32 MarketNumber;   // The Orva market #
    quint32 AgentNumber;    // The Orva agent number
    quint32 CropNumber;     // The Orva Crop Number
    quint16 VarietyNumber;  // The Orva variety number
    quint32 GradeNumber;    // The Orva grade number
    quint32 PackNumber;     // The Orva packaging number
    unsigned char Count[4]; // packed BCD, 0 places
    quint16 LineNUmber;     // USHORT
    quint8 Posted;          // Whether posted or not 0=No 1=Yes
};

// QzA92 "The dictionary for imported sales data": 205 bytes.
struct QzA92Record
{
    char MarketCode[5];      // The market code from txt file
    char Product[10];        // The product code from txt file
    char Variety[42];        // The variety code from txt file
    char Class[42];          // The Grade or Class from txt file
    char ContainerCode[42];  // The Container code form Txt file
    char AgentCode[28];      // The agent from txt file
    char GoodsRecNumber[10]; // The Markets Goods Received Number
    quint32 MarketNumber;    // The Orva market number
    quint32 CropNumber;      // The Orva crop number
    quint16 VarietyNumber;   // The Orva variety number
    quint32 GradeNumber;     // The Orva grade number
    quint32 PackNumber;      // The Orva packaging number
    quint32 AgentNumber;     // The Orva agent number
    unsigned char Count[4];  // packed BCD, 0 places
};

// QzA93 "The Imported Pay data": 223 bytes.
struct QzA93Record
{
    char MRSDeliveryID[10];              // The Txt MRS Id
    char SalesAccountNo[25];             // Sales account no from txt file
    quint32 OrvaSalesAccNo;              // ULONG
    char PaymentDate[8];                 // Payment date from TXT file
    qint32 StdDatePay;                   // day number; The Standard date paid
    char PaymentType[10];                // From TXT file
    unsigned char GrossSales[6];         // packed BCD, 2 places
    unsigned char Vat[5];                // packed BCD, 2 places
    char VatCode[2];                     // STRING(2)
    unsigned char NettSales[6];          // packed BCD, 2 places
    unsigned char Levy[5];               // packed BCD, 2 places
    unsigned char LevyVat[5];            // packed BCD, 2 places
    char LevyVatCode[2];                 // STRING(2)
    unsigned char Dues[5];               // packed BCD, 2 places
    unsigned char DuesVat[5];            // packed BCD, 2 places
    char DuesVatCode[2];                 // STRING(2)
    unsigned char Commission[5];         // packed BCD, 2 places
    unsigned char CommissionVat[5];      // packed BCD, 2 places
    char CommissionVatCode[2];           // STRING(2)
    unsigned char BankCharges[5];        // packed BCD, 2 places
    unsigned char BankChargesVat[5];     // packed BCD, 2 places
    char BankChargesVatCode[2];          // STRING(2)
    unsigned char FloorCharges[5];       // packed BCD, 2 places
    unsigned char FloorChargesVat[5];    // packed BCD, 2 places
    char FloorChargesVatCode[2];         // STRING(2)
    unsigned char ColdStorage[5];        // packed BCD, 2 places
    unsigned char ColdStorageVat[5];     // packed BCD, 2 places
    char ColdStorageVatCode[2];          // STRING(2)
    unsigned char Transport[5];          // packed BCD, 2 places
    unsigned char TransportVat[5];       // packed BCD, 2 places
    char TransportVatCode[2];            // STRING(2)
    unsigned char OtherDeductions[5];    // packed BCD, 2 places
    unsigned char OtherDeductionsVat[5]; // packed BCD, 2 places
    char OtherDeductionsVayCode[2];      // STRING(2)
    char OrvaDeliveryNo[10];             // STRING(10)
    quint8 Posted;                       // Whether posted or not 0=No 1=Yes
    char OrvaSalesAcc[4];                // STRING(4)
    char OrvaLevyAcc[4];                 // STRING(4)
    char OrvaDuesAcc[4];                 // STRING(4)
    char OrvaCommissionAcc[4];           // STRING(4)
    char OrvaBankChargesAcc[4];          // STRING(4)
    char OrvaFloorChargesAcc[4];         // STRING(4)
    char OrvaColdStorageAcc[4];          // STRING(4)
    char OrvaTransportAcc[4];            // STRING(4)
    char OrvaOtherDeductionsAcc[4];      // STRING(4)
};

// QzA94 "The dictionary for imported payment data": 36 bytes.
struct QzA94Record
{
    char OrvaSalesAcc[4];           // STRING(4)
    char OrvaLevyAcc[4];            // STRING(4)
    char OrvaDuesAcc[4];            // STRING(4)
    char OrvaCommissionAcc[4];      // STRING(4)
    char OrvaBankChargesAcc[4];     // STRING(4)
    char OrvaFloorChargesAcc[4];    // STRING(4)
    char OrvaColdChargesAcc[4];     // STRING(4)
    char OrvaTransportAcc[4];       // STRING(4)
    char OrvaOtherDeductionsAcc[4]; // STRING(4)
};
#pragma pack(pop)

static_assert(sizeof(QzA90Record) == 255);
static_assert(offsetof(QzA90Record, TxtLine) == 0);

static_assert(sizeof(QzA91Record) == 297);
static_assert(offsetof(QzA91Record, Product) == 0);
static_assert(offsetof(QzA91Record, Variety) == 10);
static_assert(offsetof(QzA91Record, Grade) == 52);
static_assert(offsetof(QzA91Record, Packaging) == 94);
static_assert(offsetof(QzA91Record, QtyReceived) == 136);
static_assert(offsetof(QzA91Record, MarketCode) == 144);
static_assert(offsetof(QzA91Record, DelNoteNumber) == 149);
static_assert(offsetof(QzA91Record, DateReceived) == 159);
static_assert(offsetof(QzA91Record, StdDateRec) == 167);
static_assert(offsetof(QzA91Record, RandValue) == 171);
static_assert(offsetof(QzA91Record, DateSold) == 179);
static_assert(offsetof(QzA91Record, StdDateSold) == 187);
static_assert(offsetof(QzA91Record, QtySold) == 191);
static_assert(offsetof(QzA91Record, GoodsRecNote) == 199);
static_assert(offsetof(QzA91Record, Agent) == 209);
static_assert(offsetof(QzA91Record, ProducerCode) == 237);
static_assert(offsetof(QzA91Record, QtyDestroyed) == 260);
static_assert(offsetof(QzA91Record, MarketNumber) == 268);
static_assert(offsetof(QzA91Record, AgentNumber) == 272);
static_assert(offsetof(QzA91Record, CropNumber) == 276);
static_assert(offsetof(QzA91Record, VarietyNumber) == 280);
static_assert(offsetof(QzA91Record, GradeNumber) == 282);
static_assert(offsetof(QzA91Record, PackNumber) == 286);
static_assert(offsetof(QzA91Record, Count) == 290);
static_assert(offsetof(QzA91Record, LineNUmber) == 294);
static_assert(offsetof(QzA91Record, Posted) == 296);

static_assert(sizeof(QzA92Record) == 205);
static_assert(offsetof(QzA92Record, MarketCode) == 0);
static_assert(offsetof(QzA92Record, Product) == 5);
static_assert(offsetof(QzA92Record, Variety) == 15);
static_assert(offsetof(QzA92Record, Class) == 57);
static_assert(offsetof(QzA92Record, ContainerCode) == 99);
static_assert(offsetof(QzA92Record, AgentCode) == 141);
static_assert(offsetof(QzA92Record, GoodsRecNumber) == 169);
static_assert(offsetof(QzA92Record, MarketNumber) == 179);
static_assert(offsetof(QzA92Record, CropNumber) == 183);
static_assert(offsetof(QzA92Record, VarietyNumber) == 187);
static_assert(offsetof(QzA92Record, GradeNumber) == 189);
static_assert(offsetof(QzA92Record, PackNumber) == 193);
static_assert(offsetof(QzA92Record, AgentNumber) == 197);
static_assert(offsetof(QzA92Record, Count) == 201);

static_assert(sizeof(QzA93Record) == 223);
static_assert(offsetof(QzA93Record, MRSDeliveryID) == 0);
static_assert(offsetof(QzA93Record, SalesAccountNo) == 10);
static_assert(offsetof(QzA93Record, OrvaSalesAccNo) == 35);
static_assert(offsetof(QzA93Record, PaymentDate) == 39);
static_assert(offsetof(QzA93Record, StdDatePay) == 47);
static_assert(offsetof(QzA93Record, PaymentType) == 51);
static_assert(offsetof(QzA93Record, GrossSales) == 61);
static_assert(offsetof(QzA93Record, Vat) == 67);
static_assert(offsetof(QzA93Record, VatCode) == 72);
static_assert(offsetof(QzA93Record, NettSales) == 74);
static_assert(offsetof(QzA93Record, Levy) == 80);
static_assert(offsetof(QzA93Record, LevyVat) == 85);
static_assert(offsetof(QzA93Record, LevyVatCode) == 90);
static_assert(offsetof(QzA93Record, Dues) == 92);
static_assert(offsetof(QzA93Record, DuesVat) == 97);
static_assert(offsetof(QzA93Record, DuesVatCode) == 102);
static_assert(offsetof(QzA93Record, Commission) == 104);
static_assert(offsetof(QzA93Record, CommissionVat) == 109);
static_assert(offsetof(QzA93Record, CommissionVatCode) == 114);
static_assert(offsetof(QzA93Record, BankCharges) == 116);
static_assert(offsetof(QzA93Record, BankChargesVat) == 121);
static_assert(offsetof(QzA93Record, BankChargesVatCode) == 126);
static_assert(offsetof(QzA93Record, FloorCharges) == 128);
static_assert(offsetof(QzA93Record, FloorChargesVat) == 133);
static_assert(offsetof(QzA93Record, FloorChargesVatCode) == 138);
static_assert(offsetof(QzA93Record, ColdStorage) == 140);
static_assert(offsetof(QzA93Record, ColdStorageVat) == 145);
static_assert(offsetof(QzA93Record, ColdStorageVatCode) == 150);
static_assert(offsetof(QzA93Record, Transport) == 152);
static_assert(offsetof(QzA93Record, TransportVat) == 157);
static_assert(offsetof(QzA93Record, TransportVatCode) == 162);
static_assert(offsetof(QzA93Record, OtherDeductions) == 164);
static_assert(offsetof(QzA93Record, OtherDeductionsVat) == 169);
static_assert(offsetof(QzA93Record, OtherDeductionsVayCode) == 174);
static_assert(offsetof(QzA93Record, OrvaDeliveryNo) == 176);
static_assert(offsetof(QzA93Record, Posted) == 186);
static_assert(offsetof(QzA93Record, OrvaSalesAcc) == 187);
static_assert(offsetof(QzA93Record, OrvaLevyAcc) == 191);
static_assert(offsetof(QzA93Record, OrvaDuesAcc) == 195);
static_assert(offsetof(QzA93Record, OrvaCommissionAcc) == 199);
static_assert(offsetof(QzA93Record, OrvaBankChargesAcc) == 203);
static_assert(offsetof(QzA93Record, OrvaFloorChargesAcc) == 207);
static_assert(offsetof(QzA93Record, OrvaColdStorageAcc) == 211);
static_assert(offsetof(QzA93Record, OrvaTransportAcc) == 215);
static_assert(offsetof(QzA93Record, OrvaOtherDeductionsAcc) == 219);

static_assert(sizeof(QzA94Record) == 36);
static_assert(offsetof(QzA94Record, OrvaSalesAcc) == 0);
static_assert(offsetof(QzA94Record, OrvaLevyAcc) == 4);
static_assert(offsetof(QzA94Record, OrvaDuesAcc) == 8);
static_assert(offsetof(QzA94Record, OrvaCommissionAcc) == 12);
static_assert(offsetof(QzA94Record, OrvaBankChargesAcc) == 16);
static_assert(offsetof(QzA94Record, OrvaFloorChargesAcc) == 20);
static_assert(offsetof(QzA94Record, OrvaColdChargesAcc) == 24);
static_assert(offsetof(QzA94Record, OrvaTransportAcc) == 28);
static_assert(offsetof(QzA94Record, OrvaOtherDeductionsAcc) == 32);

// Key numbers, in declaration order (the argument of the managers' keyed reads).
// QzA91
constexpr int A91_AGENTNUMBERKEY = 0;
constexpr int A91_MARKETNUMBERKEY = 1;
constexpr int A91_CROPNUMBERKEY = 2;
constexpr int A91_VARIETYNUMBERKEY = 3;
constexpr int A91_GRADENUMBERKEY = 4;
constexpr int A91_PACKNUMBERKEY = 5;

// QzA92
constexpr int A92_FULLCODEKEY = 0;
constexpr int A92_MARKETCODEKEY = 1;
constexpr int A92_PRODUCTKEY = 2;
constexpr int A92_VARIETYKEY = 3;
constexpr int A92_CLASSKEY = 4;
constexpr int A92_CONTAINERCODEKEY = 5;
constexpr int A92_AGENTCODEKEY = 6;

// QzA93
constexpr int A93_DELNOTEDATE = 0;

// The calling procedure thread's record buffer, file manager and relation manager of each file.
ORVA_ZRV01_EXPORT QzA90Record &A90();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_QzA90();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_QzA90();

ORVA_ZRV01_EXPORT QzA91Record &A91();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_QzA91();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_QzA91();

ORVA_ZRV01_EXPORT QzA92Record &A92();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_QzA92();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_QzA92();

ORVA_ZRV01_EXPORT QzA93Record &A93();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_QzA93();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_QzA93();

ORVA_ZRV01_EXPORT QzA94Record &A94();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_QzA94();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_QzA94();
