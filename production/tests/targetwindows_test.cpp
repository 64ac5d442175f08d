// The agent-target and evaluation windows offscreen: a new target's proposed dates and its period
// units kept right when only the dates change, the evaluation list's Update running a target
// evaluation for the crop typed, and Zap asking before it deletes.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/systemfiles.h"
#include "base/dictionary/tradefiles.h"
#include "ownrecords.h"
#include "production/productionprocedures.h"
#include "productionfixture.h"
#include "runtime/core/daynumber.h"
#include "runtime/testsupport/desktop.h"
#include "runtime/ui/window.h"

namespace {

using prodtest::FileId;
namespace desktop = rt::test::desktop;

// EDITAGENTTARGETS's controls (see editagenttargets.cpp).
enum TargetControl : int { AgentCode = 2, CropCode = 6, FromDate = 10, ToDate = 12, Units = 14, Period = 15,
                           WeeklyUnits = 18, PeriodUnits = 19, Ok = 20, Cancel = 21 };

// Each test starts from one crop, AP, and one agent, AG1, and adds the targets and sales it needs.
// The list is the m_window of the base class; a window opened from it is picked up as m_last.
class TargetWindows : public mdtest::MasterTest
{
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        m_apples = mdtest::addCrop("AP", "Apples");
        auto a = prodtest::blank<MrAgentRecord>(FileId::MrAgent);
        a.AgentNumber = 1;
        prodtest::putText(a.AgentCode, "AG1");
        prodtest::putText(a.Name, "First Agent");
        prodtest::add(FileId::MrAgent, a);
        logIn({{"AgentTargets", "1111"}});
    }
    // Stands in for a user's entry. The value is set before Selected and Accepted are posted, so
    // whatever the window does on those events finds it, and settle() comes last so that the
    // caller reads the controls after that work.
    void put(rt::Window *w, int control, const QVariant &value)
    {
        w->setValue(control, value);
        w->post(rt::Event::Selected, control);
        w->post(rt::Event::Accepted, control);
        settle();
    }
    // `before` has to be m_opened as it stood before the event that opens the window was posted; a
    // count taken later could already include the new window, and the wait would run out. With
    // only the list open it is 1.
    bool nestedOpens(int before) { return waitFor([&] { return m_opened > before && m_last->isOpen(); }); }
    // The widget is held through a QPointer because closing may destroy it; gone and hidden both
    // count as closed. `window` is not touched after the post, since it may go as well.
    bool closes(rt::Window *window, int control)
    {
        const QPointer<QWidget> widget = window->widget();
        window->post(rt::Event::Accepted, control);
        const bool gone = waitFor([&] { return widget.isNull() || !widget->isVisible(); });
        settle();
        return gone;
    }
    // Finds a button by its full text, ampersand included, so the text must be in the language
    // shown. Controls count from 1, which leaves 0 to mean that there is none.
    int button(rt::Window *w, const QString &text) const
    {
        for (int c = 1; c <= w->lastControl(); ++c)
            if (w->type(c) == rt::ControlType::Button && w->text(c) == text)
                return c;
        return 0;
    }
    // Read by the target number key, which the test relies on to find the target it added as the
    // second one, after the one stored beforehand.
    static std::vector<MrATrgtRecord> targets()
    {
        return prodtest::all<MrATrgtRecord>(FileId::MrATrgt, ATRGT_TARGETNUMBERKEY);
    }

    // The crop number given to AP in SetUp; targets and sales advices must carry it to belong to
    // the crop the tests type.
    quint32 m_apples = 0;
};

TEST_F(TargetWindows, ANewTargetProposesItsDatesAndSavedUnitsFollowTheDates)
{
    // The stored target ends 100 days ago, well clear of today, so that a start date taken from it
    // cannot be mistaken for today's date.
    const qint32 earlier = rt::today() - 100;
    auto t = prodtest::blank<MrATrgtRecord>(FileId::MrATrgt);
    t.AgentNumber = 1;
    t.CropNumber = m_apples;
    t.FromDate = earlier - 30;
    t.ToDate = earlier;
    t.TagetUnits = 10;
    t.EvalPeriod = 1;
    prodtest::add(FileId::MrATrgt, t, ATRGT_TARGETNUMBERKEY);

    start([] { AGENTTARGETS(); });
    ASSERT_TRUE(waitOpen(1));
    m_window->post(rt::Event::Accepted, m_window->number("?Insert:3"));
    ASSERT_TRUE(nestedOpens(1));
    rt::Window *form = m_last;
    // Typed in small letters on purpose: the agent is stored as AG1, and the saved target is
    // checked for that spelling below.
    put(form, AgentCode, QStringLiteral("ag1"));
    put(form, CropCode, QStringLiteral("AP"));
    // The proposal carries on where the agent's last target for the crop stopped: that one ended
    // 100 days ago, so the new one runs from 99 days ago up to today.
    EXPECT_EQ(form->value(FromDate).toLongLong(), earlier + 1);
    EXPECT_EQ(form->value(ToDate).toLongLong(), rt::today());

    // 1 to 29 March at 50 a week.
    const qint64 first = rt::today() - 28;
    put(form, FromDate, first);
    put(form, ToDate, first + 28);
    put(form, Units, QStringLiteral("50"));
    put(form, Period, 1);
    EXPECT_EQ(form->value(WeeklyUnits).toString(), QStringLiteral("     50.000 per week"));
    // The weeks come from the difference between the dates, not from the days counted inclusively:
    // 28 / 7 = 4 weeks, and 4 x 50 = 200.
    EXPECT_EQ(form->value(PeriodUnits).toString(), QStringLiteral("    200.000 per period"));
    ASSERT_TRUE(closes(form, Ok));
    auto stored = targets();
    ASSERT_EQ(stored.size(), 2u);
    MrATrgtRecord added = stored[1];
    double periodUnits = added.PeriodUnits;
    EXPECT_DOUBLE_EQ(periodUnits, 200);
    EXPECT_EQ(prodtest::text(added.AgentCode), QStringLiteral("AG1"));
    EXPECT_EQ(prodtest::text(added.CropCode), QStringLiteral("AP"));

    // A week more, the period not touched: the saved period units follow the dates.
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(listControl()) == 2; }));
    // Setting the row alone is not enough: NewSelection follows so that the list takes row 2 as
    // its current record before Change is posted. The 200.000 checked on the form shows that the
    // added target was opened, not the earlier one.
    m_window->setValue(listControl(), 2);
    m_window->post(rt::Event::NewSelection, listControl());
    settle();
    const int opened = m_opened;
    m_window->post(rt::Event::Accepted, m_window->number("?Change:3"));
    ASSERT_TRUE(nestedOpens(opened));
    form = m_last;
    EXPECT_EQ(form->value(PeriodUnits).toString(), QStringLiteral("    200.000 per period"));
    put(form, ToDate, first + 35);
    ASSERT_TRUE(closes(form, Ok));
    stored = targets();
    added = stored[1];
    periodUnits = added.PeriodUnits;
    // 35 days between the dates are 5 weeks, and 5 x 50 = 250. The 200 stored before would still
    // be here if saving relied on the units or the period being entered again.
    EXPECT_DOUBLE_EQ(periodUnits, 250);
}

// The crop typed and Tab: the focus goes on to the start date the form proposes, shown selected
// whole, so that a date typed replaces it rather than being added to it.
TEST_F(TargetWindows, TheProposedDateTheFocusGoesOnToIsSelectedWhole)
{
    // No target is stored in this test, so the list opens empty and the date proposed further on
    // has no earlier target to follow.
    start([] { AGENTTARGETS(); });
    ASSERT_TRUE(waitOpen(0));
    // This test goes through the desktop helpers rather than posted events, because focus and
    // selected text depend on real clicks and keys.
    desktop::click(m_window->controlWidget(m_window->number("?Insert:3")));
    ASSERT_TRUE(nestedOpens(1));
    rt::Window *form = m_last;
    const QPointer<QWidget> top = form->widget()->window();
    // Keys typed before the form's top window has the keyboard would go elsewhere, so nothing is
    // typed until it does.
    ASSERT_TRUE(waitFor([&] { return top && desktop::hasKeys(top); }));
    const QPointer<QLineEdit> agent = qobject_cast<QLineEdit *>(form->controlWidget(AgentCode));
    const QPointer<QLineEdit> crop = qobject_cast<QLineEdit *>(form->controlWidget(CropCode));
    const QPointer<QLineEdit> from = qobject_cast<QLineEdit *>(form->controlWidget(FromDate));
    // A control that is not a line edit gives a null pointer from the cast and stops the test
    // here.
    ASSERT_TRUE(agent && crop && from);
    desktop::click(agent);
    ASSERT_TRUE(waitFor([&] { return agent && QApplication::focusWidget() == agent; }));
    // Focus arriving can leave events still queued; they are worked off before typing so that they
    // cannot disturb the text. The same is done after each Tab.
    ASSERT_TRUE(drain(form));
    desktop::type(QStringLiteral("AG1"));
    ASSERT_TRUE(waitFor([&] { return agent && agent->text() == "AG1"; }));
    desktop::key(Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&] { return crop && QApplication::focusWidget() == crop; }));
    ASSERT_TRUE(drain(form));
    desktop::type(QStringLiteral("AP"));
    ASSERT_TRUE(waitFor([&] { return crop && crop->text() == "AP"; }));
    desktop::key(Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&] { return from && QApplication::focusWidget() == from; }));
    ASSERT_TRUE(drain(form));
    EXPECT_EQ(form->value(FromDate).toLongLong(), rt::today());
    // Without this check an empty field would pass the next one, as an empty selection equals an
    // empty text.
    EXPECT_FALSE(from->text().isEmpty());
    EXPECT_EQ(from->selectedText(), from->text());
    desktop::click(form->controlWidget(Cancel));
    ASSERT_TRUE(waitFor([&] { return top.isNull() || !top->isVisible(); }));
    // The form gone as the user sees it: on a real X server a window going stands over the list
    // until the window manager has taken it away.
    QWidget *close = m_window->controlWidget(m_window->number("?Close"));
    ASSERT_TRUE(waitFor([&] {
        // The list must be enabled again before it can take the click. The check of what lies
        // under the button is made on a real desktop only.
        return m_window->widget()->isEnabled()
               && (!desktop::real() || QApplication::widgetAt(close->mapToGlobal(close->rect().center())) == close);
    }));
    desktop::click(close);
    ASSERT_TRUE(waitEnded());
}

TEST_F(TargetWindows, UpdateEvaluatesTheCropTypedAndZapAsksFirst)
{
    // One point for every 10 over the target: 120 sold against 100 gives the 2 points expected in
    // the list's last checked column.
    auto spec = prodtest::blank<MrSpecRecord>(FileId::MrSpec);
    prodtest::putMoney(spec.PriceEvalUnits, "5.00");
    spec.PointsPerPrice = 1;
    spec.TargetEvalUnits = 10;
    spec.PointsPerTarget = 1;
    prodtest::add(FileId::MrSpec, spec);
    const qint32 today = rt::today();
    auto t = prodtest::blank<MrATrgtRecord>(FileId::MrATrgt);
    t.AgentNumber = 1;
    t.CropNumber = m_apples;
    t.FromDate = today - 60;
    t.ToDate = today;
    t.TagetUnits = 50;
    t.EvalPeriod = 1;
    prodtest::add(FileId::MrATrgt, t, ATRGT_TARGETNUMBERKEY);
    // The sales advices below carry no agent; they reach agent 1 through the delivery note number
    // D1 they share with this header.
    auto n = prodtest::blank<MrDelNHRecord>(FileId::MrDelNH);
    prodtest::putText(n.DNNumber, "D1");
    n.AgentNumber = 1;
    prodtest::add(FileId::MrDelNH, n);
    for (const auto &[day, sold] : {std::pair{today - 20, 70.0}, {today - 7, 50.0}}) {
        auto a = prodtest::blank<MrSAdvRecord>(FileId::MrSAdv);
        prodtest::putText(a.DNNumber, "D1");
        a.SalesDate = day;
        a.CropNumber = m_apples;
        a.QtySold = sold;
        prodtest::add(FileId::MrSAdv, a);
    }
    // A price row that the target list's Zap leaves alone.
    auto priceRow = prodtest::blank<MrAEvalRecord>(FileId::MrAEval);
    // Its target number stays 0, which is how it is told apart at the end. The list opens with no
    // rows although this one is stored.
    priceRow.AgentNumber = 1;
    prodtest::add(FileId::MrAEval, priceRow);

    mdtest::MessageBoxes boxes(QStringLiteral("&No"));
    start([] { TARGETEVALUATIONS(); });
    ASSERT_TRUE(waitOpen(0));
    m_window->post(rt::Event::Accepted, button(m_window, QStringLiteral("&Update")));
    ASSERT_TRUE(nestedOpens(1));
    rt::Window *update = m_last;
    EXPECT_EQ(update->caption(), QStringLiteral("Update Agent Target Evaluations"));
    // The window proposes the last 30 days, which take in both sales days.
    EXPECT_EQ(update->value(2).toLongLong(), today - 30);
    EXPECT_EQ(update->value(4).toLongLong(), today);
    put(update, 6, QStringLiteral("ap"));
    EXPECT_EQ(update->value(8).toString(), QStringLiteral("Apples"));
    ASSERT_TRUE(closes(update, update->number(QStringLiteral("?START"))));
    // Days 20 to 7 before today: 14 selling days, a target of 100 against 120 sold.
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(listControl()) == 1; }));
    // The 14 days count both ends (20 - 7 + 1), so 2 weeks at 50 make the target of 100, and 70 +
    // 50 make the 120 sold.
    const QStringList row = shownRow(1);
    ASSERT_GE(row.size(), 6);
    EXPECT_EQ(row[1].trimmed(), QStringLiteral("AG1 - First Agent"));
    EXPECT_EQ(row[3].trimmed(), QStringLiteral("100.000"));
    EXPECT_EQ(row[4].trimmed(), QStringLiteral("120.000"));
    EXPECT_EQ(row[5].trimmed(), QStringLiteral("2"));

    const int zap = button(m_window, QStringLiteral("&Zap"));
    m_window->post(rt::Event::Accepted, zap);
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
    settle();
    // After No both rows are still there, the price row and the new evaluation; settle() has first
    // given a wrong deletion time to show.
    EXPECT_EQ(prodtest::all<MrAEvalRecord>(FileId::MrAEval).size(), 2u);
    boxes.setClick(QStringLiteral("&Yes"));
    m_window->post(rt::Event::Accepted, zap);
    // The count of boxes runs on from the first question, so 2 means that Zap asked again.
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 2 && m_window->rowCount(listControl()) == 0; }));
    const auto left = prodtest::all<MrAEvalRecord>(FileId::MrAEval);
    ASSERT_EQ(left.size(), 1u);
    const quint32 targetNumber = left[0].TargetNumber;
    EXPECT_EQ(targetNumber, 0u);
}

} // namespace
