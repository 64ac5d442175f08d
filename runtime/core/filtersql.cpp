// Filter expressions as SQL conditions with bound values (see filterexpression.h): a tree whose
// every node has an SQL form becomes one condition; one that names what the database cannot
// compare as the program does (a picture, a joined record) has none, and is evaluated per row.
#include "runtime/core/filterexpression.h"

#include <cmath>

#include "runtime/core/filterexpression_p.h"

namespace rt {

using namespace filterdetail;

namespace {

using Node = FilterExpression::Node;

// Walks the tree recursively, building each node's SQL from that of its arguments and appending
// bound values to the shared list as they are met. One part without an SQL form makes the whole
// walk return false, leaving behind values already appended; toSql takes these back. A writer
// keeps a reference and a pointer, so the resolver and the list must outlive it.
class SqlWriter
{
public:
    SqlWriter(const FilterResolver &r, std::vector<QVariant> *params) : m_r(r), m_params(params) {}

    // Writes a node where a truth value is needed: the root and the arguments of NOT, AND and OR.
    // A value that is not already a condition becomes one by a test, so the literal 5 gives "(?1
    // <> 0)" with 5 bound.
    bool condition(const Node &n, QByteArray *out)
    {
        QByteArray v;
        if (!value(n, &v))
            return false;
        switch (n.type) {
        case Type::Bool: *out = v; break;
        case Type::Number: *out = "(" + v + " <> 0)"; break;
        case Type::Text: *out = "(" + v + " <> '')"; break;
        }
        return true;
    }

private:
    // The placeholder's number is the list's size after the append, so it is one-based and matches
    // the value's position. With two values already there, the next is "?3". Values must therefore
    // only be added at the end while a condition is being built.
    QByteArray param(const QVariant &v)
    {
        m_params->push_back(v);
        return "?" + QByteArray::number(qsizetype(m_params->size()));
    }
    // Whole numbers are bound as integers: 3.0 becomes 3, while 2.5 stays a double. The limit lies
    // just under 2^53, up to which a double holds every whole number exactly; larger values and
    // infinities stay doubles.
    static QVariant numberValue(double d)
    {
        if (std::floor(d) == d && std::fabs(d) < 9e15)
            return QVariant(qint64(d));
        return QVariant(d);
    }

    // Writes a node as a plain SQL value or a parenthesised condition. When it returns false,
    // nothing in `out` or in the newly appended parameters may be used.
    bool value(const Node &n, QByteArray *out)
    {
        switch (n.kind) {
        case Kind::Number: *out = param(numberValue(n.number)); return true;
        case Kind::Text: *out = param(clip(n.text)); return true;
        case Kind::Field: {
            const QByteArray expr = m_r.sqlExpression(n.field);
            if (!expr.isEmpty()) {
                *out = expr;
            } else {
                // A field without a column expression is read once, here, so the condition holds
                // the value of this moment. When that field changes, the condition has to be built
                // again.
                QVariant v = m_r.value(n.field);
                if (v.typeId() == QMetaType::QString)
                    v = clip(v.toString());
                *out = param(v);
            }
            return true;
        }
        case Kind::Not: {
            QByteArray a;
            if (!condition(*n.args[0], &a))
                return false;
            *out = "(NOT " + a + ")";
            return true;
        }
        case Kind::And:
        case Kind::Or: {
            QByteArray all;
            for (const auto &arg : n.args) {
                QByteArray a;
                if (!condition(*arg, &a))
                    return false;
                // The opening bracket goes before the first argument and the operator before each
                // later one: three arguments give "(a AND b AND c)". The brackets keep the
                // grouping of the tree inside a surrounding NOT, AND or OR.
                all += (all.isEmpty() ? "(" : (n.kind == Kind::And ? " AND " : " OR ")) + a;
            }
            *out = all + ")";
            return true;
        }
        case Kind::Compare: {
            QByteArray a, b;
            if (!operand(*n.args[0], *n.args[1], &a) || !operand(*n.args[1], *n.args[0], &b))
                return false;
            // Indexed by the value of Op, so the order must follow that enum: Eq, Ne, Lt, Gt, Le,
            // Ge.
            static const char *const ops[] = {" = ", " <> ", " < ", " > ", " <= ", " >= "};
            *out = "(" + a + ops[int(n.op)] + b + ")";
            return true;
        }
        case Kind::InRange: {
            QByteArray x, lo, hi;
            if (!operand(*n.args[0], *n.args[1], &x) || !operand(*n.args[1], *n.args[0], &lo)
                || !operand(*n.args[2], *n.args[0], &hi))
                return false;
            *out = "(" + x + " BETWEEN " + lo + " AND " + hi + ")";
            return true;
        }
        case Kind::InList: {
            QByteArray x;
            if (!operand(*n.args[0], *n.args[1], &x))
                return false;
            QByteArray list;
            for (size_t i = 1; i < n.args.size(); ++i) {
                QByteArray item;
                if (!operand(*n.args[i], *n.args[0], &item))
                    return false;
                list += (i > 1 ? ", " : "") + item;
            }
            *out = "(" + x + " IN (" + list + "))";
            return true;
        }
        case Kind::Upper:
        case Kind::Lower: {
            QByteArray a;
            if (!value(*n.args[0], &a))
                return false;
            *out = (n.kind == Kind::Upper ? "upper(" : "lower(") + a + ")";
            return true;
        }
        case Kind::Match: return match(n, out);
        // Needs the node's picture to be set, as it is dereferenced without a test.
        case Kind::Deformat: {
            // A literal read with its picture is a number the database can compare with.
            if (n.args[0]->kind != Kind::Text)
                return false;
            *out = param(numberValue(n.picture->deformat(n.args[0]->text.trimmed()).number.toDouble()));
            return true;
        }
        // A column is tested by the database for each row; a field of another buffer is tested now
        // and bound as 1 or 0. An argument that is not a field gives 0.
        case Kind::Null: {
            const Node &arg = *n.args[0];
            if (arg.kind == Kind::Field && !m_r.sqlExpression(arg.field).isEmpty()) {
                *out = "(" + m_r.sqlExpression(arg.field) + " IS NULL)";
                return true;
            }
            *out = param(QVariant(qint64(arg.kind == Kind::Field && m_r.value(arg.field).isNull() ? 1 : 0)));
            return true;
        }
        case Kind::Format:
        case Kind::Left:
            return false;   // pictures are this program's own: each row is evaluated instead
        }
        return false;
    }

    // A comparison operand: a text compared with a number reads as a number.
    bool operand(const Node &n, const Node &other, QByteArray *out)
    {
        if (!value(n, out))
            return false;
        // Two bound values, the text '10' and the number 10, would not be equal in SQLite, which
        // keeps the types apart; the cast makes them so. Only the text side is cast, and two texts
        // stay texts.
        if (n.type == Type::Text && other.type == Type::Number)
            *out = "CAST(" + *out + " AS NUMERIC)";
        return true;
    }

    bool match(const Node &n, QByteArray *out)
    {
        int mode = 0;
        if (n.args.size() > 2) {
            // The mode decides which SQL is written, so it must be a literal number; one that
            // depends on a field leaves the filter to row-by-row evaluation.
            const std::optional<int> given = n.args[2]->kind == Kind::Number ? modeOf(n.args[2]->number) : std::nullopt;
            if (!given)
                return false;
            mode = *given;
        }
        // The tens carry the case flag and the units the kind of match: 13 is mode 3 ignoring
        // case, 11 is mode 1 ignoring case and is refused below like 1.
        const bool noCase = mode >= 10;
        mode %= 10;
        if (mode != 0 && mode != 3)
            return false;
        // The pattern must be a value (a literal or another buffer's field) so that it can be
        // turned into the database's own pattern here.
        const Node &pn = *n.args[1];
        QString pattern;
        if (pn.kind == Kind::Text)
            pattern = pn.text;
        else if (pn.kind == Kind::Field && m_r.sqlExpression(pn.field).isEmpty())
            pattern = m_r.value(pn.field).toString();
        else
            return false;
        pattern = clip(pattern);
        QByteArray x;
        if (!value(*n.args[0], &x))
            return false;
        if (mode == 3) {
            *out = noCase ? "(upper(" + x + ") = upper(" + param(pattern) + "))" : "(" + x + " = " + param(pattern) + ")";
            return true;
        }
        // SQLite's LIKE ignores the case of ASCII letters and its GLOB does not, hence the two
        // forms. For LIKE the wildcards are translated and its own special characters escaped:
        // "50%*" becomes "50\%%", a literal percent sign followed by any run.
        if (noCase) {
            QString like;
            for (QChar c : pattern) {
                if (c == QLatin1Char('*'))
                    like += QLatin1Char('%');
                else if (c == QLatin1Char('?'))
                    like += QLatin1Char('_');
                else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
                    like += QLatin1Char('\\') + c;
                else
                    like += c;
            }
            *out = "(" + x + " LIKE " + param(like) + " ESCAPE '\\')";
            return true;
        }
        // GLOB shares the "*" and "?" of the filter, so these pass through. Only "[" would open a
        // character set; as a set of its own it stands for itself: "a[1]*" becomes "a[[]1]*".
        QString glob;
        for (QChar c : pattern) {
            if (c == QLatin1Char('['))
                glob += QStringLiteral("[[]");
            else
                glob += c;
        }
        *out = "(" + x + " GLOB " + param(glob) + ")";
        return true;
    }

    const FilterResolver &m_r;
    std::vector<QVariant> *m_params;
};

} // namespace

// Replaces `sql` but appends to `params`, so several conditions can share one list.
bool FilterExpression::toSql(QByteArray *sql, std::vector<QVariant> *params) const
{
    const size_t before = params->size();
    if (!m_root) {
        *sql = "1";
        return true;
    }
    SqlWriter writer(*m_resolver, params);
    if (!writer.condition(*m_root, sql)) {
        // Drops the values appended before the part without an SQL form was reached, so the
        // caller's own parameters are as they were.
        params->resize(before);
        sql->clear();
        return false;
    }
    return true;
}

} // namespace rt
