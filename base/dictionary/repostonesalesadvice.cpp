// Re-posting one delivery note: quantities are summed in doubles in key order, as the reports that
// read them expect, and incomes and deductions in cents as the advices show them; the outstanding
// amount is decided at cents so that sums such as 1000.10 + 0.20 compare equal to 1000.30. No
// message is shown while the transaction is open.
#include "base/dictionary/repostonesalesadvice.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include <QStringList>

#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/outstanding.h"
#include "base/trade/pricingrules.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"

namespace {

constexpr int LockSeconds = 1;

QString trimmed(const char *field, int width)
{
    return QString::fromLatin1(field, width).trimmed();
}

// Why a write failed: the thread's error status as the driver left it.
struct Failure
{
    bool failed = false;
    QString reason;

    void take()
    {
        failed = true;
        reason = rt::ThreadContext::current().errorText();
    }
};

// The next record in the order set; false at the end, and also, with `failure` set, when the read
// itself failed (totals from part of a note must not be stored).
bool readNext(rt::FileManager &file, Failure &failure)
{
    if (file.next())
        return true;
    if (file.file().errorCode() != rt::fileerror::NoRecord)
        failure.take();
    return false;
}

// A line of the note: where it is stored, as it is stored, and with the note's advices posted.
struct NoteLine
{
    qint64 position = 0;
    MrDelNDRecord stored;
    MrDelNDRecord posted;
};

// The lines pass: each line of the note, in key order, back to nothing sold, its loaded units
// counted. Nothing is written before every advice is posted, so the reads go on undisturbed.
bool readLines(MrDelNHRecord &header, std::vector<NoteLine> &lines, Failure &failure)
{
    rt::RecordFile &file = ACCESS_MrDelND().file();
    const MrDelNDRecord &line = DELND();
    file.clearBuffer();
    DELND().HAutoNumber = header.HAutoNumber;
    file.setFromBuffer(DELND_HAUTONUMBERKEY);
    while (readNext(ACCESS_MrDelND(), failure) && line.HAutoNumber == header.HAutoNumber) {
        NoteLine &l = lines.emplace_back(NoteLine{file.position(), line, line});
        l.posted.QtySold = 0;
        l.posted.QtyShort = 0;
        l.posted.SalesIncome = 0;
        l.posted.AveIncome = 0;
        l.posted.Destroyed = 0;
        l.posted.ExportRejected = 0;
        header.UnitsLoaded += line.QtyLoaded;
    }
    return !failure.failed;
}

// The advices pass: each advice adds to the header and to its line, in the advices' key order.
// Advices that cannot be posted to a line of this note are described in `leftOut` and add nothing.
bool postAdvices(MrDelNHRecord &header, std::vector<NoteLine> &lines, QStringList &leftOut, Failure &failure)
{
    std::unordered_map<qint32, MrDelNDRecord *> byNumber;   // the line numbers are unique
    for (NoteLine &l : lines)
        byNumber.emplace(qint32(l.stored.ItemAutoNumber), &l.posted);
    rt::RecordFile &advices = ACCESS_MrSAdv().file();
    MrSAdvRecord &advice = SADV();
    advices.clearBuffer();
    std::memcpy(advice.DNNumber, header.DNNumber, sizeof advice.DNNumber);
    advices.setFromBuffer(SADV_FULLCODEKEY, 1);
    // The key compares delivery-note numbers without regard to case, and so does the end test.
    const QString note = trimmed(header.DNNumber, sizeof header.DNNumber);
    while (readNext(ACCESS_MrSAdv(), failure)
           && trimmed(advice.DNNumber, sizeof advice.DNNumber).compare(note, Qt::CaseInsensitive) == 0) {
        const auto found = byNumber.find(qint32(advice.ItemAutoNumber));
        if (found == byNumber.end()) {
            // Not a line of this note: the file says whether it is gone or on another note.
            ACCESS_MrDelND().file().clearBuffer();
            DELND().ItemAutoNumber = advice.ItemAutoNumber;
            if (!ACCESS_MrDelND().tryFetch(DELND_ITEMAUTONUMBERKEY))
                leftOut << QStringLiteral("Sales advice for line %1: %2")
                               .arg(advice.ItemAutoNumber)
                               .arg(rt::ThreadContext::current().errorText());
            else
                leftOut << QStringLiteral("Sales advice for line %1: the line belongs to delivery note %2.")
                               .arg(advice.ItemAutoNumber)
                               .arg(trimmed(DELND().DNNumber, sizeof DELND().DNNumber));
            continue;
        }
        MrDelNDRecord &line = *found->second;
        // An advice's income counts in cents as it shows it, stored so or not, so the note owes
        // what its lines and advices show.
        const double income = zrv01::trade::cents(advice.SalesIncome);
        header.TotalSales = zrv01::trade::cents(header.TotalSales + income);
        // An advice's deductions count as it shows them, in cents, so the note and its advices agree.
        header.ProvDeductions = zrv01::trade::cents(header.ProvDeductions + zrv01::trade::cents(advice.Deductions));
        header.UnitsDestroyed += advice.Destroyed;
        header.UnitsSold += advice.QtySold;

        line.QtySold += advice.QtySold;
        line.Destroyed += advice.Destroyed;
        line.ExportRejected += advice.ExportRejected;
        line.SalesIncome = zrv01::trade::cents(line.SalesIncome + income);
        // All of a line's produce destroyed or rejected: no price was obtained.
        line.AveIncome = line.QtySold != 0 ? line.SalesIncome / line.QtySold : 0;
        line.QtyShort = line.QtyLoaded - (line.QtySold + line.Destroyed + line.ExportRejected);
    }
    return !failure.failed;
}

// Each line whose figures the advices changed, written once; false (with `failure` set) at the
// first write that fails. Inside the transaction a line is where the lines pass read it.
bool writeLines(const std::vector<NoteLine> &lines, Failure &failure)
{
    rt::RecordFile &file = ACCESS_MrDelND().file();
    for (const NoteLine &l : lines) {
        if (std::memcmp(&l.stored, &l.posted, sizeof l.posted) == 0)
            continue;
        if (!file.getPosition(l.position)) {
            failure.take();
            return false;
        }
        DELND() = l.posted;
        if (!ACCESS_MrDelND().tryUpdate()) {
            failure.take();
            return false;
        }
    }
    return true;
}

bool storeOutstanding(Failure &failure)
{
    // Deductions come off only while something is still owed.
    if (!CALCOUTSTANDING(OutstandingVariant::A)) {
        failure.take();
        return false;
    }
    return true;
}

} // namespace

namespace zrv01 {

bool repostNote(QStringList &leftOut)
{
    MrDelNHRecord &header = DELNH();
    Failure failure;
    header.TotalSales = 0;
    header.UnitsLoaded = 0;
    header.ProvDeductions = 0;
    header.UnitsSold = 0;
    header.UnitsDestroyed = 0;
    std::vector<NoteLine> lines;
    if (readLines(header, lines, failure) && postAdvices(header, lines, leftOut, failure) && writeLines(lines, failure)
        && storeOutstanding(failure) && !ACCESS_MrDelNH().tryUpdate())
        failure.take();
    return !failure.failed;
}

} // namespace zrv01

bool REPOSTONESALESADVICE()
{
    MrDelNHRecord &header = DELNH();
    const MrDelNHRecord asCalled = header;
    Failure failure;
    QStringList leftOut;
    {
        rt::Transaction transaction;
        if (!ACCESS_MrDelNH().useFile() || !ACCESS_MrDelND().useFile() || !ACCESS_MrSAdv().useFile()
            || !transaction.begin(LockSeconds, {&ACCESS_MrDelNH().file(), &ACCESS_MrDelND().file()})
            || !zrv01::repostNote(leftOut) || !transaction.commit())
            failure.take();
        // The guard rolls back whatever was not committed.
    }
    if (failure.failed) {
        header = asCalled;
        zrv01::reportTransactionError(failure.reason);
        return false;
    }
    if (!leftOut.isEmpty())
        (void)rt::message(QStringLiteral("Error posting to DelnD ...|Error = %1").arg(leftOut.join(QLatin1Char('|'))));
    return true;
}
