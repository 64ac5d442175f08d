// The update form: the window of one record, opened by its browse with RequestInsert,
// RequestChange, RequestDelete or RequestView. Controls are bound to the primary file's fields
// once; the form copies the record into them when it opens and back when OK is pressed, and
// writes through the relation manager (whose messages report a refused write; the form then stays
// open with the user's entries).
//
//   request   opens          OK                                   Cancel / close box
//   Insert    yes (primed)   insert; closes, or primes the next   Cancelled, nothing written
//                            one when adding in series
//   Change    yes            writes only when the record differs  Cancelled, nothing written
//                            from the copy taken at opening
//   View      yes            closes, writes nothing               Cancelled
// OK (but under View) runs the entries' leave rules first (setLeaveRule).
// Esc is Cancel, except that on a changed form it first asks whether to leave the changes.
//   Delete    no: confirmation, then delete through the relation manager
//
// A new record's auto-number is a promise, not a row: the form shows the number the record will
// most likely get and nothing is written until OK. When another station took that number
// meanwhile, the record takes the next free one, and every field the priming derives from the
// number (an agent's code) follows it unless the user changed it; the user is told when a value
// the form shows changed so. The number is checked and the record added in one transaction, so
// no other station can take the number between the two. A record its browse reserved (see
// reserveNewRecord below) or the form wrote before OK is written over on OK instead, and removed
// on Cancel; that OK puts only the user's entries over it, as after a change by another station,
// so that what others stored in it meanwhile (a payment's paid total, a mark) stays.
//
// A record another station deleted while its form was open is told once at OK, as such; the
// entries stay until Cancel. The record a form changes, reserved or wrote early is found again by
// what identifies it (its unique keys as read or written, see sameRecord), never by its position
// alone: a record another station added in its place after deleting it is neither written over
// nor removed, and counts as deleted.
//
// While a changed record is open, the frame's record-navigation buttons save it like OK and leave
// their request in VCRREQUEST, so that the browse opens the form again on the neighbour.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QtGlobal>

#include "runtime_export.h"

class QByteArray;

namespace rt {

class FileManager;
class RecordFile;
class RelationManager;
class Window;

class ORVA_RUNTIME_EXPORT UpdateForm
{
public:
    // Takes the request from GLOBALREQUEST and clears GLOBALREQUEST and GLOBALRESPONSE.
    UpdateForm(Window &window, RelationManager &relate);
    ~UpdateForm();
    UpdateForm(const UpdateForm &) = delete;
    UpdateForm &operator=(const UpdateForm &) = delete;

    // ---- settings ----
    void bind(int control, int field);            // a field of the primary file
    // A memo control (ControlType::Text) bound to the primary file's memo; a text longer than the
    // memo holds is cut to it. A change of the memo alone is a change of the record.
    void bindMemo(int control);
    void setOkControl(int control);
    void setCancelControl(int control);
    // Sets the fields of a new record (after the browse primed it, and for each record added in
    // series).
    void setPriming(std::function<void()> priming);
    void setAddsInSeries(bool inSeries);
    // Entry controls whose values the history key puts back from the record last completed.
    void setHistoryFields(const std::vector<int> &controls);
    // The delete confirmation of RequestDelete; default: a Yes/No question.
    void setConfirmDelete(std::function<bool()> confirm);
    // Writes the record on OK in place of the relation manager's insert or update, for a record
    // that is written in one transaction with others. It returns false after telling the user
    // why (what it wrote rolled back); the form then stays open with the user's entries. A record
    // chosen in the form and gone since (RelationManager::choiceRefused()) may be left for the
    // form to tell: it does when the write showed no message.
    void setWrite(std::function<bool()> write);
    // Removes a new record that was written before OK (writeNewRecordNow) and is not to be
    // saved, together with what was written for it (a note's lines, their stock given back), in
    // place of removing the record alone. It returns false when nothing could be removed, after
    // telling the user why: the record and what belongs to it then stay whole.
    void setRemoveWritten(std::function<bool()> remove);
    // Works out in the buffer, inside the transaction of each write of the form's record (insert,
    // change, or the write over a record written before OK), the figures that follow from others
    // (a total of the record's lines as they stand on file), on the record as it is written: the
    // user's entries merged with what other stations stored meanwhile, never the form's own copy.
    // False fails the write, with its reason on the thread (the managers say it).
    void setWorkOut(std::function<bool()> workOut);

    // A code entry with a lookup button for a field that holds another file's record number:
    //  - a code typed and accepted (left, or Enter, which never presses OK there) is looked up
    //    by the code key; found, its number goes into the form's record and the focus to `next`
    //    when the code was accepted by Enter or Tab (see movesOn); not found, the lookup button is
    //    pressed for the user (pressLookup), with the typed code in the other buffer so the list
    //    opens there (a blank code does nothing);
    //  - the button calls `lookup` (the other file's browse) with RequestSelect; a chosen record's
    //    number goes into the form's record, its code into the entry, the focus to `next` as
    //    movesOn says;
    //  - when the form opens and after every change of the number, the other record is read by
    //    its number, so the entry and the `display` control (0: none) show its code and
    //    `descriptionField`; a number that matches nothing leaves both blank;
    //  - it is a code entry of the form (addCodeEntry) whose held code is the code of the record
    //    its number names.
    struct CodeLookup
    {
        int entry = 0;              // the code entry
        int button = 0;             // the lookup button
        int display = 0;            // a control that shows the other record's description, or 0
        FileManager *other = nullptr;
        int codeKey = 0;            // the other file's code key and field
        int codeField = 0;
        int numberKey = 0;          // its number key and field
        int numberField = 0;
        int descriptionField = -1;
        int recordField = 0;        // the field of the form's record that holds the number
        int next = 0;               // the control that gets the focus after a choice
        std::function<void()> lookup;
    };
    void addCodeLookup(const CodeLookup &lookup);

    // A code entry with its lookup button. OK saves what the form shows: it refuses while an
    // enabled entry shows another text than the code of the record the form holds for it (a code
    // that matches nothing, its list left without a choice; a code typed over the one taken, or
    // cleared), selects that entry and presses its button, so that the list opens once and the
    // next OK saves what is chosen. `heldCode` gives the code of the record the form holds for
    // the entry, as the form took it: empty when it holds none, std::nullopt when its record is
    // gone (a record another station changed or deleted under the code shown is left to the
    // write, which names it; an entry that shows no code for it asks for a choice). `onFile`
    // gives that record's code as on file now (std::nullopt: gone); without it, `heldCode`
    // stands for both. After a write refused because a record chosen in the form was replaced or
    // deleted by another station, every entry that does not show its record's code as on file is
    // emptied, so that the next OK asks for a choice rather than being refused again in the same
    // words. addCodeLookup registers its entries itself; a form whose code entry takes its
    // record itself (a VAT code or a note number held in the form's own record, a lookup of its
    // own) registers it here, and uses pressLookup and movesOn as the lookups do.
    void addCodeEntry(int entry, int button, std::function<std::optional<QString>()> heldCode,
                      std::function<std::optional<QString>()> onFile = {});
    // A code typed into the code entry `entry` matches nothing: its lookup button is pressed for
    // the user, once (not again when OK finds the entry wrong meanwhile), unless the user left
    // the entry for OK or Cancel: OK's refusal then opens the list, and Cancel needs none.
    void pressLookup(int entry);
    // Whether a record taken for the code entry `entry` (its code accepted, or chosen from the
    // list its button opened) sends the focus on to the control the form sets after it: yes when
    // the code was accepted by Enter or left by Tab, or when the user pressed the lookup button;
    // no when the user left the entry for a control of their choosing (a click, an Alt letter,
    // Shift+Tab), which keeps the focus, and after OK's refusal, which leaves it in the entry.
    bool movesOn(int entry) const;

    // A rule of the entry `control` that runs whenever the entry is left, typed into or not (an
    // amount's VAT worked out when its VAT status is left): the focus going from it to another
    // control, or the entry accepted. OK accepts every field before it writes, and accepting a
    // field is leaving it: OK first runs the rule of every enabled entry that has one, in the
    // order of the controls, the entries the user never reached included; the entry the focus
    // left for OK runs its rule there, once. A rule that answers false there keeps the form open
    // and writes nothing (it told the user why, or opened a lookup); the rules after it do not
    // run. A rule works from the entries as they stand, and must change nothing when nothing it
    // works from changed since it last ran, for OK runs it again.
    void setLeaveRule(int control, std::function<bool()> rule);
    // While OK runs the leave rules before it writes.
    bool acceptingAll() const;

    // ---- running ----
    int request() const;
    // Opens the window (or deletes, under RequestDelete), runs it, and leaves the answer in
    // GLOBALRESPONSE as well as returning it.
    int run();
    // The controls from the buffer, and the buffer from the controls (false: a value does not
    // fit its field; the buffer keeps what fitted).
    void showRecord();
    [[nodiscard]] bool takeRecord();
    // OK as the button does it; Cancel likewise.
    void completeForm(int vcrRequest = 0);
    void cancelForm();
    // Insert: writes the new record now, with the entries as they stand, for children that must
    // carry its auto-number while the form stays open (a note and its lines). OK then writes over
    // it and Cancel removes it. True when written now, or written before and still on file as
    // written (or not an insert); false when the managers refused, and said why, or when another
    // station deleted the record written before (the user is told; the entries stay).
    [[nodiscard]] bool writeNewRecordNow();
    // For a form that shows what hangs on its new record written before OK (a reconciliation's
    // linked lines, a delivery's loads): reads, as the form now shows them, what removing the
    // record would touch, so that its Cancel (or its removal when the thread ends) takes only those
    // and refuses when another window or station added, changed or took one meanwhile. Until the
    // first call, nothing hangs on it. False when they could not be read (said by the managers).
    [[nodiscard]] bool readWrittenChildren();
    // Whether the record in the buffer is the new record this insert wrote before OK
    // (writeNewRecordNow) or its browse reserved, by what identifies it (sameRecord): a form that
    // removes that record itself reads it first and asks this, so that it never removes a record
    // another station added in its place.
    bool isWrittenRecord() const;
    // The new record as this insert wrote it before OK (writeNewRecordNow) or its browse reserved
    // it, for a form that removes that record itself (with what was written for it) and must
    // remove that record only; empty when none was written.
    QByteArray writtenRecord() const;

private:
    void tellRenumbered(const std::vector<int> &controls);
    void tellDeleted();
    void takeOtherStationsChanges(const QByteArray &entries, const QByteArray &entriesMemo, const QByteArray &read);

    struct Private;
    std::unique_ptr<Private> d;
};

// For a code entry whose form keeps the code itself (UpdateForm::addCodeEntry): the code `shown`
// as `file` stores it when a record has it under `codeKey` (its field `codeField`), empty for a
// blank code, std::nullopt when no record has it. The file's buffer is left as it was.
ORVA_RUNTIME_EXPORT std::optional<QString> codeOnFile(FileManager &file, int codeKey, int codeField,
                                                      const QString &shown);

// For a code entry of a field that holds another file's record number: the code (`codeField`) of
// the record of `other` whose number (`numberField`, read by `numberKey`) `record`'s field
// `recordField` holds; empty when it holds none (0), std::nullopt when no record has that number.
// The other file's buffer is left as it was.
ORVA_RUNTIME_EXPORT std::optional<QString> codeOfNumber(FileManager &other, int numberKey, int numberField,
                                                        int codeField, const RecordFile &record, int recordField);

// Esc on a form whose entries the user changed since it opened or last saved (see
// Window::markUnchanged), or for which something was written meanwhile (`changedElsewhere`), asks
// whether to leave the changes. True when the form may close: Yes, nothing changed, or a close
// other than Esc (Cancel and the close box leave without asking); false (No) keeps it open.
ORVA_RUNTIME_EXPORT bool mayLeaveForm(Window &window, bool changedElsewhere = false);
// The same question for a close that asks as Esc does whatever closes the form (a Cancel that
// takes with it what was written for the form): true when the form may close.
ORVA_RUNTIME_EXPORT bool askLeaveForm(Window &window, bool changedElsewhere = false);
// The question a changed form asks before it closes, in the user's language.
ORVA_RUNTIME_EXPORT QString leaveChangesText();

// ---- records reserved before their form opens ----
// For a record whose children are written while its form is open (a note and its lines), the
// browse adds the primed buffer at once so that its auto-number is drawn (Browse::
// setReservesNewRecords), and the form fills that record in on OK or removes it on Cancel. True
// when reserved or when the file has no auto-number; false (reported by the managers) when the
// add failed.
[[nodiscard]] ORVA_RUNTIME_EXPORT bool reserveNewRecord(RelationManager &relate);
// The position reserved for `file` on this thread (0: none), forgotten by take.
ORVA_RUNTIME_EXPORT qint64 reservedRecord(const RecordFile &file);
ORVA_RUNTIME_EXPORT qint64 takeReservedRecord(const RecordFile &file);
// Removes a reserved record that was never filled in (Cancel, Esc, its thread ending), when the
// record at `position` is still the one `written` (as the reservation wrote it) by what identifies
// it; a record another station added at its position after deleting it stays. The removal goes
// through the relation manager's delete rules (what names the record goes with it or is let go)
// and takes only what the form last read would go with it (RelationManager::readChildren, see
// UpdateForm::readWrittenChildren). Its number is not given again. False, after the managers said
// why, when the rules keep it or what hangs on it changed since: it stays whole. The buffer is
// left as it was.
[[nodiscard]] ORVA_RUNTIME_EXPORT bool removeReservedRecord(RelationManager &relate, qint64 position,
                                                            const QByteArray &written);


// ---- a change written over the record as its form read it ----
// For a form whose write of its own reads its record again inside the write's transaction (a
// delivery line, written with the stock and transport it moves): the buffer holds what the user
// made of `read`, the record as the form read it at `position`. The record on file there is
// found again by its auto-number (or, without one, by what identifies it: sameRecord), and every
// field the form left as read takes what is stored now, so that the put() that follows writes
// only the form's own changes over
// what another station's rule stored meanwhile (a sales advice's sold and income on its line).
// False, with the buffer as it was, when the record is gone (NotFound: another station deleted
// it, or another record took its place) or could not be read.
[[nodiscard]] ORVA_RUNTIME_EXPORT bool takeStoredChanges(RecordFile &file, qint64 position, const QByteArray &read);

} // namespace rt
