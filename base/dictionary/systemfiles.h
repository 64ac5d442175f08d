// Record buffers of the system files: data sets, bank details, program settings, the backup record
// and the summaries file. Each struct is the packed byte layout of one record (fields in
// declaration order, no gaps); the asserts pin every offset and the record size, so a change to a
// declaration that moves a field fails the build. Reach a thread's buffers and managers through
// the accessors at the end (see dictionary.h).
#pragma once

#include <cstddef>

#include <QtGlobal>

#include "zrv01_export.h"

namespace rt {
class FileManager;
class RelationManager;
} // namespace rt

#pragma pack(push, 1)

// QzS90 "The Data Sets file": 451 bytes. Removed marks a removed set; it came after the layout of
// 450 bytes, in which a removed set carried the post code "DELE" instead.
struct QzS90Record
{
    quint16 DataSetNumber;     // The data set number
    char DataSetName[25];      // The data set name
    char DataSetDirectory[64]; // The data set directory
    char Add1[25];             // The address line 1
    char Add2[25];             // The Address line 2
    char Add3[25];             // The address line 3
    char PostCode[12];         // The post code
    char Telephone[20];        // The telephone #
    char Cell[20];             // Cell phone number
    char Fax[20];              // The fax number
    char EMail[64];            // The email address
    char VATRegistration[20];  // The VAT Registration number
    char DocImageLeft[64];     // The left hand image file on documents
    char DocImageRight[64];    // The image file name for documents right
    quint8 Removed;            // 1: the set was removed (record, directory and files kept); else 0
};

// QzS92 "Other user details": 162 bytes.
struct QzS92Record
{
    quint16 DataSetNumber;  // USHORT
    char CellNumber[20];    // STRING(20)
    char AccountName[25];   // STRING(25)
    char BankName[25];      // STRING(25)
    char AccountNumber[25]; // STRING(25)
    char BranchCode[20];    // STRING(20)
    char BranchName[25];    // STRING(25)
    char CompCode[20];      // Company code for Standard Bank (CATS)
};

// MrSpec "The market specifications file": 328 bytes.
struct MrSpecRecord
{
    unsigned char PriceEvalUnits[4]; // packed BCD, 2 places; The price evaluation diff units
    quint32 PointsPerPrice;          // The number of points per unit
    quint32 TargetEvalUnits;         // The target evaluation units
    quint32 PointsPerTarget;         // The # of points per target
    char DiziviNo[10];               // The national Palet Reg #
    quint8 PayDetail;                // Whether to pay detail items or not
    char Prefix[5];                  // Prefix for delivery number
    quint32 DeliveryNumber;          // The starting delivery note number
    char VuvuVadDataDirectory[128];  // The VuvuVad Data Directory
    char SimFiniDataDirectory[128];  // The SimFini Data directory
    char GABNr[35];                  // STRING(35)
    quint8 InvoiceDetail;            // Deliver note detail on invoice
};

// MrSpes "System spesifications": 4 bytes.
struct MrSpesRecord
{
    qint32 LastBackup; // Transaction number with last backup
};

// MrSum "The summaries file - is a temporary file": 100 bytes.
struct MrSumRecord
{
    char AgentCode[4];   // The agent code
    quint32 AgentNumber; // The agents number
    quint32 CropNumber;  // The Crops number
    quint32 GradeNumber; // The grades number
    quint32 PackNumber;  // The packaging number
    char GradeCode[4];   // The grade code
    qint32 SummaryDate;  // day number; The date last summarised
    double QtyLoaded;    // The total loaded
    double QtySold;      // The total sold
    double Destroyed;    // The total destroyed
    double QtyShort;     // The quantity still unaccounted for
    double SalesIncome;  // The total sales income
    double AveIncome;    // The ave income
    double Mass;         // The total mass sold
    double TotalCosts;   // The costs on the delivery note
    double NettRealise;  // The nett realised per mass
};
#pragma pack(pop)

static_assert(sizeof(QzS90Record) == 451);
static_assert(offsetof(QzS90Record, DataSetNumber) == 0);
static_assert(offsetof(QzS90Record, DataSetName) == 2);
static_assert(offsetof(QzS90Record, DataSetDirectory) == 27);
static_assert(offsetof(QzS90Record, Add1) == 91);
static_assert(offsetof(QzS90Record, Add2) == 116);
static_assert(offsetof(QzS90Record, Add3) == 141);
static_assert(offsetof(QzS90Record, PostCode) == 166);
static_assert(offsetof(QzS90Record, Telephone) == 178);
static_assert(offsetof(QzS90Record, Cell) == 198);
static_assert(offsetof(QzS90Record, Fax) == 218);
static_assert(offsetof(QzS90Record, EMail) == 238);
static_assert(offsetof(QzS90Record, VATRegistration) == 302);
static_assert(offsetof(QzS90Record, DocImageLeft) == 322);
static_assert(offsetof(QzS90Record, DocImageRight) == 386);
static_assert(offsetof(QzS90Record, Removed) == 450);

static_assert(sizeof(QzS92Record) == 162);
static_assert(offsetof(QzS92Record, DataSetNumber) == 0);
static_assert(offsetof(QzS92Record, CellNumber) == 2);
static_assert(offsetof(QzS92Record, AccountName) == 22);
static_assert(offsetof(QzS92Record, BankName) == 47);
static_assert(offsetof(QzS92Record, AccountNumber) == 72);
static_assert(offsetof(QzS92Record, BranchCode) == 97);
static_assert(offsetof(QzS92Record, BranchName) == 117);
static_assert(offsetof(QzS92Record, CompCode) == 142);

static_assert(sizeof(MrSpecRecord) == 328);
static_assert(offsetof(MrSpecRecord, PriceEvalUnits) == 0);
static_assert(offsetof(MrSpecRecord, PointsPerPrice) == 4);
static_assert(offsetof(MrSpecRecord, TargetEvalUnits) == 8);
static_assert(offsetof(MrSpecRecord, PointsPerTarget) == 12);
static_assert(offsetof(MrSpecRecord, DiziviNo) == 16);
static_assert(offsetof(MrSpecRecord, PayDetail) == 26);
static_assert(offsetof(MrSpecRecord, Prefix) == 27);
static_assert(offsetof(MrSpecRecord, DeliveryNumber) == 32);
static_assert(offsetof(MrSpecRecord, VuvuVadDataDirectory) == 36);
static_assert(offsetof(MrSpecRecord, SimFiniDataDirectory) == 164);
static_assert(offsetof(MrSpecRecord, GABNr) == 292);
static_assert(offsetof(MrSpecRecord, InvoiceDetail) == 327);

static_assert(sizeof(MrSpesRecord) == 4);
static_assert(offsetof(MrSpesRecord, LastBackup) == 0);

static_assert(sizeof(MrSumRecord) == 100);
static_assert(offsetof(MrSumRecord, AgentCode) == 0);
static_assert(offsetof(MrSumRecord, AgentNumber) == 4);
static_assert(offsetof(MrSumRecord, CropNumber) == 8);
static_assert(offsetof(MrSumRecord, GradeNumber) == 12);
static_assert(offsetof(MrSumRecord, PackNumber) == 16);
static_assert(offsetof(MrSumRecord, GradeCode) == 20);
static_assert(offsetof(MrSumRecord, SummaryDate) == 24);
static_assert(offsetof(MrSumRecord, QtyLoaded) == 28);
static_assert(offsetof(MrSumRecord, QtySold) == 36);
static_assert(offsetof(MrSumRecord, Destroyed) == 44);
static_assert(offsetof(MrSumRecord, QtyShort) == 52);
static_assert(offsetof(MrSumRecord, SalesIncome) == 60);
static_assert(offsetof(MrSumRecord, AveIncome) == 68);
static_assert(offsetof(MrSumRecord, Mass) == 76);
static_assert(offsetof(MrSumRecord, TotalCosts) == 84);
static_assert(offsetof(MrSumRecord, NettRealise) == 92);

// Key numbers, in declaration order (the argument of the managers' keyed reads).
// QzS90
constexpr int S90_DATASETNUMBERKEY = 0;
constexpr int S90_DATASETNAMEKEY = 1;

// QzS92
constexpr int S92_DATASETNUMBERKEY = 0;

// MrSum
constexpr int SUM_FULLCODEKEY = 0;
constexpr int SUM_AGENTNUMBERKEY = 1;
constexpr int SUM_CROPNUMBERKEY = 2;
constexpr int SUM_GRADENUMBERKEY = 3;
constexpr int SUM_PACKNUMBERKEY = 4;

// The calling procedure thread's record buffer, file manager and relation manager of each file.
ORVA_ZRV01_EXPORT QzS90Record &S90();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_QzS90();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_QzS90();

ORVA_ZRV01_EXPORT QzS92Record &S92();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_QzS92();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_QzS92();

ORVA_ZRV01_EXPORT MrSpecRecord &RSPEC();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrSpec();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrSpec();

ORVA_ZRV01_EXPORT MrSpesRecord &SPES();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrSpes();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrSpes();

ORVA_ZRV01_EXPORT MrSumRecord &SUM();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrSum();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrSum();
