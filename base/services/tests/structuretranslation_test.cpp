/*
 * Follows a structure's texts through recording, storage and translation. With the engine in
 * ModeSaveTexts, opening a window or passing a frame or report records its texts in the language
 * tables; in ModeTranslate the same step puts the stored texts of the chosen language on it. The
 * fixture makes fresh tables in a temporary directory and reads and writes the packed definitions
 * directly, so a test can record in English, plant an Afrikaans definition and then switch mode.
 * Language 1 is English and 2 Afrikaans, and structures are numbered from 1 in the order they are
 * first recorded.
 */
#include "base/services/structuretranslation.h"

#include <sqlite3.h>

#include <QWidget>

#include <gtest/gtest.h>

#include "base/services/languagefile.h"
#include "base/services/languagesetup.h"
#include "base/services/packeddefinition.h"
#include "base/services/protaalclass.h"
#include "base/services/structureregistry.h"
#include "base/services/translationtarget.h"
#include "messagecatcher.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/report/reportstructure.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/window.h"
#include "runtime/testsupport/windowhelpers.h"

using zrv01::FieldEntry;
using zrv01::PackedDefinition;
namespace st = zrv01::structuretext;

namespace {

// A customer window: caption, a prompt with message and tip, an entry, a Save button with a
// tip and a two-column list.
std::unique_ptr<rt::Window> customerWindow(bool withExtraButton = false)
{
    // Controls are numbered in the order they are added, with 0 for the window's caption: prompt
    // 1, entry 2, Save 3, list 4. The tests address them by these numbers.
    auto w = std::make_unique<rt::Window>(QStringLiteral("Window"), QStringLiteral("Customers"));
    // Has to match the procedure name registered in SetUp, under which the window is recorded.
    w->setProcedureName(QStringLiteral("TestCustomers"));
    w->add({.type = rt::ControlType::Prompt, .text = QStringLiteral("&Name:"),
            .tip = QStringLiteral("The customer's name"), .message = QStringLiteral("Type the name")});
    w->add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?Name"), .picture = QStringLiteral("@s20")});
    // Added before Save on purpose: Print takes number 3 and pushes Save and the list up by one,
    // so a stored definition no longer fits.
    if (withExtraButton)
        w->add({.type = rt::ControlType::Button, .text = QStringLiteral("&Print")});
    w->add({.type = rt::ControlType::Button, .text = QStringLiteral("&Save"), .tip = QStringLiteral("Save the customer")});
    w->add({.type = rt::ControlType::List,
            .format = QStringLiteral("80L(2)|M~Name~@s25@40L(2)|M~Town~@s20@")});
    return w;
}

// Each test gets its own directory, tables and running engine, starting in ModeSaveTexts. A test
// that translates therefore records first and changes the mode afterwards.
class StructureTranslationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The part before the backslash is the SQLite file; a table's name is appended after the
        // exclamation mark to address one table in it.
        base = dir.path() + QStringLiteral("/ZRVlan.vrx\\!");
        ASSERT_TRUE(zrv01::languagesetup::writeTables(base));
        engine.INIT(QStringLiteral("ZRV"), dir.path(), PROTAALCLASS::ModeSaveTexts, 1, 0, 0);
        zrv01::StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("TestCustomers"),
                                       QStringLiteral("Window"), nullptr});
        // From here on init() of a window records or translates by itself, so the tests open
        // windows without calling the engine for them.
        zrv01::installWindowTranslation();
    }
    void TearDown() override
    {
        // Procedure threads are ended before the engine they may use is shut down.
        rt::test::endProcedureThreads();
        engine.KILL();
    }

    std::unique_ptr<rt::RecordFile> table(LanguageFile::Table t)
    {
        // Opened shared, beside the running engine. The result is null when the table cannot be
        // opened.
        auto f = std::make_unique<rt::RecordFile>(LanguageFile::declaration(t));
        f->setDiskName(base + LanguageFile::tableName(t));
        return f->open(rt::openmode::Shared) ? std::move(f) : nullptr;
    }

    // Keyed read: structure and language are placed in the record buffer, then get() looks up the
    // record with that key. Gives an empty array when there is none, otherwise the packed entries
    // from the memo.
    QByteArray definition(qint32 structure, qint16 language)
    {
        auto f = table(LanguageFile::Pro102);
        auto *r = reinterpret_cast<PRO102Record *>(f->buffer());
        r->STRUKTUURNO = structure;
        r->TAALNO = language;
        return f->get(LanguageFile::F102_STRUKTUURNOKEY) ? f->memo() : QByteArray();
    }

    // Replaces the definition when the key exists and adds a record when it does not. A failed
    // ASSERT in a helper like this marks the test as failed but leaves the helper alone, so the
    // calling test runs on.
    void storeDefinition(qint32 structure, qint16 language, const QList<FieldEntry> &entries)
    {
        auto f = table(LanguageFile::Pro102);
        ASSERT_TRUE(f);
        auto *r = reinterpret_cast<PRO102Record *>(f->buffer());
        r->STRUKTUURNO = structure;
        r->TAALNO = language;
        const std::optional<QByteArray> packed = PackedDefinition::pack(entries);
        ASSERT_TRUE(packed);
        if (f->get(LanguageFile::F102_STRUKTUURNOKEY)) {
            f->setMemo(*packed);
            ASSERT_TRUE(f->put());
        } else {
            // The key is set again so that the new record carries it whatever the failed read left
            // in the buffer.
            r->STRUKTUURNO = structure;
            r->TAALNO = language;
            f->setMemo(*packed);
            ASSERT_TRUE(f->add());
        }
    }

    // GEWYSIG of the first structure.
    int changedFlag()
    {
        // set() positions before the first record in key order and next() reads it. An empty table
        // gives -1, which differs from both flag values the tests expect.
        auto f = table(LanguageFile::Pro101);
        f->set(LanguageFile::F101_STRUKTUURNOKEY);
        return f->next() ? reinterpret_cast<PRO101Record *>(f->buffer())->GEWYSIG : -1;
    }

    // Records the window in capture mode and gives it the Afrikaans texts of the issue.
    void recordAndTranslate()
    {
        // Needs the engine in ModeSaveTexts, because init() has to record the window here. It also
        // counts on the window being structure 1, the first one recorded in the tables.
        auto w = customerWindow();
        ASSERT_TRUE(w->init());
        w->kill();
        std::optional<QList<FieldEntry>> entries = PackedDefinition::unpack(definition(1, 1));
        ASSERT_TRUE(entries);
        // The caption and four controls make five entries. Entry 2, the entry field, is left as
        // recorded, and the list's column titles travel together as one text between tildes.
        ASSERT_EQ(entries->size(), 5);
        (*entries)[0].TEKS = QStringLiteral("Kliënte");
        (*entries)[1].TEKS = QStringLiteral("&Naam:");
        (*entries)[1].BDS = QStringLiteral("Tik die naam");
        (*entries)[1].TIP = QStringLiteral("Die kliënt se naam");
        (*entries)[3].TEKS = QStringLiteral("&Stoor");
        (*entries)[3].TIP = QStringLiteral("Stoor die kliënt");
        (*entries)[4].TEKS = QStringLiteral("~Naam~Dorp~");
        storeDefinition(1, 2, *entries);
    }

    // Declared before the engine, so it is destroyed after it.
    rt::test::TempDir dir;
    QString base;
    PROTAALCLASS engine;
};

TEST_F(StructureTranslationTest, CapturedWindowReopensInAfrikaansAndBackInEnglish)
{
    recordAndTranslate();
    const QList<FieldEntry> english = *PackedDefinition::unpack(definition(1, 1));
    // An entry holds control number, type, text, message and tip, in that order.
    EXPECT_EQ(english[1], (FieldEntry{1, 10, QStringLiteral("&Name:"), QStringLiteral("Type the name"),
                                      QStringLiteral("The customer's name")}));
    EXPECT_EQ(english[4].TEKS, QStringLiteral("~Name~Town~"));

    engine.SETTAALMODE(PROTAALCLASS::ModeTranslate);
    engine.STELTAAL(2);
    // Catches messages the translation would show, so that an empty catcher proves the opening was
    // silent.
    MessageCatcher messages;
    auto af = customerWindow();
    ASSERT_TRUE(af->init());
    EXPECT_EQ(af->caption(), QStringLiteral("Kliënte"));
    EXPECT_EQ(af->text(1), QStringLiteral("&Naam:"));
    EXPECT_EQ(af->message(1), QStringLiteral("Tik die naam"));
    EXPECT_EQ(af->tip(1), QStringLiteral("Die kliënt se naam"));
    EXPECT_EQ(af->text(3), QStringLiteral("&Stoor"));
    EXPECT_EQ(af->tip(3), QStringLiteral("Stoor die kliënt"));
    EXPECT_EQ(af->headers(4), (QStringList{QStringLiteral("Naam"), QStringLiteral("Dorp")}));
    EXPECT_TRUE(messages.empty());
    af->kill();

    // The second window is built anew from its English design, so this checks that nothing
    // Afrikaans lingers in the engine.
    engine.STELTAAL(1);
    auto en = customerWindow();
    ASSERT_TRUE(en->init());
    EXPECT_EQ(en->caption(), QStringLiteral("Customers"));
    EXPECT_EQ(en->text(3), QStringLiteral("&Save"));
    EXPECT_EQ(en->headers(4), (QStringList{QStringLiteral("Name"), QStringLiteral("Town")}));
    en->kill();
}

// A window open while the language changes takes the new language at once, and back again:
// its texts, tips, messages, headers and caption (with the record's part the procedure built on).
TEST_F(StructureTranslationTest, AnOpenWindowFollowsASwitchOfLanguage)
{
    recordAndTranslate();
    engine.SETTAALMODE(PROTAALCLASS::ModeTranslate);
    engine.STELTAAL(1);
    MessageCatcher messages;
    auto w = customerWindow();
    // Set before init(), as a procedure would do. "Customers" is the designed part that gets
    // translated; " of AP - Apples" has to survive both switches unchanged.
    w->setCaption(QStringLiteral("Customers of AP - Apples"));
    ASSERT_TRUE(w->init());
    ASSERT_EQ(w->text(3), QStringLiteral("&Save"));

    engine.STELTAAL(2);
    // Choosing the language does not touch a window that is already open; this call brings the new
    // texts to it.
    zrv01::retranslateOpenWindows();
    EXPECT_EQ(w->caption(), QStringLiteral("Kliënte of AP - Apples"));
    EXPECT_EQ(w->text(1), QStringLiteral("&Naam:"));
    EXPECT_EQ(w->message(1), QStringLiteral("Tik die naam"));
    EXPECT_EQ(w->tip(3), QStringLiteral("Stoor die kliënt"));
    EXPECT_EQ(w->text(3), QStringLiteral("&Stoor"));
    EXPECT_EQ(w->headers(4), (QStringList{QStringLiteral("Naam"), QStringLiteral("Dorp")}));

    engine.STELTAAL(1);
    zrv01::retranslateOpenWindows();
    EXPECT_EQ(w->caption(), QStringLiteral("Customers of AP - Apples"));
    // The widget's own title is checked as well, since the caption could be right in the window
    // object and stale on screen.
    EXPECT_EQ(w->widget()->windowTitle(), QStringLiteral("Customers of AP - Apples"));
    EXPECT_EQ(w->text(1), QStringLiteral("&Name:"));
    EXPECT_EQ(w->tip(1), QStringLiteral("The customer's name"));
    EXPECT_EQ(w->text(3), QStringLiteral("&Save"));
    EXPECT_EQ(w->headers(4), (QStringList{QStringLiteral("Name"), QStringLiteral("Town")}));
    EXPECT_TRUE(messages.empty());
    w->kill();
}

// A caption the procedure built from a record before the window opened keeps the record's part
// in Afrikaans; one it built whole (already in the user's language) is left as it is; recording
// takes the designed caption, never the record's name.
TEST_F(StructureTranslationTest, CaptionsBuiltFromARecordKeepTheRecordInTranslation)
{
    {
        auto w = customerWindow();
        // Recorded with a built caption first: entry 0 must still hold the designed "Customers",
        // or the record's name would end up in the language file.
        w->setCaption(QStringLiteral("Customers of AP - Apples"));
        ASSERT_TRUE(w->init());
        w->kill();
        EXPECT_EQ(PackedDefinition::unpack(definition(1, 1))->at(0).TEKS, QStringLiteral("Customers"));
    }
    recordAndTranslate();
    engine.SETTAALMODE(PROTAALCLASS::ModeTranslate);
    engine.STELTAAL(2);
    // The designed caption is found with text after it, alone, and with text before it. The last
    // case does not contain "Customers", so nothing is replaced.
    const struct { const char *built; const char *shown; } cases[] = {
        {"Customers of AP - Apples", "Kliënte of AP - Apples"},
        {"Customers", "Kliënte"},
        {"(2) Customers", "(2) Kliënte"},
        {"Kies 'n Kliënt", "Kies 'n Kliënt"},
    };
    for (const auto &c : cases) {
        auto w = customerWindow();
        w->setCaption(QString::fromUtf8(c.built));
        ASSERT_TRUE(w->init());
        EXPECT_EQ(w->caption(), QString::fromUtf8(c.shown)) << c.built;
        EXPECT_EQ(w->widget()->windowTitle(), QString::fromUtf8(c.shown)) << c.built;
        w->kill();
    }
}

TEST_F(StructureTranslationTest, OutdatedDefinitionChangesNothing)
{
    recordAndTranslate();
    engine.SETTAALMODE(PROTAALCLASS::ModeTranslate);
    engine.STELTAAL(2);
    MessageCatcher messages;
    // The extra button gives the window six fields against the five stored. That shows before a
    // text is set, so even the caption, which still fits, stays English.
    auto w = customerWindow(true);
    ASSERT_TRUE(w->init());
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages()[0].title, QStringLiteral("Error 1"));
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("Definition in Afrikaans outdated"));
    EXPECT_EQ(w->caption(), QStringLiteral("Customers"));
    w->kill();
}

TEST_F(StructureTranslationTest, FailingLanguageTableIsShownOnceAndTheSystemCarriesOnInEnglish)
{
    recordAndTranslate();
    engine.SETTAALMODE(PROTAALCLASS::ModeTranslate);
    engine.STELTAAL(2);
    // Another program damages the language file under the running one.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() + QStringLiteral("/ZRVlan.vrx")).toUtf8().constData(), &db), SQLITE_OK);
    // Dropped over a separate connection while the engine runs, so the next opening fails when it
    // looks up the structure.
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE pro101", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    MessageCatcher messages;
    // Two openings are needed to show that the message comes once. The first failure sets the
    // language to 1 and the mode to off, so the second has nothing to look up.
    for (int opening = 0; opening < 2; ++opening) {
        auto w = customerWindow();
        ASSERT_TRUE(w->init());
        EXPECT_EQ(w->caption(), QStringLiteral("Customers"));
        w->kill();
    }
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages()[0].title, QStringLiteral("Error"));
    // Just the start is compared, because the rest depends on the database's error text.
    EXPECT_TRUE(messages.messages()[0].text.startsWith(QStringLiteral("Get PRO101:")));
    EXPECT_EQ(engine.GETTAALNO(), 1);
    EXPECT_EQ(engine.GETTAALMODE(), PROTAALCLASS::ModeOff);
}

TEST_F(StructureTranslationTest, ReRecordingCarriesTranslationsToRenumberedControls)
{
    recordAndTranslate();
    // Redesigned: a Print button now stands before Save, which moves from 3 to 4.
    auto w = customerWindow(true);
    ASSERT_TRUE(w->init());
    w->kill();
    // Read from language 2, though the window was opened in English: re-recording has to update
    // the stored translation along with the English definition.
    const QList<FieldEntry> af = *PackedDefinition::unpack(definition(1, 2));
    ASSERT_EQ(af.size(), 6);
    // Save is now number 4 but keeps its Afrikaans text and tip, so the match cannot have gone by
    // number. The list likewise moves from 4 to 5 with its titles.
    EXPECT_EQ(af[4].TEKS, QStringLiteral("&Stoor"));
    EXPECT_EQ(af[4].TIP, QStringLiteral("Stoor die kliënt"));
    EXPECT_EQ(af[3].TEKS, QStringLiteral("&Print"));     // new: keeps its English text
    EXPECT_EQ(af[5].TEKS, QStringLiteral("~Naam~Dorp~"));
    EXPECT_EQ(changedFlag(), 1);
}

TEST_F(StructureTranslationTest, ReRecordingAnUnchangedWindowChangesNothing)
{
    recordAndTranslate();
    // The packed bytes are compared, not the unpacked entries, so even a rewrite with another
    // packing would be noticed.
    const QByteArray english = definition(1, 1);
    const QByteArray afrikaans = definition(1, 2);
    auto w = customerWindow();
    ASSERT_TRUE(w->init());
    w->kill();
    EXPECT_EQ(definition(1, 1), english);
    EXPECT_EQ(definition(1, 2), afrikaans);
    EXPECT_EQ(changedFlag(), 0);
}

TEST_F(StructureTranslationTest, NewStructuresAreNumberedFromOne)
{
    // Goes through another PROTAALCLASS object that was not given an INIT here, yet its string
    // lands in the same tables. The string is recorded first and so takes number 1, leaving 2 for
    // the window.
    PROTAALCLASS().VERTAALSTRING(QStringLiteral("orva"), QStringLiteral("Main"), QStringLiteral("LanguageMenu"),
                                 QStringLiteral("Language"), 0);
    auto w = customerWindow();
    ASSERT_TRUE(w->init());
    w->kill();
    auto f = table(LanguageFile::Pro101);
    auto *r = reinterpret_cast<PRO101Record *>(f->buffer());
    f->set(LanguageFile::F101_STRUKTUURNOKEY);
    QStringList seen;
    // r points into the file's buffer, so it shows the record next() has just read.
    while (f->next())
        seen << QStringLiteral("%1 %2 %3").arg(r->STRUKTUURNO).arg(LanguageFile::string(r->PROCNAAM, 80)).arg(r->TIPE);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1 Main 2"), QStringLiteral("2 TestCustomers 25")}));
}

TEST_F(StructureTranslationTest, FrameMenusAndReportsAreTranslatedAndPutBack)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    const int file = frame.addMenu(QStringLiteral("&File"));
    const int exit = frame.addMenuItem(file, QStringLiteral("E&xit"), [] {});
    rt::ReportStructure report;
    const int band = report.addBand({});
    const int caption = report.addControl(band, {.kind = rt::ControlKind::Text, .text = QStringLiteral("Agent")});
    // A field control has a field name but no text of its own; translation must leave that name
    // alone.
    const int value = report.addControl(band, {.kind = rt::ControlKind::Field, .field = QStringLiteral("Name")});

    // Still in ModeSaveTexts, so these two calls record. The frame becomes structure 1 and the
    // report structure 2, the numbers the loop below relies on.
    zrv01::translateFrame(frame, QStringLiteral("orva"));
    zrv01::translateReport(report, QStringLiteral("zrv02"), QStringLiteral("PrintAgents"));
    ASSERT_EQ(PackedDefinition::unpack(definition(1, 1))->size(), 3);   // frame, File, Exit
    for (qint32 structure : {1, 2}) {
        // Starts from the English entries, so numbers and types stay as recorded and the stored
        // copy fits the structure.
        QList<FieldEntry> entries = *PackedDefinition::unpack(definition(structure, 1));
        for (FieldEntry &e : entries) {
            if (e.TEKS == QStringLiteral("&File"))
                e.TEKS = QStringLiteral("&Lêer");
            else if (e.TEKS == QStringLiteral("E&xit"))
                e.TEKS = QStringLiteral("&Verlaat");
            else if (e.TEKS == QStringLiteral("Agent"))
                e.TEKS = QStringLiteral("Agent se naam");
        }
        storeDefinition(structure, 2, entries);
    }

    engine.SETTAALMODE(PROTAALCLASS::ModeTranslate);
    engine.STELTAAL(2);
    zrv01::translateFrame(frame, QStringLiteral("orva"));
    zrv01::translateReport(report, QStringLiteral("zrv02"), QStringLiteral("PrintAgents"));
    EXPECT_EQ(frame.menuText(file), QStringLiteral("&Lêer"));
    EXPECT_EQ(frame.menuText(exit), QStringLiteral("&Verlaat"));
    EXPECT_EQ(report.control(caption)->text, QStringLiteral("Agent se naam"));
    EXPECT_EQ(report.control(value)->field, QStringLiteral("Name"));

    // The frame after the user picks English: it translates itself with the chosen language.
    engine.STELTAAL(1);
    // The menus hold Afrikaans texts at this point, so a call that merely left them alone would
    // fail the checks.
    zrv01::translateFrame(frame, QStringLiteral("orva"), 1);
    EXPECT_EQ(frame.menuText(file), QStringLiteral("&File"));
    EXPECT_EQ(frame.menuText(exit), QStringLiteral("E&xit"));
}

// A stored definition checked against the structure as it is now.
class FakeTarget : public zrv01::TranslationTarget
{
public:
    QList<int> types;   // per control number from 0
    QStringList texts;
    int lastField() const override { return int(types.size()) - 1; }
    // Gives type 0 for a number outside the list, so a check that runs past the end sees no
    // control.
    int typeCode(int n) const override { return n >= 0 && n < types.size() ? types[n] : 0; }
    QString text(int n) const override { return texts.value(n); }
    void setText(int n, const QString &t) override { texts[n] = t; }
};

TEST_F(StructureTranslationTest, FieldCheckStopsAtTheFirstMismatch)
{
    engine.SETTAALMODE(PROTAALCLASS::ModeTranslate);
    FakeTarget t;
    // Control 3 has type 12 here but 9 in the stored entries; the others agree. The mismatch is
    // therefore found halfway through.
    t.types = {25, 9, 9, 12, 9};
    t.texts = {QStringLiteral("W"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    const QList<FieldEntry> stored{{0, 25, QStringLiteral("V")}, {1, 9, QStringLiteral("a")}, {2, 9, QStringLiteral("b")},
                                   {3, 9, QStringLiteral("c")}, {4, 9, QStringLiteral("d")}};
    MessageCatcher messages;
    // The 4 is the last field number and the 7 comes back in the title "Fout 7". In the message
    // the stored value stands before the present one, as in 9/12 for the type.
    EXPECT_EQ(st::apply(t, stored, 4, 7, QStringLiteral("Afrikaans")), st::ApplyResult::Mismatch);
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages()[0].title, QStringLiteral("Fout 7"));
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("Definisie verskil veld 3|Veldno: 3/3|Tipe  : 9/12"));
    // Texts are set as the check goes along: 0 to 2 are already translated when field 3 fails, and
    // 3 and 4 keep their old text.
    EXPECT_EQ(t.texts, (QStringList{QStringLiteral("V"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("C"),
                                    QStringLiteral("D")}));

    // A menu now where the definition had nothing is skipped silently.
    FakeTarget m;
    // Control 1 has type 19 where the stored entry has type 0 and no text. That counts as no
    // mismatch, and control 2 after it is still translated.
    m.types = {25, 19, 9};
    m.texts = {QStringLiteral("W"), QStringLiteral("M"), QStringLiteral("B")};
    EXPECT_EQ(st::apply(m, {{0, 25, QStringLiteral("V")}, {1, 0, {}}, {2, 9, QStringLiteral("b")}}, 2, 1,
                        QStringLiteral("Afrikaans")),
              st::ApplyResult::Applied);
    EXPECT_EQ(m.texts[2], QStringLiteral("b"));
}

TEST(StructureText, ColumnHeadersAreReplacedInTheFormat)
{
    EXPECT_EQ(st::replaceHeaders(QStringLiteral("80L(2)|M~Taal~@s25@"), st::headersOf(QStringLiteral("~Language~"))),
              QStringLiteral("80L(2)|M~Language~@s25@"));
    // Titles are handed out from the left. With one title for two columns, the second keeps its
    // own B.
    EXPECT_EQ(st::replaceHeaders(QStringLiteral("30L~A~@s4@30L~B~@s4@"), {QStringLiteral("X")}),
              QStringLiteral("30L~X~@s4@30L~B~@s4@"));
    // A single tilde encloses no title, so the list is empty, just as for a text without tildes.
    EXPECT_TRUE(st::headersOf(QStringLiteral("~")).isEmpty());
    EXPECT_TRUE(st::headersOf(QStringLiteral("no headers")).isEmpty());
}

} // namespace
