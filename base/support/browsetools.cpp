// The browse window's feature windows: find and replace, column hiding and widths, the sort key
// choice, browsing another file and the global settings.
#include <algorithm>

#include <QRegularExpression>

#include "base/dictionary/globals.h"
#include "base/support/browsewindow_p.h"
#include "base/support/proattributeclass.h"
#include "base/support/tagrecords.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/message.h"
#include "runtime/ui/picturetext.h"
#include "runtime/ui/window.h"

namespace zrv01::browse {

namespace {

// Builds the modal windows behind a browse's extra features and carries out what the user picks
// there. Each window class only lays out controls; the function that runs it binds handlers to a
// local window, calls ask, and leaves the outcome in the Session, which later calls read back.
// Controls are addressed by number, counted in the order a constructor adds them, so each enum
// must list its controls in exactly that order. For searching, askFind must come first: it stores
// the criteria in the column and sets searchColumn, and findNext does nothing while that is 0.
enum : int { FieldName = 1, FindPrompt, FindString, ReplaceCheck, ReplaceString, FindType, WholeRadio, AnywhereRadio,
             WildcardRadio, CaseCheck, FindOk, FindCancel };

// Layout of the find window, with no behaviour of its own; askFind supplies the values and
// handlers.
class FindWindow final : public rt::Window
{
public:
    // The picture goes to both entries, so the text to find and its replacement are typed in the
    // same format as the column itself.
    explicit FindWindow(const QString &picture)
        : rt::Window(QStringLiteral("Window"), QStringLiteral("Find and Replace"), QSize(220, 120))
    {
        setProcedureName(QStringLiteral("ProBrowseFind"));
        add({.type = rt::ControlType::String, .useName = QStringLiteral("?FIELDNAME"), .text = QStringLiteral("Field")});
        add({.type = rt::ControlType::Prompt, .useName = QStringLiteral("?FINDPROMPT"), .text = QStringLiteral("Fin&d:")});
        add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?THISFINDSTRING"), .picture = picture});
        add({.type = rt::ControlType::Check, .useName = QStringLiteral("?THISREPLACE"), .text = QStringLiteral("Replace &with:")});
        // Starts hidden; askFind shows it only while the replace box is ticked.
        add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?THISREPLACESTRING"), .picture = picture, .hidden = true});
        // The number that add returns becomes the radios' parent. The option's value is the place
        // of the chosen radio, so the order of the three radios defines what FINDTYPE 1, 2 and 3
        // mean.
        const int option = add({.type = rt::ControlType::Option, .useName = QStringLiteral("?THISFINDTYPE"), .text = QStringLiteral("Match")});
        add({.type = rt::ControlType::Radio, .text = QStringLiteral("Match w&hole column"), .parent = option});
        add({.type = rt::ControlType::Radio, .text = QStringLiteral("Match anywhere &in column"), .parent = option});
        add({.type = rt::ControlType::Radio, .text = QStringLiteral("Match wi&ldcards"), .parent = option});
        add({.type = rt::ControlType::Check, .useName = QStringLiteral("?THISFINDCASE"), .text = QStringLiteral("Case &sensitive")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?FINDBUTTON"), .text = QStringLiteral("&Find"), .defaultButton = true});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CANCELBUTTON"), .text = QStringLiteral("Cancel")});
    }
};

// Turns a field's value into text; a column without a picture falls back to the plain string form.
QString displayOf(const QString &picture, const QVariant &value)
{
    return picture.isEmpty() ? value.toString() : rt::picturetext::format(picture, value);
}

// The value of the column's field in a row, as the list shows it.
QString shown(Session &s, const ColumnName &c, const rt::BrowseRow &row)
{
    return displayOf(c.FIELDPICTURE, s.view->value(row, -1, c.COLFIELDNO));
}

// The replacement: the found value, whichever way it was matched, gives way to the replacement
// as a whole ("apple" anywhere in "Green apple" replaced by "Plum" leaves "Plum").
QString replaced(const ColumnName &c)
{
    return rt::clipString(c.REPLACESTRING);
}

// Writes the replacement into the record in the buffer (read at `position`); false with the
// reason when the field cannot hold it.
bool replaceInBuffer(Session &s, const ColumnName &c, QString *reason)
{
    // COLFIELDNO counts fields from 0, as the view does, while the record counts from 1: field 0
    // of the view is field 1 here.
    const int field = c.COLFIELDNO + 1;
    QString text = replaced(c);
    if (!c.isString) {
        // For a column that is not a string, the replacement is held as displayed, so it is parsed
        // back through the picture before the record sees it. A text that does not parse returns
        // here with the buffer untouched.
        const auto parsed = rt::picturetext::parse(c.FIELDPICTURE, text);
        if (!parsed) {
            *reason = inLanguage("The replacement does not fit the column's picture.", "Die vervanging pas nie by die kolom se prent nie.");
            return false;
        }
        text = parsed->toString();
    }
    // The record has the last word on the value, and what it hands back is stored rather than the
    // text passed in.
    const auto checked = s.record->checkValue(field, text, reason);
    if (!checked)
        return false;
    s.record->setText(field, 1, *checked);
    return true;
}

} // namespace

// Hands out the bare layout with a plain text picture and no handlers; askFind builds its own
// window with the picture of the column being searched.
std::unique_ptr<rt::Window> findWindow()
{
    return std::make_unique<FindWindow>(QStringLiteral("@s64"));
}

// Asks for the criteria of one column (counted from 1) and keeps them in that column, so the
// window opens with them again next time. The search itself is left to findNext; a searchColumn
// above 0 afterwards means that the user confirmed.
void askFind(Session &s, int column)
{
    // A column number outside the list falls back to the first column.
    if (column < 1 || column > int(s.columns.size()))
        column = 1;
    ColumnName &c = s.columns[size_t(column - 1)];
    FindWindow w(c.isString ? QStringLiteral("@s64") : c.FIELDPICTURE);
    // Cleared before the window opens, so that closing it in any way other than the Find button
    // leaves no search pending.
    s.searchColumn = 0;
    w.on(rt::Event::OpenWindow, 0, [&] {
        w.setText(FieldName, c.RECORDFIELDNAME);
        w.setValue(ReplaceCheck, c.REPLACE != 0);
        // FINDTYPE 0 means that nothing was chosen yet and selects the first radio, the
        // whole-column match.
        w.setValue(FindType, c.FINDTYPE == 0 ? 1 : int(c.FINDTYPE));
        w.setValue(CaseCheck, c.FINDCASE != 0);
        if (c.isString) {
            w.setValue(FindString, c.FINDSTRING);
            w.setValue(ReplaceString, c.REPLACESTRING);
        } else {
            // The stored criteria are displayed text, but this entry holds a value, so they go
            // back through the picture. Text that no longer parses leaves the entry unset.
            if (const auto v = rt::picturetext::parse(c.FIELDPICTURE, c.FINDSTRING))
                w.setValue(FindString, *v);
            if (const auto v = rt::picturetext::parse(c.FIELDPICTURE, c.REPLACESTRING))
                w.setValue(ReplaceString, *v);
        }
        w.setHidden(ReplaceString, c.REPLACE == 0);
        w.setText(FindOk, c.REPLACE ? inLanguage("&Replace", "&Vervang") : inLanguage("&Find", "&Soek"));
    });
    // Ticking the box shows the replacement entry and relabels the button; nothing reaches the
    // column until the button is pressed.
    w.on(rt::Event::Accepted, ReplaceCheck, [&] {
        const bool on = w.value(ReplaceCheck).toBool();
        w.setHidden(ReplaceString, !on);
        w.setText(FindOk, on ? inLanguage("&Replace", "&Vervang") : inLanguage("&Find", "&Soek"));
    });
    w.on(rt::Event::Accepted, FindOk, [&] {
        const bool replace = w.value(ReplaceCheck).toBool();
        // Changing a field of the current sort order can move the record within the list. This is
        // only a notice: the replacement goes ahead after it.
        if (replace && s.view->order().size() > 0) {
            for (const rt::BrowseSortColumn &o : s.view->order())
                if (o.field == c.COLFIELDNO) {
                    rt::message(c.RECORDCOLNAME + inLanguage(" is part of the sort order:||", " is deel van die sorteervolgorde:||")
                                    + (s.currentKey >= 0 ? s.decl->keys[size_t(s.currentKey)].name : QString())
                                    + inLanguage("||Changing this column will change the browse sequence",
                                                 "||Om hierdie kolom te verander sal die volgorde van die lys verander"),
                                inLanguage("Warning", "Waarskuwing"), rt::MessageIcon::Information);
                    // One notice is enough, even if the field occurs in the order more than once.
                    break;
                }
        }
        // The column's criteria are written only here, so cancelling keeps those of the previous
        // search.
        c.REPLACE = replace ? 1 : 0;
        // Kept within the three radios: a value of 0 becomes 1 and anything above 3 becomes 3.
        c.FINDTYPE = quint8(std::clamp(w.value(FindType).toInt(), 1, 3));
        c.FINDCASE = w.value(CaseCheck).toBool() ? 1 : 0;
        if (c.isString) {
            // Cut to 64 characters, the length of the @s64 picture used for string columns.
            c.FINDSTRING = rt::cutString(w.value(FindString).toString(), 64);
            c.REPLACESTRING = rt::cutString(w.value(ReplaceString).toString(), 64);
        } else {
            // Kept as displayed rather than as a raw value, because findNext compares against rows
            // formatted with the same picture.
            c.FINDSTRING = w.displayText(FindString);
            c.REPLACESTRING = w.displayText(ReplaceString);
        }
        // Setting the column number arms the search for findNext.
        s.searchColumn = column;
        w.close(rt::response::Completed);
    });
    w.on(rt::Event::Accepted, FindCancel, [&] {
        s.searchColumn = 0;
        w.close(rt::response::Cancelled);
    });
    (void)w.ask();
    w.kill();
}

// Moves the list to the next match of the pending search and, when replacing, asks about each
// match in turn. With skipHighlighted the search starts after the highlighted row, otherwise with
// that row itself. Running out of matches, cancelling or failing resets searchColumn to 0; a plain
// find that hits leaves it set, so that calling again continues.
void findNext(Session &s, bool skipHighlighted)
{
    if (s.searchColumn < 1 || s.searchColumn > int(s.columns.size()))
        return;
    rt::Browse &b = *s.browse;
    ColumnName &c = s.columns[size_t(s.searchColumn - 1)];
    const int highlighted = b.highlighted();
    // Without a highlighted row on the loaded page there is no place to start from, so the search
    // ends.
    if (highlighted < 0 || highlighted >= int(b.page().size())) {
        s.searchColumn = 0;
        return;
    }
    // Reads forward from the highlighted row (itself first unless skipped) to the first match.
    auto nextMatch = [&](const rt::BrowseRow &start, bool includeStart, rt::BrowseRow *hit) {
        std::vector<rt::BrowseRow> rows;
        rt::BrowseRow from = start;
        bool first = includeStart;
        for (;;) {
            rows.clear();
            // Only the first batch may contain the starting row: readAt begins with the row
            // itself, while read continues after it. Later batches therefore never return the row
            // they start from.
            const bool ok = first ? s.view->readAt(from, 100, &rows) : s.view->read(&from, true, 100, &rows);
            first = false;
            // An empty batch means the end of the view, and a failed read is treated the same way:
            // no match.
            if (!ok || rows.empty())
                return false;
            for (const rt::BrowseRow &r : rows)
                if (Session::findMatches(c, shown(s, c, r))) {
                    *hit = r;
                    return true;
                }
            // The last row of the batch is the starting point of the next one. With 250 rows ahead
            // and no match, the batches hold 100, 100 and 50 rows, and the following empty one
            // ends the loop.
            from = rows.back();
        }
    };
    rt::BrowseRow hit;
    const rt::BrowseRow start = b.page()[size_t(highlighted)];
    if (!nextMatch(start, !skipHighlighted, &hit)) {
        s.searchColumn = 0;
        return;
    }
    // The replace loop below works on the highlighted row, so the list is first moved to the
    // match.
    b.refreshAt(hit.position);
    // A plain find stops here with searchColumn still set, ready for the next call.
    if (!c.REPLACE)
        return;
    for (;;) {
        // Reads the highlighted record into the buffer that replaceInBuffer changes and the
        // relation's update writes; if that fails, the search ends before any question is asked.
        if (!b.fetchHighlighted()) {
            s.searchColumn = 0;
            return;
        }
        const QString text = c.RECORDFIELDNAME + QStringLiteral("||") + inLanguage("Replace: ", "Vervang: ") + c.FINDSTRING
            + QLatin1Char('|') + inLanguage("With:         ", "Met:          ") + c.REPLACESTRING;
        // The answer is the place of the button: 1 yes, 2 no, 3 all, 4 cancel. No falls through to
        // the search for the next match.
        const int answer = rt::message(text, inLanguage("Confirm", "Bevestig"), rt::MessageIcon::Exclamation,
                                       inLanguage("Yes|No|All|Cancel", "Ja|Nee|Alles|Kanselleer"), 1);
        if (answer == 1) {
            QString reason;
            // The update runs only if the new value was accepted. Either failure ends the search,
            // and the refresh shows the rows as they are in the file.
            if (!replaceInBuffer(s, c, &reason) || !s.browse->relation().update()) {
                if (!reason.isEmpty())
                    rt::message(reason, QStringLiteral("Error PUT ThisView"), rt::MessageIcon::Information);
                s.searchColumn = 0;
                b.refresh();
                return;
            }
        } else if (answer == 3) {
            // Every match from here on, all in one transaction: all of them change or none. Each
            // is found again as it was read: one another station changed or deleted meanwhile
            // (or whose place in the table another record took) is left, and counted.
            std::vector<std::pair<qint64, QByteArray>> matches;   // position, record as read
            rt::BrowseRow from = b.page()[size_t(std::max(0, b.highlighted()))];
            std::vector<rt::BrowseRow> rows;
            // If the starting row cannot be read, the list of matches stays empty, and nothing is
            // changed or reported.
            if (s.view->readAt(from, 1, &rows) && !rows.empty()) {
                rt::BrowseRow at = rows.front();
                bool include = true;
                rt::BrowseRow found;
                // All matches are gathered before the first write. Changing them while reading
                // could move a record ahead in the sort order, or leave it still matching, and it
                // would then be met again.
                while (nextMatch(at, include, &found)) {
                    matches.emplace_back(found.position, found.record);
                    at = found;
                    include = false;
                }
            }
            rt::RelationManager &relation = s.browse->relation();
            rt::Transaction t;
            QString reason;
            int changed = 0, left = 0;
            bool ok = t.begin(2, {s.file});
            // Counts what happens to each match. With five matches of which another station
            // altered one, changed ends at 4 and left at 1, and the four are committed. If instead
            // writing the third one fails, the loop stops and the two earlier changes are rolled
            // back.
            for (const auto &[p, record] : matches) {
                if (!ok)
                    break;
                if (!s.file->getUnchanged(p, record)) {
                    const int code = s.file->errorCode();
                    // These two outcomes only mean that the record is no longer the one that was
                    // found, so the loop goes on without it. Any other error clears ok and
                    // abandons the whole replacement.
                    ok = code == rt::fileerror::NotFound || code == rt::fileerror::ChangedByOther;
                    left += ok ? 1 : 0;
                    continue;
                }
                ok = replaceInBuffer(s, c, &reason) && relation.update();
                changed += ok ? 1 : 0;
            }
            // Commits only if every step succeeded; a failing commit takes the same path as a
            // failing write.
            ok = ok && t.commit();
            if (!ok) {
                t.rollback();
                // The reason is filled when the value itself was refused; otherwise the file's own
                // error text explains the failure.
                rt::message((reason.isEmpty() ? s.file->errorText() : reason)
                                + inLanguage("||Nothing was replaced.", "||Niks is vervang nie."),
                            QStringLiteral("Error PUT ThisView"), rt::MessageIcon::Information);
            } else if (changed > 0 || left > 0) {
                if (!matches.empty())
                    b.refreshAt(matches.back().first);
                QString text = inLanguage("Number of records changed: ", "Aantal rekords verander: ") + QString::number(changed);
                if (left > 0)
                    text += inLanguage("||Not changed, as another station changed or deleted them meanwhile: %1",
                                       "||Nie verander nie, omdat 'n ander werkstasie hulle intussen verander of geskrap het: %1")
                                .arg(left);
                rt::message(text, inLanguage("Replaced", "Vervang"));
            }
            // All matches have been dealt with, so the search is over whether or not the
            // transaction succeeded.
            s.searchColumn = 0;
            b.refresh();
            return;
        } else if (answer != 2) {
            s.searchColumn = 0;
            return;
        }
        // After yes or no the list is reloaded, and the search goes on behind the row that is then
        // highlighted. Leaving that row out matters when the replacement still matches: "app"
        // replaced by "apple" would otherwise be offered again and again.
        b.refresh();
        const int now = b.highlighted();
        if (now < 0 || !nextMatch(b.page()[size_t(now)], false, &hit)) {
            s.searchColumn = 0;
            return;
        }
        b.refreshAt(hit.position);
    }
}

// Lets the user tag the columns to hide, insisting that at least one stays visible, and then
// adjusts the widths of the columns whose state changed.
void hideColumns(Session &s)
{
    // Takes over the list's current widths first, so that the copy below, and with it a cancel,
    // includes them.
    s.takeWidths();
    const std::vector<ColumnName> before = s.columns;
    for (;;) {
        std::vector<TagItem> items;
        for (const ColumnName &c : s.columns)
            items.push_back({c.RECORDFIELDNAME, QString(), c.HIDECOL});
        // The tags come back in the same items, which are matched to the columns by index, so
        // items must stay in column order.
        if (!TagRecords(inLanguage("Select columns to hide", "Kies kolomme om te versteek"), items, false)) {
            // Needed even though nothing was accepted: an earlier round refused for hiding
            // everything has already written its tags into the columns.
            s.columns = before;
            return;
        }
        bool allHidden = true;
        for (size_t i = 0; i < items.size(); ++i) {
            s.columns[i].HIDECOL = items[i].TAG;
            allHidden = allHidden && items[i].TAG;
        }
        // When everything was tagged, the loop asks again, starting from the refused tags.
        if (!allHidden)
            break;
        rt::message(inLanguage("Cannot hide all columns", "Kan nie alle kolomme versteek nie"), inLanguage("Denied", "Geweier"),
                    rt::MessageIcon::Exclamation);
    }
    // Only columns that changed state get a new width. A column with default width 80 that was
    // widened to 120 drops to 0 when hidden and returns at 80, not 120; a column left visible
    // keeps its 120.
    for (size_t i = 0; i < s.columns.size(); ++i) {
        ColumnName &c = s.columns[i];
        if (c.HIDECOL && !before[i].HIDECOL)
            c.width = 0;
        else if (!c.HIDECOL && before[i].HIDECOL)
            c.width = c.DEFAULTWIDTH;
    }
    s.applyFormat();
}

// After a yes, sets every column to its default width and also brings the hidden ones back,
// because a hidden column's width is 0 and its flag has to go with it.
void resetColumnWidths(Session &s)
{
    if (rt::message(inLanguage("Reset all columns to it's default width", "Herstel alle kolomme na hul verstekwydte"),
                    inLanguage("Confirm", "Bevestig"), rt::MessageIcon::Question, inLanguage("Yes|No", "Ja|Nee"), 2) != 1)
        return;
    for (ColumnName &c : s.columns) {
        c.width = c.DEFAULTWIDTH;
        c.HIDECOL = 0;
    }
    s.applyFormat();
}

// ---- sort key ------------------------------------------------------------------------------

namespace {

enum : int { SortKeyList = 1, SortSelect, SortCancel };

// Layout of the key list; the two columns in its format take the two values of each row built in
// chooseSortKey.
class SortKeyWindow final : public rt::Window
{
public:
    SortKeyWindow()
        : rt::Window(QStringLiteral("Window"), QStringLiteral("Select key for sorting"), QSize(260, 140))
    {
        setProcedureName(QStringLiteral("ProBrowseSortKey"));
        add({.type = rt::ControlType::List, .useName = QStringLiteral("?SORTKEYQ"),
             .format = QStringLiteral("128L(2)|M~Key~@s64@20L(2)|M~Components~@s255@")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?SELECTBUTTON"), .text = QStringLiteral("&Select"), .defaultButton = true});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CANCELBUTTON"), .text = QStringLiteral("Cancel")});
    }
};

} // namespace

// Hands out the layout without rows or handlers; chooseSortKey fills a window of its own.
std::unique_ptr<rt::Window> sortKeyWindow()
{
    return std::make_unique<SortKeyWindow>();
}

// Lists the table's keys in declaration order and sorts the browse by the chosen one. The row
// number serves as the key number, so rows must not be sorted or filtered.
void chooseSortKey(Session &s)
{
    SortKeyWindow w;
    std::vector<QVariantList> rows;
    for (const rt::KeyDecl &k : s.decl->keys) {
        QStringList components;
        // Each component shows its direction and field name: a key on Name ascending and Date
        // descending reads "+Name,-Date".
        for (const rt::KeyComponent &c : k.components)
            components << (c.descending ? QStringLiteral("-") : QStringLiteral("+")) + s.decl->fields[size_t(c.field)].name;
        rows.push_back({k.name, components.join(QLatin1Char(','))});
    }
    w.on(rt::Event::OpenWindow, 0, [&] {
        w.setRows(SortKeyList, rows);
        // Opens on the key chosen last time if that row still exists, otherwise on the first.
        w.setValue(SortKeyList, s.lastSortKey >= 1 && s.lastSortKey <= int(rows.size()) ? s.lastSortKey : 1);
    });
    auto select = [&] {
        const int chosen = w.value(SortKeyList).toInt();
        // Without a valid row the window stays open and moves to the first one.
        if (chosen < 1 || chosen > int(rows.size())) {
            w.setValue(SortKeyList, 1);
            return;
        }
        // The two members count differently: picking the third row gives lastSortKey 3 and
        // currentKey 2, the index into the declared keys. selectOrder takes the number counted
        // from 1.
        s.lastSortKey = chosen;
        s.currentKey = chosen - 1;
        s.browse->selectOrder(chosen);
        w.close(rt::response::Completed);
    };
    w.on(rt::Event::Accepted, SortKeyList, select);
    w.on(rt::Event::Accepted, SortSelect, select);
    w.on(rt::Event::Accepted, SortCancel, [&] { w.close(rt::response::Cancelled); });
    (void)w.ask();
    w.kill();
}

// ---- another table -------------------------------------------------------------------------

namespace {

enum : int { OtherList = 1, SearchPrompt, SearchText, OtherSelect };

// Layout of the table list with its search line, which is a display text and not an entry;
// browseOther collects the typed keys itself.
class OtherTableWindow final : public rt::Window
{
public:
    OtherTableWindow()
        : rt::Window(QStringLiteral("Window"), QStringLiteral("Select table"), QSize(160, 180))
    {
        setProcedureName(QStringLiteral("ProBrowseOther"));
        add({.type = rt::ControlType::List, .useName = QStringLiteral("?BROWSERLISTQ"), .format = QStringLiteral("120L(2)@s80@")});
        add({.type = rt::ControlType::String, .useName = QStringLiteral("?PROMPT:SEARCH"), .text = QStringLiteral("Search:"), .disabled = true});
        add({.type = rt::ControlType::String, .useName = QStringLiteral("?SEARCHSTR"), .text = QString()});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?SELECTOTHERBUTTON"), .text = QStringLiteral("&Select")});
    }
};

// The first row from `from` (1-based) on, wrapping to the top, whose name holds `text`; 0: none.
int locate(const QStringList &names, int from, const QString &text)
{
    // The names are lowered before comparing, so the text must already be in lower case, as
    // browseOther keeps it.
    if (text.isEmpty() || names.isEmpty())
        return 0;
    from = std::clamp(from, 1, int(names.size()));
    // The search includes the current row, so typing another letter does not leave a row that
    // still matches.
    for (int i = from; i <= names.size(); ++i)
        if (names.at(i - 1).toLower().contains(text))
            return i;
    // Nothing was found down to the end, so the search wraps to the rows above.
    for (int i = 1; i <= from; ++i)
        if (names.at(i - 1).toLower().contains(text))
            return i;
    return 0;
}

} // namespace

std::unique_ptr<rt::Window> otherTableWindow()
{
    return std::make_unique<OtherTableWindow>();
}

// Lets the user pick another table, by list or by typing part of its name. Returns true only after
// a choice, whose row (counted from 1) is then in lastOther; opening that table is left to the
// caller.
bool browseOther(Session &s)
{
    OtherTableWindow w;
    QStringList names;
    // Taken in queue order, so a row number in the window is also the place of the entry in
    // BROWSERLISTQ.
    for (const BROWSERLISTQTYPE &b : *s.object->BROWSERLISTQ)
        names << rt::clipString(b.BROWSERFILENAME);
    QString search;
    bool chosen = false;
    // The window has no entry for the search text, so each key that may be typed is registered and
    // arrives as an AlertKey event.
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
        w.alertKey(k);
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k) {
        w.alertKey(k);
        // Letters typed with Shift are separate key codes and need registering too.
        w.alertKey(int(Qt::SHIFT) | k);
    }
    w.alertKey(Qt::Key_Backspace);
    w.alertKey(Qt::Key_F3);
    auto showSearch = [&] {
        w.setText(SearchText, search);
        w.setEnabled(SearchPrompt, !search.isEmpty());
        // Without a match the selection stays where it is, though the search text still shows what
        // was typed.
        if (const int at = locate(names, w.value(OtherList).toInt(), search))
            w.setValue(OtherList, at);
    };
    w.on(rt::Event::OpenWindow, 0, [&] {
        std::vector<QVariantList> rows;
        for (const QString &n : names)
            rows.push_back({n});
        w.setRows(OtherList, rows);
        w.setValue(OtherList, s.lastOther >= 1 && s.lastOther <= int(names.size()) ? s.lastOther : 1);
    });
    w.on(rt::Event::AlertKey, -1, [&] {
        // Removes the Shift bit, so that a capital and a small letter give the same key code.
        const int key = w.currentEvent().key & ~int(Qt::KeyboardModifierMask);
        if (key == Qt::Key_Backspace) {
            if (!search.isEmpty())
                search.chop(1);
            showSearch();
        } else if (key == Qt::Key_F3) {
            // Steps one row first, wrapping at the end, since the search would otherwise stay on
            // the current match. With Customers, Orders and Order lines and the text "order", F3
            // goes from row 2 to 3, and from there by way of row 1 back to 2.
            const int now = w.value(OtherList).toInt();
            w.setValue(OtherList, now >= int(names.size()) ? 1 : now + 1);
            showSearch();
        } else if (search.size() < 80) {
            // Qt's codes for digits and letters equal their character codes, so the key converts
            // directly; Key_A becomes "a".
            search += QChar(key).toLower();
            showSearch();
        }
    });
    auto select = [&] {
        const int row = w.value(OtherList).toInt();
        // An invalid row, as in an empty list, leaves the window open.
        if (row >= 1 && row <= int(names.size())) {
            s.lastOther = row;
            chosen = true;
            w.close(rt::response::Completed);
        }
    };
    w.on(rt::Event::Accepted, OtherList, select);
    w.on(rt::Event::Accepted, OtherSelect, select);
    (void)w.ask();
    w.kill();
    return chosen;
}

// ---- global settings -----------------------------------------------------------------------

namespace {

enum : int { SeparatorPrompt = 1, SeparatorEntry, SeparatorNote, WildcardPrompt, WildcardEntry, WildcardNote,
             MethodOption, MethodWritten, MethodList, ModeOption, ModeForm, ModeInPlace, ConfigureEip, SettingsSave,
             SettingsCancel };

// Layout of the general settings. The button for the edit-in-place settings starts hidden, as it
// applies to one of the two edit modes only.
class SettingsWindow final : public rt::Window
{
public:
    SettingsWindow()
        : rt::Window(QStringLiteral("Window"), QStringLiteral("Global Settings"), QSize(260, 170))
    {
        setProcedureName(QStringLiteral("ProBrowseSettings"));
        add({.type = rt::ControlType::Prompt, .text = QStringLiteral("&List separator for export:")});
        add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?THISCSVSEPARATOR"), .picture = QStringLiteral("@s3")});
        add({.type = rt::ControlType::String, .text = QStringLiteral("(Leave blank for default Windows setting)")});
        add({.type = rt::ControlType::Prompt, .text = QStringLiteral("&Wildcards to disable columns:")});
        add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?WILDCARDSTR"), .picture = QStringLiteral("@s255")});
        add({.type = rt::ControlType::String, .text = QStringLiteral("(Delimit with pipe character if more than one)")});
        const int option = add({.type = rt::ControlType::Option, .useName = QStringLiteral("?THISFILTERMETHOD"), .text = QStringLiteral("Filter Method")});
        add({.type = rt::ControlType::Radio, .text = QStringLiteral("Write &filter statements"), .parent = option});
        add({.type = rt::ControlType::Radio, .text = QStringLiteral("Advanced &QBE list filter class"), .parent = option});
        const int mode = add({.type = rt::ControlType::Option, .useName = QStringLiteral("?THISASKPROCEDURE"), .text = QStringLiteral("Edit mode")});
        add({.type = rt::ControlType::Radio, .text = QStringLiteral("F&orm"), .parent = mode});
        add({.type = rt::ControlType::Radio, .text = QStringLiteral("Edit-In-&Place"), .parent = mode});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CONFIGUREEIPBUTTON"), .text = QStringLiteral("Configure &EIP"),
             .hidden = true});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?SAVEBUTTON"), .text = QStringLiteral("&Save"), .defaultButton = true});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CANCELBUTTON"), .text = QStringLiteral("Cancel")});
    }
};

enum : int { TabGroup = 1, TabSavePrompt, TabSave, TabRetain, EnterGroup, EnterSavePrompt, EnterSave, EnterRetain,
             ArrowGroup, ArrowSavePrompt, ArrowSave, ArrowRetain, ArrowRetainColumn, FocusGroup, FocusSavePrompt,
             FocusSave, InsertPrompt, InsertList, DeletePrompt, DeleteList, EipClose };

// The choices of the edit-in-place drop lists and the numbers they stand for.
const QStringList &saveChoices() { static const QStringList c = {"Default", "Always", "Never", "Prompted"}; return c; }
// Matched by position with the choices above, so a choice and its number must be added or moved
// together. The numbers fit in the low three bits, leaving 8 and 16 free for the check boxes.
constexpr int saveValues[] = {0, 1, 2, 4};
const QStringList &insertChoices() { static const QStringList c = {"Before", "After", "Append"}; return c; }
// Also matched by position: Before is 9, After 0 and Append 10. The first entry is also the
// fallback for an unknown number.
constexpr int insertValues[] = {9, 0, 10};
const QStringList &deleteChoices() { static const QStringList c = {"Always", "Prompted", "Never"}; return c; }
constexpr int deleteValues[] = {1, 4, 2};

// Layout of the edit-in-place settings. It offers Close but no cancel; undoing is up to the window
// that opened it.
class EipSettingsWindow final : public rt::Window
{
public:
    EipSettingsWindow()
        : rt::Window(QStringLiteral("Window"), QStringLiteral("Edit-In-Place Settings"), QSize(240, 220))
    {
        setProcedureName(QStringLiteral("ProBrowseEipSettings"));
        const int tab = add({.type = rt::ControlType::Group, .text = QStringLiteral("Action upon tab at end of row")});
        add({.type = rt::ControlType::Prompt, .text = QStringLiteral("&Tab:"), .parent = tab});
        add({.type = rt::ControlType::DropList, .useName = QStringLiteral("?THISTABSAVE"), .picture = QStringLiteral("@s12"), .parent = tab});
        add({.type = rt::ControlType::Check, .useName = QStringLiteral("?THISTABRETAIN"), .text = QStringLiteral("Remain editing"), .parent = tab});
        const int enter = add({.type = rt::ControlType::Group, .text = QStringLiteral("Action upon ENTER key")});
        add({.type = rt::ControlType::Prompt, .text = QStringLiteral("E&nter:"), .parent = enter});
        add({.type = rt::ControlType::DropList, .useName = QStringLiteral("?THISENTERSAVE"), .picture = QStringLiteral("@s12"), .parent = enter});
        add({.type = rt::ControlType::Check, .useName = QStringLiteral("?THISENTERRETAIN"), .text = QStringLiteral("Remain editing"), .parent = enter});
        const int arrow = add({.type = rt::ControlType::Group, .text = QStringLiteral("Default action upon arrow key")});
        add({.type = rt::ControlType::Prompt, .text = QStringLiteral("&Arrow:"), .parent = arrow});
        add({.type = rt::ControlType::DropList, .useName = QStringLiteral("?THISARROWSAVE"), .picture = QStringLiteral("@s12"), .parent = arrow});
        add({.type = rt::ControlType::Check, .useName = QStringLiteral("?THISARROWRETAIN"), .text = QStringLiteral("Remain editing"), .parent = arrow});
        add({.type = rt::ControlType::Check, .useName = QStringLiteral("?THISARROWRETAINCOL"), .text = QStringLiteral("&Retain column"), .parent = arrow});
        const int focus = add({.type = rt::ControlType::Group, .text = QStringLiteral("Action upon focus loss")});
        add({.type = rt::ControlType::Prompt, .text = QStringLiteral("&Focus loss:"), .parent = focus});
        add({.type = rt::ControlType::DropList, .useName = QStringLiteral("?THISFOCUSLOSSACTION"), .picture = QStringLiteral("@s12"), .parent = focus});
        add({.type = rt::ControlType::Prompt, .text = QStringLiteral("&Insertion point:")});
        add({.type = rt::ControlType::DropList, .useName = QStringLiteral("?THISEIPINSERT"), .picture = QStringLiteral("@s12")});
        add({.type = rt::ControlType::Prompt, .text = QStringLiteral("Action  on &delete:")});
        add({.type = rt::ControlType::DropList, .useName = QStringLiteral("?THISDELETEACTION"), .picture = QStringLiteral("@s12")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?EIPCLOSEBUTTON"), .text = QStringLiteral("&Close"), .defaultButton = true});
    }
};

// The choice shown for `value` among `values` (the first when none matches).
QString choiceOf(const QStringList &choices, const int *values, int value)
{
    for (int i = 0; i < choices.size(); ++i)
        if (values[i] == value)
            return choices[i];
    return choices.first();
}

// The reverse of choiceOf: the text's place picks the number, so "Prompted" at place 3 of the save
// choices gives 4. A text that is not in the list counts as the first choice.
int valueOf(const QStringList &choices, const int *values, const QString &chosen)
{
    const int at = std::max(0, int(choices.indexOf(chosen)));
    return values[at];
}

// The edit-in-place actions as the window shows them: each drop list's choice is shown in the
// user's language, and read back by its place.
QStringList shown(const QStringList &choices)
{
    static const QStringList english = {"Default", "Always", "Never", "Prompted", "Before", "After", "Append"};
    static const QStringList afrikaans = {"Verstek", "Altyd", "Nooit", "Gevra", "Voor", "Na", "Agteraan"};
    if (!zrv01::inAfrikaans())
        return choices;
    QStringList out;
    // The English word's place finds the Afrikaans one, and a word missing from the list is shown
    // unchanged. The order of the choices is kept, which reading back by place depends on.
    for (const QString &c : choices)
        out << afrikaans.value(english.indexOf(c), c);
    return out;
}

} // namespace

std::unique_ptr<rt::Window> settingsWindow()
{
    return std::make_unique<SettingsWindow>();
}

std::unique_ptr<rt::Window> eipSettingsWindow()
{
    return std::make_unique<EipSettingsWindow>();
}

// Edits the actions in place and writes them back however the window was closed. A caller that
// wants to offer a cancel must pass a copy, as editGlobalSettings does.
void editEipSettings(EipActions &actions)
{
    EipSettingsWindow w;
    // The same translated lists fill the controls and decode them afterwards; decoding with the
    // English lists would turn every Afrikaans choice into the first one.
    const QStringList save = shown(saveChoices()), insert = shown(insertChoices()), del = shown(deleteChoices());
    w.on(rt::Event::OpenWindow, 0, [&] {
        for (const int list : {int(TabSave), int(EnterSave), int(ArrowSave), int(FocusSave)})
            w.setChoices(list, save);
        w.setChoices(InsertList, insert);
        w.setChoices(DeleteList, del);
        // An action packs a choice in its low three bits with flags above: 12 is 4 + 8, shown as
        // "Prompted" with "Remain editing" ticked. The arrow action also uses 16 for keeping the
        // column.
        w.setValue(TabSave, choiceOf(save, saveValues, actions.tab & 7));
        w.setValue(TabRetain, (actions.tab & 8) != 0);
        w.setValue(EnterSave, choiceOf(save, saveValues, actions.enter & 7));
        w.setValue(EnterRetain, (actions.enter & 8) != 0);
        w.setValue(ArrowSave, choiceOf(save, saveValues, actions.arrow & 7));
        w.setValue(ArrowRetain, (actions.arrow & 8) != 0);
        w.setValue(ArrowRetainColumn, (actions.arrow & 16) != 0);
        w.setValue(FocusSave, choiceOf(save, saveValues, actions.focusLoss & 7));
        w.setValue(InsertList, choiceOf(insert, insertValues, actions.insert));
        w.setValue(DeleteList, choiceOf(del, deleteValues, actions.del));
    });
    w.on(rt::Event::Accepted, EipClose, [&] { w.close(rt::response::Completed); });
    (void)w.ask();
    // Packs the controls again, and must do so before kill while the window still holds them. For
    // the arrow, "Always" with both boxes ticked gives 1 + 8 + 16 = 25. A number that no choice
    // stood for is replaced here by that of the first choice.
    actions.tab = valueOf(save, saveValues, w.value(TabSave).toString()) + (w.value(TabRetain).toBool() ? 8 : 0);
    actions.enter = valueOf(save, saveValues, w.value(EnterSave).toString()) + (w.value(EnterRetain).toBool() ? 8 : 0);
    actions.arrow = valueOf(save, saveValues, w.value(ArrowSave).toString()) + (w.value(ArrowRetain).toBool() ? 8 : 0)
        + (w.value(ArrowRetainColumn).toBool() ? 16 : 0);
    actions.focusLoss = valueOf(save, saveValues, w.value(FocusSave).toString());
    actions.insert = valueOf(insert, insertValues, w.value(InsertList).toString());
    actions.del = valueOf(del, deleteValues, w.value(DeleteList).toString());
    w.kill();
}

// Edits the browse's settings, in the session for immediate use and in the attribute object for
// storing. That object may be null; the settings then change for this session only, and the
// wildcards cannot be changed.
void editGlobalSettings(Session &s)
{
    PROATTRIBUTECLASS *a = s.object->BROWSEATTRIBUTE;
    SettingsWindow w;
    const QString separatorBefore = a ? a->VALUE(QStringLiteral("CSVSeparator")) : QString();
    const QString wildcardsBefore = a ? a->VALUE(QStringLiteral("DisableColumns")) : QString();
    // A working copy, filled by position, so the order must follow the members of EipActions.
    // Closing the edit-in-place window changes only this copy; the session receives it on Save.
    EipActions eip{s.arrowAction, s.deleteAction, s.enterAction, s.focusLossAction, s.tabAction, s.eipInsert};
    w.on(rt::Event::OpenWindow, 0, [&] {
        w.setValue(SeparatorEntry, separatorBefore);
        w.setValue(WildcardEntry, wildcardsBefore);
        // Any stored number other than 2 counts as the first filter method.
        w.setValue(MethodOption, s.filterMethod == 2 ? 2 : 1);
        // The radio and the setting are numbered differently: askProcedure 0 is the second radio,
        // edit-in-place, and any other number is the first, the form.
        w.setValue(ModeOption, s.askProcedure == 0 ? 2 : 1);
        w.setHidden(ConfigureEip, s.askProcedure != 0);
    });
    w.on(rt::Event::Accepted, ModeOption, [&] { w.setHidden(ConfigureEip, w.value(ModeOption).toInt() != 2); });
    w.on(rt::Event::Accepted, ConfigureEip, [&] { editEipSettings(eip); });
    // Nothing is written to the session or the attributes before this handler runs, so Cancel has
    // nothing to undo.
    w.on(rt::Event::Accepted, SettingsSave, [&] {
        const QString separator = rt::clipString(w.value(SeparatorEntry).toString()).left(3);
        const QString wildcards = rt::clipString(w.value(WildcardEntry).toString()).left(255);
        if (separator != separatorBefore) {
            if (a)
                a->SET(QStringLiteral("CSVSeparator"), separator);
            // A blank entry brings back the separator the session started with.
            s.csvSeparator = separator.isEmpty() ? s.startSeparator : separator;
        }
        if (wildcards != wildcardsBefore && a) {
            a->SET(QStringLiteral("DisableColumns"), wildcards);
            s.applyDisableColumns();
        }
        const int method = w.value(MethodOption).toInt() == 2 ? 2 : 1;
        // Compares the normalised method, so an unusual stored number such as 0, shown as 1, is
        // not overwritten unless the user really switches.
        if (method != (s.filterMethod == 2 ? 2 : 1)) {
            s.filterMethod = method;
            if (a)
                a->SET(QStringLiteral("FilterMethod"), QString::number(method));
        }
        const int ask = w.value(ModeOption).toInt() == 2 ? 0 : 1;
        // Likewise, any askProcedure other than 0 counts as the form here and keeps its own number
        // while the form stays selected.
        if (ask != (s.askProcedure == 0 ? 0 : 1)) {
            s.askProcedure = ask;
            if (a)
                a->SET(QStringLiteral("AskProcedure"), QString::number(ask));
        }
        s.arrowAction = eip.arrow;
        s.deleteAction = eip.del;
        s.enterAction = eip.enter;
        s.focusLossAction = eip.focusLoss;
        s.tabAction = eip.tab;
        s.eipInsert = eip.insert;
        // The edit-in-place actions are stored without comparing them, and SAVE follows the last
        // SET so that it covers all the settings.
        if (a) {
            a->SET(QStringLiteral("ArrowAction"), QString::number(s.arrowAction));
            a->SET(QStringLiteral("DeleteAction"), QString::number(s.deleteAction));
            a->SET(QStringLiteral("EnterAction"), QString::number(s.enterAction));
            a->SET(QStringLiteral("FocusLossAction"), QString::number(s.focusLossAction));
            a->SET(QStringLiteral("TabAction"), QString::number(s.tabAction));
            a->SET(QStringLiteral("EIPInsert"), QString::number(s.eipInsert));
            a->SAVE();
        }
        // Checked last, whether or not the separator was edited: if the starting separator is
        // blank too, a comma takes over. This comes after SAVE, so the comma applies to the
        // session and is not stored.
        if (rt::clipString(s.csvSeparator).isEmpty()) {
            rt::message(QStringLiteral("Blank SELF.CSVSeparator"), inLanguage("Global Settings", "Globale instellings"),
                        rt::MessageIcon::Exclamation);
            s.csvSeparator = QStringLiteral(",");
        }
        w.close(rt::response::Completed);
    });
    w.on(rt::Event::Accepted, SettingsCancel, [&] { w.close(rt::response::Cancelled); });
    (void)w.ask();
    w.kill();
}

} // namespace zrv01::browse
