// The standard master browse and update form as short classes of settings. A procedure derives
// from BrowseProcedure or FormProcedure, declares its files, tabs, columns and controls in its
// constructor by their dictionary names, and overrides setup() only where it adds behaviour:
//
//   class AGENTS : public rt::BrowseProcedure {
//   public:
//       AGENTS() : BrowseProcedure("Agents", "Marketing Agents", files().relateAgent) {
//           setFormat("26L(2)|M~Code~@s4@106L(2)|M~Name~@s25@");
//           addColumn("Agent:AgentCode");
//           addColumn("Agent:Name");
//           addHidden("Agent:AgentNumber");
//           addTab("Agent Code", "Agent:AgentCodeKey");
//           addTab("Name", "Agent:NameKey");
//           setUpdateProcedure([] { EDITAGENTS().run(); });
//       }
//   };
//   AGENTS().run();     // GLOBALRESPONSE holds the answer
//
// The window declares the list as control 1, Select 2, Insert 3, Change ("&Edit") 4, Delete 5,
// then the procedure's own buttons (addButton), the sheet with one tab per sort order, Close and
// Help. The form declares a prompt and an entry per bound field in order, then OK and Cancel.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include <QString>
#include <QVariant>

#include "runtime/ui/browse.h"
#include "runtime_export.h"

namespace rt {

class RecordFile;
class RelationManager;
class UpdateForm;
class Window;

class ORVA_RUNTIME_EXPORT BrowseProcedure
{
public:
    BrowseProcedure(const QString &procedureName, const QString &caption, RelationManager &relate);
    virtual ~BrowseProcedure();
    BrowseProcedure(const BrowseProcedure &) = delete;
    BrowseProcedure &operator=(const BrowseProcedure &) = delete;

    // Opens the window with the request in GLOBALREQUEST, runs it and leaves the answer in
    // GLOBALRESPONSE (ResponseCancelled when the files cannot be opened).
    int run();

protected:
    // ---- settings (in the constructor) ----
    void setFormat(const QString &listFormat);
    // A joined file whose key `key` takes the primary fields `fields` in component order.
    void addJoin(RecordFile &file, const QString &key, std::initializer_list<const char *> fields);
    // A tab: its sort order on `key`, the locator kind, a filter; returns the tab's number.
    int addTab(const QString &title, const QString &key, LocatorKind locator = LocatorKind::Incremental,
               const QString &filter = QString());
    // The tab's rows limited to `field` equal to the parent's `parentField` (in `parent`'s buffer).
    void addRange(int tab, const QString &field, const RecordFile &parent, const QString &parentField);
    void addRangeValue(int tab, const QString &field, const QVariant &value);
    // Columns and hidden fields of the primary file or a joined file, by dictionary name.
    void addColumn(const QString &field);
    void addHidden(const QString &field);
    void setUpdateProcedure(std::function<void()> procedure);
    void setEditInPlace(bool on);
    // A button of the procedure's own after Delete; returns its control number.
    int addButton(const QString &text);
    void setPageRows(int rows);

    // The procedure's own behaviour, once the window and the browse exist (handlers, hooks).
    virtual void setup(Window &window, Browse &browse);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

class ORVA_RUNTIME_EXPORT FormProcedure
{
public:
    FormProcedure(const QString &procedureName, const QString &caption, RelationManager &relate);
    virtual ~FormProcedure();
    FormProcedure(const FormProcedure &) = delete;
    FormProcedure &operator=(const FormProcedure &) = delete;

    // Runs the form with the request in GLOBALREQUEST; the answer is also in GLOBALRESPONSE.
    int run();

protected:
    // A prompt and an entry bound to a field of the primary file (its picture unless given);
    // returns the entry's control number. Entries are history fields unless told otherwise.
    int addEntry(const QString &prompt, const QString &field, const QString &picture = QString(),
                 bool history = true);
    int addCheck(const QString &text, const QString &field);
    void setPriming(std::function<void()> priming);
    void setAddsInSeries(bool inSeries);

    virtual void setup(Window &window, UpdateForm &form);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rt
