// The filter-expression builder: operator templates filled in row by row.
#include "base/support/cfilterbase.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

#include <cstring>

#include "base/dictionary/globals.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/picture.h"
#include "runtime/ui/picturetext.h"

namespace {

// PARSEANDREPLACE cuts one row's condition to this many characters, and GENERATEFILTER cuts the
// joined text to it again.
constexpr int MaxText = 1024;

QString clip(const QString &s)
{
    return rt::clipString(s);
}

// A text as an apostrophe-delimited literal of the runtime's expression syntax.
QString literal(const QString &text)
{
    // In the runtime's syntax values stand in the text itself, so the doubled apostrophe is what
    // keeps a value from ending its own literal: O'Brien becomes 'O''Brien'.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// A value inside a LIKE pattern matches itself only: its wildcards and the escape are escaped.
QString likeEscaped(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return text;
}

bool isTextType(qint32 t) { return t == CFILTERBASE::TextType; }
bool isDateOrTime(qint32 t) { return t == CFILTERBASE::DateType || t == CFILTERBASE::TimeType; }

// The column's picture proper: what stands before a "DATETIME" suffix and its separator.
QString columnPicture(const FilterColumn &column)
{
    QString picture = clip(column.COLPICTURE);
    // Eight characters for the word and one for the separator are taken off, whatever the
    // separator is: "@d6-DATETIME" has 12 characters, and the first 3 of them, "@d6", are left.
    if (picture.endsWith(QLatin1String("DATETIME"), Qt::CaseInsensitive))
        picture = picture.left(picture.size() - 8 - 1);
    return picture.trimmed();
}

// The value read with the column's picture and written with `picture`; nullopt when the column's
// picture cannot read it.
std::optional<QString> rewritten(const QString &value, const FilterColumn &column, const QString &picture)
{
    const auto read = rt::picturetext::parse(columnPicture(column), value.trimmed());
    if (!read)
        return std::nullopt;
    return rt::picturetext::format(picture, *read).trimmed();
}

// Replaces every occurrence of `token` (found without regard to case) by `by`.
void replaceAll(QString &text, const QString &token, const QString &by)
{
    qsizetype at = 0;
    while ((at = text.indexOf(token, at, Qt::CaseInsensitive)) >= 0) {
        text.replace(at, token.size(), by);
        // Moving past the inserted text keeps a replacement that holds the token itself from being
        // found again, which would never end.
        at += by.size();
    }
}

// The row's two values, split at the first comma or else the first " AND "; false when neither.
bool splitTwo(const QString &value, QString *v1, QString *v2)
{
    // A comma is looked for first, so " AND " counts only in a value without one. "5,9" and "5 and
    // 9" both give 5 and 9. On false the two outputs are left as they were.
    qsizetype at = value.indexOf(QLatin1Char(','));
    int length = 1;
    if (at < 0) {
        at = value.indexOf(QLatin1String(" AND "), 0, Qt::CaseInsensitive);
        length = 5;
    }
    if (at < 0)
        return false;
    *v1 = value.left(at).trimmed();
    *v2 = value.mid(at + length).trimmed();
    return true;
}

} // namespace

// COLOPEQREF and COLOPEEXQREF stay null here; until a derived class points them at its tables,
// GENERATEFILTER finds no operator for a row.
CFILTERBASE::CFILTERBASE()
    : FILTERQ(std::make_unique<std::vector<FilterRow>>()), COLFILTERQ(std::make_unique<std::vector<FilterColumn>>())
{
}

CFILTERBASE::~CFILTERBASE() = default;

// The dots stand for the condition: "...) AND" closes a group after it, "AND (..." opens one for
// the next row. GENERATEFILTER and the filter list compare these exact spellings, so a changed
// text has to change there too.
const QStringList &CFILTERBASE::connectors()
{
    static const QStringList list = {"AND", "AND (...", "...) AND", "OR", "OR (...", "...) OR", "DONE", "...) DONE"};
    return list;
}

void CFILTERBASE::SETCASESENSITIVE(bool flag)
{
    for (FilterColumn &c : *COLFILTERQ)
        c.CASESENSITIVE = flag;
}

void CFILTERBASE::RESET()
{
    FILTERQ->clear();
    SAVED = 0;
    ISNEW = 1;
}

void CFILTERBASE::SAVE(const QString &) {}
void CFILTERBASE::SAVEAS(const QString &) {}
bool CFILTERBASE::LOAD() { return false; }

// Walks the rows in order and adds each row's condition and then its connector. With conditions c1
// and c2 and the connectors "AND (..." and "...) DONE" the text grows from "(" to "( c1", "( c1
// AND (", "( c1 AND ( c2", "( c1 AND ( c2 )" and ends as "( c1 AND ( c2 ))". On false,
// SQLFILTERSTR and SQLPARAMETERS are empty.
bool CFILTERBASE::GENERATEFILTER()
{
    SQLFILTERSTR.clear();
    SQLPARAMETERS.clear();
    m_error.clear();
    if (FILTERQ->empty())
        return false;
    // Only the last row tells whether the filter is finished. With COPYTOCB set, an unfinished one
    // puts the text just cleared on the clipboard, so an earlier filter does not stay there.
    if (!FILTERQ->back().CONNECTION.toUpper().contains(QLatin1String("DONE"))) {
        if (COPYTOCB && QGuiApplication::clipboard())
            QGuiApplication::clipboard()->setText(SQLFILTERSTR);
        return false;
    }
    QString text = QStringLiteral("(");
    auto append = [&text](const QString &piece) { text = clip(text) + piece; };
    for (const FilterRow &row : *FILTERQ) {
        // Both lookups go on to the end of their list, so the last entry of a name counts. A table
        // added later can in this way replace an operator of the same name.
        const FilterOperator *op = nullptr;
        if (COLOPEQREF)
            for (const FilterOperator &o : *COLOPEQREF)
                if (clip(o.OPERATORUSER) == clip(row.OPERATOR))
                    op = &o;
        const FilterColumn *column = nullptr;
        for (const FilterColumn &c : *COLFILTERQ)
            if (clip(c.COLNAME) == clip(row.COLUMN))
                column = &c;
        if (op && column) {
            append(QLatin1Char(' ') + PARSEANDREPLACE(row, *column, *op));
            // A refused value ends the whole filter, not only its row. The parameters of the rows
            // before it are already in SQLPARAMETERS and have to go as well, since the text with
            // their placeholders is not kept. m_error stays for lastError().
            if (!m_error.isEmpty()) {
                SQLFILTERSTR.clear();
                SQLPARAMETERS.clear();
                return false;
            }
            // Text and parameters grow row by row in the same order, which keeps the n-th "?" of
            // the text on the n-th parameter.
            SQLPARAMETERS.insert(SQLPARAMETERS.end(), m_rowParameters.begin(), m_rowParameters.end());
        }
        const QString connector = clip(row.CONNECTION);
        // "...) DONE" is tested before the general case for leading dots, which would otherwise
        // write ") DONE" into the text. A plain "DONE" adds nothing, because the parenthesis after
        // the loop ends the filter.
        if (connector == QLatin1String("...) DONE"))
            append(QStringLiteral(" )"));
        else if (connector == QLatin1String("DONE"))
            ;
        else if (connector.startsWith(QLatin1String("...")))
            append(QLatin1Char(' ') + connector.mid(3));
        else if (connector.contains(QLatin1String("...")))
            append(QLatin1Char(' ') + connector.left(connector.indexOf(QLatin1String("..."))));
        else
            append(QLatin1Char(' ') + connector);
    }
    append(QStringLiteral(")"));
    SQLFILTERSTR = text.left(MaxText);
    if (COPYTOCB && QGuiApplication::clipboard())
        QGuiApplication::clipboard()->setText(SQLFILTERSTR);
    return true;
}

// Takes the values apart at parentheses, commas and apostrophes and joins them again with commas,
// quoted unless the column is a number. The number set (1, 2,3) gives 1,2,3; a text set gives the
// same literals whether or not the user typed the quotes. On a bad number m_error is set and the
// result is empty; m_error is not cleared here, so the caller has to do that first.
QString CFILTERBASE::GENERATESET(const QString &values, qint32 dataType, const QString &picture)
{
    const QString datePicture = clip(picture).isEmpty() ? QStringLiteral("@d10") : clip(picture);
    // In SQL a date or time may hold blanks of its own, so there only the other separators split.
    // Everywhere else a blank ends a value as a comma does.
    const bool blanksSplit = !(USESQL && isDateOrTime(dataType));
    QStringList pieces;
    QString piece;
    auto flush = [&] {
        if (!piece.isEmpty())
            pieces << piece.left(25);
        piece.clear();
    };
    for (const QChar c : values) {
        if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',') || c == QLatin1Char('\'')
            || (blanksSplit && c == QLatin1Char(' ')))
            flush();
        else
            piece += c;
    }
    flush();
    QStringList out;
    for (QString p : pieces) {
        p = p.trimmed();
        // Reading a date and writing it back with the same picture gives it the picture's own
        // spelling, which matters because the typed SQL templates compare dates as text.
        if (USESQL && dataType == DateType) {
            FilterColumn asDate;
            asDate.COLPICTURE = datePicture;
            const auto day = rt::picturetext::parse(datePicture, p);
            if (day)
                p = rt::picturetext::format(datePicture, *day).trimmed();
        }
        if (isTextType(dataType) || isDateOrTime(dataType)) {
            out << literal(p);
        } else {
            if (!rt::Decimal::fromString(p)) {
                m_error = rt::inLanguage("\"%1\" is not a number.", "\"%1\" is nie 'n getal nie.").arg(p);
                return QString();
            }
            out << p;
        }
    }
    return out.join(QLatin1Char(','));
}

// Picks the template for the column's type, fills in the column, and then takes one of two ways:
// the runtime's syntax gets the values written into the text, SQL gets placeholders and fills
// m_rowParameters. A refused value shows in m_error, which the caller has to check before it uses
// the text.
QString CFILTERBASE::PARSEANDREPLACE(const FilterRow &row, const FilterColumn &column, const FilterOperator &op)
{
    m_rowParameters.clear();
    m_error.clear();
    const qint32 type = column.COLDATATYPE;
    const bool caseSensitive = column.CASESENSITIVE;
    const bool text = isTextType(type);
    const QString value = clip(row.VALUE);
    const bool af = zrv01::inAfrikaans();
    auto notANumber = [&](const QString &v) {
        m_error = (af ? QStringLiteral("\"%1\" is nie 'n getal nie.") : QStringLiteral("\"%1\" is not a number.")).arg(v);
        return QString();
    };
    auto notReadable = [&](const QString &v) {
        m_error = (af ? QStringLiteral("\"%1\" pas nie by die prentjie %2 van %3 nie.")
                      : QStringLiteral("\"%1\" does not fit the picture %2 of %3."))
                      .arg(v, columnPicture(column), clip(column.COLNAME));
        return QString();
    };
    auto cased = [&](const QString &v) { return text && !caseSensitive ? v.toUpper() : v; };

    QString tmpl = clip(op.OPERATOR);
    // A template for this column type goes before the general one, and the first match is taken.
    // Names are compared without regard to case, and the tables need that: the runtime list has
    // "Not less or Equal" where the general list has "Not Less or Equal".
    if (COLOPEEXQREF)
        for (const FilterTypedOperator &t : *COLOPEEXQREF)
            if (t.COLDATATYPE == type && clip(t.OPERATORUSER).compare(clip(row.OPERATOR), Qt::CaseInsensitive) == 0) {
                tmpl = clip(t.OPERATOR);
                break;
            }

    QString columnExpression = clip(column.COLNAME_SQL);
    if (!USESQL && text && !caseSensitive)
        columnExpression = QStringLiteral("upper(") + columnExpression + QStringLiteral(") ");
    QString work = tmpl;
    replaceAll(work, QStringLiteral("[COL]"), columnExpression);
    // The runtime's syntax takes the picture proper (a "DATETIME" suffix is no part of a picture).
    replaceAll(work, QStringLiteral("[APP_PIC]"), USESQL ? clip(column.COLPICTURE) : columnPicture(column));

    // A value checked for its column: numbers must be numbers, dates and times must fit the
    // column's picture (so that no value can end a literal or add to the expression).
    auto checked = [&](const QString &v) -> std::optional<QString> {
        if (text)
            return v;
        if (isDateOrTime(type)) {
            if (!columnPicture(column).isEmpty() && !rt::picturetext::parse(columnPicture(column), v.trimmed())) {
                notReadable(v);
                return std::nullopt;
            }
            return v;
        }
        if (!rt::Decimal::fromString(v.trimmed())) {
            notANumber(v);
            return std::nullopt;
        }
        return v.trimmed();
    };

    QString v1, v2;
    // The split is tried for each row, but its parts are used only by a template with [V1] or
    // [V2]. "Smith, John" with Equal stays one value.
    const bool two = splitTwo(value, &v1, &v2);
    const bool usesTwo = work.contains(QLatin1String("[V1]"), Qt::CaseInsensitive)
        || work.contains(QLatin1String("[V2]"), Qt::CaseInsensitive);
    if (usesTwo && !two)
        return QString();

    if (!USESQL) {
        // [MV] and [MV,picture]
        static const QRegularExpression mvPicture(QStringLiteral(R"re(\[MV,\s*([^\]]*)\])re"),
                                                  QRegularExpression::CaseInsensitiveOption);
        for (auto m = mvPicture.match(work); m.hasMatch(); m = mvPicture.match(work)) {
            const QString set = GENERATESET(cased(value), type, m.captured(1).trimmed());
            if (!m_error.isEmpty())
                return QString();
            work.replace(m.capturedStart(), m.capturedLength(), set);
        }
        if (work.contains(QLatin1String("[MV]"), Qt::CaseInsensitive)) {
            const QString set = GENERATESET(cased(value), type);
            if (!m_error.isEmpty())
                return QString();
            replaceAll(work, QStringLiteral("[MV]"), set);
        }
        for (const auto &[token, part] : {std::pair{QStringLiteral("[V1]"), v1}, std::pair{QStringLiteral("[V2]"), v2}}) {
            if (!work.contains(token, Qt::CaseInsensitive))
                continue;
            const auto ok = checked(part);
            if (!ok)
                return QString();
            QString piece = *ok;
            // A bound may already stand in quotes, as in 'a','m'. They are taken off before
            // literal() adds its own, so 'a' gives 'A' for a column without regard to case and not
            // '''A'''. The size test keeps a lone apostrophe, which both starts and ends the text,
            // as a value.
            if (text || isDateOrTime(type))
                piece = piece.size() >= 2 && piece.startsWith(QLatin1Char('\'')) && piece.endsWith(QLatin1Char('\''))
                    ? literal(cased(piece.mid(1, piece.size() - 2)))
                    : literal(cased(piece));
            replaceAll(work, token, piece);
        }
        if (work.contains(QLatin1String("[VAL]"), Qt::CaseInsensitive)) {
            const auto ok = checked(value);
            if (!ok)
                return QString();
            QString piece;
            // MATCH and LIKE templates have quotes round [VAL], so only the text is put in; other
            // text templates need the quotes added. Without regard to case, O'Brien gives
            // '*O''BRIEN*' inside the MATCH of Contains, and 'O''BRIEN' for Equal.
            const QString upperTemplate = work.toUpper();
            if (text && (upperTemplate.contains(QLatin1String(" LIKE ")) || upperTemplate.contains(QLatin1String("MATCH(")))) {
                // Inside the template's own quotes: the value's apostrophes are doubled, so it
                // can never end the literal.
                piece = QString(cased(*ok)).replace(QLatin1Char('\''), QStringLiteral("''"));
            } else if (text) {
                piece = literal(cased(*ok));
            } else {
                // Inside a typed template's quotes a date or time has passed its picture. A time
                // compared with the column written in its picture is written the same way, so
                // that "9:05" finds what the picture shows as " 9:05".
                piece = *ok;
                const auto picture = rt::Picture::parse(columnPicture(column));
                if (type == TimeType && picture && work.contains(QLatin1String("format("), Qt::CaseInsensitive)) {
                    const rt::PictureValue read = picture->deformat(ok->trimmed());
                    if (read.ok())
                        piece = picture->format(read.number);
                }
            }
            replaceAll(work, QStringLiteral("[VAL]"), piece);
        }
        return work.left(MaxText);
    }

    // SQL: one left-to-right pass; every value becomes a "?" and its value a parameter.
    QString out;
    const bool like = work.toUpper().contains(QLatin1String(" LIKE "));
    static const QRegularExpression picToken(QStringLiteral(R"re(^\[PIC,\s*([^\]]*)\]\[(VAL|V1|V2)\])re"),
                                             QRegularExpression::CaseInsensitiveOption);
    // With a picture the value is read by the column's picture and rewritten; without one it goes
    // through checked() and cased(). A date typed in @d6 can thus be compared in the @d10 form
    // that its SQL template names.
    auto valueOf = [&](const QString &token, const QString &picture) -> std::optional<QString> {
        const QString raw = token.compare(QLatin1String("V1"), Qt::CaseInsensitive) == 0 ? v1
            : token.compare(QLatin1String("V2"), Qt::CaseInsensitive) == 0             ? v2
                                                                                        : value;
        if (!picture.isEmpty()) {
            const auto written = rewritten(raw, column, picture);
            if (!written) {
                notReadable(raw);
                return std::nullopt;
            }
            return *written;
        }
        const auto ok = checked(raw);
        if (!ok)
            return std::nullopt;
        return cased(*ok);
    };
    // Numbers are bound as doubles; text, dates and times as strings. The dereference needs a
    // value that has already been read as a Decimal, as checked() and GENERATESET do.
    auto parameter = [&](const QString &v) {
        if (!text && !isDateOrTime(type))
            m_rowParameters.push_back(rt::Decimal::fromString(v)->toDouble());
        else
            m_rowParameters.push_back(v);
    };
    // The value tokens of a piece of template: their values in order, and the piece with them filled in.
    auto fill = [&](QString piece, bool inLike) -> std::optional<QString> {
        // The value goes into the result and the scan moves on in the template, so a token spelled
        // inside a value stays plain text.
        QString result;
        for (qsizetype i = 0; i < piece.size();) {
            const QStringView rest = QStringView(piece).mid(i);
            const auto m = picToken.match(rest.toString());
            QString token, picture;
            qsizetype length = 0;
            if (m.hasMatch()) {
                picture = m.captured(1).trimmed();
                token = m.captured(2);
                length = m.capturedLength();
            } else {
                for (const char *t : {"[VAL]", "[V1]", "[V2]"})
                    if (rest.startsWith(QLatin1String(t), Qt::CaseInsensitive)) {
                        token = QString::fromLatin1(t).mid(1).chopped(1);
                        length = qsizetype(std::strlen(t));
                    }
            }
            if (token.isEmpty()) {
                result += piece.at(i++);
                continue;
            }
            const auto v = valueOf(token, picture);
            if (!v)
                return std::nullopt;
            result += inLike ? likeEscaped(*v) : *v;
            i += length;
        }
        return result;
    };
    for (qsizetype i = 0; i < work.size();) {
        const QChar c = work.at(i);
        // A quoted part of the template becomes one parameter as a whole, wildcards included,
        // because a "?" inside quotes would be plain text to SQL. Quotes that hold no token stay
        // as they are.
        if (c == QLatin1Char('\'')) {
            const qsizetype end = work.indexOf(QLatin1Char('\''), i + 1);
            const QString inside = work.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? work.size() : end + 1;
            const auto filled = fill(inside, like);
            if (!filled)
                return QString();
            if (*filled == inside) {
                out += QLatin1Char('\'') + inside + QLatin1Char('\'');
                continue;
            }
            // Contains with the value 50% turns '%[VAL]%' into a "?" with the parameter %50\%%:
            // the outer signs still match anything, the inner one only itself. The ESCAPE clause
            // names the backslash, since it is not the default escape in every database.
            out += QLatin1Char('?');
            m_rowParameters.push_back(*filled);
            if (like)
                out += QStringLiteral(" ESCAPE '\\'");
            continue;
        }
        const QStringView rest = QStringView(work).mid(i);
        if (rest.startsWith(QLatin1String("[MV"), Qt::CaseInsensitive)) {
            const qsizetype close = work.indexOf(QLatin1Char(']'), i);
            const QString inner = work.mid(i + 3, close - i - 3);
            const QString picture = inner.startsWith(QLatin1Char(',')) ? inner.mid(1).trimmed() : QString();
            i = close + 1;
            const QString set = GENERATESET(cased(value), type, picture);
            if (!m_error.isEmpty())
                return QString();
            QStringList marks;
            // The set comes back as one text and is taken apart again, since each value needs its
            // own "?". For a number column 1,2,3 gives "?, ?, ?" and three doubles; a quoted value
            // loses its quotes because a parameter takes the bare text.
            for (QString p : set.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                if (p.startsWith(QLatin1Char('\'')))
                    p = p.mid(1).chopped(1).replace(QStringLiteral("''"), QStringLiteral("'"));
                parameter(p);
                marks << QStringLiteral("?");
            }
            out += marks.join(QStringLiteral(", "));
            continue;
        }
        const auto m = picToken.match(rest.toString());
        QString token;
        qsizetype length = 0;
        for (const char *t : {"[VAL]", "[V1]", "[V2]"})
            if (rest.startsWith(QLatin1String(t), Qt::CaseInsensitive)) {
                token = QString::fromLatin1(t).mid(1).chopped(1);
                length = qsizetype(std::strlen(t));
            }
        if (m.hasMatch()) {
            const auto v = valueOf(m.captured(2), m.captured(1).trimmed());
            if (!v)
                return QString();
            parameter(*v);
            out += QLatin1Char('?');
            i += m.capturedLength();
            continue;
        }
        if (!token.isEmpty()) {
            const auto v = valueOf(token, QString());
            if (!v)
                return QString();
            parameter(*v);
            out += QLatin1Char('?');
            i += length;
            continue;
        }
        out += c;
        ++i;
    }
    return out.left(MaxText);
}

// The three tables go together by position: the names decide the length, and a new operator needs
// its entry at the same place in all three. Negated comparisons are written as the opposite one,
// so Not Less Than is >=.
std::vector<FilterOperator> CFILTERBASE::generalOperators(bool useSql)
{
    static const char *const names[] = {"Equal", "Not Equal", "Greater Than", "Not Greater Than", "Less Than",
                                        "Not Less Than", "Greater or Equal", "Not Greater or Equal", "Less or Equal",
                                        "Not Less or Equal", "Begins With", "Not Begins With", "Ends With",
                                        "Not Ends With", "Contains", "Not Contains", "Between", "Not Between", "IN",
                                        "Not IN", "Is Null", "Not Null"};
    static const char *const runtime[] = {
        "[COL] = [VAL]", "[COL] <> [VAL]", "[COL] > [VAL]", "[COL] <= [VAL]", "[COL] < [VAL]", "[COL] >= [VAL]",
        "[COL] >= [VAL]", "[COL] < [VAL]", "[COL] <= [VAL]", "[COL] > [VAL]", "MATCH([COL], '[VAL]*')",
        "NOT MATCH([COL], '[VAL]*')", "MATCH([COL], '*[VAL]')", "NOT MATCH([COL], '*[VAL]')",
        "MATCH([COL], '*[VAL]*')", "NOT MATCH([COL], '*[VAL]*')", "INRANGE([COL], [V1], [V2])",
        "NOT INRANGE([COL], [V1], [V2])", "INLIST([COL], [MV]) <> 0", "NOT (INLIST([COL], [MV]) <> 0)",
        "NULL([COL]) = 1", "NULL([COL]) = 0"};
    static const char *const sql[] = {
        "[Col] = [Val]", "[Col] <> [Val]", "[Col] > [Val]", "[Col] <= [Val]", "[Col] < [Val]", "[Col] >= [Val]",
        "[Col] >= [Val]", "[Col] < [Val]", "[Col] <= [Val]", "[Col] > [Val]", "[Col] LIKE '[VAL]%'",
        "[Col] NOT LIKE '[VAL]%'", "[Col] LIKE '%[VAL]'", "[Col] NOT LIKE '%[VAL]'", "[Col] LIKE '%[VAL]%'",
        "[Col] NOT LIKE '%[VAL]%'", "[Col] BETWEEN [V1] AND [V2]", "[Col] NOT BETWEEN [V1] AND [V2]",
        "[Col] IN ([MV])", "[COL] NOT IN ([MV])", "[COL] IS NULL", "[COL] IS NOT NULL"};
    std::vector<FilterOperator> list;
    for (size_t i = 0; i < std::size(names); ++i)
        list.push_back({QString::fromLatin1(names[i]), QString::fromLatin1(useSql ? sql[i] : runtime[i])});
    return list;
}

// Exceptions to the general table for dates and times, and in the runtime's syntax for text ranges
// as well. PARSEANDREPLACE uses them in place of the general template of the same name; a type and
// name not listed here keeps the general one.
std::vector<FilterTypedOperator> CFILTERBASE::typedOperators(bool useSql)
{
    std::vector<FilterTypedOperator> list;
    if (!useSql) {
        static const char *const names[] = {"Equal", "Not Equal", "Greater Than", "Not Greater Than", "Less Than",
                                            "Not Less Than", "Greater or Equal", "Not Greater or Equal",
                                            "Less or Equal", "Not less or Equal"};
        static const char *const ops[] = {"=", "<>", ">", "<=", "<", ">=", ">=", "<", "<=", ">"};
        // The quotes round [VAL] stand in the template because PARSEANDREPLACE puts a date or time
        // there without any. [V1] and [V2] below have none, since it quotes those itself.
        for (size_t i = 0; i < std::size(names); ++i)
            list.push_back({DateType, QString::fromLatin1(names[i]),
                            QStringLiteral("[COL] %1 deformat('[VAL]', [APP_PIC])").arg(QLatin1String(ops[i]))});
        list.push_back({DateType, "Between", "inrange([COL], deformat([V1], [APP_PIC]), deformat([V2], [APP_PIC]))"});
        list.push_back({DateType, "Not Between", "not inrange([COL], deformat([V1], [APP_PIC]), deformat([V2], [APP_PIC]))"});
        list.push_back({DateType, "IN", "INLIST(left(format([COL], [APP_PIC])), [MV]) <> 0"});
        list.push_back({DateType, "Not IN", "NOT (INLIST(left(format([COL], [APP_PIC])), [MV]) <> 0)"});
        for (size_t i = 0; i < std::size(names); ++i)
            list.push_back({TimeType, QString::fromLatin1(names[i]),
                            QStringLiteral("format([COL], [APP_PIC]) %1 '[VAL]'").arg(QLatin1String(ops[i]))});
        list.push_back({TimeType, "Between", "inrange([COL], deformat([V1], [APP_PIC]), deformat([V2], [APP_PIC]))"});
        list.push_back({TimeType, "Not Between", "not inrange([COL], deformat([V1], [APP_PIC]), deformat([V2], [APP_PIC]))"});
        list.push_back({TimeType, "IN", "INLIST(left(format([COL], [APP_PIC])), [MV]) <> 0"});
        list.push_back({TimeType, "Not IN", "NOT (INLIST(left(format([COL], [APP_PIC])), [MV]) <> 0)"});
        list.push_back({TextType, "Between", "[COL] >= [V1] AND [COL] <= [V2]"});
        list.push_back({TextType, "Not Between", "[COL] < [V1] OR [COL] > [V2]"});
        return list;
    }
    static const char *const names[] = {"Equal", "Not Equal", "Between", "Not Between", "Greater Than",
                                        "Not Greater Than", "Greater or Equal", "Not Greater or Equal", "Less Than",
                                        "Not Less Than", "Less or Equal", "Not Less or Equal", "IN", "Not IN"};
    static const char *const tails[] = {"= '[PIC, %1][VAL]'", "<> '[PIC, %1][VAL]'",
                                        "BETWEEN '[PIC, %1][V1]' AND '[PIC, %1][V2]'",
                                        "NOT BETWEEN '[PIC, %1][V1]' AND '[PIC, %1][V2]'",
                                        "> '[PIC, %1][VAL]'", "<= '[PIC, %1][VAL]'", ">= '[PIC, %1][VAL]'",
                                        "< '[PIC, %1][VAL]'", "< '[PIC, %1][VAL]'", ">= '[PIC, %1][VAL]'",
                                        "<= '[PIC, %1][VAL]'", "> '[PIC, %1][VAL]'", "IN ([MV])", "NOT IN ([MV])"};
    // Column and value are compared as text, so the CONVERT style and the picture have to write
    // the same form, and one that sorts as dates and times do, or Greater Than and Between go
    // wrong. For a date, Equal becomes CONVERT(char(15), [COL], 111) = '[PIC, @d10][VAL]'.
    for (const auto &[type, style, picture] : {std::tuple{DateType, 111, "@d10"}, std::tuple{TimeType, 108, "@t04"}})
        for (size_t i = 0; i < std::size(names); ++i)
            list.push_back({type, QString::fromLatin1(names[i]),
                            QStringLiteral("CONVERT(char(15), [COL], %1) ").arg(style)
                                + QString::fromLatin1(tails[i]).replace(QLatin1String("%1"), QLatin1String(picture))});
    return list;
}
