// The fraction rule for quantity pictures, through the windows' one picture door.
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
    // Through the windows' one door, so that a large farm's year shows whole.
    return rt::picturetext::format(quantityPicture(quantity, width, blankWhenZero), QVariant(quantity));
}

QString totalPicture(const QString &picture)
{
    const std::optional<rt::Picture> p = rt::Picture::parse(picture);
    if (!p || p->kind() != rt::Picture::Kind::Number)
        return picture;
    return rt::picturetext::widened(picture, p->places() > 0 ? TotalWidth : 11);
}

} // namespace zrv01::trade
