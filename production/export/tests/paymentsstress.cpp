// Three stations beside the export to the accounting package: one entering payments as the
// payment form does (each held while it is entered, now and then cancelled), one writing whole
// payments as an import does, and one deleting whole payments picked at random as a user at a
// note's payments does; a station is killed (SIGKILL) now and then and started again, and the
// export runs as a process of its own, a quarter of its runs killed part way, for as many seconds
// as the first argument says (10 when none). Afterwards every payment with lines is in the export
// files once, with the amount it keeps (gross less costs and VAT); one without lines is in none; no
// line or cost is left under a payment that is gone; by what the stations were told (their log),
// no payment they saved or kept is gone unless a delete of it went through (none after a refused
// one), and each payment the form station entered holds the lines it was told were saved and not
// deleted, and no other; every payment's header totals its lines and costs; every note's paid
// total is its lines' amounts; and the data set passes its integrity check. Prints the figures;
// exits 0 when all of that holds. The suite runs it for a few seconds (accountingexport_test); run
// it by hand for minutes.
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/tradefiles.h"
#include "production/export/accountingexport.h"
#include "production/export/exportlines.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/integrity.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/hang.h"

namespace {

constexpr int Notes = 20;

template<size_t N>
void putText(char (&field)[N], const QByteArray &text)
{
    std::memset(field, ' ', N);
    std::memcpy(field, text.constData(), std::min(N, size_t(text.size())));
}

template<size_t N>
QByteArray textOf(const char (&field)[N])
{
    return QByteArray(field, int(N)).trimmed();
}

rt::Decimal money(double value)
{
    return rt::Decimal::fromDouble(value, 2);
}

bool seed()
{
    for (rt::FileManager *f : {&ACCESS_MrAgent(), &ACCESS_MrAccs(), &ACCESS_MrDelNH(), &ACCESS_MrPayH(),
                               &ACCESS_MrPayD(), &ACCESS_MrPayC()})
        if (!f->open())
            return false;
    ACCESS_MrAgent().primeRecord();
    AGENT().AgentNumber = 1;
    putText(AGENT().AgentCode, "A1");
    putText(AGENT().Name, "Fresh Market Agents");
    if (!ACCESS_MrAgent().insert())
        return false;
    ACCESS_MrAccs().file().clearBuffer();
    ACCS().AccNumber = 1;
    putText(ACCS().AccCode, "COM");
    putText(ACCS().Description, "Commission");
    if (!ACCESS_MrAccs().insert())
        return false;
    for (int n = 1; n <= Notes; ++n) {
        ACCESS_MrDelNH().primeRecord();
        putText(DELNH().DNNumber, "N" + QByteArray::number(n));
        DELNH().AgentNumber = 1;
        DELNH().TotalSales = 1000000;
        DELNH().UnitsSold = 1000;
        if (!ACCESS_MrDelNH().insert())
            return false;
    }
    return true;
}

// A station: the payment helper program as a "writer", an "importer" or a "deleter".
class Station
{
public:
    explicit Station(const char *role) : m_role(QString::fromLatin1(role)) {}
    void start(const QString &dir, unsigned seed)
    {
        m_process.setProgram(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()
                             + QStringLiteral("/deliveries_payment_helper"));
        m_process.setArguments({dir, m_role, QString::number(seed), QString::number(Notes)});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        m_process.waitForStarted(rt::test::HangMs);
    }
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QString m_role;
    QProcess m_process;
};

// What the stations logged (see the payment helper): per kind of step ("KEPT", "LINE",
// "DELETED", ...) and payment reference, the rest of each line ("<note> <amount>" of a line).
using StationLog = std::map<QByteArray, std::map<QByteArray, std::multiset<QByteArray>>>;

StationLog stationLog(const QString &directory)
{
    StationLog said;
    QFile f(QDir(directory).filePath(QStringLiteral("stations.log")));
    if (!f.open(QIODevice::ReadOnly))
        return said;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() >= 2)
            said[words[0]][words[1]].insert(words.mid(2).join(' '));
    }
    return said;
}

// How often the stations logged step `what` of payment `reference` (with `rest`, when given).
size_t counted(const StationLog &said, const char *what, const QByteArray &reference,
               const QByteArray *rest = nullptr)
{
    const auto kind = said.find(what);
    if (kind == said.end())
        return 0;
    const auto of = kind->second.find(reference);
    if (of == kind->second.end())
        return 0;
    return rest ? of->second.count(*rest) : of->second.size();
}

// The payment lines of every export file: the payment's reference and each amount sent for it.
std::map<QByteArray, std::vector<QByteArray>> exportedPayments(const QString &directory)
{
    std::map<QByteArray, std::vector<QByteArray>> sent;
    for (const QString &name : QDir(directory).entryList({QStringLiteral("OV*.FVL")}, QDir::Files)) {
        QFile f(QDir(directory).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.size() > 117 && line.mid(19, 3) == "PMT")
                sent[line.mid(9, 10).trimmed()].push_back(line.mid(105, 12).trimmed());
    }
    return sent;
}

// One export run of the data set in the current directory into `simFini`, for day `day`: what
// it says on its output ("WRITTEN <payments>", "NOTHING" or "FAILED <reason>").
QByteArray exportRun(const QString &simFini, int day)
{
    zrv06::accounting::ExportOptions o;
    o.directory = simFini;
    o.sales = false;
    o.today = day;
    zrv06::accounting::ExportProgress progress;
    const zrv06::accounting::ExportResult r = zrv06::accounting::exportToAccounting(o, progress);
    switch (r.outcome) {
    case zrv06::accounting::ExportResult::Outcome::Written: return "WRITTEN " + QByteArray::number(r.payments);
    case zrv06::accounting::ExportResult::Outcome::NothingToExport: return "NOTHING";
    default:
        return "FAILED " + (r.error.isEmpty() ? QStringLiteral("outcome %1").arg(int(r.outcome)) : r.error).toUtf8();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The export as a station of its own, which the run kills now and then:
    // payments_stress --export <data set> <export folder> <day>.
    if (argc == 5 && QByteArray(argv[1]) == "--export") {
        QDir::setCurrent(QString::fromLocal8Bit(argv[2]));
        std::printf("%s\n", exportRun(QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt()).constData());
        return 0;
    }
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 10;
    rt::test::TempDir dir;
    QDir::setCurrent(dir.path());
    const QString simFini = dir.file(QStringLiteral("simfini"));
    QDir().mkpath(simFini);
    if (!seed()) {
        std::fprintf(stderr, "the data set could not be made\n");
        return 3;
    }

    std::mt19937 random(20261215);
    auto pick = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    Station stations[] = {Station("writer"), Station("importer"), Station("deleter")};
    for (Station &s : stations)
        s.start(dir.path(), unsigned(pick(1, 1 << 30)));
    int kills = 0, exports = 0, written = 0, nothing = 0, failedExports = 0, exportsKilled = 0;
    QString firstFailure;
    qint64 marked = 0;
    int day = rt::dayNumber(2024, 1, 1);
    // One export, in a process of its own; killed (SIGKILL) part way when `killAfterMs` >= 0.
    auto exportOnce = [&](int killAfterMs = -1) {
        // A day whose file name another day's file has already (1 November and 11 January give
        // the same name) is passed over.
        while (QFile::exists(zrv06::accounting::exportFileName(simFini, day)))
            ++day;
        QProcess run;
        run.setProgram(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
        run.setArguments({QStringLiteral("--export"), dir.path(), simFini, QString::number(day++)});
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start();
        ++exports;
        if (killAfterMs >= 0 && !run.waitForFinished(killAfterMs)) {
            run.kill();
            run.waitForFinished(10000);
            ++exportsKilled;
            return false;
        }
        run.waitForFinished(rt::test::HangMs);
        const QByteArray said = run.readAllStandardOutput().trimmed();
        if (said.startsWith("WRITTEN ")) {
            ++written;
            marked += said.mid(8).toLongLong();
        } else if (said == "NOTHING") {
            ++nothing;
        } else {
            if (failedExports++ == 0)
                firstFailure = QString::fromUtf8(said.isEmpty() ? QByteArray("no word from the export") : said);
            return false;
        }
        return true;
    };
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(seconds) * 1000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pick(50, 400)));
        exportOnce(pick(0, 3) == 0 ? pick(0, 300) : -1);
        if (pick(0, 2) == 0) {
            Station &s = stations[pick(0, 2)];
            s.kill();
            ++kills;
            s.start(dir.path(), unsigned(pick(1, 1 << 30)));
        }
    }
    for (Station &s : stations)
        s.kill();
    // What the last run of each writer left goes in a last export (tried again while it fails).
    for (int i = 0; i < 10 && !exportOnce(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const auto sent = exportedPayments(simFini);
    int payments = 0, withLines = 0, lines = 0, missing = 0, twice = 0, wrongAmount = 0, wrongHeader = 0,
        markedWithoutLines = 0, wrongNotes = 0, orphans = 0, lostKept = 0;
    std::set<qint32> onFile;
    std::set<QByteArray> referencesOnFile;
    std::map<QByteArray, rt::Decimal> paidPerNote;
    ACCESS_MrPayH().file().set(PAYH_PAYAUTONUMBERKEY);
    std::vector<MrPayHRecord> headers;
    while (ACCESS_MrPayH().next())
        headers.push_back(PAYH());
    for (const MrPayHRecord &h : headers) {
        onFile.insert(h.PayAutoNumber);
        referencesOnFile.insert(textOf(h.Reference));
    }
    for (const MrPayHRecord &h : headers) {
        ++payments;
        rt::Decimal gross, costs, vat;
        int count = 0;
        ACCESS_MrPayD().file().clearBuffer();
        PAYD().PayAutoNumber = h.PayAutoNumber;
        ACCESS_MrPayD().file().setFromBuffer(PAYD_KEYAUTONUMBER);
        while (ACCESS_MrPayD().next() && PAYD().PayAutoNumber == h.PayAutoNumber) {
            ++count;
            gross += money(PAYD().AmountPaid);
            paidPerNote[textOf(PAYD().DnNumber)] += money(PAYD().AmountPaid);
        }
        ACCESS_MrPayC().file().clearBuffer();
        PAYC().PayAutoNumber = h.PayAutoNumber;
        ACCESS_MrPayC().file().setFromBuffer(PAYC_PAYAUTOKEY);
        while (ACCESS_MrPayC().next() && PAYC().PayAutoNumber == h.PayAutoNumber) {
            costs += money(PAYC().CostAmount);
            vat += money(PAYC().VatPart);
        }
        lines += count;
        if (gross != money(h.GrossAmount) || costs != money(h.TotalAdjustments) || vat != money(h.VatPaid)
            || money(h.NettIncome) != gross - costs - vat)
            ++wrongHeader;
        const auto it = sent.find(textOf(h.Reference));
        if (count == 0) {
            if (it != sent.end() || h.Transferred)
                ++markedWithoutLines;
            continue;
        }
        ++withLines;
        if (it == sent.end() || !h.Transferred) {
            ++missing;
            continue;
        }
        if (it->second.size() != 1)
            ++twice;
        const QByteArray amount = zrv06::accounting::amountText(money(h.GrossAmount) - money(h.TotalAdjustments)
                                                                - money(h.VatPaid));
        if (it->second.front() != amount)
            ++wrongAmount;
    }
    // Lines and costs under a payment that is gone.
    ACCESS_MrPayD().file().set(PAYD_KEYAUTONUMBER);
    while (ACCESS_MrPayD().next())
        if (onFile.count(PAYD().PayAutoNumber) == 0) {
            ++orphans;
            paidPerNote[textOf(PAYD().DnNumber)] += money(PAYD().AmountPaid);
        }
    ACCESS_MrPayC().file().set(PAYC_PAYAUTOKEY);
    while (ACCESS_MrPayC().next())
        if (onFile.count(PAYC().PayAutoNumber) == 0)
            ++orphans;
    // What the stations were told: every payment a station kept or saved a line for is still
    // there unless a delete of it went through (or one was cut short by a kill); a payment's
    // delete that was refused left it. Each payment the writer entered holds the lines it was told
    // were saved and not deleted, and no other: none lost, none that another station's form
    // posted into it (a save or delete cut short by a kill may have gone either way).
    const StationLog said = stationLog(dir.path());
    std::set<QByteArray> told;
    size_t keptCount = 0, deletesTried = 0, deletesRefused = 0, linesTold = 0;
    for (const char *what : {"KEPT", "LINE"})
        if (const auto kind = said.find(what); kind != said.end())
            for (const auto &[reference, rests] : kind->second) {
                told.insert(reference);
                (std::strcmp(what, "KEPT") == 0 ? keptCount : linesTold) += rests.size();
            }
    if (const auto kind = said.find("DELETING"); kind != said.end())
        for (const auto &[reference, rests] : kind->second)
            deletesTried += rests.size();
    if (const auto kind = said.find("REFUSED"); kind != said.end())
        for (const auto &[reference, rests] : kind->second)
            deletesRefused += rests.size();
    int goneAfterRefusal = 0, linesLost = 0, linesNotTold = 0;
    for (const QByteArray &reference : told) {
        if (referencesOnFile.count(reference) != 0)
            continue;
        const size_t tried = counted(said, "DELETING", reference), went = counted(said, "DELETED", reference),
                     answered = went + counted(said, "REFUSED", reference) + counted(said, "FAILED", reference);
        if (went == 0 && tried <= answered) {
            if (counted(said, "REFUSED", reference) > 0)
                ++goneAfterRefusal;
            else
                ++lostKept;
        }
    }
    for (const MrPayHRecord &h : headers) {
        const QByteArray reference = textOf(h.Reference);
        if (!reference.startsWith('W'))
            continue;
        std::multiset<QByteArray> onFileLines;
        ACCESS_MrPayD().file().clearBuffer();
        PAYD().PayAutoNumber = h.PayAutoNumber;
        ACCESS_MrPayD().file().setFromBuffer(PAYD_KEYAUTONUMBER);
        while (ACCESS_MrPayD().next() && PAYD().PayAutoNumber == h.PayAutoNumber)
            onFileLines.insert(textOf(PAYD().DnNumber) + ' ' + QByteArray::number(double(PAYD().AmountPaid), 'f', 2));
        std::set<QByteArray> kinds(onFileLines.begin(), onFileLines.end());
        if (const auto kind = said.find("LINE"); kind != said.end())
            if (const auto of = kind->second.find(reference); of != kind->second.end())
                kinds.insert(of->second.begin(), of->second.end());
        for (const QByteArray &line : kinds) {
            const size_t saved = counted(said, "LINE", reference, &line), savesCut = counted(said, "SAVING", reference, &line) - saved,
                         deleted = counted(said, "UNLINE", reference, &line),
                         deletesCut = counted(said, "UNLINING", reference, &line) - deleted;
            const size_t there = onFileLines.count(line);
            const size_t toldThere = saved - std::min(saved, deleted);
            if (there + deletesCut < toldThere)
                linesLost += int(toldThere - there - deletesCut);
            else if (there > toldThere + savesCut)
                linesNotTold += int(there - toldThere - savesCut);
        }
    }
    for (int n = 1; n <= Notes; ++n) {
        const QByteArray number = "N" + QByteArray::number(n);
        ACCESS_MrDelNH().file().clearBuffer();
        putText(DELNH().DNNumber, number);
        if (!ACCESS_MrDelNH().tryFetch(DELNH_DNNUMBERKEY) || money(DELNH().TotalPaid) != paidPerNote[number])
            ++wrongNotes;
    }
    for (rt::FileManager *f : {&ACCESS_MrAgent(), &ACCESS_MrAccs(), &ACCESS_MrDelNH(), &ACCESS_MrPayH(),
                               &ACCESS_MrPayD(), &ACCESS_MrPayC()})
        f->close();
    const QString integrity = rt::test::integrityCheck(dir.path());

    std::printf("seconds %d, stations killed %d, exports %d (killed %d, written %d, nothing new %d, failed %d)\n",
                seconds, kills, exports, exportsKilled, written, nothing, failedExports);
    std::printf("payments kept by the stations %zu, lines told saved %zu, deletes tried %zu, refused as being "
                "entered %zu\n",
                keptCount, linesTold, deletesTried, deletesRefused);
    if (failedExports > 0)
        std::printf("first failed export: %s\n", qPrintable(firstFailure));
    std::printf("payments %d (with lines %d, lines %d), payments marked by the exports %lld, in the files %zu\n",
                payments, withLines, lines, static_cast<long long>(marked), sent.size());
    std::printf("not exported %d, exported more than once %d, exported with another amount %d, "
                "exported without lines %d, headers not totalling their lines %d, notes not totalling their "
                "lines %d, lines or costs under a payment gone %d, kept payments gone without a delete %d, "
                "payments gone after a refused delete %d, lines told saved and lost %d, lines not told saved "
                "in a payment %d, integrity %s\n",
                missing, twice, wrongAmount, markedWithoutLines, wrongHeader, wrongNotes, orphans, lostKept,
                goneAfterRefusal, linesLost, linesNotTold, qPrintable(integrity));
    const bool whole = missing == 0 && twice == 0 && wrongAmount == 0 && markedWithoutLines == 0 && wrongHeader == 0
                       && wrongNotes == 0 && orphans == 0 && lostKept == 0 && goneAfterRefusal == 0
                       && linesLost == 0 && linesNotTold == 0 && integrity == QLatin1String("ok") && withLines > 0;
    return whole ? 0 : 1;
}
