// The relations between the record files: for each parent, its children with the update and
// delete rules and the linking key and fields, in the order the parent registers them; and for
// each file, the parents it makes reachable. The relation managers (dictionary.cpp) add them at
// their first need.
//
// The relations that carry money or stock rows (accounts, markets and VAT codes to market
// deductions; packagings and stock items to packaging items) have rules, so that no child is left
// behind under a parent gone; every other relation is as the dictionary has always declared it.
// Each relation is also a reference of the child's records, checked wherever one is written
// (rt::addReference), unless a flow must write its child as the data stands (kAsStored and
// kLiftedBy below).
#include "base/dictionary/dictionary.h"

#include <QByteArray>

#include "runtime/records/filedecl.h"
#include "runtime/records/references.h"
#include "runtime/records/relationmanager.h"

#include <mutex>

namespace zrv01 {

namespace detail {
// Holds the constant tables that link the record files, and answers questions about them through
// relations(), parentsOf() and referenceCheck(). kRelations is the master list; kParents repeats
// it from the child's side, while kChecked and kAsStored split it by whether a child's write is
// checked against its parent. declareReferences() passes the names in kNouns and kHolders to the
// runtime, then registers a reference for each relation in kChecked. The other three functions
// read the tables alone and need no earlier call to it. Tables are matched by file pair or by
// position, so a new relation has to be entered in several of them.
void declareReferences();
} // namespace detail

namespace {

using F = FileId;
using Rule = rt::RelationRule;

// One slot of kParents: where a child's parents start and how many there are. A file with no
// parent has a null pointer and a count of 0, so a loop over the count does not touch the pointer.
struct ParentList
{
    // Points to one of the kParentsOf arrays, which live as long as the program, so nobody frees
    // it.
    const FileId *files;
    // Typed by hand, as the pointer carries no length: a count above the array's length would read
    // past its end, and one below it would silently drop the last parents.
    int count;
};

// Columns are parent, child, update rule, delete rule, the child's key that finds its rows, and
// the linked fields with the parent's first. MrPack to MrCount links crop and pack code through
// Cnt:KeyCropPackCount, while MrCrop uses the same key with the crop code alone. MrRecon to
// MrDelND is the one row whose delete rule is Clear. A pair of parent and child occurs once, which
// is what lets the lists further down name a relation by its two files.
const RelationDecl kRelations[] = {
    // MrFarm
    {F::MrFarm, F::MrLndAct, Rule::Cascade, Rule::Restrict, "Lac:KeyFarm", {{"Farm:FarmCode", "Lac:FarmCode"}}},
    {F::MrFarm, F::MrW50, Rule::None, Rule::None, "W50:FarmNumberKey", {{"Farm:FarmNumber", "W50:FarmNumber"}}},
    {F::MrFarm, F::MrDelND, Rule::Cascade, Rule::Restrict, "DelND:FarmNumberKey", {{"Farm:FarmNumber", "DelND:FarmNumber"}}},
    {F::MrFarm, F::MrLand, Rule::Cascade, Rule::Restrict, "Land:FarmNumberKey", {{"Farm:FarmNumber", "Land:FarmNumber"}}},
    // MrLand
    {F::MrLand, F::MrPallet, Rule::None, Rule::None, "Pall:KeyLand", {{"Land:LandCode", "Pall:LandCode"}}},
    {F::MrLand, F::MrPallC, Rule::None, Rule::None, "PalC:KeyLand", {{"Land:LandCode", "PalC:LandCode"}}},
    {F::MrLand, F::MrLndAct, Rule::Cascade, Rule::Restrict, "Lac:KeyLand", {{"Land:LandCode", "Lac:LandCode"}}},
    {F::MrLand, F::MrW50, Rule::None, Rule::None, "W50:LandNumberKey", {{"Land:LandNumber", "W50:LandNumber"}}},
    {F::MrLand, F::MrMemo, Rule::Cascade, Rule::Restrict, "Memo:LandNumberKey", {{"Land:LandNumber", "Memo:LandNumber"}}},
    {F::MrLand, F::MrHist, Rule::Cascade, Rule::Restrict, "Hist:LandNumberKey", {{"Land:LandNumber", "Hist:LandNumber"}}},
    {F::MrLand, F::MrDelND, Rule::Cascade, Rule::Restrict, "DelND:LandNumberKey", {{"Land:LandNumber", "DelND:LandNumber"}}},
    // MrCrop
    {F::MrCrop, F::MrPallC, Rule::Cascade, Rule::Restrict, "PalC:KeyCrop", {{"Crop:CropCode", "PalC:CropCode"}}},
    {F::MrCrop, F::MrPallet, Rule::Cascade, Rule::Restrict, "Pall:KeyCrop", {{"Crop:CropCode", "Pall:CropCode"}}},
    {F::MrCrop, F::MrCount, Rule::Cascade, Rule::Restrict, "Cnt:KeyCropPackCount", {{"Crop:CropCode", "Cnt:CropCode"}}},
    {F::MrCrop, F::MrPack, Rule::Cascade, Rule::Restrict, "Pack:KeyCropPack", {{"Crop:CropCode", "Pack:CropCode"}}},
    {F::MrCrop, F::MrTranCo, Rule::Cascade, Rule::Restrict, "TrCo:CropNumberKey", {{"Crop:CropNumber", "TrCo:CropNumber"}}},
    {F::MrCrop, F::MrCropV, Rule::Cascade, Rule::Restrict, "CropV:CropNumberKey", {{"Crop:CropNumber", "CropV:CropNumber"}}},
    {F::MrCrop, F::QzA91, Rule::None, Rule::None, "A91:CropNumberKey", {{"Crop:CropNumber", "A91:CropNumber"}}},
    {F::MrCrop, F::MrMDed, Rule::None, Rule::None, "MDed:CropNumberKey", {{"Crop:CropNumber", "MDed:CropNumber"}}},
    {F::MrCrop, F::MrW50, Rule::None, Rule::None, "W50:CropNumberKey", {{"Crop:CropNumber", "W50:CropNumber"}}},
    {F::MrCrop, F::MrPurcD, Rule::Cascade, Rule::Restrict, "PurcD:CropNumberKey", {{"Crop:CropNumber", "PurcD:CropNumber"}}},
    {F::MrCrop, F::MrAvePr, Rule::Cascade, Rule::Restrict, "AvePr:CropNumberKey", {{"Crop:CropNumber", "AvePr:CropNumber"}}},
    {F::MrCrop, F::MrATrgt, Rule::Cascade, Rule::Restrict, "ATrgt:CropNumberKey", {{"Crop:CropNumber", "ATrgt:CropNumber"}}},
    {F::MrCrop, F::MrAEval, Rule::Cascade, Rule::Restrict, "AEval:CropNumberKey", {{"Crop:CropNumber", "AEval:CropNumber"}}},
    {F::MrCrop, F::MrMemo, Rule::Cascade, Rule::Restrict, "Memo:CropNumberKey", {{"Crop:CropNumber", "Memo:CropNumber"}}},
    {F::MrCrop, F::MrItSum, Rule::Cascade, Rule::Restrict, "ItSum:CropNumberKey", {{"Crop:CropNumber", "ItSum:CropNumber"}}},
    {F::MrCrop, F::MrTransT, Rule::Cascade, Rule::Restrict, "TransT:CropNumberKey", {{"Crop:CropNumber", "TransT:CropNumber"}}},
    {F::MrCrop, F::MrHist, Rule::Cascade, Rule::Restrict, "Hist:CropNumberKey", {{"Crop:CropNumber", "Hist:CropNumber"}}},
    {F::MrCrop, F::MrGrade, Rule::Cascade, Rule::Restrict, "Grade:CropNumberKey", {{"Crop:CropNumber", "Grade:CropNumber"}}},
    {F::MrCrop, F::MrDelND, Rule::Cascade, Rule::Restrict, "DelND:CropNumberKey", {{"Crop:CropNumber", "DelND:CropNumber"}}},
    // MrCropV
    {F::MrCropV, F::MrPallC, Rule::Cascade, Rule::Restrict, "PalC:KeyVariety", {{"CropV:VarietyCode", "PalC:VarietyCode"}}},
    {F::MrCropV, F::MrPallet, Rule::Cascade, Rule::Restrict, "Pall:KeyVariety", {{"CropV:VarietyCode", "Pall:VarietyCode"}}},
    {F::MrCropV, F::MrW50, Rule::Cascade, Rule::Cascade, "W50:VarietyNumberKey", {{"CropV:VarietyNumber", "W50:VarietyNumber"}}},
    {F::MrCropV, F::QzA91, Rule::Cascade, Rule::Cascade, "A91:VarietyNumberKey", {{"CropV:VarietyNumber", "A91:VarietyNumber"}}},
    {F::MrCropV, F::MrMemo, Rule::Cascade, Rule::Restrict, "Memo:VarietyNumberKey", {{"CropV:VarietyNumber", "Memo:VarietyNumber"}}},
    {F::MrCropV, F::MrDelND, Rule::Cascade, Rule::Restrict, "DelND:VarietyNumberKey", {{"CropV:VarietyNumber", "DelND:VarietyNumber"}}},
    // MrGrade
    {F::MrGrade, F::MrPallC, Rule::Cascade, Rule::Restrict, "PalC:KeyGrade", {{"Grade:GradeCode", "PalC:GradeCode"}}},
    {F::MrGrade, F::MrPallet, Rule::Cascade, Rule::Restrict, "Pall:KeyGrade", {{"Grade:GradeCode", "Pall:GradeCode"}}},
    {F::MrGrade, F::QzA91, Rule::None, Rule::None, "A91:GradeNumberKey", {{"Grade:GradeNumber", "A91:GradeNumber"}}},
    {F::MrGrade, F::MrW50, Rule::None, Rule::None, "W50:GradeNumberKey", {{"Grade:GradeNumber", "W50:GradeNumber"}}},
    {F::MrGrade, F::MrPurcD, Rule::Cascade, Rule::Restrict, "PurcD:GradeNumberKey", {{"Grade:GradeNumber", "PurcD:GradeNumber"}}},
    {F::MrGrade, F::MrAEval, Rule::Cascade, Rule::Restrict, "AEval:GradeNumberKey", {{"Grade:GradeNumber", "AEval:GradeNumber"}}},
    {F::MrGrade, F::MrAvePr, Rule::Cascade, Rule::Restrict, "AvePr:GradeNumberKey", {{"Grade:GradeNumber", "AvePr:GradeNumber"}}},
    {F::MrGrade, F::MrMemo, Rule::Cascade, Rule::Restrict, "Memo:GradeNumberKey", {{"Grade:GradeNumber", "Memo:GradeNumber"}}},
    {F::MrGrade, F::MrTransT, Rule::Cascade, Rule::Restrict, "TransT:GradeNumberKey", {{"Grade:GradeNumber", "TransT:GradeNumber"}}},
    {F::MrGrade, F::MrHist, Rule::Cascade, Rule::Restrict, "Hist:GradeNumberKey", {{"Grade:GradeNumber", "Hist:GradeNumber"}}},
    {F::MrGrade, F::MrDelND, Rule::Cascade, Rule::Restrict, "DelND:GradeNumberKey", {{"Grade:GradeNumber", "DelND:GradeNumber"}}},
    // MrPack
    {F::MrPack, F::MrPackItem, Rule::None, Rule::Cascade, "PItem:PackNumberKey", {{"Pack:PackNumber", "PItem:PackNumber"}}}, // money or stock rows: given rules
    {F::MrPack, F::MrPallC, Rule::Cascade, Rule::Restrict, "PalC:KeyCropPack", {{"Pack:CropCode", "PalC:CropCode"}, {"Pack:PackCode", "PalC:PackCode"}}},
    {F::MrPack, F::MrPallet, Rule::Cascade, Rule::Restrict, "Pall:KeyCropPack", {{"Pack:CropCode", "Pall:CropCode"}, {"Pack:PackCode", "Pall:PackCode"}}},
    {F::MrPack, F::MrCount, Rule::Cascade, Rule::Restrict, "Cnt:KeyCropPackCount", {{"Pack:CropCode", "Cnt:CropCode"}, {"Pack:PackCode", "Cnt:PackCode"}}},
    {F::MrPack, F::MrTranCo, Rule::Cascade, Rule::Restrict, "TrCo:PackNumberKey", {{"Pack:PackNumber", "TrCo:PackNumber"}}},
    {F::MrPack, F::QzA91, Rule::None, Rule::None, "A91:PackNumberKey", {{"Pack:PackNumber", "A91:PackNumber"}}},
    {F::MrPack, F::MrW50, Rule::None, Rule::None, "W50:PackNumberKey", {{"Pack:PackNumber", "W50:PackNumber"}}},
    {F::MrPack, F::MrAEval, Rule::Cascade, Rule::Restrict, "AEval:PackNumberKey", {{"Pack:PackNumber", "AEval:PackNumber"}}},
    {F::MrPack, F::MrAvePr, Rule::Cascade, Rule::Restrict, "AvePr:PackNumberKey", {{"Pack:PackNumber", "AvePr:PackNumber"}}},
    {F::MrPack, F::MrMemo, Rule::Cascade, Rule::Restrict, "Memo:PackNumberKey", {{"Pack:PackNumber", "Memo:PackNumber"}}},
    {F::MrPack, F::MrItSum, Rule::Cascade, Rule::Restrict, "ItSum:PackNumberKey", {{"Pack:PackNumber", "ItSum:PackNumber"}}},
    {F::MrPack, F::MrTransT, Rule::Cascade, Rule::Restrict, "TransT:PackNumberKey", {{"Pack:PackNumber", "TransT:PackNumber"}}},
    {F::MrPack, F::MrHist, Rule::Cascade, Rule::Restrict, "Hist:PackNumberKey", {{"Pack:PackNumber", "Hist:PackNumber"}}},
    {F::MrPack, F::MrDelND, Rule::Cascade, Rule::Restrict, "DelND:PackNumberKey", {{"Pack:PackNumber", "DelND:PackNumber"}}},
    // MrCount
    {F::MrCount, F::MrW50, Rule::None, Rule::None, "W50:KeyCount", {{"Cnt:CountNumber", "W50:CountNumber"}}},
    {F::MrCount, F::MrPallC, Rule::Cascade, Rule::Restrict, "PalC:KeyCropPackCount", {{"Cnt:CropCode", "PalC:CropCode"}, {"Cnt:PackCode", "PalC:PackCode"}, {"Cnt:CountCode", "PalC:CountCode"}}},
    {F::MrCount, F::MrMemo, Rule::Cascade, Rule::Restrict, "Memo:KeyCountNumber", {{"Cnt:CountNumber", "Memo:CountNumber"}}},
    {F::MrCount, F::MrPallet, Rule::Cascade, Rule::Restrict, "Pall:KeyCropPackCount", {{"Cnt:CropCode", "Pall:CropCode"}, {"Cnt:PackCode", "Pall:PackCode"}, {"Cnt:CountCode", "Pall:CountCode"}}},
    {F::MrCount, F::MrDelND, Rule::Cascade, Rule::Restrict, "DelND:KeyCountNumber", {{"Cnt:CountNumber", "DelND:CountNumber"}}},
    // MrPStore
    {F::MrPStore, F::MrPallC, Rule::None, Rule::None, "PalC:KeyStore", {{"PStore:StoreCode", "PalC:StoreCode"}}},
    {F::MrPStore, F::MrPallet, Rule::None, Rule::None, "Pall:KeyStore", {{"PStore:StoreCode", "Pall:StoreCode"}}},
    {F::MrPStore, F::MrMemo, Rule::Cascade, Rule::Restrict, "Memo:StoreNumberKey", {{"PStore:StoreNumber", "Memo:StoreNumber"}}},
    {F::MrPStore, F::MrW50, Rule::None, Rule::None, "W50:StoreNumberKey", {{"PStore:StoreNumber", "W50:StoreNumber"}}},
    {F::MrPStore, F::MrPurcD, Rule::Cascade, Rule::Restrict, "PurcD:StoreNumberKey", {{"PStore:StoreNumber", "PurcD:StoreNumber"}}},
    {F::MrPStore, F::MrDelNH, Rule::Cascade, Rule::Restrict, "DelnH:StoreNumberKey", {{"PStore:StoreNumber", "DelnH:StoreNumber"}}},
    {F::MrPStore, F::MrDelND, Rule::Cascade, Rule::Restrict, "DelND:StoreNumberKey", {{"PStore:StoreNumber", "DelND:StoreNumber"}}},
    {F::MrPStore, F::MrPurcH, Rule::Cascade, Rule::Restrict, "PurcH:StoreNumberKey", {{"PStore:StoreNumber", "PurcH:StoreNumber"}}},
    // MrPick
    {F::MrPick, F::MrW50, Rule::None, Rule::None, "W50:PickByCodeKey", {{"RPick:PickByCode", "W50:PickByCode"}}},
    {F::MrPick, F::MrDelND, Rule::Cascade, Rule::Restrict, "DelND:PickByCodeKey", {{"RPick:PickByCode", "DelND:PickByCode"}}},
    // MrSeas
    {F::MrSeas, F::MrHist, Rule::Cascade, Rule::Restrict, "Hist:SeasonCodeKey", {{"Season:SeasonCode", "Hist:SeasonCode"}}},
    // MrActHd
    {F::MrActHd, F::MrActDt, Rule::Cascade, Rule::Restrict, "ActD:KeyActionTypeAct", {{"ActH:ActionTypeCode", "ActD:ActionTypeCode"}}},
    {F::MrActHd, F::MrLndAct, Rule::Cascade, Rule::Restrict, "Lac:KeyActionTypeAct", {{"ActH:ActionTypeCode", "Lac:ActionTypeCode"}}},
    // MrActDt
    {F::MrActDt, F::MrLndAct, Rule::Cascade, Rule::Restrict, "Lac:KeyActionTypeAct", {{"ActD:ActionTypeCode", "Lac:ActionTypeCode"}, {"ActD:ActionCode", "Lac:ActionCode"}}},
    // MrAgent
    {F::MrAgent, F::MrPalT, Rule::None, Rule::None, "PalT:AgentNumberKey", {{"Agent:AgentNumber", "PalT:AgentNumber"}}},
    {F::MrAgent, F::QzA91, Rule::None, Rule::None, "A91:AgentNumberKey", {{"Agent:AgentNumber", "A91:AgentNumber"}}},
    {F::MrAgent, F::MrW50, Rule::None, Rule::None, "W50:AgentNumberKey", {{"Agent:AgentNumber", "W50:AgentNumber"}}},
    {F::MrAgent, F::MrATrgt, Rule::Cascade, Rule::Restrict, "ATrgt:AgentNumberKey", {{"Agent:AgentNumber", "ATrgt:AgentNumber"}}},
    {F::MrAgent, F::MrPayH, Rule::Cascade, Rule::Restrict, "PayH:AgentNumberKey", {{"Agent:AgentNumber", "PayH:AgentNumber"}}},
    {F::MrAgent, F::MrDelNH, Rule::Cascade, Rule::Restrict, "DelnH:AgentNumberKey", {{"Agent:AgentNumber", "DelnH:AgentNumber"}}},
    {F::MrAgent, F::MrAEval, Rule::Cascade, Rule::Restrict, "AEval:AgentNumberKey", {{"Agent:AgentNumber", "AEval:AgentNumber"}}},
    {F::MrAgent, F::MrHist, Rule::Cascade, Rule::Restrict, "Hist:AgentNumberKey", {{"Agent:AgentNumber", "Hist:AgentNumber"}}},
    {F::MrAgent, F::MrTransT, Rule::Cascade, Rule::Restrict, "TransT:AgentNumberKey", {{"Agent:AgentNumber", "TransT:AgentNumber"}}},
    {F::MrAgent, F::MrAgnDel, Rule::Cascade, Rule::Restrict, "AgnDel:AgentNumberKey", {{"Agent:AgentNumber", "AgnDel:AgentNumber"}}},
    // MrMark
    {F::MrMark, F::MrTranCo, Rule::Cascade, Rule::Restrict, "TrCo:MarketNumberKey", {{"Mark:MarketNumber", "TrCo:MarketNumber"}}},
    {F::MrMark, F::QzA91, Rule::None, Rule::None, "A91:MarketNumberKey", {{"Mark:MarketNumber", "A91:MarketNumber"}}},
    {F::MrMark, F::MrMDed, Rule::Cascade, Rule::Cascade, "MDed:MarketNumberKey", {{"Mark:MarketNumber", "MDed:MarketNumber"}}}, // money or stock rows: given rules
    {F::MrMark, F::MrW50, Rule::None, Rule::None, "W50:MarketNumberKey", {{"Mark:MarketNumber", "W50:MarketNumber"}}},
    {F::MrMark, F::MrPalT, Rule::Cascade, Rule::Restrict, "PalT:MarketNumberKey", {{"Mark:MarketNumber", "PalT:MarketNumber"}}},
    {F::MrMark, F::MrAgnDel, Rule::Cascade, Rule::Restrict, "AgnDel:MarketNumberKey", {{"Mark:MarketNumber", "AgnDel:MarketNumber"}}},
    {F::MrMark, F::MrAvePr, Rule::Cascade, Rule::Cascade, "AvePr:MarketNumberKey", {{"Mark:MarketNumber", "AvePr:MarketNumber"}}},
    {F::MrMark, F::MrDelNH, Rule::Cascade, Rule::Restrict, "DelnH:MarketDelDateNoKey", {{"Mark:MarketNumber", "DelnH:MarketNumber"}}},
    // MrAccs
    {F::MrAccs, F::MrW50, Rule::None, Rule::None, "W50:AccNumberKey", {{"Accs:AccNumber", "W50:AccNumber"}}},
    {F::MrAccs, F::MrPayH, Rule::Cascade, Rule::Restrict, "PayH:AccNumberKey", {{"Accs:AccNumber", "PayH:AccNumber"}}},
    {F::MrAccs, F::MrMDed, Rule::Cascade, Rule::Restrict, "MDed:AccNumberKey", {{"Accs:AccNumber", "MDed:AccNumber"}}}, // money or stock rows: given rules
    {F::MrAccs, F::MrPayC, Rule::Cascade, Rule::Restrict, "PayC:AccNumberKey", {{"Accs:AccNumber", "PayC:AccNumber"}}},
    // MrAcSale
    {F::MrAcSale, F::MrPayD, Rule::Cascade, Rule::Restrict, "PayD:AccNumberKey", {{"AcSale:AccNumber", "PayD:AccNumber"}}},
    // MrA01
    {F::MrA01, F::MrAccs, Rule::Cascade, Rule::Restrict, "Accs:TypeOfDeductionKey", {{"A01:TypeOfDeduction", "Accs:TypeOfDeduction"}}},
    // MrVat
    {F::MrVat, F::MrTranCo, Rule::Cascade, Rule::Restrict, "TrCo:VatCodeKey", {{"Vat:VatCode", "TrCo:VatCode"}}},
    {F::MrVat, F::MrMDed, Rule::Cascade, Rule::Restrict, "MDed:VatCodeKey", {{"Vat:VatCode", "MDed:VatCode"}}}, // money or stock rows: given rules
    {F::MrVat, F::MrW50, Rule::None, Rule::None, "W50:VatCodeKey", {{"Vat:VatCode", "W50:VatCode"}}},
    {F::MrVat, F::MrAccs, Rule::Cascade, Rule::Restrict, "Accs:VatCodekey", {{"Vat:VatCode", "Accs:VatCode"}}},
    {F::MrVat, F::MrPurcD, Rule::Cascade, Rule::Restrict, "PurcD:VatCodeKey", {{"Vat:VatCode", "PurcD:VatCode"}}},
    {F::MrVat, F::MrPayC, Rule::Cascade, Rule::Restrict, "PayC:VatCodeKey", {{"Vat:VatCode", "PayC:VatCode"}}},
    // MrTrans
    {F::MrTrans, F::MrRecon, Rule::Cascade, Rule::Restrict, "Recon:KeyTransporter", {{"Trans:TransportNumber", "Recon:TransportNumber"}}},
    {F::MrTrans, F::MrTranCo, Rule::Cascade, Rule::Restrict, "TrCo:FullCodeKey", {{"Trans:TransportNumber", "TrCo:TransportNumber"}}},
    {F::MrTrans, F::MrW50, Rule::None, Rule::None, "W50:TransportNumberKey", {{"Trans:TransportNumber", "W50:TransportNumber"}}},
    {F::MrTrans, F::MrTransT, Rule::Cascade, Rule::Cascade, "TransT:TransportNumberKey", {{"Trans:TransportNumber", "TransT:TransportNumber"}}},
    {F::MrTrans, F::MrDelNH, Rule::Cascade, Rule::Restrict, "DelnH:TransportNumberKey", {{"Trans:TransportNumber", "DelnH:TransportNumber"}}},
    // MrSupp
    {F::MrSupp, F::MrPurcD, Rule::Cascade, Rule::Restrict, "PurcD:SuppNumberKey", {{"Supp:SuppNumber", "PurcD:SuppNumber"}}},
    {F::MrSupp, F::MrSPay, Rule::Cascade, Rule::Restrict, "SPay:SuppNumberKey", {{"Supp:SuppNumber", "SPay:SuppNumber"}}},
    {F::MrSupp, F::MrItSum, Rule::Cascade, Rule::Cascade, "ItSum:SuppNumberKey", {{"Supp:SuppNumber", "ItSum:SuppNumber"}}},
    {F::MrSupp, F::MrItem, Rule::Cascade, Rule::Restrict, "Item:SuppNumberKey", {{"Supp:SuppNumber", "Item:SuppNumber"}}},
    {F::MrSupp, F::MrPurcH, Rule::Cascade, Rule::Restrict, "PurcH:SuppNumberKey", {{"Supp:SuppNumber", "PurcH:SuppNumber"}}},
    // MrItem
    {F::MrItem, F::MrPackItem, Rule::None, Rule::Cascade, "PItem:ItemNumberKey", {{"Item:ItemNumber", "PItem:ItemNumber"}}}, // money or stock rows: given rules
    {F::MrItem, F::MrDelND, Rule::Cascade, Rule::Restrict, "DelND:ItemNumberKey", {{"Item:ItemNumber", "DelND:ItemNumber"}}},
    {F::MrItem, F::MrPurcD, Rule::Cascade, Rule::Restrict, "PurcD:ItemNumberKey", {{"Item:ItemNumber", "PurcD:ItemNumber"}}},
    {F::MrItem, F::MrPack, Rule::Cascade, Rule::Restrict, "Pack:ItemNumberKey", {{"Item:ItemNumber", "Pack:ItemNumber"}}},
    // MrItBUp
    {F::MrItBUp, F::MrDelND, Rule::Cascade, Rule::Restrict, "DelND:BreakUpNumberKey", {{"ItBUp:BreakUpNumber", "DelND:BreakUpNumber"}}},
    // MrPurcH
    {F::MrPurcH, F::MrPurcD, Rule::Cascade, Rule::Restrict, "PurcD:PurchaseNumberKey", {{"PurcH:PurchaseNumber", "PurcD:PurchaseNumber"}}},
    // MrPurcD
    {F::MrPurcD, F::MrSPay, Rule::Cascade, Rule::Restrict, "SPay:TranNumberKey", {{"PurcD:TranNumber", "SPay:TranNumber"}}},
    // MrPalH
    {F::MrPalH, F::MrPalD, Rule::Cascade, Rule::Restrict, "PalD:PalNumberKey", {{"PalH:PalNumber", "PalD:PalNumber"}}},
    {F::MrPalH, F::MrW50, Rule::None, Rule::None, "W50:PalNumberKey", {{"PalH:PalNumber", "W50:PalNumber"}}},
    {F::MrPalH, F::MrPalT, Rule::Cascade, Rule::Restrict, "PalT:PalDateKey", {{"PalH:PalNumber", "PalT:PalNumber"}}},
    // MrPallet
    {F::MrPallet, F::MrPallC, Rule::Cascade, Rule::Restrict, "PalC:KeyPalletNumber", {{"Pall:PalletNumber", "PalC:PalletNumber"}}},
    // MrDelNH
    {F::MrDelNH, F::MrDNNote, Rule::Cascade, Rule::Restrict, "DNNote:KeyDNNote", {{"DelnH:HAutoNumber", "DNNote:HAutoNumber"}}},
    {F::MrDelNH, F::MrPallet, Rule::Cascade, Rule::Restrict, "Pall:KeyDelNoteHeader", {{"DelnH:HAutoNumber", "Pall:HAutoNumber"}}},
    {F::MrDelNH, F::MrW50, Rule::None, Rule::None, "W50:HAutoNumberKey", {{"DelnH:HAutoNumber", "W50:HAutoNumber"}}},
    {F::MrDelNH, F::MrPalT, Rule::Cascade, Rule::Restrict, "PalT:HAutoNumberKey", {{"DelnH:HAutoNumber", "PalT:HAutoNumber"}}},
    {F::MrDelNH, F::MrDelND, Rule::Cascade, Rule::Cascade, "DelND:HAutoNumberKey", {{"DelnH:HAutoNumber", "DelND:HAutoNumber"}}},
    {F::MrDelNH, F::MrPayD, Rule::Cascade, Rule::Restrict, "PAYD:DNNUMBERKEY", {{"DelnH:DNNumber", "PayD:DnNumber"}}},
    // MrDelND
    {F::MrDelND, F::MrPallet, Rule::Cascade, Rule::Restrict, "Pall:KeyDelNoteDetail", {{"DelND:ItemAutoNumber", "Pall:ItemAutoNumber"}}},
    {F::MrDelND, F::MrPayD, Rule::Cascade, Rule::Restrict, "PayD:ItemAutoNumberKey", {{"DelND:ItemAutoNumber", "PayD:ItemAutoNumber"}}},
    {F::MrDelND, F::MrSAdv, Rule::Cascade, Rule::Restrict, "SAdv:ItemAutoNumberKey", {{"DelND:ItemAutoNumber", "SAdv:ItemAutoNumber"}}},
    // MrPayH
    {F::MrPayH, F::MrPayC, Rule::Cascade, Rule::Restrict, "PayC:PayAutoNumberKey", {{"PayH:PayAutoNumber", "PayC:PayAutoNumber"}}},
    {F::MrPayH, F::MrPayD, Rule::Cascade, Rule::Restrict, "PayD:PayAutoNumberKey", {{"PayH:PayAutoNumber", "PayD:PayAutoNumber"}}},
    // MrPayD
    {F::MrPayD, F::MrPayC, Rule::None, Rule::None, "PayC:PayAutoDNDetailCostKey", {{"PayD:PayAutoNumber", "PayC:PayAutoNumber"}, {"PayD:DnNumber", "PayC:DnNumber"}, {"PayD:DetailCostNumber", "PayC:DetailCostNumber"}}},
    // MrNotes
    {F::MrNotes, F::MrDNNote, Rule::Cascade, Rule::Restrict, "DNNote:KeyNoteCode", {{"Notes:NoteCode", "DNNote:NoteCode"}}},
    // MrMemo
    {F::MrMemo, F::MrDelND, Rule::Cascade, Rule::None, "DelND:MemoNumberKey", {{"Memo:MemoNumber", "DelND:MemoNumber"}}},
    // MrRecon
    {F::MrRecon, F::MrDelND, Rule::Cascade, Rule::Clear, "DelND:KeyReconNumber", {{"Recon:ReconNumber", "DelND:ReconNumber"}}},
    // MrW50
    {F::MrW50, F::MrSAdv, Rule::None, Rule::None, "SAdv:ItemAutoNumberKey", {{"W50:ItemAutoNumber", "SAdv:ItemAutoNumber"}}},
};

// The files each file is a child of, in the order they are made reachable.
const FileId kParentsOfMrLand[] = {F::MrFarm};
const FileId kParentsOfMrCropV[] = {F::MrCrop};
const FileId kParentsOfMrGrade[] = {F::MrCrop};
const FileId kParentsOfMrPack[] = {F::MrCrop, F::MrItem};
// A count is tied to its packaging by crop and pack code together and to its crop by the crop code
// alone, so both are its parents.
const FileId kParentsOfMrCount[] = {F::MrCrop, F::MrPack};
const FileId kParentsOfMrPackItem[] = {F::MrPack, F::MrItem};
// None of these six is in kChecked, so a history row can be written with the number of a record
// that is no longer on file.
const FileId kParentsOfMrHist[] = {F::MrPack, F::MrLand, F::MrGrade, F::MrCrop, F::MrAgent, F::MrSeas};
// MrActHd links by the action type alone and MrActDt by type and action together, so an action on
// land hangs from both levels.
const FileId kParentsOfMrLndAct[] = {F::MrFarm, F::MrLand, F::MrActHd, F::MrActDt};
const FileId kParentsOfMrActDt[] = {F::MrActHd};
const FileId kParentsOfMrAgnDel[] = {F::MrAgent, F::MrMark};
const FileId kParentsOfMrMDed[] = {F::MrMark, F::MrCrop, F::MrVat, F::MrAccs};
// The two parents are treated differently when an account is written: MrVat is in kChecked, MrA01
// is in kAsStored.
const FileId kParentsOfMrAccs[] = {F::MrA01, F::MrVat};
const FileId kParentsOfMrTranCo[] = {F::MrVat, F::MrMark, F::MrTrans, F::MrCrop, F::MrPack};
const FileId kParentsOfMrTransT[] = {F::MrTrans, F::MrPack, F::MrGrade, F::MrCrop, F::MrAgent};
const FileId kParentsOfMrAvePr[] = {F::MrPack, F::MrGrade, F::MrCrop, F::MrMark};
const FileId kParentsOfMrATrgt[] = {F::MrCrop, F::MrAgent};
const FileId kParentsOfMrAEval[] = {F::MrPack, F::MrGrade, F::MrCrop, F::MrAgent};
const FileId kParentsOfMrItem[] = {F::MrSupp};
const FileId kParentsOfMrItSum[] = {F::MrPack, F::MrCrop, F::MrSupp};
const FileId kParentsOfMrPurcH[] = {F::MrPStore, F::MrSupp};
const FileId kParentsOfMrPurcD[] = {F::MrPStore, F::MrSupp, F::MrGrade, F::MrCrop, F::MrItem, F::MrPurcH, F::MrVat};
const FileId kParentsOfMrSPay[] = {F::MrSupp, F::MrPurcD};
// The last two tie a pallet to its delivery note by HAutoNumber and to one line of that note by
// ItemAutoNumber.
const FileId kParentsOfMrPallet[] = {F::MrLand, F::MrPStore, F::MrCrop, F::MrCropV, F::MrGrade, F::MrPack, F::MrCount, F::MrDelNH, F::MrDelND};
// The first seven are the same as for MrPallet. MrPallet itself then stands in place of MrDelNH
// and MrDelND, so a row here reaches its delivery note through its pallet and has no link of its
// own to one.
const FileId kParentsOfMrPallC[] = {F::MrLand, F::MrPStore, F::MrCrop, F::MrCropV, F::MrGrade, F::MrPack, F::MrCount, F::MrPallet};
const FileId kParentsOfMrPalD[] = {F::MrPalH};
const FileId kParentsOfMrPalT[] = {F::MrAgent, F::MrPalH, F::MrMark, F::MrDelNH};
const FileId kParentsOfMrDelNH[] = {F::MrTrans, F::MrPStore, F::MrAgent, F::MrMark};
// All fourteen are in kChecked, more than for any other child, so a flow that writes delivery
// lines has the most parents to have in place first.
const FileId kParentsOfMrDelND[] = {F::MrRecon, F::MrCount, F::MrCropV, F::MrItBUp, F::MrFarm, F::MrPStore, F::MrPack, F::MrLand, F::MrGrade, F::MrCrop, F::MrPick, F::MrDelNH, F::MrMemo, F::MrItem};
// Both parents link through the same field and key, SAdv:ItemAutoNumber and
// SAdv:ItemAutoNumberKey. The reference to MrDelND is the checked one of the two.
const FileId kParentsOfMrSAdv[] = {F::MrW50, F::MrDelND};
const FileId kParentsOfMrPayH[] = {F::MrAgent, F::MrAccs};
// MrDelNH links here by its DNNumber, whereas its other children hold its HAutoNumber.
const FileId kParentsOfMrPayD[] = {F::MrAcSale, F::MrDelND, F::MrPayH, F::MrDelNH};
// MrPayD links by payment, delivery note and line number together, MrPayH by the payment's number
// alone. The relation from MrPayD has neither an update nor a delete rule, yet it is in kChecked:
// rules and checks are set apart from each other.
const FileId kParentsOfMrPayC[] = {F::MrPayD, F::MrVat, F::MrAccs, F::MrPayH};
const FileId kParentsOfMrDNNote[] = {F::MrNotes, F::MrDelNH};
const FileId kParentsOfMrMemo[] = {F::MrCount, F::MrCropV, F::MrPStore, F::MrPack, F::MrLand, F::MrGrade, F::MrCrop};
const FileId kParentsOfMrRecon[] = {F::MrTrans};
// All six are in kAsStored, so code that reads a staged sales row has to be ready for a number
// with no record behind it.
const FileId kParentsOfQzA91[] = {F::MrCropV, F::MrAgent, F::MrCrop, F::MrGrade, F::MrMark, F::MrPack};
// All sixteen are in kAsStored. MrCropV is the one among them whose relation to MrW50 has rules,
// Cascade for both update and delete; the rest have none.
const FileId kParentsOfMrW50[] = {F::MrCount, F::MrCropV, F::MrAgent, F::MrAccs, F::MrPick, F::MrTrans, F::MrVat, F::MrPStore, F::MrPalH, F::MrCrop, F::MrFarm, F::MrGrade, F::MrLand, F::MrMark, F::MrPack, F::MrDelNH};

// parentsOf() takes the number of a FileId as the index, so the rows must stand in the order of
// that enumeration. A row in the wrong place still compiles and gives a file another's parents.
// Rows left off the end would be filled with null and 0, just like a file without parents, so a
// missing one does not show either. The counts add up to 147, one for each row of kRelations.
const ParentList kParents[FileCount] = {
    {nullptr, 0}, // MrFarm
    {kParentsOfMrLand, 1},
    {nullptr, 0}, // MrCrop
    {kParentsOfMrCropV, 1},
    {kParentsOfMrGrade, 1},
    {kParentsOfMrPack, 2},
    {kParentsOfMrCount, 2},
    {kParentsOfMrPackItem, 2},
    {nullptr, 0}, // MrPStore
    {nullptr, 0}, // MrPick
    {nullptr, 0}, // MrSeas
    {kParentsOfMrHist, 6},
    {kParentsOfMrLndAct, 4},
    {nullptr, 0}, // MrActHd
    {kParentsOfMrActDt, 1},
    {nullptr, 0}, // MrAgent
    {kParentsOfMrAgnDel, 2},
    {nullptr, 0}, // MrMark
    {kParentsOfMrMDed, 4},
    {kParentsOfMrAccs, 2},
    {nullptr, 0}, // MrAcSale
    {nullptr, 0}, // MrA01
    {nullptr, 0}, // MrVat
    {nullptr, 0}, // MrTrans
    {kParentsOfMrTranCo, 5},
    {kParentsOfMrTransT, 5},
    {kParentsOfMrAvePr, 4},
    {kParentsOfMrATrgt, 2},
    {kParentsOfMrAEval, 4},
    {nullptr, 0}, // MrSupp
    {kParentsOfMrItem, 1},
    {nullptr, 0}, // MrItBUp
    {kParentsOfMrItSum, 3},
    {kParentsOfMrPurcH, 2},
    {kParentsOfMrPurcD, 7},
    {kParentsOfMrSPay, 2},
    {nullptr, 0}, // MrPalH
    {kParentsOfMrPallet, 9},
    {kParentsOfMrPallC, 8},
    {kParentsOfMrPalD, 1},
    {kParentsOfMrPalT, 4},
    {kParentsOfMrDelNH, 4},
    {kParentsOfMrDelND, 14},
    {kParentsOfMrSAdv, 2},
    {kParentsOfMrPayH, 2},
    {kParentsOfMrPayD, 4},
    {nullptr, 0}, // MrPayDA
    {kParentsOfMrPayC, 4},
    {nullptr, 0}, // MrNotes
    {kParentsOfMrDNNote, 2},
    {kParentsOfMrMemo, 7},
    {kParentsOfMrRecon, 1},
    {nullptr, 0}, // QzA90
    {kParentsOfQzA91, 6},
    {nullptr, 0}, // QzA92
    {nullptr, 0}, // QzA93
    {nullptr, 0}, // QzA94
    {nullptr, 0}, // QzS90
    {nullptr, 0}, // QzS92
    {nullptr, 0}, // MrSpec
    {nullptr, 0}, // MrSpes
    {nullptr, 0}, // MrSum
    {kParentsOfMrW50, 16},
};

// Stops the build when kRelations gains or loses a row and this number stays as it was. The other
// tables then need the same change: the child's kParentsOf array and its count, and either
// kChecked (113 rows) or kAsStored (34 rows), which together make the 147. A file that is new as a
// parent or as a child may also need a row in kNouns or kHolders. A row whose content changes is
// not noticed here.
static_assert(sizeof(kRelations) / sizeof(kRelations[0]) == 147);

// How the user knows a record of each file that records refer to, in each language.
struct RecordNoun
{
    FileId file;
    const char *english;
    // Read with fromUtf8, as is the English: the ë in a word such as variëteit takes two bytes in
    // UTF-8, which Latin-1 would turn into two characters.
    const char *afrikaans;
    // Null leaves the choice to codeFieldOf(), which searches the file's unique keys.
    const char *code = nullptr;   // the field that names it, where no code of its own does
};

// Covers the parents that kChecked names. MrA01 and MrW50 are parents in kRelations with no row
// here; their relations are in kAsStored. A field is given for two reasons. MrPack, MrCount and
// MrActDt have a key that also holds a parent's code, which codeFieldOf() could take for their
// own. MrDelND and MrPayD are known by the note or payment they belong to, so that noun and value
// read together, as in line of delivery note 1234.
const RecordNoun kNouns[] = {
    {F::MrFarm, "farm", "plaas"},
    {F::MrLand, "land", "land"},
    {F::MrCrop, "crop", "gewas"},
    {F::MrCropV, "variety", "variëteit"},
    {F::MrGrade, "grade", "graad"},
    {F::MrPack, "packaging", "verpakking", "Pack:PackCode"},
    {F::MrCount, "count", "telling", "Cnt:CountCode"},
    {F::MrPStore, "pack store", "pakstoor"},
    {F::MrPick, "picker", "plukker"},
    {F::MrSeas, "season", "seisoen"},
    {F::MrActHd, "action", "aksie"},
    {F::MrActDt, "action detail", "aksiebesonderheid", "ActD:ActionCode"},
    {F::MrAgent, "agent", "agent"},
    {F::MrMark, "market", "mark"},
    {F::MrAccs, "account", "rekening"},
    {F::MrAcSale, "sales account", "verkooprekening"},
    {F::MrVat, "VAT code", "BTW-kode"},
    {F::MrTrans, "transporter", "vervoerder"},
    {F::MrSupp, "supplier", "verskaffer"},
    {F::MrItem, "stock item", "voorraaditem"},
    {F::MrItBUp, "stock item", "voorraaditem"},
    {F::MrPurcH, "purchase", "aankoop"},
    {F::MrPurcD, "purchase line", "aankoopreël"},
    {F::MrPalH, "pallet type", "palettipe"},
    {F::MrPallet, "pallet", "palet"},
    {F::MrDelNH, "delivery note", "afleweringsbrief"},
    {F::MrDelND, "line of delivery note", "reël van afleweringsbrief", "DelND:DNNumber"},
    {F::MrPayH, "payment", "betaling"},
    {F::MrPayD, "line of payment", "reël van betaling", "PayD:PayAutoNumber"},
    {F::MrNotes, "note", "nota"},
    {F::MrMemo, "memo", "memo"},
    {F::MrRecon, "reconciliation", "rekonsiliasie"},
};

// How the user knows the records of each file that hold a record of another file (a child of a
// relation with a rule), as a refused delete names them: the first one found, "%1" its `field`.
struct Holders
{
    // The child's side of a relation, where kNouns names the parent's; a file such as MrLand is
    // both and stands in both lists.
    FileId file;
    const char *english;
    const char *afrikaans;
    // Set in exactly the rows whose texts hold %1. A text given a %1 without a field, or a field
    // without a %1, would break that pairing.
    const char *field = nullptr;
};

// Has a row for each file that is a child in kRelations. A pallet with number 1042 is named as
// pallet 1042, while market deductions have nothing to tell one from another and go by the bare
// words. Rows that belong to a document show the document's number: MrDelND gives DelND:DNNumber,
// so the user reads of the lines of a delivery note and not of an ItemAutoNumber.
const Holders kHolders[] = {
    {F::MrLand, "land %1", "land %1", "Land:LandCode"},
    {F::MrCropV, "variety %1", "variëteit %1", "CropV:VarietyCode"},
    {F::MrGrade, "grade %1", "graad %1", "Grade:GradeCode"},
    {F::MrPack, "packaging %1", "verpakking %1", "Pack:PackCode"},
    {F::MrCount, "count %1", "telling %1", "Cnt:CountCode"},
    {F::MrPackItem, "packaging items", "verpakkingsitems"},
    {F::MrHist, "the history of season %1", "die geskiedenis van seisoen %1", "Hist:SeasonCode"},
    {F::MrLndAct, "actions on land %1", "aksies op land %1", "Lac:LandCode"},
    {F::MrActDt, "action detail %1", "aksiebesonderheid %1", "ActD:ActionCode"},
    {F::MrAgnDel, "delivery address %1", "afleweringsadres %1", "AgnDel:ToWhom"},
    {F::MrMDed, "market deductions", "markaftrekkings"},
    {F::MrAccs, "account %1", "rekening %1", "Accs:AccCode"},
    {F::MrTranCo, "transport tariffs", "vervoertariewe"},
    {F::MrTransT, "transport cost rows", "vervoerkosterye"},
    {F::MrAvePr, "average prices", "gemiddelde pryse"},
    {F::MrATrgt, "agent targets", "agentteikens"},
    {F::MrAEval, "evaluations", "evaluerings"},
    {F::MrItem, "stock item %1", "voorraaditem %1", "Item:Description"},
    {F::MrItSum, "stock item summaries", "voorraaditemopsommings"},
    {F::MrPurcH, "purchase %1", "aankoop %1", "PurcH:PurchaseNumber"},
    {F::MrPurcD, "lines of purchase %1", "reëls van aankoop %1", "PurcD:PurchaseNumber"},
    {F::MrSPay, "supplier payments", "verskafferbetalings"},
    {F::MrPalD, "pallet type details", "palettipebesonderhede"},
    {F::MrPalT, "pallet movements", "paletbewegings"},
    {F::MrPallet, "pallet %1", "palet %1", "Pall:PalletNumber"},
    {F::MrPallC, "mixed pallet %1", "gemengde palet %1", "PalC:PalletNumber"},
    {F::MrDelNH, "delivery note %1", "afleweringsbrief %1", "DelnH:DNNumber"},
    {F::MrDelND, "lines of delivery note %1", "reëls van afleweringsbrief %1", "DelND:DNNumber"},
    {F::MrSAdv, "sales advices of delivery note %1", "verkoopsadvies van afleweringsbrief %1", "SAdv:DNNumber"},
    {F::MrPayH, "payment %1", "betaling %1", "PayH:PayAutoNumber"},
    {F::MrPayD, "lines of payment %1", "reëls van betaling %1", "PayD:PayAutoNumber"},
    {F::MrPayC, "costs of payment %1", "koste van betaling %1", "PayC:PayAutoNumber"},
    {F::MrDNNote, "notes of delivery notes", "notas van afleweringsbriewe"},
    {F::MrMemo, "memorised word %1", "memoriseerwoord %1", "Memo:MemoWord"},
    {F::MrRecon, "reconciliation %1", "afstemming %1", "Recon:ReconNumber"},
    {F::MrW50, "work rows", "werkrye"},
    {F::QzA91, "imported sales lines", "ingevoerde verkoopslyne"},
};

// The field that shows a record of `decl` to its user: a code of a unique key, else any text of
// one; empty when its number is all that names it.
QString codeFieldOf(const rt::FileDecl &decl)
{
    // The fallback: the first text field met in a unique key. It is held while the search for a
    // code goes on, so a code in a later key still wins over a text in an earlier one.
    QString text;
    // Keys are taken in the order declared, so where two unique keys hold a code the first one
    // decides, and reordering a file's keys can change the field its user is shown.
    for (const rt::KeyDecl &key : decl.keys) {
        // Several records may share a value of a key that is not unique, so its fields could not
        // tell the user which record is meant.
        if (!key.unique)
            continue;
        // A key of several parts gives its first part that fits, and that may be the code of the
        // record's parent. Where it is, the file's row in kNouns has to name the right field
        // itself.
        for (const rt::KeyComponent &c : key.components) {
            // A key's component holds the position of its field in decl.fields, not the field's
            // name.
            const rt::FieldDecl &f = decl.fields[size_t(c.field)];
            // Passes over parts that are not text, so an automatic number does not pass for a code
            // although its column has Number in its name.
            if (f.type != rt::FieldType::String)
                continue;
            // The column is what is tested, but the field's name is what is returned, as callers
            // hand it on as a field name. Case does not matter: VatCode, VATCODE and vatcode all
            // fit. The first fit ends the search through the keys.
            if (f.column.contains(QLatin1String("Code"), Qt::CaseInsensitive)
                || f.column.contains(QLatin1String("Number"), Qt::CaseInsensitive))
                return f.name;
            // Set once: later texts leave the first one in place.
            if (text.isEmpty())
                text = f.name;
        }
    }
    // Reached when no unique key holds a text column with Code or Number in its name. The result
    // is empty if those keys hold no text at all, or if the file has no unique key.
    return text;
}

// Every relation is a reference of its child's records, checked wherever one is written
// (rt::addReference): a record written for a parent another station deleted (or deleted and
// entered again, under a number never given twice) would be saved under no parent or the wrong
// one by a form, a grid, a rule, an import or the table tools. A child is written after its
// parent: a flow that makes both writes the parent first, and the children a relation rule moves
// with their parent are written under rt::ReferencesNotChecked, as that parent follows them in
// the same frame.
//
// kChecked lists them by child; kAsStored lists, with its reason, each relation whose child a
// flow must write as the data stands where no write's transaction can hold its parent, so that
// its reference is not checked anywhere. Every relation is in one of the two (a test over the
// dictionary sees to it). A checked relation whose child one flow writes as the data stands,
// while every other writer's is checked, is in kChecked and named in kLiftedBy with that flow
// and its reason: the flow writes under rt::ReferencesNotChecked. The conversion, which carries a
// data set of an older version as it stands (children naming records long gone, such as pallets
// of a variety or lines of a reconciliation no longer kept), writes every file under
// rt::ReferencesNotChecked.
struct CheckedReference
{
    // Parent before child, as in kRelations. Both members have the same type, so a pair written
    // the wrong way round compiles, matches no relation and leaves the one it was meant for
    // unchecked.
    FileId parent;
    FileId child;
};

// Order has no effect, as checked() looks for the pair. Having a rule is not what brings a
// relation in here: MrAgent to MrPalT has neither an update nor a delete rule and is checked all
// the same. Taking a pair out stops its check in every flow, and unless it goes into kAsStored
// with a reason, referenceCheck() then answers Neither for it.
const CheckedReference kChecked[] = {
    {F::MrFarm, F::MrLndAct}, {F::MrLand, F::MrLndAct}, {F::MrActHd, F::MrLndAct}, {F::MrActDt, F::MrLndAct},
    {F::MrFarm, F::MrDelND}, {F::MrLand, F::MrDelND}, {F::MrCrop, F::MrDelND}, {F::MrCropV, F::MrDelND},
    {F::MrGrade, F::MrDelND}, {F::MrPack, F::MrDelND}, {F::MrCount, F::MrDelND}, {F::MrPStore, F::MrDelND},
    {F::MrPick, F::MrDelND}, {F::MrItem, F::MrDelND}, {F::MrItBUp, F::MrDelND}, {F::MrDelNH, F::MrDelND},
    {F::MrMemo, F::MrDelND}, {F::MrRecon, F::MrDelND},
    {F::MrFarm, F::MrLand},
    {F::MrLand, F::MrMemo}, {F::MrCrop, F::MrMemo}, {F::MrCropV, F::MrMemo}, {F::MrGrade, F::MrMemo},
    {F::MrPack, F::MrMemo}, {F::MrCount, F::MrMemo}, {F::MrPStore, F::MrMemo},
    {F::MrCrop, F::MrCount}, {F::MrPack, F::MrCount},
    {F::MrCrop, F::MrPack}, {F::MrItem, F::MrPack},
    {F::MrCrop, F::MrTranCo}, {F::MrPack, F::MrTranCo}, {F::MrMark, F::MrTranCo}, {F::MrVat, F::MrTranCo},
    {F::MrTrans, F::MrTranCo},
    {F::MrCrop, F::MrCropV},
    {F::MrCrop, F::MrMDed}, {F::MrMark, F::MrMDed}, {F::MrAccs, F::MrMDed}, {F::MrVat, F::MrMDed},
    {F::MrCrop, F::MrPurcD}, {F::MrGrade, F::MrPurcD}, {F::MrPStore, F::MrPurcD}, {F::MrVat, F::MrPurcD},
    {F::MrSupp, F::MrPurcD}, {F::MrItem, F::MrPurcD}, {F::MrPurcH, F::MrPurcD},
    {F::MrCrop, F::MrAvePr}, {F::MrGrade, F::MrAvePr}, {F::MrPack, F::MrAvePr}, {F::MrMark, F::MrAvePr},
    {F::MrCrop, F::MrATrgt}, {F::MrAgent, F::MrATrgt},
    {F::MrCrop, F::MrItSum}, {F::MrPack, F::MrItSum}, {F::MrSupp, F::MrItSum},
    {F::MrCrop, F::MrTransT}, {F::MrGrade, F::MrTransT}, {F::MrPack, F::MrTransT}, {F::MrAgent, F::MrTransT},
    {F::MrTrans, F::MrTransT},
    {F::MrCrop, F::MrGrade},
    {F::MrPack, F::MrPackItem}, {F::MrItem, F::MrPackItem},
    {F::MrPStore, F::MrDelNH}, {F::MrAgent, F::MrDelNH}, {F::MrMark, F::MrDelNH}, {F::MrTrans, F::MrDelNH},
    {F::MrPStore, F::MrPurcH}, {F::MrSupp, F::MrPurcH},
    {F::MrActHd, F::MrActDt},
    {F::MrAgent, F::MrPalT}, {F::MrMark, F::MrPalT}, {F::MrPalH, F::MrPalT}, {F::MrDelNH, F::MrPalT},
    {F::MrAgent, F::MrPayH}, {F::MrAccs, F::MrPayH},
    {F::MrAgent, F::MrAgnDel}, {F::MrMark, F::MrAgnDel},
    {F::MrAccs, F::MrPayC}, {F::MrVat, F::MrPayC}, {F::MrPayH, F::MrPayC}, {F::MrPayD, F::MrPayC},
    {F::MrAcSale, F::MrPayD}, {F::MrDelNH, F::MrPayD}, {F::MrDelND, F::MrPayD}, {F::MrPayH, F::MrPayD},
    {F::MrVat, F::MrAccs},
    {F::MrTrans, F::MrRecon},
    {F::MrSupp, F::MrSPay}, {F::MrPurcD, F::MrSPay},
    {F::MrSupp, F::MrItem},
    {F::MrPalH, F::MrPalD},
    {F::MrPallet, F::MrPallC},
    {F::MrDelNH, F::MrDNNote}, {F::MrNotes, F::MrDNNote},
    {F::MrLand, F::MrPallet}, {F::MrPStore, F::MrPallet}, {F::MrCrop, F::MrPallet}, {F::MrCropV, F::MrPallet},
    {F::MrGrade, F::MrPallet}, {F::MrPack, F::MrPallet}, {F::MrCount, F::MrPallet},
    {F::MrDelNH, F::MrPallet}, {F::MrDelND, F::MrPallet},
    {F::MrLand, F::MrPallC}, {F::MrPStore, F::MrPallC}, {F::MrCrop, F::MrPallC}, {F::MrCropV, F::MrPallC},
    {F::MrGrade, F::MrPallC}, {F::MrPack, F::MrPallC}, {F::MrCount, F::MrPallC},
    {F::MrDelND, F::MrSAdv},
};

// Why a relation's child is written as the data stands.
const char kWorkFile[] = "The work file is the thread's own, out of the data set's database: its rows are copies "
                         "made for one report or view, and no write's transaction holds their parents.";
// The reason for a single relation, MrW50 to MrSAdv, where the work file is the parent; kWorkFile
// serves the sixteen where it is the child. These texts are handed out through the `why` of
// referenceCheck(), so they are data that a caller can show or test and not just notes.
const char kWorkFileParent[] = "An advice's line number names its delivery line, a checked reference; this relation "
                               "only lets a report reach the advices of its work rows, the thread's own copies of "
                               "those lines out of the data set's database: no advice is written under a work row, "
                               "and no write's transaction holds one.";
// Given for MrA01 to MrAccs. The Cascade and Restrict of that relation still stand in kRelations;
// what is left out is the check when an account is written.
const char kProgramFile[] = "The account types are a file of the program's directory, shared by every data set: "
                            "no write's transaction in the data set holds them.";
// Used in kLiftedBy and not in kAsStored: the relations it explains stay registered as references,
// and it is the import that sets the check aside for its own writes.
const char kPalletImport[] = "The pallet import stores the codes as the pallet file gives them, under "
                             "rt::ReferencesNotChecked; notes from pallets look each up when they place the pallet "
                             "and leave one whose code is not on file waiting, with a warning. The pallet windows' "
                             "rows and pallets are checked.";
// Given for the six parents of MrHist. With a check, one old line that names a missing record
// would be enough to have its history row refused.
const char kSeasonHistory[] = "The close-off's history sums the season's lines as they hold their land, crop, "
                              "grade, pack and agent, under the season being closed; older lines may name "
                              "records long gone.";
// Given for the six parents of QzA91, which has no checked reference at all.
const char kStagedRow[] = "A staged sales row takes the numbers its learned mapping gives, as they stand; the "
                          "form that maps a row checks the records its user chooses, and the Transfer writes "
                          "only onto lines on file.";
// Given for the four parents of MrAEval. Its rows carry over what the advices and notes hold, so a
// check here would refuse a result for a gap in its sources.
const char kEvaluation[] = "An evaluation is worked out again from the period's advices and notes as they hold "
                           "their agent, crop, grade and pack, each time it runs.";

// Serves two lists that mean different things: a relation in kAsStored is not checked at all, one
// in kLiftedBy is checked except in the flow its reason names. The type does not tell them apart,
// so it matters which list a row goes into.
struct ReferenceAsStored
{
    FileId parent;
    FileId child;
    // Must not be null, since reasonIn() returns null for a relation that is not listed and
    // referenceCheck() decides by that.
    const char *why;
};

// The 34 rows are sixteen with MrW50 as child, one with it as parent, one for MrA01, six each for
// MrHist and QzA91, and four for MrAEval. No pair here is also in kChecked. One that was in both
// would still be registered as a reference, since declareReferences() goes by kChecked alone, and
// referenceCheck() would answer Both.
const ReferenceAsStored kAsStored[] = {
    {F::MrFarm, F::MrW50, kWorkFile}, {F::MrLand, F::MrW50, kWorkFile}, {F::MrCrop, F::MrW50, kWorkFile},
    {F::MrCropV, F::MrW50, kWorkFile}, {F::MrGrade, F::MrW50, kWorkFile}, {F::MrPack, F::MrW50, kWorkFile},
    {F::MrCount, F::MrW50, kWorkFile}, {F::MrPStore, F::MrW50, kWorkFile}, {F::MrPick, F::MrW50, kWorkFile},
    {F::MrAgent, F::MrW50, kWorkFile}, {F::MrMark, F::MrW50, kWorkFile}, {F::MrAccs, F::MrW50, kWorkFile},
    {F::MrVat, F::MrW50, kWorkFile}, {F::MrTrans, F::MrW50, kWorkFile}, {F::MrPalH, F::MrW50, kWorkFile},
    {F::MrDelNH, F::MrW50, kWorkFile}, {F::MrW50, F::MrSAdv, kWorkFileParent},
    {F::MrA01, F::MrAccs, kProgramFile},
    {F::MrLand, F::MrHist, kSeasonHistory}, {F::MrCrop, F::MrHist, kSeasonHistory},
    {F::MrGrade, F::MrHist, kSeasonHistory}, {F::MrPack, F::MrHist, kSeasonHistory},
    {F::MrSeas, F::MrHist, kSeasonHistory}, {F::MrAgent, F::MrHist, kSeasonHistory},
    {F::MrCrop, F::QzA91, kStagedRow}, {F::MrCropV, F::QzA91, kStagedRow}, {F::MrGrade, F::QzA91, kStagedRow},
    {F::MrPack, F::QzA91, kStagedRow}, {F::MrAgent, F::QzA91, kStagedRow}, {F::MrMark, F::QzA91, kStagedRow},
    {F::MrCrop, F::MrAEval, kEvaluation}, {F::MrGrade, F::MrAEval, kEvaluation},
    {F::MrPack, F::MrAEval, kEvaluation}, {F::MrAgent, F::MrAEval, kEvaluation},
};

// Checked relations whose child one flow writes as the data stands, under
// rt::ReferencesNotChecked: the flow and why.
const ReferenceAsStored kLiftedBy[] = {
    {F::MrLand, F::MrPallet, kPalletImport}, {F::MrLand, F::MrPallC, kPalletImport},
    {F::MrCrop, F::MrPallet, kPalletImport}, {F::MrCrop, F::MrPallC, kPalletImport},
    {F::MrCropV, F::MrPallet, kPalletImport}, {F::MrCropV, F::MrPallC, kPalletImport},
    {F::MrGrade, F::MrPallet, kPalletImport}, {F::MrGrade, F::MrPallC, kPalletImport},
    {F::MrPack, F::MrPallet, kPalletImport}, {F::MrPack, F::MrPallC, kPalletImport},
    {F::MrCount, F::MrPallet, kPalletImport}, {F::MrCount, F::MrPallC, kPalletImport},
    {F::MrPStore, F::MrPallet, kPalletImport}, {F::MrPStore, F::MrPallC, kPalletImport},
};

// Compares the two files and not the key or the fields, which is enough as long as no two rows of
// kRelations share a parent and child. A second relation between the same two files would be taken
// for the first.
bool checked(const RelationDecl &r)
{
    // A plain search is cheap enough here: 147 relations against 113 rows makes at most 16,611
    // comparisons for the whole of kRelations.
    for (const CheckedReference &c : kChecked)
        if (c.parent == r.parent && c.child == r.child)
            return true;
    // Says no more than that the pair is absent: the relation may be in kAsStored or may have been
    // left out of both lists. referenceCheck() tells the two apart.
    return false;
}

// N is taken from the array itself, so one function serves kAsStored with 34 rows and kLiftedBy
// with 14, with no count passed by hand that could go stale. It needs the array and does not
// accept a pointer to its first row.
template<size_t N>
const char *reasonIn(const ReferenceAsStored (&list)[N], const RelationDecl &r)
{
    // The first match is returned, so for a pair entered twice with different reasons the later
    // one would not be seen.
    for (const ReferenceAsStored &a : list)
        if (a.parent == r.parent && a.child == r.child)
            return a.why;
    // Null is an ordinary answer, meaning that the relation is not in this list.
    return nullptr;
}

} // namespace

// Does its work at the first call and nothing at later ones. A thread that calls while another is
// still registering waits in call_once until that is done, so it does not go on with half of the
// references in place.
void detail::declareReferences()
{
    // Static, so that the calls share one flag; an ordinary local would be new in each call, and
    // the names and references would be registered again each time.
    static std::once_flag once;
    // If the body throws, the flag stays unset and the next call starts again from the first name,
    // repeating what had been registered before the failure.
    std::call_once(once, [] {
        // A field given in the row comes before a search of the keys: MrPack passes Pack:PackCode
        // as it stands, while MrFarm, with no field in its row, gets what codeFieldOf() finds.
        // That may be an empty string, and it is passed on as such.
        for (const RecordNoun &n : kNouns)
            rt::nameRecords(fileDecl(n.file), QString::fromUtf8(n.english), QString::fromUtf8(n.afrikaans),
                            n.code ? QString::fromLatin1(n.code) : codeFieldOf(fileDecl(n.file)));
        // No fallback to codeFieldOf() here, unlike the loop above: a holder without a field has
        // texts without %1, and a value found for it would have no place to go.
        for (const Holders &h : kHolders)
            rt::nameHolders(fileDecl(h.file), QString::fromUtf8(h.english), QString::fromUtf8(h.afrikaans),
                            h.field ? QString::fromLatin1(h.field) : QString());
        // addReference also leaves out those to or from a file outside the data set's own
        // database and the thread's work file.
        for (const RelationDecl &r : kRelations) {
            // Lets 113 of the 147 relations through. kAsStored is not consulted: a relation is
            // held back by its absence from kChecked, and the reasons are there for
            // referenceCheck().
            if (!checked(r))
                continue;
            // Starts empty for each relation, so that no link of the previous one is carried over.
            std::vector<std::pair<QString, QString>> pairs;
            // Between one and three links are in use in this table, and linkCount() tells how
            // many. MrCount to MrPallet gives three pairs: crop, pack and count code. All three
            // are needed to find the right parent, as a count code alone could stand under more
            // than one packaging.
            for (int i = 0; i < r.linkCount(); ++i)
                pairs.emplace_back(QString::fromLatin1(r.links[i].parentField), QString::fromLatin1(r.links[i].childField));
            // The child comes first here, although RelationDecl and the pairs just built put the
            // parent first. Both arguments are declarations of the same type, so swapping them
            // would compile and tie the check to the wrong file's records.
            rt::addReference(fileDecl(r.child), fileDecl(r.parent), pairs);
        }
    });
}

// Gives the whole table, grouped by parent. A caller who wants one parent's children picks out the
// rows that name it and keeps their order. `count` must not be null, as it is written without a
// test, unlike `why` in referenceCheck().
const RelationDecl *relations(int *count)
{
    *count = int(sizeof(kRelations) / sizeof(kRelations[0]));
    // The caller gets the table itself and not a copy. It is constant and lives as long as the
    // program, so it can be read from several threads without a lock and must not be freed.
    return kRelations;
}

// Sorts a relation by the lists it stands in. MrFarm to MrLand is in kChecked alone: Checked, with
// a null reason. MrCrop to MrPallet is in kLiftedBy too: CheckedButLifted, with the pallet
// import's text. MrCrop to MrHist is in kAsStored: AsStored, with the season history's text. Both
// and Neither show that the lists contradict each other or have missed a relation, which is what a
// test over the dictionary can look for.
ReferenceCheck referenceCheck(const RelationDecl &relation, const char **why)
{
    // Both lists are searched whatever the first search gives, so that a relation entered in two
    // of them by mistake can be told from a proper one further down.
    const char *asStored = reasonIn(kAsStored, relation);
    const char *lifted = reasonIn(kLiftedBy, relation);
    // A caller that wants no reason passes null. Otherwise the pointer is written on each call,
    // with null where there is no reason, so a variable used again in a loop does not keep the
    // text of the previous relation. With a reason in both lists, the one from kAsStored is given.
    if (why)
        *why = asStored ? asStored : lifted;
    // The same test that declareReferences() makes, so the answer agrees with what that function
    // passes to the runtime.
    const bool isChecked = checked(relation);
    // Has to come before the next test: a pair in both kChecked and kAsStored would otherwise be
    // answered as Checked or CheckedButLifted, and the clash between the lists would go unseen.
    if (isChecked && asStored)
        return ReferenceCheck::Both;
    // A lift does not take the relation out of the checked ones; it only tells that one flow
    // writes the child without the check.
    if (isChecked)
        return lifted ? ReferenceCheck::CheckedButLifted : ReferenceCheck::Checked;
    // A lift names a relation that is checked: one that is not is a fault of the lists.
    return asStored && !lifted ? ReferenceCheck::AsStored : ReferenceCheck::Neither;
}

// Looks at the relations from the child's side. For MrPack it gives MrCrop and MrItem with a count
// of 2; for a file without parents, such as MrFarm, it gives null with a count of 0, so a caller
// should go by the count. As in relations(), `count` must not be null.
const FileId *parentsOf(FileId id, int *count)
{
    // The id is used as an index with no test of its range, so it has to be the number of a real
    // file, from 0 to FileCount - 1.
    const ParentList &list = kParents[int(id)];
    *count = list.count;
    // The array's order is the order in which the parents are made reachable, so a caller that
    // adds them should go from front to back.
    return list.files;
}

} // namespace zrv01
