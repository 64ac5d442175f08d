// The standard delivery-note notes (edited in place, deleted at once unless a note uses them,
// chosen as a lookup) and the actions of one land opened from the lands list.
#include <QPointer>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "masterdata/masterprocedures.h"
#include "masterdatafixture.h"
#include "runtime/records/fieldvalue.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/references.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/window.h"

using mdtest::setText;
using mdtest::text;

namespace {

void addNote(const char *code, const char *description)
{
    ASSERT_TRUE(RELATE_MrNotes().open());
    ACCESS_MrNotes().file().clearBuffer();
    setText(NOTES().NoteCode, code);
    setText(NOTES().Description, description);
    ASSERT_TRUE(RELATE_MrNotes().insert());
    RELATE_MrNotes().close();
}

QStringList storedNotes()
{
    QStringList codes;
    if (!ACCESS_MrNotes().open())
        return codes;
    ACCESS_MrNotes().file().set(NOTES_KEYNOTECODE);
    while (ACCESS_MrNotes().file().next())
        codes << text(NOTES().NoteCode);
    ACCESS_MrNotes().close();
    return codes;
}

void addAction(const char *land, const char *type, const char *action, qint64 day, const char *remarks)
{
    ASSERT_TRUE(RELATE_MrLndAct().open());
    rt::RecordFile &f = ACCESS_MrLndAct().file();
    f.clearBuffer();
    setText(LAC().LandCode, land);
    setText(LAC().ActionTypeCode, type);
    setText(LAC().ActionCode, action);
    setText(LAC().Remarks, remarks);
    ASSERT_TRUE(rt::setFieldValue(f.decl().fields[size_t(f.decl().fieldIndex(QStringLiteral("Lac:ActionDate")))],
                                  f.buffer(), QVariant(day)));
    // Stored as given: actions whose types are not kept here, one of a land not on file.
    const rt::ReferencesNotChecked asStored;
    ASSERT_TRUE(RELATE_MrLndAct().insert());
    RELATE_MrLndAct().close();
}

class NotesAndLandActions : public mdtest::MasterTest
{
protected:
    void type(int column, const QString &keys)
    {
        QLineEdit *e = editor(column);
        ASSERT_TRUE(e) << "no entry in column " << column;
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, keys);
    }
    void press(int column, Qt::Key key)
    {
        QLineEdit *e = editor(column);
        ASSERT_TRUE(e);
        QTest::keyClick(e, key);
        settle();
    }
};

// A note typed in lower case is stored in upper case; Delete removes a note at once without a
// question, but a note that a delivery note uses stays; in a lookup Select hands back the note.
TEST_F(NotesAndLandActions, NotesAreDeletedAtOnceUnlessUsedAndChosenAsALookup)
{
    logIn({{"MaintainDNNotes", "1111"}});
    QString chosen;
    int response = -1;
    start([&] {
        addNote("BR", "Broken boxes");
        addNote("WT", "Wet");
        ASSERT_TRUE(RELATE_MrDNNote().open());
        ACCESS_MrDNNote().file().clearBuffer();
        setText(DNNOTE().NoteCode, "WT");
        ASSERT_TRUE(RELATE_MrDNNote().insert());
        RELATE_MrDNNote().close();
        GLOBALREQUEST() = RequestSelect;
        MAINTAINDNNOTES();
        response = GLOBALRESPONSE();
        chosen = text(NOTES().NoteCode);
    });
    ASSERT_TRUE(waitOpen(2));
    EXPECT_EQ(m_window->caption(), "Notes for Deliveries");
    EXPECT_FALSE(m_window->isHidden(2));
    mdtest::MessageBoxes boxes(QStringLiteral("&No"));

    m_window->post(rt::Event::Accepted, 3);   // Insert
    ASSERT_TRUE(waitOpen(3));
    type(0, "lt");
    type(1, "Late");
    press(1, Qt::Key_Return);
    ASSERT_EQ(editor(0), nullptr);
    EXPECT_EQ(storedNotes(), (QStringList{"BR", "LT", "WT"}));

    // BR goes without a question (the boxes would answer No); WT is used and stays.
    list()->setCurrentItem(list()->topLevelItem(0));
    settle();
    m_window->post(rt::Event::Accepted, 5);
    ASSERT_TRUE(waitOpen(2));
    EXPECT_EQ(boxes.count(), 0);
    list()->setCurrentItem(list()->topLevelItem(1));
    settle();
    m_window->post(rt::Event::Accepted, 5);
    ASSERT_TRUE(waitFor([&] { return !m_errors.messages().empty(); }));
    settle();
    EXPECT_EQ(m_errors.messages().back().title, "Referential Integrity Delete Error");
    EXPECT_EQ(storedNotes(), (QStringList{"LT", "WT"}));

    list()->setCurrentItem(list()->topLevelItem(0));
    settle();
    m_window->post(rt::Event::Accepted, 2);   // Select
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(response, ResponseCompleted);
    EXPECT_EQ(chosen, "LT");
}

// The lands list's Actions button shows the highlighted land's actions by date, under a caption
// that names the land; a land without actions shows an empty list; without the right the
// button stays disabled.
TEST_F(NotesAndLandActions, TheActionsOfALandAreShownFromTheLandsList)
{
    logIn({{"Lands", "11111"}});
    start([] {
        ASSERT_TRUE(RELATE_MrFarm().open());
        ACCESS_MrFarm().primeRecord();
        setText(FARM().FarmCode, "HF");
        setText(FARM().Description, "Home Farm");
        ASSERT_TRUE(RELATE_MrFarm().insert());
        RELATE_MrFarm().close();
        for (const char *land : {"L1", "L2"}) {
            ASSERT_TRUE(RELATE_MrLand().open());
            ACCESS_MrLand().primeRecord();
            setText(LAND().LandCode, land);
            setText(LAND().Description, land);
            LAND().FarmNumber = FARM().FarmNumber;
            ASSERT_TRUE(RELATE_MrLand().insert());
            RELATE_MrLand().close();
        }
        addAction("L1", "SP", "P1", 80010, "Second");
        addAction("L1", "SP", "P2", 80001, "First");
        addAction("L3", "SP", "P1", 80005, "Another land");
        LANDS();
    });
    ASSERT_TRUE(waitOpen(2));
    const int actions = 6;
    ASSERT_TRUE(m_window->isEnabled(actions));
    const struct
    {
        int row;
        const char *caption;
        QStringList remarks;
    } cases[] = {{1, "View Actions for Land/Block L1  ", {"First", "Second"}},
                 {2, "View Actions for Land/Block L2  ", {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        list()->setCurrentItem(list()->topLevelItem(c.row - 1));
        settle();
        const int before = m_opened;
        m_window->post(rt::Event::Accepted, actions);
        ASSERT_TRUE(waitFor([&] { return m_opened > before && m_last->isOpen(); }));
        rt::Window *view = m_last;
        EXPECT_EQ(view->caption(), c.caption);
        QStringList remarks;
        for (int r = 1; r <= view->rowCount(1); ++r)
            remarks << view->displayedRow(1, r).value(3).trimmed();
        EXPECT_EQ(remarks, c.remarks);
        // Nothing to add, change or delete.
        EXPECT_EQ(view->number("?Insert:3"), 0);
        const QPointer<QWidget> widget = view->widget();
        view->post(rt::Event::Accepted, view->number("?Close"));
        ASSERT_TRUE(waitFor([&] { return widget.isNull() || !widget->isVisible(); }));
        settle();
    }
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());

    m_user->setRights("Lands", QStringLiteral("11110"));
    m_ended = false;
    m_window = nullptr;
    start([] {
        ASSERT_TRUE(ACCESS_MrFarm().open());
        setText(FARM().FarmCode, "HF");
        ASSERT_TRUE(ACCESS_MrFarm().tryFetch(FARM_FARMCODEKEY));
        ACCESS_MrFarm().close();
        LANDS();
    });
    ASSERT_TRUE(waitOpen(2));
    EXPECT_FALSE(m_window->isEnabled(actions));
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

} // namespace
