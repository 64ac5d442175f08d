// What the Excel and Word writers read: the text items of the report's pages, each with its box
// on the page, its font and its band. The report engine turns its page files into this list;
// the writers know nothing of page files or report structures.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

namespace rt::office {

enum class TextAlignment : std::uint8_t { Left, Center, Right };

// The band of the report that drew an item. Page footers are left out of Excel and Word files;
// every other band, page headers included, is written.
enum class BandKind : std::uint8_t {
    Detail,
    PageHeader,
    PageFooter,
    GroupHeader,
    GroupFooter,
    ReportFooter,
};

struct TextItem
{
    int page = 1;               // page number, 1 for the first page written; pages in order
    int x = 0;                  // left edge of the item's box on the page, 1/1000 inch
    int y = 0;                  // top edge of the item's box on the page, 1/1000 inch
    int width = 0;              // box width, 1/1000 inch, >= 0
    int height = 0;             // box height, 1/1000 inch, >= 0
    QString text;               // the text as the page shows it
    QString fontName;           // as the report names it ("Arial"); empty: the document's font
    double fontSize = 10;       // points, > 0
    bool bold = false;
    bool italic = false;
    TextAlignment alignment = TextAlignment::Left;  // how the text sits in its box
    bool isNumber = false;      // the text shows a number: Excel gets a numeric cell
    double value = 0;           // the number shown, when isNumber
    int decimals = 0;           // places shown after the decimal point, when isNumber (0..15)
    bool grouped = false;       // the number is shown with thousands separators
    BandKind band = BandKind::Detail;
};

// One report's pages for the writers.
struct OfficeDocument
{
    std::vector<TextItem> items;  // any order; the writers sort by page, line and position
    int pageWidth = 8268;         // paper width, 1/1000 inch (A4 portrait by default)
    int pageHeight = 11693;       // paper height, 1/1000 inch
};

} // namespace rt::office
