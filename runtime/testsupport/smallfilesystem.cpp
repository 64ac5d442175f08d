// The tests' small file system (see smallfilesystem.h).
#include "runtime/testsupport/smallfilesystem.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>

namespace rt::test {

SmallFileSystem::SmallFileSystem(int kilobytes) : m_kilobytes(kilobytes)
{
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
    // Mounted over the temporary directory, so path() stays the same whether or not this works.
    m_mounted = ::mount("orva-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
}

bool SmallFileSystem::grow(int kilobytes)
{
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
    if (!m_mounted
        || ::mount("orva-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_REMOUNT, options.constData()) != 0)
        return false;
    // Stored only after the remount succeeded, because setReadOnly() passes this size again.
    m_kilobytes = kilobytes;
    return true;
}

// A remount without MS_RDONLY makes it writable again. The size is repeated so that an earlier
// grow() holds.
bool SmallFileSystem::setReadOnly(bool readOnly)
{
    const QByteArray options = "size=" + QByteArray::number(m_kilobytes) + "k";
    return m_mounted
           && ::mount("orva-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                      MS_REMOUNT | (readOnly ? MS_RDONLY : 0), options.constData())
                  == 0;
}

// Unmounts before m_dir's destructor removes the directory, which could not go while it is a mount
// point. MNT_DETACH works even with files still open in it.
SmallFileSystem::~SmallFileSystem()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void SmallFileSystem::fill()
{
    // O_APPEND lets a second fill(), after grow() for instance, go on at the end of the same file.
    const int fd = ::open(QFile::encodeName(file(QStringLiteral("filler"))).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, '\0');
    // A short write still counts as progress; the loop ends when nothing more is taken.
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // The last bytes of a page that a whole block no longer fits.
    while (::write(fd, block.constData(), 1) > 0) {
    }
    ::close(fd);
}

} // namespace rt::test
