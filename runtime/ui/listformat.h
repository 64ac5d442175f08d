// List-box format strings: one parser turns a window's format text into columns, and the list
// control formats its rows through them. Grammar of one column (columns follow one another):
//
//   column  := width align [modifiers] [ "~" header "~" [align] ] [ "@" picture "@" ]
//   width   := digits                    column width in dialog units
//   align   := ("L" | "R" | "C" | "D") [ "(" digits ")" ]   left, right, centre, decimal; indent
//   modifiers := any of  "|" right divider, "M" resizable, "I" icon, "J" transparent icon,
//                "*" colours
//
// The align after the header places the header text; without it the header takes the data's.
// "30L(4)|~Store~L(2)@s4@" is one column 30 units wide, left aligned with indent 4, a divider,
// header "Store" left aligned with indent 2, shown with picture @s4.
//
// A row holds, per column in order: the column's value; with "*" four colours (text,
// background, selected text, selected background: 0xRRGGBB, -1 for the list's own); with "I" or
// "J" the icon number (1-based in the list's icons, 0 none). Hidden values follow the columns.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "runtime_export.h"

namespace rt {

class Picture;

enum class ListAlign : std::uint8_t { Left, Right, Centre, Decimal };

struct ListColumn
{
    int width = 0;                 // dialog units
    ListAlign align = ListAlign::Left;
    int indent = 0;                // dialog units from the aligned edge
    bool divider = false;          // "|": a line on the right
    bool resizable = false;        // "M": the user may drag the width
    bool icon = false;             // "I" or "J": an icon before the text
    bool transparentIcon = false;  // "J"
    bool colour = false;           // "*": per-row text and background colours
    QString header;                // without the "~" marks; empty: no header text
    ListAlign headerAlign = ListAlign::Left;
    int headerIndent = 0;
    QString picture;               // with its "@" marks removed ("@s4" for "@s4@"); may be empty
};

class ORVA_RUNTIME_EXPORT ListFormat
{
public:
    // Parses `text`. On a fault returns nullopt and, when `error` is given, a sentence that
    // names the column and the character where the fault lies.
    static std::optional<ListFormat> parse(const QString &text, QString *error = nullptr);

    const std::vector<ListColumn> &columns() const { return m_columns; }
    const QString &text() const { return m_text; }
    QStringList headers() const;
    // Replaces the header texts in order (the translation engine writes them back this way);
    // extra texts are ignored, missing ones leave the header as it is.
    void setHeaders(const QStringList &headers);
    // Where column `column` (0-based) keeps its value in a row; its colours and icon follow.
    int fieldOf(int column) const;
    // Row values taken by the columns; hidden values start here.
    int fieldCount() const;
    // The display texts of one row: each column's value through its picture.
    QStringList formatRow(const QVariantList &row) const;
    // Icon number of a column in a row (0: none or not an icon column).
    int iconOf(const QVariantList &row, int column) const;
    // Colour `which` (0 text, 1 background, 2 selected text, 3 selected background) of a column
    // in a row; -1 when the column has no colours or the row leaves it to the list.
    int colourOf(const QVariantList &row, int column, int which) const;
    // The column values that display texts stand for (one per column, without colours, icons
    // or hidden values); nullopt when a text does not fit its picture.
    std::optional<QVariantList> parseRow(const QStringList &texts) const;

private:
    QString m_text;
    std::vector<ListColumn> m_columns;
    // Per column: its parsed picture (see picturetext::parsedPicture) and where its value
    // stands in a row; set once by parse().
    std::vector<const Picture *> m_pictures;
    std::vector<int> m_fields;
};

} // namespace rt
