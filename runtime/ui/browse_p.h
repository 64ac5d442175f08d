// Internal to the browse: the state behind Browse, shared by browse.cpp (settings, update calls,
// select and delete) and browselist.cpp (the page, scrolling, locators, header sorting and the
// list widget's keys and thumb).
//
// Invariants: (1) `page` holds at most `pageRows` rows in the order in force, `sel` indexes it
// (-1 only when it is empty); (2) the list control shows exactly `page`; (3) while a row is
// highlighted, the primary buffer holds that row's record as it was read.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QStringList>
#include <QVariant>

#include "runtime/core/threadcontext.h"
#include "runtime/ui/browse.h"
#include "runtime/records/browseview.h"

class QTreeWidget;

namespace rt {

class ListFormat;

namespace browsedetail {

// Codes of the AlertKey events that the list widget posts for the browse (beyond Qt's keys).
inline constexpr int HeaderClickBase = 0x00E00000;  // + column, with the modifiers held
inline constexpr int LocatorCharBase = 0x00D00000;  // + the character typed
inline constexpr int LocatorBackspace = 0x00D0FFFF;
inline constexpr int ThumbBase = 0x00C00000;        // + 0..1000: the thumb dragged there
inline constexpr int RowClickBase = 0x00B00000;     // + row: Ctrl/Shift+click, with the modifiers
inline constexpr int RowDoubleClickBase = 0x00A00000;  // + row: double-click, with the modifiers
inline constexpr int PopupMenu = 0x00C0FFFF;        // the list's context menu asked for
inline constexpr int RefusedInsert = 0x00C0FFFE;    // Insert or Delete pressed while its button
inline constexpr int RefusedDelete = 0x00C0FFFD;    // is disabled
inline constexpr int FollowFiles = 0x00C0FFFC;      // someone wrote to the list's files: read again
// How often a list on screen looks whether someone wrote to its files since it read its page.
inline constexpr int FollowMs = 1000;
inline constexpr int CodeMask = 0x00FFFFFF;

// browsekeys.cpp: the list widget `tree` of list control `list` posts its keys, wheel, context
// menu and (with `rowClicks`) Ctrl/Shift/double clicks on rows to `window`; Insert and Delete
// press the buttons `insert` and `del` (0: none) or say they are refused.
void watchListKeys(Window &window, int list, QTreeWidget *tree, int insert, int del, bool rowClicks);
// browsekeys.cpp: the thumb bar of list control `list` (posts its moves; scrolls nothing itself),
// and its thumb placed at 0..1000.
QScrollBar *makeThumbBar(Window &window, int list);
void placeThumb(QScrollBar *bar, int thumb);

struct Order
{
    int key = 0;
    int locatorField = -1;
    LocatorKind locator = LocatorKind::Incremental;
    LocatorCase locatorCase = LocatorCase::Key;
    int entry = 0;
    struct Range
    {
        int field;
        const RecordFile *source;
        int sourceField;
        QVariant value;
    };
    std::vector<Range> ranges;
    std::vector<BrowseSortColumn> after;   // ordered by after the key's components
    QString filter;
};

struct Column
{
    int field;
    int join;
    Browse::ColumnValue value = {};   // set: the procedure works the value out (field -1)
};

} // namespace browsedetail

struct Browse::Private
{
    Browse *q = nullptr;
    Window *window = nullptr;
    int list = 0;
    BrowseView *view = nullptr;
    RelationManager *relate = nullptr;
    int request = 0;

    int selectControl = 0, insertControl = 0, changeControl = 0, deleteControl = 0, closeControl = 0;
    int sheet = 0;
    std::map<int, int> tabOrders;
    std::vector<browsedetail::Order> orders;
    int order = 0;                    // index into orders
    std::vector<browsedetail::Column> columns;
    std::vector<browsedetail::Column> hidden;
    QStringList icons;
    CellStyle cellStyle;
    int pageRows = 0;

    std::function<void()> update;
    std::function<bool(int)> allowed;
    std::function<bool()> confirmDelete;
    std::function<void()> deleteAction;
    std::function<void()> ownMenu;    // replaces the menu of the buttons' actions
    struct MenuItem
    {
        std::function<QString()> text;
        std::function<bool()> enabled;
        std::function<void()> chosen;
    };
    std::vector<MenuItem> menuItems;   // the procedure's own, after the buttons' actions
    bool reservesNewRecords = false;
    qint64 addedInSeries = 0;         // the record a form adding in series saved last, while asked
    std::vector<std::function<void()>> afterRefresh;
    RowClick rowClick;
    std::function<bool()> selectCheck;
    EditInPlace *eip = nullptr;

    std::vector<BrowseRow> page;
    int sel = -1;
    QString locator;
    struct SortColumn { int column; bool descending; };
    std::vector<SortColumn> headerSort;
    QStringList baseHeaders;          // the list's headers without the order marks
    QStringList markedHeaders;        // what setHeaders() last showed, marks and all
    QByteArray savedBuffer;           // the buffer as the caller left it (lookups put it back)
    QPointer<QScrollBar> thumbBar;    // the list's scroll bar (a ThumbBar)
    std::vector<QByteArray> marks;    // the primary and joined files' data marks when the page
                                      // was last read (RecordFile::dataMark)
    std::vector<QByteArray> reading;  // the marks taken as the read in progress began

    std::vector<QByteArray> fileMarks() const;
    // Taken before a page is read, so that a commit during the read counts as after it.
    void beginRead() { reading = fileMarks(); }
    // Someone wrote to the list's files since its page was read.
    bool changedSinceRead() const { return !marks.empty() && fileMarks() != marks; }
    // A list on screen follows what any connection commits to its files, focused or not: its
    // timer compares the files' marks (see changedSinceRead) and, when they moved, has the
    // list's own thread read the page again (FollowFiles). An idle list reads nothing.
    bool followPending = false;       // FollowFiles posted and not yet handled
    bool followMeanwhile = false;     // followCovered() posted and not yet run
    QPointer<QTimer> followTimer;     // owned by the list's widget; stopped with the browse
    void startFollowing(QWidget *listWidget);
    void follow();                    // FollowFiles: the page again, the user's row kept
    // A page the list made from its first height (the window not yet laid out) grows, by the same
    // look, to the rows the list shows once it is laid out or made larger, so that the first page
    // fills it; a page the caller gave (setPageRows) keeps its size.
    bool pageFitsList = false;        // pageRows follows the list's height
    bool regrow = false;              // the list shows more rows than a page holds: read it again
    int rowsShown(QWidget *listWidget) const;
    // The same while a window of the thread is open over the list's (a form, a lookup): run by
    // that window between its events, giving every file of the thread back as it found it.
    void followCovered();

    RecordFile &file() const { return view->primary(); }
    bool selecting() const { return request == request::Select; }
    int rowsPerPage() const { return pageRows > 0 ? pageRows : 10; }

    void applyOrder();
    QVariantList rowValues(const BrowseRow &row, const ListFormat &format) const;
    // The list's format as last parsed, and the text it was parsed from.
    QString shownFormatText;
    std::shared_ptr<const ListFormat> shownFormat;
    void show();
    // Invariant (3): the highlighted row's record stands in the buffer.
    void takeHighlighted();
    // Fills a short page with the rows before its first one, so that a page near the end of the
    // order is still full; the highlighted row stays the same row.
    void topUp();
    void fillFromStart(bool atEnd);
    void locate(const QString &text);
    void showFrom(std::vector<BrowseRow> rows);
    void refreshed();
    void updateButtons();
    // A request the user's rights refuse, asked for by key or mouse: says so, naming the button
    // by its caption. False when the rights allow it (the button is off for another reason).
    bool tellRefused(int request, int control);
    void setHeaders();
    void headerClicked(int column, int modifiers);
    void reorder();
    // The list's menu: the actions its buttons offer now.
    void popupMenu();
    int orderForTab(int tab) const;
    void open();
};

} // namespace rt
