// The crop windows over the real files: the crop menu and its rights, the lookup caption in both
// languages, the crop form's packaging and counts boxes and its adding in series, and the variety
// and grade lists of one crop (their captions, codes unique over all crops, upper case).
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include "base/dictionary/globals.h"
#include "cropdata.h"
#include "masterdata/masterprocedures.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/window.h"

using namespace mdtest;

namespace {

class CropsTest : public MasterTest
{
protected:
    // Right-clicks the list of the first window and waits for the menu.
    QMenu *rightClick()
    {
        QTreeWidget *tree = list();
        return tree ? rt::test::rightClick(tree->viewport()) : nullptr;
    }
    static QAction *item(QMenu *menu, const QString &text) { return rt::test::menuItem(menu, text); }
    static void choose(QMenu *menu, QAction *action)
    {
        action->trigger();
        menu->hide();
    }
    void close(rt::Window *w) { w->post(rt::Event::Accepted, w->number("?Close")); }
    // Waits until the windows opened over the first one have closed (it is enabled again).
    bool backInFirst()
    {
        return waitFor([&] { return m_window && m_window->widget() && m_window->widget()->isEnabled(); });
    }
};

TEST_F(CropsTest, WithoutTheOtherRightTheMenuOffersNoneOfTheCropsLists)
{
    logIn({{"Crops", "11110"}});
    start([] {
        addCrop("AP", "Apples");
        CROPS();
    });
    ASSERT_TRUE(waitOpen(1));
    const int other = 6;
    EXPECT_EQ(m_window->text(other), "&Other");
    EXPECT_FALSE(m_window->isEnabled(other));   // refused, though there is a crop

    // The right click still opens the menu, but only Insert and Edit are offered.
    QMenu *menu = rightClick();
    ASSERT_TRUE(menu);
    QStringList enabled;
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && a->isEnabled())
            enabled << a->text();
    EXPECT_EQ(enabled, QStringList({"&Insert a new Crop", "&Edit AP"}));
    choose(menu, item(menu, "&Grades"));   // a disabled item does nothing
    settle();
    EXPECT_EQ(m_opened, 1);
    close(m_window);
    ASSERT_TRUE(waitEnded());
}

TEST_F(CropsTest, TheCropMenuFollowsTheRowsAndTheRightsOfTheButtonsItPresses)
{
    // Insert refused.
    logIn({{"Crops", "10111"}, {"Grades", "1111"}});
    start([] {
        addCrop("AP", "Apples");
        CROPS();
    });
    ASSERT_TRUE(waitOpen(1));
    QMenu *menu = rightClick();
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts, QStringList({"&Varieties", "&Pack Codes", "&Grades", "&Unattached Cultivars",
                                  "U&nattached Grades", "&Insert a new Crop", "&Edit AP"}));
    EXPECT_FALSE(item(menu, "&Insert a new Crop")->isEnabled());
    EXPECT_TRUE(item(menu, "&Edit AP")->isEnabled());

    // A list item opens that list for the highlighted crop.
    const int before = m_opened;
    choose(menu, item(menu, "&Grades"));
    ASSERT_TRUE(waitFor([&] { return m_opened == before + 1 && m_last->isOpen(); }));
    EXPECT_EQ(m_last->caption(), "Grades for Apples");
    close(m_last);
    ASSERT_TRUE(backInFirst());
    close(m_window);
    ASSERT_TRUE(waitEnded());
}

TEST_F(CropsTest, OnAnEmptyListOtherIsDisabledAndTheMenuOffersNoCropToEdit)
{
    logIn({{"Crops", "11111"}});
    start([] { CROPS(); });
    ASSERT_TRUE(waitOpen(0));
    settle();
    EXPECT_FALSE(m_window->isEnabled(6));
    QMenu *menu = rightClick();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(item(menu, "&Insert a new Crop")->isEnabled());
    QAction *edit = item(menu, "&Edit ");
    ASSERT_TRUE(edit);
    EXPECT_FALSE(edit->isEnabled());
    choose(menu, item(menu, "&Insert a new Crop"));   // presses Insert: the crop form opens
    ASSERT_TRUE(waitFor([&] { return m_opened == 2 && m_last->isOpen(); }));
    EXPECT_EQ(m_last->caption(), "Update the Crops");
    m_last->post(rt::Event::Accepted, m_last->number("?Cancel"));
    ASSERT_TRUE(backInFirst());
    close(m_window);
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(records(ACCESS_MrCrop()), 0);
}

TEST_F(CropsTest, TheOtherButtonLeadsToThePackCodesOfTheHighlightedCrop)
{
    logIn({{"Crops", "11111"}, {"PackCodes", "1111111"}});
    start([] {
        addCrop("AP", "Apples");
        addCrop("PE", "Pears");
        CROPS();
    });
    ASSERT_TRUE(waitOpen(2));
    QTest::keyClick(list(), Qt::Key_Down);
    settle();
    EXPECT_TRUE(m_window->isEnabled(6));
    m_window->post(rt::Event::Accepted, 6);
    QMenu *menu = nullptr;
    ASSERT_TRUE(waitFor([&] { return (menu = rt::test::shownPopup()) != nullptr; }));
    QAction *packCodes = item(menu, "&Pack Codes and Counts");
    ASSERT_TRUE(packCodes);
    choose(menu, packCodes);
    ASSERT_TRUE(waitFor([&] { return m_opened == 2 && m_last->isOpen(); }));
    EXPECT_EQ(m_last->caption().trimmed(), "Pack Codes for PE - Pears");
    close(m_last);
    ASSERT_TRUE(backInFirst());
    close(m_window);
    ASSERT_TRUE(waitEnded());
}

TEST_F(CropsTest, TheLookupCaptionIsInTheUsersLanguage)
{
    // Stands for the translation as the window opens, which gives the designed caption "Crops"
    // its Afrikaans text.
    static bool translating = false;
    static const bool hooked = (rt::Window::addGlobalAfterOpenHook([](rt::Window &w) {
        if (translating && GLO_LANGUAGENO() == 2 && w.procedureName() == QLatin1String("Crops"))
            w.setCaption(QStringLiteral("Gewasse"));
    }), true);
    (void)hooked;
    translating = true;
    logIn({{"Crops", "11111"}});
    for (const auto &[no, caption] : {std::pair<qint16, QString>{1, "Select a Crop please ..."},
                                      std::pair<qint16, QString>{2, "Kies 'n Gewas asb. ..."}}) {
        SCOPED_TRACE(no);
        GLO_LANGUAGENO() = no;
        m_ended = false;
        start([] {
            GLOBALREQUEST() = RequestSelect;
            CROPS();
        });
        ASSERT_TRUE(waitOpen(0));
        EXPECT_EQ(m_window->caption(), caption);
        close(m_window);
        ASSERT_TRUE(waitEnded());
    }
    translating = false;
}

TEST_F(CropsTest, TheCropFormClearsCountsWithPackagingAndAddsInSeries)
{
    logIn({{"Crops", "11111"}});
    start([] { CROPS(); });
    ASSERT_TRUE(waitOpen(0));
    m_window->post(rt::Event::Accepted, m_window->number("?Insert:3"));
    ASSERT_TRUE(waitFor([&] { return m_opened == 2 && m_last->isOpen(); }));
    rt::Window *form = m_last;
    const int packaging = form->number("?Crop:ThisCropUsesPackCodes"), counts = form->number("?Crop:ThisCropUsesCounts");
    EXPECT_EQ(form->text(packaging), "This crop uses packaging");
    EXPECT_EQ(form->text(counts), "This Crop uses counts");

    form->setValue(form->number("?Crop:CropCode"), QString("AP"));
    form->setValue(form->number("?Crop:Description"), QString("Apples"));
    form->setValue(packaging, true);
    form->setValue(counts, true);
    form->post(rt::Event::Accepted, packaging);
    settle();
    EXPECT_TRUE(form->isEnabled(counts));
    // Unticking packaging clears and disables counts; ticking it again leaves counts unticked.
    form->setValue(packaging, false);
    form->post(rt::Event::Accepted, packaging);
    settle();
    EXPECT_FALSE(form->value(counts).toBool());
    EXPECT_FALSE(form->isEnabled(counts));
    form->setValue(packaging, true);
    form->post(rt::Event::Accepted, packaging);
    settle();
    EXPECT_TRUE(form->isEnabled(counts));
    EXPECT_FALSE(form->value(counts).toBool());

    // OK adds the crop and stays open on an empty one; Cancel ends the series.
    form->post(rt::Event::Accepted, form->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return records(ACCESS_MrCrop()) == 1; }));   // the next one is written on OK only
    EXPECT_TRUE(form->isOpen());
    EXPECT_EQ(form->value(form->number("?Crop:CropCode")).toString().trimmed(), "");
    form->post(rt::Event::Accepted, form->number("?Cancel"));
    ASSERT_TRUE(backInFirst());
    ASSERT_TRUE(waitOpen(1));
    EXPECT_EQ(shownRow(1).value(0), "AP");
    EXPECT_EQ(shownRow(1).value(1), "Apples");
    close(m_window);
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(records(ACCESS_MrCrop()), 1);
}

// Grade and variety codes are unique over all crops, typed in any case, stored in upper case,
// and each list shows and adds only its own crop's rows.
struct CodeCase
{
    const char *name;
    void (*procedure)();
    void (*add)(const char *, const char *, quint32);
    const char *caption;
    QString (*stored)(quint32 *crop);   // the code of the second row, and its crop
};

const CodeCase CodeCases[] = {
    {"GRADES", GRADES, addGrade, "Grades for Pears",
     [](quint32 *crop) {
         EXPECT_TRUE(ACCESS_MrGrade().open());
         GRADE().GradeNumber = 2;
         const bool found = ACCESS_MrGrade().fetch(ACCESS_MrGrade().file().decl().keyIndex("Grade:GradeNumberKey"));
         ACCESS_MrGrade().close();
         *crop = GRADE().CropNumber;
         return found ? text(GRADE().GradeCode) : QString();
     }},
    {"CROPVARIETIES", CROPVARIETIES, addVariety, "Varieties for Pears",
     [](quint32 *crop) {
         EXPECT_TRUE(ACCESS_MrCropV().open());
         CROPV().VarietyNumber = 2;
         const bool found = ACCESS_MrCropV().fetch(ACCESS_MrCropV().file().decl().keyIndex("CropV:VarietyNumberKey"));
         ACCESS_MrCropV().close();
         *crop = CROPV().CropNumber;
         return found ? text(CROPV().VarietyCode) : QString();
     }},
};

class CodesOfOneCrop : public CropsTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(CodesOfOneCrop, AreUniqueOverAllCropsAndStoredInUpperCase)
{
    const CodeCase &c = CodeCases[GetParam()];
    logIn({{"Grades", "1111"}, {"CropVarieties", "1111"}});
    start([&c] {
        const quint32 apples = addCrop("AP", "Apples");
        const quint32 pears = addCrop("PE", "Pears");
        c.add("X1", "Extra", apples);
        takeCrop(pears);
        c.procedure();
    });
    ASSERT_TRUE(waitOpen(0));   // the apples' row is not the pears'
    EXPECT_EQ(m_window->caption(), c.caption);

    m_window->post(rt::Event::Accepted, 3);
    ASSERT_TRUE(waitOpen(1));
    type(0, "x1");
    type(1, "Extra class");
    QTest::keyClick(editor(0), Qt::Key_Return);
    settle();
    ASSERT_FALSE(m_errors.messages().empty());
    EXPECT_EQ(m_errors.messages().back().title, "Duplicate Key Error");
    ASSERT_TRUE(editor(0));   // the row stays open

    type(0, "x2");
    QTest::keyClick(editor(0), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !editor(0) && m_window->rowCount(1) == 1; }));
    EXPECT_EQ(shownRow(1).value(0), "X2");
    // The description order is limited to the same crop.
    const int sheet = m_window->number("?CurrentTab");
    m_window->setValue(sheet, 2);
    m_window->post(rt::Event::NewSelection, sheet);
    settle();
    EXPECT_EQ(m_window->rowCount(1), 1);
    EXPECT_EQ(shownRow(1).value(0), "X2");
    close(m_window);
    ASSERT_TRUE(waitEnded());
    quint32 crop = 0;
    EXPECT_EQ(c.stored(&crop), "X2");
    EXPECT_EQ(crop, 2U);
}

INSTANTIATE_TEST_SUITE_P(GradesAndVarieties, CodesOfOneCrop, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(CodeCases[info.param].name);
                         });

} // namespace
