// Takes delivery-note numbers in a data set for the two-process test: arguments the data-set
// directory and how many numbers; prints each number taken on a line of its own. A number that
// could not be taken (the other process held the settings past the wait) is tried again.
#include <cstdio>

#include <QCoreApplication>
#include <QDir>

#include "base/dictionary/systemfiles.h"
#include "base/trade/deliverynumber.h"
#include "runtime/records/filemanager.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
    const int count = QString::fromLatin1(argv[2]).toInt();
    if (!ACCESS_MrSpec().open())
        return 3;
    for (int i = 0, tries = 0; i < count; ++tries) {
        if (tries > 100 * count)
            return 4;
        const zrv01::trade::TakenNumber taken = zrv01::trade::takeDeliveryNumber();
        if (taken.outcome == zrv01::trade::TakenNumber::Outcome::TooLong)
            return 5;
        if (taken.outcome != zrv01::trade::TakenNumber::Outcome::Taken)
            continue;
        std::printf("%s\n", taken.number.toLatin1().constData());
        std::fflush(stdout);
        ++i;
    }
    ACCESS_MrSpec().close();
    return 0;
}
