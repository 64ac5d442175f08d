// Another station for the payment tests: the payment helper program beside the test program
// (paymentstationhelper.cpp says what it can be told to do), run in a process of its own.
#pragma once

#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include "runtime/testsupport/hang.h"

namespace paytest {

class Station
{
public:
    Station(const QString &dir, const QStringList &args)
    {
        m_process.setProgram(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()
                             + QStringLiteral("/deliveries_payment_helper"));
        m_process.setArguments(QStringList{dir} + args);
        m_process.start();
    }
    ~Station() { kill(); }
    Station(const Station &) = delete;
    Station &operator=(const Station &) = delete;

    // The next line the station says; what it wrote to its error output when it says nothing
    // before the hang time.
    QString line()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(rt::test::HangMs))
                return QString::fromUtf8(m_process.readAllStandardError());
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // Lets a station that waits for a line on its input go on.
    void go() { m_process.write("\n"); }
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();   // SIGKILL
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
};

} // namespace paytest
