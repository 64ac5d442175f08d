// SEASONS: the seasons of the data set, with the close-off of the highlighted season and the
// history that close-offs wrote for it. The history is shown through the work file: filled for
// the grouping the user picks from a pop-up menu, shown in its view, and emptied again.
#include "masterdata/masterprocedures.h"

#include <cstring>

#include <QByteArray>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/workfile.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "masterdata/seasonhistory.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/actionlist.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv04 {

namespace {

// Lists the seasons and puts two guarded buttons beside the list, one running the close-off and
// one showing the history, both for the highlighted season. The steps pass data through shared
// record buffers: fetching the highlighted row loads the season, the fill reads it from there and
// sums its history rows into the work file, and the chosen view reads that file. The order
// therefore matters: clear, choose, fill, show, clear.
constexpr int CloseOffFlag = 5;
// Both numbers are used twice, when the button is added and when its right is tested in prepare,
// and must keep matching the CloseOff and History entries of the action list.
constexpr int HistoryFlag = 6;

// Says which numbers, besides the crop, keep history rows apart. The crop has no switch because
// every grouping splits by it.
struct Grouping
{
    bool agent;
    bool land;
    bool grade;
};

// The groupings of the history menu's six choices.
constexpr Grouping Groupings[] = {
    {false, false, true},   // All Detail
    {true, false, false},   // Agent Summarised
    {true, false, true},    // Agent Detail
    {false, true, false},   // Land Summarised
    {false, true, true},    // Land Detail
    {false, false, true},   // Crop Detail
};

// Shares its name with the global procedure that runs it, which is why that procedure writes
// zrv04::SEASONS.
class SEASONS final : public MasterBrowse
{
public:
    SEASONS()
        : MasterBrowse(QStringLiteral("Seasons"), QStringLiteral("Seasons"), RELATE_MrSeas())
    {
        // Opened along with the seasons because showHistory reads the history and fills the work
        // file while this window is up.
        openAlso(RELATE_MrHist());
        openAlso(RELATE_MrW50());
        setActionList(QString::fromLatin1(StandardActions) + QStringLiteral("|CloseOff|History"));
        setFormat(QStringLiteral("52L(12)|M~Season Code~L(2)@s4@106L(2)|M~Description~@s25@50R(2)|M~Start~@d17@"
                                 "50R(2)|M~End~@d17@"));
        addColumn(QStringLiteral("Season:SeasonCode"));
        addColumn(QStringLiteral("Season:Description"));
        addColumn(QStringLiteral("Season:StartDate"));
        addColumn(QStringLiteral("Season:EndingDate"));
        m_closeOff = addGuardedButton(QStringLiteral("&Close Off"), CloseOffFlag);
        m_history = addGuardedButton(QStringLiteral("His&tory"), HistoryFlag);
        addTab(QStringLiteral("&Season Code"), QStringLiteral("Season:SeasonCodeKey"));
        setDesignSize(QSize(277, 169));
        setUpdateProcedure([] { ::EDITSEASONS(); });
    }

    // For a window that is declared but not run; prepare sets the same tips on the running one.
    std::unique_ptr<rt::Window> windowWithTips() const
    {
        auto w = declareWindow();
        setTips(*w);
        return w;
    }

private:
    void setTips(rt::Window &w) const
    {
        w.setTip(m_closeOff, QStringLiteral("Close off a seasons figures to the highlighted season"));
        w.setTip(m_history, QStringLiteral("View the history of this closing"));
    }

    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        setTips(window);
        rt::AccessGuard *rights = guard();
        // Copied into locals so that the handlers capture plain ids by value and need no pointer
        // to this object.
        const int closeOff = m_closeOff, history = m_history;
        // Both act on the highlighted season; a refused right disables them again.
        auto enable = [&window, &browse, rights, closeOff, history] {
            // A button needs a listed season, its flag allowed and no refusal by the guard.
            // Testing again after refreshes and events disables both once the list is empty.
            const bool rows = !browse.page().empty();
            for (const auto &[button, flag] : {std::pair{closeOff, CloseOffFlag}, std::pair{history, HistoryFlag}})
                window.setEnabled(button, rows && rt::ActionList::allows(rights->flags(), flag) && !rights->refuses(button));
        };
        browse.addAfterRefreshHook(enable);
        window.addAfterEventHook([enable](rt::Window &) { enable(); });
        window.on(rt::Event::Accepted, closeOff, [&window, &browse] {
            // Loads the highlighted season into the buffer that the close-off and the history work
            // from; without a row nothing is run.
            if (!browse.fetchHighlighted())
                return;
            ::CLOSEOFFSEASON();
            browse.refresh();
            window.select(browse.list());
        });
        window.on(rt::Event::Accepted, history, [&window, &browse] {
            if (!browse.fetchHighlighted())
                return;
            showHistory();
            browse.refresh();
            window.select(browse.list());
        });
    }

    // Clears the work file before the fill, so no earlier rows are summed in, and again after the
    // view closes or the menu is left without a choice.
    static void showHistory()
    {
        (void)FCCLEARWORK();
        // The "-" separators take no number: Agent Summarised, third in the text, is choice 2.
        // Both languages need the same order, as the number picks the grouping and the view.
        const int choice = rt::popup(zrv01::inAfrikaans()
                                         ? QStringLiteral("Alle Detail|-|Agente Opgesom|Agente Detail|-|Lande Opgesom|"
                                                          "Lande Detail|-|Gewas Detail")
                                         : QStringLiteral("All Detail|-|Agent Summarised|Agent Detail|-|Land Summarised|"
                                                          "Land Detail|-|Crop Detail"));
        if (choice >= 1 && choice <= 6) {
            fillSeasonHistory(choice);
            switch (choice) {
            case 1: ::SEASONHISTORYALL(); break;
            case 2:
            case 3: ::SEASONHISTORYAGENTS(); break;
            case 4:
            case 5: ::SEASONHISTORYLANDS(); break;
            default: ::SEASONHISTORYCROPS(); break;
            }
        }
        (void)FCCLEARWORK();
    }

    int m_closeOff = 0;
    int m_history = 0;
};

} // namespace

// Makes one pass over the season's history rows, finding or adding the work row of each one's
// group and adding the figures to it. If either file cannot be used it returns with nothing
// filled, and showHistory still opens the view.
void fillSeasonHistory(int choice)
{
    if (choice < 1 || choice > 6)
        return;
    const Grouping g = Groupings[choice - 1];
    rt::FileManager &work = ACCESS_MrW50();
    rt::FileManager &history = ACCESS_MrHist();
    if (!work.useFile() || !history.useFile())
        return;
    rt::RecordFile &w = work.file();
    rt::RecordFile &h = history.file();
    // Paired with the flush after the loop, so nothing in between may return early.
    w.stream();
    const MrSeasRecord season = SEASON();
    qint32 added = 0;
    // With the other fields cleared and only the season code set, the key positions the file at
    // the start of that season's rows.
    h.clearBuffer();
    std::memcpy(HIST().SeasonCode, season.SeasonCode, sizeof season.SeasonCode);
    h.setFromBuffer(HIST_SEASONCODEKEY, 1);
    // The key keeps a season's rows together, so the first row of another season ends the pass.
    // Codes are compared without regard to case.
    while (history.next() && qstrnicmp(HIST().SeasonCode, season.SeasonCode, sizeof season.SeasonCode) == 0) {
        const MrHistRecord row = HIST();
        // Builds the lookup key in an emptied work buffer. Numbers left out stay cleared, so with
        // Agent Summarised two grades of one crop sold by one agent meet in a single row.
        auto group = [&row, g] {
            ACCESS_MrW50().file().clearBuffer();
            MrW50Record &r = W50();
            if (g.agent)
                r.AgentNumber = row.AgentNumber;
            if (g.land)
                r.LandNumber = row.LandNumber;
            r.CropNumber = row.CropNumber;
            if (g.grade)
                r.GradeNumber = row.GradeNumber;
        };
        group();
        // After a failed fetch the key is built afresh before the insert, so the new row starts
        // with its figures cleared. A row that cannot be inserted is left out and the pass goes
        // on.
        if (!work.tryFetch(W50_FULLCODEKEY)) {
            group();
            // The row's place in the fill: the views list the rows in the order they were added.
            W50().ItemAutoNumber = ++added;
            if (!work.tryInsert())
                continue;
        }
        // The average is worked out again from the running sums: 10 sold for 50.00 and then 30 for
        // 250.00 give 40, 300.00 and 7.50, not the mean of the two averages.
        MrW50Record &r = W50();
        r.QtyLoaded += row.QtyLoaded;
        r.QtySold += row.QtySold;
        r.QtyDestroyed += row.Destroyed;
        r.QtyShort += row.QtyShort;
        r.SalesIncome += rt::Decimal::fromPackedBcd(row.SalesIncome, sizeof row.SalesIncome, 2).toDouble();
        // An average over nothing sold is 0.
        r.AveIncome = r.QtySold == 0 ? 0 : r.SalesIncome / r.QtySold;
        (void)work.tryUpdate();
    }
    (void)w.flush();
}

std::unique_ptr<rt::Window> seasonsWindow()
{
    return SEASONS().windowWithTips();
}

} // namespace zrv04

void SEASONS()
{
    zrv04::SEASONS().run();
}
