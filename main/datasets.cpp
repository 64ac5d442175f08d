// The data-set selection window; see datasets.h. The browse runs as a selection always; Select,
// Insert, Delete and closing are taken here before the browse's own handling, because choosing a
// set, proposing a new set's directory and the removal mark are this window's own.
#include "main/datasets.h"

#include "base/dictionary/dictionary.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/systemfiles.h"
#include "main/datasetchoice.h"
#include "main/editdatasets.h"
#include "main/frametext.h"
#include "main/programstate.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/inifile.h"
#include "runtime/core/yield.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/browseprocedure.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace orva {

namespace {

// Flags 2, 3 and 4 guard Insert, Edit and Delete, as in every guarded list.
const QString kDataSetsActions = QStringLiteral("Access|Insert:3|Change:3|Delete:3");

class DataSetsWindow : public rt::BrowseProcedure
{
public:
    explicit DataSetsWindow(rt::AccessGuard &guard)
        : BrowseProcedure(QStringLiteral("DataSets"), QStringLiteral("Data Sets"), RELATE_QzS90())
        , m_guard(guard)
    {
        setFormat(QStringLiteral("30R(2)|M~Set #~C(0)@n6@160L(2)|M~Set Name~@s40@"
                                 "260L(2)|M~Directory where Data Stored~@s64@"));
        addColumn(QStringLiteral("S90:DataSetNumber"));
        addColumn(QStringLiteral("S90:DataSetName"));
        addColumn(QStringLiteral("S90:DataSetDirectory"));
        addHidden(QStringLiteral("S90:Removed"));
        m_checking = addText(QStringLiteral("Doing File Integrity checks ..."), true);
        const QString shown = QStringLiteral("(S90:Removed = 0)");
        addTab(QStringLiteral("Set &Number"), QStringLiteral("S90:DataSetNumberKey"), rt::LocatorKind::Incremental, shown);
        addTab(QStringLiteral("Set N&ame"), QStringLiteral("S90:DataSetNameKey"), rt::LocatorKind::Incremental, shown);
        setUpdateProcedure([] { runEditDataSets(); });
        setTip(1, QStringLiteral("Browsing Records"));
        setTip(2, QStringLiteral("Select the highlighted record"));
        setTip(3, QStringLiteral("Add a new data set"));
        setTip(4, QStringLiteral("Edit the highlighted data set"));
        setTip(5, QStringLiteral("Delete the reference to the highlighted data set"));
        setTip(QStringLiteral("?Close"), QStringLiteral("Close this window with no action"));
        setTip(QStringLiteral("?Help"), QStringLiteral("Help on this topic"));
    }

    bool chosen = false;

protected:
    void setup(rt::Window &w, rt::Browse &browse) override
    {
        const int list = 1, select = 2, insert = 3, change = 4, remove = 5;
        m_guard.addGuard(2, insert);
        m_guard.addGuard(3, change);
        m_guard.addGuard(4, remove);
        rt::attachAccessGuard(w, m_guard);
        const int close = w.number(QStringLiteral("?Close"));

        // Opening: the list stands on the set used last, as if its number had been typed.
        const int lastUsed = int(rt::IniFile(GLO_PROGRAMDIR().trimmed() + QStringLiteral("/Bramb.Ini"))
                                     .intValue(QStringLiteral("USER"), QStringLiteral("LastUsed"), 1));
        w.addAfterOpenHook([&browse, lastUsed](rt::Window &) { browse.typeLocator(QString::number(lastUsed)); });

        // A supervisor brings a removed set back from the list's menu.
        browse.addMenuItem([] { return inLanguage("&Bring Back a Removed Data Set ...", "Bring 'n Verwyderde Datastel &Terug ..."); },
                           [] { return userMayBringBackDataSets() && !removedSets().empty(); },
                           [&browse] { bringBack(browse); });

        w.addEventFilter([this, &w, &browse, list, select, insert, remove, close](rt::Window &, const rt::WindowEvent &e) {
            // Esc on an empty list leaves without making a set: there is nothing to choose yet.
            if (e.event == rt::Event::CloseWindow && e.key == Qt::Key_Escape && browse.page().empty()) {
                w.close(rt::response::Cancelled);
                return false;
            }
            if (e.event == rt::Event::CloseWindow || (e.event == rt::Event::Accepted && e.control == close)) {
                closeWithoutChoice(w, browse);
                return false;
            }
            if (e.event != rt::Event::Accepted)
                return true;
            // Enter or a double-click on the list selects as the Select button does.
            if (e.control == select || e.control == list) {
                if (browse.fetchHighlighted() && choose(w))
                    w.close(rt::response::Completed);
                return false;
            }
            if (e.control == insert) {
                addSet(browse);
                return false;
            }
            if (e.control == remove) {
                if (browse.fetchHighlighted() && FCDELETE())
                    (void)removeDataSet();
                browse.refresh();
                return false;
            }
            return true;
        });
    }

private:
    rt::AccessGuard &m_guard;
    int m_checking = 0;   // the text shown while a set is made current

    static std::vector<QzS90Record> removedSets()
    {
        std::vector<QzS90Record> removed;
        for (const QzS90Record &s : allDataSets())
            if (s.Removed)
                removed.push_back(s);
        return removed;
    }

    // Offers the removed sets in a menu and, once the supervisor confirmed, clears the chosen
    // one's removal mark; it comes back with its number, name, directory and data.
    static void bringBack(rt::Browse &browse)
    {
        const std::vector<QzS90Record> removed = removedSets();
        if (removed.empty() || !userMayBringBackDataSets())
            return;
        QStringList items;
        for (const QzS90Record &s : removed) {
            const QString name = rt::clipString(rt::fromStringField(s.DataSetName, int(sizeof s.DataSetName)));
            const QString dir = rt::clipString(rt::fromStringField(s.DataSetDirectory, int(sizeof s.DataSetDirectory)));
            // A menu item's text: "&" would mark a key and "|" end the item.
            items << QStringLiteral("%1  %2  (%3)")
                         .arg(s.DataSetNumber)
                         .arg(name, dir)
                         .replace(QLatin1Char('&'), QStringLiteral("&&"))
                         .replace(QLatin1Char('|'), QLatin1Char(' '));
        }
        const int chosen = rt::popup(items.join(QLatin1Char('|')));
        if (chosen <= 0)
            return;
        const QzS90Record &set = removed[size_t(chosen - 1)];
        const QString name = rt::clipString(rt::fromStringField(set.DataSetName, int(sizeof set.DataSetName)));
        if (rt::message(inLanguage("Do you want to bring data set %1 \"%2\" back with all its data?",
                                  "Wil u datastel %1 \"%2\" met al sy data terugbring?")
                            .arg(set.DataSetNumber)
                            .arg(name),
                        inLanguage("Removed Data Set", "Verwyderde Datastel"), rt::MessageIcon::Question,
                        inLanguage("&Yes|&No", "&Ja|&Nee"), 2)
            != 1)
            return;
        if (bringBackDataSet(set.DataSetNumber))
            browse.refreshAt(ACCESS_QzS90().file().position());
        else
            browse.refresh();
    }

    bool choose(rt::Window &w)
    {
        rt::BusyCursor busy;
        w.setHidden(m_checking, false);
        rt::yieldProcedureThread();   // the text shows before the checks start
        chosen = chooseDataSet();
        if (!chosen)
            w.setHidden(m_checking, true);
        return chosen;
    }

    // Adds a set through the form, with its directory proposed. No record is reserved before the
    // form opens: the reserved record's blank name would collide with a set that has none.
    void addSet(rt::Browse &browse)
    {
        ACCESS_QzS90().primeRecord();
        const QString dir = firstUnusedDataDirectory();
        if (dir.size() <= int(sizeof S90().DataSetDirectory))   // else the user types one that fits
            rt::toStringField(dir, S90().DataSetDirectory, int(sizeof S90().DataSetDirectory));
        GLOBALREQUEST() = RequestInsert;
        runEditDataSets();
        if (GLOBALRESPONSE() == ResponseCompleted)
            browse.refreshAt(ACCESS_QzS90().file().position());
        else
            browse.refresh();
        GLOBALREQUEST() = 0;
        GLOBALRESPONSE() = 0;
    }

    // Closing always leaves a set current: the set in use stays, without a word; with none in
    // use yet, the highlighted one, or a new first set.
    void closeWithoutChoice(rt::Window &w, rt::Browse &browse)
    {
        if (dataSetChosen()) {
            w.close(rt::response::Cancelled);
            return;
        }
        rt::message(inLanguage("You did not select a Data Set ...|Now automatically selecting the highlighted set",
                              "U het nie 'n datastel gekies nie ...|Kies nou outomaties die verligte een"),
                    inLanguage("Warning! No Data Set selected", "Waarskuwing! Geen Datastel"),
                    rt::MessageIcon::Exclamation);
        if (!browse.fetchHighlighted()) {
            const QString dir = firstUnusedDataDirectory();
            // A program directory too long for the field would leave a cut path behind.
            if (const QString problem = dataSetEntryProblem(0, QString(), dir, false); !problem.isEmpty()) {
                rt::message(problem, w.caption(), rt::MessageIcon::Hand);
                w.close(rt::response::Cancelled);
                return;
            }
            ACCESS_QzS90().primeRecord();
            rt::toStringField(dir, S90().DataSetDirectory, int(sizeof S90().DataSetDirectory));
            if (!freeRemovedSetName(QString()) || !ACCESS_QzS90().insert()) {
                w.close(rt::response::Cancelled);
                return;
            }
        }
        w.close(choose(w) ? rt::response::Completed : rt::response::Cancelled);
    }
};

} // namespace

std::unique_ptr<rt::Window> declareDataSets()
{
    rt::AccessGuard guard(QStringLiteral("DataSets"), kDataSetsActions);
    const qint32 request = GLOBALREQUEST();
    GLOBALREQUEST() = RequestSelect;
    std::unique_ptr<rt::Window> w = DataSetsWindow(guard).declareWindow();
    GLOBALREQUEST() = request;
    return w;
}

void DataSets()
{
    // The set in use stays current while the window is open: other threads keep working in it, and
    // every path this window writes is a full one.
    rt::AccessGuard guard(QStringLiteral("DataSets"), kDataSetsActions);
    if (!guard.initialise())
        return;   // refused: no set is made current here
    GLOBALREQUEST() = RequestSelect;
    DataSetsWindow window(guard);
    const int answer = window.run();
    GLOBALRESPONSE() = window.chosen ? ResponseCompleted : answer;
}

} // namespace orva
