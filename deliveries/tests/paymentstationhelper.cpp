// Another station entering payments, for the tests and the run that kill writers. The first
// argument is the data-set directory, the second what to do:
//   line <payment> <note> <amount> <quantity> <cost>
//       holds the payment as being entered, saves a line for the note and a cost of that line as
//       the payment's form does, says "SAVED" and waits for a line on its input (the test kills it
//       there, before the payment's OK); then saves a second line of the same amount, says
//       "SAVED" again (or "REFUSED" when the payment is gone) and "DONE";
//   enter <payment>
//       holds the payment as being entered, says "HELD" (or "REFUSED" when it cannot) and waits
//       for a line on its input;
//   opennote <note>
//       holds delivery note <note> (its auto-number) as the note's form does while it is open, says
//       "HELD" (or "REFUSED" when it cannot) and waits for a line on its input;
//   take <payment>
//       takes the payment as the export or a delete does, says "TAKEN" (or "ENTERED" when a form
//       holds it) and waits for a line on its input;
//   delete <payment>
//       deletes the payment whole, as a user at a note's payments does; says "DELETED", or
//       "REFUSED" when a form holds it;
//   takeover <payment> <reference> <note>
//       as a program that heeds no hold: deletes the payment with its lines and costs, then writes
//       a payment of its own with the reference, which takes the number again, and a line of
//       100.00 for the note; says "TAKEN" with the new payment's number;
//   lock
//       starts a write transaction over the payment files, says "LOCKED" and waits;
//   auto <payment>
//       works out the market costs of the payment's first line as Auto does, says "WORKED" and
//       waits for a line on its input (as Auto's messages wait for the user), then writes them as
//       Auto does and says "WRITTEN", or "CHANGED" when they no longer stand;
//   export <payment>
//       marks the payment exported, as the export's marks do, and says "EXPORTED";
//   writer <seed> <notes>
//       enters payments for notes N1..N<notes> without end as a user at the payment form would:
//       the header written when its first line is about to be saved and held as being entered
//       (given up when it is no longer the one written), lines saved and sometimes one deleted,
//       sometimes a cost, then OK and the closing steps, or now and then Cancel; each payment's
//       reference is unique (the process id and a count). A write that meets a lock is tried again;
//   importer <seed> <notes>
//       writes whole payments, each in one transaction as an import does, without holding them;
//   deleter <seed>
//       deletes whole payments picked at random without end, as a user at a note's payments does.
// The writer, the importer and the deleter log what they do to "stations.log" in the data set,
// one line per step, "<what> <reference>[ <note> <amount>]": "KEPT" once a payment is kept for
// good; the writer "SAVING" before each try to save a line and "LINE" once it was told the line
// is saved, "UNLINING" before a line's delete and "UNLINE" once told it is deleted; the writer's
// Cancel and the deleter "DELETING" before a delete of a whole payment and "DELETED", "REFUSED"
// (a form holds it) or "FAILED" (nothing written) after it.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/paymententry.h"
#include "base/trade/postpayment.h"
#include "base/trade/pricingrules.h"
#include "deliveries/payments/paymentrules.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace {

template<size_t N>
void putText(char (&field)[N], const QByteArray &text)
{
    std::memset(field, ' ', N);
    std::memcpy(field, text.constData(), std::min(N, size_t(text.size())));
}

void say(const char *word)
{
    std::printf("%s\n", word);
    std::fflush(stdout);
}

void waitForInput()
{
    std::string go;
    std::getline(std::cin, go);
}

// One line appended to the log in one write, so lines of stations killed meanwhile never mix.
void log(const QByteArray &what, const MrPayHRecord &payment, const QByteArray &more = QByteArray())
{
    const QByteArray line = what + ' ' + QByteArray(payment.Reference, sizeof payment.Reference).trimmed()
                            + (more.isEmpty() ? QByteArray() : ' ' + more) + '\n';
    const int fd = ::open("stations.log", O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    (void)!::write(fd, line.constData(), size_t(line.size()));
    ::close(fd);
}

PaymentPosting postLine(qint32 payment, const QByteArray &note, double amount, double quantity)
{
    ACCESS_MrPayD().file().clearBuffer();
    PAYD().PayAutoNumber = payment;
    putText(PAYD().DnNumber, note);
    PAYD().AmountPaid = amount;
    PAYD().QtyPaid = quantity;
    QString why;
    return zrv05::savePaymentLine({}, &why);
}

bool saveLine(qint32 payment, const QByteArray &note, double amount, double quantity)
{
    return postLine(payment, note, amount, quantity) == PaymentPosting::Posted;
}

bool saveCost(qint32 payment, const MrPayDRecord &line, double amount, double vat)
{
    ACCESS_MrPayC().file().clearBuffer();
    PAYC().PayAutoNumber = payment;
    std::memcpy(PAYC().DnNumber, line.DnNumber, sizeof line.DnNumber);
    PAYC().DetailCostNumber = line.DetailCostNumber;
    PAYC().AccNumber = 1;
    PAYC().CostAmount = amount;
    PAYC().VatPart = vat;
    return zrv05::writeCost(true).ok;
}

// Tries `write` until it succeeds (another station's lock) or `tries` run out.
template<typename Write>
bool retried(Write write, int tries = 50)
{
    for (int i = 0; i < tries; ++i) {
        if (write())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int line(char **argv)
{
    const qint32 payment = QByteArray(argv[3]).toInt();
    zrv01::trade::PaymentEntry entry;
    if (QString why; !entry.hold(ACCESS_MrPayH().file(), payment, &why))
        return 5;
    if (!saveLine(payment, argv[4], QByteArray(argv[5]).toDouble(), QByteArray(argv[6]).toDouble()))
        return 4;
    if (!saveCost(payment, PAYD(), QByteArray(argv[7]).toDouble(), 0))
        return 4;
    say("SAVED");
    waitForInput();
    const PaymentPosting again = postLine(payment, argv[4], QByteArray(argv[5]).toDouble(), QByteArray(argv[6]).toDouble());
    say(again == PaymentPosting::Posted ? "SAVED" : again == PaymentPosting::PaymentMissing ? "REFUSED" : "FAILED");
    say("DONE");
    return 0;
}

int enter(char **argv)
{
    zrv01::trade::PaymentEntry entry;
    if (QString why; !entry.hold(ACCESS_MrPayH().file(), QByteArray(argv[3]).toInt(), &why)) {
        say("REFUSED");
        return 5;
    }
    say("HELD");
    waitForInput();
    return 0;
}

int openNote(char **argv)
{
    zrv01::trade::NoteHold form;
    if (QString why; !form.hold(ACCESS_MrDelNH().file(), QByteArray(argv[3]).toInt(), &why)) {
        say("REFUSED");
        return 5;
    }
    say("HELD");
    waitForInput();
    return 0;
}

int take(char **argv)
{
    zrv01::trade::PaymentTaking taking;
    QString why;
    switch (taking.take(ACCESS_MrPayH().file(), QByteArray(argv[3]).toInt(), nullptr, &why)) {
    case zrv01::trade::PaymentHold::Free: say("TAKEN"); break;
    case zrv01::trade::PaymentHold::Entered: say("ENTERED"); break;
    case zrv01::trade::PaymentHold::Unknown: say("UNKNOWN"); return 5;
    }
    waitForInput();
    return 0;
}

// Deletes every record of `file` whose key `key` begins with payment `payment`.
template<typename Record>
bool deleteAllOf(rt::FileManager &manager, Record &record, int key, qint32 payment)
{
    for (;;) {
        manager.file().clearBuffer();
        record.PayAutoNumber = payment;
        manager.file().setFromBuffer(key);
        if (!manager.next() || record.PayAutoNumber != payment)
            return true;
        if (!manager.tryDelete())
            return false;
    }
}

int deleteWhole(char **argv)
{
    const zrv05::PaymentResult deleted = zrv05::deleteWholePayment(QByteArray(argv[3]).toInt());
    say(deleted.ok ? "DELETED" : deleted.refused == zrv05::PaymentRefusal::BeingEntered ? "REFUSED" : "FAILED");
    return deleted.ok ? 0 : 4;
}

int takeover(char **argv)
{
    const qint32 payment = QByteArray(argv[3]).toInt();
    {
        rt::Transaction transaction;
        if (!transaction.begin(5, {&ACCESS_MrPayH().file(), &ACCESS_MrPayD().file(), &ACCESS_MrPayC().file()}))
            return 5;
        if (!deleteAllOf(ACCESS_MrPayC(), PAYC(), PAYC_PAYAUTOKEY, payment)
            || !deleteAllOf(ACCESS_MrPayD(), PAYD(), PAYD_KEYAUTONUMBER, payment))
            return 4;
        ACCESS_MrPayH().file().clearBuffer();
        PAYH().PayAutoNumber = payment;
        if (!ACCESS_MrPayH().tryFetch(PAYH_PAYAUTONUMBERKEY) || !ACCESS_MrPayH().tryDelete())
            return 4;
        if (!transaction.commit())
            return 4;
    }
    ACCESS_MrPayH().primeRecord();
    PAYH().AgentNumber = 1;
    putText(PAYH().Reference, argv[4]);
    // Under the number it deleted, as a program that heeds no numbering writes it (the program's
    // own numbering never gives a number twice).
    PAYH().PayAutoNumber = payment;
    if (!ACCESS_MrPayH().file().add() || !saveLine(PAYH().PayAutoNumber, argv[5], 100, 1))
        return 4;
    std::printf("TAKEN %d\n", int(PAYH().PayAutoNumber));
    std::fflush(stdout);
    return 0;
}

int autoCosts(char **argv)
{
    const qint32 payment = QByteArray(argv[3]).toInt();
    ACCESS_MrPayH().file().clearBuffer();
    PAYH().PayAutoNumber = payment;
    ACCESS_MrPayD().file().clearBuffer();
    PAYD().PayAutoNumber = payment;
    ACCESS_MrPayD().file().setFromBuffer(PAYD_KEYAUTONUMBER);
    if (!ACCESS_MrPayH().tryFetch(PAYH_PAYAUTONUMBERKEY) || !ACCESS_MrPayD().next() || PAYD().PayAutoNumber != payment)
        return 4;
    const MrPayDRecord line = PAYD();
    QStringList messages;
    const std::vector<zrv05::GeneratedCost> costs = zrv05::marketCostsOfLine(messages);
    say("WORKED");
    waitForInput();
    PAYD() = line;
    const zrv05::PaymentResult written = zrv05::writeGeneratedCosts(costs, true);
    say(written.ok ? "WRITTEN" : written.refused == zrv05::PaymentRefusal::Changed ? "CHANGED" : "FAILED");
    return 0;
}

int markExported(char **argv)
{
    ACCESS_MrPayH().file().clearBuffer();
    PAYH().PayAutoNumber = QByteArray(argv[3]).toInt();
    if (!ACCESS_MrPayH().tryFetch(PAYH_PAYAUTONUMBERKEY))
        return 4;
    PAYH().Transferred = 1;
    if (!ACCESS_MrPayH().tryUpdate())
        return 4;
    say("EXPORTED");
    return 0;
}

int lock()
{
    rt::Transaction transaction;
    if (!transaction.begin(1, {&ACCESS_MrPayH().file(), &ACCESS_MrPayD().file(), &ACCESS_MrPayC().file()}))
        return 5;
    say("LOCKED");
    waitForInput();
    return 0;
}

// A payment header of agent 1 with `reference`, inserted; false when it could not be.
bool insertHeader(const QByteArray &reference, int count)
{
    ACCESS_MrPayH().primeRecord();
    PAYH().AgentNumber = 1;
    PAYH().DatePaid = 80000 + count % 300;
    putText(PAYH().Reference, reference);
    return ACCESS_MrPayH().tryInsert();
}

QByteArray referencePrefix(char kind)
{
    return kind + QByteArray::number(qint64(QCoreApplication::applicationPid()) % 100000) + "-";
}

// Deletes payment `header` whole, found again as it is, logged before and after; whether it went.
bool deleteLogged(const MrPayHRecord &header, const zrv01::trade::PaymentEntry *own)
{
    log("DELETING", header);
    const zrv05::PaymentResult deleted = zrv05::deleteWholePayment(header.PayAutoNumber, own, &header);
    log(deleted.ok ? "DELETED" : deleted.refused == zrv05::PaymentRefusal::BeingEntered ? "REFUSED" : "FAILED", header);
    return deleted.ok;
}

int writer(char **argv)
{
    // A writer goes with the run that started it, however that run ends.
    (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::mt19937 random(QByteArray(argv[3]).toUInt());
    const int notes = QByteArray(argv[4]).toInt();
    auto pick = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    const QByteArray prefix = referencePrefix('W');
    for (int count = 1;; ++count) {
        zrv01::trade::PaymentEntry entry;
        const QByteArray reference = prefix + QByteArray::number(count);
        if (!retried([&] { return insertHeader(reference, count); }))
            continue;
        const qint32 payment = PAYH().PayAutoNumber;
        const MrPayHRecord entries = PAYH();
        // As the form does: held, and entered only while it is the payment written.
        QString why;
        bool same = false;
        if (!entry.hold(ACCESS_MrPayH().file(), payment, &why) || !zrv05::paymentAsWritten(entries, &same) || !same)
            continue;
        const int lines = pick(1, 3);
        bool gone = false;
        for (int i = 0; i < lines && !gone; ++i) {
            const QByteArray note = "N" + QByteArray::number(pick(1, notes));
            const double amount = pick(1, 100000) / 100.0;
            const QByteArray paid = note + ' ' + QByteArray::number(amount, 'f', 2);
            if (!retried([&] {
                    log("SAVING", entries, paid);
                    const PaymentPosting posted = postLine(payment, note, amount, pick(1, 50));
                    gone = posted == PaymentPosting::PaymentMissing;
                    return posted == PaymentPosting::Posted || gone;
                })
                || gone)
                continue;
            log("LINE", entries, paid);
            const MrPayDRecord saved = PAYD();
            if (pick(0, 2) == 0)
                (void)retried([&] { return saveCost(payment, saved, pick(1, 5000) / 100.0, pick(0, 750) / 100.0); });
            if (pick(0, 4) == 0)
                if (retried([&] {
                        log("UNLINING", entries, paid);
                        PAYD() = saved;
                        ACCESS_MrPayD().file().clearBuffer();
                        PAYD().PayAutoNumber = saved.PayAutoNumber;
                        std::memcpy(PAYD().DnNumber, saved.DnNumber, sizeof saved.DnNumber);
                        PAYD().DetailCostNumber = saved.DetailCostNumber;
                        return ACCESS_MrPayD().tryFetch(PAYD_PAYAUTODNDETAILCOSTKEY)
                               && zrv05::deletePaymentLine(&entry).ok;
                    }))
                    log("UNLINE", entries, paid);
            std::this_thread::sleep_for(std::chrono::milliseconds(pick(0, 30)));
        }
        if (gone)
            continue;
        if (pick(0, 5) == 0) {
            // Cancel: the payment goes, found again as it was written.
            (void)retried([&] { return deleteLogged(entries, &entry); });
            continue;
        }
        if (retried([&] { return zrv05::saveHeaderEntries(entries).ok; })
            && retried([&] { return zrv05::settlePayment(payment, false).ok; }))
            log("KEPT", entries);
    }
}

int importer(char **argv)
{
    (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::mt19937 random(QByteArray(argv[3]).toUInt());
    const int notes = QByteArray(argv[4]).toInt();
    auto pick = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    const QByteArray prefix = referencePrefix('I');
    for (int count = 1;; ++count) {
        const QByteArray reference = prefix + QByteArray::number(count);
        const int lines = pick(1, 3);
        std::vector<std::pair<QByteArray, double>> paid;
        for (int i = 0; i < lines; ++i)
            paid.emplace_back("N" + QByteArray::number(pick(1, notes)), pick(1, 100000) / 100.0);
        const double cost = pick(0, 2) == 0 ? pick(1, 5000) / 100.0 : 0;
        const bool written = retried([&] {
            // The whole payment in one transaction, its totals as its lines and cost give them.
            rt::Transaction transaction;
            if (!transaction.begin(1, {&ACCESS_MrDelNH().file(), &ACCESS_MrDelND().file(), &ACCESS_MrSAdv().file(),
                                       &ACCESS_MrPayH().file(), &ACCESS_MrPayD().file(), &ACCESS_MrPayC().file()})
                || !insertHeader(reference, count))
                return false;
            MrPayHRecord header = PAYH();
            qint32 link = 0;
            for (const auto &[note, amount] : paid) {
                ACCESS_MrPayD().file().clearBuffer();
                PAYD().PayAutoNumber = header.PayAutoNumber;
                putText(PAYD().DnNumber, note);
                PAYD().AmountPaid = amount;
                PAYD().QtyPaid = 1;
                PAYD().DetailCostNumber = ++link;
                if (POSTPAYMENT(PaymentLineBefore{}) != PaymentPosting::Posted)
                    return false;
                header.GrossAmount = zrv01::trade::cents(header.GrossAmount + amount);
                header.NoOfItems += 1;
            }
            if (cost != 0) {
                ACCESS_MrPayC().file().clearBuffer();
                PAYC().PayAutoNumber = header.PayAutoNumber;
                putText(PAYC().DnNumber, paid.front().first);
                PAYC().DetailCostNumber = 1;
                PAYC().AccNumber = 1;
                PAYC().CostAmount = cost;
                if (!ACCESS_MrPayC().tryInsert())
                    return false;
            }
            header.TotalAdjustments = cost;
            header.NettIncome = zrv01::trade::cents(header.GrossAmount - cost);
            PAYH() = header;
            return ACCESS_MrPayH().tryUpdate() && transaction.commit();
        });
        if (written)
            log("KEPT", PAYH());
        std::this_thread::sleep_for(std::chrono::milliseconds(pick(0, 60)));
    }
}

int deleter(char **argv)
{
    (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::mt19937 random(QByteArray(argv[3]).toUInt());
    auto pick = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pick(20, 200)));
        std::vector<MrPayHRecord> headers;
        ACCESS_MrPayH().file().set(PAYH_PAYAUTONUMBERKEY);
        while (ACCESS_MrPayH().next())
            headers.push_back(PAYH());
        if (headers.empty())
            continue;
        // Half the time one of the newest, which a form is likely to be entering.
        const int from = headers.size() > 5 && pick(0, 1) == 0 ? int(headers.size()) - 5 : 0;
        const MrPayHRecord chosen = headers[size_t(pick(from, int(headers.size()) - 1))];
        (void)deleteLogged(chosen, nullptr);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
    for (rt::FileManager *f : {&ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv(), &ACCESS_MrPayH(),
                               &ACCESS_MrPayD(), &ACCESS_MrPayC(), &ACCESS_MrPack()})
        if (!f->open())
            return 3;
    const QByteArray what = argv[2];
    if (what == "line" && argc >= 8)
        return line(argv);
    if (what == "lock")
        return lock();
    if (what == "auto" && argc >= 4)
        return autoCosts(argv);
    if (what == "export" && argc >= 4)
        return markExported(argv);
    if (what == "enter" && argc >= 4)
        return enter(argv);
    if (what == "opennote" && argc >= 4)
        return openNote(argv);
    if (what == "take" && argc >= 4)
        return take(argv);
    if (what == "delete" && argc >= 4)
        return deleteWhole(argv);
    if (what == "takeover" && argc >= 6)
        return takeover(argv);
    if (what == "writer" && argc >= 5)
        return writer(argv);
    if (what == "importer" && argc >= 5)
        return importer(argv);
    if (what == "deleter" && argc >= 4)
        return deleter(argv);
    return 2;
}
