// The choose-language window "Kies Taal": a list of the language file's languages that previews
// the window's own captions in the highlighted language; Kies makes that language current.
#pragma once

#include <QList>

#include "base/services/languagefile.h"
#include "runtime/ui/window.h"
#include "zrv01_export.h"

namespace zrv01 {

class ORVA_ZRV01_EXPORT KiesTaalWindow : public rt::Window
{
public:
    // Control numbers, in field order.
    static constexpr int LanguageList = 1;
    static constexpr int ChooseButton = 2;
    static constexpr int Sheet = 3;
    static constexpr int LanguageTab = 4;
    static constexpr int CloseButton = 5;
    static constexpr int HelpButton = 6;

    KiesTaalWindow();

    // The highlighted language's captions on the window (title, list header, tab, buttons).
    void showHighlighted();
    // Makes the highlighted language current and closes the window.
    void choose();

private:
    QList<PRO100Record> m_languages;   // TaalSelQ: one row per language, in number order
};

} // namespace zrv01
