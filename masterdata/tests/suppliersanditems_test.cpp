// The suppliers and stock-item windows over the real files: supplier codes stored in upper case
// and names unique in any letter case, the Supplier tab of the items that follows the thread's
// supplier buffer, and the item form's supplier, chosen only through its lookup button.
#include <vector>

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "masterdata/masterprocedures.h"
#include "masterdatafixture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/window.h"

using mdtest::setText;
using mdtest::text;

namespace {

qint16 addSupplier(const char *code, const char *name)
{
    EXPECT_TRUE(RELATE_MrSupp().open());
    ACCESS_MrSupp().primeRecord();
    setText(SUPP().SuppCode, code);
    setText(SUPP().Name, name);
    EXPECT_TRUE(RELATE_MrSupp().insert());
    const qint16 number = SUPP().SuppNumber;
    RELATE_MrSupp().close();
    return number;
}

void addItem(const char *description, qint32 supplier)
{
    ASSERT_TRUE(RELATE_MrItem().open());
    ACCESS_MrItem().primeRecord();
    setText(ITEM().Description, description);
    ITEM().SuppNumber = supplier;
    ASSERT_TRUE(RELATE_MrItem().insert());
    RELATE_MrItem().close();
}

qint32 supplierOfItem(const char *description)
{
    if (!ACCESS_MrItem().open())
        return -1;
    setText(ITEM().Description, description);
    const qint32 n = ACCESS_MrItem().tryFetch(ITEM_DESCRIPTIONKEY) ? ITEM().SuppNumber : -1;
    ACCESS_MrItem().close();
    return n;
}

class SuppliersAndItems : public mdtest::MasterTest
{
protected:
    // Presses `button` and waits for the window it opens (the window opened last).
    rt::Window *open(rt::Window *window, int button)
    {
        const int before = m_opened;
        window->post(rt::Event::Accepted, button);
        return waitFor([&] { return m_opened > before && m_last->isOpen(); }) ? m_last : nullptr;
    }
    bool pressAndWaitGone(rt::Window *window, int button)
    {
        const QPointer<QWidget> widget = window->widget();
        window->post(rt::Event::Accepted, button);
        return waitFor([&] { return widget.isNull() || !widget->isVisible(); });
    }
    QStringList firstColumn(rt::Window *window) const
    {
        QStringList values;
        for (int row = 1; row <= window->rowCount(1); ++row)
            values << window->displayedRow(1, row).value(0);
        return values;
    }
};

TEST_F(SuppliersAndItems, SupplierCodesAreStoredInUpperCaseAndNamesAreUniqueInAnyCase)
{
    logIn({{"Suppliers", "1111"}});
    start([] {
        addSupplier("PK", "Packaging Co");
        SUPPLIERS();
    });
    ASSERT_TRUE(waitOpen(1));
    EXPECT_EQ(m_window->caption(), "Suppliers");
    m_window->post(rt::Event::Accepted, 3);
    ASSERT_TRUE(waitOpen(2));
    type(0, "ab1");
    type(1, "packaging co");
    type(2, "021 555 1234");
    press(2, Qt::Key_Return);
    ASSERT_FALSE(m_errors.messages().empty());
    EXPECT_EQ(m_errors.messages().back().title, "Duplicate Key Error");
    ASSERT_TRUE(editor(1));
    EXPECT_EQ(editor(1)->text(), "packaging co");
    type(1, "Box Makers");
    press(1, Qt::Key_Return);
    ASSERT_EQ(editor(0), nullptr);
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());

    ASSERT_TRUE(ACCESS_MrSupp().open());
    setText(SUPP().Name, "Box Makers");
    ASSERT_TRUE(ACCESS_MrSupp().tryFetch(SUPP_NAMEKEY));
    EXPECT_EQ(text(SUPP().SuppCode), "AB1");
    EXPECT_EQ(text(SUPP().TeleNumber), "021 555 1234");
    ACCESS_MrSupp().close();
    EXPECT_EQ(records(ACCESS_MrSupp()), 2);
}

TEST_F(SuppliersAndItems, TheSupplierTabListsTheItemsOfTheSupplierInTheBuffer)
{
    logIn({{"Items", "1111"}, {"Suppliers", "1111"}});
    start([] {
        const qint16 boxes = addSupplier("BX", "Box Makers");
        const qint16 nets = addSupplier("NT", "Net Works");
        addItem("Cartons", boxes);
        addItem("Labels", 0);
        addItem("Nets", nets);
        addItem("Trays", boxes);
        ACCESS_MrSupp().file().clearBuffer();   // as on a thread the frame just started
        ITEMS();
    });
    ASSERT_TRUE(waitOpen(4));
    EXPECT_EQ(firstColumn(m_window), QStringList({"Cartons", "Labels", "Nets", "Trays"}));
    // The button sits on the Supplier tab only.
    const int selectSupplier = 9;
    const auto shown = [&] {
        const QWidget *button = m_window->controlWidget(selectSupplier);
        return button && button->isVisible();
    };
    EXPECT_FALSE(shown());

    // A thread the frame just started has no supplier in its buffer: the items of none.
    const int sheet = m_window->number("?CurrentTab");
    m_window->setValue(sheet, 2);
    m_window->post(rt::Event::NewSelection, sheet);
    ASSERT_TRUE(waitOpen(1));
    EXPECT_EQ(firstColumn(m_window), QStringList({"Labels"}));
    EXPECT_TRUE(shown());

    // Box Makers chosen through the button: its two items.
    rt::Window *suppliers = open(m_window, selectSupplier);
    ASSERT_TRUE(suppliers);
    ASSERT_TRUE(waitFor([&] { return suppliers->rowCount(1) == 2; }));
    EXPECT_EQ(suppliers->caption(), "Suppliers");
    suppliers->setValue(1, 1);   // BX, first by code
    suppliers->post(rt::Event::NewSelection, 1);
    ASSERT_TRUE(pressAndWaitGone(suppliers, 2));
    ASSERT_TRUE(waitOpen(2));
    EXPECT_EQ(firstColumn(m_window), QStringList({"Cartons", "Trays"}));
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

TEST_F(SuppliersAndItems, TheItemFormSetsItsSupplierOnlyThroughTheLookup)
{
    logIn({{"Items", "1111"}, {"Suppliers", "1111"}});
    qint16 nets = 0;
    start([&nets] {
        const qint16 gone = addSupplier("GN", "Gone Supplies");
        nets = addSupplier("NT", "Net Works");
        addItem("Orphan", gone);
        ASSERT_TRUE(RELATE_MrSupp().open());
        SUPP().SuppNumber = gone;
        ASSERT_TRUE(ACCESS_MrSupp().fetch(SUPP_SUPPNUMBERKEY));
        ASSERT_TRUE(ACCESS_MrSupp().deleteRecord());
        RELATE_MrSupp().close();
        ITEMS();
    });
    ASSERT_TRUE(waitOpen(1));

    // An item whose supplier no longer exists shows a blank supplier name.
    rt::Window *form = open(m_window, 4);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->caption(), "Edit Stock Levels");
    const int description = form->number("?Item:Description"), button = form->number("?Item:SuppNumber:Lookup");
    const int name = form->number("?Item:SuppNumber:Description");
    EXPECT_EQ(form->text(name), "");
    ASSERT_TRUE(pressAndWaitGone(form, form->number("?Cancel")));

    // A new item: no supplier until the lookup gives one; a cancelled lookup changes nothing.
    form = open(m_window, 3);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->text(name), "");
    form->setValue(description, QStringLiteral("Bins"));
    form->select(description);
    settle();
    rt::Window *lookup = open(form, button);
    ASSERT_TRUE(lookup);
    ASSERT_TRUE(pressAndWaitGone(lookup, lookup->number("?Close")));
    EXPECT_EQ(form->text(name), "");
    // Chosen: the name shows at once.
    lookup = open(form, button);
    ASSERT_TRUE(lookup);
    ASSERT_TRUE(waitFor([&] { return lookup->rowCount(1) == 1; }));
    ASSERT_TRUE(pressAndWaitGone(lookup, 2));
    ASSERT_TRUE(waitFor([&] { return form->text(name) == "Net Works"; }));
    ASSERT_TRUE(pressAndWaitGone(form, form->number("?OK")));
    ASSERT_TRUE(waitOpen(2));

    // The supplier number is a history field: recalled, it is the supplier of the item on the form.
    const int number = name + 1;   // the supplier's number, hidden behind its name
    form = open(m_window, 3);
    ASSERT_TRUE(form);
    form->setValue(description, QStringLiteral("Trays"));
    form->post({rt::Event::AlertKey, number, (Qt::ControlModifier | Qt::Key_Apostrophe).toCombined()});
    ASSERT_TRUE(waitFor([&] { return form->text(name) == "Net Works"; }));
    ASSERT_TRUE(pressAndWaitGone(form, form->number("?OK")));
    ASSERT_TRUE(waitOpen(3));

    // A new item written without the lookup has supplier 0.
    form = open(m_window, 3);
    ASSERT_TRUE(form);
    form->setValue(description, QStringLiteral("Crates"));
    ASSERT_TRUE(pressAndWaitGone(form, form->number("?OK")));
    ASSERT_TRUE(waitOpen(4));
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(supplierOfItem("Bins"), nets);
    EXPECT_EQ(supplierOfItem("Trays"), nets);
    EXPECT_EQ(supplierOfItem("Crates"), 0);
}

// A supplier is deleted only once no item names it; its item summaries go with it.
TEST_F(SuppliersAndItems, ASupplierWithItemsStaysUntilItsItemsAreGone)
{
    logIn({{"Suppliers", "1111"}, {"Items", "1111"}});
    start([] {
        const qint16 boxes = addSupplier("BX", "Box Makers");
        addItem("Cartons", boxes);
        ASSERT_TRUE(ACCESS_MrItSum().open());
        ACCESS_MrItSum().file().clearBuffer();
        ITSUM().ItemNumber = 1;
        ITSUM().SuppNumber = boxes;
        ASSERT_TRUE(ACCESS_MrItSum().insert());
        ACCESS_MrItSum().close();
        SUPPLIERS();
    });
    ASSERT_TRUE(waitOpen(1));
    {
        mdtest::MessageBoxes boxes(QStringLiteral("&Yes"));
        m_window->post(rt::Event::Accepted, 5);
        ASSERT_TRUE(waitFor([&] { return !m_errors.messages().empty(); }));
        EXPECT_EQ(m_errors.messages().back().title, "Referential Integrity Delete Error");
        settle();
        EXPECT_EQ(m_window->rowCount(1), 1);
        EXPECT_EQ(records(ACCESS_MrItSum()), 1);

        // The item deleted (nothing else names it), the supplier goes, and its summaries too.
        ASSERT_TRUE(RELATE_MrItem().open());
        setText(ITEM().Description, "Cartons");
        ASSERT_TRUE(ACCESS_MrItem().fetch(ITEM_DESCRIPTIONKEY));
        ASSERT_TRUE(RELATE_MrItem().deleteRecord());
        RELATE_MrItem().close();
        m_window->post(rt::Event::Accepted, 5);
        ASSERT_TRUE(waitOpen(0));
    }
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(records(ACCESS_MrSupp()), 0);
    EXPECT_EQ(records(ACCESS_MrItSum()), 0);
}

// The break-up item list only chooses: Select leaves the item in the alias's buffer, and no
// button, key or menu of the list changes a record.
TEST_F(SuppliersAndItems, TheBreakUpItemListOnlyChooses)
{
    logIn({});
    int response = 0;
    QString chosen;
    start([&] {
        addItem("Cartons", 0);
        addItem("Trays", 0);
        GLOBALREQUEST() = RequestSelect;
        SELECTBREAKUPITEMS();
        response = GLOBALRESPONSE();
        chosen = text(ITBUP().Description);
    });
    ASSERT_TRUE(waitOpen(2));
    EXPECT_EQ(m_window->caption(), "Select the Break Up Item ...");
    // Its only buttons are Select (2) and Close (5).
    std::vector<int> buttons;
    for (int c = 1; c <= m_window->lastControl(); ++c)
        if (m_window->type(c) == rt::ControlType::Button)
            buttons.push_back(c);
    EXPECT_EQ(buttons, std::vector<int>({2, 5}));
    EXPECT_EQ(m_window->number("?Close"), 5);
    QTest::keyClick(list(), Qt::Key_Delete);
    QTest::keyClick(list(), Qt::Key_Insert);
    settle();
    EXPECT_EQ(m_opened, 1);
    EXPECT_EQ(m_window->rowCount(1), 2);
    EXPECT_EQ(editor(0), nullptr);
    m_window->setValue(1, 2);
    m_window->post(rt::Event::NewSelection, 1);
    ASSERT_TRUE(waitFor([&] { return highlightedRow() == 2; }));
    m_window->post(rt::Event::Accepted, 2);
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(response, ResponseCompleted);
    EXPECT_EQ(chosen, "Trays");
    EXPECT_EQ(records(ACCESS_MrItem()), 2);
}

} // namespace
