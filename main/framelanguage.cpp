// The frame's language menu and the user's font on the frame. See mainframe.h.
#include "main/mainframe.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "base/dictionary/globals.h"
#include "base/services/anyfont.h"
#include "base/services/protaalclass.h"
#include "base/services/structureregistry.h"
#include "main/frametext.h"
#include "main/frametranslation.h"
#include "main/mainframe_p.h"
#include "main/settingsfiles.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/inifile.h"
#include "runtime/security/accessguard.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/message.h"

namespace orva {

void MainFrame::buildLanguageMenu()
{
    // The caption is a single text of the language file, so every language translates it; its
    // access key is one no other menu of the bar takes in that language.
    const QString caption =
        rt::clipString(d->translation.VERTAALSTRING(QStringLiteral("orva"), QStringLiteral("Main"),
                                                    QStringLiteral("LanguageMenu"), QStringLiteral("&Language"), 0)
                           .left(40));
    if (d->translation.GETTAALMODE() != PROTAALCLASS::ModeTranslate)
        return;
    QStringList list;
    d->translation.GETTAALLYS(list);
    if (list.size() <= 1)
        return;
    if (d->languageMenu == 0) {
        d->languageMenu = d->frame->addMenu(caption);
        d->menus[d->languageMenu] = d->frame->widget()->menuBar()->actions().constLast()->menu();
    } else {
        d->frame->setMenuText(d->languageMenu, caption);
    }
    if (list.size() > 10) {
        rt::message(QStringLiteral("More than %1 languages").arg(10),
                    QStringLiteral("No Of Languages: %1").arg(list.size()));
    }
    const int count = int(qMin(list.size(), qsizetype(10)));
    const bool firstBuild = d->languageItems.isEmpty();
    for (int i = 0; i < count; ++i) {
        const QString &entry = list.at(i);
        const int number = entry.left(2).trimmed().toInt();
        const QString name = rt::clipString(entry.mid(3));
        int item = 0;
        if (firstBuild) {
            item = d->frame->addMenuItem(d->languageMenu, name, [this, i] {
                chooseLanguageItem(i);
                afterEvent();
            });
            QAction *action = d->menus[d->languageMenu]->actions().constLast();
            action->setCheckable(true);
            d->actions[item] = action;
            d->languageItems << item;
            d->languageNumbers << number;
        } else {
            item = d->languageItems.value(i);
            d->frame->setMenuText(item, name);
        }
        if (QAction *action = d->actions[item])
            action->setChecked(number == d->translation.GETTAALNO());
    }
}

void MainFrame::chooseLanguageItem(int index)
{
    if (index < 0 || index >= d->languageItems.size())
        return;
    const int number = d->languageNumbers.at(index);
    if (number == d->translation.GETTAALNO()) {
        // The current language again: it stays ticked and nothing else changes.
        if (QAction *action = d->actions[d->languageItems.at(index)])
            action->setChecked(true);
        return;
    }
    GLO_LANGUAGENO() = number;
    d->translation.STELTAAL(qint16(number));
    rt::IniFile shared(GLO_INIFILE());
    (void)writeDefaultLanguage(shared, number);
    translateFrameStructure(*d->frame, qint16(number));
    zrv01::retranslateOpenWindows();
    buildLanguageMenu();
    d->markUnavailable();
}

void MainFrame::applyFont()
{
    // Windows opened from now on are built in the user's font; the frame, open already, takes it
    // now (its menu bar and toolbar keep their own).
    zrv01::ANYFONT::applyToNewWindows();
    if (AnyFont_Disable() || !d->frame)
        return;
    if (!d->font)
        d->font = std::make_unique<zrv01::ANYFONT>();
    d->font->SETWINDOW(*d->frame, AnyFont_Fontname(), AnyFont_FontSize(), AnyFont_FontColor(), AnyFont_FontStyle(),
                       AnyFont_FontCharset());
}

} // namespace orva
