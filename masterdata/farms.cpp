// FARMS: the farms, edited in the rows of their list; codes in upper case. From here the lands
// of the highlighted farm (LANDS) and the lands of no farm (UNATTACHEDLANDS) are kept, through
// their buttons or the list's own popup menu. It is also the farm lookup of the land selection.
//
// Rights: "Access|Select|Insert|Edit|Delete|Lands|Unattac" (flag 2 guards Select, so the
// standard buttons move up one flag). The popup's items are enabled exactly when the buttons
// they stand for are, so no right is bypassed through the menu; in lookup mode the browse's own
// menu (Select and the guarded actions) is offered instead.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "runtime/core/language.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/actionlist.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

constexpr int LandsFlag = 6;
constexpr int UnattachedFlag = 7;

class FARMS final : public MasterBrowse
{
public:
    FARMS()
        : MasterBrowse(QStringLiteral("Farms"), QStringLiteral("Farms"), RELATE_MrFarm())
    {
        openAlso(RELATE_MrDelND());
        setActionList(QStringLiteral("Access|Select|Insert|Edit|Delete|Lands|Unattac"));
        setStandardFlags(2, 3, 4, 5);
        setFormat(QStringLiteral("24L(2)|M~Code~@s4@91L(2)|M~Description~@s25@44R(2)|M~Units~@n13.3b@"
                                 "92L(2)|M~Unit Description~@s25@40L(2)|M~Pall Track Code~@s10@"));
        addColumn(QStringLiteral("Farm:FarmCode"));
        addColumn(QStringLiteral("Farm:Description"));
        addColumn(QStringLiteral("Farm:Units"));
        addColumn(QStringLiteral("Farm:UnitDescription"));
        addColumn(QStringLiteral("Farm:PallTrackCode"));
        addHidden(QStringLiteral("Farm:FarmNumber"));
        m_lands = addGuardedButton(QStringLiteral("&Lands"), LandsFlag);
        m_unattached = addGuardedButton(QStringLiteral("&Unattached"), UnattachedFlag);
        setTip(m_lands, QStringLiteral("Maintain Lands for this farm"));
        setTip(m_unattached, QStringLiteral("Fix Lands not attached to any farm"));
        addTab(QStringLiteral("Farm Code"), QStringLiteral("Farm:FarmCodeKey"));
        addTab(QStringLiteral("Description"), QStringLiteral("Farm:DescriptionKey"));
        setEditInPlace(true);
        setCodeColumn(0, true);
        setSelectCaption(rt::inLanguage("Select a Farm please ...", "Kies 'n Plaas asb. ..."));
    }

protected:
    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        const bool selecting = browse.selecting();
        // Lands and Unattached need a highlighted farm; the rights may refuse them as well.
        auto updateButtons = [this, &window, selecting] {
            const bool rows = window.rowCount(1) > 0;
            const QString flags = guard() ? guard()->flags() : QString();
            for (const auto &[button, flag] : {std::pair{m_lands, LandsFlag}, std::pair{m_unattached, UnattachedFlag}}) {
                window.setHidden(button, selecting);
                window.setEnabled(button, rows && rt::ActionList::allows(flags, flag));
            }
        };
        browse.addAfterRefreshHook(updateButtons);
        window.addAfterEventHook([updateButtons](rt::Window &) { updateButtons(); });

        auto callChild = [&window, &browse](void (*child)(), bool refresh) {
            if (!browse.fetchHighlighted())
                return;
            GLOBALREQUEST() = 0;
            child();
            if (refresh) {
                browse.refresh();
                window.select(1);
            }
        };
        window.on(rt::Event::Accepted, m_lands, [callChild] { callChild(LANDS, true); });
        window.on(rt::Event::Accepted, m_unattached, [callChild] { callChild(UNATTACHEDLANDS, true); });
        if (selecting)
            return;
        browse.setPopupMenu([this, &window, &browse, callChild] {
            const bool rows = browse.fetchHighlighted();
            const bool af = zrv01::inAfrikaans();
            auto item = [&window](int control, const QString &text) {
                return window.isEnabled(control) && !window.isHidden(control) ? text : QLatin1Char('~') + text;
            };
            // The code as stored, all four characters: "AB" shows as "AB  ".
            const QString code = QString::fromLatin1(FARM().FarmCode, int(sizeof FARM().FarmCode));
            const QStringList items = {
                item(m_lands, af ? QStringLiteral("&Lande/Blokke") : QStringLiteral("&Lands/Blocks")),
                QStringLiteral("-"),
                item(m_unattached, af ? QStringLiteral("&Ongekoppelde Lande/Blokke")
                                      : QStringLiteral("&Unattached Lands/Blocks")),
                QStringLiteral("-"),
                item(3, af ? QStringLiteral("Skep 'n &nuwe Plaas") : QStringLiteral("&Insert a new Farm")),
                rows ? item(4, (af ? QStringLiteral("&Wysig ") : QStringLiteral("&Edit ")) + code)
                     : QLatin1Char('~') + (af ? QStringLiteral("&Wysig ") : QStringLiteral("&Edit ")),
            };
            switch (rt::popup(items.join(QLatin1Char('|')))) {
            case 1: callChild(LANDS, false); break;
            case 2: callChild(UNATTACHEDLANDS, false); break;
            case 3: window.post(rt::Event::Accepted, 3); break;
            case 4: window.post(rt::Event::Accepted, 4); break;
            default: break;
            }
        });
    }

private:
    int m_lands = 0;
    int m_unattached = 0;
};

} // namespace

std::unique_ptr<rt::Window> farmsWindow()
{
    return FARMS().declareWindow();
}

} // namespace zrv04

void FARMS()
{
    zrv04::FARMS().run();
}
