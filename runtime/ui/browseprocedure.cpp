// The standard browse and form windows (see browseprocedure.h): declarations in the usual control
// order, the files opened while the window is open, and the answer left in GLOBALRESPONSE.
#include "runtime/ui/browseprocedure.h"

#include <algorithm>

#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/records/browseview.h"
#include "runtime/ui/editinplace.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace rt {

namespace {

// A field of `primary` or of one of `joins`: (join, field); join -1 is the primary file.
std::pair<int, int> findField(const RecordFile &primary, const std::vector<RecordFile *> &joins, const QString &name)
{
    // The primary file is searched first, so a name found both there and in a joined file resolves
    // to the primary's field.
    const int f = primary.decl().fieldIndex(name);
    if (f >= 0)
        return {-1, f};
    // Joins are tried in the order they were added and the first match wins. The position j is
    // what run() later hands to the browse as the join number.
    for (size_t j = 0; j < joins.size(); ++j) {
        const int jf = joins[j]->decl().fieldIndex(name);
        if (jf >= 0)
            return {int(j), jf};
    }
    qWarning("The field %s is not in the browse's files.", qPrintable(name));
    // Qt drops this assertion in release builds, where the lookup goes on with field 0 of the
    // primary file and the warning above is the one trace of the wrong name.
    Q_ASSERT_X(false, "BrowseProcedure", "unknown field");
    return {-1, 0};
}

} // namespace

struct BrowseProcedure::Private
{
    QString name;
    QString caption;
    RelationManager *relate = nullptr;
    QString format;
    QList<int> wholeColumns;   // see Window::setColumnWhole
    // The fields are indexes into the primary file, not into the joined file: they supply the
    // values for the components of key.
    struct Join { FileManager *files; RecordFile *file; int key; std::vector<int> fields; };
    std::vector<Join> joins;
    struct Tab
    {
        QString title;
        int key;
        LocatorKind locator;
        QString filter;
        // A null parent marks a fixed range that uses value; otherwise value stays empty and the
        // limit comes from parentField of the parent. The parent is held by pointer, so it must
        // outlive the procedure's run.
        struct Range { int field; const RecordFile *parent; int parentField; QVariant value; };
        std::vector<Range> ranges;
        std::vector<std::pair<int, bool>> after;   // field, descending
    };
    std::vector<Tab> tabs;
    // Pairs of (join, field) as findField returns them. The join part is an index into joins, so
    // the order of joins must not change once a column has been added.
    std::vector<std::pair<int, int>> columns, hidden;
    std::function<void()> update;
    bool eip = false;
    // The tab is counted from 1, and 0 puts the control on the window itself. Entries of own are
    // stored with 0.
    struct Own { ControlType type; QString text; bool hidden; int tab; };
    std::vector<Own> own, tabButtons;
    Controls controls;
    // The variant's type tells the two forms apart: a string is looked up as a use name once the
    // window is declared, anything else is read as a control number.
    std::vector<std::pair<QVariant, QString>> tips;   // control number or use name, tip
    int pageRows = 0;
    QSize designSize;
    QString closeText = QStringLiteral("Close");
    bool selectionList = false;

    RecordFile &file() const { return relate->file(); }
    // The number of the last control before the sheet.
    int lastOwn() const
    {
        // This sum mirrors the order in which declareWindow() adds controls, and the two must
        // change together. With the default controls it is 0 + 1 + 1 + 3 = 5 before any own
        // control, so the first addButton() returns 6. Calling setControls() after a number has
        // been handed out can make that number wrong.
        return (controls.panel ? 1 : 0) + 1 + (controls.select ? 1 : 0) + (controls.editing ? 3 : 0) + int(own.size());
    }
    std::vector<RecordFile *> joinFiles() const
    {
        // Keeps the order of joins, so that an index found in this list is also valid as a join
        // number.
        std::vector<RecordFile *> files;
        for (const auto &j : joins)
            files.push_back(j.file);
        return files;
    }
};

BrowseProcedure::BrowseProcedure(const QString &procedureName, const QString &caption, RelationManager &relate)
    : d(std::make_unique<Private>())
{
    d->name = procedureName;
    d->caption = caption;
    d->relate = &relate;
}

BrowseProcedure::~BrowseProcedure() = default;

void BrowseProcedure::setFormat(const QString &listFormat) { d->format = listFormat; }

void BrowseProcedure::setColumnWhole(int column) { d->wholeColumns << column; }

void BrowseProcedure::addJoin(FileManager &files, const QString &key, std::initializer_list<const char *> fields)
{
    RecordFile &file = files.file();
    Private::Join j{&files, &file, file.decl().keyIndex(key), {}};
    // The names are looked up in the primary file, since its values are what select the joined
    // record.
    for (const char *f : fields)
        j.fields.push_back(d->file().decl().fieldIndex(QString::fromUtf8(f)));
    // Columns are resolved as soon as they are added, so a join must come before any addColumn()
    // or addHidden() that names one of its fields.
    d->joins.push_back(j);
}

int BrowseProcedure::addTab(const QString &title, const QString &key, LocatorKind locator, const QString &filter)
{
    const int k = d->file().decl().keyIndex(key);
    Q_ASSERT_X(k >= 0, "BrowseProcedure::addTab", "unknown key");
    // addTabButton() counts the tabs declared so far, so a tab added later would shift the numbers
    // already returned for those buttons.
    Q_ASSERT_X(d->tabButtons.empty(), "BrowseProcedure::addTab",
               "the buttons that follow the tabs are declared after the last tab");
    d->tabs.push_back({title, k, locator, filter, {}});
    // The size after the push is the new tab's number counted from 1; addRange(), addRangeValue()
    // and addOrderColumn() subtract 1 to index the vector.
    return int(d->tabs.size());
}

void BrowseProcedure::addRange(int tab, const QString &field, const RecordFile &parent, const QString &parentField)
{
    // Keeps a pointer to the parent and not its present value, because this runs while the
    // procedure is being set up and the parent's buffer may hold another record by the time the
    // window opens.
    d->tabs[size_t(tab - 1)].ranges.push_back(
        {d->file().decl().fieldIndex(field), &parent, parent.decl().fieldIndex(parentField), {}});
}

void BrowseProcedure::addRangeValue(int tab, const QString &field, const QVariant &value)
{
    // The null parent makes run() take the fixed value; the parent field 0 is a filler that is not
    // read.
    d->tabs[size_t(tab - 1)].ranges.push_back({d->file().decl().fieldIndex(field), nullptr, 0, value});
}

void BrowseProcedure::addOrderColumn(int tab, const QString &field, bool descending)
{
    d->tabs[size_t(tab - 1)].after.emplace_back(d->file().decl().fieldIndex(field), descending);
}

void BrowseProcedure::addColumn(const QString &field) { d->columns.push_back(findField(d->file(), d->joinFiles(), field)); }
void BrowseProcedure::addHidden(const QString &field) { d->hidden.push_back(findField(d->file(), d->joinFiles(), field)); }
void BrowseProcedure::setUpdateProcedure(std::function<void()> procedure) { d->update = std::move(procedure); }
void BrowseProcedure::setEditInPlace(bool on) { d->eip = on; }
void BrowseProcedure::setPageRows(int rows) { d->pageRows = rows; }
void BrowseProcedure::setDesignSize(QSize size) { d->designSize = size; }
void BrowseProcedure::setCloseText(const QString &text) { d->closeText = text; }

void BrowseProcedure::setControls(const Controls &controls) { d->controls = controls; }

int BrowseProcedure::addButton(const QString &text)
{
    // A selection list's buttons follow its sheet and tabs, on the window.
    if (d->selectionList)
        return addTabButton(0, text);
    d->own.push_back({ControlType::Button, text, false, 0});
    // The control has just been pushed, so the last own number is its number. Tab buttons are
    // numbered after these controls, so own buttons and texts have to be added before the first
    // addTabButton().
    return d->lastOwn();
}

int BrowseProcedure::addText(const QString &text, bool hidden)
{
    d->own.push_back({ControlType::String, text, hidden, 0});
    return d->lastOwn();
}

int BrowseProcedure::addTabButton(int tab, const QString &text)
{
    d->tabButtons.push_back({ControlType::Button, text, false, tab});
    // The sheet takes one number and each tab another. With default controls, no own controls and
    // two tabs, the first button here gets 5 + 3 + 1 = 9. Without a sheet the tabs take no
    // numbers.
    return d->lastOwn() + (d->controls.sheet ? 1 + int(d->tabs.size()) : 0) + int(d->tabButtons.size());
}

void BrowseProcedure::setTip(int control, const QString &tip) { d->tips.emplace_back(control, tip); }
void BrowseProcedure::setTip(const QString &useName, const QString &tip) { d->tips.emplace_back(useName, tip); }

void BrowseProcedure::setSelectionList()
{
    // addButton() tests this flag to choose between the two button lists, so it must be set before
    // the first button is added.
    d->selectionList = true;
    // Replaces the whole set of controls, including an earlier setControls(). The list and Select
    // remain before the sheet, so with one tab the first button is 2 + 2 + 1 = 5.
    d->controls = {.panel = false, .select = true, .editing = false, .sheet = true, .help = false};
}

void BrowseProcedure::setup(Window &, Browse &) {}

std::unique_ptr<Window> BrowseProcedure::declareWindow() const
{
    // The request is read here, when the window is built, so GLOBALREQUEST must be set before
    // run() or declareWindow() is called.
    const bool selecting = ThreadContext::current().globalRequest == request::Select;
    auto window = std::make_unique<Window>(QStringLiteral("QuickWindow"), d->caption, d->designSize);
    Window &w = *window;
    w.setProcedureName(d->name);
    const Controls &c = d->controls;
    if (c.panel)
        w.add({ControlType::Group, QStringLiteral("?Panel")});
    // The order of the add() calls from here on fixes the control numbers, and lastOwn() and
    // addTabButton() work out the same numbers without a window. Moving or adding a control here
    // means changing them too.
    const int list = w.add({ControlType::List, QStringLiteral("?Browse:1"), {}, {}, d->format, {}, {},
                            QStringLiteral("Browsing Records")});
    for (const int column : d->wholeColumns)
        w.setColumnWhole(list, column);
    if (c.select) {
        ControlDecl selectDecl{ControlType::Button, QStringLiteral("?Select:2"), QStringLiteral("&Select")};
        // Outside a selection the button is hidden and not left out, so that the controls after it
        // keep the same numbers for each request.
        selectDecl.hidden = !selecting;
        selectDecl.defaultButton = selecting;
        w.add(selectDecl);
    }
    // The three are declared together or not at all; run() relies on this when it tests insert
    // alone.
    if (c.editing) {
        w.add({ControlType::Button, QStringLiteral("?Insert:3"), QStringLiteral("&Insert")});
        w.add({ControlType::Button, QStringLiteral("?Change:3"), QStringLiteral("&Edit")});
        w.add({ControlType::Button, QStringLiteral("?Delete:3"), QStringLiteral("&Delete")});
    }
    for (const auto &o : d->own) {
        ControlDecl decl{o.type, {}, o.text};
        decl.hidden = o.hidden;
        w.add(decl);
    }
    // Holds the control number of each tab, so that index 0 belongs to tab 1. It stays empty when
    // there is no sheet.
    std::vector<int> tabControls;
    if (c.sheet) {
        // A selection list has one sort order: its sheet is declared (its number is the list's)
        // but not shown, so that Select, the list's own buttons and Close stand in one row.
        ControlDecl sheetDecl{ControlType::Sheet, QStringLiteral("?CurrentTab")};
        sheetDecl.hidden = d->selectionList;
        const int sheet = w.add(sheetDecl);
        for (const auto &t : d->tabs)
            tabControls.push_back(w.add({ControlType::Tab, {}, t.title, {}, {}, {}, {}, {}, sheet}));
    }
    // The buttons after the tabs: on one tab, or (tab 0) on the window.
    for (const auto &b : d->tabButtons) {
        // Turns the procedure's tab number into that tab's control number. If the sheet is 6 and
        // its tabs are 7 and 8, tab 2 gives 8. Tab 0, a number out of range or a window without a
        // sheet gives 0, which places the button on the window.
        const int tab = b.tab >= 1 && b.tab <= int(tabControls.size()) ? tabControls[size_t(b.tab - 1)] : 0;
        w.add({b.type, {}, b.text, {}, {}, {}, {}, {}, tab});
    }
    w.add({ControlType::Button, QStringLiteral("?Close"), d->closeText});
    if (c.help)
        w.add({ControlType::Button, QStringLiteral("?Help"), QStringLiteral("&Help")});
    // Tips are applied last because a use name can be resolved only after its control has been
    // added.
    for (const auto &[control, tip] : d->tips) {
        const int n = control.typeId() == QMetaType::QString ? w.number(control.toString()) : control.toInt();
        // Skips a tip whose control has no positive number, so a tip may be set for a control this
        // window leaves out.
        if (n > 0)
            w.setTip(n, tip);
    }
    return window;
}

int BrowseProcedure::run()
{
    auto &ctx = ThreadContext::current();
    const std::unique_ptr<Window> window = declareWindow();
    Window &w = *window;
    // Controls are found by use name, so this code does not depend on how the optional ones shift
    // the numbers. A zero is treated below as a control that was not declared.
    const int list = w.number(QStringLiteral("?Browse:1"));
    const int select = w.number(QStringLiteral("?Select:2"));
    const int insert = w.number(QStringLiteral("?Insert:3"));
    const int change = w.number(QStringLiteral("?Change:3"));
    const int del = w.number(QStringLiteral("?Delete:3"));
    const int sheet = w.number(QStringLiteral("?CurrentTab"));
    const int close = w.number(QStringLiteral("?Close"));

    // Without the primary file there is nothing to show: the request is cleared and the caller
    // sees a cancelled answer, both returned and in GLOBALRESPONSE, without the window being run.
    if (!d->relate->open()) {
        ctx.globalRequest = 0;
        ctx.globalResponse = response::Cancelled;
        return response::Cancelled;
    }
    // Remembers the joined files whose open() succeeded, so that each successful open is matched
    // by one close() at the end.
    std::vector<FileManager *> opened;
    for (const auto &j : d->joins)
        if (j.files->open())
            opened.push_back(j.files);
    BrowseView view(d->file());
    for (const auto &j : d->joins)
        view.addJoin(*j.file, j.key, j.fields);
    // Parents of ranges are given to the view before the browse is built on it. Fixed values have
    // no parent file and are passed over.
    for (const auto &t : d->tabs)
        for (const auto &r : t.ranges)
            if (r.parent)
                view.addFilterFile(*r.parent);
    // Stands until ask() returns. The block below ends the life of the browse, and of its in-place
    // editor, before the files it works on are closed.
    int answer = response::Cancelled;
    {
        Browse browse(w, list, view, *d->relate);
        if (select)
            browse.setSelectControl(select);
        browse.setCloseControl(close);
        // A request to view leaves the three editing buttons unconnected, even though the window
        // declares them.
        if (browse.request() != request::View && insert) {
            browse.setInsertControl(insert);
            browse.setChangeControl(change);
            browse.setDeleteControl(del);
        }
        if (sheet)
            browse.setSheet(sheet);
        // Sort orders are added in the order of the tabs on the sheet. They are added even when
        // the window has no sheet, as a tab is also what carries the key, ranges and filter.
        for (const auto &t : d->tabs) {
            const int order = browse.addSortOrder(t.key, -1, t.locator);
            for (const auto &r : t.ranges) {
                if (r.parent)
                    browse.addRange(order, r.field, *r.parent, r.parentField);
                else
                    browse.addRangeValue(order, r.field, r.value);
            }
            for (const auto &[field, descending] : t.after)
                browse.addOrderColumn(order, field, descending);
            if (!t.filter.isEmpty())
                browse.setFilter(order, t.filter);
        }
        // The stored pair is (join, field) but the browse takes the field first; both are
        // integers, so a swap would compile unnoticed.
        for (const auto &[join, field] : d->columns)
            browse.addColumn(field, join);
        for (const auto &[join, field] : d->hidden)
            browse.addHidden(field, join);
        if (d->pageRows)
            browse.setPageRows(d->pageRows);
        // Declared after browse, so it is destroyed before the browse it refers to.
        std::unique_ptr<EditInPlace> eip;
        // Editing in place takes precedence: an update procedure that was also set is then not
        // passed on.
        if (d->eip)
            eip = std::make_unique<EditInPlace>(browse);
        else if (d->update && !d->selectionList)
            browse.setUpdateProcedure(d->update);
        // Comes after all the settings, so an override sees a complete browse and can change what
        // was set, and before ask(), so its handlers are in place when the window runs.
        setup(w, browse);
        answer = w.ask();
    }
    // Files are released in the reverse order of their groups: the joined files first, then the
    // primary file with its relations.
    for (FileManager *files : opened)
        files->close();
    d->relate->close();
    ctx.globalResponse = answer;
    return answer;
}

struct FormProcedure::Private
{
    QString name;
    QString caption;
    RelationManager *relate = nullptr;
    enum class Kind : quint8 { Entry, Check, Lookup, Button };
    struct Field
    {
        QString prompt;
        // Index in the primary file, or -1 for a button, which has no field.
        int field;
        QString picture;
        bool history;
        Kind kind;
        UpdateForm::CodeLookup lookup;   // Kind::Lookup
    };
    std::vector<Field> fields;
    std::vector<std::pair<int, QString>> tips;
    std::function<void()> priming;
    bool inSeries = false;
};

FormProcedure::FormProcedure(const QString &procedureName, const QString &caption, RelationManager &relate)
    : d(std::make_unique<Private>())
{
    d->name = procedureName;
    d->caption = caption;
    d->relate = &relate;
}

FormProcedure::~FormProcedure() = default;

int FormProcedure::addEntry(const QString &prompt, const QString &field, const QString &picture, bool history)
{
    const FileDecl &decl = d->relate->file().decl();
    const int f = decl.fieldIndex(field);
    Q_ASSERT_X(f >= 0, "FormProcedure::addEntry", "unknown field");
    // An empty picture means the one from the file's declaration.
    d->fields.push_back({prompt, f, picture.isEmpty() ? decl.fields[size_t(f)].picture : picture, history,
                         Private::Kind::Entry, {}});
    return controlOf(int(d->fields.size()) - 1);
}

int FormProcedure::addCheck(const QString &text, const QString &field)
{
    d->fields.push_back({text, d->relate->file().decl().fieldIndex(field), {}, false, Private::Kind::Check, {}});
    return controlOf(int(d->fields.size()) - 1);
}

int FormProcedure::addLookup(const QString &prompt, const QString &field, FileManager &other, const QString &codeKey,
                             const QString &numberKey, const QString &descriptionField, std::function<void()> lookup)
{
    const FileDecl &od = other.file().decl();
    UpdateForm::CodeLookup l;
    l.other = &other;
    l.codeKey = od.keyIndex(codeKey);
    l.numberKey = od.keyIndex(numberKey);
    Q_ASSERT_X(l.codeKey >= 0 && l.numberKey >= 0, "FormProcedure::addLookup", "unknown key");
    // The last component of each key is taken as the code or the number, so that a key may begin
    // with other fields. For a key on (group, code) this picks code. Both keys need at least one
    // component.
    l.codeField = od.keys[size_t(l.codeKey)].components.back().field;
    l.numberField = od.keys[size_t(l.numberKey)].components.back().field;
    l.descriptionField = od.fieldIndex(descriptionField);
    l.recordField = d->relate->file().decl().fieldIndex(field);
    l.lookup = std::move(lookup);
    // The entry shows the other file's code and not the number kept in the record, hence the code
    // field's picture. The control numbers in l are filled in by run().
    d->fields.push_back({prompt, l.recordField, od.fields[size_t(l.codeField)].picture, false, Private::Kind::Lookup, l});
    return controlOf(int(d->fields.size()) - 1);
}

int FormProcedure::addButton(const QString &text)
{
    d->fields.push_back({text, -1, {}, false, Private::Kind::Button, {}});
    return controlOf(int(d->fields.size()) - 1);
}

void FormProcedure::setTip(int control, const QString &tip) { d->tips.emplace_back(control, tip); }

// Controls per field: a prompt and an entry (or a blank and a check box); a lookup adds its
// button and its description; a button is one control.
int FormProcedure::controlOf(int index) const
{
    // These counts must match what declareWindow() adds for each kind, or every later control
    // number is off.
    auto count = [this](int i) {
        switch (d->fields[size_t(i)].kind) {
        case Private::Kind::Lookup: return 4;
        case Private::Kind::Button: return 1;
        default: return 2;
        }
    };
    int control = 0;
    for (int i = 0; i <= index; ++i)
        control += count(i);
    // The sum ends on the field's last control. That is the entry or check box itself, but a
    // lookup's entry is followed by two more controls. For an entry, a lookup and a button the
    // results are 2, 6 - 2 = 4 and 7.
    return control - (d->fields[size_t(index)].kind == Private::Kind::Lookup ? 2 : 0);
}

void FormProcedure::setPriming(std::function<void()> priming) { d->priming = std::move(priming); }
void FormProcedure::setAddsInSeries(bool inSeries) { d->inSeries = inSeries; }
void FormProcedure::setup(Window &, UpdateForm &) {}

std::unique_ptr<Window> FormProcedure::declareWindow() const
{
    auto window = std::make_unique<Window>(QStringLiteral("QuickWindow"), d->caption);
    Window &w = *window;
    w.setProcedureName(d->name);
    for (const auto &f : d->fields) {
        if (f.kind == Private::Kind::Check) {
            // The blank text stands where other fields have their prompt, so a check box also
            // takes two numbers.
            w.add({ControlType::String});
            w.add({ControlType::Check, {}, f.prompt});
            continue;
        }
        if (f.kind == Private::Kind::Button) {
            w.add({ControlType::Button, {}, f.prompt});
            continue;
        }
        w.add({ControlType::Prompt, {}, f.prompt});
        w.add({ControlType::Entry, {}, {}, f.picture});
        if (f.kind == Private::Kind::Lookup) {
            w.add({ControlType::Button, {}, QStringLiteral("...")});
            w.add({ControlType::String});
        }
    }
    // OK and Cancel come after all the fields, so they do not disturb the numbers controlOf() has
    // already given out.
    ControlDecl okDecl{ControlType::Button, QStringLiteral("?OK"), QStringLiteral("&OK")};
    okDecl.defaultButton = true;
    w.add(okDecl);
    w.add({ControlType::Button, QStringLiteral("?Cancel"), QStringLiteral("Cancel")});
    for (const auto &[control, tip] : d->tips)
        w.setTip(control, tip);
    return window;
}

int FormProcedure::run()
{
    const std::unique_ptr<Window> window = declareWindow();
    Window &w = *window;
    std::vector<std::pair<int, int>> bindings;
    std::vector<int> history;
    std::vector<UpdateForm::CodeLookup> lookups;
    std::vector<int> focusable;   // where a lookup sends the focus next
    for (int i = 0; i < int(d->fields.size()); ++i) {
        const auto &f = d->fields[size_t(i)];
        const int control = controlOf(i);
        focusable.push_back(control);
        if (f.kind == Private::Kind::Lookup) {
            // Works on a copy, so the declared field keeps no control numbers from this run.
            UpdateForm::CodeLookup l = f.lookup;
            l.entry = control;
            l.button = control + 1;
            l.display = control + 2;
            lookups.push_back(l);
            // A lookup is not bound like a plain entry, because what the user types is a code
            // while the record's field holds a number; addCodeLookup() receives both.
            continue;
        }
        if (f.kind == Private::Kind::Button)
            continue;
        bindings.emplace_back(control, f.field);
        if (f.kind == Private::Kind::Entry && f.history)
            history.push_back(control);
    }
    const int ok = w.number(QStringLiteral("?OK"));
    const int cancel = w.number(QStringLiteral("?Cancel"));
    UpdateForm form(w, *d->relate);
    for (const auto &[control, field] : bindings)
        form.bind(control, field);
    form.setOkControl(ok);
    form.setCancelControl(cancel);
    for (auto &l : lookups) {
        // The controls were collected in ascending order, which upper_bound needs. With 2, 4 and 7
        // and a lookup at 4 the focus goes on to 7; after the last field it goes to OK. Buttons
        // between the entries count as stops too.
        const auto after = std::upper_bound(focusable.begin(), focusable.end(), l.entry);
        l.next = after != focusable.end() ? *after : ok;
        form.addCodeLookup(l);
    }
    form.setHistoryFields(history);
    if (d->priming)
        form.setPriming(d->priming);
    form.setAddsInSeries(d->inSeries);
    // Runs after the bindings and lookups are in place, so an override can add to them before the
    // form starts.
    setup(w, form);
    return form.run();
}

} // namespace rt
