// Another station for the tests that kill an import, arguments the data-set folder and either a
// file or "--transfer-payments".
//
// With a file, it imports that TechnoFresh sales file. Once the staging has committed the helper
// says "STAGED" and waits for a line on its input before the file takes its history name, so the
// test can kill it there. At its end it says the most memory it held ("PEAK 12345 kB").
//
// With "--transfer-payments", it runs the Transfer of the data set's staged payment lines as its
// window runs it (on a procedure thread, the progress window offscreen), so the test can kill it
// while its batches commit.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include <QApplication>
#include <QDir>
#include <QFile>

#include "production/imports/filereader.h"
#include "production/imports/paymentprocedures.h"
#include "production/imports/salesreader.h"
#include "runtime/ui/procedurethreads.h"

namespace {

int importSales(const char *path)
{
    int step = 0;
    const auto run = [&step](const std::function<void(zrv06::imports::ReaderWork &)> &work) {
        zrv06::imports::ReaderWork here;
        work(here);
        // The reading is the first step, the staging the second.
        if (++step == 2) {
            std::printf("STAGED\n");
            std::fflush(stdout);
            std::string go;
            std::getline(std::cin, go);
        }
    };
    const zrv06::imports::ReaderRun result = zrv06::imports::importReaderFile(
        zrv06::imports::salesReader(zrv06::imports::MarketService::TechnoFresh), QString::fromLocal8Bit(path), run);
    // The most memory the program held, for the test of an import's memory.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                std::printf("PEAK %s\n", line.mid(6).trimmed().constData());
    return result.end == zrv06::imports::ReaderEnd::Imported ? 0 : 4;
}

int transferPayments()
{
    bool ended = false;
    if (!rt::ProcedureThreads::start([&ended] {
            TRANSFERPAYDATA();
            ended = true;
        }))
        return 3;
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    rt::ProcedureThreads::shutdown(0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const bool transfer = std::strcmp(argv[2], "--transfer-payments") == 0;
    // The Transfer's progress window needs the widgets; the import of a sales file does not, and
    // its memory is measured without them.
    if (transfer)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app(transfer ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
    return transfer ? transferPayments() : importSales(argv[2]);
}
