// The window runtime's one door to display pictures (@n, @s, @d, @t, @p): entry controls and
// list columns format values for display and parse what the user typed through these three
// calls, so that the picture formatter of runtime/core is used in exactly one place.
#pragma once

#include <optional>

#include <QString>
#include <QVariant>

#include "runtime_export.h"

namespace rt {
class Picture;
}

namespace rt::picturetext {

// A figure with decimals shows whole on every window up to this many characters, whatever the
// width its picture gives: a year's money or kilograms of a large farm, -100,000,000.00 and
// -10,000,000.000. Only a value wider than its picture and this shows "#" characters.
constexpr int FigureWidth = 15;

// `picture` with the width `width` when it is a number picture narrower than that; any other
// picture as it is.
ORVA_RUNTIME_EXPORT QString widened(const QString &picture, int width);

// True when `picture` is a picture the formatter understands (empty counts as "no picture").
ORVA_RUNTIME_EXPORT bool isValid(const QString &picture);
// The display text of `value` under `picture`, without the picture's padding (the control aligns
// it); the value's plain text when the picture is empty. A number with decimals too wide for its
// picture shows whole up to FigureWidth characters. Values: text for string pictures,
// rt::Decimal for numbers (int, qint64 and double are taken too), qint64 for the other kinds.
ORVA_RUNTIME_EXPORT QString format(const QString &picture, const QVariant &value);
// The same with a picture parsed once by parsedPicture() (null: the value's plain text).
ORVA_RUNTIME_EXPORT QString format(const Picture *picture, const QVariant &value);
// The parsed form of `picture`, kept for the life of the program (a list formats a column with
// it row after row without looking it up); null when empty or not a picture.
ORVA_RUNTIME_EXPORT const Picture *parsedPicture(const QString &picture);
// The value that `text` stands for under `picture` (QString for string pictures, rt::Decimal for
// numbers, qint64 otherwise); nullopt when the text does not fit it, `refusal` then saying why.
// A number with more decimals than its picture holds does not fit: it is refused, never rounded
// to the picture (what is stored is what was typed).
ORVA_RUNTIME_EXPORT std::optional<QVariant> parse(const QString &picture, const QString &text,
                                                  QString *refusal = nullptr);

// The most characters a user may type under `picture` (its width); 0 for no limit. A figure
// shown wider than that is shown whole all the same (an entry takes its length).
ORVA_RUNTIME_EXPORT int inputLength(const QString &picture);

} // namespace rt::picturetext
