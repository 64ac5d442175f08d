// The code entries of the pallet windows (see palletcodes.h).
#include "production/palletcodes.h"

#include <functional>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/trade/palletcontent.h"
#include "lookups/lookupprocedures.h"
#include "masterdata/masterprocedures.h"
#include "production/codeentries.h"
#include "production/fixedtext.h"
#include "runtime/core/language.h"
#include "runtime/records/filemanager.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv06 {

namespace {

// Trims the control's value, so an entry of blanks alone counts as empty, both when the window
// opens and in ofTheCrop.
QString entryText(rt::Window &w, int entry)
{
    return w.value(entry).toString().trimmed();
}

// The crop of the crop entry into MrCrop's buffer (cleared when there is none).
bool readCrop(rt::Window &w, int crop)
{
    putField(CROP().CropCode, entryText(w, crop));
    return ACCESS_MrCrop().fetch(CROP_CROPCODEKEY);
}

// Reads the pack under both halves of its key, the crop typed and the pack typed, so one pack code
// used under two crops finds the right record. PACK() then serves the pack's description and
// copy-back, and is set up this way before the list of counts opens.
bool readPack(rt::Window &w, int crop, int pack)
{
    putField(PACK().CropCode, entryText(w, crop));
    putField(PACK().PackCode, entryText(w, pack));
    return ACCESS_MrPack().fetch(PACK_KEYCROPPACK);
}

// Whether the record read (a variety or grade of crop `cropNumber`) belongs to the crop typed
// (by `belongs`); if not, `warning`.
bool ofTheCrop(rt::Window &w, int crop, quint32 cropNumber, const std::function<bool(quint32, quint32)> &belongs,
               const QString &warning)
{
    // The order of the tests matters: a blank crop, or one that is not on file, lets the record
    // pass, and only after readCrop has succeeded does CROP().CropNumber stand for the crop typed.
    // With plain equality, a variety of crop number 5 under a typed crop of number 3 gets the
    // warning and false. When a crop is typed, CROP() is refilled as a side effect.
    if (entryText(w, crop).isEmpty() || !readCrop(w, crop) || belongs(cropNumber, CROP().CropNumber))
        return true;
    rt::message(warning, rt::inLanguage("Warning!", "Waarskuwing!"), rt::MessageIcon::Exclamation);
    return false;
}

} // namespace

// The callbacks hold the control numbers by value but some reach the window through a plain
// pointer, so the window has to outlive them. They work together through the shared record
// buffers: a lookup fills the buffer, and the description and the copy-back read it from there.
void addPalletCodes(CodeEntries &codes, rt::Window &window, const PalletCodeEntries &e)
{
    rt::Window *w = &window;
    // A window can open with a land already filled in, before a land code is accepted, so the
    // store entry's state is set here to match. The store code itself is left alone.
    window.addAfterOpenHook([land = e.land, store = e.store](rt::Window &win) {
        win.setEnabled(store, entryText(win, land).isEmpty());
    });
    codes.add({e.land, e.land + 1,
               [](const QString &code) {
                   putField(LAND().LandCode, code);
                   return ACCESS_MrLand().fetch(LAND_LANDCODEKEY);
               },
               [] { return fieldText(LAND().Description); }, [] { ::SELECTALLLANDS(); },
               [land = e.land](rt::Window &win) { win.setValue(land, fieldText(LAND().LandCode)); },
               // Fruit comes from a land or from a store, never from both.
               [store = e.store](rt::Window &win, const QString &code) {
                   // The store is cleared only for a filled land. Typing land "A1" empties and
                   // disables the store entry; blanking the land again enables it without touching
                   // its value.
                   if (!code.isEmpty())
                       win.setValue(store, QString());
                   win.setEnabled(store, code.isEmpty());
               },
               {}});
    codes.add({e.store, e.store + 1,
               [](const QString &code) {
                   putField(PSTORE().StoreCode, code);
                   return ACCESS_MrPStore().fetch(PSTORE_STORECODEKEY);
               },
               [] { return fieldText(PSTORE().Description); }, [] { ::PACKSTORES(); },
               [store = e.store](rt::Window &win) { win.setValue(store, fieldText(PSTORE().StoreCode)); }, {}, {}});
    codes.add({e.crop, e.crop + 1,
               [](const QString &code) {
                   putField(CROP().CropCode, code);
                   return ACCESS_MrCrop().fetch(CROP_CROPCODEKEY);
               },
               [] { return fieldText(CROP().Description); }, [] { ::CROPS(); },
               [crop = e.crop](rt::Window &win) { win.setValue(crop, fieldText(CROP().CropCode)); }, {}, {}});
    codes.add({e.variety, e.variety + 1,
               [](const QString &code) {
                   // The variety is found by its code alone, whatever crop is typed. Whether it
                   // belongs to that crop is left to the last callback of this entry, which reads
                   // CROPV() and so depends on this lookup having filled it.
                   putField(CROPV().VarietyCode, code);
                   return ACCESS_MrCropV().fetch(CROPV_VARIETYCODEKEY);
               },
               [] { return fieldText(CROPV().Description); },
               [w, crop = e.crop] {
                   (void)readCrop(*w, crop);
                   ::CROPVARIETIES();
               },
               [variety = e.variety](rt::Window &win) { win.setValue(variety, fieldText(CROPV().VarietyCode)); }, {},
               [crop = e.crop](rt::Window &win) {
                   return ofTheCrop(win, crop, CROPV().CropNumber, std::equal_to<quint32>(),
                                    rt::inLanguage("That Variety is not for that crop ...",
                                                   "Daardie variëteit is nie vir die gewas nie ..."));
               }});
    codes.add({e.grade, e.grade + 1,
               [](const QString &code) {
                   putField(GRADE().GradeCode, code);
                   return ACCESS_MrGrade().fetch(GRADE_GRADECODEKEY);
               },
               [] { return fieldText(GRADE().Description); },
               [w, crop = e.crop] {
                   (void)readCrop(*w, crop);
                   ::GRADES();
               },
               [grade = e.grade](rt::Window &win) { win.setValue(grade, fieldText(GRADE().GradeCode)); }, {},
               [crop = e.crop](rt::Window &win) {
                   // Grades are not compared for plain equality as varieties are: gradeIsForCrop
                   // decides, given the grade's crop number first and the typed crop's number
                   // second.
                   return ofTheCrop(win, crop, GRADE().CropNumber, zrv01::trade::gradeIsForCrop,
                                    zrv01::trade::gradeNotForCrop());
               }});
    // The lookup ignores the code handed to it and reads the pack from its entry, so the entry
    // must already hold the new code when this runs.
    codes.add({e.pack, e.pack + 1,
               [w, crop = e.crop, pack = e.pack](const QString &) { return readPack(*w, crop, pack); },
               [] { return fieldText(PACK().Description); },
               [w, crop = e.crop] {
                   (void)readCrop(*w, crop);
                   ::SELECTPACKCODES();
               },
               [e](rt::Window &win) {
                   // The crop is taken from the chosen pack's own record, so both entries name the
                   // same record afterwards.
                   if (e.copyParents)
                       win.setValue(e.crop, fieldText(PACK().CropCode));
                   win.setValue(e.pack, fieldText(PACK().PackCode));
               },
               {}, {}});
    codes.add({e.count, e.count + 1,
               [w, crop = e.crop, pack = e.pack](const QString &code) {
                   // The three parts of the key must all be in the buffer before the fetch. Crop
                   // and pack come from their entries as they stand now, the count from the
                   // argument.
                   putField(CNT().CropCode, entryText(*w, crop));
                   putField(CNT().PackCode, entryText(*w, pack));
                   putField(CNT().CountCode, code);
                   return ACCESS_MrCount().fetch(CNT_KEYCROPPACKCOUNT);
               },
               [] { return fieldText(CNT().Description); },
               [w, crop = e.crop, pack = e.pack] {
                   (void)readPack(*w, crop, pack);
                   ::SELECTCOUNTS();
               },
               [e](rt::Window &win) {
                   if (e.copyParents) {
                       win.setValue(e.crop, fieldText(CNT().CropCode));
                       win.setValue(e.pack, fieldText(CNT().PackCode));
                   }
                   win.setValue(e.count, fieldText(CNT().CountCode));
               },
               {}, {}});
}

PalletCodeFiles::PalletCodeFiles()
{
    // Remembers just the files whose open() returned true, so the destructor closes those and no
    // others. The pointers refer to the shared file managers, which this class does not own.
    for (rt::FileManager *f : {&ACCESS_MrLand(), &ACCESS_MrPStore(), &ACCESS_MrCrop(), &ACCESS_MrCropV(),
                               &ACCESS_MrGrade(), &ACCESS_MrPack(), &ACCESS_MrCount()})
        if (f->open())
            m_opened.push_back(f);
}

PalletCodeFiles::~PalletCodeFiles()
{
    for (rt::FileManager *f : m_opened)
        f->close();
}

} // namespace zrv06
