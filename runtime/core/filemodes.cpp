// The access that new and old files of the program give other accounts; see filemodes.h.
#include "runtime/core/filemodes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace rt {

void keepNewFilesFromOthers()
{
    const mode_t current = umask(S_IRWXO);
    umask(current | S_IRWXO);
}

void removeOthersAccess(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (lstat(native.constData(), &st) != 0 || S_ISLNK(st.st_mode) || st.st_uid != geteuid())
        return;
    if ((st.st_mode & S_IRWXO) != 0)
        (void)chmod(native.constData(), st.st_mode & 07770);
}

namespace {
// Before any other library of the program runs: they depend on this one.
const bool newFilesKeptFromOthers = (keepNewFilesFromOthers(), true);
} // namespace

} // namespace rt
