// Record buffers of the agent files: agents, markets and their deductions, accounts and account
// types, VAT, transporters, average prices, targets and evaluations. Each struct is the packed
// byte layout of one record (fields in declaration order, no gaps); the asserts pin every offset
// and the record size, so a change to a declaration that moves a field fails the build. Reach a
// thread's buffers and managers through the accessors at the end (see dictionary.h).
#pragma once

#include <cstddef>

#include <QtGlobal>

#include "zrv01_export.h"

namespace rt {
class FileManager;
class RelationManager;
} // namespace rt

#pragma pack(push, 1)

// MrAgent "The Agents file": 190 bytes.
struct MrAgentRecord
{
    quint32 AgentNumber;          // The agent auto number
    char AgentCode[4];            // The agents code
    char Name[25];                // The agents name
    char Add1[25];                // The agents address
    char Add2[25];                // The agents address
    char PostCode[4];             // The post code
    char Tel[15];                 // The telephone number
    char Cell[20];                // Cell phone number
    char Fax[15];                 // The fax number
    char ContactPerson[25];       // The contact person at the agent
    qint32 CratesReceived;        // The number of crates received
    qint32 CratesReturned;        // The number of crates returned
    qint32 TargetQty;             // This is for evaluation
    unsigned char TargetSales[7]; // packed BCD, 2 places; This is for evaluation
    qint32 EarliestDate;          // day number; The earliest date
    qint32 LastDate;              // day number; The last date
    quint8 Mark;                  // BYTE
};

// MrAgnDel "The Agents Delivery Addresses": 83 bytes.
struct MrAgnDelRecord
{
    quint32 AgentNumber; // The agent number
    char ToWhom[25];     // To whom must it be delivered
    char Add1[25];       // Address line 1
    char Add2[25];       // Address line 2
    qint32 MarketNumber; // The market number this is coupling to
};

// MrMark "The Market file": 34 bytes.
struct MrMarkRecord
{
    qint32 MarketNumber;  // The auto market #
    char MarketCode[4];   // The user market code
    char Description[25]; // The market description
    quint8 Mark;          // BYTE
};

// MrMDed "The market deductions": 26 bytes.
struct MrMDedRecord
{
    qint32 MarketNumber;     // The related market number
    qint32 AccNumber;        // The cost account #
    quint32 CropNumber;      // The Crop it is applicable to
    unsigned char Amount[8]; // packed BCD, 6 places; The amount or comission %
    char VatCode[2];         // The default VAT Code
    char VatStatus[1];       // Is VAT (I)nclusive, or (E)xclusive
    quint8 DeductType;       // Deduct off 1=Gross Amount  2=Nett Amount
    quint16 SequenceNumber;  // The sequence number
};

// MrAccs "The Cost accounts file": 54 bytes.
struct MrAccsRecord
{
    qint32 AccNumber;        // The Account number
    char AccCode[4];         // The Account code
    char Description[25];    // The account description
    quint16 TypeOfDeduction; // Type 1=Fxd, 2=%, 3=Fxd bag, 4=FxdKg 5=In
    double Commission;       // The commission %
    double Amount;           // Amount posted to account
    char VatCode[2];         // The Vat Code associated with this accoun
    char VatStatus[1];       // Whether the default Incl or Excl
};

// MrA01 "The Account types": 42 bytes.
struct MrA01Record
{
    quint16 TypeOfDeduction; // The account type number
    char Description[40];    // The account description
};

// MrVat "The Vat Rate file": 31 bytes.
struct MrVatRecord
{
    char VatCode[2];      // The vat code
    char Description[25]; // The Vat description
    float VatRate;        // The Vat Rate
};

// MrTrans "The transporters file": 162 bytes.
struct MrTransRecord
{
    quint32 TransportNumber; // The transporters auto number
    char TransportCode[4];   // The transporters code
    char Name[25];           // The transporters name
    char Add1[25];           // The transporters address
    char Add2[25];           // The transporters address
    char PostCode[4];        // The Post Code
    char Tel[15];            // The telephone number
    char Cell[20];           // Cell phone number
    char Fax[15];            // The fax number
    char ContactPerson[25];  // The contact person at the transporter
};

// MrTranCo "The transport costs per market": 34 bytes.
struct MrTranCoRecord
{
    quint32 TransportNumber; // The transporters auto number
    qint32 FromDate;         // day number
    qint32 ToDate;           // day number
    qint32 MarketNumber;     // The auto market #
    quint32 CropNumber;      // The crops unique number
    quint32 PackNumber;      // Th auto packaging number
    unsigned char Cost[7];   // packed BCD, 2 places; The transport cost
    char VatCode[2];         // The vat code
    char VatStatus[1];       // Whether Inclusive or Exclusive
};

// MrTransT "The temporary transport costs file": 83 bytes.
struct MrTransTRecord
{
    quint32 TransportNumber; // The transporters code
    char DnNumber[10];       // The delivery note number
    qint32 DNDate;           // day number; The delivery note date
    quint32 AgentNumber;     // The agents number
    char DeliverTo[25];      // Deliver the load to
    quint32 CropNumber;      // The crops number
    quint32 GradeNumber;     // The grades number
    quint32 PackNumber;      // The packaging number
    double QtyLoaded;        // The quantity loaded
    double Destroyed;        // The quantity destroyed
    double TransportCosts;   // The transport costs
};

// MrAvePr "The market average prices": 27 bytes.
struct MrAvePrRecord
{
    qint32 MarketNumber;       // The market number
    qint32 SalesDate;          // day number; The sales date
    quint32 CropNumber;        // The crop
    quint32 GradeNumber;       // The grade
    quint32 PackNumber;        // The packaging
    unsigned char AvePrice[7]; // packed BCD, 2 places; The average price
};

// MrATrgt "The Agent Target file": 45 bytes.
struct MrATrgtRecord
{
    quint32 AgentNumber;  // The agents number
    quint32 TargetNumber; // The auto target number
    quint32 CropNumber;   // The crop
    qint32 FromDate;      // day number; The from date
    qint32 ToDate;        // day number; The To date
    double TagetUnits;    // The target units
    quint8 EvalPeriod;    // Evaluate Weekly/Monthly
    double PeriodUnits;   // The number of units for period
    char AgentCode[4];    // The agent code for look ups
    char CropCode[4];     // The crop code for sorting purposes
};

// MrAEval "Agent Evaluation File": 77 bytes.
struct MrAEvalRecord
{
    quint32 AgentNumber;             // The agents number
    qint32 EvalDate;                 // day number; The evaluation date
    quint32 CropNumber;              // The crop
    quint32 GradeNumber;             // The grade
    quint32 PackNumber;              // The packaging
    unsigned char AgentAvePrice[7];  // packed BCD, 2 places; The agents ave price
    unsigned char MarketAvePrice[7]; // packed BCD, 2 places; The markets average price
    qint32 PriceEvalPoint;           // The price evaluation point
    quint32 TargetNumber;            // The traget number
    double TargetDelivery;           // The agents target deliveries
    double ActualDelivery;           // The actual delivery
    qint32 TargetEvalPoint;          // The target delivery evaluation point
    double TotalSold;                // The total bags sold
    unsigned char TotalIncome[7];    // packed BCD, 2 places; The total income from sales
};
#pragma pack(pop)

static_assert(sizeof(MrAgentRecord) == 190);
static_assert(offsetof(MrAgentRecord, AgentNumber) == 0);
static_assert(offsetof(MrAgentRecord, AgentCode) == 4);
static_assert(offsetof(MrAgentRecord, Name) == 8);
static_assert(offsetof(MrAgentRecord, Add1) == 33);
static_assert(offsetof(MrAgentRecord, Add2) == 58);
static_assert(offsetof(MrAgentRecord, PostCode) == 83);
static_assert(offsetof(MrAgentRecord, Tel) == 87);
static_assert(offsetof(MrAgentRecord, Cell) == 102);
static_assert(offsetof(MrAgentRecord, Fax) == 122);
static_assert(offsetof(MrAgentRecord, ContactPerson) == 137);
static_assert(offsetof(MrAgentRecord, CratesReceived) == 162);
static_assert(offsetof(MrAgentRecord, CratesReturned) == 166);
static_assert(offsetof(MrAgentRecord, TargetQty) == 170);
static_assert(offsetof(MrAgentRecord, TargetSales) == 174);
static_assert(offsetof(MrAgentRecord, EarliestDate) == 181);
static_assert(offsetof(MrAgentRecord, LastDate) == 185);
static_assert(offsetof(MrAgentRecord, Mark) == 189);

static_assert(sizeof(MrAgnDelRecord) == 83);
static_assert(offsetof(MrAgnDelRecord, AgentNumber) == 0);
static_assert(offsetof(MrAgnDelRecord, ToWhom) == 4);
static_assert(offsetof(MrAgnDelRecord, Add1) == 29);
static_assert(offsetof(MrAgnDelRecord, Add2) == 54);
static_assert(offsetof(MrAgnDelRecord, MarketNumber) == 79);

static_assert(sizeof(MrMarkRecord) == 34);
static_assert(offsetof(MrMarkRecord, MarketNumber) == 0);
static_assert(offsetof(MrMarkRecord, MarketCode) == 4);
static_assert(offsetof(MrMarkRecord, Description) == 8);
static_assert(offsetof(MrMarkRecord, Mark) == 33);

static_assert(sizeof(MrMDedRecord) == 26);
static_assert(offsetof(MrMDedRecord, MarketNumber) == 0);
static_assert(offsetof(MrMDedRecord, AccNumber) == 4);
static_assert(offsetof(MrMDedRecord, CropNumber) == 8);
static_assert(offsetof(MrMDedRecord, Amount) == 12);
static_assert(offsetof(MrMDedRecord, VatCode) == 20);
static_assert(offsetof(MrMDedRecord, VatStatus) == 22);
static_assert(offsetof(MrMDedRecord, DeductType) == 23);
static_assert(offsetof(MrMDedRecord, SequenceNumber) == 24);

static_assert(sizeof(MrAccsRecord) == 54);
static_assert(offsetof(MrAccsRecord, AccNumber) == 0);
static_assert(offsetof(MrAccsRecord, AccCode) == 4);
static_assert(offsetof(MrAccsRecord, Description) == 8);
static_assert(offsetof(MrAccsRecord, TypeOfDeduction) == 33);
static_assert(offsetof(MrAccsRecord, Commission) == 35);
static_assert(offsetof(MrAccsRecord, Amount) == 43);
static_assert(offsetof(MrAccsRecord, VatCode) == 51);
static_assert(offsetof(MrAccsRecord, VatStatus) == 53);

// MrAcSale: the alias of MrAccs, a second buffer over the same records.
using MrAcSaleRecord = MrAccsRecord;

static_assert(sizeof(MrA01Record) == 42);
static_assert(offsetof(MrA01Record, TypeOfDeduction) == 0);
static_assert(offsetof(MrA01Record, Description) == 2);

static_assert(sizeof(MrVatRecord) == 31);
static_assert(offsetof(MrVatRecord, VatCode) == 0);
static_assert(offsetof(MrVatRecord, Description) == 2);
static_assert(offsetof(MrVatRecord, VatRate) == 27);

static_assert(sizeof(MrTransRecord) == 162);
static_assert(offsetof(MrTransRecord, TransportNumber) == 0);
static_assert(offsetof(MrTransRecord, TransportCode) == 4);
static_assert(offsetof(MrTransRecord, Name) == 8);
static_assert(offsetof(MrTransRecord, Add1) == 33);
static_assert(offsetof(MrTransRecord, Add2) == 58);
static_assert(offsetof(MrTransRecord, PostCode) == 83);
static_assert(offsetof(MrTransRecord, Tel) == 87);
static_assert(offsetof(MrTransRecord, Cell) == 102);
static_assert(offsetof(MrTransRecord, Fax) == 122);
static_assert(offsetof(MrTransRecord, ContactPerson) == 137);

static_assert(sizeof(MrTranCoRecord) == 34);
static_assert(offsetof(MrTranCoRecord, TransportNumber) == 0);
static_assert(offsetof(MrTranCoRecord, FromDate) == 4);
static_assert(offsetof(MrTranCoRecord, ToDate) == 8);
static_assert(offsetof(MrTranCoRecord, MarketNumber) == 12);
static_assert(offsetof(MrTranCoRecord, CropNumber) == 16);
static_assert(offsetof(MrTranCoRecord, PackNumber) == 20);
static_assert(offsetof(MrTranCoRecord, Cost) == 24);
static_assert(offsetof(MrTranCoRecord, VatCode) == 31);
static_assert(offsetof(MrTranCoRecord, VatStatus) == 33);

static_assert(sizeof(MrTransTRecord) == 83);
static_assert(offsetof(MrTransTRecord, TransportNumber) == 0);
static_assert(offsetof(MrTransTRecord, DnNumber) == 4);
static_assert(offsetof(MrTransTRecord, DNDate) == 14);
static_assert(offsetof(MrTransTRecord, AgentNumber) == 18);
static_assert(offsetof(MrTransTRecord, DeliverTo) == 22);
static_assert(offsetof(MrTransTRecord, CropNumber) == 47);
static_assert(offsetof(MrTransTRecord, GradeNumber) == 51);
static_assert(offsetof(MrTransTRecord, PackNumber) == 55);
static_assert(offsetof(MrTransTRecord, QtyLoaded) == 59);
static_assert(offsetof(MrTransTRecord, Destroyed) == 67);
static_assert(offsetof(MrTransTRecord, TransportCosts) == 75);

static_assert(sizeof(MrAvePrRecord) == 27);
static_assert(offsetof(MrAvePrRecord, MarketNumber) == 0);
static_assert(offsetof(MrAvePrRecord, SalesDate) == 4);
static_assert(offsetof(MrAvePrRecord, CropNumber) == 8);
static_assert(offsetof(MrAvePrRecord, GradeNumber) == 12);
static_assert(offsetof(MrAvePrRecord, PackNumber) == 16);
static_assert(offsetof(MrAvePrRecord, AvePrice) == 20);

static_assert(sizeof(MrATrgtRecord) == 45);
static_assert(offsetof(MrATrgtRecord, AgentNumber) == 0);
static_assert(offsetof(MrATrgtRecord, TargetNumber) == 4);
static_assert(offsetof(MrATrgtRecord, CropNumber) == 8);
static_assert(offsetof(MrATrgtRecord, FromDate) == 12);
static_assert(offsetof(MrATrgtRecord, ToDate) == 16);
static_assert(offsetof(MrATrgtRecord, TagetUnits) == 20);
static_assert(offsetof(MrATrgtRecord, EvalPeriod) == 28);
static_assert(offsetof(MrATrgtRecord, PeriodUnits) == 29);
static_assert(offsetof(MrATrgtRecord, AgentCode) == 37);
static_assert(offsetof(MrATrgtRecord, CropCode) == 41);

static_assert(sizeof(MrAEvalRecord) == 77);
static_assert(offsetof(MrAEvalRecord, AgentNumber) == 0);
static_assert(offsetof(MrAEvalRecord, EvalDate) == 4);
static_assert(offsetof(MrAEvalRecord, CropNumber) == 8);
static_assert(offsetof(MrAEvalRecord, GradeNumber) == 12);
static_assert(offsetof(MrAEvalRecord, PackNumber) == 16);
static_assert(offsetof(MrAEvalRecord, AgentAvePrice) == 20);
static_assert(offsetof(MrAEvalRecord, MarketAvePrice) == 27);
static_assert(offsetof(MrAEvalRecord, PriceEvalPoint) == 34);
static_assert(offsetof(MrAEvalRecord, TargetNumber) == 38);
static_assert(offsetof(MrAEvalRecord, TargetDelivery) == 42);
static_assert(offsetof(MrAEvalRecord, ActualDelivery) == 50);
static_assert(offsetof(MrAEvalRecord, TargetEvalPoint) == 58);
static_assert(offsetof(MrAEvalRecord, TotalSold) == 62);
static_assert(offsetof(MrAEvalRecord, TotalIncome) == 70);

// Key numbers, in declaration order (the argument of the managers' keyed reads).
// MrAgent
constexpr int AGENT_AGENTNUMBERKEY = 0;
constexpr int AGENT_NAMEKEY = 1;
constexpr int AGENT_AGENTCODEKEY = 2;

// MrAgnDel
constexpr int AGNDEL_AGENTNUMBERKEY = 0;
constexpr int AGNDEL_MARKETNUMBERKEY = 1;

// MrMark
constexpr int MARK_MARKETNUMBERKEY = 0;
constexpr int MARK_MARKETCODEKEY = 1;
constexpr int MARK_DESCRIPTIONKEY = 2;

// MrMDed
constexpr int MDED_MARKETNUMBERKEY = 0;
constexpr int MDED_ACCNUMBERKEY = 1;
constexpr int MDED_CROPNUMBERKEY = 2;
constexpr int MDED_VATCODEKEY = 3;
constexpr int MDED_MARKETCROPSEQKEY = 4;

// MrAccs
constexpr int ACCS_DESCRIPTIONKEY = 0;
constexpr int ACCS_ACCCODEKEY = 1;
constexpr int ACCS_ACCNUMBERKEY = 2;
constexpr int ACCS_VATCODEKEY = 3;
constexpr int ACCS_TYPEOFDEDUCTIONKEY = 4;

// MrAcSale
constexpr int ACSALE_DESCRIPTIONKEY = 0;
constexpr int ACSALE_ACCCODEKEY = 1;
constexpr int ACSALE_ACCNUMBERKEY = 2;
constexpr int ACSALE_VATCODEKEY = 3;
constexpr int ACSALE_TYPEOFDEDUCTIONKEY = 4;

// MrA01
constexpr int A01_TYPEOFDEDUCTIONKEY = 0;
constexpr int A01_DESCRIPTIONKEY = 1;

// MrVat
constexpr int VAT_VATCODEKEY = 0;

// MrTrans
constexpr int TRANS_TRANSPORTNUMBERKEY = 0;
constexpr int TRANS_NAMEKEY = 1;
constexpr int TRANS_TRANSPORTCODEKEY = 2;

// MrTranCo
constexpr int TRCO_TRANSPORTNUMBERKEY = 0;
constexpr int TRCO_MARKETNUMBERKEY = 1;
constexpr int TRCO_CROPNUMBERKEY = 2;
constexpr int TRCO_PACKNUMBERKEY = 3;
constexpr int TRCO_FULLCODEKEY = 4;
constexpr int TRCO_VATCODEKEY = 5;

// MrTransT
constexpr int TRANST_TRANSPORTNUMBERKEY = 0;
constexpr int TRANST_CROPNUMBERKEY = 1;
constexpr int TRANST_AGENTNUMBERKEY = 2;
constexpr int TRANST_GRADENUMBERKEY = 3;
constexpr int TRANST_PACKNUMBERKEY = 4;

// MrAvePr
constexpr int AVEPR_MARKETNUMBERKEY = 0;
constexpr int AVEPR_CROPNUMBERKEY = 1;
constexpr int AVEPR_GRADENUMBERKEY = 2;
constexpr int AVEPR_PACKNUMBERKEY = 3;

// MrATrgt
constexpr int ATRGT_AGENTNUMBERKEY = 0;
constexpr int ATRGT_CROPNUMBERKEY = 1;
constexpr int ATRGT_TARGETNUMBERKEY = 2;
constexpr int ATRGT_AGENTCROPDATEKEY = 3;

// MrAEval
constexpr int AEVAL_AGENTNUMBERKEY = 0;
constexpr int AEVAL_AGENTTARGETKEY = 1;
constexpr int AEVAL_CROPNUMBERKEY = 2;
constexpr int AEVAL_GRADENUMBERKEY = 3;
constexpr int AEVAL_PACKNUMBERKEY = 4;

// The calling procedure thread's record buffer, file manager and relation manager of each file.
ORVA_ZRV01_EXPORT MrAgentRecord &AGENT();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrAgent();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrAgent();

ORVA_ZRV01_EXPORT MrAgnDelRecord &AGNDEL();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrAgnDel();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrAgnDel();

ORVA_ZRV01_EXPORT MrMarkRecord &MARK();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrMark();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrMark();

ORVA_ZRV01_EXPORT MrMDedRecord &MDED();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrMDed();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrMDed();

ORVA_ZRV01_EXPORT MrAccsRecord &ACCS();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrAccs();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrAccs();

ORVA_ZRV01_EXPORT MrAcSaleRecord &ACSALE();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrAcSale();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrAcSale();

ORVA_ZRV01_EXPORT MrA01Record &A01();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrA01();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrA01();

ORVA_ZRV01_EXPORT MrVatRecord &VAT();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrVat();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrVat();

ORVA_ZRV01_EXPORT MrTransRecord &TRANS();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrTrans();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrTrans();

ORVA_ZRV01_EXPORT MrTranCoRecord &TRCO();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrTranCo();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrTranCo();

ORVA_ZRV01_EXPORT MrTransTRecord &TRANST();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrTransT();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrTransT();

ORVA_ZRV01_EXPORT MrAvePrRecord &AVEPR();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrAvePr();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrAvePr();

ORVA_ZRV01_EXPORT MrATrgtRecord &ATRGT();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrATrgt();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrATrgt();

ORVA_ZRV01_EXPORT MrAEvalRecord &AEVAL();
ORVA_ZRV01_EXPORT rt::FileManager &ACCESS_MrAEval();
ORVA_ZRV01_EXPORT rt::RelationManager &RELATE_MrAEval();
