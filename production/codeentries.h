// Code entries of the pallet and land-action windows, checked against their master files. The
// record stores the codes themselves; the windows have no lookup buttons:
//   - once the user has been in a code entry, it is checked when the user leaves it for another
//     entry, changed or not, and when its value is accepted;
//   - a blank code passes; a code that is found passes as typed; a miss opens the file's lookup
//     list (RequestSelect) and a choice copies its codes back; a cancelled list puts the cursor
//     back in the entry and changes nothing else (leaving it unchanged then asks no more; OK
//     still refuses the code);
//   - a check of its own after the code was found or chosen (a variety of another crop) may
//     refuse it: the entry is blanked and the cursor goes back;
//   - after every event the descriptions beside the entries show the records of their codes
//     (blank when not found), read in the order the entries were added, so that later lookups
//     list the children of the parents read before them (a crop's varieties, a pack's counts).
// OK checks every entry again (checkAll) before anything is written. Under RequestView no list
// opens and a miss counts as cancelled.
#pragma once

#include <functional>
#include <memory>

#include <QString>

namespace rt {
class Window;
}

namespace zrv06 {

struct CodeEntry
{
    int entry = 0;                                      // the code entry
    int description = 0;                                // where its record's description shows, or 0
    std::function<bool(const QString &code)> find;      // reads the record of `code`; true when found
    std::function<QString()> describe;                  // the description of the record read
    std::function<void()> lookup;                       // the lookup list, called with RequestSelect
    std::function<void(rt::Window &)> take;             // copies a chosen record's codes into the window
    std::function<void(rt::Window &, const QString &code)> before;   // runs first, also for a blank code
    std::function<bool(rt::Window &)> accept;           // its own check of a found or chosen code
};

class CodeEntries
{
public:
    // Hooks itself into `window` (before it opens). `viewOnly`: no lookup list opens.
    CodeEntries(rt::Window &window, bool viewOnly);
    ~CodeEntries();
    CodeEntries(const CodeEntries &) = delete;
    CodeEntries &operator=(const CodeEntries &) = delete;

    void add(CodeEntry entry);
    // Checks every entry that is enabled; false with the cursor in the first that failed.
    bool checkAll();
    // Shows the descriptions of the codes in the entries now.
    void showDescriptions();
    // Forgets the entry the user was in, so leaving it does not check it (a form primed afresh).
    void forgetEntered();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zrv06
