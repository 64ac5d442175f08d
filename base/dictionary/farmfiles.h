// Record buffers of the farm files: farms, lands, crops, varieties, grades, packagings, pack
// stores, pickers, seasons, history and land actions. Each struct is the packed byte layout of one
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

// MrFarm "The Farms file": 75 bytes.
struct MrFarmRecord
{
    quint32 FarmNumber;       // The Farm number
    char FarmCode[4];         // The farm code
    char Description[25];     // The farm description
    unsigned char Units[7];   // packed BCD, 3 places; How big is the farm
    char UnitDescription[25]; // What is the units?
    char PallTrackCode[10];   // STRING(10)
};

// MrLand "Land file": 113 bytes.
struct MrLandRecord
{
    quint32 LandNumber;       // The lands unique #
    char LandCode[4];         // The land code
    quint32 FarmNumber;       // The farm it couples to
    char Description[25];     // A description of the land
    double Units;             // The no of ha.
    char UnitDescription[25]; // The description of units
    double TotalYield;        // The total yield received
    double AveYield;          // The average yield
    double SalesIncome;       // The total sales income
    double AveIncome;         // The average income per unit
    char PostedTo[1];         // Whether this land has been posted to
    char PallTrackCode[10];   // STRING(10)
};

// MrCrop "The Crop File": 102 bytes.
struct MrCropRecord
{
    quint32 CropNumber;           // The crops unique number
    char CropCode[4];             // The Crop Code
    char Description[25];         // The description of the crop
    unsigned char Units[5];       // packed BCD, 3 places; The no of units planted
    char UnitDescription[25];     // A description of the units
    unsigned char Commission[3];  // packed BCD, 2 places; The commission %
    double TotalYield;            // The total yield loaded
    double AveYield;              // The average yield
    unsigned char SalesIncome[7]; // packed BCD, 2 places; Income from sales
    unsigned char AveIncome[7];   // packed BCD, 2 places; The average income per unit
    char PostedTo[1];             // Whether this crop has been posted to
    unsigned char Moisture[3];    // packed BCD, 1 places; The moisture % when buying
    quint8 ThisCropUsesCounts;    // Whether this crop uses counts
    quint8 ThisCropUsesPackCodes; // This crop uses packaging
};

// MrCropV "The Crop Varieties": 65 bytes.
struct MrCropVRecord
{
    quint16 VarietyNumber;    // The variety number
    quint32 CropNumber;       // The crops unique number
    char VarietyCode[4];      // The variety code
    char Description[25];     // The variety description
    unsigned char Units[5];   // packed BCD, 3 places; The no of units planted
    char UnitDescription[25]; // A description of the units
};

// MrGrade "The grades file": 101 bytes.
struct MrGradeRecord
{
    quint32 GradeNumber;          // The gardes auto number
    char GradeCode[4];            // The Grade code
    char Description[25];         // The description
    quint32 CropNumber;           // The crops number
    double TotalYield;            // The total yield
    double BoughtYield;           // The amount bought from outside
    unsigned char TotalIncome[7]; // packed BCD, 2 places; The total income for the grade
    char PostedTo[1];             // Whether this grade has been posted to
    unsigned char BuyPrice[7];    // packed BCD, 2 places; What price paying for this grade
    double BuyMass;               // For what mass is the price
    char BuyMassDesc[15];         // For what mass is that price paid for
    char PallTrackCode[10];       // STRING(10)
};

// MrPack "The packaging file": 129 bytes.
struct MrPackRecord
{
    quint32 PackNumber;        // Th auto packaging number
    char PackCode[4];          // The packaging code
    char Description[25];      // The description
    double Units;              // How many kg one of them
    char UnitDescription[25];  // The description of the unit
    char CropCode[4];          // The crop coupled to
    char PostedTo[1];          // Whether this packaging has posted to
    qint32 ItemNumber;         // The item it draws stock from
    qint16 ProdCount;          // How many items per pack
    char CountDescription[25]; // The count description
    quint16 PieceWorkUnit;     // The mass to meaure piece work in
    char PieceWorkDesc[25];    // The piece work description
};

// MrCount "The counts for crops": 60 bytes.
struct MrCountRecord
{
    qint32 CountNumber;   // The auto count number
    char CropCode[4];     // The Crop Code
    char PackCode[4];     // The packaging code
    char CountCode[4];    // The count code
    char Description[40]; // The description
    char SizeCode[4];     // The size code of the fruit
};

// MrPackItem "The packaging item file": 10 bytes.
struct MrPackItemRecord
{
    quint32 PackNumber; // Th auto packaging number
    qint32 ItemNumber;  // The item it draws stock from
    qint16 Quantity;    // How many items
};

// MrPStore "The Pack store": 117 bytes.
struct MrPStoreRecord
{
    quint32 StoreNumber;          // The Store Number
    char StoreCode[4];            // The Pack Store Code
    char Description[25];         // The pack store description
    double TotalReceived;         // The total own pro received by pack store
    double TotalBought;           // The total bought produce
    char ReceivedDescription[25]; // What is it that the store received
    double TotalSold;             // The total stock sold by the store
    char SoldDescription[25];     // What is it that the Store sells
    char PallTrackCode[10];       // STRING(10)
};

// MrPick "The pickers file": 39 bytes.
struct MrPickRecord
{
    qint16 PickByCode;       // The pickers code
    char PickCode[4];        // The pickers code
    char Name[25];           // The pickers name
    double PieceWorkPayment; // The piece work payment amount
};

// MrSeas "The season file": 37 bytes.
struct MrSeasRecord
{
    char SeasonCode[4];   // The season code
    char Description[25]; // The season description
    qint32 StartDate;     // day number; The Starting date
    qint32 EndingDate;    // day number; The ending date
};

// MrHist "The history file": 103 bytes.
struct MrHistRecord
{
    char SeasonCode[4];           // The history season code
    quint32 LandNumber;           // The land
    quint32 AgentNumber;          // The agents number
    quint32 CropNumber;           // The Crops number
    quint32 GradeNumber;          // The grade
    quint32 PackNumber;           // The packaging
    double QtyLoaded;             // The total loaded
    double QtySold;               // The total sold
    double Destroyed;             // The total destroyed
    double QtyShort;              // The quantity still unaccounted for
    unsigned char SalesIncome[7]; // packed BCD, 2 places; The total sales income
    unsigned char AveIncome[7];   // packed BCD, 2 places; The ave income
    double Yield;                 // The total yield for season
    char YieldDescription[25];    // The yield description from Pack files
};

// MrLndAct "The land Actions file": 84 bytes.
struct MrLndActRecord
{
    char FarmCode[4];            // The farm code
    char LandCode[4];            // The land code
    char ActionTypeCode[4];      // The action code
    char ActionCode[4];          // The actual action code
    unsigned char ActionDate[4]; // day, month, 16-bit year; The date of the action
    char Remarks[64];            // Any remarks
};

// MrActHd "The main actions header file": 44 bytes.
struct MrActHdRecord
{
    char ActionTypeCode[4]; // The action code
    char Description[40];   // The description
};

// MrActDt "The action detail": 48 bytes.
struct MrActDtRecord
{
    char ActionTypeCode[4]; // The action code
    char ActionCode[4];     // The actual action code
    char Description[40];   // The description
};
#pragma pack(pop)

static_assert(sizeof(MrFarmRecord) == 75);
static_assert(offsetof(MrFarmRecord, FarmNumber) == 0);
static_assert(offsetof(MrFarmRecord, FarmCode) == 4);
static_assert(offsetof(MrFarmRecord, Description) == 8);
static_assert(offsetof(MrFarmRecord, Units) == 33);
static_assert(offsetof(MrFarmRecord, UnitDescription) == 40);
static_assert(offsetof(MrFarmRecord, PallTrackCode) == 65);

static_assert(sizeof(MrLandRecord) == 113);
static_assert(offsetof(MrLandRecord, LandNumber) == 0);
static_assert(offsetof(MrLandRecord, LandCode) == 4);
static_assert(offsetof(MrLandRecord, FarmNumber) == 8);
static_assert(offsetof(MrLandRecord, Description) == 12);
static_assert(offsetof(MrLandRecord, Units) == 37);
static_assert(offsetof(MrLandRecord, UnitDescription) == 45);
static_assert(offsetof(MrLandRecord, TotalYield) == 70);
static_assert(offsetof(MrLandRecord, AveYield) == 78);
static_assert(offsetof(MrLandRecord, SalesIncome) == 86);
static_assert(offsetof(MrLandRecord, AveIncome) == 94);
static_assert(offsetof(MrLandRecord, PostedTo) == 102);
static_assert(offsetof(MrLandRecord, PallTrackCode) == 103);

static_assert(sizeof(MrCropRecord) == 102);
static_assert(offsetof(MrCropRecord, CropNumber) == 0);
static_assert(offsetof(MrCropRecord, CropCode) == 4);
static_assert(offsetof(MrCropRecord, Description) == 8);
static_assert(offsetof(MrCropRecord, Units) == 33);
static_assert(offsetof(MrCropRecord, UnitDescription) == 38);
static_assert(offsetof(MrCropRecord, Commission) == 63);
static_assert(offsetof(MrCropRecord, TotalYield) == 66);
static_assert(offsetof(MrCropRecord, AveYield) == 74);
static_assert(offsetof(MrCropRecord, SalesIncome) == 82);
static_assert(offsetof(MrCropRecord, AveIncome) == 89);
static_assert(offsetof(MrCropRecord, PostedTo) == 96);
static_assert(offsetof(MrCropRecord, Moisture) == 97);
static_assert(offsetof(MrCropRecord, ThisCropUsesCounts) == 100);
static_assert(offsetof(MrCropRecord, ThisCropUsesPackCodes) == 101);

static_assert(sizeof(MrCropVRecord) == 65);
static_assert(offsetof(MrCropVRecord, VarietyNumber) == 0);
static_assert(offsetof(MrCropVRecord, CropNumber) == 2);
static_assert(offsetof(MrCropVRecord, VarietyCode) == 6);
static_assert(offsetof(MrCropVRecord, Description) == 10);
static_assert(offsetof(MrCropVRecord, Units) == 35);
static_assert(offsetof(MrCropVRecord, UnitDescription) == 40);

static_assert(sizeof(MrGradeRecord) == 101);
static_assert(offsetof(MrGradeRecord, GradeNumber) == 0);
static_assert(offsetof(MrGradeRecord, GradeCode) == 4);
static_assert(offsetof(MrGradeRecord, Description) == 8);
static_assert(offsetof(MrGradeRecord, CropNumber) == 33);
static_assert(offsetof(MrGradeRecord, TotalYield) == 37);
static_assert(offsetof(MrGradeRecord, BoughtYield) == 45);
static_assert(offsetof(MrGradeRecord, TotalIncome) == 53);
static_assert(offsetof(MrGradeRecord, PostedTo) == 60);
static_assert(offsetof(MrGradeRecord, BuyPrice) == 61);
static_assert(offsetof(MrGradeRecord, BuyMass) == 68);
static_assert(offsetof(MrGradeRecord, BuyMassDesc) == 76);
static_assert(offsetof(MrGradeRecord, PallTrackCode) == 91);

static_assert(sizeof(MrPackRecord) == 129);
static_assert(offsetof(MrPackRecord, PackNumber) == 0);
static_assert(offsetof(MrPackRecord, PackCode) == 4);
static_assert(offsetof(MrPackRecord, Description) == 8);
static_assert(offsetof(MrPackRecord, Units) == 33);
static_assert(offsetof(MrPackRecord, UnitDescription) == 41);
static_assert(offsetof(MrPackRecord, CropCode) == 66);
static_assert(offsetof(MrPackRecord, PostedTo) == 70);
static_assert(offsetof(MrPackRecord, ItemNumber) == 71);
static_assert(offsetof(MrPackRecord, ProdCount) == 75);
static_assert(offsetof(MrPackRecord, CountDescription) == 77);
static_assert(offsetof(MrPackRecord, PieceWorkUnit) == 102);
static_assert(offsetof(MrPackRecord, PieceWorkDesc) == 104);

static_assert(sizeof(MrCountRecord) == 60);
static_assert(offsetof(MrCountRecord, CountNumber) == 0);
static_assert(offsetof(MrCountRecord, CropCode) == 4);
static_assert(offsetof(MrCountRecord, PackCode) == 8);
static_assert(offsetof(MrCountRecord, CountCode) == 12);
static_assert(offsetof(MrCountRecord, Description) == 16);
static_assert(offsetof(MrCountRecord, SizeCode) == 56);

static_assert(sizeof(MrPackItemRecord) == 10);
static_assert(offsetof(MrPackItemRecord, PackNumber) == 0);
static_assert(offsetof(MrPackItemRecord, ItemNumber) == 4);
static_assert(offsetof(MrPackItemRecord, Quantity) == 8);

static_assert(sizeof(MrPStoreRecord) == 117);
static_assert(offsetof(MrPStoreRecord, StoreNumber) == 0);
static_assert(offsetof(MrPStoreRecord, StoreCode) == 4);
static_assert(offsetof(MrPStoreRecord, Description) == 8);
static_assert(offsetof(MrPStoreRecord, TotalReceived) == 33);
static_assert(offsetof(MrPStoreRecord, TotalBought) == 41);
static_assert(offsetof(MrPStoreRecord, ReceivedDescription) == 49);
static_assert(offsetof(MrPStoreRecord, TotalSold) == 74);
static_assert(offsetof(MrPStoreRecord, SoldDescription) == 82);
static_assert(offsetof(MrPStoreRecord, PallTrackCode) == 107);

static_assert(sizeof(MrPickRecord) == 39);
static_assert(offsetof(MrPickRecord, PickByCode) == 0);
static_assert(offsetof(MrPickRecord, PickCode) == 2);
static_assert(offsetof(MrPickRecord, Name) == 6);
static_assert(offsetof(MrPickRecord, PieceWorkPayment) == 31);

static_assert(sizeof(MrSeasRecord) == 37);
static_assert(offsetof(MrSeasRecord, SeasonCode) == 0);
static_assert(offsetof(MrSeasRecord, Description) == 4);
static_assert(offsetof(MrSeasRecord, StartDate) == 29);
static_assert(offsetof(MrSeasRecord, EndingDate) == 33);

static_assert(sizeof(MrHistRecord) == 103);
static_assert(offsetof(MrHistRecord, SeasonCode) == 0);
static_assert(offsetof(MrHistRecord, LandNumber) == 4);
static_assert(offsetof(MrHistRecord, AgentNumber) == 8);
static_assert(offsetof(MrHistRecord, CropNumber) == 12);
static_assert(offsetof(MrHistRecord, GradeNumber) == 16);
static_assert(offsetof(MrHistRecord, PackNumber) == 20);
static_assert(offsetof(MrHistRecord, QtyLoaded) == 24);
static_assert(offsetof(MrHistRecord, QtySold) == 32);
static_assert(offsetof(MrHistRecord, Destroyed) == 40);
static_assert(offsetof(MrHistRecord, QtyShort) == 48);
static_assert(offsetof(MrHistRecord, SalesIncome) == 56);
static_assert(offsetof(MrHistRecord, AveIncome) == 63);
static_assert(offsetof(MrHistRecord, Yield) == 70);
static_assert(offsetof(MrHistRecord, YieldDescription) == 78);

static_assert(sizeof(MrLndActRecord) == 84);
static_assert(offsetof(MrLndActRecord, FarmCode) == 0);
static_assert(offsetof(MrLndActRecord, LandCode) == 4);
static_assert(offsetof(MrLndActRecord, ActionTypeCode) == 8);
static_assert(offsetof(MrLndActRecord, ActionCode) == 12);
static_assert(offsetof(MrLndActRecord, ActionDate) == 16);
static_assert(offsetof(MrLndActRecord, Remarks) == 20);

static_assert(sizeof(MrActHdRecord) == 44);
static_assert(offsetof(MrActHdRecord, ActionTypeCode) == 0);
static_assert(offsetof(MrActHdRecord, Description) == 4);

static_assert(sizeof(MrActDtRecord) == 48);
static_assert(offsetof(MrActDtRecord, ActionTypeCode) == 0);
static_assert(offsetof(MrActDtRecord, ActionCode) == 4);
static_assert(offsetof(MrActDtRecord, Description) == 8);

// Key numbers, in declaration order (the argument of the managers' keyed reads).
// MrFarm
constexpr int FARM_FARMNUMBERKEY = 0;
constexpr int FARM_FARMCODEKEY = 1;
constexpr int FARM_DESCRIPTIONKEY = 2;
constexpr int FARM_PALLTRACKCODEKEY = 3;

// MrLand
constexpr int LAND_LANDNUMBERKEY = 0;
constexpr int LAND_DESCRIPTIONKEY = 1;
constexpr int LAND_LANDCODEKEY = 2;
constexpr int LAND_FARMNUMBERKEY = 3;
constexpr int LAND_PALLTRACKCODEKEY = 4;

// MrCrop
constexpr int CROP_CROPNUMBERKEY = 0;
constexpr int CROP_DESCRIPTIONKEY = 1;
constexpr int CROP_CROPCODEKEY = 2;

// MrCropV
constexpr int CROPV_CROPNUMBERKEY = 0;
constexpr int CROPV_VARIETYNUMBERKEY = 1;
constexpr int CROPV_DESCRIPTIONKEY = 2;
constexpr int CROPV_VARIETYCODEKEY = 3;

// MrGrade
constexpr int GRADE_GRADENUMBERKEY = 0;
constexpr int GRADE_DESCRIPTIONKEY = 1;
constexpr int GRADE_GRADECODEKEY = 2;
constexpr int GRADE_CROPNUMBERKEY = 3;
constexpr int GRADE_CROPPALLTRACKKEY = 4;

// MrPack
constexpr int PACK_PACKNUMBERKEY = 0;
constexpr int PACK_DESCRIPTIONKEY = 1;
constexpr int PACK_PACKCODEKEY = 2;
constexpr int PACK_ITEMNUMBERKEY = 3;
constexpr int PACK_KEYCROPPACK = 4;

// MrCount
constexpr int CNT_KEYCOUNTNUMBER = 0;
constexpr int CNT_KEYCROPPACKCOUNT = 1;

// MrPackItem
constexpr int PITEM_PACKNUMBERKEY = 0;
constexpr int PITEM_ITEMNUMBERKEY = 1;

// MrPStore
constexpr int PSTORE_STORENUMBERKEY = 0;
constexpr int PSTORE_STORECODEKEY = 1;
constexpr int PSTORE_DESCRIPTIONKEY = 2;
constexpr int PSTORE_PALLTRACKCODEKEY = 3;

// MrPick
constexpr int RPICK_PICKBYCODEKEY = 0;
constexpr int RPICK_PICKCODEKEY = 1;
constexpr int RPICK_NAMEKEY = 2;

// MrSeas
constexpr int SEASON_SEASONCODEKEY = 0;

// MrHist
constexpr int HIST_FULLCODEKEY = 0;
constexpr int HIST_SEASONCODEKEY = 1;
constexpr int HIST_AGENTNUMBERKEY = 2;
constexpr int HIST_LANDNUMBERKEY = 3;
constexpr int HIST_CROPNUMBERKEY = 4;
constexpr int HIST_GRADENUMBERKEY = 5;
constexpr int HIST_PACKNUMBERKEY = 6;

// MrLndAct
constexpr int LAC_KEYFARM = 0;
constexpr int LAC_KEYLAND = 1;
constexpr int LAC_KEYACTIONTYPEACT = 2;

// MrActHd
constexpr int ACTH_KEYACTIONTYPE = 0;

// MrActDt
constexpr int ACTD_KEYACTIONTYPEACT = 0;

// The calling procedure thread's record buffer, file manager and relation manager of each file.
ORVA_ZRV01_EXPORT MrFarmRecord &FARM();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrFarm();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrFarm();

ORVA_ZRV01_EXPORT MrLandRecord &LAND();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrLand();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrLand();

ORVA_ZRV01_EXPORT MrCropRecord &CROP();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrCrop();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrCrop();

ORVA_ZRV01_EXPORT MrCropVRecord &CROPV();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrCropV();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrCropV();

ORVA_ZRV01_EXPORT MrGradeRecord &GRADE();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrGrade();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrGrade();

ORVA_ZRV01_EXPORT MrPackRecord &PACK();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrPack();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrPack();

ORVA_ZRV01_EXPORT MrCountRecord &CNT();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrCount();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrCount();

ORVA_ZRV01_EXPORT MrPackItemRecord &PITEM();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrPackItem();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrPackItem();

ORVA_ZRV01_EXPORT MrPStoreRecord &PSTORE();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrPStore();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrPStore();

ORVA_ZRV01_EXPORT MrPickRecord &RPICK();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrPick();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrPick();

ORVA_ZRV01_EXPORT MrSeasRecord &SEASON();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrSeas();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrSeas();

ORVA_ZRV01_EXPORT MrHistRecord &HIST();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrHist();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrHist();

ORVA_ZRV01_EXPORT MrLndActRecord &LAC();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrLndAct();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrLndAct();

ORVA_ZRV01_EXPORT MrActHdRecord &ACTH();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrActHd();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrActHd();

ORVA_ZRV01_EXPORT MrActDtRecord &ACTD();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrActDt();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrActDt();
