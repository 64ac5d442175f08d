// The selection lists of ZRV1A, exported by name. Each takes GLOBALREQUEST (callers pass
// RequestSelect), leaves its answer in GLOBALRESPONSE and, after a choice, the chosen row's list
// fields in its file's record buffer; the limited lists show the children of the parent in the
// parent file's buffer. They run nested on the caller's thread.
#pragma once

#include "zrv1a_export.h"

extern "C" {
// Whole master files in the order of their code
ORVA_ZRV1A_EXPORT void SELECTACCOUNTS();     // MrAccs
ORVA_ZRV1A_EXPORT void SELECTAGENTS();       // MrAgent
ORVA_ZRV1A_EXPORT void SELECTCROPS();        // MrCrop
ORVA_ZRV1A_EXPORT void SELECTFARMS();        // MrFarm
ORVA_ZRV1A_EXPORT void SELECTPALLETS();      // MrPalH, the pallet types
ORVA_ZRV1A_EXPORT void SELECTTRANSPORTER();  // MrTrans
ORVA_ZRV1A_EXPORT void SELECTVATRATES();     // MrVat
ORVA_ZRV1A_EXPORT void SELECTMARKETS();      // MrMark
ORVA_ZRV1A_EXPORT void SELECTPSTORES();      // MrPStore
ORVA_ZRV1A_EXPORT void SELECTPICKERS();      // MrPick
ORVA_ZRV1A_EXPORT void SELECTACTIONTYPES();  // MrActHd
// Children of the parent in the parent file's buffer
ORVA_ZRV1A_EXPORT void SELECTCOUNTS();       // counts of the pack in MrPack
ORVA_ZRV1A_EXPORT void SELECTGRADES();       // grades of the crop in MrCrop
ORVA_ZRV1A_EXPORT void SELECTVARIETIES();    // varieties of the crop in MrCrop
ORVA_ZRV1A_EXPORT void SELECTPACKCODES();    // pack codes of the crop in MrCrop
ORVA_ZRV1A_EXPORT void SELECTLANDS();        // lands of the farm in MrFarm
ORVA_ZRV1A_EXPORT void SELECTACTIONS();      // actions of the action type in MrActHd
// Every land of every farm, every action of every type
ORVA_ZRV1A_EXPORT void SELECTALLLANDS();
ORVA_ZRV1A_EXPORT void SELECTALLACTIONS();
// The built pallets that no delivery note holds, ticked for the next one
ORVA_ZRV1A_EXPORT void SELECTBUILTPALLETS();
}
