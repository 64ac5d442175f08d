// Pallet contents looked up; see palletcontent.h.
#include "base/trade/palletcontent.h"

#include <cstring>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tradefiles.h"
#include "runtime/core/language.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv01::trade {
namespace {

// Finds the record numbers behind the codes of a pallet row, decides how a mixed pallet is shown,
// and words the messages for codes that are not found. Both lookUpPalletContent overloads use the
// one lookUp template, so pallet rows and content rows follow the same rules. It stops at the
// first required code without a record and returns which one, which invalidPalletCode can turn
// into text. Codes are copied as fixed-width bytes, and copyCode does not compile for fields of
// different widths.
template<size_t N, size_t M>
void copyCode(char (&to)[N], const char (&from)[M])
{
    static_assert(N == M);
    std::memcpy(to, from, N);
}

// Fills c as it goes: when the grade is not found, crop and variety are already set and the rest
// still holds what it held before. Use the content only when nullopt comes back.
template<typename Row>
std::optional<PalletCode> lookUp(const Row &row, bool countAlways, PalletContent &c)
{
    ACCESS_MrCrop().file().clearBuffer();
    copyCode(CROP().CropCode, row.CropCode);
    if (!ACCESS_MrCrop().fetch(CROP_CROPCODEKEY))
        return PalletCode::Crop;
    c.crop = CROP().CropNumber;
    // countAlways has the count looked up even for a crop whose own setting leaves counts out.
    const bool counts = countAlways || CROP().ThisCropUsesCounts != 0;

    ACCESS_MrCropV().file().clearBuffer();
    copyCode(CROPV().VarietyCode, row.VarietyCode);
    if (!ACCESS_MrCropV().fetch(CROPV_VARIETYCODEKEY))
        return PalletCode::Variety;
    c.variety = CROPV().VarietyNumber;

    ACCESS_MrGrade().file().clearBuffer();
    copyCode(GRADE().GradeCode, row.GradeCode);
    if (!ACCESS_MrGrade().fetch(GRADE_GRADECODEKEY))
        return PalletCode::Grade;
    c.grade = GRADE().GradeNumber;

    // A pack is found by crop and pack code together, so the same pack code can stand for
    // different packs under different crops.
    ACCESS_MrPack().file().clearBuffer();
    copyCode(PACK().CropCode, row.CropCode);
    copyCode(PACK().PackCode, row.PackCode);
    if (!ACCESS_MrPack().fetch(PACK_KEYCROPPACK))
        return PalletCode::Pack;
    c.pack = PACK().PackNumber;
    c.item = PACK().ItemNumber;

    // Cleared first, so that a content object used again does not keep the count of an earlier row
    // when this crop has none.
    c.count = 0;
    if (counts) {
        ACCESS_MrCount().file().clearBuffer();
        copyCode(CNT().CropCode, row.CropCode);
        copyCode(CNT().PackCode, row.PackCode);
        copyCode(CNT().CountCode, row.CountCode);
        if (!ACCESS_MrCount().fetch(CNT_KEYCROPPACKCOUNT))
            return PalletCode::Count;
        c.count = CNT().CountNumber;
    }

    // Land and store are optional, unlike the codes above: one that is not found gives 0 and the
    // lookup still succeeds. The farm comes from the land record, so it is 0 whenever the land is.
    ACCESS_MrLand().file().clearBuffer();
    copyCode(LAND().LandCode, row.LandCode);
    const bool land = ACCESS_MrLand().fetch(LAND_LANDCODEKEY);
    c.land = land ? LAND().LandNumber : 0;
    c.farm = land ? LAND().FarmNumber : 0;
    ACCESS_MrPStore().file().clearBuffer();
    copyCode(PSTORE().StoreCode, row.StoreCode);
    c.store = ACCESS_MrPStore().fetch(PSTORE_STORECODEKEY) ? PSTORE().StoreNumber : 0;
    c.cartons = row.Cartons;
    return std::nullopt;
}

using rt::inLanguage;

} // namespace

std::optional<PalletCode> lookUpPalletContent(const MrPalletRecord &row, bool countAlways, PalletContent &content)
{
    return lookUp(row, countAlways, content);
}

std::optional<PalletCode> lookUpPalletContent(const MrPallCRecord &row, bool countAlways, PalletContent &content)
{
    return lookUp(row, countAlways, content);
}

// A pallet marked as mixed but holding a single row is shown as a plain one. With no rows at all
// it stays mixed, as there is no row to take codes from.
bool shownMixed(const MrPalletRecord &pallet, int contentRows)
{
    return pallet.MixedPallet != 0 && contentRows != 1;
}

// Starts from the pallet's own mark and codes and reads the content rows only for a pallet marked
// as mixed. A single content row then supplies the pack and count.
PalletShown palletAsShown(const MrPalletRecord &pallet)
{
    const auto trimmed = [](const char *code, int size) { return QString::fromLatin1(code, size).trimmed(); };
    PalletShown shown{pallet.MixedPallet != 0, trimmed(pallet.PackCode, int(sizeof pallet.PackCode)),
                      trimmed(pallet.CountCode, int(sizeof pallet.CountCode))};
    if (!shown.mixed)
        return shown;
    rt::FileManager &contents = ACCESS_MrPallC();
    // If the contents cannot be opened, the pallet is shown as its own record has it.
    if (!contents.file().isOpen() && !contents.useFile())
        return shown;
    rt::RecordFile &rows = contents.file();
    // The walk below overwrites the shared PALC buffer, so the caller's row is kept and put back
    // afterwards.
    const MrPallCRecord kept = PALC();
    rows.clearBuffer();
    std::memcpy(PALC().PalletNumber, pallet.PalletNumber, sizeof pallet.PalletNumber);
    rows.setFromBuffer(PALC_KEYPALLETNUMBER, 1);
    rows.readAhead(2);   // one content row or more than one: two rows tell
    int count = 0;
    MrPallCRecord first{};
    // The count is tested first, so reading ends after the second matching row; count therefore
    // means none, one, or more than one.
    while (count < 2 && rows.next() && std::memcmp(PALC().PalletNumber, pallet.PalletNumber, sizeof pallet.PalletNumber) == 0) {
        if (count++ == 0)
            first = PALC();
    }
    PALC() = kept;
    shown.mixed = shownMixed(pallet, count);
    if (count == 1) {
        shown.pack = trimmed(first.PackCode, int(sizeof first.PackCode));
        shown.count = trimmed(first.CountCode, int(sizeof first.CountCode));
    }
    return shown;
}

// The match is exact, so a grade with crop 0 does not count as fitting every crop.
bool gradeIsForCrop(quint32 gradeCrop, quint32 crop)
{
    return gradeCrop == crop;
}

QString gradeNotForCrop()
{
    return inLanguage("That grade is not for that crop ...", "Daardie graad is nie vir die gewas nie ...");
}

QString invalidPalletCode(const QString &pallet, PalletCode code)
{
    switch (code) {
    case PalletCode::Crop:
        return inLanguage("Pallet %1 has an invalid Crop code ...", "Palet %1 het 'n ongeldige Gewaskode ...").arg(pallet);
    case PalletCode::Variety:
        return inLanguage("Pallet %1 has an invalid Variety code ...", "Palet %1 het 'n ongeldige variëteitkode ...").arg(pallet);
    case PalletCode::Grade:
        return inLanguage("Pallet %1 has an invalid Grade code ...", "Palet %1 het 'n ongeldige Graadkode ...").arg(pallet);
    case PalletCode::Pack:
        return inLanguage("Pallet %1 has an invalid Pack Code ...", "Palet %1 het 'n ongeldige Pakkode ...").arg(pallet);
    case PalletCode::Count:
        return inLanguage("Pallet %1 has an invalid Count Code ...", "Palet %1 het 'n ongeldige Tellingskode ...").arg(pallet);
    }
    // A value that none of the cases covers gives an empty text.
    return QString();
}

} // namespace zrv01::trade
