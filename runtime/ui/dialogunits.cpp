// Dialog-unit conversion from the font's average character cell; see dialogunits.h.
#include "runtime/ui/dialogunits.h"

#include <algorithm>

#include <QFont>
#include <QFontMetricsF>
#include <QRect>
#include <QSize>

namespace rt::dialogunits {

namespace {

// Average character width and line height of the font, in pixels.
QSizeF cell(const QFont &font)
{
    const QFontMetricsF fm(font);
    static const QString sample = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Averages over the 52 upper and lower case letters.
    const double width = fm.horizontalAdvance(sample) / sample.size();
    // The fallback sizes also keep the conversions back from pixels from dividing by zero.
    return {width > 0 ? width : 6.0, fm.height() > 0 ? fm.height() : 13.0};
}

} // namespace

int toPixelsX(int dlu, const QFont &font)
{
    // With an average width of 6 pixels, 10 units give 10 * 6 / 4 = 15 pixels.
    return qRound(dlu * cell(font).width() / 4.0);
}

int toPixelsY(int dlu, const QFont &font)
{
    return qRound(dlu * cell(font).height() / 8.0);
}

QRect toPixels(const QRect &dlu, const QFont &font)
{
    // Position and size are rounded separately, so the far edge can differ by a pixel from
    // converting it directly: at width 6, x 1 and width 1 give 2 + 2 = 4, while 2 units give 3.
    return {toPixelsX(dlu.x(), font), toPixelsY(dlu.y(), font), toPixelsX(dlu.width(), font),
            toPixelsY(dlu.height(), font)};
}

QSize toPixels(const QSize &dlu, const QFont &font)
{
    return {toPixelsX(dlu.width(), font), toPixelsY(dlu.height(), font)};
}

int fromPixelsX(int pixels, const QFont &font)
{
    return qRound(pixels * 4.0 / cell(font).width());
}

int fromPixelsY(int pixels, const QFont &font)
{
    return qRound(pixels * 8.0 / cell(font).height());
}

qreal widestCharacter(const QFont &font)
{
    const QFontMetricsF fm(font);
    qreal widest = 0;
    // Runs from the exclamation mark to the tilde, leaving out the space and the control
    // characters.
    for (char16_t c = 0x21; c < 0x7F; ++c)
        widest = std::max(widest, fm.horizontalAdvance(QChar(c)));
    return widest;
}

} // namespace rt::dialogunits
