// The fraction rule for quantity pictures, through the runtime's one picture formatter.
#include "base/trade/quantitypicture.h"

#include <cmath>

#include "runtime/core/picture.h"
#include "runtime/ui/picturetext.h"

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
    return rt::picturetext::widened(picture, p->places() > 0 ? TotalWidth : 11);
}

} // namespace zrv01::trade
