// The date picker, driven offscreen on a procedure thread: where it opens, how the month fills its
// cells, the moves with their carry into the next month, the mouse on the day cells, and what
// accepting and cancelling leave in the caller's variable, and the names it is translated under.
#include <deque>

#include <QComboBox>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "base/dictionary/calendar.h"
#include "base/dictionary/globals.h"
#include "base/services/structureregistry.h"
#include "runtime/core/daynumber.h"
#include "runtime/ui/dialogunits.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/testsupport/restore.h"

namespace cc = calendarcontrol;
using rt::ProcedureThreads;
using rt::Window;

namespace {

using rt::test::pumpUntil;

// One picker on its own procedure thread; the test reaches its window while it is open.
struct Picker
{
    // Null until the after-open hook finds the window, and null again once CALENDAR returns, so it
    // may be used only while the picker is open.
    Window *window = nullptr;
    // Handed to CALENDAR as the caller's variable, so it holds the starting date first and the
    // chosen one afterwards.
    qint32 date = 0;
    // Starts at -1, which is neither the 1 of an accepted date nor the 0 of a cancelled one, so a
    // result that was never written cannot pass for either.
    qint32 result = -1;
    int response = -1;
    // Written last on the picker's thread, after the result and the response, so a test that has
    // waited for it can read those.
    bool ended = false;

    // Cells count from 1 while the controls count from FirstCell, so cell 7 is control FirstCell +
    // 6. Trimming makes a blank cell compare equal to an empty string.
    QString cell(int n) const { return window->text(cc::FirstCell + n - 1).trimmed(); }
    QWidget *widget(int control) const { return window->controlWidget(control); }

    // Posts the button's event and runs the pending events once. Tests that then read the display
    // still wait for it with pumpUntil.
    void press(int control)
    {
        window->post(rt::Event::Accepted, control);
        QCoreApplication::processEvents();
    }
    // The date the picker would hand back: accept it.
    qint32 accept()
    {
        press(cc::OK);
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value. After a timeout the date is returned as it stands.
        EXPECT_TRUE(pumpUntil([this] { return ended; }));
        return date;
    }
};

class Calendar : public ::testing::Test
{
protected:
    // Starts CALENDAR on a thread of its own and returns once its window is open. The hook and the
    // thread both keep a reference to the picker, so it must outlive them.
    void open(Picker &p, qint32 date)
    {
        p.date = date;
        Window::addGlobalAfterOpenHook([&p](Window &w) {
            if (w.structureName() == QLatin1String("CalWindow"))
                p.window = &w;
        });
        ASSERT_TRUE(ProcedureThreads::start([&p] {
            // Request and response are handled on the picker's own thread: the request is set
            // right before the call and the response read right after it.
            GLOBALREQUEST() = RequestSelect;
            p.result = CALENDAR(QStringLiteral("Sales date"), p.date);
            p.response = GLOBALRESPONSE();
            p.window = nullptr;
            p.ended = true;
        }));
        // The pointer is tested first because it stays null until the hook has run.
        ASSERT_TRUE(pumpUntil([&p] { return p.window && p.window->isOpen(); }));
    }

    // Pickers live as long as the test, so a thread still open when an assertion ends the test
    // finds its picker when the shutdown ends it.
    Picker &picker() { return m_pickers.emplace_back(); }

    void TearDown() override
    {
        // The threads end first, while the pickers they write to still exist. The hooks also refer
        // to the pickers, so they are cleared before the members are destroyed.
        rt::test::endProcedureThreads();
        Window::clearGlobalHooks();
    }

    // Keeps the language number that the Afrikaans test changes from carrying over into other
    // tests.
    rt::test::Restore<qint16> m_language{GLO_LANGUAGENO()};
    // A deque, because emplace_back leaves references to its existing elements valid. A vector
    // could move the pickers while threads and hooks still refer to them.
    std::deque<Picker> m_pickers;
};

TEST_F(Calendar, DateZeroOpensOnToday)
{
    Picker &p = picker();
    open(p, 0);
    EXPECT_EQ(p.accept(), rt::today());
    EXPECT_EQ(p.result, 1);
    EXPECT_EQ(p.response, ResponseCompleted);
}

TEST_F(Calendar, DatesUpToTheEndOfYear9999OpenOnThemselves)
{
    for (const qint32 date : {rt::dayNumber(2023, 7, 14), rt::lastValidDay()}) {
        SCOPED_TRACE(date);
        Picker &p = picker();
        open(p, date);
        EXPECT_EQ(p.accept(), date);
    }
}

TEST_F(Calendar, AMonthStartingOnSaturdayFillsCells7To37)
{
    Picker &p = picker();
    open(p, rt::dayNumber(2023, 7, 1));   // 1 July 2023 is a Saturday
    // The week starts on Sunday, so a first day on Saturday leaves six blank cells before it.
    for (int c = 1; c <= 6; ++c)
        EXPECT_EQ(p.cell(c), "") << c;
    // Day d stands in cell d + 6: the 1st in cell 7, the 31st in cell 37.
    for (int c = 7; c <= 37; ++c)
        EXPECT_EQ(p.cell(c), QString::number(c - 6)) << c;
    // The grid has six weeks of seven cells, so five stay blank after the 31st.
    for (int c = 38; c <= 42; ++c)
        EXPECT_EQ(p.cell(c), "") << c;
    EXPECT_EQ(p.window->text(cc::DateDisplay), "July 1, 2023");
    EXPECT_EQ(p.window->value(cc::YearList).toString(), "2023");
    EXPECT_EQ(p.window->value(cc::MonthList).toString(), "07");
    EXPECT_EQ(p.window->caption(), "Sales date");

    // The marker rings the selected cell: its corner 2 units left of and above the cell's.
    const QFont font = p.window->widget()->font();
    const QRect cell = p.widget(cc::FirstCell + 6)->geometry();
    const QRect marker = p.widget(cc::Marker)->geometry();
    EXPECT_TRUE(p.widget(cc::Marker)->isVisible());
    // The pixel distance is turned back into dialog units with the window's own font, so the check
    // does not depend on the font's size.
    EXPECT_EQ(rt::dialogunits::fromPixelsX(cell.x() - marker.x(), font), 2);
    EXPECT_EQ(rt::dialogunits::fromPixelsY(cell.y() - marker.y(), font), 2);
    EXPECT_EQ(p.accept(), rt::dayNumber(2023, 7, 1));
}

TEST_F(Calendar, MovesKeepTheDayAndCarryIntoTheNextMonth)
{
    // A day the target month lacks runs on into the next one: 31 January plus a month is 31
    // February, three days past the 28th in 2023, hence 3 March. The last two cases start on the
    // last valid day, where a forward move changes nothing.
    const struct
    {
        const char *name;
        rt::Ymd from;
        int button;
        rt::Ymd to;
    } cases[] = {
        {"next month from 31 January", {2023, 1, 31}, cc::NextMonth, {2023, 3, 3}},
        {"next month from December", {2023, 12, 15}, cc::NextMonth, {2024, 1, 15}},
        {"previous month from January", {2024, 1, 15}, cc::PreviousMonth, {2023, 12, 15}},
        {"next year from 29 February", {2024, 2, 29}, cc::NextYear, {2025, 3, 1}},
        {"previous year", {2024, 6, 10}, cc::PreviousYear, {2023, 6, 10}},
        {"next week across a month", {2023, 1, 28}, cc::NextWeek, {2023, 2, 4}},
        {"previous week", {2023, 2, 4}, cc::PreviousWeek, {2023, 1, 28}},
        {"previous day across a year", {2023, 1, 1}, cc::PreviousDay, {2022, 12, 31}},
        {"next day", {2023, 2, 28}, cc::NextDay, {2023, 3, 1}},
        {"no day after 31 December 9999", {9999, 12, 31}, cc::NextDay, {9999, 12, 31}},
        {"no month after December 9999", {9999, 12, 31}, cc::NextMonth, {9999, 12, 31}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Picker &p = picker();
        open(p, rt::dayNumber(c.from.year, c.from.month, c.from.day));
        p.press(c.button);
        // Compared as year, month and day, the form in which the cases are written.
        EXPECT_EQ(rt::fromDayNumber(p.accept()), c.to);
    }
}

TEST_F(Calendar, TodayAndTheDropListsMoveTheDate)
{
    Picker &p = picker();
    open(p, rt::dayNumber(2023, 1, 31));
    auto choose = [&p](int list, const QString &entry) {
        auto *combo = qobject_cast<QComboBox *>(p.widget(list));
        ASSERT_TRUE(combo);
        // The entry must match the list's text exactly, so months need both digits, as in "02".
        const int at = combo->findText(entry);
        ASSERT_GE(at, 0);
        combo->setCurrentIndex(at);
        // Qt sends activated only when the user picks an entry, not on setCurrentIndex, so the
        // signal is emitted by hand.
        emit combo->activated(at);
        QCoreApplication::processEvents();
    };
    choose(cc::MonthList, QStringLiteral("02"));   // 31 February 2023 carries to 3 March
    ASSERT_TRUE(pumpUntil([&p] { return p.window->text(cc::DateDisplay) == "March 3, 2023"; }));
    // The date is 3 March by now, so only the year changes.
    choose(cc::YearList, QStringLiteral("2020"));
    ASSERT_TRUE(pumpUntil([&p] { return p.window->text(cc::DateDisplay) == "March 3, 2020"; }));
    p.press(cc::Today);
    EXPECT_EQ(p.accept(), rt::today());
}

TEST_F(Calendar, ClickSelectsADayAndDoubleClickAcceptsIt)
{
    Picker &p = picker();
    open(p, rt::dayNumber(2023, 7, 10));
    QWidget *region = p.widget(cc::DatesRegion);
    // Gives a point in the region's coordinates: the cell's centre, or with rightUnits a point
    // that many dialog units right of the cell's left edge at mid-height. Geometry is relative to
    // the parent, hence mapFromParent.
    auto inRegion = [&](int cell, int rightUnits = 0) {
        const QRect at = p.widget(cc::FirstCell + cell - 1)->geometry();
        const int right = rt::dialogunits::toPixelsX(rightUnits, p.window->widget()->font());
        return region->mapFromParent(rightUnits ? QPoint(at.x() + right, at.center().y()) : at.center());
    };
    // A blank cell and the gap beside a cell's hit box change nothing: the next day is 11 July.
    QTest::mouseClick(region, Qt::LeftButton, {}, inRegion(1));
    // Cell 10 holds 4 July. Had this click selected it, the next day would be 5 July and not 11
    // July.
    QTest::mouseClick(region, Qt::LeftButton, {}, inRegion(10, 14));
    p.press(cc::NextDay);
    ASSERT_TRUE(pumpUntil([&p] { return p.window->text(cc::DateDisplay) == "July 11, 2023"; }));
    QTest::mouseClick(region, Qt::LeftButton, {}, inRegion(26));  // 20 July
    ASSERT_TRUE(pumpUntil([&p] { return p.window->text(cc::DateDisplay) == "July 20, 2023"; }));
    // The double click ends the picker without OK. From here the window, the region and inRegion
    // must not be used, and only the picker's own fields are read.
    QTest::mouseDClick(region, Qt::LeftButton, {}, inRegion(26));
    ASSERT_TRUE(pumpUntil([&p] { return p.ended; }));
    EXPECT_EQ(p.result, 1);
    EXPECT_EQ(p.date, rt::dayNumber(2023, 7, 20));
}

TEST_F(Calendar, CancelLeavesTheDateAsItWas)
{
    Picker &p = picker();
    const qint32 date = rt::dayNumber(2023, 7, 1);
    open(p, date);
    // Moves the picker to 1 August first, so a date written back before acceptance would show in
    // the caller's variable.
    p.press(cc::NextMonth);
    p.press(cc::Cancel);
    ASSERT_TRUE(pumpUntil([&p] { return p.ended; }));
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.date, date);
    EXPECT_EQ(p.response, ResponseCancelled);
}

TEST_F(Calendar, AfrikaansHeadingsAndLongDate)
{
    // Set before the picker opens, so that its headings and date are made in Afrikaans.
    GLO_LANGUAGENO() = 2;
    Picker &p = picker();
    open(p, rt::dayNumber(2023, 7, 1));
    EXPECT_EQ(p.window->text(cc::FirstHeading), "So");
    EXPECT_EQ(p.window->text(cc::FirstHeading + 6), "Sa");
    // The day comes first here, where the English form is "July 1, 2023".
    EXPECT_EQ(p.window->text(cc::DateDisplay), "1 Julie 2023");
    p.accept();
}

// The translation engine finds the picker by the names it opens with.
TEST_F(Calendar, OpensUnderTheNamesItIsRegisteredWithForTranslation)
{
    Picker &p = picker();
    open(p, rt::dayNumber(2023, 7, 1));
    EXPECT_EQ(p.window->procedureName(), "Calendar");
    // The library is looked up by procedure name and window name together, so a change to either
    // can lose the translation.
    EXPECT_EQ(zrv01::StructureRegistry::libraryKey(p.window->procedureName(), p.window->structureName()), "zrv01");
    p.accept();
}

} // namespace
