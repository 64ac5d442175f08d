// The data-set form: adds, changes and shows one QzS90 record (the thread's S90() buffer) with
// the request in GLOBALREQUEST, and opens the set's bank details. The name is entered when a set
// is added and stays as entered. OK checks the name and directory first (dataSetEntryProblem)
// and asks before it creates a directory that does not exist.
#pragma once

#include <memory>

#include <QString>

#include "runtime/ui/browseprocedure.h"

namespace rt {
class AccessGuard;
}

namespace orva {

// The form as runEditDataSets() opens it, nothing read (the language build captures its texts).
std::unique_ptr<rt::Window> declareEditDataSets();

// Runs the form after its rights ("EditDataSets") allowed it; a refusal answers ResponseCancelled.
void runEditDataSets();

class EditDataSets : public rt::FormProcedure
{
public:
    explicit EditDataSets(rt::AccessGuard &guard);

protected:
    void setup(rt::Window &window, rt::UpdateForm &form) override;

private:
    rt::AccessGuard &m_guard;
    int m_bank = 0;   // the "Bank Detail" button
};

// Why the entries of set `number` (0 for a new set) cannot be stored, as a sentence for the
// user; empty when they can. Refused: a name longer than its field; a new set's name that a set
// in use already has; a directory that is not a full path, is longer than its field, lies in
// the program's own files (the program directory itself, or the folder of the running program)
// or is the directory of another set, removed sets included (their files are still there).
QString dataSetEntryProblem(int number, const QString &name, const QString &directory, bool inserting);

} // namespace orva
