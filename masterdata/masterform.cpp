// The master update form (see masterform.h): its declarations over the runtime's UpdateForm, the
// delete confirmation, the error handler's procedure name, and the code lookups.
#include "masterdata/masterform.h"


#include <vector>

#include <QByteArray>
#include <QRect>
#include <QSet>
#include <QSize>

#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "masterdata/procedurename.h"
#include "runtime/core/errorhandler.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/records/fieldvalue.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv04 {

bool refuseBlankCode(rt::Window &window, int entry)
{
    if (!window.value(entry).toString().trimmed().isEmpty())
        return false;
    // "&Agent Code .:" names the field as "Agent Code".
    QString name = window.text(entry - 1);
    name.remove(QLatin1Char('&'));
    name = name.trimmed();
    while (name.endsWith(QLatin1Char(':')) || name.endsWith(QLatin1Char('.')))
        name = name.left(name.size() - 1).trimmed();
    rt::message(zrv01::inAfrikaans()
                    ? QStringLiteral("Die %1 mag nie leeg wees nie. Tik asseblief 'n kode in.").arg(name)
                    : QStringLiteral("The %1 may not be blank. Please type a code.").arg(name),
                window.caption(), rt::MessageIcon::Exclamation);
    window.select(entry);
    return true;
}

namespace {

// One code lookup with its fields resolved and its controls numbered.
struct Lookup
{
    CodeLookup spec;
    int codeKey = -1, codeField = -1, numberField = -1, descriptionField = -1, recordField = -1;
    int numberKey = -1;    // a key of the other file that starts with its number
    int entry = 0, button = 0, description = 0;

    rt::RecordFile &other() const { return spec.file.file(); }
    QString otherText(int field) const
    {
        return rt::fieldValue(other().decl().fields[size_t(field)], other().buffer()).toString().trimmed();
    }
};

// The record in the other file's buffer is the one chosen for this record: while its field holds
// that number, the write checks inside its transaction that it is still on file as chosen.
void choose(rt::RelationManager &relate, const Lookup &l)
{
    relate.choose(l.recordField, l.spec.file, l.numberKey, l.numberField);
}

} // namespace

struct MasterForm::Private
{
    QString key;
    QString caption;
    rt::RelationManager *relate = nullptr;
    struct Field { int kind; QString prompt; int field; QString picture; bool history; int lookup; int control; };
    enum { Entry, Check, LookupField, Button, Display, Panel, Memo };
    std::vector<Field> fields;
    std::vector<Lookup> lookups;
    std::vector<rt::RelationManager *> alsoOpened;
    std::function<void()> priming;
    int codeField = -1;      // the code that may not be blank, or -1
    bool inSeries = false;
    bool help = false;
    int controls = 0;   // controls declared so far
    struct Tip { int control; QString tip; QString message; };
    std::vector<Tip> tips;
    QSize designSize;                          // empty: the automatic layout
    std::function<QRect(int control)> design;  // each control's rectangle when designed

    rt::RecordFile &file() const { return relate->file(); }
};

MasterForm::MasterForm(const QString &procedureKey, const QString &caption, rt::RelationManager &relate)
    : d(std::make_unique<Private>())
{
    d->key = procedureKey;
    d->caption = caption;
    d->relate = &relate;
}

MasterForm::~MasterForm() = default;

int MasterForm::addEntry(const QString &prompt, const QString &field, const QString &picture, bool history)
{
    const rt::FileDecl &decl = d->file().decl();
    const int f = decl.fieldIndex(field);
    Q_ASSERT_X(f >= 0, "MasterForm::addEntry", "unknown field");
    d->fields.push_back({Private::Entry, prompt, f, picture.isEmpty() ? decl.fields[size_t(f)].picture : picture,
                         history, -1, d->controls + 2});
    d->controls += 2;
    return d->controls;
}

int MasterForm::addMemo(const QString &prompt)
{
    Q_ASSERT_X(!d->file().decl().memo.name.isEmpty(), "MasterForm::addMemo", "the file has no memo");
    d->fields.push_back({Private::Memo, prompt, -1, {}, true, -1, d->controls + 2});
    d->controls += 2;
    return d->controls;
}

int MasterForm::addCheck(const QString &text, const QString &field)
{
    d->fields.push_back({Private::Check, text, d->file().decl().fieldIndex(field), {}, false, -1, d->controls + 1});
    return ++d->controls;
}

int MasterForm::addPanel()
{
    d->fields.push_back({Private::Panel, {}, -1, {}, false, -1, d->controls + 1});
    return ++d->controls;
}

int MasterForm::addLookup(const QString &prompt, const CodeLookup &lookup)
{
    Lookup l{lookup};
    const rt::FileDecl &other = lookup.file.file().decl();
    l.codeKey = other.keyIndex(lookup.codeKey);
    l.codeField = other.fieldIndex(lookup.codeField);
    l.numberField = other.fieldIndex(lookup.numberField);
    l.descriptionField = other.fieldIndex(lookup.descriptionField);
    l.recordField = d->file().decl().fieldIndex(lookup.recordField);
    for (size_t k = 0; k < other.keys.size(); ++k)
        if (!other.keys[k].components.empty() && other.keys[k].components.front().field == l.numberField) {
            l.numberKey = int(k);
            break;
        }
    Q_ASSERT_X(l.codeKey >= 0 && l.codeField >= 0 && l.numberField >= 0 && l.descriptionField >= 0
                   && l.recordField >= 0 && l.numberKey >= 0,
               "MasterForm::addLookup", "unknown field or key");
    // With a code entry: prompt, entry, button, description; without: prompt, button,
    // description and the hidden number.
    l.entry = d->controls + (lookup.codeEntry ? 2 : 4);
    l.button = d->controls + (lookup.codeEntry ? 3 : 2);
    l.description = d->controls + (lookup.codeEntry ? 4 : 3);
    d->fields.push_back({Private::LookupField, prompt, -1, {}, false, int(d->lookups.size()), l.entry});
    d->lookups.push_back(l);
    d->controls += 4;
    return l.entry;
}

int MasterForm::addButton(const QString &prompt, const QString &text)
{
    d->fields.push_back({Private::Button, prompt, -1, text, false, -1, d->controls + 2});
    d->controls += 2;
    return d->controls;
}

int MasterForm::addDisplay(const QString &prompt, const QString &picture)
{
    // Without a prompt the display stands alone beside the entry before it.
    const int controls = prompt.isEmpty() ? 1 : 2;
    d->fields.push_back({Private::Display, prompt, -1, picture, false, -1, d->controls + controls});
    d->controls += controls;
    return d->controls;
}

void MasterForm::setTip(int control, const QString &tip, const QString &message)
{
    d->tips.push_back({control, tip, message});
}

void MasterForm::setCodeField(const QString &field)
{
    d->codeField = d->file().decl().fieldIndex(field);
    Q_ASSERT_X(d->codeField >= 0, "MasterForm::setCodeField", "unknown field");
}

void MasterForm::setPriming(std::function<void()> priming) { d->priming = std::move(priming); }
void MasterForm::setAddsInSeries(bool inSeries) { d->inSeries = inSeries; }
void MasterForm::addHelpButton() { d->help = true; }
void MasterForm::openAlso(rt::RelationManager &relate) { d->alsoOpened.push_back(&relate); }

void MasterForm::setDesign(QSize size, std::function<QRect(int control)> at)
{
    d->designSize = size;
    d->design = std::move(at);
}

void MasterForm::prepare(rt::Window &, rt::UpdateForm &) {}

std::unique_ptr<rt::Window> MasterForm::declareWindow() const
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), d->caption, d->designSize);
    rt::Window &w = *window;
    w.setProcedureName(d->key);
    // Declares the next control, at its designed place when the form has a design.
    auto add = [&w, this](rt::ControlDecl decl) {
        if (d->design)
            decl.at = d->design(w.lastControl() + 1);
        return w.add(decl);
    };
    // Each control of a field is named after it ("?Item:Description"); a field shown twice keeps
    // the name on its first control.
    QSet<QString> named;
    auto unique = [&named](const QString &name) {
        if (name.size() < 2 || named.contains(name.toLower()))
            return QString();
        named.insert(name.toLower());
        return name;
    };
    const rt::FileDecl &decl = d->file().decl();
    auto useName = [&](int field) {
        return field < 0 ? QString() : unique(QLatin1Char('?') + decl.fields[size_t(field)].name);
    };
    for (const auto &f : d->fields) {
        if (f.kind == Private::Check) {
            add({rt::ControlType::Check, useName(f.field), f.prompt});
            continue;
        }
        if (f.kind == Private::Panel) {
            add({rt::ControlType::Group});
            continue;
        }
        if (!(f.kind == Private::Display && f.prompt.isEmpty()))
            add({rt::ControlType::Prompt, {}, f.prompt});
        if (f.kind == Private::Button) {
            add({rt::ControlType::Button, {}, f.picture});
            continue;
        }
        if (f.kind == Private::Display) {
            rt::ControlDecl display{rt::ControlType::Entry, useName(f.field), {}, f.picture};
            display.readOnly = true;
            add(display);
            continue;
        }
        if (f.kind == Private::Entry) {
            add({rt::ControlType::Entry, useName(f.field), {}, f.picture});
            continue;
        }
        if (f.kind == Private::Memo) {
            add({rt::ControlType::Text});
            continue;
        }
        const Lookup &l = d->lookups[size_t(f.lookup)];
        const rt::FieldDecl &code = l.other().decl().fields[size_t(l.codeField)];
        const QString lookupName = unique(QLatin1Char('?') + l.spec.recordField);
        if (l.spec.codeEntry)
            add({rt::ControlType::Entry, lookupName, {}, QStringLiteral("@s%1").arg(code.size)});
        // The look-up button stands on its code entry's line, after it.
        rt::ControlDecl button{rt::ControlType::Button, lookupName.isEmpty() ? QString() : lookupName + QStringLiteral(":Lookup"),
                               QStringLiteral("...")};
        button.beside = l.spec.codeEntry;
        add(button);
        add({rt::ControlType::String, lookupName.isEmpty() ? QString() : lookupName + QStringLiteral(":Description")});
        if (!l.spec.codeEntry) {
            rt::ControlDecl number{rt::ControlType::Entry, {}, {}, QStringLiteral("@n-13")};
            number.hidden = true;
            number.readOnly = true;
            add(number);
        }
    }
    Q_ASSERT(w.lastControl() == d->controls);
    for (const auto &t : d->tips) {
        w.setTip(t.control, t.tip);
        if (!t.message.isEmpty())
            w.setMessage(t.control, t.message);
    }
    rt::ControlDecl okDecl{rt::ControlType::Button, QStringLiteral("?OK"), QStringLiteral("&OK")};
    okDecl.defaultButton = true;
    add(okDecl);
    add({rt::ControlType::Button, QStringLiteral("?Cancel"), QStringLiteral("Cancel")});
    if (d->help)
        add({rt::ControlType::Button, QStringLiteral("?Help"), QStringLiteral("&Help")});
    return window;
}

int MasterForm::run()
{
    const ProcedureName named(d->relate->fileManager().errors(), d->key);

    const std::unique_ptr<rt::Window> window = declareWindow();
    rt::Window &w = *window;
    std::vector<std::pair<int, int>> bindings;
    std::vector<int> history;
    int memo = 0;
    for (const auto &f : d->fields) {
        if (f.kind == Private::Memo) {
            memo = f.control;
            history.push_back(f.control);
            continue;
        }
        if (f.kind == Private::LookupField || f.kind == Private::Button || f.kind == Private::Display
            || f.kind == Private::Panel)
            continue;
        bindings.emplace_back(f.control, f.field);
        if (f.history)
            history.push_back(f.control);
    }
    // Without a code entry the hidden number is the lookup's history field.
    for (const Lookup &l : d->lookups)
        if (!l.spec.codeEntry)
            history.push_back(l.entry);
    const int ok = w.number(QStringLiteral("?OK"));
    const int cancel = w.number(QStringLiteral("?Cancel"));

    std::vector<rt::RelationManager *> openedRelates;
    for (rt::RelationManager *r : d->alsoOpened)
        if (r->open())
            openedRelates.push_back(r);
    std::vector<rt::FileManager *> openedFiles;
    for (const Lookup &l : d->lookups)
        if (l.spec.file.open())
            openedFiles.push_back(&l.spec.file);

    rt::UpdateForm form(w, *d->relate);
    for (const auto &[control, field] : bindings)
        form.bind(control, field);
    if (memo)
        form.bindMemo(memo);
    form.setOkControl(ok);
    form.setCancelControl(cancel);
    form.setHistoryFields(history);
    form.setConfirmDelete([] { return FCDELETE(); });
    if (d->priming)
        form.setPriming(d->priming);
    form.setAddsInSeries(d->inSeries);

    rt::RecordFile &record = d->file();
    // The number each lookup's code entry was last filled for. The entry holds what the user
    // typed until its Accepted is handled, and events that were queued before that Accepted
    // (the window gaining focus as it opens, a control getting the focus) are handled first:
    // filling the entry after each of them would overwrite the typed code with the record's.
    std::vector<QByteArray> entryFilledFor(d->lookups.size());
    std::vector<QString> codeFilled(d->lookups.size());   // and the code it was filled with
    // Whether a code typed into each entry matched nothing and its list is yet to be answered:
    // the entry shows the code as typed until then.
    std::vector<char> missed(d->lookups.size(), 0);
    auto numberIn = [&record](const Lookup &l) {
        const rt::FieldDecl &f = record.decl().fields[size_t(l.recordField)];
        return QByteArray(reinterpret_cast<const char *>(record.buffer()) + f.offset, f.size);
    };
    // Shows each looked-up record by the number this record holds: the description always, the
    // code entry when `fillEntry` says so for that lookup. `chosen`: each record found is the one
    // chosen for this record (see choose()).
    auto showLookups = [this, &w, &record, &entryFilledFor, &codeFilled, numberIn](const std::function<bool(size_t)> &fillEntry,
                                                                                   bool chosen = false) {
        for (size_t i = 0; i < d->lookups.size(); ++i) {
            const Lookup &l = d->lookups[i];
            rt::RecordFile &other = l.other();
            other.assignField(l.numberField, &record, l.recordField);
            const bool found = l.spec.file.tryFetch(l.numberKey);
            if (!found)
                other.clearBuffer();
            else if (chosen)
                choose(*d->relate, l);
            if (!l.spec.codeEntry) {
                // The hidden number entry of a lookup without a code entry.
                w.setValue(l.entry, rt::fieldValue(record.decl().fields[size_t(l.recordField)], record.buffer()));
            } else if (fillEntry(i)) {
                codeFilled[i] = found ? l.otherText(l.codeField) : QString();
                w.setValue(l.entry, codeFilled[i]);
                entryFilledFor[i] = numberIn(l);
            }
            w.setText(l.description, found ? l.otherText(l.descriptionField) : QString());
        }
    };
    // What the form opens with is what it was chosen with, as after a choice.
    w.addAfterOpenHook([showLookups](rt::Window &) { showLookups([](size_t) { return true; }, true); });
    // The entry is filled again after the lookup's own events (the code accepted, the button
    // pressed) and when something else changed the number in the record.
    w.addAfterEventHook([this, showLookups, &entryFilledFor, &missed, numberIn, &record](rt::Window &window) {
        const rt::WindowEvent &e = window.currentEvent();
        // The history key on a hidden number puts the number it recalled into the record.
        if (e.event == rt::Event::AlertKey)
            for (const Lookup &l : d->lookups)
                if (!l.spec.codeEntry && e.control == l.entry)
                    (void)rt::setFieldValue(record.decl().fields[size_t(l.recordField)], record.buffer(),
                                            window.value(l.entry));
        showLookups([&](size_t i) {
            const Lookup &l = d->lookups[i];
            if (e.event == rt::Event::Accepted && e.control == l.button)
                missed[i] = 0;
            const bool own = e.event == rt::Event::Accepted && ((e.control == l.entry && !missed[i]) || e.control == l.button);
            return own || numberIn(l) != entryFilledFor[i];
        });
    });
    for (const Lookup &lookup : d->lookups) {
        const Lookup *l = &lookup;
        auto take = [this, l, &w, &record, &form, ok] {
            record.assignField(l->recordField, &l->other(), l->numberField);
            choose(*d->relate, *l);
            if (l->spec.codeEntry && !form.movesOn(l->entry))
                return;   // the control the user chose keeps the focus
            if (l->spec.codeEntry && !l->spec.focusNext) {
                w.select(ok);
                return;
            }
            // As a Tab from the button: the next control that takes the focus.
            for (int c = l->button + 1; c <= w.lastControl(); ++c) {
                const rt::ControlType t = w.type(c);
                if ((t == rt::ControlType::Entry || t == rt::ControlType::Button || t == rt::ControlType::Check)
                    && !w.isHidden(c) && w.isEnabled(c) && !w.isReadOnly(c)) {
                    w.select(c);
                    return;
                }
            }
        };
        if (l->spec.codeEntry) {
            w.setEnterAcceptsEntry(l->entry);
            // What the form holds is the record it filled the entry for; a record another station
            // changed or deleted since is named by the write.
            const size_t i = size_t(l - d->lookups.data());
            auto onFile = [l, &record] {
                return rt::codeOfNumber(l->spec.file, l->numberKey, l->numberField, l->codeField, record, l->recordField);
            };
            form.addCodeEntry(l->entry, l->button,
                              [i, l, onFile, numberIn, &entryFilledFor, &codeFilled]() -> std::optional<QString> {
                                  if (numberIn(*l) == entryFilledFor[i] && !codeFilled[i].isEmpty())
                                      return codeFilled[i];
                                  return onFile();
                              },
                              onFile);
            w.on(rt::Event::Accepted, l->entry, [l, i, &w, &form, &missed, take] {
                const QString code = w.value(l->entry).toString().trimmed();
                if (code.isEmpty())
                    return;
                rt::RecordFile &other = l->other();
                (void)rt::setFieldValue(other.decl().fields[size_t(l->codeField)], other.buffer(), code);
                if (l->spec.file.tryFetch(l->codeKey)) {
                    take();
                    return;
                }
                other.clearBuffer();
                missed[i] = 1;
                form.pressLookup(l->entry);
            });
        }
        w.on(rt::Event::Accepted, l->button, [l, take] {
            const int request = GLOBALREQUEST();
            GLOBALREQUEST() = RequestSelect;
            l->spec.browse();
            GLOBALREQUEST() = request;
            if (GLOBALRESPONSE() == ResponseCompleted)
                take();
        });
    }
    if (d->codeField >= 0) {
        int codeEntry = 0;
        for (const auto &[control, field] : bindings)
            if (field == d->codeField)
                codeEntry = control;
        Q_ASSERT_X(codeEntry > 0, "MasterForm::run", "the code field has no entry");
        // Before anything is taken or written, so the form stays open with the user's entries.
        w.addEventFilter([&form, ok, codeEntry](rt::Window &window, const rt::WindowEvent &e) {
            if (e.event != rt::Event::Accepted || e.control != ok || form.request() == RequestView)
                return true;
            return !refuseBlankCode(window, codeEntry);
        });
    }
    prepare(w, form);
    const int answer = form.run();

    for (rt::FileManager *f : openedFiles)
        f->close();
    for (rt::RelationManager *r : openedRelates)
        r->close();
    GLOBALRESPONSE() = answer;
    return answer;
}

} // namespace zrv04
