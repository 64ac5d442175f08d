// Writes a season's sales, pallet and payment files, and the data set they fit, for trying the
// imports by hand: imports_seasonfiles <data-set folder> <sales lines> [pallets [payment lines]].
// The folder gets the master records, the learned mappings, the sales lines' delivery notes,
// "season_sales" and, with pallets, "pallets.csv", and with payment lines "season_pay" (paying
// the same notes, so no more lines than sales lines).
#include <cstdio>

#include <QCoreApplication>
#include <QDir>

#include "seasonfiles.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: imports_seasonfiles <data-set folder> <sales lines> [pallets]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int rows = QString::fromLatin1(argv[2]).toInt();
    const int pallets = argc > 3 ? QString::fromLatin1(argv[3]).toInt() : 0;
    if (!QDir().mkpath(folder) || !QDir::setCurrent(folder))
        return 3;
    seasonfiles::writeMasters();
    seasonfiles::writeSalesNotes(rows);
    seasonfiles::writeSalesFile(QDir::current().filePath(QStringLiteral("season_sales")), rows);
    if (pallets > 0)
        seasonfiles::writePalletFile(QDir::current().filePath(QStringLiteral("pallets.csv")), pallets);
    if (argc > 4)
        seasonfiles::writePaymentFile(QDir::current().filePath(QStringLiteral("season_pay")),
                                      QString::fromLatin1(argv[4]).toInt());
    return 0;
}
