// The pallet windows over real files: rows added one by one (pallets created, totals raised, the
// duplicate refused, codes checked against their files, and again where they are written), the
// pallet browse's Remove, Change and Delete with the total following the rows, and pallets on a
// delivery note left alone.
#include <algorithm>
#include <atomic>

#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "production/productionprocedures.h"
#include "productionfixture.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/relationmanager.h"
#include "runtime/records/writecheck.h"
#include "runtime/testsupport/integrity.h"
#include "runtime/ui/window.h"

using namespace prodtest;

namespace {

// The adding windows' controls (see addpallets.cpp).
enum AddControl : int {
    Date = 2, Number = 4, Land = 6, LandName, Store = 9, Crop = 12, CropName, Variety = 15, Grade = 18, Pack = 21,
    Count = 24, CountName, Cartons = 27, Ok, Cancel, Finished,
};
// The pallet browse's (see buildpallets.cpp).
enum BrowseControl : int { PalletList = 1, ContentList, AddMulti, Delete, RowChange, RowRemove };

// Another station's statements, run over a connection of its own once, as this process's next
// write begins (the write check, asked before a write's transaction starts): after a window's OK
// found its codes on file, before its write.
class AtTheNextWrite
{
public:
    explicit AtTheNextWrite(const char *sql) : m_previous(rt::writeCheck())
    {
        s_sql = sql;
        s_database = QDir::current().filePath(QStringLiteral("orva.vrx"));
        s_previous = m_previous;
        s_done = false;
        rt::setWriteCheck(&check);
    }
    ~AtTheNextWrite() { rt::setWriteCheck(m_previous); }
    AtTheNextWrite(const AtTheNextWrite &) = delete;
    AtTheNextWrite &operator=(const AtTheNextWrite &) = delete;
    static bool done() { return s_done; }

private:
    static bool check(QString *why)
    {
        if (!s_done.exchange(true))
            EXPECT_EQ(rt::test::runAsAnotherStation(s_database, s_sql), QString());
        return s_previous ? s_previous(why) : true;
    }

    rt::WriteCheck m_previous;
    static inline const char *s_sql = nullptr;
    static inline QString s_database;
    static inline rt::WriteCheck s_previous = nullptr;
    static inline std::atomic<bool> s_done{false};
};

class PalletWindows : public mdtest::MasterTest
{
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        addMasters();
    }
    // Types `value` into an entry of `w` and leaves it, as Tab does.
    void put(rt::Window *w, int control, const QVariant &value)
    {
        w->setValue(control, value);
        w->post(rt::Event::Selected, control);
        w->post(rt::Event::Accepted, control);
        w->post(rt::Event::Selected, control + 1);
        settle();
    }
    void cartons(rt::Window *w, int control, qint64 n)
    {
        put(w, control, QVariant::fromValue(rt::Decimal::fromScaled(n, 0)));
    }
    void press(rt::Window *w, int control)
    {
        w->post(rt::Event::Accepted, control);
        settle();
    }
    bool nestedOpens(int before) { return waitFor([&] { return m_opened > before && m_last->isOpen(); }); }
    bool closes(rt::Window *window, int control)
    {
        const QPointer<QWidget> widget = window->widget();
        window->post(rt::Event::Accepted, control);
        const bool gone = waitFor([&] { return widget.isNull() || !widget->isVisible(); });
        settle();
        return gone;
    }
    // One row in the adding window: pallet number, crop, variety, grade, pack, count, cartons.
    void row(const char *number, const char *pack, qint64 n)
    {
        put(m_window, Number, QString::fromLatin1(number));
        for (const auto &[control, code] : {std::pair{Crop, "AP"}, {Variety, "GS"}, {Grade, "X1"}, {Pack, pack},
                                            {Count, "100"}})
            put(m_window, control, QString::fromLatin1(code));
        cartons(m_window, Cartons, n);
        press(m_window, Ok);
    }
    void highlight(rt::Window *w, int list, int rowNumber)
    {
        w->setValue(list, rowNumber);
        w->post(rt::Event::NewSelection, list);
        settle();
    }
};

TEST_F(PalletWindows, AddingRowsBuildsPalletsAndRefusesADuplicateRow)
{
    mdtest::MessageBoxes boxes;
    start([] { ADDPALLETS(); });
    ASSERT_TRUE(waitOpen());
    EXPECT_EQ(m_window->value(Date).toLongLong(), rt::today()) << "the window starts at today";
    put(m_window, Date, qint64(80123));
    put(m_window, Land, QStringLiteral("L1"));
    row("A100", "A5", 40);
    StoredPallet p = pallet("A100");
    ASSERT_TRUE(p.found);
    EXPECT_EQ(p.cartons, 40);
    EXPECT_EQ(p.datePacked, 80123);
    EXPECT_EQ(p.mixed, 1);
    EXPECT_EQ(p.mark, 0);
    EXPECT_EQ(p.land, "L1");
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].cartons, 40);
    // Only the cartons are cleared; the codes stay for the next pallet of the same kind.
    EXPECT_TRUE(m_window->value(Cartons).value<rt::Decimal>().isZero());
    EXPECT_EQ(m_window->value(Crop).toString(), "AP");
    EXPECT_EQ(m_window->text(LandName), "Top block");

    row("a100", "A6", 20);
    p = pallet("A100");
    EXPECT_EQ(p.cartons, 60);
    EXPECT_EQ(p.datePacked, 80123);
    EXPECT_EQ(p.variety, "GS");
    EXPECT_EQ(rows().size(), 2u);

    row("A100", "A6", 15);
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
    EXPECT_TRUE(boxes.shown().back().startsWith("Warning!: Error adding mixed pallet ...")) << boxes.shown().back().toStdString();
    EXPECT_EQ(pallet("A100").cartons, 60);
    EXPECT_EQ(rows().size(), 2u);

    // Nothing is written without a pallet number, with no cartons or with negative cartons.
    const int before = boxes.count();
    row("", "A5", 10);
    row("B1", "A5", 0);
    row("B1", "A5", -5);
    EXPECT_FALSE(pallet("B1").found);
    ASSERT_TRUE(waitFor([&] { return boxes.count() == before + 1; }));
    EXPECT_TRUE(boxes.shown().back().contains("may not be negative")) << boxes.shown().back().toStdString();
    EXPECT_EQ(rows().size(), 2u);
    ASSERT_TRUE(closes(m_window, Finished));
    ASSERT_TRUE(waitEnded());
}

TEST_F(PalletWindows, CodesAreCheckedAgainstTheirFilesAndTheirCrop)
{
    logIn({{"Crops", "11111"}});
    mdtest::MessageBoxes boxes;
    start([] { ADDPALLETS(); });
    ASSERT_TRUE(waitOpen());
    put(m_window, Store, QStringLiteral("S1"));
    put(m_window, Land, QStringLiteral("L2"));
    EXPECT_EQ(m_window->value(Store).toString(), "") << "a land clears the store";
    EXPECT_FALSE(m_window->isEnabled(Store));
    put(m_window, Land, QString());
    EXPECT_TRUE(m_window->isEnabled(Store));

    put(m_window, Crop, QStringLiteral("AP"));
    EXPECT_EQ(m_window->text(CropName), "Apples");
    put(m_window, Variety, QStringLiteral("PK"));
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
    EXPECT_EQ(boxes.shown().back(), "Warning!: That Variety is not for that crop ...");
    EXPECT_EQ(m_window->value(Variety).toString(), "");
    put(m_window, Grade, QStringLiteral("P1"));
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 2; }));
    EXPECT_EQ(boxes.shown().back(), "Warning!: That grade is not for that crop ...");
    EXPECT_EQ(m_window->value(Grade).toString(), "");
    // A pack is read under the crop typed: pears' pack A5 is another record than apples'.
    put(m_window, Pack, QStringLiteral("A5"));
    put(m_window, Count, QStringLiteral("120"));
    EXPECT_EQ(m_window->text(CountName), "Hundred and twenty");

    // A code that is not on file opens the crops list; closing it puts the cursor back and OK
    // asks again before anything is written.
    const int opened = m_opened;
    put(m_window, Crop, QStringLiteral("ZZ"));
    ASSERT_TRUE(nestedOpens(opened));
    EXPECT_EQ(m_last->procedureName(), "Crops");
    ASSERT_TRUE(closes(m_last, m_last->number("?Close")));
    put(m_window, Number, QStringLiteral("C1"));
    cartons(m_window, Cartons, 10);
    press(m_window, Ok);
    ASSERT_TRUE(nestedOpens(opened + 1));
    ASSERT_TRUE(closes(m_last, m_last->number("?Close")));
    EXPECT_FALSE(pallet("C1").found);
    EXPECT_EQ(m_opened, opened + 2) << "the code refused asks once per check";
    ASSERT_TRUE(closes(m_window, Cancel));
    ASSERT_TRUE(waitEnded());
}

// OK found crop AP on file; another station deletes it before the row is written. OK says so in
// one box, in the user's language, and writes neither pallet nor row; the window stays, and with
// AP on file again the same row is written.
TEST_F(PalletWindows, ARowIsNotWrittenUnderACropAnotherStationDeletedAfterOkFoundIt)
{
    mdtest::MessageBoxes boxes;
    start([] { ADDPALLETS(); });
    ASSERT_TRUE(waitOpen());
    put(m_window, Land, QStringLiteral("L1"));
    const struct { qint16 language; const char *title, *told; } cases[] = {
        {1, "Warning!", "Error - The crop AP was deleted by another station."},
        {2, "Waarskuwing!", "Fout - Die gewas AP is deur 'n ander werkstasie geskrap."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        const int shown = boxes.count();
        {
            const AtTheNextWrite deleted("DELETE FROM MrCrop WHERE CropCode = 'AP'");
            GLO_LANGUAGENO() = c.language;
            row("A100", "A5", 40);
            const bool told = waitFor([&] { return boxes.count() == shown + 1; });
            GLO_LANGUAGENO() = 1;
            ASSERT_TRUE(told);
            ASSERT_TRUE(drain(m_window));
            EXPECT_TRUE(AtTheNextWrite::done());
        }
        EXPECT_EQ(boxes.count(), shown + 1);
        EXPECT_TRUE(boxes.shown().back().startsWith(QString::fromUtf8(c.title)));
        EXPECT_TRUE(boxes.shown().back().endsWith(QString::fromUtf8(c.told))) << boxes.shown().back().toStdString();
        EXPECT_FALSE(pallet("A100").found);
        EXPECT_TRUE(rows().empty());
        EXPECT_TRUE(m_window->isOpen());
        ASSERT_EQ(rt::test::runAsAnotherStation(QDir::current().filePath(QStringLiteral("orva.vrx")),
                                                "INSERT INTO MrCrop (CropNumber, CropCode, Description)"
                                                " VALUES (1, 'AP', 'Apples')"),
                  QString());
    }
    row("A100", "A5", 40);
    ASSERT_TRUE(waitFor([&] { return pallet("A100").found; }));
    EXPECT_EQ(pallet("A100").cartons, 40);
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(boxes.count(), 2);
    ASSERT_TRUE(closes(m_window, Finished));
    ASSERT_TRUE(waitEnded());
}

// The browse over pallet P100 (rows of 30 and 70) and D1, which went out on delivery note DN7.
class PalletBrowse : public PalletWindows
{
protected:
    void SetUp() override
    {
        PalletWindows::SetUp();
        addPalletWithRows("P100", 0, {{"A5", 30}, {"A6", 70}});
        addPalletWithRows("D1", 2, {{"A5", 12}});
        ASSERT_TRUE(ACCESS_MrDelNH().open());
        ACCESS_MrDelNH().file().clearBuffer();
        DELNH().HAutoNumber = 1;
        setText(DELNH().DNNumber, "DN7");
        DELNH().DNDate = 80500;
        ASSERT_TRUE(ACCESS_MrDelNH().insert());
        ACCESS_MrDelNH().close();
    }
};

TEST_F(PalletBrowse, RowsChangedAndRemovedMoveThePalletsTotal)
{
    logIn({{"BuildPallets", "1111111"}});
    mdtest::MessageBoxes boxes(QStringLiteral("&No"));
    start([] { BUILDPALLETS(); });
    ASSERT_TRUE(waitOpen(2));
    EXPECT_EQ(shownRow(1).mid(0, 2), (QStringList{"D1", "12"}));
    EXPECT_EQ(shownRow(1).at(3), "DN7");
    EXPECT_EQ(shownRow(2).at(3), "") << "a pallet on no delivery note shows blank note columns";
    highlight(m_window, PalletList, 2);
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(ContentList) == 2; }));

    // Remove answered No changes nothing; Yes removes the row of 30.
    press(m_window, RowRemove);
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
    settle();
    EXPECT_EQ(pallet("P100").cartons, 100);
    boxes.setClick(QStringLiteral("&Yes"));
    press(m_window, RowRemove);
    ASSERT_TRUE(waitFor([&] { return pallet("P100").cartons == 70; }));
    ASSERT_EQ(rows().size(), 2u);   // D1's and P100's A6
    EXPECT_EQ(m_window->displayedRow(PalletList, 2).at(1), "70");

    // Change 70 to 75 and OK raises the total by 5; the same with Cancel changes nothing.
    for (const bool save : {false, true}) {
        const int opened = m_opened;
        press(m_window, RowChange);
        ASSERT_TRUE(nestedOpens(opened));
        rt::Window *form = m_last;
        EXPECT_EQ(form->caption(), "Edit Pallet Detail");
        EXPECT_TRUE(form->isReadOnly(2)) << "the pallet number cannot be changed";
        cartons(form, form->number("?OK") - 1, 75);
        ASSERT_TRUE(closes(form, form->number(save ? "?OK" : "?Cancel")));
        EXPECT_EQ(pallet("P100").cartons, save ? 75 : 70);
    }
    ASSERT_EQ(rows().back().cartons, 75);

    // A pallet with rows is not deleted; once its last row is gone (total 0) it is.
    press(m_window, Delete);
    ASSERT_TRUE(waitFor([&] { return !m_errors.messages().empty(); }));
    EXPECT_TRUE(pallet("P100").found);
    EXPECT_EQ(m_errors.messages().back().title, "Referential Integrity Delete Error");
    press(m_window, RowRemove);
    ASSERT_TRUE(waitFor([&] { return pallet("P100").cartons == 0; }));
    press(m_window, Delete);
    ASSERT_TRUE(waitFor([&] { return !pallet("P100").found; }));
    ASSERT_TRUE(closes(m_window, m_window->number("?Close")));
    ASSERT_TRUE(waitEnded());
}

// Every code typed into the row form is what the row keeps, in either language; the pallet's
// total does not move when only codes change.
TEST_F(PalletBrowse, TheRowFormKeepsTheCodesTyped)
{
    mdtest::addCount("AP", "A6", "120", "Hundred and twenty");
    logIn({{"BuildPallets", "1111111"}});
    // The form's entries: pallet number, then each code with its description beside it.
    enum : int { Variety = 13, Grade = 16, Pack = 19, Count = 22 };
    const struct { quint8 language; const char *variety, *grade, *count; } cases[] = {
        {1, "RD", "X2", "120"},
        {2, "GS", "X1", "100"},   // back again, in Afrikaans
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.language));
        GLO_LANGUAGENO() = c.language;
        m_window = nullptr;
        m_ended = false;
        start([] { BUILDPALLETS(); });
        ASSERT_TRUE(waitOpen(2));
        highlight(m_window, PalletList, 2);
        ASSERT_TRUE(waitFor([&] { return m_window->rowCount(ContentList) == 2; }));
        // P100's rows in key order: A5 (30) first, then A6 (70); the second is changed.
        highlight(m_window, ContentList, 2);
        const int opened = m_opened;
        press(m_window, RowChange);
        ASSERT_TRUE(nestedOpens(opened));
        rt::Window *form = m_last;
        EXPECT_EQ(form->value(Pack).toString(), "A6");
        // The variety is typed key by key over what the entry holds, and Tab leaves it.
        auto *variety = qobject_cast<QLineEdit *>(form->controlWidget(Variety));
        ASSERT_TRUE(variety);
        variety->setFocus();
        settle();
        variety->selectAll();
        QTest::keyClicks(variety, QString::fromLatin1(c.variety));
        QTest::keyClick(variety, Qt::Key_Tab);
        settle();
        put(form, Grade, QString::fromLatin1(c.grade));
        put(form, Count, QString::fromLatin1(c.count));
        ASSERT_TRUE(closes(form, form->number("?OK")));

        std::vector<StoredRow> p100;
        for (const StoredRow &r : rows())
            if (r.pallet == "P100")
                p100.push_back(r);
        ASSERT_EQ(p100.size(), 2u);
        const auto changed = std::find_if(p100.begin(), p100.end(), [](const StoredRow &r) { return r.pack == "A6"; });
        ASSERT_NE(changed, p100.end());
        EXPECT_EQ(changed->variety, c.variety);
        EXPECT_EQ(changed->grade, c.grade);
        EXPECT_EQ(changed->count, c.count);
        EXPECT_EQ(changed->crop, "AP");
        EXPECT_EQ(changed->cartons, 70);
        EXPECT_EQ(pallet("P100").cartons, 100);
        ASSERT_TRUE(closes(m_window, m_window->number("?Close")));
        ASSERT_TRUE(waitEnded());
    }
}

// "&Insert" of the browse builds a pallet: the new pallet takes its first row's land, crop,
// variety and grade; its pack and count stay blank (its contents are its rows, of any pack), and
// the row keeps every code typed.
TEST_F(PalletBrowse, APalletBuiltFromTheBrowseTakesItsFirstRowsCodes)
{
    mdtest::addPack("AP", "CT", "Carton tray");
    mdtest::addCount("AP", "CT", "100", "Hundred");
    logIn({{"BuildPallets", "1111111"}});
    start([] { BUILDPALLETS(); });
    ASSERT_TRUE(waitOpen(2));
    const int opened = m_opened;
    press(m_window, AddMulti);
    ASSERT_TRUE(nestedOpens(opened));
    rt::Window *adding = m_last;
    EXPECT_EQ(adding->procedureName(), "AddPallets");
    put(adding, Land, QStringLiteral("L1"));
    put(adding, Number, QStringLiteral("N5"));
    for (const auto &[control, code] : {std::pair{Crop, "AP"}, {Variety, "RD"}, {Grade, "X2"}, {Pack, "CT"},
                                        {Count, "100"}})
        put(adding, control, QString::fromLatin1(code));
    cartons(adding, Cartons, 48);
    press(adding, Ok);
    ASSERT_TRUE(closes(adding, Finished));

    const StoredPallet p = pallet("N5");
    ASSERT_TRUE(p.found);
    EXPECT_EQ(p.cartons, 48);
    EXPECT_EQ(p.mixed, 1);
    EXPECT_EQ(p.land, "L1");
    EXPECT_EQ(p.crop, "AP");
    EXPECT_EQ(p.variety, "RD");
    EXPECT_EQ(p.grade, "X2");
    EXPECT_EQ(p.pack, "");
    EXPECT_EQ(p.count, "");
    const std::vector<StoredRow> all = rows();
    const auto row = std::find_if(all.begin(), all.end(), [](const StoredRow &r) { return r.pallet == "N5"; });
    ASSERT_NE(row, all.end());
    EXPECT_EQ(row->land, "L1");
    EXPECT_EQ(row->variety, "RD");
    EXPECT_EQ(row->grade, "X2");
    EXPECT_EQ(row->pack, "CT");
    EXPECT_EQ(row->count, "100");
    EXPECT_EQ(row->cartons, 48);
    // The browse shows the new pallet at once.
    EXPECT_TRUE(waitFor([&] { return m_window->rowCount(PalletList) == 3; }));
    ASSERT_TRUE(closes(m_window, m_window->number("?Close")));
    ASSERT_TRUE(waitEnded());
}

// The content rows follow the highlight however it moves (keys post no selection event).
TEST_F(PalletBrowse, TheRowsFollowThePalletHighlightedByKeys)
{
    logIn({{"BuildPallets", "1111111"}});
    start([] { BUILDPALLETS(); });
    ASSERT_TRUE(waitOpen(2));
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(ContentList) == 1; })) << "D1's row";
    m_window->post(rt::Event::ScrollBottom, PalletList);
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(ContentList) == 2; })) << "P100's rows";
    m_window->post(rt::Event::ScrollTop, PalletList);
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(ContentList) == 1; }));
    ASSERT_TRUE(closes(m_window, m_window->number("?Close")));
    ASSERT_TRUE(waitEnded());
}

TEST_F(PalletBrowse, APalletOnADeliveryNoteIsNeitherChangedNorDeleted)
{
    logIn({{"BuildPallets", "1111111"}});
    mdtest::MessageBoxes boxes(QStringLiteral("&Yes"));
    start([] { BUILDPALLETS(); });
    ASSERT_TRUE(waitOpen(2));
    highlight(m_window, PalletList, 1);
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(ContentList) == 1; }));
    const int opened = m_opened;
    for (const int button : {int(Delete), int(RowRemove), int(RowChange)}) {
        SCOPED_TRACE(button);
        const int shown = boxes.count();
        press(m_window, button);
        ASSERT_TRUE(waitFor([&] { return boxes.count() == shown + 1; }));
        EXPECT_EQ(boxes.shown().back(), "Build Pallets: Pallet D1 is on a delivery note and cannot be changed here.");
    }
    EXPECT_EQ(m_opened, opened) << "no form opened";
    EXPECT_EQ(pallet("D1").cartons, 12);
    EXPECT_EQ(rows().front().cartons, 12);
    ASSERT_TRUE(closes(m_window, m_window->number("?Close")));
    ASSERT_TRUE(waitEnded());
}

TEST_F(PalletBrowse, RightsDisableTheRowButtonsButNeverInsert)
{
    const struct { const char *flags; bool change, remove; } cases[] = {
        {"1111101", false, true},
        {"1111110", true, false},
        {"1000000", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        m_user.reset();
        logIn({{"BuildPallets", QString::fromLatin1(c.flags)}});
        m_window = nullptr;
        m_ended = false;
        start([] { BUILDPALLETS(); });
        ASSERT_TRUE(waitOpen(2));
        highlight(m_window, PalletList, 2);
        ASSERT_TRUE(waitFor([&] { return m_window->rowCount(ContentList) == 2; }));
        EXPECT_EQ(m_window->isEnabled(RowChange), c.change);
        EXPECT_EQ(m_window->isEnabled(RowRemove), c.remove);
        EXPECT_TRUE(m_window->isEnabled(AddMulti));
        ASSERT_TRUE(closes(m_window, m_window->number("?Close")));
        ASSERT_TRUE(waitEnded());
    }
}

// The row form's grade X2 was found at OK; another station deletes it before the row is written.
// OK names the grade in one box in Afrikaans and changes nothing; the form stays open, and with X2
// on file again OK writes the row.
TEST_F(PalletBrowse, ARowIsNotChangedToAGradeAnotherStationDeletedAfterOkFoundIt)
{
    logIn({{"BuildPallets", "1111111"}});
    mdtest::MessageBoxes boxes;
    start([] { BUILDPALLETS(); });
    ASSERT_TRUE(waitOpen(2));
    highlight(m_window, PalletList, 2);
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(ContentList) == 2; }));
    const int opened = m_opened;
    press(m_window, RowChange);   // P100's first row: A5, 30 cartons
    ASSERT_TRUE(nestedOpens(opened));
    rt::Window *form = m_last;
    const int grade = 16;
    put(form, grade, QStringLiteral("X2"));
    cartons(form, form->number("?OK") - 1, 35);
    {
        const AtTheNextWrite deleted("DELETE FROM MrGrade WHERE GradeCode = 'X2'");
        GLO_LANGUAGENO() = 2;
        rt::setPictureLanguage(2);
        form->post(rt::Event::Accepted, form->number("?OK"));
        const bool told = waitFor([&] { return !m_errors.messages().empty(); });
        GLO_LANGUAGENO() = 1;
        rt::setPictureLanguage(1);
        ASSERT_TRUE(told);
        ASSERT_TRUE(drain(form));
        EXPECT_TRUE(AtTheNextWrite::done());
    }
    ASSERT_EQ(m_errors.messages().size(), 1u);
    EXPECT_EQ(m_errors.messages()[0].title, "Rekord is nie gestoor nie");
    EXPECT_EQ(m_errors.messages()[0].text, "Die graad X2 is deur 'n ander werkstasie geskrap.");
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(form->isOpen());
    EXPECT_EQ(pallet("P100").cartons, 100);
    for (const StoredRow &r : rows())
        EXPECT_EQ(r.grade, "X1");

    ASSERT_EQ(rt::test::runAsAnotherStation(QDir::current().filePath(QStringLiteral("orva.vrx")),
                                            "INSERT INTO MrGrade (GradeNumber, GradeCode, Description, CropNumber)"
                                            " VALUES (2, 'X2', 'Class 2', 1)"),
              QString());
    ASSERT_TRUE(closes(form, form->number("?OK")));
    EXPECT_EQ(pallet("P100").cartons, 105);
    const std::vector<StoredRow> after = rows();
    EXPECT_TRUE(std::any_of(after.begin(), after.end(),
                            [](const StoredRow &r) { return r.pallet == "P100" && r.grade == "X2" && r.cartons == 35; }));
    EXPECT_EQ(m_errors.messages().size(), 1u);
    ASSERT_TRUE(closes(m_window, m_window->number("?Close")));
    ASSERT_TRUE(waitEnded());
}

TEST_F(PalletBrowse, TheRowFormAddsNoRowAndTheMixedFormAddsRowsInSeries)
{
    mdtest::addCount("AP", "A6", "120", "Hundred and twenty");
    mdtest::MessageBoxes boxes;
    start([] {
        GLOBALREQUEST() = RequestInsert;
        EDITPALLETS();
        // The mixed form adds to the pallet in MrPallet's buffer.
        ASSERT_TRUE(ACCESS_MrPallet().open());
        setText(PALL().PalletNumber, "P100");
        ASSERT_TRUE(ACCESS_MrPallet().fetch(PALL_KEYPALLETNUMBER));
        setText(PALL().VarietyCode, "GS");
        setText(PALL().GradeCode, "X1");
        ACCESS_MrPallet().close();
        GLOBALREQUEST() = RequestInsert;
        EDITMIXEDPALLETS();
    });
    ASSERT_TRUE(waitOpen());
    EXPECT_EQ(boxes.shown().value(0), "Invalid Request: This form cannot be used to insert a record");
    rt::Window *form = m_window;
    EXPECT_EQ(form->caption(), "Update Mixed Pallets");
    const int ok = form->number("?OK");
    const int crop = 10, pack = 19, count = 22, cartonsEntry = ok - 1;
    EXPECT_EQ(form->value(crop).toString(), "AP");
    EXPECT_TRUE(form->isReadOnly(crop));
    for (const auto &[packCode, n] : {std::pair{"A5", 5}, {"A6", 6}}) {
        put(form, pack, QString::fromLatin1(packCode));
        put(form, count, QStringLiteral("120"));
        cartons(form, cartonsEntry, n);
        press(form, ok);
        ASSERT_TRUE(form->isOpen());
        EXPECT_EQ(form->value(crop).toString(), "AP") << "the next row starts from the pallet again";
    }
    EXPECT_EQ(pallet("P100").cartons, 111);
    EXPECT_EQ(rows().size(), 5u);
    ASSERT_TRUE(closes(form, form->number("?Cancel")));
    ASSERT_TRUE(waitEnded());
}

} // namespace
