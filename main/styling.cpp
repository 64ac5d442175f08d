// Window styling from the profile's style file; see styling.h.
#include "main/styling.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>

#include "main/settingsfiles.h"
#include "runtime/core/filenames.h"
#include "runtime/core/inifile.h"
#include "runtime/core/wholefile.h"

namespace orva {

QString desktopProfile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/orva.ini");
}

QString configureStyling(const QString &programOwnDir)
{
    const StyleSettings settings = readStyleSettings(rt::IniFile(desktopProfile()), programOwnDir);
    if (!settings.enabled)
        return QStringLiteral("Basic0");
    // Read as every file named in a setting: a pipe or a device named as the style file is
    // passed over as a missing one is, and the program starts with the plain style.
    constexpr qint64 MaxStyleFileBytes = 1024 * 1024;
    const rt::WholeFileRead style = rt::readWholeFile(rt::findFileNoCase(rt::posixName(settings.styleFile)), MaxStyleFileBytes);
    if (style.ok()) {
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            app->setStyleSheet(QString::fromUtf8(style.bytes));
    }
    return QStringLiteral("Basic1");
}

} // namespace orva
