// A small stand-in for the foundation's picture formatter, kept behind picturetext.h until that
// formatter is available to the window runtime. It covers the pictures windows declare:
//   @s<w>                  text of at most w characters
//   @n[-][_|0|*]<w>[.<p>][b]  numbers; "-" allows a leading sign, "_" drops grouping,
//                          "b" shows zero as blank; too wide shows "#" characters
//   @d<n>[b]  @t<n>[b]     day numbers and times (hundredths since midnight + 1)
//   @p<pattern>p[b]        "<" and "#" take digits, other characters stand as they are
#include "runtime/ui/picturetext.h"

#include <cmath>

#include <QDate>
#include <QRegularExpression>

namespace rt::picturetext {

namespace {

const QRegularExpression &stringRe()
{
    static const QRegularExpression re(QStringLiteral("^@[sS](\\d+)$"));
    return re;
}
const QRegularExpression &numberRe()
{
    static const QRegularExpression re(QStringLiteral("^@[nN](-)?([_0*])?(\\d+)(?:\\.(\\d+))?([bB])?$"));
    return re;
}
const QRegularExpression &dateRe()
{
    static const QRegularExpression re(QStringLiteral("^@([dDtT])(\\d{1,2})([bB])?$"));
    return re;
}
const QRegularExpression &patternRe()
{
    static const QRegularExpression re(QStringLiteral("^@[pP](.+)[pP]([bB])?$"));
    return re;
}

// Day 4 is 1 January 1801.
const QDate &dayZero()
{
    static const QDate d(1800, 12, 28);
    return d;
}

QString groupDigits(const QString &digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

} // namespace

bool isValid(const QString &picture)
{
    if (picture.isEmpty())
        return true;
    return stringRe().match(picture).hasMatch() || numberRe().match(picture).hasMatch()
        || dateRe().match(picture).hasMatch() || patternRe().match(picture).hasMatch();
}

QString format(const QString &picture, const QVariant &value)
{
    if (picture.isEmpty())
        return value.toString();
    if (const auto m = stringRe().match(picture); m.hasMatch())
        return value.toString().left(m.captured(1).toInt());
    if (const auto m = numberRe().match(picture); m.hasMatch()) {
        const int width = m.captured(3).toInt();
        const int places = m.captured(4).toInt();
        const bool grouping = m.captured(2) != QLatin1String("_");
        const double v = value.toDouble();
        if (!m.captured(5).isEmpty() && v == 0.0)
            return QString();
        const QString fixed = QString::number(std::fabs(v), 'f', places);
        QString whole = fixed.section(QLatin1Char('.'), 0, 0);
        const QString frac = fixed.section(QLatin1Char('.'), 1);
        QString text = (grouping ? groupDigits(whole) : whole) + (places ? QLatin1Char('.') + frac : QString());
        if (v < 0 && QString::number(std::fabs(v), 'f', places).toDouble() != 0.0)
            text.prepend(QLatin1Char('-'));
        if (text.size() > width)
            return QString(width, QLatin1Char('#'));
        return text;
    }
    if (const auto m = dateRe().match(picture); m.hasMatch()) {
        const qint64 n = value.toLongLong();
        if (n == 0 && !m.captured(3).isEmpty())
            return QString();
        if (m.captured(1).compare(QLatin1String("d"), Qt::CaseInsensitive) == 0)
            return dayZero().addDays(n).toString(QStringLiteral("yyyy/MM/dd"));
        const qint64 cs = n > 0 ? n - 1 : 0;
        return QStringLiteral("%1:%2").arg(cs / 360000 % 24, 2, 10, QLatin1Char('0')).arg(cs / 6000 % 60, 2, 10, QLatin1Char('0'));
    }
    if (const auto m = patternRe().match(picture); m.hasMatch()) {
        const QString pattern = m.captured(1);
        const QString digits = value.toString().remove(QRegularExpression(QStringLiteral("\\D")));
        if (!m.captured(2).isEmpty() && digits.toLongLong() == 0)
            return QString();
        const int digitSlots = int(pattern.count(QLatin1Char('<')) + pattern.count(QLatin1Char('#')));
        QString padded = digits.rightJustified(digitSlots, QLatin1Char('0'));
        QString out;
        int k = 0;
        for (QChar c : pattern)
            out += (c == QLatin1Char('<') || c == QLatin1Char('#')) ? padded.at(k++) : c;
        return out;
    }
    return value.toString();
}

std::optional<QVariant> parse(const QString &picture, const QString &text)
{
    const QString t = text.trimmed();
    if (picture.isEmpty())
        return QVariant(text);
    if (const auto m = stringRe().match(picture); m.hasMatch()) {
        if (text.size() > m.captured(1).toInt())
            return std::nullopt;
        return QVariant(text);
    }
    if (const auto m = numberRe().match(picture); m.hasMatch()) {
        if (t.isEmpty())
            return QVariant(0.0);
        QString plain = t;
        plain.remove(QLatin1Char(','));
        bool ok = false;
        const double v = plain.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        const int places = m.captured(4).toInt();
        const double scale = std::pow(10.0, places);
        return QVariant(std::round(v * scale) / scale);
    }
    if (const auto m = dateRe().match(picture); m.hasMatch()) {
        if (t.isEmpty())
            return QVariant(qint64(0));
        if (m.captured(1).compare(QLatin1String("d"), Qt::CaseInsensitive) == 0) {
            const QDate d = QDate::fromString(t, QStringLiteral("yyyy/MM/dd"));
            if (!d.isValid())
                return std::nullopt;
            return QVariant(qint64(dayZero().daysTo(d)));
        }
        const QStringList hm = t.split(QLatin1Char(':'));
        bool okH = false, okM = false;
        const int h = hm.value(0).toInt(&okH), mi = hm.value(1).toInt(&okM);
        if (hm.size() != 2 || !okH || !okM || h > 23 || mi > 59)
            return std::nullopt;
        return QVariant(qint64(h) * 360000 + qint64(mi) * 6000 + 1);
    }
    if (const auto m = patternRe().match(picture); m.hasMatch()) {
        const QString pattern = m.captured(1);
        if (t.isEmpty())
            return QVariant(QString());
        if (t.size() != pattern.size())
            return std::nullopt;
        QString digits;
        for (int i = 0; i < pattern.size(); ++i) {
            const QChar p = pattern.at(i), c = t.at(i);
            if (p == QLatin1Char('<') || p == QLatin1Char('#')) {
                if (!c.isDigit())
                    return std::nullopt;
                digits += c;
            } else if (p != c) {
                return std::nullopt;
            }
        }
        return QVariant(digits);
    }
    return std::nullopt;
}

} // namespace rt::picturetext
