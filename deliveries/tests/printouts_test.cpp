// The printouts of a delivery note over a small data set: the note in its layouts and the list of
// its pallets written to PDF and read back with pdftotext, what they gather (letterhead, pallet
// movements, notes, pictures), and the sales detail's work file and report.
#include <cmath>
#include <vector>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/systemfiles.h"
#include "base/dictionary/tests/dictionarytestsupport.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "base/services/previewer/previeweroutput.h"
#include "base/services/reportprocedure.h"
#include "deliveries/printouts/printouts.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/references.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/testsupport/packed.h"

using dicttest::setText;

namespace {

using rt::test::messageBox;
using rt::test::pumpUntil;

// Opens a record file, primes a new record, lets the caller fill its buffer, inserts it and closes
// the file. The buffer keeps the inserted record, so callers read the number the insert left
// there, such as MARK().MarketNumber, right after the call. A failed assertion leaves only this
// function: the test goes on with the failure recorded.
template<typename Fill>
void add(rt::FileManager &file, Fill fill)
{
    ASSERT_TRUE(file.open());
    // Priming comes before fill, so a caller sets only the fields its test needs and its values
    // are the last ones written before the insert.
    file.primeRecord();
    fill();
    ASSERT_TRUE(file.insert()) << file.label().toStdString();
    file.close();
}

// WriteOnly empties a file that exists, so a second call replaces the first one's content. The
// bytes reach the disk when the QFile goes out of scope at the end.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Fixture that turns each printout into a PDF in the test's own data folder instead of showing it.
// A test runs a printout with run(), which answers its message boxes, then reads the result with
// pdfText() or pdfWords(). The globals and the previewer are changed for the whole process, so
// what was there before is kept here and put back in TearDown.
class Printouts : public rt::test::WindowTest
{
protected:
    void SetUp() override
    {
        m_language = GLO_LANGUAGENO();
        m_programDir = GLO_PROGRAMDIR();
        GLO_PROGRAMDIR() = m_dataSet.programDir();
        m_dataDir = GLO_DATADIR();
        GLO_DATADIR() = m_dataSet.path();
        setLanguage(1);
        // setPreviewer hands back the previewer it replaces, kept for TearDown. The new one
        // captures this fixture, so it must not stay installed after the test.
        m_previewer = zrv01::ReportProcedure::setPreviewer(
            [this](const PRINTPREVIEWFILEQUEUE &pages, const rt::ReportStructure *, const PREMIEREPREVIEWEROPTIONS &o) {
                // The number is the count of PDFs so far: the first printout goes to out0.pdf, the
                // next to out1.pdf, so an earlier one stays readable by its index.
                const QString pdf = m_dataSet.path() + QStringLiteral("/out%1.pdf").arg(m_pdfs.size());
                EXPECT_TRUE(zrv01::writePagesFile(pages, o, zrv01::SaveFormat::Pdf, pdf));
                // One entry goes into each of the three lists per printout, even when writing
                // failed, so the same index means the same printout in all of them.
                m_pdfs << pdf;
                m_reportNames << o.REPORTNAME;
                m_proposed << o.PDFFILENAME;
            });
    }
    void TearDown() override
    {
        // The base class cleans up first, while the previewer and the folders are still the test's
        // own.
        rt::test::WindowTest::TearDown();
        zrv01::ReportProcedure::setPreviewer(m_previewer);
        setLanguage(m_language);
        GLO_PROGRAMDIR() = m_programDir;
        GLO_DATADIR() = m_dataDir;
    }
    static void setLanguage(qint16 language)
    {
        // The global number and the language of the pictures are set together, so texts and
        // formatted values follow one language.
        GLO_LANGUAGENO() = language;
        rt::setPictureLanguage(language);
    }

    // Runs `procedure` on a procedure thread; the target question is answered with `target`
    // (its button's index from 0), every other message is accepted and kept.
    void run(const std::function<void()> &procedure, int target = 0)
    {
        // Set after the procedure has returned, which makes it the signal that ends the wait
        // below.
        bool ended = false;
        ASSERT_TRUE(rt::ProcedureThreads::start([&] {
            procedure();
            ended = true;
        }));
        // The procedure waits for an answer to each box it shows, so this thread has to keep
        // handling events and answering until the procedure ends, for at most 30 seconds. Waiting
        // without pumping would leave a box open for good.
        ASSERT_TRUE(pumpUntil([&] {
            if (QMessageBox *box = messageBox()) {
                const auto buttons = box->buttons();
                // The target question is recognised by its five buttons alone. Another box with
                // five buttons would be taken for it too.
                if (buttons.size() == 5) {
                    m_targetAsked = true;
                    for (QAbstractButton *b : buttons)
                        if (box->buttonRole(b) != QMessageBox::InvalidRole && b == orderedButton(box, target)) {
                            // The click answers the box, so this pass ends at once and the next
                            // one looks again for a box. Going on would also record and accept the
                            // box just answered.
                            b->click();
                            return false;
                        }
                }
                // Reached by boxes of any other size, and by a target question in which no caption
                // fits the target asked for.
                m_messages << box->text();
                box->accept();
            }
            return ended;
        }, 30000));
    }
    // The index must be 0 to 4. Afrikaans captions are known for 0 and 4 only, so under language 2
    // a test can choose the preview or Cancel; for the other targets the result is null.
    static QAbstractButton *orderedButton(QMessageBox *box, int index)
    {
        // The buttons in the order they were given: by their captions.
        const char *english[] = {"&Preview and print", "&PDF", "&Excel", "&Word", "Cancel"};
        for (QAbstractButton *b : box->buttons())
            if (b->text() == QString::fromLatin1(english[index]) || (index == 0 && b->text().startsWith(u"&Voorskou"))
                || (index == 4 && b->text() == u"Kanselleer"))
                return b;
        return nullptr;
    }

    // Text of one PDF, the last by default, with -layout keeping the columns of a row on one line
    // and "-" sending the text to standard output. Without a PDF, or when pdftotext does not
    // finish in time, the result is empty. An empty text passes a check that something is absent,
    // so such checks need one beside them for something that is present.
    QString pdfText(int index = -1) const
    {
        if (m_pdfs.isEmpty())
            return QString();
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), index < 0 ? m_pdfs.back() : m_pdfs[index], QStringLiteral("-")});
        if (!p.waitForFinished(rt::test::HangMs))
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // A word with its place on the page, where y grows downwards from the top. The lower edge is
    // matched but not kept, since lines are told apart by yMin.
    struct Word
    {
        double xMin, yMin, xMax;
        QString text;
    };
    // The words of the last PDF with their boxes (points), as pdftotext -bbox reads them.
    std::vector<Word> pdfWords() const
    {
        std::vector<Word> out;
        if (m_pdfs.isEmpty())
            return out;
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), m_pdfs.back(), QStringLiteral("-")});
        if (!p.waitForFinished(rt::test::HangMs))
            return out;
        // Static, so the expression is compiled once. It takes the text as it stands in the
        // markup, so a character written as an entity, such as an ampersand, stays encoded in
        // Word::text.
        static const QRegularExpression word(QStringLiteral(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        // The matches come in the order of the output, page after page, and expectApart relies on
        // that when it takes the first word that fits.
        for (auto it = word.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            out.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4)});
        }
        return out;
    }
    // The words `texts` stand in this order on the line of the first of them, each ending
    // before the next begins.
    static void expectApart(const std::vector<Word> &words, const QStringList &texts)
    {
        // The first word with the first text fixes the line. If the text also stands higher up on
        // the page, that earlier place is the one tested.
        const Word *left = nullptr;
        for (const Word &w : words)
            if (!left && w.text == texts.first())
                left = &w;
        ASSERT_TRUE(left) << texts.first().toStdString();
        // Each word is compared with its neighbour on the left, which then moves on: three texts
        // give two comparisons.
        for (qsizetype i = 1; i < texts.size(); ++i) {
            const Word *right = nullptr;
            // A text counts only within 2 points of the height of the word before it, so the same
            // text on another row is passed over.
            for (const Word &w : words)
                if (!right && w.text == texts[i] && std::abs(w.yMin - left->yMin) < 2)
                    right = &w;
            // Texts printed over each other may be read as one joined word. The search then finds
            // nothing, and the overlap fails here rather than at the comparison below.
            ASSERT_TRUE(right) << texts[i].toStdString();
            EXPECT_LT(left->xMax, right->xMin) << texts[i - 1].toStdString() << " runs into " << texts[i].toStdString();
            left = right;
        }
    }

    // A delivery note "AB125" with two lines, two movements of one pallet type and one of another,
    // three notes entered as C, A, B, and the letterhead, subscriber id and bank details.
    quint32 fillNote()
    {
        // Add1 is left blank and a post code is given, so the letterhead has both a gap to close
        // and a code to join to Add3.
        writeFile(m_dataSet.path() + QStringLiteral("/Bramb.Ini"),
                  "[SPECS]\nUser=Rivier Plaas\nAdd1=\nAdd2=Posbus 12\nAdd3=Ceres\nPCode=6835\nTelephone=023 111\n"
                  "VatNo=4123\n");
        // LastUsed is the same 3 as the DataSetNumber of the record with the bank name below.
        writeFile(m_dataSet.programDir() + QStringLiteral("/Bramb.Ini"), "[USER]\nLastUsed=3\n");
        // The 12345 stored here is the part before the star in the printed number 12345*AB125.
        add(ACCESS_MrSpec(), [] {
            setText(RSPEC().VuvuVadDataDirectory, "12345");
            setText(RSPEC().GABNr, "4049929000001");
        });
        add(ACCESS_QzS92(), [] {
            S92().DataSetNumber = 3;
            setText(S92().BankName, "Landbank");
        });
        add(ACCESS_MrMark(), [] { setText(MARK().Description, "Joburg Mark"); });
        // Read from the buffer after the insert, because the note below refers to the market by
        // this number.
        const qint32 market = MARK().MarketNumber;
        add(ACCESS_MrCrop(), [] {
            setText(CROP().CropCode, "APL");
            setText(CROP().Description, "Appels");
        });
        const quint32 crop = CROP().CropNumber;
        add(ACCESS_MrDelNH(), [&] {
            setText(DELNH().DNNumber, "AB125");
            DELNH().DNDate = rt::dayNumber(2026, 3, 4);
            DELNH().MarketNumber = market;
            DELNH().CratesOut = 40;
        });
        const quint32 note = DELNH().HAutoNumber;
        struct Line { const char *pallet; double qty; };
        // Entered in falling order, with numbers that differ only in the 18th character, so a sort
        // on a shortened number would leave them as entered. One quantity is whole and one is not,
        // which puts both number formats on one note; the total is 3 + 2.5 = 5.5.
        for (const Line l : {Line{"ABCDEFGHIJKLM00002", 3}, Line{"ABCDEFGHIJKLM00001", 2.5}})
            add(ACCESS_MrDelND(), [&] {
                DELND().HAutoNumber = note;
                setText(DELND().PalletNo, l.pallet);
                DELND().QtyLoaded = l.qty;
                DELND().CropNumber = crop;
            });
        struct Move { quint32 type; const char *text; quint32 in, out; };
        // Type 7 stands on both sides of type 3, so its movements have to be brought together: in
        // 2 + 4 = 6, out 5 + 6 = 11. Its two descriptions differ to show which one is kept.
        for (const Move m : {Move{7, "Chep first", 2, 5}, Move{3, "Wooden", 1, 0}, Move{7, "Chep last", 4, 6}})
            add(ACCESS_MrPalT(), [&] {
                PALT().HAutoNumber = note;
                PALT().PalNumber = m.type;
                setText(PALT().Description, m.text);
                PALT().CountIn = m.in;
                PALT().CountOut = m.out;
            });
        struct Note { const char *code, *text, *amount; };
        // The amounts add up to -700 + 15.5 + 0 = -684.5, so a negative amount, a fraction and a
        // zero all take part in the total.
        for (const Note n : {Note{"C", "Cooling", "-700"}, Note{"A", "Admin", "15.5"}, Note{"B", "Bags", "0"}}) {
            // The text belongs to the note code's own record. The row added next ties that code to
            // this delivery note with an amount and a quantity.
            add(ACCESS_MrNotes(), [&] {
                setText(NOTES().NoteCode, n.code);
                setText(NOTES().Description, n.text);
            });
            add(ACCESS_MrDNNote(), [&] {
                DNNOTE().HAutoNumber = note;
                setText(DNNOTE().NoteCode, n.code);
                // An assertion in this lambda leaves the lambda only; add() would still insert the
                // row, with the failure recorded.
                ASSERT_TRUE(rt::Decimal::fromString(QString::fromLatin1(n.amount))->toPackedBcd(DNNOTE().Amount, 7, 2));
                ASSERT_TRUE(rt::Decimal::fromInt(1).toPackedBcd(DNNOTE().Qty, 7, 3));
            });
        }
        return note;
    }

    dicttest::DataSet m_dataSet;
    qint16 m_language = 1;
    QString m_programDir, m_dataDir;
    zrv01::ReportProcedure::Previewer m_previewer;
    // The first two lists and m_proposed grow by one per printout. m_messages holds the texts of
    // the boxes that were accepted, without the target question.
    QStringList m_pdfs, m_reportNames, m_messages;
    QStringList m_proposed;   // the names Save As proposes
    // Never reset within a test, so after several runs it tells only that one of them asked.
    bool m_targetAsked = false;
};

TEST_F(Printouts, TheNoteGathersItsLetterheadLinesPalletsAndNotes)
{
    const quint32 note = fillNote();
    // Gathers straight on the test's thread, without printing. The second argument decides whether
    // the notes are gathered too.
    const zrv05::DeliveryNotePrint p = zrv05::gatherDeliveryNote(note, true);
    ASSERT_TRUE(p.found);
    EXPECT_EQ(p.noteNumber, QStringLiteral("12345*AB125"));
    // Add1 blank: Add2 moves up, Add3 with the post code takes its place.
    EXPECT_EQ(p.letterhead.add1, QStringLiteral("Posbus 12"));
    // Add3 and the post code joined by a space, one place up from where Add3 was entered.
    EXPECT_EQ(p.letterhead.add2, QStringLiteral("Ceres 6835"));
    EXPECT_TRUE(p.letterhead.add3.isEmpty());
    // Lines sorted on the whole pallet number, numbered in that order.
    ASSERT_EQ(p.lines.size(), 2U);
    EXPECT_EQ(p.lines[0].pallet, QStringLiteral("ABCDEFGHIJKLM00001"));
    EXPECT_EQ(p.lines[0].number, 1);
    EXPECT_EQ(p.lines[1].crop, QStringLiteral("Appels"));
    EXPECT_EQ(p.loadedTotal, *rt::Decimal::fromString(u"5.5"));
    // Movements per type, in type order, counts added, the last description read.
    ASSERT_EQ(p.pallets.size(), 2U);
    EXPECT_EQ(p.pallets[0].type, 3U);
    // Type 7 comes second because the types are in rising order. Its text is that of the movement
    // entered last, while the counts are those of both.
    EXPECT_EQ(p.pallets[1].description, QStringLiteral("Chep last"));
    EXPECT_EQ(p.pallets[1].in, 6);
    EXPECT_EQ(p.pallets[1].out, 11);
    EXPECT_EQ(p.palletHead, QStringLiteral("Pallets"));
    // Notes in code order.
    ASSERT_EQ(p.notes.size(), 3U);
    EXPECT_EQ(p.notes[0].text, QStringLiteral("Admin"));
    EXPECT_EQ(p.notes[2].text, QStringLiteral("Cooling"));
    EXPECT_EQ(p.notesTotal, *rt::Decimal::fromString(u"-684.5"));
    EXPECT_TRUE(zrv05::gatherDeliveryNote(note, false).notes.empty());
    // No note has this number. The caller learns it from found, which must be false.
    EXPECT_FALSE(zrv05::gatherDeliveryNote(note + 100, true).found);
}

TEST_F(Printouts, AddressLinesCloseUpOnlyOnTheDeliveryNote)
{
    // The address lines of one ini file and what they become. With closeUp a blank first line
    // moves the others up by one place only: Add3 alone ends on the second line, not on the first.
    struct Case { const char *ini; const char *add1, *add2, *add3; bool closeUp; };
    const Case cases[] = {
        {"Add2=Two\nAdd3=Three\nPCode=1234\n", "Two", "Three 1234", "", true},
        {"Add3=Three\n", "", "Three", "", true},
        {"Add1=One\nAdd2=Two\nAdd3=Three\n", "One", "Two", "Three", true},
        {"Add2=Two\nAdd3=Three\n", "", "Two", "Three", false},
    };
    for (const Case &c : cases) {
        // Replaces the ini file of the case before, so no line of it carries over.
        writeFile(m_dataSet.path() + QStringLiteral("/Bramb.Ini"), QByteArray("[SPECS]\n") + c.ini);
        const zrv05::Letterhead l = zrv05::readLetterhead(c.closeUp);
        // Compared trimmed, so blanks around a line, as may stay where no post code follows, do
        // not count.
        EXPECT_EQ(l.add1.trimmed(), QString::fromLatin1(c.add1)) << c.ini;
        EXPECT_EQ(l.add2.trimmed(), QString::fromLatin1(c.add2)) << c.ini;
        EXPECT_EQ(l.add3.trimmed(), QString::fromLatin1(c.add3)) << c.ini;
    }
}

// With a fraction as wide as -10,000,000.000, a year's deliveries of a large farm.
TEST_F(Printouts, QuantitiesShowDecimalsOnlyWithAFraction)
{
    // A whole quantity has the same picture as a line and as a total. With a fraction the two
    // differ: 2.5 on a line takes @n15.3b, a total of 5.5 takes @n-15.3. Zero counts as whole.
    EXPECT_EQ(zrv05::lineQuantityPicture(3), QStringLiteral("@n13"));
    EXPECT_EQ(zrv05::lineQuantityPicture(2.5), QStringLiteral("@n15.3b"));
    EXPECT_EQ(zrv05::totalQuantityPicture(rt::Decimal::fromInt(5)), QStringLiteral("@n13"));
    EXPECT_EQ(zrv05::totalQuantityPicture(*rt::Decimal::fromString(u"5.5")), QStringLiteral("@n-15.3"));
    EXPECT_EQ(zrv05::totalQuantityPicture(rt::Decimal::fromInt(0)), QStringLiteral("@n13"));
}

TEST_F(Printouts, PicturesAreFoundOnlyInsideTheDataSet)
{
    // The content is no real picture, so the lookup cannot depend on reading it.
    writeFile(m_dataSet.path() + QStringLiteral("/logo.png"), "x");
    const QString inside = QDir(m_dataSet.path()).absoluteFilePath(QStringLiteral("logo.png"));
    EXPECT_EQ(zrv05::dataSetPicture(QStringLiteral("logo.png")), inside);
    // Of a path with a drive and folders only the last name counts, looked up in the data set's
    // own folder.
    EXPECT_EQ(zrv05::dataSetPicture(QStringLiteral("C:\\Pictures\\logo.png")), inside);
    // A name that climbs with backslashes and dots gives an empty path. An absolute one with
    // slashes comes back as a path below the data folder, although this test writes no file of
    // that name.
    EXPECT_TRUE(zrv05::dataSetPicture(QStringLiteral("..\\..\\etc\\passwd")).isEmpty());
    EXPECT_TRUE(zrv05::dataSetPicture(QStringLiteral("/etc/passwd")).endsWith(u"/passwd"));
    EXPECT_TRUE(zrv05::dataSetPicture(QStringLiteral("/etc/passwd")).startsWith(QDir(m_dataSet.path()).absolutePath()));
    EXPECT_TRUE(zrv05::dataSetPicture(QStringLiteral("   ")).isEmpty());
}

TEST_F(Printouts, TheDeliveryNotePrintsItsNumberQuantitiesPalletsAndNotes)
{
    const quint32 note = fillNote();
    DELNH().HAutoNumber = note;
    // The printout takes no argument: the note's number in the DELNH buffer tells it what to
    // print, so the number is set inside the procedure, right before the call.
    run([note] {
        DELNH().HAutoNumber = note;
        PRINTDELIVERYCOUNTWITHNOTES();
    });
    EXPECT_TRUE(m_targetAsked);
    ASSERT_EQ(m_reportNames, QStringList{QStringLiteral("PrintDeliveryCountWithNotes")});
    // Saving proposes the printout's title as the user reads it, never its internal name.
    EXPECT_EQ(m_proposed, QStringList{QStringLiteral("Delivery Note.pdf")});
    const QString text = pdfText();
    EXPECT_TRUE(text.contains(u"12345*AB125")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"ABCDEFGHIJKLM00001"));
    EXPECT_TRUE(text.contains(u"ABCDEFGHIJKLM00002"));
    // The line of 2.5 and the total of 5.5 show three decimals, while the line of 3 on the same
    // note shows none.
    EXPECT_TRUE(text.contains(u"2.500"));
    EXPECT_TRUE(text.contains(u"5.500"));
    EXPECT_FALSE(text.contains(u"3.000"));
    EXPECT_TRUE(text.contains(u"Chep last"));
    EXPECT_TRUE(text.contains(u"Received"));
    EXPECT_LT(text.indexOf(u"Admin"), text.indexOf(u"Bags"));
    EXPECT_LT(text.indexOf(u"Bags"), text.indexOf(u"Cooling"));
    EXPECT_TRUE(text.contains(u"-700.00"));
    EXPECT_TRUE(text.contains(u"-684.50"));
    EXPECT_TRUE(text.contains(u"Received in good order"));

    // A no-notes member prints no notes; Afrikaans pallet heads.
    setLanguage(2);
    // A second printout in the same test. pdfText() reads the newest PDF, so the checks below see
    // this one only.
    run([note] {
        DELNH().HAutoNumber = note;
        PRINTDELIVERYNOCOUNTNONOTES();
    });
    const QString af = pdfText();
    EXPECT_TRUE(af.contains(u"Pallette")) << af.toStdString();
    EXPECT_TRUE(af.contains(u"Ontvang"));
    EXPECT_TRUE(af.contains(u"Gelewer"));
    // The note still has its three notes on file; this layout leaves them out.
    EXPECT_FALSE(af.contains(u"Cooling"));
}

TEST_F(Printouts, ACancelledTargetPrintsNothing)
{
    const quint32 note = fillNote();
    // Target 4 is Cancel. The response is checked inside the procedure, right after the printout
    // has returned.
    run([note] {
        DELNH().HAutoNumber = note;
        PRINTDELIVERYCOUNTNONOTES();
        EXPECT_EQ(GLOBALRESPONSE(), ResponseCancelled);
    }, 4);
    EXPECT_TRUE(m_targetAsked);
    // No PDF means that the previewer was not called at all.
    EXPECT_TRUE(m_pdfs.isEmpty());
}

TEST_F(Printouts, WholeLinesAndTotalsPrintWithoutDecimals)
{
    add(ACCESS_MrDelNH(), [] { setText(DELNH().DNNumber, "W1"); });
    const quint32 note = DELNH().HAutoNumber;
    // Two whole quantities add up to a whole total, 3 + 2 = 5, so neither the lines nor the total
    // should show decimals.
    for (const double q : {3.0, 2.0})
        add(ACCESS_MrDelND(), [&] {
            DELND().HAutoNumber = note;
            DELND().QtyLoaded = q;
        });
    run([note] {
        DELNH().HAutoNumber = note;
        PRINTDELIVERYNOCOUNTWITHNOTES();
    });
    const QString text = pdfText();
    EXPECT_FALSE(text.contains(u".000")) << text.toStdString();
    // This pattern would also find the 5 of 5.000; together with the check above it proves a plain
    // 5.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b5\\b"))));
    EXPECT_TRUE(text.contains(u"0.00"));   // the notes total of a note without notes
}

TEST_F(Printouts, MixedPalletsPrintTheirContentsMarkedAndCountOnce)
{
    add(ACCESS_MrDelNH(), [] { setText(DELNH().DNNumber, "PL1"); });
    const quint32 note = DELNH().HAutoNumber;
    struct Pallet { const char *number; qint32 cartons; quint8 mixed; };
    // One mixed pallet with contents, one plain pallet, and one mixed pallet without contents. The
    // count of 99 on the first differs from its contents, to show which of the two is used.
    for (const Pallet p : {Pallet{"MIXEDPALLET0000001", 99, 1}, Pallet{"PLAINPALLET0000001", 40, 0},
                           Pallet{"EMPTYMIXED00000001", 10, 1}})
        add(ACCESS_MrPallet(), [&] {
            setText(PALL().PalletNumber, p.number);
            PALL().HAutoNumber = note;
            PALL().Cartons = p.cartons;
            PALL().MixedPallet = p.mixed;
            setText(PALL().CropCode, "APL");
        });
    struct Content { const char *grade; qint32 cartons; };
    // Three rows for the first pallet, 60 cartons together. EMPTYMIXED00000001 gets none.
    for (const Content c : {Content{"G1", 10}, Content{"G2", 20}, Content{"G3", 30}})
        add(ACCESS_MrPallC(), [&] {
            setText(PALC().PalletNumber, "MIXEDPALLET0000001");
            setText(PALC().GradeCode, c.grade);
            PALC().Cartons = c.cartons;
        });
    const zrv05::NotePallets p = zrv05::gatherNotePallets(note);
    // The mixed pallet without contents counts among the three pallets but adds no cartons and no
    // entry. The four entries are three contents rows and the plain pallet.
    EXPECT_EQ(p.totalPallets, 3);
    EXPECT_EQ(p.totalCartons, 100);   // 10 + 20 + 30 + 40: neither mixed pallet's own count
    ASSERT_EQ(p.entries.size(), 4U);
    EXPECT_TRUE(p.entries[0].mixed);
    EXPECT_EQ(p.entries[2].grade, QStringLiteral("G3"));
    EXPECT_FALSE(p.entries[3].mixed);

    run([note] {
        DELNH().HAutoNumber = note;
        PRINTDELIVERYPALLETS();
    });
    // The pallet list goes straight to the previewer, without the question about the target.
    EXPECT_FALSE(m_targetAsked);
    const QString text = pdfText();
    // The number is repeated on each of the pallet's three contents rows.
    EXPECT_EQ(text.count(u"MIXEDPALLET0000001"), 3) << text.toStdString();
    EXPECT_EQ(text.count(u"PLAINPALLET0000001"), 1);
    EXPECT_FALSE(text.contains(u"EMPTYMIXED"));
    // The layout decides how many blanks stand before the figure, so any number is accepted; the
    // word boundary keeps 3 from matching a longer number such as 30.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Total Pallets \\.:\\s+3\\b"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Total Cartons \\.:\\s+100\\b"))));
}

// A pallet number of 18 of the widest capitals prints whole: it ends before the quantity on the
// delivery notes and before the crop code on the pallet list, and every column stays on the page.
TEST_F(Printouts, WidePalletNumbersPrintWholeBeforeTheNextColumn)
{
    const QString wide(18, QLatin1Char('W'));
    add(ACCESS_MrCrop(), [] {
        setText(CROP().CropCode, "APL");
        setText(CROP().Description, "Appels");
    });
    const quint32 crop = CROP().CropNumber;
    add(ACCESS_MrDelNH(), [] { setText(DELNH().DNNumber, "WP1"); });
    const quint32 note = DELNH().HAutoNumber;
    add(ACCESS_MrDelND(), [&] {
        DELND().HAutoNumber = note;
        setText(DELND().PalletNo, wide.toLatin1().constData());
        DELND().QtyLoaded = 2.5;
        DELND().CropNumber = crop;
    });
    {
        // Codes of the widest letters, not on file, as the pallet import stores a file's codes.
        const rt::ReferencesNotChecked asImported;
        // The crop and variety codes have no records of their own, so this insert runs while
        // asImported is in scope; the end of the block ends the exemption.
        add(ACCESS_MrPallet(), [&] {
            setText(PALL().PalletNumber, wide.toLatin1().constData());
            PALL().HAutoNumber = note;
            PALL().Cartons = 40;
            setText(PALL().CropCode, "MMMM");
            setText(PALL().VarietyCode, "WWWW");
        });
    }

    // The four layouts share one set of columns to test, so one number has to fit in all of them.
    // Each round reads the PDF it has just printed.
    for (void (*print)() : {PRINTDELIVERYCOUNTWITHNOTES, PRINTDELIVERYCOUNTNONOTES, PRINTDELIVERYNOCOUNTWITHNOTES,
                            PRINTDELIVERYNOCOUNTNONOTES}) {
        run([note, print] {
            DELNH().HAutoNumber = note;
            print();
        });
        const auto words = pdfWords();
        // Adds the layout's name to a failure, as the checks are the same in each round.
        SCOPED_TRACE(m_reportNames.back().toStdString());
        expectApart(words, {wide, QStringLiteral("2.500"), QStringLiteral("Appels")});
        // 8 x 72 = 576 points, half an inch beyond the end of the body at 540: a column pushed to
        // the right shows up here even if no two words touch.
        for (const Word &w : words)
            EXPECT_LT(w.xMax, 8.0 * 72) << w.text.toStdString();   // the body ends at 7.5 inches
    }

    run([note] {
        DELNH().HAutoNumber = note;
        PRINTDELIVERYPALLETS();
    });
    expectApart(pdfWords(), {wide, QStringLiteral("MMMM"), QStringLiteral("WWWW"), QStringLiteral("40")});
}

// A pallet built with one content row prints as that row: its pack, and no mixed mark.
TEST_F(Printouts, APalletOfOneContentRowPrintsUnmarked)
{
    add(ACCESS_MrDelNH(), [] { setText(DELNH().DNNumber, "PL2"); });
    const quint32 note = DELNH().HAutoNumber;
    // Marked as mixed and given no cartons of its own, so the 12 expected below can come only from
    // the contents row.
    add(ACCESS_MrPallet(), [&] {
        setText(PALL().PalletNumber, "ONEROW");
        PALL().HAutoNumber = note;
        PALL().MixedPallet = 1;
    });
    add(ACCESS_MrPallC(), [] {
        setText(PALC().PalletNumber, "ONEROW");
        setText(PALC().PackCode, "CT");
        PALC().Cartons = 12;
    });
    const zrv05::NotePallets p = zrv05::gatherNotePallets(note);
    ASSERT_EQ(p.entries.size(), 1U);
    // The mark follows the number of contents rows, not the MixedPallet flag, which is 1 here.
    EXPECT_FALSE(p.entries[0].mixed);
    EXPECT_EQ(p.entries[0].pack, QStringLiteral("CT"));
    EXPECT_EQ(p.totalCartons, 12);
}

// Adds a note with payments, costs and advices to the printouts fixture. Its figures are chosen so
// that a cost counted twice, a foreign cost or the wrong source of a quantity changes an expected
// result.
class SalesDetail : public Printouts
{
protected:
    // Note "SD1": 100 units loaded; a payment with two lines for it and costs of 30 + 20 for it
    // (and 99 for another note); line 1 loaded 40, sold 30, destroyed 5, rejected 2, income 300,
    // with three advices; line 2 loaded 60 without advices.
    void fillSales()
    {
        add(ACCESS_MrDelNH(), [] {
            setText(DELNH().DNNumber, "SD1");
            DELNH().DNDate = rt::dayNumber(2026, 5, 6);
            DELNH().UnitsLoaded = 100;
            DELNH().TotalSales = 300;
        });
        m_note = DELNH().HAutoNumber;
        struct L { double loaded, sold, destroyed, rejected, income; };
        for (const L l : {L{40, 30, 5, 2, 300}, L{60, 0, 0, 0, 0}}) {
            add(ACCESS_MrDelND(), [&] {
                setText(DELND().DNNumber, "SD1");
                DELND().HAutoNumber = m_note;
                DELND().QtyLoaded = l.loaded;
                DELND().QtySold = l.sold;
                DELND().Destroyed = l.destroyed;
                DELND().ExportRejected = l.rejected;
                DELND().SalesIncome = l.income;
            });
            // Kept as plain numbers in the order of entry: index 0 is the line with the advices,
            // index 1 the one without.
            m_lines.push_back(rt::test::packed(DELND().ItemAutoNumber));
        }
        // The advices add up to 30.25, while the line itself says 30 sold. The average of 8 and
        // the shortage of 3 come out only with the line's own figure.
        for (const double qty : {10.0, 12.0, 8.25})
            add(ACCESS_MrSAdv(), [&] {
                SADV().ItemAutoNumber = m_lines[0];
                SADV().QtySold = qty;
                SADV().PriceSold = 10;
                SADV().SalesIncome = qty * 10;
            });
        // Two rows of payment 9 lead to the same note, so costs gathered once per payment row
        // would double from 50 to 100.
        for (int i = 0; i < 2; ++i)
            add(ACCESS_MrPayD(), [&] {
                PAYD().PayAutoNumber = 9;
                setText(PAYD().DnNumber, "SD1");
                PAYD().DetailCostNumber = i + 1;   // lines of the payment form
                PAYD().ItemAutoNumber = m_lines[size_t(i)];
            });
        struct C { const char *dn; double amount; };
        // The foreign cost belongs to the same payment 9, so only the delivery number keeps the 99
        // out of the 30 + 20 = 50.
        for (const C c : {C{"SD1", 30}, C{"SD1", 20}, C{"OTHER", 99}})
            add(ACCESS_MrPayC(), [&] {
                PAYC().PayAutoNumber = 9;
                setText(PAYC().DnNumber, c.dn);
                PAYC().CostAmount = c.amount;
            });
    }
    // Copies the whole work file in key order. It must be called within the procedure that filled
    // the file.
    std::vector<MrW50Record> workRows()
    {
        std::vector<MrW50Record> rows;
        EXPECT_TRUE(ACCESS_MrW50().open());
        // Clearing the buffer first makes the key start from its lowest values, so reading begins
        // at the first row and not after one left in the buffer.
        ACCESS_MrW50().file().clearBuffer();
        ACCESS_MrW50().file().setFromBuffer(W50_HAUTONUMBERKEY);
        while (ACCESS_MrW50().next())
            rows.push_back(W50());
        ACCESS_MrW50().close();
        return rows;
    }
    quint32 m_note = 0;
    std::vector<qint32> m_lines;
};

TEST_F(SalesDetail, LinesTakeTheirShareOfTheCostsAndTheirAveragePrice)
{
    fillSales();
    qint64 filled = 0;
    // The work file is the procedure thread's own: filled and read there.
    std::vector<MrW50Record> rows;
    run([&] {
        filled = zrv05::fillSalesDetail(QStringLiteral("SD1"));
        rows = workRows();
    });
    // One row for the note and one for each of its two lines; the advices get no row here.
    // Asserted before the rows are indexed.
    ASSERT_EQ(filled, 3) << m_messages.join(u'|').toStdString();
    ASSERT_EQ(rows.size(), 3U);
    const MrW50Record noteRow = rows[0], first = rows[1], second = rows[2];
    EXPECT_EQ(rt::test::packed(noteRow.ItemAutoNumber), 0);
    EXPECT_EQ(rt::test::packed(noteRow.TotalSales), 300);
    EXPECT_EQ(rt::test::packed(first.ItemAutoNumber), m_lines[0]);
    EXPECT_DOUBLE_EQ(rt::test::packed(first.CostAmount), 20);           // 50 x 40 / 100, the payment counted once
    EXPECT_DOUBLE_EQ(rt::test::packed(first.AveIncome), 8);             // (300 - 20) / (30 + 5)
    EXPECT_DOUBLE_EQ(rt::test::packed(first.QtyShort), 3);              // 40 - (30 + 5 + 2): rejected is not short
    // The second line's share is 50 x 60 / 100 = 30, so both shares together give back the whole
    // 50.
    EXPECT_DOUBLE_EQ(rt::test::packed(second.CostAmount), 30);
    EXPECT_DOUBLE_EQ(rt::test::packed(second.AveIncome), 0);            // nothing sold or destroyed
    // An unknown number must leave no rows, and none of the three from the first fill may show.
    run([&] {
        filled = zrv05::fillSalesDetail(QStringLiteral("NONE"));
        rows = workRows();
    });
    EXPECT_EQ(filled, 0);
    EXPECT_TRUE(rows.empty());
}

TEST_F(SalesDetail, TheReportPrintsEachLineOnceWithItsAdvicesUnderIt)
{
    fillSales();
    // Starts with one blank row, so the final check for an empty list also proves that the work
    // file was read.
    std::vector<MrW50Record> after{MrW50Record{}};
    run([&] {
        PRNSALESDETAIL1(QStringLiteral("SD1"));
        after = workRows();
    });
    ASSERT_EQ(m_reportNames, QStringList{QStringLiteral("PrintSalesDetail1")});
    const QString text = pdfText();
    EXPECT_TRUE(text.contains(u"From Delivery# SD1 to SD1")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"20.00"));
    EXPECT_TRUE(text.contains(u"8.00"));
    // A quantity of one advice. It stands on no delivery line, so finding it shows that the
    // advices were printed.
    EXPECT_TRUE(text.contains(u"8.250"));
    EXPECT_TRUE(text.contains(u"0.000"));          // the line without advices
    EXPECT_EQ(text.count(u"SD1"), 2 + 1);          // the range line and the note's heading
    EXPECT_TRUE(after.empty());                    // emptied again afterwards
    // A number without a note shows nothing.
    run([] { PRNSALESDETAIL1(QStringLiteral("NONE")); });
    // Still the one report of the first run; the second showed neither a report nor a message.
    EXPECT_EQ(m_reportNames.size(), 1);
    EXPECT_TRUE(m_messages.isEmpty());
}

} // namespace
