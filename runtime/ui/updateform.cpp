// The update form and the numbering of new records (see updateform.h).
#include "runtime/ui/updateform.h"

#include <algorithm>
#include <cstring>
#include <map>

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

#include "runtime/ui/picturetext.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/picture.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/records/transaction.h"
#include "runtime/records/writecheck.h"
#include "runtime/ui/browse.h"
#include "runtime/records/fieldvalue.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace rt {

namespace {

constexpr int NumberingSeconds = 2; // wait for other stations' writers while numbering a record

// Records reserved on one procedure thread and not yet taken by their form.
struct Reservations : ThreadData
{
    std::map<const RecordFile *, qint64> positions;
};

const char reservationsKey = 0;

Reservations &reservations()
{
    return ThreadContext::current().dataOf<Reservations>(&reservationsKey);
}

QByteArray bufferOf(const RecordFile &file)
{
    return QByteArray(reinterpret_cast<const char *>(file.buffer()), file.decl().recordSize);
}

bool sameField(const FieldDecl &f, const QByteArray &a, const QByteArray &b)
{
    return std::memcmp(a.constData() + f.offset, b.constData() + f.offset, size_t(f.size)) == 0;
}

QString renumberedText(const QStringList &before, const QStringList &after)
{
    const QString was = before.join(QStringLiteral(", "));
    const QString now = after.join(QStringLiteral(", "));
    return inLanguage("Another station took this record's number while the form was open. The record was saved "
                      "with the next number, and \"%1\" became \"%2\".",
                      "'n Ander werkstasie het die nommer van hierdie rekord gebruik terwyl die vorm oop was. Die "
                      "rekord is met die volgende nommer gestoor, en \"%1\" het \"%2\" geword.")
        .arg(was, now);
}

} // namespace

std::optional<QString> codeOnFile(FileManager &file, int codeKey, int codeField, const QString &shown)
{
    const QString code = shown.trimmed();
    if (code.isEmpty())
        return QString();
    RecordFile &f = file.file();
    const QByteArray kept = bufferOf(f);
    f.clearBuffer();
    const FieldDecl &field = f.decl().fields[size_t(codeField)];
    std::optional<QString> stored;
    if (setFieldValue(field, f.buffer(), code) && file.tryFetch(codeKey))
        stored = fieldValue(field, f.buffer()).toString().trimmed();
    std::memcpy(f.buffer(), kept.constData(), size_t(kept.size()));
    return stored;
}

std::optional<QString> codeOfNumber(FileManager &other, int numberKey, int numberField, int codeField,
                                    const RecordFile &record, int recordField)
{
    RecordFile &f = other.file();
    const QByteArray kept = bufferOf(f);
    f.clearBuffer();
    const QByteArray none = bufferOf(f);
    f.assignField(numberField, &record, recordField);
    const bool numbered = bufferOf(f) != none;
    std::optional<QString> code;
    if (other.tryFetch(numberKey))
        code = fieldValue(f.decl().fields[size_t(codeField)], f.buffer()).toString().trimmed();
    else if (!numbered)
        code = QString();
    std::memcpy(f.buffer(), kept.constData(), size_t(kept.size()));
    return code;
}

QString leaveChangesText()
{
    return inLanguage("You have changed this form. Discard your changes and close?",
                      "U het hierdie vorm verander. Gooi u veranderinge weg en maak toe?");
}

bool mayLeaveForm(Window &window, bool changedElsewhere)
{
    const WindowEvent &e = window.currentEvent();
    if (e.event != Event::CloseWindow || e.key != Qt::Key_Escape)
        return true;
    return askLeaveForm(window, changedElsewhere);
}

bool askLeaveForm(Window &window, bool changedElsewhere)
{
    if (!changedElsewhere && !window.changedSinceMark())
        return true;
    const QString buttons = inLanguage("&Yes|&No", "&Ja|&Nee");
    return message(leaveChangesText(), window.caption(), MessageIcon::Question, buttons, 2) == 1;
}

bool reserveNewRecord(RelationManager &relate)
{
    if (relate.fileManager().autoNumberKey() < 0)
        return true;
    if (!relate.insert())
        return false;
    reservations().positions[&relate.file()] = relate.file().position();
    // Nothing hangs on it yet: a Cancel takes nothing its form has not shown (see removeReservedRecord).
    (void)relate.readChildren();
    return true;
}

qint64 reservedRecord(const RecordFile &file)
{
    const auto &p = reservations().positions;
    const auto it = p.find(&file);
    return it == p.end() ? 0 : it->second;
}

qint64 takeReservedRecord(const RecordFile &file)
{
    const qint64 position = reservedRecord(file);
    reservations().positions.erase(&file);
    return position;
}

bool removeReservedRecord(RelationManager &relate, qint64 position, const QByteArray &written)
{
    if (position <= 0)
        return true;
    RecordFile &file = relate.file();
    const QByteArray buffer = bufferOf(file);
    const QByteArray memo = file.memo();
    // Through its relation rules, as any delete: what names it goes with it or is let go, or a
    // rule keeps it; the delete finds it still as read here, so a record that took its position
    // after another station deleted it stays. Gone already is removed.
    bool removed = true;
    if (file.getPosition(position, written, true))
        removed = relate.deleteRecord();
    else if (file.errorCode() != fileerror::NotFound)
        removed = false;
    std::memcpy(file.buffer(), buffer.constData(), size_t(buffer.size()));
    file.setMemo(memo);
    if (removed && reservedRecord(file) == position)
        reservations().positions.erase(&file);
    return removed;
}

namespace {

// True when the file has an auto-number key and `a` and `b` carry the same number in it.
bool sameAutoNumber(const FileDecl &decl, const QByteArray &a, const QByteArray &b)
{
    for (const KeyDecl &k : decl.keys)
        if (k.autoNumber)
            return std::all_of(k.components.begin(), k.components.end(), [&](const KeyComponent &c) {
                const FieldDecl &f = decl.fields[size_t(c.field)];
                return std::memcmp(a.constData() + f.offset, b.constData() + f.offset, size_t(f.size)) == 0;
            });
    return false;
}

} // namespace

bool takeStoredChanges(RecordFile &file, qint64 position, const QByteArray &read)
{
    if (position <= 0 || read.size() != file.decl().recordSize)
        return false;
    const QByteArray entries = bufferOf(file);
    const QByteArray memo = file.memo();
    // A record with an auto-number is the one read when its number at that place is as read: no
    // number is given twice, and a figure that another station's rule changed does not make it
    // another record, though a key orders by it (a line's average income, which a sales advice
    // posts). A record without one is known by its keys (sameRecord).
    if (!file.getPosition(position))
        return false;   // the buffer and the current record as they were
    if (!sameAutoNumber(file.decl(), read, bufferOf(file)) && !file.getPosition(position, read)) {
        std::memcpy(file.buffer(), entries.constData(), size_t(entries.size()));
        file.setMemo(memo);
        return false;
    }
    const QByteArray stored = bufferOf(file);
    std::memcpy(file.buffer(), entries.constData(), size_t(entries.size()));
    keepOthersChanges(file.decl(), read, stored, file.buffer());
    file.setMemo(memo);
    return true;
}

struct UpdateForm::Private
{
    Window *window = nullptr;
    RelationManager *relate = nullptr;
    int request = 0;
    std::vector<std::pair<int, int>> bindings;   // control, field
    int memoControl = 0;                         // the control bound to the memo; 0: none
    QByteArray copyMemo;                         // the memo as the form opened it
    int ok = 0;
    int cancel = 0;
    std::function<void()> priming;
    std::function<bool()> confirmDelete;
    std::function<bool()> write;   // the form's own write, or none: the relation manager's
    std::function<bool()> removeWritten;   // the form's own removal of a record written before OK
    std::function<bool()> workOut;         // the figures that follow from others, inside the write
    bool inSeries = false;
    qint64 reserved = 0;         // the record its browse reserved for this insert, or the one
                                 // written before OK (writeNewRecordNow); 0 when none
    bool browseReserves = false; // the browse reserves each new record before its form opens
    QByteArray written;          // the reserved record as it stood on file when reserved or
    QByteArray writtenMemo;      // written before OK, and its memo (empty: not known)
    bool gone = false;           // the record changed was deleted by another station
    QByteArray copy;             // the record as the form opened it (change detection; for an
                                 // insert, as primed with the number shown)
    // Insert: the fields the caller primed (a parent's key, defaults) and their bytes, given
    // again to every record added in series.
    std::vector<int> primedFields;
    QByteArray primed;
    std::vector<CodeLookup> lookups;
    // Per lookup: the record chosen for it as last shown or taken, and whether another station
    // replaced or deleted that record since a write was refused for it (its entry then shows
    // nothing until another record is taken).
    std::vector<QByteArray> chosen;
    std::vector<bool> stale;
    std::vector<QByteArray> shownFor;   // the number each lookup's entry was last filled for
    // The code entries (addCodeEntry), with how the user last left each: whether it was left
    // since it last had the focus, and by Tab; whether its button was pressed for the user and
    // not yet handled; whether a record taken for it moves the focus on (movesOn).
    struct CodeEntry
    {
        int entry = 0;
        int button = 0;
        std::function<std::optional<QString>()> heldCode;
        std::function<std::optional<QString>()> onFile;
        bool lookup = false;    // a lookup's entry (addCodeLookup), whose choice the form keeps
        bool left = false;
        bool leftByTab = false;
        bool pressed = false;
        bool movesOn = true;
        bool byItsKey = false;   // the code last accepted by Tab or Enter in the entry
        bool clickedIn = false;  // the entry clicked into since Tab or Enter was pressed there
    };
    std::vector<CodeEntry> codeEntries;
    std::unique_ptr<QObject> leaveWatch;   // follows the code entries' focus
    // Leave rules by entry (in control order, as OK runs them); the entry with one that the
    // focus is in or left for OK (0: none), and whether its rule has yet to run for that visit
    // (`leaving`) or ran as it was accepted.
    std::map<int, std::function<bool()>> leaveRules;
    int entered = 0;
    bool leaving = false;
    bool acceptingAll = false;

    // Follows the focus through the entries with leave rules: the rule of an entry accepted, or
    // left without being accepted, runs now, unless the focus went to OK, whose acceptAll() runs
    // it.
    void followFocus(const WindowEvent &e)
    {
        const bool ruled = leaveRules.count(e.control) > 0;
        if (e.event == Event::Accepted && ruled) {
            entered = e.control;
            leaving = false;
            (void)leaveRules[e.control]();
        } else if (e.event == Event::Selected) {
            if (entered && leaving && e.control != entered && e.control != ok) {
                leaving = false;
                (void)leaveRules[entered]();
            }
            if (ruled) {
                entered = e.control;
                leaving = true;
            } else if (e.control != ok) {
                entered = 0;
            }
        }
    }

    // OK accepts every field: each enabled entry's leave rule runs, but for the entry OK came
    // from when its rule ran as that entry was accepted. False when a rule keeps the form open.
    [[nodiscard]] bool acceptAll()
    {
        acceptingAll = true;
        bool accepted = true;
        for (const auto &[control, rule] : leaveRules)
            if (window->isEnabled(control) && !window->isHidden(control) && !(control == entered && !leaving)
                && !rule()) {
                accepted = false;
                break;
            }
        entered = 0;
        leaving = false;
        acceptingAll = false;
        return accepted;
    }

    CodeEntry *codeEntry(int entry)
    {
        for (CodeEntry &c : codeEntries)
            if (c.entry == entry)
                return &c;
        return nullptr;
    }

    // How the user leaves the code entries, told by the focus as it leaves them: Tab, or a control
    // of their choosing. A box or another window taking the keys for a while leaves none.
    void watchCodeEntries();

    // Follows what becomes of the code entries, before the event's handlers run: accepted (Enter
    // with the focus still there, or left), or their lookup button pressed by the user.
    void followCodeEntries(const WindowEvent &e)
    {
        if (e.event != Event::Accepted)
            return;
        for (CodeEntry &c : codeEntries) {
            if (e.control == c.entry) {
                c.movesOn = !c.left || c.leftByTab;
                c.byItsKey = true;
            } else if (e.control == c.button && !c.pressed) {
                c.movesOn = true;
                c.byItsKey = false;
            }
        }
    }

    // A button pressed for the user is pressed no more once its event was handled, or dropped.
    void lookupHandled(const WindowEvent &e)
    {
        if (e.event == Event::Accepted)
            for (CodeEntry &c : codeEntries)
                if (e.control == c.button)
                    c.pressed = false;
    }

    void pressLookup(int entry)
    {
        CodeEntry *c = codeEntry(entry);
        if (!c || c->pressed)
            return;
        // Left for OK or Cancel: the one refuses and opens the list itself, the other needs none.
        for (int control : {ok, cancel}) {
            QWidget *widget = control ? window->controlWidget(control) : nullptr;
            if (c->left && !c->leftByTab && widget && widget->window()->focusWidget() == widget)
                return;
        }
        c->pressed = true;
        window->post(Event::Accepted, c->button);
    }

    // OK saves what the form shows: false, with the first entry that shows another code than its
    // record's selected and its list opening, when one does.
    bool codesShown()
    {
        std::vector<CodeEntry *> inOrder;
        for (CodeEntry &c : codeEntries)
            inOrder.push_back(&c);
        std::sort(inOrder.begin(), inOrder.end(), [](const CodeEntry *a, const CodeEntry *b) { return a->entry < b->entry; });
        for (CodeEntry *c : inOrder) {
            if (!window->isEnabled(c->entry) || window->isHidden(c->entry) || window->isReadOnly(c->entry))
                continue;
            // A record deleted meanwhile under the code shown is named by the write; an entry
            // that shows none for it (emptied once the write named it) asks for a choice.
            const std::optional<QString> held = c->heldCode();
            const QString shown = window->value(c->entry).toString().trimmed();
            if (held ? shown == *held : !shown.isEmpty())
                continue;
            window->select(c->entry);
            c->movesOn = false;
            if (!c->pressed) {
                c->pressed = true;
                window->post(Event::Accepted, c->button);
            }
            return false;
        }
        return true;
    }

    // The code of the record the lookup holds, as the form took it: empty for none, nullopt when
    // its number names no record (or the record was replaced since a write was refused for it).
    // Without a record taken, the one its number names now.
    std::optional<QString> heldCode(size_t index)
    {
        const CodeLookup &l = lookups[index];
        if (stale[index])
            return std::nullopt;
        if (!chosen[index].isEmpty()) {
            const FieldDecl &code = l.other->file().decl().fields[size_t(l.codeField)];
            return fieldValue(code, reinterpret_cast<const unsigned char *>(chosen[index].constData())).toString().trimmed();
        }
        return codeOfNumber(*l.other, l.numberKey, l.numberField, l.codeField, file(), l.recordField);
    }

    // A write was refused because a record chosen in the form is no longer the one chosen: each
    // entry whose record another station replaced or deleted shows nothing, so that the next OK
    // asks for a choice.
    void emptyReplacedChoices()
    {
        for (size_t i = 0; i < lookups.size(); ++i) {
            const CodeLookup &l = lookups[i];
            RecordFile &other = l.other->file();
            const QByteArray kept = bufferOf(other);
            other.assignField(l.numberField, &file(), l.recordField);
            const bool replaced = !chosen[i].isEmpty()
                                  && (!l.other->tryFetch(l.numberKey)
                                      || !sameRecord(other.decl(), other.buffer(),
                                                     reinterpret_cast<const unsigned char *>(chosen[i].constData())));
            std::memcpy(other.buffer(), kept.constData(), size_t(kept.size()));
            if (replaced) {
                stale[i] = true;
                showLookup(i);
            }
        }
        for (CodeEntry &c : codeEntries)
            if (!c.lookup)
                if (const std::optional<QString> now = c.onFile(); !now || window->value(c.entry).toString().trimmed() != *now)
                    window->setValue(c.entry, QString());
    }

    // The other record by the number in the form's record, shown in the display, and in the
    // entry when the number changed since the entry was filled or the record was just taken
    // (`taken`): a code the user typed and the form did not take stays as typed, for OK to find.
    void showLookup(size_t index, bool taken = false)
    {
        const CodeLookup &l = lookups[index];
        if (stale[index]) {
            window->setValue(l.entry, QString());
            if (l.display)
                window->setValue(l.display, QString());
            return;
        }
        const FieldDecl &held = file().decl().fields[size_t(l.recordField)];
        const QByteArray number(reinterpret_cast<const char *>(file().buffer()) + held.offset, held.size);
        const bool fill = taken || number != shownFor[index];
        shownFor[index] = number;
        RecordFile &other = l.other->file();
        other.assignField(l.numberField, &file(), l.recordField);
        const bool found = l.other->fetch(l.numberKey);
        chosen[index] = found ? bufferOf(other) : QByteArray();
        const FieldDecl &code = other.decl().fields[size_t(l.codeField)];
        if (fill)
            window->setValue(l.entry, found ? fieldValue(code, other.buffer()) : QVariant(QString()));
        // What the user sees here is what the record is saved with, or nothing is saved.
        if (found)
            relate->choose(l.recordField, *l.other, l.numberKey, l.numberField,
                           lookupName(l, fieldValue(code, other.buffer()).toString().trimmed()));
        else
            relate->forgetChosen(l.recordField);
        if (l.display) {
            QVariant description = QString();
            if (found && l.descriptionField >= 0)
                description = fieldValue(other.decl().fields[size_t(l.descriptionField)], other.buffer());
            window->setValue(l.display, description);
        }
    }

    // How the user knows a looked-up record: what the entry's prompt calls it, and its code
    // ("agent A2").
    QString lookupName(const CodeLookup &l, const QString &code) const
    {
        QString noun;
        if (l.entry > 1 && window->type(l.entry - 1) == ControlType::Prompt)
            noun = window->text(l.entry - 1);
        noun.remove(QLatin1Char('&'));
        while (!noun.isEmpty() && QStringLiteral(" .:").contains(noun.back()))
            noun.chop(1);
        for (const QLatin1StringView word : {QLatin1StringView(" code"), QLatin1StringView("kode")})
            if (noun.size() > word.size() && noun.endsWith(word, Qt::CaseInsensitive))
                noun.chop(word.size());
        noun = noun.trimmed();
        if (noun.isEmpty())
            noun = inLanguage("record", "rekord");
        else if (noun.size() > 1 && noun.at(1).isLower())
            noun[0] = noun.at(0).toLower();
        return code.isEmpty() ? noun : noun + QLatin1Char(' ') + code;
    }

    // After a write that failed: when it refused because a record looked up in the form is no
    // longer the one chosen, the user is told so (unless the write told it since `told`) and the
    // entries of the records replaced are emptied; true then.
    bool refusedForChoice(quint64 told)
    {
        const QString why = relate->choiceRefused();
        if (why.isEmpty())
            return false;
        if (messagesShown() == told)
            message(why, window->caption(), MessageIcon::Exclamation);
        emptyReplacedChoices();
        return true;
    }

    void takeLookedUp(size_t index)
    {
        const CodeLookup &l = lookups[index];
        file().assignField(l.recordField, &l.other->file(), l.numberField);
        stale[index] = false;
        showLookup(index, true);
        // Tab or Enter goes on to the next control, unless the user has put the focus somewhere
        // since, by a click or a letter, back into the entry too: the user's choice stands, however
        // long the program took to look the code up.
        const CodeEntry *c = codeEntry(l.entry);
        const bool chosenSince = c->byItsKey && (c->clickedIn || (c->left && !c->leftByTab));
        if (l.next && c->movesOn && !chosenSince)
            window->select(l.next);
    }

    void codeAccepted(size_t index)
    {
        const CodeLookup &l = lookups[index];
        const QString typed = window->value(l.entry).toString().trimmed();
        if (typed.isEmpty())
            return;
        RecordFile &other = l.other->file();
        other.clearBuffer();
        (void)setFieldValue(other.decl().fields[size_t(l.codeField)], other.buffer(), typed);
        // A miss leaves the typed code in the buffer, so the lookup opens at it.
        if (l.other->tryFetch(l.codeKey))
            takeLookedUp(index);
        else
            pressLookup(l.entry);
    }

    void lookupPressed(size_t index)
    {
        const CodeLookup &l = lookups[index];
        auto &ctx = ThreadContext::current();
        const int saved = ctx.globalRequest;
        ctx.globalRequest = request::Select;
        ctx.globalResponse = 0;
        if (l.lookup)
            l.lookup();
        ctx.globalRequest = saved;
        const int answer = ctx.globalResponse;
        ctx.globalResponse = 0;
        if (answer == response::Completed)
            takeLookedUp(index);
    }

    RecordFile &file() const { return relate->file(); }

    // Whether the record the form changes is still on file as the record it read (another
    // station may have deleted it, and added another that took its position); the buffer and
    // what the next write checks against stay as they were.
    bool stillStored() const
    {
        RecordFile &f = file();
        if (f.position() == 0)
            return true;
        FileManager &files = relate->fileManager();
        files.saveBuffer();
        const bool gone = !f.getPosition(f.position(), f.savedRecord()) && f.errorCode() == fileerror::NotFound;
        files.restoreBuffer();
        return !gone;   // a read that failed otherwise leaves it to the write to tell
    }

    // Whether the record this insert wrote early is still on file as written: then it is in the
    // buffer. False, the buffer as it was, when another station deleted it (`gone`), or when it
    // could not be read (said by the managers).
    bool fetchWritten()
    {
        RecordFile &f = file();
        if (reserved == 0 || f.getPosition(reserved, written, true))
            return reserved != 0;
        if (f.errorCode() == fileerror::NotFound)
            gone = true;
        else
            relate->fileManager().reportWriteFailure(FileManager::Operation::Update);
        return false;
    }

    // Writes the user's entries over the reserved record. What others stored in it since this
    // form wrote it (a payment posted to a new note, marks and totals kept by rules) stays: every
    // field the form left as written takes the stored value, as after a change by another station.
    // A record that took its position after another station deleted it is never written.
    bool writeReserved()
    {
        RecordFile &f = file();
        const QByteArray entries = bufferOf(f);
        const QByteArray memo = f.memo();
        if (!fetchWritten())
            return false;
        const QByteArray stored = bufferOf(f);
        const QByteArray storedMemo = f.memo();
        std::memcpy(f.buffer(), entries.constData(), size_t(entries.size()));
        f.setMemo(memo);
        if (written.size() == entries.size()) {
            keepOthersChanges(f.decl(), written, stored, f.buffer());
            if (memo == writtenMemo)
                f.setMemo(storedMemo);
        }
        return relate->update(workOut);
    }

    // The reserved record as this form last knew it on file.
    void noteWritten()
    {
        written = bufferOf(file());
        writtenMemo = file().memo();
    }

    // Adds the buffer as a new record (see the header). `renumbered` gets the controls whose
    // shown values changed because the shown number was taken.
    bool insertNew(std::vector<int> *renumbered)
    {
        FileManager &files = relate->fileManager();
        const int autoKey = files.autoNumberKey();
        if (autoKey < 0)
            return relate->insert();
        RecordFile &f = file();
        bool written = false;
        {
            Transaction transaction;
            std::vector<RecordFile *> framed{&f};
            for (RecordFile *chosen : relate->chosenFiles())
                framed.push_back(chosen);
            if (!transaction.begin(NumberingSeconds, framed))
                return relate->insert(); // the driver draws the number and reports what fails
            if (!relate->chosenStillStored()) {
                renumbered->clear();
                return false;   // nothing written; refusedForChoice() says why
            }
            const QByteArray entries = bufferOf(f);
            const bool taken = files.tryFetch(autoKey);
            std::memcpy(f.buffer(), entries.constData(), size_t(entries.size()));
            bool numbered = true;
            if (taken) {
                numbered = f.primeAutoNumber(autoKey);
                if (numbered)
                    reprime(renumbered);
            }
            if (numbered) {
                files.keepNumber();
                written = (!workOut || workOut()) && files.tryInsert() && transaction.commit();
            }
        }   // not committed: rolled back here, before anything is shown
        if (!written) {
            renumbered->clear();
            files.reportWriteFailure(FileManager::Operation::Insert);
        }
        return written;
    }

    // The fields the priming derives from the number, primed again for the number now in the
    // buffer, where the user left them as primed.
    void reprime(std::vector<int> *changedControls)
    {
        if (!priming)
            return;
        RecordFile &f = file();
        const QByteArray entries = bufferOf(f);
        const int autoKey = relate->fileManager().autoNumberKey();
        const FieldDecl &number = f.decl().fields[size_t(f.decl().keys[size_t(autoKey)].components.back().field)];
        std::memcpy(f.buffer(), copy.constData(), size_t(copy.size()));
        std::memcpy(f.buffer() + number.offset, entries.constData() + number.offset, size_t(number.size));
        priming();
        const QByteArray reprimed = bufferOf(f);
        QByteArray result = entries;
        for (const FieldDecl &fd : f.decl().fields) {
            if (&fd == &number || !sameField(fd, entries, copy) || sameField(fd, reprimed, copy))
                continue;
            std::memcpy(result.data() + fd.offset, reprimed.constData() + fd.offset, size_t(fd.size));
            for (const auto &[control, field] : bindings)
                if (&f.decl().fields[size_t(field)] == &fd)
                    changedControls->push_back(control);
        }
        std::memcpy(f.buffer(), result.constData(), size_t(result.size()));
    }
};

namespace {

// Tells the form how the focus leaves and comes back to its code entries, and of the clicks and
// keys that choose where it goes.
class LeaveWatch : public QObject
{
public:
    LeaveWatch(std::function<void(QObject *, const QEvent *)> told)
        : m_told(std::move(told))
    {
    }

    // Watching the application: a key is seen before any window's own handling takes it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::FocusIn || type == QEvent::FocusOut || type == QEvent::MouseButtonPress
            || type == QEvent::MouseButtonDblClick || type == QEvent::KeyPress)
            m_told(watched, event);
        return false;
    }

private:
    std::function<void(QObject *, const QEvent *)> m_told;
};

} // namespace

void UpdateForm::Private::watchCodeEntries()
{
    if (codeEntries.empty())
        return;
    leaveWatch = std::make_unique<LeaveWatch>([this](QObject *watched, const QEvent *event) {
        for (CodeEntry &c : codeEntries) {
            if (window->controlWidget(c.entry) != watched)
                continue;
            // A click soon after the last one at the same spot comes as a double click only.
            if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
                c.clickedIn = true;
                return;
            }
            if (event->type() == QEvent::KeyPress) {
                const int key = static_cast<const QKeyEvent *>(event)->key();
                if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter)
                    c.clickedIn = false;
                return;
            }
            const auto *e = static_cast<const QFocusEvent *>(event);
            // A box or another window that takes the keys for a while, or a popup menu, leaves
            // the focus where it was in the form: the entry is not left.
            if (e->lostFocus() && (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason))
                return;
            c.left = e->lostFocus();
            c.leftByTab = c.left && e->reason() == Qt::TabFocusReason;
            return;
        }
    });
    qApp->installEventFilter(leaveWatch.get());
}

UpdateForm::UpdateForm(Window &window, RelationManager &relate)
    : d(std::make_unique<Private>())
{
    d->window = &window;
    d->relate = &relate;
    auto &ctx = ThreadContext::current();
    d->request = ctx.globalRequest;
    ctx.globalRequest = 0;
    ctx.globalResponse = 0;
    window.addAfterOpenHook([this](Window &) { showRecord(); });
    // What the user changes counts from the form as every after-open hook left it.
    window.addAfterEventHook([](Window &w) {
        if (w.currentEvent().event == Event::OpenWindow)
            w.markUnchanged();
    });
    // Esc on a changed form asks first; No drops the event, before the procedure's own filters
    // and the closing. A new record written for the children typed into it is a change.
    window.addEventFilter([this](Window &w, const WindowEvent &e) {
        return e.event != Event::CloseWindow || d->request == request::View
            || mayLeaveForm(w, d->request == request::Insert && d->reserved != 0 && !d->browseReserves);
    });
    window.on(Event::CloseWindow, 0, [this] { cancelForm(); });
    window.addEventFilter([this](Window &, const WindowEvent &e) {
        if (!d->leaveRules.empty())
            d->followFocus(e);
        d->followCodeEntries(e);
        return true;
    });
    window.addAfterEventHook([this](Window &w) { d->lookupHandled(w.currentEvent()); });
    window.addAfterOpenHook([this](Window &) { d->watchCodeEntries(); });
}

UpdateForm::~UpdateForm() = default;

void UpdateForm::bind(int control, int field) { d->bindings.emplace_back(control, field); }
void UpdateForm::bindMemo(int control) { d->memoControl = control; }

void UpdateForm::setOkControl(int control)
{
    d->ok = control;
    d->window->on(Event::Accepted, control, [this] { completeForm(); });
    static const struct { ToolbarButton button; Event event; int vcr; } moves[] = {
        {ToolbarButton::Down, Event::ScrollDown, vcr::Forward},       {ToolbarButton::Up, Event::ScrollUp, vcr::Backward},
        {ToolbarButton::PageDown, Event::PageDown, vcr::PageForward}, {ToolbarButton::PageUp, Event::PageUp, vcr::PageBackward},
        {ToolbarButton::Top, Event::ScrollTop, vcr::First},           {ToolbarButton::Bottom, Event::ScrollBottom, vcr::Last},
    };
    if (d->request != request::Change)
        return;
    for (const auto &m : moves) {
        d->window->setToolbarControl(m.button, control);
        const int code = m.vcr;
        d->window->on(m.event, control, [this, code] { completeForm(code); });
    }
}

void UpdateForm::setCancelControl(int control)
{
    d->cancel = control;
    d->window->on(Event::Accepted, control, [this] { cancelForm(); });
}

void UpdateForm::setPriming(std::function<void()> priming) { d->priming = std::move(priming); }
void UpdateForm::setAddsInSeries(bool inSeries) { d->inSeries = inSeries; }
void UpdateForm::setHistoryFields(const std::vector<int> &controls) { d->window->setHistory(controls); }
void UpdateForm::setConfirmDelete(std::function<bool()> confirm) { d->confirmDelete = std::move(confirm); }
void UpdateForm::setWrite(std::function<bool()> write) { d->write = std::move(write); }
void UpdateForm::setRemoveWritten(std::function<bool()> remove) { d->removeWritten = std::move(remove); }
void UpdateForm::setLeaveRule(int control, std::function<bool()> rule) { d->leaveRules[control] = std::move(rule); }
bool UpdateForm::acceptingAll() const { return d->acceptingAll; }
void UpdateForm::setWorkOut(std::function<bool()> workOut) { d->workOut = std::move(workOut); }

void UpdateForm::addCodeLookup(const CodeLookup &lookup)
{
    const size_t index = d->lookups.size();
    d->lookups.push_back(lookup);
    d->chosen.emplace_back();
    d->stale.push_back(false);
    d->shownFor.emplace_back();
    d->window->setEnterAcceptsEntry(lookup.entry);
    d->window->on(Event::Accepted, lookup.entry, [this, index] { d->codeAccepted(index); });
    d->window->on(Event::Accepted, lookup.button, [this, index] { d->lookupPressed(index); });
    addCodeEntry(lookup.entry, lookup.button, [this, index] { return d->heldCode(index); });
    d->codeEntries.back().lookup = true;
}

void UpdateForm::addCodeEntry(int entry, int button, std::function<std::optional<QString>()> heldCode,
                              std::function<std::optional<QString>()> onFile)
{
    Private::CodeEntry c;
    c.entry = entry;
    c.button = button;
    c.onFile = onFile ? std::move(onFile) : heldCode;
    c.heldCode = std::move(heldCode);
    d->codeEntries.push_back(std::move(c));
}

void UpdateForm::pressLookup(int entry) { d->pressLookup(entry); }

bool UpdateForm::movesOn(int entry) const
{
    const Private::CodeEntry *c = d->codeEntry(entry);
    return !c || c->movesOn;
}
int UpdateForm::request() const { return d->request; }

int UpdateForm::run()
{
    auto &ctx = ThreadContext::current();
    int answer = response::Cancelled;
    if (d->request == request::Delete) {
        // What goes with the record is read before the user is asked: the delete takes only that.
        if (!d->relate->readChildren()) {
            ctx.globalResponse = answer;
            return answer;
        }
        const bool yes = d->confirmDelete
                             ? d->confirmDelete()
                             : message(QStringLiteral("Are you sure you want to delete the highlighted record?"),
                                       QStringLiteral("Confirm Delete"), MessageIcon::Question,
                                       QStringLiteral("&Yes|&No"), 2) == 1;
        if (yes && d->relate->deleteRecord())
            answer = response::Completed;
        d->relate->forgetChildren();
        ctx.globalResponse = answer;
        return answer;
    }
    if (!d->relate->open()) {
        ctx.globalResponse = answer;
        return answer;
    }
    std::vector<FileManager *> opened;
    for (const auto &l : d->lookups)
        if (l.other->open())
            opened.push_back(l.other);
    if (d->request == request::Insert) {
        RecordFile &f = d->file();
        d->reserved = takeReservedRecord(f);
        d->browseReserves = d->reserved != 0;
        d->primed = bufferOf(f);
        if (d->reserved)
            d->noteWritten();
        f.clearBuffer();
        const QByteArray cleared = bufferOf(f);
        std::memcpy(f.buffer(), d->primed.constData(), size_t(d->primed.size()));
        const int autoKey = d->relate->fileManager().autoNumberKey();
        const int numbered = autoKey >= 0 ? f.decl().keys[size_t(autoKey)].components.back().field : -1;
        for (size_t i = 0; i < f.decl().fields.size(); ++i) {
            const FieldDecl &fd = f.decl().fields[i];
            if (int(i) != numbered
                && std::memcmp(d->primed.constData() + fd.offset, cleared.constData() + fd.offset, size_t(fd.size)) != 0)
                d->primedFields.push_back(int(i));
        }
        if (d->priming)
            d->priming();
    }
    d->copy = bufferOf(d->file());
    d->copyMemo = d->file().memo();
    answer = d->window->ask();
    // A window closed without OK or Cancel (the thread ending) leaves no reserved record behind,
    // nor one without what was written for it; one its rules or a change meanwhile keep stays whole.
    if (answer != response::Completed && d->reserved) {
        const UndoingOwnWrites undoing;   // even for a session that may write nothing more
        if (d->removeWritten)
            (void)d->removeWritten();
        else
            (void)removeReservedRecord(*d->relate, d->reserved, d->written);
    }
    d->relate->forgetChildren();
    for (const auto &l : d->lookups)
        d->relate->forgetChosen(l.recordField);
    for (FileManager *other : opened)
        other->close();
    d->relate->close();
    ctx.globalResponse = answer;
    return answer;
}

void UpdateForm::showRecord()
{
    const RecordFile &f = d->file();
    for (const auto &[control, field] : d->bindings) {
        const FieldDecl &fd = f.decl().fields[size_t(field)];
        // A text entry takes no more characters than its field holds.
        if (fd.type == FieldType::String && d->window->type(control) == ControlType::Entry
            && picturetext::inputLength(d->window->picture(control)) > fd.size
            && d->window->picture(control).startsWith(QLatin1String("@s"), Qt::CaseInsensitive))
            (void)d->window->setPicture(control, QStringLiteral("@s%1").arg(fd.size));
        QVariant v = fieldValue(fd, f.buffer());
        if (d->window->type(control) == ControlType::Check)
            v = v.metaType() == QMetaType::fromType<Decimal>() ? !v.value<Decimal>().isZero() : v.toBool();
        auto *edit = qobject_cast<QLineEdit *>(d->window->controlWidget(control));
        if (!edit || edit->window()->focusWidget() != edit) {
            d->window->setValue(control, v);
            continue;
        }
        // The entry the focus has reached shows a value put into it selected whole, as Tab leaves
        // it, so that what the user types next replaces it; one whose text stays as it was keeps
        // its cursor and selection.
        const QString was = edit->text();
        const bool whole = edit->hasSelectedText() && edit->selectedText() == was;
        const int cursor = edit->cursorPosition(), from = edit->selectionStart(), length = edit->selectionLength();
        d->window->setValue(control, v);
        if (whole || edit->text() != was)
            edit->selectAll();
        else if (from >= 0)
            edit->setSelection(from, length);
        else
            edit->setCursorPosition(cursor);
    }
    if (d->memoControl)
        d->window->setValue(d->memoControl, fromWindows1252(f.memo()));
    for (size_t i = 0; i < d->lookups.size(); ++i)
        d->showLookup(i);
}

bool UpdateForm::takeRecord()
{
    RecordFile &f = d->file();
    bool all = true;
    for (const auto &[control, field] : d->bindings) {
        QVariant v = d->window->value(control);
        if (d->window->type(control) == ControlType::Check)
            v = qint64(v.toBool() ? 1 : 0);
        all = setFieldValue(f.decl().fields[size_t(field)], f.buffer(), v) && all;
    }
    if (d->memoControl) {
        QByteArray memo = toWindows1252(d->window->value(d->memoControl).toString());
        if (f.decl().memo.size > 0 && memo.size() > f.decl().memo.size)
            memo.truncate(f.decl().memo.size);
        f.setMemo(memo);
    }
    return all;
}

void UpdateForm::completeForm(int vcrRequest)
{
    Window &w = *d->window;
    if (d->request != request::View && (!d->acceptAll() || !d->codesShown()))
        return;   // the entries stay as the rule left them, or for a code to be chosen
    if (!takeRecord()) {
        message(QStringLiteral("A value is too large for its field."), w.caption(), MessageIcon::Exclamation);
        return;
    }
    if (d->request == request::View) {
        w.close(response::Completed);
        return;
    }
    w.rememberHistory();
    RecordFile &f = d->file();
    if (d->request == request::Insert) {
        std::vector<int> renumbered;
        const QByteArray entries = bufferOf(f);
        const bool reserving = d->reserved != 0;
        const quint64 told = messagesShown();
        const bool written = d->write ? d->write() : reserving ? d->writeReserved() : d->insertNew(&renumbered);
        if (!written) {
            std::memcpy(f.buffer(), entries.constData(), size_t(entries.size()));
            if (d->gone)
                tellDeleted();
            else
                (void)d->refusedForChoice(told);
            return;   // the managers said why, or the user was told it is gone; the entries stay
        }
        d->reserved = 0;
        tellRenumbered(renumbered);
        if (d->inSeries) {
            // The list behind shows the record just added while the next one is typed.
            Browse::refreshAsking(f, f.position());
            d->relate->fileManager().primeRecord();
            for (int field : d->primedFields) {
                const FieldDecl &fd = f.decl().fields[size_t(field)];
                std::memcpy(f.buffer() + fd.offset, d->primed.constData() + fd.offset, size_t(fd.size));
            }
            if (d->priming)
                d->priming();
            if (d->browseReserves) {
                if (!reserveNewRecord(*d->relate)) {
                    w.close(response::Completed);
                    return;
                }
                d->reserved = takeReservedRecord(f);
                d->noteWritten();
            }
            d->copy = bufferOf(f);
            d->copyMemo = f.memo();
            w.setResponse(response::Completed);
            showRecord();
            w.markUnchanged();
            // The next record starts at the form's first field.
            for (const auto &[control, field] : d->bindings)
                if (w.isEnabled(control) && !w.isReadOnly(control) && !w.isHidden(control)) {
                    w.select(control);
                    break;
                }
            return;
        }
        w.close(response::Completed);
        return;
    }
    if (bufferOf(f) != d->copy || f.memo() != d->copyMemo) {
        // A record another station deleted is told once as such, not as a change first.
        if (d->gone || !d->stillStored()) {
            d->gone = true;
            tellDeleted();
            return;   // the entries stay; Cancel closes
        }
        const QByteArray entries = bufferOf(f);
        const QByteArray entriesMemo = f.memo();
        const QByteArray read = f.savedRecord();
        const quint64 told = messagesShown();
        if (!(d->write ? d->write() : d->relate->update(d->workOut))) {
            // A choice gone is said once: by the write when it told the user why, else here.
            if (d->refusedForChoice(told))
                return;   // the entries stay, for another choice
            if (f.errorCode() == fileerror::ChangedByOther)
                takeOtherStationsChanges(entries, entriesMemo, read);
            return;   // the entries stay for another OK
        }
    }
    ThreadContext::current().vcrRequest = vcrRequest;
    w.close(response::Completed);
}

// Another station changed the record while the form was open: the form takes the record as now
// stored for every field the user left alone and keeps the user's own entries, so that the next
// OK saves both. A record deleted meanwhile keeps the entries, and the user is told so.
void UpdateForm::takeOtherStationsChanges(const QByteArray &entries, const QByteArray &entriesMemo,
                                          const QByteArray &read)
{
    RecordFile &f = d->file();
    Window &w = *d->window;
    const qint64 position = f.position();
    if (position == 0 || read.size() != entries.size() || !f.getPosition(position, read)) {
        std::memcpy(f.buffer(), entries.constData(), size_t(entries.size()));
        f.setMemo(entriesMemo);
        d->gone = true;
        tellDeleted();
        return;
    }
    const QByteArray stored = bufferOf(f);
    const QByteArray storedMemo = f.memo();
    std::memcpy(f.buffer(), entries.constData(), size_t(entries.size()));
    keepOthersChanges(f.decl(), read, stored, f.buffer());
    f.setMemo(entriesMemo != d->copyMemo ? entriesMemo : storedMemo);
    // Cancel now leaves the record as the other station stored it.
    d->copy = stored;
    d->copyMemo = storedMemo;
    showRecord();
    message(inLanguage("The form now shows the record as the other station saved it, with your own changes kept. "
                       "Check it and choose OK again to save it.",
                       "Die vorm wys nou die rekord soos die ander werkstasie dit gestoor het, met u eie veranderinge "
                       "behou. Kyk dit na en kies weer OK om dit te stoor."),
            w.caption(), MessageIcon::Information);
}

bool UpdateForm::writeNewRecordNow()
{
    if (d->request != request::Insert)
        return true;
    if (d->reserved) {
        // Children are about to carry its number: it must still be the record written.
        RecordFile &f = d->file();
        const QByteArray entries = bufferOf(f);
        const QByteArray memo = f.memo();
        const bool stored = d->fetchWritten();
        std::memcpy(f.buffer(), entries.constData(), size_t(entries.size()));
        f.setMemo(memo);
        if (d->gone)
            tellDeleted();
        return stored;
    }
    if (!takeRecord()) {
        message(QStringLiteral("A value is too large for its field."), d->window->caption(), MessageIcon::Exclamation);
        return false;
    }
    RecordFile &f = d->file();
    const QByteArray entries = bufferOf(f);
    std::vector<int> renumbered;
    const quint64 told = messagesShown();
    if (!d->insertNew(&renumbered)) {
        std::memcpy(f.buffer(), entries.constData(), size_t(entries.size()));
        (void)d->refusedForChoice(told);
        return false;
    }
    d->reserved = f.position();
    d->noteWritten();
    // Nothing hangs on it yet: its removal takes only what the form shows it was given since
    // (readWrittenChildren).
    (void)d->relate->readChildren();
    tellRenumbered(renumbered);
    return true;
}

bool UpdateForm::readWrittenChildren()
{
    if (d->reserved == 0)
        return true;
    RecordFile &f = d->file();
    const QByteArray buffer = bufferOf(f);
    const QByteArray memo = f.memo();
    bool read = true;
    if (f.getPosition(d->reserved, d->written, true))
        read = d->relate->readChildren();
    std::memcpy(f.buffer(), buffer.constData(), size_t(buffer.size()));
    f.setMemo(memo);
    return read;
}

bool UpdateForm::isWrittenRecord() const
{
    const RecordFile &f = d->file();
    return d->reserved != 0 && d->written.size() == f.decl().recordSize
           && sameRecord(f.decl(), f.buffer(), reinterpret_cast<const unsigned char *>(d->written.constData()), true);
}

QByteArray UpdateForm::writtenRecord() const
{
    return d->reserved != 0 ? d->written : QByteArray();
}

void UpdateForm::tellDeleted()
{
    message(inLanguage("Another station deleted this record, so your entries cannot be saved to it. "
                       "Choose Cancel to close the form.",
                       "'n Ander werkstasie het hierdie rekord geskrap, dus kan u inskrywings nie daarin "
                       "gestoor word nie. Kies Kanselleer om die vorm toe te maak."),
            d->window->caption(), MessageIcon::Exclamation);
}

// Shows the record again when taking the next free number changed what the form showed, and
// tells the user which values changed.
void UpdateForm::tellRenumbered(const std::vector<int> &controls)
{
    if (controls.empty())
        return;
    Window &w = *d->window;
    QStringList before;
    for (int control : controls)
        before << w.value(control).toString().trimmed();
    showRecord();
    QStringList after;
    for (int control : controls)
        after << w.value(control).toString().trimmed();
    message(renumberedText(before, after), w.caption(), MessageIcon::Information);
}

void UpdateForm::cancelForm()
{
    if (d->reserved) {
        // Taking back what this form wrote early is no new write: it goes through even when the
        // session may write nothing more (its user removed at another station).
        const UndoingOwnWrites undoing;
        if (d->removeWritten ? !d->removeWritten() : !removeReservedRecord(*d->relate, d->reserved, d->written))
            return;   // it stays whole, and the form open; the user was told why
        d->reserved = 0;
    }
    RecordFile &f = d->file();
    if (d->copy.size() == f.decl().recordSize) {
        std::memcpy(f.buffer(), d->copy.constData(), size_t(d->copy.size()));
        if (d->memoControl)
            f.setMemo(d->copyMemo);
    }
    d->window->close(response::Cancelled);
}

} // namespace rt
