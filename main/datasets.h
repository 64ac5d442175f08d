// The data-set selection "Data Sets": lists the sets that are not removed (by number or by
// name), adds and changes them with EditDataSets, removes them (the record, directory and files
// stay), and makes the chosen set current. Closing it without a choice still makes a set
// current: the highlighted one, or a first set in DATA001 when there is none.
#pragma once

#include <memory>

namespace rt {
class Window;
}

namespace orva {

// The procedure the frame starts on a thread of its own (File > Select a Data Set). Leaves
// ResponseCompleted in GLOBALRESPONSE when a set was made current.
void DataSets();

// The window as DataSets() opens it, nothing read (the language build captures its texts).
std::unique_ptr<rt::Window> declareDataSets();

} // namespace orva
