// The conversion program's run: its window "Orva File Integrity Checker" with the file being
// converted and a progress bar, the conversion, the repairs, and the exit code.
#pragma once

namespace orvaconv {

// Converts the data set in the current directory and repairs its data. Returns 0 when everything
// succeeded, non-zero otherwise. `interactive`: show the window and tell the user of failures in
// message boxes (otherwise they go to standard error only).
int runConversion(bool interactive);

} // namespace orvaconv
