// Runs one backup or restore of the data set in the given folder and stops at the named step,
// saying "AT <step>" on its output, until it is killed; the tests kill it there (SIGKILL) and
// look at what it left. Without a stop it says "DONE <outcome>" at the end. A step "rename:N"
// stops just before the N-th rename of a file (any, also inside libraries), saying
// "AT rename <new name>".
//   okaback_stophelper <data set> backup <folder for the copy> <step>
//   okaback_stophelper <data set> restore <archive> <step>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <QCoreApplication>
#include <QDir>

#include "companions/backup/backupfiles.h"

namespace {

int g_stopAtRename = 0;   // 0: renames are not counted

[[noreturn]] void stopHere(const char *what)
{
    std::printf("AT %s\n", what);
    std::fflush(stdout);
    for (;;)
        pause();
}

} // namespace

// Every rename of the process passes here first.
extern "C" __attribute__((visibility("default"))) int rename(const char *from, const char *to)
{
    static int count = 0;
    if (g_stopAtRename > 0 && ++count == g_stopAtRename)
        stopHere((QByteArray("rename ") + to).constData());
    using Rename = int (*)(const char *, const char *);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    const QString dataSet = QString::fromLocal8Bit(argv[1]);
    const QString operand = QString::fromLocal8Bit(argv[3]);
    const QByteArray stopAt = argv[4];
    QDir::setCurrent(dataSet);
    if (stopAt.startsWith("rename:"))
        g_stopAtRename = stopAt.mid(7).toInt();
    okaback::setStepHook([&stopAt](const char *step) {
        if (stopAt == step)
            stopHere(step);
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
