// The guarded entry of the support tools: the password gate that the frame's "Browse Any Table"
// starts, and the window that lists the data set's record files and opens the generic table
// browser on one of them, with one browse object per offered file and the links between them.
#include "base/support/browseanytable.h"

#include <algorithm>
#include <memory>

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>

#include "base/dictionary/datalibrary.h"
#include "base/dictionary/dictionary.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/support/browsewindow_p.h"
#include "base/support/describeallfiles.h"
#include "base/support/proattributeclass.h"
#include "base/support/probrowseclass.h"
#include "base/support/prodictionaryclass.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/inifile.h"
#include "runtime/core/threadcontext.h"
#include "runtime/core/yield.h"
#include "runtime/records/filedecl.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/passwordhash.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv01::anytable {

// The files offered, in the order of their set-up: label, prefix, starting key, locator field.
const FileEntry kFiles[] = {
    {"MrLand", "Land", "LAND:LANDNUMBERKEY", "LAND:LANDNUMBER"},
    {"QzS92", "S92", "S92:DATASETNUMBERKEY", "S92:DATASETNUMBER"},
    {"MrPallet", "Pall", "PALL:KEYPALLETNUMBER", "PALL:PALLETNUMBER"},
    {"MrA01", "A01", "A01:TYPEOFDEDUCTIONKEY", "A01:TYPEOFDEDUCTION"},
    {"MrActDt", "ActD", "ACTD:KEYACTIONTYPEACT", "ACTD:ACTIONTYPECODE"},
    {"MrLndAct", "Lac", "LAC:KEYFARM", "LAC:FARMCODE"},
    {"MrFarm", "Farm", "FARM:FARMNUMBERKEY", "FARM:FARMNUMBER"},
    {"MrCrop", "Crop", "CROP:CROPNUMBERKEY", "CROP:CROPNUMBER"},
    {"MrATrgt", "ATrgt", "ATRGT:TARGETNUMBERKEY", "ATRGT:TARGETNUMBER"},
    {"MrGrade", "Grade", "GRADE:GRADENUMBERKEY", "GRADE:GRADENUMBER"},
    {"MrPack", "Pack", "PACK:PACKNUMBERKEY", "PACK:PACKNUMBER"},
    {"MrAvePr", "AvePr", "AVEPR:MARKETNUMBERKEY", "AVEPR:MARKETNUMBER"},
    {"MrCropV", "CropV", "CROPV:VARIETYNUMBERKEY", "CROPV:VARIETYNUMBER"},
    {"MrAgent", "Agent", "AGENT:AGENTNUMBERKEY", "AGENT:AGENTNUMBER"},
    {"MrTrans", "Trans", "TRANS:TRANSPORTNUMBERKEY", "TRANS:TRANSPORTNUMBER"},
    {"MrRecon", "Recon", "RECON:KEYRECONNUMBER", "RECON:RECONNUMBER"},
    {"MrDNNote", "DNNote", "DNNOTE:KEYDNNOTE", "DNNOTE:HAUTONUMBER"},
    {"MrNotes", "Notes", "NOTES:KEYNOTECODE", "NOTES:NOTECODE"},
    {"MrDelNH", "DelnH", "DELNH:HAUTONUMBERKEY", "DELNH:HAUTONUMBER"},
    {"MrDelND", "DelND", "DELND:ITEMAUTONUMBERKEY", "DELND:ITEMAUTONUMBER"},
    {"MrSAdv", "SAdv", "SADV:FULLCODEKEY", "SADV:DNNUMBER"},
    {"MrPayH", "PayH", "PAYH:PAYAUTONUMBERKEY", "PAYH:PAYAUTONUMBER"},
    {"MrPayD", "PayD", "PAYD:PAYAUTONUMBERKEY", "PAYD:PAYAUTONUMBER"},
    {"MrPayC", "PayC", "PAYC:PAYAUTONUMBERKEY", "PAYC:PAYAUTONUMBER"},
    {"MrActHd", "ActH", "ACTH:KEYACTIONTYPE", "ACTH:ACTIONTYPECODE"},
    {"MrSeas", "Season", "SEASON:SEASONCODEKEY", "SEASON:SEASONCODE"},
    {"MrMDed", "MDed", "MDED:MARKETNUMBERKEY", "MDED:MARKETNUMBER"},
    {"MrPackItem", "PItem", "PITEM:PACKNUMBERKEY", "PITEM:PACKNUMBER"},
    {"MrAEval", "AEval", "AEVAL:AGENTNUMBERKEY", "AEVAL:AGENTNUMBER"},
    {"MrCount", "Cnt", "CNT:KEYCOUNTNUMBER", "CNT:COUNTNUMBER"},
    {"MrMark", "Mark", "MARK:MARKETNUMBERKEY", "MARK:MARKETNUMBER"},
    {"MrPalD", "PalD", "PALD:PALCODEKEY", "PALD:PALCODE"},
    {"MrPallC", "PalC", "PALC:KEYPALLETNUMBER", "PALC:PALLETNUMBER"},
    {"MrPStore", "PStore", "PSTORE:STORENUMBERKEY", "PSTORE:STORENUMBER"},
    {"MrPalT", "PalT", "PALT:PALDATEKEY", "PALT:PALNUMBER"},
    {"MrSum", "Sum", "SUM:FULLCODEKEY", "SUM:AGENTNUMBER"},
    {"MrHist", "Hist", "HIST:FULLCODEKEY", "HIST:SEASONCODE"},
    {"MrTransT", "TransT", "TRANST:TRANSPORTNUMBERKEY", "TRANST:TRANSPORTNUMBER"},
    {"MrPick", "RPick", "RPICK:PICKBYCODEKEY", "RPICK:PICKBYCODE"},
    {"MrAccs", "Accs", "ACCS:ACCNUMBERKEY", "ACCS:ACCNUMBER"},
    {"MrVat", "Vat", "VAT:VATCODEKEY", "VAT:VATCODE"},
    {"MrSupp", "Supp", "SUPP:SUPPNUMBERKEY", "SUPP:SUPPNUMBER"},
    {"MrItem", "Item", "ITEM:ITEMNUMBERKEY", "ITEM:ITEMNUMBER"},
    {"MrPurcH", "PurcH", "PURCH:PURCHASENUMBERKEY", "PURCH:PURCHASENUMBER"},
    {"MrPurcD", "PurcD", "PURCD:TRANNUMBERKEY", "PURCD:TRANNUMBER"},
    {"MrPalH", "PalH", "PALH:PALNUMBERKEY", "PALH:PALNUMBER"},
    {"MrItSum", "ItSum", "ITSUM:TRANSDATEKEY", "ITSUM:TRANSDATE"},
    {"MrSPay", "SPay", "SPAY:TRANNUMBERKEY", "SPAY:TRANNUMBER"},
    {"MrTranCo", "TrCo", "TRCO:TRANSPORTNUMBERKEY", "TRCO:TRANSPORTNUMBER"},
    {"MrMemo", "Memo", "MEMO:MEMONUMBERKEY", "MEMO:MEMONUMBER"},
    {"MrAgnDel", "AgnDel", "AGNDEL:AGENTNUMBERKEY", "AGNDEL:AGENTNUMBER"},
    {"QzS90", "S90", "S90:DATASETNUMBERKEY", "S90:DATASETNUMBER"},
    {"MrW50", "W50", "W50:ACCNUMBERKEY", "W50:ACCNUMBER"},
    {"QzA93", "A93", "A93:DELNOTEDATE", "A93:ORVADELIVERYNO"},
    {"QzA91", "A91", "A91:AGENTNUMBERKEY", "A91:AGENTNUMBER"},
    {"QzA92", "A92", "A92:FULLCODEKEY", "A92:MARKETCODE"},
};
// Taken from the table itself, so a new entry needs no second edit. setUp() makes this many browse
// objects and uses the same positions for both lists.
const int kFileCount = int(sizeof(kFiles) / sizeof(kFiles[0]));

// The links: the parent, its link fields and key; the child and its key. The child's link fields
// are the parent's under the child's prefix.
const LinkEntry kLinks[] = {
    {"MrLand", "Land:LandCode", "LAND:LANDCODEKEY", "MrPallet", "PALL:KEYLAND"},
    {"MrLand", "Land:LandCode", "LAND:LANDCODEKEY", "MrPallC", "PALC:KEYLAND"},
    {"MrLand", "Land:LandCode", "LAND:LANDCODEKEY", "MrLndAct", "LAC:KEYLAND"},
    {"MrLand", "Land:LandNumber", "LAND:LANDNUMBERKEY", "MrW50", "W50:LANDNUMBERKEY"},
    {"MrLand", "Land:LandNumber", "LAND:LANDNUMBERKEY", "MrMemo", "MEMO:LANDNUMBERKEY"},
    {"MrLand", "Land:LandNumber", "LAND:LANDNUMBERKEY", "MrHist", "HIST:LANDNUMBERKEY"},
    {"MrLand", "Land:LandNumber", "LAND:LANDNUMBERKEY", "MrDelND", "DELND:LANDNUMBERKEY"},
    {"MrPallet", "Pall:PalletNumber", "PALL:KEYPALLETNUMBER", "MrPallC", "PALC:KEYPALLETNUMBER"},
    {"MrA01", "A01:TypeOfDeduction", "A01:TYPEOFDEDUCTIONKEY", "MrAccs", "ACCS:TYPEOFDEDUCTIONKEY"},
    {"MrActDt", "ActD:ActionTypeCode,ActD:ActionCode", "ACTD:KEYACTIONTYPEACT", "MrLndAct", "LAC:KEYACTIONTYPEACT"},
    {"MrFarm", "Farm:FarmCode", "FARM:FARMCODEKEY", "MrLndAct", "LAC:KEYFARM"},
    {"MrFarm", "Farm:FarmNumber", "FARM:FARMNUMBERKEY", "MrW50", "W50:FARMNUMBERKEY"},
    {"MrFarm", "Farm:FarmNumber", "FARM:FARMNUMBERKEY", "MrDelND", "DELND:FARMNUMBERKEY"},
    {"MrFarm", "Farm:FarmNumber", "FARM:FARMNUMBERKEY", "MrLand", "LAND:FARMNUMBERKEY"},
    {"MrCrop", "Crop:CropCode", "CROP:CROPCODEKEY", "MrPallC", "PALC:KEYCROP"},
    {"MrCrop", "Crop:CropCode", "CROP:CROPCODEKEY", "MrPallet", "PALL:KEYCROP"},
    {"MrCrop", "Crop:CropCode", "CROP:CROPCODEKEY", "MrCount", "CNT:KEYCROPPACKCOUNT"},
    {"MrCrop", "Crop:CropCode", "CROP:CROPCODEKEY", "MrPack", "PACK:KEYCROPPACK"},
    {"MrCrop", "Crop:CropNumber", "CROP:CROPNUMBERKEY", "MrTranCo", "TRCO:CROPNUMBERKEY"},
    {"MrCrop", "Crop:CropNumber", "CROP:CROPNUMBERKEY", "MrCropV", "CROPV:CROPNUMBERKEY"},
    {"MrCrop", "Crop:CropNumber", "CROP:CROPNUMBERKEY", "QzA91", "A91:CROPNUMBERKEY"},
    {"MrCrop", "Crop:CropNumber", "CROP:CROPNUMBERKEY", "MrMDed", "MDED:CROPNUMBERKEY"},
    {"MrCrop", "Crop:CropNumber", "CROP:CROPNUMBERKEY", "MrW50", "W50:CROPNUMBERKEY"},
    {"MrCrop", "Crop:CropNumber", "CROP:CROPNUMBERKEY", "MrPurcD", "PURCD:CROPNUMBERKEY"},
    {"MrCrop", "Crop:CropNumber", "CROP:CROPNUMBERKEY", "MrAvePr", "AVEPR:CROPNUMBERKEY"},
    {"MrCrop", "Crop:CropNumber", "CROP:CROPNUMBERKEY", "MrATrgt", "ATRGT:CROPNUMBERKEY"},
    {"MrCrop", "Crop:CropNumber", "CROP:CROPNUMBERKEY", "MrAEval", "AEVAL:CROPNUMBERKEY"},
    {"MrCrop", "Crop:CropNumber", "CROP:CROPNUMBERKEY", "MrMemo", "MEMO:CROPNUMBERKEY"},
    {"MrCrop", "Crop:CropNumber", "CROP:CROPNUMBERKEY", "MrItSum", "ITSUM:CROPNUMBERKEY"},
    {"MrCrop", "Crop:CropNumber", "CROP:CROPNUMBERKEY", "MrTransT", "TRANST:CROPNUMBERKEY"},
    {"MrCrop", "Crop:CropNumber", "CROP:CROPNUMBERKEY", "MrHist", "HIST:CROPNUMBERKEY"},
    {"MrCrop", "Crop:CropNumber", "CROP:CROPNUMBERKEY", "MrGrade", "GRADE:CROPNUMBERKEY"},
    {"MrCrop", "Crop:CropNumber", "CROP:CROPNUMBERKEY", "MrDelND", "DELND:CROPNUMBERKEY"},
    {"MrGrade", "Grade:GradeCode", "GRADE:GRADECODEKEY", "MrPallC", "PALC:KEYGRADE"},
    {"MrGrade", "Grade:GradeCode", "GRADE:GRADECODEKEY", "MrPallet", "PALL:KEYGRADE"},
    {"MrGrade", "Grade:GradeNumber", "GRADE:GRADENUMBERKEY", "QzA91", "A91:GRADENUMBERKEY"},
    {"MrGrade", "Grade:GradeNumber", "GRADE:GRADENUMBERKEY", "MrW50", "W50:GRADENUMBERKEY"},
    {"MrGrade", "Grade:GradeNumber", "GRADE:GRADENUMBERKEY", "MrPurcD", "PURCD:GRADENUMBERKEY"},
    {"MrGrade", "Grade:GradeNumber", "GRADE:GRADENUMBERKEY", "MrAEval", "AEVAL:GRADENUMBERKEY"},
    {"MrGrade", "Grade:GradeNumber", "GRADE:GRADENUMBERKEY", "MrAvePr", "AVEPR:GRADENUMBERKEY"},
    {"MrGrade", "Grade:GradeNumber", "GRADE:GRADENUMBERKEY", "MrMemo", "MEMO:GRADENUMBERKEY"},
    {"MrGrade", "Grade:GradeNumber", "GRADE:GRADENUMBERKEY", "MrTransT", "TRANST:GRADENUMBERKEY"},
    {"MrGrade", "Grade:GradeNumber", "GRADE:GRADENUMBERKEY", "MrHist", "HIST:GRADENUMBERKEY"},
    {"MrGrade", "Grade:GradeNumber", "GRADE:GRADENUMBERKEY", "MrDelND", "DELND:GRADENUMBERKEY"},
    {"MrPack", "Pack:PackNumber", "PACK:PACKNUMBERKEY", "MrPackItem", "PITEM:PACKNUMBERKEY"},
    {"MrPack", "Pack:PackNumber", "PACK:PACKNUMBERKEY", "MrTranCo", "TRCO:PACKNUMBERKEY"},
    {"MrPack", "Pack:PackNumber", "PACK:PACKNUMBERKEY", "QzA91", "A91:PACKNUMBERKEY"},
    {"MrPack", "Pack:PackNumber", "PACK:PACKNUMBERKEY", "MrW50", "W50:PACKNUMBERKEY"},
    {"MrPack", "Pack:PackNumber", "PACK:PACKNUMBERKEY", "MrAEval", "AEVAL:PACKNUMBERKEY"},
    {"MrPack", "Pack:PackNumber", "PACK:PACKNUMBERKEY", "MrAvePr", "AVEPR:PACKNUMBERKEY"},
    {"MrPack", "Pack:PackNumber", "PACK:PACKNUMBERKEY", "MrMemo", "MEMO:PACKNUMBERKEY"},
    {"MrPack", "Pack:PackNumber", "PACK:PACKNUMBERKEY", "MrItSum", "ITSUM:PACKNUMBERKEY"},
    {"MrPack", "Pack:PackNumber", "PACK:PACKNUMBERKEY", "MrTransT", "TRANST:PACKNUMBERKEY"},
    {"MrPack", "Pack:PackNumber", "PACK:PACKNUMBERKEY", "MrHist", "HIST:PACKNUMBERKEY"},
    {"MrPack", "Pack:PackNumber", "PACK:PACKNUMBERKEY", "MrDelND", "DELND:PACKNUMBERKEY"},
    {"MrPack", "Pack:CropCode,Pack:PackCode", "PACK:KEYCROPPACK", "MrPallC", "PALC:KEYCROPPACK"},
    {"MrPack", "Pack:CropCode,Pack:PackCode", "PACK:KEYCROPPACK", "MrPallet", "PALL:KEYCROPPACK"},
    {"MrPack", "Pack:CropCode,Pack:PackCode", "PACK:KEYCROPPACK", "MrCount", "CNT:KEYCROPPACKCOUNT"},
    {"MrCropV", "CropV:VarietyCode", "CROPV:VARIETYCODEKEY", "MrPallC", "PALC:KEYVARIETY"},
    {"MrCropV", "CropV:VarietyCode", "CROPV:VARIETYCODEKEY", "MrPallet", "PALL:KEYVARIETY"},
    {"MrCropV", "CropV:VarietyNumber", "CROPV:VARIETYNUMBERKEY", "MrW50", "W50:VARIETYNUMBERKEY"},
    {"MrCropV", "CropV:VarietyNumber", "CROPV:VARIETYNUMBERKEY", "QzA91", "A91:VARIETYNUMBERKEY"},
    {"MrCropV", "CropV:VarietyNumber", "CROPV:VARIETYNUMBERKEY", "MrMemo", "MEMO:VARIETYNUMBERKEY"},
    {"MrCropV", "CropV:VarietyNumber", "CROPV:VARIETYNUMBERKEY", "MrDelND", "DELND:VARIETYNUMBERKEY"},
    {"MrAgent", "Agent:AgentNumber", "AGENT:AGENTNUMBERKEY", "MrPalT", "PALT:AGENTNUMBERKEY"},
    {"MrAgent", "Agent:AgentNumber", "AGENT:AGENTNUMBERKEY", "QzA91", "A91:AGENTNUMBERKEY"},
    {"MrAgent", "Agent:AgentNumber", "AGENT:AGENTNUMBERKEY", "MrW50", "W50:AGENTNUMBERKEY"},
    {"MrAgent", "Agent:AgentNumber", "AGENT:AGENTNUMBERKEY", "MrATrgt", "ATRGT:AGENTNUMBERKEY"},
    {"MrAgent", "Agent:AgentNumber", "AGENT:AGENTNUMBERKEY", "MrPayH", "PAYH:AGENTNUMBERKEY"},
    {"MrAgent", "Agent:AgentNumber", "AGENT:AGENTNUMBERKEY", "MrDelNH", "DELNH:AGENTNUMBERKEY"},
    {"MrAgent", "Agent:AgentNumber", "AGENT:AGENTNUMBERKEY", "MrAEval", "AEVAL:AGENTNUMBERKEY"},
    {"MrAgent", "Agent:AgentNumber", "AGENT:AGENTNUMBERKEY", "MrHist", "HIST:AGENTNUMBERKEY"},
    {"MrAgent", "Agent:AgentNumber", "AGENT:AGENTNUMBERKEY", "MrTransT", "TRANST:AGENTNUMBERKEY"},
    {"MrAgent", "Agent:AgentNumber", "AGENT:AGENTNUMBERKEY", "MrAgnDel", "AGNDEL:AGENTNUMBERKEY"},
    {"MrTrans", "Trans:TransportNumber", "TRANS:TRANSPORTNUMBERKEY", "MrRecon", "RECON:KEYTRANSPORTER"},
    {"MrTrans", "Trans:TransportNumber", "TRANS:TRANSPORTNUMBERKEY", "MrTranCo", "TRCO:FULLCODEKEY"},
    {"MrTrans", "Trans:TransportNumber", "TRANS:TRANSPORTNUMBERKEY", "MrW50", "W50:TRANSPORTNUMBERKEY"},
    {"MrTrans", "Trans:TransportNumber", "TRANS:TRANSPORTNUMBERKEY", "MrTransT", "TRANST:TRANSPORTNUMBERKEY"},
    {"MrTrans", "Trans:TransportNumber", "TRANS:TRANSPORTNUMBERKEY", "MrDelNH", "DELNH:TRANSPORTNUMBERKEY"},
    {"MrRecon", "Recon:ReconNumber", "RECON:KEYRECONNUMBER", "MrDelND", "DELND:KEYRECONNUMBER"},
    {"MrNotes", "Notes:NoteCode", "NOTES:KEYNOTECODE", "MrDNNote", "DNNOTE:KEYNOTECODE"},
    {"MrDelNH", "DelnH:HAutoNumber", "DELNH:HAUTONUMBERKEY", "MrDNNote", "DNNOTE:KEYDNNOTE"},
    {"MrDelNH", "DelnH:HAutoNumber", "DELNH:HAUTONUMBERKEY", "MrPallet", "PALL:KEYDELNOTEHEADER"},
    {"MrDelNH", "DelnH:HAutoNumber", "DELNH:HAUTONUMBERKEY", "MrW50", "W50:HAUTONUMBERKEY"},
    {"MrDelNH", "DelnH:HAutoNumber", "DELNH:HAUTONUMBERKEY", "MrPalT", "PALT:HAUTONUMBERKEY"},
    {"MrDelNH", "DelnH:HAutoNumber", "DELNH:HAUTONUMBERKEY", "MrDelND", "DELND:HAUTONUMBERKEY"},
    {"MrDelNH", "DelnH:DNNumber", "DELNH:DNNUMBERKEY", "MrPayD", "PAYD:DNNUMBERKEY"},
    {"MrDelND", "DelND:ItemAutoNumber", "DELND:ITEMAUTONUMBERKEY", "MrPallet", "PALL:KEYDELNOTEDETAIL"},
    {"MrDelND", "DelND:ItemAutoNumber", "DELND:ITEMAUTONUMBERKEY", "MrPayD", "PAYD:ITEMAUTONUMBERKEY"},
    {"MrDelND", "DelND:ItemAutoNumber", "DELND:ITEMAUTONUMBERKEY", "MrSAdv", "SADV:ITEMAUTONUMBERKEY"},
    {"MrPayH", "PayH:PayAutoNumber", "PAYH:PAYAUTONUMBERKEY", "MrPayC", "PAYC:PAYAUTONUMBERKEY"},
    {"MrPayH", "PayH:PayAutoNumber", "PAYH:PAYAUTONUMBERKEY", "MrPayD", "PAYD:PAYAUTONUMBERKEY"},
    {"MrPayD", "PayD:PayAutoNumber,PayD:DnNumber,PayD:DetailCostNumber", "PAYD:PAYAUTODNDETAILCOSTKEY", "MrPayC", "PAYC:PAYAUTODNDETAILCOSTKEY"},
    {"MrActHd", "ActH:ActionTypeCode", "ACTH:KEYACTIONTYPE", "MrActDt", "ACTD:KEYACTIONTYPEACT"},
    {"MrActHd", "ActH:ActionTypeCode", "ACTH:KEYACTIONTYPE", "MrLndAct", "LAC:KEYACTIONTYPEACT"},
    {"MrSeas", "Season:SeasonCode", "SEASON:SEASONCODEKEY", "MrHist", "HIST:SEASONCODEKEY"},
    {"MrCount", "Cnt:CountNumber", "CNT:KEYCOUNTNUMBER", "MrW50", "W50:KEYCOUNT"},
    {"MrCount", "Cnt:CountNumber", "CNT:KEYCOUNTNUMBER", "MrMemo", "MEMO:KEYCOUNTNUMBER"},
    {"MrCount", "Cnt:CountNumber", "CNT:KEYCOUNTNUMBER", "MrDelND", "DELND:KEYCOUNTNUMBER"},
    {"MrCount", "Cnt:CropCode,Cnt:PackCode,Cnt:CountCode", "CNT:KEYCROPPACKCOUNT", "MrPallC", "PALC:KEYCROPPACKCOUNT"},
    {"MrCount", "Cnt:CropCode,Cnt:PackCode,Cnt:CountCode", "CNT:KEYCROPPACKCOUNT", "MrPallet", "PALL:KEYCROPPACKCOUNT"},
    {"MrMark", "Mark:MarketNumber", "MARK:MARKETNUMBERKEY", "MrTranCo", "TRCO:MARKETNUMBERKEY"},
    {"MrMark", "Mark:MarketNumber", "MARK:MARKETNUMBERKEY", "QzA91", "A91:MARKETNUMBERKEY"},
    {"MrMark", "Mark:MarketNumber", "MARK:MARKETNUMBERKEY", "MrMDed", "MDED:MARKETNUMBERKEY"},
    {"MrMark", "Mark:MarketNumber", "MARK:MARKETNUMBERKEY", "MrW50", "W50:MARKETNUMBERKEY"},
    {"MrMark", "Mark:MarketNumber", "MARK:MARKETNUMBERKEY", "MrPalT", "PALT:MARKETNUMBERKEY"},
    {"MrMark", "Mark:MarketNumber", "MARK:MARKETNUMBERKEY", "MrAgnDel", "AGNDEL:MARKETNUMBERKEY"},
    {"MrMark", "Mark:MarketNumber", "MARK:MARKETNUMBERKEY", "MrAvePr", "AVEPR:MARKETNUMBERKEY"},
    {"MrMark", "Mark:MarketNumber", "MARK:MARKETNUMBERKEY", "MrDelNH", "DELNH:MARKETDELDATENOKEY"},
    {"MrPStore", "PStore:StoreCode", "PSTORE:STORECODEKEY", "MrPallC", "PALC:KEYSTORE"},
    {"MrPStore", "PStore:StoreCode", "PSTORE:STORECODEKEY", "MrPallet", "PALL:KEYSTORE"},
    {"MrPStore", "PStore:StoreNumber", "PSTORE:STORENUMBERKEY", "MrMemo", "MEMO:STORENUMBERKEY"},
    {"MrPStore", "PStore:StoreNumber", "PSTORE:STORENUMBERKEY", "MrW50", "W50:STORENUMBERKEY"},
    {"MrPStore", "PStore:StoreNumber", "PSTORE:STORENUMBERKEY", "MrPurcD", "PURCD:STORENUMBERKEY"},
    {"MrPStore", "PStore:StoreNumber", "PSTORE:STORENUMBERKEY", "MrDelNH", "DELNH:STORENUMBERKEY"},
    {"MrPStore", "PStore:StoreNumber", "PSTORE:STORENUMBERKEY", "MrDelND", "DELND:STORENUMBERKEY"},
    {"MrPStore", "PStore:StoreNumber", "PSTORE:STORENUMBERKEY", "MrPurcH", "PURCH:STORENUMBERKEY"},
    {"MrPick", "RPick:PickByCode", "RPICK:PICKBYCODEKEY", "MrW50", "W50:PICKBYCODEKEY"},
    {"MrPick", "RPick:PickByCode", "RPICK:PICKBYCODEKEY", "MrDelND", "DELND:PICKBYCODEKEY"},
    {"MrAccs", "Accs:AccNumber", "ACCS:ACCNUMBERKEY", "MrW50", "W50:ACCNUMBERKEY"},
    {"MrAccs", "Accs:AccNumber", "ACCS:ACCNUMBERKEY", "MrPayH", "PAYH:ACCNUMBERKEY"},
    {"MrAccs", "Accs:AccNumber", "ACCS:ACCNUMBERKEY", "MrMDed", "MDED:ACCNUMBERKEY"},
    {"MrAccs", "Accs:AccNumber", "ACCS:ACCNUMBERKEY", "MrPayC", "PAYC:ACCNUMBERKEY"},
    {"MrVat", "Vat:VatCode", "VAT:VATCODEKEY", "MrTranCo", "TRCO:VATCODEKEY"},
    {"MrVat", "Vat:VatCode", "VAT:VATCODEKEY", "MrMDed", "MDED:VATCODEKEY"},
    {"MrVat", "Vat:VatCode", "VAT:VATCODEKEY", "MrW50", "W50:VATCODEKEY"},
    {"MrVat", "Vat:VatCode", "VAT:VATCODEKEY", "MrAccs", "ACCS:VATCODEKEY"},
    {"MrVat", "Vat:VatCode", "VAT:VATCODEKEY", "MrPurcD", "PURCD:VATCODEKEY"},
    {"MrVat", "Vat:VatCode", "VAT:VATCODEKEY", "MrPayC", "PAYC:VATCODEKEY"},
    {"MrSupp", "Supp:SuppNumber", "SUPP:SUPPNUMBERKEY", "MrPurcD", "PURCD:SUPPNUMBERKEY"},
    {"MrSupp", "Supp:SuppNumber", "SUPP:SUPPNUMBERKEY", "MrSPay", "SPAY:SUPPNUMBERKEY"},
    {"MrSupp", "Supp:SuppNumber", "SUPP:SUPPNUMBERKEY", "MrItSum", "ITSUM:SUPPNUMBERKEY"},
    {"MrSupp", "Supp:SuppNumber", "SUPP:SUPPNUMBERKEY", "MrItem", "ITEM:SUPPNUMBERKEY"},
    {"MrSupp", "Supp:SuppNumber", "SUPP:SUPPNUMBERKEY", "MrPurcH", "PURCH:SUPPNUMBERKEY"},
    {"MrItem", "Item:ItemNumber", "ITEM:ITEMNUMBERKEY", "MrPackItem", "PITEM:ITEMNUMBERKEY"},
    {"MrItem", "Item:ItemNumber", "ITEM:ITEMNUMBERKEY", "MrDelND", "DELND:ITEMNUMBERKEY"},
    {"MrItem", "Item:ItemNumber", "ITEM:ITEMNUMBERKEY", "MrPurcD", "PURCD:ITEMNUMBERKEY"},
    {"MrItem", "Item:ItemNumber", "ITEM:ITEMNUMBERKEY", "MrPack", "PACK:ITEMNUMBERKEY"},
    {"MrPurcH", "PurcH:PurchaseNumber", "PURCH:PURCHASENUMBERKEY", "MrPurcD", "PURCD:PURCHASENUMBERKEY"},
    {"MrPurcD", "PurcD:TranNumber", "PURCD:TRANNUMBERKEY", "MrSPay", "SPAY:TRANNUMBERKEY"},
    {"MrPalH", "PalH:PalNumber", "PALH:PALNUMBERKEY", "MrPalD", "PALD:PALNUMBERKEY"},
    {"MrPalH", "PalH:PalNumber", "PALH:PALNUMBERKEY", "MrW50", "W50:PALNUMBERKEY"},
    {"MrPalH", "PalH:PalNumber", "PALH:PALNUMBERKEY", "MrPalT", "PALT:PALDATEKEY"},
    {"MrMemo", "Memo:MemoNumber", "MEMO:MEMONUMBERKEY", "MrDelND", "DELND:MEMONUMBERKEY"},
    {"MrW50", "W50:ItemAutoNumber", "W50:KEYITEMAUTONUMBER", "MrSAdv", "SADV:ITEMAUTONUMBERKEY"},
};
// Counted from the table as well. setUp() walks kLinks directly, and the order of the links there
// is the order in which each object receives its related files.
const int kLinkCount = int(sizeof(kLinks) / sizeof(kLinks[0]));

namespace {

using zrv01::browse::inLanguage;

// Gives the 0-based position of a key in the file's declaration, or -1 when no key has that name.
// The tables above write key names in capitals, so the comparison ignores case.
int keyOf(const rt::FileDecl &decl, const QString &name)
{
    for (int k = 0; k < int(decl.keys.size()); ++k)
        if (decl.keys[size_t(k)].name.compare(name, Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

// The same search over the fields. It serves both the locators, written in capitals, and the link
// fields, written in mixed case; -1 means that the file has no such field.
int fieldOf(const rt::FileDecl &decl, const QString &name)
{
    for (int f = 0; f < int(decl.fields.size()); ++f)
        if (decl.fields[size_t(f)].name.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return -1;
}

// Finds the set-up entry of a file by its label, or nullptr when the label is not offered.
// childFields() needs it for the child's prefix.
const FileEntry *entryOf(const QString &label)
{
    for (const FileEntry &f : kFiles)
        if (label.compare(QLatin1String(f.label), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// The child's link fields: the parent's names under the child's prefix.
QString childFields(const LinkEntry &link)
{
    // For example, the link from MrCount to MrPallC has "Cnt:CropCode,Cnt:PackCode,Cnt:CountCode";
    // MrPallC has the prefix "PalC", so the result is
    // "PalC:CropCode,PalC:PackCode,PalC:CountCode". The order is kept, because parent and child
    // fields are paired by position.
    const FileEntry *child = entryOf(QLatin1String(link.child));
    QStringList fields;
    for (const QString &f : QString::fromLatin1(link.parentFields).split(QLatin1Char(','))) {
        // Everything after the colon is the bare field name. A name without a colon is taken
        // whole, since indexOf() then gives -1 and mid() starts at 0.
        QString name = f.mid(f.indexOf(QLatin1Char(':')) + 1);
        // MrPayD spells this field differently from its parent, so DelnH:DNNumber becomes
        // PayD:DnNumber. The test is exact in case and touches no other child.
        if (QLatin1String(link.child) == QLatin1String("MrPayD") && name == QLatin1String("DNNumber"))
            name = QStringLiteral("DnNumber");
        fields << QString::fromLatin1(child ? child->prefix : "") + QLatin1Char(':') + name;
    }
    return fields.join(QLatin1Char(','));
}

} // namespace

// Gives code outside this file the same field list that setUp() passes to the browse objects, so
// that both follow one rule.
QString childLinkFields(const LinkEntry &link)
{
    return childFields(link);
}

// Prepares everything that needs no browse object: the attributes, the dictionary's file
// descriptions and the rows of the window's list. The browse objects and their links come later in
// setUp(), which relies on the dictionary being filled here.
Offered::Offered()
{
    // QDir::currentPath() normally ends without a slash, so one is put on to make it a directory
    // prefix.
    attributes.INIT(QStringLiteral("browse"), QDir::currentPath() + QLatin1Char('/'));
    attributes.LOAD();
    const struct
    {
        const char *name, *value;
    } defaults[] = {{"CSVSeparator", ""},   {"DisableColumns", ""}, {"FilterMethod", "1"},   {"AskProcedure", "1"},
                    {"ArrowAction", "24"},  {"DeleteAction", "1"},  {"EnterAction", "0"},    {"FocusLossAction", "0"},
                    {"TabAction", "0"},     {"EIPInsert", "0"}};
    for (const auto &d : defaults)
        attributes.ADD(QString::fromLatin1(d.name), QString::fromLatin1(d.value));
    attributes.SAVE();

    // The dictionary must know which list to work on before the files are described, and both must
    // be done before `files` is walked below.
    dictionary.SETFILEDEFQ(files);
    DescribeAllFiles(dictionary);
    // These descriptions are taken out before the rows are made, so they get no number and leave
    // no gap in the NO column. A name that is not in the list is passed over.
    for (const char *alias : {"MrPayDA", "MrAcSale", "MrItBUp"}) {
        const auto at = std::find_if(files.begin(), files.end(), [alias](const FileDefEntry &f) {
            return rt::clipString(f.FILENAME) == QLatin1String(alias);
        });
        if (at != files.end())
            files.erase(at);
    }
    // NO is the 1-based place in `files` at this moment. setUp() removes some rows later without
    // renumbering, so NO is for display and must not be used as an index into `rows`.
    for (int i = 0; i < int(files.size()); ++i) {
        const FileDefEntry &f = files[size_t(i)];
        int columns = 0;
        if (f.FIELDQ)
            for (const FIELDDEFQTYPE &field : *f.FIELDQ) {
                // An array field counts once for each element. The dimensions are multiplied up to
                // the first zero: 3, 2, 0, 0 gives 6 columns, and a plain field with 0 first gives
                // 1. A file without a field list shows 0 columns.
                int n = 1;
                for (int d : {field.DIM1, field.DIM2, field.DIM3, field.DIM4}) {
                    if (d == 0)
                        break;
                    n *= d;
                }
                columns += n;
            }
        rows.push_back({i + 1, rt::clipString(f.FILENAME), rt::clipString(f.FILEPREFIX), rt::clipString(f.FILEDRIVER), columns,
                        rt::clipString(f.FILEDESCRIPTION)});
    }
}

// This body runs before the members are destroyed, so the dictionary and the attributes are still
// whole when they are asked to release what the constructor set up.
Offered::~Offered()
{
    dictionary.FREEFILEDEFQ(files);
    attributes.KILL();
}

// Builds the browse objects in two passes: first an object for each entry of kFiles, then the
// set-up of each with its links. Run it once for each Offered, after the constructor, because a
// second run would add the objects and the sorted list entries again.
void Offered::setUp()
{
    // Objects are found by their position in kFiles. `objects` owns them, while `byFile`,
    // `browsers` and the links hold bare pointers, so nothing may be taken out of `objects` while
    // those are in use.
    std::vector<PROBROWSECLASS *> byFile(size_t(kFileCount), nullptr);
    for (int i = 0; i < kFileCount; ++i) {
        objects.push_back(std::make_unique<PROBROWSECLASS>());
        byFile[size_t(i)] = objects.back().get();
    }
    // A link can name a file that stands later in kFiles and is not set up yet. This works because
    // the first pass has already made its object, and only the pointer is needed here.
    auto objectOf = [&](const char *label) -> PROBROWSECLASS * {
        for (int i = 0; i < kFileCount; ++i)
            if (qstrcmp(kFiles[i].label, label) == 0)
                return byFile[size_t(i)];
        return nullptr;
    };
    for (int i = 0; i < kFileCount; ++i) {
        const FileEntry &f = kFiles[i];
        zrv01::FileId id;
        // SETTOFIELDQ() also makes this file the dictionary's current one, which the INIT call
        // below reads through current(). A file that the dictionary or the program does not know
        // keeps its bare object but gets no set-up and no entry in `browsers`, so browserOf() will
        // not find it.
        if (!dictionary.SETTOFIELDQ(QLatin1String(f.label)) || !zrv01::findFile(f.label, &id))
            continue;
        PROBROWSECLASS &b = *byFile[size_t(i)];
        const rt::FileDecl &decl = zrv01::fileDecl(id);
        // The key and locator names are turned into positions here, so a name missing from the
        // declaration arrives as -1. The field list is passed as a bare pointer and must live as
        // long as the object uses it. Each object gets the address of the shared `browsers` list,
        // which is still growing at this point.
        b.INIT(QLatin1String(f.label), zrv01::relate(id), keyOf(decl, QLatin1String(f.key)), fieldOf(decl, QLatin1String(f.locator)),
               dictionary.current().FIELDQ.get(), QLatin1String(f.prefix), &browsers, &attributes, INIMgr(), GlobalErrors());
        // Keeps `browsers` in ascending order of label, although kFiles is not sorted. An equal
        // label would go after the one already there.
        const auto at = std::upper_bound(browsers.begin(), browsers.end(), QString::fromLatin1(f.label),
                                         [](const QString &label, const BROWSERLISTQTYPE &r) { return label < r.BROWSERFILENAME; });
        browsers.insert(at, {QString::fromLatin1(f.label), &b});
        for (const LinkEntry &l : kLinks) {
            // The whole link table is read for each file, and a link matters when the file stands
            // at either end. Each link is thus met twice, once from each side: MrPalH to MrPalD
            // gives MrPalH a "1:MANY" entry and MrPalD a "MANY:1" entry.
            const bool parent = qstrcmp(l.parent, f.label) == 0;
            const bool child = qstrcmp(l.child, f.label) == 0;
            if (!parent && !child)
                continue;
            zrv01::FileId parentId;
            zrv01::FileId childId;
            // Both ends must be known to the program, since their declarations are read next.
            // Otherwise the link is left out on this side.
            if (!zrv01::findFile(l.parent, &parentId) || !zrv01::findFile(l.child, &childId))
                continue;
            const rt::FileDecl &pd = zrv01::fileDecl(parentId);
            const rt::FileDecl &cd = zrv01::fileDecl(childId);
            const QString parentFields = QString::fromLatin1(l.parentFields);
            const QString linkFields = childFields(l);
            const int parentKey = keyOf(pd, QLatin1String(l.parentKey));
            const int childKey = keyOf(cd, QLatin1String(l.childKey));
            // Only the first field of a link is looked up by position:
            // "Pack:CropCode,Pack:PackCode" gives the position of Pack:CropCode. The full lists
            // still go along as text.
            const int parentFirst = fieldOf(pd, parentFields.section(QLatin1Char(','), 0, 0));
            const int childFirst = fieldOf(cd, linkFields.section(QLatin1Char(','), 0, 0));
            // Seen from the parent, its own fields, key and first field stand before the child's.
            if (parent)
                b.ADDRELATEDBROWSER(QLatin1String(l.child), QStringLiteral("1:MANY"), parentFields, linkFields, parentKey,
                                    parentFirst, childKey, childFirst, objectOf(l.child));
            // Seen from the child, the same values are passed with the two sides exchanged. A new
            // argument has to be exchanged here too, or the child would look up its parent with
            // the wrong key.
            if (child)
                b.ADDRELATEDBROWSER(QLatin1String(l.parent), QStringLiteral("MANY:1"), linkFields, parentFields, childKey,
                                    childFirst, parentKey, parentFirst, objectOf(l.parent));
        }
        // These settings are the same for each file that is set up, and inserting, changing and
        // deleting are all allowed. They come after INIT; a file skipped above does not get them.
        b.OPENMAXIMIZED = 0;
        b.GRIDON = 1;
        b.COLUMNSORTING = 1;
        b.COLUMNWARNING = 1;
        b.LINEHEIGHT = 10;
        b.COLUMNWIDTH = 60;
        b.ALLOWINSERT = b.ALLOWCHANGE = b.ALLOWDELETE = 1;
        b.FILELOADEDMAX = 256;
        b.CONFIRMSAVE = 0;
        b.CASCADEUPDATES = 0;
        b.DEBUGON = b.DEBUGOUTPUTON = 0;
    }
    // None of these names is in kFiles, so there is no browse object to open for them and their
    // rows are taken out of the list. This happens before the window copies the rows, so list
    // positions and `rows` agree.
    for (const char *never : {"MrSpes", "MrSpec", "QzA90", "QzA94"}) {
        const auto at = std::find_if(rows.begin(), rows.end(), [never](const FileRow &r) { return r.FILENAME == QLatin1String(never); });
        if (at != rows.end())
            rows.erase(at);
    }
}

// Looks among the files that setUp() completed. The label must match exactly, and nullptr means
// that the row is listed but has no browser, which the caller has to check.
PROBROWSECLASS *Offered::browserOf(const QString &label) const
{
    for (const BROWSERLISTQTYPE &b : browsers)
        if (rt::clipString(b.BROWSERFILENAME) == label)
            return b.BROWSER;
    return nullptr;
}

// ---- the Browse Any Table window -------------------------------------------------------------

namespace {

// The numbers follow the order of the add() calls in the window's constructor. A control added or
// moved there needs the same change here, or handlers would be tied to the wrong control.
enum : int { FileList = 1, SearchText, BrowseButton, SearchPrompt, CloseButton };

// Holds only the controls and their appearance. The behaviour is attached by runBrowseAnyTable(),
// which also owns the data shown.
class BrowseAnyTableWindow final : public rt::Window
{
public:
    BrowseAnyTableWindow()
        : rt::Window(QStringLiteral("Window"), QStringLiteral("Browse Any Dictionary Table"), QSize(420, 220))
    {
        setProcedureName(QStringLiteral("BrowseAnyTable"));
        // The format describes six columns: number, file, prefix, driver, columns and description.
        // showRows() has to supply its values in the same order and number.
        add({.type = rt::ControlType::List, .useName = QStringLiteral("?FILEQ"),
             .format = QStringLiteral("18L(2)|M~#~@s4@140L(2)|M~File~@s64@60L(2)|M~Prefix~@s15@70L(2)|M~Driver~@s30@"
                                      "36C(2)|M~Columns~@n8@320L(2)|M~Description~@s80@")});
        add({.type = rt::ControlType::String, .useName = QStringLiteral("?SEARCHSTR"), .text = QString()});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?BROWSEBUTTON"), .text = QStringLiteral("&Browse"),
             .defaultButton = true});
        add({.type = rt::ControlType::String, .useName = QStringLiteral("?PROMPT:SEARCH"), .text = QStringLiteral("Search:"),
             .disabled = true});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CLOSE"), .text = QStringLiteral("&Close")});
    }
};

// Finds the row whose file name contains `text`, starting at the 1-based row `from` and wrapping
// round once. It returns the 1-based row, or 0 for an empty text, an empty list or no match.
// `text` must already be in lower case, since only the file name is lowered here.
int locate(const std::vector<FileRow> &rows, int from, const QString &text)
{
    if (text.isEmpty() || rows.empty())
        return 0;
    // A list without a selection may give 0, which becomes row 1. The list is known not to be
    // empty here, so the bounds are in order.
    from = std::clamp(from, 1, int(rows.size()));
    // The current row is tested first, so a search that grows by a letter stays where it is while
    // the row still matches.
    for (int i = from; i <= int(rows.size()); ++i)
        if (rows[size_t(i - 1)].FILENAME.toLower().contains(text))
            return i;
    // The second round covers the rows from the top. With 10 rows and `from` 8, the order is 8, 9,
    // 10 and then 1 to 8.
    for (int i = 1; i <= from; ++i)
        if (rows[size_t(i - 1)].FILENAME.toLower().contains(text))
            return i;
    return 0;
}

} // namespace

// Hands the caller a bare window with its controls and no handlers or rows; runBrowseAnyTable()
// makes its own instead.
std::unique_ptr<rt::Window> browseAnyTableWindow()
{
    return std::make_unique<BrowseAnyTableWindow>();
}

// Runs the list window from start to end: it builds the offered files, fills the list when the
// window opens, searches as the user types and opens the chosen file's browser. The last file
// browsed is kept in the INI file for the next time.
void runBrowseAnyTable()
{
    const int request = GLOBALREQUEST();
    Q_UNUSED(request);
    GLOBALREQUEST() = 0;
    GLOBALRESPONSE() = 0;
    // Declared before the window, so it is destroyed after it; the handlers below refer to it.
    Offered offered;
    BrowseAnyTableWindow w;
    QString remembered = INIMgr() ? INIMgr()->value(u"PreviousBrowseTable", u"zrv01_BrowseAnyTable") : QString();
    QString search;
    int chosen = 1;
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
        w.alertKey(k);
    // Letters are asked for with and without Shift, so that capitals reach the search as well. The
    // handler drops the modifier and lowers the letter, which makes both the same.
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k) {
        w.alertKey(k);
        w.alertKey(int(Qt::SHIFT) | k);
    }
    w.alertKey(Qt::Key_Backspace);
    w.alertKey(Qt::Key_F3);
    w.alertKey(int(Qt::CTRL) | Qt::Key_Home);
    // The order of `offered.rows` becomes the order of the list, so a list value of n stands for
    // offered.rows[n - 1]. Any change to the rows after this call would break that link.
    auto showRows = [&] {
        std::vector<QVariantList> rows;
        for (const FileRow &r : offered.rows)
            rows.push_back({QString::number(r.NO), r.FILENAME, r.FILEPREFIX, r.FILEDRIVER, r.COLUMNS, r.FILEDESCRIPTION});
        w.setRows(FileList, rows);
    };
    // Shows the search text, greys its prompt when the text is empty and moves the selection to
    // the nearest match at or below the current row. It must run after each change of `search`.
    auto showSearch = [&] {
        w.setText(SearchText, search);
        w.setEnabled(SearchPrompt, !search.isEmpty());
        // 0 means no match, and the selection then stays where it is while the text is still
        // shown.
        if (const int at = locate(offered.rows, w.value(FileList).toInt(), search))
            w.setValue(FileList, at);
    };
    // The browse objects are made when the window opens. setUp() must come before showRows(),
    // because it also removes rows.
    w.on(rt::Event::OpenWindow, 0, [&] {
        offered.setUp();
        showRows();
        if (offered.rows.empty()) {
            rt::message(QStringLiteral("No files to Browse"), QStringLiteral("Browse Any Table"), rt::MessageIcon::Information);
            w.close(rt::response::Cancelled);
            return;
        }
        // The remembered file is looked up by name, not by number, since the positions can change
        // between runs. 0 stands for not found, and the list then starts at its first row.
        int previous = 0;
        if (!rt::clipString(remembered).isEmpty())
            for (int i = 0; i < int(offered.rows.size()); ++i)
                if (offered.rows[size_t(i)].FILENAME.compare(rt::clipString(remembered), Qt::CaseInsensitive) == 0) {
                    previous = i + 1;
                    break;
                }
        w.setValue(FileList, previous > 0 ? previous : 1);
        w.select(FileList);
    });
    // One handler takes all the alerted keys. Ctrl+Home is tested on the full key with its
    // modifier; the others are tested without modifiers.
    w.on(rt::Event::AlertKey, -1, [&] {
        const int pressed = w.currentEvent().key;
        // Shift+A arrives as the key A plus a modifier bit. Without the mask, the later conversion
        // to a character would not give the letter.
        const int key = pressed & ~int(Qt::KeyboardModifierMask);
        if (pressed == (int(Qt::CTRL) | Qt::Key_Home)) {
            // The selection goes to the top first; showSearch() then finds an empty text and
            // leaves it there.
            w.setValue(FileList, 1);
            search.clear();
            showSearch();
        } else if (key == Qt::Key_Backspace) {
            if (!search.isEmpty()) {
                search.chop(1);
                showSearch();
            }
        } else if (key == Qt::Key_F3) {
            // Steps one row on, from the last row back to the first, before searching again.
            // Without the step locate() would find the current row once more. With an empty search
            // the key simply moves down one row.
            const int now = w.value(FileList).toInt();
            w.setValue(FileList, now >= int(offered.rows.size()) ? 1 : now + 1);
            showSearch();
        } else if (search.size() < 80) {
            // For the digits and the letters A to Z, Qt's key code equals the character code, so
            // the key converts directly. Lowering it keeps the rule that locate() depends on. The
            // text stops growing at 80 characters.
            search += QChar(key).toLower();
            showSearch();
        }
    });
    // Shared by the list and the Browse button. It checks the row, remembers its file and runs the
    // browser, then selects the same row again.
    auto browse = [&] {
        const int row = w.value(FileList).toInt();
        // Without a valid row nothing is opened. The first row is selected, so that the next try
        // has one.
        if (row < 1 || row > int(offered.rows.size())) {
            chosen = 1;
            w.setValue(FileList, 1);
            return;
        }
        chosen = row;
        // Remembered before the browser runs, and also when the row has no browser, so the next
        // start comes back to this row either way.
        remembered = offered.rows[size_t(row - 1)].FILENAME;
        if (PROBROWSECLASS *b = offered.browserOf(remembered))
            b->BROWSE();
        w.setValue(FileList, chosen);
    };
    w.on(rt::Event::Accepted, FileList, browse);
    w.on(rt::Event::Accepted, BrowseButton, browse);
    w.on(rt::Event::Accepted, CloseButton, [&] { w.close(rt::response::Completed); });
    const int answer = w.ask();
    w.kill();
    // Saved once, after the window is gone. When nothing was browsed, this writes back the name
    // read at the start; a blank name is not written.
    if (!rt::clipString(remembered).isEmpty() && INIMgr())
        (void)INIMgr()->setValue(u"PreviousBrowseTable", u"zrv01_BrowseAnyTable", rt::clipString(remembered));
    // Set last, because the browsers opened from the window may have used the same global response
    // in the meantime.
    GLOBALRESPONSE() = answer;
}

// ---- the password gate ---------------------------------------------------------------------

namespace {

// As with the list window, the numbers follow the order of the add() calls in the constructor
// below.
enum : int { CodePrompt = 1, CodeEntry, OkButton, CancelButton };

// Only the layout of the password window. Hiding the typed text, checking it and closing the
// window are attached in CHECKPASSWORD().
class GateWindow final : public rt::Window
{
public:
    GateWindow()
        : rt::Window(QStringLiteral("QuickWindow"), QStringLiteral("Password to protect Browse Any Table"), QSize(200, 50))
    {
        setProcedureName(QStringLiteral("CheckPassword"));
        add({.type = rt::ControlType::Prompt, .useName = QStringLiteral("?LOC:DATEPASS:PROMPT"),
             .text = QStringLiteral("Enter the &Password please .:")});
        add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?LOC:DATEPASS"), .picture = QStringLiteral("@s20")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?OK"), .text = QStringLiteral("&OK"), .defaultButton = true});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CANCEL"), .text = QStringLiteral("&Cancel")});
    }
};

// The count lives as long as the program and not with one window, so closing the gate and opening
// it again does not shorten the wait. A right answer sets it back to 0.
int &wrongAnswers()
{
    static int count = 0;
    return count;
}

} // namespace

// The password window with its controls alone, owned by the caller; CHECKPASSWORD() makes its own
// and adds the handlers.
std::unique_ptr<rt::Window> gateWindow()
{
    return std::make_unique<GateWindow>();
}

// The codes belong to the installation, so the path is built on the program's directory and does
// not change with the data set that is open.
QString accessCodesFile()
{
    return zrv01::programDirectory() + QStringLiteral("/AccessCodes.cfg");
}

// Moves the access codes from the data sets' orva.INI files into the installation's file. The
// steps are to see what the installation holds, take the codes from the first data set that has
// any, mark the move as done and then clear the data sets. It returns false when a write to the
// installation's file failed.
bool moveCodesOutOfDataSets(const QStringList &dataSetDirs)
{
    rt::IniFile program(accessCodesFile());
    // Any value under Moved means that the work is done, and the data sets are not read again.
    if (!program.value(u"CheckPassword", u"Moved").isEmpty())
        return true;
    // True once the installation has at least one code, its own or one taken below. From then on,
    // data sets are noted for clearing but nothing is copied from them.
    bool held = false;
    for (const char *key : {"Code1", "Code2", "Code3"})
        held = held || !program.value(u"CheckPassword", QString::fromLatin1(key)).isEmpty();
    bool kept = true;
    std::vector<rt::IniFile> withCodes;
    for (const QString &dir : dataSetDirs) {
        rt::IniFile dataSet(QDir(dir).filePath(QStringLiteral("orva.INI")));
        bool found = false;
        for (const char *key : {"Code1", "Code2", "Code3"}) {
            const auto hash = dataSet.find(u"CheckPassword", QString::fromLatin1(key));
            // find() tells a missing key from an empty one. A key that is present counts as found
            // even when its value is empty, so its section is cleared later too.
            if (!hash)
                continue;
            found = true;
            // The codes of the first set that has any; never over codes the installation holds.
            if (!held)
                kept = program.setValue(u"CheckPassword", QString::fromLatin1(key), *hash) && kept;
        }
        // `held` changes only after all three keys of this data set are read. Set inside the loop,
        // it would stop the copy after the first code, and Code2 and Code3 would be lost.
        if (found) {
            held = true;
            withCodes.push_back(dataSet);
        }
    }
    // The mark is written last, and only when each copy before it succeeded. After a failed write
    // there is no mark, and the data sets keep their sections in this run.
    kept = kept && program.setValue(u"CheckPassword", u"Moved", qint64(1));
    // The data sets' copies go once the installation has what it takes from them.
    if (kept)
        for (rt::IniFile &dataSet : withCodes)
            (void)dataSet.removeSection(u"CheckPassword");
    return kept;
}

// Removes the codes section from the open data set's INI file. Nothing is copied here, so codes
// still needed must have been moved to the installation's file before. Without an INI file or such
// a section it does nothing.
void dropDataSetCodes()
{
    rt::IniFile *dataSet = INIMgr();
    if (dataSet && !dataSet->keys(u"CheckPassword").isEmpty())
        (void)dataSet->removeSection(u"CheckPassword");
}

// Compares what was typed with up to three stored hashes; one match is enough. The data set's own
// section is dropped first, so only the installation's file decides.
bool accessCodeAccepted(const QString &typed)
{
    dropDataSetCodes();
    // The comparison is by number: "012345" is the code 12345; text that is no whole number is
    // no code.
    bool isNumber = false;
    // Blanks at both ends are ignored. A negative number is refused together with text that does
    // not convert.
    const qlonglong number = rt::clipString(typed).trimmed().toLongLong(&isNumber);
    if (!isNumber || number < 0)
        return false;
    // The number is written out again without leading zeros, and this form is what gets verified.
    // A stored hash therefore has to be made from the plain number, such as "12345".
    const QString code = QString::number(number);
    bool accepted = false;
    const rt::IniFile codes(accessCodesFile());
    for (const char *key : {"Code1", "Code2", "Code3"}) {
        const QString stored = codes.value(u"CheckPassword", QString::fromLatin1(key));
        // An empty slot is skipped, so an unset code never matches.
        if (!stored.isEmpty() && rt::PasswordHash::verify(stored.toLatin1(), code)) {
            accepted = true;
            break;
        }
    }
    if (!accepted)
        rt::PasswordHash::verifyDummy(code);
    return accepted;
}

// Gives the wait in milliseconds for the nth wrong answer in a row. It doubles from one second:
// 1000, 2000, 4000, 8000, 16000 and then 30000 from the sixth on.
int wrongAnswerDelayMs(int wrongSoFar)
{
    // The sixth answer would give 1000 << 5 = 32000, which the upper bound cuts to 30000. The
    // shift stops at 5, so a long row of wrong answers cannot overflow the int.
    return wrongSoFar <= 1 ? 1000 : std::min(30000, 1000 << std::min(wrongSoFar - 1, 5));
}

} // namespace zrv01::anytable

using namespace zrv01::anytable;

void BrowseAnyTable()
{
    runBrowseAnyTable();
}

// Asks for the access code and opens the table browser only after a right one. The access guard
// comes first, then the window with its check; the browser starts after the window has been taken
// down.
void CHECKPASSWORD()
{
    rt::AccessGuard guard(QStringLiteral("CheckPassword"), QStringLiteral("Access"));
    // When the guard refuses, the pending request is still cleared, so that the next procedure
    // does not pick it up. The global response is left as it was.
    if (!guard.initialise()) {
        GLOBALREQUEST() = 0;
        return;
    }
    GLOBALREQUEST() = 0;
    GLOBALRESPONSE() = 0;
    GateWindow w;
    // The guard is declared before the window and so outlives it, as a guard attached to that
    // window needs.
    rt::attachAccessGuard(w, guard);
    bool granted = false;
    bool refused = false;
    // Runs from both the entry and the OK button, so one answer can arrive twice. The two flags
    // make sure that it is judged, counted and delayed once.
    auto check = [&] {
        const QString typed = w.value(CodeEntry).toString();
        // An empty entry is not a wrong answer: it is neither counted nor delayed.
        if (rt::clipString(typed).isEmpty() || granted || refused)
            return;
        if (accessCodeAccepted(typed)) {
            granted = true;
            wrongAnswers() = 0;
            return;
        }
        const int wrong = ++wrongAnswers();
        // Set before the wait, because the loop below lets other events run. A second Accepted
        // event during the wait then returns at once and is not counted again.
        refused = true;
        qWarning("Browse Any Table: a wrong access code was entered (%d in a row)", wrong);
        // Each wrong answer in a row waits longer before the gate answers.
        QElapsedTimer waited;
        waited.start();
        // The wait yields instead of sleeping, so the rest of the program keeps running. The
        // message and the closing of the window come only when the time is up.
        while (waited.elapsed() < wrongAnswerDelayMs(wrong))
            rt::yieldProcedureThread();
        const bool af = zrv01::inAfrikaans();
        rt::message(af ? QStringLiteral("Die wagwoord is nie reg nie ...") : QStringLiteral("The password is incorrect ..."),
                    af ? QStringLiteral("Waarskuwing!") : QStringLiteral("Warning!"), rt::MessageIcon::Information);
        w.close(rt::response::Cancelled);
    };
    w.on(rt::Event::OpenWindow, 0, [&] {
        // The widget is reached when the window opens. If the control is not a QLineEdit, the cast
        // gives null and the echo mode stays unchanged.
        if (auto *entry = qobject_cast<QLineEdit *>(w.controlWidget(CodeEntry)))
            entry->setEchoMode(QLineEdit::Password);
    });
    w.on(rt::Event::Accepted, CodeEntry, check);
    w.on(rt::Event::Accepted, OkButton, [&] {
        // The entry may not have been accepted yet when OK is pressed, so the check runs here too.
        // If it was already judged, this call returns at once.
        check();
        // check() has already closed the window as cancelled, and closing it here as completed
        // would replace that answer. An empty entry gets past this line and closes as completed,
        // but `granted` is still false and no browser opens.
        if (refused)
            return;
        w.close(rt::response::Completed);
    });
    w.on(rt::Event::Accepted, CancelButton, [&] { w.close(rt::response::Cancelled); });
    // Both conditions are needed below: a right code followed by Cancel leaves `granted` true with
    // a cancelled response, and the browser then stays shut.
    const int response = w.ask();
    w.kill();
    // The code window has done its work: it is gone before the table browser opens.
    if (granted && response == rt::response::Completed)
        BrowseAnyTable();
    // The table browser sets the global response for itself, so the gate's own answer is written
    // after it and is the one the caller sees.
    GLOBALRESPONSE() = response;
}
