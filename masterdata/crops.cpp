// CROPS: the crops, with the menu that leads to a crop's varieties, pack codes and grades and to
// the varieties and grades that belong to no crop. The highlighted crop stands in the MrCrop
// buffer whenever one of those lists is called, which is how each knows its crop.
#include "masterdata/masterprocedures.h"

#include <algorithm>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "runtime/core/language.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/actionlist.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

constexpr int InsertControl = 3;
constexpr int ChangeControl = 4;
constexpr int OtherFlag = 5;

using rt::inLanguage;

// A crop's code from its number, in three digits.
void primeCropCode()
{
    const QString code = QStringLiteral("%1").arg(CROP().CropNumber, 3, 10, QLatin1Char('0'));
    const QByteArray latin = code.toLatin1().leftJustified(int(sizeof CROP().CropCode), ' ', true);
    std::copy(latin.begin(), latin.end(), CROP().CropCode);
}

class CROPS final : public MasterBrowse
{
public:
    CROPS()
        : MasterBrowse(QStringLiteral("Crops"), QStringLiteral("Crops"), RELATE_MrCrop())
    {
        setActionList(QStringLiteral("Access|Insert:3|Change:3|Delete:3|Other"));
        setFormat(QStringLiteral("24L(2)|M~Code~@s4@100L(2)|M~Description~@s25@52R(2)|M~Units~L(2)@n11.3@"
                                 "100L(2)|M~Unit Description~@s25@24R(2)|M~Dry%~L(2)@n4.1b@"));
        addColumn(QStringLiteral("Crop:CropCode"));
        addColumn(QStringLiteral("Crop:Description"));
        addColumn(QStringLiteral("Crop:Units"));
        addColumn(QStringLiteral("Crop:UnitDescription"));
        addColumn(QStringLiteral("Crop:Moisture"));
        addHidden(QStringLiteral("Crop:CropNumber"));
        m_other = addGuardedButton(QStringLiteral("&Other"), OtherFlag);
        setTip(QStringLiteral("?Browse:1"), QStringLiteral("Highlight record and right click for more Options"));
        setTip(QStringLiteral("?Select:2"), QStringLiteral("Select the highlighted crop"));
        setTip(QStringLiteral("?Change:3"), QStringLiteral("Edit the highlighted crop"));
        setTip(QStringLiteral("?Delete:3"), QStringLiteral("Delete the highlighted crop"));
        addTab(QStringLiteral("Crop Code"), QStringLiteral("Crop:CropCodeKey"));
        addTab(QStringLiteral("Description"), QStringLiteral("Crop:DescriptionKey"));
        setSelectCaption(inLanguage("Select a Crop please ...", "Kies 'n Gewas asb. ..."));
        setUpdateProcedure([] { EDITCROPS(); });
    }

private:
    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        // Called to insert, the crop in the buffer gets a code from its number.
        if (browse.request() == RequestInsert)
            primeCropCode();
        // Other needs a crop; rights may still refuse it.
        auto enableOther = [this, &window, &browse] {
            const bool allowed = guard() && rt::ActionList::allows(guard()->flags(), OtherFlag)
                                 && !guard()->refuses(m_other);
            window.setEnabled(m_other, !browse.page().empty() && allowed);
        };
        window.addEventFilter([enableOther](rt::Window &, const rt::WindowEvent &) {
            enableOther();
            return true;
        });
        browse.addAfterRefreshHook(enableOther);
        browse.setPopupMenu([this, &window, &browse] { cropMenu(window, browse, false); });
        window.on(rt::Event::Accepted, m_other, [this, &window, &browse] {
            cropMenu(window, browse, true);
            browse.refresh();
        });
    }

    // The menu of the crop's lists; the two last items press Insert and Change, which then run
    // under their rights like the buttons.
    void cropMenu(rt::Window &window, rt::Browse &browse, bool fromOther)
    {
        const bool hasRows = !browse.page().empty();
        if (hasRows && !browse.fetchHighlighted())
            return;
        // The crop's lists are what the Other right guards, from the button and the right click.
        const bool other = guard() && rt::ActionList::allows(guard()->flags(), OtherFlag);
        // Lists of a crop need one; so do Insert and Edit their buttons' rights.
        auto item = [](const QString &text, bool enabled) { return enabled ? text : QLatin1Char('~') + text; };
        const QString code = QString::fromLatin1(CROP().CropCode, int(sizeof CROP().CropCode)).trimmed();
        const bool insertAllowed = window.isEnabled(InsertControl) && !window.isHidden(InsertControl);
        const bool changeAllowed = hasRows && window.isEnabled(ChangeControl) && !window.isHidden(ChangeControl);
        const QStringList items = {
            item(inLanguage("&Varieties", "&Variëteite"), hasRows && other),
            QStringLiteral("-"),
            item(fromOther ? inLanguage("&Pack Codes and Counts", "&Pakkodes en Tellings")
                           : inLanguage("&Pack Codes", "&Pakkodes"),
                 hasRows && other),
            QStringLiteral("-"),
            item(inLanguage("&Grades", "&Grade"), hasRows && other),
            QStringLiteral("-"),
            item(inLanguage("&Unattached Cultivars", "&Ongekoppelde Variëteite"), other),
            item(inLanguage("U&nattached Grades", "O&ngekoppelde Grade"), other),
            QStringLiteral("-"),
            item(inLanguage("&Insert a new Crop", "&Skep 'n nuwe gewas"), insertAllowed),
            item(inLanguage("&Edit %1", "&Wysig %1").arg(code),
                 changeAllowed),
        };
        switch (rt::popup(items.join(QLatin1Char('|')))) {
        case 1: CROPVARIETIES(); break;
        case 2: PACKCODES(); break;
        case 3: GRADES(); break;
        case 4: UNATTACHEDVARIETIES(); break;
        case 5: UNATTACHEDGRADES(); break;
        case 6: window.post(rt::Event::Accepted, InsertControl); break;
        case 7: window.post(rt::Event::Accepted, ChangeControl); break;
        default: break;
        }
    }

    int m_other = 0;
};

} // namespace

std::unique_ptr<rt::Window> cropsWindow()
{
    return CROPS().declareWindow();
}

} // namespace zrv04

void CROPS()
{
    zrv04::CROPS().run();
}
