/*
 * Exercises the previewer's logic without opening a window. ScriptedPreviewer overrides the points
 * where the object would ask, write, print or touch its window: questions and pop-ups are answered
 * from lists the test fills, and the calls are recorded. The fixture writes a three-page report
 * into a temporary directory and makes that the current one, because proposed file names are
 * resolved against it. A test queues its answers, presses a button through a TAKE method, then
 * reads the records and the options the press left in PREVIEWPARMS. A pop-up or question without a
 * queued answer counts as cancelled.
 */
#include "base/services/previewer/premiere.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "previewerfixture.h"
#include "runtime/office/premierepdfoptions.h"
#include "runtime/testsupport/printers.h"
#include "runtime/testsupport/tempdir.h"

namespace {

using namespace zrv01;

// The previewer object with scripted answers in place of the window: pop-up choices and
// question answers are taken in turn, and what it would write or print is recorded.
class ScriptedPreviewer : public PREMIERE
{
public:
    // Item numbers count from 1, and 0 means the menu was dismissed.
    std::vector<int> popupChoices;
    std::vector<QString> popups;
    // Here answer and answer2 are the texts proposed when the question opened, not what was typed
    // in reply.
    struct Question { QString prompt, answer, filter, prompt2, answer2; };
    std::vector<Question> questions;          // what was asked
    // A null text with true accepts the proposed answer, while an empty but non-null text would
    // replace it.
    std::vector<std::pair<bool, QString>> replies;   // confirmed?, answer typed
    // Unlike replies this is not used up: it goes into every confirmed question that has a second
    // field until the test resets it.
    QString typedPassword;                    // typed as the second answer when not null
    std::vector<std::pair<SaveFormat, QStringList>> written;
    std::vector<std::pair<QStringList, int>> printed;
    std::vector<QString> errors;
    QString searchText;
    bool closed = false;
    bool hidden = false;

protected:
    int POPUP(const QString &items) override
    {
        popups.push_back(items);
        if (popupChoices.empty())
            return 0;
        const int c = popupChoices.front();
        popupChoices.erase(popupChoices.begin());
        return c;
    }
    // The answer parameter works both ways: it arrives holding the proposal and leaves holding the
    // reply. The question is therefore recorded before anything is changed, so tests can check
    // what was proposed.
    int GETDATA(const QString &prompt, QString &answer, const QString &filter, const QString &prompt2,
                QString *answer2) override
    {
        questions.push_back({prompt, answer, filter, prompt2, answer2 ? *answer2 : QString()});
        if (replies.empty())
            return 0;
        const auto [ok, typed] = replies.front();
        replies.erase(replies.begin());
        if (ok && !typed.isNull())
            answer = typed;
        // A question with one field passes no answer2, so the pointer is tested before it is
        // written through.
        if (ok && answer2 && !typedPassword.isNull())
            *answer2 = typedPassword;
        return ok ? 1 : 0;
    }
    // No file is made; the returned name is the one PREVIEWPARMS holds for the format at that
    // moment. Pages are recorded by base name so that expectations do not depend on the temporary
    // directory.
    QString CREATEFROMQUEUE(SaveFormat format, const PRINTPREVIEWFILEQUEUE &pages) override
    {
        QStringList names;
        for (const QString &f : pages.fileNames())
            names << QFileInfo(f).fileName();
        written.emplace_back(format, names);
        return formatFileName(PREVIEWPARMS, format);
    }
    qint32 PRINTREPORTTOPAPER(const PRINTPREVIEWFILEQUEUE &pages, qint32 copies) override
    {
        QStringList names;
        for (const QString &f : pages.fileNames())
            names << QFileInfo(f).fileName();
        printed.emplace_back(names, copies);
        return 0;
    }
    QString SEARCHENTRYTEXT() const override { return searchText; }
    void CLOSEWINDOW() override { closed = true; }
    void HIDEWINDOW(bool hide) override { hidden = hide; }
    void SHOWERROR(const QString &text) override { errors.push_back(text); }
};

class PremiereTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the directory changes, since TearDown has to go back to it.
        cwd = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        pages = zrv01::test::writeThreePageReport(dir.path());
        // The previewer keeps a pointer to the queue, not a copy. The fixture declares pages
        // before p, so the queue outlives the object using it.
        p.WMFQ = &pages;
        p.PREVIEWPARMS = PREMIEREPREVIEWEROPTIONS::forReport(QStringLiteral("PrintCropDeliveries"), nullptr);
        p.PDFENGINE = QStringLiteral("Brindlemarsh");
        p.OFFICEENGINE = QStringLiteral("Office Inside");
        p.CONTROLS.saveAs = 20;
        p.CONTROLS.print = 22;
        p.CONTROLS.close = 26;
        p.CONTROLS.pdf = 29;
        p.CONTROLS.excel = 28;
        p.CONTROLS.word = 27;
        // INIT comes last, when the queue and options are in place; all pages count as selected
        // after it.
        p.INIT();
    }
    // Runs before the fixture's members are destroyed, so the process has left the temporary
    // directory by the time dir goes.
    void TearDown() override { ASSERT_TRUE(QDir::setCurrent(cwd)); }

    rt::test::TempDir dir;
    QString cwd;
    PRINTPREVIEWFILEQUEUE pages;
    ScriptedPreviewer p;
};

TEST(PremiereNames, CleanFileNameUnderPosixRules)
{
    rt::test::TempDir dir;
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Read back from Qt instead of taken from dir, because the current path can come back with
    // symbolic links resolved.
    const QString here = QDir::currentPath() + QLatin1Char('/');
    // For a bare name, -1 puts the current directory in front and -2 the folder from
    // DEFAULTFILEPATHNAME; a name with its own directory part keeps it. A backslash counts as a
    // separator, so it becomes a slash and not an underscore. Each other forbidden character gives
    // one underscore, and a comma does too unless ALLOWCOMMAS is set.
    const struct { int defaultPath; const char *folder; bool commas; const char *name; QString full; } cases[] = {
        {-1, "", false, "PrintFarms.pdf", here + "PrintFarms.pdf"},
        {-1, "", false, "March, 2024.pdf", here + "March_ 2024.pdf"},
        {-1, "", true, "March, 2024.pdf", here + "March, 2024.pdf"},
        {-1, "", false, "reports/x.pdf", "reports/x.pdf"},
        {-1, "", false, "reports\\x.pdf", "reports/x.pdf"},
        {-1, "", false, "a:b?c*d<e>f|g\"h;i.pdf", here + "a_b_c_d_e_f_g_h_i.pdf"},
        {-2, "/srv/out", false, "x.xlsx", "/srv/out/x.xlsx"},
        {-2, "/srv/out/", false, "/data/y.docx", "/data/y.docx"},
        {-1, "", false, "reports/", "reports/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PREMIERE p;
        p.DEFAULTFILEPATH = c.defaultPath;
        p.DEFAULTFILEPATHNAME = QString::fromLatin1(c.folder);
        p.ALLOWCOMMAS = c.commas;
        EXPECT_EQ(p.CLEANFILENAME(QString::fromLatin1(c.name)), c.full);
    }
    const QString unique = PREMIERE().GETUNIQUEREPORTNAME();
    // The pattern wants six digits without a leading zero, so a number from 100000 to 999999.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^report-[1-9][0-9]{5}\\.pdf$")).match(unique).hasMatch()) << unique.toStdString();
    ASSERT_TRUE(QDir::setCurrent(cwd));
}

TEST(PremiereNames, PermissionBitsPerPdfEngine)
{
    // The same flags give different bits for each engine: 2 becomes 4 for Brindlemarsh, 3 for wpdf
    // and -3900 for pdf-tools. Engine names match in either case, and an engine that is not known
    // gives 0.
    const struct { const char *engine; int flags; int bits; } cases[] = {
        {"BRINDLEMARSH", 30, 60}, {"Brindlemarsh", 2, 4}, {"wpdf", 2, 3}, {"pdf-tools", 2, -3900},
        {"pdf-tools", 30, -4}, {"tarnu", 6, 9}, {"other", 30, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.engine << "/" << c.flags);
        EXPECT_EQ(rt::office::PREMIEREPDFOPTIONS().GETPERMISSIONS(QString::fromLatin1(c.engine), c.flags), c.bits);
    }
}

TEST_F(PremiereTest, AllPagesStartSelectedAndTickedPagesAreExactlyThoseOutput)
{
    EXPECT_EQ(p.SELECTWANTEDPAGES().count(), 3);
    p.TAKEPRINTBUTTON();
    ASSERT_EQ(p.printed.size(), 1u);
    EXPECT_EQ(p.printed[0].first, (QStringList{"page1.orvapage", "page2.orvapage", "page3.orvapage"}));

    // Everything is unticked first, then page 3 is ticked before page 1. The output still follows
    // the order of the queue, not the order of ticking.
    p.CHANGEALLSELECTION(0);
    p.SELECTPAGE(3, -1);
    p.SELECTPAGE(1, -1);
    p.TAKEPRINTBUTTON();
    EXPECT_EQ(p.printed[1].first, (QStringList{"page1.orvapage", "page3.orvapage"}));
}

TEST_F(PremiereTest, RightClickOffersThePageOfItsSlot)
{
    PRINTPREVIEWFILEQUEUE many;
    // Twenty entries repeat the same three files: the test needs many page numbers, not different
    // contents.
    for (int i = 0; i < 20; ++i)
        many.append(pages.at(i % 3));
    p.WMFQ = &many;
    // The selection has to be set up again for the new queue of 20 pages.
    p.INIT();
    p.VIEW.chooseLayoutEntry(6);
    // With page 7 in slot 1, slot 3 holds page 7 + 3 - 1 = 9, the page the checks below expect.
    p.SHOWPAGE(7);

    p.popupChoices = {2};
    p.CHANGEIMAGESELECTED(3, true);
    EXPECT_EQ(p.popups.back(), QStringLiteral("Zoom to this page|Unselect this page|Select only this page"));
    EXPECT_FALSE(p.isSelected(9));
    // Page 9 was just unselected, so the second item now offers to select it. Choice 3 leaves page
    // 9 as the sole selected page of the 20.
    p.popupChoices = {3};
    p.CHANGEIMAGESELECTED(3, true);
    EXPECT_EQ(p.popups.back(), QStringLiteral("Zoom to this page|Select this page|Select only this page"));
    for (int page = 1; page <= 20; ++page)
        EXPECT_EQ(p.isSelected(page), page == 9) << page;

    // Zooming goes to the one-page layout and makes the clicked page the current one.
    p.popupChoices = {1};
    p.CHANGEIMAGESELECTED(3, true);
    EXPECT_EQ(p.VIEW.layout(), 1);
    EXPECT_EQ(p.VIEW.pageNumber(), 9);
}

// The layout menu ticks the entry of the layout in use ("+" marks a ticked popup item).
TEST_F(PremiereTest, TheLayoutMenuTicksTheCurrentLayout)
{
    // The report has three pages, so the menu stops at the three-page layout.
    const struct
    {
        int entry;
        const char *menu;
    } cases[] = {
        {1, "+1 Page (page width)|1 Page (full page)|2 Pages|3 Pages"},
        {2, "1 Page (page width)|+1 Page (full page)|2 Pages|3 Pages"},
        {3, "1 Page (page width)|1 Page (full page)|+2 Pages|3 Pages"},
        {4, "1 Page (page width)|1 Page (full page)|2 Pages|+3 Pages"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        p.VIEW.chooseLayoutEntry(c.entry);
        // Dismissing the menu leaves the layout as it was set, so the recorded text shows the tick
        // for that entry.
        p.popupChoices = {0};
        p.TAKEPAGESVIEWBUTTON();
        EXPECT_EQ(p.popups.back(), QString::fromLatin1(c.menu));
    }
}

TEST_F(PremiereTest, SearchFindsTheNextPageHoldingTheText)
{
    p.searchText = QStringLiteral("pears");
    // Marks the text as a new search, for which the current page counts too.
    p.NEWSEARCH = true;
    p.takeSearch();
    EXPECT_EQ(p.VIEW.pageNumber(), 2);

    // The only hit on the current page: found again by the next press only after the others.
    p.searchText = QStringLiteral("PLUMS");
    p.SHOWPAGE(3);
    p.NEWSEARCH = true;
    ASSERT_TRUE(p.findText(p.searchText, 0));
    EXPECT_EQ(p.findText(p.searchText, 0)->page, 3);
    // Step 0 starts on the current page, 1 on the page after it and -1 on the page before, going
    // round at the ends. From page 3 a text that stands on every page is found on page 1 going
    // forward and on page 2 going back, while PLUMS comes round to page 3 again. Case does not
    // matter.
    EXPECT_EQ(p.findText(p.searchText, 1)->page, 3);
    EXPECT_EQ(p.findText(QStringLiteral("Crop deliveries"), 1)->page, 1);
    EXPECT_EQ(p.findText(QStringLiteral("Crop deliveries"), -1)->page, 2);

    // Neither blank text nor text that is on no page moves the view away from page 1.
    p.searchText = QStringLiteral("   ");
    p.SHOWPAGE(1);
    p.takeSearch();
    EXPECT_EQ(p.VIEW.pageNumber(), 1);
    p.searchText = QStringLiteral("Bananas");
    p.takeSearch();
    EXPECT_EQ(p.VIEW.pageNumber(), 1);
}

TEST_F(PremiereTest, SaveAsProposesTheReportNameInTheCurrentDirectory)
{
    // The null text accepts the proposed name, so the file written is the one the question
    // suggested.
    p.replies = {{true, QString()}};
    p.TAKESAVEASBUTTON();
    ASSERT_EQ(p.questions.size(), 1u);
    EXPECT_EQ(p.questions[0].prompt, QStringLiteral("Filename"));
    EXPECT_EQ(p.questions[0].answer, QDir::currentPath() + QStringLiteral("/PrintCropDeliveries.pdf"));
    EXPECT_EQ(p.questions[0].filter, QStringLiteral("*.pdf"));
    EXPECT_EQ(p.questions[0].prompt2, QStringLiteral("Password"));
    ASSERT_EQ(p.written.size(), 1u);
    EXPECT_EQ(p.written[0].first, SaveFormat::Pdf);

    // Cancelling writes nothing.
    p.replies = {{false, QString()}};
    p.TAKESAVEASBUTTON();
    EXPECT_EQ(p.written.size(), 1u);
    // A typed name is cleaned; a name that is only a folder writes nothing and says so.
    p.replies = {{true, QStringLiteral("Sales March, 2024")}, {true, QStringLiteral("reports/")}};
    p.TAKEEXCELBUTTON();
    EXPECT_EQ(p.PREVIEWPARMS.EXCELFILENAME, QDir::currentPath() + QStringLiteral("/Sales March_ 2024.xlsx"));
    p.TAKEEXCELBUTTON();
    // These are the PDF of the first press and the workbook just saved; the name that was only a
    // folder added nothing.
    EXPECT_EQ(p.written.size(), 2u);
    EXPECT_EQ(p.errors.size(), 1u);
}

TEST_F(PremiereTest, ChoosingWordSavesAtOnceAndKeepsWordForTheNextPress)
{
    p.popupChoices = {2};                     // Excel, Word, PDF
    // Choosing from the menu uses the first reply itself, and the Save As press after it uses the
    // second.
    p.replies = {{true, QString()}, {true, QString()}};
    p.TAKESAVEASADVANCEDBUTTON();
    EXPECT_EQ(p.popups.back(), QStringLiteral("Excel|Word|PDF"));
    EXPECT_EQ(p.SAVEFORMAT, SaveFormat::Word);
    p.TAKESAVEASBUTTON();
    ASSERT_EQ(p.written.size(), 2u);
    EXPECT_EQ(p.written[0].first, SaveFormat::Word);
    EXPECT_EQ(p.written[1].first, SaveFormat::Word);
    EXPECT_EQ(p.questions[1].filter, QStringLiteral("*.docx"));
}

// A file is of the format its name says: a typed extension of an offered format chooses the
// format (and Save As keeps it), any other extension or none gets the chosen format's. The
// password typed protects the file written; the other formats' names and passwords stay.
TEST_F(PremiereTest, TheTypedNameSaysWhichFormatIsWritten)
{
    const QString here = QDir::currentPath() + QLatin1Char('/');
    // The extension is matched without regard to case but kept as typed. Only the last one counts:
    // afl1.pdf.bak ends in .bak, so Word's button makes it afl1.pdf.bak.docx. An .xls name is not
    // an offered format either and gets the button's extension.
    const struct
    {
        SaveFormat button;
        const char *typed;
        SaveFormat written;
        const char *name;
    } cases[] = {
        {SaveFormat::Excel, "afl1.pdf", SaveFormat::Pdf, "afl1.pdf"},
        {SaveFormat::Excel, "AFL1.PDF", SaveFormat::Pdf, "AFL1.PDF"},
        {SaveFormat::Pdf, "afl1.xlsx", SaveFormat::Excel, "afl1.xlsx"},
        {SaveFormat::Pdf, "afl1.Docx", SaveFormat::Word, "afl1.Docx"},
        {SaveFormat::Word, "afl1.xlsx", SaveFormat::Excel, "afl1.xlsx"},
        {SaveFormat::Excel, "afl1", SaveFormat::Excel, "afl1.xlsx"},
        {SaveFormat::Excel, "afl1.txt", SaveFormat::Excel, "afl1.txt.xlsx"},
        {SaveFormat::Pdf, "afl1.xls", SaveFormat::Pdf, "afl1.xls.pdf"},
        {SaveFormat::Word, "afl1.pdf.bak", SaveFormat::Word, "afl1.pdf.bak.docx"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // A press stores its name and password in the options, so each row starts from fresh ones.
        p.PREVIEWPARMS = PREMIEREPREVIEWEROPTIONS::forReport(QStringLiteral("PrintCropDeliveries"), nullptr);
        // Gives Excel an earlier password, so that rows writing another format can tell a kept
        // password from an overwritten one.
        p.PREVIEWPARMS.EXCELOPENPASSWORD = QStringLiteral("excel-kept");
        PREMIEREPREVIEWEROPTIONS before = p.PREVIEWPARMS;
        p.written.clear();
        p.typedPassword = QStringLiteral("geheim");
        p.replies = {{true, QString::fromLatin1(c.typed)}};
        if (c.button == SaveFormat::Excel)
            p.TAKEEXCELBUTTON();
        else if (c.button == SaveFormat::Word)
            p.TAKEWORDBUTTON();
        else
            p.TAKEPDFBUTTON();
        ASSERT_EQ(p.written.size(), 1u);
        EXPECT_EQ(p.written[0].first, c.written);
        EXPECT_EQ(p.SAVEFORMAT, c.written);
        EXPECT_EQ(formatFileName(p.PREVIEWPARMS, c.written), here + QString::fromLatin1(c.name));
        EXPECT_EQ(formatPassword(p.PREVIEWPARMS, c.written), QStringLiteral("geheim"));
        for (SaveFormat other : {SaveFormat::Pdf, SaveFormat::Excel, SaveFormat::Word})
            if (other != c.written && other != c.button) {
                EXPECT_EQ(formatFileName(p.PREVIEWPARMS, other), formatFileName(before, other));
                EXPECT_EQ(formatPassword(p.PREVIEWPARMS, other), formatPassword(before, other));
            }
        // When the name switched the format, the pressed button's own format must be untouched as
        // well. For afl1.pdf under the Excel button, the PDF gets the new name and password while
        // Excel keeps its earlier ones.
        if (c.button != c.written) {
            EXPECT_EQ(formatFileName(p.PREVIEWPARMS, c.button), formatFileName(before, c.button));
            EXPECT_EQ(formatPassword(p.PREVIEWPARMS, c.button), formatPassword(before, c.button));
        }
    }
    // Save As now writes the format the last name chose.
    p.typedPassword = QString();
    // The last row of the table ended on Word, so accepting the proposal writes Word again.
    p.replies = {{true, QString()}};
    p.written.clear();
    p.TAKESAVEASBUTTON();
    ASSERT_EQ(p.written.size(), 1u);
    EXPECT_EQ(p.written[0].first, SaveFormat::Word);
}

TEST_F(PremiereTest, TypedCopiesOutsideOneToAThousandAreRefused)
{
    // A printedCopies of 0 stands for a refusal: nothing is printed and one error is shown. The
    // upper limit itself is allowed, so 1000 prints, and text that is no number is refused like a
    // number out of range.
    const struct { const char *typed; int printedCopies; } cases[] = {
        {"3", 3}, {"1000", 1000}, {"0", 0}, {"-2", 0}, {"2000", 0}, {"many", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        p.printed.clear();
        p.errors.clear();
        // The second item of the print menu is the one that asks for a number of copies.
        p.popupChoices = {2};
        p.replies = {{true, QString::fromLatin1(c.typed)}};
        p.TAKEPRINTADVANCEDBUTTON();
        EXPECT_EQ(p.questions.back().prompt, QStringLiteral("Copies"));
        // The empty second prompt shows that this question has a single field.
        EXPECT_TRUE(p.questions.back().prompt2.isEmpty());
        if (c.printedCopies) {
            ASSERT_EQ(p.printed.size(), 1u);
            EXPECT_EQ(p.printed[0].second, c.printedCopies);
            EXPECT_TRUE(p.errors.empty());
        } else {
            EXPECT_TRUE(p.printed.empty());
            EXPECT_EQ(p.errors.size(), 1u);
        }
    }
}

TEST_F(PremiereTest, HiddenModeCarriesOutItsLettersWithoutAskingAndCloses)
{
    p.PREVIEWPARMS.HIDEWINDOW = 1;
    // Letters are carried out in turn and may be lower case: x saves the workbook, then p prints.
    p.PREVIEWPARMS.DESTINATION = QStringLiteral("xp");
    // A hidden run keeps to the selection too, so page 2 must be absent from the print.
    p.SELECTPAGE(2, 0);
    p.AUTOSTART();
    EXPECT_TRUE(p.hidden);
    EXPECT_TRUE(p.questions.empty());
    ASSERT_EQ(p.written.size(), 1u);
    EXPECT_EQ(p.written[0].first, SaveFormat::Excel);
    // With no question asked, the name is the one Save As would have proposed, with Excel's
    // extension.
    EXPECT_EQ(p.PREVIEWPARMS.EXCELFILENAME, QDir::currentPath() + QStringLiteral("/PrintCropDeliveries.xlsx"));
    ASSERT_EQ(p.printed.size(), 1u);
    EXPECT_EQ(p.printed[0].first, (QStringList{"page1.orvapage", "page3.orvapage"}));
    EXPECT_TRUE(p.closed);
}

TEST_F(PremiereTest, HiddenModeLetters)
{
    // The written list is in the order of the letters, so FWX must give PDF, Word, Excel. In QP
    // the unknown Q comes first, so the P after it no longer prints.
    const struct { const char *destination; std::vector<SaveFormat> written; int prints; } cases[] = {
        {"", {}, 1},                                  // blank prints
        {"D", {SaveFormat::Word}, 0},                 // D is Word
        {"FWX", {SaveFormat::Pdf, SaveFormat::Word, SaveFormat::Excel}, 0},
        {"E", {}, 0},                                 // e-mail is inactive: the window closes
        {"QP", {}, 0},                                // an unknown letter ends the chain and closes
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.destination);
        // Each row gets its own previewer, because the records and the closed flag would otherwise
        // carry over from the row before.
        ScriptedPreviewer h;
        h.WMFQ = &pages;
        h.PREVIEWPARMS = PREMIEREPREVIEWEROPTIONS::forReport(QStringLiteral("R"), nullptr);
        h.PDFENGINE = QStringLiteral("Brindlemarsh");
        h.OFFICEENGINE = QStringLiteral("Office Inside");
        h.CONTROLS = p.CONTROLS;
        h.INIT();
        // Hidden mode and its letters can be set after INIT, since AUTOSTART is the call that acts
        // on them.
        h.PREVIEWPARMS.HIDEWINDOW = 1;
        h.PREVIEWPARMS.DESTINATION = QString::fromLatin1(c.destination);
        h.AUTOSTART();
        std::vector<SaveFormat> formats;
        for (const auto &w : h.written)
            formats.push_back(w.first);
        // Comparing whole lists checks the order and the number of files as well as their formats.
        EXPECT_EQ(formats, c.written);
        EXPECT_EQ(int(h.printed.size()), c.prints);
        EXPECT_TRUE(h.closed);
        EXPECT_TRUE(h.questions.empty());
    }
}

} // namespace
