// The browse, the update form and edit in place over a parent and child file pair (farms and
// their lands): tab orders, locators, a child list limited to its parent, header sorting, the
// lookup answer, insert/change/delete through a form (also cancelled, with an auto-number key),
// a refused delete, and rows edited in place.
#include "runtime/ui/browse.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <utility>

#include <QHeaderView>
#include <QScrollBar>
#include <QSet>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QStyleHints>
#include <QWindow>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "rawsql.h"
#include "recordsfixture.h"
#include "runtime/core/decimal.h"
#include "runtime/core/language.h"
#include "runtime/records/transaction.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/threadcontext.h"
#include "runtime/ui/appframe.h"
#include "runtime/testsupport/desktop.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/ui/browseprocedure.h"
#include "runtime/records/browseview.h"
#include "runtime/ui/dialogunits.h"
#include "runtime/ui/editinplace.h"
#include "runtime/ui/fixedcolumns.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"
#include "runtime/testsupport/desktop.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/testsupport/packed.h"

using rt::Event;
using rt::ProcedureThreads;
using rt::test::FarmRecord;
using rt::test::FixtureFiles;
using rt::test::LandRecord;
using rt::test::pumpUntil;

namespace {

// What the test reaches of the windows that the procedure thread runs.
struct Harness
{
    rt::test::TempDir dir;
    FixtureFiles *files = nullptr;
    rt::Window *window = nullptr;
    rt::Browse *browse = nullptr;
    rt::Window *form = nullptr;
    int formRequest = 0;
    int formCalls = 0;
    int response = -1;
    bool ended = false;
    FarmRecord farmAfter{};
    bool confirm = true;
    bool askDelete = false;       // Delete asks its own question (no confirmation set)
    bool refuseChange = false;    // rights: Change refused, Delete disabled after every refresh
    bool reserves = false;        // Insert writes the new record before its form opens
    int lookups = 0;              // times a form's farm lookup opened
    std::atomic<int> reads{0};    // times the farms' list read its page
};

class FarmForm : public rt::FormProcedure
{
public:
    FarmForm(FixtureFiles &f, Harness &h) : FormProcedure("EditFarm", "Farm", *f.relateFarm), m_h(h)
    {
        addEntry("&Code:", "Farm:FarmCode");
        addEntry("&Description:", "Farm:Description");
        addEntry("&Tag:", "Farm:Tag");
    }

protected:
    void setup(rt::Window &w, rt::UpdateForm &form) override
    {
        m_h.form = &w;
        m_h.formRequest = form.request();
        ++m_h.formCalls;
    }

private:
    Harness &m_h;
};

class FarmBrowse : public rt::BrowseProcedure
{
public:
    FarmBrowse(FixtureFiles &f, Harness &h, bool eip = false)
        : BrowseProcedure("Farms", "Farms", *f.relateFarm), m_h(h)
    {
        setFormat("20L(2)|M~Code~@s4@80L(2)|M*~Description~@s20@30L(2)|M~Tag~@s6@");
        addColumn("Farm:FarmCode");
        addColumn("Farm:Description");
        addColumn("Farm:Tag");
        addHidden("Farm:FarmNumber");
        addTab("Code", "Farm:FarmCodeKey");
        addTab("Description", "Farm:DescriptionKey", rt::LocatorKind::Step);
        addTab("Tag", "Farm:TagKey");   // a key that treats letter case exactly
        setPageRows(4);
        if (eip)
            setEditInPlace(true);
        else
            setUpdateProcedure([&f, &h] {
                FarmForm(f, h).run();
                h.form = nullptr;   // the window is gone
            });
    }

protected:
    void setup(rt::Window &w, rt::Browse &b) override
    {
        m_h.window = &w;
        m_h.browse = &b;
        if (!m_h.askDelete)
            b.setConfirmDelete([this] { return m_h.confirm; });
        // Descriptions written in lower case show in red.
        b.setCellStyle([](const rt::BrowseRow &row, int column, rt::CellLook *look) {
            const auto *farm = reinterpret_cast<const FarmRecord *>(row.record.constData());
            const QString description = rt::test::text(farm->Description);
            if (column == 1 && !description.isEmpty() && description.front().isLower())
                look->text = 0xFF0000;
        });
        if (m_h.reserves)
            b.setReservesNewRecords(true);
        b.addAfterRefreshHook([this] { ++m_h.reads; });
        if (m_h.refuseChange) {
            b.setRequestAllowed([](int request) { return request != rt::request::Change; });
            b.addAfterRefreshHook([&w] { w.setEnabled(5, false); });
        }
    }

private:
    Harness &m_h;
};

// The farms in columns wider than a list's own default size: 60, 200 and 240 dialog units.
class WideFarmBrowse : public FarmBrowse
{
public:
    WideFarmBrowse(FixtureFiles &f, Harness &h) : FarmBrowse(f, h)
    {
        setFormat("60L(2)|M~Code~@s4@200L(2)|M~Description~@s20@240L(2)|M~Tag~@s6@");
    }
};

// A land form that adds in series.
class LandForm : public rt::FormProcedure
{
public:
    LandForm(FixtureFiles &f, Harness &h) : FormProcedure("EditLand", "Land", *f.relateLand), m_h(h)
    {
        addEntry("&Land:", "Land:LandCode");
        addEntry("&Size:", "Land:Size", "@n8.1");
        setAddsInSeries(true);
    }

protected:
    void setup(rt::Window &w, rt::UpdateForm &) override { m_h.form = &w; }

private:
    Harness &m_h;
};

// The lands of the farm in the farm's buffer: by a range on the code tab, by a filter on the
// other.
class LandBrowse : public rt::BrowseProcedure
{
public:
    LandBrowse(FixtureFiles &f, Harness &h) : BrowseProcedure("Lands", "Lands", *f.relateLand), m_h(h)
    {
        setUpdateProcedure([&f, &h] {
            LandForm(f, h).run();
            h.form = nullptr;
        });
        setFormat("20L(2)|~Land~@s4@40R(2)|~Size~@n8.1@20L(2)|~Farm~@s4@");
        addJoin(f.accessFarmB, "FarmB:FarmNumberKey", {"Land:FarmNumber"});
        addColumn("Land:LandCode");
        addColumn("Land:Size");
        addColumn("FarmB:FarmCode");
        addHidden("Land:FarmNumber");
        const int byFarm = addTab("By farm", "Land:FarmLandKey");
        addRange(byFarm, "Land:FarmNumber", f.farmFile, "Farm:FarmNumber");
        addTab("By code", "Land:LandCodeKey", rt::LocatorKind::Incremental, "(Land:FarmNumber = Farm:FarmNumber)");
        setPageRows(10);
    }

protected:
    void setup(rt::Window &w, rt::Browse &b) override
    {
        m_h.window = &w;
        m_h.browse = &b;
    }

private:
    Harness &m_h;
};

const char *const Codes[] = {"AB", "BA", "CA", "CB", "DA", "EA", "FA", "GA"};
const char *const Descriptions[] = {"Mango", "apple", "Grape", "Banana", "guava", "Kiwi", "Lemon", "Melon"};

void seedFarms(FixtureFiles &f)
{
    for (int i = 0; i < 8; ++i)
        f.addFarm(Codes[i], Descriptions[i]);
}

// Runs `body` on a procedure thread with the fixture files open there.
void start(Harness &h, std::function<void(FixtureFiles &)> body)
{
    ASSERT_TRUE(ProcedureThreads::start([&h, body] {
        FixtureFiles files(h.dir.path());
        h.files = &files;
        body(files);
        h.files = nullptr;
        h.ended = true;
    }));
}

QString code(const rt::BrowseRow &row)
{
    return rt::test::text(reinterpret_cast<const FarmRecord *>(row.record.constData())->FarmCode);
}

QStringList pageCodes(const Harness &h)
{
    QStringList codes;
    for (const auto &r : h.browse->page())
        codes << code(r);
    return codes;
}

namespace desktop = rt::test::desktop;

// The user clicks row `row` of `tree`, which then has the keys with that row highlighted.
bool clickRow(QTreeWidget *tree, int row)
{
    desktop::click(tree->viewport(), tree->visualItemRect(tree->topLevelItem(row)).center());
    return pumpUntil([&] { return tree->hasFocus() && tree->currentItem() == tree->topLevelItem(row); });
}

// The same on the row highlighted now.
bool clickHighlightedRow(QTreeWidget *tree)
{
    return clickRow(tree, tree->currentItem() ? tree->indexOfTopLevelItem(tree->currentItem()) : 0);
}

QString highlightedCode(const Harness &h)
{
    const int sel = h.browse->highlighted();
    return sel < 0 ? QString() : code(h.browse->page()[size_t(sel)]);
}

QTreeWidget *listOf(rt::Window *w)
{
    return qobject_cast<QTreeWidget *>(w->controlWidget(1));
}

// Lets the window's thread handle what was posted.
void settle()
{
    rt::test::pump(100);
}

using BrowseTest = rt::test::WindowTest;

// Opens the farms' list on a thread of its own and waits for its first page.
bool openFarms(Harness &h)
{
    start(h, [&h](FixtureFiles &f) {
        seedFarms(f);
        h.response = FarmBrowse(f, h).run();
    });
    return pumpUntil([&h] { return h.window && h.window->isOpen() && !h.browse->page().empty(); });
}

// Opens the farms' list with BA highlighted; its list, or nullptr.
QTreeWidget *farmsOnBA(Harness &h)
{
    if (!openFarms(h))
        return nullptr;
    QTreeWidget *tree = listOf(h.window);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Down);
    settle();
    return highlightedCode(h) == QLatin1String("BA") ? tree : nullptr;
}

// Another thread of this program adds farm BB (Plum) on its connection of its own.
bool anotherThreadAddsPlum(Harness &h)
{
    bool written = false;
    return ProcedureThreads::start([&h, &written] {
        FixtureFiles other(h.dir.path());
        other.addFarm("BB", "Plum");
        written = true;
    }) && pumpUntil([&] { return written; });
}

// Another station: a connection of its own to the fixture's database, outside this process's
// record files.
class OtherStation
{
public:
    explicit OtherStation(const Harness &h) : m_database(h.dir.path(), true) {}

    void exec(const char *sql)
    {
        EXPECT_EQ(sqlite3_exec(m_database.db(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    // The first column of the first row, trimmed; empty when none.
    QString text(const char *sql)
    {
        sqlite3_stmt *q = m_database.prepare(sql);
        QString value;
        if (sqlite3_step(q) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0))).trimmed();
        sqlite3_reset(q);
        return value;
    }

private:
    rt::test::RawDatabase m_database;
};

// The tag the list shows for the farm with this code; empty when not on the page.
QString shownTag(const Harness &h, const char *farmCode)
{
    for (const auto &r : h.browse->page())
        if (code(r) == QLatin1String(farmCode))
            return rt::test::text(reinterpret_cast<const FarmRecord *>(r.record.constData())->Tag);
    return QString();
}

// Closes these lists with their Close buttons, each waited for.
void closeFarms(std::initializer_list<Harness *> lists)
{
    for (Harness *h : lists) {
        h->window->post(Event::Accepted, h->window->number("?Close"));
        ASSERT_TRUE(pumpUntil([h] { return h->ended; }));
    }
}

} // namespace

TEST_F(BrowseTest, TabsOrderTheListAndLocatorsFindRows)
{
    Harness h;
    start(h, [&h](FixtureFiles &f) {
        seedFarms(f);
        h.response = FarmBrowse(f, h).run();
    });
    ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen() && !h.browse->page().empty(); }));
    EXPECT_EQ(pageCodes(h), QStringList({"AB", "BA", "CA", "CB"}));
    EXPECT_TRUE(h.window->isHidden(2));   // Select: not a lookup

    // Incremental locator, letter case ignored as the key says; Backspace takes one back.
    QTreeWidget *tree = listOf(h.window);
    QTest::keyClicks(tree, "cb");
    settle();
    EXPECT_EQ(h.browse->locatorText(), "CB");
    EXPECT_EQ(highlightedCode(h), "CB");
    QTest::keyClick(tree, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(highlightedCode(h), "CA");
    QTest::keyClick(tree, Qt::Key_Home);
    QTest::keyClicks(tree, "zz");   // after the last: the last page
    settle();
    EXPECT_EQ(highlightedCode(h), "GA");
    EXPECT_EQ(pageCodes(h), QStringList({"DA", "EA", "FA", "GA"}));
    QTest::keyClicks(tree, QString(45, QLatin1Char('x')));
    settle();
    EXPECT_EQ(h.browse->locatorText().size(), 39);
    // Scrolling clears the search text and reads pages past the edge.
    QTest::keyClick(tree, Qt::Key_Home);
    settle();
    EXPECT_TRUE(h.browse->locatorText().isEmpty());
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(tree, Qt::Key_Down);
    settle();
    EXPECT_EQ(highlightedCode(h), "DA");
    EXPECT_EQ(pageCodes(h), QStringList({"BA", "CA", "CB", "DA"}));
    QTest::keyClick(tree, Qt::Key_End);
    settle();
    EXPECT_EQ(highlightedCode(h), "GA");

    // The thumb stands by the highlighted row's value; dragging it moves the list there.
    auto *bar = tree->findChild<QScrollBar *>(QStringLiteral("orvaThumb"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->value(), 1000);
    // The view itself never scrolls away from its page: the first row stays in sight.
    EXPECT_GE(tree->visualItemRect(tree->topLevelItem(0)).top(), 0);
    auto drag = [&](int to) {
        bar->setSliderDown(true);
        bar->setSliderPosition(to);
        bar->setSliderDown(false);
        settle();
    };
    drag(0);
    EXPECT_EQ(highlightedCode(h), "AB");
    EXPECT_EQ(bar->value(), 0);
    drag(600);
    EXPECT_GT(highlightedCode(h), "CA");
    EXPECT_LT(highlightedCode(h), "GA");
    const int middle = bar->value();
    EXPECT_GT(middle, 0);
    EXPECT_LT(middle, 1000);
    drag(1000);
    EXPECT_EQ(highlightedCode(h), "GA");

    // The second tab orders by description, without letter case; its step locator takes one
    // character at a time.
    h.window->setValue(h.window->number("?CurrentTab"), 2);
    h.window->post(Event::NewSelection, h.window->number("?CurrentTab"));
    settle();
    EXPECT_EQ(pageCodes(h), QStringList({"BA", "CB", "CA", "DA"}));   // apple Banana Grape guava
    EXPECT_EQ(h.window->row(1, 1).value(2).toInt(), 0xFF0000);          // "apple" in red
    QTest::keyClicks(tree, "m");
    settle();
    EXPECT_EQ(highlightedCode(h), "AB");   // Mango
    QTest::keyClicks(tree, "l");
    settle();
    EXPECT_EQ(h.browse->locatorText(), "L");
    EXPECT_EQ(highlightedCode(h), "FA");   // Lemon

    // On a key that treats letter case exactly the text is compared as typed: "c" follows
    // every upper-case tag.
    h.window->setValue(h.window->number("?CurrentTab"), 3);
    h.window->post(Event::NewSelection, h.window->number("?CurrentTab"));
    settle();
    QTest::keyClicks(tree, "c");
    settle();
    EXPECT_EQ(h.browse->locatorText(), "c");
    EXPECT_EQ(highlightedCode(h), "GA");
    QTest::keyClick(tree, Qt::Key_Backspace);
    QTest::keyClicks(tree, "C");
    settle();
    EXPECT_EQ(highlightedCode(h), "CA");

    h.window->post(Event::Accepted, h.window->number("?Close"));
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
    EXPECT_EQ(h.response, rt::response::Completed);
}

TEST_F(BrowseTest, ChildListShowsOnlyTheParentsRows)
{
    Harness h;
    start(h, [&h](FixtureFiles &f) {
        const quint32 one = f.addFarm("ONE");
        const quint32 two = f.addFarm("TWO");
        f.addLand(one, "A1");
        f.addLand(two, "B1");
        f.addLand(two, "B3");
        f.addLand(two, "B2");
        f.addLand(one, "A2");
        f.farm.FarmNumber = two;   // the parent browse's highlighted record
        h.response = LandBrowse(f, h).run();
    });
    ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen() && !h.browse->page().empty(); }));
    auto lands = [&] {
        QStringList codes;
        for (const auto &r : h.browse->page())
            codes << rt::test::text(reinterpret_cast<const LandRecord *>(r.record.constData())->LandCode);
        return codes;
    };
    EXPECT_EQ(lands(), QStringList({"B3", "B2", "B1"}));   // the key's code is descending
    EXPECT_EQ(h.window->displayedRow(1, 1).value(2), "TWO");  // the joined farm's code
    const int sheet = h.window->number("?CurrentTab");
    h.window->setValue(sheet, 2);
    h.window->post(Event::NewSelection, sheet);
    settle();
    EXPECT_EQ(lands(), QStringList({"B1", "B2", "B3"}));   // the filter, read against the parent
    QTest::keyClicks(listOf(h.window), "b2");
    settle();
    EXPECT_EQ(lands().value(h.browse->highlighted()), "B2");
    h.window->post(Event::Accepted, h.window->number("?Close"));
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
}

// A child list whose rows all share their order's values (a parent's many lines): the thumb
// goes by the highlighted row's place among them, and dragged to the end or the start it shows
// the last or the first rows, on a range and on a filter alike.
TEST_F(BrowseTest, ChildListWithOneOrderValuePlacesTheThumbByTheRow)
{
    Harness h;
    std::vector<qint32> numbers;
    start(h, [&h, &numbers](FixtureFiles &f) {
        const quint32 one = f.addFarm("ONE");
        const quint32 two = f.addFarm("TWO");
        f.addLand(one, "B");
        for (int i = 0; i < 300; ++i)
            numbers.push_back(f.addLand(two, "B"));
        f.addLand(one, "B");
        f.farm.FarmNumber = two;
        h.response = LandBrowse(f, h).run();
    });
    ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen() && !h.browse->page().empty(); }));
    QTreeWidget *tree = listOf(h.window);
    auto *bar = tree->findChild<QScrollBar *>(QStringLiteral("orvaThumb"));
    ASSERT_TRUE(bar);
    auto highlightedNumber = [&] {
        return reinterpret_cast<const LandRecord *>(h.browse->page()[size_t(h.browse->highlighted())].record.constData())
            ->LandNumber;
    };
    auto drag = [&](int to) {
        bar->setSliderDown(true);
        bar->setSliderPosition(to);
        bar->setSliderDown(false);
        settle();
    };
    const int sheet = h.window->number("?CurrentTab");
    for (int tab : {1, 2}) {
        SCOPED_TRACE(tab);
        h.window->setValue(sheet, tab);
        h.window->post(Event::NewSelection, sheet);
        settle();
        EXPECT_EQ(highlightedNumber(), numbers.front());
        EXPECT_EQ(bar->value(), 0);
        QTest::keyClick(tree, Qt::Key_End);
        settle();
        EXPECT_EQ(highlightedNumber(), numbers.back());
        EXPECT_EQ(bar->value(), 1000);
        drag(0);
        EXPECT_EQ(highlightedNumber(), numbers.front());
        EXPECT_EQ(bar->value(), 0);
        drag(500);   // row 150 of 0..299 stands at 150 / 299 of the way
        EXPECT_EQ(highlightedNumber(), numbers[150]);
        EXPECT_EQ(bar->value(), 502);
        drag(1000);
        EXPECT_EQ(highlightedNumber(), numbers.back());
        EXPECT_EQ(bar->value(), 1000);
        EXPECT_EQ(h.browse->page().size(), 10u);   // the last page, full
    }
    h.window->post(Event::Accepted, h.window->number("?Close"));
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
}

TEST_F(BrowseTest, HeaderClicksSortByColumnsAndShiftClickGoesBackToTheKey)
{
    Harness h;
    start(h, [&h](FixtureFiles &f) {
        f.addFarm("A", "Same");
        f.addFarm("B", "Other");
        f.addFarm("C", "Same");
        f.addFarm("D", "Other");
        // Tags decide between equal descriptions.
        for (const auto &[c, tag] : {std::pair{"A", "t2"}, {"B", "t9"}, {"C", "t1"}, {"D", "t0"}}) {
            rt::test::setText(f.farm.FarmCode, c);
            ASSERT_TRUE(f.accessFarm.fetch(rt::test::farmkey::Code));
            rt::test::setText(f.farm.Tag, tag);
            ASSERT_TRUE(f.accessFarm.update());
        }
        h.response = FarmBrowse(f, h).run();
    });
    ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen() && !h.browse->page().empty(); }));
    QHeaderView *header = listOf(h.window)->header();
    auto click = [&](int section, Qt::KeyboardModifiers mods) {
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, mods, at);
        settle();
    };
    click(1, Qt::NoModifier);
    click(2, Qt::ControlModifier);
    EXPECT_EQ(pageCodes(h), QStringList({"D", "B", "C", "A"}));
    EXPECT_EQ(h.browse->headers(), QStringList({"Code", "Description [+1]", "Tag [+2]"}));
    click(2, Qt::ControlModifier);   // Ctrl on a sorting column reverses it
    EXPECT_EQ(pageCodes(h), QStringList({"B", "D", "A", "C"}));
    EXPECT_EQ(h.browse->headers(), QStringList({"Code", "Description [+1]", "Tag [-2]"}));
    // The locator now searches the first sort column.
    QTest::keyClicks(listOf(h.window), "s");
    settle();
    EXPECT_EQ(highlightedCode(h), "A");
    click(1, Qt::ShiftModifier);
    EXPECT_EQ(pageCodes(h), QStringList({"A", "B", "C", "D"}));
    EXPECT_EQ(h.browse->headers(), QStringList({"Code", "Description", "Tag"}));
    click(1, Qt::NoModifier);
    click(1, Qt::NoModifier);   // again on the one sorting column: descending
    EXPECT_EQ(h.browse->headers().value(1), "Description [-]");
    const QStringList descending = pageCodes(h);   // "Same" before "Other"
    EXPECT_EQ(QSet<QString>(descending.begin(), descending.begin() + 2), QSet<QString>({"A", "C"}));
    h.window->post(Event::Accepted, h.window->number("?Close"));
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
}

// A language switch translates the headers of an open list; a tab, a header click or a sort
// cleared later orders the list under those headers, never under the ones it opened with.
TEST_F(BrowseTest, HeadersTranslatedWhileOpenStayThroughTabsAndHeaderSorts)
{
    Harness h;
    ASSERT_TRUE(openFarms(h));
    const int list = h.window->number("?Browse:1");
    const int sheet = h.window->number("?CurrentTab");
    QHeaderView *header = listOf(h.window)->header();
    auto click = [&](int section, Qt::KeyboardModifiers mods) {
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, mods, at);
        settle();
    };
    // The switch puts the headers as designed back, then the translated ones in their place.
    auto translate = [&](const QStringList &words) {
        h.window->setHeaders(list, h.window->designedHeaders(list));
        h.window->setHeaders(list, words);
    };
    const QStringList afrikaans{"Kode", "Beskrywing", "Etiket"};
    translate(afrikaans);
    h.window->setValue(sheet, 2);
    h.window->post(Event::NewSelection, sheet);
    settle();
    EXPECT_EQ(h.browse->headers(), afrikaans) << "after another tab";
    click(1, Qt::NoModifier);
    EXPECT_EQ(h.browse->headers(), QStringList({"Kode", "Beskrywing [+]", "Etiket"}));

    // Sorted by a header while the language changes back: the marks go with the old words.
    translate({"Code", "Description", "Tag"});
    click(2, Qt::ControlModifier);
    EXPECT_EQ(h.browse->headers(), QStringList({"Code", "Description [+1]", "Tag [+2]"}));
    translate(afrikaans);
    click(0, Qt::ShiftModifier);
    EXPECT_EQ(h.browse->headers(), afrikaans) << "after the header order was cleared";
    h.window->setValue(sheet, 1);
    h.window->post(Event::NewSelection, sheet);
    settle();
    EXPECT_EQ(h.browse->headers(), afrikaans) << "back on the first tab";
    closeFarms({&h});
}

TEST_F(BrowseTest, LookupLeavesTheChosenRecordOrPutsTheBufferBack)
{
    for (const bool choose : {true, false}) {
        SCOPED_TRACE(choose ? "chosen" : "closed");
        Harness h;
        FarmRecord before{};
        start(h, [&h, &before](FixtureFiles &f) {
            seedFarms(f);
            std::memset(&f.farm, 0, sizeof f.farm);
            rt::test::setText(f.farm.FarmCode, "C");
            std::memcpy(&before, &f.farm, sizeof before);
            auto &ctx = rt::ThreadContext::current();
            ctx.globalRequest = rt::request::Select;
            h.response = FarmBrowse(f, h).run();
            h.farmAfter = f.farm;
        });
        ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen() && !h.browse->page().empty(); }));
        EXPECT_EQ(highlightedCode(h), "CA");   // opens at the code in the buffer
        EXPECT_FALSE(h.window->isHidden(2));
        EXPECT_EQ(rt::ThreadContext::current().globalRequest, 0);
        QTest::keyClick(listOf(h.window), Qt::Key_Down);
        settle();
        EXPECT_EQ(highlightedCode(h), "CB");
        // Each row carries the code, the description with its colours, the tag, then the
        // hidden record number.
        const QVariantList row = h.window->row(1, h.browse->highlighted() + 1);
        ASSERT_EQ(row.size(), 8);
        EXPECT_EQ(row.last().value<rt::Decimal>().toString(), "4");
        EXPECT_EQ(row.value(2).toInt(), -1);   // "Banana": the list's own colour
        h.window->post(Event::Accepted, choose ? 2 : h.window->number("?Close"));
        ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
        if (choose) {
            EXPECT_EQ(h.response, rt::response::Completed);
            EXPECT_EQ(rt::test::text(h.farmAfter.FarmCode), "CB");
            EXPECT_EQ(rt::test::packed(h.farmAfter.FarmNumber), 4u);
            EXPECT_EQ(rt::test::text(h.farmAfter.Description), "Banana");
        } else {
            EXPECT_EQ(h.response, rt::response::Cancelled);
            EXPECT_EQ(std::memcmp(&h.farmAfter, &before, sizeof before), 0);
        }
    }
}

TEST_F(BrowseTest, InsertChangeAndDeleteGoThroughTheForm)
{
    Harness h;
    rt::RecordingErrorSink errors;
    rt::ErrorHandler::setDefaultSink(errors.sink());
    qint64 records = -1;
    start(h, [&](FixtureFiles &f) {
        seedFarms(f);
        f.addLand(1, "L1");   // farm AB has a land: its delete is restricted
        h.response = FarmBrowse(f, h).run();
    });
    ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen() && !h.browse->page().empty(); }));
    auto stored = [&] { return h.files->farmFile.records(); };

    // Insert (the Insert key on the list), cancelled: the form shows the next number, but no
    // record is written for it, so Cancel leaves nothing.
    QTest::keyClick(listOf(h.window), Qt::Key_Insert);
    ASSERT_TRUE(pumpUntil([&] { return h.form && h.form->isOpen(); }));
    EXPECT_EQ(h.formRequest, rt::request::Insert);
    records = stored();
    EXPECT_EQ(records, 8);
    EXPECT_EQ(rt::test::packed(h.files->farm.FarmNumber), 9u);
    h.form->post(Event::Accepted, h.form->number("?Cancel"));
    ASSERT_TRUE(pumpUntil([&] { return h.form == nullptr; }));
    settle();
    EXPECT_EQ(stored(), 8);

    // Insert, completed: the new record is written and highlighted.
    h.window->post(Event::Accepted, 3);
    ASSERT_TRUE(pumpUntil([&] { return h.form && h.form->isOpen(); }));
    h.form->setValue(2, QString("NEW"));
    h.form->setValue(4, QString("Newly added"));
    h.form->setValue(6, QString("nw"));
    h.form->post(Event::Accepted, h.form->number("?OK"));
    ASSERT_TRUE(pumpUntil([&] { return h.form == nullptr; }));
    settle();
    EXPECT_EQ(stored(), 9);
    EXPECT_EQ(highlightedCode(h), "NEW");

    // Change of the highlighted record.
    h.window->post(Event::Accepted, 4);
    ASSERT_TRUE(pumpUntil([&] { return h.form && h.form->isOpen(); }));
    EXPECT_EQ(h.formRequest, rt::request::Change);
    EXPECT_EQ(h.form->value(2).toString(), "NEW");
    h.form->setValue(4, QString("Changed"));
    h.form->post(Event::Accepted, h.form->number("?OK"));
    ASSERT_TRUE(pumpUntil([&] { return h.form == nullptr; }));
    settle();
    EXPECT_EQ(rt::test::text(reinterpret_cast<const FarmRecord *>(h.browse->page()[size_t(h.browse->highlighted())].record.constData())->Description),
              "Changed");

    // A duplicate code is refused by the manager and the form stays open with the entries.
    h.window->post(Event::Accepted, 4);
    ASSERT_TRUE(pumpUntil([&] { return h.form && h.form->isOpen(); }));
    h.form->setValue(2, QString("AB"));
    h.form->post(Event::Accepted, h.form->number("?OK"));
    settle();
    EXPECT_TRUE(h.form->isOpen());
    EXPECT_EQ(h.form->value(2).toString(), "AB");
    ASSERT_FALSE(errors.messages().empty());
    EXPECT_EQ(errors.messages().back().title, "Duplicate Key Error");
    h.form->post(Event::Accepted, h.form->number("?Cancel"));
    ASSERT_TRUE(pumpUntil([&] { return h.form == nullptr; }));
    settle();

    // Delete: confirmed, it goes; a farm with lands is refused and stays.
    h.window->post(Event::Accepted, 5);
    settle();
    EXPECT_EQ(stored(), 8);
    QTest::keyClick(listOf(h.window), Qt::Key_Home);
    settle();
    EXPECT_EQ(highlightedCode(h), "AB");
    errors.clear();
    h.window->post(Event::Accepted, 5);
    settle();
    EXPECT_EQ(stored(), 8);
    ASSERT_FALSE(errors.messages().empty());
    EXPECT_EQ(errors.messages().back().title, "Referential Integrity Delete Error");
    EXPECT_EQ(highlightedCode(h), "AB");

    h.window->post(Event::Accepted, h.window->number("?Close"));
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
    rt::ErrorHandler::setDefaultSink({});
}

// A farm form whose description and tag entries have leave rules that log each run ("4", or
// "4 at OK" while OK accepts every field); the tag's rule keeps the form open at the first OK.
class RuledFarmForm : public FarmForm
{
public:
    RuledFarmForm(FixtureFiles &f, Harness &h, QStringList &log) : FarmForm(f, h), m_log(log) {}

protected:
    void setup(rt::Window &w, rt::UpdateForm &form) override
    {
        FarmForm::setup(w, form);
        for (const int entry : {4, 6})
            form.setLeaveRule(entry, [this, entry, &form] {
                m_log << QString::number(entry) + (form.acceptingAll() ? QStringLiteral(" at OK") : QString());
                return !(entry == 6 && form.acceptingAll() && std::exchange(m_refuse, false));
            });
    }

private:
    QStringList &m_log;
    bool m_refuse = true;
};

// An entry's leave rule runs when the entry is left, typed into or not, and OK runs every rule
// before it writes, the rule of the entry OK came from once: left for OK with the mouse, it runs
// at OK only; typed into and accepted by Enter, it ran as it was accepted and OK leaves it. A rule
// that answers false at OK keeps the form open and nothing is written.
TEST_F(BrowseTest, LeaveRulesRunAsTheirEntryIsLeftAndOnceAtOk)
{
    Harness h;
    QStringList log;
    qint64 records = -1;
    start(h, [&](FixtureFiles &f) {
        ASSERT_TRUE(f.accessFarm.open());
        for (int form = 0; form < 2; ++form) {
            f.accessFarm.primeRecord();
            rt::ThreadContext::current().globalRequest = rt::request::Insert;
            RuledFarmForm(f, h, log).run();
            h.form = nullptr;
        }
        records = f.farmFile.records();
        f.accessFarm.close();
    });
    auto opened = [&] { return h.form && h.form->isOpen() && h.form->widget()->isActiveWindow(); };
    ASSERT_TRUE(pumpUntil(opened));
    rt::Window *form = h.form;
    form->setValue(2, QString("N1"));
    desktop::click(form->controlWidget(4));
    ASSERT_TRUE(pumpUntil([&] { return form->controlWidget(4)->hasFocus(); }));
    desktop::key(Qt::Key_Tab);
    ASSERT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == form->controlWidget(6); }));
    settle();
    EXPECT_EQ(log, QStringList({"4"}));
    desktop::click(form->controlWidget(form->number("?OK")));
    EXPECT_TRUE(pumpUntil([&] { return log.size() >= 3; }));
    settle();
    EXPECT_EQ(log, QStringList({"4", "4 at OK", "6 at OK"}));
    ASSERT_EQ(h.form, form);
    desktop::click(form->controlWidget(form->number("?OK")));
    ASSERT_TRUE(pumpUntil([&] { return h.form != form; }));
    EXPECT_EQ(log, QStringList({"4", "4 at OK", "6 at OK", "4 at OK", "6 at OK"}));

    log.clear();
    ASSERT_TRUE(pumpUntil(opened));
    form = h.form;
    form->setValue(2, QString("N2"));
    desktop::click(form->controlWidget(6));
    ASSERT_TRUE(pumpUntil([&] { return form->controlWidget(6)->hasFocus(); }));
    desktop::type(QStringLiteral("t2"));
    desktop::key(Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
    EXPECT_EQ(log, QStringList({"6", "4 at OK"}));
    EXPECT_EQ(records, 2);
}

// Another station changes the record while the form is open: OK is refused once, the form then
// shows the other station's change in the fields the user left alone and keeps the user's own,
// and the second OK saves both. A write that waits past its lock time says so in plain words.
TEST_F(BrowseTest, ChangedByAnotherStationTakesTheirChangesAndTheSecondOkSaves)
{
    Harness h;
    rt::RecordingErrorSink errors;
    rt::ErrorHandler::setDefaultSink(errors.sink());
    start(h, [&](FixtureFiles &f) {
        seedFarms(f);
        h.response = FarmBrowse(f, h).run();
    });
    ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen() && !h.browse->page().empty(); }));
    EXPECT_EQ(highlightedCode(h), "AB");
    sqlite3 *other = nullptr;   // the other station's own connection
    ASSERT_EQ(sqlite3_open(h.dir.file(QStringLiteral("orva.vrx")).toUtf8().constData(), &other), SQLITE_OK);
    auto storedFarm = [&] {
        sqlite3_stmt *q = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(other, "SELECT Description, Tag FROM FARM WHERE FarmCode = 'AB'", -1, &q, nullptr),
                  SQLITE_OK);
        QStringList row;
        if (sqlite3_step(q) == SQLITE_ROW)
            row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0))).trimmed()
                << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 1))).trimmed();
        sqlite3_finalize(q);
        return row;
    };
    auto answerMessage = [](const char *text) {
        QMessageBox *box = nullptr;
        EXPECT_TRUE(pumpUntil([&] { return (box = rt::test::messageBox()) != nullptr; })) << text;
        if (!box)
            return;
        EXPECT_EQ(box->text(), QString::fromUtf8(text));
        QTest::keyClick(box, Qt::Key_Return);
        pumpUntil([] { return rt::test::messageBox() == nullptr; });
    };

    h.window->post(Event::Accepted, 4);
    ASSERT_TRUE(pumpUntil([&] { return h.form && h.form->isOpen(); }));
    h.form->setValue(4, QString("Mine"));
    ASSERT_EQ(sqlite3_exec(other, "UPDATE FARM SET Tag = 'theirs' WHERE FarmCode = 'AB'", nullptr, nullptr, nullptr),
              SQLITE_OK);

    h.form->post(Event::Accepted, h.form->number("?OK"));
    answerMessage("The form now shows the record as the other station saved it, with your own changes kept. "
                  "Check it and choose OK again to save it.");
    ASSERT_FALSE(errors.messages().empty());
    EXPECT_EQ(errors.messages().back().text, "This record was changed by another station.");
    ASSERT_TRUE(h.form && h.form->isOpen());
    EXPECT_EQ(h.form->value(2).toString(), "AB");
    EXPECT_EQ(h.form->value(4).toString(), "Mine");
    EXPECT_EQ(h.form->value(6).toString(), "theirs");
    EXPECT_EQ(storedFarm(), QStringList({"Mango", "theirs"}));

    // While the other station holds its write open, OK waits its lock time and says why.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    errors.clear();
    h.form->post(Event::Accepted, h.form->number("?OK"));
    ASSERT_TRUE(pumpUntil([&] { return !errors.messages().empty(); }));
    EXPECT_EQ(errors.messages().back().title, "Not saved");
    EXPECT_EQ(errors.messages().back().text, "Another window or user is saving. Try again.");
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    settle();
    ASSERT_TRUE(h.form && h.form->isOpen());

    h.form->post(Event::Accepted, h.form->number("?OK"));
    ASSERT_TRUE(pumpUntil([&] { return h.form == nullptr; }));
    EXPECT_EQ(storedFarm(), QStringList({"Mine", "theirs"}));
    sqlite3_close(other);

    h.window->post(Event::Accepted, h.window->number("?Close"));
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
    rt::ErrorHandler::setDefaultSink({});
}

TEST_F(BrowseTest, RecordNavigationReopensTheFormOnTheNextRecord)
{
    Harness h;
    start(h, [&h](FixtureFiles &f) {
        seedFarms(f);
        h.response = FarmBrowse(f, h).run();
    });
    ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen() && !h.browse->page().empty(); }));
    h.window->post(Event::Accepted, 4);
    ASSERT_TRUE(pumpUntil([&] { return h.form && h.form->isOpen(); }));
    EXPECT_EQ(h.form->value(2).toString(), "AB");
    h.form->setValue(4, QString("Mango trees"));
    EXPECT_TRUE(h.form->toolbarPressed(rt::ToolbarButton::Down));
    ASSERT_TRUE(pumpUntil([&] { return h.formCalls == 2 && h.form && h.form->isOpen(); }));
    EXPECT_EQ(h.form->value(2).toString(), "BA");
    h.form->post(Event::Accepted, h.form->number("?Cancel"));
    ASSERT_TRUE(pumpUntil([&] { return h.form == nullptr; }));
    settle();
    EXPECT_EQ(highlightedCode(h), "BA");
    EXPECT_EQ(rt::test::text(reinterpret_cast<const FarmRecord *>(h.browse->page().front().record.constData())->Description),
              "Mango trees");
    h.window->post(Event::Accepted, h.window->number("?Close"));
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
}

TEST_F(BrowseTest, EditInPlaceSavesByRowAndEscDropsANewRow)
{
    Harness h;
    start(h, [&h](FixtureFiles &f) {
        seedFarms(f);
        h.response = FarmBrowse(f, h, true).run();
    });
    ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen() && !h.browse->page().empty(); }));
    auto stored = [&] { return h.files->farmFile.records(); };
    auto editor = [&](int column) {
        QTreeWidget *tree = listOf(h.window);
        return qobject_cast<QLineEdit *>(tree->itemWidget(tree->topLevelItem(h.browse->highlighted()), column));
    };

    // Change in place; Down saves without asking and goes on in the same column of the next row.
    h.window->post(Event::Accepted, 4);
    ASSERT_TRUE(pumpUntil([&] { return editor(1) != nullptr; }));
    QTest::keyClick(editor(0), Qt::Key_Tab);
    settle();
    QLineEdit *description = editor(1);
    ASSERT_TRUE(description);
    description->setText("Mangoes");
    QTest::keyClick(description, Qt::Key_Down);
    ASSERT_TRUE(pumpUntil([&] { return highlightedCode(h) == "BA" && editor(1); }));
    EXPECT_EQ(rt::test::text(reinterpret_cast<const FarmRecord *>(h.browse->page().front().record.constData())->Description),
              "Mangoes");
    EXPECT_TRUE(editor(1)->hasFocus() || QApplication::focusWidget() == nullptr);
    EXPECT_EQ(editor(1)->text(), "apple");
    QTest::keyClick(editor(1), Qt::Key_Escape);
    settle();
    EXPECT_EQ(editor(1), nullptr);

    // A new row: nothing is written while it is open; Esc removes the row.
    const int rows = int(h.browse->page().size());
    h.window->post(Event::Accepted, 3);
    ASSERT_TRUE(pumpUntil([&] { return editor(0) != nullptr; }));
    EXPECT_EQ(stored(), 8);
    EXPECT_EQ(int(h.browse->page().size()), rows + 1);
    QTest::keyClick(editor(0), Qt::Key_Escape);
    settle();
    EXPECT_EQ(stored(), 8);
    EXPECT_EQ(int(h.browse->page().size()), rows);

    // A new row whose write fails (a code already used) stays open with its entries.
    h.window->post(Event::Accepted, 3);
    ASSERT_TRUE(pumpUntil([&] { return editor(0) != nullptr; }));
    editor(0)->setText("AB");
    editor(2)->setText("ab2");
    QTest::keyClick(editor(0), Qt::Key_Return);
    settle();
    ASSERT_TRUE(editor(0));
    EXPECT_EQ(editor(0)->text(), "AB");
    EXPECT_EQ(stored(), 8);

    // Corrected, it is saved with Enter.
    editor(0)->setText("ZZ");
    editor(1)->setText("Zucchini");
    editor(2)->setText("zz");
    QTest::keyClick(editor(0), Qt::Key_Return);
    settle();
    EXPECT_EQ(stored(), 9);
    EXPECT_EQ(highlightedCode(h), "ZZ");
    EXPECT_EQ(editor(0), nullptr);

    h.window->post(Event::Accepted, h.window->number("?Close"));
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
}

// Edit in place: a new row opens before or after the highlighted row, or after the last row of
// the list; Delete deletes without asking, asks the browse's confirmation, or is not offered.
TEST_F(BrowseTest, EditInPlaceOpensNewRowsAtTheInsertPointAndDeletesAsItsActionSays)
{
    Harness h;
    h.confirm = false;   // the browse's own confirmation answers No
    rt::RecordingErrorSink errors;
    rt::ErrorHandler::setDefaultSink(errors.sink());
    start(h, [&h](FixtureFiles &f) {
        seedFarms(f);
        f.addLand(1, "L1");   // farm AB has a land: its delete is restricted
        h.response = FarmBrowse(f, h, true).run();
    });
    ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen() && !h.browse->page().empty(); }));
    rt::EditInPlace *eip = h.browse->editInPlace();
    ASSERT_TRUE(eip);
    QTreeWidget *tree = listOf(h.window);
    auto highlightSecond = [&] {
        QTest::keyClick(tree, Qt::Key_Home);
        QTest::keyClick(tree, Qt::Key_Down);
        settle();
        ASSERT_EQ(highlightedCode(h), "BA");
    };

    const struct
    {
        int point;
        QStringList page;   // the new row is the blank one, and it is highlighted
    } inserts[] = {
        {rt::eipinsert::After, {"AB", "BA", "", "CA", "CB"}},
        {rt::eipinsert::Before, {"AB", "", "BA", "CA", "CB"}},
        {rt::eipinsert::Append, {"DA", "EA", "FA", "GA", ""}},
    };
    for (const auto &c : inserts) {
        SCOPED_TRACE(c.point);
        highlightSecond();
        eip->setInsertPoint(c.point);
        h.window->post(Event::Accepted, 3);
        ASSERT_TRUE(pumpUntil([&] { return eip->isEditing(); }));
        EXPECT_EQ(pageCodes(h), c.page);
        EXPECT_EQ(h.browse->highlighted(), int(c.page.indexOf(QString())));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(pumpUntil([&] { return !eip->isEditing(); }));
    }
    EXPECT_EQ(h.files->farmFile.records(), 8);

    // Delete: asked (and refused by the confirmation), then not offered at all, then without a
    // question; the relation's restriction still holds for a farm with lands.
    auto stored = [&] { return h.files->farmFile.records(); };
    highlightSecond();
    eip->setDeleteAction(rt::eipaction::Prompted);
    h.window->post(Event::Accepted, 5);
    settle();
    EXPECT_EQ(stored(), 8);
    eip->setDeleteAction(rt::eipaction::Never);
    h.browse->refresh();
    EXPECT_FALSE(h.window->isEnabled(5));
    QTest::keyClick(tree, Qt::Key_Delete);
    h.browse->deleteHighlighted();
    settle();
    EXPECT_EQ(stored(), 8);
    eip->setDeleteAction(rt::eipaction::Always);
    h.browse->refresh();
    EXPECT_TRUE(h.window->isEnabled(5));
    h.window->post(Event::Accepted, 5);
    settle();
    EXPECT_EQ(stored(), 7);
    EXPECT_FALSE(pageCodes(h).contains("BA"));
    QTest::keyClick(tree, Qt::Key_Home);
    settle();
    ASSERT_EQ(highlightedCode(h), "AB");
    errors.clear();
    h.window->post(Event::Accepted, 5);
    settle();
    EXPECT_EQ(stored(), 7);
    ASSERT_FALSE(errors.messages().empty());
    EXPECT_EQ(errors.messages().back().title, "Referential Integrity Delete Error");

    h.window->post(Event::Accepted, h.window->number("?Close"));
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
    rt::ErrorHandler::setDefaultSink({});
}

// Fixed columns: the code column stays in sight when the list is scrolled to its last column,
// and the mouse on it (clicks, double-clicks, the wheel, its header) does what it does on the
// list; keys, type-ahead and paging go on in the list and leave the columns scrolled.
TEST_F(BrowseTest, FixedColumnsStayInSightAndTakeTheListsMouse)
{
    Harness h;
    start(h, [&h](FixtureFiles &f) {
        seedFarms(f);
        h.response = FarmBrowse(f, h).run();
    });
    ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen() && !h.browse->page().empty(); }));
    QTreeWidget *tree = listOf(h.window);
    tree->setFocus();
    rt::setFixedColumns(tree, 1);
    EXPECT_EQ(rt::fixedColumns(tree), 1);
    tree->setColumnWidth(2, 3 * tree->viewport()->width());   // the last column runs far past the edge
    rt::test::pump();
    auto *fixed = tree->findChild<QTreeView *>(QStringLiteral("orvaFixedColumns"));
    ASSERT_TRUE(fixed);
    QScrollBar *across = tree->horizontalScrollBar();
    ASSERT_GT(across->maximum(), 0);
    across->setValue(across->maximum());
    rt::test::pump();

    // The code column has scrolled out of the list's own rows; the fixed part shows it whole,
    // row for row beside the list's.
    EXPECT_LT(tree->visualRect(tree->model()->index(0, 0)).right(), 0);
    EXPECT_TRUE(fixed->isVisible());
    EXPECT_EQ(fixed->geometry().topLeft(), QPoint(tree->frameWidth(), tree->frameWidth()));
    EXPECT_EQ(fixed->width(), tree->columnWidth(0));
    EXPECT_TRUE(fixed->isColumnHidden(1) && fixed->isColumnHidden(2));
    const QRect cell = fixed->visualRect(fixed->model()->index(2, 0));
    EXPECT_TRUE(fixed->viewport()->rect().contains(cell));
    EXPECT_EQ(cell.top(), tree->visualRect(tree->model()->index(2, 1)).top());
    EXPECT_EQ(fixed->model()->index(2, 0).data().toString().trimmed(), "CA");

    // A click highlights the row and leaves the columns scrolled where they were.
    QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {}, cell.center());
    settle();
    EXPECT_EQ(highlightedCode(h), "CA");
    EXPECT_EQ(across->value(), across->maximum());
    EXPECT_TRUE(tree->hasFocus());

    // The wheel moves down the rows as on the list.
    QWheelEvent wheel(QPointF(cell.center()), QPointF(fixed->viewport()->mapToGlobal(cell.center())), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(fixed->viewport(), &wheel);
    settle();
    EXPECT_NE(highlightedCode(h), "CA");
    EXPECT_EQ(fixed->verticalScrollBar()->value(), tree->verticalScrollBar()->value());

    // Type-ahead and paging in the list; the fixed part follows its rows.
    QTest::keyClicks(tree, "g");
    settle();
    EXPECT_EQ(highlightedCode(h), "GA");
    QTest::keyClick(tree, Qt::Key_Home);
    QTest::keyClick(tree, Qt::Key_PageDown);
    settle();
    EXPECT_NE(highlightedCode(h), "AB");
    EXPECT_EQ(fixed->verticalScrollBar()->value(), tree->verticalScrollBar()->value());
    // Moving through the rows and reading pages leaves the columns where the user scrolled them.
    EXPECT_EQ(across->value(), across->maximum());

    // Its header sorts as the list's does.
    QHeaderView *header = fixed->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionSize(0) / 2, header->height() / 2));
    settle();
    EXPECT_EQ(h.browse->headers(), QStringList({"Code [+]", "Description", "Tag"}));

    // A double-click changes the row through the form.
    const QRect first = fixed->visualRect(fixed->model()->index(0, 0));
    QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {}, first.center());   // a double-click's first press
    QTest::mouseDClick(fixed->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_TRUE(pumpUntil([&] { return h.form && h.form->isOpen(); }));
    EXPECT_EQ(h.formRequest, rt::request::Change);
    h.form->post(Event::Accepted, h.form->number("?Cancel"));
    ASSERT_TRUE(pumpUntil([&] { return h.form == nullptr; }));
    settle();

    // Widths follow the list; 0 takes the fixed part away.
    tree->setColumnWidth(0, 150);
    rt::test::pump();
    EXPECT_EQ(fixed->width(), 150);
    rt::setFixedColumns(tree, 0);
    EXPECT_EQ(tree->findChild<QTreeView *>(QStringLiteral("orvaFixedColumns")), nullptr);
    EXPECT_EQ(rt::fixedColumns(tree), 0);

    h.window->post(Event::Accepted, h.window->number("?Close"));
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
}

TEST_F(BrowseTest, RefusedRequestsOpenNothingAndRightsHoldAfterRefresh)
{
    Harness h;
    h.refuseChange = true;
    start(h, [&h](FixtureFiles &f) {
        seedFarms(f);
        h.response = FarmBrowse(f, h).run();
    });
    ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen() && !h.browse->page().empty(); }));
    EXPECT_TRUE(h.window->isEnabled(4));    // the browse enables Change while it has rows ...
    EXPECT_FALSE(h.window->isEnabled(5));   // ... and the rights hook disables Delete again
    // The button says that the right is refused, naming the button.
    h.window->post(Event::Accepted, 4);
    QMessageBox *box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = rt::test::messageBox()) != nullptr; }));
    EXPECT_TRUE(box->text().contains(QStringLiteral("\"Edit\""))) << box->text().toStdString();
    box->buttons().constFirst()->click();
    settle();
    QTest::mouseDClick(listOf(h.window)->viewport(), Qt::LeftButton, {},
                       listOf(h.window)->visualItemRect(listOf(h.window)->topLevelItem(0)).center());
    settle();
    if (QMessageBox *refusal = rt::test::messageBox())
        refusal->buttons().constFirst()->click();
    settle();
    EXPECT_EQ(h.formCalls, 0);
    QTest::keyClick(listOf(h.window), Qt::Key_Delete);
    QTest::keyClick(listOf(h.window), Qt::Key_Down);
    settle();
    EXPECT_FALSE(h.window->isEnabled(5));
    EXPECT_EQ(h.files->farmFile.records(), 8);
    h.window->post(Event::Accepted, h.window->number("?Close"));
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
}

TEST_F(BrowseTest, FormAddsInSeriesUnderTheParentAndRecallsHistory)
{
    Harness h;
    std::vector<std::pair<int, QString>> lands;
    start(h, [&](FixtureFiles &f) {
        f.addFarm("ONE");
        const quint32 two = f.addFarm("TWO");
        f.farm.FarmNumber = two;
        h.response = LandBrowse(f, h).run();
        ASSERT_TRUE(f.accessLand.open());
        f.landFile.set(rt::test::landkey::Number);
        while (f.landFile.next())
            lands.emplace_back(f.land.FarmNumber, rt::test::text(f.land.LandCode));
        f.accessLand.close();
    });
    ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen(); }));
    EXPECT_TRUE(h.browse->page().empty());
    h.window->post(Event::Accepted, 3);
    ASSERT_TRUE(pumpUntil([&] { return h.form && h.form->isOpen(); }));
    h.form->setValue(2, QString("N1"));
    h.form->controlWidget(4)->setFocus();      // the user ends on the last field
    h.form->post(Event::Accepted, h.form->number("?OK"));
    settle();
    ASSERT_TRUE(h.form && h.form->isOpen());   // in series: the next record is primed
    EXPECT_EQ(h.form->value(2).toString(), "");
    // The list behind the form shows the record just added.
    EXPECT_EQ(h.window->rowCount(1), 1);
    EXPECT_EQ(h.browse->page().size(), 1u);
    EXPECT_TRUE(h.form->controlWidget(2)->hasFocus()) << "the next record starts at the first field";
    // The history key puts back the value of the record last completed.
    auto *code = qobject_cast<QLineEdit *>(h.form->controlWidget(2));
    ASSERT_TRUE(code);
    code->setFocus();
    QTest::keyClick(code, Qt::Key_Apostrophe, Qt::ControlModifier);
    settle();
    EXPECT_EQ(h.form->value(2).toString(), "N1");
    // A size that is not a number is refused with a message, never read as 0: OK waits until
    // the entry holds a number.
    auto *size = qobject_cast<QLineEdit *>(h.form->controlWidget(4));
    ASSERT_TRUE(size);
    const qint64 before = h.files->landFile.records();
    size->setFocus();
    size->selectAll();
    QTest::keyClicks(size, "x5");
    QTest::keyClick(size, Qt::Key_Return);
    QMessageBox *box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = h.form->widget()->findChild<QMessageBox *>("orvaRefusal")) != nullptr; }));
    EXPECT_EQ(box->text().toStdString(), "\"x5\" is not a number.");
    box->accept();
    h.form->post(Event::Accepted, h.form->number("?OK"));
    settle();
    EXPECT_TRUE(h.form->isOpen());
    EXPECT_EQ(size->text(), "x5");
    EXPECT_EQ(h.files->landFile.records(), before) << "nothing written";
    h.form->setValue(4, QVariant::fromValue(rt::Decimal::fromScaled(15, 1)));
    h.form->setValue(2, QString("N2"));
    h.form->post(Event::Accepted, h.form->number("?OK"));
    settle();
    h.form->post(Event::Accepted, h.form->number("?Cancel"));
    ASSERT_TRUE(pumpUntil([&] { return h.form == nullptr; }));
    settle();
    EXPECT_EQ(h.browse->page().size(), 2u);
    h.window->post(Event::Accepted, h.window->number("?Close"));
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
    // Both written under the parent; the third, cancelled, left nothing.
    EXPECT_EQ(lands, (std::vector<std::pair<int, QString>>{{2, "N1"}, {2, "N2"}}));
}

namespace {

// A land form whose farm is chosen by code, with the farm browse as its lookup.
class LandFarmForm : public rt::FormProcedure
{
public:
    LandFarmForm(FixtureFiles &f, Harness &h) : FormProcedure("EditLandFarm", "Land of a farm", *f.relateLand), m_h(h)
    {
        addEntry("&Land:", "Land:LandCode");
        farmCode = addLookup("&Farm:", "Land:FarmNumber", f.accessFarm, "Farm:FarmCodeKey", "Farm:FarmNumberKey",
                             "Farm:Description", [&f, &h] {
                                 ++h.lookups;
                                 FarmBrowse(f, h).run();
                                 h.window = nullptr;   // the lookup's window is gone
                                 h.browse = nullptr;
                             });
        size = addEntry("&Size:", "Land:Size", "@n8.1");
    }
    int farmCode = 0;
    int size = 0;

protected:
    void setup(rt::Window &w, rt::UpdateForm &) override { m_h.form = &w; }

private:
    Harness &m_h;
};

} // namespace

TEST_F(BrowseTest, CodeLookupFetchesByCodeOrOpensTheLookup)
{
    Harness h;
    int farmCode = 0;
    std::vector<std::pair<int, QString>> lands;
    start(h, [&](FixtureFiles &f) {
        seedFarms(f);
        ASSERT_TRUE(f.accessLand.open());
        f.accessLand.primeRecord();
        rt::ThreadContext::current().globalRequest = rt::request::Insert;
        LandFarmForm form(f, h);
        farmCode = form.farmCode;
        h.response = form.run();
        f.landFile.set(rt::test::landkey::Number);
        while (f.landFile.next())
            lands.emplace_back(f.land.FarmNumber, rt::test::text(f.land.LandCode));
        f.accessLand.close();
    });
    ASSERT_TRUE(pumpUntil([&] { return h.form && h.form->isOpen(); }));
    rt::Window *form = h.form;
    const int button = farmCode + 1, description = farmCode + 2;
    form->setValue(2, QString("L1"));
    // A code that exists: its number is taken and its description shown.
    form->setValue(farmCode, QString("cb"));
    form->post(Event::Accepted, farmCode);
    settle();
    EXPECT_EQ(form->value(farmCode).toString(), "CB");
    EXPECT_EQ(form->value(description).toString(), "Banana");
    // A code that matches nothing opens the lookup at the code typed.
    form->setValue(farmCode, QString("C"));
    form->post(Event::Accepted, farmCode);
    ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen() && !h.browse->page().empty(); }));
    EXPECT_TRUE(h.browse->selecting());
    EXPECT_EQ(highlightedCode(h), "CA");
    h.window->post(Event::Accepted, 2);
    ASSERT_TRUE(pumpUntil([&] { return h.window == nullptr; }));
    settle();
    EXPECT_EQ(form->value(farmCode).toString(), "CA");
    EXPECT_EQ(form->value(description).toString(), "Grape");
    // The lookup closed without a choice changes nothing.
    form->post(Event::Accepted, button);
    ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen() && !h.browse->page().empty(); }));
    QTest::keyClick(listOf(h.window), Qt::Key_End);
    settle();
    h.window->post(Event::Accepted, h.window->number("?Close"));
    ASSERT_TRUE(pumpUntil([&] { return h.window == nullptr; }));
    settle();
    EXPECT_EQ(form->value(farmCode).toString(), "CA");
    EXPECT_EQ(form->value(description).toString(), "Grape");
    form->post(Event::Accepted, form->number("?OK"));
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
    EXPECT_EQ(h.response, rt::response::Completed);
    EXPECT_EQ(lands, (std::vector<std::pair<int, QString>>{{3, "L1"}}));
}

TEST_F(BrowseTest, ViewOnlyBrowseOpensNoForm)
{
    Harness h;
    start(h, [&h](FixtureFiles &f) {
        seedFarms(f);
        rt::ThreadContext::current().globalRequest = rt::request::View;
        h.response = FarmBrowse(f, h).run();
    });
    ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen() && !h.browse->page().empty(); }));
    for (int button : {3, 4, 5})
        h.window->post(Event::Accepted, button);
    QTest::keyClick(listOf(h.window), Qt::Key_Return);
    QTest::keyClick(listOf(h.window), Qt::Key_Delete);
    settle();
    EXPECT_EQ(h.formCalls, 0);
    EXPECT_EQ(h.files->farmFile.records(), 8);
    EXPECT_TRUE(h.window->isHidden(2));
    h.window->post(Event::Accepted, h.window->number("?Close"));
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
    EXPECT_EQ(h.response, rt::response::Completed);
}

TEST_F(BrowseTest, ListWindowOpensAtItsDesignedWidthAndTheListTakesTheHeight)
{
    const int widths[] = {60, 200, 240};
    rt::AppFrame frame(QStringLiteral("Orva"));
    frame.show();
    Harness h;
    start(h, [&h](FixtureFiles &f) {
        seedFarms(f);
        h.response = WideFarmBrowse(f, h).run();
    });
    ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen() && !h.browse->page().empty(); }));
    rt::test::pump();
    QTreeWidget *tree = listOf(h.window);
    auto *area = frame.widget()->findChild<QMdiArea *>();
    ASSERT_EQ(area->subWindowList().size(), 1);
    QMdiSubWindow *sub = area->subWindowList().at(0);

    // Every column shows whole, without a horizontal scroll bar, inside the sub-window.
    int designed = 0;
    for (int i = 0; i < 3; ++i) {
        const int px = rt::dialogunits::toPixelsX(widths[i], tree->font());
        designed += px;
        EXPECT_GE(tree->header()->sectionSize(i), px) << "column " << i;
    }
    EXPECT_GE(tree->viewport()->width(), designed);
    EXPECT_FALSE(tree->horizontalScrollBar()->isVisible());
    EXPECT_LE(tree->mapTo(sub, QPoint(tree->width(), 0)).x(), sub->width());
    EXPECT_GE(h.window->widget()->minimumSizeHint().width(), designed);

    // The sort-order tabs hold no controls: the list takes the height, also when the window grows.
    auto *tabs = qobject_cast<QTabWidget *>(h.window->controlWidget(h.window->number("?CurrentTab")));
    ASSERT_TRUE(tabs);
    EXPECT_LT(tabs->height(), tree->height());
    const int listHeight = tree->height(), tabsHeight = tabs->height();
    sub->resize(sub->width(), sub->height() + 200);
    rt::test::pump();
    EXPECT_EQ(tabs->height(), tabsHeight);
    EXPECT_GE(tree->height(), listHeight + 190);

    // The list's message leaves the status bar with its window.
    QApplication::setActiveWindow(frame.widget());
    area->setActiveSubWindow(sub);
    tree->setFocus();
    ASSERT_TRUE(pumpUntil([&] { return frame.statusText(1) == "Browsing Records"; }));
    h.window->post(Event::Accepted, h.window->number("?Close"));
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
    EXPECT_EQ(frame.statusText(1).toStdString(), "");
    frame.close();
}

namespace {

// Whether the list shows its first row and its highlighted row inside its viewport.
bool showsRows(QTreeWidget *tree)
{
    const QRect view = tree->viewport()->rect();
    QTreeWidgetItem *first = tree->topLevelItem(0);
    QTreeWidgetItem *current = tree->currentItem();
    return first && current && view.contains(tree->visualItemRect(first))
        && view.contains(tree->visualItemRect(current));
}

} // namespace

TEST_F(BrowseTest, ListShowsItsRowsWhateverRowBecomesCurrent)
{
    Harness h;
    start(h, [&h](FixtureFiles &f) {
        f.addFarm("AB", "Mango");
        f.addFarm("CB", "Grape");
        h.response = FarmBrowse(f, h, true).run();
    });
    ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen() && h.browse->page().size() == 2; }));
    QTreeWidget *tree = listOf(h.window);
    ASSERT_TRUE(clickRow(tree, 0));
    settle();
    EXPECT_TRUE(showsRows(tree));
    struct Step
    {
        Qt::Key key;
        const char *highlighted;
    };
    // Down onto the last row, past it, End, Home, Up, then PageDown from the top.
    for (const Step s : {Step{Qt::Key_Down, "CB"}, Step{Qt::Key_Down, "CB"}, Step{Qt::Key_End, "CB"},
                         Step{Qt::Key_Home, "AB"}, Step{Qt::Key_Up, "AB"}, Step{Qt::Key_PageDown, "CB"}}) {
        desktop::key(s.key);
        EXPECT_TRUE(pumpUntil([&] { return highlightedCode(h) == s.highlighted; }));
        settle();
        EXPECT_TRUE(showsRows(tree)) << "after key " << int(s.key);
    }
    // A new row dropped with Esc leaves the list showing its rows.
    desktop::key(Qt::Key_Insert);
    QPointer<QLineEdit> editor;
    ASSERT_TRUE(pumpUntil([&] {
        for (auto *e : tree->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        return editor != nullptr;
    }));
    desktop::key(Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !editor || !editor->isVisible(); }));
    settle();
    EXPECT_TRUE(h.window->isOpen()) << "Esc in a row undoes the row, not the window";
    EXPECT_TRUE(showsRows(tree));
    h.window->post(Event::Accepted, h.window->number("?Close"));
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
}

TEST_F(BrowseTest, EscCancelsAFormAskingFirstWhenChangedAndClosesAList)
{
    Harness h;
    start(h, [&h](FixtureFiles &f) {
        seedFarms(f);
        h.response = FarmBrowse(f, h).run();
    });
    ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen() && !h.browse->page().empty(); }));
    QTreeWidget *tree = listOf(h.window);

    // Esc in a changed entry of an insert form asks first: No keeps the form with what was
    // typed; Yes leaves the changes, the form goes and nothing is added.
    ASSERT_TRUE(clickHighlightedRow(tree));
    desktop::key(Qt::Key_Insert);
    ASSERT_TRUE(pumpUntil([&] { return h.form && h.form->isOpen(); }));
    auto *code = qobject_cast<QLineEdit *>(h.form->controlWidget(2));
    ASSERT_TRUE(code);
    desktop::click(code);
    ASSERT_TRUE(pumpUntil([&] { return code->hasFocus(); }));
    desktop::type(QStringLiteral("ZZ"));
    auto answerEsc = [&](const char *answer) {
        ASSERT_TRUE(pumpUntil([&] { return desktop::hasKeys(code) && code->hasFocus(); }));
        desktop::key(Qt::Key_Escape);
        QMessageBox *box = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (box = rt::test::messageBox()) != nullptr; })) << answer;
        QPushButton *button = rt::test::buttonIn(box, QString::fromLatin1(answer));
        ASSERT_TRUE(button);
        desktop::click(button);
        ASSERT_TRUE(pumpUntil([&] { return rt::test::messageBox() == nullptr; })) << answer;
        settle();
    };
    answerEsc("&No");
    ASSERT_TRUE(h.form && h.form->isOpen());
    EXPECT_EQ(code->text().trimmed(), "ZZ");
    answerEsc("&Yes");
    ASSERT_TRUE(pumpUntil([&] { return h.form == nullptr; }));
    settle();
    EXPECT_EQ(h.files->farmFile.records(), 8);
    EXPECT_EQ(pageCodes(h).size(), 4);

    // Esc on a form where nothing was changed closes it at once.
    ASSERT_TRUE(clickHighlightedRow(tree));
    desktop::key(Qt::Key_Insert);
    ASSERT_TRUE(pumpUntil([&] { return h.form && h.form->isOpen(); }));
    code = qobject_cast<QLineEdit *>(h.form->controlWidget(2));
    ASSERT_TRUE(code);
    desktop::click(code);
    ASSERT_TRUE(pumpUntil([&] { return code->hasFocus(); }));
    desktop::key(Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return h.form == nullptr; }));
    EXPECT_EQ(rt::test::messageBox(), nullptr);
    settle();
    EXPECT_EQ(h.files->farmFile.records(), 8);

    // Esc on the list closes the window as Close does.
    ASSERT_TRUE(clickHighlightedRow(tree));
    desktop::key(Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
    EXPECT_EQ(h.response, rt::response::Cancelled);
}

// A list on screen follows what another thread or station commits to its file within about two
// seconds, without coming to the front, and keeps the highlighted record; a list whose file
// nobody wrote to reads nothing, however long it stands.
TEST_F(BrowseTest, AListOnScreenFollowsCommitsWithoutTheFocusAndAnIdleListReadsNothing)
{
    Harness h;
    QTreeWidget *tree = farmsOnBA(h);
    ASSERT_TRUE(tree);
    // Another window takes the focus: the list follows the commits below without it.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere, rt::test::HangMs));
    ASSERT_FALSE(h.window->widget()->isActiveWindow());
    ASSERT_FALSE(tree->hasFocus());
    const int idle = h.reads;
    QTest::qWait(2500);
    EXPECT_EQ(h.reads, idle) << "an idle list reads nothing";

    // Another thread of this program, on its connection of its own.
    ASSERT_TRUE(anotherThreadAddsPlum(h));
    EXPECT_TRUE(pumpUntil([&] { return pageCodes(h) == QStringList({"AB", "BA", "BB", "CA"}); }))
        << pageCodes(h).join(' ').toStdString();
    EXPECT_EQ(highlightedCode(h), "BA");

    // Another station.
    OtherStation other(h);
    other.exec("UPDATE FARM SET Tag = 'pear' WHERE FarmCode = 'CA'");
    EXPECT_TRUE(pumpUntil([&] { return shownTag(h, "CA") == "pear"; }));
    EXPECT_EQ(highlightedCode(h), "BA");
    EXPECT_EQ(h.reads, idle + 2) << "one read for each commit";
    QTest::qWait(1500);
    EXPECT_EQ(h.reads, idle + 2) << "and none after them";
    closeFarms({&h});
}

// A list under a form of its own thread (the form it opened, which holds the thread) follows
// another thread's commit while the form stays open, and the form finds its record and file as
// it left them.
TEST_F(BrowseTest, AListUnderAFormOfItsThreadFollowsCommitsAndLeavesTheFormsRecord)
{
    Harness h;
    QTreeWidget *tree = farmsOnBA(h);
    ASSERT_TRUE(tree);
    QTest::keyClick(tree, Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return h.form && h.form->isOpen(); }));
    ASSERT_EQ(h.formRequest, rt::request::Change);
    const QByteArray record(reinterpret_cast<const char *>(&h.files->farm), sizeof h.files->farm);
    const qint64 position = h.files->farmFile.position();

    ASSERT_TRUE(anotherThreadAddsPlum(h));
    EXPECT_TRUE(pumpUntil([&] { return pageCodes(h) == QStringList({"AB", "BA", "BB", "CA"}); }))
        << pageCodes(h).join(' ').toStdString();
    ASSERT_TRUE(h.form && h.form->isOpen());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&h.files->farm), sizeof h.files->farm), record);
    EXPECT_EQ(h.files->farmFile.position(), position);

    QTest::keyClick(h.form->controlWidget(2), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return h.form == nullptr; }));
    EXPECT_EQ(highlightedCode(h), "BA");
    closeFarms({&h});
}

TEST_F(BrowseTest, AltKeysOfTheActiveWindowComeBeforeTheFramesMenus)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    int menuEdits = 0;
    const int edit = frame.addMenu(QStringLiteral("&Edit"));
    frame.addMenuItem(edit, QStringLiteral("&Copy"), [&menuEdits] { ++menuEdits; });
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.widget(), rt::test::HangMs));
    Harness h;
    start(h, [&h](FixtureFiles &f) {
        seedFarms(f);
        h.response = FarmBrowse(f, h).run();
    });
    ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen() && !h.browse->page().empty(); }));
    QTreeWidget *tree = listOf(h.window);
    ASSERT_TRUE(clickHighlightedRow(tree));
    // Alt+E presses the window's "&Edit", which opens the form on the highlighted farm.
    desktop::key(Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([&] { return h.form && h.form->isOpen(); }));
    EXPECT_EQ(h.formRequest, rt::request::Change);
    // In the form Alt+D takes the focus to the entry of "&Description:".
    desktop::key(Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == h.form->controlWidget(4); }));
    desktop::key(Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return h.form == nullptr; }));
    // Back in the list its Alt-keys are its own again: the list is the active window with the
    // keyboard, and Alt+E opens the form a second time.
    ASSERT_TRUE(pumpUntil([&] { return rt::Window::active() == h.window; }));
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_TRUE(h.window->widget()->isAncestorOf(focus));
    desktop::key(Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([&] { return h.form && h.form->isOpen(); }));
    desktop::key(Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return h.form == nullptr; }));
    EXPECT_EQ(menuEdits, 0);
    h.window->post(Event::Accepted, h.window->number("?Close"));
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
    frame.close();
}

TEST_F(BrowseTest, MessageBoxStaysAboveTheFrameAndComesBackWhenItsWindowIsClicked)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    frame.show();
    Harness h;
    int answer = -1;
    start(h, [&](FixtureFiles &f) {
        seedFarms(f);
        h.response = FarmBrowse(f, h).run();
    });
    ASSERT_TRUE(pumpUntil([&] { return h.window && h.window->isOpen() && !h.browse->page().empty(); }));
    h.window->on(Event::AlertKey, -1, [&answer] {
        answer = rt::message(QStringLiteral("Duplicate"), QStringLiteral("Duplicate Key Error"));
    });
    h.window->alertKey(Qt::Key_F9);
    ASSERT_TRUE(clickHighlightedRow(listOf(h.window)));
    desktop::key(Qt::Key_F9);
    QWidget *box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = rt::test::topLevel(QStringLiteral("Duplicate Key Error"))) != nullptr; }));
    ASSERT_TRUE(box->windowHandle());
    EXPECT_EQ(box->windowHandle()->transientParent(), frame.widget()->windowHandle());

    // A click on the (disabled) list brings the frame to the front (the window manager gives it
    // the keys); the box comes back on top with them.
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == box; }));
    desktop::click(listOf(h.window)->viewport());
    EXPECT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == box; }));
    desktop::key(Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return answer == 1; }));
    h.window->post(Event::Accepted, h.window->number("?Close"));
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
    frame.close();
}

// A message box answered hands the keyboard back to the window that asked, even while another
// thread's window stands open beside it: the next Esc closes the asking window, not the other.
TEST_F(BrowseTest, AnAnsweredMessageBoxGivesTheKeysBackToTheWindowThatAsked)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.widget(), rt::test::HangMs));
    Harness asking, other;
    int answer = -1;
    ASSERT_TRUE(openFarms(other));
    ASSERT_TRUE(openFarms(asking));
    auto *area = frame.widget()->findChild<QMdiArea *>();
    ASSERT_TRUE(area);
    auto subOf = [](Harness &h) { return qobject_cast<QMdiSubWindow *>(h.window->widget()->parentWidget()); };
    ASSERT_TRUE(subOf(asking));
    ASSERT_TRUE(clickHighlightedRow(listOf(asking.window)));
    ASSERT_TRUE(pumpUntil([&] { return area->activeSubWindow() == subOf(asking); }));
    asking.window->on(Event::AlertKey, -1, [&answer] {
        answer = rt::message(QStringLiteral("Delete this farm?"), QStringLiteral("Confirm Delete"), rt::MessageIcon::Question,
                             QStringLiteral("&Yes|&No"), 2);
    });
    asking.window->alertKey(Qt::Key_F9);
    desktop::key(Qt::Key_F9);
    QWidget *box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = rt::test::topLevel(QStringLiteral("Confirm Delete"))) != nullptr; }));
    ASSERT_TRUE(pumpUntil([&] { return desktop::hasKeys(box); }));
    desktop::key(Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return answer == 2; }));
    rt::test::pump();
    EXPECT_TRUE(pumpUntil([&] { return area->activeSubWindow() == subOf(asking); }));
    closeFarms({&asking, &other});
    frame.close();
}

// The window the user works in stays in front: a form that closes right after a message box, and
// a window of another thread opened over it (a preview) that does the same, hand the front back
// to the list they were opened over, never to an older window of another thread.
TEST_F(BrowseTest, AWindowClosingAfterAMessageHandsTheFrontBackToTheWindowItWasOpenedOver)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.widget(), rt::test::HangMs));
    Harness notes, payments, preview;
    ASSERT_TRUE(openFarms(notes));
    ASSERT_TRUE(openFarms(payments));
    auto *area = frame.widget()->findChild<QMdiArea *>();
    ASSERT_TRUE(area);
    auto subOf = [](rt::Window *w) { return qobject_cast<QMdiSubWindow *>(w->widget()->parentWidget()); };
    ASSERT_TRUE(pumpUntil([&] { return area->activeSubWindow() == subOf(payments.window); }));
    // Shows "Save As PDF File" and, once it is answered, closes `w` with `control`.
    auto messageThenClose = [](rt::Window *w, const char *control) {
        w->on(Event::AlertKey, -1, [w, control] {
            (void)rt::message(QStringLiteral("The file was saved."), QStringLiteral("Save As PDF File"));
            w->post(Event::Accepted, w->number(QString::fromLatin1(control)));
        });
        w->alertKey(Qt::Key_F9);
    };
    auto answerBox = [] {
        QWidget *box = nullptr;
        EXPECT_TRUE(pumpUntil([&] { return (box = rt::test::topLevel(QStringLiteral("Save As PDF File"))) != nullptr; }));
        EXPECT_TRUE(pumpUntil([&] { return desktop::hasKeys(box); }));
        if (box)
            desktop::key(Qt::Key_Return);
        EXPECT_TRUE(pumpUntil([] { return rt::test::topLevel(QStringLiteral("Save As PDF File")) == nullptr; }));
    };
    auto staysInFront = [&](rt::Window *w) {
        const bool front = pumpUntil([&] { return area->activeSubWindow() == subOf(w); });
        QTest::qWait(400);
        return front && area->activeSubWindow() == subOf(w) && QApplication::activeWindow() == frame.widget();
    };

    desktop::click(payments.window->controlWidget(4));
    ASSERT_TRUE(pumpUntil([&] { return payments.form && payments.form->isOpen(); }));
    ASSERT_TRUE(pumpUntil([&] { return area->activeSubWindow() == subOf(payments.form); }));
    messageThenClose(payments.form, "?OK");
    desktop::click(payments.form->controlWidget(2));
    ASSERT_TRUE(pumpUntil([&] { return payments.form->controlWidget(2)->hasFocus(); }));
    desktop::key(Qt::Key_F9);
    answerBox();
    ASSERT_TRUE(pumpUntil([&] { return payments.form == nullptr; }));
    EXPECT_TRUE(staysInFront(payments.window));

    ASSERT_TRUE(openFarms(preview));
    ASSERT_TRUE(pumpUntil([&] { return area->activeSubWindow() == subOf(preview.window); }));
    messageThenClose(preview.window, "?Close");
    ASSERT_TRUE(clickHighlightedRow(listOf(preview.window)));
    desktop::key(Qt::Key_F9);
    answerBox();
    ASSERT_TRUE(pumpUntil([&] { return preview.ended; }));
    EXPECT_TRUE(staysInFront(payments.window));

    closeFarms({&payments, &notes});
    frame.close();
}

// A form that closes gives the front to the window it was opened over, and the windows behind
// keep their order: the oldest window of another thread does not come up over the others.
TEST_F(BrowseTest, AClosingFormLeavesTheWindowsBehindInTheirOrder)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.widget(), rt::test::HangMs));
    Harness oldest, notes, payments;
    for (Harness *h : {&oldest, &notes, &payments})
        ASSERT_TRUE(openFarms(*h));
    auto *area = frame.widget()->findChild<QMdiArea *>();
    ASSERT_TRUE(area);
    auto subOf = [](rt::Window *w) { return qobject_cast<QMdiSubWindow *>(w->widget()->parentWidget()); };
    auto stacking = [&] {
        QList<QMdiSubWindow *> order;
        for (QMdiSubWindow *sub : area->subWindowList(QMdiArea::StackingOrder))
            if (sub == subOf(oldest.window) || sub == subOf(notes.window) || sub == subOf(payments.window))
                order.append(sub);
        return order;
    };
    ASSERT_TRUE(pumpUntil([&] { return area->activeSubWindow() == subOf(payments.window); }));
    const QList<QMdiSubWindow *> before = stacking();
    ASSERT_EQ(before, (QList<QMdiSubWindow *>{subOf(oldest.window), subOf(notes.window), subOf(payments.window)}));

    desktop::click(payments.window->controlWidget(4));
    ASSERT_TRUE(pumpUntil([&] { return payments.form && payments.form->isOpen(); }));
    ASSERT_TRUE(pumpUntil([&] { return area->activeSubWindow() == subOf(payments.form); }));
    desktop::click(payments.form->controlWidget(payments.form->number(QStringLiteral("?Cancel"))));
    ASSERT_TRUE(pumpUntil([&] { return payments.form == nullptr; }));
    EXPECT_TRUE(pumpUntil([&] { return area->activeSubWindow() == subOf(payments.window); }));
    rt::test::pump();
    EXPECT_EQ(stacking(), before);

    closeFarms({&payments, &notes, &oldest});
    frame.close();
}

namespace {

// A farm form whose description entry has a picture wider than its field.
class WideDescriptionForm : public rt::FormProcedure
{
public:
    WideDescriptionForm(FixtureFiles &f, Harness &h) : FormProcedure("EditFarm", "Farm", *f.relateFarm), m_h(h)
    {
        addEntry("&Code:", "Farm:FarmCode");
        addEntry("&Description:", "Farm:Description", "@s40");
    }

protected:
    void setup(rt::Window &w, rt::UpdateForm &) override { m_h.form = &w; }

private:
    Harness &m_h;
};

} // namespace

TEST_F(BrowseTest, TextEntriesTakeNoMoreThanTheirFieldHolds)
{
    Harness h;
    int fieldSize = 0;
    start(h, [&](FixtureFiles &f) {
        for (const auto &fd : f.farmFile.decl().fields)
            if (fd.name == QLatin1String("Farm:Description"))
                fieldSize = fd.size;
        rt::ThreadContext::current().globalRequest = rt::request::Insert;
        f.farmFile.clearBuffer();
        h.response = WideDescriptionForm(f, h).run();
    });
    ASSERT_TRUE(pumpUntil([&] { return h.form && h.form->isOpen(); }));
    ASSERT_GT(fieldSize, 0);
    auto *description = qobject_cast<QLineEdit *>(h.form->controlWidget(4));
    ASSERT_TRUE(description);
    EXPECT_EQ(description->maxLength(), fieldSize);
    description->setFocus();
    QTest::keyClicks(description, QString(fieldSize + 5, QLatin1Char('x')));
    EXPECT_EQ(description->text().size(), fieldSize);
    QTest::keyClick(description, Qt::Key_Escape);   // the changes are left when asked
    QMessageBox *box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = rt::test::messageBox()) != nullptr; }));
    // Yes cannot be read as "keep them".
    EXPECT_EQ(box->text(), QStringLiteral("You have changed this form. Discard your changes and close?"));
    ASSERT_TRUE(rt::test::buttonIn(box, QStringLiteral("&Yes")));
    rt::test::buttonIn(box, QStringLiteral("&Yes"))->click();
    ASSERT_TRUE(pumpUntil([&] { return h.ended; }));
    EXPECT_EQ(h.response, rt::response::Cancelled);
}

namespace {

// Another station's commits show when the list's window comes back to the front and when the
// list moves on from rows read before them; so does a worker thread's long transaction that
// commits after the list last read.
TEST_F(BrowseTest, AListShowsAnotherStationsCommitsWhenItComesBackOrScrolls)
{
    Harness h;
    ASSERT_TRUE(openFarms(h));
    OtherStation other(h);
    h.window->post(Event::GainFocus);   // the window's own first activation, out of the way
    settle();

    other.exec("UPDATE FARM SET Tag = 'peach' WHERE FarmCode = 'BA'");
    h.window->post(Event::GainFocus);
    settle();
    EXPECT_EQ(shownTag(h, "BA"), "peach");

    other.exec("UPDATE FARM SET Tag = 'pear' WHERE FarmCode = 'CA'");
    QTest::keyClick(listOf(h.window), Qt::Key_Down);
    settle();
    EXPECT_EQ(highlightedCode(h), "BA");
    EXPECT_EQ(shownTag(h, "CA"), "pear");

    // The worker: a thread of its own with its own connection, as long runs use.
    std::atomic<int> step{0};
    std::thread thread([&h, &step] {
        rt::test::ThreadScope scope;
        FixtureFiles worker(h.dir.path());
        EXPECT_TRUE(worker.accessFarm.open());
        rt::Transaction transaction;
        EXPECT_TRUE(transaction.begin(2, {&worker.farmFile}));
        worker.addFarm("BB", "Plum");
        step = 1;
        for (int waited = 0; step != 2 && waited < 10000; waited += 5)
            QThread::msleep(5);
        EXPECT_TRUE(transaction.commit());
        worker.accessFarm.close();
        step = 3;
    });
    EXPECT_TRUE(pumpUntil([&] { return step == 1; }));
    h.window->post(Event::GainFocus);
    settle();
    EXPECT_EQ(pageCodes(h), QStringList({"AB", "BA", "CA", "CB"})) << "not committed yet";
    step = 2;
    thread.join();
    h.window->post(Event::GainFocus);
    settle();
    EXPECT_EQ(pageCodes(h), QStringList({"AB", "BA", "BB", "CA"}));
    closeFarms({&h});
}

// A record written before its form's OK (for children that carry its number) gets only the
// user's entries at OK: what another station stored in it meanwhile stays.
TEST_F(BrowseTest, OkOnARecordWrittenEarlyKeepsWhatAnotherStationStoredInIt)
{
    Harness h;
    h.reserves = true;
    ASSERT_TRUE(openFarms(h));
    OtherStation other(h);
    h.window->post(Event::Accepted, 3);
    ASSERT_TRUE(pumpUntil([&] { return h.form && h.form->isOpen(); }));
    other.exec("UPDATE FARM SET Tag = 'theirs' WHERE rowid = (SELECT MAX(rowid) FROM FARM)");
    h.form->setValue(2, QString("NEW"));
    h.form->setValue(4, QString("Mine"));
    h.form->post(Event::Accepted, h.form->number("?OK"));
    ASSERT_TRUE(pumpUntil([&] { return h.form == nullptr; }));
    EXPECT_EQ(other.text("SELECT Description || '/' || Tag FROM FARM WHERE FarmCode = 'NEW'"), "Mine/theirs");
    EXPECT_EQ(other.text("SELECT COUNT(*) FROM FARM"), "9");
    closeFarms({&h});
}

// A record another station deleted while its form was open: OK says so once, in the user's
// language, keeps the entries, and Cancel closes the form.
TEST_F(BrowseTest, ARecordAnotherStationDeletedIsToldOnceAndCancelCloses)
{
    struct Case { qint16 language; const char *text; };
    const Case cases[] = {
        {1, "Another station deleted this record, so your entries cannot be saved to it. Choose Cancel to close "
            "the form."},
        {2, "'n Ander werkstasie het hierdie rekord geskrap, dus kan u inskrywings nie daarin gestoor word nie. "
            "Kies Kanselleer om die vorm toe te maak."},
    };
    const qint16 language = rt::languageNumber();
    for (const Case &c : cases) {
        rt::languageNumber() = c.language;
        Harness h;
        rt::RecordingErrorSink errors;
        rt::ErrorHandler::setDefaultSink(errors.sink());
        ASSERT_TRUE(openFarms(h));
        OtherStation other(h);
        h.window->post(Event::Accepted, 4);
        ASSERT_TRUE(pumpUntil([&] { return h.form && h.form->isOpen(); }));
        h.form->setValue(4, QString("Mine"));
        other.exec("DELETE FROM FARM WHERE FarmCode = 'AB'");
        for (int ok = 0; ok < 2; ++ok) {
            h.form->post(Event::Accepted, h.form->number("?OK"));
            QMessageBox *box = nullptr;
            ASSERT_TRUE(pumpUntil([&] { return (box = rt::test::messageBox()) != nullptr; }));
            EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
            QTest::keyClick(box, Qt::Key_Return);
            ASSERT_TRUE(pumpUntil([] { return rt::test::messageBox() == nullptr; }));
            settle();
            EXPECT_EQ(rt::test::messageBox(), nullptr) << "one message for each OK";
            ASSERT_TRUE(h.form && h.form->isOpen());
            EXPECT_EQ(h.form->value(4).toString(), "Mine");
        }
        EXPECT_TRUE(errors.messages().empty()) << errors.messages().front().text.toStdString();
        h.form->post(Event::Accepted, h.form->number("?Cancel"));
        ASSERT_TRUE(pumpUntil([&] { return h.form == nullptr; }));
        EXPECT_EQ(other.text("SELECT COUNT(*) FROM FARM WHERE FarmCode = 'AB'"), "0");
        closeFarms({&h});
        rt::ErrorHandler::setDefaultSink({});
    }
    rt::languageNumber() = language;
}

} // namespace

namespace {

// Station B, on a connection of its own: deletes the newest farm (the record a form of station A
// reserved, changes or is about to delete) and adds farm BEE, which takes its place in the table
// and its number, as the next record added after the newest was deleted does. Returns that
// number.
quint32 replaceTheNewestFarm(Harness &h)
{
    OtherStation b(h);
    const QString place = b.text("SELECT MAX(rowid) FROM FARM");
    const QString number = b.text("SELECT FarmNumber FROM FARM WHERE rowid = (SELECT MAX(rowid) FROM FARM)");
    b.exec("BEGIN IMMEDIATE;"
           "CREATE TEMP TABLE Theirs AS SELECT * FROM FARM WHERE rowid = (SELECT MAX(rowid) FROM FARM);"
           "DELETE FROM FARM WHERE rowid = (SELECT MAX(rowid) FROM FARM);"
           "UPDATE Theirs SET FarmCode = 'BEE', Description = 'Theirs', Tag = 'BEE';"
           "INSERT INTO FARM SELECT * FROM Theirs;"
           "DROP TABLE Theirs;"
           "COMMIT");
    EXPECT_EQ(b.text("SELECT rowid FROM FARM WHERE FarmCode = 'BEE'"), place);
    return number.toUInt();
}

// A record a form reserved, the one it changes, or the list's highlighted row about to be deleted
// is found again by its unique keys, never by its place in the table: when another station
// deleted it and its own record took the place, OK says the record was deleted (each time, the
// entries kept) and Cancel closes; nothing writes into the other station's record or deletes it.
TEST_F(BrowseTest, AnotherStationsRecordInThePlaceOfTheFormsOwnIsNeverWrittenOrDeleted)
{
    const char *const deleted = "Another station deleted this record, so your entries cannot be saved to it. Choose "
                                "Cancel to close the form.";
    enum class Way { Reserved, Changed, Deleted };
    struct Case { const char *name; Way way; bool ok; };
    for (const Case c : {Case{"reserved, OK", Way::Reserved, true}, Case{"reserved, Cancel", Way::Reserved, false},
                         Case{"changed, OK", Way::Changed, true}, Case{"highlighted, Delete", Way::Deleted, false}}) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.reserves = c.way == Way::Reserved;
        rt::RecordingErrorSink errors;
        rt::ErrorHandler::setDefaultSink(errors.sink());
        ASSERT_TRUE(openFarms(h));
        OtherStation other(h);
        quint32 number = 0;
        if (c.way == Way::Reserved) {
            h.window->post(Event::Accepted, 3);
            ASSERT_TRUE(pumpUntil([&] { return h.form && h.form->isOpen(); }));
            number = replaceTheNewestFarm(h);
            EXPECT_EQ(number, 9u);
        } else {
            QTest::keyClick(listOf(h.window), Qt::Key_End);   // GA, the newest farm
            settle();
            ASSERT_EQ(highlightedCode(h), "GA");
            if (c.way == Way::Changed) {
                h.window->post(Event::Accepted, 4);
                ASSERT_TRUE(pumpUntil([&] { return h.form && h.form->isOpen(); }));
                number = replaceTheNewestFarm(h);
            } else {
                number = replaceTheNewestFarm(h);
                h.window->post(Event::Accepted, 5);   // the row still shows GA
                settle();
            }
            EXPECT_EQ(number, 8u);
        }
        for (int ok = 0; c.ok && ok < 2 && h.form; ++ok) {
            h.form->setValue(2, QString("NEW"));
            h.form->setValue(4, QString("Mine"));
            h.form->post(Event::Accepted, h.form->number("?OK"));
            QMessageBox *box = nullptr;
            if (!pumpUntil([&] { return h.form == nullptr || (box = rt::test::messageBox()) != nullptr; }) || !box) {
                ADD_FAILURE() << "OK saved";
                break;
            }
            EXPECT_EQ(box->text(), QString::fromUtf8(deleted));
            QTest::keyClick(box, Qt::Key_Return);
            ASSERT_TRUE(pumpUntil([] { return rt::test::messageBox() == nullptr; }));
            settle();
            ASSERT_TRUE(h.form && h.form->isOpen());
            EXPECT_EQ(h.form->value(4).toString(), "Mine");
        }
        EXPECT_TRUE(errors.messages().empty()) << errors.messages().front().text.toStdString();
        if (h.form) {
            h.form->post(Event::Accepted, h.form->number("?Cancel"));
            ASSERT_TRUE(pumpUntil([&] { return h.form == nullptr; }));
        }
        settle();
        EXPECT_EQ(rt::test::messageBox(), nullptr);
        // B's farm as B saved it; A's entries nowhere: the 8 seeded farms, less GA where B took
        // its place, and BEE.
        EXPECT_EQ(other.text("SELECT FarmNumber || '/' || Description || '/' || Tag FROM FARM WHERE FarmCode = 'BEE'"),
                  QStringLiteral("%1/Theirs/BEE").arg(number));
        EXPECT_EQ(other.text("SELECT COUNT(*) FROM FARM WHERE FarmCode = 'NEW' OR Description = 'Mine'"), "0");
        EXPECT_EQ(other.text("SELECT COUNT(*) FROM FARM"), c.way == Way::Reserved ? "9" : "8");
        closeFarms({&h});
        rt::ErrorHandler::setDefaultSink({});
    }
}

// Delete finds the highlighted record and asks; while the question is up another station deletes it
// and adds its own record, which takes its place in the table. Yes deletes nothing: the other
// station's record stays and the user is told why.
TEST_F(BrowseTest, ARecordReplacedWhileDeleteIsAskedIsNotDeleted)
{
    Harness h;
    h.askDelete = true;
    rt::RecordingErrorSink errors;
    rt::ErrorHandler::setDefaultSink(errors.sink());
    // However the test ends, the question and the list close and the sink goes back before
    // `errors` and `h` are gone.
    const auto cleanUp = qScopeGuard([&h] {
        if (QMessageBox *open = rt::test::messageBox())
            QTest::keyClick(open, Qt::Key_N, Qt::AltModifier);
        (void)pumpUntil([] { return rt::test::messageBox() == nullptr; });
        if (h.window && !h.ended)
            closeFarms({&h});
        rt::ErrorHandler::setDefaultSink({});
    });
    ASSERT_TRUE(openFarms(h));
    QTest::keyClick(listOf(h.window), Qt::Key_End);   // GA, the newest farm
    settle();
    ASSERT_EQ(highlightedCode(h), "GA");
    h.window->post(Event::Accepted, 5);
    QMessageBox *box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = rt::test::messageBox()) != nullptr; }));
    EXPECT_EQ(box->windowTitle(), "Confirm Delete");
    const quint32 number = replaceTheNewestFarm(h);
    QTest::keyClick(box, Qt::Key_Y, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([] { return rt::test::messageBox() == nullptr; }));
    settle();
    ASSERT_EQ(errors.messages().size(), 1u);
    EXPECT_EQ(errors.messages()[0].title, "Record was not deleted");
    EXPECT_EQ(errors.messages()[0].text, "This record was changed or deleted by another station.");
    OtherStation other(h);
    EXPECT_EQ(other.text("SELECT FarmNumber || '/' || Description || '/' || Tag FROM FARM WHERE FarmCode = 'BEE'"),
              QStringLiteral("%1/Theirs/BEE").arg(number));
    EXPECT_EQ(other.text("SELECT COUNT(*) FROM FARM"), "8");
    EXPECT_TRUE(pumpUntil([&] { return !pageCodes(h).isEmpty() && !pageCodes(h).contains("GA"); }))
        << pageCodes(h).join(' ').toStdString();
}

} // namespace

namespace {

namespace desktop = rt::test::desktop;

// A new land of a farm (LandFarmForm) on a thread of its own, open with its land "L1"; the lands
// on file once it closes, as farm number and code.
struct LandOfAFarm
{
    Harness h;
    int farmCode = 0, size = 0;
    std::vector<std::pair<int, QString>> lands;

    bool open()
    {
        start(h, [this](FixtureFiles &f) {
            seedFarms(f);
            EXPECT_TRUE(f.accessLand.open());
            f.accessLand.primeRecord();
            rt::ThreadContext::current().globalRequest = rt::request::Insert;
            LandFarmForm form(f, h);
            farmCode = form.farmCode;
            size = form.size;
            h.response = form.run();
            f.landFile.set(rt::test::landkey::Number);
            while (f.landFile.next())
                lands.emplace_back(f.land.FarmNumber, rt::test::text(f.land.LandCode));
            f.accessLand.close();
        });
        if (!pumpUntil([this] { return h.form && h.form->isOpen() && h.form->widget(); }))
            return false;
        // On a real desktop the window manager activates the form a moment after it shows.
        if (!QTest::qWaitForWindowExposed(h.form->widget()->window())
            || !pumpUntil([this] { return h.form->widget()->isActiveWindow(); }))
            return false;
        h.form->setValue(2, QString("L1"));
        return true;
    }
    rt::Window *form() const { return h.form; }
    QWidget *control(int c) const { return h.form->controlWidget(c); }
    // The farms' list the lookup opened, once it shows its rows.
    bool listOpen() { return pumpUntil([this] { return h.window && h.window->isOpen() && !h.browse->page().empty(); }); }
    void closeList()
    {
        h.window->post(Event::Accepted, h.window->number("?Close"));
        ASSERT_TRUE(pumpUntil([this] { return h.window == nullptr; }));
        settle();
    }
};

} // namespace

// A farm code typed over and left for another entry by a click or by that entry's Alt letter: the
// farm is taken and the entry the user chose keeps the focus, so what is typed next goes there;
// left by Tab or Enter, the focus goes on to the lookup's next control, the size.
TEST_F(BrowseTest, ACodeTakenLeavesTheFocusWhereTheUserPutItAndTabOrEnterGoOn)
{
    LandOfAFarm l;
    ASSERT_TRUE(l.open());
    QWidget *const land = l.control(2);
    QWidget *const farm = l.control(l.farmCode);
    QWidget *const size = l.control(l.size);
    ASSERT_TRUE(qobject_cast<QLineEdit *>(size));
    // A busy program: it reads the code's Enter only once the test lets it.
    std::atomic<bool> busy = false;
    l.form()->addEventFilter([&busy, code = l.farmCode](rt::Window &, const rt::WindowEvent &e) {
        while (e.event == Event::Accepted && e.control == code && busy)
            ProcedureThreads::yield();
        return true;
    });
    // Enter, then a click on `clicked` before the busy program took the code: the click came
    // last, and the focus stays where it put it.
    const auto enterThenClick = [&busy](QWidget *clicked) {
        return [&busy, clicked] {
            busy = true;
            desktop::key(Qt::Key_Return);
            desktop::click(clicked);
            busy = false;
        };
    };
    const struct
    {
        const char *code, *description;
        std::function<void()> leave;
        QWidget *focus;
    } ways[] = {
        {"CB", "Banana", [&] { desktop::click(land); }, land},
        {"DA", "guava", [] { desktop::key(Qt::Key_L, Qt::AltModifier); }, land},
        {"EA", "Kiwi", [] { desktop::key(Qt::Key_Tab); }, size},
        {"FA", "Lemon", [] { desktop::key(Qt::Key_Return); }, size},
        {"CA", "Grape", enterThenClick(farm), farm},
        {"GA", "Melon", enterThenClick(land), land},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.code);
        desktop::click(farm);
        ASSERT_TRUE(pumpUntil([&] { return farm->hasFocus(); }));
        desktop::key(Qt::Key_A, Qt::ControlModifier);
        desktop::type(QString::fromLatin1(way.code));
        ASSERT_TRUE(pumpUntil([&] { return qobject_cast<QLineEdit *>(farm)->text() == QLatin1String(way.code); }));
        way.leave();
        ASSERT_TRUE(pumpUntil([&] { return l.form()->value(l.farmCode + 2).toString() == QLatin1String(way.description); }));
        settle();
        EXPECT_EQ(QApplication::focusWidget(), way.focus);
        // What the user types next goes where the focus is.
        desktop::type(QStringLiteral("7"));
        EXPECT_TRUE(pumpUntil([&] { return qobject_cast<QLineEdit *>(way.focus)->text().contains(QLatin1Char('7')); }));
        if (way.focus != farm) {
            EXPECT_EQ(qobject_cast<QLineEdit *>(farm)->text(), QLatin1String(way.code));
        }
    }
    // The click after Enter soon after the one that put the focus into the code, at the same spot,
    // reaches the program as a double click: the user's choice too. (The double-click time is
    // long here, so that the two clicks pair up however busy the machine is.)
    {
        SCOPED_TRACE("BA, a click after Enter that makes a double click");
        QStyleHints *hints = QGuiApplication::styleHints();
        const int interval = hints->mouseDoubleClickInterval();
        hints->setMouseDoubleClickInterval(60000);
        desktop::click(land);   // the click before it elsewhere
        ASSERT_TRUE(pumpUntil([&] { return land->hasFocus(); }));
        desktop::click(farm);
        ASSERT_TRUE(pumpUntil([&] { return farm->hasFocus(); }));
        desktop::key(Qt::Key_A, Qt::ControlModifier);
        desktop::type(QStringLiteral("BA"));
        ASSERT_TRUE(pumpUntil([&] { return qobject_cast<QLineEdit *>(farm)->text() == QLatin1String("BA"); }));
        enterThenClick(farm)();
        ASSERT_TRUE(pumpUntil([&] { return l.form()->value(l.farmCode + 2).toString() == QLatin1String("apple"); }));
        settle();
        hints->setMouseDoubleClickInterval(interval);
        EXPECT_EQ(QApplication::focusWidget(), farm);
    }
    l.form()->post(Event::Accepted, l.form()->number("?Cancel"));
    ASSERT_TRUE(pumpUntil([&] { return l.h.ended; }));
    EXPECT_TRUE(l.lands.empty());
}

// OK saves what the form shows: a farm code that no farm has, or typed over the farm taken, or
// cleared, stops OK however it is pressed (a click, Alt+O, or Enter in another entry): the farms'
// list opens, once, and nothing is written until a farm is chosen. The same OK with the code of
// the farm taken saves it.
TEST_F(BrowseTest, OkRefusesACodeTheFormDoesNotHoldAndOpensItsListOnce)
{
    LandOfAFarm l;
    ASSERT_TRUE(l.open());
    QWidget *const farm = l.control(l.farmCode);
    QWidget *const ok = l.control(l.form()->number("?OK"));
    auto typeFarm = [&](const char *code) {
        desktop::click(farm);
        ASSERT_TRUE(pumpUntil([&] { return farm->hasFocus(); }));
        desktop::key(Qt::Key_A, Qt::ControlModifier);
        desktop::key(Qt::Key_Delete);
        desktop::type(QString::fromLatin1(code));
        ASSERT_TRUE(pumpUntil([&] { return qobject_cast<QLineEdit *>(farm)->text() == QLatin1String(code); }));
    };
    const struct
    {
        const char *name;
        const char *code;      // typed into the farm's code; "" clears it
        std::function<void()> ok;
    } cases[] = {
        {"no such farm, OK clicked", "ZZ", [&] { desktop::click(ok); }},
        {"no such farm, Alt+O", "ZZ", [] { desktop::key(Qt::Key_O, Qt::AltModifier); }},
        {"typed over CB, OK clicked", "ZY", [&] { desktop::click(ok); }},
        {"cleared, Enter in the land", "", [&] {
             desktop::click(l.control(2));
             ASSERT_TRUE(pumpUntil([&] { return l.control(2)->hasFocus(); }));
             desktop::key(Qt::Key_Return);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (QLatin1String(c.code) != QLatin1String("ZZ")) {
            // The form holds farm CB.
            typeFarm("CB");
            desktop::key(Qt::Key_Return);
            ASSERT_TRUE(pumpUntil([&] { return l.form()->value(l.farmCode + 2).toString() == QLatin1String("Banana"); }));
            settle();
        }
        if (*c.code)
            typeFarm(c.code);
        else {
            desktop::click(farm);
            ASSERT_TRUE(pumpUntil([&] { return farm->hasFocus(); }));
            desktop::key(Qt::Key_A, Qt::ControlModifier);
            desktop::key(Qt::Key_Delete);
            ASSERT_TRUE(pumpUntil([&] { return qobject_cast<QLineEdit *>(farm)->text().isEmpty(); }));
        }
        const int opened = l.h.lookups;
        c.ok();
        ASSERT_TRUE(l.listOpen());
        l.closeList();
        settle();
        EXPECT_EQ(l.h.lookups, opened + 1) << "the list opens once";
        ASSERT_TRUE(l.form() && l.form()->isOpen()) << "nothing is saved";
        EXPECT_EQ(l.form()->value(l.farmCode).toString(), QLatin1String(c.code));
    }
    // The code of a farm, taken, and OK: saved with that farm.
    typeFarm("CA");
    desktop::key(Qt::Key_Tab);
    ASSERT_TRUE(pumpUntil([&] { return l.form()->value(l.farmCode + 2).toString() == QLatin1String("Grape"); }));
    settle();
    desktop::click(ok);
    ASSERT_TRUE(pumpUntil([&] { return l.h.ended; }));
    EXPECT_EQ(l.h.lookups, 4);
    EXPECT_EQ(l.lands, (std::vector<std::pair<int, QString>>{{3, "L1"}}));
}

// The farm chosen in the form is deleted by another station before OK: OK is refused once with
// words that name it, the form then shows its code emptied, and the next OK opens the farms' list
// instead of saying the same again; a farm chosen there is saved.
TEST_F(BrowseTest, AfterARefusalNamingAFarmAnotherStationDeletedTheNextOkAsksForAChoice)
{
    const qint16 language = rt::languageNumber();
    const auto restore = qScopeGuard([language] { rt::languageNumber() = language; });
    for (const qint16 lang : {qint16(1), qint16(2)}) {
        SCOPED_TRACE(lang);
        rt::languageNumber() = lang;
        LandOfAFarm l;
        ASSERT_TRUE(l.open());
        rt::Window *form = l.form();
        form->setValue(l.farmCode, QString("cb"));
        form->post(Event::Accepted, l.farmCode);
        ASSERT_TRUE(pumpUntil([&] { return form->value(l.farmCode + 2).toString() == QLatin1String("Banana"); }));
        OtherStation(l.h).exec("DELETE FROM FARM WHERE FarmCode = 'CB'");
        form->post(Event::Accepted, form->number("?OK"));
        QMessageBox *box = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (box = rt::test::messageBox()) != nullptr; }));
        EXPECT_EQ(box->text(), lang == 2 ? QString::fromUtf8("Die farm CB is deur 'n ander werkstasie verander of geskrap.")
                                         : QStringLiteral("The farm CB was changed or deleted by another station."));
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([] { return rt::test::messageBox() == nullptr; }));
        settle();
        ASSERT_TRUE(form->isOpen());
        EXPECT_EQ(form->value(l.farmCode).toString(), "");
        EXPECT_EQ(form->value(l.farmCode + 2).toString(), "");
        // The next OK asks for a choice: the list, no message.
        const int opened = l.h.lookups;
        form->post(Event::Accepted, form->number("?OK"));
        ASSERT_TRUE(l.listOpen());
        EXPECT_EQ(rt::test::messageBox(), nullptr);
        EXPECT_EQ(l.h.lookups, opened + 1);
        const QString chosen = highlightedCode(l.h);
        const int number = int(std::find(std::begin(Codes), std::end(Codes), chosen) - std::begin(Codes)) + 1;
        ASSERT_NE(chosen, "CB");
        l.h.window->post(Event::Accepted, 2);   // Select
        ASSERT_TRUE(pumpUntil([&] { return l.h.window == nullptr; }));
        settle();
        EXPECT_EQ(form->value(l.farmCode).toString(), chosen);
        form->post(Event::Accepted, form->number("?OK"));
        ASSERT_TRUE(pumpUntil([&] { return l.h.ended; }));
        EXPECT_EQ(l.lands, (std::vector<std::pair<int, QString>>{{number, "L1"}}));
    }
}
