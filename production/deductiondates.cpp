// The deduction-date update (see deductiondates.h). Payments and delivery lines are read in key
// order a batch at a time through one handle; what hangs on each is collected through a second
// handle and written back by position, so memory holds one batch and one payment's lines.
#include "production/deductiondates.h"

#include <vector>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/ownrecord.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/paymenttotals.h"
#include "base/trade/pricingrules.h"
#include "runtime/core/decimal.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace zrv06 {

// Works out stored fields of payments, cost lines and sales advices again from the records they
// belong to. updateDeductionDates builds a Run, whose run() opens the files, sizes the progress,
// begins the transaction, makes the payment pass and then the advice pass, and commits. Inside a
// pass, positionsOf first gathers the positions of the dependent records, and each is then fetched
// by position, changed and put. An Outcome other than Completed leaves run() before the commit.
// The progress fields are atomic because the run raises them while another thread reads them or
// asks for a cancel.
int DeductDatesProgress::percent() const
{
    // Loaded once, so that the test and the division below use the same value even if the run sets
    // total in between.
    const qint64 t = total.load();
    // total is 0 until run() has counted the records, and stays 0 when both files are empty; this
    // also keeps the division from dividing by zero.
    if (t <= 0)
        return 0;
    // Rounds down: 299 of 300 gives 99, so 100 appears only when done has reached total. The
    // records are counted before the transaction begins, so done can pass total, and the next line
    // holds the result to 100.
    const qint64 percent = done.load() * 100 / t;
    return int(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}

namespace {

using zrv01::FileId;

constexpr int BatchSize = 500;
constexpr int LockSeconds = 5;

template<typename Record>
using File = zrv01::OwnRecord<Record>;

class Run
{
public:
    Run(DeductDatesProgress &progress, DeductDatesResult &result) : p(progress), r(result) {}

    DeductDatesResult::Outcome run()
    {
        for (rt::RecordFile *f : all())
            if (!f->open())
                return failed(*f);
        // A negative count means the read failed; 0 is a valid count, and the pass then ends at
        // its first empty batch.
        const qint64 paymentCount = paymentReader.file.records();
        if (paymentCount < 0)
            return failed(paymentReader.file);
        const qint64 lineCount = lines.file.records();
        if (lineCount < 0)
            return failed(lines.file);
        // Each payment and each delivery line weighs one step, however many records hang on it:
        // with 200 payments and 800 lines the payment pass ends at 20 percent.
        p.total = paymentCount + lineCount;

        rt::Transaction transaction;
        if (!transaction.begin(LockSeconds, all()))
            return failedText(rt::ThreadContext::current().errorText());
        if (const auto o = paymentPass(); o != Outcome::Completed)
            return o;
        if (const auto o = advicePass(); o != Outcome::Completed)
            return o;
        // step() looks at cancel only as a record starts, so a cancel set during the last record
        // is caught here, before the commit.
        if (p.cancel)
            return Outcome::Cancelled;
        if (!transaction.commit())
            return failedText(rt::ThreadContext::current().errorText());
        return Outcome::Completed;
    }

private:
    using Outcome = DeductDatesResult::Outcome;

    // One list serves both the opening and transaction.begin, so a handle added here takes part in
    // both. MrPayH is in it twice because its two handles are opened separately.
    std::vector<rt::RecordFile *> all()
    {
        return {&paymentReader.file, &payments.file, &costs.file, &payLines.file, &lines.file, &advices.file};
    }

    Outcome failed(const rt::RecordFile &file)
    {
        return failedText(QStringLiteral("%1: %2").arg(file.decl().description, file.databaseErrorText()));
    }

    Outcome failedText(const QString &text)
    {
        r.error = text;
        return Outcome::Failed;
    }

    // NoRecord is how a next() loop ends at the end of the file, so it does not count as an error.
    bool readError(const rt::RecordFile &file) const
    {
        return file.errorCode() != rt::fileerror::NoError && file.errorCode() != rt::fileerror::NoRecord;
    }

    // The next batch of `reader` in the order it was set to (records and positions).
    template<typename Record>
    bool nextBatch(File<Record> &reader, std::vector<std::pair<Record, qint64>> &batch)
    {
        batch.clear();
        // The size is tested before next() is called: a full batch stops at 500 without reading a
        // record it would then lose, and record 501 opens the next batch.
        while (int(batch.size()) < BatchSize && reader.file.next())
            batch.emplace_back(reader.rec, reader.file.position());
        return !readError(reader.file);
    }

    // The positions of the records of `f` from the key value `set` puts in its buffer (the key's
    // first component) while `same` holds.
    template<typename Record, typename Set, typename Same>
    bool positionsOf(File<Record> &f, int key, Set set, Same same, std::vector<qint64> &out)
    {
        out.clear();
        f.file.clearBuffer();
        set(f.rec);
        f.file.setFromBuffer(key, 1);
        // Key order keeps equal values together, so the first record that fails `same` ends the
        // search. Only positions are kept, because the caller fetches and writes through this same
        // handle and would move it in the middle of the walk.
        while (f.file.next() && same(f.rec))
            out.push_back(f.file.position());
        return !readError(f.file);
    }

    // Counts the record as it starts, not when it is finished; false tells the pass to stop.
    bool step()
    {
        ++p.done;
        return !p.cancel;
    }

    Outcome paymentPass()
    {
        std::vector<std::pair<MrPayHRecord, qint64>> batch;
        std::vector<qint64> found;
        paymentReader.file.set(PAYH_PAYAUTONUMBERKEY);
        for (;;) {
            if (!nextBatch(paymentReader, batch))
                return failed(paymentReader.file);
            if (batch.empty())
                return Outcome::Completed;
            for (const auto &[header, position] : batch) {
                if (!step())
                    return Outcome::Cancelled;
                zrv01::trade::PaymentTotals totals;
                const qint32 number = header.PayAutoNumber;
                if (!positionsOf(
                        costs, PAYC_PAYAUTONUMBERKEY, [number](MrPayCRecord &c) { c.PayAutoNumber = number; },
                        [number](const MrPayCRecord &c) { return c.PayAutoNumber == number; }, found))
                    return failed(costs.file);
                for (const qint64 at : found) {
                    if (!costs.file.getPosition(at))
                        return failed(costs.file);
                    // Added whether or not the date needs changing, since the totals must take in
                    // every cost line.
                    totals.addCost(costs.rec);
                    if (costs.rec.TranDate != header.DatePaid) {
                        costs.rec.TranDate = header.DatePaid;
                        if (!costs.file.put())
                            return failed(costs.file);
                    }
                    // Counts the lines visited, not those written: three lines of which one had
                    // another date add 3.
                    ++r.costLines;
                }
                if (!positionsOf(
                        payLines, PAYD_PAYAUTONUMBERKEY, [number](MrPayDRecord &d) { d.PayAutoNumber = number; },
                        [number](const MrPayDRecord &d) { return d.PayAutoNumber == number; }, found))
                    return failed(payLines.file);
                // Copies are needed because each getPosition overwrites payLines.rec, while the
                // marks are asked for all lines of the payment together.
                std::vector<MrPayDRecord> paid;
                for (const qint64 at : found) {
                    if (!payLines.file.getPosition(at))
                        return failed(payLines.file);
                    paid.push_back(payLines.rec);
                }
                // A line from an agent's payment file keeps its nett, known by its mark.
                std::vector<bool> fromFile;
                if (!marks.fromFile(paid, &fromFile))
                    return failedText(rt::ThreadContext::current().errorText());
                for (size_t i = 0; i < paid.size(); ++i)
                    (void)totals.addLine(paid[i], fromFile[i]);
                // Fetched through the second handle, so that paymentReader keeps its place in the
                // key order for the next batch.
                if (!payments.file.getPosition(position))
                    return failed(payments.file);
                MrPayHRecord &h = payments.rec;
                // The totals are read only now, after the last cost and the last line have been
                // added.
                h.TotalPaid = totals.gross();
                h.TotalAdjustments = totals.adjustments();
                h.VatPaid = totals.vatPaid();
                h.NettIncome = totals.nett();
                if (!payments.file.put())
                    return failed(payments.file);
                ++r.payments;
            }
        }
    }

    Outcome advicePass()
    {
        std::vector<std::pair<MrDelNDRecord, qint64>> batch;
        std::vector<qint64> found;
        // This pass never writes a delivery line, so one handle is enough for them.
        lines.file.set(DELND_ITEMAUTONUMBERKEY);
        for (;;) {
            if (!nextBatch(lines, batch))
                return failed(lines.file);
            if (batch.empty())
                return Outcome::Completed;
            for (const auto &entry : batch) {
                const MrDelNDRecord &line = entry.first;
                if (!step())
                    return Outcome::Cancelled;
                const qint32 item = line.ItemAutoNumber;
                if (!positionsOf(
                        advices, SADV_ITEMAUTONUMBERKEY, [item](MrSAdvRecord &a) { a.ItemAutoNumber = item; },
                        [item](const MrSAdvRecord &a) { return a.ItemAutoNumber == item; }, found))
                    return failed(advices.file);
                for (const qint64 at : found) {
                    if (!advices.file.getPosition(at))
                        return failed(advices.file);
                    MrSAdvRecord &a = advices.rec;
                    // An advice that already agrees is neither written nor counted, so r.advices
                    // holds only those changed, unlike r.costLines.
                    if (a.CropNumber == line.CropNumber && a.GradeNumber == line.GradeNumber
                        && a.PackNumber == line.PackNumber)
                        continue;
                    a.CropNumber = line.CropNumber;
                    a.GradeNumber = line.GradeNumber;
                    a.PackNumber = line.PackNumber;
                    if (!advices.file.put())
                        return failed(advices.file);
                    ++r.advices;
                }
            }
        }
    }

    DeductDatesProgress &p;
    DeductDatesResult &r;
    File<MrPayHRecord> paymentReader{FileId::MrPayH};
    File<MrPayHRecord> payments{FileId::MrPayH};
    File<MrPayCRecord> costs{FileId::MrPayC};
    File<MrPayDRecord> payLines{FileId::MrPayD};
    zrv01::trade::PaymentFileMarks marks;   // which payment lines came from an agent's file
    File<MrDelNDRecord> lines{FileId::MrDelND};
    File<MrSAdvRecord> advices{FileId::MrSAdv};
};

} // namespace

// Neither done nor cancel is reset here, so each run needs a fresh DeductDatesProgress; one with
// cancel still set would stop at its first record.
DeductDatesResult updateDeductionDates(DeductDatesProgress &progress)
{
    DeductDatesResult result;
    {
        Run run(progress, result);
        result.outcome = run.run();
    }
    // The counts rose as records were put, but without a commit none of those changes is kept, so
    // they must not be reported.
    if (result.outcome != DeductDatesResult::Outcome::Completed)
        result.payments = result.costLines = result.advices = 0;
    return result;
}

} // namespace zrv06
