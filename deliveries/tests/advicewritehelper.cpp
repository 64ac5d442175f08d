// Writes a sales advice with the re-post of its note for the kill test: arguments the data-set
// directory, the note's internal number and the delivery line. The advice (70 sold for 640.00)
// is written, then the helper says "WRITTEN" and waits for a line on its input before the
// note is re-posted, so the test can kill it at that point or let it finish. Prints "DONE" when
// everything is stored.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <QCoreApplication>
#include <QDir>

#include "base/dictionary/tradefiles.h"
#include "deliveries/sales/advicerules.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
    const quint32 note = QString::fromLatin1(argv[2]).toUInt();
    const qint32 item = QString::fromLatin1(argv[3]).toInt();
    for (rt::FileManager *f : {&ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv()})
        if (!f->open())
            return 3;
    ACCESS_MrDelNH().file().clearBuffer();
    DELNH().HAutoNumber = note;
    if (!ACCESS_MrDelNH().fetch(DELNH_HAUTONUMBERKEY))
        return 3;
    ACCESS_MrSAdv().primeRecord();
    std::memcpy(SADV().DNNumber, DELNH().DNNumber, sizeof SADV().DNNumber);
    SADV().ItemAutoNumber = item;
    SADV().QtySold = 70;
    SADV().SalesIncome = 640;
    SADV().PriceSold = 640.0 / 70;
    QString failure;
    const zrv05::AdviceWrite outcome = zrv05::writeAdvicesWithNote(note, item, [] {
        const bool written = ACCESS_MrSAdv().tryInsert();
        std::printf("WRITTEN\n");
        std::fflush(stdout);
        std::string go;
        std::getline(std::cin, go);
        return written;
    }, &failure, nullptr);
    if (outcome != zrv05::AdviceWrite::Written)
        return 4;
    std::printf("DONE\n");
    std::fflush(stdout);
    return 0;
}
