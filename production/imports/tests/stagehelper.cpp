// Imports a TechnoFresh sales file for the test that kills an import: arguments the data-set
// folder and the file. Once the staging has committed the helper says "STAGED" and waits for a
// line on its input before the file takes its history name, so the test can kill it there. At
// its end it says the most memory it held ("PEAK 12345 kB").
#include <cstdio>
#include <iostream>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "production/imports/filereader.h"
#include "production/imports/salesreader.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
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
        zrv06::imports::salesReader(zrv06::imports::MarketService::TechnoFresh), QString::fromLocal8Bit(argv[2]), run);
    // The most memory the program held, for the test of an import's memory.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                std::printf("PEAK %s\n", line.mid(6).trimmed().constData());
    return result.end == zrv06::imports::ReaderEnd::Imported ? 0 : 4;
}
