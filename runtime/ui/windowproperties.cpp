// The numbered properties of a window's controls: what translation, rights, capture and
// procedure code read and write by control number. Each setter updates the declaration and,
// while the window is open, its widget (windowbuild.cpp).
#include "runtime/ui/window.h"

#include <QLineEdit>

#include "runtime/ui/picturetext.h"
#include "runtime/ui/windowprivate.h"

namespace rt {

// Getters and setters look a control up through d->state(control); when that gives null, a getter
// returns an empty or default value and a setter does nothing. Controls are numbered from 1, and
// the functions that treat 0 specially take it as the window itself. A setter stores first and
// then calls an apply or show function of the private part, which is handed only the number and so
// depends on the store having happened. List controls also carry a parsed format, rows and a
// selected row, kept in step here. markUnchanged and changedSinceMark work as a pair over a
// snapshot held by control position.
const QString &Window::structureName() const { return d->structureName; }
const QString &Window::procedureName() const { return d->procedureName; }
void Window::setProcedureName(const QString &name) { d->procedureName = name; }
void Window::setDialog(bool dialog) { d->dialog = dialog; }
bool Window::isDialog() const { return d->dialog; }
QString Window::caption() const { return d->caption; }

void Window::setCaption(const QString &caption)
{
    d->caption = caption;
    if (d->widget)
        d->widget->setWindowTitle(caption);
}

int Window::lastControl() const { return int(d->controls.size()); }

// The match ignores case and returns the index plus one, so a hit at index 2 gives 3. With
// duplicate names the lowest number wins, and an empty name matches the first control that has
// none. The 0 for "not found" is also the number text() and type() take for the window, so check
// it before passing it on.
int Window::number(const QString &useName) const
{
    for (std::size_t i = 0; i < d->controls.size(); ++i)
        if (d->controls[i].decl.useName.compare(useName, Qt::CaseInsensitive) == 0)
            return int(i + 1);
    return 0;
}

QString Window::useName(int control) const
{
    const auto *s = d->state(control);
    return s ? s->decl.useName : QString();
}

ControlType Window::type(int control) const
{
    if (control == 0)
        return ControlType::Window;
    const auto *s = d->state(control);
    return s ? s->decl.type : ControlType::None;
}

QString Window::text(int control) const
{
    if (control == 0)
        return d->caption;
    const auto *s = d->state(control);
    return s ? s->decl.text : QString();
}

void Window::setText(int control, const QString &text)
{
    if (control == 0) {
        // Goes through setCaption so that the title of an existing widget changes too.
        setCaption(text);
        return;
    }
    if (auto *s = d->state(control)) {
        s->decl.text = text;
        d->applyText(control);
    }
}

QString Window::message(int control) const
{
    const auto *s = d->state(control);
    return s ? s->decl.message : QString();
}

void Window::setMessage(int control, const QString &message)
{
    if (auto *s = d->state(control)) {
        // Copied before the overwrite, because both the comparison and replaceStatusMessage need
        // the old text.
        const QString before = s->decl.message;
        s->decl.message = message;
        // The status line showing the old text (the control has the focus) follows.
        if (d->open && before != message)
            detail::replaceStatusMessage(before, message, d.get());
    }
}

QString Window::tip(int control) const
{
    const auto *s = d->state(control);
    return s ? s->decl.tip : QString();
}

int Window::parent(int control) const
{
    const auto *s = d->state(control);
    return s ? s->decl.parent : 0;
}

QSize Window::designSize() const { return d->designSize; }

void Window::setTip(int control, const QString &tip)
{
    if (auto *s = d->state(control)) {
        s->decl.tip = tip;
        if (s->widget)
            s->widget->setToolTip(tip);
    }
}

QString Window::picture(int control) const
{
    const auto *s = d->state(control);
    return s ? s->decl.picture : QString();
}

bool Window::setPicture(int control, const QString &picture)
{
    auto *s = d->state(control);
    // Both refusals come before the store, so false means the control still has its former
    // picture.
    if (!s || !picturetext::isValid(picture))
        return false;
    s->decl.picture = picture;
    d->showValue(control);
    return true;
}

QString Window::format(int control) const
{
    const auto *s = d->state(control);
    if (!s || !s->list)
        return QString();
    // Rebuild the text with the current headers, so a translated header reads back.
    QString out;
    const QString original = s->list->text();
    // A fresh parse gives the headers as the text spells them; s->list itself may already carry
    // others from setHeaders.
    const QStringList designHeaders = ListFormat::parse(original)->headers();
    int from = 0;
    out = original;
    const QStringList now = s->list->headers();
    for (int i = 0; i < designHeaders.size(); ++i) {
        // The mark of an empty header would be "~~", which also occurs where one header ends and
        // the next begins, as in "~A~~B~".
        if (designHeaders.at(i).isEmpty())
            continue;
        const QString mark = QLatin1Char('~') + designHeaders.at(i) + QLatin1Char('~');
        const int at = int(out.indexOf(mark, from));
        // A header not found in this form is passed over and `from` stays put, so later headers
        // are still searched for.
        if (at < 0)
            continue;
        const QString repl = QLatin1Char('~') + now.value(i) + QLatin1Char('~');
        out.replace(at, mark.size(), repl);
        // Continuing behind the replacement keeps new text from being taken for a later header,
        // and lets two columns with the same header each get their own. With "~Date~" found at 2
        // and replaced by the 7 characters of "~Datum~", the next search starts at 9.
        from = at + int(repl.size());
    }
    return out;
}

bool Window::setFormat(int control, const QString &format)
{
    auto *s = d->state(control);
    // Tests the type and not s->list, so a list control with no parsed format yet can be given one
    // here.
    if (!s || !isListType(s->decl.type))
        return false;
    // Parsed before anything is stored: a refused format leaves the declaration and the current
    // list as they were.
    auto parsed = ListFormat::parse(format);
    if (!parsed)
        return false;
    s->decl.format = format;
    s->list = std::move(parsed);
    d->showRows(control);
    return true;
}

QStringList Window::headers(int control) const
{
    const auto *s = d->state(control);
    return s && s->list ? s->list->headers() : QStringList();
}

void Window::setHeaders(int control, const QStringList &headers)
{
    auto *s = d->state(control);
    if (!s || !s->list)
        return;
    // Only the parsed list changes, not decl.format; format() puts these headers into the text
    // when asked.
    s->list->setHeaders(headers);
    d->showRows(control);
}

void Window::setEnterAcceptsEntry(int control)
{
    if (auto *s = d->state(control); s && s->decl.type == ControlType::Entry)
        s->enterAcceptsEntry = true;
}

void Window::setColumnWhole(int control, int column)
{
    auto *s = d->state(control);
    if (!s || !s->list || s->wholeColumns.contains(column))
        return;
    s->wholeColumns.insert(column);
    if (s->widget) {
        s->widget->setProperty("orvaShownFormat", QVariant());   // widths are set again
        d->showRows(control);
    }
}

QString Window::icon(int control) const
{
    const auto *s = d->state(control);
    return s ? s->decl.icon : QString();
}

void Window::setIcon(int control, const QString &icon)
{
    if (auto *s = d->state(control)) {
        s->decl.icon = icon;
        d->applyText(control);
    }
}

// Answers from the declared flag, not from the widget. An unknown control counts as not enabled,
// though isHidden and isReadOnly also return false for it.
bool Window::isEnabled(int control) const
{
    const auto *s = d->state(control);
    return s && !s->decl.disabled;
}

void Window::setEnabled(int control, bool enabled)
{
    if (auto *s = d->state(control)) {
        s->decl.disabled = !enabled;
        d->applyFlags(control);
    }
}

bool Window::isHidden(int control) const
{
    const auto *s = d->state(control);
    return s && s->decl.hidden;
}

void Window::setHidden(int control, bool hidden)
{
    if (auto *s = d->state(control)) {
        s->decl.hidden = hidden;
        d->applyFlags(control);
    }
}

bool Window::isReadOnly(int control) const
{
    const auto *s = d->state(control);
    return s && s->decl.readOnly;
}

void Window::setReadOnly(int control, bool readOnly)
{
    if (auto *s = d->state(control)) {
        s->decl.readOnly = readOnly;
        d->applyFlags(control);
    }
}

QVariant Window::value(int control) const
{
    const auto *s = d->state(control);
    return s ? s->value : QVariant();
}

void Window::setValue(int control, const QVariant &value)
{
    if (auto *s = d->state(control)) {
        s->value = value;
        // A refusal noted for the earlier value must not outlive it, so it is cleared before the
        // control is shown again.
        s->refusal.clear();
        d->showValue(control);
    }
}

QString Window::displayText(int control) const
{
    const auto *s = d->state(control);
    if (!s)
        return QString();
    // Uses the accepted value; text still being typed into an entry does not appear here, unlike
    // in shownValue.
    if (s->decl.type == ControlType::Entry)
        return picturetext::format(s->decl.picture, s->value);
    return s->value.toString();
}

namespace {

// Whether the user can change the control's value.
bool userValue(const ControlState &s)
{
    switch (s.decl.type) {
    case ControlType::Entry: case ControlType::Text: case ControlType::Check: case ControlType::Option:
    case ControlType::DropList: case ControlType::Combo: case ControlType::DropCombo:
        // The disabled flag is not looked at, so a disabled control still takes part in the change
        // check.
        return !s.decl.readOnly && !s.decl.hidden;
    default:
        return false;
    }
}

// The value as the user sees it: an entry's text typed and not yet accepted counts too.
QVariant shownValue(const ControlState &s)
{
    // Without a line edit behind the entry, the stored value is used instead.
    if (s.decl.type == ControlType::Entry)
        if (const auto *edit = qobject_cast<const QLineEdit *>(s.widget.data()))
            return edit->text();
    return s.value;
}

} // namespace

void Window::markUnchanged()
{
    // Every slot starts invalid, and changedSinceMark skips invalid slots. A control that was
    // read-only or hidden at this moment is therefore not compared later, even if it has become
    // editable since.
    d->marked.assign(d->controls.size(), QVariant());
    for (std::size_t i = 0; i < d->controls.size(); ++i)
        if (userValue(d->controls[i]))
            d->marked[i] = shownValue(d->controls[i]);
}

bool Window::changedSinceMark() const
{
    // Covers a window with controls that was never marked, and keeps marked[i] below within bounds
    // if the number of controls has changed.
    if (d->marked.size() != d->controls.size())
        return false;
    for (std::size_t i = 0; i < d->controls.size(); ++i)
        if (userValue(d->controls[i]) && d->marked[i].isValid() && shownValue(d->controls[i]) != d->marked[i])
            return true;
    return false;
}

void Window::setChoices(int control, const QStringList &choices)
{
    if (auto *s = d->state(control)) {
        s->choices = choices;
        d->showChoices(control);
    }
}

void Window::setRows(int list, const std::vector<QVariantList> &rows)
{
    auto *s = d->state(list);
    if (!s || !s->list)
        return;
    s->rows = rows;
    const int current = s->value.toInt();
    // The value of a list is its selected row, counted from 1, with 0 for none. Selection 5 with
    // three new rows becomes 1, 0 with three rows becomes 1, 5 with no rows becomes 0, and 2 with
    // three rows stays 2. It is kept by position, whatever the row now holds.
    if (current > int(rows.size()) || (current == 0 && !rows.empty()))
        s->value = rows.empty() ? 0 : 1;
    d->showRows(list);
}

void Window::setListIcons(int list, const QStringList &icons)
{
    if (auto *s = d->state(list)) {
        s->icons = icons;
        d->showRows(list);
    }
}

int Window::rowCount(int list) const
{
    const auto *s = d->state(list);
    return s ? int(s->rows.size()) : 0;
}

QVariantList Window::row(int list, int row) const
{
    const auto *s = d->state(list);
    // Rows count from 1, so row 1 reads index 0; 0, negative numbers and anything past the last
    // row give an empty list.
    if (!s || row < 1 || row > int(s->rows.size()))
        return {};
    return s->rows[std::size_t(row - 1)];
}

QStringList Window::displayedRow(int list, int row) const
{
    const auto *s = d->state(list);
    if (!s || !s->list)
        return {};
    // The parameter `row` hides the method of that name, hence `this->`. A row out of range
    // reaches formatRow as an empty list.
    return s->list->formatRow(this->row(list, row));
}

} // namespace rt
