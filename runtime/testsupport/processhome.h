// The folders a test process writes to: a temporary program directory ($ORVA_HOME) and the
// per-user configuration, cache and data folders Qt and its libraries use ($XDG_…), all inside
// one temporary folder removed when the process ends. So no test touches the user's home, and
// two test processes running at once never share a program directory.
#pragma once

#include <QByteArray>
#include <QString>

namespace rt::test {

class ProcessHome
{
public:
    ProcessHome();
    ~ProcessHome();
    ProcessHome(const ProcessHome &) = delete;
    ProcessHome &operator=(const ProcessHome &) = delete;

    const QString &path() const { return m_path; }

private:
    QString m_path;
};

} // namespace rt::test
