// Page files to text items: a straight translation of each text draw item; the only judgement
// is the size of an anchored text, which the page leaves to the font at drawing time.
#include "runtime/office/pagetextitems.h"

#include <algorithm>

#include "runtime/report/page.h"
#include "runtime/report/pagefile.h"
#include "runtime/report/pagequeue.h"

namespace rt::office {

namespace {

constexpr double MilsPerPoint = 1000.0 / 72.0;
// An average glyph of the report fonts is about half an em wide; a line is about 1.15 em high.
constexpr double AverageGlyphEm = 0.55;
constexpr double LineEm = 1.15;

BandKind officeBand(rt::BandKind band)
{
    switch (band) {
    case rt::BandKind::PageHeader:
        return BandKind::PageHeader;
    case rt::BandKind::PageFooter:
        return BandKind::PageFooter;
    case rt::BandKind::GroupHeader:
        return BandKind::GroupHeader;
    case rt::BandKind::GroupFooter:
        return BandKind::GroupFooter;
    case rt::BandKind::ReportFooter:
        return BandKind::ReportFooter;
    case rt::BandKind::Form:     // the form prints on every page like a page header
        return BandKind::PageHeader;
    case rt::BandKind::Detail:
        break;
    }
    return BandKind::Detail;
}

TextAlignment officeAlignment(TextAlign align)
{
    switch (align) {
    case TextAlign::Right:
        return TextAlignment::Right;
    case TextAlign::Center:
        return TextAlignment::Center;
    case TextAlign::Left:
        break;
    }
    return TextAlignment::Left;
}

TextItem textItem(const PageItem &p, int page)
{
    TextItem t;
    t.page = page;
    t.text = p.text;
    t.fontName = p.fontFamily;
    t.fontSize = p.pointSize > 0 ? p.pointSize : 10;
    t.bold = p.fontStyle & fontstyle::Bold;
    t.italic = p.fontStyle & fontstyle::Italic;
    t.alignment = officeAlignment(p.align);
    t.isNumber = p.isNumber;
    t.value = p.number;
    t.decimals = std::clamp<int>(p.decimals, 0, 15);
    t.grouped = p.grouped;
    t.band = officeBand(p.band);
    t.x = p.x;
    t.y = p.y;
    t.width = p.width;
    t.height = p.height;
    if (p.height <= 0)
        t.height = std::max(1, int(t.fontSize * MilsPerPoint * LineEm));
    if (p.width <= 0) {
        t.width = std::max(1, int(p.text.size() * t.fontSize * MilsPerPoint * AverageGlyphEm));
        if (p.align == TextAlign::Right)
            t.x = p.x - t.width;
        else if (p.align == TextAlign::Center)
            t.x = p.x - t.width / 2;
    }
    return t;
}

void appendPage(OfficeDocument &document, const Page &page, int number)
{
    if (number == 1) {
        document.pageWidth = page.width;
        document.pageHeight = page.height;
    }
    for (const PageItem &item : page.items) {
        if (item.kind == PageItemKind::Text && !item.text.trimmed().isEmpty())
            document.items.push_back(textItem(item, number));
    }
}

} // namespace

OfficeDocument pageTextItems(const std::vector<Page> &pages)
{
    OfficeDocument document;
    int number = 0;
    for (const Page &page : pages)
        appendPage(document, page, ++number);
    return document;
}

// Page by page, so that a long report never holds more than one page's draw items.
std::optional<OfficeDocument> pageTextItems(const PageQueue &queue)
{
    OfficeDocument document;
    int number = 0;
    for (const QString &fileName : queue.fileNames()) {
        const std::optional<Page> page = PageFile::read(fileName);
        if (!page)
            return std::nullopt;
        appendPage(document, *page, ++number);
    }
    return document;
}

} // namespace rt::office
