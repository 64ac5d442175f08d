// The farms and lands windows over the real files: the buttons and popup menu of the farm list
// under rights and in lookup mode, the lands of one farm (codes in upper case, the farm's number
// on a new land, codes and descriptions unique over all farms), and the unattached lands that
// are given a farm.
#include <utility>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "masterdata/masterprocedures.h"
#include "masterdatafixture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/window.h"
#include "runtime/testsupport/windowhelpers.h"

using mdtest::setText;
using mdtest::text;

namespace {

const QString AllFarmRights = QStringLiteral("1111111");

quint32 addFarm(const char *code, const char *description)
{
    EXPECT_TRUE(RELATE_MrFarm().open());
    ACCESS_MrFarm().primeRecord();
    setText(FARM().FarmCode, code);
    setText(FARM().Description, description);
    EXPECT_TRUE(RELATE_MrFarm().insert());
    const quint32 number = FARM().FarmNumber;
    RELATE_MrFarm().close();
    return number;
}

void addLand(const char *code, const char *description, quint32 farm)
{
    ASSERT_TRUE(RELATE_MrLand().open());
    ACCESS_MrLand().primeRecord();
    setText(LAND().LandCode, code);
    setText(LAND().Description, description);
    LAND().FarmNumber = farm;
    ASSERT_TRUE(RELATE_MrLand().insert());
    RELATE_MrLand().close();
}

struct StoredLand
{
    QString code;
    quint32 farm = 0;
    bool found = false;
};

StoredLand landDescribed(const char *description)
{
    StoredLand l;
    if (!ACCESS_MrLand().open())
        return l;
    setText(LAND().Description, description);
    l.found = ACCESS_MrLand().tryFetch(LAND_DESCRIPTIONKEY);
    l.code = text(LAND().LandCode);
    l.farm = LAND().FarmNumber;
    ACCESS_MrLand().close();
    return l;
}

struct MenuItem
{
    QString text;
    bool enabled;
};

class FarmsAndLands : public mdtest::MasterTest
{
protected:
    // Right-clicks the list of `window` and returns the menu's items (separators left out); the
    // item numbered `choose` (1-based, separators not counted) is chosen, 0 closes the menu.
    std::vector<MenuItem> popupMenu(rt::Window *window, int choose = 0)
    {
        auto *tree = qobject_cast<QTreeWidget *>(window->controlWidget(1));
        QMenu *menu = rt::test::rightClick(tree ? tree->viewport() : nullptr);
        EXPECT_TRUE(menu) << "no popup menu";
        std::vector<MenuItem> items;
        if (!menu)
            return items;
        std::vector<QAction *> actions;
        for (QAction *a : menu->actions())
            if (!a->isSeparator()) {
                items.push_back({a->text(), a->isEnabled()});
                actions.push_back(a);
            }
        if (choose > 0)
            actions[size_t(choose - 1)]->trigger();
        menu->hide();
        settle();
        return items;
    }
    void close(rt::Window *window) { window->post(rt::Event::Accepted, window->number("?Close")); }
    // Presses `button` of a nested window and waits until that window has gone (the window
    // object goes with it, so only its widget is watched).
    bool pressAndWaitGone(rt::Window *window, int button)
    {
        const QPointer<QWidget> widget = window->widget();
        window->post(rt::Event::Accepted, button);
        return waitFor([&] { return widget.isNull() || !widget->isVisible(); });
    }
};

TEST_F(FarmsAndLands, FarmButtonsAndPopupFollowTheRowsAndTheRights)
{
    // Entry 7 ("Unattac") refused: its button and its popup item stay disabled with rows.
    logIn({{"Farms", "1111110"}, {"Lands", "1111"}});
    start([] { FARMS(); });
    ASSERT_TRUE(waitOpen(0));
    const int lands = 6, unattached = 7;
    EXPECT_FALSE(m_window->isEnabled(lands));
    EXPECT_FALSE(m_window->isEnabled(unattached));
    std::vector<MenuItem> items = popupMenu(m_window);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "&Lands/Blocks");
    EXPECT_FALSE(items[0].enabled);
    EXPECT_EQ(items[2].text, "&Insert a new Farm");
    EXPECT_TRUE(items[2].enabled);
    EXPECT_FALSE(items[3].enabled);   // Edit: no farm to edit

    // A farm typed in: code "ab" is stored "AB", and the popup's Edit item shows all four
    // characters of the code.
    m_window->post(rt::Event::Accepted, 3);
    ASSERT_TRUE(waitOpen(1));
    type(0, "ab");
    type(1, "Home Farm");
    press(1, Qt::Key_Return);
    ASSERT_EQ(editor(0), nullptr);
    EXPECT_EQ(shownRow(1).value(0), "AB");
    EXPECT_TRUE(m_window->isEnabled(lands));
    EXPECT_FALSE(m_window->isEnabled(unattached));
    items = popupMenu(m_window);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[0].enabled);
    EXPECT_EQ(items[1].text, "&Unattached Lands/Blocks");
    EXPECT_FALSE(items[1].enabled);
    EXPECT_EQ(items[3].text, "&Edit AB  ");
    EXPECT_TRUE(items[3].enabled);

    // The popup's Lands item opens the farm's lands, captioned with its description.
    const int before = m_opened;
    popupMenu(m_window, 1);
    ASSERT_TRUE(waitFor([&] { return m_opened > before && m_last->isOpen(); }));
    EXPECT_EQ(m_last->caption(), "Lands for Home Farm");
    rt::Window *landsWindow = m_last;
    EXPECT_FALSE(landsWindow->isEnabled(6));   // Actions: no lands
    ASSERT_TRUE(pressAndWaitGone(landsWindow, landsWindow->number("?Close")));
    close(m_window);
    ASSERT_TRUE(waitEnded());
}

TEST_F(FarmsAndLands, AsALookupTheFarmPopupIsNotOfferedAndSelectFollowsItsRight)
{
    const struct
    {
        const char *name;
        const char *flags;
        bool selectEnabled;
    } cases[] = {{"with the Select right", "1111111", true}, {"without it", "1011111", false}};
    logIn({{"Farms", AllFarmRights}});
    bool seeded = false;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_user->setRights("Farms", QString::fromLatin1(c.flags));
        m_ended = false;
        m_window = nullptr;
        int response = -1;
        QString chosen;
        start([&] {
            if (!std::exchange(seeded, true))
                addFarm("HF", "Home Farm");
            GLOBALREQUEST() = RequestSelect;
            FARMS();
            response = GLOBALRESPONSE();
            chosen = text(FARM().FarmCode);
        });
        ASSERT_TRUE(waitOpen(1));
        EXPECT_EQ(m_window->caption(), "Select a Farm please ...");
        EXPECT_TRUE(m_window->isHidden(6));
        EXPECT_TRUE(m_window->isHidden(7));
        EXPECT_EQ(m_window->isEnabled(2), c.selectEnabled);
        // The browse's own menu: no Lands, no Unattached.
        const std::vector<MenuItem> items = popupMenu(m_window);
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front().text, c.selectEnabled ? "&Select" : "&Insert");
        for (const MenuItem &item : items)
            EXPECT_FALSE(item.text.contains("Lands")) << qPrintable(item.text);
        // Enter on the list selects only with the right.
        QTreeWidget *tree = list();
        QTest::keyClick(tree, Qt::Key_Return);
        settle();
        if (!c.selectEnabled)
            close(m_window);
        ASSERT_TRUE(waitEnded());
        EXPECT_EQ(response, c.selectEnabled ? ResponseCompleted : ResponseCancelled);
        if (c.selectEnabled) {
            EXPECT_EQ(chosen, "HF");
        }
    }
}

TEST_F(FarmsAndLands, ANewLandBelongsToTheListedFarmAndCodesAndDescriptionsAreUniqueOverAllFarms)
{
    logIn({{"Lands", "1111"}, {"UnattachedLands", "1111"}});
    quint32 farmA = 0, farmB = 0;
    start([&] {
        farmA = addFarm("A", "Farm A");
        farmB = addFarm("B", "Farm B");
        addLand("X9", "Block 1", farmB);
        addLand("Z1", "Loose block", 0);
        setText(FARM().Description, "Farm A");
        FARM().FarmNumber = farmA;
        LANDS();
    });
    ASSERT_TRUE(waitOpen(0));
    EXPECT_EQ(m_window->caption(), "Lands for Farm A");

    // Land code b1 under farm A: stored B1 with farm A's number.
    m_window->post(rt::Event::Accepted, 3);
    ASSERT_TRUE(waitOpen(1));
    type(0, "b1");
    type(1, "Block 7");
    press(1, Qt::Key_Return);
    ASSERT_EQ(editor(0), nullptr);

    // Farm B's land code X9 and its description Block 1 are refused under farm A as well.
    const struct
    {
        const char *name;
        const char *code;
        const char *description;
    } duplicates[] = {{"code of another farm's land", "X9", "Block 8"},
                      {"description of another farm's land", "C3", "Block 1"}};
    for (const auto &d : duplicates) {
        SCOPED_TRACE(d.name);
        m_errors.clear();
        m_window->post(rt::Event::Accepted, 3);
        ASSERT_TRUE(waitOpen(2));
        type(0, QString::fromLatin1(d.code));
        type(1, QString::fromLatin1(d.description));
        press(1, Qt::Key_Return);
        ASSERT_FALSE(m_errors.messages().empty());
        EXPECT_EQ(m_errors.messages().back().title, "Duplicate Key Error");
        ASSERT_TRUE(editor(0));   // the row stays open with the user's values
        EXPECT_EQ(editor(0)->text(), QString::fromLatin1(d.code));
        press(0, Qt::Key_Escape);
        ASSERT_TRUE(waitOpen(1));
    }

    // A second land added after it, with a code before it: the code tab keeps the order added.
    m_window->post(rt::Event::Accepted, 3);
    ASSERT_TRUE(waitOpen(2));
    type(0, "a1");
    type(1, "Block 9");
    press(1, Qt::Key_Return);
    ASSERT_EQ(editor(0), nullptr);
    EXPECT_EQ(shownRow(1).value(0), "B1");
    EXPECT_EQ(shownRow(2).value(0), "A1");
    EXPECT_TRUE(m_window->isHidden(6) == false);
    EXPECT_FALSE(m_window->isEnabled(6));   // Actions: its right (flag 5) is not given
    close(m_window);
    ASSERT_TRUE(waitEnded());

    const StoredLand b1 = landDescribed("Block 7");
    ASSERT_TRUE(b1.found);
    EXPECT_EQ(b1.code, "B1");
    EXPECT_EQ(b1.farm, farmA);
    EXPECT_EQ(landDescribed("Block 1").farm, farmB);
    EXPECT_FALSE(landDescribed("Block 8").found);
    EXPECT_EQ(records(ACCESS_MrLand()), 4);

    // Only the land of no farm is unattached.
    m_ended = false;
    m_window = nullptr;
    start([] { UNATTACHEDLANDS(); });
    ASSERT_TRUE(waitOpen(1));
    EXPECT_EQ(shownRow(1), QStringList({"Z1", "Loose block"}));
    close(m_window);
    ASSERT_TRUE(waitEnded());
}

TEST_F(FarmsAndLands, AnUnattachedLandIsGivenAFarmAndLeavesTheList)
{
    logIn({{"UnattachedLands", "1111"}});
    quint32 farm = 0;
    start([&farm] {
        addFarm("HF", "Home Farm");
        farm = addFarm("RF", "River Farm");
        addLand("L1", "Loose one", 0);
        addLand("L2", "Loose two", 0);
        UNATTACHEDLANDS();
    });
    ASSERT_TRUE(waitOpen(2));
    // Insert and Delete are not offered, and their keys change nothing, whatever the rights.
    EXPECT_TRUE(m_window->isHidden(3));
    EXPECT_TRUE(m_window->isHidden(5));
    QTest::keyClick(list(), Qt::Key_Insert);
    QTest::keyClick(list(), Qt::Key_Delete);
    m_window->post(rt::Event::Accepted, 3);
    m_window->post(rt::Event::Accepted, 5);
    settle();
    EXPECT_EQ(m_opened, 1);
    EXPECT_EQ(m_window->rowCount(2), 2);   // behind the panel

    // OK without a farm leaves the land as it was.
    m_window->post(rt::Event::Accepted, 4);
    ASSERT_TRUE(waitFor([&] { return m_opened == 2 && m_last->isOpen(); }));
    rt::Window *form = m_last;
    EXPECT_EQ(form->caption(), "Edit Unattached Lands");
    EXPECT_EQ(form->value(form->number("?Land:LandCode")).toString().trimmed(), "L1");
    EXPECT_TRUE(form->isReadOnly(form->number("?Land:LandCode")));
    EXPECT_TRUE(form->isReadOnly(form->number("?Land:Description")));
    ASSERT_TRUE(pressAndWaitGone(form, form->number("?OK")));
    settle();
    EXPECT_EQ(m_window->rowCount(2), 2);

    // Choosing River Farm attaches L1; it leaves the list.
    m_window->post(rt::Event::Accepted, 4);
    ASSERT_TRUE(waitFor([&] { return m_opened == 3 && m_last->isOpen(); }));
    form = m_last;
    const int farmCombo = form->number("?LOC:LandDescriptionCode");
    EXPECT_EQ(form->value(farmCombo).toString(), "");   // the farm entry starts empty on every call
    form->setValue(farmCombo, QStringLiteral("River Farm"));
    form->post(rt::Event::Accepted, farmCombo);
    ASSERT_TRUE(pressAndWaitGone(form, form->number("?OK")));
    ASSERT_TRUE(waitOpen(1));
    EXPECT_EQ(shownRow(1).value(0), "L2");
    close(m_window);
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(landDescribed("Loose one").farm, farm);
    EXPECT_EQ(landDescribed("Loose two").farm, 0u);
}

TEST_F(FarmsAndLands, TheUnattachedLandFormRefusesInsertAndDelete)
{
    logIn({});
    for (const int request : {RequestInsert, RequestDelete}) {
        SCOPED_TRACE(request);
        m_errors.clear();
        m_ended = false;
        int response = 0;
        start([&] {
            GLOBALREQUEST() = request;
            EDITUNATTACHEDLANDS();
            response = GLOBALRESPONSE();
        });
        ASSERT_TRUE(waitEnded());
        EXPECT_EQ(response, ResponseCancelled);
        EXPECT_EQ(m_opened, 0);
        ASSERT_EQ(m_errors.messages().size(), 1u);
        EXPECT_EQ(m_errors.messages().front().title, "Invalid Request");
        EXPECT_EQ(m_errors.messages().front().text, request == RequestInsert
                                                        ? "This form cannot be used to insert a record"
                                                        : "This form cannot be used to delete a record");
    }
    EXPECT_EQ(records(ACCESS_MrLand()), 0);
}

// The popup and the lookup captions speak Afrikaans when that is the user's language.
TEST_F(FarmsAndLands, PopupAndLookupCaptionsInAfrikaans)
{
    logIn({{"Farms", AllFarmRights}, {"Lands", "11111"}});
    GLO_LANGUAGENO() = 2;
    start([] {
        addFarm("AB", "Tuisplaas");
        FARMS();
    });
    ASSERT_TRUE(waitOpen(1));
    const std::vector<MenuItem> items = popupMenu(m_window);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "&Lande/Blokke");
    EXPECT_EQ(items[1].text, "&Ongekoppelde Lande/Blokke");
    EXPECT_EQ(items[2].text, "Skep 'n &nuwe Plaas");
    EXPECT_EQ(items[3].text, "&Wysig AB  ");
    close(m_window);
    ASSERT_TRUE(waitEnded());

    const struct
    {
        void (*procedure)();
        const char *caption;
    } lookups[] = {{FARMS, "Kies 'n Plaas asb. ..."}, {LANDS, "Kies 'n Land vir Tuisplaas"}};
    for (const auto &l : lookups) {
        SCOPED_TRACE(l.caption);
        m_ended = false;
        m_window = nullptr;
        start([&l] {
            ASSERT_TRUE(ACCESS_MrFarm().open());
            setText(FARM().FarmCode, "AB");
            ASSERT_TRUE(ACCESS_MrFarm().fetch(FARM_FARMCODEKEY));
            ACCESS_MrFarm().close();
            GLOBALREQUEST() = RequestSelect;
            l.procedure();
        });
        ASSERT_TRUE(waitOpen());
        EXPECT_EQ(m_window->caption(), l.caption);
        if (l.procedure == LANDS) {
            EXPECT_TRUE(m_window->isHidden(6));   // Actions is not offered in a lookup
        }
        close(m_window);
        ASSERT_TRUE(waitEnded());
    }
}

} // namespace
