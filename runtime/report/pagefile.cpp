// Reading and writing page files (format in pagefile.h). The payload is a QDataStream of the
// page; every count and enum read back is checked against what the bytes can hold, so a damaged
// file is refused with an error instead of crashing or allocating without bound.
#include "runtime/report/pagefile.h"

#include <QDataStream>
#include <QFile>

#include <zlib.h>

#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/report/reporterror.h"

namespace rt {

namespace {

// Turns a laid-out page into bytes and back, and moves those bytes to and from a file. write()
// calls encode(), which streams the page into a payload and puts an 18-byte header before it;
// read() hands the file's bytes to decode(), which checks header, length and checksum before it
// parses the items. writeItem() and readItem() mirror each other field by field, so a change to
// one needs the same change in the other and a new format version. decode() reports through a
// string, while write() and read() set the thread's error status.
constexpr char Magic[8] = {'O', 'R', 'V', 'A', 'P', 'A', 'G', 'E'};
constexpr int HeaderSize = 8 + 2 + 4 + 4;
// Fixes how strings and doubles are laid out in the payload, whatever Qt the program runs with;
// encode() and decode() must set the same value. The header holds plain integers only, so its
// streams do without it.
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_4;
// The fewest payload bytes one item takes (kind, band, control, box, and the per-kind tail's
// smallest form), so that an item count larger than the bytes can hold is refused at once.
constexpr qint64 MinItemBytes = 1 + 1 + 4 + 16 + 4;


quint32 crc32Of(const QByteArray &bytes)
{
    return static_cast<quint32>(
        ::crc32(0L, reinterpret_cast<const Bytef *>(bytes.constData()), static_cast<uInt>(bytes.size())));
}

// The fields before the switch are shared by all kinds and take 22 bytes: two enum bytes and five
// 32-bit integers. The tail depends on the kind, so a field that belongs to another kind is not
// stored and comes back with its default.
void writeItem(QDataStream &out, const PageItem &item)
{
    out << static_cast<quint8>(item.kind) << static_cast<quint8>(item.band) << item.controlNumber
        << item.x << item.y << item.width << item.height;
    switch (item.kind) {
    case PageItemKind::Text:
        out << item.text << item.fontFamily << item.pointSize << item.fontStyle
            << static_cast<quint8>(item.align) << item.color << item.isNumber;
        // The three number fields follow only when the flag just written is true; readItem() tests
        // the same flag to know whether to expect them.
        if (item.isNumber)
            out << item.number << item.decimals << item.grouped;
        break;
    case PageItemKind::Line:
        out << item.penWidth << item.color;
        break;
    case PageItemKind::Box:
        out << item.penWidth << item.color << item.filled << item.fillColor;
        break;
    case PageItemKind::Image:
        out << item.imageData;
        break;
    }
}

// Returns false for an enum byte out of range, an unusable text value or a stream that ran out.
// `item` may be partly filled by then, so the caller has to drop it.
bool readItem(QDataStream &in, PageItem &item)
{
    quint8 kind = 0;
    quint8 band = 0;
    in >> kind >> band >> item.controlNumber >> item.x >> item.y >> item.width >> item.height;
    // Tested as raw bytes before the casts, so that no value outside the enums reaches a switch. A
    // new last enumerator has to replace the one named here, or its items are refused.
    if (kind > static_cast<quint8>(PageItemKind::Image) || band > static_cast<quint8>(BandKind::ReportFooter))
        return false;
    item.kind = static_cast<PageItemKind>(kind);
    item.band = static_cast<BandKind>(band);
    switch (item.kind) {
    case PageItemKind::Text: {
        quint8 align = 0;
        in >> item.text >> item.fontFamily >> item.pointSize >> item.fontStyle >> align >> item.color >> item.isNumber;
        if (item.isNumber)
            in >> item.number >> item.decimals >> item.grouped;
        // The size test is written as a negation so that NaN, for which both comparisons are
        // false, is refused too. When the text is no number, `decimals` still has its default 0
        // and passes.
        if (align > static_cast<quint8>(TextAlign::Center) || !(item.pointSize > 0 && item.pointSize < 1000)
            || item.decimals > 18)
            return false;
        item.align = static_cast<TextAlign>(align);
        break;
    }
    case PageItemKind::Line:
        in >> item.penWidth >> item.color;
        break;
    case PageItemKind::Box:
        in >> item.penWidth >> item.color >> item.filled >> item.fillColor;
        break;
    case PageItemKind::Image:
        in >> item.imageData;
        break;
    }
    // Reads past the end yield zeros and set the status, so one test here covers all the reads
    // above.
    return in.status() == QDataStream::Ok;
}

} // namespace

QByteArray PageFile::encode(const Page &page)
{
    QByteArray payload;
    {
        // The stream lives in its own block, so it is finished before the payload's size and
        // checksum are taken.
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(StreamVersion);
        out << page.number << page.width << page.height << static_cast<quint32>(page.items.size());
        for (const PageItem &item : page.items)
            writeItem(out, item);
    }
    QByteArray bytes;
    bytes.reserve(HeaderSize + payload.size());
    bytes.append(Magic, sizeof Magic);
    // Append makes the stream start behind the eight magic bytes already in `bytes`.
    QDataStream header(&bytes, QIODevice::Append);
    header << Version << static_cast<quint32>(payload.size()) << crc32Of(payload);
    bytes.append(payload);
    return bytes;
}

// The checks run from cheap to detailed: magic, version, length, checksum, then content. The
// version comes before the length and checksum, so a file of another format is reported as such
// and not as damaged. `error` may be null.
std::optional<Page> PageFile::decode(const QByteArray &bytes, QString *error)
{
    auto fail = [error](const QString &text) -> std::optional<Page> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (bytes.size() < HeaderSize || !bytes.startsWith(QByteArray::fromRawData(Magic, sizeof Magic)))
        return fail(inLanguage("The file is not a page file.",
                               "Die lêer is nie 'n bladsylêer nie."));
    quint16 version = 0;
    quint32 length = 0;
    quint32 checksum = 0;
    {
        QDataStream header(bytes.mid(8, HeaderSize - 8));
        header >> version >> length >> checksum;
    }
    if (version != Version)
        return fail(inLanguage("The page file has format version %1, which this program does not know.",
                               "Die bladsylêer het formaatweergawe %1, wat hierdie program nie ken nie.")
                        .arg(version));
    // The first check ensured at least HeaderSize bytes, so the subtraction cannot go negative.
    // The length must match exactly: both a short file and one with extra bytes fail.
    if (length != static_cast<quint64>(bytes.size() - HeaderSize))
        return fail(inLanguage("The page file is damaged: its length does not match.",
                               "Die bladsylêer is beskadig: sy lengte klop nie."));
    const QByteArray payload = bytes.mid(HeaderSize);
    if (crc32Of(payload) != checksum)
        return fail(inLanguage("The page file is damaged: its checksum does not match.",
                               "Die bladsylêer is beskadig: sy kontrolesom klop nie."));

    QDataStream in(payload);
    in.setVersion(StreamVersion);
    Page page;
    quint32 count = 0;
    in >> page.number >> page.width >> page.height >> count;
    // The count is tested before resize() allocates anything. With a payload of 68 bytes, 68 / 26
    // gives 2, so a count of 3 is refused. The division ignores the 16 bytes of page fields, so it
    // is only an upper bound; readItem() finds the remaining cases.
    if (in.status() != QDataStream::Ok || page.width <= 0 || page.height <= 0
        || count > static_cast<quint64>(payload.size()) / MinItemBytes)
        return fail(inLanguage("The page file is damaged: its page description is invalid.",
                               "Die bladsylêer is beskadig: sy bladsybeskrywing is ongeldig."));
    page.items.resize(count);
    for (PageItem &item : page.items) {
        if (!readItem(in, item))
            return fail(inLanguage("The page file is damaged: one of its items is invalid.",
                                   "Die bladsylêer is beskadig: een van sy items is ongeldig."));
    }
    // Bytes left over mean that the count and the items disagree, even though the checksum
    // matched.
    if (!in.atEnd())
        return fail(inLanguage("The page file is damaged: it has data after its last item.",
                               "Die bladsylêer is beskadig: dit het data ná sy laaste item."));
    return page;
}

bool PageFile::write(const QString &fileName, const Page &page)
{
    // A page file lives in the report's private temporary folder and goes when the preview
    // closes: it is written plainly, never synced to the disk page by page. A page cut short
    // (the machine stopped) fails its length and CRC check when read.
    QFile file(fileName);
    const QByteArray bytes = encode(page);
    // Each step runs only if the one before succeeded; a short write counts as a failure. flush()
    // brings out errors of buffered data while the reason can still be read.
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate)
              && file.write(bytes) == bytes.size() && file.flush();
    // Taken before close(), which resets the device's error text.
    const QString reason = file.errorString();
    // Only a file that was opened is removed after a failure; when open() fails, whatever stood
    // under that name is left alone.
    if (file.isOpen()) {
        file.close();
        ok = ok && file.error() == QFileDevice::NoError;
        if (!ok)
            file.remove();
    }
    if (!ok) {
        ThreadContext::current().setError(
            int(ReportError::AccessDenied),
            inLanguage("The page file %1 could not be written: %2.",
                       "Die bladsylêer %1 kon nie geskryf word nie: %2.").arg(fileName, reason), fileName);
    }
    return ok;
}

std::optional<Page> PageFile::read(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        // The file's existence tells the two errors apart: present but not openable is
        // AccessDenied, absent is NotFound.
        ThreadContext::current().setError(
            file.exists() ? int(ReportError::AccessDenied) : int(ReportError::NotFound),
            inLanguage("The page file %1 could not be opened: %2.",
                       "Die bladsylêer %1 kon nie oopgemaak word nie: %2.")
                .arg(fileName, file.errorString()),
            fileName);
        return std::nullopt;
    }
    QString error;
    // A read that breaks off gives fewer bytes, which decode() refuses by its size or length
    // check, so it ends as Damaged.
    std::optional<Page> page = decode(file.readAll(), &error);
    if (!page)
        ThreadContext::current().setError(int(ReportError::Damaged), error, fileName);
    return page;
}

} // namespace rt
