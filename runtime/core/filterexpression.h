// Filter expressions of lists and processes: "(Grade:CropNumber = Crop:CropNumber)",
// "(~DelnH:DeliveryType)", "MATCH(Agent:Name, 'Fresh*')", "INRANGE(x, 1, 9) AND NOT y".
// Field names are resolved once, when the text is compiled, through a FilterResolver (the record
// layer knows the buffers; this file knows none). A compiled filter either evaluates against the
// current values or becomes an SQL condition in which every value is a bound parameter: text from
// a filter, a field or a user never becomes SQL text; only the resolver's own column names do.
//
// Grammar (keywords and function names in any letter case):
//
//   expr    := and { "OR" and }
//   and     := not { "AND" not }
//   not     := ("NOT" | "~") not | compare
//   compare := value [ ("=" | "<>" | "~=" | "<" | ">" | "<=" | "=<" | ">=" | "=>") value ]
//   value   := number | "-" number | 'text' ('' inside is one quote) | field | picture
//            | function "(" expr { "," expr } ")" | "(" expr ")"
//   picture := "@" followed by the picture up to a blank, "," or ")"   (a text: "@d6")
//   function:= MATCH(text, pattern [, mode]) | INRANGE(x, low, high) | INLIST(x, a, b, ...)
//            | UPPER(text) | LOWER(text)
//            | FORMAT(x, picture)      x written with the picture (dates from day numbers)
//            | DEFORMAT(text, picture) the value the text stands for under the picture (0 when
//                                      it does not fit; a literal that does not fit is refused)
//            | LEFT(text [, length])   the text without leading blanks (cut or padded to length)
//            | NULL(field)             1 when the field holds no value, else 0
//
// Parentheses, NOT/~ and function calls nest at most MaxNesting deep; a deeper filter is refused
// with the position where it goes too deep. A run of ANDs or ORs is one level.
//
// Values are numbers or texts. Two numbers, or a number and a text that reads as a number,
// compare by value; otherwise as texts, exactly, trailing blanks not counting. A value stands for
// true when it is a number other than 0 or a text that is not blank. MATCH modes: 0 wildcards
// ("*" any run, "?" one character), 1 regular expression, 3 equal texts; add 10 to ignore case.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include "runtime_export.h"

namespace rt {

class ORVA_RUNTIME_EXPORT FilterResolver
{
public:
    virtual ~FilterResolver();
    // A handle (>= 0) for the field `name` ("Grade:CropNumber"), or -1 when there is none.
    virtual int field(const QString &name) = 0;
    // The field's value now: a QString, or a number (qint64, double).
    virtual QVariant value(int field) const = 0;
    virtual bool isText(int field) const = 0;
    // The field as an SQL expression over the rows being filtered (a quoted column name, scaled
    // back for decimals), or empty when it belongs to another buffer and is bound as a value.
    virtual QByteArray sqlExpression(int field) const { Q_UNUSED(field); return {}; }
};

class ORVA_RUNTIME_EXPORT FilterExpression
{
public:
    static constexpr int MaxNesting = 64;

    FilterExpression();
    ~FilterExpression();
    FilterExpression(FilterExpression &&) noexcept;
    FilterExpression &operator=(FilterExpression &&) noexcept;

    // Compiles `text` against `resolver`, which must outlive the expression. On a fault returns
    // nullopt and a sentence in `error` ("The filter names the field X, which does not exist.").
    // A blank text compiles to a filter that lets every row through.
    static std::optional<FilterExpression> compile(const QString &text, FilterResolver &resolver,
                                                   QString *error = nullptr);

    bool isEmpty() const;
    // The expression over the resolver's current values.
    bool evaluate() const;
    // The expression's value over the resolver's current values: a QString or a double (a
    // condition gives 1 or 0); an empty filter gives an empty QString.
    QVariant value() const;
    // The expression as an SQL condition; the values of its "?N" placeholders are appended to
    // `params` (numbered on from those already there), taken from the resolver now. False when some part has no SQL form (a regular
    // expression); the caller then evaluates each row instead. An empty filter gives "1".
    bool toSql(QByteArray *sql, std::vector<QVariant> *params) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
    FilterResolver *m_resolver = nullptr;
};

} // namespace rt
