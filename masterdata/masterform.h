// The update form of the master-data windows: the window of one record that its master browse
// opens with RequestInsert, RequestChange or RequestView (RequestDelete deletes after FCDELETE
// without a window). A form derives from it and declares its entries in order:
//
//   class EDITLAND final : public MasterForm {
//   public:
//       EDITLAND() : MasterForm("EditLand", "Update a Land", RELATE_MrLand()) {
//           addEntry("&Code:", "Land:LandCode");
//           addLookup("&Farm:", {ACCESS_MrFarm(), "Farm:FarmCodeKey", "Farm:FarmCode", "Farm:FarmNumber",
//                                "Farm:Description", "Land:FarmNumber", [] { FARMS(); }});
//           addEntry("&Description:", "Land:Description");
//           setPriming([] { LAND().Units = 1; });
//       }
//   };
//
// Controls: per entry a prompt and the entry; per lookup a prompt, the code entry, the lookup
// button ("...") and the other record's description; then OK, Cancel and Help where the form
// has it. Entries (and a lookup's hidden number) recall the record this form last completed on
// this thread with the history key (Ctrl+'). The runtime's UpdateForm copies fields and controls
// both ways, primes new records (showing the number they will most likely get; nothing is
// written before OK) and writes through the primary file's relation manager.
//
// A code lookup:
//   - the code accepted and not blank: the other file is read by its code key; found, its number
//     goes into this record, its code back into the entry and the focus to the next control
//     (after Enter or Tab only: a control the user chose keeps the focus); not found, the lookup
//     button is pressed for the user;
//   - the lookup button: the other file's master browse as a lookup; on ResponseCompleted its
//     number into this record and its code into the entry; cancelled, nothing changes;
//   - OK refuses while the entry shows another code than the one of the record this record
//     holds, and opens the list (rt::UpdateForm::addCodeEntry);
//   - when the form opens and after every event, the other record is read again by the number
//     this record holds, so the description shows it (blank when nothing matches); the code
//     entry is filled from it when the form opens, after the lookup's own events and when the
//     number changed, never over a code the user completed whose Accepted still waits;
//   - without a code entry (codeEntry false) only the button chooses, and a choice moves the
//     focus to the control after it instead of OK.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "zrv04_export.h"

class QRect;
class QSize;

namespace rt {
class FileManager;
class RelationManager;
class UpdateForm;
class Window;
} // namespace rt

namespace zrv04 {

struct CodeLookup
{
    rt::FileManager &file;         // the other file
    QString codeKey;               // "Farm:FarmCodeKey"
    QString codeField;             // "Farm:FarmCode"
    QString numberField;           // "Farm:FarmNumber"
    QString descriptionField;      // "Farm:Description"
    QString recordField;           // this record's field that takes the number ("Land:FarmNumber")
    std::function<void()> browse;  // the other file's master browse, called as a lookup
    // False: no code entry, only the button and the description (the number this record holds
    // shows in a hidden entry after them); a choice moves the focus on from the button.
    bool codeEntry = true;
    // True: a code found or chosen moves the focus on to the control after the lookup's
    // description instead of OK.
    bool focusNext = false;
};

// When `entry` (whose prompt is the control before it) is blank: tells the user, in the program's
// language and naming the prompt, that the code may not be blank, selects the entry and answers
// true. For forms that check their entries themselves.
ORVA_ZRV04_EXPORT bool refuseBlankCode(rt::Window &window, int entry);

class ORVA_ZRV04_EXPORT MasterForm
{
public:
    MasterForm(const QString &procedureKey, const QString &caption, rt::RelationManager &relate);
    virtual ~MasterForm();
    MasterForm(const MasterForm &) = delete;
    MasterForm &operator=(const MasterForm &) = delete;

    // Runs the form with the request in GLOBALREQUEST; the answer is also in GLOBALRESPONSE.
    int run();
    // The window as run() opens it, its controls declared and nothing read (the translation
    // build and text capture open it so).
    std::unique_ptr<rt::Window> declareWindow() const;

protected:
    // ---- settings (in the constructor) ----
    // A prompt and an entry bound to a field (its picture unless given); the entry's number.
    int addEntry(const QString &prompt, const QString &field, const QString &picture = QString(),
                 bool history = true);
    int addCheck(const QString &text, const QString &field);
    // A prompt and a multi-line entry bound to the file's memo; the entry's number.
    int addMemo(const QString &prompt);
    // A panel (a frame without text) as the next control; its number.
    int addPanel();
    // A prompt and a button of the form's own (its handler goes in prepare()); the button's number.
    int addButton(const QString &prompt, const QString &text);
    // A prompt and a read-only entry bound to no field, which prepare() fills (another record's
    // description); the entry's number. Without a prompt only the entry is declared.
    int addDisplay(const QString &prompt, const QString &picture);
    // A code entry with its lookup button and description; the code entry's number (the button
    // and the description follow it).
    int addLookup(const QString &prompt, const CodeLookup &lookup);
    // The tool tip and status text of a declared control.
    void setTip(int control, const QString &tip, const QString &message = QString());
    // The field that holds the record's code, its unique key: a blank code is refused on OK with
    // a message naming its prompt, and the focus goes to its entry.
    void setCodeField(const QString &field);
    // The form's own priming of a new record (after the browse primed it), and adding in series.
    void setPriming(std::function<void()> priming);
    void setAddsInSeries(bool inSeries);
    // A Help button ("?Help") after Cancel, which opens the form's help page.
    void addHelpButton();
    // A relation manager opened while the form is open besides the primary file's.
    void openAlso(rt::RelationManager &relate);
    // Lays the form out by design instead of one control under another: `at` gives each control
    // its rectangle in dialog units (OK, Cancel and Help too, numbered after the last declared
    // control) and `size` is the window's designed size. For a form too tall for one column.
    void setDesign(QSize size, std::function<QRect(int control)> at);

    virtual void prepare(rt::Window &window, rt::UpdateForm &form);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zrv04
