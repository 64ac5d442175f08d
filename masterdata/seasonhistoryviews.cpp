// The four views of a season's history, over the rows the seasons list put into the work file:
// the codes of each row's crop and grade with its agent or land, the summed figures, and their
// totals under the list. Nothing can be changed; the title names the season.
#include "masterdata/masterprocedures.h"

#include <QSize>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/workfile.h"
#include "base/trade/quantitypicture.h"
#include "masterdata/masterwindows.h"
#include "runtime/core/picture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/browseprocedure.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

// Shows the summed rows of the work file as a list, in one of four layouts chosen by a View value
// that indexes a table of titles and list formats. The constructor declares the joins, columns and
// total texts; setup then hooks in the season's name for the caption and the summing of the totals
// after a refresh. Nothing here fills the work file or picks the season, so MrW50 and the MrSeas
// buffer have to be loaded before a view is run.
enum class View : quint8 { All, Agents, Lands, Crops };

// The format and the constructor's addColumn calls describe the same columns, so a column added,
// dropped or moved in one has to change in the other.
struct ViewSpec
{
    const char *procedure;
    const char *title;
    const char *format;
};

// Indexed by int(view), so the entries must stay in the order of View's enumerators: Lands is 2
// and takes the third. The All and Crops formats have eight columns, the other two nine, with the
// agent or land code in front.
constexpr ViewSpec Specs[] = {
    {"SeasonHistoryAll", "All History for Season",
     "26L(2)|M~Crop~@s4@26L(2)|M~Grade~@s4@52R(2)|M~Loaded~@n13.3b@52R(2)|M~Sold~@n13.3b@"
     "60D(14)|M~Sales Income~R(2)@n15.2b@52D(14)|M~Ave Income~R(2)@n13.2b@52R(2)|M~Destroyed~@n13.3b@"
     "52R(2)|M~Short~@n13.3b@"},
    {"SeasonHistoryAgents", "Agents History for Season",
     "26L(2)|M~Agent~@s4@26L(2)|M~Crop~@s4@26L(2)|M~Grade~@s4@50R(2)|M~Loaded~@n13.3b@50R(2)|M~Sold~@n13.3b@"
     "60D(14)|M~Sales Income~R(2)@n15.2b@52D(14)|M~Ave Income~R(2)@n13.2b@50R(2)|M~Destroyed~@n13.3b@"
     "50R(2)|M~Short~@n13.3b@"},
    {"SeasonHistoryLands", "Land History for Season",
     "26L(2)|M~Land~@s4@26L(2)|M~Crop~@s4@26L(2)|M~Grade~@s4@50R(2)|M~Loaded~@n13.3b@50R(2)|M~Sold~@n13.3b@"
     "60D(14)|M~Sales Income~R(2)@n15.2b@52D(14)|M~Ave Income~R(2)@n13.2b@50R(2)|M~Destroyed~@n13.3b@"
     "50R(2)|M~Short~@n13.3b@"},
    {"SeasonHistoryCrops", "Crop History for Season",
     "26L(2)|M~Crop~@s4@26L(2)|M~Grade~@s4@56R(2)|M~Loaded~@n13.3b@56R(2)|M~Sold~@n13.3b@"
     "60R(2)|M~Sales Income~@n15.2b@52D(14)|M~Ave Income~R(2)@n13.2b@56R(2)|M~Destroyed~@n13.3b@"
     "56R(2)|M~Short~@n13.3b@"},
};

// The totals under the list and their pictures, in the order of the texts the view declares.
constexpr const char *TotalPictures[] = {"@n13.3b", "@n13.3b", "@n13.2b", "@n13.3b", "@n13.3b"};

class SeasonHistoryView final : public rt::BrowseProcedure
{
public:
    explicit SeasonHistoryView(View view)
        : BrowseProcedure(QString::fromLatin1(Specs[int(view)].procedure), QString::fromLatin1(Specs[int(view)].title),
                          RELATE_MrW50())
        , m_view(view)
    {
        setControls({.panel = false, .select = true, .editing = false, .sheet = false, .help = false});
        setFormat(QString::fromLatin1(Specs[int(view)].format));
        // A work row holds only numbers; the joins find the crop and grade records whose codes are
        // listed. In a summarised grouping the grade number stays as the fill's clearBuffer left
        // it.
        addJoin(ACCESS_MrCrop(), QStringLiteral("Crop:CropNumberKey"), {"W50:CropNumber"});
        addJoin(ACCESS_MrGrade(), QStringLiteral("Grade:GradeNumberKey"), {"W50:GradeNumber"});
        // The agent or land column has to be added before crop and grade, as it comes first in
        // those two formats.
        if (view == View::Agents) {
            addJoin(ACCESS_MrAgent(), QStringLiteral("Agent:AgentNumberKey"), {"W50:AgentNumber"});
            addColumn(QStringLiteral("Agent:AgentCode"));
        } else if (view == View::Lands) {
            addJoin(ACCESS_MrLand(), QStringLiteral("Land:LandNumberKey"), {"W50:LandNumber"});
            addColumn(QStringLiteral("Land:LandCode"));
        }
        addColumn(QStringLiteral("Crop:CropCode"));
        addColumn(QStringLiteral("Grade:GradeCode"));
        // These follow the formats from Loaded to Short. AveIncome is already worked out per row
        // and gets no total below, since averages cannot be added up.
        for (const char *field : {"W50:QtyLoaded", "W50:QtySold", "W50:SalesIncome", "W50:AveIncome",
                                  "W50:QtyDestroyed", "W50:QtyShort"})
            addColumn(QString::fromLatin1(field));
        // The fill numbers its rows as it adds them: this key lists them in that order.
        addTab(QString(), QStringLiteral("W50:KeyItemAutoNumber"), rt::LocatorKind::Step);
        m_totalsText = addText(QStringLiteral("Totals .:"), false);
        // The texts start empty and are written by showTotals through these ids; the count of five
        // is shared with TotalPictures and the values array there.
        for (int i = 0; i < 5; ++i)
            m_totals[i] = addText(QString(), false);
    }

private:
    void setup(rt::Window &window, rt::Browse &browse) override
    {
        // After the translation: the title, a blank, and the season in brackets.
        window.addAfterOpenHook([](rt::Window &w) {
            // The description is a fixed-length field padded with blanks, so its size is passed
            // and the padding cut: "Summer   " gives "Land History for Season (Summer)".
            QString season = QString::fromLatin1(SEASON().Description, int(sizeof SEASON().Description));
            while (season.endsWith(QLatin1Char(' ')))
                season.chop(1);
            w.setCaption(QStringLiteral("%1 (%2)").arg(w.caption(), season));
        });
        // The totals are summed from the work file each time the list is loaded.
        browse.addAfterRefreshHook([this, &window] { showTotals(window); });
    }

    void showTotals(rt::Window &window) const
    {
        const rt::BusyCursor busy;
        double loaded = 0, sold = 0, income = 0, destroyed = 0, shortQty = 0;
        rt::RecordFile &work = ACCESS_MrW50().file();
        // The loop reads records into the shared W50 buffer, so its contents are put aside first
        // and put back afterwards; a return added in between would skip the restore.
        ACCESS_MrW50().saveBuffer();
        work.set(-1);
        while (work.next()) {
            loaded += W50().QtyLoaded;
            sold += W50().QtySold;
            income += W50().SalesIncome;
            destroyed += W50().QtyDestroyed;
            shortQty += W50().QtyShort;
        }
        ACCESS_MrW50().restoreBuffer();
        // Same order as TotalPictures and m_totals: income, the third, takes the picture with two
        // decimals, the four quantities those with three.
        const double values[] = {loaded, sold, income, destroyed, shortQty};
        for (int i = 0; i < 5; ++i)
            window.setText(m_totals[i],
                           rt::Picture::parse(zrv01::trade::totalPicture(QString::fromLatin1(TotalPictures[i])))->format(values[i]));
    }

    View m_view;
    int m_totalsText = 0;
    int m_totals[5] = {};
};

} // namespace

std::unique_ptr<rt::Window> seasonHistoryAllWindow() { return SeasonHistoryView(View::All).declareWindow(); }
std::unique_ptr<rt::Window> seasonHistoryAgentsWindow() { return SeasonHistoryView(View::Agents).declareWindow(); }
std::unique_ptr<rt::Window> seasonHistoryLandsWindow() { return SeasonHistoryView(View::Lands).declareWindow(); }
std::unique_ptr<rt::Window> seasonHistoryCropsWindow() { return SeasonHistoryView(View::Crops).declareWindow(); }

} // namespace zrv04

void SEASONHISTORYALL()
{
    zrv04::SeasonHistoryView(zrv04::View::All).run();
}

// Serves menu choices 2 and 3 alike: the rows the fill wrote, not the view, decide whether grades
// are split.
void SEASONHISTORYAGENTS()
{
    zrv04::SeasonHistoryView(zrv04::View::Agents).run();
}

void SEASONHISTORYLANDS()
{
    zrv04::SeasonHistoryView(zrv04::View::Lands).run();
}

// Choice 6 groups by crop and grade just as choice 1 does, so it shows the same rows as
// SEASONHISTORYALL under another title and column widths.
void SEASONHISTORYCROPS()
{
    zrv04::SeasonHistoryView(zrv04::View::Crops).run();
}
