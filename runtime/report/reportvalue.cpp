// Showing report values.
#include "runtime/report/reportvalue.h"

#include <algorithm>

#include "runtime/core/decimal.h"
#include "runtime/report/reporttotal.h"

namespace rt {

namespace {

// Turns a control's value into its printed text and, where that text shows a number in full, into
// the matching rounded number. show() is the way in: it uses plainText() without a picture and
// format() with one, which prefers a set formatter over the runtime's pictures. format() and
// places() share one cache of parsed pictures.
bool isDecimal(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<Decimal>();
}

QString formatWith(const Picture &picture, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // Tested before the switch because Decimal's type id is assigned at run time and cannot be a
    // case label; in the default branch it would pass as a number and go through toLongLong().
    if (isDecimal(value))
        return picture.format(value.value<Decimal>());
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return picture.format(value.toDouble());
    case QMetaType::QString:
        return picture.formatText(value.toString());
    default:
        return isReportNumber(value) ? picture.format(value.toLongLong()) : picture.formatText(plainText(value));
    }
}

} // namespace

QString plainText(const QVariant &value)
{
    return isDecimal(value) ? value.value<Decimal>().toString() : value.toString();
}

QString ReportValueFormat::format(const QVariant &value, const QString &picture)
{
    if (m_formatter)
        return m_formatter(value, picture);
    const std::optional<Picture> &p = parsed(picture);
    // A picture the layout got wrong still shows the value rather than nothing.
    return p ? formatWith(*p, value) : plainText(value);
}

// A picture that fails to parse is cached as an empty optional, so it is not parsed again. Use the
// returned reference before the next call, since an insertion may move the hash's entries.
const std::optional<Picture> &ReportValueFormat::parsed(const QString &picture)
{
    auto it = m_pictures.find(picture);
    if (it == m_pictures.end())
        it = m_pictures.insert(picture, Picture::parse(picture));
    return *it;
}

int ReportValueFormat::places(const QString &picture)
{
    if (picture.isEmpty())
        return -1;
    const std::optional<Picture> &p = parsed(picture);
    return p && p->kind() == Picture::Kind::Number ? p->places() : -1;
}

ShownValue ReportValueFormat::show(const QVariant &value, const QString &picture, bool mayBeNumber)
{
    // An empty picture bypasses a set formatter as well.
    ShownValue shown{picture.isEmpty() ? plainText(value) : format(value, picture)};
    // A number shown in full (not a pattern such as a page number, not "#" for too wide) stays
    // a number for the document writers, with the places it shows.
    const QString trimmed = shown.text.trimmed();
    const bool numberPicture = picture.isEmpty() || picture.startsWith(QLatin1String("@n"), Qt::CaseInsensitive);
    if (!mayBeNumber || !numberPicture || !isReportNumber(value) || trimmed.isEmpty()
        || trimmed.contains(QLatin1Char('#')))
        return shown;
    const qsizetype point = trimmed.lastIndexOf(QLatin1Char('.'));
    // Counts only digits after the last point, so "1,234.50-" gives 2 and "1,234" gives 0.
    shown.decimals = point < 0 ? 0
                               : int(std::count_if(trimmed.begin() + point + 1, trimmed.end(),
                                                   [](QChar c) { return c.isDigit(); }));
    // Rounds the value itself instead of reading the text back, so separators and sign styles do
    // not matter: 1234.567 shown as "1,234.57" yields 1234.57.
    const Decimal number = isDecimal(value) ? value.value<Decimal>().roundedTo(shown.decimals)
                                            : Decimal::fromDouble(value.toDouble(), shown.decimals);
    // If the conversion gives no valid Decimal, the result counts as text only.
    shown.isNumber = number.isValid();
    shown.number = number.toDouble();
    return shown;
}

} // namespace rt
