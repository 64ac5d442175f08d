// Record buffers of the work files: the work file that reports, views and exports fill and empty.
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

// MrW50 "The works file": 394 bytes.
struct MrW50Record
{
    qint32 AccNumber;        // The account #
    quint32 AgentNumber;     // The agent number
    quint32 CropNumber;      // The Crop number
    quint16 VarietyNumber;   // The variety number
    quint32 HAutoNumber;     // The Delivery Note Header #
    qint32 FarmNumber;       // The farm number
    quint32 LandNumber;      // The land number
    quint32 GradeNumber;     // The grade number
    quint32 PackNumber;      // The pack number
    qint32 CountNumber;      // The auto count number
    qint32 MarketNumber;     // The market number
    quint32 PalNumber;       // The palet number
    qint16 PickByCode;       // The picker number
    quint32 StoreNumber;     // The Pack store number
    quint32 TransportNumber; // The transporter #
    char VatCode[2];         // The VAT Code
    char SeasonCode[4];      // The season code
    qint16 SuppNumber;       // The supplier number
    qint32 Transdate;        // day number; The transaction date
    char Description[40];    // Any description
    double QtyLoaded;        // The quantity loaded
    double QtySold;          // The quantity sold
    double QtyDestroyed;     // The quantity destroyed
    double QtyShort;         // The quantity short
    double SalesIncome;      // The sales income
    double AveIncome;        // The average income
    double CostAmount;       // The cost amount
    double Outstanding;      // The outstanding amount
    double ProvDeductions;   // The provisional deductions
    double ConvMass;         // The converted mass
    double AveYield;         // The average yield
    double AveMassUnit;      // The average per mass unit
    double IncomePerHA;      // REAL
    double ProdReceived;     // The production received
    double TotalSales;       // The total sales for headers
    double TotalPaid;        // The total paid or received for headers
    double TotalVat;         // The total VAT o  documents
    char DnNumber[10];       // The delivery note number
    char Reference[20];      // Any reference
    qint32 ItemAutoNumber;   // The auto number of line item
    char SortCodes[30];      // A sort codes field (concatenate fields here)
    char AccCode[4];         // The Account code
    char AgentCode[4];       // The agents code
    char CropCode[4];        // The Crop Code
    char VarietyCode[4];     // The variety code
    char FarmCode[4];        // The farm code
    char GradeCode[4];       // The Grade code
    char LandCode[4];        // The land code
    char MarketCode[4];      // The user market code
    char PackCode[4];        // The packaging code
    char CountCode[4];       // The count code
    char PickCode[4];        // The pickers code
    char StoreCode[4];       // The Pack Store Code
    char SuppCode[4];        // The Suppliers Code
    char TransportCode[4];   // The transporters code
    qint32 SalesDate;        // day number
    double UnitPrice;        // REAL
    char PalletNo[18];       // STRING(18)
};
#pragma pack(pop)

static_assert(sizeof(MrW50Record) == 394);
static_assert(offsetof(MrW50Record, AccNumber) == 0);
static_assert(offsetof(MrW50Record, AgentNumber) == 4);
static_assert(offsetof(MrW50Record, CropNumber) == 8);
static_assert(offsetof(MrW50Record, VarietyNumber) == 12);
static_assert(offsetof(MrW50Record, HAutoNumber) == 14);
static_assert(offsetof(MrW50Record, FarmNumber) == 18);
static_assert(offsetof(MrW50Record, LandNumber) == 22);
static_assert(offsetof(MrW50Record, GradeNumber) == 26);
static_assert(offsetof(MrW50Record, PackNumber) == 30);
static_assert(offsetof(MrW50Record, CountNumber) == 34);
static_assert(offsetof(MrW50Record, MarketNumber) == 38);
static_assert(offsetof(MrW50Record, PalNumber) == 42);
static_assert(offsetof(MrW50Record, PickByCode) == 46);
static_assert(offsetof(MrW50Record, StoreNumber) == 48);
static_assert(offsetof(MrW50Record, TransportNumber) == 52);
static_assert(offsetof(MrW50Record, VatCode) == 56);
static_assert(offsetof(MrW50Record, SeasonCode) == 58);
static_assert(offsetof(MrW50Record, SuppNumber) == 62);
static_assert(offsetof(MrW50Record, Transdate) == 64);
static_assert(offsetof(MrW50Record, Description) == 68);
static_assert(offsetof(MrW50Record, QtyLoaded) == 108);
static_assert(offsetof(MrW50Record, QtySold) == 116);
static_assert(offsetof(MrW50Record, QtyDestroyed) == 124);
static_assert(offsetof(MrW50Record, QtyShort) == 132);
static_assert(offsetof(MrW50Record, SalesIncome) == 140);
static_assert(offsetof(MrW50Record, AveIncome) == 148);
static_assert(offsetof(MrW50Record, CostAmount) == 156);
static_assert(offsetof(MrW50Record, Outstanding) == 164);
static_assert(offsetof(MrW50Record, ProvDeductions) == 172);
static_assert(offsetof(MrW50Record, ConvMass) == 180);
static_assert(offsetof(MrW50Record, AveYield) == 188);
static_assert(offsetof(MrW50Record, AveMassUnit) == 196);
static_assert(offsetof(MrW50Record, IncomePerHA) == 204);
static_assert(offsetof(MrW50Record, ProdReceived) == 212);
static_assert(offsetof(MrW50Record, TotalSales) == 220);
static_assert(offsetof(MrW50Record, TotalPaid) == 228);
static_assert(offsetof(MrW50Record, TotalVat) == 236);
static_assert(offsetof(MrW50Record, DnNumber) == 244);
static_assert(offsetof(MrW50Record, Reference) == 254);
static_assert(offsetof(MrW50Record, ItemAutoNumber) == 274);
static_assert(offsetof(MrW50Record, SortCodes) == 278);
static_assert(offsetof(MrW50Record, AccCode) == 308);
static_assert(offsetof(MrW50Record, AgentCode) == 312);
static_assert(offsetof(MrW50Record, CropCode) == 316);
static_assert(offsetof(MrW50Record, VarietyCode) == 320);
static_assert(offsetof(MrW50Record, FarmCode) == 324);
static_assert(offsetof(MrW50Record, GradeCode) == 328);
static_assert(offsetof(MrW50Record, LandCode) == 332);
static_assert(offsetof(MrW50Record, MarketCode) == 336);
static_assert(offsetof(MrW50Record, PackCode) == 340);
static_assert(offsetof(MrW50Record, CountCode) == 344);
static_assert(offsetof(MrW50Record, PickCode) == 348);
static_assert(offsetof(MrW50Record, StoreCode) == 352);
static_assert(offsetof(MrW50Record, SuppCode) == 356);
static_assert(offsetof(MrW50Record, TransportCode) == 360);
static_assert(offsetof(MrW50Record, SalesDate) == 364);
static_assert(offsetof(MrW50Record, UnitPrice) == 368);
static_assert(offsetof(MrW50Record, PalletNo) == 376);

// Key numbers, in declaration order (the argument of the managers' keyed reads).
// MrW50
constexpr int W50_ACCNUMBERKEY = 0;
constexpr int W50_PALNUMBERKEY = 1;
constexpr int W50_AGENTNUMBERKEY = 2;
constexpr int W50_CROPNUMBERKEY = 3;
constexpr int W50_VARIETYNUMBERKEY = 4;
constexpr int W50_HAUTONUMBERKEY = 5;
constexpr int W50_FARMNUMBERKEY = 6;
constexpr int W50_LANDNUMBERKEY = 7;
constexpr int W50_GRADENUMBERKEY = 8;
constexpr int W50_PACKNUMBERKEY = 9;
constexpr int W50_MARKETNUMBERKEY = 10;
constexpr int W50_PICKBYCODEKEY = 11;
constexpr int W50_STORENUMBERKEY = 12;
constexpr int W50_TRANSPORTNUMBERKEY = 13;
constexpr int W50_VATCODEKEY = 14;
constexpr int W50_SUPPNUMBERKEY = 15;
constexpr int W50_FULLCODEKEY = 16;
constexpr int W50_TRIMKEY = 17;
constexpr int W50_KEYITEMAUTONUMBER = 18;
constexpr int W50_KEYDNHAUTOITEMAUTONUMBER = 19;
constexpr int W50_KEYSORTCODES = 20;
constexpr int W50_KEYCOUNT = 21;
constexpr int W50_AGENTDATEDNKEY = 22;
constexpr int W50_KEYDNNUMBER = 23;

// The calling procedure thread's record buffer, file manager and relation manager of each file.
ORVA_ZRV01_EXPORT MrW50Record &W50();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrW50();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrW50();
