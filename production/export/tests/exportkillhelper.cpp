// Runs the accounting export for the test that kills it: arguments the data-set directory and
// the step (0 checked, 1 marked, 2 named, 3 committed) at which it says "AT" and waits for a line
// on its input, so the test can kill it there. The export file goes into "simfini" in the data
// set, named for 5 March 2024.
#include <cstdio>
#include <iostream>
#include <string>

#include <QCoreApplication>
#include <QDir>

#include "production/export/accountingexport.h"
#include "runtime/core/daynumber.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
    const int stop = QString::fromLatin1(argv[2]).toInt();
    zrv06::accounting::ExportOptions options;
    options.directory = QDir::current().absoluteFilePath(QStringLiteral("simfini"));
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
