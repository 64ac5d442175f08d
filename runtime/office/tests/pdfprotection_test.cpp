#include "runtime/office/pdfprotection.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>

#include "runtime/core/threadcontext.h"
#include "runtime/office/officeerror.h"
#include "runtime/office/premierepdfoptions.h"
#include "runtime/testsupport/tempdir.h"

namespace {

using rt::office::OfficeError;

// A one-page PDF as the report renderer writes it.
void writeReportPdf(const QString &path)
{
    QPdfWriter writer(path);
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 100), QStringLiteral("Agent outstanding"));
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::int32_t bitsFor(std::int32_t flags)
{
    return rt::office::PREMIEREPDFOPTIONS().GETPERMISSIONS(QString::fromLatin1(rt::office::PdfEngineBrindlemarsh), flags);
}

struct Opened
{
    bool ok = false;
    bool wrongPassword = false;
    int R = 0;
    bool printHigh = false, modify = false, extract = false, annotate = false;
};

Opened openWithQpdf(const QString &path, const char *password)
{
    Opened o;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(path.toStdString().c_str(), password);
        int P = 0;
        pdf.isEncrypted(o.R, P);
        o.printHigh = pdf.allowPrintHighRes();
        o.modify = pdf.allowModifyOther();
        o.extract = pdf.allowExtractAll();
        o.annotate = pdf.allowModifyAnnotation();
        o.ok = true;
    } catch (const QPDFExc &e) {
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
    EXPECT_TRUE(openWithQpdf(target, "sleutel-42").wrongPassword);
    const Opened o = openWithQpdf(target, "Sleutel-42");
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.R, 6);  // AES-256
    EXPECT_TRUE(o.printHigh);
    EXPECT_FALSE(o.modify);
    EXPECT_FALSE(o.extract);
    EXPECT_FALSE(o.annotate);
}

TEST(PdfProtection, CommandLineToolSeesPasswordAesAndPermissions)
{
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    if (qpdf.isEmpty())
        GTEST_SKIP() << "the qpdf program is not installed";
    rt::test::TempDir dir;
    const QString plain = dir.file(QStringLiteral("render.pdf"));
    writeReportPdf(plain);
    const QString locked = dir.file(QStringLiteral("locked.pdf"));
    const QString open = dir.file(QStringLiteral("open.pdf"));
    ASSERT_TRUE(rt::office::protectPdf(plain, locked, QStringLiteral("Sleutel-42"), bitsFor(2)));
    ASSERT_TRUE(rt::office::protectPdf(plain, open, QString(), bitsFor(2 + 8)));

    auto run = [&](const QStringList &args, QByteArray *out = nullptr) {
        QProcess p;
        p.start(qpdf, args);
        p.waitForFinished(30000);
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

    EXPECT_EQ(run({QStringLiteral("--show-encryption"), open}, &shown), 0);
    EXPECT_TRUE(shown.contains("extract for any purpose: allowed")) << shown.constData();
    EXPECT_TRUE(shown.contains("modify other: not allowed")) << shown.constData();
}

TEST(PdfProtection, AllFlagsGrantEverything)
{
    rt::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("all.pdf"));
    writeReportPdf(path);
    ASSERT_TRUE(rt::office::protectPdf(path, path, QStringLiteral("x"), bitsFor(30)));
    const Opened o = openWithQpdf(path, "x");
    ASSERT_TRUE(o.ok);
    EXPECT_TRUE(o.printHigh && o.modify && o.extract && o.annotate);
}

TEST(PdfProtection, FailureLeavesTheTargetAloneAndSaysWhy)
{
    rt::test::TempDir dir;
    const QString target = dir.file(QStringLiteral("kept.pdf"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier file");
    }
    const QString garbage = dir.file(QStringLiteral("garbage.pdf"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a pdf");
    }
    struct Case
    {
        const char *name;
        QString source;
        OfficeError error;
    };
    const Case cases[] = {
        {"missing source", dir.file(QStringLiteral("none.pdf")), OfficeError::ReadFailed},
        {"not a PDF", garbage, OfficeError::ProtectionFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rt::ThreadContext::current().clearError();
        EXPECT_FALSE(rt::office::protectPdf(c.source, target, QStringLiteral("pw"), bitsFor(2)));
        EXPECT_EQ(rt::ThreadContext::current().errorCode(), static_cast<int>(c.error));
        EXPECT_TRUE(rt::ThreadContext::current().errorText().contains(QStringLiteral("kept.pdf"))
                    || rt::ThreadContext::current().errorText().contains(QStringLiteral("none.pdf")));
        EXPECT_EQ(readAll(target), QByteArray("earlier file"));
    }
}

} // namespace
