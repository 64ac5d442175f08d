/*
 * Writes small reports with writeWordDocument() into a temporary directory and reads the files
 * back to check them. An unprotected file is opened as a zip and its XML parts are searched for
 * exact fragments; a protected one goes through decryptOfficeFile() first. The expected numbers
 * follow from the boxes in twoPageReport(), so a change to that fixture changes them too.
 */
#include "runtime/office/wordwriter.h"

#include <QFile>

#include <gtest/gtest.h>

#include "agiledecryptor.h"
#include "reportfixture.h"
#include "runtime/core/threadcontext.h"
#include "runtime/office/officeerror.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/zipentries.h"

namespace {

using namespace rt::office;
using namespace rt::office::test;
using rt::test::fileBytes;
using rt::test::zipEntries;

TEST(WordWriter, DocumentHoldsTheLinesFontsAndPageBreaks)
{
    rt::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("PrintAgentOutstanding.docx"));
    ASSERT_TRUE(writeWordDocument(twoPageReport(), path, QString()));

    const auto zip = zipEntries(fileBytes(path));
    ASSERT_TRUE(zip);
    for (const char *part : {"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                             "word/_rels/document.xml.rels", "word/styles.xml"})
        EXPECT_TRUE(zip->count(QString::fromLatin1(part))) << part;

    const QByteArray doc = zip->at(QStringLiteral("word/document.xml"));
    // The leading ">" and the closing tag pin the whole text of a run, so a split or padded text
    // fails as well as a missing one. The entities show that & and < were escaped.
    for (const char *text : {"Agent outstanding", "Code", "Amount", "A01", "Blou Berg Boerdery &amp; Seuns",
                             "1 234.50", "Kaap &lt;Vrugte&gt;", "-75.00", "Total", "Son &amp; Maan", "10.00"})
        EXPECT_TRUE(doc.contains(QByteArray(">") + text + "</w:t>")) << text;
    EXPECT_FALSE(doc.contains("Page 1 of 2"));
    EXPECT_FALSE(doc.contains("Page 2 of 2"));
    // One paragraph per line: five on the first page, three on the second, a break between.
    EXPECT_EQ(doc.count("<w:p>"), 8);
    EXPECT_EQ(doc.count("<w:pageBreakBefore/>"), 1);
    // The report's fonts as it names them; the amount sits on a right tab at its box's right
    // edge: 6 inch from the page edge, less the 0.5 inch left margin, in twips.
    EXPECT_TRUE(doc.contains("<w:rFonts w:ascii=\"Arial\""));
    EXPECT_TRUE(doc.contains("<w:rFonts w:ascii=\"Times New Roman\""));
    EXPECT_TRUE(doc.contains("<w:sz w:val=\"28\"/>"));  // the 14-point title
    EXPECT_TRUE(doc.contains("<w:tab w:val=\"right\" w:pos=\"7920\"/>"));
    EXPECT_TRUE(doc.contains("w:left=\"720\""));
    // A4 in twips, cut rather than rounded: 8268 * 1440 / 1000 = 11905.92 gives 11905, and 11693
    // gives 16837.
    EXPECT_TRUE(doc.contains("<w:pgSz w:w=\"11905\" w:h=\"16837\"/>"));

    const QByteArray styles = zip->at(QStringLiteral("word/styles.xml"));
    EXPECT_TRUE(styles.contains("w:ascii=\"Segoe UI\""));
    // Font sizes are in half-points, so 20 is the default of 10 points.
    EXPECT_TRUE(styles.contains("<w:sz w:val=\"20\"/>"));
}

TEST(WordWriter, PasswordEncryptsTheDocument)
{
    rt::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("locked.docx"));
    // The password holds characters outside ASCII, one of them outside Latin-1, so a lossy
    // conversion on the way to the key would show.
    ASSERT_TRUE(writeWordDocument(twoPageReport(), path, QStringLiteral("Gehéim ✓")));
    const QByteArray file = fileBytes(path);

    QByteArray package;
    QString why;
    ASSERT_EQ(decryptOfficeFile(file, QStringLiteral("Gehéim ✓"), package, &why), Decrypted::Ok)
        << why.toStdString();
    const auto zip = zipEntries(package);
    ASSERT_TRUE(zip);
    EXPECT_TRUE(zip->at(QStringLiteral("word/document.xml")).contains("Son &amp; Maan"));
    // This password differs from the right one by a single accent.
    EXPECT_EQ(decryptOfficeFile(file, QStringLiteral("Geheim ✓"), package), Decrypted::WrongPassword);
}

TEST(WordWriter, EmptyReportIsStillADocument)
{
    rt::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("empty.docx"));
    OfficeDocument doc;
    // The only item is a page footer, which layoutLines() leaves out, so the writer gets no lines
    // at all.
    doc.items.push_back(item(1, 500, 11000, 2000, "Page 1 of 1", BandKind::PageFooter));
    ASSERT_TRUE(writeWordDocument(doc, path, QString()));
    const auto zip = zipEntries(fileBytes(path));
    ASSERT_TRUE(zip);
    EXPECT_TRUE(zip->at(QStringLiteral("word/document.xml")).contains("<w:body><w:p/><w:sectPr>"));
}

TEST(WordWriter, FailureWritesNothing)
{
    rt::test::TempDir dir;
    // The directory "missing" does not exist, so the file cannot be put in place.
    const QString path = dir.file(QStringLiteral("missing/x.docx"));
    // Clears what an earlier call may have left on this thread, so that the code checked below
    // comes from this one.
    rt::ThreadContext::current().clearError();
    EXPECT_FALSE(writeWordDocument(twoPageReport(), path, QStringLiteral("pw")));
    EXPECT_EQ(rt::ThreadContext::current().errorCode(), static_cast<int>(OfficeError::WriteFailed));
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
