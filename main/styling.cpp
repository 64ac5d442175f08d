// Window styling from the profile's style file; see styling.h.
#include "main/styling.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>

#include "main/settingsfiles.h"
#include "runtime/core/filenames.h"
#include "runtime/core/inifile.h"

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
    QFile file(rt::findFileNoCase(rt::posixName(settings.styleFile)));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            app->setStyleSheet(QString::fromUtf8(file.readAll()));
    }
    return QStringLiteral("Basic1");
}

} // namespace orva
