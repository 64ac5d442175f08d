// Parsing, formatting and deformatting of display pictures; the grammar is in picture.h.
#include "runtime/core/picture.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <QList>

#include "runtime/core/daynumber.h"
#include "runtime/core/fixedstring.h"

namespace rt {

namespace {

// Holds 1 or 2 only, as setPictureLanguage stores nothing else. It is atomic so that one thread
// can change it while others format.
std::atomic<int> g_language{1};

// The width counts the whole output: sign, commas and point as well as digits. It must stay below
// the size of the `plain` buffer in formatNumber, which relies on that for very long numbers.
constexpr int MaxNumberWidth = 40;

const char16_t *const EnglishMonths[12] = {u"January", u"February", u"March", u"April", u"May", u"June",
                                           u"July", u"August", u"September", u"October", u"November", u"December"};
const char16_t *const AfrikaansMonths[12] = {u"Januarie", u"Februarie", u"Maart", u"April", u"Mei", u"Junie",
                                             u"Julie", u"Augustus", u"September", u"Oktober", u"November", u"Desember"};

bool afrikaans() { return g_language.load() == 2; }

QString repeated(QChar c, int n) { return QString(qMax(0, n), c); }

QString twoDigits(int v, QChar pad)
{
    return v < 10 ? QString(pad) + QString::number(v) : QString::number(v);
}

QString zeroPadded(int v, int width) { return QString::number(v).rightJustified(width, u'0'); }

// Reads a run of ASCII digits at `pos`; -1 when there is none.
int readDigits(QStringView text, qsizetype &pos, int maxDigits = 6)
{
    // The digit limit keeps the value far from overflowing an int. Reading stops at the limit with
    // `pos` on the next character, so a caller that wants the whole text used must check `pos`.
    // The test against 128 is needed because isDigit also accepts digits of other scripts.
    int value = 0;
    int count = 0;
    while (pos < text.size() && text.at(pos).isDigit() && text.at(pos).unicode() < 128 && count < maxDigits) {
        value = value * 10 + (text.at(pos).unicode() - '0');
        ++pos;
        ++count;
    }
    return count == 0 ? -1 : value;
}

// A year as typed: four digits as they stand, one or two as 2000-2079 / 1980-1999.
int fullYear(QStringView digits)
{
    // "79" gives 2079 and "80" gives 1980; three digits, or more than four, give -1. An empty text
    // would read as 2000, so deformatDate refuses it before calling.
    const int y = digits.toInt();
    if (digits.size() <= 2)
        return y < 80 ? 2000 + y : 1900 + y;
    return digits.size() == 4 ? y : -1;
}

int monthFromName(QStringView name)
{
    // Three letters are enough to tell the months apart. Both languages are tried whatever the
    // current one is, so "Mei" and "May" both give 5; 0 means no month.
    if (name.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        for (const char16_t *const *table : {EnglishMonths, AfrikaansMonths}) {
            const QStringView full(table[m]);
            // The length test must come first, as first() may not ask for more than the name
            // holds.
            if (name.size() <= full.size() && equalsNoCase(name, full.first(name.size())))
                return m + 1;
        }
    }
    return 0;
}

// These texts only tell the user what to type; the parsing in deformatDate does not use them. The
// long styles show a sample date in place of a form.
QString dateForm(int style)
{
    switch (style) {
    case 6: return QStringLiteral("dd/mm/yyyy");
    case 12: return QStringLiteral("yyyymmdd");
    case 17: return afrikaans() ? QStringLiteral("yyyy-mm-dd") : QStringLiteral("yyyy/mm/dd");
    case 4:
    case 18: return afrikaans() ? QStringLiteral("5 Maart 2024") : QStringLiteral("5 March 2024");
    default: return QStringLiteral("yyyy/mm/dd");
    }
}

QString notANumber()
{
    return afrikaans() ? QStringLiteral("\"%1\" is nie 'n getal nie.") : QStringLiteral("\"%1\" is not a number.");
}

PictureValue failure(PictureError error, const QString &message)
{
    PictureValue v;
    v.error = error;
    v.message = message;
    return v;
}

PictureValue numberValue(const Decimal &d)
{
    PictureValue v;
    v.number = d;
    return v;
}

} // namespace

void setPictureLanguage(int languageNumber)
{
    // Any number but 2 counts as English, 0 included.
    g_language.store(languageNumber == 2 ? 2 : 1);
}

int pictureLanguage()
{
    return g_language.load();
}

// ---- parsing -------------------------------------------------------------------------------

std::optional<Picture> Picture::parse(QStringView source)
{
    // The "@" is optional and is put back in m_text, so "n10.2" and "@n10.2" keep the same text.
    QStringView t = source.trimmed();
    if (t.startsWith(u'@'))
        t = t.sliced(1);
    if (t.isEmpty())
        return std::nullopt;

    Picture p;
    p.m_text = u'@' + t.toString();
    const QChar kind = t.at(0).toLower();
    qsizetype pos = 1;
    auto peek = [&](char16_t c) { return pos < t.size() && t.at(pos).toLower() == QChar(c); };
    // Moves on only when the character is there, in either case. Whatever no step takes is still
    // ahead of `pos` at the end and makes the picture invalid.
    auto take = [&](char16_t c) {
        if (!peek(c))
            return false;
        ++pos;
        return true;
    };

    // The parts are taken in a fixed order: sign, fill, width, places, closing sign, "b".
    // "n(12.2)b" gives parentheses, width 12, two places, and blanks for zero.
    if (kind == u'n') {
        p.m_kind = Kind::Number;
        // Remembered only to refuse a second minus after the digits; it does not set m_sign
        // itself.
        bool leadingMinus = false;
        if (take(u'-'))
            leadingMinus = true;
        else if (take(u'('))
            p.m_sign = Sign::Parentheses;
        if (take(u'_'))
            p.m_fill = Fill::Blank;
        else if (take(u'*'))
            p.m_fill = Fill::Asterisk;
        else if (pos + 1 < t.size() && t.at(pos) == u'0' && t.at(pos + 1).isDigit()) {
            // A zero is a fill only when a digit follows: "n08" is zero fill with width 8, while
            // "n0" reads as width 0 and is refused below.
            p.m_fill = Fill::Zero;
            ++pos;
        }
        p.m_width = readDigits(t, pos, 3);
        // A missing width arrives as -1 and is refused here too.
        if (p.m_width < 1 || p.m_width > MaxNumberWidth)
            return std::nullopt;
        if (take(u'.')) {
            const int places = readDigits(t, pos, 3);
            // A point without digits after it means no decimal places.
            p.m_places = places < 0 ? 0 : places;
            if (p.m_places > Decimal::MaxPlaces)
                return std::nullopt;
        }
        if (p.m_sign == Sign::Parentheses) {
            if (!take(u')'))
                return std::nullopt;
        } else if (take(u'-')) {
            if (leadingMinus)
                return std::nullopt;
            p.m_sign = Sign::Trailing;
        }
        p.m_blank = take(u'b');
    } else if (kind == u's') {
        p.m_kind = Kind::String;
        p.m_width = readDigits(t, pos, 5);
        if (p.m_width < 1)
            return std::nullopt;
        p.m_blank = take(u'b');
    } else if (kind == u'd' || kind == u't') {
        p.m_kind = kind == u'd' ? Kind::Date : Kind::Time;
        // A leading zero is the padding mark, not part of the style: "d06" is style 6 padded,
        // "d17" is style 17 unpadded.
        p.m_zeroPad = take(u'0');
        p.m_style = readDigits(t, pos, 2);
        static const QList<int> dateStyles = {4, 6, 10, 12, 17, 18};
        static const QList<int> timeStyles = {1, 2, 3, 4, 5, 6};
        // A missing style number is -1, which neither list holds, so it is refused here as well.
        if (!(p.m_kind == Kind::Date ? dateStyles : timeStyles).contains(p.m_style))
            return std::nullopt;
        p.m_blank = take(u'b');
    } else if (kind == u'p') {
        p.m_kind = Kind::Pattern;
        // The length test stops a lone "p" from serving as both the opening and the closing
        // letter.
        if (t.size() < 2 || t.back().toLower() != u'p')
            return std::nullopt;
        p.m_pattern = t.sliced(1, t.size() - 2).toString();
        // The pattern has been taken whole, so the check for leftovers below must find nothing.
        pos = t.size();
    } else {
        return std::nullopt;
    }
    // Refuses trailing characters, as in "s20.5", where the string picture stops reading at the
    // point.
    if (pos != t.size())
        return std::nullopt;
    return p;
}

int Picture::width() const
{
    // The long date styles need at most 17 characters, as in "30 September 2024". Overflow marks
    // and blanks for empty dates and times are made to this width.
    switch (m_kind) {
    case Kind::Number:
    case Kind::String:
        return m_width;
    case Kind::Date:
        return m_style == 12 ? 8 : (m_style == 4 || m_style == 18) ? 17 : 10;
    case Kind::Time:
        return m_style == 2 ? 4 : m_style == 5 ? 6 : (m_style == 4 || m_style == 6) ? 8 : 5;
    case Kind::Pattern:
        return int(m_pattern.size());
    }
    return 0;
}

// ---- formatting ----------------------------------------------------------------------------

QString Picture::format(const Decimal &value) const
{
    if (!value.isValid())
        return repeated(u'#', width());
    switch (m_kind) {
    case Kind::Number:
        return formatNumber(value);
    case Kind::String:
        return fitString(value.toString(), m_width);
    case Kind::Pattern:
        return formatPattern(value);
    case Kind::Date:
    case Kind::Time: {
        bool ok = false;
        // Dates and times are whole numbers; a value that cannot be given as one in 64 bits shows
        // as overflow.
        const qint64 whole = value.scaledTo(0, &ok);
        if (!ok)
            return repeated(u'#', width());
        return m_kind == Kind::Date ? formatDate(whole) : formatTime(whole);
    }
    }
    return QString();
}

QString Picture::format(qint64 value) const
{
    return format(Decimal::fromInt(value));
}

QString Picture::format(double value) const
{
    // The conversion already uses the picture's decimal places for a number, and none for the
    // other kinds.
    return format(Decimal::fromDouble(value, m_kind == Kind::Number ? m_places : 0));
}

QString Picture::formatText(QStringView value) const
{
    // Only a string picture takes the text as it stands. For the others it must first read as a
    // number, and text that does not fills the width with "#".
    if (m_kind == Kind::String)
        return fitString(value, m_width);
    const auto number = Decimal::fromString(value);
    return number ? format(*number) : repeated(u'#', width());
}

QString Picture::formatNumber(const Decimal &value) const
{
    // Rounding comes before the test for zero, so 0.004 with two places counts as zero and is
    // blanked when the picture has "b".
    const Decimal r = value.roundedTo(m_places);
    if (!r.isValid())
        return repeated(u'#', m_width);
    if (m_blank && r.isZero())
        return repeated(u' ', m_width);

    // The plain text of the magnitude ("1234.50"), built in place: a list formats thousands of
    // these per page.
    char plain[64];
    qsizetype plainSize = 0;
    bool fits = false;
    const qint64 scaled = r.scaledTo(r.places(), &fits);
    if (fits) {
        // The negation is done unsigned, because the smallest qint64 has no positive counterpart
        // and negating it signed would overflow.
        quint64 magnitude = scaled < 0 ? 0 - quint64(scaled) : quint64(scaled);
        char digits[24];
        int n = 0;
        // The digits are collected from the last to the first. The loop runs at least once, so
        // zero still gives one digit.
        do {
            digits[n++] = char('0' + int(magnitude % 10));
            magnitude /= 10;
        } while (magnitude != 0);
        // Adds zeros until one digit stands before the point: 5 with two places becomes 005 and is
        // written "0.05".
        while (n <= r.places())
            digits[n++] = '0';
        while (n > 0) {
            // `n` is the number of digits still to write, so the point goes in when exactly the
            // decimals are left.
            if (n == r.places() && r.places() > 0)
                plain[plainSize++] = '.';
            plain[plainSize++] = digits[--n];
        }
    } else {
        const QByteArray text = r.abs().toString().toLatin1();
        // The cut to the buffer cannot show a wrong number: 64 characters exceed the widest
        // picture, 40, so the room below is negative and "#" is returned.
        plainSize = qMin<qsizetype>(text.size(), qsizetype(sizeof plain));
        std::memcpy(plain, text.constData(), size_t(plainSize));
    }
    // Without a point this ends at plainSize, so the whole text counts as the whole part.
    qsizetype point = 0;
    while (point < plainSize && plain[point] != '.')
        ++point;
    const bool grouped = m_fill == Fill::Grouped || m_fill == Fill::Asterisk;
    // "1234567" has (7 - 1) / 3 = 2 commas. Taking one off first keeps "123456" at one comma, with
    // none in front.
    const qsizetype separators = grouped && point > 3 ? (point - 1) / 3 : 0;
    const bool negative = r.isNegative();
    char16_t prefix = 0;
    char16_t suffix = 0;
    switch (m_sign) {
    case Sign::Leading:
        prefix = negative ? u'-' : 0;
        break;
    case Sign::Trailing:
        // A value that is not negative gets a blank in the sign's place, so its digits line up
        // with those of negative values. Parentheses do the same on the right.
        suffix = negative ? u'-' : u' ';
        break;
    case Sign::Parentheses:
        prefix = negative ? u'(' : 0;
        suffix = negative ? u')' : u' ';
        break;
    }
    const qsizetype bodySize = plainSize + separators;
    // "(1,234.50)" takes 10 characters; at width 9 the room is -1 and the field shows "#" rather
    // than a cut number.
    const int room = m_width - int((prefix ? 1 : 0) + bodySize + (suffix ? 1 : 0));
    if (room < 0)
        return repeated(u'#', m_width);
    // Every form takes exactly the width: blanks, asterisks or zeros make up the room.
    QString out(m_width, Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    const char16_t pad = m_fill == Fill::Asterisk ? u'*' : u' ';
    // Blanks and asterisks go before the sign, but zeros go after it: -5 in width 5 with a leading
    // sign is "   -5" or "-0005".
    if (m_fill != Fill::Zero)
        for (int i = 0; i < room; ++i)
            *o++ = pad;
    if (prefix)
        *o++ = prefix;
    if (m_fill == Fill::Zero)
        for (int i = 0; i < room; ++i)
            *o++ = u'0';
    for (qsizetype i = 0; i < plainSize; ++i) {
        // A "," before every group of three digits of the whole part but the first.
        if (i > 0 && i < point && separators && (point - i) % 3 == 0)
            *o++ = u',';
        *o++ = char16_t(plain[i]);
    }
    if (suffix)
        *o++ = suffix;
    // Holds only if the commas written by the loop equal the `separators` counted beforehand; a
    // change to one rule needs the same change in the other.
    Q_ASSERT(o == reinterpret_cast<char16_t *>(out.data()) + m_width);
    return out;
}

QString Picture::formatDate(qint64 n) const
{
    // Anything before the first valid day, zero included, is an empty date and shows blank; beyond
    // the last day it is an overflow. Both tests come before the value is narrowed to int.
    if (n < FirstValidDay)
        return repeated(u' ', width());
    if (n > lastValidDay())
        return repeated(u'#', width());
    const Ymd d = fromDayNumber(int(n));
    const QString yyyy = zeroPadded(d.year, 4);
    const QString mm = zeroPadded(d.month, 2);
    const QString dd = zeroPadded(d.day, 2);
    switch (m_style) {
    // Only the day follows the padding choice, so both " 5/03/2024" and "05/03/2024" are 10
    // characters long.
    case 6: return twoDigits(d.day, m_zeroPad ? u'0' : u' ') + u'/' + mm + u'/' + yyyy;
    case 12: return yyyy + mm + dd;
    case 17: return yyyy + (afrikaans() ? u'-' : u'/') + mm + (afrikaans() ? u'-' : u'/') + dd;
    case 4:
    case 18:
        // This form is not padded to width(): "5 March 2024" has 12 characters.
        return QString::number(d.day) + u' '
               + QString::fromUtf16((afrikaans() ? AfrikaansMonths : EnglishMonths)[d.month - 1]) + u' ' + yyyy;
    default: return yyyy + u'/' + mm + u'/' + dd;
    }
}

QString Picture::formatTime(qint64 time) const
{
    // Zero stands for no time, so it shows blank and not as midnight.
    if (time == 0)
        return repeated(u' ', width());
    if (time < 0 || time >= TimeOfDayLimit)
        return repeated(u'#', width());
    const Hms h = fromTimeOfDay(int(time));
    // Styles 3 and 6 pad the hour with a zero even without the mark: five past nine is "09:05" in
    // style 3 but " 9:05" in style 1.
    const QChar pad = (m_zeroPad || m_style == 3 || m_style == 6) ? u'0' : u' ';
    const QString hh = twoDigits(h.hour, pad);
    const QString mm = zeroPadded(h.minute, 2);
    const QString ss = zeroPadded(h.second, 2);
    switch (m_style) {
    case 2: return hh + mm;
    case 4:
    case 6: return hh + u':' + mm + u':' + ss;
    case 5: return hh + mm + ss;
    default: return hh + u':' + mm;
    }
}

QString Picture::formatPattern(const Decimal &value) const
{
    const Decimal r = value.roundedTo(0);
    const QString overflow = repeated(u'#', int(m_pattern.size()));
    if (!r.isValid())
        return overflow;
    // Zero has no digits of its own, so the pattern decides what it shows: "<<#" gives two blanks
    // and a 0.
    const QString digits = r.isZero() ? QString() : r.abs().toString();
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < m_pattern.size(); ++i) {
        if (m_pattern.at(i) == u'<' || m_pattern.at(i) == u'#')
            positions.append(i);
    }
    if (digits.size() > positions.size())
        return overflow;
    QString out = m_pattern;
    qsizetype leftmostShown = m_pattern.size();
    for (qsizetype k = 0; k < positions.size(); ++k) {
        // Places are filled from the right: 123 in "##/##" gives "01/23". Characters other than
        // "<" and "#" stay as they are.
        const qsizetype at = positions.at(positions.size() - 1 - k);
        if (k < digits.size()) {
            out[at] = digits.at(digits.size() - 1 - k);
            leftmostShown = at;
        } else if (m_pattern.at(at) == u'#') {
            out[at] = u'0';
            leftmostShown = at;
        } else {
            out[at] = u' ';
        }
    }
    if (r.isNegative()) {
        qsizetype signAt = -1;
        // The last hit wins, so the minus takes the "<" nearest the digits: -5 in "<<<#" is "
        // -5". With no such place the number counts as overflow, since its sign would be lost.
        for (qsizetype at : positions) {
            if (at < leftmostShown && m_pattern.at(at) == u'<')
                signAt = at;
        }
        if (signAt < 0)
            return overflow;
        out[signAt] = u'-';
    }
    return out;
}

// ---- deformatting --------------------------------------------------------------------------

PictureValue Picture::deformat(QStringView text) const
{
    switch (m_kind) {
    case Kind::String: {
        // A string picture returns its result in `text`; the other kinds return theirs in
        // `number`.
        PictureValue v;
        v.text = cutString(text, m_width);
        return v;
    }
    case Kind::Number:
        return deformatNumber(text);
    case Kind::Date:
        return deformatDate(text);
    case Kind::Time:
        return deformatTime(text);
    case Kind::Pattern: {
        QString digits;
        bool negative = false;
        // Digits are collected and the pattern's own characters passed over, so "01/23" in "##/##"
        // gives 123. A minus is a sign only before the first digit; later it must belong to the
        // pattern.
        for (QChar c : text) {
            if (c.isDigit() && c.unicode() < 128)
                digits.append(c);
            else if (c == u'-' && digits.isEmpty() && !negative)
                negative = true;
            else if (c != u' ' && !m_pattern.contains(c))
                return failure(PictureError::NotANumber, notANumber().arg(text));
        }
        const auto d = Decimal::fromString(digits.isEmpty() ? QStringLiteral("0") : digits);
        if (!d)
            return failure(PictureError::NotANumber, notANumber().arg(text));
        return numberValue(negative ? -*d : *d);
    }
    }
    return PictureValue();
}

PictureValue Picture::deformatNumber(QStringView text) const
{
    // Built before the signs and asterisks are stripped, so that the message quotes the entry as
    // typed.
    const PictureValue refused =
        failure(PictureError::NotANumber, notANumber().arg(text.trimmed()));
    QStringView t = text.trimmed();
    if (t.isEmpty())
        return numberValue(Decimal::fromScaled(0, m_places));
    // Asterisk fill stands before the sign, as in "**(12.50)", so it must go before the sign is
    // looked for. The second loop below takes asterisks between sign and digits.
    while (t.startsWith(u'*'))
        t = t.sliced(1);
    bool negative = false;
    if (t.startsWith(u'(') && t.endsWith(u')')) {
        negative = true;
        // The two ends are different characters, so the text has at least two and the length
        // cannot become negative.
        t = t.sliced(1, t.size() - 2);
    } else if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t = t.sliced(1);
    } else if (t.endsWith(u'-')) {
        negative = true;
        t.chop(1);
    }
    while (t.startsWith(u'*'))
        t = t.sliced(1);
    if (t.isEmpty())
        return refused;

    // Commas only as a thousands grouping of the whole part: 1,234,567.5 but not 12,50.
    const qsizetype point = t.indexOf(u'.');
    const QStringView whole = point < 0 ? t : t.first(point);
    QString plain;
    // The first group needs one to three digits and every later one exactly three, so ",500" is
    // refused for its empty first group.
    if (whole.contains(u',')) {
        const auto groups = whole.split(u',');
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const qsizetype n = groups.at(i).size();
            if ((i == 0 && (n < 1 || n > 3)) || (i > 0 && n != 3))
                return refused;
        }
        for (const QStringView g : groups)
            plain += g;
    } else {
        plain = whole.toString();
    }
    if (point >= 0)
        plain += t.sliced(point);
    // Only one sign was taken off above; a second one, a letter or a comma among the decimals is
    // refused here.
    for (QChar c : plain) {
        if (!(c.isDigit() && c.unicode() < 128) && c != u'.')
            return refused;
    }
    const auto d = Decimal::fromString(plain);
    if (!d)
        return refused;
    // The magnitude is rounded before the sign is applied, so an entry and its negative round to
    // mirrored values.
    const Decimal value = d->roundedTo(m_places);
    return numberValue(negative ? -value : value);
}

PictureValue Picture::deformatDate(QStringView text) const
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return numberValue(Decimal());
    // The refusal names the form the entry takes: the picture's own and the common one.
    QString forms = dateForm(m_style);
    // The common form is added only when it is not already the picture's own.
    if (forms != QLatin1String("dd/mm/yyyy"))
        forms += afrikaans() ? QStringLiteral(" of dd/mm/yyyy") : QStringLiteral(" or dd/mm/yyyy");
    if (afrikaans())
        forms.replace(QStringLiteral("yyyy"), QStringLiteral("jjjj"));
    // Both places are filled by one arg call, so a "%2" typed by the user is quoted and not
    // replaced by the form.
    const PictureValue refused = failure(PictureError::NotADate,
        (afrikaans() ? QStringLiteral("\"%1\" is nie 'n datum nie. Tik die datum as %2.")
                     : QStringLiteral("\"%1\" is not a date. Type the date as %2."))
            .arg(t, forms));

    // The parts in the order typed: digit runs and, for long dates, a month name.
    QList<QStringView> parts;
    int monthByName = 0;
    qsizetype i = 0;
    while (i < t.size()) {
        const QChar c = t.at(i);
        qsizetype j = i;
        if (c.isDigit() && c.unicode() < 128) {
            while (j < t.size() && t.at(j).isDigit() && t.at(j).unicode() < 128)
                ++j;
            parts.append(t.sliced(i, j - i));
        } else if (c.isLetter()) {
            while (j < t.size() && t.at(j).isLetter())
                ++j;
            monthByName = monthFromName(t.sliced(i, j - i));
            if (monthByName == 0 || (m_style != 4 && m_style != 18))
                return refused;
            // The empty part keeps the place of the month name: "5 March 2024" gives "5", an empty
            // part and "2024". The month itself is kept in monthByName.
            parts.append(QStringView());
        } else if (c == u'/' || c == u'-' || c == u'.' || c == u' ' || c == u',') {
            // Separators are passed one at a time, so "28 / 02 / 2026" reads like "28/02/2026".
            j = i + 1;
        } else {
            return refused;
        }
        i = j;
    }

    QStringView y, m, d;
    const bool dayFirst = m_style == 6 || m_style == 4 || m_style == 18;
    // One unbroken run of digits follows the picture's own order. In a year-first style "20260228"
    // has yl = 4 and "260228" has yl = 2; in a day-first style "280226" is 28, 02, 26.
    if (parts.size() == 1 && !parts.at(0).isEmpty() && (parts.at(0).size() == 8 || parts.at(0).size() == 6)) {
        const QStringView all = parts.at(0);
        const qsizetype yl = all.size() - 4;
        if (dayFirst) {
            d = all.first(2);
            m = all.sliced(2, 2);
            y = all.sliced(4);
        } else {
            y = all.first(yl);
            m = all.sliced(yl, 2);
            d = all.sliced(yl + 2, 2);
        }
    } else if (parts.size() == 3) {
        if (m_style == 4 || m_style == 18) {
            // "5 March 2024" or "March 5, 2024".
            const int named = parts.at(0).isEmpty() ? 0 : parts.at(1).isEmpty() ? 1 : -1;
            if (named < 0)
                return refused;
            // The name took one of the first two places, so the day is the other one. `m` stays
            // empty and monthByName supplies the month.
            d = parts.at(named == 1 ? 0 : 1);
            y = parts.at(2);
        } else if (parts.at(0).size() > 2) {
            // A year in front ("2026-02-28", "2026/02/28") whatever the picture's order.
            y = parts.at(0);
            m = parts.at(1);
            d = parts.at(2);
        } else {
            // Otherwise the day comes first ("28/02/2026", "28/2/26"), whatever the picture's order.
            d = parts.at(0);
            m = parts.at(1);
            y = parts.at(2);
        }
    } else {
        return refused;
    }
    // An empty month is let through here because it may have come as a name; the next check
    // refuses it when it did not.
    if (d.isEmpty() || y.isEmpty() || d.size() > 2 || (m.size() > 2))
        return refused;
    const int year = fullYear(y);
    const int month = monthByName ? monthByName : m.toInt();
    const int day = d.toInt();
    if (year < 0 || (!monthByName && m.isEmpty()))
        return refused;
    // The parts can be well formed and still name no day, such as 30/02/2026; a result of 0 then
    // gets its own message.
    const int n = dayNumber(year, month, day);
    if (n == 0)
        return failure(PictureError::NoSuchDate, (afrikaans() ? QStringLiteral("Daar is geen datum %1 nie.")
                                                              : QStringLiteral("There is no date %1."))
                                                     .arg(t));
    return numberValue(Decimal::fromInt(n));
}

PictureValue Picture::deformatTime(QStringView text) const
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return numberValue(Decimal());
    const PictureValue refused =
        failure(PictureError::NotATime, (afrikaans() ? QStringLiteral("\"%1\" is nie 'n tyd van die dag nie.")
                                                     : QStringLiteral("\"%1\" is not a time of day."))
                                            .arg(t));
    // The seconds stay 0 when only hours and minutes are typed.
    int parts[3] = {0, 0, 0};
    int count = 0;
    if (!t.contains(u':')) {
        // Bare digits: hhmm or hhmmss.
        if ((t.size() != 4 && t.size() != 6) || !std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
            return refused;
        // "0930" is read in pairs as 9 and 30. The length check above keeps the pairs whole and
        // within the three parts.
        for (qsizetype k = 0; k < t.size(); k += 2)
            parts[count++] = t.sliced(k, 2).toInt();
    } else {
        const auto pieces = t.split(u':');
        if (pieces.size() < 2 || pieces.size() > 3)
            return refused;
        for (const QStringView piece : pieces) {
            qsizetype pos = 0;
            const int v = readDigits(piece, pos, 2);
            // The whole piece must be used: in "9:300" reading stops after "30", so the entry is
            // refused, while "9:5" passes as 9 and 5.
            if (v < 0 || pos != piece.size())
                return refused;
            parts[count++] = v;
        }
    }
    const int time = timeOfDay(parts[0], parts[1], parts[2]);
    // Zero is the failure result here, and it could not serve as a time anyway, as formatTime
    // shows it blank.
    if (time == 0)
        return refused;
    return numberValue(Decimal::fromInt(time));
}

} // namespace rt
