// The frame's language menu and the user's font on the frame. See mainframe.h.
#include "main/mainframe.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "base/dictionary/globals.h"
#include "base/services/protaalclass.h"
#include "main/frametranslation.h"
#include "main/mainframe_p.h"
#include "main/settingsfiles.h"
#include "runtime/core/inifile.h"
#include "runtime/security/accessguard.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/message.h"

namespace orva {

namespace {

QString clipped(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.left(n);
}

QFont userFont(const QFont &base, const StoredFont &f)
{
    QFont font = base;
    if (!f.name.trimmed().isEmpty())
        font.setFamily(f.name.trimmed());
    if (f.size > 0)
        font.setPointSize(f.size);
    if (f.style >= 0) {
        // Style: the weight (100..900) with the italic, underline and strike-out bits above it.
        const int weight = f.style & 0xFFF;
        if (weight > 0)
            font.setWeight(QFont::Weight(qBound(100, weight, 900)));
        font.setItalic(f.style & 0x1000);
        font.setUnderline(f.style & 0x2000);
        font.setStrikeOut(f.style & 0x4000);
    }
    return font;
}

} // namespace

void MainFrame::buildLanguageMenu()
{
    const QString caption = clipped(d->translation.VERTAALSTRING(QStringLiteral("orva"), QStringLiteral("Main"),
                                                                 QStringLiteral("LanguageMenu"),
                                                                 QStringLiteral("Language"), 0).left(40));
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
        const QString name = clipped(entry.mid(3));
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
    writeDefaultLanguage(shared, number);
    translateFrameStructure(*d->frame, qint16(number));
    buildLanguageMenu();
    d->markUnavailable();
}

void MainFrame::applyFont()
{
    const StoredFont font = userFontGlobals();
    if (font.disable || !d->frame)
        return;
    QMainWindow *window = d->frame->widget();
    // The menu bar and the toolbar keep their own fonts.
    QToolBar *toolbar = window->findChild<QToolBar *>();
    // Marked as set in full, so that they no longer follow the window's font.
    QFont menuFont = window->menuBar()->font();
    menuFont.setResolveMask(QFont::AllPropertiesResolved);
    QFont toolbarFont = toolbar ? toolbar->font() : QFont();
    toolbarFont.setResolveMask(QFont::AllPropertiesResolved);
    window->setFont(userFont(window->font(), font));
    window->menuBar()->setFont(menuFont);
    if (toolbar)
        toolbar->setFont(toolbarFont);
}

} // namespace orva
