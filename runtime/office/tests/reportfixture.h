// A small two-page report as the report engine hands it to the office writers: a page header
// (title and column headings), detail lines with numbers, a total and a page footer per page.
#pragma once

#include "runtime/office/textitem.h"

namespace rt::office::test {

inline TextItem item(int page, int x, int y, int width, const char *text, BandKind band,
                     TextAlignment alignment = TextAlignment::Left, bool bold = false)
{
    TextItem t;
    t.page = page;
    t.x = x;
    t.y = y;
    t.width = width;
    t.height = 200;
    t.text = QString::fromUtf8(text);
    t.fontName = QStringLiteral("Arial");
    t.fontSize = 10;
    t.bold = bold;
    t.alignment = alignment;
    t.band = band;
    return t;
}

inline TextItem number(int page, int y, const char *text, double value, bool grouped, BandKind band)
{
    TextItem t = item(page, 4800, y, 1200, text, band, TextAlignment::Right);
    t.isNumber = true;
    t.value = value;
    t.decimals = 2;
    t.grouped = grouped;
    return t;
}

inline OfficeDocument twoPageReport()
{
    OfficeDocument doc;
    auto &v = doc.items;
    for (int page = 1; page <= 2; ++page) {
        TextItem title = item(page, 3000, 500, 2500, "Agent outstanding", BandKind::PageHeader,
                              TextAlignment::Center, true);
        title.fontSize = 14;
        title.height = 250;
        v.push_back(title);
        v.push_back(item(page, 500, 900, 800, "Code", BandKind::PageHeader, TextAlignment::Left, true));
        v.push_back(item(page, 1500, 900, 2500, "Name", BandKind::PageHeader, TextAlignment::Left, true));
        // The heading's box differs from the numbers' box but shares its right edge.
        v.push_back(item(page, 5000, 900, 1000, "Amount", BandKind::PageHeader, TextAlignment::Right, true));
        v.push_back(item(page, 500, 11000, 2000, page == 1 ? "Page 1 of 2" : "Page 2 of 2",
                         BandKind::PageFooter));
    }
    v.push_back(item(1, 500, 1200, 600, "A01", BandKind::Detail));
    TextItem name = item(1, 1500, 1200, 2500, "Blou Berg Boerdery & Seuns", BandKind::Detail);
    name.fontName = QStringLiteral("Times New Roman");
    name.italic = true;
    v.push_back(name);
    v.push_back(number(1, 1200, "1 234.50", 1234.5, true, BandKind::Detail));
    // Items of one line need not share their top exactly.
    v.push_back(item(1, 500, 1410, 600, "B02", BandKind::Detail));
    v.push_back(item(1, 1500, 1400, 2500, "Kaap <Vrugte>", BandKind::Detail));
    v.push_back(number(1, 1400, "-75.00", -75, true, BandKind::Detail));
    v.push_back(item(1, 1500, 1700, 2500, "Total", BandKind::ReportFooter, TextAlignment::Left, true));
    v.push_back(number(1, 1700, "1 159.50", 1159.5, true, BandKind::ReportFooter));
    v.push_back(item(2, 500, 1200, 600, "C03", BandKind::Detail));
    v.push_back(item(2, 1500, 1200, 2500, "Son & Maan", BandKind::Detail));
    v.push_back(number(2, 1200, "10.00", 10, false, BandKind::Detail));
    return doc;
}

} // namespace rt::office::test
