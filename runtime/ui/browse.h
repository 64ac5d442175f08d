// The browse: a list control of a window that shows the rows of a BrowseView a page at a time,
// with one sort order per tab, locators, column-header sorting, the Select, Insert, Change and
// Delete buttons, the update-procedure call and the lookup answer. Master browses, selection
// lists and child lists are settings of this one class (see BrowseProcedure for the standard
// window); what a procedure adds it adds through the window's handlers and the hooks below.
//
// States of one browse:
//
//     SET UP --window opens (open())--> SHOWING --Select / Close--> CLOSED
//       SHOWING: a page of rows, one highlighted; an update call or a row edit runs nested and
//       the list is read again afterwards (refresh(), the changed record highlighted), and after
//       each record a form adding in series saved (refreshAsking()). When any connection (another
//       window, thread or station) committed to a file the list shows, the page is read again,
//       the highlighted record kept: at once when the window becomes active, and within about a
//       second while the list is on screen, focused or not (not while a row is edited in place;
//       a list whose files nobody wrote to reads nothing).
//
// Keys on the list: arrows, Page Up/Down, Home and End move the highlight and read further pages;
// printable characters feed the locator (Backspace takes one back); Insert and Delete press their
// buttons; Enter or a double-click means Select under RequestSelect, otherwise Change. A click on
// a column header sorts by it (Ctrl+click adds a column or reverses one, Shift+click goes back
// to the tab's key order). A right click opens a menu of the actions the buttons offer.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariant>

#include "runtime_export.h"

namespace rt {

class BrowseView;
struct WindowEvent;
class EditInPlace;
class RecordFile;
class RelationManager;
class Window;
struct BrowseRow;

// Record navigation asked of an open update form through VCRREQUEST: the form saves, closes, and
// the browse opens it again on the neighbouring record.
namespace vcr {
constexpr int None = 0;
constexpr int Forward = 1;
constexpr int Backward = 2;
constexpr int PageForward = 3;
constexpr int PageBackward = 4;
constexpr int First = 5;
constexpr int Last = 6;
} // namespace vcr

enum class LocatorKind : quint8 {
    None,
    Step,         // one character: the first row at or after it
    Incremental,  // typed text, at most 39 characters
    Entry,        // the value of an entry control, when it is accepted
};

// How a locator treats letter case: as its key does (a key that ignores case takes the text in
// upper case), always in upper case, or as typed.
enum class LocatorCase : quint8 { Key, Upper, AsTyped };

// Colours (0xRRGGBB, -1 the list's own) and icon (1-based in the list's icons, 0 none) of a cell.
struct CellLook
{
    int text = -1;
    int background = -1;
    int selectedText = -1;
    int selectedBackground = -1;
    int icon = 0;
};

class ORVA_RUNTIME_EXPORT Browse
{
public:
    // The browse of list `list` of `window` over `view`; inserts, changes and deletes go through
    // `relate`, the primary file's relation manager. Takes the window's request from
    // GLOBALREQUEST now (RequestSelect makes it a lookup, RequestView a view-only list).
    Browse(Window &window, int list, BrowseView &view, RelationManager &relate);
    ~Browse();
    Browse(const Browse &) = delete;
    Browse &operator=(const Browse &) = delete;

    // ---- settings (before the window opens) ----
    void setSelectControl(int control);     // hidden unless selecting
    void setInsertControl(int control);
    void setChangeControl(int control);
    void setDeleteControl(int control);
    void setCloseControl(int control);      // Close: Cancelled when selecting, else Completed
    // The sheet whose tabs choose the sort orders; tab n (1-based) uses order n unless mapped.
    void setSheet(int sheet);
    void mapTab(int tab, int order);
    // A sort order on a key of the primary file, its locator on `locatorField` (-1: the key's
    // first free component); returns its number (1, 2, ...).
    int addSortOrder(int key, int locatorField = -1, LocatorKind locator = LocatorKind::Incremental,
                     int entryControl = 0);
    // Limits of an order: a primary field equal to a field of another buffer (a parent) or to
    // a fixed value; a filter expression read against the buffers at every refresh.
    void addRange(int order, int field, const RecordFile &source, int sourceField);
    void addRangeValue(int order, int field, const QVariant &value);
    // Replaces the value of the fixed range on `field` of an order (a tab limited to the record
    // the user chose last); the list shows it from its next refresh(true).
    void setRangeValue(int order, int field, const QVariant &value);
    // A column that orders an order's rows after its key's components (points, highest first).
    void addOrderColumn(int order, int field, bool descending);
    void setFilter(int order, const QString &filter);
    // The letter case of an order's typed locator text (default: the key's).
    void setLocatorCase(int order, LocatorCase letterCase);
    // Columns in the order of the list format: a field of the primary file (join -1) or of a
    // join of the view; then the hidden fields that follow the columns in each row.
    void addColumn(int field, int join = -1);
    // A column whose value the procedure works out from each row read (the primary record and
    // the joined ones), in its place among the columns; its header does not sort the list, and
    // it is not edited in place.
    using ColumnValue = std::function<QVariant(const BrowseRow &row)>;
    void addColumnValue(ColumnValue value);
    void addHidden(int field, int join = -1);
    int columnCount() const;
    int columnField(int column) const;
    int columnJoin(int column) const;
    // The icons a cell style may name, and the style (colours, icon) of each shown cell.
    void setIcons(const QStringList &icons);
    using CellStyle = std::function<void(const BrowseRow &row, int column, CellLook *look)>;
    void setCellStyle(CellStyle style);
    // Rows shown per page (default: as many as the list shows, at least 5).
    void setPageRows(int rows);

    // The update procedure: called with GLOBALREQUEST set, it leaves its answer in
    // GLOBALRESPONSE. None: Insert and Change do nothing (or edit in place, see EditInPlace).
    void setUpdateProcedure(std::function<void()> procedure);
    // Whether the user may make a request now (the rights of Insert, Change, Delete); a refused
    // request answers ResponseCancelled without calling anything. Default: all allowed.
    void setRequestAllowed(std::function<bool(int request)> allowed);
    // Whether the rights allow `request` now (true without a check set).
    [[nodiscard]] bool requestAllowed(int request) const;
    // The delete confirmation; default: a Yes/No question.
    void setConfirmDelete(std::function<bool()> confirm);
    // What deletes the record read after the user confirmed; default: the relation manager's
    // delete. The action tells the user itself when it fails.
    void setDeleteAction(std::function<void()> action);
    // The list's right-click menu in place of the browse's own menu of its buttons' actions.
    void setPopupMenu(std::function<void()> menu);
    // An item of the procedure's own at the end of the list's menu, after the buttons' actions:
    // its text (asked each time, for the current language), whether it may be chosen now (shown
    // disabled otherwise) and what choosing it does.
    void addMenuItem(std::function<QString()> text, std::function<bool()> enabled, std::function<void()> chosen);
    // Clicks on a row that the procedure takes instead of the list: Ctrl+click and Shift+click
    // (`modifiers` as Qt gives them) and double-clicks; `row` is 0-based in page(). Set before
    // the window opens; without it a double-click is Enter.
    using RowClick = std::function<void(int row, int modifiers, bool doubleClick)>;
    void setRowClick(RowClick handler);
    // Asked before Select takes the highlighted row (button, Enter, toolbar or double-click):
    // false keeps the list open, after the check has told the user why.
    void setSelectCheck(std::function<bool()> check);
    // A new record is added with its auto-number before the update procedure opens (see
    // reserveNewRecord), for a record whose children are written while its form is still open
    // and must carry its number. Off by default: nothing is written before OK.
    void setReservesNewRecords(bool on);
    // Runs after every refresh of the list (rights disable what they refuse here).
    void addAfterRefreshHook(std::function<void()> hook);

    // ---- running ----
    int request() const;          // the window's request
    bool selecting() const;
    BrowseView &view() const;
    RelationManager &relation() const;
    Window &window() const;
    int list() const;
    int currentOrder() const;     // 1-based
    void selectOrder(int order);  // as choosing its tab does
    // Sorts by list columns (0-based; negative: descending), as header clicks do; empty: the
    // tab's key order again.
    void sortByColumns(const std::vector<int> &columns);
    QStringList headers() const;  // with their sort marks

    // Reads the list again from its first row (force: from the start of the order).
    void refresh(bool force = false);
    // Shows the page that holds the record at `position` and highlights it (else the first row).
    void refreshAt(qint64 position);
    // The page and the highlighted row (0-based; -1 when the list is empty).
    const std::vector<BrowseRow> &page() const;
    int highlighted() const;
    void highlight(int row);
    // Moves the highlight as the list keys do (ScrollUp ... ScrollBottom events), reading pages.
    void scroll(int event);
    // Locator text now, and typing into the locator.
    QString locatorText() const;
    void typeLocator(const QString &characters);
    void backspaceLocator();
    // Moves to the row that the scroll thumb at 0..1000 stands for, and where the thumb stands.
    void jumpToThumb(int thumb);
    int thumb();

    // Reads the highlighted row's record into the primary buffer (fresh from the file, so that a
    // change writes over what is stored). False when there is none or it is gone, also when
    // another record took its place (see sameRecord).
    [[nodiscard]] bool fetchHighlighted();
    // The update call: rights, view mode, priming (insert) or fetching (change, delete), the
    // update procedure, then the list read again. Returns the response.
    int ask(int request);
    // The delete of the Delete button: confirmation, delete through the relation manager, refresh.
    void deleteHighlighted();
    // Select: the highlighted row into the buffer and the window closed with ResponseCompleted.
    void selectHighlighted();

    // Priming of a new record: buffer cleared, the auto-number it will most likely get shown
    // (nothing is written), range fields set. With reservations on, the record is added now so
    // that its number is drawn; false when that failed.
    bool primeNewRecord();
    // The edit-in-place manager that takes Insert and Change instead of an update procedure,
    // and the page rows it adds for a new row and takes away again.
    void setEditInPlace(EditInPlace *eip);
    EditInPlace *editInPlace() const;
    void insertPageRow(int at, const BrowseRow &row);
    void removePageRow(int at);

    // Called by the window's event filter; public for EditInPlace.
    bool filterEvent(const WindowEvent &event);

    // The list whose update procedure runs now on this thread (a form that adds in series to
    // `file`) reads its page again with the record at `position` highlighted; nothing when no
    // update call runs or that list shows another file. The buffer is left holding that record.
    static void refreshAsking(const RecordFile &file, qint64 position);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rt
