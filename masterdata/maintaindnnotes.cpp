// MAINTAINDNNOTES: the standard notes of delivery notes, edited in the rows of their list, and the
// lookup of a delivery note's note code (a missing note can be added and chosen on the spot).
// Delete removes the highlighted note at once; a note that delivery notes use stays.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/tradefiles.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

class MAINTAINDNNOTES final : public MasterBrowse
{
public:
    MAINTAINDNNOTES()
        : MasterBrowse(QStringLiteral("MaintainDNNotes"), QStringLiteral("Notes for Deliveries"), RELATE_MrNotes())
    {
        setFormat(QStringLiteral("24L(2)|M~Note~@s4@160L(2)|M~Description~@s40@"));
        addColumn(QStringLiteral("Notes:NoteCode"));
        addColumn(QStringLiteral("Notes:Description"));
        addTab(QString(), QStringLiteral("Notes:KeyNoteCode"), rt::LocatorKind::Step);
        setEditInPlace(true);
        setCodeColumn(0, true);
    }

private:
    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        // One order: no sheet to show.
        window.setHidden(window.number(QStringLiteral("?CurrentTab")), true);
        // Delete removes the highlighted note at once; the relations keep a note in use.
        browse.setConfirmDelete([] { return true; });
    }
};

} // namespace

std::unique_ptr<rt::Window> maintainDNNotesWindow()
{
    return MAINTAINDNNOTES().declareWindow();
}

} // namespace zrv04

void MAINTAINDNNOTES()
{
    zrv04::MAINTAINDNNOTES().run();
}
