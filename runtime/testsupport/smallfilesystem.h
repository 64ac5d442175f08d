// A small file system of its own for one test (a memory file system mounted on a temporary
// directory), so that a write meets a real full disk ("No space left on device"). Mounting needs
// the right to mount; where the test runs without it, isMounted() is false and the test skips.
#pragma once

#include <QString>

#include "runtime/testsupport/tempdir.h"

namespace rt::test {

class SmallFileSystem
{
public:
    explicit SmallFileSystem(int kilobytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }
    const QString &path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.file(name); }
    // Fills the file system to the last byte with a file of its own, "filler".
    void fill();
    // Gives the file system room up to `kilobytes`, keeping what it holds.
    bool grow(int kilobytes);
    // Makes the file system read-only (as a folder mounted so after a restart), or writable again.
    bool setReadOnly(bool readOnly);

private:
    TempDir m_dir;
    int m_kilobytes = 0;
    bool m_mounted = false;
};

} // namespace rt::test
