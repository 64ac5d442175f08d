// The generic table browser: its object's routines, and the browse window over real files.
#include <atomic>
#include <thread>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tests/dictionarytestsupport.h"
#include "base/dictionary/tests/messageboxes.h"
#include "base/dictionary/tradefiles.h"
#include "base/support/describeallfiles.h"
#include "base/support/proattributeclass.h"
#include "base/support/probrowseclass.h"
#include "base/support/prodictionaryclass.h"
#include "base/support/browsewindow_p.h"
#include "runtime/core/errorhandler.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/keybuild.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/records/transaction.h"
#include "runtime/testsupport/failingreads.h"
#include "runtime/testsupport/windowhelpers.h"

namespace {

using namespace rt::test;

// The description table and one browse object per file that a test browses.
struct Browsers
{
    // The dictionary gets its queue before the files are described, so the descriptions have
    // somewhere to go. The attributes are opened without a path, which places their file beside
    // the program; tests that need a setting put it in with SET before they call BROWSE.
    Browsers()
    {
        dictionary.SETFILEDEFQ(files);
        DescribeAllFiles(dictionary);
        attributes.INIT(QStringLiteral("browse"));
    }
    // Builds the browse of one file, with key and locator given by label, and enters it in the
    // list that the browses share. The reference returned stays good when more browses are added,
    // because the vector holds pointers: growing it moves the pointers and not the objects.
    PROBROWSECLASS &add(zrv01::FileId id, const char *key, const char *locator)
    {
        const rt::FileDecl &decl = zrv01::fileDecl(id);
        objects.push_back(std::make_unique<PROBROWSECLASS>());
        PROBROWSECLASS &b = *objects.back();
        // Makes this file's description the current one; the field queue handed to INIT below is
        // taken from current() and would otherwise belong to another file.
        EXPECT_TRUE(dictionary.SETTOFIELDQ(decl.label));
        b.INIT(decl.label, zrv01::relate(id), decl.keyIndex(QString::fromLatin1(key)),
               decl.fieldIndex(QString::fromLatin1(locator)), dictionary.current().FIELDQ.get(), decl.prefix, &list,
               &attributes, nullptr, nullptr);
        // Every right is given here, so a test about a missing right takes it away again between
        // add() and BROWSE().
        b.ALLOWINSERT = b.ALLOWCHANGE = b.ALLOWDELETE = 1;
        // The limit up to which a file is loaded whole; the test with 256 and 257 records stands
        // on either side of it.
        b.FILELOADEDMAX = 256;
        b.CONFIRMSAVE = 0;
        list.push_back({decl.label, &b});
        return b;
    }
    // The order of these members matters: they are destroyed from the last to the first, so the
    // browse objects end while the list, the attributes, the dictionary and the file queue whose
    // addresses they were given still exist.
    FILEDEFQTYPE files;
    PRODICTIONARYCLASS dictionary;
    PROATTRIBUTECLASS attributes;
    BrowserListQ list;
    std::vector<std::unique_ptr<PROBROWSECLASS>> objects;
};

class BrowseWindowTest : public WindowTest
{
protected:
    // Runs `body` on a procedure thread; it may open browse windows.
    void start(std::function<void()> body)
    {
        // Reset before the thread starts, as some tests call start() several times; a true left
        // from the round before would let finished() return at once.
        ended = false;
        ASSERT_TRUE(rt::ProcedureThreads::start([this, body] {
            body();
            ended = true;
        }));
    }
    // Pumps events until a window of this caption is up, and then once more so that what the
    // window has pending is done before the test touches it. When the wait fails, the visible
    // windows are named in the failure, and the caller gets whatever topLevel() then finds, which
    // may be null.
    QWidget *waitFor(const QString &caption)
    {
        const bool shown = pumpUntil([&] { return topLevel(caption) != nullptr; });
        if (!shown)
            for (QWidget *t : QApplication::topLevelWidgets())
                if (t->isVisible())
                    ADD_FAILURE() << "shown instead: " << t->windowTitle().toStdString();
        EXPECT_TRUE(shown) << caption.toStdString();
        pump();
        return topLevel(caption);
    }
    // Takes the first tree in the window. The browse window with the filter panel has two, and
    // there the records come first.
    static QTreeWidget *listOf(QWidget *w) { return w->findChild<QTreeWidget *>(); }
    // Lands 1, 2, ... whose units' descriptions are `units`, in this thread's files.
    static void addLands(const std::vector<const char *> &units)
    {
        rt::FileManager &lands = ACCESS_MrLand();
        ASSERT_TRUE(lands.open());
        for (size_t i = 0; i < units.size(); ++i) {
            // The values are set between primeRecord and insert, since these work on the one
            // record buffer that LAND() shows.
            lands.primeRecord();
            LAND().LandNumber = quint32(i + 1);
            dicttest::setText(LAND().LandCode, QByteArray::number(qulonglong(i + 1)).constData());
            dicttest::setText(LAND().Description, QByteArray::number(qulonglong(i + 1)).constData());
            dicttest::setText(LAND().UnitDescription, units[i]);
            ASSERT_TRUE(lands.insert());
        }
        lands.close();
    }
    // Find and Replace of the list window `w`: `what` anywhere in the column replaced by `with`,
    // Replace pressed (the question comes next).
    void replaceAnywhere(QWidget *w, const QString &what, const QString &with)
    {
        press(w, QStringLiteral("&Find"));
        QWidget *find = waitFor(QStringLiteral("Find and Replace"));
        ASSERT_TRUE(find);
        // The first entry of the window is the text to look for; the one for the replacement shows
        // itself only after its option is chosen below.
        QLineEdit *entry = find->findChildren<QLineEdit *>().front();
        typeInto(entry, what);
        pressIn(entry, Qt::Key_Tab);
        // The first option lets "apple" match inside "Green apple", the second brings up the entry
        // for the new text. The captions are compared with their ampersands, as text() returns
        // them.
        for (QAbstractButton *r : find->findChildren<QAbstractButton *>())
            if (r->text() == QLatin1String("Match anywhere &in column") || r->text() == QLatin1String("Replace &with:"))
                r->click();
        pump();
        // The replacement entry is told apart by being visible and not the search entry, so the
        // pump above must have let it appear.
        QLineEdit *replacement = nullptr;
        for (QLineEdit *e : find->findChildren<QLineEdit *>())
            if (e->isVisible() && e != entry)
                replacement = e;
        ASSERT_TRUE(replacement);
        typeInto(replacement, with);
        // Clicking a button from code does not move the focus, so Tab is what makes the window
        // take the typed text before Replace is pressed.
        pressIn(replacement, Qt::Key_Tab);
        press(find, QStringLiteral("&Replace"));
    }
    // Clicks the button and handles the events that follow. A missing button ends this helper
    // alone, not the test that called it, as an ASSERT returns just from the function it stands
    // in.
    static void press(QWidget *w, const QString &text)
    {
        QPushButton *b = buttonIn(w, text);
        ASSERT_TRUE(b) << text.toStdString();
        b->click();
        pump();
    }
    // Answers the message box that shows up with the button of this text; returns its text.
    QString answer(const QString &button)
    {
        // Set by the wait itself, so that the box found is the one that is answered.
        QMessageBox *box = nullptr;
        EXPECT_TRUE(pumpUntil([&] { return (box = messageBox()) != nullptr; }));
        if (!box)
            return QString();
        // Copied before the click, because the box may be gone once it has been answered.
        const QString text = box->text();
        // The ampersand of the shortcut is left out of the comparison: "Yes" finds a button
        // captioned "&Yes".
        for (QAbstractButton *b : box->buttons())
            if (b->text().remove(QLatin1Char('&')) == button)
                b->click();
        pump();
        return text;
    }
    // True once the body given to start() has run to its end. BROWSE keeps that body waiting, so a
    // test closes its windows first.
    bool finished() { return pumpUntil([&] { return ended; }); }

    // The data set's directory is the current one, so a relative name such as MrFarm_browse.xml is
    // found there.
    dicttest::DataSet data;
    bool ended = false;
};

// Adds a note and `lines` lines that belong to it. The caller opens MrDelNH beforehand, and
// MrDelND as well unless `lines` is 0; the buffer still holds the new note afterwards, which one
// test uses to link a further record to it.
void addNote(const char *number, int lines)
{
    rt::FileManager &notes = ACCESS_MrDelNH();
    notes.primeRecord();
    dicttest::setText(DELNH().DNNumber, number);
    ASSERT_TRUE(notes.insert());
    // The number is not set here but read from the buffer after the insert. The lines carry it as
    // their link to the note, so a line written with another value would not belong to it.
    const quint32 header = DELNH().HAutoNumber;
    for (int i = 0; i < lines; ++i) {
        ACCESS_MrDelND().primeRecord();
        dicttest::setText(DELND().DNNumber, number);
        DELND().HAutoNumber = header;
        ASSERT_TRUE(ACCESS_MrDelND().insert());
    }
}

// The tables of the data set's database, read by a connection of the test's own.
QStringList tables(const QString &dataSet)
{
    sqlite3 *db = nullptr;
    QStringList names;
    // Opened for reading only, so that looking at the database cannot change it. If it cannot be
    // opened, the list stays empty.
    if (sqlite3_open_v2(QDir(dataSet).filePath(QStringLiteral("orva.vrx")).toUtf8().constData(), &db,
                        SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        // Sorted by name, so that two lists taken at different moments are equal when the same
        // tables exist.
        if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW)
                names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        // Finalizing a null statement does nothing, so a failed prepare needs no case of its own.
        sqlite3_finalize(stmt);
    }
    // Closed also after a failed open, since SQLite usually hands out a connection even then.
    sqlite3_close(db);
    return names;
}

// Opens and closes the file by itself, so a test can call it after the procedure thread that ran
// the browse has ended.
qint64 count(zrv01::FileId id)
{
    rt::FileManager &f = zrv01::access(id);
    EXPECT_TRUE(f.open());
    const qint64 n = f.file().records();
    f.close();
    return n;
}

} // namespace

TEST(ProBrowseClass, KeysRelationsAndListsFollowTheirRules)
{
    dicttest::DataSet data;
    dicttest::ProcedureThread thread(2);
    Browsers b;
    PROBROWSECLASS &note = b.add(zrv01::FileId::MrDelNH, "DelnH:HAutoNumberKey", "DelnH:HAutoNumber");
    PROBROWSECLASS &line = b.add(zrv01::FileId::MrDelND, "DelND:ItemAutoNumberKey", "DelND:ItemAutoNumber");
    PROBROWSECLASS &pack = b.add(zrv01::FileId::MrPack, "Pack:PackNumberKey", "Pack:PackNumber");
    PROBROWSECLASS &count = b.add(zrv01::FileId::MrCount, "Cnt:KeyCountNumber", "Cnt:CountNumber");

    // The sort components are the key's field labels, each with a "+" before it; with several they
    // are joined by commas, as further down.
    EXPECT_EQ(note.KEYSORTCOMPONENTS, QStringLiteral("+DelnH:HAutoNumber"));
    EXPECT_EQ(note.ISPRIMARYKEY, 1);
    // Labels are found without regard to capitals, and a label that the file does not have gives
    // an empty type, not an error.
    EXPECT_EQ(note.FIELDTYPE(QStringLiteral("DELNH:DNNUMBER")), QStringLiteral("STRING"));
    EXPECT_EQ(note.FIELDTYPE(QStringLiteral("DelnH:NoSuchField")), QString());

    // A three-component key: every component marked "+", also a descending one.
    const rt::FileDecl &lines = zrv01::fileDecl(zrv01::FileId::MrDelND);
    PROBROWSECLASS byCrop;
    byCrop.INIT(QStringLiteral("MrDelND"), zrv01::relate(zrv01::FileId::MrDelND), lines.keyIndex(QStringLiteral("DelND:CropNumberKey")),
                -1, nullptr, QString(), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(byCrop.KEYSORTCOMPONENTS, QStringLiteral("+DelND:CropNumber,+DelND:AveIncome"));
    EXPECT_EQ(byCrop.FILEPREFIX, QStringLiteral("DelND"));   // found from the record's labels

    // Keys sharing a component.
    EXPECT_TRUE(line.KEYCOMPONENTSISINKEY(lines.keyIndex(QStringLiteral("DelND:FarmNumberKey")),
                                          lines.keyIndex(QStringLiteral("DelND:StoreNumberKey"))));
    EXPECT_FALSE(line.KEYCOMPONENTSISINKEY(lines.keyIndex(QStringLiteral("DelND:HAutoNumberKey")),
                                           lines.keyIndex(QStringLiteral("DelND:ItemAutoNumberKey"))));

    // Links: the related field on the left; text in capitals under a case-insensitive key.
    const rt::FileDecl &counts = zrv01::fileDecl(zrv01::FileId::MrCount);
    const rt::FileDecl &packs = zrv01::fileDecl(zrv01::FileId::MrPack);
    // The two lists of fields are paired by position: CropCode with CropCode, PackCode with
    // PackCode. Each pair becomes one comparison, and AND joins them in the filter checked below.
    pack.ADDRELATEDBROWSER(QStringLiteral("MrCount"), QStringLiteral("1:MANY"), QStringLiteral("Pack:CropCode,Pack:PackCode"),
                           QStringLiteral("Cnt:CropCode,Cnt:PackCode"), packs.keyIndex(QStringLiteral("Pack:KeyCropPack")),
                           packs.fieldIndex(QStringLiteral("Pack:CropCode")), counts.keyIndex(QStringLiteral("Cnt:KeyCropPackCount")),
                           counts.fieldIndex(QStringLiteral("Cnt:CropCode")), &count);
    // These three links are added in another order than the one they are kept in, so the checks
    // below show the sorting.
    note.ADDRELATEDBROWSER(QStringLiteral("MrDelND"), QStringLiteral("1:MANY"), QStringLiteral("DelnH:HAutoNumber"),
                           QStringLiteral("DelND:HAutoNumber"), 0, 0, lines.keyIndex(QStringLiteral("DelND:HAutoNumberKey")), 0, &line);
    note.ADDRELATEDBROWSER(QStringLiteral("MrAgent"), QStringLiteral("MANY:1"), QStringLiteral("DelnH:AgentNumber"),
                           QStringLiteral("Agent:AgentNumber"), 0, 0, 0, 0, nullptr);
    note.ADDRELATEDBROWSER(QStringLiteral("MrDNNote"), QStringLiteral("1:MANY"), QStringLiteral("DelnH:HAutoNumber"),
                           QStringLiteral("DNNote:HAutoNumber"), 0, 0, 0, 0, nullptr);
    ASSERT_EQ(pack.RELATEDBROWSERQ->size(), 1u);
    EXPECT_EQ(pack.RELATEDBROWSERQ->front().FILTER,
              QStringLiteral("UPPER(Cnt:CropCode) = UPPER(Pack:CropCode) AND UPPER(Cnt:PackCode) = UPPER(Pack:PackCode)"));
    ASSERT_EQ(note.RELATEDBROWSERQ->size(), 3u);
    // Capitals count in this order: MrDNNote and MrDelND part at "N" and "e", and a capital letter
    // sorts before a small one. MrAgent would be first by its name, but its "MANY:1" puts it after
    // both.
    EXPECT_EQ(note.RELATEDBROWSERQ->at(0).RELATEDFILENAME, QStringLiteral("MrDNNote"));   // "1:MANY" first, by label
    EXPECT_EQ(note.RELATEDBROWSERQ->at(1).RELATEDFILENAME, QStringLiteral("MrDelND"));
    EXPECT_EQ(note.RELATEDBROWSERQ->at(1).FILTER, QStringLiteral("DelND:HAutoNumber = DelnH:HAutoNumber"));
    EXPECT_EQ(note.RELATEDBROWSERQ->at(2).RELATEDFILENAME, QStringLiteral("MrAgent"));

    // Splitting lists: blank pieces where separators meet, lead or end.
    const struct
    {
        const char *list, *separator;
        QStringList pieces;
    } splits[] = {{"a,b", ",", {"a", "b"}},     {"a,,b", ",", {"a", "", "b"}}, {",a", ",", {"", "a"}},
                  {"a,", ",", {"a", ""}},        {"a", ",", {"a"}},             {"ab||cd", "||", {"ab", "cd"}}};
    for (const auto &s : splits) {
        QStringList pieces;
        // A list with n separators gives n + 1 pieces: "a,,b" has two commas and gives "a", "" and
        // "b", while "a" has none and comes back whole. The separator may be longer than one
        // character, as in "ab||cd".
        note.EXTRACTFIELDTOQ(QString::fromLatin1(s.list), QString::fromLatin1(s.separator), pieces);
        EXPECT_EQ(pieces, s.pieces) << s.list;
    }
}

TEST_F(BrowseWindowTest, SavedWidthsHideColumnsAndTheSettingsAreWrittenAtClose)
{
    // The settings have to lie there before the browse opens. Width 0 asks for FarmCode to be
    // hidden, and Farm:Gone stands for a column that was saved once and is no longer a field of
    // the file.
    QFile saved(QStringLiteral("MrFarm_browse.xml"));
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n<Settings>\r\n<Entry>\r\n"
                "<colname>Farm:FarmCode</colname>\r\n<colwidth>0</colwidth>\r\n</Entry>\r\n"
                "<Entry>\r\n<colname>Farm:Gone</colname>\r\n<colwidth>40</colwidth>\r\n</Entry>\r\n</Settings>\r\n");
    // Closed so that the whole text is on disk when the browse reads it; the same object is opened
    // again below to read what the browse wrote.
    saved.close();
    Browsers b;
    start([&] { b.add(zrv01::FileId::MrFarm, "Farm:FarmNumberKey", "Farm:FarmNumber").BROWSE(); });
    QWidget *w = waitFor(QStringLiteral("MrFarm"));
    ASSERT_TRUE(w);
    QTreeWidget *list = listOf(w);
    const rt::FileDecl &farm = zrv01::fileDecl(zrv01::FileId::MrFarm);
    // The list has a column for each field in declared order, hidden ones included, so a field's
    // index serves as its column number.
    const int code = farm.fieldIndex(QStringLiteral("Farm:FarmCode"));
    EXPECT_EQ(list->headerItem()->text(code), QStringLiteral("FarmCode"));
    // A hidden column keeps its place and is merely narrowed, so code + 1 is still the column that
    // follows FarmCode.
    EXPECT_LE(list->columnWidth(code), 1);                       // hidden
    EXPECT_GT(list->columnWidth(code + 1), 10);
    press(w, QStringLiteral("&Close"));
    // The settings are written while the window closes, so the file may be read only after the
    // body has ended.
    ASSERT_TRUE(finished());

    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString xml = QString::fromLatin1(saved.readAll());
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n<Settings>\r\n")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Entry>\r\n<colname>Farm:FarmCode</colname>\r\n<colwidth>0</colwidth>\r\n")));
    EXPECT_FALSE(xml.contains(QStringLiteral("Farm:Gone")));     // a saved column the file no longer has
    EXPECT_TRUE(xml.contains(QStringLiteral("<colname>Farm:FarmNumber</colname>")));
    // The window's own place and size are kept as entries like the columns, under bare names
    // without a prefix.
    for (const char *window : {"XPos", "YPos", "Width", "Height", "Maximized"})
        EXPECT_TRUE(xml.contains(QStringLiteral("<colname>%1</colname>").arg(QLatin1String(window)))) << window;
    EXPECT_TRUE(xml.endsWith(QStringLiteral("</Settings>\r\n")));
    // The entries of the columns come before those of the window.
    EXPECT_LT(xml.indexOf(QStringLiteral("Farm:FarmNumber")), xml.indexOf(QStringLiteral("XPos")));
}

TEST_F(BrowseWindowTest, SmallFilesAreLoadedWholeAndLargerOnesByPage)
{
    // 256 is the limit that Browsers::add sets, so the first round is the largest file still
    // loaded whole and the second the smallest that is not.
    for (const int records : {256, 257}) {
        SCOPED_TRACE(records);
        Browsers b;
        start([&] {
            rt::FileManager &lands = ACCESS_MrLand();
            ASSERT_TRUE(lands.open());
            // Both rounds work in the fixture's one data set and number their lands from 1, so the
            // second has to begin without the 256 lands of the first.
            ASSERT_TRUE(lands.file().empty());
            for (int i = 1; i <= records; ++i) {
                lands.primeRecord();
                LAND().LandNumber = quint32(i);
                dicttest::setText(LAND().LandCode, QByteArray::number(i).constData());
                dicttest::setText(LAND().Description, QByteArray::number(i).constData());
                ASSERT_TRUE(lands.insert());
            }
            lands.close();
            b.add(zrv01::FileId::MrLand, "Land:LandNumberKey", "Land:LandNumber").BROWSE();
        });
        QWidget *w = waitFor(QStringLiteral("MrLand"));
        ASSERT_TRUE(w);
        const int rows = listOf(w)->topLevelItemCount();
        // At the limit each land has its row. One land more and the list holds just a part of
        // them; how many is left open, so that only the upper bound is checked.
        if (records == 256)
            EXPECT_EQ(rows, 256);
        else
            EXPECT_LT(rows, 257);
        press(w, QStringLiteral("&Close"));
        ASSERT_TRUE(finished());
    }
}

TEST_F(BrowseWindowTest, DeleteAloneIsRefusedWhileLinesExistAndCascadeTakesThem)
{
    Browsers b;
    start([&] {
        // addNote expects its files open: the lines of DN1 go to MrDelND, the notes to MrDelNH.
        ASSERT_TRUE(ACCESS_MrDelNH().open() && ACCESS_MrDelND().open());
        // DN1 has lines, for the refusal and the cascade; DN2 has none, for the plain delete at
        // the end.
        addNote("DN1", 2);
        addNote("DN2", 0);
        ACCESS_MrDelND().close();
        ACCESS_MrDelNH().close();
        b.add(zrv01::FileId::MrDelNH, "DelnH:HAutoNumberKey", "DelnH:HAutoNumber").BROWSE();
    });
    QWidget *w = waitFor(QStringLiteral("MrDelNH"));
    ASSERT_TRUE(w);
    QTreeWidget *list = listOf(w);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    list->setCurrentItem(list->topLevelItem(0));
    pump();

    press(w, QStringLiteral("&Delete"));
    EXPECT_EQ(answer(QStringLiteral("No")), QStringLiteral("Delete the highlighted record"));
    EXPECT_EQ(list->topLevelItemCount(), 2);
    // The refusal only reads: no table of the note's other child files is made for it.
    const QStringList before = tables(data.path());
    press(w, QStringLiteral("&Delete"));
    // "Yes" asks for the note alone. DN1 still has two lines, so a second box refuses and names
    // the file that holds them.
    answer(QStringLiteral("Yes"));
    EXPECT_TRUE(answer(QStringLiteral("OK")).contains(QStringLiteral("MrDelND")));
    EXPECT_EQ(list->topLevelItemCount(), 2);
    // The same tables as before the refusal: looking for child records has created none.
    EXPECT_EQ(tables(data.path()), before);
    press(w, QStringLiteral("&Delete"));
    // Cascade takes the two lines and then their note, so the list goes from two rows to one.
    answer(QStringLiteral("Cascade"));
    EXPECT_TRUE(pumpUntil([&] { return list->topLevelItemCount() == 1; }));
    // The note without lines goes alone.
    list->setCurrentItem(list->topLevelItem(0));
    pump();
    press(w, QStringLiteral("&Delete"));
    answer(QStringLiteral("Yes"));
    EXPECT_TRUE(pumpUntil([&] { return list->topLevelItemCount() == 0; }));
    press(w, QStringLiteral("&Close"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(count(zrv01::FileId::MrDelNH), 0);
    // Shows that the cascade really removed the lines and did not just drop the note above them.
    EXPECT_EQ(count(zrv01::FileId::MrDelND), 0);
}

TEST_F(BrowseWindowTest, TheRelatedBrowseShowsTheLinesOfTheCurrentNote)
{
    Browsers b;
    start([&] {
        ASSERT_TRUE(ACCESS_MrDelNH().open() && ACCESS_MrDelND().open());
        // Different numbers of lines, so that the count alone tells whose lines are shown: two for
        // DN1, three for DN2.
        addNote("DN1", 2);
        addNote("DN2", 3);
        ACCESS_MrDelND().close();
        ACCESS_MrDelNH().close();
        PROBROWSECLASS &note = b.add(zrv01::FileId::MrDelNH, "DelnH:HAutoNumberKey", "DelnH:HAutoNumber");
        PROBROWSECLASS &line = b.add(zrv01::FileId::MrDelND, "DelND:ItemAutoNumberKey", "DelND:ItemAutoNumber");
        const rt::FileDecl &nd = zrv01::fileDecl(zrv01::FileId::MrDelND);
        const rt::FileDecl &nh = zrv01::fileDecl(zrv01::FileId::MrDelNH);
        // Ties the two browses together by the note's number. The keys and fields are given by
        // their index in their own file, and the last argument is the browse that the Related
        // button opens.
        note.ADDRELATEDBROWSER(QStringLiteral("MrDelND"), QStringLiteral("1:MANY"), QStringLiteral("DelnH:HAutoNumber"),
                               QStringLiteral("DelND:HAutoNumber"), nh.keyIndex(QStringLiteral("DelnH:HAutoNumberKey")),
                               nh.fieldIndex(QStringLiteral("DelnH:HAutoNumber")), nd.keyIndex(QStringLiteral("DelND:HAutoNumberKey")),
                               nd.fieldIndex(QStringLiteral("DelND:HAutoNumber")), &line);
        note.BROWSE();
    });
    QWidget *w = waitFor(QStringLiteral("MrDelNH"));
    ASSERT_TRUE(w);
    QTreeWidget *list = listOf(w);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // The second note is made current before Related is pressed, as the filter takes its value
    // from the current note.
    list->setCurrentItem(list->topLevelItem(1));
    pump();
    press(w, QStringLiteral("Rel&ated"));
    QWidget *lines = waitFor(QStringLiteral("MrDelND"));
    ASSERT_TRUE(lines);
    QTreeWidget *lineList = listOf(lines);
    EXPECT_EQ(lineList->topLevelItemCount(), 3);
    // The first column shows the number that addNote wrote into each line, so the three rows must
    // read "DN2".
    for (int i = 0; i < lineList->topLevelItemCount(); ++i)
        EXPECT_EQ(lineList->topLevelItem(i)->text(0).trimmed(), QStringLiteral("DN2"));
    // The lines' window was opened from the notes' window and is closed first; the body ends after
    // both are gone.
    press(lines, QStringLiteral("&Close"));
    pump();
    press(w, QStringLiteral("&Close"));
    ASSERT_TRUE(finished());
}

TEST_F(BrowseWindowTest, FindNextAndReplaceAllChangeOnlyTheMatches)
{
    Browsers b;
    start([&] {
        // The units' description is a text that more than one land may hold.
        addLands({"Green apple", "pear", "apple pie", "plum"});
        b.add(zrv01::FileId::MrLand, "Land:LandNumberKey", "Land:LandNumber").BROWSE();
    });
    QWidget *w = waitFor(QStringLiteral("MrLand"));
    ASSERT_TRUE(w);
    QTreeWidget *list = listOf(w);
    const int column = zrv01::fileDecl(zrv01::FileId::MrLand).fieldIndex(QStringLiteral("Land:UnitDescription"));
    // The trimmed text of the current row in the searched column, or an empty string while no row
    // is current.
    auto current = [&] { return list->currentItem() ? list->currentItem()->text(column).trimmed() : QString(); };
    // The column is set together with the row, because Find looks in the column of the current
    // cell.
    list->setCurrentItem(list->topLevelItem(0), column);
    pump();

    // Find "p" anywhere: the first row holds it; F3 goes on to the next one.
    press(w, QStringLiteral("&Find"));
    QWidget *find = waitFor(QStringLiteral("Find and Replace"));
    ASSERT_TRUE(find);
    const auto entries = find->findChildren<QLineEdit *>();
    ASSERT_FALSE(entries.isEmpty());
    typeInto(entries.front(), QStringLiteral("pear"));
    pressIn(entries.front(), Qt::Key_Tab);
    // "pear" stands in the second row alone, so the current row moves from the first to the
    // second.
    press(find, QStringLiteral("&Find"));
    EXPECT_TRUE(pumpUntil([&] { return current() == QLatin1String("pear"); }));
    pressIn(list, Qt::Key_F3);            // no further "pear": the search ends where it was
    EXPECT_EQ(current(), QStringLiteral("pear"));

    // Replace "apple" anywhere by "Plum", all at once: the whole value becomes "Plum".
    list->setCurrentItem(list->topLevelItem(0), column);
    pump();
    // The capitals are on purpose: "APPLE" has to match both "Green apple" and "apple pie".
    replaceAnywhere(w, QStringLiteral("APPLE"), QStringLiteral("Plum"));
    // Two boxes follow each other: the question about the first match, answered with "All", and
    // then the report with the count.
    answer(QStringLiteral("All"));
    EXPECT_EQ(answer(QStringLiteral("OK")), QStringLiteral("Number of records changed: 2"));
    pump();
    QStringList shown;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        shown << list->topLevelItem(i)->text(column).trimmed();
    // The last land's own "plum" keeps its small letter, which tells it from the two values that
    // were replaced.
    EXPECT_EQ(shown, QStringList({"Plum", "pear", "Plum", "plum"}));
    press(w, QStringLiteral("&Close"));
    ASSERT_TRUE(finished());
}

// Replace All reads its matches, then waits for the write lock another station holds. Meanwhile that
// station deletes the newest match and adds a land of its own, which takes its place in the table
// but does not match. Its land is left as it stored it, and the answer counts it as not changed.
TEST_F(BrowseWindowTest, ReplaceAllLeavesARecordAnotherStationPutInAMatchsPlace)
{
    FailingReads::install();   // so that the test can tell when the replace begins its transaction
    Browsers b;
    start([&] {
        // The second match is the land inserted last. Its place is the one that the next insert
        // takes once it has been deleted, and the test is built on that.
        addLands({"Green apple", "pear", "plum", "apple pie"});
        b.add(zrv01::FileId::MrLand, "Land:LandNumberKey", "Land:LandNumber").BROWSE();
    });
    QWidget *w = waitFor(QStringLiteral("MrLand"));
    ASSERT_TRUE(w);
    QTreeWidget *list = listOf(w);
    const int column = zrv01::fileDecl(zrv01::FileId::MrLand).fieldIndex(QStringLiteral("Land:UnitDescription"));
    list->setCurrentItem(list->topLevelItem(0), column);
    pump();
    // Leaves the question about the first match open; it is answered further down, when the other
    // station holds the lock.
    replaceAnywhere(w, QStringLiteral("apple"), QStringLiteral("Plum"));

    // The other station (a thread with a connection of its own) takes the write lock and makes its
    // change; it commits once the replace, its matches read, begins its transaction and waits.
    std::atomic<bool> holding{false}, begun{false}, committed{false};
    // Only watches: it returns false for each statement, so no read is made to fail. The station's
    // own BEGIN runs before holding is set and is therefore not taken for that of the replace.
    const FailingReads watch([&begun, &holding](const QByteArray &sql) {
        begun = begun || (holding && sql.startsWith("BEGIN"));
        return false;
    });
    std::thread station([&] {
        dicttest::ProcedureThread other(3);
        rt::FileManager &lands = ACCESS_MrLand();
        EXPECT_TRUE(lands.open());
        {
            // The transaction lives in a block of its own, so that it has ended before the file is
            // closed.
            rt::Transaction t;
            EXPECT_TRUE(t.begin(3, {&lands.file()}));
            const int numberKey = lands.file().decl().keyIndex(QStringLiteral("Land:LandNumberKey"));
            // Fetch looks for the key value that stands in the buffer: the buffer is cleared, then
            // 4 is put in, the number of "apple pie".
            lands.file().clearBuffer();
            LAND().LandNumber = 4;
            EXPECT_TRUE(lands.fetch(numberKey));
            // Kept before the delete, to be compared after the insert. If the new land lay
            // anywhere else, the rest of the test would prove nothing about a place taken over.
            const qint64 place = lands.file().position();
            EXPECT_TRUE(lands.deleteRecord());
            lands.primeRecord();
            // A new number and a text without "apple", so that a replace that went by place alone
            // would show in land 5.
            LAND().LandNumber = 5;
            dicttest::setText(LAND().LandCode, "5");
            dicttest::setText(LAND().Description, "5");
            dicttest::setText(LAND().UnitDescription, "apricot");
            EXPECT_TRUE(lands.insert());
            EXPECT_EQ(lands.file().position(), place);
            // Set after the changes and before the commit, so from here on the test can count on
            // the write lock being held.
            holding = true;
            while (!begun.load())
                std::this_thread::yield();
            // Ends the wait of the replace, whose matches were read before this change became
            // visible.
            EXPECT_TRUE(t.commit());
        }
        lands.close();
        committed = true;
    });
    // "All" must not be pressed earlier: the replace could then get its transaction before the
    // station and would find its records unchanged.
    ASSERT_TRUE(pumpUntil([&] { return holding.load(); }));
    QMessageBox *box = nullptr;
    EXPECT_TRUE(pumpUntil([&] { return (box = messageBox()) != nullptr; }));
    if (box)
        for (QAbstractButton *button : box->buttons())
            if (button->text().remove(QLatin1Char('&')) == QLatin1String("All"))
                button->click();
    EXPECT_TRUE(pumpUntil([&] { return committed.load(); }));
    if (!committed)
        begun = true;   // lets the station end
    station.join();
    // The matches read were lands 1 and 4. Land 1 is changed; the place of land 4 now holds
    // "apricot", so it is counted as the one not changed.
    EXPECT_EQ(answer(QStringLiteral("OK")),
              QStringLiteral("Number of records changed: 1\n\nNot changed, as another station changed or deleted them "
                             "meanwhile: 1"));
    pump();
    QStringList shown;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        shown << list->topLevelItem(i)->text(column).trimmed();
    // The list has been read anew: its last row shows the station's land just as that station
    // stored it.
    EXPECT_EQ(shown, QStringList({"Plum", "pear", "plum", "apricot"}));
    press(w, QStringLiteral("&Close"));
    ASSERT_TRUE(finished());
}

TEST_F(BrowseWindowTest, HidingEveryColumnIsRefused)
{
    Browsers b;
    // No season is added: the columns exist without records, and they are all that this test
    // needs.
    start([&] { b.add(zrv01::FileId::MrSeas, "Season:SeasonCodeKey", "Season:SeasonCode").BROWSE(); });
    QWidget *w = waitFor(QStringLiteral("MrSeas"));
    ASSERT_TRUE(w);
    QTreeWidget *list = listOf(w);
    // Kept to show at the end that neither the refusal nor the Cancel has touched the widths.
    const int before = list->columnWidth(0);
    press(w, QStringLiteral("&Tools"));
    QMenu *menu = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (menu = shownPopup()) != nullptr; }));
    menuItem(menu, QStringLiteral("Hide columns"))->trigger();
    // Triggering an entry from code does not close its menu, so the popup is put away by hand
    // before the next window is awaited.
    menu->hide();
    QWidget *tags = waitFor(QStringLiteral("Select columns to hide"));
    ASSERT_TRUE(tags);
    press(tags, QStringLiteral("Select &All"));
    press(tags, QStringLiteral("OK"));
    EXPECT_EQ(answer(QStringLiteral("OK")), QStringLiteral("Cannot hide all columns"));
    // The picker comes back after the refusal, so the window is looked up again instead of using
    // the earlier pointer.
    tags = waitFor(QStringLiteral("Select columns to hide"));   // asked again
    ASSERT_TRUE(tags);
    press(tags, QStringLiteral("Cancel"));
    pump();
    EXPECT_EQ(list->columnWidth(0), before);
    press(w, QStringLiteral("&Close"));
    ASSERT_TRUE(finished());
}

TEST(DisableColumns, AWildcardMakesTheMatchingFieldsReadOnlyUntilItIsRemoved)
{
    dicttest::DataSet data;
    dicttest::ProcedureThread thread(2);
    const rt::FileDecl &decl = zrv01::fileDecl(zrv01::FileId::MrDelNH);
    PROATTRIBUTECLASS attributes;
    attributes.INIT(QStringLiteral("browse"));
    // In capitals, while the checks below compare in small letters: the wildcard matches without
    // regard to case.
    attributes.ADD(QStringLiteral("DisableColumns"), QStringLiteral("*DATE*"));
    PROBROWSECLASS object;
    object.INIT(decl.label, RELATE_MrDelNH(), 0, -1, nullptr, QString(), nullptr, &attributes, nullptr, nullptr);
    // The session is put together by hand, without a window: object, declaration, record, editor
    // and columns. The record has to be there before the editor, whose INIT takes it.
    zrv01::browse::Session s;
    s.object = &object;
    s.decl = &decl;
    s.record = std::make_unique<RecordGroup>(RecordGroup::ofFile(decl, zrv01::recordBuffer(zrv01::FileId::MrDelNH)));
    s.editor.INIT(&RELATE_MrDelNH(), 0, *s.record, decl.label);
    // One column per declared field, carrying the field's index, so that a match in the columns
    // can be led back to the field in the editor.
    for (int i = 0; i < int(decl.fields.size()); ++i) {
        zrv01::browse::ColumnName c;
        c.COLFIELDNO = i;
        c.RECORDCOLNAME = decl.fields[size_t(i)].name;
        c.RECORDFIELDNAME = decl.fields[size_t(i)].column;
        s.columns.push_back(c);
    }
    // Collects the fields marked as disabled, by the part of the label after the prefix and in
    // small letters: "DelnH:DNNumber" becomes "dnnumber".
    auto disabled = [&] {
        QStringList names;
        for (const RECORDFIELDQTYPE &r : *s.editor.RECORDFIELDQ)
            if (r.DISABLED)
                names << r.FIELDLABEL.section(QLatin1Char(':'), 1).toLower();
        return names;
    };
    s.applyDisableColumns();
    const QStringList readOnly = disabled();
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(readOnly.isEmpty());
    for (const QString &name : readOnly)
        EXPECT_TRUE(name.contains(QStringLiteral("date"))) << name.toStdString();
    // The other direction: the loop above shows that nothing but date fields is read-only, this
    // one that no date field was left out.
    for (const rt::FieldDecl &f : decl.fields) {
        if (f.column.contains(QStringLiteral("date"), Qt::CaseInsensitive)) {
            EXPECT_TRUE(readOnly.contains(f.column.toLower())) << f.column.toStdString();
        }
    }
    attributes.SET(QStringLiteral("DisableColumns"), QString());
    // Applied to the same session again, so the marks of the first call have to be taken back and
    // not just left standing.
    s.applyDisableColumns();
    EXPECT_TRUE(disabled().isEmpty());
}

// The filter-list panel: a row built in its window, applied, saved under a name, reset and
// loaded again; records inserted after the window opened over an empty file are all shown.
TEST_F(BrowseWindowTest, TheFilterListPanelAppliesSavesAndLoadsAQuery)
{
    Browsers b;
    // Chooses the panel within the browse window. It has to be set before BROWSE; the
    // written-filter test below does not set it and gets the text editor.
    b.attributes.SET(QStringLiteral("FilterMethod"), QStringLiteral("2"));
    start([&] { b.add(zrv01::FileId::MrLand, "Land:LandNumberKey", "Land:LandNumber").BROWSE(); });
    QWidget *w = waitFor(QStringLiteral("MrLand"));
    ASSERT_TRUE(w);
    {
        rt::FileManager &lands = ACCESS_MrLand();
        ASSERT_TRUE(lands.open());
        // Three of the five begin with "Top", and these are the rows that the filter must leave.
        const char *names[] = {"Top Block", "Bottom", "Top Hill", "Middle", "Top End"};
        for (int i = 0; i < 5; ++i) {
            lands.primeRecord();
            LAND().LandNumber = quint32(i + 1);
            dicttest::setText(LAND().LandCode, QByteArray::number(i + 1).constData());
            dicttest::setText(LAND().Description, names[i]);
            ASSERT_TRUE(lands.insert());
        }
        lands.close();
    }
    const auto trees = w->findChildren<QTreeWidget *>();
    // Both lists exist from the start, the records first and the filter rows second; the second
    // stays hidden until Filter is pressed.
    ASSERT_EQ(trees.size(), 2);
    QTreeWidget *records = trees[0], *rows = trees[1];
    EXPECT_FALSE(rows->isVisibleTo(w));
    press(w, QStringLiteral("Fi&lter"));
    ASSERT_TRUE(pumpUntil([&] { return rows->isVisibleTo(w); }));

    // The panel's list is still empty; the Insert key opens the window for a new row.
    QTest::keyClick(rows, Qt::Key_Insert);
    QWidget *row = waitFor(QStringLiteral("Filter Row"));
    ASSERT_TRUE(row);
    const auto combos = row->findChildren<QComboBox *>();
    ASSERT_EQ(combos.size(), 3);
    // The first box chooses the column and the second the comparison; the third is left as it
    // stands.
    for (const auto &[combo, text] : {std::pair{combos[0], "Description"}, std::pair{combos[1], "Begins With"}}) {
        const int at = combo->findText(QString::fromLatin1(text));
        ASSERT_GE(at, 0);
        combo->setCurrentIndex(at);
        // Setting the index from code does not send activated, which Qt keeps for a choice made by
        // the user, so the signal is sent by hand.
        emit combo->activated(at);
        pump();
    }
    // Small letters on purpose: "top" has to find "Top Block", "Top Hill" and "Top End".
    typeInto(row->findChild<QLineEdit *>(), QStringLiteral("top"));
    pressIn(row->findChild<QLineEdit *>(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return rows->topLevelItemCount() == 1; }));
    press(w, QStringLiteral("A&pply"));
    ASSERT_TRUE(pumpUntil([&] { return records->topLevelItemCount() == 3; })) << records->topLevelItemCount();

    press(w, QStringLiteral("Sa&ve Query"));
    QWidget *name = waitFor(QStringLiteral("Query Name"));
    ASSERT_TRUE(name);
    typeInto(name->findChild<QLineEdit *>(), QStringLiteral("Tops"));
    pressIn(name->findChild<QLineEdit *>(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return topLevel(QStringLiteral("Query Name")) == nullptr; }));

    press(w, QStringLiteral("Reset"));
    // Reset takes away both the filter and its rows. All five lands show, though they were
    // inserted after the window had opened over an empty file.
    ASSERT_TRUE(pumpUntil([&] { return records->topLevelItemCount() == 5 && rows->topLevelItemCount() == 0; }));
    press(w, QStringLiteral("Load &Query"));
    QWidget *queries = waitFor(QStringLiteral("Query List"));
    ASSERT_TRUE(queries);
    EXPECT_EQ(listOf(queries)->topLevelItem(0)->text(0).trimmed(), QStringLiteral("Tops"));
    press(queries, QStringLiteral("Select"));
    // Loading brings back the row and filters at once: Apply is not pressed again.
    ASSERT_TRUE(pumpUntil([&] { return records->topLevelItemCount() == 3 && rows->topLevelItemCount() == 1; }));
    press(w, QStringLiteral("&Close"));
    ASSERT_TRUE(finished());
}

// A written filter that cannot be read is refused in the editor when OK is pressed, before the
// question whether to save it and before anything is saved: the editor stays open with the text
// to mend, and a readable filter then asks its question and filters the list.
TEST_F(BrowseWindowTest, AnUnreadableWrittenFilterIsRefusedBeforeItIsAskedAboutOrSaved)
{
    Browsers b;
    {
        // Written before the browse starts, so the list shows the five lands from the beginning.
        rt::FileManager &lands = ACCESS_MrLand();
        ASSERT_TRUE(lands.open());
        for (quint32 number = 1; number <= 5; ++number) {
            lands.primeRecord();
            LAND().LandNumber = number;
            dicttest::setText(LAND().LandCode, QByteArray::number(number).constData());
            dicttest::setText(LAND().Description, ("Land " + QByteArray::number(number)).constData());
            ASSERT_TRUE(lands.insert());
        }
        lands.close();
    }
    start([&] { b.add(zrv01::FileId::MrLand, "Land:LandNumberKey", "Land:LandNumber").BROWSE(); });
    QWidget *w = waitFor(QStringLiteral("MrLand"));
    ASSERT_TRUE(w);
    QTreeWidget *records = listOf(w);
    ASSERT_TRUE(pumpUntil([&] { return records->topLevelItemCount() == 5; }));
    press(w, QStringLiteral("Fi&lter"));
    QWidget *editor = waitFor(QStringLiteral("Filter: MrLand"));
    ASSERT_TRUE(editor);
    // Answers the boxes that come up from here on with "No" and keeps their captions and texts, so
    // the test can tell which were shown and in what order.
    dicttest::MessageBoxes boxes(QStringLiteral("&No"));
    editor->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("Land:NoSuchField = 1"));
    press(editor, QStringLiteral("OK"));
    // The box must have been recorded and be gone again; only then can the state of the editor be
    // judged.
    ASSERT_TRUE(pumpUntil([&] { return !boxes.shown().empty() && messageBox() == nullptr; }));
    // Gives a second box, such as the question about saving, the time to appear before the number
    // of boxes is checked.
    pump(100);
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Illegal filter"));
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(QDir(data.path()).entryList({QStringLiteral("Filter_*")}).isEmpty());
    // The same window object, so the editor stayed open and was not closed and opened anew.
    EXPECT_EQ(topLevel(QStringLiteral("Filter: MrLand")), editor);
    editor = waitFor(QStringLiteral("Filter: MrLand"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->findChild<QPlainTextEdit *>()->toPlainText(), QStringLiteral("Land:NoSuchField = 1"));

    // Taken now so that the readable filter can be checked to bring up exactly one more box.
    const size_t asked = boxes.shown().size();
    editor->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("Land:LandNumber > 2"));
    press(editor, QStringLiteral("OK"));
    ASSERT_TRUE(pumpUntil([&] { return topLevel(QStringLiteral("Filter: MrLand")) == nullptr; }));
    ASSERT_EQ(boxes.shown().size(), asked + 1);
    // The question was answered with "No", so the text is not saved, and the filter is applied all
    // the same: lands 3, 4 and 5 remain.
    EXPECT_EQ(boxes.shown().back().text, QStringLiteral("Save changes"));
    ASSERT_TRUE(pumpUntil([&] { return records->topLevelItemCount() == 3; })) << records->topLevelItemCount();
    press(w, QStringLiteral("&Close"));
    ASSERT_TRUE(finished());
}

// A long export shows its count in the title and stops at Cancel, leaving no file behind.
TEST_F(BrowseWindowTest, TheExportCountsInItsTitleAndCancelStopsIt)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("lands.csv"));
    Browsers b;
    start([&] {
        rt::FileManager &lands = ACCESS_MrLand();
        ASSERT_TRUE(lands.open());
        // Enough records for the export to be caught at work, with its count in the title, before
        // it is done.
        for (int i = 1; i <= 900; ++i) {
            lands.primeRecord();
            LAND().LandNumber = quint32(i);
            dicttest::setText(LAND().LandCode, QByteArray::number(i).constData());
            dicttest::setText(LAND().Description, QByteArray::number(i).constData());
            ASSERT_TRUE(lands.insert());
        }
        lands.close();
        b.add(zrv01::FileId::MrLand, "Land:LandNumberKey", "Land:LandNumber").BROWSE();
    });
    QWidget *w = waitFor(QStringLiteral("MrLand"));
    ASSERT_TRUE(w);
    press(w, QStringLiteral("E&xport"));
    QFileDialog *dialog = nullptr;
    // The file dialog is found by its type and not by a caption, unlike the program's own windows.
    ASSERT_TRUE(pumpUntil([&] {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(t); d && d->isVisible())
                dialog = d;
        return dialog != nullptr;
    }));
    dialog->selectFile(target);
    // accept is protected in QFileDialog, so it is called by name through the meta-object;
    // selectFile by itself does not close the dialog.
    QMetaObject::invokeMethod(dialog, "accept");
    QPointer<QWidget> e = waitFor(QStringLiteral("Export"));   // goes with the window
    ASSERT_TRUE(e);
    ASSERT_TRUE(buttonIn(e, QStringLiteral("&Export")));
    // The button is there before it can be used, and clicking a disabled button does nothing.
    ASSERT_TRUE(pumpUntil([&] { return buttonIn(e, QStringLiteral("&Export"))->isEnabled(); }));
    press(e, QStringLiteral("&Export"));
    // The count in the title shows that the export is running; Cancel pressed earlier would test
    // something else.
    ASSERT_TRUE(pumpUntil([&] { return e->windowTitle().contains(QStringLiteral(" .. - ")); })) << e->windowTitle().toStdString();
    press(e, QStringLiteral("Cancel"));
    EXPECT_EQ(answer(QStringLiteral("OK")), QStringLiteral("The export was stopped; no file was written."));
    // The pointer turns null when the window is deleted, so it is tested before it is used; a
    // window that is merely hidden counts as gone too.
    ASSERT_TRUE(pumpUntil([&] { return topLevel(QStringLiteral("Export")) == nullptr && (!e || !e->isVisible()); }));
    EXPECT_FALSE(QFile::exists(target));
    press(w, QStringLiteral("&Close"));
    ASSERT_TRUE(finished());
}

namespace {

// Land 1, "A1", "Top Block", written on the calling thread.
void addTopBlock()
{
    rt::FileManager &lands = ACCESS_MrLand();
    ASSERT_TRUE(lands.open());
    lands.primeRecord();
    LAND().LandNumber = 1;
    dicttest::setText(LAND().LandCode, "A1");
    dicttest::setText(LAND().Description, "Top Block");
    ASSERT_TRUE(lands.insert());
    lands.close();
}

} // namespace

// Edit mode "in place": Edit opens the highlighted row in the list itself, with no entry for a
// field the disable wildcards name, and Enter (set to save always) writes the row.
TEST_F(BrowseWindowTest, EditInPlaceChangesTheRowInTheListAndLeavesDisabledFieldsAlone)
{
    Browsers b;
    b.attributes.SET(QStringLiteral("AskProcedure"), QStringLiteral("0"));
    b.attributes.SET(QStringLiteral("EnterAction"), QStringLiteral("1"));
    // Matches LandCode and not Description, so one row shows both a field without an entry and one
    // that can be changed.
    b.attributes.SET(QStringLiteral("DisableColumns"), QStringLiteral("*CODE*"));
    start([&] {
        addTopBlock();
        b.add(zrv01::FileId::MrLand, "Land:LandNumberKey", "Land:LandNumber").BROWSE();
    });
    QWidget *w = waitFor(QStringLiteral("MrLand"));
    ASSERT_TRUE(w);
    QTreeWidget *records = w->findChildren<QTreeWidget *>().front();
    ASSERT_TRUE(pumpUntil([&] { return records->topLevelItemCount() == 1; }));
    const rt::FileDecl &land = zrv01::fileDecl(zrv01::FileId::MrLand);
    const int code = land.fieldIndex(QStringLiteral("Land:LandCode"));
    const int description = land.fieldIndex(QStringLiteral("Land:Description"));
    // The entry that lies in this column of the first row, or null when the row is not open or the
    // column has none.
    auto editor = [&](int column) {
        return qobject_cast<QLineEdit *>(records->itemWidget(records->topLevelItem(0), column));
    };
    press(w, QStringLiteral("&Edit"));
    // The description's entry is awaited first. Looked at before the row is open, the missing
    // entry for the code would prove nothing.
    ASSERT_TRUE(pumpUntil([&] { return editor(description) != nullptr; }));
    EXPECT_EQ(topLevel(QStringLiteral("Edit MrLand")), nullptr);   // no record form
    EXPECT_EQ(editor(code), nullptr);
    editor(description)->setText(QStringLiteral("Bottom"));
    QTest::keyClick(editor(description), Qt::Key_Return);
    // Both conditions are needed: the entry is gone, so the row is closed, and the list shows the
    // new text, so the value was taken.
    ASSERT_TRUE(pumpUntil([&] { return editor(description) == nullptr
                                       && records->topLevelItem(0)->text(description).trimmed() == QStringLiteral("Bottom"); }));
    press(w, QStringLiteral("&Close"));
    ASSERT_TRUE(finished());
}

// The records scroll sideways within the window, and FIXEDCOLNO keeps the leading columns in
// sight when the list is scrolled to its last column (also with a row open in place); 0 keeps
// none.
TEST_F(BrowseWindowTest, TheFixedColumnStaysInSightWhenTheListScrollsToItsLastColumn)
{
    for (const int fixedColumns : {1, 0}) {
        SCOPED_TRACE(fixedColumns);
        Browsers b;
        b.attributes.SET(QStringLiteral("AskProcedure"), QStringLiteral("0"));
        start([&] {
            ASSERT_TRUE(ACCESS_MrDelNH().open());
            // The second round finds the note of the first in the same data set, and the list is
            // expected to hold just one.
            if (ACCESS_MrDelNH().file().records() == 0)
                addNote("DN1", 0);
            ACCESS_MrDelNH().close();
            PROBROWSECLASS &notes = b.add(zrv01::FileId::MrDelNH, "DelnH:HAutoNumberKey", "DelnH:HAutoNumber");
            // Set after add() and before BROWSE(), so that the window opens with it.
            notes.FIXEDCOLNO = fixedColumns;
            notes.BROWSE();
        });
        QWidget *w = waitFor(QStringLiteral("MrDelNH"));
        ASSERT_TRUE(w);
        QTreeWidget *records = listOf(w);
        ASSERT_TRUE(pumpUntil([&] { return records->topLevelItemCount() == 1; }));
        QScrollBar *across = records->horizontalScrollBar();
        // The note's columns are wider than the window: the list scrolls them sideways within it.
        EXPECT_LE(records->width(), w->width());
        // If there were nothing to scroll, the first column would stay in sight by itself and the
        // checks below would say nothing.
        ASSERT_GT(across->maximum(), 0);
        across->setValue(across->maximum());
        pump();
        // The fixed columns are a view of their own within the list, found by its object name;
        // with 0 fixed columns there is none.
        auto *fixed = records->findChild<QTreeView *>(QStringLiteral("orvaFixedColumns"));
        if (fixedColumns == 0) {
            EXPECT_EQ(fixed, nullptr);
        } else {
            ASSERT_TRUE(fixed);
            EXPECT_LT(records->visualRect(records->model()->index(0, 0)).right(), 0);   // scrolled out of the list
            EXPECT_TRUE(fixed->isVisible());
            // The fixed part is just as wide as the column it stands for, shows that column's cell
            // within its bounds and hides the next one, so it covers one column and no more.
            EXPECT_EQ(fixed->width(), records->columnWidth(0));
            EXPECT_TRUE(fixed->viewport()->rect().contains(fixed->visualRect(fixed->model()->index(0, 0))));
            EXPECT_TRUE(fixed->isColumnHidden(1));
            EXPECT_EQ(fixed->model()->headerData(0, Qt::Horizontal).toString(), records->headerItem()->text(0));
            // A row opened in place keeps to the window too; the fixed column's entry lies on
            // the fixed part, in sight.
            press(w, QStringLiteral("&Insert"));
            QLineEdit *entry = nullptr;
            ASSERT_TRUE(pumpUntil([&] {
                // Asked of the fixed view and its own model, not of the list: row 1 is the new row
                // after the one note, column 0 the fixed column.
                entry = qobject_cast<QLineEdit *>(fixed->indexWidget(fixed->model()->index(1, 0)));   // after the note
                return entry != nullptr;
            }));
            EXPECT_TRUE(entry->isVisible());
            EXPECT_LE(records->width(), w->width());
            // Escape drops the new row, so the list is back to one note when the round ends.
            QTest::keyClick(entry, Qt::Key_Escape);
            ASSERT_TRUE(pumpUntil([&] { return records->topLevelItemCount() == 1; }));
        }
        press(w, QStringLiteral("&Close"));
        ASSERT_TRUE(finished());
    }
}

// Edit in place without the Change right: a new row is saved, an existing row is not opened and
// the refusal names the right.
TEST_F(BrowseWindowTest, EditInPlaceWithoutTheChangeRightOpensNoExistingRow)
{
    Browsers b;
    b.attributes.SET(QStringLiteral("AskProcedure"), QStringLiteral("0"));
    b.attributes.SET(QStringLiteral("ArrowAction"), QStringLiteral("25"));   // save, go on in the same column
    start([&] {
        addTopBlock();
        PROBROWSECLASS &browser = b.add(zrv01::FileId::MrLand, "Land:LandNumberKey", "Land:LandNumber");
        // Taken away after add() has given every right; inserting stays allowed.
        browser.ALLOWCHANGE = 0;
        browser.BROWSE();
    });
    QWidget *w = waitFor(QStringLiteral("MrLand"));
    ASSERT_TRUE(w);
    QTreeWidget *records = listOf(w);
    ASSERT_TRUE(pumpUntil([&] { return records->topLevelItemCount() == 1; }));
    const rt::FileDecl &land = zrv01::fileDecl(zrv01::FileId::MrLand);
    const int description = land.fieldIndex(QStringLiteral("Land:Description"));
    // The new row does not exist until Insert has worked, and topLevelItem gives null for a row
    // out of range, so the item is tested before its widget is asked for.
    auto editor = [&](int row, int column) {
        QTreeWidgetItem *item = records->topLevelItem(row);
        return item ? qobject_cast<QLineEdit *>(records->itemWidget(item, column)) : nullptr;
    };
    // Insert, then Up: the new land is saved; the land above it is refused by the right's name.
    press(w, QStringLiteral("&Insert"));
    ASSERT_TRUE(pumpUntil([&] { return editor(1, description) != nullptr; }));
    editor(1, description)->setText(QStringLiteral("New Block"));
    // Up does two things in turn: it saves the new row and then tries to open the land above it,
    // which needs the right that is missing.
    QTest::keyClick(editor(1, description), Qt::Key_Up);
    EXPECT_TRUE(answer(QStringLiteral("OK")).contains(QStringLiteral("Change")));
    EXPECT_EQ(editor(0, description), nullptr);
    press(w, QStringLiteral("&Close"));
    ASSERT_TRUE(finished());
    // The new land was saved although the move that followed was refused.
    EXPECT_EQ(count(zrv01::FileId::MrLand), 2);
}

// Edit in place: Insert opens the new row where "EIPInsert" says: before the highlighted row,
// after it, or after the last row.
TEST_F(BrowseWindowTest, EditInPlaceOpensTheNewRowAtTheStoredInsertionPoint)
{
    const struct
    {
        const char *point;
        // Counted from 0 with row 1 highlighted: before it the new row is 1 and pushes the old one
        // down, after it the new row is 2, and after the last of three lands it is 3.
        int row;   // of three lands, the second highlighted
    } cases[] = {{"9", 1}, {"0", 2}, {"10", 3}};
    const rt::FileDecl &land = zrv01::fileDecl(zrv01::FileId::MrLand);
    const int description = land.fieldIndex(QStringLiteral("Land:Description"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.point);
        Browsers b;
        b.attributes.SET(QStringLiteral("AskProcedure"), QStringLiteral("0"));
        b.attributes.SET(QStringLiteral("EIPInsert"), QString::fromLatin1(c.point));
        start([&] {
            rt::FileManager &lands = ACCESS_MrLand();
            ASSERT_TRUE(lands.open());
            // Written in the first round only. The later rounds find the same three lands, because
            // each round gives up its new row with Escape.
            if (lands.file().records() == 0)
                for (quint32 i = 1; i <= 3; ++i) {
                    lands.primeRecord();
                    LAND().LandNumber = i;
                    dicttest::setText(LAND().LandCode, QByteArray::number(i).constData());
                    dicttest::setText(LAND().Description, QByteArray::number(i).constData());
                    ASSERT_TRUE(lands.insert());
                }
            lands.close();
            b.add(zrv01::FileId::MrLand, "Land:LandNumberKey", "Land:LandNumber").BROWSE();
        });
        QWidget *w = waitFor(QStringLiteral("MrLand"));
        ASSERT_TRUE(w);
        QTreeWidget *records = listOf(w);
        ASSERT_TRUE(pumpUntil([&] { return records->topLevelItemCount() == 3; }));
        records->setCurrentItem(records->topLevelItem(1));
        pump();
        press(w, QStringLiteral("&Insert"));
        ASSERT_TRUE(pumpUntil([&] { return records->topLevelItemCount() == 4; }));
        // The open row is the one with an entry in its description column; -1 remains if none is
        // open and fails the check.
        int opened = -1;
        for (int r = 0; r < 4; ++r)
            if (records->itemWidget(records->topLevelItem(r), description))
                opened = r;
        EXPECT_EQ(opened, c.row);
        // Sent to whatever holds the focus, which is where a user's key would go.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(pumpUntil([&] { return records->topLevelItemCount() == 3; }));
        press(w, QStringLiteral("&Close"));
        ASSERT_TRUE(finished());
        // Giving up the row has left no record behind.
        EXPECT_EQ(count(zrv01::FileId::MrLand), 3);
    }
}

// Edit in place: Delete follows "DeleteAction": Always deletes without a question, Prompted
// asks the browse's question, Never offers no delete. Deleting goes through the relations:
// a note's lines go with it, and a note that another file restricts stays.
TEST_F(BrowseWindowTest, EditInPlaceDeletesAsTheStoredActionSaysAndTheRelationsHold)
{
    rt::RecordingErrorSink errors;
    // Collects the errors raised on the browse's thread. The sink refers to `errors`, so it is
    // taken out again below, before `errors` goes away.
    rt::ErrorHandler::setDefaultSink(errors.sink());
    // The order matters: the round that deletes comes first and leaves DN2 alone, and the other
    // two try their delete on that note and must not remove it.
    for (const char *action : {"1", "4", "2"}) {
        SCOPED_TRACE(action);
        const QString chosen = QString::fromLatin1(action);
        Browsers b;
        b.attributes.SET(QStringLiteral("AskProcedure"), QStringLiteral("0"));
        b.attributes.SET(QStringLiteral("DeleteAction"), chosen);
        start([&] {
            ASSERT_TRUE(ACCESS_MrDelNH().open() && ACCESS_MrDelND().open() && ACCESS_MrDNNote().open());
            // True in the first round only, since DN2 is still there in the rounds that follow.
            if (ACCESS_MrDelNH().file().records() == 0) {
                addNote("DN1", 2);
                addNote("DN2", 0);
                ACCESS_MrDNNote().primeRecord();   // a note of DN2 restricts its delete
                // The note buffer still holds DN2, the last one added, so the new record is tied
                // to that note.
                DNNOTE().HAutoNumber = DELNH().HAutoNumber;
                dicttest::setText(DNNOTE().NoteCode, "N1");
                ASSERT_TRUE(ACCESS_MrDNNote().insert());
            }
            ACCESS_MrDNNote().close();
            ACCESS_MrDelND().close();
            ACCESS_MrDelNH().close();
            b.add(zrv01::FileId::MrDelNH, "DelnH:HAutoNumberKey", "DelnH:HAutoNumber").BROWSE();
        });
        QWidget *w = waitFor(QStringLiteral("MrDelNH"));
        ASSERT_TRUE(w);
        QTreeWidget *records = listOf(w);
        ASSERT_TRUE(pumpUntil([&] { return records->topLevelItemCount() >= 1; }));
        const int notes = records->topLevelItemCount();
        records->setCurrentItem(records->topLevelItem(0));
        pump();
        QPushButton *remove = buttonIn(w, QStringLiteral("&Delete"));
        ASSERT_TRUE(remove);
        if (chosen == QLatin1String("2")) {
            // Here the button is off, and the Delete key, which does not go through the button,
            // has to do nothing as well.
            EXPECT_FALSE(remove->isEnabled());
            QTest::keyClick(records, Qt::Key_Delete);
            pump();
            EXPECT_EQ(messageBox(), nullptr);
            EXPECT_EQ(records->topLevelItemCount(), notes);
        } else if (chosen == QLatin1String("4")) {
            press(w, QStringLiteral("&Delete"));
            EXPECT_EQ(answer(QStringLiteral("No")), QStringLiteral("Delete the highlighted record"));
            EXPECT_EQ(records->topLevelItemCount(), notes);
        } else {
            // DN1 goes with its lines, unasked; DN2 is then highlighted and held by its note.
            press(w, QStringLiteral("&Delete"));
            // press() has already handled the events of the click, so a question would be up by
            // now.
            EXPECT_EQ(messageBox(), nullptr);
            EXPECT_TRUE(pumpUntil([&] { return records->topLevelItemCount() == 1; }));
            // Emptied so that the message found afterwards comes from the delete of DN2.
            errors.clear();
            records->setCurrentItem(records->topLevelItem(0));
            pump();
            press(w, QStringLiteral("&Delete"));
            // The expected result is that nothing changes, so there is nothing to wait for; the
            // longer pump gives a wrong delete time to show.
            pump(300);
            EXPECT_EQ(records->topLevelItemCount(), 1);
            ASSERT_FALSE(errors.messages().empty());
            EXPECT_EQ(errors.messages().back().title, QStringLiteral("Referential Integrity Delete Error"));
        }
        press(w, QStringLiteral("&Close"));
        ASSERT_TRUE(finished());
    }
    rt::ErrorHandler::setDefaultSink({});
    // What is left after the three rounds: DN2, held by its note, that note itself, and none of
    // the two lines of DN1.
    EXPECT_EQ(count(zrv01::FileId::MrDelNH), 1);
    EXPECT_EQ(count(zrv01::FileId::MrDelND), 0);
    EXPECT_EQ(count(zrv01::FileId::MrDNNote), 1);
}

// Mass update by keyboard: once columns are chosen, "Set values" takes the focus and opens the
// values form by itself; the value typed, Enter leaves the last row for OK and Enter presses it;
// the value stands under "Change to" and "Update" has the focus, Enter asking to confirm. A form
// cancelled does not open again by itself.
TEST_F(BrowseWindowTest, MassUpdateTakesValuesByKeyboard)
{
    Browsers b;
    start([&] {
        addTopBlock();
        b.add(zrv01::FileId::MrLand, "Land:LandNumberKey", "Land:LandNumber").BROWSE();
    });
    QWidget *w = waitFor(QStringLiteral("MrLand"));
    ASSERT_TRUE(w);
    press(w, QStringLiteral("&Tools"));
    QMenu *menu = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (menu = shownPopup()) != nullptr; }));
    menuItem(menu, QStringLiteral("Mass update - Basic"))->trigger();
    menu->hide();
    // Tags the one column of this name in the column picker.
    auto choose = [&](const QString &name) {
        QWidget *tags = waitFor(QStringLiteral("Select columns to update"));
        ASSERT_TRUE(tags);
        QTreeWidget *tagList = listOf(tags);
        // Clears what the picker has tagged already, so that afterwards the named column alone is
        // chosen.
        press(tags, QStringLiteral("Select &None"));
        // Looks through all cells, so it does not matter which column of the picker shows the
        // name; the matching row is made current, since "&Select" works on the current row.
        for (int i = 0; i < tagList->topLevelItemCount(); ++i)
            for (int c = 0; c < tagList->columnCount(); ++c)
                if (tagList->topLevelItem(i)->text(c).trimmed() == name) {
                    tagList->setCurrentItem(tagList->topLevelItem(i));
                    press(tags, QStringLiteral("&Select"));
                }
        press(tags, QStringLiteral("&OK"));
    };
    const QString formCaption = QStringLiteral("Edit Columns to change");
    choose(QStringLiteral("UnitDescription"));
    QWidget *mass = waitFor(QStringLiteral("Mass update Basic - Constant values checked against pictures"));
    ASSERT_TRUE(mass);
    QPushButton *update = buttonIn(mass, QStringLiteral("&Update"));
    ASSERT_TRUE(update);
    // No button is pressed between the choice of columns and this: the form has to come up by
    // itself.
    ASSERT_TRUE(waitFor(formCaption));
    QLineEdit *value = nullptr;
    // The entry is taken from the focus and not looked up in the form, so the test fails if typing
    // would go elsewhere. The cast gives null while anything but a line entry has the focus.
    ASSERT_TRUE(pumpUntil([&] { return (value = qobject_cast<QLineEdit *>(QApplication::focusWidget())) != nullptr; }));
    QTest::keyClicks(value, QStringLiteral("Morgen"));
    pressIn(value, Qt::Key_Return);
    // The form has a single row here, so Enter in it leads to OK, which the next lines confirm by
    // its caption.
    auto *ok = qobject_cast<QPushButton *>(QApplication::focusWidget());
    ASSERT_TRUE(ok);
    EXPECT_EQ(QString(ok->text()).remove(QLatin1Char('&')), QStringLiteral("OK"));
    pressIn(ok, Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return topLevel(formCaption) == nullptr; }));
    QTreeWidget *changes = listOf(mass);
    // The focus arrives after the form has closed, so it is awaited and not just checked.
    ASSERT_TRUE(pumpUntil([&] { return update->hasFocus(); }));
    EXPECT_TRUE(update->isEnabled());
    ASSERT_EQ(changes->topLevelItemCount(), 1);
    EXPECT_EQ(changes->topLevelItem(0)->text(1).trimmed(), QStringLiteral("Morgen"));
    pressIn(update, Qt::Key_Return);
    // Answered with "No": nothing is updated, and the window stays open for the second part.
    EXPECT_TRUE(answer(QStringLiteral("No")).startsWith(QStringLiteral("Changes will be final")));

    // Another column: the form opens again by itself; cancelled, it stays closed.
    press(mass, QStringLiteral("&Select columns to update - Number selected: 1"));
    choose(QStringLiteral("Description"));
    QWidget *form = waitFor(formCaption);
    ASSERT_TRUE(form);
    press(form, QStringLiteral("&Cancel"));
    ASSERT_TRUE(pumpUntil([&] { return topLevel(formCaption) == nullptr; }));
    // Leaves time for the form to open again if it wrongly did so by itself.
    pump(200);
    EXPECT_EQ(topLevel(formCaption), nullptr);
    // The newly chosen column has no value yet, so there is nothing to update with.
    EXPECT_FALSE(update->isEnabled());
    press(mass, QStringLiteral("&Close"));
    press(w, QStringLiteral("&Close"));
    ASSERT_TRUE(finished());
}

// Build keys: the window names the key being built and moves its bar (by one per report while no
// share is told); Stop closes it and leaves the file as it was; a second rebuild runs to its end,
// and afterwards the browse's file is read and written as before.
TEST_F(BrowseWindowTest, BuildKeysShowsItsProgressAndStopLeavesTheFileAsItWas)
{
    // Both are atomic, as the hook runs while the test's thread reads and sets them.
    std::atomic<bool> released{false};
    std::atomic<int> reports{0};
    zrv01::browse::setKeyBuildProgressHook([&](const rt::KeyBuildProgress &) {
        // The old value is compared: the first report sees 0 and goes on to wait, later ones
        // return at once. The second build is therefore not held up.
        if (reports++ > 0)
            return;
        QElapsedTimer waited;   // held at the first report until the test has pressed Stop
        waited.start();
        // Limited in time, so that a test that fails before it sets released does not leave the
        // build waiting for good.
        while (!released.load() && waited.elapsed() < rt::test::HangMs)
            QThread::msleep(5);
    });
    struct Unhook
    {
        std::atomic<bool> &released;
        // Runs on each way out, a failed ASSERT included. It frees a report that is still waiting
        // and then removes the hook, which refers to variables of this test.
        ~Unhook()
        {
            released = true;
            zrv01::browse::setKeyBuildProgressHook({});
        }
    } unhook{released};
    Browsers b;
    bool writtenAfter = false;
    start([&] {
        rt::FileManager &lands = ACCESS_MrLand();
        ASSERT_TRUE(lands.open());
        for (int i = 1; i <= 200; ++i) {
            lands.primeRecord();
            LAND().LandNumber = quint32(i);
            // The codes run against the numbers: land 1 has code 200 and land 200 has code 1. In
            // code order the list therefore starts with land 200, and a key that was lost or mixed
            // up would change the first row.
            dicttest::setText(LAND().LandCode, QByteArray::number(201 - i).constData());
            dicttest::setText(LAND().Description, QByteArray::number(i).constData());
            ASSERT_TRUE(lands.insert());
        }
        lands.close();
        b.add(zrv01::FileId::MrLand, "Land:LandCodeKey", "Land:LandCode").BROWSE();
        // Runs after the browse has closed, in the same thread, and shows that the file can be
        // written after a stopped and a finished build.
        ASSERT_TRUE(lands.open());
        lands.primeRecord();
        LAND().LandNumber = 201;
        dicttest::setText(LAND().LandCode, "X1");
        dicttest::setText(LAND().Description, "After");
        writtenAfter = lands.insert();
        lands.close();
    });
    QWidget *w = waitFor(QStringLiteral("MrLand"));
    ASSERT_TRUE(w);
    QTreeWidget *list = listOf(w);
    ASSERT_TRUE(pumpUntil([&] { return list->topLevelItemCount() == 200; }));
    // Compared after both builds, to show that the browse still reads in the order of its key.
    const QString firstBefore = list->topLevelItem(0)->text(0);
    // Starts a build from the menu and says "Yes" to the question; what comes up next is left to
    // the caller.
    auto buildKeys = [&] {
        press(w, QStringLiteral("&Tools"));
        QMenu *menu = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (menu = shownPopup()) != nullptr; }));
        menuItem(menu, QStringLiteral("Build keys"))->trigger();
        menu->hide();
        EXPECT_TRUE(answer(QStringLiteral("Yes")).startsWith(QStringLiteral("Build keys for file")));
    };

    buildKeys();
    QWidget *progress = waitFor(QStringLiteral("Building Keys ..."));
    ASSERT_TRUE(progress);
    // The build is held at its first report, so the window must name the first key of the file.
    const QString firstKey = zrv01::fileDecl(zrv01::FileId::MrLand).keys.front().name;
    QStringList texts;
    for (QLabel *l : progress->findChildren<QLabel *>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Key: ") + firstKey)) << texts.join(QLatin1Char('/')).toStdString();
    QProgressBar *bar = progress->findChild<QProgressBar *>();
    ASSERT_TRUE(bar);
    // One report so far, so the bar stands at 1.
    EXPECT_EQ(bar->value(), 1);
    // Pressed while the build waits in the hook. The window closes without the build's help, and
    // only then is the build let go on to find that it was stopped.
    press(progress, QStringLiteral("&Stop"));
    EXPECT_TRUE(pumpUntil([&] { return topLevel(QStringLiteral("Building Keys ...")) == nullptr; }));
    released = true;
    EXPECT_EQ(answer(QStringLiteral("OK")), QStringLiteral("The build was stopped. The keys were left as they were."));
    // The build ended at the report that held it and went on to no further one.
    EXPECT_EQ(reports.load(), 1);
    ASSERT_TRUE(pumpUntil([&] { return list->topLevelItemCount() == 200; }));
    EXPECT_EQ(list->topLevelItem(0)->text(0), firstBefore);

    buildKeys();
    EXPECT_EQ(answer(QStringLiteral("OK")), QStringLiteral("Build completed"));
    // The count goes on from the first build, so more than 1 means that the second one reported
    // too.
    EXPECT_GT(reports.load(), 1);
    ASSERT_TRUE(pumpUntil([&] { return list->topLevelItemCount() == 200; }));
    EXPECT_EQ(list->topLevelItem(0)->text(0), firstBefore);
    press(w, QStringLiteral("&Close"));
    ASSERT_TRUE(finished());
    EXPECT_TRUE(writtenAfter);
    // The 200 lands from the start and the one written after the browse.
    EXPECT_EQ(count(zrv01::FileId::MrLand), 201);
}

// While another program writes to the data set the rebuild is refused with the hint, and the
// browse goes on.
TEST_F(BrowseWindowTest, BuildKeysIsRefusedWhileAnotherConnectionWrites)
{
    Browsers b;
    start([&] {
        rt::FileManager &seasons = ACCESS_MrSeas();
        // Opened once so that the database is there: the other connection below opens without
        // leave to create it.
        ASSERT_TRUE(seasons.open());
        seasons.close();
        b.add(zrv01::FileId::MrSeas, "Season:SeasonCodeKey", "Season:SeasonCode").BROWSE();
    });
    QWidget *w = waitFor(QStringLiteral("MrSeas"));
    ASSERT_TRUE(w);
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QDir(data.path()).filePath(QStringLiteral("orva.vrx")).toUtf8().constData(), &other,
                              SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without a change having to be made.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    press(w, QStringLiteral("&Tools"));
    QMenu *menu = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (menu = shownPopup()) != nullptr; }));
    menuItem(menu, QStringLiteral("Build keys"))->trigger();
    menu->hide();
    answer(QStringLiteral("Yes"));
    QMessageBox *box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = messageBox()) != nullptr; }));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Cannot open exclusively"));
    EXPECT_TRUE(box->text().contains(QStringLiteral("The file may be opened by another user or on another thread")))
        << box->text().toStdString();
    // The refusal comes before the build starts, so no progress window is shown.
    EXPECT_EQ(topLevel(QStringLiteral("Building Keys ...")), nullptr);
    answer(QStringLiteral("OK"));
    // Gives the lock back before the browse is closed.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    press(w, QStringLiteral("&Close"));
    ASSERT_TRUE(finished());
}
