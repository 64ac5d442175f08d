// A second process for the record driver's tests. It works on the fixture's files in the data
// set given, says on stdout where it is and waits for a line on stdin wherever the test must
// act in between, so every interleaving is fixed by the test, not by timing.
//
//   records_helper DIR read             prints "READ <farms> <first farm code>"
//   records_helper DIR hold             adds farm H1 in a transaction, prints "HOLDING", waits,
//                                       commits, prints "COMMITTED"
//   records_helper DIR change CODE TEXT sets the farm's description, prints "CHANGED"
//   records_helper DIR replace CODE NEW deletes the farm CODE and adds farm NEW, which takes its
//                                       position and number; prints "REPLACED"
//   records_helper DIR killable N       in one transaction adds N lands of farm 1, each with a
//                                       block, printing "WROTE i" and waiting after each; then
//                                       "READY", waits, commits, prints "COMMITTED" and waits
#include <cstdio>
#include <iostream>
#include <string>

#include "recordsfixture.h"
#include "runtime/records/transaction.h"

using namespace rt;
using namespace rt::test;

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void waitForGo()
{
    std::string line;
    std::getline(std::cin, line);
}

int fail(const char *what)
{
    say(QStringLiteral("FAILED %1: %2").arg(QLatin1String(what), ThreadContext::current().errorText()));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const std::string command = argv[2];
    FixtureFiles f(dir);
    if (!f.accessFarm.open() || !f.accessLand.open() || !f.accessBlock.open())
        return fail("open");

    if (command == "read") {
        f.farmFile.set(farmkey::Number);
        const bool any = f.farmFile.next();
        say(QStringLiteral("READ %1 %2").arg(f.farmFile.records()).arg(any ? text(f.farm.FarmCode) : QString()));
        return 0;
    }
    if (command == "hold") {
        if (!logout(1, {&f.farmFile, &f.landFile}))
            return fail("logout");
        f.addFarm("H1");
        say(QStringLiteral("HOLDING"));
        waitForGo();
        if (!commit())
            return fail("commit");
        say(QStringLiteral("COMMITTED"));
        return 0;
    }
    if (command == "change" && argc == 5) {
        setText(f.farm.FarmCode, QString::fromLocal8Bit(argv[3]));
        if (!f.accessFarm.fetch(farmkey::Code))
            return fail("fetch");
        setText(f.farm.Description, QString::fromLocal8Bit(argv[4]));
        if (!f.accessFarm.update())
            return fail("update");
        say(QStringLiteral("CHANGED"));
        return 0;
    }
    if (command == "replace" && argc == 5) {
        setText(f.farm.FarmCode, QString::fromLocal8Bit(argv[3]));
        if (!f.accessFarm.fetch(farmkey::Code) || !f.accessFarm.deleteRecord())
            return fail("delete");
        f.addFarm(QString::fromLocal8Bit(argv[4]));
        say(QStringLiteral("REPLACED"));
        return 0;
    }
    if (command == "killable" && argc == 4) {
        const int n = std::atoi(argv[3]);
        if (!logout(1, {&f.landFile, &f.blockFile}))
            return fail("logout");
        for (int i = 1; i <= n; ++i) {
            const qint32 land = f.addLand(1, QStringLiteral("K%1").arg(i));
            f.addBlock(quint32(land), QStringLiteral("k%1").arg(i));
            say(QStringLiteral("WROTE %1").arg(i));
            waitForGo();
        }
        say(QStringLiteral("READY"));
        waitForGo();
        if (!commit())
            return fail("commit");
        say(QStringLiteral("COMMITTED"));
        waitForGo();
        return 0;
    }
    return 2;
}
