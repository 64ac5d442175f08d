// The file output's failures are told in the user's language.
#include <gtest/gtest.h>

#include "reportfixture.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/office/excelwriter.h"
#include "runtime/office/officeerror.h"
#include "runtime/office/pdfprotection.h"
#include "runtime/office/wordwriter.h"
#include "runtime/testsupport/restore.h"
#include "runtime/testsupport/tempdir.h"

namespace {

using namespace rt::office;
using namespace rt::office::test;

TEST(OfficeErrors, AFileThatCannotBeWrittenOrReadIsToldInAfrikaans)
{
    rt::test::TempDir dir;
    // Number 2 selects Afrikaans. The number is state shared with other tests, so it is changed
    // through a scoped object and not by plain assignment.
    const rt::test::Restore<qint16> afrikaans(rt::languageNumber(), qint16(2));
    struct Case
    {
        const char *name;
        std::function<bool(const QString &)> write;
        QString path;
        const char *said;   // the Afrikaans of what went wrong
    };
    // The two writers fail because the folder "missing" is never created. The PDF case fails on
    // the reading side: its source does not exist, so the path the message must name is the source
    // and not out.pdf.
    const Case cases[] = {
        {"Excel", [](const QString &p) { return writeExcelWorkbook(twoPageReport(), p, QString()); },
         dir.file(QStringLiteral("missing/x.xlsx")), "kon nie geskryf word nie"},
        {"Word", [](const QString &p) { return writeWordDocument(twoPageReport(), p, QStringLiteral("pw")); },
         dir.file(QStringLiteral("missing/x.docx")), "kon nie geskryf word nie"},
        {"PDF source", [&](const QString &p) { return protectPdf(p, dir.file(QStringLiteral("out.pdf")), {}, 4); },
         dir.file(QStringLiteral("none.pdf")), "Die PDF-lêer"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, text left by the previous case could satisfy the checks below.
        rt::ThreadContext::current().clearError();
        EXPECT_FALSE(c.write(c.path));
        const QString text = rt::ThreadContext::current().errorText();
        EXPECT_TRUE(text.contains(c.path)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.said))) << text.toStdString();
        // The English wording must be absent too, so a message that mixes both languages fails.
        EXPECT_FALSE(text.contains(QStringLiteral("could not"))) << text.toStdString();
    }
}

TEST(OfficeErrors, EveryLanguageNumberButTwoSpeaksEnglish)
{
    // The numbers on both sides of 2 fall back to English, and so does 0.
    for (const qint16 number : {qint16(0), qint16(1), qint16(3)}) {
        const rt::test::Restore<qint16> language(rt::languageNumber(), number);
        EXPECT_EQ(rt::inLanguage("The file", "Die lêer"), QStringLiteral("The file")) << number;
    }
    const rt::test::Restore<qint16> afrikaans(rt::languageNumber(), qint16(2));
    // The narrow literal reaches inLanguage as UTF-8 bytes; comparing with the escaped ê shows
    // that they are decoded as UTF-8 and not byte by byte.
    EXPECT_EQ(rt::inLanguage("The file", "Die lêer"), QStringLiteral("Die l\u00eaer"));
}

} // namespace
