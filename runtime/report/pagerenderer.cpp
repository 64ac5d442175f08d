// Rendering pages through QPainter. Painter coordinates are set to 1/1000 inch, so every item
// is drawn at exactly the position the layout gave it; font sizes are converted so that a
// point stays 1/72 inch whatever the device's resolution.
#include "runtime/report/pagerenderer.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/report/pagefile.h"
#include "runtime/report/pagequeue.h"
#include "runtime/report/reporterror.h"
#include "runtime/ui/dialogunits.h"

namespace rt {

namespace {

// Draws laid-out pages on any painter, and builds images, print jobs and PDFs from them. All
// output goes through paintPage(), which scales the painter to page units and draws the items in
// order. Printing and PDF writing load one page file at a time from the queue, set the paper
// layout, begin the painter on the first page or ask for a new one, then paint. One FontCache
// serves such a run, which stays on a single device. Failures end up in the thread's error status,
// set here or by PageFile::read().
constexpr double Units = 1000.0;   // page units per inch
// Dots per inch of the PDF. One page unit is 1.2 dots here, so positions keep their full
// precision.
constexpr int PdfResolution = 1200;

// Gives a font whose size is right only on a painter already scaled to page units, as paintPage()
// does, and only for a device with this resolution.
QFont fontFor(const PageItem &item, const QPaintDevice *device)
{
    QFont font(reportFontFamily(item.fontFamily));
    // The painter works in page units (1/1000 inch) and QFont converts points with the
    // device's own resolution, so scale the size by the ratio of the two.
    const int deviceDpi = device ? device->logicalDpiY() : 72;
    // At 96 dpi a 10 point font gets 10 * 1000 / 96 = 104.17 points, which QFont turns into 104.17
    // * 96 / 72 = 138.9 painter units: 10/72 inch in thousandths. The device's resolution cancels
    // out.
    font.setPointSizeF(item.pointSize * Units / deviceDpi);
    font.setBold(item.fontStyle & fontstyle::Bold);
    font.setItalic(item.fontStyle & fontstyle::Italic);
    font.setUnderline(item.fontStyle & fontstyle::Underline);
    font.setStrikeOut(item.fontStyle & fontstyle::StrikeOut);
    // Hinted metrics depend on the device; unhinted text has the same width on screen and paper.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

int alignFlags(TextAlign align)
{
    switch (align) {
    case TextAlign::Right:
        return Qt::AlignRight;
    case TextAlign::Center:
        return Qt::AlignHCenter;
    case TextAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

void drawText(QPainter &painter, const PageItem &item)
{
    if (qAlpha(item.color) == 0 || item.text.isEmpty())
        return;
    painter.setPen(QColor::fromRgba(item.color));
    // TextSingleLine keeps a text with line breaks on one line. With a real box and without
    // TextDontClip, the text is cut at the box's edges.
    int flags = alignFlags(item.align) | Qt::AlignTop | Qt::TextSingleLine;
    // A box without width or height is an anchor: the text runs from x (left), ends at x
    // (right) or is centred on x, and is not cut.
    if (item.width <= 0 || item.height <= 0)
        flags |= Qt::TextDontClip;
    painter.drawText(QRectF(item.x, item.y, qMax(item.width, 0), qMax(item.height, 0)), flags, item.text);
}

// A fully transparent colour gives no pen at all, so a filled box can be drawn without an outline.
QPen penFor(const PageItem &item)
{
    if (qAlpha(item.color) == 0)
        return Qt::NoPen;
    QPen pen(QColor::fromRgba(item.color));
    pen.setWidthF(item.penWidth);
    // A cosmetic pen ignores the painter's scale, which keeps a width of 0 at one device pixel.
    // Other widths are page units and scale along: 7 becomes 8.4 dots at 1200 dpi.
    pen.setCosmetic(item.penWidth <= 0);
    // Flat caps end a line exactly at its end points; QPen's default square cap would lengthen it
    // by half the pen width at each end.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// The result is false every time, so that callers can set the error and return in one statement.
bool writeFailed(const QString &fileName, const QString &text)
{
    ThreadContext::current().setError(int(ReportError::AccessDenied), text, fileName);
    return false;
}

// The page's size already includes its orientation, so Portrait here means "as given": 11693 by
// 8268 becomes paper 11.693 inches wide. Landscape would swap the sides a second time.
QPageLayout layoutFor(const Page &page)
{
    const QPageSize size(QSizeF(page.width / Units, page.height / Units), QPageSize::Inch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// The printer's own layout for a page: the nearest standard paper in the page's orientation.
QPageLayout printerLayoutFor(const Page &page)
{
    const bool landscape = page.width > page.height;
    // Short side first, since the orientation below turns the paper: a page of 11693 by 8268 gives
    // 8.268 by 11.693 inches with Landscape. A square page counts as portrait.
    const QSizeF portrait(qMin(page.width, page.height) / Units, qMax(page.width, page.height) / Units);
    return QPageLayout(QPageSize(portrait, QPageSize::Inch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace

QString reportFontFamily(const QString &designFamily)
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times-roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
    };
    // Only the lookup ignores case and outer blanks, so " Arial " finds "arial"; a name without an
    // entry is returned just as it came in.
    const QString key = designFamily.trimmed().toLower();
    // Kept out of the static table, which is filled once, so that the application's current font
    // is asked for at each call.
    if (key == QLatin1String("ms sans serif") || key == QLatin1String("segoe ui"))
        return QGuiApplication::font().family();
    return map.value(key, designFamily);
}

int widestTextWidth(int count, const QString &designFamily, double points)
{
    QFont font(reportFontFamily(designFamily));
    font.setPixelSize(1000);   // advances in 1/1000 em
    font.setHintingPreference(QFont::PreferNoHinting);
    // Em thousandths become ems, then inches through points / 72, then page units. If the widest
    // character measured 940, ten of them at 10 points would take 10 * 0.94 * 10 / 72 * 1000 =
    // 1305.6, rounded up to 1306 so that the room is never short.
    return int(std::ceil(count * dialogunits::widestCharacter(font) / 1000.0 * points / 72.0 * Units));
}

namespace {

// The fonts of a run of pages: a report uses a few, each built once (building one looks the
// family up in the font database) and set on the painter only when the next text needs another.
class FontCache
{
public:
    // Returns a reference into the hash, to be used before the next call, since adding a font can
    // move the stored ones. The device is not part of the key, so a cache must not be shared
    // between devices of different resolution.
    const QFont &fontFor(const PageItem &item, const QPaintDevice *device)
    {
        // Neighbouring texts mostly share a font; this comparison spares them building the key
        // string and the hash lookup.
        if (m_last && item.pointSize == m_lastSize && item.fontStyle == m_lastStyle && item.fontFamily == m_lastFamily)
            return *m_last;
        // Bold 10 point Arial gives "Arial|10|1". The key holds the design name; mapping to the
        // installed family happens in rt::fontFor().
        const QString key = item.fontFamily + QLatin1Char('|') + QString::number(item.pointSize) + QLatin1Char('|')
                            + QString::number(item.fontStyle);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end())
            it = m_fonts.insert(key, rt::fontFor(item, device));
        // Taken after the insertion, which may have moved the values that an earlier pointer
        // referred to.
        m_last = &*it;
        m_lastFamily = item.fontFamily;
        m_lastSize = item.pointSize;
        m_lastStyle = item.fontStyle;
        return *m_last;
    }
    // Another page or painter: the painter's font is set again at the first text.
    void newPage() { m_painterFont = nullptr; }
    // Compares addresses, not font properties, so `font` has to be the reference that fontFor()
    // returned and not a copy of it.
    bool isPainterFont(const QFont &font) const { return m_painterFont == &font; }
    void setPainterFont(const QFont &font) { m_painterFont = &font; }

private:
    QHash<QString, QFont> m_fonts;
    const QFont *m_last = nullptr;   // QHash keeps its values in place while none is added
    QString m_lastFamily;
    decltype(PageItem::pointSize) m_lastSize{};
    decltype(PageItem::fontStyle) m_lastStyle{};
    const QFont *m_painterFont = nullptr;
};

// `fonts` may come from earlier pages on the same device. The scale is added to the painter's
// current transformation, so an origin or zoom set by the caller stays in effect.
void paintPage(QPainter &painter, const Page &page, double dotsPerInchX, double dotsPerInchY, FontCache &fonts)
{
    painter.save();
    // At 1200 dpi the factor is 1.2, so a page 8268 units wide covers 9921.6 dots.
    painter.scale(dotsPerInchX / Units, dotsPerInchY / Units);
    // Lines and boxes are drawn without smoothing and stay sharp; text and scaled pictures are
    // smoothed.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // restore() at the end of the previous page gave the painter its old font back, so what the
    // cache remembers about the painter no longer holds. Without this call, a page starting with
    // the same font would be drawn in the wrong one.
    fonts.newPage();
    // Later items cover earlier ones, so the order of the list matters.
    for (const PageItem &item : page.items) {
        switch (item.kind) {
        case PageItemKind::Text: {
            const QFont &font = fonts.fontFor(item, painter.device());
            if (!fonts.isPainterFont(font)) {
                painter.setFont(font);
                fonts.setPainterFont(font);
            }
            drawText(painter, item);
            break;
        }
        case PageItemKind::Line:
            painter.setPen(penFor(item));
            // Width and height are offsets to the end point here, and may be negative for a line
            // that runs left or up.
            painter.drawLine(QLineF(item.x, item.y, item.x + item.width, item.y + item.height));
            break;
        case PageItemKind::Box:
            painter.setPen(penFor(item));
            painter.setBrush(item.filled ? QBrush(QColor::fromRgba(item.fillColor)) : QBrush(Qt::NoBrush));
            painter.drawRect(QRectF(item.x, item.y, item.width, item.height));
            painter.setBrush(Qt::NoBrush);
            break;
        case PageItemKind::Image: {
            // Picture bytes that cannot be decoded give a null image; that item is left out and
            // the rest of the page is still drawn.
            const QImage image = QImage::fromData(item.imageData);
            if (!image.isNull())
                painter.drawImage(QRectF(item.x, item.y, item.width, item.height), image);
            break;
        }
        }
    }
    painter.restore();
}

} // namespace

// Starts with an empty font cache each time, because the next call may come with a painter on
// another device.
void PageRenderer::paint(QPainter &painter, const Page &page, double dotsPerInchX, double dotsPerInchY)
{
    FontCache fonts;
    paintPage(painter, page, dotsPerInchX, dotsPerInchY, fonts);
}

QImage PageRenderer::toImage(const Page &page, double dotsPerInch)
{
    // At 96 dpi a page of 8268 by 11693 units becomes 794 by 1123 pixels.
    QImage image(qRound(page.width * dotsPerInch / Units), qRound(page.height * dotsPerInch / Units),
                 QImage::Format_RGB32);
    // Has to be set before painting: fontFor() reads the image's logical resolution, which comes
    // from these values, to size the text. 96 dpi gives 3780 dots per metre.
    const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage holds undefined pixels, so it needs filling before anything is drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, page, dotsPerInch, dotsPerInch);
    return image;
}

bool PageRenderer::print(const PageQueue &queue, QPrinter &printer, int fromPage, int toPage)
{
    // The range is cut to the queue: with 5 pages, 4 to 9 prints pages 4 and 5, while 6 to 9 gives
    // first 6 and last 5 and is refused. An empty queue gives last 0 and is refused in the same
    // way.
    const int last = toPage <= 0 ? int(queue.count()) : qMin(toPage, int(queue.count()));
    const int first = qMax(fromPage, 1);
    if (first > last) {
        ThreadContext::current().setError(int(ReportError::NoPages),
                                          inLanguage("There are no pages to print.",
                                                     "Daar is geen bladsye om te druk nie."));
        return false;
    }
    // Puts the origin at the paper's corner instead of the printable area's, which is where page
    // coordinates start.
    printer.setFullPage(true);
    QPainter painter;
    FontCache fonts;
    for (int number = first; number <= last; ++number) {
        // Read before the painter begins, so a damaged first page starts no print job.
        // PageFile::read() has already set the error status.
        const std::optional<Page> page = PageFile::read(queue.at(number - 1));
        if (!page)
            return false;
        // QPrinter takes a new layout when painting begins or at the next newPage(), so this has
        // to come before both.
        printer.setPageLayout(printerLayoutFor(*page));
        if (number == first) {
            if (!painter.begin(&printer))
                return writeFailed(printer.outputFileName(), inLanguage("The printer could not be started.",
                                                                        "Die drukker kon nie begin word nie."));
        } else if (!printer.newPage()) {
            return writeFailed(printer.outputFileName(), inLanguage("The printer refused a new page.",
                                                                    "Die drukker het 'n nuwe bladsy geweier."));
        }
        paintPage(painter, *page, printer.resolution(), printer.resolution(), fonts);
    }
    painter.end();
    return true;
}

namespace {

bool hasPages(const PageQueue &queue, const QString &fileName)
{
    if (queue.isEmpty())
        ThreadContext::current().setError(int(ReportError::NoPages),
                                          inLanguage("The report has no pages to write.",
                                                     "Die verslag het geen bladsye om te skryf nie."),
                                          fileName);
    return !queue.isEmpty();
}

// Draws every page of `queue` on `writer`; `fileName` names the PDF in the error.
bool drawPdf(const PageQueue &queue, QPdfWriter &writer, const QString &fileName, const QString &title)
{
    // Must agree with the resolution given to paintPage() below, and be set before the painter
    // begins, since fontFor() reads it back from the device.
    writer.setResolution(PdfResolution);
    writer.setCreator(QStringLiteral("Orva"));
    writer.setTitle(title);
    QPainter painter;
    FontCache fonts;
    // Pages of one size and orientation share one layout, set once.
    qint32 width = -1;
    qint32 height = -1;
    for (qsizetype index = 0; index < queue.count(); ++index) {
        const std::optional<Page> page = PageFile::read(queue.at(index));
        if (!page)
            return false;
        // decode() accepts only positive sizes, so the starting value -1 matches no page and the
        // first page sets its layout in every case. Like the printer's, the layout must be set
        // before begin() or newPage().
        if (page->width != width || page->height != height) {
            writer.setPageLayout(layoutFor(*page));
            width = page->width;
            height = page->height;
        }
        if (index == 0) {
            if (!painter.begin(&writer))
                return writeFailed(fileName, inLanguage("The PDF file %1 could not be written.",
                                                        "Die PDF-lêer %1 kon nie geskryf word nie.").arg(fileName));
        } else if (!writer.newPage()) {
            return writeFailed(fileName, inLanguage("The PDF file %1 could not be written.",
                                                    "Die PDF-lêer %1 kon nie geskryf word nie.").arg(fileName));
        }
        paintPage(painter, *page, PdfResolution, PdfResolution, fonts);
    }
    // Completes the document while `writer` still exists; on the early returns the painter's
    // destructor ends it.
    painter.end();
    return true;
}

} // namespace

bool PageRenderer::writePdf(const PageQueue &queue, const QString &fileName, const QString &title)
{
    if (!hasPages(queue, fileName))
        return false;
    bool ok = false;
    {
        // The block destroys the writer, and with it closes the file, before the file is looked
        // for or removed.
        QPdfWriter writer(fileName);
        ok = drawPdf(queue, writer, fileName, title);
    }
    // Drawing can succeed without a file having appeared, so its existence is checked before
    // success is reported.
    if (ok && !QFile::exists(fileName))
        ok = writeFailed(fileName, inLanguage("The PDF file %1 could not be written.",
                                              "Die PDF-lêer %1 kon nie geskryf word nie.").arg(fileName));
    if (!ok)
        QFile::remove(fileName);
    return ok;
}

// Unlike the overload above, this one undoes nothing after a failure: the device belongs to the
// caller, who has to deal with an incomplete PDF in it. `fileName` serves only the error status.
bool PageRenderer::writePdf(const PageQueue &queue, QIODevice &device, const QString &fileName, const QString &title)
{
    if (!hasPages(queue, fileName))
        return false;
    QPdfWriter writer(&device);
    return drawPdf(queue, writer, fileName, title);
}

} // namespace rt
