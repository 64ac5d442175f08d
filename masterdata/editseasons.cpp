// EDITSEASONS: the form of one season, with its management notes. The unique code key refuses a
// second season with the same code; the dates are taken as they are typed.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/farmfiles.h"
#include "masterdata/masterform.h"
#include "masterdata/masterwindows.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

class EDITSEASONS final : public MasterForm
{
public:
    EDITSEASONS()
        : MasterForm(QStringLiteral("EditSeasons"), QStringLiteral("Edit Seasons"), RELATE_MrSeas())
    {
        const struct { const char *prompt, *field, *picture, *tip; } rows[] = {
            {"Season &Code .:", "Season:SeasonCode", "@s4", "The season code"},
            {"&Description .:", "Season:Description", "@s25", "The season description"},
            {"&Starting Date .:", "Season:StartDate", "@d17", "The Starting date"},
            {"&Ending date .:", "Season:EndingDate", "@d17", "The ending date"},
        };
        for (const auto &r : rows)
            setTip(addEntry(QString::fromLatin1(r.prompt), QString::fromLatin1(r.field), QString::fromLatin1(r.picture)),
                   QString::fromLatin1(r.tip));
        setTip(addMemo(QStringLiteral("Management &Notes .:")), QStringLiteral("Any management notes for the season"));
        setCodeField(QStringLiteral("Season:SeasonCode"));
        addHelpButton();
    }
};

} // namespace

std::unique_ptr<rt::Window> editSeasonsWindow()
{
    return EDITSEASONS().declareWindow();
}

} // namespace zrv04

void EDITSEASONS()
{
    zrv04::EDITSEASONS().run();
}
