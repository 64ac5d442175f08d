// Text as the record files hold it: STRING(n) fields are n characters padded with blanks, are cut
// to n on assignment, and compare without their trailing blanks; case-insensitive comparison
// folds the Latin-1 letters as well as ASCII ("ê" = "Ê"). Also the Windows-1252 encoding of
// fixed-width files that other programs read (one byte per character).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include "runtime_export.h"

namespace rt {

// The text without its trailing blanks (spaces only, as the runtime's CLIP).
ORVA_RUNTIME_EXPORT QString clipString(QStringView text);
// The text cut to `width` characters (never padded).
ORVA_RUNTIME_EXPORT QString cutString(QStringView text, int width);
// The text as a STRING(width) field holds it: cut to `width`, padded with blanks to `width`.
ORVA_RUNTIME_EXPORT QString fitString(QStringView text, int width);

// A character folded for case-insensitive comparison: A-Z and the Latin-1 capitals
// (U+00C0..U+00DE, except the multiplication sign) become their small letters; every other
// character is returned as it is. The record driver's key collation uses the same folding.
ORVA_RUNTIME_EXPORT char16_t foldCase(char16_t c);
// The text with every character folded by foldCase.
ORVA_RUNTIME_EXPORT QString foldedString(QStringView text);

// A STRING(width) field of a record buffer: the text's Windows-1252 bytes cut to `width` and
// padded with blanks (a character Windows-1252 lacks becomes '?').
ORVA_RUNTIME_EXPORT void toStringField(QStringView text, char *field, int width);
// The text of such a field, all `width` characters, trailing blanks included.
ORVA_RUNTIME_EXPORT QString fromStringField(const char *field, int width);

// <0, 0 or >0 by character code, trailing blanks of either side not counted.
ORVA_RUNTIME_EXPORT int compareStrings(QStringView a, QStringView b);
// The same after folding both sides with foldCase.
ORVA_RUNTIME_EXPORT int compareNoCase(QStringView a, QStringView b);
ORVA_RUNTIME_EXPORT bool equalsNoCase(QStringView a, QStringView b);

// Windows-1252 bytes of the text; a character Windows-1252 cannot hold becomes '?' (one byte
// per character, a surrogate pair included).
ORVA_RUNTIME_EXPORT QByteArray toWindows1252(QStringView text);
// The characters of `text` that Windows-1252 cannot hold (a surrogate pair is one character),
// each once, in the order they first appear; empty when every character can be stored.
ORVA_RUNTIME_EXPORT QString charactersOutsideWindows1252(QStringView text);
// The text of Windows-1252 bytes; the five bytes without a character (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) become the control characters of the same number, so that every byte survives a round
// trip.
ORVA_RUNTIME_EXPORT QString fromWindows1252(QByteArrayView bytes);
// Text of a file from outside (an import file, an older settings file): UTF-8 when the bytes are
// valid UTF-8 (a leading byte-order mark dropped), else Windows-1252.
ORVA_RUNTIME_EXPORT QString fromUtf8OrWindows1252(QByteArrayView bytes);

} // namespace rt
