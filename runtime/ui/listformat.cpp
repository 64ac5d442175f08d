// The list-format parser and row formatting; grammar in listformat.h. A format that does not
// parse is a programming error in a window declaration, so the message says exactly where.
#include "runtime/ui/listformat.h"

#include <array>
#include <functional>

#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/ui/picturetext.h"

namespace rt {

namespace {

// Turns a format text into columns, and rows of values into display texts and back. Parsing walks
// the text once with a cursor that the small readers advance, then records each column's parsed
// picture and its place in a row, so that formatting a row only has to index. Formatting, icon and
// colour lookups all rest on the row layout that fieldOf() computes: value, then colours, then
// icon. Number texts go through a table that all formats used on one thread share.
struct Cursor
{
    // Held by reference, so the text must outlive the cursor.
    const QString &s;
    int pos = 0;
    bool atEnd() const { return pos >= s.size(); }
    // Past the end this is a null character, which matches no digit, letter or mark, so callers
    // may peek without testing atEnd() first.
    QChar peek() const { return atEnd() ? QChar() : s.at(pos); }
};

bool readNumber(Cursor &c, int *out)
{
    const int start = c.pos;
    while (!c.atEnd() && c.peek().isDigit())
        ++c.pos;
    // Without a digit the cursor and `out` stay as they were, and a message can point at the
    // character found instead.
    if (c.pos == start)
        return false;
    *out = c.s.mid(start, c.pos - start).toInt();
    return true;
}

bool isAlign(QChar ch)
{
    return ch == QLatin1Char('L') || ch == QLatin1Char('R') || ch == QLatin1Char('C') || ch == QLatin1Char('D');
}

ListAlign toAlign(QChar ch)
{
    switch (ch.unicode()) {
    case 'R': return ListAlign::Right;
    case 'C': return ListAlign::Centre;
    case 'D': return ListAlign::Decimal;
    // Callers test isAlign() first, so only "L" arrives here.
    default: return ListAlign::Left;
    }
}

// Reads "X" or "X(n)"; returns false (with `why`) on an unclosed indent.
bool readAlign(Cursor &c, ListAlign *align, int *indent, QString *why)
{
    *align = toAlign(c.peek());
    ++c.pos;
    *indent = 0;
    if (c.peek() == QLatin1Char('(')) {
        ++c.pos;
        // The number is read first, so peek() then sees what follows the digits. "L()" and "L(4"
        // both fail, with the cursor on the offending place.
        if (!readNumber(c, indent) || c.peek() != QLatin1Char(')')) {
            *why = QStringLiteral("an indent needs a number in brackets");
            return false;
        }
        ++c.pos;
    }
    return true;
}

} // namespace

std::optional<ListFormat> ListFormat::parse(const QString &text, QString *error)
{
    ListFormat f;
    f.m_text = text;
    Cursor c{text};
    QString why;
    // Captures by reference, so it reports the state at the moment of the fault: finished columns
    // plus one, and the cursor counted from 1. "30L~Store" stops at the opening "~", giving column
    // 1, character 4.
    auto fail = [&](const QString &reason) -> std::optional<ListFormat> {
        if (error)
            *error = QStringLiteral("List format \"%1\", column %2, character %3: %4.")
                         .arg(text)
                         .arg(f.m_columns.size() + 1)
                         .arg(c.pos + 1)
                         .arg(reason);
        return std::nullopt;
    };
    // The loop below would not run for an empty text and would yield a format without columns.
    if (text.isEmpty())
        return fail(QStringLiteral("the format is empty"));
    while (!c.atEnd()) {
        ListColumn col;
        if (!readNumber(c, &col.width))
            return fail(QStringLiteral("a column must start with its width"));
        if (!isAlign(c.peek()))
            return fail(QStringLiteral("the width must be followed by L, R, C or D"));
        if (!readAlign(c, &col.align, &col.indent, &why))
            return fail(why);
        // Set before the header is read; an align letter after the closing "~" overwrites both.
        col.headerAlign = col.align;
        col.headerIndent = col.indent;
        for (bool more = true; more && !c.atEnd();) {
            switch (c.peek().unicode()) {
            case '|': col.divider = true; break;
            case 'M': col.resizable = true; break;
            case 'I': col.icon = true; break;
            case 'J': col.icon = col.transparentIcon = true; break;
            case '*': col.colour = true; break;
            // `continue` skips the step forward below, so the character that ended the modifiers
            // is left for the header, the picture or the next column.
            default: more = false; continue;
            }
            ++c.pos;
        }
        if (c.peek() == QLatin1Char('~')) {
            const int close = int(text.indexOf(QLatin1Char('~'), c.pos + 1));
            if (close < 0)
                return fail(QStringLiteral("the header has no closing ~"));
            col.header = text.mid(c.pos + 1, close - c.pos - 1);
            c.pos = close + 1;
            // No align letter here is no fault; a letter with a broken indent is.
            if (isAlign(c.peek()) && !readAlign(c, &col.headerAlign, &col.headerIndent, &why))
                return fail(why);
        }
        if (c.peek() == QLatin1Char('@')) {
            const int close = int(text.indexOf(QLatin1Char('@'), c.pos + 1));
            if (close < 0)
                return fail(QStringLiteral("the picture has no closing @"));
            // Starts at the opening mark and stops before the closing one: "@s4@" gives "@s4".
            col.picture = text.mid(c.pos, close - c.pos);
            if (!picturetext::isValid(col.picture))
                return fail(QStringLiteral("\"%1\" is not a valid picture").arg(col.picture));
            c.pos = close + 1;
        }
        // Only the next column's width may follow. This also catches a modifier placed after the
        // header, as in "30L~A~|".
        if (!c.atEnd() && !c.peek().isDigit())
            return fail(QStringLiteral("unexpected \"%1\"").arg(c.peek()));
        f.m_columns.push_back(col);
    }
    for (const ListColumn &col : f.m_columns) {
        // The size of m_pictures serves as the current column's index, so the field must be pushed
        // before the picture.
        f.m_fields.push_back(f.fieldOf(int(f.m_pictures.size())));
        f.m_pictures.push_back(picturetext::parsedPicture(col.picture));
    }
    return f;
}

QStringList ListFormat::headers() const
{
    QStringList out;
    for (const auto &col : m_columns)
        out << col.header;
    return out;
}

void ListFormat::setHeaders(const QStringList &headers)
{
    // Only the columns change; text() still returns the format as it was parsed.
    for (std::size_t i = 0; i < m_columns.size() && i < std::size_t(headers.size()); ++i)
        m_columns[i].header = headers.at(qsizetype(i));
}

int ListFormat::fieldOf(int column) const
{
    int field = 0;
    // With "20L*I10R" the first column takes 1 + 4 + 1 = 6 fields, so column 1 starts at 6. A
    // column past the end gives the total, which fieldCount() relies on.
    for (int i = 0; i < column && i < int(m_columns.size()); ++i) {
        const ListColumn &c = m_columns[std::size_t(i)];
        field += 1 + (c.colour ? 4 : 0) + (c.icon ? 1 : 0);
    }
    return field;
}

int ListFormat::fieldCount() const
{
    return fieldOf(int(m_columns.size()));
}

namespace {

// The display texts of numbers by picture and value. A list shows the same values again and
// again (each step of a scroll shows its whole page anew; sizes, years and prices repeat down a
// list), and a text found here is shared, not built. A column's picture comes from
// picturetext::parsedPicture, which keeps it for the life of the program, so its address names
// it; a number picture's text depends on nothing but the value. One table per thread (no lock);
// a slot holds the last value that fell into it.
struct NumberText
{
    // Null marks an unused slot; columnText() looks up with a non-null picture only, so such a
    // slot never matches.
    const Picture *picture = nullptr;
    qint64 scaled = 0;
    int places = 0;
    QString text;
};
using NumberTexts = std::array<NumberText, 512>;

NumberTexts &numberTexts()
{
    thread_local NumberTexts table;
    return table;
}

QString columnText(const Picture *picture, const QVariant &value, NumberTexts &table)
{
    // The exact type test is what makes the cast of constData() below valid; the Decimal branch
    // relies on the same.
    if (picture && value.metaType() == QMetaType::fromType<QString>() && picture->kind() == Picture::Kind::String) {
        // A text that fits and has no blanks around it shows as it is (shared, not copied).
        const QString &text = *static_cast<const QString *>(value.constData());
        if (!text.isEmpty() && text.size() <= picture->width() && !text.front().isSpace() && !text.back().isSpace())
            return text;
        return picturetext::format(picture, value);
    }
    if (!picture || picture->kind() != Picture::Kind::Number || value.metaType() != QMetaType::fromType<Decimal>())
        return picturetext::format(picture, value);
    const Decimal &number = *static_cast<const Decimal *>(value.constData());
    // Stays false for an invalid number, which therefore bypasses the table.
    bool fits = false;
    const qint64 scaled = number.isValid() ? number.scaledTo(number.places(), &fits) : 0;
    if (!fits)
        return picturetext::format(picture, value);
    const std::size_t hash = std::hash<const void *>()(picture) ^ (std::size_t(scaled) * 0x9E3779B97F4A7C15ull)
                             ^ std::size_t(number.places());
    // The shift folds high bits into the low ones that the remainder keeps. Two keys may still
    // share a slot; the full comparison below then replaces the older text.
    NumberText &slot = table[(hash ^ (hash >> 29)) % table.size()];
    // The places belong to the key because the scaled number alone would not tell 1.25 from 12.5.
    if (slot.picture != picture || slot.scaled != scaled || slot.places != number.places()) {
        slot.text = picturetext::format(picture, value);
        slot.picture = picture;
        slot.scaled = scaled;
        slot.places = number.places();
    }
    return slot.text;
}

} // namespace

QStringList ListFormat::formatRow(const QVariantList &row) const
{
    QStringList out(qsizetype(m_columns.size()));
    // Taken once, after the list has its full size; the list must not grow while this pointer is
    // in use.
    QString *text = out.data();
    NumberTexts &numbers = numberTexts();
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const int field = m_fields[i];
        static const QVariant none;
        // A row shorter than the format shows its missing values as an invalid QVariant. Both
        // branches are const lvalues, so no QVariant is copied.
        text[i] = columnText(m_pictures[i], field < row.size() ? row.at(field) : none, numbers);
    }
    return out;
}

int ListFormat::iconOf(const QVariantList &row, int column) const
{
    if (column < 0 || column >= int(m_columns.size()) || !m_columns[std::size_t(column)].icon)
        return 0;
    const ListColumn &c = m_columns[std::size_t(column)];
    // The icon follows the colours if there are any: index 5 for a first column "20L*I". A row too
    // short gives 0, no icon.
    return row.value(fieldOf(column) + 1 + (c.colour ? 4 : 0)).toInt();
}

int ListFormat::colourOf(const QVariantList &row, int column, int which) const
{
    if (column < 0 || column >= int(m_columns.size()) || !m_columns[std::size_t(column)].colour || which < 0 || which > 3)
        return -1;
    const QVariant v = row.value(fieldOf(column) + 1 + which);
    // An invalid value would convert to 0, which is black, so it is turned into -1 here.
    return v.isValid() ? v.toInt() : -1;
}

std::optional<QVariantList> ListFormat::parseRow(const QStringList &texts) const
{
    QVariantList out;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        // Texts are indexed by column, not by field. One that does not parse discards the whole
        // row.
        auto v = picturetext::parse(m_columns[i].picture, texts.value(qsizetype(i)));
        if (!v)
            return std::nullopt;
        out << *v;
    }
    return out;
}

} // namespace rt
