// The test process's own folders; see the header.
#include "runtime/testsupport/processhome.h"

#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace rt::test {

ProcessHome::ProcessHome()
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orva-tests-XXXXXX"));
    // The local object would otherwise delete the folder at the end of this constructor; the
    // destructor does it instead.
    dir.setAutoRemove(false);
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder for the tests\n");
        // Going on would let the tests write to the user's real folders.
        std::abort();
    }
    m_path = dir.path();
    const struct
    {
        const char *variable;
        const char *folder;
    } folders[] = {{"ORVA_HOME", "program"},
                   {"XDG_CONFIG_HOME", "config"},
                   {"XDG_CACHE_HOME", "cache"},
                   {"XDG_DATA_HOME", "data"},
                   {"XDG_STATE_HOME", "state"}};
    // For example ORVA_HOME becomes the temporary folder plus "/program". Both main() functions do
    // this before anything else, so later code finds the variables set.
    for (const auto &f : folders) {
        const QString folder = m_path + QLatin1Char('/') + QLatin1String(f.folder);
        QDir().mkpath(folder);
        qputenv(f.variable, QFile::encodeName(folder));
    }
}

ProcessHome::~ProcessHome()
{
    QDir(m_path).removeRecursively();
}

} // namespace rt::test
