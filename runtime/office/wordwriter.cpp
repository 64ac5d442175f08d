// Word output: WordprocessingML written by hand and zipped in memory with libzip, then handed
// to saveOfficeFile(), which encrypts it when asked and puts it in place. Positions on the page
// are in 1/1000 inch; Word measures in twentieths of a point (1440 per inch).
#include "runtime/office/wordwriter.h"

#include <algorithm>
#include <memory>


#include <zip.h>

#include "runtime/core/language.h"
#include "runtime/office/officefile.h"
#include "runtime/office/textitem.h"
#include "runtime/office/textlayout.h"

namespace rt::office {

namespace {

// Upper limit of one inch for the left, top and right margins, which otherwise follow the items.
constexpr int MaxMarginTwips = 1440;
constexpr int MaxGapTwips = 720;      // a larger gap between lines is shortened to half an inch
// Fixed, unlike the other three margins, which marginsFor() works out from the items.
constexpr int BottomMarginTwips = 360;

// Fractions are cut off: 8268 becomes 11905, not 11906. The product is taken in 64 bits because it
// would overflow an int from about 1.5 million mils.
int twips(int mils)
{
    return static_cast<int>(static_cast<long long>(mils) * 1440 / 1000);
}

// Text for XML content and attributes; characters XML 1.0 cannot hold are dropped.
QByteArray escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Works on UTF-16 units. Both halves of a surrogate pair lie above 0x20 and pass through
    // unchanged, so characters beyond the basic plane survive. A line break becomes a space, which
    // keeps the text in one run.
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        default:
            if (c.unicode() >= 0x20 || c == QLatin1Char('\t'))
                out += c;
            else if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                out += QLatin1Char(' ');
        }
    }
    return out.toUtf8();
}

// The elements stand in the order the WordprocessingML schema sets for run properties, so a new
// one has to go in its proper place. What is left out, such as an empty font name, falls back to
// the defaults in Styles.
QByteArray runProperties(const TextItem &item)
{
    QByteArray p = "<w:rPr>";
    if (!item.fontName.isEmpty()) {
        const QByteArray font = escaped(item.fontName);
        p += "<w:rFonts w:ascii=\"" + font + "\" w:hAnsi=\"" + font + "\" w:cs=\"" + font + "\"/>";
    }
    if (item.bold)
        p += "<w:b/>";
    if (item.italic)
        p += "<w:i/>";
    if (item.fontSize > 0) {
        // Word counts font sizes in half-points: 14 points gives 28 and 10.5 gives 21.
        const QByteArray half = QByteArray::number(qRound(item.fontSize * 2));
        p += "<w:sz w:val=\"" + half + "\"/><w:szCs w:val=\"" + half + "\"/>";
    }
    return p + "</w:rPr>";
}

struct Margins
{
    int left = 0;   // twips
    int top = 0;    // twips
    int right = 0;  // twips
};

// One set of margins serves all pages, because the document has a single section. In a report
// whose items span 500 to 6000 on paper 8268 wide, the left margin is 720 twips, and the right
// one, 2268 mils or 3265 twips, is held to 1440.
Margins marginsFor(const OfficeDocument &document, const std::vector<TextLine> &lines)
{
    // The starting values lie at the far edges, so any item on the page moves them. Without lines
    // they stay there, and on A4 the clamps then give one inch on each of the three sides.
    int minX = document.pageWidth, minY = document.pageHeight, maxRight = 0;
    for (const TextLine &line : lines) {
        minY = std::min(minY, line.top);
        for (const TextItem *item : line.items) {
            minX = std::min(minX, item->x);
            maxRight = std::max(maxRight, item->x + item->width);
        }
    }
    Margins m;
    m.left = std::clamp(twips(minX), 0, MaxMarginTwips);
    m.top = std::clamp(twips(minY), 0, MaxMarginTwips);
    // An item reaching past the paper's edge makes the difference negative; the clamp turns that
    // into no margin.
    m.right = std::clamp(twips(document.pageWidth - maxRight), 0, MaxMarginTwips);
    return m;
}

// Places each item with a tab character and a tab stop of its own, anchored at the left edge,
// right edge or centre of its box. The margin and the spacing are in twips.
QByteArray paragraph(const TextLine &line, int leftMargin, int spaceBefore, bool pageBreakBefore)
{
    QByteArray tabs;
    QByteArray runs;
    int lastStop = 0;
    bool first = true;
    for (const TextItem *item : line.items) {
        const char *kind = "left";
        int at = item->x;
        if (item->alignment == TextAlignment::Right) {
            kind = "right";
            at = item->x + item->width;
        } else if (item->alignment == TextAlignment::Center) {
            kind = "center";
            at = item->x + item->width / 2;
        }
        // Stops count from the left margin, so an item keeps its place on the page even where the
        // margin was capped: at 2000 mils it lies at 2880 twips, and with a margin of 1440 its
        // stop is 1440.
        int stop = twips(at) - leftMargin;
        // A left-aligned item at the margin needs no tab; every other item goes to its own stop,
        // and stops must increase along the line.
        if (!(first && stop <= 0 && item->alignment == TextAlignment::Left)) {
            // Items come by left edge, but their anchors need not increase: a right-aligned box
            // from 500 to 6000 has its stop at 7920 with a margin of 720, while a left-aligned
            // item at 1500 after it would have 1440. Tab characters take the stops in ascending
            // order, so the second is pushed to 7921 to keep each tab with its own item.
            stop = std::max(stop, lastStop + 1);
            tabs += "<w:tab w:val=\"" + QByteArray(kind) + "\" w:pos=\"" + QByteArray::number(stop) + "\"/>";
            runs += "<w:r><w:tab/></w:r>";
            lastStop = stop;
        }
        // Without xml:space, leading and trailing blanks of the text could be lost.
        runs += "<w:r>" + runProperties(*item) + "<w:t xml:space=\"preserve\">" + escaped(item->text)
                + "</w:t></w:r>";
        first = false;
    }
    // The paragraph properties come before the runs, and their children follow the schema's order:
    // page break, tabs, spacing.
    QByteArray p = "<w:p><w:pPr>";
    if (pageBreakBefore)
        p += "<w:pageBreakBefore/>";
    if (!tabs.isEmpty())
        p += "<w:tabs>" + tabs + "</w:tabs>";
    p += "<w:spacing w:before=\"" + QByteArray::number(spaceBefore) + "\" w:after=\"0\"/>";
    return p + "</w:pPr>" + runs + "</w:p>";
}

QByteArray documentXml(const OfficeDocument &document)
{
    const std::vector<TextLine> lines = layoutLines(document);
    const Margins margins = marginsFor(document, lines);
    QByteArray body;
    for (size_t i = 0; i < lines.size(); ++i) {
        // A break is set where the page number changes, not for each number passed: a page without
        // lines leaves no blank page behind.
        const bool newPage = i > 0 && lines[i].page != lines[i - 1].page;
        // The gap above a line, from the previous line on its page or from the top margin.
        const int gap = i == 0 || newPage ? twips(lines[i].top) - margins.top
                                          : twips(lines[i].top - lines[i - 1].bottom);
        // Lines that overlap give a negative gap, which becomes 0. A title ending at 750 followed
        // by headings at 900 gives 150 mils, or 216 twips.
        body += paragraph(lines[i], margins.left, std::clamp(gap, 0, MaxGapTwips), newPage);
    }
    if (lines.empty())
        body += "<w:p/>";
    const bool landscape = document.pageWidth > document.pageHeight;
    // The section properties have to be the last element of the body; standing there, they hold
    // for the whole document. The orientation only labels the page, since width and height are
    // already given as the paper lies.
    QByteArray section = "<w:sectPr><w:pgSz w:w=\"" + QByteArray::number(twips(document.pageWidth))
                         + "\" w:h=\"" + QByteArray::number(twips(document.pageHeight)) + "\""
                         + (landscape ? " w:orient=\"landscape\"" : "") + "/>"
                         + "<w:pgMar w:top=\"" + QByteArray::number(margins.top) + "\" w:right=\""
                         + QByteArray::number(margins.right) + "\" w:bottom=\""
                         + QByteArray::number(BottomMarginTwips) + "\" w:left=\""
                         + QByteArray::number(margins.left)
                         + "\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
           "<w:body>" + body + section + "</w:body></w:document>";
}

// The part names here must match the entry names in writeWordDocument(), with a leading slash
// added.
const char ContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "</Types>";

// The target is relative to the root of the package.
const char PackageRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
    "</Relationships>";

// Belongs to word/document.xml, so its target is relative to the word folder and means
// word/styles.xml.
const char DocumentRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
    "</Relationships>";

// The document's own font: Segoe UI at 10 points; lines without spacing of their own.
const char Styles[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr>"
    "<w:rFonts w:ascii=\"Segoe UI\" w:hAnsi=\"Segoe UI\" w:eastAsia=\"Segoe UI\" w:cs=\"Segoe UI\"/>"
    "<w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/></w:rPr></w:rPrDefault>"
    "<w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
    "</w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "</w:styles>";

// Drops an archive without writing it, for the paths that leave before zip_close() has succeeded.
struct ZipDiscard
{
    void operator()(zip_t *z) const { zip_discard(z); }
};
// Gives back one reference; the source itself goes with the last one.
struct SourceFree
{
    void operator()(zip_source_t *s) const { zip_source_free(s); }
};

// The package zipped in memory; empty on failure, with libzip's reason in `why`.
QByteArray zipPackage(const std::vector<std::pair<const char *, QByteArray>> &parts, QString &why)
{
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) {
        why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return {};
    }
    zip_source_keep(buffer.get());  // the archive takes one reference; we read it afterwards
    // Declared after the buffer and so destroyed before it. ZIP_TRUNCATE starts an empty archive
    // whatever the source holds.
    std::unique_ptr<zip_t, ZipDiscard> archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        zip_source_free(buffer.get());  // the reference the archive did not take
        return {};
    }
    zip_error_fini(&error);
    for (const auto &[name, data] : parts) {
        // The final 0 leaves the bytes with the caller: libzip neither copies nor frees them and
        // reads them only in zip_close(), so `parts` must stay alive and unchanged until then.
        zip_source_t *source = zip_source_buffer(archive.get(), data.constData(),
                                                 static_cast<zip_uint64_t>(data.size()), 0);
        // A successful add hands the source over to the archive; after a failed one it is still
        // ours to free.
        if (!source || zip_file_add(archive.get(), name, source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source)
                zip_source_free(source);
            // The message belongs to the archive, so it is copied before the return discards that.
            why = QString::fromUtf8(zip_strerror(archive.get()));
            return {};
        }
    }
    // Compression and writing happen here. On failure the archive stays open, and its owner
    // discards it.
    if (zip_close(archive.get()) < 0) {
        why = QString::fromUtf8(zip_strerror(archive.get()));
        return {};
    }
    (void)archive.release();  // closed and freed by zip_close

    zip_stat_t st;
    // The buffer now holds the finished zip and is still alive through the reference kept above.
    // Its size is used only if libzip marks it as valid.
    if (zip_source_stat(buffer.get(), &st) < 0 || !(st.valid & ZIP_STAT_SIZE)
        || zip_source_open(buffer.get()) < 0) {
        why = QStringLiteral("the archive in memory cannot be read");
        return {};
    }
    QByteArray bytes(static_cast<qsizetype>(st.size), '\0');
    const zip_int64_t read = zip_source_read(buffer.get(), bytes.data(), st.size);
    zip_source_close(buffer.get());
    // Catches a short read as well as the -1 of a failed one.
    if (read != static_cast<zip_int64_t>(st.size)) {
        why = QStringLiteral("the archive in memory cannot be read");
        return {};
    }
    return bytes;
}

} // namespace

bool writeWordDocument(const OfficeDocument &document, const QString &fileName,
                       const QString &openPassword)
{
    QString why;
    // The byte arrays in this list live until the call returns, which covers the moment
    // zip_close() reads them.
    const QByteArray package = zipPackage({{"[Content_Types].xml", QByteArray(ContentTypes)},
                                           {"_rels/.rels", QByteArray(PackageRels)},
                                           {"word/document.xml", documentXml(document)},
                                           {"word/_rels/document.xml.rels", QByteArray(DocumentRels)},
                                           {"word/styles.xml", QByteArray(Styles)}},
                                          why);
    // A finished package always holds its five entries, so empty bytes can only mean failure, and
    // `why` then has the reason.
    if (package.isEmpty()) {
        return officeFailure(OfficeError::WriteFailed,
                             inLanguage("The Word document %1 could not be created (%2).",
                                        "Die Word-dokument %1 kon nie geskep word nie (%2).")
                                 .arg(fileName, why));
    }
    return saveOfficeFile(package, fileName, openPassword);
}

} // namespace rt::office
