// The encryption pass that takes a PDF while it is written: QPdfWriter's own output is encrypted
// as it comes, in pieces of any size, into a file that opens with the password and shows every
// page as drawn; a PDF of another form, or one cut short, is left to the full parser.
#include "runtime/office/pdfstreamencryption.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <sodium.h>

#include "runtime/office/tests/reportpdf.h"

namespace {

using rt::office::PlainPdfEncryptor;
using rt::office::StreamPassResult;

// Printing only: every permission bit set but modify (8), copy (16), annotate (32), fill in (256)
// and assemble (1024), and bits 1 and 2 clear.
constexpr std::int32_t PrintOnly = -4 - 8 - 16 - 32 - 256 - 1024;

// `pages` pages of a report as the renderer draws them, into `device`.
void drawReport(QIODevice *device, int pages)
{
    QPdfWriter writer(device);
    writer.setResolution(1200);
    writer.setTitle(QStringLiteral("Sales (detail) report"));
    writer.setCreator(QStringLiteral("Orva"));
    rt::office::test::drawReportPages(writer, pages, 30);
}

QByteArray plainReport(int pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    drawReport(&buffer, pages);
    return buffer.data();
}

std::string content(QPDFObjectHandle page)
{
    const std::shared_ptr<Buffer> data = page.getKey("/Contents").getStreamData(qpdf_dl_all);
    return std::string(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
}

// The encrypted PDF opens with the password only, and each page shows what the plain one does.
void expectSameDocument(const QByteArray &encrypted, const QByteArray &plain)
{
    QPDF locked;
    EXPECT_THROW(locked.processMemoryFile("locked", encrypted.constData(), size_t(encrypted.size()), "wrong"),
                 std::exception);
    QPDF before;
    before.processMemoryFile("plain", plain.constData(), size_t(plain.size()));
    QPDF after;
    after.processMemoryFile("encrypted", encrypted.constData(), size_t(encrypted.size()), "Kraal-7");
    int R = 0;
    int P = 0;
    EXPECT_TRUE(after.isEncrypted(R, P));
    EXPECT_EQ(R, 6);
    EXPECT_EQ(P, PrintOnly);
    const std::vector<QPDFObjectHandle> &was = before.getAllPages();
    const std::vector<QPDFObjectHandle> &is = after.getAllPages();
    ASSERT_EQ(is.size(), was.size());
    for (size_t i = 0; i < is.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(content(is[i]), content(was[i]));
        EXPECT_EQ(QPDFObjectHandle(is[i]).getKey("/Resources").unparseResolved(),
                  QPDFObjectHandle(was[i]).getKey("/Resources").unparseResolved());
    }
    QPDFObjectHandle info = after.getTrailer().getKey("/Info");
    EXPECT_EQ(info.getKey("/Title").getUTF8Value(), std::string());
    EXPECT_EQ(info.getKey("/Producer").getUTF8Value(), std::string());
    EXPECT_FALSE(info.hasKey("/CreationDate"));
    EXPECT_FALSE(encrypted.contains("Orva"));
    EXPECT_FALSE(encrypted.contains("detail"));
}

class PlainPdfEncryption : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_GE(sodium_init(), 0); }
};

TEST_F(PlainPdfEncryption, QPdfWriterIsEncryptedWhileItWrites)
{
    const QByteArray plain = plainReport(5);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    PlainPdfEncryptor encryptor(out, "Kraal-7", "owner", PrintOnly);
    drawReport(&encryptor, 5);
    // The objects went out as they came: only the table and trailer wait for the end.
    EXPECT_GT(out.size(), plain.size() - plain.size() / 10);
    ASSERT_EQ(encryptor.finish(nullptr), StreamPassResult::Written);
    expectSameDocument(out.data(), plain);
}

TEST_F(PlainPdfEncryption, ThePdfMayComeInPiecesOfAnySize)
{
    const QByteArray plain = plainReport(3);
    for (const qsizetype piece : {qsizetype(1), qsizetype(5), qsizetype(17), qsizetype(4096), plain.size()}) {
        SCOPED_TRACE(piece);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        PlainPdfEncryptor encryptor(out, "Kraal-7", "owner", PrintOnly);
        for (qsizetype at = 0; at < plain.size(); at += piece) {
            const qsizetype size = qMin(piece, plain.size() - at);
            ASSERT_EQ(encryptor.write(plain.constData() + at, size), size);
        }
        ASSERT_EQ(encryptor.finish(nullptr), StreamPassResult::Written);
        expectSameDocument(out.data(), plain);
    }
}

TEST_F(PlainPdfEncryption, APdfOfAnotherFormOrCutShortIsNotPlain)
{
    const QByteArray plain = plainReport(2);
    QByteArray packed;
    {
        QPDF pdf;
        pdf.processMemoryFile("plain", plain.constData(), size_t(plain.size()));
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
        std::shared_ptr<Buffer> bytes = writer.getBufferSharedPointer();
        packed = QByteArray(reinterpret_cast<const char *>(bytes->getBuffer()), qsizetype(bytes->getSize()));
    }
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"object streams", packed},
        {"cut short", plain.left(plain.size() * 2 / 3)},
        {"cut in its table", plain.left(plain.lastIndexOf("trailer"))},
        {"no PDF", "this is not a pdf"},
        {"nothing", QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        PlainPdfEncryptor encryptor(out, "Kraal-7", "owner", PrintOnly);
        encryptor.write(c.bytes);
        EXPECT_EQ(encryptor.finish(nullptr), StreamPassResult::NotPlain);
    }
}

} // namespace
