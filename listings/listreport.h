// The shape every list report of this library shares: a report body 6 inches wide an inch from the
// page's left edge (7 inches and half an inch for the widest list), Arial, the page header without
// a range line, a page footer rule, controls that read the thread's record buffers, and the run
// through the report procedure with progress by the master key's text.
#pragma once

#include <functional>

#include <QString>
#include <QVariant>

#include "runtime/core/fixedstring.h"
#include "runtime/report/reportstructure.h"

namespace zrv01 {
class ListView;
} // namespace zrv01

namespace zrv02 {

using zrv01::ListView;

constexpr qint32 LineHeight = 180;   // 1/1000 inch: one line of the list font

struct ListLayout
{
    rt::ReportStructure report;
    int pageNumber = 0;
    int headerBand = 0;
    qint32 headsTop = 0;             // where the column heads go in the header band
    qint32 width = 6000;             // the body's width
};

// A new list report named `name` ("PrintFarms") titled `title`; `wide`: 7 inches at half an
// inch; `headLines`: lines of column heads (0: none).
ListLayout startList(const QString &name, const QString &title, bool wide, int headLines);
// The page footer: one full-width rule.
void finishList(ListLayout &list);

// Controls. `line` counts lines from the band's top (0-based).
int addText(ListLayout &list, int band, qint32 x, int line, const QString &text, qint32 width = 0,
            rt::TextAlign align = rt::TextAlign::Left);
int addField(ListLayout &list, int band, qint32 x, int line, qint32 width, rt::ValueCallback value,
             const QString &picture, rt::TextAlign align = rt::TextAlign::Left);
int addRule(ListLayout &list, int band, qint32 x, qint32 y, qint32 width);
int addBand(ListLayout &list, rt::BandKind kind, int lines, int breakId = 0, qint32 extra = 0);

// A STRING field of a record buffer as text.
template<size_t N>
QVariant text(const char (&field)[N])
{
    return rt::clipString(rt::fromStringField(field, int(N)));
}
// A DECIMAL field of a record buffer as a Decimal.
QVariant decimal(const unsigned char *bytes, int width, int places);

// Runs the list: opens the view, reports progress by `progressText` of the master, previews.
void runList(const ListLayout &list, ListView &view, std::function<QString()> progressText, bool caseSensitive,
             std::function<void()> beforeDetail = {});

} // namespace zrv02
