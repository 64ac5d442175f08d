// Runs one backup or restore of the data set in the given folder and stops at the named step,
// saying "AT <step>" on its output, until it is killed; the tests kill it there (SIGKILL) and
// look at what it left. Without a stop it says "DONE <outcome>" at the end.
//   okaback_stophelper <data set> backup <folder for the copy> <step>
//   okaback_stophelper <data set> restore <archive> <step>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <QCoreApplication>
#include <QDir>

#include "companions/backup/backupfiles.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    const QString dataSet = QString::fromLocal8Bit(argv[1]);
    const QString operand = QString::fromLocal8Bit(argv[3]);
    const QByteArray stopAt = argv[4];
    QDir::setCurrent(dataSet);
    okaback::setStepHook([&stopAt](const char *step) {
        if (stopAt != step)
            return;
        std::printf("AT %s\n", step);
        std::fflush(stdout);
        for (;;)
            pause();
    });
    int outcome = 0;
    if (std::strcmp(argv[2], "backup") == 0) {
        okaback::FileOps ops;
        outcome = int(okaback::makeBackup(dataSet, dataSet, QStringLiteral("ZRV"), operand, ops).outcome);
    } else {
        outcome = int(okaback::restoreBackup(operand, dataSet).outcome);
    }
    std::printf("DONE %d\n", outcome);
    return 0;
}
