// The texts the previewer builds in code rather than declares in a window: the question window's
// prompts, the pop-up menus' items and the writers' states. Each is a single text of the language
// file under the procedure "Premiere", named after its English with "_" for every blank.
#pragma once

#include <QString>
#include <QStringList>

#include "zrv01_export.h"

namespace zrv01 {

// `english` in the user's language; itself when the language file has no other text for it.
ORVA_ZRV01_EXPORT QString previewerText(const QString &english);
// Every such text, in English: the language file is built with them.
ORVA_ZRV01_EXPORT QStringList previewerTexts();
// The name a text has in the language file.
ORVA_ZRV01_EXPORT QString previewerTextName(const QString &english);

} // namespace zrv01
