// The selection lists over the real files, offscreen: each list's window as declared, the lookup
// call (the buffer put back on Close and the close box, the chosen row's fields left on Select),
// where a list opens, the locator's letter case and length, the header sort, and the limit of
// the lists that show one parent's children.
#include <cstring>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTest>
#include <QTreeWidget>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "lookups/lookupprocedures.h"
#include "lookups/selectionlists.h"
#include "masterdatafixture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/window.h"

using mdtest::setText;
using mdtest::text;

namespace {

template<typename Fill>
void add(rt::RelationManager &relate, Fill fill)
{
    ASSERT_TRUE(relate.open());
    relate.fileManager().primeRecord();
    fill();
    ASSERT_TRUE(relate.insert()) << relate.file().errorText().toStdString();
    relate.close();
}

void addAccount(const char *code, const char *description)
{
    add(RELATE_MrAccs(), [&] {
        setText(ACCS().AccCode, code);
        setText(ACCS().Description, description);
        ACCS().TypeOfDeduction = 1;
    });
}

QByteArray bytes(const rt::RecordFile &file)
{
    return QByteArray(reinterpret_cast<const char *>(file.buffer()), file.decl().recordSize);
}

class SelectionLists : public mdtest::MasterTest
{
protected:
    // Runs `list` by lookup call on a new thread after `prepare` (on that thread) and keeps
    // GLOBALRESPONSE; `during` reads GLOBALREQUEST/GLOBALRESPONSE while the window is open.
    void lookup(void (*list)(), std::function<void()> prepare = {}, int request = RequestSelect)
    {
        start([this, list, prepare, request] {
            if (prepare)
                prepare();
            GLOBALREQUEST() = request;
            list();
            m_response = GLOBALRESPONSE();
            if (m_after)
                m_after();
        });
    }
    void typeKeys(const QString &keys)
    {
        for (QChar c : keys) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(list(), &press);
        }
        settle();
    }
    QString highlightedCell(int column) const { return shownRow(highlightedRow()).value(column); }
    void clickHeader(int column, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QHeaderView *h = list()->header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mods,
                          QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
        settle();
    }
    void press(int control)
    {
        m_window->post(rt::Event::Accepted, control);
        ASSERT_TRUE(waitEnded());
    }

    void SetUp() override
    {
        MasterTest::SetUp();
        // Read on the list's own thread as its window opens.
        rt::Window::addGlobalAfterOpenHook([this](rt::Window &) {
            m_openRequest = GLOBALREQUEST();
            m_openResponse = GLOBALRESPONSE();
        });
    }

    int m_response = -1;
    int m_openRequest = -1, m_openResponse = -1;
    std::function<void()> m_after;
};

// Every list's window as the callers and the translation see it: caption, Select 2, the sheet 3,
// its tab 4, Close 5, and the messages and tips that all but the pallet-type list carry.
TEST_F(SelectionLists, DeclareTheirCaptionsAndControls)
{
    const struct
    {
        const char *procedure, *caption;
        bool tips;
    } lists[] = {
        {"SelectAccounts", "Select an Account", true},     {"SelectAgents", "Select an Agent", true},
        {"SelectCrops", "Select a Crop", true},            {"SelectFarms", "Select a Farm", true},
        {"SelectPallets", "Select a Pallet Type", false},  {"SelectTransporter", "Select a Transporter", true},
        {"SelectVATRates", "Select a VAT Rate", true},     {"SelectMarkets", "Select a Market", true},
        {"SelectPStores", "Select a Pack Store", true},    {"SelectPickers", "Select a Picker", true},
        {"SelectActionTypes", "Select an Action Type", true}, {"SelectCounts", "Select a Count", true},
        {"SelectGrades", "Select a Grade", true},          {"SelectVarieties", "Select a Variety", true},
        {"SelectPackCodes", "Select a Pack Code", true},   {"SelectLands", "Select a Land/Block", true},
        {"SelectActions", "Select an Action", true},       {"SelectAllLands", "Select a Land/Block", true},
        {"SelectAllActions", "Select an Action", true},
    };
    EXPECT_EQ(zrv1a::selectionListNames().size(), std::size(lists));
    for (const auto &l : lists) {
        SCOPED_TRACE(l.procedure);
        const auto w = zrv1a::selectionListWindow(l.procedure);
        EXPECT_EQ(w->caption(), QString::fromLatin1(l.caption));
        EXPECT_EQ(w->procedureName(), QString::fromLatin1(l.procedure));
        EXPECT_EQ(w->lastControl(), 5);
        EXPECT_EQ(w->type(1), rt::ControlType::List);
        EXPECT_EQ(w->number("?Select:2"), 2);
        EXPECT_EQ(w->number("?CurrentTab"), 3);
        EXPECT_EQ(w->type(4), rt::ControlType::Tab);
        EXPECT_EQ(w->number("?Close"), 5);
        EXPECT_EQ(w->message(1), "Browsing Records");
        EXPECT_EQ(w->tip(2), l.tips ? "Select the highlighted record" : "");
        EXPECT_EQ(w->message(5), l.tips ? "Close the window without selecting" : "");
    }
    const auto pallets = zrv1a::selectBuiltPalletsWindow();
    EXPECT_EQ(pallets->caption(), "Select an available Pallet");
    EXPECT_EQ(pallets->text(5), "&Tag");
    EXPECT_EQ(pallets->text(6), "Tag &All");
    EXPECT_EQ(pallets->text(7), "&Untag All");
    EXPECT_EQ(pallets->number("?Close"), 8);
}

// A list opens at the code in the buffer (or just after it); Close after scrolling and the
// window's close box answer Cancelled with the buffer exactly as it was; while the list is open
// both request globals read 0.
TEST_F(SelectionLists, CancelPutsTheBufferBackAndTheListOpensAtItsCode)
{
    for (int i = 0; i < 40; ++i) {
        const QByteArray code = QByteArray(1, char('A' + i % 26)) + QByteArray::number(i);
        addAccount(code.constData(), ("Account " + code).constData());
    }
    QByteArray before;
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Close");
        m_ended = false;
        m_window = nullptr;
        QByteArray after;
        m_after = [&] { after = bytes(ACCESS_MrAccs().file()); };
        lookup(SELECTACCOUNTS, [&] {
            ACCESS_MrAccs().file().clearBuffer();
            setText(ACCS().AccCode, "K");                 // no such code: opens at K10
            setText(ACCS().Description, "not a record");
            ACCS().AccNumber = 777;
            before = bytes(ACCESS_MrAccs().file());
        });
        ASSERT_TRUE(waitOpen());
        EXPECT_EQ(highlightedCell(0), "K10");
        // Opened in the middle of the file, the page is in sight (the view itself never scrolls).
        QTreeWidget *tree = list();
        EXPECT_EQ(tree->visualItemRect(tree->topLevelItem(0)).top(), 0);
        EXPECT_EQ(m_openRequest, 0);
        EXPECT_EQ(m_openResponse, 0);
        for (int i = 0; i < 4; ++i)
            m_window->post(rt::Event::PageDown, 1);
        settle();
        if (closeBox)
            m_window->post(rt::Event::CloseWindow);
        else
            m_window->post(rt::Event::Accepted, 5);
        ASSERT_TRUE(waitEnded());
        EXPECT_EQ(m_response, ResponseCancelled);
        EXPECT_EQ(after, before);
    }
}

// Select leaves the chosen row's columns and hidden fields in the buffer; without RequestSelect
// Select is hidden, Close answers Completed and the buffer is not put back.
TEST_F(SelectionLists, SelectLeavesTheChosenRowAndOtherRequestsOnlyClose)
{
    add(RELATE_MrAgent(), [] {
        setText(AGENT().AgentCode, "AB");
        setText(AGENT().Name, "Agent Bee");
        setText(AGENT().Add1, "1 Long Street");
        setText(AGENT().Add2, "Ceres");
    });
    add(RELATE_MrAgent(), [] { setText(AGENT().AgentCode, "CD"); setText(AGENT().Name, "Agent Cee"); });
    QStringList got;
    quint32 number = 0;
    m_after = [&] {
        got = {text(AGENT().AgentCode), text(AGENT().Name), text(AGENT().Add1), text(AGENT().Add2)};
        number = AGENT().AgentNumber;
    };
    lookup(SELECTAGENTS);
    ASSERT_TRUE(waitOpen(2));
    EXPECT_TRUE(m_window->isEnabled(2));
    press(2);
    EXPECT_EQ(m_response, ResponseCompleted);
    EXPECT_EQ(got, (QStringList{"AB", "Agent Bee", "1 Long Street", "Ceres"}));
    EXPECT_EQ(number, 1u);

    m_ended = false;
    m_window = nullptr;
    lookup(SELECTAGENTS, [] { ACCESS_MrAgent().file().clearBuffer(); }, 0);
    ASSERT_TRUE(waitOpen(2));
    EXPECT_TRUE(m_window->isHidden(2));
    EXPECT_FALSE(m_window->isEnabled(2));
    m_window->post(rt::Event::ScrollDown, 1);
    settle();
    press(5);
    EXPECT_EQ(m_response, ResponseCompleted);
    EXPECT_EQ(got.value(0), "CD");   // the highlighted row, not put back
}

// An empty file: Select is disabled, Enter chooses nothing, Close answers Cancelled.
TEST_F(SelectionLists, AnEmptyFileOffersOnlyClose)
{
    lookup(SELECTPICKERS);
    ASSERT_TRUE(waitOpen(0));
    EXPECT_FALSE(m_window->isEnabled(2));
    m_window->post(rt::Event::Accepted, 1);
    settle();
    EXPECT_FALSE(m_ended);
    press(5);
    EXPECT_EQ(m_response, ResponseCancelled);
}

// The accounts' locator takes the typed text in upper case (its key keeps "ab" and "AB" apart,
// "AB" sorting first), keeps at most 39 characters, and Backspace on an empty text does nothing.
TEST_F(SelectionLists, LocatorTakesUpperCaseAndAtMost39Characters)
{
    for (const char *code : {"AA", "ab", "AB", "AC", "B"})
        addAccount(code, code);
    lookup(SELECTACCOUNTS);
    ASSERT_TRUE(waitOpen(5));
    typeKeys("ab");
    EXPECT_EQ(highlightedCell(0), "AB");
    typeKeys(QString(45, QLatin1Char('x')));
    auto *tree = list();
    ASSERT_TRUE(tree);
    for (int i = 0; i < 39 + 2 + 3; ++i) {   // 39 kept characters, then the empty text
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(tree, &back);
    }
    settle();
    typeKeys("b");
    EXPECT_EQ(highlightedCell(0), "B");
    press(5);
}

// Two clicks on a heading sort descending marked "[-]" and the locator searches that column;
// Shift+click brings back the code order with plain headings and the locator on the code.
TEST_F(SelectionLists, HeaderSortReversesAndShiftClickRestoresTheKeyOrder)
{
    addAccount("A1", "Zebra");
    addAccount("B1", "Apple");
    addAccount("C1", "Mango");
    lookup(SELECTACCOUNTS);
    ASSERT_TRUE(waitOpen(3));
    clickHeader(1);
    clickHeader(1);
    EXPECT_EQ(m_window->headers(1), (QStringList{"Code", "Account [-]"}));
    EXPECT_EQ(shownRow(1).value(1), "Zebra");
    EXPECT_EQ(shownRow(3).value(1), "Apple");
    clickHeader(0, Qt::ShiftModifier);
    EXPECT_EQ(m_window->headers(1), (QStringList{"Code", "Account"}));
    EXPECT_EQ(shownRow(1).value(0), "A1");
    typeKeys("c");
    EXPECT_EQ(highlightedCell(0), "C1");
    press(5);
}

struct Grade
{
    quint32 crop;
    const char *code, *description;
};

// A limited list shows the parent's children only, in its key's order, also after a re-sort,
// opens at the child named in the buffer within its parent, and shows nothing for an empty parent.
TEST_F(SelectionLists, LimitedListShowsOnlyItsParentsRows)
{
    for (const Grade g : {Grade{1, "X1", "Mid"}, Grade{2, "Y1", "Apex"}, Grade{1, "X2", "Best"},
                          Grade{2, "Y2", "Zulu"}, Grade{1, "X3", "Tops"}})
        add(RELATE_MrGrade(), [g] {
            GRADE().CropNumber = g.crop;
            setText(GRADE().GradeCode, g.code);
            setText(GRADE().Description, g.description);
        });
    lookup(SELECTGRADES, [] {
        ACCESS_MrCrop().file().clearBuffer();
        CROP().CropNumber = 1;
        // The grade buffer still holds a grade of crop 2: the list opens in crop 1 at "M".
        GRADE().CropNumber = 2;
        setText(GRADE().Description, "M");
    });
    ASSERT_TRUE(waitOpen(3));
    EXPECT_EQ(highlightedCell(1), "Mid");
    EXPECT_EQ(shownRow(1).value(1), "Best");
    EXPECT_EQ(shownRow(3).value(1), "Tops");
    typeKeys("t");
    EXPECT_EQ(highlightedCell(0), "X3");
    for (const int column : {0, 0, 1}) {
        clickHeader(column);
        EXPECT_EQ(m_window->rowCount(1), 3);
        for (int r = 1; r <= 3; ++r)
            EXPECT_TRUE(shownRow(r).value(0).startsWith('X')) << r;
    }
    EXPECT_EQ(shownRow(1).value(1), "Best");
    press(5);

    m_ended = false;
    m_window = nullptr;
    lookup(SELECTGRADES, [] { ACCESS_MrCrop().file().clearBuffer(); });
    ASSERT_TRUE(waitOpen(0));
    EXPECT_FALSE(m_window->isEnabled(2));
    press(5);
    EXPECT_EQ(m_response, ResponseCancelled);
}

// Counts follow both codes of the pack, pack codes the crop's code and lands the farm's number;
// the all-land list shows every farm's lands and its locator places the farm number typed.
TEST_F(SelectionLists, LimitsFollowTheirParentsLinkingFields)
{
    for (const auto &[crop, pack, count] : {std::tuple{"AP", "C1", "70"}, std::tuple{"AP", "C1", "80"},
                                            std::tuple{"PE", "C1", "90"}, std::tuple{"AP", "C2", "60"}})
        add(RELATE_MrCount(), [&] {
            setText(CNT().CropCode, crop);
            setText(CNT().PackCode, pack);
            setText(CNT().CountCode, count);
        });
    for (const auto &[crop, pack] : {std::pair{"AP", "C1"}, std::pair{"AP", "C2"}, std::pair{"PE", "C1"}})
        add(RELATE_MrPack(), [&] {
            setText(PACK().CropCode, crop);
            setText(PACK().PackCode, pack);
        });
    for (const auto &[farm, code] : {std::pair{1u, "L1"}, std::pair{3u, "L3"}, std::pair{3u, "L4"}, std::pair{5u, "L5"}})
        add(RELATE_MrLand(), [&] {
            LAND().FarmNumber = farm;
            setText(LAND().LandCode, code);
            setText(LAND().Description, code);
        });
    const struct
    {
        void (*list)();
        std::function<void()> parent;
        QStringList codes;
    } cases[] = {
        {SELECTCOUNTS, [] { setText(PACK().CropCode, "AP"); setText(PACK().PackCode, "C1"); }, {"70", "80"}},
        {SELECTCOUNTS, [] { setText(PACK().CropCode, "PE"); setText(PACK().PackCode, "C1"); }, {"90"}},
        // The crop's number does not limit pack codes, its code does.
        {SELECTPACKCODES, [] { CROP().CropNumber = 9; setText(CROP().CropCode, "AP"); }, {"C1", "C2"}},
        {SELECTLANDS, [] { FARM().FarmNumber = 3; setText(FARM().FarmCode, "AP"); }, {"L3", "L4"}},
        {SELECTALLLANDS, [] {}, {"L1", "L3", "L4", "L5"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codes.join(',').toStdString());
        m_ended = false;
        m_window = nullptr;
        lookup(c.list, [&c] {
            for (rt::FileManager *f : {&ACCESS_MrPack(), &ACCESS_MrCrop(), &ACCESS_MrFarm(), &ACCESS_MrLand(),
                                       &ACCESS_MrCount()})
                f->file().clearBuffer();
            c.parent();
        });
        ASSERT_TRUE(waitOpen(int(c.codes.size())));
        for (int r = 0; r < c.codes.size(); ++r)
            EXPECT_EQ(shownRow(r + 1).value(0), c.codes[r]);
        if (c.list == SELECTALLLANDS) {
            typeKeys("2");   // farm 2 has no lands: the first land of farm 3
            EXPECT_EQ(highlightedCell(0), "L3");
        }
        press(5);
    }
}

} // namespace
