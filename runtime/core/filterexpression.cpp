// Filter expressions: a small recursive-descent parser into a tree and an evaluator over the
// resolver's values (see the header for the grammar and the rules of comparison). The tree's
// node and the rules the translation into SQL shares with them are in filterexpression_p.h, so a
// change to the language is made there once; the translation is in filtersql.cpp.
#include "runtime/core/filterexpression.h"

#include <cmath>
#include <limits>

#include <QRegularExpression>

#include "runtime/core/filterexpression_p.h"
#include "runtime/core/picture.h"

namespace rt {

using namespace filterdetail;

FilterResolver::~FilterResolver() = default;

namespace filterdetail {

// Drops trailing spaces alone, so that a padded field equals the same text without padding: " AB
// " becomes " AB". Leading spaces still count in a comparison.
QString clip(const QString &s)
{
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
        --end;
    return s.left(end);
}

// A whole number within int's range, or nothing: 3.0 gives 3, while 2.5 and 3e9 give nullopt. The
// range is tested before the cast because converting a double that int cannot hold is undefined.
std::optional<int> modeOf(double value)
{
    if (!std::isfinite(value) || std::floor(value) != value || std::fabs(value) > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(value);
}

} // namespace filterdetail

namespace {

// A value during evaluation: `num` tells whether `n` or `s` holds it. A new Val is the number 0,
// so code that makes a text must clear `num` as well as set `s`. Truth values are the numbers 1
// and 0.
struct Val
{
    bool num = true;
    double n = 0;
    QString s;
};

// A text is true when it holds anything but spaces, so the text "0" is true while the number 0 is
// false.
bool truth(const Val &v)
{
    return v.num ? v.n != 0 : !clip(v.s).isEmpty();
}

// A text counts as a number when all of it reads as one after trimming: " 12 " gives 12, while ""
// and "12a" give nothing and leave compareValues to compare as text.
std::optional<double> asNumber(const Val &v)
{
    if (v.num)
        return v.n;
    bool ok = false;
    const double d = v.s.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Wildcards: "*" any run (also none), "?" one character.
bool wildMatch(QStringView text, QStringView pattern)
{
    // `star` is the place of the last "*" met in the pattern (-1 before the first) and `mark` the
    // place in the text where the part after it was last tried. Going back to the last star is
    // enough, so no recursion is needed.
    qsizetype t = 0, p = 0, star = -1, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            star = p++;
            mark = t;
        } else if (star >= 0) {
            // A mismatch after a star lets the star take one more character and tries the rest
            // again. With "abcbd" and "a*bd", the first "b" fits but "c" is not "d"; the star then
            // grows to "bc", and "bd" fits the end.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // The text is used up; stars left over may stand for nothing, so "AB" matches "AB*".
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

using Node = FilterExpression::Node;

// Reads the filter from left to right with `m_pos` as the one cursor. parseOr calls parseAnd, then
// parseNot, parseCompare and parseValue, each binding tighter than the one before; parentheses and
// function arguments start again at parseOr. A parse method that returns null has left its reason
// in `m_error`, so callers just pass the null on. The text and resolver are held by reference and
// must outlive the parser.
class Parser
{
public:
    Parser(const QString &text, FilterResolver &resolver) : m_text(text), m_resolver(resolver) {}

    std::unique_ptr<Node> parseAll()
    {
        auto root = parseOr();
        skip();
        // A complete expression may end before the text does: in "A = 1 B" the comparison is read
        // and "B" is left over, which must be refused rather than ignored.
        if (root && m_pos < m_text.size())
            fail(QStringLiteral("unexpected \"%1\"").arg(m_text.mid(m_pos, 10)));
        // The error decides, not the root: the check above can fail with a tree already built.
        return m_error.isEmpty() ? std::move(root) : nullptr;
    }
    QString error() const { return m_error; }

private:
    void skip()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }
    void fail(const QString &why)
    {
        // The first failure is kept, as it is the one nearest the cause. Positions in the message
        // count from 1.
        if (m_error.isEmpty())
            m_error = QStringLiteral("The filter \"%1\" cannot be read at character %2: %3.")
                          .arg(m_text).arg(m_pos + 1).arg(why);
    }
    // Moves the cursor past spaces even when the answer is false. The symbol itself must be
    // unbroken: "< >" is not "<>".
    bool at(QLatin1StringView s)
    {
        skip();
        return QStringView(m_text).mid(m_pos).startsWith(s);
    }
    bool take(QLatin1StringView s)
    {
        if (!at(s))
            return false;
        m_pos += s.size();
        return true;
    }
    // A keyword: the word, not followed by more of a name.
    bool takeWord(QLatin1StringView word)
    {
        skip();
        if (!QStringView(m_text).mid(m_pos).startsWith(word, Qt::CaseInsensitive))
            return false;
        // The character after the word decides: "ORDER" and "OR:X" are names, while "NOT(" holds
        // the keyword. The characters tested are those parseValue accepts within a name, and the
        // two must agree.
        const qsizetype end = m_pos + word.size();
        if (end < m_text.size() && (m_text.at(end).isLetterOrNumber() || m_text.at(end) == QLatin1Char('_')
                                    || m_text.at(end) == QLatin1Char(':')))
            return false;
        m_pos = end;
        return true;
    }

    static std::unique_ptr<Node> make(Kind kind, Type type)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->type = type;
        return n;
    }

    // A run of ORs (ANDs) becomes one node with every operand, so that a long run builds no
    // deep tree.
    std::unique_ptr<Node> parseRun(Kind kind, QLatin1StringView word, std::unique_ptr<Node> (Parser::*operand)())
    {
        auto left = (this->*operand)();
        if (!left)
            return nullptr;
        std::unique_ptr<Node> run;
        while (takeWord(word)) {
            // The node is made when the first keyword turns up, and `left` moves into it then. "A
            // OR B OR C" gives one node with three operands; a lone "A" is returned as it is,
            // without a node around it.
            if (!run) {
                run = make(kind, Type::Bool);
                run->args.push_back(std::move(left));
            }
            auto right = (this->*operand)();
            if (!right)
                return nullptr;
            run->args.push_back(std::move(right));
        }
        return run ? std::move(run) : std::move(left);
    }
    std::unique_ptr<Node> parseOr() { return parseRun(Kind::Or, QLatin1StringView("OR"), &Parser::parseAnd); }
    std::unique_ptr<Node> parseAnd() { return parseRun(Kind::And, QLatin1StringView("AND"), &Parser::parseNot); }

    // One level of nesting for as long as it lives; ok() is false (and the parse fails) beyond
    // the deepest level allowed.
    class Nesting
    {
    public:
        // Counting in the constructor and destructor keeps the depth right on every return,
        // failures included. The limit bounds the recursion of the parser, and of eval over the
        // tree it builds.
        explicit Nesting(Parser &p) : m_p(p) { ++m_p.m_depth; }
        ~Nesting() { --m_p.m_depth; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;
        // `at`: where the level begins, for the message.
        bool ok(qsizetype at)
        {
            // The constructor has already counted this level, so exactly MaxNesting levels pass
            // and the next one fails.
            if (m_p.m_depth <= FilterExpression::MaxNesting)
                return true;
            // The cursor may be past the "NOT" or name by now; it goes back so that the message
            // points at the start of the level.
            m_p.m_pos = at;
            m_p.fail(QStringLiteral("it is nested more than %1 deep").arg(FilterExpression::MaxNesting));
            return false;
        }

    private:
        Parser &m_p;
    };

    std::unique_ptr<Node> parseNot()
    {
        skip();
        const qsizetype start = m_pos;
        // "~=" is an operator and must not be read as "~" followed by "=".
        if (takeWord(QLatin1StringView("NOT")) || (at(QLatin1StringView("~")) && !at(QLatin1StringView("~=")) && take(QLatin1StringView("~")))) {
            Nesting nesting(*this);
            if (!nesting.ok(start))
                return nullptr;
            // The operand is a whole comparison, or another NOT: "NOT A = 1" means NOT (A = 1).
            auto inner = parseNot();
            if (!inner)
                return nullptr;
            auto n = make(Kind::Not, Type::Bool);
            n->args.push_back(std::move(inner));
            return n;
        }
        return parseCompare();
    }
    std::unique_ptr<Node> parseCompare()
    {
        auto left = parseValue();
        if (!left)
            return nullptr;
        // The two-character operators come before the single ones: with "<" first, "A <= 1" would
        // be read as "A <" and then fail at "=".
        static const struct { const char *text; Op op; } ops[] = {
            {"<>", Op::Ne}, {"~=", Op::Ne}, {"<=", Op::Le}, {"=<", Op::Le}, {">=", Op::Ge},
            {"=>", Op::Ge}, {"=", Op::Eq}, {"<", Op::Lt}, {">", Op::Gt},
        };
        for (const auto &o : ops) {
            // At most one operator is taken. "A = B = C" leaves "= C" unread, and the parse fails
            // on it; "(A = B) = C" is accepted.
            if (take(QLatin1StringView(o.text))) {
                auto right = parseValue();
                if (!right)
                    return nullptr;
                auto n = make(Kind::Compare, Type::Bool);
                n->op = o.op;
                n->args.push_back(std::move(left));
                n->args.push_back(std::move(right));
                return n;
            }
        }
        // A value without an operator stands for itself; where a condition is wanted, truth()
        // decides.
        return left;
    }
    std::unique_ptr<Node> parseValue()
    {
        skip();
        if (m_pos >= m_text.size()) {
            fail(QStringLiteral("a value is missing"));
            return nullptr;
        }
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('(')) {
            Nesting nesting(*this);
            if (!nesting.ok(m_pos))
                return nullptr;
            ++m_pos;
            auto inner = parseOr();
            if (!inner)
                return nullptr;
            if (!take(QLatin1StringView(")"))) {
                fail(QStringLiteral("\")\" is missing"));
                return nullptr;
            }
            // The parentheses leave no node of their own; the shape of the tree keeps the
            // grouping.
            return inner;
        }
        if (c == QLatin1Char('\'')) {
            QString value;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size()) {
                    fail(QStringLiteral("a text has no closing quote"));
                    return nullptr;
                }
                const QChar ch = m_text.at(m_pos++);
                if (ch == QLatin1Char('\'')) {
                    // Two quotes in a row stand for one quote within the text: 'it''s' gives it's.
                    // A single one ends it.
                    if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('\'')) {
                        value += ch;
                        ++m_pos;
                        continue;
                    }
                    break;
                }
                value += ch;
            }
            auto n = make(Kind::Text, Type::Text);
            n->text = value;
            return n;
        }
        if (c == QLatin1Char('@')) {
            // A picture written bare, as FORMAT and DEFORMAT take it: "@d6", "@n-10.2".
            const qsizetype start = m_pos;
            // The picture ends at a space, comma or ")", so one that contains any of these must be
            // written in quotes. Both forms give a Text node, which is what takePicture expects.
            while (m_pos < m_text.size() && !m_text.at(m_pos).isSpace() && m_text.at(m_pos) != QLatin1Char(',')
                   && m_text.at(m_pos) != QLatin1Char(')'))
                ++m_pos;
            auto n = make(Kind::Text, Type::Text);
            n->text = m_text.mid(start, m_pos - start);
            return n;
        }
        if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.')) {
            const qsizetype start = m_pos;
            // The minus belongs to the literal; there is no arithmetic. "-A" leaves just "-" to
            // convert and fails as not a number, as "1.2.3" does.
            if (c == QLatin1Char('-'))
                ++m_pos;
            while (m_pos < m_text.size() && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == QLatin1Char('.')))
                ++m_pos;
            bool ok = false;
            const double d = m_text.mid(start, m_pos - start).toDouble(&ok);
            if (!ok) {
                fail(QStringLiteral("\"%1\" is not a number").arg(m_text.mid(start, m_pos - start)));
                return nullptr;
            }
            auto n = make(Kind::Number, Type::Number);
            n->number = d;
            return n;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == QLatin1Char('_')
                                             || m_text.at(m_pos) == QLatin1Char(':')))
                ++m_pos;
            const QString name = m_text.mid(start, m_pos - start);
            // at() skips spaces, so "UPPER (A)" is a call too. A name followed by "(" is never
            // looked up as a field.
            if (at(QLatin1StringView("(")))
                return parseFunction(name, start);
            // Names are looked up once, at compile time; the node keeps the handle, by which eval
            // asks for the value on each evaluation. A negative handle means the resolver has no
            // such field.
            const int handle = m_resolver.field(name);
            if (handle < 0) {
                if (m_error.isEmpty())
                    m_error = QStringLiteral("The filter names the field %1, which does not exist.").arg(name);
                return nullptr;
            }
            auto n = make(Kind::Field, m_resolver.isText(handle) ? Type::Text : Type::Number);
            n->field = handle;
            return n;
        }
        fail(QStringLiteral("unexpected \"%1\"").arg(c));
        return nullptr;
    }
    std::unique_ptr<Node> parseFunction(const QString &name, qsizetype start)
    {
        // `least` and `most` bound the number of arguments, both included; `type` is that of the
        // result.
        static const struct { const char *name; Kind kind; Type type; int least; int most; } functions[] = {
            {"MATCH", Kind::Match, Type::Bool, 2, 3},   {"INRANGE", Kind::InRange, Type::Bool, 3, 3},
            {"INLIST", Kind::InList, Type::Bool, 2, 999}, {"UPPER", Kind::Upper, Type::Text, 1, 1},
            {"LOWER", Kind::Lower, Type::Text, 1, 1},     {"FORMAT", Kind::Format, Type::Text, 2, 2},
            {"DEFORMAT", Kind::Deformat, Type::Number, 2, 2}, {"LEFT", Kind::Left, Type::Text, 1, 2},
            {"NULL", Kind::Null, Type::Number, 1, 1},
        };
        for (const auto &f : functions) {
            if (name.compare(QLatin1StringView(f.name), Qt::CaseInsensitive) != 0)
                continue;
            Nesting nesting(*this);
            if (!nesting.ok(start))
                return nullptr;
            // The caller saw the "(" without taking it. At least one argument is then read, so
            // "UPPER()" fails at the ")". Each argument is a full expression and may hold AND, OR
            // and further calls.
            take(QLatin1StringView("("));
            auto n = make(f.kind, f.type);
            do {
                auto arg = parseOr();
                if (!arg)
                    return nullptr;
                n->args.push_back(std::move(arg));
            } while (take(QLatin1StringView(",")));
            if (!take(QLatin1StringView(")"))) {
                fail(QStringLiteral("\")\" is missing after the arguments of %1").arg(name));
                return nullptr;
            }
            // Must come before takePicture and the mode test, which index the arguments, and
            // before eval, which relies on the counts without checking them.
            if (int(n->args.size()) < f.least || int(n->args.size()) > f.most) {
                fail(QStringLiteral("%1 takes a different number of arguments").arg(name));
                return nullptr;
            }
            if ((f.kind == Kind::Format || f.kind == Kind::Deformat) && !takePicture(*n, name))
                return nullptr;
            // Only a mode written as a literal can be judged here; one that comes from a field is
            // checked by evalFunction for each evaluation.
            if (f.kind == Kind::Match && n->args.size() > 2 && n->args[2]->kind == Kind::Number
                && !modeOf(n->args[2]->number)) {
                fail(QStringLiteral("the mode of %1 must be a whole number such as 0, 1 or 3 (add 10 to ignore case)").arg(name));
                return nullptr;
            }
            return n;
        }
        fail(QStringLiteral("%1 is not a function a filter knows").arg(name));
        return nullptr;
    }

    // FORMAT and DEFORMAT: the second argument is a picture written in the filter, read once
    // here; a text given to DEFORMAT as a literal must fit it.
    bool takePicture(Node &n, const QString &name)
    {
        const Node &arg = *n.args[1];
        if (arg.kind == Kind::Text)
            n.picture = Picture::parse(arg.text.trimmed());
        // Reached with no picture both when the text is not a valid one and when the argument is
        // no literal, such as a field: pictures cannot change from record to record.
        if (!n.picture) {
            fail(QStringLiteral("the second argument of %1 is not a picture").arg(name));
            return false;
        }
        // A literal that does not fit would give the same useless value for every record, so it is
        // refused now. A field's value that does not fit gives 0 in evalFunction instead.
        if (n.kind == Kind::Deformat && n.args[0]->kind == Kind::Text
            && !n.picture->deformat(n.args[0]->text.trimmed()).ok()) {
            fail(QStringLiteral("\"%1\" does not fit the picture %2").arg(n.args[0]->text, n.picture->text()));
            return false;
        }
        return true;
    }

    const QString &m_text;
    FilterResolver &m_resolver;
    qsizetype m_pos = 0;
    int m_depth = 0;
    QString m_error;
};

// Returns -1, 0 or 1. One number is enough to try a numeric comparison: 5 equals the text "05 ".
// Two texts compare as text even when both hold digits, so '10' comes before '9'. A number beside
// a text that is none is compared by its written form. Case counts.
int compareValues(const Val &a, const Val &b)
{
    if (a.num || b.num) {
        const auto x = asNumber(a), y = asNumber(b);
        if (x && y)
            return *x < *y ? -1 : (*x > *y ? 1 : 0);
    }
    const QString s = a.num ? QString::number(a.n) : clip(a.s);
    const QString t = b.num ? QString::number(b.n) : clip(b.s);
    const int c = s.compare(t);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

Val boolVal(bool b)
{
    Val v;
    v.n = b ? 1 : 0;
    return v;
}

// Declared ahead because evalFunction evaluates its arguments through eval, which in turn hands
// the function kinds to evalFunction.
Val eval(const Node &n, const FilterResolver &r);

// The value of a function's node: UPPER, LOWER, FORMAT, DEFORMAT, LEFT, NULL and MATCH.
Val evalFunction(const Node &n, const FilterResolver &r)
{
    switch (n.kind) {
    case Kind::Upper:
    case Kind::Lower: {
        Val v = eval(*n.args[0], r);
        QString s = v.num ? QString::number(v.n) : v.s;
        v.num = false;
        v.s = n.kind == Kind::Upper ? s.toUpper() : s.toLower();
        return v;
    }
    case Kind::Format: {
        const Val x = eval(*n.args[0], r);
        // A text goes to the picture as text. Whole numbers below 9e15 take the integer overload;
        // a double holds each whole number of that size exactly (up to 2^53, about 9.007e15), so
        // the cast loses nothing. Fractions and larger values go as doubles.
        Val v;
        v.num = false;
        if (!x.num)
            v.s = n.picture->formatText(x.s);
        else if (std::floor(x.n) == x.n && std::fabs(x.n) < 9e15)
            v.s = n.picture->format(qint64(x.n));
        else
            v.s = n.picture->format(x.n);
        return v;
    }
    case Kind::Deformat: {
        const Val x = eval(*n.args[0], r);
        const PictureValue read = n.picture->deformat(x.num ? QString::number(x.n) : x.s.trimmed());
        Val v;
        // A value that the picture cannot read counts as 0, and the filter goes on.
        v.n = read.ok() ? read.number.toDouble() : 0;
        return v;
    }
    case Kind::Left: {
        const Val x = eval(*n.args[0], r);
        QString s = x.num ? QString::number(x.n) : x.s;
        // Leading spaces go before the length is applied: LEFT('  AB', 5) gives "AB" and three
        // spaces. Without a length, dropping them is all that happens.
        qsizetype lead = 0;
        while (lead < s.size() && s.at(lead) == QLatin1Char(' '))
            ++lead;
        s = s.mid(lead);
        if (n.args.size() > 1) {
            // A negative length counts as 0 and gives an empty text. Otherwise the result has
            // exactly `length` characters, cut or padded.
            const int length = std::max(0, int(eval(*n.args[1], r).n));
            s = s.left(length).leftJustified(length, QLatin1Char(' '));
        }
        Val v;
        v.num = false;
        v.s = s;
        return v;
    }
    case Kind::Null: {
        // Only a field can be null; a record buffer's fields always hold a value.
        const Node &arg = *n.args[0];
        return boolVal(arg.kind == Kind::Field && r.value(arg.field).isNull());
    }
    case Kind::Match: {
        const Val value = eval(*n.args[0], r), pattern = eval(*n.args[1], r);
        // A mode that is no whole number in range matches nothing (a literal one is refused
        // when the filter is compiled).
        const std::optional<int> given = n.args.size() > 2 ? modeOf(eval(*n.args[2], r).n) : std::optional<int>(0);
        if (!given)
            return boolVal(false);
        int mode = *given;
        // The tens carry the case flag and the last digit the way of matching: 13 is an exact
        // match (3) that ignores case. A last digit other than 1 or 3 means wildcards, as does
        // leaving the mode out.
        const bool noCase = mode >= 10;
        mode %= 10;
        // Both sides lose trailing spaces, so the padding of a field does not defeat an exact
        // match or a pattern's end.
        QString s = clip(value.num ? QString::number(value.n) : value.s);
        QString p = clip(pattern.num ? QString::number(pattern.n) : pattern.s);
        if (noCase) {
            s = s.toUpper();
            p = p.toUpper();
        }
        if (mode == 1) {
            const QRegularExpression re(p);
            // The expression may match anywhere in the value: "b" is found in "abc" unless the
            // pattern has anchors. One that is not valid matches nothing.
            return boolVal(re.isValid() && re.match(s).hasMatch());
        }
        if (mode == 3)
            return boolVal(s == p);
        return boolVal(wildMatch(s, p));
    }
    default:
        break;
    }
    return boolVal(false);
}

Val eval(const Node &n, const FilterResolver &r)
{
    switch (n.kind) {
    case Kind::Number: {
        Val v;
        v.n = n.number;
        return v;
    }
    case Kind::Text: {
        Val v;
        v.num = false;
        v.s = n.text;
        return v;
    }
    case Kind::Field: {
        const QVariant value = r.value(n.field);
        Val v;
        // The type the resolver returns at this moment decides, not the type noted when compiling.
        // Whatever is no QString becomes a double, and a value that cannot be converted becomes 0.
        if (value.typeId() == QMetaType::QString) {
            v.num = false;
            v.s = value.toString();
        } else {
            v.n = value.toDouble();
        }
        return v;
    }
    case Kind::Not: return boolVal(!truth(eval(*n.args[0], r)));
    // Stops at the first false operand (for OR, the first true one), so the later ones are not
    // evaluated.
    case Kind::And:
        for (const auto &arg : n.args)
            if (!truth(eval(*arg, r)))
                return boolVal(false);
        return boolVal(true);
    case Kind::Or:
        for (const auto &arg : n.args)
            if (truth(eval(*arg, r)))
                return boolVal(true);
        return boolVal(false);
    case Kind::Compare: {
        // One three-way result serves all six operators, so "=" and "<=" cannot disagree about
        // what is equal.
        const int c = compareValues(eval(*n.args[0], r), eval(*n.args[1], r));
        switch (n.op) {
        case Op::Eq: return boolVal(c == 0);
        case Op::Ne: return boolVal(c != 0);
        case Op::Lt: return boolVal(c < 0);
        case Op::Gt: return boolVal(c > 0);
        case Op::Le: return boolVal(c <= 0);
        case Op::Ge: return boolVal(c >= 0);
        }
        return boolVal(false);
    }
    case Kind::InRange: {
        // The value is evaluated once and both bounds are included: INRANGE(5, 1, 5) is true. Each
        // bound is compared by the rules of compareValues on its own; with the bounds reversed, as
        // in INRANGE(3, 5, 1), the result is false.
        const Val x = eval(*n.args[0], r);
        return boolVal(compareValues(x, eval(*n.args[1], r)) >= 0 && compareValues(x, eval(*n.args[2], r)) <= 0);
    }
    case Kind::InList: {
        const Val x = eval(*n.args[0], r);
        // Starts at 1 because argument 0 is the value looked for. Equality is that of "=", so the
        // number 5 is found in a list that holds '05'.
        for (size_t i = 1; i < n.args.size(); ++i)
            if (compareValues(x, eval(*n.args[i], r)) == 0)
                return boolVal(true);
        return boolVal(false);
    }
    case Kind::Upper:
    case Kind::Lower:
    case Kind::Format:
    case Kind::Deformat:
    case Kind::Left:
    case Kind::Null:
    case Kind::Match:
        return evalFunction(n, r);
    }
    return boolVal(false);
}

} // namespace

// These members are defaulted here rather than in the header because deleting the tree needs the
// complete Node, which filterexpression_p.h gives.
FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression &&) noexcept = default;
FilterExpression &FilterExpression::operator=(FilterExpression &&) noexcept = default;

// Gives nullopt when the text cannot be read, with the reason in `error` unless that is null. The
// result keeps a pointer to the resolver and asks it for values later, so the resolver must
// outlive the filter and anything it is moved into.
std::optional<FilterExpression> FilterExpression::compile(const QString &text, FilterResolver &resolver,
                                                          QString *error)
{
    FilterExpression result;
    result.m_resolver = &resolver;
    // A blank text is no failure: it gives a filter without a tree, which accepts every record.
    if (text.trimmed().isEmpty())
        return result;
    Parser parser(text, resolver);
    result.m_root = parser.parseAll();
    if (!result.m_root) {
        if (error)
            *error = parser.error();
        return std::nullopt;
    }
    return result;
}

bool FilterExpression::isEmpty() const
{
    return !m_root;
}

// Reads the fields' present values through the resolver on each call; nothing is kept between
// calls.
bool FilterExpression::evaluate() const
{
    return !m_root || truth(eval(*m_root, *m_resolver));
}

// The expression's own value rather than its truth: a number or a condition comes back as a double
// (a condition as 1 or 0), a text as a QString with its trailing spaces kept. An empty filter
// gives an empty text.
QVariant FilterExpression::value() const
{
    if (!m_root)
        return QString();
    const Val v = eval(*m_root, *m_resolver);
    return v.num ? QVariant(v.n) : QVariant(v.s);
}

} // namespace rt
