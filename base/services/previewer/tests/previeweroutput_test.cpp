/*
 * Checks how the previewer's pages are selected, printed and saved as PDF, workbook or text
 * document. Each test starts from the three-page report on disk, passes a selection of its page
 * files to the output functions, and inspects the result with qpdf, pdftotext and pdfinfo or by
 * unpacking the package. Those programs must be installed for the PDF checks to pass. Failures are
 * read from the error state of the current thread, which keeps its last error until cleared, so it
 * is cleared before calls whose own error matters.
 */
#include "base/services/previewer/previeweroutput.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "previewerfixture.h"
#include "runtime/core/threadcontext.h"
#include "runtime/office/tests/agiledecryptor.h"
#include "runtime/testsupport/filesizelimit.h"
#include "runtime/testsupport/printers.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/zipentries.h"

namespace {

using namespace zrv01;
using zrv01::test::runTool;

// Drops the folder, so expected lists need not know the test's temporary path.
QStringList names(const PRINTPREVIEWFILEQUEUE &queue)
{
    QStringList out;
    for (const QString &f : queue.fileNames())
        out << QFileInfo(f).fileName();
    return out;
}

// Extracts the text of a PDF: the final "-" makes pdftotext write to standard output, where
// runTool() collects it. The password goes in as the user password, and an empty one leaves the
// option out.
QByteArray pdfText(const QString &path, const QString &password = QString())
{
    QStringList args;
    if (!password.isEmpty())
        args << QStringLiteral("-upw") << password;
    args << path << QStringLiteral("-");
    QByteArray out;
    EXPECT_EQ(runTool(QStringLiteral("pdftotext"), args, &out), 0);
    return out;
}

class PreviewerOutput : public testing::Test
{
protected:
    void SetUp() override
    {
        pages = zrv01::test::writeThreePageReport(dir.path());
        options = PREMIEREPREVIEWEROPTIONS::forReport(QStringLiteral("PrintCropDeliveries"), nullptr);
        // An error left on this thread by an earlier test must not be taken for one raised here.
        rt::ThreadContext::current().clearError();
    }

    // Leaves out page 2, the one with the pears, so a test can prove the selection was followed by
    // finding no "Pears" in the output.
    PRINTPREVIEWFILEQUEUE firstAndLast() const { return selectWantedPages(pages, {1, 0, 1}); }

    rt::test::TempDir dir;
    // Holds file names, not page contents, so the files in `dir` must still be there when a writer
    // reads them.
    PRINTPREVIEWFILEQUEUE pages;
    PREMIEREPREVIEWEROPTIONS options;
};

TEST_F(PreviewerOutput, SelectedPagesGoOutInPageOrder)
{
    // Entries go by position: {1, 0, 1} drops page 2, while {0} speaks for page 1 alone.
    const struct { std::vector<qint32> active; QStringList pages; } cases[] = {
        {{1, 1, 1}, {"page1.orvapage", "page2.orvapage", "page3.orvapage"}},
        {{1, 0, 1}, {"page1.orvapage", "page3.orvapage"}},
        {{0, 0, 0}, {}},
        // A page without a selection entry counts as selected.
        {{0}, {"page2.orvapage", "page3.orvapage"}},
        {{}, {"page1.orvapage", "page2.orvapage", "page3.orvapage"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pages.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(names(selectWantedPages(pages, c.active)), c.pages);
    }
}

TEST_F(PreviewerOutput, CopiesOutsideOneToAThousandAreRefused)
{
    // Zero counts as one copy and 1000 is the last number accepted. A result of 0 means refusal,
    // which is why it is paired with an error code below.
    const struct { qint32 copies; int result; } cases[] = {{0, 1}, {1, 1}, {7, 7}, {1000, 1000},
                                                           {1001, 0}, {2000, 0}, {-1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.copies);
        // Without this, 2000 and -1 could pass on the error that 1001 left behind.
        rt::ThreadContext::current().clearError();
        EXPECT_EQ(copiesToPrint(c.copies), c.result);
        EXPECT_EQ(rt::ThreadContext::current().errorCode(), c.result ? 0 : previewerror::CopiesOutOfRange);
    }
}

TEST_F(PreviewerOutput, PrintsTheSelectedPagesOncePerCopy)
{
    QPrinter printer;
    // Printing to a PDF needs no real printer and leaves a file whose pages can be counted.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.file(QStringLiteral("printed.pdf")));
    ASSERT_TRUE(printPages(firstAndLast(), 2, printer, QStringLiteral("PrintCropDeliveries")));

    QByteArray count;
    ASSERT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), printer.outputFileName()}, &count), 0);
    // Two selected pages times two copies make four; the copies are real pages in the file, not a
    // setting for the printer.
    EXPECT_EQ(count.trimmed(), "4");
    const QByteArray text = pdfText(printer.outputFileName());
    // Each crop name stands once in the report, so its count equals the number of copies.
    EXPECT_EQ(text.count("Apples Golden"), 2);
    EXPECT_EQ(text.count("Plums Laetitia"), 2);
    EXPECT_FALSE(text.contains("Pears"));
    EXPECT_EQ(printer.docName(), QStringLiteral("PrintCropDeliveries"));
}

TEST_F(PreviewerOutput, NothingSelectedOrBadCopiesPrintNothingAndSaySo)
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.file(QStringLiteral("printed.pdf")));
    // Each call has a single fault: here the copies are valid and no page is selected, below all
    // pages are selected and the copies are out of range.
    EXPECT_FALSE(printPages(selectWantedPages(pages, {0, 0, 0}), 1, printer, QString()));
    EXPECT_EQ(rt::ThreadContext::current().errorCode(), previewerror::NoPagesSelected);
    EXPECT_EQ(rt::ThreadContext::current().errorText(), QStringLiteral("No pages are selected, so nothing was printed."));
    EXPECT_FALSE(printPages(pages, 1001, printer, QString()));
    EXPECT_EQ(rt::ThreadContext::current().errorCode(), previewerror::CopiesOutOfRange);
    // Qt creates the PDF once painting begins, so both refusals have to come before that.
    EXPECT_FALSE(QFile::exists(printer.outputFileName()));
}

// The password is kept as typed, its spaces at either end too.
TEST_F(PreviewerOutput, PdfOpensOnlyWithItsPasswordAndAllowsOnlyPrinting)
{
    options.PDFUSERPASSWORD = QStringLiteral(" Kraal-7 ");
    const QString file = dir.file(QStringLiteral("PrintCropDeliveries.pdf"));
    ASSERT_TRUE(writePagesFile(firstAndLast(), options, SaveFormat::Pdf, file))
        << rt::ThreadContext::current().errorText().toStdString();

    // For this option qpdf exits with 0 when the file needs a password that was not supplied.
    EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), file}), 0);
    QByteArray shown;
    // The same password without its outer spaces must fail; qpdf exits with 2 on errors.
    EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("--password=Kraal-7"), file}), 2);
    EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), QStringLiteral("--password= Kraal-7 "), file},
                      &shown), 0);
    // Revision 6 with AESv3 is the 256-bit AES encryption of PDF 2.0.
    EXPECT_TRUE(shown.contains("R = 6")) << shown.constData();
    EXPECT_TRUE(shown.contains("stream encryption method: AESv3")) << shown.constData();
    EXPECT_TRUE(shown.contains("print high resolution: allowed")) << shown.constData();
    EXPECT_TRUE(shown.contains("modify other: not allowed")) << shown.constData();
    EXPECT_TRUE(shown.contains("extract for any purpose: not allowed")) << shown.constData();
    EXPECT_TRUE(shown.contains("modify annotations: not allowed")) << shown.constData();

    const QByteArray text = pdfText(file, QStringLiteral(" Kraal-7 "));
    EXPECT_TRUE(text.contains("Apples Golden")) << text.constData();
    EXPECT_TRUE(text.contains("Plums Laetitia")) << text.constData();
    // Encrypting must not lose the page selection, so page 2 is still looked for here.
    EXPECT_FALSE(text.contains("Pears"));
    // The unprotected working copy never lands beside the file.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}), QStringList{QStringLiteral("PrintCropDeliveries.pdf")});
}

// The PDF's document information is blank: no title, author, subject, keywords, creator or
// producer.
TEST_F(PreviewerOutput, PdfDocumentInformationIsBlank)
{
    const QString file = dir.file(QStringLiteral("PrintCropDeliveries.pdf"));
    ASSERT_TRUE(writePagesFile(firstAndLast(), options, SaveFormat::Pdf, file))
        << rt::ThreadContext::current().errorText().toStdString();
    QByteArray info;
    ASSERT_EQ(runTool(QStringLiteral("pdfinfo"), {file}, &info), 0);
    for (const QByteArray &line : info.split('\n')) {
        // pdfinfo prints lines such as "Pages:   2". The part up to the first colon is the key,
        // and a line without a colon has nothing to check.
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon);
        if (key == "Title" || key == "Author" || key == "Subject" || key == "Keywords" || key == "Creator"
            || key == "Producer") {
            // A key that pdfinfo leaves out counts as blank too, since the loop judges just the
            // lines it finds.
            EXPECT_TRUE(line.mid(colon + 1).trimmed().isEmpty()) << line.constData();
        }
    }
    // Empty output would pass the loop above, so this proves that pdfinfo did report on the file.
    EXPECT_TRUE(info.contains("Pages:")) << info.constData();
    EXPECT_FALSE(info.contains("Orva")) << info.constData();
    EXPECT_FALSE(info.contains("Qt")) << info.constData();
}

TEST_F(PreviewerOutput, WorkbookHoldsTheDetailLinesAsRowsWithNumbers)
{
    const QString file = dir.file(QStringLiteral("PrintCropDeliveries.xlsx"));
    ASSERT_TRUE(writePagesFile(pages, options, SaveFormat::Excel, file))
        << rt::ThreadContext::current().errorText().toStdString();
    const auto zip = rt::test::zipFileEntries(file);
    ASSERT_TRUE(zip);
    // A workbook keeps shared texts in one part, and its cells refer to them by index, so names
    // are looked for here and numbers in the sheet itself.
    const QByteArray strings = zip->at(QStringLiteral("xl/sharedStrings.xml"));
    const QByteArray sheet = zip->at(QStringLiteral("xl/worksheets/sheet1.xml"));
    for (const char *line : {"Apples Golden", "Apples Royal", "Pears Packham", "Pears Forelle", "Plums Laetitia",
                             "D001", "D005", "Crop deliveries", "Amount"})
        EXPECT_TRUE(strings.contains(line)) << line;
    // Page footers are left out; amounts are numeric cells, not their shown text.
    EXPECT_FALSE(strings.contains("Page 1 of 3"));
    EXPECT_FALSE(strings.contains("1,234.50"));
    // The raw value is stored: 2500 has neither the grouping nor the two decimals of its shown
    // text "2,500.00".
    for (const char *number : {"<v>1234.5</v>", "<v>2500</v>", "<v>-12.75</v>", "<v>310.1</v>"})
        EXPECT_TRUE(sheet.contains(number)) << number;
}

TEST_F(PreviewerOutput, DocumentHoldsTheDetailLinesInTheReportFonts)
{
    const QString file = dir.file(QStringLiteral("PrintCropDeliveries.docx"));
    ASSERT_TRUE(writePagesFile(selectWantedPages(pages, {0, 1, 1}), options, SaveFormat::Word, file))
        << rt::ThreadContext::current().errorText().toStdString();
    const auto zip = rt::test::zipFileEntries(file);
    ASSERT_TRUE(zip);
    const QByteArray body = zip->at(QStringLiteral("word/document.xml"));
    // Unlike the workbook, the text document keeps an amount as it is shown, hence "2,500.00".
    for (const char *line : {"Pears Packham", "Pears Forelle", "Plums Laetitia", "Crop deliveries", "2,500.00"})
        EXPECT_TRUE(body.contains(line)) << line;
    EXPECT_FALSE(body.contains("Apples"));
    // Page 2 is among the selected pages, so its footer would appear here if footers were not left
    // out.
    EXPECT_FALSE(body.contains("Page 2 of 3"));
    // Arial is the font that the fixture gives its items; the styles part is expected to name
    // Segoe UI, which no item uses.
    EXPECT_TRUE(body.contains("Arial"));
    const QByteArray styles = zip->at(QStringLiteral("word/styles.xml"));
    EXPECT_TRUE(styles.contains("Segoe UI")) << styles.constData();
}

TEST_F(PreviewerOutput, PasswordedWorkbookIsRefusedWithoutThePassword)
{
    options.EXCELOPENPASSWORD = QStringLiteral("Boord 2026");
    const QString file = dir.file(QStringLiteral("Locked.xlsx"));
    ASSERT_TRUE(writePagesFile(pages, options, SaveFormat::Excel, file));

    EXPECT_FALSE(rt::test::zipFileEntries(file)) << "an encrypted workbook is no plain zip";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QByteArray package;
    using rt::office::test::Decrypted;
    // Differs from the real password in the case of one letter, so case has to count.
    EXPECT_EQ(rt::office::test::decryptOfficeFile(bytes, QStringLiteral("boord 2026"), package), Decrypted::WrongPassword);
    EXPECT_EQ(rt::office::test::decryptOfficeFile(bytes, QString(), package), Decrypted::WrongPassword);
    ASSERT_EQ(rt::office::test::decryptOfficeFile(bytes, QStringLiteral("Boord 2026"), package), Decrypted::Ok);
    // "PK" opens every ordinary zip entry, so the decrypted content is the workbook package
    // itself.
    EXPECT_TRUE(package.startsWith("PK"));
}

TEST_F(PreviewerOutput, AWriterThatCannotWriteLeavesNoFile)
{
    // An edit password for a workbook or a document makes the save fail with an error, rather than
    // yield a file without that protection.
    const struct
    {
        const char *name;
        SaveFormat format;
        std::vector<qint32> active;
        const char *editPassword;
        int error;
    } cases[] = {
        {"none selected.pdf", SaveFormat::Pdf, {0, 0, 0}, "", previewerror::NoPagesSelected},
        {"none selected.xlsx", SaveFormat::Excel, {0, 0, 0}, "", previewerror::NoPagesSelected},
        {"edit password.xlsx", SaveFormat::Excel, {1, 1, 1}, "Wysig", previewerror::PasswordNotApplied},
        {"edit password.docx", SaveFormat::Word, {1, 1, 1}, "Wysig", previewerror::PasswordNotApplied},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Works on a copy, so the edit passwords do not reach the save after the loop, which has
        // to fail for its missing page alone.
        PREMIEREPREVIEWEROPTIONS o = options;
        o.EXCELEDITPASSWORD = o.WORDEDITPASSWORD = QString::fromLatin1(c.editPassword);
        const QString file = dir.file(QString::fromLatin1(c.name));
        rt::ThreadContext::current().clearError();
        EXPECT_FALSE(writePagesFile(selectWantedPages(pages, c.active), o, c.format, file));
        EXPECT_EQ(rt::ThreadContext::current().errorCode(), c.error);
        EXPECT_FALSE(QFile::exists(file));
    }
    // A page file that went missing fails the whole file.
    QFile::remove(pages.at(1));
    // Page 1 can still be read and page 2 cannot, so a writer that has already begun must still
    // end without a file. This comes after the loop because the rows with all pages selected need
    // page 2.
    const QString file = dir.file(QStringLiteral("missing.docx"));
    EXPECT_FALSE(writePagesFile(pages, options, SaveFormat::Word, file));
    EXPECT_FALSE(QFile::exists(file));
}

// Whether the file at `path` is a whole file of `format`: a PDF that qpdf finds sound, or a
// package whose every part can be read and whose XML parts parse to their end.
bool wholeFile(const QString &path, SaveFormat format)
{
    if (format == SaveFormat::Pdf)
        return runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}) == 0;
    const auto entries = rt::test::zipFileEntries(path);
    // A package with no entries would pass the loop below untested, so it is refused here.
    if (!entries || entries->empty())
        return false;
    for (const auto &[name, content] : *entries) {
        // Parts ending in .rels are XML as well; other parts count as sound once the zip reader
        // has delivered them.
        if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")))
            continue;
        QXmlStreamReader xml(content);
        // The reader reaches its end at the close of the document or at the first error, so a part
        // cut off halfway leaves the loop and shows up in hasError().
        while (!xml.atEnd())
            xml.readNext();
        if (xml.hasError())
            return false;
    }
    return true;
}

// A disk that fills up while a file is written: at every limit, from nothing at all to more than
// the file needs, the writer either writes the whole file or fails, says why and leaves nothing
// in the folder, neither the file nor a part of it.
TEST_F(PreviewerOutput, AFileTheDiskCannotTakeWholeIsAFailureAndLeavesNothing)
{
    rt::test::FileSizeLimit disk;
    for (const SaveFormat format : {SaveFormat::Pdf, SaveFormat::Excel, SaveFormat::Word}) {
        SCOPED_TRACE(int(format));
        const QString full = dir.file(QStringLiteral("full") + formatExtension(format));
        // A first save without a limit measures the size from which the limits are derived.
        ASSERT_TRUE(writePagesFile(pages, options, format, full));
        const qint64 size = QFileInfo(full).size();
        ASSERT_TRUE(QFile::remove(full));
        // Six limits below what the file needs (which differs by a few bytes from run to run).
        const qint64 limits[] = {0, 100, size / 4, size / 2, size * 3 / 4, size * 9 / 10, size * 5 / 4, size * 3 / 2,
                                 size * 2, size * 3};
        int failed = 0;
        for (const qint64 limit : limits) {
            SCOPED_TRACE(limit);
            // Each limit has its own folder, so a leftover can be traced to the save that made it.
            const QString folder = dir.file(QStringLiteral("limit-%1-%2").arg(int(format)).arg(limit));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString file = folder + QStringLiteral("/Report") + formatExtension(format);
            // Otherwise the error of the previous limit could stand in for one this save did not
            // report.
            rt::ThreadContext::current().clearError();
            disk.set(rlim_t(limit));
            const bool written = writePagesFile(pages, options, format, file);
            // Lifted straight after the save, so the checks and the next folder are not held to
            // the limit.
            disk.lift();
            if (written) {
                EXPECT_TRUE(wholeFile(file, format));
            } else {
                ++failed;
                EXPECT_NE(rt::ThreadContext::current().errorCode(), 0);
                EXPECT_FALSE(rt::ThreadContext::current().errorText().isEmpty());
                // Hidden and system files are listed too, so a temporary file with a leading dot
                // is also found.
                EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty())
                    << QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).join(' ').toStdString();
            }
        }
        // The six limits below the size must all have failed; this catches a limit that never took
        // effect.
        EXPECT_GE(failed, 6);
    }
}

TEST_F(PreviewerOutput, WriterNamesGetTheirExtensionAndFolder)
{
    // The current folder belongs to the whole process, so it is put back at the end. The checks in
    // between are EXPECTs, which do not leave the test early.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    options.EXCELFILENAME = QStringLiteral("March");
    options.WORDFILENAME = QStringLiteral("/tmp/reports/x.docx");
    // A bare name gets the extension and the current folder, while a full path that already has
    // its extension stays as it is.
    EXPECT_EQ(writerFullName(options, SaveFormat::Excel), dir.file(QStringLiteral("March.xlsx")));
    EXPECT_EQ(writerFullName(options, SaveFormat::Word), QStringLiteral("/tmp/reports/x.docx"));
    // No PDF name was set, so the name comes from the report name given in SetUp().
    EXPECT_EQ(writerFullName(options, SaveFormat::Pdf), dir.file(QStringLiteral("PrintCropDeliveries.pdf")));
    // A name that says another format is never written as this one.
    options.EXCELFILENAME = QStringLiteral("afl1.pdf");
    // The extension is compared without regard to case, so ".DOCX" is kept and nothing is added;
    // the earlier dot in "notes.v2" does not matter.
    options.WORDFILENAME = QStringLiteral("notes.v2.DOCX");
    // ".pdf" is not this format's extension, so it stays as part of the name and ".xlsx" follows
    // it.
    EXPECT_EQ(writerFullName(options, SaveFormat::Excel), dir.file(QStringLiteral("afl1.pdf.xlsx")));
    EXPECT_EQ(writerFullName(options, SaveFormat::Word), dir.file(QStringLiteral("notes.v2.DOCX")));
    ASSERT_TRUE(QDir::setCurrent(cwd));
}

} // namespace
