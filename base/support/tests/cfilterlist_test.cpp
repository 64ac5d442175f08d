// The filter list: the insert routine and its connectors, Delete and double-click, drops, and
// the named queries in the settings file (index section, query sections, re-save and delete);
// then its row and query windows driven as a user does.
#include <QComboBox>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTreeWidget>

#include <deque>

#include <gtest/gtest.h>

#include "base/dictionary/tests/messageboxes.h"
#include "base/support/cfilterlist.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/inifile.h"
#include "runtime/testsupport/windowhelpers.h"

namespace {

using namespace rt::test;

// A filter list whose row edits, name questions and query choices are scripted.
class ScriptedFilterList : public CFILTERLIST
{
public:
    std::deque<std::optional<FilterRow>> edits;   // nullopt: the user cancels
    std::deque<QString> names;
    std::deque<QString> choices;
    QStringList askedOver;
    int listsShown = 0;

protected:
    bool editRow(FilterRow &row) override
    {
        if (edits.empty())
            return false;
        const auto next = edits.front();
        edits.pop_front();
        if (!next)
            return false;
        row = *next;
        return true;
    }
    QString askName(const QStringList &existing) override
    {
        askedOver = existing;
        if (names.empty())
            return {};
        const QString n = names.front();
        names.pop_front();
        return n;
    }
    QString chooseQuery() override
    {
        ++listsShown;
        if (choices.empty())
            return {};
        const QString n = choices.front();
        choices.pop_front();
        return n;
    }
};

// The table browser's filter list of the lands, its queries kept in `ini`, with the
// description column.
void setUpLandList(CFILTERLIST &list, const QString &ini)
{
    list.INIT(0, nullptr);
    list.APPNAME = QStringLiteral("BrowseAnyTable");
    list.PROCNAME = QStringLiteral("Land");
    ASSERT_TRUE(list.INITINI(ini, 0));
    list.ADDCOL_("Description", "Land:Description", CFILTERBASE::TextType, QString(), false);
}

class FilterListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(setUpLandList(list, dir.filePath(QStringLiteral("queries.ini"))));
        list.ADDCOL_("LandNumber", "Land:LandNumber", 6, QString(), false);
        list.ADDCOL_("Planted", "Land:Planted", CFILTERBASE::DateType, "@d6", false);
    }
    QString connectors() const
    {
        QStringList c;
        for (const FilterRow &r : *list.FILTERQ)
            c << r.CONNECTION;
        return c.join(QLatin1Char('|'));
    }
    static FilterRow row(const char *column, const char *connector)
    {
        return {column, "Equal", "1", connector};
    }
    QString ini(const QString &section, const QString &key) const
    {
        return rt::IniFile(dir.filePath(QStringLiteral("queries.ini"))).value(section, key);
    }

    QTemporaryDir dir;
    ScriptedFilterList list;
};

} // namespace

TEST_F(FilterListTest, TheInsertRoutineAddsRowsUntilDoneOrEsc)
{
    EXPECT_EQ(list.DEFAULTOPEONDROP, QStringLiteral("Equal"));
    EXPECT_EQ(list.CONNECTOPEQ.size(), 8);
    // A double-click on an empty list starts adding; "OR" asks for a further row, "DONE" ends.
    list.edits = {row("LandNumber", "OR"), row("Description", "DONE")};
    list.ONALERTKEY(CFILTERLIST::DoubleClick);
    EXPECT_EQ(connectors(), QStringLiteral("OR|DONE"));
    EXPECT_EQ(list.SAVED, 0);

    // Esc on a new row after "OR" ends the filter there; after "...) OR" with "...) DONE".
    for (const auto &[connector, ended] : {std::pair{"OR", "DONE"}, std::pair{"...) OR", "...) DONE"}}) {
        list.RESET();
        list.edits = {row("LandNumber", connector), std::nullopt};
        list.ONALERTKEY(Qt::Key_Insert);
        EXPECT_EQ(connectors(), QString::fromLatin1(ended));
    }

    // Insert on a finished filter opens its last row again ("DONE" becomes "AND").
    list.RESET();
    list.edits = {row("LandNumber", "DONE"), row("Description", "...) DONE")};
    list.ONALERTKEY(Qt::Key_Insert);
    list.ONALERTKEY(Qt::Key_Insert);
    EXPECT_EQ(connectors(), QStringLiteral("AND|...) DONE"));
}

TEST_F(FilterListTest, DeleteAndChangeKeepTheFilterEndedOnce)
{
    list.edits = {row("LandNumber", "AND"), row("Description", "OR"), row("Planted", "DONE")};
    list.ONALERTKEY(Qt::Key_Insert);
    ASSERT_EQ(connectors(), QStringLiteral("AND|OR|DONE"));
    // Deleting the last row gives the row before it the "DONE".
    list.setSelectedRow(3);
    list.ONALERTKEY(Qt::Key_Delete);
    EXPECT_EQ(connectors(), QStringLiteral("AND|DONE"));
    // A middle row changed to "DONE" cuts off every row after it.
    list.edits = {row("Description", "OR"), row("Planted", "DONE")};
    list.setSelectedRow(2);
    list.ONALERTKEY(CFILTERLIST::DoubleClick);          // "DONE" -> "OR": a further row follows
    EXPECT_EQ(connectors(), QStringLiteral("AND|OR|DONE"));
    list.edits = {row("LandNumber", "DONE")};
    list.setSelectedRow(1);
    list.ONALERTKEY(CFILTERLIST::DoubleClick);
    EXPECT_EQ(connectors(), QStringLiteral("DONE"));
    EXPECT_EQ(list.GETFILTER_(), QStringLiteral("( Land:LandNumber = 1)"));
}

TEST_F(FilterListTest, DroppedHeadingsBecomeEqualRows)
{
    list.ONDROP(QStringLiteral("Description[+];Top Block"));
    list.ONDROP(QStringLiteral("LandNumber[-];12"));
    list.ONDROP(QStringLiteral("Planted;") + QString::number(rt::dayNumber(2024, 3, 5)));
    list.ONDROP(QStringLiteral("Nothing;1"));       // no such column
    list.ONDROP(QStringLiteral("Description"));     // no ";"
    ASSERT_EQ(list.FILTERQ->size(), 3u);
    EXPECT_EQ(connectors(), QStringLiteral("AND|AND|DONE"));
    EXPECT_EQ((*list.FILTERQ)[2].VALUE, QStringLiteral("5/03/2024"));
    EXPECT_EQ((*list.FILTERQ)[0].OPERATOR, QStringLiteral("Equal"));
    EXPECT_EQ(list.GETFILTER_(),
              QStringLiteral("( upper(Land:Description)  = 'TOP BLOCK' AND Land:LandNumber = 12 AND Land:Planted = "
                             "deformat('%1', @d6))")
                  .arg((*list.FILTERQ)[2].VALUE));
}

TEST_F(FilterListTest, NamedQueriesAreSavedResavedLoadedAndDeleted)
{
    // Loading with nothing saved opens no window.
    EXPECT_FALSE(list.LOAD());
    EXPECT_EQ(list.listsShown, 0);

    // An unfinished filter is not saved, and Save As refuses it before asking for a name.
    {
        dicttest::MessageBoxes boxes;
        list.FILTERQ->assign({row("LandNumber", "AND")});
        list.names = {"Never asked"};
        list.SAVE();
        list.SAVEAS();
        EXPECT_TRUE(list.CURRENTQUERY.isEmpty());
        EXPECT_EQ(list.names.size(), 1u);   // no name was asked for
        ASSERT_EQ(boxes.shown().size(), 2u);
        for (const auto &box : boxes.shown()) {
            EXPECT_EQ(box.caption, QStringLiteral("Error!"));
            EXPECT_EQ(box.text, QStringLiteral("Query is not terminated by 'DONE' or '...) DONE'"));
        }
        list.names.clear();
    }

    list.FILTERQ->assign({row("LandNumber", "AND"), {"Description", "IN", "a,b", "DONE"}});
    list.names = {"Big lands"};
    list.SAVE();
    EXPECT_EQ(list.CURRENTQUERY, QStringLiteral("Big lands"));
    EXPECT_EQ(ini("BrowseAnyTable_Land_QUERIES", "ENTRIES"), QStringLiteral("1"));
    EXPECT_EQ(ini("BrowseAnyTable_Land_QUERIES", "ENTRY_1"), QStringLiteral("Big lands"));
    EXPECT_EQ(ini("BrowseAnyTable_Land_Big lands", "Entries"), QStringLiteral("2"));
    EXPECT_EQ(ini("BrowseAnyTable_Land_Big lands", "Entry_2"), QStringLiteral("Description,IN,[a,b],DONE"));

    // Saving again overwrites it: a shorter filter leaves no stale row and no second slot.
    list.FILTERQ->assign({row("Planted", "DONE")});
    list.SAVE();
    EXPECT_EQ(ini("BrowseAnyTable_Land_QUERIES", "ENTRIES"), QStringLiteral("1"));
    EXPECT_EQ(ini("BrowseAnyTable_Land_Big lands", "ENTRIES"), QStringLiteral("1"));
    EXPECT_TRUE(ini("BrowseAnyTable_Land_Big lands", "ENTRY_2").isEmpty());

    // Save As a second name, then load the first back.
    list.FILTERQ->assign({row("LandNumber", "AND"), {"Description", "IN", "a,b", "DONE"}});
    list.names = {"Two rows"};
    list.SAVEAS();
    EXPECT_EQ(list.askedOver, QStringList({"Big lands"}));
    EXPECT_EQ(list.CURRENTQUERY, QStringLiteral("Two rows"));
    list.RESET();
    list.choices = {"Two rows"};
    list.LOAD();
    ASSERT_EQ(list.FILTERQ->size(), 2u);
    EXPECT_EQ((*list.FILTERQ)[1].VALUE, QStringLiteral("a,b"));
    EXPECT_EQ(list.CURRENTQUERY, QStringLiteral("Two rows"));

    // Save As cancelled keeps the name; a deleted query leaves an empty slot that lists skip.
    list.SAVEAS();
    EXPECT_EQ(list.CURRENTQUERY, QStringLiteral("Two rows"));
    EXPECT_EQ(list.savedQueries(), QStringList({"Big lands", "Two rows"}));
}

namespace {

class FilterListWindows : public WindowTest
{
protected:
    // Runs `work` on a procedure thread and waits for the window `title`.
    QWidget *start(const std::function<void()> &work, const QString &title)
    {
        ended = false;
        EXPECT_TRUE(rt::ProcedureThreads::start([this, work] {
            work();
            ended = true;
        }));
        QWidget *w = nullptr;
        EXPECT_TRUE(pumpUntil([&] { return (w = topLevel(title)) != nullptr; }));
        pump();
        return w;
    }
    static void choose(QComboBox *combo, const QString &text)
    {
        ASSERT_TRUE(combo);
        const int at = combo->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        combo->setCurrentIndex(at);
        emit combo->activated(at);
        pump();
    }
    bool ended = false;
};

} // namespace

TEST_F(FilterListWindows, ARowIsChosenInItsWindowAndQueriesAreDeletedFromTheList)
{
    QTemporaryDir dir;
    CFILTERLIST list;
    ASSERT_NO_FATAL_FAILURE(setUpLandList(list, dir.filePath(QStringLiteral("q.ini"))));
    list.ADDCOL_("LandNumber", "Land:LandNumber", 6, QString(), false);

    QWidget *w = start([&] { list.ONALERTKEY(Qt::Key_Insert); }, QStringLiteral("Filter Row"));
    ASSERT_TRUE(w);
    const auto combos = w->findChildren<QComboBox *>();
    ASSERT_EQ(combos.size(), 3);
    // A new row starts on the first column and "Equal".
    EXPECT_EQ(combos[0]->currentText(), QStringLiteral("Description"));
    EXPECT_EQ(combos[1]->currentText(), QStringLiteral("Equal"));
    QMessageBox *box = nullptr;
    choose(combos[0], QStringLiteral("LandNumber"));
    choose(combos[1], QStringLiteral("Greater Than"));
    typeInto(w->findChild<QLineEdit *>(), QStringLiteral("100"));
    pressIn(w->findChild<QLineEdit *>(), Qt::Key_Return);   // Enter completes the value and presses OK
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    ASSERT_EQ(list.FILTERQ->size(), 1u);
    {
        const FilterRow r = list.FILTERQ->front();
        EXPECT_EQ((r.COLUMN + "|" + r.OPERATOR + "|" + r.VALUE + "|" + r.CONNECTION).toStdString(), "LandNumber|Greater Than|100|DONE");
    }
    EXPECT_EQ(list.GETFILTER_(), QStringLiteral("( Land:LandNumber > 100)"));

    // Two saved queries; the first is deleted in the query list, which then offers one.
    rt::IniFile ini(dir.filePath(QStringLiteral("q.ini")));
    ASSERT_TRUE(ini.setValue(u"BrowseAnyTable_Land_QUERIES", u"ENTRIES", qint64(2)));
    ASSERT_TRUE(ini.setValue(u"BrowseAnyTable_Land_QUERIES", u"ENTRY_1", QStringLiteral("Old")));
    ASSERT_TRUE(ini.setValue(u"BrowseAnyTable_Land_QUERIES", u"ENTRY_2", QStringLiteral("New")));
    ASSERT_TRUE(ini.setValue(u"BrowseAnyTable_Land_Old", u"Entries", qint64(1)));
    ASSERT_TRUE(ini.setValue(u"BrowseAnyTable_Land_Old", u"Entry_1", QStringLiteral("Description,Equal,x,DONE")));
    ASSERT_TRUE(ini.setValue(u"BrowseAnyTable_Land_New", u"Entries", qint64(1)));
    ASSERT_TRUE(ini.setValue(u"BrowseAnyTable_Land_New", u"Entry_1", QStringLiteral("LandNumber,Less Than,5,DONE")));
    w = start([&] { list.LOAD(); }, QStringLiteral("Query List"));
    ASSERT_TRUE(w);
    auto *tree = w->findChild<QTreeWidget *>();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    buttonIn(w, QStringLiteral("Delete"))->click();
    ASSERT_TRUE(pumpUntil([&] { return (box = messageBox()) != nullptr; }));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Ok to delete this query?"));
    buttonIn(box, QStringLiteral("Yes"))->click();
    ASSERT_TRUE(pumpUntil([&] { return tree->topLevelItemCount() == 1; }));
    buttonIn(w, QStringLiteral("Select"))->click();
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    EXPECT_EQ(list.CURRENTQUERY, QStringLiteral("New"));
    EXPECT_EQ(list.GETFILTER_(), QStringLiteral("( Land:LandNumber < 5)"));
    EXPECT_TRUE(ini.value(u"BrowseAnyTable_Land_QUERIES", u"ENTRY_1").isEmpty());
    EXPECT_EQ(ini.value(u"BrowseAnyTable_Land_QUERIES", u"ENTRIES"), QStringLiteral("2"));
    EXPECT_TRUE(ini.value(u"BrowseAnyTable_Land_Old", u"Entry_1").isEmpty());
}

TEST_F(FilterListWindows, ANameThatDiffersOnlyInCaseAsksBeforeItReplacesTheQuery)
{
    QTemporaryDir dir;
    CFILTERLIST list;
    ASSERT_NO_FATAL_FAILURE(setUpLandList(list, dir.filePath(QStringLiteral("q.ini"))));
    rt::IniFile ini(dir.filePath(QStringLiteral("q.ini")));
    ASSERT_TRUE(ini.setValue(u"BrowseAnyTable_Land_QUERIES", u"ENTRIES", qint64(1)));
    ASSERT_TRUE(ini.setValue(u"BrowseAnyTable_Land_QUERIES", u"ENTRY_1", QStringLiteral("plums")));
    ASSERT_TRUE(ini.setValue(u"BrowseAnyTable_Land_plums", u"Entries", qint64(1)));
    ASSERT_TRUE(ini.setValue(u"BrowseAnyTable_Land_plums", u"Entry_1", QStringLiteral("Description,Equal,plum,DONE")));
    list.FILTERQ->assign({{"Description", "Equal", "PLUM", "DONE"}});

    QWidget *w = start([&] { list.SAVEAS(); }, QStringLiteral("Query Name"));
    ASSERT_TRUE(w);
    auto *entry = w->findChild<QLineEdit *>();
    ASSERT_TRUE(entry);
    typeInto(entry, QStringLiteral("PLUMS"));
    pressIn(entry, Qt::Key_Tab);
    QMessageBox *box = nullptr;
    // No keeps the window open and the saved query as it was; Yes replaces it under its own name.
    for (const char *reply : {"&No", "&Yes"}) {
        SCOPED_TRACE(reply);
        buttonIn(w, QStringLiteral("Ok"))->click();
        ASSERT_TRUE(pumpUntil([&] { return (box = messageBox()) != nullptr; }));
        EXPECT_TRUE(box->text().contains(QStringLiteral("This Query name already exists!"))) << box->text().toStdString();
        EXPECT_TRUE(box->text().contains(QStringLiteral("plums")));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Confirm"));   // a question, not an error
        QPushButton *button = buttonIn(box, QString::fromLatin1(reply));
        ASSERT_TRUE(button);
        button->click();
        pump();
        if (QLatin1String(reply) == QLatin1String("&No")) {
            ASSERT_TRUE(topLevel(QStringLiteral("Query Name")));
            EXPECT_EQ(ini.value(u"BrowseAnyTable_Land_plums", u"Entry_1"), QStringLiteral("Description,Equal,plum,DONE"));
        }
    }
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    EXPECT_EQ(list.CURRENTQUERY, QStringLiteral("plums"));
    EXPECT_EQ(ini.value(u"BrowseAnyTable_Land_QUERIES", u"ENTRIES"), QStringLiteral("1"));
    EXPECT_EQ(ini.value(u"BrowseAnyTable_Land_QUERIES", u"ENTRY_1"), QStringLiteral("plums"));
    EXPECT_EQ(ini.value(u"BrowseAnyTable_Land_plums", u"Entry_1"), QStringLiteral("Description,Equal,PLUM,DONE"));
}
