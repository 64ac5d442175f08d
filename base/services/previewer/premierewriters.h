// The previewer's three writers: each shows its progress window ("Save As PDF File", "Save As
// Excel File", "Save As Word File"), writes the pages it is given under the options' file name
// of its format, shows "File Created" or "Error Creating File", and returns the full name of the
// file written. Exported from ZRV01 so that other libraries can write a page queue directly.
#pragma once

#include <memory>

#include <QString>

#include "base/services/previewer/premierepreviewoptions.h"
#include "zrv01_export.h"

namespace rt {
class Window;
}

namespace zrv01 {

enum class SaveFormat : int;

// Control numbers of the writers' window.
namespace writerwindow {
constexpr int State = 1;
constexpr int Answer = 2;
constexpr int StartButton = 3;
constexpr int OkButton = 4;
} // namespace writerwindow

// The writer's progress window of `format` as it opens, before the file's name and state are
// put in: the translation build opens it so.
std::unique_ptr<rt::Window> writerWindow(SaveFormat format);

// Opens a created file with the desktop's program for its type (`program` blank), or with
// `program`. 1 when it could not be started (the user was told), else 0.
class ORVA_ZRV01_EXPORT PREMIERERUN
{
public:
    qint32 RUN(const QString &document, const QString &program = QString()) const;
};

} // namespace zrv01

// Each returns the full name of the file written, or an empty name when nothing was written (no
// pages, a password that could not be applied, a file that could not be written): the window
// then says "Error Creating File" and why. With the options' OPENDOCUMENT 1 a written file is
// opened and the window closes by itself; with AUTOMATIC 1 it closes by itself; a failure in
// either mode is also shown in a message, so it is never lost with the window.
ORVA_ZRV01_EXPORT QString PremiereCreatePDFFromQueue(const PRINTPREVIEWFILEQUEUE &pages,
                                                     const PREMIEREPREVIEWEROPTIONS &options);
ORVA_ZRV01_EXPORT QString PremiereCreateExcelFromQueue(const PRINTPREVIEWFILEQUEUE &pages,
                                                       const PREMIEREPREVIEWEROPTIONS &options);
ORVA_ZRV01_EXPORT QString PremiereCreateWordFromQueue(const PRINTPREVIEWFILEQUEUE &pages,
                                                      const PREMIEREPREVIEWEROPTIONS &options);
