// Fixed-width text, case folding and Windows-1252; see fixedstring.h.
#include "runtime/core/fixedstring.h"

#include <QStringDecoder>

namespace rt {

namespace {

// Characters of the bytes 0x80..0x9F; the unassigned bytes map to the C1 control of their number.
constexpr char16_t HighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The result is a view into the caller's text, so it must not outlive that text. A tab or other
// white space ends the trimming, and an all-blank text gives an empty view.
QStringView withoutTrailingBlanks(QStringView text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    return text.first(n);
}

// The blanks go first, so "AB  " equals "AB". The first differing code unit after folding decides;
// when one text is the beginning of the other, the shorter sorts first, "AB" before "ABC".
template<typename Fold>
int compareWith(QStringView a, QStringView b, Fold fold)
{
    a = withoutTrailingBlanks(a);
    b = withoutTrailingBlanks(b);
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = fold(a.at(i).unicode());
        const char16_t cb = fold(b.at(i).unicode());
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace

QString clipString(QStringView text)
{
    return withoutTrailingBlanks(text).toString();
}

QString cutString(QStringView text, int width)
{
    width = qMax(0, width);
    // This early return also keeps the index width - 1 below inside the text.
    if (text.size() <= width)
        return text.toString();
    // Never half a surrogate pair.
    const qsizetype n = (width > 0 && text.at(width - 1).isHighSurrogate()) ? width - 1 : width;
    return text.first(n).toString();
}

QString fitString(QStringView text, int width)
{
    // leftJustified only pads here, so the cut must come first. The padding also refills the place
    // of a surrogate pair that the cut left out whole.
    return cutString(text, width).leftJustified(qMax(0, width), u' ');
}

char16_t foldCase(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c + 0x20;
    // U+00CA becomes U+00EA. Without the exception, U+00D7 would turn into U+00F7, the division
    // sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    return c;
}

QString foldedString(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(foldCase(text.at(i).unicode()));
    return out;
}

int compareStrings(QStringView a, QStringView b)
{
    return compareWith(a, b, [](char16_t c) { return c; });
}

int compareNoCase(QStringView a, QStringView b)
{
    return compareWith(a, b, foldCase);
}

bool equalsNoCase(QStringView a, QStringView b)
{
    return compareNoCase(a, b) == 0;
}

QString charactersOutsideWindows1252(QStringView text)
{
    QString refused;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView one = text.mid(i, n);
        // The encoder's '?' marks a refusal, so a real question mark, which encodes to the same
        // byte, is ruled out first.
        if (one != u"?" && toWindows1252(one) == "?" && !refused.contains(one))
            refused += one;
        i += n;
    }
    return refused;
}

QByteArray toWindows1252(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // These characters have the same number as their byte; the others go through the table.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.append(char(c));
            continue;
        }
        // The low half is skipped while c keeps the high half, which the table lacks, so the pair
        // yields a single '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        char byte = '?';
        // The position gives the byte: U+20AC at 0 becomes 0x80, U+0178 at 31 becomes 0x9F.
        for (int k = 0; k < 32; ++k) {
            if (HighTable[k] == c) {
                byte = char(0x80 + k);
                break;
            }
        }
        out.append(byte);
    }
    return out;
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Where char is signed, a byte from 0x80 up would be negative and miss the table range.
        const unsigned char b = static_cast<unsigned char>(bytes.at(i));
        out[i] = QChar(b >= 0x80 && b < 0xA0 ? HighTable[b - 0x80] : char16_t(b));
    }
    return out;
}

void toStringField(QStringView text, char *field, int width)
{
    // One byte per character, so the cut is made on the bytes.
    const QByteArray bytes = toWindows1252(text);
    // Exactly `width` bytes are written, with no terminating zero, so the field must have that
    // much room.
    for (int i = 0; i < width; ++i)
        field[i] = i < bytes.size() ? bytes.at(i) : ' ';
}

QString fromStringField(const char *field, int width)
{
    return fromWindows1252(QByteArrayView(field, qMax(0, width)));
}

QString fromUtf8OrWindows1252(QByteArrayView bytes)
{
    // Stateless makes a sequence broken off at the end count as an error instead of waiting for
    // more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // One bad sequence sends all the bytes through Windows-1252; the two encodings are not mixed.
    if (utf8.hasError())
        return fromWindows1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace rt
