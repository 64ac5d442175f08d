// Process-wide state of the main program; see programstate.h.
#include "main/programstate.h"

#include <QCoreApplication>
#include <QDir>

#include "runtime/security/loginsecurity.h"

namespace orva {

namespace {

bool g_dataSetChosen = false;

} // namespace

QString &dataSetTitle()
{
    // Built on the first call and handed out by reference, so callers change the title through it.
    static QString title;
    return title;
}

bool dataSetChosen()
{
    return g_dataSetChosen;
}

void setDataSetChosen(bool chosen)
{
    g_dataSetChosen = chosen;
}

QString programDirectory()
{
    const QString dir = rt::LoginSecurity::programDirectory();
    // mkpath also creates missing parents; the path is returned whether or not that succeeded.
    QDir().mkpath(dir);
    return dir;
}

QString programOwnDirectory()
{
    // Without an application object there is no applicationDirPath to ask, so the current
    // directory stands in.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

} // namespace orva
