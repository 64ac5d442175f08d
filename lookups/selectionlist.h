// The selection list: a read-only window on one record file in the order of one key, with
// which forms and report windows pick a record by lookup call. It checks no rights, offers only
// Select and Close, opens at the record the caller left in the file's buffer, and leaves the
// chosen row's list fields in that buffer (or the buffer as it was when nothing is chosen).
// A list is a table row of settings (SelectionListSpec); a limited list names the parent whose
// buffer fixes the leading fields of its key.
//
//   const SelectionListSpec spec{"SelectGrades", "Select a Grade", RELATE_MrGrade, "Grade:CropNumberKey",
//       "26L(4)|~Grade~L(2)@s4@100L(4)|~Description~L(2)@s25@", {"Grade:GradeCode", "Grade:Description"},
//       {"Grade:GradeNumber", "Grade:CropNumber"}, LetterCase::Ignored, true, "Select2Agents",
//       ACCESS_MrCrop, {{"Grade:CropNumber", "Crop:CropNumber"}}};
//   SelectionList(spec).run();      // GLOBALREQUEST in, GLOBALRESPONSE out
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "runtime/ui/browseprocedure.h"

namespace rt {
class FileManager;
class RelationManager;
} // namespace rt

namespace zrv1a {

enum class LetterCase : quint8 {
    Ignored,   // the locator takes the typed text in upper case
    Exact,     // the locator takes the text as typed
};

struct SelectionListSpec
{
    const char *procedure;                      // mixed-case name: translation, window position
    const char *caption;
    rt::RelationManager &(*relate)();           // the listed file
    const char *key;                            // its order, one sort order
    const char *format;                         // list format
    std::vector<const char *> columns;          // shown fields, in column order
    std::vector<const char *> hidden;           // carried fields that are not shown
    LetterCase letterCase = LetterCase::Ignored;
    bool tips = true;                           // Select and Close carry messages and tips
    const char *help = "Select2Agents";         // help topic
    rt::FileManager &(*parent)() = nullptr;     // a limited list's parent file
    std::vector<std::pair<const char *, const char *>> limits;   // listed field = parent field
    const char *filter = nullptr;               // a filter expression over the listed file
};

class SelectionList : public rt::BrowseProcedure
{
public:
    explicit SelectionList(const SelectionListSpec &spec);
    ~SelectionList() override;

    // Runs the list on the calling thread; the answer is also in GLOBALRESPONSE.
    int run();
    // The window as run() opens it (translation build and text capture).
    std::unique_ptr<rt::Window> window() const;

protected:
    void setup(rt::Window &window, rt::Browse &browse) override;
    // What a list adds to the standard selection list once its window and browse exist.
    virtual void prepare(rt::Window &window, rt::Browse &browse);

private:
    void applyTexts(rt::Window &window) const;

    const SelectionListSpec &m_spec;
};

} // namespace zrv1a
