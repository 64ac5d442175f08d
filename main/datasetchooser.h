// The data-set selection as the main program offers it until the full data-set window exists:
// one default set, set 1 in "DATA001" under the program directory. Choosing it (Select, or
// closing the window, which always leaves a set current) creates the set's directory, makes it
// the current directory of the process, writes the [USER] keys of the program's "Bramb.Ini"
// and the [SPECS] block of the set's own, runs the conversion program when the set's stored
// version differs from the program's, and sets the frame's title text.
#pragma once

#include <QString>

namespace rt {
class Window;
}

namespace orva {

// The procedure the frame starts on a thread of its own (File > Select a Data Set).
void DataSets();

// Declares the selection window's controls (list 1, Select 2, Close 3) into `window`, as the
// procedure opens it; the translation build opens it the same way.
struct DataSetsControls
{
    int list = 0;
    int select = 0;
    int close = 0;
};
DataSetsControls declareDataSetsWindow(rt::Window &window);

// The default set's directory: the program directory followed by "/DATA001".
QString defaultDataSetDirectory();

// Makes the set in `directory` current as described above; false (with a message shown) when
// its directory cannot be created, in which case nothing is made current.
bool useDataSet(int number, const QString &name, const QString &directory);

} // namespace orva
