// The standard master browse and update form as short classes of settings. A procedure derives
// from BrowseProcedure or FormProcedure, declares its files, tabs, columns and controls in its
// constructor by their dictionary names, and overrides setup() only where it adds behaviour:
//
//   class GRADES : public rt::BrowseProcedure {            // the grades of the crop in MrCrop's buffer
//   public:
//       GRADES() : BrowseProcedure("Grades", "Grades", files().relateGrade) {
//           setFormat("24L(2)|M~Grade~@s4@100L(2)|M~Description~@s25@60L(2)|~Crop~@s4@");
//           addJoin(files().accessCrop, "Crop:CropNumberKey", {"Grade:CropNumber"});
//           addColumn("Grade:GradeCode");
//           addColumn("Grade:Description");
//           addColumn("Crop:CropCode");                      // a joined field
//           addHidden("Grade:GradeNumber");
//           const int code = addTab("Grade Code", "Grade:GradeCodeKey");
//           addRange(code, "Grade:CropNumber", files().crop, "Crop:CropNumber");
//           addTab("Description", "Grade:DescriptionKey", rt::LocatorKind::Step,
//                  "(Grade:CropNumber = Crop:CropNumber)");
//           setUpdateProcedure([] { EDITGRADES().run(); });  // or setEditInPlace(true)
//       }
//   };
//
//   class EDITGRADES : public rt::FormProcedure {
//   public:
//       EDITGRADES() : FormProcedure("EditGrades", "Update a Grade", files().relateGrade) {
//           addEntry("&Grade:", "Grade:GradeCode");
//           addEntry("&Description:", "Grade:Description");
//           addCheck("&Export", "Grade:Export");
//           addLookup("&Pack:", "Grade:PackNumber", files().accessPack, "Pack:PackCodeKey",
//                     "Pack:PackNumberKey", "Pack:Description", [] { PACKS().run(); });
//           setPriming([] { files().grade.Export = 1; });
//       }
//   };
//
//   GRADES().run();     // GLOBALREQUEST in, GLOBALRESPONSE out
//
// The window declares the list as control 1, Select 2, Insert 3, Change ("&Edit") 4, Delete 5,
// then the procedure's own buttons and texts (addButton, addText), the sheet with one tab per sort
// order, the buttons that sit on one tab (addTabButton), Close and Help. setControls leaves out
// what a window has not (a panel before the list shifts the list to 2); a selection list
// (setSelectionList) declares the list, Select, the sheet and its tabs, its own buttons and Close.
// The form declares a prompt and an entry per bound field in order, then OK and Cancel.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include <QSize>
#include <QString>
#include <QVariant>

#include "runtime/ui/browse.h"
#include "runtime_export.h"

namespace rt {

class FileManager;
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
    // The window as run() opens it, its controls declared and nothing read (the translation
    // build and text capture open it so).
    std::unique_ptr<Window> declareWindow() const;

protected:
    // ---- settings (in the constructor) ----
    void setFormat(const QString &listFormat);
    // The list's column `column` (0-based) shows its values whole (Window::setColumnWhole).
    void setColumnWhole(int column);
    // A joined file (opened with the window) whose key `key` takes the primary fields `fields`
    // in component order; its fields may then be columns.
    void addJoin(FileManager &file, const QString &key, std::initializer_list<const char *> fields);
    // A tab: its sort order on `key`, the locator kind, a filter; returns the tab's number.
    int addTab(const QString &title, const QString &key, LocatorKind locator = LocatorKind::Incremental,
               const QString &filter = QString());
    // The tab's rows limited to `field` equal to the parent's `parentField` (in `parent`'s buffer).
    void addRange(int tab, const QString &field, const RecordFile &parent, const QString &parentField);
    void addRangeValue(int tab, const QString &field, const QVariant &value);
    // A field that orders the tab's rows after its key's components.
    void addOrderColumn(int tab, const QString &field, bool descending);
    // Columns and hidden fields of the primary file or a joined file, by dictionary name.
    void addColumn(const QString &field);
    void addHidden(const QString &field);
    void setUpdateProcedure(std::function<void()> procedure);
    void setEditInPlace(bool on);
    // Which standard controls the window declares (all but the panel unless told); set first.
    struct Controls
    {
        bool panel = false;     // a panel as control 1, before the list
        bool select = true;
        bool editing = true;    // Insert, Change, Delete
        bool sheet = true;      // the sheet and its tabs
        bool help = true;
    };
    void setControls(const Controls &controls);
    // A button of the procedure's own after Delete; returns its control number.
    int addButton(const QString &text);
    // A text of the procedure's own after Delete (hidden until shown when `hidden`); its number.
    int addText(const QString &text, bool hidden);
    // A button that sits on tab `tab` only, declared after the tabs (so after the last addTab);
    // returns its control number.
    int addTabButton(int tab, const QString &text);
    // The tool tip of a control, by number or by use name ("?Close", "?Help").
    void setTip(int control, const QString &tip);
    void setTip(const QString &useName, const QString &tip);
    void setPageRows(int rows);
    // The smallest size of the window in dialog units, when not the layout's.
    void setDesignSize(QSize size);
    // The Close button's text when it is not "Close" ("&Cancel").
    void setCloseText(const QString &text);
    // A selection list: the window declares the list, Select, the sheet with its tabs, the
    // procedure's own buttons (added after the tabs) and Close; there is no Insert, Change,
    // Delete or Help, and the list never calls an update procedure. Set before anything else.
    void setSelectionList();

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
    // The window as run() opens it, its controls declared and nothing read (the translation
    // build and text capture open it so).
    std::unique_ptr<Window> declareWindow() const;

protected:
    // A prompt and an entry bound to a field of the primary file (its picture unless given);
    // returns the entry's control number. Entries are history fields unless told otherwise.
    int addEntry(const QString &prompt, const QString &field, const QString &picture = QString(),
                 bool history = true);
    int addCheck(const QString &text, const QString &field);
    // A code entry with a lookup button and a description for `field`, which holds the number of
    // a record of `other` (see UpdateForm::CodeLookup); `lookup` is the other file's browse.
    // Returns the entry's control number; the button and the description follow it.
    int addLookup(const QString &prompt, const QString &field, FileManager &other, const QString &codeKey,
                  const QString &numberKey, const QString &descriptionField, std::function<void()> lookup);
    // A button of the form's own between the entries (its handler goes in setup()); its number.
    int addButton(const QString &text);
    // The tool tip of a declared control.
    void setTip(int control, const QString &tip);
    void setPriming(std::function<void()> priming);
    void setAddsInSeries(bool inSeries);

    virtual void setup(Window &window, UpdateForm &form);

private:
    int controlOf(int index) const;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rt
