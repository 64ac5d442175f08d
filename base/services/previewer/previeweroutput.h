// The previewer's output without windows: which pages go out, printing them on paper, and
// writing them as a protected PDF, an Excel workbook or a Word document. The preview window and
// the writer windows call these; so do tests. Every call reports failure through its result and
// the thread's error status (a sentence for the user as the error text), never by silence.
#pragma once

#include <vector>

#include <QString>

#include "base/services/previewer/premierepreviewoptions.h"
#include "zrv01_export.h"

class QPrinter;

namespace zrv01 {

// SAVEFORMAT values.
enum class SaveFormat : int { Pdf = 1, Excel = 2, Word = 3 };

// Error codes put on the thread's error status by this module (office writers add their own).
namespace previewerror {
constexpr int NoPagesSelected = 801;    // an empty selection: nothing printed or written
constexpr int CopiesOutOfRange = 802;   // copies outside 1..1000
constexpr int PasswordNotApplied = 803; // a password the writer cannot apply: nothing written
constexpr int PrintFailed = 804;
} // namespace previewerror

// The pages selected for output, in page order: those whose `active` entry is 1, and those
// beyond the end of `active` (a page without a selection entry counts as selected).
ORVA_ZRV01_EXPORT PRINTPREVIEWFILEQUEUE selectWantedPages(const PRINTPREVIEWFILEQUEUE &pages,
                                                          const std::vector<qint32> &active);

// The number of copies that printing makes from the options' COPIES: 0 (a report that did not
// set it) prints one; 1 to 1000 as given; anything else is refused (0 returned, the thread's
// error set with a sentence for the user).
ORVA_ZRV01_EXPORT int copiesToPrint(qint32 copies);

// Prints `pages` `copies` times, in order, on `printer` under the document name `jobName`.
// An empty list prints nothing and fails with NoPagesSelected; copies outside 1..1000 fail with
// CopiesOutOfRange before anything is sent; a page file that cannot be read or a printer that
// refuses fails with the renderer's error (copies already sent stay sent).
[[nodiscard]] ORVA_ZRV01_EXPORT bool printPages(const PRINTPREVIEWFILEQUEUE &pages, int copies,
                                                QPrinter &printer, const QString &jobName);

// The format's name as the format menu shows it before translation ("PDF", "Excel", "Word").
ORVA_ZRV01_EXPORT QString formatName(SaveFormat format);
// The format's extension (".pdf", ".xlsx", ".docx") and its file-dialog filter ("*.pdf" ...).
ORVA_ZRV01_EXPORT QString formatExtension(SaveFormat format);
ORVA_ZRV01_EXPORT QString formatFilter(SaveFormat format);

// The format a file named `name` is written in: a file is always of the format its name says.
// The format whose extension the name ends in (any letter case), when it is one of `offered`;
// otherwise `chosen`, whose extension nameInFormat then adds.
ORVA_ZRV01_EXPORT SaveFormat formatOfName(const QString &name, SaveFormat chosen,
                                          const std::vector<SaveFormat> &offered);
// `name` as a file of `format`: unchanged when it ends in the format's extension (any letter
// case), else with the extension added, after another extension too ("x.txt" -> "x.txt.xlsx").
ORVA_ZRV01_EXPORT QString nameInFormat(const QString &name, SaveFormat format);
// The options' file name and opening password of the format (a reference into `options`).
ORVA_ZRV01_EXPORT QString &formatFileName(PREMIEREPREVIEWEROPTIONS &options, SaveFormat format);
ORVA_ZRV01_EXPORT const QString &formatFileName(const PREMIEREPREVIEWEROPTIONS &options, SaveFormat format);
ORVA_ZRV01_EXPORT QString &formatPassword(PREMIEREPREVIEWEROPTIONS &options, SaveFormat format);

// The full name under which a writer saves the options' file of `format`: the name in the format
// (nameInFormat), the current directory put in front of a relative name.
ORVA_ZRV01_EXPORT QString writerFullName(const PREMIEREPREVIEWEROPTIONS &options, SaveFormat format);

// What writing to a full name would do to a file already there.
enum class OutputTarget : int {
    NewFile,      // no file has the name
    Replaces,     // another file has it: replaced only when the user agrees
    ProgramFile,  // a database or settings file of the program or a data set: never replaced
};
ORVA_ZRV01_EXPORT OutputTarget outputTarget(const QString &fullName);

// Writes `pages` to `fullName` in `format` with the options' opening password (PDF: also its
// permissions, AES-256 and a random owner password; Excel and Word: Office agile encryption).
// On failure returns false with the thread's error set, and `fullName` is left as it was: never
// a partial or unprotected file. An empty page list writes nothing (NoPagesSelected); a
// password to change an Excel or Word file is not supported by the writers, so a non-blank one
// writes nothing (PasswordNotApplied) rather than a file without it.
[[nodiscard]] ORVA_ZRV01_EXPORT bool writePagesFile(const PRINTPREVIEWFILEQUEUE &pages,
                                                    const PREMIEREPREVIEWEROPTIONS &options,
                                                    SaveFormat format, const QString &fullName);

} // namespace zrv01
