// The dictionary's field picker: a file of the list and its fields, from which a column name, the
// file's label or the names of a run of columns is taken. The file and field last taken are
// remembered for the whole process, so the next picker starts there.
#include "base/support/prodictionaryclass.h"

#include "runtime/core/fixedstring.h"
#include "runtime/core/threadcontext.h"
#include "runtime/ui/window.h"

namespace {

// Lets the user pick a file and field and writes the resulting text into the caller's name.
// SELECTFIELD() settles the starting point from a "Prefix:Field" name or the remembered positions,
// then attaches handlers that share the current file number and its rows by reference. A change of
// file refills the field list; take() composes the text, stores the positions and closes the
// window. Closing it another way leaves the name as it was. These control numbers run in the order
// of the add() calls, so the two have to change together.
enum : int { FileList = 1, FieldList, SelectButton, OnNewLine, IncludeTableName, SelectType, ColumnRadio, TableRadio, AllColumnsRadio };

// Shared by every dictionary object and thread; the picker closed last wins.
int g_filePosition = 0;
// Counts from 1 within the file at g_filePosition. It may exceed the rows of the file shown next,
// which is why showFields() clamps it.
int g_fieldPosition = 0;

// Holds the controls alone; SELECTFIELD() attaches the behaviour, so a window from
// selectFieldWindow() has none of these handlers.
class SelectFieldWindow final : public rt::Window
{
public:
    SelectFieldWindow()
        : rt::Window(QStringLiteral("Window"), QString(), QSize(260, 170))
    {
        setProcedureName(QStringLiteral("ProSelectField"));
        add({.type = rt::ControlType::DropList, .useName = QStringLiteral("?FILEQ"), .tip = QStringLiteral("File")});
        add({.type = rt::ControlType::List, .useName = QStringLiteral("?FIELDQ"),
             .format = QStringLiteral("80L(2)@s64@160L(2)@s80@")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?SELECTBUTTON"), .text = QStringLiteral("&Select"),
             .icon = QStringLiteral("go-next"), .defaultButton = true});
        // Hidden once open (only "All Columns" shows it), so that it keeps a line of its own.
        add({.type = rt::ControlType::Check, .useName = QStringLiteral("?ONNEWLINE"), .text = QStringLiteral("On new line")});
        add({.type = rt::ControlType::Check, .useName = QStringLiteral("?INCLUDETABLENAME"), .text = QStringLiteral("Attach Table")});
        add({.type = rt::ControlType::Option, .useName = QStringLiteral("?SELECTTYPE")});
        // The order of the radios gives the option its value: take() reads 1 as Column, 2 as Table
        // and 3 as All Columns.
        add({.type = rt::ControlType::Radio, .text = QStringLiteral("Column"), .parent = SelectType});
        add({.type = rt::ControlType::Radio, .text = QStringLiteral("Table"), .parent = SelectType});
        add({.type = rt::ControlType::Radio, .text = QStringLiteral("All Columns"), .parent = SelectType});
    }
};

// This text fills the drop list and also finds the chosen file again, so both uses must build it
// the same way.
QString fileChoice(const FileDefEntry &file)
{
    return rt::clipString(file.FILENAME) + QStringLiteral(" - ") + rt::clipString(file.FILEDESCRIPTION);
}

} // namespace

std::unique_ptr<rt::Window> PRODICTIONARYCLASS::selectFieldWindow()
{
    return std::make_unique<SelectFieldWindow>();
}

void PRODICTIONARYCLASS::SELECTFIELD(FILEDEFQTYPE &files, QString &name, bool usePrefix, int size)
{
    if (files.empty())
        return;
    // Start where the name points, when it is "Prefix:Field".
    const QString given = rt::clipString(name);
    const qsizetype colon = given.indexOf(QLatin1Char(':'));
    // "Cus:Name" gives the prefix "Cus" and the field "Name". Both sides of each comparison are
    // cut to the same length, 10 and 30 characters, so longer names still match.
    if (!given.isEmpty() && colon >= 0) {
        const QString prefix = given.left(colon).left(10);
        const QString field = given.mid(colon + 1).left(30);
        for (size_t f = 0; f < files.size(); ++f) {
            if (rt::clipString(files[f].FILEPREFIX).left(10) != prefix)
                continue;
            g_filePosition = int(f + 1);
            if (files[f].FIELDQ)
                for (size_t i = 0; i < files[f].FIELDQ->size(); ++i)
                    if (rt::clipString((*files[f].FIELDQ)[i].FIELDNAME).left(30) == field) {
                        g_fieldPosition = int(i + 1);
                        break;
                    }
            break;
        }
    }
    // The remembered number may come from a longer list: 7 with three files falls back to file 1,
    // field 1. The same happens at the first use, when it is 0.
    if (g_filePosition <= 0 || g_filePosition > int(files.size())) {
        g_filePosition = 1;
        g_fieldPosition = 1;
    }

    SelectFieldWindow w;
    FieldDefQ fields;   // a copy of the current file's rows
    // A local number, so that browsing through files changes the remembered position only once
    // take() succeeds.
    int file = g_filePosition;
    auto showFields = [&](int highlight) {
        fields = files[size_t(file - 1)].FIELDQ ? *files[size_t(file - 1)].FIELDQ : FieldDefQ();
        std::vector<QVariantList> rows;
        for (const FIELDDEFQTYPE &f : fields)
            rows.push_back({rt::clipString(f.FIELDNAME), rt::clipString(f.FIELDDESCRIPTION)});
        w.setRows(FieldList, rows);
        // std::clamp needs an upper bound no lower than 1, hence the test for rows. A highlight of
        // 12 in a file with 5 fields becomes 5.
        if (!fields.empty())
            w.setValue(FieldList, std::clamp(highlight, 1, int(fields.size())));
    };
    // The prefix goes on before the file name: field "Name", prefix "Cus" and file "Customer" with
    // both options on give "Customer.Cus:Name".
    auto columnName = [&](const FIELDDEFQTYPE &f) {
        const FileDefEntry &entry = files[size_t(file - 1)];
        QString column = rt::clipString(f.FIELDNAME);
        if (usePrefix && !rt::clipString(entry.FILEPREFIX).isEmpty())
            column = rt::clipString(entry.FILEPREFIX) + QLatin1Char(':') + column;
        if (w.value(IncludeTableName).toBool())
            column = rt::clipString(entry.FILENAME) + QLatin1Char('.') + column;
        return column.left(128);
    };
    auto take = [&] {
        const int type = std::max(1, w.value(SelectType).toInt());
        const int field = w.value(FieldList).toInt();
        QString chosen;
        // A table name needs no highlighted field. The other two choices do, and without one they
        // highlight the first row and leave the window open.
        if (type == 2) {
            chosen = rt::clipString(files[size_t(file - 1)].FILENAME);
        } else {
            if (field < 1 || field > int(fields.size())) {
                if (!fields.empty())
                    w.setValue(FieldList, 1);
                return;
            }
            if (type == 1) {
                chosen = columnName(fields[size_t(field - 1)]);
            } else {
                const QString separator = w.value(OnNewLine).toBool() ? QStringLiteral(", \r\n") : QStringLiteral(", ");
                QStringList names;
                // Starts at the highlighted field, not at the top: with field 3 of 5 highlighted,
                // fields 3, 4 and 5 are taken.
                for (size_t i = size_t(field - 1); i < fields.size(); ++i)
                    names << columnName(fields[i]);
                chosen = names.join(separator);
            }
        }
        name = chosen.left(size);
        g_filePosition = file;
        // The Table choice can arrive here with no field highlighted, so 0 is raised to 1.
        g_fieldPosition = std::max(field, 1);
        w.close(rt::response::Completed);
    };
    w.on(rt::Event::OpenWindow, 0, [&] {
        QStringList choices;
        for (const FileDefEntry &f : files)
            choices << fileChoice(f);
        w.setChoices(FileList, choices);
        w.setValue(FileList, choices.value(file - 1));
        w.setValue(SelectType, 1);
        w.setHidden(OnNewLine, true);
        showFields(g_fieldPosition);
        w.select(FieldList);
    });
    w.on(rt::Event::NewSelection, FileList, [&] {
        const QString chosen = w.value(FileList).toString();
        // The file already shown is passed over, so choosing it again does not throw the highlight
        // back to the first field.
        for (size_t f = 0; f < files.size(); ++f)
            if (fileChoice(files[f]) == chosen && int(f + 1) != file) {
                file = int(f + 1);
                showFields(1);
            }
    });
    // The line-break option has an effect in the All Columns branch of take() and is hidden for
    // the other choices.
    w.on(rt::Event::Accepted, SelectType, [&] { w.setHidden(OnNewLine, w.value(SelectType).toInt() != 3); });
    w.on(rt::Event::Accepted, FieldList, take);
    w.on(rt::Event::Accepted, SelectButton, take);
    (void)w.ask();
    w.kill();
}
