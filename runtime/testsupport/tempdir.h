// A temporary directory for one test: created empty, removed with everything in it when the
// object goes. Tests build their data sets and settings files inside it.
#pragma once

#include <QString>

namespace rt::test {

class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    // The directory's absolute path, without a trailing "/".
    const QString &path() const { return m_path; }
    // path() + "/" + name.
    QString file(const QString &name) const;

private:
    QString m_path;
};

} // namespace rt::test
