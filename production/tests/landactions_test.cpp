// The land and block actions over real files: the form adds in series, dated today, checks its
// codes (a land of another farm is refused, an action is sought under its type and a chosen one
// brings its type), and the browse's Land tab follows the land chosen with its button.
#include <QPointer>
#include <QWidget>

#include "base/dictionary/globals.h"
#include "production/productionprocedures.h"
#include "productionfixture.h"
#include "runtime/core/daynumber.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/window.h"

using namespace prodtest;

namespace {

// The form's entries (see editlandactions.cpp): each code has its description after it.
enum FormControl : int { Farm = 2, Land = 5, Type = 8, TypeName, Action = 11, Date = 14, Remarks = 16 };

// Puts two action types on file with one action under each: 01 under SP and 02 under FE. Because
// no action code is shared, a test can type a code that exists, but only under the other type.
void addActions()
{
    ASSERT_TRUE(RELATE_MrActHd().open());
    ASSERT_TRUE(RELATE_MrActDt().open());
    // Only the first entry spells out std::tuple; the list's element type is deduced from it, and
    // the braced entries after it convert to that type.
    for (const auto &[type, action, description] : {std::tuple{"SP", "01", "Spray"}, {"FE", "02", "Fertilise"}}) {
        // The buffer is shared by both passes, so it is cleared before each insert to keep values
        // of the previous record out of the next.
        ACCESS_MrActHd().file().clearBuffer();
        setText(ACTH().ActionTypeCode, type);
        setText(ACTH().Description, description);
        ASSERT_TRUE(RELATE_MrActHd().insert());
        ACCESS_MrActDt().file().clearBuffer();
        setText(ACTD().ActionTypeCode, type);
        setText(ACTD().ActionCode, action);
        setText(ACTD().Description, description);
        ASSERT_TRUE(RELATE_MrActDt().insert());
    }
    RELATE_MrActDt().close();
    RELATE_MrActHd().close();
}

// Stores one action of type SP, code 01. An empty `land` gives an action with a blank land, and
// `day` is a day number such as 80001.
void addLandAction(const char *farm, const char *land, qint64 day)
{
    ASSERT_TRUE(RELATE_MrLndAct().open());
    rt::RecordFile &f = ACCESS_MrLndAct().file();
    f.clearBuffer();
    setText(LAC().FarmCode, farm);
    setText(LAC().LandCode, land);
    setText(LAC().ActionTypeCode, "SP");
    setText(LAC().ActionCode, "01");
    ASSERT_TRUE(rt::setFieldValue(f.decl().fields[size_t(f.decl().fieldIndex(QStringLiteral("Lac:ActionDate")))],
                                  f.buffer(), QVariant(day)));
    ASSERT_TRUE(RELATE_MrLndAct().insert());
    RELATE_MrLndAct().close();
}

// Holds copies of a row's values, so they can still be compared after the file is closed and its
// buffer reused.
struct StoredAction
{
    QString farm, land, type, action;
    qint64 date;
};

// Reads the stored actions in LAC_KEYFARM order. A file that does not open gives an empty list,
// just as an empty file does, so callers wait for an exact number of rows.
std::vector<StoredAction> storedActions()
{
    std::vector<StoredAction> all;
    if (!ACCESS_MrLndAct().open())
        return all;
    rt::RecordFile &f = ACCESS_MrLndAct().file();
    f.set(LAC_KEYFARM);
    while (f.next())
        all.push_back({text(LAC().FarmCode), text(LAC().LandCode), text(LAC().ActionTypeCode), text(LAC().ActionCode),
                       rt::fieldValue(f.decl().fields[size_t(f.decl().fieldIndex(QStringLiteral("Lac:ActionDate")))],
                                      f.buffer())
                           .toLongLong()});
    ACCESS_MrLndAct().close();
    return all;
}

class LandActions : public mdtest::MasterTest
{
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        addMasters();
        addActions();
        logIn({{"LandActions", "1111"}});
    }
    // Setting the value posts no event here, so the events of entering, accepting and moving on to
    // the next control are posted after it, in that order.
    void put(rt::Window *w, int control, const QString &value)
    {
        w->setValue(control, value);
        w->post(rt::Event::Selected, control);
        w->post(rt::Event::Accepted, control);
        w->post(rt::Event::Selected, control + 1);
        settle();
    }
    // `before` must be read from m_opened before the event that opens the window; read later, it
    // could already include the new window and the wait would fail.
    bool nestedOpens(int before) { return waitFor([&] { return m_opened > before && m_last->isOpen(); }); }
    bool closes(rt::Window *window, int control)
    {
        // Closing may delete the widget, so it is watched through a QPointer, which then turns
        // null; a widget merely hidden counts as closed too.
        const QPointer<QWidget> widget = window->widget();
        window->post(rt::Event::Accepted, control);
        const bool gone = waitFor([&] { return widget.isNull() || !widget->isVisible(); });
        settle();
        return gone;
    }
    // Chooses row `row` of the selection list open now.
    void choose(int row)
    {
        // A failed assertion below leaves only this helper; the calling test runs on.
        rt::Window *list = m_last;
        list->setValue(1, row);
        list->post(rt::Event::NewSelection, 1);
        ASSERT_TRUE(closes(list, 2));
    }
};

TEST_F(LandActions, TheFormAddsInSeriesDatedTodayAndChecksItsCodes)
{
    mdtest::MessageBoxes boxes;
    start([] { LANDACTIONS(); });
    // No action is on file yet, so the browse is expected to open with no rows.
    ASSERT_TRUE(waitOpen(0));
    m_window->post(rt::Event::Accepted, m_window->number("?Insert:3"));
    // The browse was window 1, so the form is the one that raises the count above 1.
    ASSERT_TRUE(nestedOpens(1));
    rt::Window *form = m_last;
    EXPECT_EQ(form->caption(), "Update the Land / Block Actions");
    EXPECT_EQ(form->value(Date).toLongLong(), rt::today());

    // A land of another farm is refused and blanked.
    put(form, Farm, QStringLiteral("HF"));
    put(form, Land, QStringLiteral("R1"));
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
    EXPECT_EQ(boxes.shown().back(), "Update the Land / Block Actions: Land R1 is not on farm HF.");
    EXPECT_EQ(form->value(Land).toString(), "");
    // L1 is a land of HF, so this one is kept.
    put(form, Land, QStringLiteral("L1"));

    // An action is sought under the type typed; the list offers that type's actions and the
    // chosen one brings its type as stored.
    put(form, Type, QStringLiteral("sp"));
    EXPECT_EQ(form->value(TypeName).toString(), "Spray");
    // Counted before the code is typed, since typing it opens the list.
    const int opened = m_opened;
    // 02 is on file only under FE, so under SP it is not found and the list opens with the single
    // SP action, 01.
    put(form, Action, QStringLiteral("02"));
    ASSERT_TRUE(nestedOpens(opened));
    EXPECT_EQ(m_last->rowCount(1), 1);
    choose(1);
    // The type was typed as "sp"; the stored spelling has replaced it.
    EXPECT_EQ(form->value(Type).toString(), "SP");
    EXPECT_EQ(form->value(Action).toString(), "01");

    form->post(rt::Event::Accepted, form->number("?OK"));
    settle();
    // The form runs on its own while the test goes on, so the file is read again until the row
    // appears.
    ASSERT_TRUE(waitFor([&] { return storedActions().size() == 1; }));
    EXPECT_TRUE(form->isOpen()) << "new actions are added in series";
    EXPECT_EQ(form->value(Farm).toString(), "");
    EXPECT_EQ(form->value(Date).toLongLong(), rt::today());
    const StoredAction a = storedActions().front();
    EXPECT_EQ(QStringList({a.farm, a.land, a.type, a.action}), QStringList({"HF", "L1", "SP", "01"}));
    EXPECT_EQ(a.date, rt::today());

    // Nothing is required: an action with every code blank is kept too.
    form->post(rt::Event::Accepted, form->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return storedActions().size() == 2; }));
    ASSERT_TRUE(closes(form, form->number("?Cancel")));
    // Both rows, the full one and the blank one, must show in the browse once the form is closed.
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(1) == 2; }));
    ASSERT_TRUE(closes(m_window, m_window->number("?Close")));
    ASSERT_TRUE(waitEnded());
}

TEST_F(LandActions, TheLandTabShowsTheActionsOfTheLandChosen)
{
    // The four rows are spread so that each view has its own count: 4 for all actions, 1 for a
    // blank land and 2 for L1.
    addLandAction("HF", "", 80000);
    addLandAction("HF", "L1", 80001);
    addLandAction("HF", "L1", 80002);
    addLandAction("RF", "R1", 80003);
    start([] { LANDACTIONS(); });
    ASSERT_TRUE(waitOpen(4));
    int sheet = 0;
    // The sheet is found by its control type, and the loop stops at the first one.
    for (int c = 1; c <= m_window->lastControl() && !sheet; ++c)
        if (m_window->type(c) == rt::ControlType::Sheet)
            sheet = c;
    m_window->setValue(sheet, 2);
    m_window->post(rt::Event::NewSelection, sheet);
    ASSERT_TRUE(waitOpen(1)) << "before a land is chosen: the actions with a blank land";
    // Taken after the tab change and before the button is pressed, so only the selection list can
    // raise the count.
    const int opened = m_opened;
    int selectLand = 0;
    for (int c = 1; c <= m_window->lastControl(); ++c)
        if (m_window->text(c) == "Select a Land")
            selectLand = c;
    // Zero means that no control has that text; without this stop the event would be posted to
    // control 0.
    ASSERT_GT(selectLand, 0);
    m_window->post(rt::Event::Accepted, selectLand);
    ASSERT_TRUE(nestedOpens(opened));
    choose(2);   // by farm, then description: L2 "Low block", L1 "Top block", R1
    ASSERT_TRUE(waitOpen(2));
    EXPECT_EQ(shownRow(1).at(1), "L1");
    ASSERT_TRUE(closes(m_window, m_window->number("?Close")));
    ASSERT_TRUE(waitEnded());
}

} // namespace
