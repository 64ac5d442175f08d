// Runs the accounting export for the tests that kill it: arguments the data-set directory, the
// step (zrv06::accounting::ExportStep as a number) at which it says "AT" and waits for a line on
// its input, so the test can kill it there, and optionally the export folder (by default
// "simfini" in the data set) and "nolinks", for a folder whose file system has no hard links, or
// "nosync", for a folder that cannot be flushed (step -1 runs to the end). The export file is
// named for 5 March 2024. With "hold <payment>" in place of the step, it is a station whose
// payment form opens that payment: it says "HELD", or "REFUSED" and why, and then runs the export
// and says "EXPORT", its outcome as a number and its error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QByteArray>
#include <QDir>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/paymententry.h"
#include "production/export/accountingexport.h"
#include "runtime/core/daynumber.h"
#include "runtime/records/recordfile.h"

namespace {
bool noHardLinks = false;
QByteArray unflushable;   // the folder whose flushes fail
}

// Takes the place of the C library's link() in this process: a folder without hard links
// refuses it as such a file system does.
extern "C" __attribute__((visibility("default"))) int link(const char *from, const char *to)
{
    if (noHardLinks) {
        errno = EPERM;
        return -1;
    }
    return ::linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}

// Takes the place of fsync(): the export folder's own flush fails as a failing disk's does.
extern "C" __attribute__((visibility("default"))) int fsync(int fd)
{
    struct stat st;
    if (!unflushable.isEmpty() && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        char path[4096];
        const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
        if (n > 0 && QByteArray(path, int(n)) == unflushable) {
            errno = EIO;
            return -1;
        }
    }
    return int(::syscall(SYS_fsync, fd));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
    if (std::strcmp(argv[2], "hold") == 0 && argc > 3) {
        MrPayHRecord header{};
        rt::RecordFile payments(zrv01::fileDecl(zrv01::FileId::MrPayH), &header);
        zrv01::trade::PaymentEntry entry;
        QString why = QStringLiteral("the payments cannot be opened");
        if (payments.open() && entry.hold(payments, QByteArray(argv[3]).toInt(), &why))
            std::printf("HELD\n");
        else
            std::printf("REFUSED %s\n", why.toUtf8().constData());
        entry.release();
        zrv06::accounting::ExportOptions options;
        options.directory = QDir::current().absoluteFilePath(QStringLiteral("simfini"));
        options.sales = false;
        options.today = rt::dayNumber(2024, 3, 5);
        zrv06::accounting::ExportProgress progress;
        const auto result = zrv06::accounting::exportToAccounting(options, progress);
        std::printf("EXPORT %d %s\n", int(result.outcome), result.error.toUtf8().constData());
        return 0;
    }
    const int stop = QString::fromLatin1(argv[2]).toInt();
    zrv06::accounting::ExportOptions options;
    options.directory = argc > 3 && argv[3][0] != '\0' ? QString::fromLocal8Bit(argv[3])
                                                       : QDir::current().absoluteFilePath(QStringLiteral("simfini"));
    noHardLinks = argc > 4 && std::strcmp(argv[4], "nolinks") == 0;
    if (argc > 4 && std::strcmp(argv[4], "nosync") == 0)
        unflushable = QDir(options.directory).canonicalPath().toLocal8Bit();
    options.today = rt::dayNumber(2024, 3, 5);
    options.atStep = [stop](zrv06::accounting::ExportStep step) {
        if (int(step) != stop)
            return;
        std::printf("AT\n");
        std::fflush(stdout);
        std::string go;
        std::getline(std::cin, go);
    };
    zrv06::accounting::ExportProgress progress;
    const auto result = zrv06::accounting::exportToAccounting(options, progress);
    return result.outcome == zrv06::accounting::ExportResult::Outcome::Written ? 0 : 4;
}
