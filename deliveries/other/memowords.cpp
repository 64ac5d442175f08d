// MEMOWORDS, SELECTMEMOLANDS, SELECTMEMOSTORES and EDITMEMOWORDS: short words that stand for a
// delivery line's land or pack store, crop, variety, grade, pack and count. The maintenance list
// has a tab per land, crop, grade, pack and pack store (each limited to the one chosen with its
// button); the two selection lists, which the delivery-line form opens, show the words of lands or
// of pack stores. A word names a land or a pack store, never both, and is unique whatever its case.
#include "deliveries/other/otherwindows.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "lookups/lookupprocedures.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterform.h"
#include "masterdata/masterprocedures.h"
#include "masterdata/rowtexts.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv05 {
namespace {

// Selects what a MemoWords object builds. Maintain has a Variety column and five tabs limited by a
// button. Lands and Stores have a Count column in its place, one such tab for the crop, and a
// filter on the land or store number.
enum class MemoList { Maintain, Lands, Stores };
// Positions in a row's joined array. They must follow the order of the addJoin calls in the
// MemoWords constructor: a join added or moved there needs the same change here, or a cell reads
// another file's record.
enum Join : int { LandJoin, StoreJoin, CropJoin, VarietyJoin, GradeJoin, PackJoin, CountJoin };

// Views the bytes of one joined record as a Record without copying them, so the pointer is good
// only while the row is unchanged. Fewer bytes than a whole record, an empty array included, give
// nullptr. The compiler can't check that Record belongs to the join; LandJoin has to be paired
// with MrLandRecord, and so on.
template<typename Record>
const Record *joined(const rt::BrowseRow &row, Join join)
{
    const QByteArray &bytes = row.joined[size_t(join)];
    return bytes.size() < int(sizeof(Record)) ? nullptr : reinterpret_cast<const Record *>(bytes.constData());
}

// Builds the text of a cell from a record's code and description. The array sizes C and D are
// deduced from the member pointers, so each field is passed with its own width. A null record
// gives the bare separator " - ", which lets callers pass the result of joined() unchecked.
template<typename Record, size_t C, size_t D>
QString codeText(const Record *r, const char (Record::*code)[C], const char (Record::*description)[D])
{
    if (!r)
        return QStringLiteral(" - ");
    return zrv04::codeAndDescription(r->*code, int(C), r->*description, int(D));
}

class MemoWords final : public zrv04::MasterBrowse
{
public:
    // Sets up the joins, columns, tabs and buttons according to kind. Each m_chosen file is a
    // separate view with one of this object's own records as its buffer, so a tab's limit doesn't
    // move when other code changes the global LAND() or CROP() record.
    explicit MemoWords(MemoList kind)
        : MasterBrowse(kind == MemoList::Maintain ? QStringLiteral("Memowords")
                           : kind == MemoList::Lands ? QStringLiteral("SelectMemoLands")
                                                     : QStringLiteral("SelectMemoStores"),
                       kind == MemoList::Maintain ? QStringLiteral("Memorized Words")
                                                  : QStringLiteral("Select which Memorized record"),
                       RELATE_MrMemo())
        , m_kind(kind)
        , m_chosenLand(ACCESS_MrLand().file().decl(), &m_land)
        , m_chosenCrop(ACCESS_MrCrop().file().decl(), &m_crop)
        , m_chosenGrade(ACCESS_MrGrade().file().decl(), &m_grade)
        , m_chosenPack(ACCESS_MrPack().file().decl(), &m_pack)
        , m_chosenStore(ACCESS_MrPStore().file().decl(), &m_store)
    {
        // The records have no initialisers of their own, so they are zeroed here: each limited tab
        // starts from number 0 until its button is used.
        m_land = MrLandRecord{};
        m_crop = MrCropRecord{};
        m_grade = MrGradeRecord{};
        m_pack = MrPackRecord{};
        m_store = MrPStoreRecord{};
        // The order of these seven calls is the order of the Join values.
        addJoin(ACCESS_MrLand(), QStringLiteral("Land:LandNumberKey"), {"Memo:LandNumber"});
        addJoin(ACCESS_MrPStore(), QStringLiteral("PStore:StoreNumberKey"), {"Memo:StoreNumber"});
        addJoin(ACCESS_MrCrop(), QStringLiteral("Crop:CropNumberKey"), {"Memo:CropNumber"});
        addJoin(ACCESS_MrCropV(), QStringLiteral("CropV:VarietyNumberKey"), {"Memo:VarietyNumber"});
        addJoin(ACCESS_MrGrade(), QStringLiteral("Grade:GradeNumberKey"), {"Memo:GradeNumber"});
        addJoin(ACCESS_MrPack(), QStringLiteral("Pack:PackNumberKey"), {"Memo:PackNumber"});
        addJoin(ACCESS_MrCount(), QStringLiteral("Cnt:KeyCountNumber"), {"Memo:CountNumber"});
        const bool maintain = kind == MemoList::Maintain;
        // The format describes seven columns in either case, and the addColumn calls below must
        // come in the same order. Maintain runs word, land, storage, crop, variety, grade,
        // packaging; a selection list runs word, land, storage, crop, grade, packaging, count.
        setFormat(QStringLiteral("64L(2)|M~Memo Words~@s15@72L(2)|M~Land~@s30@72L(2)|M~Storage~@s30@"
                                 "72L(2)|M~Crop~@s30@")
                  + (maintain ? QStringLiteral("72L(2)|M~Variety~@s30@") : QString())
                  + QStringLiteral("72L(2)|M~Grade~@s30@72L(2)|M~Packaging~@s30@")
                  + (maintain ? QString()
                              : kind == MemoList::Lands ? QStringLiteral("80L(2)|M~Cnt~@s20@")
                                                        : QStringLiteral("100L(2)|M~Cnt~@s30@")));
        addColumn(QStringLiteral("Memo:MemoWord"));
        addColumn(QStringLiteral("Land:Description"));
        addColumn(QStringLiteral("PStore:Description"));
        addColumn(QStringLiteral("Crop:Description"));
        if (maintain)
            addColumn(QStringLiteral("CropV:Description"));
        addColumn(QStringLiteral("Grade:Description"));
        addColumn(QStringLiteral("Pack:Description"));
        if (!maintain)
            addColumn(QStringLiteral("Cnt:Description"));
        // The joins, limits and filters work on numbers that no column shows, so these fields are
        // carried by the row as hidden ones.
        for (const char *f : {"Memo:MemoNumber", "Memo:LandNumber", "Memo:StoreNumber", "Memo:CropNumber",
                              "Memo:VarietyNumber", "Memo:GradeNumber", "Memo:PackNumber", "Memo:CountNumber"})
            addHidden(QString::fromLatin1(f));
        // The bare field is the whole condition: a number other than 0 passes. With Lands, a word
        // with land number 12 is listed and one with land number 0 is left out. Maintain has no
        // filter.
        const QString filter = kind == MemoList::Lands    ? QStringLiteral("(Memo:LandNumber)")
                               : kind == MemoList::Stores ? QStringLiteral("(Memo:StoreNumber)")
                                                          : QString();
        addTab(QStringLiteral("Memo &Word"), QStringLiteral("Memo:MemoWordKey"), rt::LocatorKind::Incremental, filter);
        if (maintain) {
            // Each limited tab sorts by the key of the field it is limited on, and addRange ties
            // that field to the number in the matching m_chosen record.
            const int land = addTab(QStringLiteral("&Land"), QStringLiteral("Memo:LandNumberKey"), rt::LocatorKind::None);
            addRange(land, QStringLiteral("Memo:LandNumber"), m_chosenLand, QStringLiteral("Land:LandNumber"));
            const int crop = addTab(QStringLiteral("&Crop"), QStringLiteral("Memo:CropNumberKey"), rt::LocatorKind::None);
            addRange(crop, QStringLiteral("Memo:CropNumber"), m_chosenCrop, QStringLiteral("Crop:CropNumber"));
            const int grade = addTab(QStringLiteral("&Grade"), QStringLiteral("Memo:GradeNumberKey"), rt::LocatorKind::None);
            addRange(grade, QStringLiteral("Memo:GradeNumber"), m_chosenGrade, QStringLiteral("Grade:GradeNumber"));
            const int pack = addTab(QStringLiteral("&Pack"), QStringLiteral("Memo:PackNumberKey"), rt::LocatorKind::None);
            addRange(pack, QStringLiteral("Memo:PackNumber"), m_chosenPack, QStringLiteral("Pack:PackNumber"));
            const int store = addTab(QStringLiteral("S&torage"), QStringLiteral("Memo:StoreNumberKey"), rt::LocatorKind::None);
            addRange(store, QStringLiteral("Memo:StoreNumber"), m_chosenStore, QStringLiteral("PStore:StoreNumber"));
            // The order land, crop, grade, pack, store is what prepare relies on when it takes the
            // buttons by index.
            m_buttons = {addTabButton(land, QStringLiteral("Select a Land")), addTabButton(crop, QStringLiteral("Select a Crop")),
                         addTabButton(grade, QStringLiteral("Select a Grade")),
                         addTabButton(pack, QStringLiteral("Select a Packaging")),
                         addTabButton(store, QStringLiteral("Select a Storage Facility"))};
        } else {
            // The filter is given again because it belongs to a tab, not to the list: without it
            // the crop tab of SelectMemoLands would also show the words of pack stores.
            const int crop = addTab(QStringLiteral("&Crop"), QStringLiteral("Memo:CropNumberKey"), rt::LocatorKind::None, filter);
            addRange(crop, QStringLiteral("Memo:CropNumber"), m_chosenCrop, QStringLiteral("Crop:CropNumber"));
            // The 0 holds the place of the land button, which the selection lists don't have, so
            // that the crop button is at index 1 in all three lists.
            m_buttons = {0, addTabButton(crop, QStringLiteral("Select a crop to filter on"))};
        }
        setUpdateProcedure([] { EDITMEMOWORDS(); });
    }

private:
    // Replaces the plain descriptions with code and description together, then connects the filter
    // buttons. The column numbers count up from 1 because the word itself, column 0, is shown as
    // it is.
    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        int column = 0;
        zrv04::addRowText(window, browse, ++column, 30, [](const rt::BrowseRow &row) {
            return codeText(joined<MrLandRecord>(row, LandJoin), &MrLandRecord::LandCode, &MrLandRecord::Description);
        });
        zrv04::addRowText(window, browse, ++column, 30, [](const rt::BrowseRow &row) {
            return codeText(joined<MrPStoreRecord>(row, StoreJoin), &MrPStoreRecord::StoreCode,
                            &MrPStoreRecord::Description);
        });
        zrv04::addRowText(window, browse, ++column, 30, [](const rt::BrowseRow &row) {
            return codeText(joined<MrCropRecord>(row, CropJoin), &MrCropRecord::CropCode, &MrCropRecord::Description);
        });
        // Only Maintain has this column. Because the number is counted up rather than fixed, grade
        // is column 5 there and column 4 in a selection list, in step with the format.
        if (m_kind == MemoList::Maintain)
            zrv04::addRowText(window, browse, ++column, 30, [](const rt::BrowseRow &row) {
                return codeText(joined<MrCropVRecord>(row, VarietyJoin), &MrCropVRecord::VarietyCode,
                                &MrCropVRecord::Description);
            });
        zrv04::addRowText(window, browse, ++column, 30, [](const rt::BrowseRow &row) {
            return codeText(joined<MrGradeRecord>(row, GradeJoin), &MrGradeRecord::GradeCode,
                            &MrGradeRecord::Description);
        });
        zrv04::addRowText(window, browse, ++column, 30, [](const rt::BrowseRow &row) {
            return codeText(joined<MrPackRecord>(row, PackJoin), &MrPackRecord::PackCode, &MrPackRecord::Description);
        });
        if (m_kind != MemoList::Maintain) {
            // The widths are those the format gives the count column: 20 characters for Lands, 30
            // for Stores. The text is cut to fit.
            const int width = m_kind == MemoList::Lands ? 20 : 30;
            zrv04::addRowText(window, browse, ++column, width, [width](const rt::BrowseRow &row) {
                return codeText(joined<MrCountRecord>(row, CountJoin), &MrCountRecord::CountCode,
                                &MrCountRecord::Description)
                    .left(width);
            });
        }
        // The filter buttons: a choice limits the tab; the list is read again either way.
        auto choose = [this, &window, &browse](int button, void (*lookup)(), void (*take)(MemoWords &)) {
            if (button == 0)
                return;
            window.on(rt::Event::Accepted, button, [this, &browse, lookup, take] {
                // The request is a global that the called list reads to know it is opened for
                // selecting. The old value is put back straight after the call, so that this
                // list's own request isn't left changed.
                const int request = GLOBALREQUEST();
                GLOBALREQUEST() = RequestSelect;
                lookup();
                GLOBALREQUEST() = request;
                // Without a completed choice the former number stays. If land 7 was chosen before
                // and the lookup is cancelled, the tab is still limited to land 7.
                if (GLOBALRESPONSE() == ResponseCompleted)
                    take(*this);
                browse.refresh(true);
            });
        };
        const auto &b = m_buttons;
        choose(b[0], ::SELECTALLLANDS, [](MemoWords &m) { m.m_land.LandNumber = LAND().LandNumber; });
        choose(b[1], ::CROPS, [](MemoWords &m) { m.m_crop.CropNumber = CROP().CropNumber; });
        // A selection list has two entries in m_buttons and Maintain five, so indexes 2 to 4 exist
        // only in Maintain.
        if (b.size() > 2) {
            choose(b[2], ::GRADES, [](MemoWords &m) { m.m_grade.GradeNumber = GRADE().GradeNumber; });
            choose(b[3], ::PACKCODES, [](MemoWords &m) { m.m_pack.PackNumber = PACK().PackNumber; });
            choose(b[4], ::PACKSTORES, [](MemoWords &m) { m.m_store.StoreNumber = PSTORE().StoreNumber; });
        }
    }

    MemoList m_kind;
    // Buffers behind the m_chosen files below. Only the number field of each is ever filled; it is
    // the value a tab is limited to.
    MrLandRecord m_land;
    MrCropRecord m_crop;
    MrGradeRecord m_grade;
    MrPackRecord m_pack;
    MrPStoreRecord m_store;
    // Each of these holds the address of a record above. Members are destroyed in reverse order of
    // declaration, so the records outlive the files that use them.
    rt::RecordFile m_chosenLand, m_chosenCrop, m_chosenGrade, m_chosenPack, m_chosenStore;
    // Control numbers of the filter buttons in the order land, crop, grade, pack, store; 0 stands
    // for a button the list doesn't have.
    std::vector<int> m_buttons;
};

class EditMemoWords final : public zrv04::MasterForm
{
public:
    // Declares the entry fields. A lookup shows a code and description while the memo record
    // stores the number. The control numbers of land, store, crop, pack and count are kept because
    // prepare and cropSettings enable, read or select those fields; variety and grade need no such
    // handling.
    EditMemoWords()
        : MasterForm(QStringLiteral("EditMemowords"), QStringLiteral("Edit Memorized Words"), RELATE_MrMemo())
    {
        addEntry(QStringLiteral("Memori&zed Words .:"), QStringLiteral("Memo:MemoWord"), QStringLiteral("@s15"));
        m_land = addLookup(QStringLiteral("&Land Code .:"),
                           {ACCESS_MrLand(), QStringLiteral("Land:LandCodeKey"), QStringLiteral("Land:LandCode"),
                            QStringLiteral("Land:LandNumber"), QStringLiteral("Land:Description"),
                            QStringLiteral("Memo:LandNumber"), [] { ::SELECTALLLANDS(); }, true, true});
        m_store = addLookup(QStringLiteral("&Store .:"),
                            {ACCESS_MrPStore(), QStringLiteral("PStore:StoreCodeKey"), QStringLiteral("PStore:StoreCode"),
                             QStringLiteral("PStore:StoreNumber"), QStringLiteral("PStore:Description"),
                             QStringLiteral("Memo:StoreNumber"), [] { ::PACKSTORES(); }, true, true});
        m_cropEntry = addLookup(QStringLiteral("&Crop Code .:"),
                  {ACCESS_MrCrop(), QStringLiteral("Crop:CropCodeKey"), QStringLiteral("Crop:CropCode"),
                   QStringLiteral("Crop:CropNumber"), QStringLiteral("Crop:Description"),
                   QStringLiteral("Memo:CropNumber"), [] { ::CROPS(); }, true, true});
        addLookup(QStringLiteral("&Variety Code .:"),
                  {ACCESS_MrCropV(), QStringLiteral("CropV:VarietyCodeKey"), QStringLiteral("CropV:VarietyCode"),
                   QStringLiteral("CropV:VarietyNumber"), QStringLiteral("CropV:Description"),
                   QStringLiteral("Memo:VarietyNumber"), [] { ::CROPVARIETIES(); }, true, true});
        addLookup(QStringLiteral("&Grade Code .:"),
                  {ACCESS_MrGrade(), QStringLiteral("Grade:GradeCodeKey"), QStringLiteral("Grade:GradeCode"),
                   QStringLiteral("Grade:GradeNumber"), QStringLiteral("Grade:Description"),
                   QStringLiteral("Memo:GradeNumber"), [] { ::GRADES(); }, true, true});
        m_packEntry = addLookup(QStringLiteral("&Pack Code .:"),
                  {ACCESS_MrPack(), QStringLiteral("Pack:PackCodeKey"), QStringLiteral("Pack:PackCode"),
                   QStringLiteral("Pack:PackNumber"), QStringLiteral("Pack:Description"),
                   QStringLiteral("Memo:PackNumber"), [] { ::SELECTPACKCODES(); }, true, true});
        // A count code means something only with its crop and pack: it is read with the crop and
        // pack codes shown (see cropSettings), and its list offers the counts of the pack shown.
        m_countEntry = addLookup(QStringLiteral("Co&unt Code .:"),
                                 {ACCESS_MrCount(), QStringLiteral("Cnt:KeyCropPackCount"), QStringLiteral("Cnt:CountCode"),
                                  QStringLiteral("Cnt:CountNumber"), QStringLiteral("Cnt:Description"),
                                  QStringLiteral("Memo:CountNumber"), [] { ::SELECTCOUNTS(); }, true, true});
    }

private:
    // Adds the rules that tie the fields together as hooks and filters on the window. They read
    // and change the global MEMO() record, which must already hold the record being edited, since
    // the starting land and store numbers are taken from it here.
    void prepare(rt::Window &window, rt::UpdateForm &form) override
    {
        // A word names a land or a pack store: choosing the one clears the other. A record
        // opened with a land keeps its store field disabled, and one without its land field.
        const int land = m_land, store = m_store;
        // Land 5 with store 0 leaves the land enabled and the store disabled; land 0 with store 8
        // does the reverse; with both 0 both are enabled. The two conditions can't both fail, so
        // one of the fields is always open. The control after each entry, its button, follows the
        // entry.
        auto follow = [&window, land, store] {
            if (!window.isOpen())
                return;
            window.setEnabled(store, MEMO().LandNumber == 0);
            window.setEnabled(store + 1, MEMO().LandNumber == 0);
            window.setEnabled(land, MEMO().StoreNumber == 0 || MEMO().LandNumber != 0);
            window.setEnabled(land + 1, MEMO().StoreNumber == 0 || MEMO().LandNumber != 0);
        };
        // The land and store numbers seen after the last event. They are shared through a pointer
        // because the hook outlives this call and has to update them.
        auto kept = std::make_shared<std::pair<quint32, quint32>>(quint32(MEMO().LandNumber), quint32(MEMO().StoreNumber));
        if (form.request() == RequestView)
            return;
        // Comparing with the kept numbers shows which field the event changed. From {5, 0}, a
        // store of 8 leaves the land equal to the kept 5, so the second branch sets the land to 0
        // and {0, 8} is kept. Blanking a field clears nothing else, and if both changed at once
        // the land wins.
        window.addAfterEventHook([kept, follow](rt::Window &) {
            MrMemoRecord &m = MEMO();
            if (m.LandNumber != kept->first && m.LandNumber != 0)
                m.StoreNumber = 0;
            else if (m.StoreNumber != kept->second && m.StoreNumber != 0)
                m.LandNumber = 0;
            *kept = {quint32(m.LandNumber), quint32(m.StoreNumber)};
            follow();
        });
        // follow does nothing until the window is open, so the first state of the fields has to be
        // set from this hook.
        window.addAfterOpenHook([follow](rt::Window &) { follow(); });
        cropSettings(window, form);
    }

    // The crop's settings decide whether the record names a pack and a count: a crop with pack
    // codes requires the pack, one with counts too the count; without them the fields are
    // disabled and the numbers 0. OK refuses while a required field is blank.
    void cropSettings(rt::Window &window, rt::UpdateForm &form)
    {
        // State shared by the hooks and the OK filter: what the current crop demands, and the crop
        // number those demands were last worked out for.
        struct Required
        {
            bool pack = false, count = false;
            quint32 crop = 0;
        };
        auto required = std::make_shared<Required>();
        const int pack = m_packEntry, count = m_countEntry, countButton = m_countEntry + 1;
        // Reads the crop and applies its settings to the fields and to required. The crop number
        // is noted before anything can return, so the event hook doesn't repeat the work after
        // every event. Crop 0, or a crop not on file, leaves the fields and demands as they were.
        // The global CROP() record is overwritten.
        auto apply = [&window, required, pack, count, countButton](bool opening) {
            required->crop = MEMO().CropNumber;
            ACCESS_MrCrop().file().clearBuffer();
            CROP().CropNumber = MEMO().CropNumber;
            if (MEMO().CropNumber == 0 || !ACCESS_MrCrop().tryFetch(CROP_CROPNUMBERKEY))
                return;
            const bool packs = CROP().ThisCropUsesPackCodes != 0, counts = CROP().ThisCropUsesCounts != 0;
            auto enableCount = [&window, count, countButton](bool on) {
                window.setEnabled(count, on);
                window.setEnabled(countButton, on);
            };
            // The stored number and the text on the screen are separate, so both are cleared.
            auto clearCount = [&window, count] {
                MEMO().CountNumber = 0;
                window.setValue(count, QString());
            };
            required->pack = packs;
            // Counts matter only together with packs: a crop set to use counts but not pack codes
            // demands neither, and the branch below sets both numbers to 0.
            required->count = packs && counts;
            window.setEnabled(pack, packs);
            window.setEnabled(pack + 1, packs);
            if (!packs) {
                MEMO().PackNumber = 0;
                clearCount();
                enableCount(false);
            } else if (counts) {
                enableCount(true);
            } else if (!opening) {
                // An opened record keeps the count it has; a crop chosen now has none.
                clearCount();
                enableCount(false);
            }
        };
        if (form.request() == RequestView)
            return;
        // Only a record opened for change has its crop applied at this point. A new record with no
        // crop matches the initial crop of 0, so nothing is applied until a crop is chosen.
        window.addAfterOpenHook([apply, &form](rt::Window &) {
            if (form.request() == RequestChange)
                apply(true);
        });
        window.addAfterEventHook([apply, required](rt::Window &w) {
            if (w.isOpen() && MEMO().CropNumber != required->crop)
                apply(false);
        });
        // A pack is found by its code among the packs of every crop; one that is not the
        // record's crop's own gives no pack.
        auto shownPack = std::make_shared<quint32>(quint32(MEMO().PackNumber));
        window.addAfterEventHook([shownPack](rt::Window &w) {
            if (!w.isOpen() || MEMO().PackNumber == *shownPack)
                return;
            if (MEMO().PackNumber != 0) {
                ACCESS_MrCrop().file().clearBuffer();
                CROP().CropNumber = MEMO().CropNumber;
                // The pack record names its crop by code, not by number, so the crop has to be
                // read before the two can be compared. Number 0 is ruled out first, which means a
                // pack chosen before any crop is dropped.
                const bool crop = MEMO().CropNumber != 0 && ACCESS_MrCrop().tryFetch(CROP_CROPNUMBERKEY);
                ACCESS_MrPack().file().clearBuffer();
                PACK().PackNumber = MEMO().PackNumber;
                const bool found = ACCESS_MrPack().tryFetch(PACK_PACKNUMBERKEY);
                // The whole fixed-width field is compared, padding included. Any failure sets the
                // number to 0 and empties the global PACK() record, so that the refused pack's
                // details don't stay there. The 0 is then remembered as checked.
                if (!crop || !found || std::memcmp(PACK().CropCode, CROP().CropCode, sizeof CROP().CropCode) != 0) {
                    MEMO().PackNumber = 0;
                    ACCESS_MrPack().file().clearBuffer();
                }
            }
            *shownPack = MEMO().PackNumber;
        });
        const int ok = window.number(QStringLiteral("?OK"));
        // A typed count code is read with the crop and pack codes shown; one not found opens the
        // list of the pack's counts (the form's own lookup).
        const int crop = m_cropEntry;
        // Returning true passes the event on to the form's own handling and false ends it here.
        // Events of other controls and a blank count code are passed on untouched.
        window.addEventFilter([crop, pack, count, ok](rt::Window &w, const rt::WindowEvent &e) {
            if (e.event != rt::Event::Accepted || e.control != count)
                return true;
            const QString typed = w.value(count).toString().trimmed();
            if (typed.isEmpty())
                return true;
            // The key is made of crop, pack and count code together, because the same count code
            // can occur under several packs. The crop and pack codes come from the screen, as the
            // count record holds codes while MEMO() holds numbers. The buffer is cleared first so
            // that nothing remains from an earlier record.
            ACCESS_MrCount().file().clearBuffer();
            rt::toStringField(w.value(crop).toString().trimmed(), CNT().CropCode, int(sizeof CNT().CropCode));
            rt::toStringField(w.value(pack).toString().trimmed(), CNT().PackCode, int(sizeof CNT().PackCode));
            rt::toStringField(typed, CNT().CountCode, int(sizeof CNT().CountCode));
            if (!ACCESS_MrCount().tryFetch(CNT_KEYCROPPACKCOUNT))
                return true;
            // On a match the form's own lookup is skipped, so its work is done here: the number is
            // stored, the code is shown as it is written on file, and the cursor goes to OK.
            MEMO().CountNumber = CNT().CountNumber;
            w.setValue(count, rt::fromStringField(CNT().CountCode, int(sizeof CNT().CountCode)));
            w.select(ok);
            return false;
        });
        // Refuses OK by selecting the field that is missing and ending the event. The pack is
        // judged by the text shown, the count by the stored number, so a count code that was typed
        // but never matched to a record still counts as missing.
        window.addEventFilter([required, pack, count, ok](rt::Window &w, const rt::WindowEvent &e) {
            if (e.event != rt::Event::Accepted || e.control != ok)
                return true;
            if (required->pack && w.value(pack).toString().trimmed().isEmpty()) {
                w.select(pack);
                return false;
            }
            if (required->count && MEMO().CountNumber == 0) {
                w.select(count);
                return false;
            }
            return true;
        });
    }

    // Control numbers given by addLookup in the constructor. The button of each lookup has the
    // number after its entry, which is why the code above uses + 1.
    int m_land = 0, m_store = 0, m_cropEntry = 0, m_packEntry = 0, m_countEntry = 0;
};

} // namespace

// Hands the declared window to the caller, who owns it, instead of running the list. The MemoWords
// object is a temporary that ends with the return statement.
std::unique_ptr<rt::Window> memoWordsWindow()
{
    return MemoWords(MemoList::Maintain).declareWindow();
}

std::unique_ptr<rt::Window> selectMemoLandsWindow()
{
    return MemoWords(MemoList::Lands).declareWindow();
}

std::unique_ptr<rt::Window> selectMemoStoresWindow()
{
    return MemoWords(MemoList::Stores).declareWindow();
}

std::unique_ptr<rt::Window> editMemoWordsWindow()
{
    // As with the lists, the form object is a temporary and only the window is passed on to the
    // caller.
    return EditMemoWords().declareWindow();
}

} // namespace zrv05

void MEMOWORDS()
{
    // The temporary lives until run returns, so the pointer to it held by the button handlers
    // stays valid for as long as the list is open.
    zrv05::MemoWords(zrv05::MemoList::Maintain).run();
}

void SELECTMEMOLANDS()
{
    zrv05::MemoWords(zrv05::MemoList::Lands).run();
}

void SELECTMEMOSTORES()
{
    zrv05::MemoWords(zrv05::MemoList::Stores).run();
}

// The lists call this as their update procedure. It takes no arguments: the record to edit is the
// one in the global MEMO().
void EDITMEMOWORDS()
{
    zrv05::EditMemoWords().run();
}
