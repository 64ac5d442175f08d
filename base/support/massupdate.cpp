// Mass update: chosen columns get new values in every record of the browse's view (the whole
// file, or the records its filter lets through). Basic takes constant values typed under the
// fields' pictures; Extended takes an expression per column, evaluated for every record. The
// update itself (massapply.cpp) is one transaction on a worker thread; this window shows its
// progress, offers Stop and reports every record that could not take its values.
#include <algorithm>

#include <QElapsedTimer>
#include <QPushButton>

#include "base/dictionary/dictionary.h"
#include "base/services/fieldqueue.h"
#include "base/services/queueviewer.h"
#include "base/support/browsewindow_p.h"
#include "base/support/currentrecordfields.h"
#include "base/support/tagrecords.h"
#include "runtime/core/decimal.h"
#include "runtime/core/filterexpression.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/message.h"
#include "runtime/ui/picturetext.h"
#include "runtime/ui/window.h"

namespace zrv01::browse {

namespace {

// Lets the user choose columns, give each a new value and apply the values to the browse's records
// through applyMassUpdate. The work goes in three steps, each enabling the next: choosing fills
// `edits`, setting values completes it and makes `valuesCurrent` true, and updating turns it into
// the list of changes. The session's columns and its editor are shared with the browse: the choice
// is marked in the columns and the editor's fields are hidden to match, so the hiding is undone
// after the window closes. Progress and Stop pass through one callback, and the outcome is
// reported in a message and, for refused records, a table.
enum : int { SelectColumns = 1, EditList, SetValues, UpdateButton, MassClose };
// Controls of the progress window, numbered on their own from 1 in the order its constructor adds
// them.
enum : int { CountText = 1, Progress, StopButton };

class MassUpdateWindow final : public rt::Window
{
public:
    MassUpdateWindow()
        : rt::Window(QStringLiteral("Window"), QStringLiteral("Mass update"), QSize(300, 160))
    {
        setProcedureName(QStringLiteral("ProBrowseMassUpdate"));
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?SELECTCOLUMNSBUTTON"), .text = QStringLiteral("&Select columns to update")});
        add({.type = rt::ControlType::List, .useName = QStringLiteral("?EDITFIELDQ"),
             .format = QStringLiteral("120L(2)|M~Column~@s64@300L(2)|M~Change to~@s255@")});
        // Set values waits for at least one chosen column, and Update also for values that belong
        // to that choice.
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?SETVALUESBUTTON"), .text = QStringLiteral("Set &values"), .disabled = true});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?UPDATEBUTTON"), .text = QStringLiteral("&Update"), .disabled = true});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?MASSCLOSEBUTTON"), .text = QStringLiteral("&Close")});
    }
};

class ApplyWindow final : public rt::Window
{
public:
    ApplyWindow()
        : rt::Window(QStringLiteral("Window"), QStringLiteral("Mass update"), QSize(200, 50))
    {
        setProcedureName(QStringLiteral("ProBrowseMassApply"));
        add({.type = rt::ControlType::String, .useName = QStringLiteral("?UPDATECOUNTSTRING"), .text = QString()});
        add({.type = rt::ControlType::Progress, .useName = QStringLiteral("?UPDATEPROGRESS")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?STOPBUTTON"), .text = QStringLiteral("&Stop")});
    }
};

// One chosen column with its new value. An entry outlives a new choice of columns as long as its
// own column stays chosen.
struct EditField
{
    int column = 0;       // index into the browse's columns
    QString value;        // Basic: the value as the field stores it; Extended: the expression
    // What the list shows. In Basic it is the value under the column's picture, in Extended the
    // expression itself.
    QString display;
};

// The fields that link records of other files to this one: they change record by record only.
QStringList linkingFields(const rt::FileDecl &decl)
{
    QStringList fields;
    zrv01::FileId me;
    // A file whose label the dictionary does not know has no relations to look through, so no
    // column of it is held back.
    if (!zrv01::findFile(decl.label.toLatin1().constData(), &me))
        return fields;
    int count = 0;
    const zrv01::RelationDecl *relations = zrv01::relations(&count);
    // Only relations in which this file is the parent count, and the parent's side of each link is
    // collected. Names go in as lower case and the caller lowers the column name too, so case does
    // not matter.
    for (int i = 0; i < count; ++i)
        if (relations[i].parent == me)
            for (int l = 0; l < relations[i].linkCount(); ++l)
                fields << QString::fromLatin1(relations[i].links[l].parentField).toLower();
    return fields;
}

} // namespace

std::unique_ptr<rt::Window> massUpdateWindow()
{
    return std::make_unique<MassUpdateWindow>();
}

std::unique_ptr<rt::Window> massApplyWindow()
{
    return std::make_unique<ApplyWindow>();
}

void massUpdate(Session &s, bool extended)
{
    MassUpdateWindow w;
    std::vector<EditField> edits;
    // True once values were accepted for the present choice of columns; a different choice makes
    // it false again.
    bool valuesCurrent = false;
    // Changes of the chosen columns, and the change for which "Set values" last opened by itself.
    int columnChanges = 0;
    int openedFor = 0;
    const QStringList linking = linkingFields(*s.decl);
    auto showList = [&] {
        std::vector<QVariantList> rows;
        for (const EditField &e : edits)
            rows.push_back({s.columns[size_t(e.column)].RECORDFIELDNAME, e.display});
        w.setRows(EditList, rows);
    };
    // Works on a copy of the marks: leaving TagRecords without accepting changes neither the
    // columns nor the values already entered.
    auto selectColumns = [&] {
        std::vector<TagItem> items;
        for (const ColumnName &c : s.columns)
            items.push_back({c.RECORDFIELDNAME, QString(), c.UPDATECOL});
        if (!TagRecords(inLanguage("Select columns to update", "Kies kolomme om op te dateer"), items, false))
            return;
        QStringList refused;
        // The items were built one per column in the same order, so items[i] and s.columns[i] are
        // the same column.
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].TAG && linking.contains(s.columns[i].RECORDCOLNAME.toLower())) {
                refused << s.columns[i].RECORDFIELDNAME;
                // Only the linking column loses its mark; the rest of the choice stands, and one
                // message afterwards names all columns refused.
                items[i].TAG = 0;
            }
            s.columns[i].UPDATECOL = items[i].TAG;
        }
        if (!refused.isEmpty())
            rt::message(inLanguage("These columns link records of other files and are changed record by record only (Edit):|",
                                   "Hierdie kolomme koppel rekords van ander lêers en word net rekord vir rekord verander (Wysig):|")
                            + refused.join(QStringLiteral(", ")),
                        inLanguage("Mass update", "Massa-opdatering"), rt::MessageIcon::Information);
        // Rebuilt in column order, with the values of columns that stay chosen. If columns 2 and 5
        // were chosen and now 2 and 3 are, 2 keeps its value, 3 starts empty and 5 is dropped.
        std::vector<EditField> kept;
        int count = 0;
        // Everything is hidden first and then each chosen column is shown again, so that the form
        // opened by Set values asks for the chosen columns.
        s.editor.HIDEALL(true);
        for (int i = 0; i < int(s.columns.size()); ++i) {
            if (!s.columns[size_t(i)].UPDATECOL)
                continue;
            ++count;
            const auto old = std::find_if(edits.begin(), edits.end(), [i](const EditField &e) { return e.column == i; });
            kept.push_back(old != edits.end() ? *old : EditField{i, QString(), QString()});
            s.editor.HIDEFIELD(s.columns[size_t(i)].RECORDCOLNAME, false);
        }
        // The sizes are compared first because std::equal reads as many entries from `edits` as
        // `kept` has. Both lists are in column order, so the same choice always compares equal and
        // keeps its values current.
        const bool changed = kept.size() != edits.size()
            || !std::equal(kept.begin(), kept.end(), edits.begin(), [](const EditField &a, const EditField &b) { return a.column == b.column; });
        if (changed) {
            valuesCurrent = false;
            ++columnChanges;
        }
        edits = std::move(kept);
        showList();
        w.setText(SelectColumns, count > 0 ? inLanguage("&Select columns to update - Number selected: ", "&Kies kolomme om op te dateer - Aantal gekies: ")
                                                 + QString::number(count)
                                           : inLanguage("&Select columns to update", "&Kies kolomme om op te dateer"));
        w.setEnabled(SetValues, count > 0);
        w.setEnabled(UpdateButton, count > 0 && valuesCurrent);
        // Moving to Set values brings its Selected event, whose handler opens the values after a
        // changed choice.
        if (count > 0)
            w.select(SetValues);
    };
    auto setValues = [&] {
        // The form only collects values here, so these two settings of the shared editor are off
        // while it is in use. They are put back at the end of this lambda, so the code between
        // must reach that point and not return early.
        const quint8 confirm = s.editor.CONFIRMSAVE;
        const quint8 cascade = s.editor.CASCADEUPDATES;
        s.editor.CONFIRMSAVE = 0;
        s.editor.CASCADEUPDATES = 0;
        if (!extended) {
            // Zero means the form was left without accepting; the values and `valuesCurrent` then
            // stay as they were.
            if (s.editor.EDIT(*s.record, inLanguage("Columns to change", "Kolomme om te verander")) != 0) {
                for (EditField &e : edits) {
                    const ColumnName &c = s.columns[size_t(e.column)];
                    // COLFIELDNO counts from 0 and the record's fields from 1, so column field 4
                    // is read as field 5.
                    e.value = s.record->text(c.COLFIELDNO + 1, 1);
                    e.display = e.value;
                    const QString kind = c.FIELDPICTURE.left(2).toLower();
                    if (!c.isString && !c.FIELDPICTURE.isEmpty()) {
                        // Date and time pictures are given a whole number, other number pictures a
                        // decimal. Only `display` is formatted: `value` keeps the stored form,
                        // because that is what the update assigns. A text that does not read as a
                        // decimal is shown as it is.
                        if (kind == QLatin1String("@d") || kind == QLatin1String("@t"))
                            e.display = rt::picturetext::format(c.FIELDPICTURE, QVariant::fromValue(e.value.toLongLong()));
                        else if (const auto d = rt::Decimal::fromString(e.value))
                            e.display = rt::picturetext::format(c.FIELDPICTURE, QVariant::fromValue(*d));
                    }
                }
                valuesCurrent = true;
            }
        } else {
            // The form comes back with the expressions as last typed until a round has no errors
            // or the form is left.
            for (;;) {
                // Filled in the order of `edits`, so queue[i] answers edits[i] below.
                EditQueue queue;
                for (const EditField &e : edits)
                    queue.push_back({s.columns[size_t(e.column)].RECORDFIELDNAME, e.value, QString(), 1024});
                if (s.editor.EDIT(*s.record, inLanguage("Columns to change", "Kolomme om te verander"), false, &queue) == 0)
                    break;
                using K = zrv01::QueueFieldKind;
                zrv01::FieldQueue errors({{QStringLiteral("E:EvalValue"), K::Text, 1024},
                                          {QStringLiteral("E:EvalResult"), K::Text, 1024},
                                          {QStringLiteral("E:ErrorMsg"), K::Text, 1024}});
                CurrentRecordFields fields;
                for (size_t i = 0; i < edits.size() && i < queue.size(); ++i) {
                    QString expression = queue[i].value;
                    // Each line break becomes a space, so an expression typed over several lines
                    // is compiled and listed as one.
                    expression.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
                    edits[i].value = expression;
                    edits[i].display = expression;
                    QString error;
                    const auto compiled = rt::FilterExpression::compile(rt::clipString(expression), fields, &error);
                    QString result;
                    if (compiled) {
                        // A single trial evaluation, not one per record. A record whose own values
                        // give an unusable result is found during the update and listed as
                        // refused.
                        const QVariant v = compiled->value();
                        result = v.toString();
                        bool number = false;
                        // For a number column the result must read as a number, so "12.5" passes
                        // while "abc" or an empty result is an error. A string column takes any
                        // result.
                        rt::clipString(result).toDouble(&number);
                        if (!s.columns[size_t(edits[i].column)].isString && !number)
                            error = QStringLiteral("Result is not a numeric value");
                    }
                    // Covers both kinds of error. An expression that did not compile has an empty
                    // result in its row, one with a wrong result shows what it gave.
                    if (!error.isEmpty()) {
                        errors.clearRecord();
                        errors.setValue(0, expression);
                        errors.setValue(1, result);
                        errors.setValue(2, error);
                        errors.add();
                    }
                }
                if (errors.records() == 0) {
                    valuesCurrent = true;
                    break;
                }
                zrv01::QueueViewer::VIEW(errors, QStringLiteral("Incorrect Quibrel statements"));
            }
        }
        // Reached on every path through both branches, accepted or not.
        s.editor.CONFIRMSAVE = confirm;
        s.editor.CASCADEUPDATES = cascade;
        showList();
        w.setEnabled(UpdateButton, valuesCurrent && !edits.empty());
        if (valuesCurrent && !edits.empty())
            w.select(UpdateButton);
    };
    auto update = [&] {
        // A filter of blanks counts as none. The test only chooses the wording of the question;
        // the records themselves come from the view.
        const bool filtered = !rt::clipString(s.view->filter()).isEmpty();
        if (rt::message(filtered ? inLanguage("Changes will be final, backup table before update||Apply changes to records according to the current filter ?|",
                                              "Veranderinge is finaal, maak eers 'n rugsteun van die tabel||Pas veranderinge toe op rekords volgens die huidige filter ?|")
                                 : inLanguage("Changes will be final, backup table before update||Apply changes to all records in the table ?|",
                                              "Veranderinge is finaal, maak eers 'n rugsteun van die tabel||Pas veranderinge toe op alle rekords in die tabel ?|"),
                        inLanguage("Confirm", "Bevestig"), rt::MessageIcon::Exclamation, inLanguage("Yes|No", "Ja|Nee"), 2) != 1)
            return;
        std::vector<MassChange> changes;
        for (const EditField &e : edits) {
            const ColumnName &c = s.columns[size_t(e.column)];
            // Basic hands over a constant. Extended hands over the expression's text, which the
            // update compiles again and evaluates for each record.
            changes.push_back({c.COLFIELDNO, e.value, extended, c.isString});
        }
        ApplyWindow progressWindow;
        // Set by the Stop button or by a closed window and never cleared, so once it is true every
        // later call of the callback asks to stop.
        bool stop = false;
        progressWindow.on(rt::Event::Accepted, StopButton, [&] { stop = true; });
        MassUpdateResult result;
        QElapsedTimer clock;
        // Started before the progress window opens, so the time reported includes reading the
        // view.
        clock.start();
        (void)progressWindow.init();
        // No percentage equals -1, so the first call draws even at 0. The product is taken in 64
        // bits because done * 100 passes the int range above 21474836 records; 1999 of 8000 gives
        // 24.
        int shown = -1;
        // The first call comes before any record is changed, and stopping there ends the update at
        // once. The last one comes after the commit, when its answer no longer counts. A work file
        // gets only these two calls.
        result = applyMassUpdate(s, changes, [&](int done, int total) {
            // Redrawn only when the whole percentage moves; a closed window stops as Stop does.
            const int percent = total > 0 ? int(qint64(done) * 100 / total) : 0;
            if (percent != shown) {
                shown = percent;
                progressWindow.setText(CountText, QString::number(done));
                progressWindow.setValue(Progress, percent);
            }
            // Runs on every call, not only when the percentage moves, because this is where a
            // click on Stop is handled.
            if (!progressWindow.handlePending())
                stop = true;
            return !stop;
        });
        progressWindow.kill();
        const qint64 seconds = clock.elapsed() / 1000;
        // Hours, minutes and seconds of two digits each: 3725 seconds give 01:02:05.
        const QString taken = QStringLiteral("%1:%2:%3")
                                  .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                  .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                  .arg(seconds % 60, 2, 10, QLatin1Char('0'));
        // After a stop or a failure applyMassUpdate returns a count of 0 and no refused records,
        // so the figure agrees with the sentence added below.
        QString text = inLanguage("Number of records updated: %1||Time taken: %2",
                                  "Aantal rekords opgedateer: %1||Tyd geneem: %2")
                           .arg(QString::number(result.updated), taken);
        if (result.stopped)
            text += inLanguage("||Stopped before the end: no record was changed.", "||Gestop voor die einde: geen rekord is verander nie.");
        if (!result.error.isEmpty())
            text += inLanguage("||%1||The update failed: no record was changed.",
                               "||%1||Die opdatering het misluk: geen rekord is verander nie.")
                        .arg(result.error);
        if (!result.refused.empty())
            text += inLanguage("||Records not changed: %1", "||Rekords nie verander nie: %1").arg(result.refused.size());
        rt::message(text, inLanguage("Mass update", "Massa-opdatering"), rt::MessageIcon::Information);
        if (!result.refused.empty()) {
            using K = zrv01::QueueFieldKind;
            // One row per refused record, with the position it had in the file when the view was
            // read, which is not its row number in the browse.
            zrv01::FieldQueue refused({{QStringLiteral("R:Record"), K::Number, 0}, {QStringLiteral("R:Reason"), K::Text, 260}});
            for (const auto &r : result.refused) {
                refused.clearRecord();
                refused.setValue(0, QString::number(r.first));
                refused.setValue(1, r.second);
                refused.add();
            }
            zrv01::QueueViewer::VIEW(refused, inLanguage("Records not changed", "Rekords nie verander nie"));
        }
    };
    w.on(rt::Event::OpenWindow, 0, [&] {
        w.setCaption(extended ? inLanguage("Mass update Extended - Quibrel expressions. No checking",
                                           "Massa-opdatering uitgebrei - uitdrukkings, ongetoets")
                              : inLanguage("Mass update Basic - Constant values checked against pictures",
                                           "Massa-opdatering basies - vaste waardes getoets teen prente"));
        // The focus moves from button to button as the work goes on: Enter presses the one it is on.
        for (int control : {SelectColumns, SetValues, UpdateButton, MassClose})
            if (auto *b = qobject_cast<QPushButton *>(w.controlWidget(control)))
                b->setAutoDefault(true);
        // Cleared once as the window opens, not before each form, so values accepted earlier are
        // not wiped by this when Set values is pressed again.
        s.file->clearBuffer();
        // The choice of columns opens by itself, as if its button had been pressed.
        w.post(rt::Event::Accepted, SelectColumns);
    });
    w.on(rt::Event::Accepted, SelectColumns, selectColumns);
    w.on(rt::Event::Accepted, SetValues, setValues);
    // Reaching "Set values" after the columns changed opens the values at once, by keyboard as
    // by mouse; once per change, so that a cancelled form does not come back by itself.
    w.on(rt::Event::Selected, SetValues, [&] {
        if (edits.empty() || valuesCurrent || openedFor == columnChanges)
            return;
        // Noted before the event is posted, so that a second Selected event arriving in between
        // does not post another.
        openedFor = columnChanges;
        // Update stays off while the values are being asked for; setValues enables it again if
        // they are current.
        w.setEnabled(UpdateButton, false);
        w.post(rt::Event::Accepted, SetValues);
    });
    w.on(rt::Event::Accepted, UpdateButton, update);
    w.on(rt::Event::Accepted, MassClose, [&] { w.close(rt::response::Completed); });
    (void)w.ask();
    w.kill();
    // Undoes the hiding done for the chosen columns, however the window was closed, and then has
    // the session apply its own disabled columns. The UPDATECOL marks stay, so the next mass
    // update offers the same choice already marked.
    s.editor.HIDEALL(false);
    s.applyDisableColumns();
}

} // namespace zrv01::browse
