// The fraction rule for quantity pictures, through the runtime's one picture formatter.
#include "base/trade/quantitypicture.h"

#include <cmath>

#include <QRegularExpression>

#include "runtime/core/picture.h"

namespace zrv01::trade {

QString quantityPicture(double quantity, int width, bool blankWhenZero)
{
    const bool fraction = quantity - std::trunc(quantity) != 0;
    return QStringLiteral("@n%1%2%3")
        .arg(width)
        .arg(fraction ? QStringLiteral(".3") : QString())
        .arg(blankWhenZero ? QStringLiteral("b") : QString());
}

QString quantityText(double quantity, int width, bool blankWhenZero)
{
    const std::optional<rt::Picture> picture = rt::Picture::parse(quantityPicture(quantity, width, blankWhenZero));
    return picture ? picture->format(quantity) : QString();
}

QString totalPicture(const QString &picture)
{
    const std::optional<rt::Picture> p = rt::Picture::parse(picture);
    if (!p || p->kind() != rt::Picture::Kind::Number)
        return picture;
    const int needed = p->places() > 0 ? TotalWidth : 11;
    if (p->width() >= needed)
        return picture;
    // The width is the first run of digits after "n", its sign and its fill.
    static const QRegularExpression width(QStringLiteral("^(@?[nN][-(]?[_0*]?)(\\d+)"));
    QString widened = picture;
    const QRegularExpressionMatch m = width.match(picture);
    if (!m.hasMatch())
        return picture;
    return widened.replace(m.capturedStart(2), m.capturedLength(2), QString::number(needed));
}

} // namespace zrv01::trade
