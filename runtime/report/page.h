// One laid-out report page as plain values: the draw items that the report engine produced, in
// page coordinates of 1/1000 inch from the paper's top-left corner. Page files store exactly
// this (pagefile.h); the renderer, the previewer and the document writers read it.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

namespace rt {

// The band a draw item came from, so that document writers can tell headings from body rows.
// Stored in page files as a byte: never renumber.
enum class BandKind : quint8 {
    Form = 0,         // printed on every page behind everything else
    PageHeader = 1,
    PageFooter = 2,
    GroupHeader = 3,
    GroupFooter = 4,
    Detail = 5,
    ReportFooter = 6, // the totals band after the last group
};

// Stored in page files as a byte: never renumber.
enum class PageItemKind : quint8 {
    Text = 0,
    Line = 1,  // from (x, y) to (x + width, y + height)
    Box = 2,
    Image = 3,
};

// Horizontal placement of a text inside its box. Stored as a byte: never renumber.
enum class TextAlign : quint8 {
    Left = 0,
    Right = 1,
    Center = 2,
};

// Font style bits of a text item.
namespace fontstyle {
constexpr quint8 Bold = 0x01;
constexpr quint8 Italic = 0x02;
constexpr quint8 Underline = 0x04;
constexpr quint8 StrikeOut = 0x08;
} // namespace fontstyle

struct PageItem
{
    PageItemKind kind = PageItemKind::Text;
    BandKind band = BandKind::Detail;   // band that printed the item
    qint32 controlNumber = 0;           // the report control's number, 1-based; 0 when none
    qint32 x = 0;                       // 1/1000 inch from the paper's left edge
    qint32 y = 0;                       // 1/1000 inch from the paper's top edge
    qint32 width = 0;                   // 1/1000 inch; text: 0 means as wide as the text
    qint32 height = 0;                  // 1/1000 inch; text: 0 means one line of its font

    // Text items.
    QString text;
    QString fontFamily;                 // the design name ("Arial"); mapped when rendered
    double pointSize = 10;              // points
    quint8 fontStyle = 0;               // fontstyle:: bits
    TextAlign align = TextAlign::Left;  // with width 0, Right places the text's end at x
    // Text that shows a number, so that document writers can keep it a number.
    bool isNumber = false;
    double number = 0;                  // the value as shown, rounded to `decimals`
    quint8 decimals = 0;                // places shown after the decimal point
    bool grouped = false;               // shown with thousands separators

    // Lines and boxes (colour also for text).
    qint32 penWidth = 7;                // 1/1000 inch; 0 draws a hairline of one device pixel
    quint32 color = 0xff000000;         // text, line and outline colour, ARGB as QRgb; alpha 0 draws none
    bool filled = false;                // box only
    quint32 fillColor = 0xffffffff;     // box only, when filled; ARGB

    // Images: the picture file's own bytes (PNG, JPEG, BMP ...), drawn scaled into the box.
    QByteArray imageData;
};

struct Page
{
    qint32 number = 0;                  // 1-based page number within its report
    qint32 width = 8268;                // paper width in 1/1000 inch, after orientation
    qint32 height = 11693;              // paper height in 1/1000 inch, after orientation
    std::vector<PageItem> items;        // in drawing order
};

} // namespace rt
