// The master update form over the real files (lands and their farm): Cancel on an insert leaves
// no record though the number was drawn, and the farm code with its lookup button.
#include <QDir>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterform.h"
#include "masterdatafixture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/testsupport/integrity.h"
#include "runtime/ui/window.h"
#include "runtime/testsupport/packed.h"

using mdtest::setText;
using mdtest::text;

namespace {

class Farms final : public zrv04::MasterBrowse
{
public:
    Farms() : MasterBrowse(QStringLiteral("Farms"), QStringLiteral("Farms"), RELATE_MrFarm())
    {
        setFormat(QStringLiteral("24L(2)|M~Code~@s4@106L(2)|M~Description~@s25@"));
        addColumn(QStringLiteral("Farm:FarmCode"));
        addColumn(QStringLiteral("Farm:Description"));
        addHidden(QStringLiteral("Farm:FarmNumber"));
        addTab(QStringLiteral("Code"), QStringLiteral("Farm:FarmCodeKey"));
    }
};

class EditLand final : public zrv04::MasterForm
{
public:
    EditLand() : MasterForm(QStringLiteral("EditLand"), QStringLiteral("Update a Land"), RELATE_MrLand())
    {
        addEntry(QStringLiteral("&Code:"), QStringLiteral("Land:LandCode"));
        farm = addLookup(QStringLiteral("&Farm:"),
                         {ACCESS_MrFarm(), QStringLiteral("Farm:FarmCodeKey"), QStringLiteral("Farm:FarmCode"),
                          QStringLiteral("Farm:FarmNumber"), QStringLiteral("Farm:Description"),
                          QStringLiteral("Land:FarmNumber"), [] { Farms().run(); }});
        addEntry(QStringLiteral("&Description:"), QStringLiteral("Land:Description"));
    }
    int farm = 0;
};

class Lands final : public zrv04::MasterBrowse
{
public:
    Lands() : MasterBrowse(QStringLiteral("Lands"), QStringLiteral("Lands"), RELATE_MrLand())
    {
        setFormat(QStringLiteral("24L(2)|M~Code~@s4@106L(2)|M~Description~@s25@"));
        addColumn(QStringLiteral("Land:LandCode"));
        addColumn(QStringLiteral("Land:Description"));
        addHidden(QStringLiteral("Land:LandNumber"));
        addTab(QStringLiteral("Code"), QStringLiteral("Land:LandCodeKey"));
        setUpdateProcedure([] { EditLand().run(); });
    }
};

void addFarm(const char *code, const char *description)
{
    ASSERT_TRUE(RELATE_MrFarm().open());
    ACCESS_MrFarm().primeRecord();
    setText(FARM().FarmCode, code);
    setText(FARM().Description, description);
    ASSERT_TRUE(RELATE_MrFarm().insert());
    RELATE_MrFarm().close();
}

// The one land on file is `code`, of farm number `farm`.
void expectLandOnFile(const char *code, quint32 farm)
{
    ASSERT_TRUE(ACCESS_MrLand().open());
    ACCESS_MrLand().file().set(-1);
    ASSERT_TRUE(ACCESS_MrLand().file().next());
    EXPECT_EQ(text(LAND().LandCode), code);
    EXPECT_EQ(rt::test::packed(LAND().FarmNumber), farm);
    ACCESS_MrLand().close();
}

class MasterFormTest : public mdtest::MasterTest
{
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        logIn({{"Lands", "1111"}, {"Farms", "1111"}});
        start([] {
            addFarm("F1", "Home farm");
            addFarm("F2", "River farm");
            Lands().run();
        });
        ASSERT_TRUE(waitOpen(0));
    }
    rt::Window *openForm()
    {
        const int before = m_opened;
        m_window->post(rt::Event::Accepted, 3);
        if (!waitFor([&] { return m_opened == before + 1 && m_last->isOpen(); }))
            return nullptr;
        return m_last;
    }
};

TEST_F(MasterFormTest, CancelOnAnInsertLeavesNoRecord)
{
    rt::Window *form = openForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(records(ACCESS_MrLand()), 0);   // the number shown is written only on OK
    form->setValue(form->number("?Land:LandCode"), QString("L1"));
    form->post(rt::Event::Accepted, form->number("?Cancel"));
    ASSERT_TRUE(waitFor([&] { return m_window->isOpen() && records(ACCESS_MrLand()) == 0; }));
    EXPECT_EQ(m_window->rowCount(1), 0);
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(records(ACCESS_MrLand()), 0);
}

TEST_F(MasterFormTest, ACodeFindsItsRecordAndAnUnknownCodeOpensTheLookup)
{
    rt::Window *form = openForm();
    ASSERT_TRUE(form);
    const int code = form->number("?Land:FarmNumber"), button = form->number("?Land:FarmNumber:Lookup");
    const int description = form->number("?Land:FarmNumber:Description");
    form->setValue(form->number("?Land:LandCode"), QString("L1"));
    form->setValue(code, QString("f2"));   // the key ignores letter case
    form->post(rt::Event::Accepted, code);
    settle();
    EXPECT_EQ(form->value(code).toString(), "F2");
    EXPECT_EQ(form->text(description), "River farm");

    // An unknown code presses the lookup button; cancelling the lookup changes nothing.
    form->setValue(code, QString("ZZ"));
    form->post(rt::Event::Accepted, code);
    ASSERT_TRUE(waitFor([&] { return m_last != form && m_last->isOpen() && m_last->rowCount(1) == 2; }));
    rt::Window *lookup = m_last;
    EXPECT_EQ(lookup->caption(), "Farms");
    EXPECT_FALSE(lookup->isHidden(2));   // Select shows: a lookup call
    QPointer<QWidget> shown = lookup->widget();
    lookup->post(rt::Event::Accepted, lookup->number("?Close"));
    ASSERT_TRUE(waitFor([&] { return shown.isNull(); }));
    settle();
    EXPECT_EQ(form->text(description), "River farm");
    EXPECT_EQ(form->value(code).toString(), "F2");

    // The button: the row chosen goes into the record.
    const int opened = m_opened;
    form->post(rt::Event::Accepted, button);
    ASSERT_TRUE(waitFor([&] { return m_opened == opened + 1 && m_last->isOpen() && m_last->rowCount(1) == 2; }));
    lookup = m_last;
    lookup->setValue(1, 1);
    lookup->post(rt::Event::NewSelection, 1);
    ASSERT_TRUE(waitFor([&] { return lookup->value(1).toInt() == 1; }));
    settle();
    shown = lookup->widget();
    lookup->post(rt::Event::Accepted, 2);
    ASSERT_TRUE(waitFor([&] { return shown.isNull(); }));
    ASSERT_TRUE(waitFor([&] { return form->text(description) == "Home farm"; }));
    EXPECT_EQ(form->value(code).toString(), "F1");

    form->post(rt::Event::Accepted, form->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(1) == 1; }));
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
    expectLandOnFile("L1", 1);
}

TEST_F(MasterFormTest, ACodeCompletedWhileEarlierEventsWaitIsNotOverwritten)
{
    // A user typing ahead completes the code before the form has handled the events that came
    // first (a control getting the focus as the window opens): the code must survive them.
    rt::Window *form = openForm();
    ASSERT_TRUE(form);
    const int code = form->number("?Land:FarmNumber"), description = form->number("?Land:FarmNumber:Description");
    form->post(rt::Event::Selected, form->number("?Land:LandCode"));
    form->post(rt::Event::GainFocus);
    form->setValue(code, QString("f2"));
    form->post(rt::Event::Accepted, code);
    ASSERT_TRUE(waitFor([&] { return form->text(description) == "River farm"; }));
    EXPECT_EQ(form->value(code).toString(), "F2");

    form->post(rt::Event::Accepted, form->number("?Cancel"));
    ASSERT_TRUE(waitFor([&] { return m_window->isOpen() && records(ACCESS_MrLand()) == 0; }));
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

TEST_F(MasterFormTest, TheHistoryKeyRecallsTheRecordLastCompleted)
{
    rt::Window *form = openForm();
    ASSERT_TRUE(form);
    form->setValue(form->number("?Land:LandCode"), QString("L1"));
    form->setValue(form->number("?Land:Description"), QString("Next to the river"));
    form->post(rt::Event::Accepted, form->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(1) == 1; }));
    form = openForm();
    ASSERT_TRUE(form);
    const int entry = form->number("?Land:Description");
    EXPECT_EQ(form->value(entry).toString(), "");
    QWidget *description = form->controlWidget(entry);
    ASSERT_TRUE(description);
    description->setFocus();
    QTest::keyClick(description, Qt::Key_Apostrophe, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return form->value(entry).toString() == "Next to the river"; }));
    form->post(rt::Event::Accepted, form->number("?Cancel"));
    ASSERT_TRUE(waitFor([&] { return records(ACCESS_MrLand()) == 1; }));
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// The farm F1, chosen by its code, is made another farm at another station (its number now holds
// F7, "Hill farm") before OK: the land is not saved under it. OK names the farm as chosen, in the
// user's language, saves nothing and leaves the form open with the farm's code emptied, so that
// the next OK opens the farms' list rather than saying the same again; a farm chosen again is
// the one saved.
TEST_F(MasterFormTest, ALandIsNotSavedUnderAFarmAnotherStationMadeAnother)
{
    rt::Window *form = openForm();
    ASSERT_TRUE(form);
    const int code = form->number("?Land:FarmNumber"), description = form->number("?Land:FarmNumber:Description");
    form->setValue(form->number("?Land:LandCode"), QString("L1"));
    mdtest::MessageBoxes boxes;
    struct Round { const char *farm, *name, *sql; qint16 language; const char *told; };
    const Round rounds[] = {
        {"F1", "Home farm", "UPDATE MrFarm SET FarmCode = 'F7', Description = 'Hill farm' WHERE FarmCode = 'F1'", 1,
         "The farm F1 was changed or deleted by another station."},
        {"F2", "River farm", "UPDATE MrFarm SET FarmCode = 'F8', Description = 'Top farm' WHERE FarmCode = 'F2'", 2,
         "Die plaas F2 is deur 'n ander werkstasie verander of geskrap."},
    };
    for (const Round &r : rounds) {
        SCOPED_TRACE(r.farm);
        form->setValue(code, QString::fromLatin1(r.farm));
        form->post(rt::Event::Accepted, code);
        ASSERT_TRUE(waitFor([&] { return form->text(description) == QLatin1String(r.name); }));
        EXPECT_EQ(rt::test::runAsAnotherStation(QDir::current().filePath(QStringLiteral("orva.vrx")), r.sql), QString());
        ASSERT_NO_FATAL_FAILURE(expectOkRefusedIn(form, boxes, r.language, r.told));
        EXPECT_EQ(records(ACCESS_MrLand()), 0);
        EXPECT_EQ(form->value(code).toString(), "");
        // The next OK asks for a choice: the farms' list, no message.
        const int shown = boxes.count();
        const int opened = m_opened;
        form->post(rt::Event::Accepted, form->number("?OK"));
        ASSERT_TRUE(waitFor([&] { return m_opened > opened && m_last != form && m_last->isOpen(); }));
        EXPECT_EQ(m_last->caption(), "Farms");
        m_last->post(rt::Event::Accepted, m_last->number("?Close"));
        ASSERT_TRUE(back(form));
        EXPECT_EQ(boxes.count(), shown);
        EXPECT_EQ(records(ACCESS_MrLand()), 0);
    }

    // A farm chosen again is the one saved: F8, farm number 2.
    form->setValue(code, QString("F8"));
    form->post(rt::Event::Accepted, code);
    ASSERT_TRUE(waitFor([&] { return form->text(description) == "Top farm"; }));
    form->post(rt::Event::Accepted, form->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return m_window->isOpen() && records(ACCESS_MrLand()) == 1; }));
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
    expectLandOnFile("L1", 2);
}

} // namespace
