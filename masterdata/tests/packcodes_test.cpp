// The pack codes of a crop with their counts over the real files: the built captions, the count
// list that follows the highlighted pack code, Add only for a crop that keeps counts, the count
// form's codes and descriptions, and the pack code form's crop and piece-work fields.
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include "base/dictionary/globals.h"
#include "cropdata.h"
#include "masterdata/masterprocedures.h"
#include "runtime/core/decimal.h"
#include "runtime/records/references.h"
#include "runtime/ui/window.h"
#include "runtime/testsupport/packed.h"

using namespace mdtest;

namespace {

// Checks the pack code window of one crop, where a list of pack codes drives a second list with
// the counts of the highlighted code. Each test stores its records and opens the procedure inside
// the function given to start, then posts control events and compares both the windows and the
// record totals in the files. The crop has to be taken before PACKCODES is called, because the
// window shows that crop only. The constants are control numbers in this window; the buttons for
// the pack codes themselves are 4, 5 and 6.
constexpr int CountList = 2, Add = 11, CountChange = 12, Remove = 13;

class PackCodesTest : public MasterTest
{
protected:
    // The first window is disabled while a form is open over it, so its being enabled again shows
    // that the form has gone.
    bool backInFirst()
    {
        return waitFor([&] { return m_window && m_window->widget() && m_window->widget()->isEnabled(); });
    }
    rt::Window *press(int control)
    {
        const int before = m_opened;
        m_window->post(rt::Event::Accepted, control);
        // Exactly one more window must have opened; a press that opens none gives a null pointer
        // once the wait runs out.
        if (!waitFor([&] { return m_opened == before + 1 && m_last->isOpen(); }))
            return nullptr;
        return m_last;
    }
    // Returns void because ASSERT_TRUE needs that. A failure in here leaves only this function,
    // not the test that called it.
    void closeAll()
    {
        m_window->post(rt::Event::Accepted, m_window->number("?Close"));
        ASSERT_TRUE(waitEnded());
    }
};

TEST_F(PackCodesTest, TheCountsFollowTheHighlightedPackCodeOfTheCrop)
{
    logIn({{"PackCodes", "1111111"}});
    start([] {
        // The pears are added after the apples, so a window that simply used the last crop stored
        // would show the wrong codes.
        const quint32 apples = addCrop("AP", "Apples");
        addCrop("PE", "Pears");
        addPack("AP", "C1", "Carton");
        addPack("AP", "C2", "Crate");
        // The same code, C1, under another crop: counts matched by pack code alone would mix the
        // 60 of the pears with the 72 and 80 of the apples.
        addPack("PE", "C1", "Pear carton");
        addCount("AP", "C1", "72", "Seventy two");
        addCount("AP", "C1", "80", "Eighty");
        addCount("AP", "C2", "100", "Hundred");
        addCount("PE", "C1", "60", "Sixty");
        takeCrop(apples);
        PACKCODES();
    });
    ASSERT_TRUE(waitOpen(2));
    EXPECT_EQ(m_window->caption().trimmed(), "Pack Codes for AP - Apples");
    EXPECT_EQ(shownRow(1), QStringList({"C1", "Carton"}));
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(CountList) == 2; }));
    EXPECT_EQ(m_window->displayedRow(CountList, 1).value(0), "72");
    EXPECT_EQ(m_window->displayedRow(CountList, 2).value(0), "80");
    EXPECT_TRUE(m_window->isEnabled(Add));

    // The other pack code of the same crop: only its own count, never the pears' C1 counts.
    QTest::keyClick(list(), Qt::Key_Down);
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(CountList) == 1; }));
    EXPECT_EQ(m_window->displayedRow(CountList, 1), QStringList({"100", "Hundred", ""}));

    // A count added to it carries its crop and pack code, shown with their descriptions.
    rt::Window *form = press(Add);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->caption(), "Update Counts for AP - C2  ");
    // Behind the panel: the crop's code and name, the pack code's code and description.
    // Each code's description is shown right after its entry.
    const int crop = form->number("?Cnt:CropCode"), pack = form->number("?Cnt:PackCode");
    EXPECT_EQ(form->value(crop).toString().trimmed(), "AP");
    EXPECT_EQ(form->value(crop + 1).toString(), "Apples");
    EXPECT_EQ(form->value(pack).toString().trimmed(), "C2");
    EXPECT_EQ(form->value(pack + 1).toString(), "Crate");
    // Crop and pack code come from the window behind and cannot be changed in the form.
    EXPECT_TRUE(form->isReadOnly(crop));
    EXPECT_TRUE(form->isReadOnly(pack));
    form->setValue(form->number("?Cnt:CountCode"), QString("90"));
    form->setValue(form->number("?Cnt:Description"), QString("Ninety"));
    form->post(rt::Event::Accepted, form->number("?OK"));
    // Four counts were stored at the start, and this is the fifth.
    ASSERT_TRUE(waitFor([&] { return records(ACCESS_MrCount()) == 5; }));   // the next one is written on OK only
    EXPECT_TRUE(form->isOpen());
    form->post(rt::Event::Accepted, form->number("?Cancel"));
    ASSERT_TRUE(backInFirst());
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(CountList) == 2; }));
    // The codes are sorted as text, not as numbers, so "100" comes before "90".
    EXPECT_EQ(m_window->displayedRow(CountList, 1).value(0), "100");
    EXPECT_EQ(m_window->displayedRow(CountList, 2).value(0), "90");
    EXPECT_EQ(m_window->caption().trimmed(), "Pack Codes for AP - Apples");   // the list kept its crop
    closeAll();
    // Still five: cancelling the blank form that followed did not store a sixth.
    EXPECT_EQ(records(ACCESS_MrCount()), 5);
}

TEST_F(PackCodesTest, ACropThatKeepsNoCountsGetsNoneAddedButMayChangeItsOwn)
{
    logIn({{"PackCodes", "1111111"}});
    start([] {
        // The third argument makes this a crop that keeps no counts, the opposite of the crops in
        // the other tests.
        const quint32 apples = addCrop("AP", "Apples", false);
        addPack("AP", "C1", "Carton");
        addCount("AP", "C1", "72", "Seventy two");
        takeCrop(apples);
        PACKCODES();
    });
    ASSERT_TRUE(waitOpen(1));
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(CountList) == 1; }));
    settle();
    EXPECT_FALSE(m_window->isEnabled(Add));
    // A count already stored can still be changed or removed; only adding depends on the crop.
    EXPECT_TRUE(m_window->isEnabled(CountChange));
    EXPECT_TRUE(m_window->isEnabled(Remove));
    // An Add that reaches the window anyway adds nothing.
    m_window->post(rt::Event::Accepted, Add);
    // The Insert key in the count list is a second way to add, and it has to be refused as well.
    QTest::keyClick(m_window->controlWidget(CountList), Qt::Key_Insert);
    settle();
    // Only the first window has ever been opened, so no count form came up.
    EXPECT_EQ(m_opened, 1);
    EXPECT_EQ(records(ACCESS_MrCount()), 1);
    closeAll();
}

TEST_F(PackCodesTest, TheCountButtonsFollowTheirOwnRights)
{
    // The pack code buttons allowed, Add and Remove refused.
    logIn({{"PackCodes", "1111010"}});
    start([] {
        const quint32 apples = addCrop("AP", "Apples");
        addPack("AP", "C1", "Carton");
        addCount("AP", "C1", "72", "Seventy two");
        takeCrop(apples);
        PACKCODES();
    });
    ASSERT_TRUE(waitOpen(1));
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(CountList) == 1; }));
    settle();
    for (const auto &[control, enabled] : {std::pair{4, true}, {5, true}, {6, true}, {Add, false},
                                           {CountChange, true}, {Remove, false}}) {
        SCOPED_TRACE(control);
        EXPECT_EQ(m_window->isEnabled(control), enabled);
    }
    // Posted straight to the window although the button is disabled; the count must survive.
    m_window->post(rt::Event::Accepted, Remove);
    settle();
    EXPECT_EQ(records(ACCESS_MrCount()), 1);
    closeAll();
}

TEST_F(PackCodesTest, APackCodeFormTakesTheCropAndClearsPieceWorkWithoutAUnit)
{
    logIn({{"PackCodes", "1111111"}});
    start([] {
        takeCrop(addCrop("AP", "Apples"));
        PACKCODES();
    });
    ASSERT_TRUE(waitOpen(0));
    settle();
    EXPECT_FALSE(m_window->isEnabled(Add));   // no pack code yet
    EXPECT_EQ(m_window->rowCount(CountList), 0);

    rt::Window *form = press(4);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->caption(), "Edit Pack Codes");
    const int code = form->number("?Pack:PackCode"), description = form->number("?Pack:Description");
    const int pieceUnit = form->number("?Pack:PieceWorkUnit"), pieceDesc = form->number("?Pack:PieceWorkDesc");
    EXPECT_TRUE(form->isEnabled(pieceDesc));
    form->setValue(code, QString("C1"));
    form->setValue(description, QString("Carton"));
    form->setValue(pieceDesc, QString("Per bin"));
    // A unit of zero, once accepted, empties the piece-work description and disables it.
    form->setValue(pieceUnit, QVariant::fromValue(rt::Decimal::fromScaled(0, 0)));
    form->post(rt::Event::Accepted, pieceUnit);
    settle();
    EXPECT_EQ(form->value(pieceDesc).toString().trimmed(), "");
    EXPECT_FALSE(form->isEnabled(pieceDesc));
    // A unit of 5 enables the description again, but its text was cleared and has to be entered
    // once more.
    form->setValue(pieceUnit, QVariant::fromValue(rt::Decimal::fromScaled(5, 0)));
    form->post(rt::Event::Accepted, pieceUnit);
    settle();
    EXPECT_TRUE(form->isEnabled(pieceDesc));
    form->setValue(pieceDesc, QString("Per bin"));

    form->post(rt::Event::Accepted, form->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return records(ACCESS_MrPack()) == 1; }));   // written; the next one on OK only
    EXPECT_TRUE(form->isOpen());
    form->post(rt::Event::Accepted, form->number("?Cancel"));
    ASSERT_TRUE(backInFirst());
    ASSERT_TRUE(waitOpen(1));
    EXPECT_EQ(shownRow(1), QStringList({"C1", "Carton"}));
    settle();
    // Add was disabled while there was no pack code; now one is highlighted and the crop keeps
    // counts.
    EXPECT_TRUE(m_window->isEnabled(Add));
    closeAll();

    ASSERT_TRUE(ACCESS_MrPack().open());
    ACCESS_MrPack().file().set(-1);
    ASSERT_TRUE(ACCESS_MrPack().file().next());
    // The crop code was never entered in the form; it was filled in from the crop of the list.
    EXPECT_EQ(text(PACK().CropCode), "AP");
    EXPECT_EQ(rt::test::packed(PACK().PieceWorkUnit), 5);
    EXPECT_EQ(text(PACK().PieceWorkDesc), "Per bin");
    // A second record would mean that the blank form left by OK had been stored too.
    EXPECT_FALSE(ACCESS_MrPack().file().next());
    ACCESS_MrPack().close();
}

// A pack code with counts stays; without them it goes, and its packaging items with it.
TEST_F(PackCodesTest, APackCodeGoesOnlyWithoutCountsAndTakesItsItems)
{
    logIn({{"PackCodes", "1111111"}});
    start([] {
        const quint32 apples = addCrop("AP", "Apples");
        addPack("AP", "C1", "Carton");
        addCount("AP", "C1", "72", "Seventy two");
        ASSERT_TRUE(ACCESS_MrPackItem().open());
        // Number 1 ties the packaging item to C1, the only pack code stored here, so it should
        // disappear together with it.
        PITEM().PackNumber = 1;
        PITEM().ItemNumber = 7;
        PITEM().Quantity = 2;
        ASSERT_TRUE(ACCESS_MrPackItem().insert());
        ACCESS_MrPackItem().close();
        takeCrop(apples);
        PACKCODES();
    });
    ASSERT_TRUE(waitOpen(1));
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(CountList) == 1; }));
    // Any question is answered Yes, so the refusal below comes from the count and not from the
    // answer.
    MessageBoxes boxes(QStringLiteral("&Yes"));
    m_window->post(rt::Event::Accepted, 6);
    ASSERT_TRUE(waitFor([&] { return !m_errors.messages().empty(); }));
    EXPECT_EQ(m_errors.messages().back().title, "Referential Integrity Delete Error");
    settle();
    // The refused delete must leave both the list and the file unchanged.
    EXPECT_EQ(m_window->rowCount(1), 1);
    EXPECT_EQ(records(ACCESS_MrPack()), 1);

    m_window->post(rt::Event::Accepted, Remove);   // the count first
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(CountList) == 0; }));
    EXPECT_EQ(m_window->rowCount(1), 1);
    // The same button again, and now it succeeds because the count is gone.
    m_window->post(rt::Event::Accepted, 6);
    ASSERT_TRUE(waitOpen(0));
    closeAll();
    EXPECT_EQ(records(ACCESS_MrPack()), 0);
    EXPECT_EQ(records(ACCESS_MrCount()), 0);
    EXPECT_EQ(records(ACCESS_MrPackItem()), 0);
}

TEST_F(PackCodesTest, ACountWhoseCropAndPackCodeAreGoneShowsBlankDescriptions)
{
    logIn({});
    start([] {
        // A crop and a pack code that do exist, so a lookup settling for some other record would
        // show "Apples" or "Carton" instead of a blank.
        addCrop("AP", "Apples");
        addPack("AP", "C1", "Carton");
        {
            // Neither record exists, as older data may hold.
            const rt::ReferencesNotChecked asStored;
            // asStored lasts only to the end of this block, so the checks on references are off
            // for this one insert.
            addCount("PE", "P9", "60", "Sixty");
        }
        ASSERT_TRUE(ACCESS_MrCount().open());
        ACCESS_MrCount().file().set(-1);
        // Reads the single count into the file's record buffer, from which EDITCOUNTS takes the
        // record to change.
        ASSERT_TRUE(ACCESS_MrCount().file().next());
        ACCESS_MrCount().close();
        // Leftover text is put in both buffers on purpose: a form that failed to clear them after
        // an unsuccessful lookup would show "Stale".
        setText(CROP().Description, "Stale");
        setText(PACK().Description, "Stale");
        GLOBALREQUEST() = RequestChange;
        EDITCOUNTS();
    });
    // The form is opened directly, without a list whose rows could be awaited, so the test waits
    // for the window itself.
    ASSERT_TRUE(waitFor([&] { return m_window && m_window->isOpen(); }));
    settle();
    const int crop = m_window->number("?Cnt:CropCode"), pack = m_window->number("?Cnt:PackCode");
    EXPECT_EQ(m_window->value(crop).toString().trimmed(), "PE");
    EXPECT_EQ(m_window->value(crop + 1).toString(), "");   // its description
    EXPECT_EQ(m_window->value(pack).toString().trimmed(), "P9");
    EXPECT_EQ(m_window->value(pack + 1).toString(), "");
    EXPECT_EQ(m_window->value(m_window->number("?Cnt:CountCode")).toString().trimmed(), "60");
    m_window->post(rt::Event::Accepted, m_window->number("?Cancel"));
    ASSERT_TRUE(waitEnded());
}

} // namespace
