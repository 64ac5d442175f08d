// Export of a browse: the writers of the three formats and the export window.
#include "base/support/browseexport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "base/support/browsewindow_p.h"
#include "base/support/tagrecords.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/message.h"
#include "runtime/ui/picturetext.h"
#include "runtime/core/yield.h"
#include "runtime/ui/window.h"

namespace zrv01::browse {

namespace {

// Quoted values have their inner quotes doubled before the outer pair goes on, so 5" pipe becomes
// "5"" pipe". The outer quotes come last, otherwise they would be doubled too.
QString csvValue(const QString &value, bool quoted)
{
    const QString v = rt::clipString(value);
    if (!quoted)
        return v;
    QString out = v;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Goes over the text once, character by character, so the ampersand that starts an inserted entity
// is not escaped a second time. A chain of replace() calls would need the ampersand handled first.
QString xmlEscaped(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&apos;"); break;
        default:
            // Control characters other than tab, line feed and carriage return cannot stand in XML.
            if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
                out += QChar(0xFFFD);
            else
                out += c;
        }
    }
    return out;
}

// Single pass like xmlEscaped, so the backslashes it inserts are not escaped again. Letters
// outside ASCII stay as they are, since the file is written as UTF-8.
QString jsonEscaped(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '/': out += QStringLiteral("\\/"); break;
        case '\b': out += QStringLiteral("\\b"); break;
        case '\f': out += QStringLiteral("\\f"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

// Decides whether a column that is not text may be left out of a record. Empty text counts as zero
// and so does "0.00", while text that does not parse as a number is not zero and gets exported.
bool isZero(const QString &value)
{
    bool ok = false;
    const double d = rt::clipString(value).toDouble(&ok);
    return rt::clipString(value).isEmpty() || (ok && d == 0.0);
}

} // namespace

// Looks at the last path component, so a dot in a directory name is not taken for an extension.
// Case does not matter: "list.old.XML" gives Xml. A name without an extension, or with an unknown
// one, gives Csv.
ExportFormat exportFormatOf(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? name.mid(dot + 1).toLower() : QString();
    if (extension == QLatin1String("xml"))
        return ExportFormat::Xml;
    if (extension == QLatin1String("json"))
        return ExportFormat::Json;
    return ExportFormat::Csv;
}

// Pulls rows from next until it returns false. Before each row the optional keepGoing gets the
// count so far and may stop the run. On false, error holds the text to show and no new file
// appears, though written may be above zero because it counts composed records.
bool writeExport(const ExportSpec &spec, const std::function<bool(std::vector<QString> &values)> &next, int *written,
                 QString *error, const std::function<bool(int written)> &keepGoing)
{
    *written = 0;
    // The file appears under its name only when it was written completely.
    QSaveFile file(spec.fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const QString root = rt::clipString(spec.rootName);
    // A blank separator would run the cells together, so it falls back to the comma.
    const QString separator = rt::clipString(spec.separator).isEmpty() ? QStringLiteral(",") : rt::clipString(spec.separator);
    QString chunk;
    bool ok = true;
    // Sends the collected text to the file. After a failed or short write ok stays false, later
    // calls do nothing and the record loop ends. Text is handed over at line ends, so the UTF-8
    // conversion cannot split a surrogate pair.
    auto flush = [&] {
        if (!ok)
            return;
        const QByteArray bytes = chunk.toUtf8();
        ok = file.write(bytes) == bytes.size();
        chunk.clear();
    };
    auto line = [&](const QString &text) {
        chunk += text + QStringLiteral("\r\n");
        // Keeps memory bounded on large tables: text goes out once more than 1,048,576 UTF-16
        // units have collected.
        if (chunk.size() > 1 << 20)
            flush();
    };
    switch (spec.format) {
    case ExportFormat::Csv:
        // Column names are quoted whatever the column's type, unlike the values below, where the
        // text flag decides.
        if (spec.header) {
            QStringList names;
            for (const ExportColumn &c : spec.columns)
                names << csvValue(c.name, true);
            line(names.join(separator));
        }
        break;
    case ExportFormat::Xml:
        line(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"));
        line(QLatin1Char('<') + root + QLatin1Char('>'));
        break;
    // Opens an outer object, the root's object and the "Record" array. The three closing lines
    // after the loop must match this nesting in reverse.
    case ExportFormat::Json:
        line(QStringLiteral("{"));
        line(QLatin1Char('"') + jsonEscaped(root) + QStringLiteral("\": {"));
        line(QStringLiteral("\"Record\": ["));
        break;
    }
    std::vector<QString> values;
    bool stopped = false;
    while (ok) {
        // Asked before next, so a stop does not read another row first.
        if (keepGoing && !keepGoing(*written)) {
            stopped = true;
            break;
        }
        // Sized and emptied for each row: next may index every column, and a value it leaves unset
        // cannot carry over from the previous record.
        values.assign(spec.columns.size(), QString());
        if (!next(values))
            break;
        switch (spec.format) {
        case ExportFormat::Csv: {
            QStringList cells;
            // CSV writes empty and zero values too, because a cell is recognised by its position.
            // XML and JSON name their values and can leave them out.
            for (size_t i = 0; i < spec.columns.size(); ++i)
                cells << csvValue(values[i], spec.columns[i].text);
            line(cells.join(separator));
            break;
        }
        case ExportFormat::Xml:
            line(QStringLiteral("<Record>"));
            for (size_t i = 0; i < spec.columns.size(); ++i) {
                const QString v = rt::clipString(values[i]);
                // Text columns are skipped when empty, others when empty or zero. A text "0" is
                // therefore written while a numeric "0.00" is not, and readers must take a missing
                // element as blank or zero.
                if (spec.columns[i].text ? v.isEmpty() : isZero(v))
                    continue;
                const QString name = rt::clipString(spec.columns[i].name);
                line(QLatin1Char('<') + name + QLatin1Char('>') + xmlEscaped(v) + QStringLiteral("</") + name + QLatin1Char('>'));
            }
            line(QStringLiteral("</Record>"));
            break;
        case ExportFormat::Json: {
            // written still holds the number of records before this one, so the comma goes in
            // front of every record but the first and none trails the last.
            if (*written > 0)
                line(QStringLiteral(","));
            line(QStringLiteral("{"));
            QStringList members;
            for (size_t i = 0; i < spec.columns.size(); ++i) {
                const QString v = rt::clipString(values[i]);
                if (spec.columns[i].text ? v.isEmpty() : isZero(v))
                    continue;
                // Values are written as JSON strings, numbers included: 12.5 comes out as "12.5".
                members << QLatin1Char('"') + jsonEscaped(rt::clipString(spec.columns[i].name)) + QStringLiteral("\": \"")
                        + jsonEscaped(v) + QLatin1Char('"');
            }
            // A record with nothing but blanks and zeros becomes an empty object, so the array
            // still has one entry per record.
            if (!members.isEmpty())
                line(members.join(QStringLiteral(",\r\n")));
            line(QStringLiteral("}"));
            break;
        }
        }
        // Raised only after the record is composed, since the JSON comma test above relies on the
        // old count.
        ++*written;
    }
    switch (spec.format) {
    case ExportFormat::Csv: break;
    case ExportFormat::Xml: line(QStringLiteral("</") + root + QLatin1Char('>')); break;
    case ExportFormat::Json:
        line(QStringLiteral("]"));
        line(QStringLiteral("}"));
        line(QStringLiteral("}"));
        break;
    }
    // Writes what is left below the size limit. It has to come before the checks of ok, which
    // would otherwise miss a failure in this last piece.
    flush();
    if (stopped) {
        // Drops the temporary file; a file that already had this name keeps its old content.
        file.cancelWriting();
        *error = inLanguage("The export was stopped; no file was written.", "Die uitvoer is gestop; geen lêer is geskryf nie.");
        return false;
    }
    // The order matters: commit() is reached only after good writes and a good flush, and the
    // error text is taken before cancelWriting(), which sets an error of its own.
    if (!ok || !file.flush() || !file.commit()) {   // flush checked: commit() may not tell a full disk
        *error = file.errorString() + inLanguage("|The file was not written.", "|Die lêer is nie geskryf nie.");
        file.cancelWriting();
        return false;
    }
    return true;
}

// ---- the export window -----------------------------------------------------------------------

namespace {

// These numbers stand for the controls in the order the constructor below adds them, starting at
// 1. A control inserted there needs its entry at the same place here, or the handlers address the
// wrong control.
enum : int { HeaderCheck = 1, FormatOption, CsvRadio, XmlRadio, JsonRadio, NamePrompt, NameEntry, ChooseButton,
             StyleOption, RawRadio, FormattedRadio, TagButton, ExportNow, CancelExport };

// Holds the layout and the starting states; exportBrowse attaches the behaviour.
class ExportWindow final : public rt::Window
{
public:
    ExportWindow()
        : rt::Window(QStringLiteral("Window"), QStringLiteral("Export"), QSize(240, 130))
    {
        setProcedureName(QStringLiteral("ProBrowseExport"));
        add({.type = rt::ControlType::Check, .useName = QStringLiteral("?EXPORTHEADER"), .text = QStringLiteral("Export &header")});
        const int files = add({.type = rt::ControlType::Option, .useName = QStringLiteral("?FILEFORMAT"), .text = QStringLiteral("Export File")});
        // The format radios stay disabled because they only display the format; it follows from
        // the extension of the chosen file.
        add({.type = rt::ControlType::Radio, .text = QStringLiteral("&CSV"), .parent = files, .disabled = true});
        add({.type = rt::ControlType::Radio, .text = QStringLiteral("&XML"), .parent = files, .disabled = true});
        add({.type = rt::ControlType::Radio, .text = QStringLiteral("&JSON"), .parent = files, .disabled = true});
        add({.type = rt::ControlType::Prompt, .text = QStringLiteral("File &name:")});
        add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?EXPORTFILENAME"), .picture = QStringLiteral("@s255"), .readOnly = true});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?SELECTFILEBUTTON"), .text = QStringLiteral("..."),
             .tip = QStringLiteral("Choose the file")});
        const int style = add({.type = rt::ControlType::Option, .useName = QStringLiteral("?EXPORTFORMAT"), .text = QStringLiteral("Format")});
        add({.type = rt::ControlType::Radio, .text = QStringLiteral("&Raw"), .parent = style});
        add({.type = rt::ControlType::Radio, .text = QStringLiteral("&Formatted"), .parent = style});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?TAGFORMATCOLUMNSBUTTON"),
             .text = QStringLiteral("&Select columns to format"), .hidden = true});
        // Disabled until chooseFile has a file name from the dialog.
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?EXPORTNOWBUTTON"), .text = QStringLiteral("&Export"),
             .disabled = true, .defaultButton = true});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CANCELEXPORTBUTTON"), .text = QStringLiteral("Cancel")});
    }
};

} // namespace

// Gives the bare layout, without the handlers that exportBrowse adds to its own window.
std::unique_ptr<rt::Window> exportWindow()
{
    return std::make_unique<ExportWindow>();
}

// Runs the export dialog for one browse session. The handlers capture locals by reference, so they
// are valid only while this function is in w.ask(). Column choices made here are stored in
// s.columns and outlast the window.
void exportBrowse(Session &s)
{
    ExportWindow w;
    QString fileName = s.baseName;
    ExportFormat format = ExportFormat::Csv;
    bool anyFormattable = false;
    for (const ColumnName &c : s.columns)
        anyFormattable = anyFormattable || c.FORMATCOL;
    auto chooseFile = [&] {
        QString proposed = fileName;
        const qsizetype dot = proposed.lastIndexOf(QLatin1Char('.'));
        if (dot > 0)
            proposed.truncate(dot);
        const auto chosen = rt::saveFileDialog(inLanguage("Export File", "Uitvoerlêer"), proposed,
                                               QStringLiteral("Comma separated values (*.csv);;Extensible Markup Language (*.xml);;JavaScript Object Notation (*.json)"));
        // A dismissed dialog leaves the earlier name, format and button states as they were.
        if (!chosen)
            return;
        fileName = *chosen;
        format = exportFormatOf(fileName);
        w.setValue(NameEntry, fileName);
        // The option receives the enum's number, so the values of ExportFormat have to follow the
        // order of the radios.
        w.setValue(FormatOption, int(format));
        // Only CSV has a header line; writeExport ignores the setting for the other formats.
        w.setHidden(HeaderCheck, format != ExportFormat::Csv);
        w.setEnabled(ExportNow, true);
    };
    // Offers the formattable columns for tagging. index maps each item back to its column: if
    // columns 2 and 5 are formattable, item 1 belongs to column 5.
    auto tagColumns = [&] {
        std::vector<TagItem> items;
        std::vector<size_t> index;
        for (size_t i = 0; i < s.columns.size(); ++i)
            if (s.columns[i].FORMATCOL) {
                items.push_back({s.columns[i].RECORDFIELDNAME, s.columns[i].FIELDPICTURE, s.columns[i].FORMATFOREXPORT});
                index.push_back(i);
            }
        // Without a confirmed selection the style returns to Raw, and the tags already in the
        // session stay unchanged.
        if (!TagRecords(inLanguage("Select columns to format", "Kies kolomme om te formateer"), items, true)) {
            w.setValue(StyleOption, 1);
            w.setHidden(TagButton, true);
            return;
        }
        for (size_t k = 0; k < items.size(); ++k)
            s.columns[index[k]].FORMATFOREXPORT = items[k].TAG;
    };
    w.on(rt::Event::OpenWindow, 0, [&] {
        w.setValue(HeaderCheck, true);
        w.setValue(StyleOption, 1);
        w.setValue(NameEntry, fileName);
        w.setEnabled(FormattedRadio, anyFormattable);
        // Brings up the file dialog as soon as the window opens, since nothing can be exported
        // before a file is chosen.
        w.post(rt::Event::Accepted, ChooseButton);
    });
    // While the export runs the window stays live for its Cancel; its other controls wait.
    bool running = false;
    bool cancelRequested = false;
    w.on(rt::Event::Accepted, ChooseButton, [&] {
        // Handlers also run in the middle of an export, through handlePending() below. This guard
        // and the similar ones keep file name, format and column tags fixed for the whole run.
        if (!running)
            chooseFile();
    });
    w.on(rt::Event::Accepted, StyleOption, [&] {
        if (running)
            return;
        const bool formatted = w.value(StyleOption).toInt() == 2;
        w.setHidden(TagButton, !formatted);
        if (formatted)
            tagColumns();
    });
    w.on(rt::Event::Accepted, TagButton, [&] {
        if (!running)
            tagColumns();
    });
    // During a run this only sets a flag, because the export further up the call stack is still
    // using the window. writeExport then stops at its next keepGoing call.
    w.on(rt::Event::Accepted, CancelExport, [&] {
        if (running)
            cancelRequested = true;
        else
            w.close(rt::response::Cancelled);
    });
    w.on(rt::Event::Accepted, ExportNow, [&] {
        if (running || rt::clipString(fileName).isEmpty())
            return;
        ExportSpec spec;
        spec.format = format;
        spec.fileName = fileName;
        spec.rootName = s.decl->label;
        spec.separator = s.csvSeparator;
        spec.header = w.value(HeaderCheck).toBool();
        // Read once, so that the column list and the values of all rows agree on the style.
        const bool formattedRun = w.value(StyleOption).toInt() == 2;
        std::vector<const ColumnName *> shown;
        for (const ColumnName &c : s.columns)
            if (!c.HIDECOL) {
                shown.push_back(&c);
                const bool formatted = formattedRun && c.FORMATFOREXPORT;
                // A formatted number counts as text: "1,250.00" gets quotes in CSV, and a
                // formatted "0.00" is not dropped as zero. spec.columns and shown stay parallel,
                // which next relies on.
                spec.columns.push_back({c.EXPORTFIELDNAME, c.isString || formatted});
            }
        // The view's rows in its order and filter, a page at a time.
        std::vector<rt::BrowseRow> page;
        size_t at = 0;
        bool started = false;
        bool ended = false;
        // Supplies one row per call and fetches up to 500 when the page is used up. With 1,200
        // rows the reads bring 500, 500 and 200, and a further empty one sets ended.
        auto next = [&](std::vector<QString> &values) {
            if (at >= page.size()) {
                if (ended)
                    return false;
                std::vector<rt::BrowseRow> rows;
                // Points into the current page, which is why the new rows are read into a separate
                // vector and moved over afterwards. Null on the first read starts at the
                // beginning.
                const rt::BrowseRow *from = started && !page.empty() ? &page.back() : nullptr;
                if (!s.view->read(from, true, 500, &rows) || rows.empty()) {
                    ended = true;
                    return false;
                }
                started = true;
                page = std::move(rows);
                at = 0;
            }
            const rt::BrowseRow &row = page[at++];
            for (size_t i = 0; i < shown.size(); ++i) {
                const ColumnName &c = *shown[i];
                // Tagged columns go through their picture, cut to 1024 characters; the others take
                // the session's plain text from the record's bytes.
                values[i] = formattedRun && c.FORMATFOREXPORT
                    ? rt::picturetext::format(c.FIELDPICTURE, s.view->value(row, -1, c.COLFIELDNO)).left(1024)
                    : s.fieldText(reinterpret_cast<const unsigned char *>(row.record.constData()), c.COLFIELDNO);
            }
            return true;
        };
        QElapsedTimer clock;
        clock.start();
        int written = 0;
        QString error;
        bool ok = false;
        // The count shows in the title every two-hundredth of the records (at least every five);
        // between those the window's events run, so that Cancel stops the export.
        const qint64 records = s.countKnown ? s.object->NUMBEROFRECORDS : s.file->records();
        // 30,000 records give a step of 150 and 400 give 2. Below 200 the division yields 0, which
        // would make n % step divide by zero, so 5 is used.
        const int step = records / 200 > 0 ? int(records / 200) : 5;
        const QString title = w.caption();
        auto counted = [](int n) { return rt::picturetext::format(QStringLiteral("@n13"), QVariant(qint64(n))).trimmed(); };
        running = true;
        cancelRequested = false;
        // Not enabled again afterwards, since both outcomes below close the window.
        w.setEnabled(ExportNow, false);
        {
            // The inner block ends the busy cursor before a message appears.
            rt::BusyCursor busy;
            ok = writeExport(spec, next, &written, &error, [&](int n) {
                if (n > 0 && n % step == 0) {
                    w.setCaption(counted(n) + QStringLiteral(" .. - ") + fileName);
                    rt::yieldProcedureThread();
                    // A click on Cancel is handled inside this call and sets the flag through its
                    // handler; a false result is treated as a cancel too.
                    if (!w.handlePending())
                        cancelRequested = true;
                }
                return !cancelRequested;
            });
        }
        running = false;
        if (!ok) {
            // The window may have been closed while events ran during the export, so it is checked
            // here and once more after the message.
            if (w.isOpen())
                w.setCaption(title);
            // A requested stop is reported as information, a failed write as an error.
            rt::message(error, cancelRequested ? inLanguage("Export", "Uitvoer") : QStringLiteral("CreateExportFile"),
                        cancelRequested ? rt::MessageIcon::Information : rt::MessageIcon::Exclamation);
            if (w.isOpen())
                w.close(rt::response::Cancelled);
            return;
        }
        w.setCaption(counted(written) + QStringLiteral(" - ") + fileName);
        // Whole seconds, shown as hours, minutes and seconds: 3,725 becomes 01:02:05.
        const qint64 seconds = clock.elapsed() / 1000;
        rt::message(inLanguage("File: ", "Lêer: ") + fileName + inLanguage("||Number of records exported: ", "||Aantal rekords uitgevoer: ")
                        + counted(written) + inLanguage("||Time taken: ", "||Tyd geneem: ")
                        + QStringLiteral("%1:%2:%3").arg(seconds / 3600, 2, 10, QLatin1Char('0')).arg(seconds / 60 % 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0')),
                    inLanguage("Export completed", "Uitvoer voltooi"), rt::MessageIcon::Information);
        w.close(rt::response::Completed);
    });
    (void)w.ask();
    w.kill();
}

} // namespace zrv01::browse
