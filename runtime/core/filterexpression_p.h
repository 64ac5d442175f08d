// The inside of filter expressions, shared by the parser and evaluator (filterexpression.cpp) and
// the translation into an SQL condition (filtersql.cpp): the tree's one node type and the rules
// both apply to its values.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "runtime/core/filterexpression.h"
#include "runtime/core/picture.h"

namespace rt {

namespace filterdetail {

enum class Kind : quint8 {
    Number, Text, Field, Not, And, Or, Compare, Match, InRange, InList, Upper, Lower, Format, Deformat, Left, Null
};
enum class Type : quint8 { Bool, Number, Text };
enum class Op : quint8 { Eq, Ne, Lt, Gt, Le, Ge };

// `s` without its trailing blanks: texts compare so.
QString clip(const QString &s);
// MATCH's mode as a whole number; nullopt for a fraction, or one past what an int holds.
std::optional<int> modeOf(double value);

} // namespace filterdetail

struct FilterExpression::Node
{
    filterdetail::Kind kind = filterdetail::Kind::Number;
    filterdetail::Type type = filterdetail::Type::Number;
    filterdetail::Op op = filterdetail::Op::Eq;
    double number = 0;
    QString text;
    int field = -1;
    std::optional<Picture> picture;   // FORMAT and DEFORMAT: their picture, read once
    std::vector<std::unique_ptr<Node>> args;
};

} // namespace rt
