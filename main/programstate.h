// The process-wide state that the main program writes and every thread reads: the data-set
// title shown in the frame's title, whether a data set has been chosen in this run, the
// program directory and the helpers of the shared globals the main program needs.
#pragma once

#include <QString>

namespace orva {

// The current data set's name, " - " and its directory (128 characters); empty until the
// frame reads [USER] Name or a data set is chosen.
QString &dataSetTitle();
// True once a data set has been made the current directory in this run. Until then the
// current directory is the program directory, where no business file may be created.
bool dataSetChosen();
void setDataSetChosen(bool chosen);

// The program directory: $ORVA_HOME when set, else ~/.local/share/orva (created when missing).
QString programDirectory();
// The directory of the running program, where the shipped files (language file, help pages,
// companion programs) lie.
QString programOwnDirectory();

} // namespace orva
