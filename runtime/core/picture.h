// Display pictures: how a value is shown in a control, a list column or a report, and how typed
// text is read back. One formatter and parser serves every window and report; a picture is parsed
// once into a Picture and reused.
//
// Grammar (letters in any case; the leading "@" may be left out, as report layouts store it;
// anything after the picture is an error):
//
//   picture := "@" ( number | string | date | time | pattern )
//
//   number  := "n" [ "-" | "(" ] [ fill ] width [ "." [ places ] ] [ "-" | ")" ] [ "b" ]
//     width   1..40: all the characters the value takes, sign, separators and point included
//     places  0..18 decimals (none: 0); the value is rounded half away from zero to them
//     fill    none: blanks on the left and thousands grouped with ","
//             "_":  blanks on the left, no grouping          ("@n_6" 1234 -> "  1234")
//             "0":  zeros on the left, no grouping           ("@n03" 7 -> "007")
//             "*":  asterisks on the left, grouped
//     sign    a negative value always shows its sign: "-" in front by default (a "-" after "n"
//             says the same), after the number with a trailing "-", in parentheses with "(" ... ")";
//             with a trailing sign or ")" a positive value leaves that column blank
//     "b"     a value that rounds to zero shows as blanks
//     A value that does not fit the width shows as width "#" characters, never a cut number.
//
//   string  := "s" width [ "b" ]         text cut to width and padded with blanks
//
//   date    := "d" [ "0" ] style [ "b" ]  a day number; below 4 (no date) shows blanks
//     style   4 and 18: the long date of the current language ("5 March 2024", "5 Maart 2024")
//             6:  dd/mm/yyyy          10: yyyy/mm/dd          12: yyyymmdd
//             17: the short date of the current language: English yyyy/mm/dd, Afrikaans yyyy-mm-dd
//     "0"     in style 6 a day below 10 gets a leading zero; without it a leading blank
//
//   time    := "t" [ "0" ] style [ "b" ]  a time of day (hundredths since midnight + 1); 0 is blank
//     style   1: hh:mm    2: hhmm    3: the short time of the language, hh:mm (24-hour)
//             4: hh:mm:ss 5: hhmmss  6: the long time of the language, hh:mm:ss (24-hour)
//     "0"     in styles 1, 2, 4 and 5 an hour below 10 gets a leading zero; without it a blank
//
//   pattern := "p" { character } "p"      ("@pPage <<<#p", "@pBls. <<#p", "@p p")
//     "<" a digit, blank while only leading zeros come before it; "#" a digit, always shown;
//     every other character is shown as written. A negative value takes a "<" left of its digits
//     for its sign. A value with more digits than positions fills the pattern with "#".
//
// Reading text back (deformat): numbers accept blanks around, a sign in front, behind or as
// parentheses, "," only as a correct thousands grouping, and at most one "."; the value is rounded
// to the picture's places; an empty text is 0. Dates accept the picture's order with "/", "-", "."
// or blanks between the parts (or the bare digits of the picture), a two-digit year as
// 2000-2079 for 00-79 and 1980-1999 for 80-99; an empty text is 0 (no date). Anything else gives
// an error result, never a silent 0.
#pragma once

#include <optional>

#include <QString>
#include <QStringView>

#include "runtime/core/decimal.h"
#include "runtime_export.h"

namespace rt {

// Language of the date and time forms that depend on it (1 English, 2 Afrikaans, as the
// program's language number). Process-wide; English until set.
ORVA_RUNTIME_EXPORT void setPictureLanguage(int languageNumber);
ORVA_RUNTIME_EXPORT int pictureLanguage();

enum class PictureError {
    None,
    NotANumber,     // the text is no number
    NotADate,       // the text does not have the form of a date
    NoSuchDate,     // a form of a date, but no day of the calendar (31/02/2024)
    NotATime,       // the text is no time of day
};

// The value read back from text, or why it could not be.
struct ORVA_RUNTIME_EXPORT PictureValue
{
    PictureError error = PictureError::None;
    Decimal number;   // numbers; day numbers of dates; time values; pattern digits
    QString text;     // string pictures: the text cut to the width
    // A sentence for the user naming the text that was refused; empty when ok.
    QString message;
    bool ok() const { return error == PictureError::None; }
};

class ORVA_RUNTIME_EXPORT Picture
{
public:
    enum class Kind { Number, String, Date, Time, Pattern };
    enum class Fill { Grouped, Blank, Zero, Asterisk };
    enum class Sign { Leading, Trailing, Parentheses };

    // nullopt when the text is not a picture of the grammar above.
    static std::optional<Picture> parse(QStringView text);

    Kind kind() const { return m_kind; }
    // The number of characters of the formatted value (the longest form for long dates).
    int width() const;
    int places() const { return m_places; }
    bool blankWhenZero() const { return m_blank; }
    // The picture as written, with its "@".
    const QString &text() const { return m_text; }

    // The value shown with the picture. Numbers for number and pattern pictures, day numbers
    // for dates and time values for times (the whole part is taken); a string picture shows the
    // number's plain text. An invalid Decimal shows as "#" characters.
    QString format(const Decimal &value) const;
    QString format(qint64 value) const;
    // REAL values: rounded from their shortest decimal form; NaN and infinities show as 0.
    QString format(double value) const;
    QString format(int value) const { return format(qint64(value)); }
    // Text for a string picture; for the other kinds the text is read as a number first
    // (a text that is no number shows as "#" characters).
    QString formatText(QStringView value) const;

    // Reads text typed or shown in this picture back into a value.
    PictureValue deformat(QStringView text) const;

private:
    QString formatNumber(const Decimal &value) const;
    QString formatDate(qint64 dayNumber) const;
    QString formatTime(qint64 time) const;
    QString formatPattern(const Decimal &value) const;
    PictureValue deformatNumber(QStringView text) const;
    PictureValue deformatDate(QStringView text) const;
    PictureValue deformatTime(QStringView text) const;

    Kind m_kind = Kind::String;
    int m_width = 0;
    int m_places = 0;
    int m_style = 0;            // date and time styles
    bool m_blank = false;
    bool m_zeroPad = false;     // date and time "0"
    Fill m_fill = Fill::Grouped;
    Sign m_sign = Sign::Leading;
    QString m_pattern;          // pattern pictures: the characters between "@p" and "p"
    QString m_text;
};

} // namespace rt
