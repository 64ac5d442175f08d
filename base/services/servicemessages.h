// Messages that the window and report services show to the user (a checksum file that cannot be
// opened, a definition that outgrows its buffer, a line of an import file that breaks its format).
// The services have no window of their own: they hand each message to one process-wide handler,
// which the window runtime replaces by its message box; until then messages go to the log.
#pragma once

#include <functional>

#include <QString>

#include "zrv01_export.h"

namespace zrv01 {

class ORVA_ZRV01_EXPORT ServiceMessages
{
public:
    using Handler = std::function<void(const QString &title, const QString &text)>;

    // Installs `handler` for every later message and returns the one it replaces; an empty
    // handler puts the log back.
    static Handler setHandler(Handler handler);
    // Shows `text` ("|" starts a new line) under `title` through the current handler.
    static void show(const QString &title, const QString &text);
    // Shows the halting message `text` of a failure the program cannot work around (a language
    // table that cannot be read); the handler lets the user end the program or carry on.
    static void halt(const QString &text);
};

} // namespace zrv01
