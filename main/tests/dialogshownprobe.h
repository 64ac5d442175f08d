// For the start-up benchmark's programs: tells the benchmark, on standard output, the moment the
// program's first dialog has been painted, and ends the program there.
#pragma once

namespace orva::test {

// Watches the application (which must exist) for the first dialog's first paint. Once that paint
// is done and the program is back in its event loop, writes one line ("shown", the dialog's
// class and caption) to standard output and ends the process at once (nothing is shut down).
void reportFirstDialogShown();

} // namespace orva::test
