/*
 * Checks that a report PDF is encrypted with the typed password and the asked permissions, and
 * that nothing else about its pages changes. Two ways in are covered: protectPdf works on a
 * finished PDF, writeProtectedPdf draws a queue of page files straight into a protected one. The
 * results are read back with the qpdf library, and in places with its command line program, so
 * they are judged by a reader independent of the writer. The failure tests put known bytes in the
 * target first and compare them afterwards, together with the error left in the thread context.
 */
#include "runtime/office/pdfprotection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include "runtime/core/threadcontext.h"
#include "runtime/office/officeerror.h"
#include "runtime/office/premierepdfoptions.h"
#include "runtime/report/pagefile.h"
#include "runtime/report/pagequeue.h"
#include "runtime/report/pagerenderer.h"
#include "runtime/office/tests/reportpdf.h"
#include "runtime/testsupport/filesizelimit.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/hang.h"

namespace {

using rt::office::OfficeError;

// A one-page PDF as the report renderer writes it.
void writeReportPdf(const QString &path)
{
    QPdfWriter writer(path);
    // Declared after the writer and so destroyed before it: painting ends while the writer still
    // exists, and the file is complete when the function returns.
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 100), QStringLiteral("Agent outstanding"));
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a target that has disappeared fails a
    // comparison with its earlier bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes `bytes` into `path`, replacing what it held.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Turns a sum of option flags into the permission bits that protectPdf and writeProtectedPdf take.
// The flags add up: 2 + 8 asks for printing and copying.
std::int32_t bitsFor(std::int32_t flags)
{
    return rt::office::PREMIEREPDFOPTIONS().GETPERMISSIONS(QString::fromLatin1(rt::office::PdfEngineBrindlemarsh), flags);
}

// What opening a file showed. The permissions and R mean something only when ok is set; ok and
// wrongPassword both false means the file failed for a reason other than the password.
struct Opened
{
    bool ok = false;
    bool wrongPassword = false;
    int R = 0;
    bool printHigh = false, modify = false, extract = false, annotate = false;
};

// Opens the file as a reader would and reports the result instead of throwing. A null password
// stands for the empty one, which is how the tests ask whether a file opens without a password.
Opened openWithQpdf(const QString &path, const char *password)
{
    Opened o;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(path.toStdString().c_str(), password);
        int P = 0;
        // Fills in the revision of the encryption, which stays 0 for a file that is not encrypted.
        // The raw permission number P is not used, as the calls below give the decoded
        // permissions.
        pdf.isEncrypted(o.R, P);
        o.printHigh = pdf.allowPrintHighRes();
        o.modify = pdf.allowModifyOther();
        o.extract = pdf.allowExtractAll();
        o.annotate = pdf.allowModifyAnnotation();
        o.ok = true;
    } catch (const QPDFExc &e) {
        // qpdf reports a wrong password with its own error code; a damaged or missing file gives
        // another one and leaves wrongPassword false.
        o.wrongPassword = e.getErrorCode() == qpdf_e_password;
    }
    return o;
}

TEST(PdfProtection, OpensOnlyWithTheTypedPasswordAndGrantsTheAskedPermissions)
{
    rt::test::TempDir dir;
    const QString plain = dir.file(QStringLiteral("render.pdf"));
    const QString target = dir.file(QStringLiteral("PrintAgentOutstanding.pdf"));
    writeReportPdf(plain);
    const QByteArray before = readAll(plain);

    ASSERT_TRUE(rt::office::protectPdf(plain, target, QStringLiteral("Sleutel-42"), bitsFor(2)));
    EXPECT_EQ(readAll(plain), before);  // the rendered file is left alone

    EXPECT_TRUE(openWithQpdf(target, nullptr).wrongPassword);
    // Differs from the typed password only in the case of its first letter, so a password folded
    // to one case would be caught.
    EXPECT_TRUE(openWithQpdf(target, "sleutel-42").wrongPassword);
    const Opened o = openWithQpdf(target, "Sleutel-42");
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.R, 6);  // AES-256
    EXPECT_TRUE(o.printHigh);
    // Flag 2 asks for printing alone, so each of the others has to be refused.
    EXPECT_FALSE(o.modify);
    EXPECT_FALSE(o.extract);
    EXPECT_FALSE(o.annotate);
}

TEST(PdfProtection, CommandLineToolSeesPasswordAesAndPermissions)
{
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    // The tool is optional on a test machine: without it the test is skipped, not failed.
    if (qpdf.isEmpty())
        GTEST_SKIP() << "the qpdf program is not installed";
    rt::test::TempDir dir;
    const QString plain = dir.file(QStringLiteral("render.pdf"));
    writeReportPdf(plain);
    const QString locked = dir.file(QStringLiteral("locked.pdf"));
    const QString open = dir.file(QStringLiteral("open.pdf"));
    ASSERT_TRUE(rt::office::protectPdf(plain, locked, QStringLiteral("Sleutel-42"), bitsFor(2)));
    // An empty password still encrypts: the file opens for everyone but carries its permissions,
    // here printing and copying.
    ASSERT_TRUE(rt::office::protectPdf(plain, open, QString(), bitsFor(2 + 8)));

    // Runs the tool and returns its exit code. The output is collected only when a place for it is
    // given, and the wait is bounded so a stuck tool cannot hold up the tests for good.
    auto run = [&](const QStringList &args, QByteArray *out = nullptr) {
        QProcess p;
        p.start(qpdf, args);
        p.waitForFinished(rt::test::HangMs);
        if (out)
            *out = p.readAllStandardOutput();
        return p.exitCode();
    };
    // Exit code 0: a password is needed; 3: encrypted but opens without one.
    EXPECT_EQ(run({QStringLiteral("--requires-password"), locked}), 0);
    EXPECT_EQ(run({QStringLiteral("--requires-password"), open}), 3);

    QByteArray shown;
    EXPECT_EQ(run({QStringLiteral("--show-encryption"), QStringLiteral("--password=Sleutel-42"), locked},
                  &shown), 0);
    EXPECT_TRUE(shown.contains("R = 6")) << shown.constData();
    EXPECT_TRUE(shown.contains("stream encryption method: AESv3")) << shown.constData();
    EXPECT_TRUE(shown.contains("print high resolution: allowed")) << shown.constData();
    EXPECT_TRUE(shown.contains("modify other: not allowed")) << shown.constData();
    EXPECT_TRUE(shown.contains("extract for any purpose: not allowed")) << shown.constData();

    // No password is passed, so this also shows that the file opens without one. Copying is now
    // allowed, while modifying stays refused.
    EXPECT_EQ(run({QStringLiteral("--show-encryption"), open}, &shown), 0);
    EXPECT_TRUE(shown.contains("extract for any purpose: allowed")) << shown.constData();
    EXPECT_TRUE(shown.contains("modify other: not allowed")) << shown.constData();
}

// Readers make an AES-256 password of at most its first 127 UTF-8 bytes: a file protected with a
// longer one opens with the password typed whole and with those bytes (here they end inside an
// "é"), and not with a byte less.
TEST(PdfProtection, APasswordLongerThanReadersTakeOpensTypedWhole)
{
    // In UTF-8 this is 126 bytes of k and 874 characters of two bytes each, 1874 bytes in all.
    // Byte 127 is therefore the first half of the first é.
    const QString password = QString(126, QLatin1Char('k')) + QString(874, QChar(0xE9));
    ASSERT_EQ(password.size(), 1000);
    const std::string whole = password.toStdString();
    rt::test::TempDir dir;
    const QString plain = dir.file(QStringLiteral("render.pdf"));
    writeReportPdf(plain);
    const QString target = dir.file(QStringLiteral("locked.pdf"));
    ASSERT_TRUE(rt::office::protectPdf(plain, target, password, bitsFor(2)));

    EXPECT_TRUE(openWithQpdf(target, whole.c_str()).ok);
    // The 126 letters and the lone first byte of the é. This is not valid UTF-8 by itself, so the
    // password must be cut by bytes and not at a character boundary.
    EXPECT_TRUE(openWithQpdf(target, whole.substr(0, 127).c_str()).ok);
    // Only the letters k. If the writer dropped the half character, this shorter password would
    // open the file.
    EXPECT_TRUE(openWithQpdf(target, whole.substr(0, 126).c_str()).wrongPassword);

    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    if (qpdf.isEmpty())
        GTEST_SKIP() << "the qpdf program is not installed";
    QProcess p;
    // The same password through the command line: the tool has to cut it at the same byte for the
    // file to open.
    p.start(qpdf, {QStringLiteral("--check"), QStringLiteral("--password=") + password, target});
    ASSERT_TRUE(p.waitForFinished(rt::test::HangMs));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
}

TEST(PdfProtection, AllFlagsGrantEverything)
{
    rt::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("all.pdf"));
    writeReportPdf(path);
    // Source and target are the same path, so the file is protected in place: the source must have
    // been read before it is replaced. The flags are 2 + 4 + 8 + 16 = 30.
    ASSERT_TRUE(rt::office::protectPdf(path, path, QStringLiteral("x"), bitsFor(30)));
    const Opened o = openWithQpdf(path, "x");
    ASSERT_TRUE(o.ok);
    EXPECT_TRUE(o.printHigh && o.modify && o.extract && o.annotate);
}

TEST(PdfProtection, FailureLeavesTheTargetAloneAndSaysWhy)
{
    rt::test::TempDir dir;
    const QString target = dir.file(QStringLiteral("kept.pdf"));
    writeAll(target, "earlier file");
    const QString garbage = dir.file(QStringLiteral("garbage.pdf"));
    writeAll(garbage, "this is not a pdf");
    struct Case
    {
        const char *name;
        QString source;
        OfficeError error;
    };
    // The two errors are told apart: a source that cannot be read is a read failure, while one
    // that is read but is no PDF is a failure of the protection.
    const Case cases[] = {
        {"missing source", dir.file(QStringLiteral("none.pdf")), OfficeError::ReadFailed},
        {"not a PDF", garbage, OfficeError::ProtectionFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rt::ThreadContext::current().clearError();
        EXPECT_FALSE(rt::office::protectPdf(c.source, target, QStringLiteral("pw"), bitsFor(2)));
        EXPECT_EQ(rt::ThreadContext::current().errorCode(), static_cast<int>(c.error));
        // The message has to name a file the user can recognise, and either the target or the
        // missing source will do.
        EXPECT_TRUE(rt::ThreadContext::current().errorText().contains(QStringLiteral("kept.pdf"))
                    || rt::ThreadContext::current().errorText().contains(QStringLiteral("none.pdf")));
        EXPECT_EQ(readAll(target), QByteArray("earlier file"));
    }
}

// A report of `pages` pages as the renderer writes them: two fonts, text and lines on each.
void writeReportPages(const QString &path, int pages)
{
    QPdfWriter writer(path);
    // Parentheses and the backslash have a meaning inside a PDF literal string and must be escaped
    // there, so this title exercises that on the way through the encryption.
    writer.setTitle(QStringLiteral("Sales (detail) \\ report"));
    rt::office::test::drawReportPages(writer, pages, 40);
}

// Every page of the protected `after` (opened) shows what the same page of the plain PDF
// `plain` shows: its content, its fonts with their descriptors and strings, and its size.
void expectPagesAsDrawn(const QString &plain, QPDF &after, size_t pages)
{
    QPDF before;
    before.processFile(plain.toStdString().c_str());
    const std::vector<QPDFObjectHandle> &was = before.getAllPages();
    const std::vector<QPDFObjectHandle> &is = after.getAllPages();
    // Both counts are asserted before the loop, which uses one index for the two lists.
    ASSERT_EQ(is.size(), pages);
    ASSERT_EQ(was.size(), pages);
    for (size_t i = 0; i < is.size(); ++i) {
        SCOPED_TRACE(i + 1);
        QPDFObjectHandle wasPage = was[i];
        QPDFObjectHandle isPage = is[i];
        // The streams are compared after all their filters are undone, so a different compression
        // would not count as a change but a different drawing would.
        const std::shared_ptr<Buffer> wasContent = wasPage.getKey("/Contents").getStreamData(qpdf_dl_all);
        const std::shared_ptr<Buffer> isContent = isPage.getKey("/Contents").getStreamData(qpdf_dl_all);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(isContent->getBuffer()), isContent->getSize()),
                  std::string(reinterpret_cast<const char *>(wasContent->getBuffer()), wasContent->getSize()));
        // Objects the dictionary refers to appear in this text as references, so the comparison
        // also requires that they keep their object numbers.
        EXPECT_EQ(isPage.getKey("/Resources").unparseResolved(), wasPage.getKey("/Resources").unparseResolved());
        EXPECT_EQ(isPage.getKey("/MediaBox").unparseResolved(), wasPage.getKey("/MediaBox").unparseResolved());
    }
}

TEST(PdfProtection, AReportKeepsEveryPageAsDrawnAndLosesItsDocumentInformation)
{
    rt::test::TempDir dir;
    const QString plain = dir.file(QStringLiteral("render.pdf"));
    const QString target = dir.file(QStringLiteral("report.pdf"));
    writeReportPages(plain, 7);
    ASSERT_TRUE(rt::office::protectPdf(plain, target, QStringLiteral("Sleutel-42"), bitsFor(2)));

    QPDF after;
    after.processFile(target.toStdString().c_str(), "Sleutel-42");
    expectPagesAsDrawn(plain, after, 7);
    QPDFObjectHandle info = after.getTrailer().getKey("/Info");
    // The entries must be there as empty strings and not be left out: a missing key fails the
    // isString check. The creation date and the metadata stream below must be gone altogether.
    for (const char *key : {"/Title", "/Author", "/Subject", "/Keywords", "/Creator", "/Producer"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(info.getKey(key).isString());
        EXPECT_EQ(info.getKey(key).getUTF8Value(), std::string());
    }
    EXPECT_FALSE(info.hasKey("/CreationDate"));
    EXPECT_FALSE(after.getRoot().hasKey("/Metadata"));
    // Nothing readable is left in the file without the key.
    const QByteArray bytes = readAll(target);
    EXPECT_FALSE(bytes.contains("Orva"));
    EXPECT_FALSE(bytes.contains("detail"));
}

// Writes `report` again as a PDF of another form: object streams and a cross-reference stream.
void writePackedForm(const QString &report, const QString &packed)
{
    QPDF pdf;
    pdf.processFile(report.toStdString().c_str());
    QPDFWriter writer(pdf, packed.toStdString().c_str());
    // Packs objects together into compressed streams. Such objects can only be located through a
    // cross-reference stream, so the plain cross-reference table disappears with this one setting.
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
}

// A PDF of another form than the renderer's (object streams, a cross-reference stream) is
// protected all the same, with the same permissions.
TEST(PdfProtection, PermissionsHoldForAReportAndForAPdfOfAnotherForm)
{
    rt::test::TempDir dir;
    const QString report = dir.file(QStringLiteral("render.pdf"));
    writeReportPages(report, 2);
    const QString packed = dir.file(QStringLiteral("packed.pdf"));
    writePackedForm(report, packed);
    struct Case
    {
        std::int32_t flags;  // the options' flags: 2 print, 4 modify, 8 copy, 16 annotate
        bool print, modify, extract, annotate;
    };
    // Each flag is tried alone and then all together, so a flag that also grants a neighbour's
    // permission shows up.
    const Case cases[] = {
        {2, true, false, false, false},
        {4, false, true, false, false},
        {8, false, false, true, false},
        {16, false, false, false, true},
        {2 + 4 + 8 + 16, true, true, true, true},
    };
    // Two sources and five flag sums make ten runs. They share one target, so each run after the
    // first replaces an existing protected file.
    for (const QString &source : {report, packed}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 flags %2").arg(source).arg(c.flags).toStdString());
            const QString target = dir.file(QStringLiteral("out.pdf"));
            ASSERT_TRUE(rt::office::protectPdf(source, target, QStringLiteral("pw"), bitsFor(c.flags)));
            const Opened o = openWithQpdf(target, "pw");
            ASSERT_TRUE(o.ok);
            EXPECT_EQ(o.R, 6);
            EXPECT_EQ(o.printHigh, c.print);
            EXPECT_EQ(o.modify, c.modify);
            EXPECT_EQ(o.extract, c.extract);
            EXPECT_EQ(o.annotate, c.annotate);
        }
    }
}

// A disk that takes only part of the protected file: both forms of PDF fail as a file that could
// not be written, never as a password that could not be applied, and the
// earlier file stays.
TEST(PdfProtection, ADiskWithoutRoomIsToldAsSuchAndKeepsTheEarlierFile)
{
    rt::test::TempDir dir;
    const QString report = dir.file(QStringLiteral("render.pdf"));
    writeReportPages(report, 30);
    const QString packed = dir.file(QStringLiteral("packed.pdf"));
    writePackedForm(report, packed);
    const QString target = dir.file(QStringLiteral("kept.pdf"));
    for (const QString &source : {report, packed}) {
        SCOPED_TRACE(source.toStdString());
        const qint64 size = QFileInfo(source).size();
        // With room for 0 bytes not even the first write succeeds; with a third of the source's
        // size the file breaks off partway.
        for (const qint64 room : {qint64(0), size / 3}) {
            SCOPED_TRACE(room);
            writeAll(target, "earlier file");
            rt::ThreadContext::current().clearError();
            // Starts as true, so the check below passes only if protectPdf itself returned false.
            bool done = true;
            {
                // The limit lives in this block alone. The checks after it and the writing of the
                // earlier file in the next round need a disk without a limit.
                rt::test::FileSizeLimit disk;
                disk.set(rlim_t(room));
                done = rt::office::protectPdf(source, target, QStringLiteral("pw"), bitsFor(2));
            }
            EXPECT_FALSE(done);
            EXPECT_EQ(rt::ThreadContext::current().errorCode(), static_cast<int>(OfficeError::WriteFailed));
            const QString told = rt::ThreadContext::current().errorText();
            EXPECT_TRUE(told.contains(QStringLiteral("kept.pdf could not be written"))) << told.toStdString();
            EXPECT_FALSE(told.contains(QStringLiteral("password"))) << told.toStdString();
            EXPECT_EQ(readAll(target), QByteArray("earlier file"));
        }
    }
}

// Strings as PDF writes them (escapes, balanced parentheses, octal codes, a continued line, an
// odd hexadecimal string) read back as the bytes they stand for once encrypted.
TEST(PdfProtection, StringsOfEveryNotationReadBackAsTheirBytes)
{
    rt::test::TempDir dir;
    const QString source = dir.file(QStringLiteral("strings.pdf"));
    QByteArray pdf = "%PDF-1.4\n";
    std::vector<qsizetype> offsets;
    // Appends one numbered object. The offset is noted before the text is added, and the count of
    // offsets gives the number, so the first call makes object 1 at byte 9, right after the header
    // line. The references in the bodies rely on the order of the calls.
    auto object = [&](const QByteArray &body) {
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(qsizetype(offsets.size())) + " 0 obj\n" + body + "\nendobj\n";
    };
    const QByteArray content = "BT /F1 12 Tf 72 720 Td (Hello) Tj ET";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    // The escaped parentheses, the balanced pair, the octal code for A, the backslash that joins
    // two lines and the escaped newline are in one string. The hexadecimal string has spaces
    // inside and an odd number of digits.
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
           " /Resources << /Font << /F1 5 0 R >> >>"
           " /PieceInfo << /Orva << /Private (a\\(b\\) (nested) \\101\\\nc\\n) /Hex <4F7276 61 5> >> >> >>");
    object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const qsizetype xref = pdf.size();
    // The table has a free entry for object 0 and then one for each of the five objects. An entry
    // must be exactly 20 bytes long, which is why the offsets are padded to ten digits and a space
    // stands before the line end.
    pdf += "xref\n0 6\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    {
        // The inner block closes the file, so all its bytes are on disk before protectPdf reads
        // them.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf);
    }
    const QString target = dir.file(QStringLiteral("locked.pdf"));
    ASSERT_TRUE(rt::office::protectPdf(source, target, QStringLiteral("pw"), bitsFor(2)));
    const QByteArray bytes = readAll(target);
    // The source's content stream is not compressed, so this word stands readable in it; its
    // absence here comes from the encryption.
    EXPECT_FALSE(bytes.contains("Hello"));
    EXPECT_FALSE(bytes.contains("nested"));

    QPDF after;
    after.processFile(target.toStdString().c_str(), "pw");
    QPDFObjectHandle page = after.getAllPages().at(0);
    QPDFObjectHandle mine = page.getKey("/PieceInfo").getKey("/Orva");
    // Octal 101 is A, and the backslash at the line end vanishes with the line break, so A and c
    // become neighbours; the final escape is a real newline.
    EXPECT_EQ(mine.getKey("/Private").getStringValue(), std::string("a(b) (nested) Ac\n"));
    // 4F 72 76 61 spells the first four letters. The single digit 5 left over is completed with a
    // zero and gives the byte 0x50.
    EXPECT_EQ(mine.getKey("/Hex").getStringValue(), std::string("Orva\x50", 5));
    const std::shared_ptr<Buffer> data = page.getKey("/Contents").getStreamData(qpdf_dl_all);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(data->getBuffer()), data->getSize()), content.toStdString());
    // The source has no document information at all, so the empty title was added by the
    // protection.
    EXPECT_EQ(after.getTrailer().getKey("/Info").getKey("/Title").getUTF8Value(), std::string());
}

// Page files of a `pages`-page report in `folder`, each with a heading, lines of text and a rule.
rt::PageQueue reportPageFiles(const QString &folder, int pages)
{
    QDir().mkpath(folder);
    rt::PageQueue queue;
    for (int number = 1; number <= pages; ++number) {
        rt::Page page;
        page.number = number;
        rt::PageItem heading;
        heading.x = 500;
        heading.y = 500;
        heading.text = QStringLiteral("Delivery Notes Detail Report");
        heading.fontFamily = QStringLiteral("Arial");
        heading.fontStyle = rt::fontstyle::Bold;
        page.items.push_back(heading);
        for (int line = 0; line < 20; ++line) {
            // Starts as a copy of the heading to take over its font and left edge; position, style
            // and text are then replaced.
            rt::PageItem text = heading;
            text.y = 1000 + 200 * line;
            text.fontStyle = 0;
            text.text = QStringLiteral("SD1 Apples %1 2.500").arg(number * 100 + line);
            page.items.push_back(text);
        }
        rt::PageItem rule;
        rule.kind = rt::PageItemKind::Line;
        rule.x = 500;
        rule.y = 800;
        rule.width = 7000;
        page.items.push_back(rule);
        const QString file = folder + QStringLiteral("/page%1.pag").arg(number);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(rt::PageFile::write(file, page));
        // The queue is given the file's path, so the page files have to stay in place until the
        // report has been written.
        queue.append(file);
    }
    return queue;
}

// A report written protected: it opens only with the password, grants what was asked, shows every
// page as the renderer draws it, and nothing else is left in the folder.
TEST(PdfProtection, AReportIsWrittenProtectedWhileItsPagesAreDrawn)
{
    rt::test::TempDir dir;
    // The page files get a folder of their own, so that the output folder can be checked for
    // leftovers.
    const rt::PageQueue queue = reportPageFiles(dir.file(QStringLiteral("pages")), 3);
    const QString plain = dir.file(QStringLiteral("plain.pdf"));
    // The same queue drawn without protection is the reference for the page comparison at the end.
    ASSERT_TRUE(rt::PageRenderer::writePdf(queue, plain));
    const QString folder = dir.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/PrintSalesDetail.pdf");

    ASSERT_TRUE(rt::office::writeProtectedPdf(queue, target, QStringLiteral("Sleutel-42"), bitsFor(2)));
    EXPECT_TRUE(openWithQpdf(target, nullptr).wrongPassword);
    const Opened o = openWithQpdf(target, "Sleutel-42");
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.R, 6);
    EXPECT_TRUE(o.printHigh);
    EXPECT_FALSE(o.modify || o.extract || o.annotate);
    // Hidden files are listed too, so a temporary file left beside the report would be found.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("PrintSalesDetail.pdf")});

    QPDF after;
    after.processFile(target.toStdString().c_str(), "Sleutel-42");
    expectPagesAsDrawn(plain, after, 3);
    EXPECT_EQ(after.getTrailer().getKey("/Info").getKey("/Creator").getUTF8Value(), std::string());
    EXPECT_FALSE(readAll(target).contains("Apples"));
}

// A page that cannot be read or a folder that cannot be written fails the report, says why and
// leaves the target as it was.
TEST(PdfProtection, AReportThatCannotBeWrittenLeavesTheTargetAlone)
{
    rt::test::TempDir dir;
    const rt::PageQueue queue = reportPageFiles(dir.file(QStringLiteral("pages")), 2);
    // A copy of the queue with a third page that was never written: the first two pages can be
    // read, so the report cannot be refused for lack of any good page.
    rt::PageQueue missing = queue;
    missing.append(dir.file(QStringLiteral("pages/gone.pag")));
    const QString target = dir.file(QStringLiteral("kept.pdf"));
    writeAll(target, "earlier file");
    const struct
    {
        const char *name;
        rt::PageQueue pages;
        QString target;
    } cases[] = {
        {"page file missing", missing, target},
        {"no pages", rt::PageQueue(), target},
        {"no such folder", queue, dir.file(QStringLiteral("none/report.pdf"))},
    };
    // The last case writes to another path, yet kept.pdf is checked there as well. The causes
    // differ, so any error code but 0 passes, as long as there is a text with it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rt::ThreadContext::current().clearError();
        EXPECT_FALSE(rt::office::writeProtectedPdf(c.pages, c.target, QStringLiteral("pw"), bitsFor(2)));
        EXPECT_NE(rt::ThreadContext::current().errorCode(), 0);
        EXPECT_FALSE(rt::ThreadContext::current().errorText().isEmpty());
        EXPECT_EQ(readAll(target), QByteArray("earlier file"));
    }
    // The page files lie in a subfolder, which a listing of files does not show, so the earlier
    // file must be the one entry, with no partial output beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.pdf")});
}

} // namespace
