// The window runtime's use of the picture formatter of runtime/core. Values in controls are
// QVariants: text for string pictures, rt::Decimal for number pictures (money never passes
// through double here), qint64 day numbers, time values and pattern digits for the others.
// Display texts drop the formatter's padding: the control aligns its text itself.
#include "runtime/core/language.h"
#include "runtime/ui/picturetext.h"

#include <map>
#include <mutex>

#include <QRegularExpression>

#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"

namespace rt::picturetext {

namespace {

// Parsed pictures, by text; windows reuse a handful of pictures over and over. A map keeps every
// entry where it is, so a parsed picture may be held for the life of the program.
const Picture *parsed(const QString &picture)
{
    static std::map<QString, std::optional<Picture>> cache;
    static std::mutex guard;   // lists of several threads format at once
    const std::lock_guard lock(guard);
    auto it = cache.find(picture);
    if (it == cache.end())
        it = cache.emplace(picture, Picture::parse(picture)).first;
    return it->second.has_value() ? &*it->second : nullptr;
}

} // namespace

QString widened(const QString &picture, int width)
{
    const Picture *p = picture.isEmpty() ? nullptr : parsed(picture);
    if (!p || p->kind() != Picture::Kind::Number || p->width() >= width)
        return picture;
    // The width is the first run of digits after "n", its sign and its fill.
    static const QRegularExpression digits(QStringLiteral("^(@?[nN][-(]?[_0*]?)(\\d+)"));
    const QRegularExpressionMatch m = digits.match(picture);
    if (!m.hasMatch())
        return picture;
    QString wider = picture;
    return wider.replace(m.capturedStart(2), m.capturedLength(2), QString::number(width));
}

const Picture *parsedPicture(const QString &picture)
{
    return picture.isEmpty() ? nullptr : parsed(picture);
}

bool isValid(const QString &picture)
{
    return picture.isEmpty() || parsed(picture) != nullptr;
}

QString format(const QString &picture, const QVariant &value)
{
    return format(parsedPicture(picture), value);
}

namespace {

QString formatted(const Picture *p, const QVariant &value)
{
    QString text;
    if (value.metaType() == QMetaType::fromType<Decimal>()) {
        text = p->format(value.value<Decimal>());
    } else if (p->kind() == Picture::Kind::String || value.metaType().id() == QMetaType::QString) {
        const QString s = value.toString();
        // A text that fits, padded to the width and trimmed again, is the text trimmed: no copy.
        if (p->kind() == Picture::Kind::String && value.metaType().id() == QMetaType::QString
            && !s.isNull() && s.size() <= p->width())
            return s.trimmed();
        text = p->formatText(s);
    } else if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float) {
        text = p->format(value.toDouble());
    } else {
        text = p->format(value.toLongLong());
    }
    return std::move(text).trimmed();
}

// The decimals a number typed as `text` gives, its trailing zeros not counted ("5.000" none,
// "5.00011" five).
int decimalsOf(const QString &text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    QString digits;
    for (qsizetype i = point + 1; i < text.size() && text.at(i).isDigit(); ++i)
        digits += text.at(i);
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return int(digits.size());
}

} // namespace

QString format(const Picture *p, const QVariant &value)
{
    if (!p)
        return value.toString();
    QString text = formatted(p, value);
    // A figure too wide for its picture takes the width of a figure.
    if (p->kind() == Picture::Kind::Number && p->places() > 0 && p->width() < FigureWidth
        && text.contains(QLatin1Char('#')))
        if (const Picture *wider = parsed(widened(p->text(), FigureWidth)); wider && wider != p)
            if (QString whole = formatted(wider, value); !whole.contains(QLatin1Char('#')))
                text = std::move(whole);
    return text;
}

std::optional<QVariant> parse(const QString &picture, const QString &text, QString *refusal)
{
    const Picture *p = picture.isEmpty() ? nullptr : parsed(picture);
    if (!p)
        return picture.isEmpty() ? std::optional<QVariant>(QVariant(text)) : std::nullopt;
    if (p->kind() == Picture::Kind::String) {
        if (text.size() > p->width()) {
            if (refusal)
                *refusal = inLanguage("At most %1 characters fit here.", "Hoogstens %1 karakters pas hier.")
                               .arg(p->width());
            return std::nullopt;
        }
        return QVariant(text);
    }
    const PictureValue v = p->deformat(text);
    if (!v.ok()) {
        if (refusal)
            *refusal = v.message;
        return std::nullopt;
    }
    if (p->kind() == Picture::Kind::Number) {
        if (decimalsOf(text) > p->places()) {
            if (refusal)
                *refusal = p->places() == 0
                    ? inLanguage("Only whole numbers fit here: \"%1\" has decimals.",
                                 "Net heelgetalle pas hier: \"%1\" het desimale.").arg(text.trimmed())
                    : inLanguage("At most %1 decimals fit here: \"%2\" has more.",
                                 "Hoogstens %1 desimale pas hier: \"%2\" het meer.").arg(p->places()).arg(text.trimmed());
            return std::nullopt;
        }
        return QVariant::fromValue(v.number);
    }
    bool ok = false;
    const qint64 whole = v.number.scaledTo(0, &ok);
    if (!ok)
        return std::nullopt;
    return QVariant(whole);
}

int inputLength(const QString &picture)
{
    const Picture *p = picture.isEmpty() ? nullptr : parsed(picture);
    return p ? p->width() : 0;
}

} // namespace rt::picturetext
