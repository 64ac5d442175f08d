// The numbers a pallet's content stands for: a pallet (MrPallet) or a row of a mixed pallet
// (MrPallC) names its crop, variety, grade, pack, count, land and store by code; delivery lines
// are written with their numbers. Used where built or imported pallets become delivery lines.
#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

#include "zrv01_export.h"

struct MrPalletRecord;
struct MrPallCRecord;

namespace zrv01::trade {

// One content of a pallet with the numbers its codes stand for.
struct PalletContent
{
    quint32 crop = 0;
    quint16 variety = 0;
    quint32 grade = 0;
    quint32 pack = 0;
    qint32 count = 0;   // 0 where no count is looked up
    qint32 item = 0;    // the pack's stock item
    quint32 land = 0;   // 0 when the land is not on file
    quint32 farm = 0;   // the land's farm (0 without a land)
    quint32 store = 0;  // 0 when the store is not on file
    qint32 cartons = 0;
};

// The code of a content that the master files do not hold.
enum class PalletCode { Crop, Variety, Grade, Pack, Count };

// Looks the codes of `row` up in the order crop, variety, grade, pack, count, then land and store
// (which may be missing), filling `content`; the first code that is not on file is answered. The
// count is looked up where the crop uses counts, or always with `countAlways`. Moves the buffers
// of the master files only; the files must be open.
[[nodiscard]] ORVA_ZRV01_EXPORT std::optional<PalletCode> lookUpPalletContent(const MrPalletRecord &row, bool countAlways,
                                                                             PalletContent &content);
[[nodiscard]] ORVA_ZRV01_EXPORT std::optional<PalletCode> lookUpPalletContent(const MrPallCRecord &row, bool countAlways,
                                                                             PalletContent &content);

// How lists and printouts show a pallet: a pallet marked mixed is shown as mixed only when it
// holds more than one content row; a pallet of one row is shown as that row (its pack and count).
[[nodiscard]] ORVA_ZRV01_EXPORT bool shownMixed(const MrPalletRecord &pallet, int contentRows);
struct PalletShown
{
    bool mixed = false;
    QString pack;    // trailing blanks removed
    QString count;
};
// `pallet` as shown, its content rows read from MrPallC (opened when it is not; its record buffer
// is kept as it was).
[[nodiscard]] ORVA_ZRV01_EXPORT PalletShown palletAsShown(const MrPalletRecord &pallet);

// Whether the grade of crop `gradeCrop` (its Grade:CropNumber) may stand with crop `crop`: a
// crop takes only its own grades. Pallets and delivery lines hold their grades to this one rule.
[[nodiscard]] ORVA_ZRV01_EXPORT bool gradeIsForCrop(quint32 gradeCrop, quint32 crop);
// The warning, in the user's language, for a grade of another crop.
[[nodiscard]] ORVA_ZRV01_EXPORT QString gradeNotForCrop();

// The warning, in the user's language, for pallet `pallet` (as it is shown) with `code` not on file.
[[nodiscard]] ORVA_ZRV01_EXPORT QString invalidPalletCode(const QString &pallet, PalletCode code);

} // namespace zrv01::trade
