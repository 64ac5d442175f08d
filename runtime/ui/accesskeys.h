// Alt-letters of a window's controls: a letter reaches one control only when no other control of
// the window answers it.
#pragma once

#include <QChar>
#include <QStringList>

#include "runtime_export.h"

class QWidget;

namespace rt {

// The access key of a text: the letter after a single "&", lower-case; none when it has none.
ORVA_RUNTIME_EXPORT QChar accessKey(const QString &text);

// Pairs of controls of the top-level window `top` that answer the same Alt-letter (buttons, check
// boxes, radios, tabs and prompts with a buddy), one sentence each; empty when every letter is
// taken once. Controls on different pages of a tab sheet may share a letter (only the shown
// page's controls take it); those on a page clash with those off the sheet.
ORVA_RUNTIME_EXPORT QStringList accessKeyClashes(const QWidget *top);

} // namespace rt
