// PACKCODES: the pack codes of the crop in the MrCrop buffer and, beside them, the counts of the
// highlighted pack code; each list has its own buttons and rights. The count list is read again
// whenever another pack code is highlighted, with that pack code in the MrPack buffer. Counts
// are added only for a crop that keeps counts.
#include "masterdata/masterprocedures.h"

#include <cstring>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "masterdata/masterwindows.h"
#include "masterdata/pairedlists.h"
#include "masterdata/procedurename.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/actionlist.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/browse.h"
#include "runtime/records/browseview.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

// Controls in declaration order.
enum Control : int {
    // These are the control numbers that declare() hands out by adding its controls in this same
    // order: PackList is 1, Close is 9, Remove is 13. A control added or moved there has to change
    // here as well, or run() ties its lists and buttons to the wrong controls.
    PackList = 1, CountList, Select, Insert, Change, Delete, Sheet, PackTab, Close, Help, Add, CountChange, Remove
};
// Position decides the rights flag, counting from 1: Access is 1, the three names ending in ":3"
// are 2 to 4 for the pack list, and the last three are 5 to 7 for the count list. guardListButtons
// and PairedLists rely on these positions.
const char *const Actions = "Access|Insert:3|Change:3|Delete:3|Insert|Change|Delete";

// The window as it opens; the caption is the designed one until the crop is appended.
std::unique_ptr<rt::Window> declare(bool selecting)
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("Pack Codes for"));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("PackCodes"));
    w.add({rt::ControlType::List, QStringLiteral("?Browse:1"), {}, {},
           QStringLiteral("30L(2)|~Code~@s4@80L(2)|~Description~@s25@"), {}, {}, QStringLiteral("Browsing Records")});
    w.add({rt::ControlType::List, QStringLiteral("?Browse:2"), {}, {},
           QStringLiteral("24L(2)|~Code~@s4@100L(2)|~Description~@s40@16L(2)|~Sz~@s4@"), {},
           QStringLiteral("Counts for Pack Codes"), QStringLiteral("Counts")});
    rt::ControlDecl selectDecl{rt::ControlType::Button, QStringLiteral("?Select:2"), QStringLiteral("&Select")};
    // Outside a lookup the button is hidden rather than left out, so the controls after it keep
    // their numbers.
    selectDecl.hidden = !selecting;
    selectDecl.defaultButton = selecting;
    w.add(selectDecl);
    w.add({rt::ControlType::Button, QStringLiteral("?Insert:3"), QStringLiteral("&Insert")});
    w.add({rt::ControlType::Button, QStringLiteral("?Change:3"), QStringLiteral("&Edit")});
    w.add({rt::ControlType::Button, QStringLiteral("?Delete:3"), QStringLiteral("&Delete")});
    const int sheet = w.add({rt::ControlType::Sheet, QStringLiteral("?CurrentTab")});
    w.add({rt::ControlType::Tab, {}, QStringLiteral("Pack Code"), {}, {}, {}, {}, {}, sheet});
    w.add({rt::ControlType::Button, QStringLiteral("?Close"), QStringLiteral("Close")});
    w.add({rt::ControlType::Button, QStringLiteral("?Help"), QStringLiteral("&Help")});
    w.add({rt::ControlType::Button, QStringLiteral("?Insert:2"), QStringLiteral("&Add")});
    w.add({rt::ControlType::Button, QStringLiteral("?Change:2"), QStringLiteral("&Change")});
    w.add({rt::ControlType::Button, QStringLiteral("?Delete:2"), QStringLiteral("&Remove")});
    // Compares only the last number: it catches a control too many or too few, but not two that
    // changed places. Qt drops the check from builds without assertions.
    Q_ASSERT(w.lastControl() == Remove);
    w.setTip(3, QStringLiteral("Select the highlighted record"));
    w.setTip(4, QStringLiteral("Insert a new record"));
    w.setTip(5, QStringLiteral("Edit the highlighted record"));
    w.setTip(6, QStringLiteral("Delete the highlighted record"));
    w.setTip(w.number(QStringLiteral("?Close")), QStringLiteral("Close this window"));
    w.setTip(w.number(QStringLiteral("?Help")), QStringLiteral("Help on this topic"));
    return window;
}

// Runs the window from the rights check to the answer. The crop must already be in the MrCrop
// buffer, because the caption, the range of the pack list and the permission to add counts are all
// taken from it. Each return leaves the global request at 0.
int run()
{
    const ProcedureName named(ACCESS_MrPack().errors(), QStringLiteral("PackCodes"));
    rt::AccessGuard guard(QStringLiteral("PackCodes"), QString::fromLatin1(Actions));
    if (!guard.initialise()) {
        GLOBALREQUEST() = 0;
        return ResponseCancelled;
    }
    // Kept in a local because the global request is overwritten before the count browse is made,
    // where the window's own request is still needed.
    const int request = GLOBALREQUEST();
    const std::unique_ptr<rt::Window> window = declare(request == RequestSelect);
    rt::Window &w = *window;
    // A crop code "AP" followed by blanks and the description "Apples" give "Pack Codes for AP -
    // Apples"; the code is trimmed, the description is not.
    w.setCaption(w.caption() + QLatin1Char(' ')
                 + QString::fromLatin1(CROP().CropCode, int(sizeof CROP().CropCode)).trimmed()
                 + QStringLiteral(" - ")
                 + QString::fromLatin1(CROP().Description, int(sizeof CROP().Description)));

    if (!RELATE_MrPack().open()) {
        GLOBALREQUEST() = 0;
        GLOBALRESPONSE() = ResponseCancelled;
        return ResponseCancelled;
    }
    // When the count file does not open, the window is skipped but the clean-up below still runs:
    // only MrPack is closed, and the answer stays cancelled.
    const bool countsOpen = RELATE_MrCount().open();
    int answer = ResponseCancelled;
    if (countsOpen) {
        rt::RecordFile &packs = ACCESS_MrPack().file();
        rt::RecordFile &counts = ACCESS_MrCount().file();
        rt::RecordFile &crop = ACCESS_MrCrop().file();
        const rt::FileDecl &pd = packs.decl();
        const rt::FileDecl &cd = counts.decl();

        rt::BrowseView packView(packs);
        packView.addFilterFile(crop);
        rt::Browse packBrowse(w, PackList, packView, RELATE_MrPack());
        packBrowse.setSelectControl(Select);
        packBrowse.setCloseControl(Close);
        packBrowse.setSheet(Sheet);
        const int packOrder = packBrowse.addSortOrder(pd.keyIndex(QStringLiteral("Pack:KeyCropPack")));
        // Limits the list to the crop code in the MrCrop buffer, so that buffer has to keep its
        // crop for as long as the window is open.
        packBrowse.addRange(packOrder, pd.fieldIndex(QStringLiteral("Pack:CropCode")), crop,
                            crop.decl().fieldIndex(QStringLiteral("Crop:CropCode")));
        for (const char *f : {"Pack:PackCode", "Pack:Description"})
            packBrowse.addColumn(pd.fieldIndex(QString::fromLatin1(f)));
        for (const char *f : {"Pack:PackNumber", "Pack:CropCode"})
            packBrowse.addHidden(pd.fieldIndex(QString::fromLatin1(f)));
        packBrowse.setUpdateProcedure([] { EDITPACKCODES(); });
        guardListButtons(packBrowse, guard, 2, {Insert, Change, Delete});

        // The count list is never a lookup; it is view-only when the window is.
        GLOBALREQUEST() = request == RequestView ? RequestView : 0;
        rt::BrowseView countView(counts);
        countView.addFilterFile(packs);
        rt::Browse countBrowse(w, CountList, countView, RELATE_MrCount());
        const int countOrder = countBrowse.addSortOrder(cd.keyIndex(QStringLiteral("Cnt:KeyCropPackCount")),
                                                        cd.fieldIndex(QStringLiteral("Cnt:CountCode")),
                                                        rt::LocatorKind::Step);
        // The two ranges together match crop and pack code with the MrPack buffer. The pack code
        // alone would also let in counts of another crop that uses the same code.
        countBrowse.addRange(countOrder, cd.fieldIndex(QStringLiteral("Cnt:CropCode")), packs,
                             pd.fieldIndex(QStringLiteral("Pack:CropCode")));
        countBrowse.addRange(countOrder, cd.fieldIndex(QStringLiteral("Cnt:PackCode")), packs,
                             pd.fieldIndex(QStringLiteral("Pack:PackCode")));
        for (const char *f : {"Cnt:CountCode", "Cnt:Description", "Cnt:SizeCode"})
            countBrowse.addColumn(cd.fieldIndex(QString::fromLatin1(f)));
        for (const char *f : {"Cnt:CountNumber", "Cnt:CropCode", "Cnt:PackCode"})
            countBrowse.addHidden(cd.fieldIndex(QString::fromLatin1(f)));
        // The count form reads the crop and pack code of the count it shows; the lists keep
        // their own, which limit them.
        countBrowse.setUpdateProcedure([&packs, &crop] {
            // QByteArray copies the bytes, so both records survive whatever the form reads into
            // the buffers.
            const QByteArray pack(reinterpret_cast<const char *>(packs.buffer()), packs.decl().recordSize);
            const QByteArray owner(reinterpret_cast<const char *>(crop.buffer()), crop.decl().recordSize);
            EDITCOUNTS();
            // Without these two copies back, the ranges would go by whatever records the form left
            // behind, and the next refresh could list the counts of another pack code.
            std::memcpy(packs.buffer(), pack.constData(), size_t(pack.size()));
            std::memcpy(crop.buffer(), owner.constData(), size_t(owner.size()));
        });
        guardListButtons(countBrowse, guard, 5, {Add, CountChange, Remove});
        // The counts follow the highlighted pack code; Add needs a pack code of a crop that keeps
        // counts.
        const PairedLists paired(w, guard, PackList, packBrowse, packs, {Insert, Change, Delete}, countBrowse,
                                 {Add, CountChange, Remove}, [] { return CROP().ThisCropUsesCounts != 0; });
        // The browses, their views and the pairing live until the end of this block, so the
        // references their hooks hold stay valid throughout ask(), and all of them are gone before
        // the files are closed below.
        answer = w.ask();
    }
    if (countsOpen)
        RELATE_MrCount().close();
    RELATE_MrPack().close();
    GLOBALREQUEST() = 0;
    GLOBALRESPONSE() = answer;
    return answer;
}

} // namespace

// Gives the window as it stands outside a lookup, with Select hidden and no crop in the caption;
// it checks no rights and opens no file.
std::unique_ptr<rt::Window> packCodesWindow()
{
    return declare(false);
}

} // namespace zrv04

void PACKCODES()
{
    (void)zrv04::run();
}
