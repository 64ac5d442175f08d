// Unmark (see accountingexport.h): every export mark cleared in one transaction, each file read
// to the end for the positions of its marked records, then those written by one write a file.
#include "production/export/accountingexport.h"

#include <vector>

#include "base/dictionary/tradefiles.h"
#include "production/export/exportfiles.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/transaction.h"

namespace zrv06::accounting {

namespace {

using zrv01::FileId;

// Runs one unmark: opens and counts the three files, then clears each in turn inside a single
// transaction. It holds references to the caller's progress and result, so both must outlive it.
class Unmarker
{
public:
    Unmarker(ExportProgress &progress, UnmarkResult &result) : p(progress), r(result) {}

    UnmarkResult::Outcome run()
    {
        for (rt::RecordFile *f : {&advices.file, &payments.file, &lines.file})
            if (!f->open())
                return failed(*f);
        qint64 total = 0;
        for (rt::RecordFile *f : {&advices.file, &payments.file, &lines.file}) {
            const qint64 n = f->records();
            if (n < 0)
                return failed(*f);
            // A negative count means failure and is caught above, so it never lowers the total
            // that progress is measured against.
            total += n;
        }
        p.total = total;
        rt::Transaction transaction;
        if (!transaction.begin(LockSeconds, {&advices.file, &payments.file, &lines.file}))
            return failedText(rt::ThreadContext::current().errorText());
        // The lambda picks the mark that is tested and the string names the field that is written.
        // Both must mean the same field, or records found by one mark would have another
        // overwritten.
        if (auto o = clear(advices, [](MrSAdvRecord &a) -> quint8 & { return a.Transferred; }, "SAdv:Transferred",
                           r.advices);
            o != Outcome::Completed)
            return o;
        if (auto o = clear(payments, [](MrPayHRecord &h) -> quint8 & { return h.Transferred; }, "PayH:Transferred",
                           r.payments);
            o != Outcome::Completed)
            return o;
        if (auto o = clear(lines, [](MrDelNDRecord &l) -> quint8 & { return l.TransportTransferred; },
                           "DelND:TransportTransferred", r.deliveryLines);
            o != Outcome::Completed)
            return o;
        // Last point at which a cancel is honoured: it catches one set after the final record was
        // read. Once commit() starts, the flag is no longer looked at.
        if (p.cancel)
            return Outcome::Cancelled;
        if (!transaction.commit())
            return failedText(rt::ThreadContext::current().errorText());
        return Outcome::Completed;
    }

private:
    using Outcome = UnmarkResult::Outcome;

    Outcome failed(const rt::RecordFile &file) { return failedText(failureOf(file)); }
    Outcome failedText(const QString &text)
    {
        r.error = text;
        return Outcome::Failed;
    }

    // Adds to count the number of records whose mark was nonzero, and only after their write
    // succeeded. Positions are gathered first, so nothing is written while the file is still being
    // read.
    template<typename Record, typename Mark>
    Outcome clear(File<Record> &f, Mark mark, const char *field, qint64 &count)
    {
        std::vector<qint64> marked;
        f.file.set(-1);
        while (f.file.next()) {
            ++p.done;
            if (p.cancel)
                return Outcome::Cancelled;
            if (mark(f.rec) != 0)
                marked.push_back(f.file.position());
        }
        // The loop also ends when a read fails, so this check keeps a partial list from passing as
        // the whole file.
        if (readError(f.file))
            return failed(f.file);
        // One write of the cleared mark into every record that held one.
        f.file.clearBuffer();
        // The value written comes from the record buffer, which would otherwise still hold what
        // the last read left there.
        if (!f.file.putField(f.file.decl().fieldIndex(QString::fromLatin1(field)), marked))
            return failed(f.file);
        count += qint64(marked.size());
        return Outcome::Completed;
    }

    ExportProgress &p;
    UnmarkResult &r;
    File<MrSAdvRecord> advices{FileId::MrSAdv};
    File<MrPayHRecord> payments{FileId::MrPayH};
    File<MrDelNDRecord> lines{FileId::MrDelND};
};

} // namespace

UnmarkResult unmarkExports(ExportProgress &progress)
{
    UnmarkResult result;
    Unmarker unmarker(progress, result);
    result.outcome = unmarker.run();
    // Files cleared before a stop have already added their counts. With 2 advices cleared and the
    // payments then failing, advices would still say 2 although nothing was committed.
    if (result.outcome != UnmarkResult::Outcome::Completed)
        result.advices = result.payments = result.deliveryLines = 0;
    return result;
}

} // namespace zrv06::accounting
