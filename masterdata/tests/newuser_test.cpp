// Master data entered as a new user would enter it: through the real windows only, from the
// lists the menus open, with the lookups used both ways a user uses them (a code typed, a record
// chosen from the list). Then the program is "restarted"
// (every procedure thread ended, so every connection to the data set closed) and what was entered
// is read back through the windows on a fresh thread.
#include <functional>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "runtime/core/decimal.h"
#include "masterdata/masterprocedures.h"
#include "masterdatafixture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"
#include "runtime/testsupport/windowhelpers.h"

namespace {

// Enters master data by posting control events and typing keys into the windows, closes
// everything, restarts the procedure threads and reads the records back. Each step follows one
// pattern: start a procedure, wait for its list, work through child windows, close them from the
// innermost outwards, and wait for the procedure to end. The helpers share the fixture's m_opened
// count and m_last window to recognise a newly opened window. They report a wait that fails as
// false or a null pointer, so the test wraps their calls in ASSERT_TRUE. Window pointers are only
// good until that window is closed.
class NewUser : public mdtest::MasterTest
{
protected:
    // The base set-up runs first because m_dir comes from the fixture. The old directory is saved
    // before it is overwritten, since TearDown has to put it back.
    void SetUp() override
    {
        MasterTest::SetUp();
        m_programDir = GLO_PROGRAMDIR();
        GLO_PROGRAMDIR() = m_dir.path();   // the shared files (account types) of this test
    }
    // Puts the global back before the base cleans up, the reverse of the order in SetUp.
    void TearDown() override
    {
        GLO_PROGRAMDIR() = m_programDir;
        MasterTest::TearDown();
    }
    // The program directory as it was before this test. The setting is global, so without putting
    // it back later tests in the same program would use this test's directory.
    QString m_programDir;

    // ---- edit-in-place rows of the window `w` ----
    QLineEdit *cell(rt::Window *w, int column) const
    {
        // Control 1 is the list; a control of another widget type gives a null tree here.
        auto *tree = qobject_cast<QTreeWidget *>(w->controlWidget(1));
        // The list's value is the highlighted row counted from 1, while topLevelItem counts from
        // 0: value 2 means topLevelItem(1). A value below 1 means that no row is highlighted.
        const int row = w->value(1).toInt();
        if (!tree || row < 1)
            return nullptr;
        // itemWidget is null when the cell holds no editor, so a null result also tells addRow
        // that the row is not being edited.
        return qobject_cast<QLineEdit *>(tree->itemWidget(tree->topLevelItem(row - 1), column));
    }
    // Insert, type the row's cells in order, Enter; true when the row was written.
    bool addRow(rt::Window *w, const QStringList &cells)
    {
        // Taken before the insert is posted, so that the new row can be told from those already
        // there.
        const int rows = w->rowCount(1);
        w->post(rt::Event::Accepted, 3);
        // Both conditions matter: the extra row must be in the list and its first cell must
        // already have an editor to type into.
        if (!waitFor([&] { return w->rowCount(1) == rows + 1 && cell(w, 0); }))
            return false;
        // cells may be shorter than the row. "River Farm" is given two cells, and its size and
        // unit stay blank. The editor is looked up again for every column rather than kept.
        for (int c = 0; c < cells.size(); ++c) {
            QLineEdit *e = cell(w, c);
            if (!e)
                return false;
            e->setFocus();
            // Selecting the text first makes the typed keys replace what the cell holds instead of
            // adding to it.
            e->selectAll();
            QTest::keyClicks(e, cells[c]);
        }
        QTest::keyClick(cell(w, 0), Qt::Key_Return);
        // The editor disappearing from the first cell is taken as the sign that Enter completed
        // the row.
        return waitFor([&] { return !cell(w, 0); });
    }
    // Presses `button` and returns the window it opens.
    rt::Window *open(rt::Window *w, int button)
    {
        // The count is read before the post; read afterwards, it might already include the new
        // window and the wait would never succeed.
        const int before = m_opened;
        w->post(rt::Event::Accepted, button);
        // A null pointer comes back when no window opens in time, which the callers assert on.
        return waitFor([&] { return m_opened > before && m_last->isOpen(); }) ? m_last : nullptr;
    }
    bool pressAndWaitGone(rt::Window *w, int button)
    {
        // The widget is fetched before the button is pressed because `w` may not outlive the
        // press. QPointer turns null when the widget is destroyed, so a window that is destroyed
        // and one that is merely hidden both count as gone.
        const QPointer<QWidget> widget = w->widget();
        w->post(rt::Event::Accepted, button);
        return waitFor([&] { return widget.isNull() || !widget->isVisible(); });
    }
    bool closeWindow(rt::Window *w) { return pressAndWaitGone(w, w->number("?Close")); }
    // Highlights the row whose first column shows `first`.
    bool highlight(rt::Window *w, const QString &first)
    {
        // The match is exact and against the text as displayed: a farm typed as "hf" has to be
        // looked for as "HF". Without a match nothing is changed and the result is false.
        for (int row = 1; row <= w->rowCount(1); ++row)
            if (w->displayedRow(1, row).value(0) == first) {
                // The row is set before the event is posted, so whatever handles the event finds
                // the new row.
                w->setValue(1, row);
                w->post(rt::Event::NewSelection, 1);
                return waitFor([&] { return w->value(1).toInt() == row; });
            }
        return false;
    }
    QStringList rows(rt::Window *w) const
    {
        QStringList all;
        // Empty columns stay visible in the joined text: a farm with only a code and a name among
        // five columns gives "RV|River Farm|||".
        for (int row = 1; row <= w->rowCount(1); ++row)
            all << w->displayedRow(1, row).join(QLatin1Char('|'));
        return all;
    }
    // Waits for the popup menu that `open` brings up and chooses the item `text`.
    bool choose(const std::function<void()> &open, const QString &text)
    {
        // This calls the parameter, which hides the member function of the same name.
        open();
        QMenu *menu = nullptr;
        // The assignment inside the condition keeps the menu that was found for the steps below.
        if (!waitFor([&] { return (menu = rt::test::shownPopup()) != nullptr; }))
            return false;
        QAction *item = rt::test::menuItem(menu, text);
        // A disabled item counts as missing, since a user could not choose it either.
        if (item && !item->isEnabled())
            item = nullptr;
        if (item)
            item->trigger();
        // The menu is hidden whether or not an item was chosen, so that it is not still up when
        // the next step looks for a popup.
        menu->hide();
        return item != nullptr;
    }
    // The list's popup menu (a right click) and the window it opens through the item `text`.
    rt::Window *fromPopup(rt::Window *w, const QString &text)
    {
        const int before = m_opened;
        auto *tree = qobject_cast<QTreeWidget *>(w->controlWidget(1));
        // The result of the click is dropped because the appearance of the menu is what choose
        // waits for. The click goes to the viewport, the part of a tree widget that receives mouse
        // events over its rows.
        const bool chosen = choose([tree] { (void)rt::test::rightClick(tree->viewport()); }, text);
        // If the item could not be chosen, the wait for a window is skipped and the result is
        // null.
        return chosen && waitFor([&] { return m_opened > before && m_last->isOpen(); }) ? m_last : nullptr;
    }
    // Ends every procedure thread (closing their connections) and lets new ones start: the
    // program closed and started again on the same data set.
    void restart()
    {
        // The old threads must be ended before reset allows new ones.
        rt::ProcedureThreads::shutdown(500);
        rt::ProcedureThreads::reset();
        settle();
        // The windows these pointers named belonged to the ended threads. Clearing them, the count
        // and the end flag makes the next start look like the first one.
        m_window = nullptr;
        m_last = nullptr;
        m_opened = 0;
        m_ended = false;
    }
};

// Pairs of a procedure name and its rights, one digit for each right, so the strings differ in
// length. With every digit set to 1 no button is refused, and the test depends on the data alone.
const std::vector<std::pair<QString, QString>> Rights = {
    {"Farms", "1111111"}, {"Lands", "11111"}, {"UnattachedLands", "1111"}, {"Suppliers", "1111"}, {"Items", "1111"},
    {"Crops", "11111"},   {"CropVarieties", "1111"}, {"Grades", "1111"}, {"PackCodes", "1111111"},
    {"MarketAccounts", "1111"}, {"Markets", "11111"}, {"MarketDeductions", "1111"}, {"Agents", "11111"},
    {"AgentDeliveryAddress", "1111"},
};

// The order of entry follows the references between the records: the supplier before the item, the
// account and crop before the deduction, the market before the delivery address. The second half
// reuses the same window variables, but only after assigning them again.
TEST_F(NewUser, EntersMasterDataThroughTheWindowsAndFindsItAgainAfterARestart)
{
    logIn(Rights);

    // A farm with two lands.
    start([] { FARMS(); });
    // The number given to waitOpen is the row count expected in the list: 0 in a new data set, 2
    // for the farms after the restart.
    ASSERT_TRUE(waitOpen(0));
    rt::Window *farms = m_window;
    // Typed in lower case and without trailing zeros on purpose; after the restart the row reads
    // "HF" and "120.500".
    ASSERT_TRUE(addRow(farms, {"hf", "Home Farm", "120.5", "ha"}));
    ASSERT_TRUE(addRow(farms, {"rv", "River Farm"}));
    // River Farm was added last, so the highlight has to be moved back: button 6 opens the lands
    // of the highlighted farm, as the caption check confirms.
    ASSERT_TRUE(highlight(farms, "HF"));
    rt::Window *lands = open(farms, 6);
    ASSERT_TRUE(lands);
    EXPECT_EQ(lands->caption(), "Lands for Home Farm");
    ASSERT_TRUE(addRow(lands, {"b1", "Block 1", "12.5", "ha"}));
    ASSERT_TRUE(addRow(lands, {"b2", "Block 2", "7.25", "ha"}));
    ASSERT_TRUE(closeWindow(lands));
    ASSERT_TRUE(closeWindow(farms));
    ASSERT_TRUE(waitEnded());

    // A supplier, and an item whose supplier is chosen from the supplier list.
    m_ended = false;
    start([] { SUPPLIERS(); });
    ASSERT_TRUE(waitOpen(0));
    ASSERT_TRUE(addRow(m_window, {"bx", "Box Makers", "021 555 1234", "Jan"}));
    ASSERT_TRUE(closeWindow(m_window));
    ASSERT_TRUE(waitEnded());
    m_ended = false;
    start([] { ITEMS(); });
    ASSERT_TRUE(waitOpen(0));
    rt::Window *items = m_window;
    // On this list button 3 opens a form, whereas on the farms and suppliers lists it starts a row
    // edited in place.
    rt::Window *form = open(items, 3);
    ASSERT_TRUE(form);
    form->setValue(form->number("?Item:Description"), QStringLiteral("Cartons"));
    form->setValue(form->number("?Item:StockOnHand"), QStringLiteral("250"));
    rt::Window *suppliers = open(form, form->number("?Item:SuppNumber:Lookup"));
    ASSERT_TRUE(suppliers);
    // The list must hold its row before Select is pressed. Box Makers is the only supplier, so no
    // highlighting is needed.
    ASSERT_TRUE(waitFor([&] { return suppliers->rowCount(1) == 1; }));
    // Control 2 is the Select button of a list opened as a lookup; pressing it closes the list and
    // hands the record to the form.
    ASSERT_TRUE(pressAndWaitGone(suppliers, 2));
    // The description appearing beside the number shows that the choice reached the form, so OK is
    // not pressed too early.
    ASSERT_TRUE(waitFor([&] { return form->text(form->number("?Item:SuppNumber:Description")) == "Box Makers"; }));
    ASSERT_TRUE(pressAndWaitGone(form, form->number("?OK")));
    ASSERT_TRUE(waitOpen(1));
    ASSERT_TRUE(closeWindow(items));
    ASSERT_TRUE(waitEnded());

    // A crop that keeps packaging and counts, with a variety, two grades and a pack code with
    // a count.
    m_ended = false;
    start([] { CROPS(); });
    ASSERT_TRUE(waitOpen(0));
    rt::Window *crops = m_window;
    form = open(crops, 3);
    ASSERT_TRUE(form);
    const int packaging = form->number("?Crop:ThisCropUsesPackCodes"), counts = form->number("?Crop:ThisCropUsesCounts");
    form->setValue(form->number("?Crop:CropCode"), QStringLiteral("AP"));
    form->setValue(form->number("?Crop:Description"), QStringLiteral("Apples"));
    // Setting the value does not by itself act as a click, so each box is followed by an Accepted
    // event. The counts box matters later: counts can be added to a pack code only for a crop that
    // keeps them.
    form->setValue(packaging, true);
    form->post(rt::Event::Accepted, packaging);
    form->setValue(counts, true);
    form->post(rt::Event::Accepted, counts);
    form->post(rt::Event::Accepted, form->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return form->value(form->number("?Crop:CropCode")).toString().trimmed().isEmpty(); }));   // the next in series
    // OK wrote the crop and left the form open on a blank record, so Cancel is what closes it. The
    // single row awaited next shows that the blank one was not stored.
    ASSERT_TRUE(pressAndWaitGone(form, form->number("?Cancel")));
    ASSERT_TRUE(waitOpen(1));
    rt::Window *varieties = fromPopup(crops, QStringLiteral("&Varieties"));
    ASSERT_TRUE(varieties);
    EXPECT_EQ(varieties->caption(), "Varieties for Apples");
    ASSERT_TRUE(addRow(varieties, {"gs", "Golden Smoothee"}));
    ASSERT_TRUE(closeWindow(varieties));
    rt::Window *grades = fromPopup(crops, QStringLiteral("&Grades"));
    ASSERT_TRUE(grades);
    ASSERT_TRUE(addRow(grades, {"1a", "Class 1"}));
    ASSERT_TRUE(addRow(grades, {"2", "Class 2"}));
    ASSERT_TRUE(closeWindow(grades));
    const int other = 6;
    const int before = m_opened;
    // Button 6 brings up a menu rather than a window, so `open` cannot be used. The press is
    // passed to choose, and the new window is awaited separately.
    ASSERT_TRUE(choose([&] { crops->post(rt::Event::Accepted, other); }, QStringLiteral("&Pack Codes and Counts")));
    ASSERT_TRUE(waitFor([&] { return m_opened > before && m_last->isOpen(); }));
    rt::Window *packs = m_last;
    EXPECT_EQ(packs->caption().trimmed(), "Pack Codes for AP - Apples");
    // Control numbers in the pack code window, which holds two lists: the pack codes in control 1
    // and the counts of the highlighted code in control 2.
    const int packInsert = 4, countAdd = 11, countList = 2;
    form = open(packs, packInsert);
    ASSERT_TRUE(form);
    form->setValue(form->number("?Pack:PackCode"), QStringLiteral("C1"));
    form->setValue(form->number("?Pack:Description"), QStringLiteral("Carton"));
    form->post(rt::Event::Accepted, form->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return form->value(form->number("?Pack:PackCode")).toString().trimmed().isEmpty(); }));
    ASSERT_TRUE(pressAndWaitGone(form, form->number("?Cancel")));
    // The row alone is not enough: the count button must also have been enabled before it is
    // pressed.
    ASSERT_TRUE(waitFor([&] { return packs->rowCount(1) == 1 && packs->isEnabled(countAdd); }));
    form = open(packs, countAdd);
    ASSERT_TRUE(form);
    form->setValue(form->number("?Cnt:CountCode"), QStringLiteral("72"));
    form->setValue(form->number("?Cnt:Description"), QStringLiteral("Seventy two"));
    form->post(rt::Event::Accepted, form->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return form->value(form->number("?Cnt:CountCode")).toString().trimmed().isEmpty(); }));
    ASSERT_TRUE(pressAndWaitGone(form, form->number("?Cancel")));
    ASSERT_TRUE(waitFor([&] { return packs->rowCount(countList) == 1; }));
    ASSERT_TRUE(closeWindow(packs));
    ASSERT_TRUE(closeWindow(crops));
    ASSERT_TRUE(waitEnded());

    // An account, and a market with a deduction on it: the account's code typed, the crop chosen
    // from the crop list.
    m_ended = false;
    start([] { MARKETACCOUNTS(); });
    ASSERT_TRUE(waitOpen(0));
    rt::Window *accounts = m_window;
    form = open(accounts, 3);
    ASSERT_TRUE(form);
    form->setValue(form->number("?Accs:AccCode"), QStringLiteral("A1"));
    form->setValue(form->number("?Accs:Description"), QStringLiteral("Market commission"));
    form->setValue(form->number("?Accs:TypeOfDeduction"), QVariant::fromValue(rt::Decimal::fromInt(2)));
    form->setValue(form->number("?Accs:VatStatus"), QStringLiteral("E"));
    ASSERT_TRUE(pressAndWaitGone(form, form->number("?OK")));
    ASSERT_TRUE(waitOpen(1));
    ASSERT_TRUE(closeWindow(accounts));
    ASSERT_TRUE(waitEnded());

    m_ended = false;
    start([] { MARKETS(); });
    ASSERT_TRUE(waitOpen(0));
    rt::Window *markets = m_window;
    ASSERT_TRUE(addRow(markets, {"m1", "Market One"}));
    rt::Window *deductions = open(markets, 6);
    ASSERT_TRUE(deductions);
    form = open(deductions, 3);
    ASSERT_TRUE(form);
    // The controls of each lookup are numbered in sequence: the code entry, then its lookup button
    // (+1), then the description (+2).
    const int accountCode = form->number("?LOC:ACCCODE"), cropCode = form->number("?LOC:CROPCODE");
    form->setValue(accountCode, QStringLiteral("A1"));
    // The Accepted event makes the form look up the typed code; the account's description is then
    // awaited as proof.
    form->post(rt::Event::Accepted, accountCode);
    ASSERT_TRUE(waitFor([&] { return form->value(accountCode + 2).toString().trimmed() == "Market commission"; }));
    rt::Window *cropList = open(form, cropCode + 1);
    ASSERT_TRUE(cropList);
    ASSERT_TRUE(waitFor([&] { return cropList->rowCount(1) == 1; }));
    ASSERT_TRUE(pressAndWaitGone(cropList, 2));
    ASSERT_TRUE(waitFor([&] { return form->value(cropCode + 2).toString().trimmed() == "Apples"; }));
    EXPECT_EQ(form->value(cropCode).toString().trimmed(), "AP");
    // 550 with two decimals, that is 5.50.
    form->setValue(form->number("?MDed:Amount"), QVariant::fromValue(rt::Decimal::fromScaled(550, 2)));
    form->setValue(form->number("?MDed:VatStatus"), QStringLiteral("E"));
    ASSERT_TRUE(pressAndWaitGone(form, form->number("?OK")));
    ASSERT_TRUE(waitFor([&] { return deductions->rowCount(1) == 1; }));
    ASSERT_TRUE(closeWindow(deductions));
    ASSERT_TRUE(closeWindow(markets));
    ASSERT_TRUE(waitEnded());

    // An agent with a delivery address at the market, its code typed; a second one whose market
    // is chosen from the market list.
    m_ended = false;
    start([] { AGENTS(); });
    ASSERT_TRUE(waitOpen(0));
    rt::Window *agents = m_window;
    form = open(agents, 3);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->value(form->number("?Agent:AgentCode")).toString().trimmed(), "1");   // the code primed from the number
    form->setValue(form->number("?Agent:Name"), QStringLiteral("Fresh Agents"));
    ASSERT_TRUE(pressAndWaitGone(form, form->number("?OK")));
    ASSERT_TRUE(waitOpen(1));
    rt::Window *addresses = open(agents, 6);
    ASSERT_TRUE(addresses);
    form = open(addresses, 3);
    ASSERT_TRUE(form);
    const int market = form->number("?AgnDel:MarketNumber");
    const int marketName = form->number("?AgnDel:MarketNumber:Description");
    form->setValue(form->number("?AgnDel:Add1"), QStringLiteral("Stall 12"));
    form->setValue(market, QStringLiteral("M1"));
    // The first way of giving the market: the code is set and accepted, and the form finds the
    // name.
    form->post(rt::Event::Accepted, market);
    ASSERT_TRUE(waitFor([&] { return form->text(marketName) == "Market One"; }));
    ASSERT_TRUE(pressAndWaitGone(form, form->number("?OK")));
    ASSERT_TRUE(waitFor([&] { return addresses->rowCount(1) == 1; }));
    form = open(addresses, 3);
    ASSERT_TRUE(form);
    form->setValue(form->number("?AgnDel:ToWhom"), QStringLiteral("Second Yard"));
    // The second way: the market is picked from the list. Both addresses must end up showing the
    // same market after the restart.
    rt::Window *marketList = open(form, form->number("?AgnDel:MarketNumber:Lookup"));
    ASSERT_TRUE(marketList);
    ASSERT_TRUE(waitFor([&] { return marketList->rowCount(1) == 1; }));
    ASSERT_TRUE(pressAndWaitGone(marketList, 2));
    ASSERT_TRUE(waitFor([&] { return form->text(form->number("?AgnDel:MarketNumber:Description")) == "Market One"; }));
    ASSERT_TRUE(pressAndWaitGone(form, form->number("?OK")));
    ASSERT_TRUE(waitFor([&] { return addresses->rowCount(1) == 2; }));
    ASSERT_TRUE(closeWindow(addresses));
    ASSERT_TRUE(closeWindow(agents));
    ASSERT_TRUE(waitEnded());

    // All windows are closed and the last procedure has ended by now, so only what reached the
    // files can be found below.
    restart();

    // Everything is there again, read through the windows on a fresh thread.
    start([] { FARMS(); });
    ASSERT_TRUE(waitOpen(2));
    farms = m_window;
    // The size comes back with three decimals, 120.5 as 120.500, and the values never entered for
    // River Farm come back blank. The last column is empty for both farms.
    EXPECT_EQ(rows(farms), QStringList({"HF|Home Farm|120.500|ha|", "RV|River Farm|||"}));
    ASSERT_TRUE(highlight(farms, "HF"));
    lands = open(farms, 6);
    ASSERT_TRUE(lands);
    // A child list may still be filling when its window is open, so the row count is awaited
    // before the rows are compared.
    ASSERT_TRUE(waitFor([&] { return lands->rowCount(1) == 2; }));
    EXPECT_EQ(rows(lands), QStringList({"B1|Block 1|12.500|ha", "B2|Block 2|7.250|ha"}));
    ASSERT_TRUE(closeWindow(lands));
    // The farm without lands must show an empty list, which proves that the lands are limited to
    // the highlighted farm.
    ASSERT_TRUE(highlight(farms, "RV"));
    lands = open(farms, 6);
    ASSERT_TRUE(lands);
    EXPECT_EQ(lands->caption(), "Lands for River Farm");
    EXPECT_EQ(lands->rowCount(1), 0);
    ASSERT_TRUE(closeWindow(lands));
    ASSERT_TRUE(closeWindow(farms));
    ASSERT_TRUE(waitEnded());

    m_ended = false;
    start([] { ITEMS(); });
    ASSERT_TRUE(waitOpen(1));
    items = m_window;
    EXPECT_EQ(items->displayedRow(1, 1).value(0), "Cartons");
    EXPECT_EQ(items->displayedRow(1, 1).value(1).trimmed(), "250");
    // Button 4 opens the highlighted item in its form, where the supplier's name can be read.
    // Cancel then leaves the record as it was.
    form = open(items, 4);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->text(form->number("?Item:SuppNumber:Description")), "Box Makers");
    ASSERT_TRUE(pressAndWaitGone(form, form->number("?Cancel")));
    ASSERT_TRUE(closeWindow(items));
    ASSERT_TRUE(waitEnded());

    m_ended = false;
    start([] { CROPS(); });
    ASSERT_TRUE(waitOpen(1));
    crops = m_window;
    // Only the first two columns are compared; the rest of the row is not part of this check.
    EXPECT_EQ(crops->displayedRow(1, 1).mid(0, 2), QStringList({"AP", "Apples"}));
    varieties = fromPopup(crops, QStringLiteral("&Varieties"));
    ASSERT_TRUE(varieties);
    ASSERT_TRUE(waitFor([&] { return varieties->rowCount(1) == 1; }));
    EXPECT_EQ(varieties->displayedRow(1, 1).mid(0, 2), QStringList({"GS", "Golden Smoothee"}));
    ASSERT_TRUE(closeWindow(varieties));
    grades = fromPopup(crops, QStringLiteral("&Grades"));
    ASSERT_TRUE(grades);
    ASSERT_TRUE(waitFor([&] { return grades->rowCount(1) == 2; }));
    EXPECT_EQ(grades->displayedRow(1, 1).mid(0, 2), QStringList({"1A", "Class 1"}));
    EXPECT_EQ(grades->displayedRow(1, 2).mid(0, 2), QStringList({"2", "Class 2"}));
    ASSERT_TRUE(closeWindow(grades));
    // This time the window is reached through the list's popup menu; when the data was entered it
    // was reached through the button's menu.
    packs = fromPopup(crops, QStringLiteral("&Pack Codes"));
    ASSERT_TRUE(packs);
    ASSERT_TRUE(waitFor([&] { return packs->rowCount(1) == 1 && packs->rowCount(2) == 1; }));
    EXPECT_EQ(packs->displayedRow(1, 1), QStringList({"C1", "Carton"}));
    EXPECT_EQ(packs->displayedRow(2, 1).mid(0, 2), QStringList({"72", "Seventy two"}));
    ASSERT_TRUE(closeWindow(packs));
    ASSERT_TRUE(closeWindow(crops));
    ASSERT_TRUE(waitEnded());

    m_ended = false;
    start([] { MARKETS(); });
    ASSERT_TRUE(waitOpen(1));
    markets = m_window;
    EXPECT_EQ(markets->displayedRow(1, 1), QStringList({"M1", "Market One"}));
    deductions = open(markets, 6);
    ASSERT_TRUE(deductions);
    ASSERT_TRUE(waitFor([&] { return deductions->rowCount(1) == 1; }));
    // The list shows each code joined to its description, so this one row checks the typed account
    // and the chosen crop together.
    EXPECT_EQ(deductions->displayedRow(1, 1).mid(0, 2), QStringList({"A1 - Market commission", "AP - Apples"}));
    ASSERT_TRUE(closeWindow(deductions));
    ASSERT_TRUE(closeWindow(markets));
    ASSERT_TRUE(waitEnded());

    m_ended = false;
    start([] { AGENTS(); });
    ASSERT_TRUE(waitOpen(1));
    agents = m_window;
    EXPECT_EQ(agents->displayedRow(1, 1).mid(0, 2), QStringList({"1", "Fresh Agents"}));
    addresses = open(agents, 6);
    ASSERT_TRUE(addresses);
    ASSERT_TRUE(waitFor([&] { return addresses->rowCount(1) == 2; }));
    // One market was typed and the other chosen from the list; both rows must read the same.
    for (int row = 1; row <= 2; ++row)
        EXPECT_EQ(addresses->displayedRow(1, row).value(3), "M1 - Market One");
    ASSERT_TRUE(closeWindow(addresses));
    ASSERT_TRUE(closeWindow(agents));
    ASSERT_TRUE(waitEnded());
}

} // namespace
