// Excel output through libxlsxwriter. libxlsxwriter writes only to a named file, so the
// workbook is built in a private temporary directory, read back and handed to saveOfficeFile(),
// which encrypts it when asked and puts it in place.
#include "runtime/office/excelwriter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include "runtime/core/language.h"
#include "runtime/office/officefile.h"
#include "runtime/office/textitem.h"
#include "runtime/office/textlayout.h"

namespace rt::office {

namespace {

// Turns laid-out report lines into one worksheet: each line becomes a row, and a grid computed
// from the anchors of all items decides which column an item lands in. The width each column needs
// is gathered while the cells are written and applied afterwards. The first library error stops
// the loops and is carried to the end, because the workbook must be closed in either case. Only
// after closing is there a finished file to read back and pass on.
constexpr int ColumnTolerance = 60;    // 1/1000 inch: anchors closer than this share a column
constexpr int MilsPerCharacter = 70;   // width of one character of Excel's default font
constexpr std::size_t MaxRows = 1048576;
constexpr int MaxColumns = 16384;

using FormatKey = std::tuple<QString, int, bool, bool, TextAlignment, bool, int, bool>;

// One format per distinct look; libxlsxwriter owns the formats and frees them with the workbook.
class Formats
{
public:
    explicit Formats(lxw_workbook *workbook) : m_workbook(workbook) {}

    lxw_format *of(const TextItem &item, bool number)
    {
        // Text always gets 0 here, so text items that differ only in their decimals still share
        // one format.
        const int decimals = number ? std::clamp(item.decimals, 0, 15) : 0;
        // The size is keyed in tenths of a point: 9.96 and 10.0 both give 100 and share the format
        // made for whichever came first. Grouping counts only for numbers, for the same reason as
        // the decimals.
        const FormatKey key{item.fontName, qRound(item.fontSize * 10), item.bold, item.italic,
                            item.alignment, number, decimals, number && item.grouped};
        auto it = m_formats.find(key);
        if (it != m_formats.end())
            return it->second;
        lxw_format *f = workbook_add_format(m_workbook);
        if (!item.fontName.isEmpty())
            format_set_font_name(f, item.fontName.toUtf8().constData());
        if (item.fontSize > 0)
            format_set_font_size(f, item.fontSize);
        if (item.bold)
            format_set_bold(f);
        if (item.italic)
            format_set_italic(f);
        switch (item.alignment) {
        case TextAlignment::Left:
            format_set_align(f, LXW_ALIGN_LEFT);
            break;
        case TextAlignment::Center:
            format_set_align(f, LXW_ALIGN_CENTER);
            break;
        case TextAlignment::Right:
            format_set_align(f, LXW_ALIGN_RIGHT);
            break;
        }
        if (number) {
            // Grouped with 2 decimals gives "#,##0.00"; ungrouped with 0 decimals gives "0",
            // without a trailing point.
            QString code = item.grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
            if (decimals > 0)
                code += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
            format_set_num_format(f, code.toUtf8().constData());
        }
        m_formats.emplace(key, f);
        return f;
    }

private:
    lxw_workbook *m_workbook;
    std::map<FormatKey, lxw_format *> m_formats;
};

QString withoutPadding(const QString &text)
{
    // Strips only the plain blank, at both ends; blanks inside stay. For a text of nothing but
    // blanks the first loop runs up to `to`, the second has nothing left to do, and the result is
    // empty.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == QLatin1Char(' '))
        ++from;
    while (to > from && text[to - 1] == QLatin1Char(' '))
        --to;
    return text.sliced(from, to - from);
}

QString cannotBuild(const QString &fileName, const QString &why)
{
    // The two-argument arg() replaces both markers in one pass, so a file name that itself
    // contains "%2" is not filled in again.
    return inLanguage("The Excel workbook %1 could not be created (%2).",
                      "Die Excel-werkboek %1 kon nie geskep word nie (%2).")
        .arg(fileName, why);
}

} // namespace

bool writeExcelWorkbook(const OfficeDocument &document, const QString &fileName,
                        const QString &openPassword)
{
    const std::vector<TextLine> lines = layoutLines(document);
    std::vector<ColumnAnchor> anchors;
    for (const TextLine &line : lines) {
        for (const TextItem *item : line.items)
            anchors.push_back(columnAnchor(*item));
    }
    // Built from the anchors of every line at once, so that a column index means the same position
    // in every row.
    const ColumnGrid grid(anchors, ColumnTolerance);
    if (lines.size() > MaxRows || grid.columnCount() > MaxColumns) {
        return officeFailure(OfficeError::WriteFailed,
                             cannotBuild(fileName, inLanguage("too many rows or columns", "te veel rye of kolomme")));
    }

    // Deletes the directory and its contents when it goes out of scope, on every return path
    // below.
    QTemporaryDir work;
    if (!work.isValid())
        return officeFailure(OfficeError::WriteFailed, cannotBuild(fileName, work.errorString()));
    const QString bookPath = work.filePath(QStringLiteral("book.xlsx"));
    // The options take a plain pointer into this array, so it has to be a named variable that
    // stays alive and unchanged while the workbook is in use.
    QByteArray tmpdir = QFile::encodeName(work.path());
    lxw_workbook_options options = {};
    options.tmpdir = tmpdir.data();
    lxw_workbook *workbook = workbook_new_opt(QFile::encodeName(bookPath).constData(), &options);
    if (!workbook) {
        return officeFailure(OfficeError::WriteFailed,
                             cannotBuild(fileName, QStringLiteral("out of memory")));
    }
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    Formats formats(workbook);
    std::vector<int> columnMils(static_cast<size_t>(grid.columnCount()), 0);
    // A missing sheet is recorded as an error instead of returning here: both loops are then
    // skipped and the workbook is still closed below.
    lxw_error error = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;

    for (size_t row = 0; row < lines.size() && error == LXW_NO_ERROR; ++row) {
        // Items that fall in one column of a line share a cell, their texts joined by a blank.
        std::map<int, std::vector<const TextItem *>> cells;
        // The map orders the cells from left to right; within a cell the items keep their order in
        // the line, which is also the order in which their texts are joined.
        for (const TextItem *item : lines[row].items)
            cells[grid.columnOf(columnAnchor(*item))].push_back(item);
        for (const auto &[column, items] : cells) {
            const TextItem &first = *items.front();
            // The column needs the width of its widest single item, not the sum of joined ones.
            // Items whose text turns out blank count too, as this runs before they are skipped.
            int &mils = columnMils[static_cast<size_t>(column)];
            for (const TextItem *item : items)
                mils = std::max(mils, item->width);
            const auto r = static_cast<lxw_row_t>(row);
            const auto c = static_cast<lxw_col_t>(column);
            // A numeric cell needs a lone number. A number sharing its cell with another item, or
            // one that is infinite or not a number, is written as its text instead.
            if (items.size() == 1 && first.isNumber && std::isfinite(first.value)) {
                error = worksheet_write_number(sheet, r, c, first.value, formats.of(first, true));
            } else {
                // A text without the blanks that pad it to its report column: a formula or a
                // filter compares the text itself.
                QStringList texts;
                for (const TextItem *item : items) {
                    const QString text = withoutPadding(item->text);
                    if (!text.isEmpty())
                        texts << text;
                }
                // Nothing but blanks: the cell stays unwritten, and `error` still holds success.
                if (texts.isEmpty())
                    continue;
                error = worksheet_write_string(sheet, r, c, texts.join(QLatin1Char(' ')).toUtf8().constData(),
                                               formats.of(first, false));
            }
            if (error != LXW_NO_ERROR)
                break;
        }
    }
    for (int column = 0; column < grid.columnCount() && error == LXW_NO_ERROR; ++column) {
        // An item 1400 mils wide gives 1400 / 70 = 20 characters. A width of 100 mils would give
        // 1.4 and is raised to 2; 9000 would give 128.6 and is cut to 100.
        const double chars = std::clamp(columnMils[static_cast<size_t>(column)] / double(MilsPerCharacter),
                                        2.0, 100.0);
        error = worksheet_set_column(sheet, static_cast<lxw_col_t>(column),
                                     static_cast<lxw_col_t>(column), chars, nullptr);
    }

    // Closing writes the file and also frees the workbook with its formats, so it must run after a
    // failure too, and neither `sheet` nor `formats` may be used afterwards. An earlier error
    // takes precedence over the one from closing.
    const lxw_error closed = workbook_close(workbook);
    if (error == LXW_NO_ERROR)
        error = closed;
    if (error != LXW_NO_ERROR) {
        return officeFailure(OfficeError::WriteFailed,
                             cannotBuild(fileName, QString::fromUtf8(lxw_strerror(error))));
    }

    // Declared after `work`, so it is destroyed first and the file is closed before its directory
    // is removed.
    QFile book(bookPath);
    if (!book.open(QIODevice::ReadOnly))
        return officeFailure(OfficeError::WriteFailed, cannotBuild(fileName, book.errorString()));
    return saveOfficeFile(book.readAll(), fileName, openPassword);
}

} // namespace rt::office
