// Edit in place: a browse whose records are inserted and changed in the rows of the list itself.
// The row under edit has an entry box over each editable cell; their texts are the row's own
// buffer, and the record is written only when the row is saved (a whole row at a time, never a
// cell at a time), through the browse's relation manager. A row that fails to save stays open.
//
// Row states:
//
//     IDLE --edit(Insert): a new primed row (auto-number reserved) --> EDITING (new)
//     IDLE --edit(Change): the highlighted row --> EDITING (existing)
//     EDITING --save (Enter, Tab past the last column, focus leaving the row, a click on another
//             row, the window closing, Up/Down)--> IDLE, or EDITING on the row above/below with
//             "remain editing"; the highlight goes to the row clicked
//     EDITING --Esc--> IDLE (a new row disappears and its reserved record is removed)
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "runtime_export.h"

namespace rt {

class Browse;
struct WindowEvent;

// What a key does to the row under edit: one of the first four, plus the flags.
namespace eipaction {
constexpr int Default = 0;       // ask whether to save (Yes, No, Cancel)
constexpr int Always = 1;        // save without asking
constexpr int Never = 2;         // abandon the row's changes
constexpr int Prompted = 4;      // ask whether to save
constexpr int Remain = 8;        // go on editing the next row (arrows: the row above or below)
constexpr int RetainColumn = 16; // ... in the same column
} // namespace eipaction

// Where Insert opens the new row: after or before the highlighted row, or after the last row of
// the list (which is brought into view first).
namespace eipinsert {
constexpr int After = 0;
constexpr int Before = 9;
constexpr int Append = 10;
} // namespace eipinsert

class ORVA_RUNTIME_EXPORT EditInPlace
{
public:
    // Takes over Insert and Change of `browse`.
    explicit EditInPlace(Browse &browse);
    ~EditInPlace();
    EditInPlace(const EditInPlace &) = delete;
    EditInPlace &operator=(const EditInPlace &) = delete;

    // ---- settings ----
    // Columns (0-based) that get an entry box: by default every column of a primary field. An
    // editable column of a joined file is never written into the record: the procedure's hooks
    // take its text.
    void setEditable(int column, bool editable);
    // The code column: its entry takes upper-case input.
    void setUpperCase(int column);
    // The actions of Enter, Tab past the last column, focus leaving the row, and Up/Down.
    void setActions(int enter, int tab, int focusLoss, int arrow);
    // Where a new row opens (eipinsert; default After).
    void setInsertPoint(int point);
    // What Delete does: Always deletes the highlighted record without asking, Prompted (and
    // Default) asks the browse's confirmation first, Never deletes nothing (Delete is disabled).
    // The record goes through the browse's relation manager, whose rules hold. Default Prompted.
    void setDeleteAction(int action);
    int deleteAction() const;
    // Runs after the row's values are in the record buffer and before it is written (the code
    // column copies the parent's key into the row here).
    void setBeforeSave(std::function<void()> hook);
    // Runs after `beforeSave`; false: the row is not written and stays open (the hook tells why).
    void setSaveCheck(std::function<bool()> check);
    // Writes the row in place of the relation manager's insert or update (isNewRow() says which),
    // for a row that must be stored in one transaction with other records. False: nothing was
    // written and the row stays open; the writer has told the user why.
    void setWriter(std::function<bool()> writer);
    // Runs after a row was written and the list read again (the record is in the buffer).
    void setAfterSave(std::function<void()> hook);
    // Runs when a key completes or leaves a cell (Tab, Shift+Tab, Enter, Up, Down; not Esc), with
    // the cell's column, before the key's own work; false keeps the entry on that cell and the
    // key does nothing more. The hook may change the row's texts (setText).
    void setCellDone(std::function<bool(int column)> hook);
    // A column that may not be left blank: saving a row with it blank shows `message` (the
    // caller's text, in the program's language), keeps the row open and puts the focus there.
    void setRequired(int column, std::function<QString()> message);

    // ---- running ----
    // Opens a new row (Insert) or the highlighted row (Change); false when none opened.
    bool edit(int request, int column = -1);
    bool isEditing() const;
    bool isNewRow() const;
    int column() const;                   // the column whose entry has the focus
    QString text(int column) const;       // an entry's text
    void setText(int column, const QString &text);
    // The keys as the entries report them.
    enum class Key : quint8 { Enter, Tab, BackTab, Up, Down, Escape, FocusLoss };
    void key(Key key);
    // Saves the row (false: the write failed and the row stays open) or abandons it.
    [[nodiscard]] bool save();
    void abandon();
    // Leaves the row other than by one of its keys (focus going elsewhere, a click on another
    // row, its window closing): saved, or asked about first where the focus-loss action asks (No
    // abandons it). False when the row stays open (Cancel, or a save that failed): it is the
    // list's current row again and its cell has the focus. True when no row is open.
    [[nodiscard]] bool leave();

    bool filterEvent(const WindowEvent &event);   // called by the browse

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rt
