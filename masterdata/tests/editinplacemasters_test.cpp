// The edit-in-place master lists over the real files: pictures, duplicate codes in any letter
// case, codes stored in upper case, Esc on a new row, Down that saves and goes on in the same
// column, and a child list's parent key on a new row.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterprocedures.h"
#include "masterdatafixture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/window.h"
#include "runtime/testsupport/packed.h"

using mdtest::setText;
using mdtest::text;

namespace {

const std::vector<std::pair<QString, QString>> AllRights = {
    {"VatRates", "1111"}, {"PackStores", "1111"}, {"PaletTypes", "1111"}, {"Pickers", "1111"}, {"Grades", "1111"}};

void addVat(const char *code, const char *description, float rate)
{
    ASSERT_TRUE(RELATE_MrVat().open());
    setText(VAT().VatCode, code);
    setText(VAT().Description, description);
    VAT().VatRate = rate;
    ASSERT_TRUE(RELATE_MrVat().insert());
    RELATE_MrVat().close();
}

class EditInPlaceMasters : public mdtest::MasterTest
{
};

TEST_F(EditInPlaceMasters, VatRatesShowTheirPictureAndOneCodeInAnyCase)
{
    logIn(AllRights);
    start([] {
        addVat("S", "Standard", 14.0F);
        addVat("Z", "Zero rated", 0.0F);
        VATRATES();
    });
    ASSERT_TRUE(waitOpen(2));
    EXPECT_EQ(shownRow(1), QStringList({"S", "Standard", "14.0"}));
    EXPECT_EQ(shownRow(2), QStringList({"Z", "Zero rated", "0.0"}));

    // "s" is the code "S" again: refused when the row is saved, and the row stays in edit.
    m_window->post(rt::Event::Accepted, 3);
    ASSERT_TRUE(waitOpen(3));
    ASSERT_TRUE(editor(0));
    type(0, "s");
    type(1, "Small");
    type(2, "5");
    press(0, Qt::Key_Return);
    ASSERT_FALSE(m_errors.messages().empty());
    EXPECT_EQ(m_errors.messages().back().title, "Duplicate Key Error");
    ASSERT_TRUE(editor(0));
    EXPECT_EQ(editor(0)->text(), "s");
    EXPECT_EQ(records(ACCESS_MrVat()), 2);

    // A fresh code is kept as typed (this list does not change its letter case).
    type(0, "e");
    press(0, Qt::Key_Return);
    EXPECT_EQ(editor(0), nullptr);
    EXPECT_EQ(records(ACCESS_MrVat()), 3);
    EXPECT_EQ(shownRow(1), QStringList({"e", "Small", "5.0"}));

    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(GLOBALRESPONSE(), 0);   // the procedure's answer is on its own thread
}

// Codes typed in lower case are stored in upper case in the three lists that say so.
TEST_F(EditInPlaceMasters, CodesTypedInLowerCaseAreStoredInUpperCase)
{
    struct Case
    {
        const char *name;
        void (*procedure)();
        rt::FileManager &(*file)();
        QString (*storedCode)();
    };
    const Case cases[] = {
        {"PACKSTORES", PACKSTORES, ACCESS_MrPStore,
         [] {
             PSTORE().StoreNumber = 1;
             return ACCESS_MrPStore().fetch(PSTORE_STORENUMBERKEY) ? text(PSTORE().StoreCode) : QString();
         }},
        {"PALETTYPES", PALETTYPES, ACCESS_MrPalH,
         [] {
             PALH().PalNumber = 1;
             return ACCESS_MrPalH().fetch(PALH_PALNUMBERKEY) ? text(PALH().PaletCode) : QString();
         }},
        {"PICKERS", PICKERS, ACCESS_MrPick,
         [] {
             RPICK().PickByCode = 1;
             return ACCESS_MrPick().fetch(RPICK_PICKBYCODEKEY) ? text(RPICK().PickCode) : QString();
         }},
    };
    logIn(AllRights);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_ended = false;
        QString stored;
        start([&] {
            c.procedure();
            if (c.file().open()) {
                stored = c.storedCode();
                c.file().close();
            }
        });
        ASSERT_TRUE(waitOpen(0));
        m_window->post(rt::Event::Accepted, 3);
        ASSERT_TRUE(waitOpen(1));
        type(0, "ab");
        EXPECT_EQ(editor(0)->text(), "AB");
        type(1, "First");
        press(1, Qt::Key_Return);
        EXPECT_EQ(editor(0), nullptr);
        EXPECT_EQ(shownRow(1).value(0), "AB");
        m_window->post(rt::Event::Accepted, m_window->number("?Close"));
        ASSERT_TRUE(waitEnded());
        EXPECT_EQ(stored, "AB");
    }
}

// Esc on a new row leaves no record, whether the file numbers its records itself or not.
TEST_F(EditInPlaceMasters, EscOnANewRowLeavesNoRecord)
{
    logIn(AllRights);
    const struct
    {
        const char *name;
        void (*procedure)();
        rt::FileManager &(*file)();
    } cases[] = {{"VATRATES", VATRATES, ACCESS_MrVat}, {"PICKERS (auto-number)", PICKERS, ACCESS_MrPick}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_ended = false;
        start([&c] { c.procedure(); });
        ASSERT_TRUE(waitOpen(0));
        m_window->post(rt::Event::Accepted, 3);
        ASSERT_TRUE(waitOpen(1));
        type(0, "X");
        type(1, "Gone again");
        press(1, Qt::Key_Escape);
        EXPECT_EQ(m_window->rowCount(1), 0);
        EXPECT_EQ(records(c.file()), 0);
        m_window->post(rt::Event::Accepted, m_window->number("?Close"));
        ASSERT_TRUE(waitEnded());
        EXPECT_EQ(records(c.file()), 0);
    }
}

// The code is the record's key: a row without one is refused with a message naming the code's
// column, stays open with the focus on the code, and writes nothing.
TEST_F(EditInPlaceMasters, ARowWithABlankCodeIsRefused)
{
    logIn(AllRights);
    mdtest::MessageBoxes boxes;
    const struct
    {
        const char *name;
        void (*procedure)();
        rt::FileManager &(*file)();
    } cases[] = {{"VATRATES", VATRATES, ACCESS_MrVat}, {"PICKERS (auto-number)", PICKERS, ACCESS_MrPick}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_ended = false;
        const int before = boxes.count();
        start([&c] { c.procedure(); });
        ASSERT_TRUE(waitOpen(0));
        m_window->post(rt::Event::Accepted, 3);
        ASSERT_TRUE(waitOpen(1));
        type(1, "No code");
        press(1, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return boxes.count() == before + 1; }));
        settle();
        EXPECT_TRUE(boxes.shown().back().contains("may not be blank")) << boxes.shown().back().toStdString();
        ASSERT_TRUE(editor(0));
        // The focus goes back to the code once the message box is gone (offscreen there may be
        // no focus widget at all).
        EXPECT_TRUE(editor(0)->hasFocus() || QApplication::focusWidget() == nullptr);
        EXPECT_EQ(records(c.file()), 0);
        press(1, Qt::Key_Escape);
        m_window->post(rt::Event::Accepted, m_window->number("?Close"));
        ASSERT_TRUE(waitEnded());
        EXPECT_EQ(records(c.file()), 0);
    }
}

// A text cell keeps only what its field can store: characters outside Windows-1252 are left out
// as they are typed, the rest is kept and saved.
TEST_F(EditInPlaceMasters, CharactersThatCannotBeStoredAreLeftOut)
{
    logIn(AllRights);
    start([] { PICKERS(); });
    ASSERT_TRUE(waitOpen(0));
    m_window->post(rt::Event::Accepted, 3);
    ASSERT_TRUE(waitOpen(1));
    type(0, "P1");
    editor(1)->setFocus();
    editor(1)->selectAll();
    editor(1)->insert(QString::fromUtf8("Plaas €漢字Ω"));   // typed or pasted, the same way in
    EXPECT_EQ(editor(1)->text(), QString::fromUtf8("Plaas €"));
    press(1, Qt::Key_Return);
    EXPECT_EQ(shownRow(1).value(1), QString::fromUtf8("Plaas €"));
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

TEST_F(EditInPlaceMasters, DownSavesTheRowAndGoesOnInTheSameColumn)
{
    logIn(AllRights);
    start([] {
        addVat("A", "First", 1.0F);
        addVat("B", "Second", 2.0F);
        VATRATES();
    });
    ASSERT_TRUE(waitOpen(2));
    m_window->post(rt::Event::Accepted, 4);
    settle();
    ASSERT_TRUE(editor(1));
    type(1, "Changed");
    press(1, Qt::Key_Down);
    // No question; the first row is written and the second one opens in the description column.
    EXPECT_EQ(highlightedRow(), 2);
    ASSERT_TRUE(editor(1));
    EXPECT_TRUE(editor(1)->hasFocus());
    EXPECT_EQ(editor(1)->text(), "Second");
    EXPECT_EQ(shownRow(1), QStringList({"A", "Changed", "1.0"}));
    press(1, Qt::Key_Escape);
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());

    ASSERT_TRUE(ACCESS_MrVat().open());
    setText(VAT().VatCode, "A");
    ASSERT_TRUE(ACCESS_MrVat().fetch(VAT_VATCODEKEY));
    EXPECT_EQ(text(VAT().Description), "Changed");
    ACCESS_MrVat().close();
}

TEST_F(EditInPlaceMasters, WithoutTheChangeRightNoExistingRowOpensForEditing)
{
    logIn({{"VatRates", "1101"}});   // Access, Insert and Delete, not Change
    mdtest::MessageBoxes boxes;
    start([] {
        addVat("S", "Standard", 15.0F);
        VATRATES();
    });
    ASSERT_TRUE(waitOpen(1));
    // Insert, then Up: the new row is saved, and the existing row above is refused, not opened.
    m_window->post(rt::Event::Accepted, 3);
    ASSERT_TRUE(waitOpen(2));
    ASSERT_TRUE(editor(0));
    type(0, "Z");
    type(1, "Zero rated");
    type(2, "0");
    press(2, Qt::Key_Up);
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
    EXPECT_TRUE(boxes.shown().front().contains(QStringLiteral("Change"))) << boxes.shown().front().toStdString();
    EXPECT_EQ(highlightedRow(), 1);
    EXPECT_EQ(editor(2), nullptr);
    EXPECT_EQ(records(ACCESS_MrVat()), 2);
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());

    ASSERT_TRUE(ACCESS_MrVat().open());
    setText(VAT().VatCode, "S");
    ASSERT_TRUE(ACCESS_MrVat().fetch(VAT_VATCODEKEY));
    EXPECT_EQ(text(VAT().Description), "Standard");
    const float rate = VAT().VatRate;
    EXPECT_EQ(rate, 15.0F);
    ACCESS_MrVat().close();
}

// A child list edited in place: the grades of one crop.
class Grades final : public zrv04::MasterBrowse
{
public:
    Grades() : MasterBrowse(QStringLiteral("Grades"), QStringLiteral("Grades"), RELATE_MrGrade())
    {
        setFormat(QStringLiteral("24L(2)|M~Code~@s4@106L(2)|M~Description~@s25@"));
        addColumn(QStringLiteral("Grade:GradeCode"));
        addColumn(QStringLiteral("Grade:Description"));
        addHidden(QStringLiteral("Grade:GradeNumber"));
        addHidden(QStringLiteral("Grade:CropNumber"));
        addTab(QStringLiteral("Description"), QStringLiteral("Grade:CropNumberKey"));
        setParentKey(QStringLiteral("Grade:CropNumber"), ACCESS_MrCrop().file(), QStringLiteral("Crop:CropNumber"));
        setEditInPlace(true);
        setCodeColumn(0, true);
    }
};

TEST_F(EditInPlaceMasters, ANewChildRowBelongsToTheParentFromTheMomentItIsPrimed)
{
    logIn(AllRights);
    quint32 primedFor = 99;
    start([&primedFor] {
        CROP().CropNumber = 7;   // the parent browse's highlighted crop
        // The new row's record carries the crop as soon as the row opens (nothing is written yet).
        rt::Window::addGlobalAfterEventHook([&primedFor](rt::Window &w) {
            if (w.rowCount(1) == 1 && primedFor == 99 && ACCESS_MrGrade().file().records() == 0)
                primedFor = GRADE().CropNumber;
        });
        Grades().run();
    });
    ASSERT_TRUE(waitOpen(0));
    m_window->post(rt::Event::Accepted, 3);
    ASSERT_TRUE(waitOpen(1));
    settle();
    EXPECT_EQ(primedFor, 7u);
    type(0, "A1");
    type(1, "Class one");
    press(1, Qt::Key_Return);
    EXPECT_EQ(shownRow(1).value(1), "Class one");
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
    ASSERT_TRUE(ACCESS_MrGrade().open());
    ACCESS_MrGrade().file().set(-1);
    ASSERT_TRUE(ACCESS_MrGrade().file().next());
    EXPECT_EQ(rt::test::packed(GRADE().CropNumber), 7u);
    EXPECT_EQ(text(GRADE().Description), "Class one");
    ACCESS_MrGrade().close();
}

} // namespace
