// The record files whose file managers each library's INIT entry hands its error handler to, in
// the order the libraries have always used (the order carries no further meaning). Header-only
// data so that ZRV1A, which does not link ZRV04, shares the common list.
#pragma once

#include <array>

#include "base/dictionary/dictionary.h"
#include "runtime/records/filemanager.h"

namespace zrv04::libraryfiles {

using F = zrv01::FileId;

// Files every library uses (ZRV1A's list).
inline constexpr std::array<F, 51> Common = {
    F::MrLand,  F::MrPallet, F::MrA01,   F::MrActDt,  F::MrLndAct, F::MrFarm,   F::MrCrop,   F::MrATrgt,
    F::MrGrade, F::MrPack,   F::MrAvePr, F::MrCropV,  F::MrAgent,  F::MrTrans,  F::MrRecon,  F::MrDNNote,
    F::MrNotes, F::MrDelNH,  F::MrDelND, F::MrSAdv,   F::MrPayH,   F::MrPayD,   F::MrPayC,   F::MrActHd,
    F::MrSeas,  F::MrAEval,  F::MrCount, F::MrMark,   F::MrPalD,   F::MrPallC,  F::MrPStore, F::MrPalT,
    F::MrHist,  F::MrTransT, F::MrPick,  F::MrAccs,   F::MrVat,    F::MrSupp,   F::MrItem,   F::MrPurcH,
    F::MrPurcD, F::MrPalH,   F::MrItSum, F::MrSPay,   F::MrTranCo, F::MrMemo,   F::MrAgnDel, F::MrW50,
    F::QzA91,   F::MrAcSale, F::MrItBUp,
};

// ZRV04's list: the common list with MrMDed and MrPackItem after MrSeas and MrSpec after MrAEval.
inline constexpr std::array<F, 54> MasterData = {
    F::MrLand,  F::MrPallet, F::MrA01,   F::MrActDt,  F::MrLndAct, F::MrFarm,   F::MrCrop,   F::MrATrgt,
    F::MrGrade, F::MrPack,   F::MrAvePr, F::MrCropV,  F::MrAgent,  F::MrTrans,  F::MrRecon,  F::MrDNNote,
    F::MrNotes, F::MrDelNH,  F::MrDelND, F::MrSAdv,   F::MrPayH,   F::MrPayD,   F::MrPayC,   F::MrActHd,
    F::MrSeas,  F::MrMDed,   F::MrPackItem, F::MrAEval, F::MrSpec, F::MrCount, F::MrMark,   F::MrPalD,
    F::MrPallC, F::MrPStore, F::MrPalT,  F::MrHist,   F::MrTransT, F::MrPick,   F::MrAccs,   F::MrVat,
    F::MrSupp,  F::MrItem,   F::MrPurcH, F::MrPurcD,  F::MrPalH,   F::MrItSum,  F::MrSPay,   F::MrTranCo,
    F::MrMemo,  F::MrAgnDel, F::MrW50,   F::QzA91,    F::MrAcSale, F::MrItBUp,
};

// ZRV02's list: the common list with MrMDed and MrPackItem after MrSeas.
inline constexpr std::array<F, 53> Listings = {
    F::MrLand,  F::MrPallet, F::MrA01,   F::MrActDt,  F::MrLndAct, F::MrFarm,   F::MrCrop,   F::MrATrgt,
    F::MrGrade, F::MrPack,   F::MrAvePr, F::MrCropV,  F::MrAgent,  F::MrTrans,  F::MrRecon,  F::MrDNNote,
    F::MrNotes, F::MrDelNH,  F::MrDelND, F::MrSAdv,   F::MrPayH,   F::MrPayD,   F::MrPayC,   F::MrActHd,
    F::MrSeas,  F::MrMDed,   F::MrPackItem, F::MrAEval, F::MrCount, F::MrMark,  F::MrPalD,   F::MrPallC,
    F::MrPStore, F::MrPalT,  F::MrHist,  F::MrTransT, F::MrPick,   F::MrAccs,   F::MrVat,    F::MrSupp,
    F::MrItem,  F::MrPurcH,  F::MrPurcD, F::MrPalH,   F::MrItSum,  F::MrSPay,   F::MrTranCo, F::MrMemo,
    F::MrAgnDel, F::MrW50,   F::QzA91,   F::MrAcSale, F::MrItBUp,
};

// ZRV06's list: ZRV04's, then the import staging files.
inline constexpr std::array<F, 4> Imports = {F::QzA90, F::QzA93, F::QzA94, F::QzA92};

// Hands `errors` to the calling thread's file manager of each file in `files`.
template<typename Files>
void giveErrorHandler(const Files &files, rt::ErrorHandler *errors)
{
    for (const F id : files)
        zrv01::access(id).setErrorHandler(errors);
}

} // namespace zrv04::libraryfiles
