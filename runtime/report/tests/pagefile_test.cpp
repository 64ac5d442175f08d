/*
 * Checks that a page survives the trip to disk and back, and that damaged input is refused with an
 * error. samplePage builds one item each of the kinds text, line, box and image, which go through
 * write and read and are then compared field by field. For the refusals, altered copies of an
 * encoded page and hand-built payloads go through both decode and read, so bytes in memory and a
 * file on disk are judged alike. Errors of read and write are taken from the current
 * ThreadContext, which is therefore cleared before each call whose error code is checked.
 */
#include "runtime/report/pagefile.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <zlib.h>

#include "runtime/core/threadcontext.h"
#include "runtime/testsupport/tempdir.h"

namespace rt {
namespace {

// Encodes a small image in memory, so that the image item carries real PNG data without a file on
// disk. The buffer writes straight into bytes, which therefore has to outlive it.
QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The values differ from item to item and include edge cases: a text of height 0, a character
// outside ASCII, a pen of width 0 and combined font style bits. A field that is swapped or dropped
// on the way shows up in expectSameItem.
Page samplePage()
{
    Page page;
    page.number = 7;
    page.width = 11693;
    page.height = 8268;
    PageItem text;
    text.kind = PageItemKind::Text;
    text.band = BandKind::GroupFooter;
    text.controlNumber = 12;
    text.x = 500;
    text.y = 3850;
    text.width = 1396;
    text.height = 0;
    text.text = QStringLiteral("Agent Totals .: ê 12.500");
    text.fontFamily = QStringLiteral("Arial");
    text.pointSize = 8;
    text.fontStyle = fontstyle::Bold | fontstyle::Underline;
    text.align = TextAlign::Right;
    text.color = 0xff102030;
    PageItem line;
    line.kind = PageItemKind::Line;
    line.band = BandKind::PageFooter;
    line.x = 500;
    line.y = 10031;
    line.width = 6000;
    line.penWidth = 0;
    PageItem box;
    box.kind = PageItemKind::Box;
    box.band = BandKind::Form;
    box.width = 100;
    box.height = 200;
    box.filled = true;
    box.fillColor = 0xffeeeeee;
    PageItem image;
    image.kind = PageItemKind::Image;
    image.band = BandKind::PageHeader;
    image.x = 21;
    image.y = 17;
    image.width = 1792;
    image.height = 1823;
    image.imageData = pngBytes();
    page.items = {text, line, box, image};
    return page;
}

// Uses EXPECT throughout, so one run reports all the fields that differ. A field added to PageItem
// needs a line here, or its loss in the file goes unnoticed.
void expectSameItem(const PageItem &a, const PageItem &b)
{
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.band, b.band);
    EXPECT_EQ(a.controlNumber, b.controlNumber);
    EXPECT_EQ(QRect(a.x, a.y, a.width, a.height), QRect(b.x, b.y, b.width, b.height));
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.fontFamily, b.fontFamily);
    EXPECT_EQ(a.pointSize, b.pointSize);
    EXPECT_EQ(a.fontStyle, b.fontStyle);
    EXPECT_EQ(a.align, b.align);
    EXPECT_EQ(a.penWidth, b.penWidth);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.filled, b.filled);
    EXPECT_EQ(a.fillColor, b.fillColor);
    EXPECT_EQ(a.imageData, b.imageData);
}

TEST(PageFile, WritesAndReadsBackEveryKindOfItem)
{
    test::TempDir dir;
    const Page page = samplePage();
    ASSERT_TRUE(PageFile::write(dir.file("page00001.opg"), page));
    const std::optional<Page> back = PageFile::read(dir.file("page00001.opg"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->number, 7);
    EXPECT_EQ(back->width, 11693);
    EXPECT_EQ(back->height, 8268);
    // Has to stop the test on a mismatch, because the loop below indexes both lists by the length
    // of the written one.
    ASSERT_EQ(back->items.size(), page.items.size());
    for (size_t i = 0; i < page.items.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameItem(back->items[i], page.items[i]);
    }
}

// A payload with a correct header and checksum whose content lies: the reader must refuse it
// without trusting the count or lengths inside.
QByteArray withValidHeader(const QByteArray &payload)
{
    // The header takes 18 bytes: 8 for the mark, 2 for the version, 4 for the payload size and 4
    // for its CRC-32. QDataStream writes numbers with the high byte first, and Append keeps the
    // mark in front of them.
    QByteArray bytes("ORVAPAGE");
    QDataStream header(&bytes, QIODevice::Append);
    header << quint16(1) << quint32(payload.size())
           << quint32(::crc32(0L, reinterpret_cast<const Bytef *>(payload.constData()), uInt(payload.size())));
    return bytes + payload;
}

// Collects whatever the callback streams. The stream version is pinned so that the encoding does
// not change with the Qt release the test is built against.
QByteArray payloadOf(const std::function<void(QDataStream &)> &write)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    write(out);
    return payload;
}

TEST(PageFile, RefusesDamagedFilesWithAnError)
{
    const QByteArray good = PageFile::encode(samplePage());
    QByteArray flipped = good;
    // Flips a single bit and leaves the length as it was, so the size in the header still agrees
    // and the checksum has to catch the change.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x40);
    QByteArray otherVersion = good;
    // Bytes 8 and 9 hold the version with the high byte first, so this turns version 1 into 2.
    otherVersion[9] = 2;
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"not a page file", QByteArray("%PDF-1.4 something else entirely")},
        {"truncated header", good.left(12)},
        {"truncated payload", good.left(good.size() - 5)},
        {"byte flipped in the payload", flipped},
        {"unknown version", otherVersion},
        {"extra bytes", good + "x"},
        {"item count beyond the data",
         withValidHeader(payloadOf([](QDataStream &out) { out << qint32(1) << qint32(100) << qint32(100) << quint32(0x7fffffff); }))},
        {"string length beyond the data",
         withValidHeader(payloadOf([](QDataStream &out) {
             // The count announces one item, so the reader gets past the page fields and into the
             // item itself.
             out << qint32(1) << qint32(100) << qint32(100) << quint32(1);
             // The fixed-size fields that precede the item's first string, beginning with its
             // kind.
             out << quint8(0) << quint8(5) << qint32(1) << qint32(0) << qint32(0) << qint32(0) << qint32(0);
             out << quint32(0x7ffffff0);   // QString length in bytes, with no characters after it
         }))},
        {"unknown item kind",
         withValidHeader(payloadOf([](QDataStream &out) {
             out << qint32(1) << qint32(100) << qint32(100) << quint32(1);
             out << quint8(9) << quint8(5) << qint32(1) << qint32(0) << qint32(0) << qint32(0) << qint32(0)
                 << qint32(0) << quint32(0);
         }))},
        {"zero-sized page",
         withValidHeader(payloadOf([](QDataStream &out) { out << qint32(1) << qint32(0) << qint32(100) << quint32(0); }))},
    };
    test::TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so a message left by an earlier case cannot satisfy the check
        // for this one.
        QString error;
        EXPECT_FALSE(PageFile::decode(c.bytes, &error).has_value());
        EXPECT_FALSE(error.isEmpty());

        QFile file(dir.file(QStringLiteral("damaged.opg")));
        // All cases share one file name; truncating keeps the tail of a longer earlier case out of
        // a shorter one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        // Closing flushes the bytes before read opens the same path; fileName still returns the
        // path afterwards.
        file.close();
        ThreadContext::current().clearError();
        EXPECT_FALSE(PageFile::read(file.fileName()).has_value());
        EXPECT_NE(ThreadContext::current().errorCode(), 0);
        EXPECT_EQ(ThreadContext::current().errorFile(), file.fileName());
    }
}

TEST(PageFile, MissingFileAndUnwritableFolderAreErrors)
{
    test::TempDir dir;
    ThreadContext::current().clearError();
    EXPECT_FALSE(PageFile::read(dir.file("absent.opg")).has_value());
    // A missing file has to give exactly this code, while the failed write below may give any code
    // but 0.
    EXPECT_EQ(ThreadContext::current().errorCode(), 2);

    ThreadContext::current().clearError();
    // The parent folders do not exist, and write is expected to fail rather than create them.
    EXPECT_FALSE(PageFile::write(dir.file("no/such/folder/page.opg"), samplePage()));
    EXPECT_NE(ThreadContext::current().errorCode(), 0);
    EXPECT_FALSE(QFile::exists(dir.file("no/such/folder/page.opg")));
}

} // namespace
} // namespace rt
