// The stock items of a pack (edited in place, an item number looked up or chosen, never stored
// as 0), the action types with their actions (two lists edited in place) and the land selection
// with each land's own farm.
#include <functional>

#include <QAbstractButton>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "masterdata/masterprocedures.h"
#include "masterdatafixture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/testsupport/desktop.h"
#include "runtime/testsupport/packed.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/window.h"

using mdtest::setText;
using mdtest::text;
namespace desktop = rt::test::desktop;

namespace {

class ItemsActionsAndLands : public mdtest::MasterTest
{
protected:
    QLineEdit *cell(rt::Window *w, int list, int column) const
    {
        auto *tree = qobject_cast<QTreeWidget *>(w->controlWidget(list));
        const int row = w->value(list).toInt();
        if (!tree || row < 1)
            return nullptr;
        return qobject_cast<QLineEdit *>(tree->itemWidget(tree->topLevelItem(row - 1), column));
    }
    void type(int list, int column, const QString &keys)
    {
        QLineEdit *e = cell(m_window, list, column);
        ASSERT_TRUE(e) << "no entry in column " << column;
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, keys);
    }
    void press(int list, int column, Qt::Key key)
    {
        QLineEdit *e = cell(m_window, list, column);
        ASSERT_TRUE(e) << "no entry in column " << column;
        QTest::keyClick(e, key);
        settle();
    }
    // Waits for a nested window to open; it becomes m_last.
    bool nestedOpens(int before) { return waitFor([&] { return m_opened > before && m_last->isOpen(); }); }
    bool closeNested(rt::Window *window, const char *button)
    {
        const QPointer<QWidget> widget = window->widget();
        window->post(rt::Event::Accepted, window->number(QString::fromLatin1(button)));
        const bool gone = waitFor([&] { return widget.isNull() || !widget->isVisible(); });
        settle();
        return gone;
    }
};

struct PackItem
{
    quint32 pack;
    qint32 item;
    qint16 quantity;
};

std::vector<PackItem> packItems()
{
    std::vector<PackItem> rows;
    if (!ACCESS_MrPackItem().open())
        return rows;
    ACCESS_MrPackItem().file().set(-1);
    while (ACCESS_MrPackItem().file().next())
        rows.push_back({PITEM().PackNumber, PITEM().ItemNumber, PITEM().Quantity});
    ACCESS_MrPackItem().close();
    return rows;
}

// A new row carries the pack's number; an item number no stock item has opens the stock items,
// and cancelling them keeps the entry on the cell with item 0, never stored; a chosen item is
// stored, twice when added twice; Cancel keeps the rows; the caller's request is as it was.
TEST_F(ItemsActionsAndLands, PackItemsTakeTheirPackAndAStockItem)
{
    logIn({{"SelectItems", "1111"}, {"Items", "1111"}});
    int requestAfter = -1, response = -1;
    qint32 boxes = 0;
    start([&] {
        ASSERT_TRUE(RELATE_MrItem().open());
        ACCESS_MrItem().primeRecord();
        setText(ITEM().Description, "Carton");
        ASSERT_TRUE(RELATE_MrItem().insert());
        boxes = ITEM().ItemNumber;
        RELATE_MrItem().close();
        GLOBALREQUEST() = 0;
        SELECTITEMS(7);
        requestAfter = GLOBALREQUEST();
        response = GLOBALRESPONSE();
    });
    ASSERT_TRUE(waitOpen(0));
    EXPECT_EQ(m_window->caption(), "Select Items");
    mdtest::MessageBoxes messages;
    const int listControl = 1;

    m_window->post(rt::Event::Accepted, 3);   // Insert
    ASSERT_TRUE(waitOpen(1));
    EXPECT_EQ(m_window->displayedRow(1, 1).value(0).trimmed(), "7");
    EXPECT_EQ(cell(m_window, listControl, 0), nullptr) << "the pack number is not edited";
    type(listControl, 1, "99");
    int before = m_opened;
    press(listControl, 1, Qt::Key_Tab);
    ASSERT_TRUE(nestedOpens(before));
    ASSERT_TRUE(closeNested(m_last, "?Close"));
    ASSERT_TRUE(cell(m_window, listControl, 1));
    EXPECT_EQ(cell(m_window, listControl, 1)->text(), "0");
    EXPECT_TRUE(packItems().empty());

    // Chosen from the stock items this time.
    before = m_opened;
    press(listControl, 1, Qt::Key_Tab);
    ASSERT_TRUE(nestedOpens(before));
    ASSERT_TRUE(waitFor([&] { return m_last->rowCount(1) == 1; }));
    ASSERT_TRUE(closeNested(m_last, "?Select:2"));
    type(listControl, 3, "4");
    press(listControl, 3, Qt::Key_Return);
    ASSERT_EQ(cell(m_window, listControl, 1), nullptr);
    EXPECT_EQ(m_window->displayedRow(1, 1).value(2).trimmed(), "Carton");

    // The same item again, typed.
    m_window->post(rt::Event::Accepted, 3);
    ASSERT_TRUE(waitOpen(2));
    type(listControl, 1, QString::number(boxes));
    press(listControl, 1, Qt::Key_Tab);
    type(listControl, 3, "2");
    press(listControl, 3, Qt::Key_Return);
    ASSERT_EQ(cell(m_window, listControl, 1), nullptr);
    EXPECT_EQ(messages.count(), 0);

    m_window->post(rt::Event::Accepted, m_window->number("?Close"));   // Cancel
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(requestAfter, 0);
    EXPECT_EQ(response, ResponseCancelled);
    const auto rows = packItems();
    ASSERT_EQ(rows.size(), 2u);
    for (const PackItem &r : rows) {
        EXPECT_EQ(r.pack, 7u);
        EXPECT_EQ(r.item, boxes);
    }
    EXPECT_EQ(rows[0].quantity + rows[1].quantity, 6);
}

struct Action
{
    QString type, code;
};

std::vector<Action> storedActions()
{
    std::vector<Action> rows;
    if (!ACCESS_MrActDt().open())
        return rows;
    ACCESS_MrActDt().file().set(ACTD_KEYACTIONTYPEACT);
    while (ACCESS_MrActDt().file().next())
        rows.push_back({text(ACTD().ActionTypeCode), text(ACTD().ActionCode)});
    ACCESS_MrActDt().close();
    return rows;
}

// Add waits for the first type; an action is stored under the highlighted type, the same code
// under two types; a type with actions stays after the Yes of the delete question.
TEST_F(ItemsActionsAndLands, ActionsBelongToTheHighlightedType)
{
    logIn({{"ActionTypes", "1111111"}});
    constexpr int Types = 1, ActionsList = 2, Insert = 4, Delete = 6, Add = 11;
    start([] { ACTIONTYPES(); });
    ASSERT_TRUE(waitOpen(0));
    EXPECT_EQ(m_window->caption(), "Land/Block Action Types");
    EXPECT_FALSE(m_window->isEnabled(Add));

    for (const char *code : {"sp", "hv"}) {
        m_window->post(rt::Event::Accepted, Insert);
        ASSERT_TRUE(waitFor([&] { return cell(m_window, Types, 0) != nullptr; }));
        type(Types, 0, QString::fromLatin1(code));
        type(Types, 1, QStringLiteral("Type ") + QString::fromLatin1(code));
        press(Types, 1, Qt::Key_Return);
        ASSERT_EQ(cell(m_window, Types, 0), nullptr);
        settle();
        EXPECT_TRUE(m_window->isEnabled(Add));
    }
    // Types in code order: HV, SP. Action P1 under each, typed with nothing but its code and
    // description.
    for (int row : {1, 2}) {
        auto *tree = qobject_cast<QTreeWidget *>(m_window->controlWidget(Types));
        tree->setCurrentItem(tree->topLevelItem(row - 1));
        settle();
        m_window->post(rt::Event::Accepted, Add);
        ASSERT_TRUE(waitFor([&] { return cell(m_window, ActionsList, 0) != nullptr; }));
        type(ActionsList, 0, "p1");
        type(ActionsList, 1, "Spray one");
        press(ActionsList, 1, Qt::Key_Return);
        ASSERT_EQ(cell(m_window, ActionsList, 0), nullptr);
    }
    const auto actions = storedActions();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].type, "HV");
    EXPECT_EQ(actions[1].type, "SP");
    EXPECT_EQ(actions[0].code, "P1");
    EXPECT_EQ(actions[1].code, "P1");

    mdtest::MessageBoxes boxes(QStringLiteral("&Yes"));
    m_window->post(rt::Event::Accepted, Delete);
    ASSERT_TRUE(waitFor([&] { return !m_errors.messages().empty(); }));
    settle();
    EXPECT_EQ(m_errors.messages().back().title, "Referential Integrity Delete Error");
    EXPECT_EQ(m_window->rowCount(Types), 2);
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// Each land shows its own farm; a typed existing farm code moves the land to that farm, an
// unknown one opens the farms, whose choice is taken; a lower-case land code is stored in
// capitals; Select hands back the land.
TEST_F(ItemsActionsAndLands, LandSelectionShowsAndTakesEachLandsFarm)
{
    logIn({{"Select4Lands", "1111"}, {"Farms", "1111111"}});
    quint32 farmA = 0, farmB = 0;
    QString chosen;
    int response = -1;
    start([&] {
        for (const char *code : {"A", "B"}) {
            ASSERT_TRUE(RELATE_MrFarm().open());
            ACCESS_MrFarm().primeRecord();
            setText(FARM().FarmCode, code);
            setText(FARM().Description, (QByteArray("Farm ") + code).constData());
            ASSERT_TRUE(RELATE_MrFarm().insert());
            (code[0] == 'A' ? farmA : farmB) = FARM().FarmNumber;
            RELATE_MrFarm().close();
        }
        for (const auto &[code, farm] : {std::pair{"L1", farmA}, std::pair{"L2", farmB}}) {
            ASSERT_TRUE(RELATE_MrLand().open());
            ACCESS_MrLand().primeRecord();
            setText(LAND().LandCode, code);
            setText(LAND().Description, code);
            LAND().FarmNumber = farm;
            ASSERT_TRUE(RELATE_MrLand().insert());
            RELATE_MrLand().close();
        }
        ACCESS_MrFarm().file().clearBuffer();
        GLOBALREQUEST() = RequestSelect;
        SELECT4LANDS();
        response = GLOBALRESPONSE();
        chosen = text(LAND().LandCode);
    });
    ASSERT_TRUE(waitOpen(2));
    EXPECT_EQ(m_window->caption(), "Select a Land ...");
    EXPECT_EQ(shownRow(1).value(4).trimmed(), "A");
    EXPECT_EQ(shownRow(1).value(5).trimmed(), "Farm A");
    EXPECT_EQ(shownRow(2).value(4).trimmed(), "B");

    // L1 to farm B by its code.
    list()->setCurrentItem(list()->topLevelItem(0));
    settle();
    m_window->post(rt::Event::Accepted, 4);   // Edit
    ASSERT_TRUE(waitFor([&] { return editor(4) != nullptr; }));
    type(1, 4, "b");
    press(1, 4, Qt::Key_Return);
    ASSERT_EQ(editor(4), nullptr);
    EXPECT_EQ(shownRow(1).value(4).trimmed(), "B");

    // A new land x3 with the unknown farm Z: the farms open, A is chosen.
    m_window->post(rt::Event::Accepted, 3);
    ASSERT_TRUE(waitOpen(3));
    type(1, 0, "x3");
    type(1, 1, "New block");
    type(1, 4, "z");
    const int before = m_opened;
    press(1, 4, Qt::Key_Tab);
    ASSERT_TRUE(nestedOpens(before));
    ASSERT_TRUE(waitFor([&] { return m_last->rowCount(1) == 2; }));
    ASSERT_TRUE(closeNested(m_last, "?Select:2"));   // the first farm, A
    // Tab past the last editable column has saved the row.
    ASSERT_EQ(editor(0), nullptr);
    EXPECT_EQ(shownRow(3).value(0).trimmed(), "X3");
    EXPECT_EQ(shownRow(3).value(4).trimmed(), "A");

    const struct { const char *code; quint32 farm; } expected[] = {{"L1", farmB}, {"L2", farmB}, {"X3", farmA}};
    ASSERT_TRUE(ACCESS_MrLand().open());
    for (const auto &e : expected) {
        SCOPED_TRACE(e.code);
        setText(LAND().LandCode, e.code);
        ASSERT_TRUE(ACCESS_MrLand().tryFetch(LAND_LANDCODEKEY));
        EXPECT_EQ(rt::test::packed(LAND().FarmNumber), e.farm);
    }
    ACCESS_MrLand().close();

    list()->setCurrentItem(list()->topLevelItem(2));
    settle();
    m_window->post(rt::Event::Accepted, 2);
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(response, ResponseCompleted);
    EXPECT_EQ(chosen, "X3");
}

// Leaving an edited land row asks whether to save it, in the user's language; Cancel keeps the
// row open and the list on it and writes nothing, whether the row was left by a click on another
// land or by the window's Close, pressed by its letter or clicked (the close box is the window
// manager's, and offscreen there is none): the question is asked once, and Close is not pressed
// after it was cancelled. Esc then drops the row.
TEST_F(ItemsActionsAndLands, CancelOnTheLandRowsQuestionKeepsTheRowAndWritesNothing)
{
    logIn({{"Select4Lands", "1111"}});
    GLO_LANGUAGENO() = 2;
    mdtest::MessageBoxes boxes;
    boxes.setAnswering(false);   // the user answers each question
    start([] {
        ASSERT_TRUE(RELATE_MrLand().open());
        for (const char *code : {"L1", "L2"}) {
            ACCESS_MrLand().primeRecord();
            setText(LAND().LandCode, code);
            setText(LAND().Description, code);
            ASSERT_TRUE(RELATE_MrLand().insert());
        }
        RELATE_MrLand().close();
        ACCESS_MrFarm().file().clearBuffer();
        GLOBALREQUEST() = RequestSelect;
        SELECT4LANDS();
    });
    ASSERT_TRUE(waitOpen(2));
    QWidget *top = m_window->widget()->window();
    QTreeWidget *tree = list();
    desktop::click(tree->viewport(), tree->visualItemRect(tree->topLevelItem(0)).center());
    ASSERT_TRUE(waitFor([&] { return m_window->value(1).toInt() == 1; }));
    ASSERT_TRUE(drain(m_window));
    desktop::click(m_window->controlWidget(4));   // Edit
    ASSERT_TRUE(waitFor([&] { return editor(1) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(typeOver(m_window, editor(1), QStringLiteral("Changed")));
    const QPoint second = tree->visualItemRect(tree->topLevelItem(1)).center();
    auto *const close = qobject_cast<QAbstractButton *>(m_window->controlWidget(m_window->number("?Close")));
    ASSERT_TRUE(close);
    ASSERT_EQ(QKeySequence::mnemonic(close->text()), QKeySequence(Qt::ALT | Qt::Key_C)) << close->text().toStdString();
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"another land clicked", [&] { desktop::click(tree->viewport(), second); }},
        {"Close pressed", [&] { desktop::key(Qt::Key_C, Qt::AltModifier); }},
        {"Close clicked", [&] { desktop::click(close); }},
    };
    for (const auto &[way, leave] : ways) {
        SCOPED_TRACE(way);
        const int asked = boxes.count();
        ASSERT_TRUE(waitFor([&] { return desktop::hasKeys(top); }));
        leave();
        ASSERT_TRUE(waitFor([&] { return boxes.count() > asked; }));
        EXPECT_TRUE(boxes.shown().back().endsWith(QStringLiteral(": Wil u die veranderinge aan hierdie ry stoor?")))
            << boxes.shown().back().toStdString();
        const QPointer<QMessageBox> box = rt::test::messageBox();
        ASSERT_TRUE(box);
        ASSERT_TRUE(waitFor([&] { return !box || desktop::hasKeys(box); })) << "the question never had the keys";
        desktop::key(Qt::Key_K);   // &Kanselleer
        ASSERT_TRUE(waitFor([&] { return !box || !box->isVisible(); }));
        ASSERT_TRUE(drain(m_window));
        EXPECT_EQ(boxes.count(), asked + 1) << boxes.shown().join(QStringLiteral(" / ")).toStdString();
        EXPECT_FALSE(m_ended);
        ASSERT_NE(editor(1), nullptr);
        EXPECT_EQ(editor(1)->text(), "Changed");
        EXPECT_EQ(m_window->value(1).toInt(), 1);
    }
    // Back in the row's cell, Esc is the cell's.
    ASSERT_TRUE(waitFor([&] { return desktop::hasKeys(top) && editor(1) && editor(1)->hasFocus(); }));
    desktop::key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return editor(1) == nullptr; }));
    ASSERT_TRUE(drain(m_window));
    desktop::click(close);
    ASSERT_TRUE(waitEnded());
    ASSERT_TRUE(ACCESS_MrLand().open());
    setText(LAND().LandCode, "L1");
    ASSERT_TRUE(ACCESS_MrLand().tryFetch(LAND_LANDCODEKEY));
    EXPECT_EQ(text(LAND().Description), "L1");
    ACCESS_MrLand().close();
}

} // namespace
