// Window positions in the settings file: keys XPos, YPos, Width and Height in pixels of the
// window's outer frame (the sub-window inside the frame, or the top-level window).
#include "base/services/previewer/windowpositions.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

#include "runtime/core/inifile.h"
#include "runtime/ui/window.h"

namespace zrv01 {

namespace {

QWidget *outerWidget(const rt::Window &window)
{
    QWidget *w = window.widget();
    if (!w)
        return nullptr;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        return sub;
    return w;
}

} // namespace

void restoreWindowPosition(rt::Window &window, const QString &section)
{
    QWidget *w = outerWidget(window);
    if (!w)
        return;
    const rt::IniFile ini(QString::fromLatin1(WindowSettingsFile));
    const qint64 width = ini.intValue(section, u"Width", 0);
    const qint64 height = ini.intValue(section, u"Height", 0);
    if (width <= 0 || height <= 0)
        return;
    const QPoint at(int(ini.intValue(section, u"XPos", w->x())), int(ini.intValue(section, u"YPos", w->y())));
    // A screen that has gone since would put the window where nobody can reach it.
    if (!w->parentWidget() && !QGuiApplication::screenAt(at + QPoint(10, 10)))
        return;
    w->move(at);
    w->resize(QSize(int(width), int(height)).expandedTo(w->minimumSize()));
}

void saveWindowPosition(const rt::Window &window, const QString &section)
{
    const QWidget *w = outerWidget(window);
    if (!w)
        return;
    rt::IniFile ini(QString::fromLatin1(WindowSettingsFile));
    // Positions are a convenience: a settings file that cannot be written loses only them.
    (void)ini.setValue(section, u"XPos", qint64(w->x()));
    (void)ini.setValue(section, u"YPos", qint64(w->y()));
    (void)ini.setValue(section, u"Width", qint64(w->width()));
    (void)ini.setValue(section, u"Height", qint64(w->height()));
}

} // namespace zrv01
