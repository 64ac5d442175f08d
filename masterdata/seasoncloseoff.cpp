// The close-off run (see seasoncloseoff.h). Every pass reads its file in key order a batch of
// records at a time and writes through a second handle on the same file, so a pass over a
// million lines costs one query per batch plus the writes, and holds no more than one batch in
// memory. The reader goes on from the last key it read, so records removed or marked behind it
// are never met again.
#include "masterdata/seasoncloseoff.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <unordered_set>
#include <vector>

#include <QDir>
#include <QLockFile>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/ownrecord.h"
#include "base/dictionary/repostonesalesadvice.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/paymententry.h"
#include "base/trade/paymenttotals.h"
#include "base/trade/pricingrules.h"
#include "base/trade/reconciliationdue.h"
#include "runtime/core/decimal.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace zrv04 {

int CloseOffProgress::percent() const
{
    const qint64 t = total.load();
    if (t <= 0)
        return 0;
    const qint64 percent = done.load() * 100 / t;
    return int(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}

namespace {

using zrv01::FileId;
using zrv01::trade::cents;

constexpr int BatchSize = 500;
constexpr int LockSeconds = 5;
// A note with this much or more outstanding is unpaid.
const rt::Decimal UnpaidFrom = rt::Decimal::fromInt(100);

// One record file of the run with its own buffer.
template<typename Record>
using File = zrv01::OwnRecord<Record>;

// A record read by a pass, with where it is.
template<typename Record>
struct Read
{
    Record rec;
    qint64 position;
};

rt::Decimal decimalOf(const unsigned char *bytes, int width)
{
    return rt::Decimal::fromPackedBcd(bytes, width, 2);
}

// The calling thread's delivery-note, line and advice files, which the re-posting rule works on:
// opened for the run, their buffers given back as they were and the files closed after it.
class ThreadFiles
{
public:
    ThreadFiles() = default;
    ThreadFiles(const ThreadFiles &) = delete;
    ThreadFiles &operator=(const ThreadFiles &) = delete;
    ~ThreadFiles()
    {
        if (m_opened == int(files().size())) {
            DELNH() = m_note;
            DELND() = m_line;
            SADV() = m_advice;
        }
        for (int i = 0; i < m_opened; ++i)
            files()[size_t(i)]->close();
    }

    // False, with the thread's error status set, when a file cannot be opened.
    bool open()
    {
        for (rt::FileManager *f : files()) {
            if (!f->open())
                return false;
            ++m_opened;
        }
        m_note = DELNH();
        m_line = DELND();
        m_advice = SADV();
        return true;
    }

private:
    static std::vector<rt::FileManager *> files() { return {&ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv()}; }

    int m_opened = 0;   // files of files() opened, in order
    MrDelNHRecord m_note{};
    MrDelNDRecord m_line{};
    MrSAdvRecord m_advice{};
};

class Run
{
public:
    Run(const CloseOffOptions &options, CloseOffProgress &progress, CloseOffResult &result)
        : o(options), p(progress), r(result)
    {
        std::memset(m_season, ' ', sizeof m_season);
        std::memcpy(m_season, o.seasonCode.constData(), size_t(qMin<qsizetype>(o.seasonCode.size(), 4)));
    }

    CloseOffResult::Outcome run()
    {
        for (rt::RecordFile *f : all())
            if (!f->open())
                return failed(*f);
        if (!m_reposting.open())
            return failedText(rt::ThreadContext::current().errorText());
        const bool linePass = o.cropNumber != 0 || o.landNumber != 0;
        const qint64 lineCount = linePass ? lineReader.file.records() : 0;
        const qint64 noteCount = noteReader.file.records();
        if (lineCount < 0)
            return failed(lineReader.file);
        if (noteCount < 0)
            return failed(noteReader.file);
        p.total = lineCount + noteCount;

        std::vector<rt::RecordFile *> files = all();
        files.insert(files.end(), {&ACCESS_MrDelNH().file(), &ACCESS_MrDelND().file(), &ACCESS_MrSAdv().file()});
        rt::Transaction transaction;
        if (!transaction.begin(LockSeconds, files))
            return failedText(rt::ThreadContext::current().errorText());
        auto outcome = CloseOffResult::Outcome::Completed;
        auto pass = [&outcome](CloseOffResult::Outcome o) {
            outcome = o;
            return o == CloseOffResult::Outcome::Completed;
        };
        if (linePass && !pass(linePassRun()))
            return outcome;
        if (o.closePackStores && !pass(packStorePass()))
            return outcome;
        if (!o.leavePurchases && !pass(purchasePass()))
            return outcome;
        if (!pass(emptyNotePass()))
            return outcome;
        if (p.cancel)
            return CloseOffResult::Outcome::Cancelled;
        if (!zrv01::trade::rewriteAmountsDue(m_reconciliations, &r.error))
            return CloseOffResult::Outcome::Failed;
        if (!transaction.commit())
            return failedText(rt::ThreadContext::current().errorText());
        return CloseOffResult::Outcome::Completed;
    }

private:
    using Outcome = CloseOffResult::Outcome;

    std::vector<rt::RecordFile *> all()
    {
        return {&lineReader.file, &line.file, &noteReader.file, &note.file, &history.file, &advices.file,
                &payLines.file, &payments.file, &costs.file, &stores.file, &purchases.file,
                &purchaseWriter.file, &purchaseLines.file, &movements.file, &pallets.file, &noteNotes.file,
                &reconciliations.file};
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

    bool inSeason(qint32 date) const { return date >= o.startDate && date <= o.endDate; }

    bool unpaid(const MrDelNHRecord &n) const
    {
        return o.leaveUnpaid && decimalOf(n.TotalOutstanding, sizeof n.TotalOutstanding) >= UnpaidFrom;
    }

    // Counts one record examined; false when the run is to stop.
    bool step()
    {
        const qint64 done = ++p.done;
        if (p.onStep)
            p.onStep(done);
        return !p.cancel;
    }

    // The next batch of `reader`, in the order it was set to; false on a read error (in r.error).
    template<typename Record>
    bool nextBatch(File<Record> &reader, std::vector<Read<Record>> &batch)
    {
        batch.clear();
        while (int(batch.size()) < BatchSize && reader.file.next())
            batch.push_back({reader.rec, reader.file.position()});
        if (reader.file.errorCode() != rt::fileerror::NoError && reader.file.errorCode() != rt::fileerror::NoRecord) {
            failed(reader.file);
            return false;
        }
        return true;
    }

    // Every record of `f` from the key values `set` puts in its buffer (the first `components`
    // of `key`) while `match` holds; their positions.
    template<typename Record, typename Set, typename Match>
    bool collect(File<Record> &f, int key, int components, Set set, Match match, std::vector<Read<Record>> &out)
    {
        out.clear();
        f.file.clearBuffer();
        set(f.rec);
        f.file.setFromBuffer(key, components);
        while (f.file.next()) {
            if (!match(f.rec))
                return true;
            out.push_back({f.rec, f.file.position()});
        }
        if (f.file.errorCode() != rt::fileerror::NoRecord) {
            failed(f.file);
            return false;
        }
        return true;
    }

    template<typename Record>
    bool removeAt(File<Record> &f, qint64 position)
    {
        if (f.file.getPosition(position) && f.file.remove())
            return true;
        failed(f.file);
        return false;
    }

    template<typename Record, typename Set, typename Match>
    bool removeAll(File<Record> &f, int key, int components, Set set, Match match)
    {
        std::vector<Read<Record>> found;
        if (!collect(f, key, components, set, match, found))
            return false;
        for (const auto &x : found)
            if (!removeAt(f, x.position))
                return false;
        return true;
    }

    // Pallets that `set` and `match` select become free again.
    template<typename Set, typename Match>
    bool releasePallets(int key, Set set, Match match)
    {
        std::vector<Read<MrPalletRecord>> found;
        if (!collect(pallets, key, 1, set, match, found))
            return false;
        for (const auto &x : found) {
            if (!pallets.file.getPosition(x.position))
                return failed(pallets.file), false;
            pallets.rec.HAutoNumber = 0;
            pallets.rec.ItemAutoNumber = 0;
            pallets.rec.MarkRecord = 0;
            if (!pallets.file.put())
                return failed(pallets.file), false;
        }
        return true;
    }

    // ---- history ----

    bool addToHistory(const MrDelNDRecord &l, const MrDelNHRecord &n)
    {
        if (l.Posted != 0)
            return true;
        auto key = [&] {
            history.file.clearBuffer();
            std::memcpy(history.rec.SeasonCode, m_season, sizeof m_season);
            history.rec.LandNumber = l.LandNumber;
            history.rec.AgentNumber = n.AgentNumber;
            history.rec.CropNumber = l.CropNumber;
            history.rec.GradeNumber = l.GradeNumber;
            history.rec.PackNumber = l.PackNumber;
        };
        key();
        if (!history.file.get(HIST_FULLCODEKEY)) {
            if (history.file.errorCode() != rt::fileerror::NotFound)
                return failed(history.file), false;
            key();
            if (!history.file.add())
                return failed(history.file), false;
            ++r.historyRows;
        }
        MrHistRecord &h = history.rec;
        h.QtyLoaded += l.QtyLoaded;
        h.QtySold += l.QtySold;
        h.Destroyed += l.Destroyed;
        h.QtyShort += l.QtyShort;
        const rt::Decimal income = decimalOf(h.SalesIncome, sizeof h.SalesIncome) + rt::Decimal::fromDouble(l.SalesIncome, 2);
        // An average over nothing sold is 0.
        const rt::Decimal sold = rt::Decimal::fromDouble(h.QtySold, 6);
        const rt::Decimal average = sold.isZero() ? rt::Decimal() : (income / sold).roundedTo(2);
        if (!income.toPackedBcd(h.SalesIncome, sizeof h.SalesIncome, 2)
            || !average.toPackedBcd(h.AveIncome, sizeof h.AveIncome, 2))
            return failedText(QStringLiteral("%1: the sales income %2 does not fit the history.")
                                  .arg(history.file.decl().description, income.toString())),
                   false;
        if (!history.file.put())
            return failed(history.file), false;
        return true;
    }

    // ---- removing ----

    // The line at `position`: its advices and the line go, its pallets are freed. A transport
    // reconciliation that links a line of its note has its amount due written again at the end
    // of the run.
    bool removeLine(const MrDelNDRecord &l, qint64 position)
    {
        const qint32 item = l.ItemAutoNumber;
        // Read while the line is still there: its reconciliation, and the one its note's notes
        // may move to, among the note's others. A read that stopped early would leave an amount
        // due as it was: the run stops.
        if (l.ReconNumber != 0 && m_reconciledNotes.insert(quint32(l.HAutoNumber)).second) {
            QString unread;
            m_reconciliations.merge(zrv01::trade::reconciliationsOfNote(l.HAutoNumber, &unread));
            if (!unread.isEmpty())
                return failedText(unread), false;
        }
        if (!removeAll(advices, SADV_ITEMAUTONUMBERKEY, 1, [item](MrSAdvRecord &a) { a.ItemAutoNumber = item; },
                       [item](const MrSAdvRecord &a) { return a.ItemAutoNumber == item; }))
            return false;
        if (item != 0
            && !releasePallets(PALL_KEYDELNOTEDETAIL, [item](MrPalletRecord &x) { x.ItemAutoNumber = item; },
                               [item](const MrPalletRecord &x) { return x.ItemAutoNumber == item; }))
            return false;
        if (!removeAt(line, position))
            return false;
        ++r.linesRemoved;
        m_emptied.insert(quint32(l.HAutoNumber));
        return true;
    }

    // The payment lines of the note `dn` (`lines`, as takePayments read them) and the costs
    // booked against it; each payment touched is worked out again from what is left, or goes
    // when it has no line left.
    bool removePayments(const char (&dn)[10], const std::vector<Read<MrPayDRecord>> &lines)
    {
        if (o.leavePayments)
            return true;
        auto sameNote = [&dn](const char *other) { return std::memcmp(other, dn, sizeof dn) == 0; };
        std::vector<qint32> touched;
        for (const auto &x : lines) {
            if (const qint32 payment = x.rec.PayAutoNumber; std::find(touched.begin(), touched.end(), payment) == touched.end())
                touched.push_back(payment);
            if (!removeAt(payLines, x.position))
                return false;
            if (!marks.forget(x.rec.PayAutoNumber, x.rec.DetailCostNumber))
                return failedText(rt::ThreadContext::current().errorText()), false;
        }
        for (const qint32 payment : touched) {
            if (!removeAll(costs, PAYC_PAYAUTONUMBERKEY, 2,
                           [&](MrPayCRecord &c) { c.PayAutoNumber = payment; std::memcpy(c.DnNumber, dn, sizeof dn); },
                           [&](const MrPayCRecord &c) { return c.PayAutoNumber == payment && sameNote(c.DnNumber); }))
                return false;
            if (!settlePayment(payment))
                return false;
        }
        return true;
    }

    bool settlePayment(qint32 payment)
    {
        std::vector<Read<MrPayDRecord>> left;
        if (!collect(payLines, PAYD_PAYAUTONUMBERKEY, 1, [payment](MrPayDRecord &x) { x.PayAutoNumber = payment; },
                     [payment](const MrPayDRecord &x) { return x.PayAutoNumber == payment; }, left))
            return false;
        std::vector<Read<MrPayCRecord>> leftCosts;
        if (!collect(costs, PAYC_PAYAUTONUMBERKEY, 1, [payment](MrPayCRecord &c) { c.PayAutoNumber = payment; },
                     [payment](const MrPayCRecord &c) { return c.PayAutoNumber == payment; }, leftCosts))
            return false;
        payments.file.clearBuffer();
        payments.rec.PayAutoNumber = payment;
        const bool found = payments.file.get(PAYH_PAYAUTONUMBERKEY);
        if (!found && payments.file.errorCode() != rt::fileerror::NotFound)
            return failed(payments.file), false;
        if (left.empty()) {
            // The payment paid only closed notes: it goes with the rest of its costs.
            for (const auto &c : leftCosts)
                if (!removeAt(costs, c.position))
                    return false;
            if (found) {
                if (!payments.file.remove())
                    return failed(payments.file), false;
                ++r.paymentsRemoved;
            }
            return true;
        }
        if (!found)
            return true;
        MrPayHRecord &h = payments.rec;
        zrv01::trade::PaymentTotals totals;
        for (const auto &c : leftCosts)
            totals.addCost(c.rec);
        std::vector<MrPayDRecord> kept;
        for (const auto &x : left)
            kept.push_back(x.rec);
        // A line from an agent's payment file keeps its nett, known by its mark.
        std::vector<bool> fromFile;
        if (!marks.fromFile(kept, &fromFile))
            return failedText(rt::ThreadContext::current().errorText()), false;
        double vat = 0;
        for (size_t i = 0; i < kept.size(); ++i) {
            (void)totals.addLine(kept[i], fromFile[i]);
            vat += decimalOf(kept[i].VatAmount, sizeof kept[i].VatAmount).toDouble();
        }
        h.GrossAmount = totals.gross();
        h.TotalPaid = totals.gross();
        h.VatAmount = cents(vat);
        h.TotalAdjustments = totals.adjustments();
        h.VatPaid = totals.vatPaid();
        h.NettIncome = totals.nett();
        if (!payments.file.put())
            return failed(payments.file), false;
        return true;
    }

    // Reads the payment lines of note `dn` into `lines` and takes their payments for the run, so
    // no form opens one before its commit; sets `held` when a form at another window or station
    // holds one, which is named in the result.
    bool takePayments(const char (&dn)[10], std::vector<Read<MrPayDRecord>> &lines, bool *held)
    {
        *held = false;
        lines.clear();
        if (o.leavePayments)
            return true;
        if (!collect(payLines, PAYD_DNNUMBERKEY, 1, [&dn](MrPayDRecord &x) { std::memcpy(x.DnNumber, dn, sizeof dn); },
                     [&dn](const MrPayDRecord &x) { return std::memcmp(x.DnNumber, dn, sizeof dn) == 0; }, lines))
            return false;
        std::set<qint32> numbers;
        for (const auto &x : lines)
            numbers.insert(qint32(x.rec.PayAutoNumber));
        for (const qint32 payment : numbers) {
            if (m_heldPayments.count(payment)) {   // held once found, held for the run
                *held = true;
                continue;
            }
            QString why;
            const zrv01::trade::HoldState hold = m_taken.take(payments.file, payment, nullptr, &why);
            if (hold == zrv01::trade::HoldState::Free)
                continue;
            payments.file.clearBuffer();
            payments.rec.PayAutoNumber = payment;
            const QString reference = payments.file.get(PAYH_PAYAUTONUMBERKEY)
                                          ? QString::fromLatin1(payments.rec.Reference, int(sizeof payments.rec.Reference)).trimmed()
                                          : QString();
            const QString name = reference.isEmpty() ? QString::number(payment) : reference;
            if (hold == zrv01::trade::HoldState::Unknown)
                return failedText(rt::inLanguage("Whether payment %1 is being entered at another window or station "
                                                 "cannot be told (%2).",
                                                 "Of betaling %1 by 'n ander venster of werkstasie ingevoer word, kan "
                                                 "nie bepaal word nie (%2).")
                                      .arg(name, why)),
                       false;
            *held = true;
            m_heldPayments.insert(payment);
            if (!r.heldPayments.contains(name))
                r.heldPayments << name;
        }
        return true;
    }

    // The note `n` at `position`, which has no lines left: its pallet movements, notes and
    // payments go, its pallets are freed, then the note. A note whose payment is being entered
    // stays, with its payments, for a later close-off.
    bool removeNote(const MrDelNHRecord &n, qint64 position)
    {
        bool held = false;
        if (!noteHeld(n, &held))
            return false;
        if (held)
            return true;
        std::vector<Read<MrPayDRecord>> paid;
        if (!takePayments(n.DNNumber, paid, &held))
            return false;
        if (held)
            return true;
        const quint32 h = n.HAutoNumber;
        if (!removeAll(movements, PALT_HAUTONUMBERKEY, 1, [h](MrPalTRecord &x) { x.HAutoNumber = h; },
                       [h](const MrPalTRecord &x) { return x.HAutoNumber == h; }))
            return false;
        if (!removeAll(noteNotes, DNNOTE_KEYDNNOTE, 1, [h](MrDNNoteRecord &x) { x.HAutoNumber = h; },
                       [h](const MrDNNoteRecord &x) { return x.HAutoNumber == h; }))
            return false;
        if (h != 0
            && !releasePallets(PALL_KEYDELNOTEHEADER, [h](MrPalletRecord &x) { x.HAutoNumber = h; },
                               [h](const MrPalletRecord &x) { return x.HAutoNumber == h; }))
            return false;
        if (!removePayments(n.DNNumber, paid))
            return false;
        if (!removeAt(note, position))
            return false;
        ++r.notesRemoved;
        return true;
    }

    // The note of line `l`, read once for all its lines; false when there is none.
    bool noteOf(const MrDelNDRecord &l, bool *error)
    {
        *error = false;
        if (m_noteValid && m_note.HAutoNumber == l.HAutoNumber)
            return true;
        m_noteValid = false;
        note.file.clearBuffer();
        note.rec.HAutoNumber = l.HAutoNumber;
        if (!note.file.get(DELNH_HAUTONUMBERKEY)) {
            if (note.file.errorCode() != rt::fileerror::NotFound) {
                failed(note.file);
                *error = true;
            }
            return false;
        }
        m_note = note.rec;
        m_noteValid = true;
        return true;
    }

    // Removes line `l` of the current note. The note's payments stay while it keeps lines: they
    // go with the note itself, once its last line has gone (removeNote).
    bool closeLine(const MrDelNDRecord &l, qint64 position) { return removeLine(l, position); }

    // The note `h`, which lost lines in this run and keeps others: its sales, provisional
    // deductions, units and outstanding amount re-posted from the lines and advices it keeps,
    // by the one re-posting rule, so it no longer counts what went.
    bool repostNote(quint32 h)
    {
        ACCESS_MrDelNH().file().clearBuffer();
        DELNH().HAutoNumber = h;
        QStringList leftOut;
        if (!ACCESS_MrDelNH().tryFetch(DELNH_HAUTONUMBERKEY) || !zrv01::repostNote(leftOut)) {
            failedText(rt::ThreadContext::current().errorText());
            return false;
        }
        r.notices << leftOut;
        return true;
    }

    // What becomes of the chosen lines of a note.
    enum class Fate : quint8 {
        Close,        // closed off; the note is re-posted from what it keeps, or goes when empty
        KeepUnpaid,   // left in place, as the note is unpaid
        KeepWhole,    // left in place with the whole note, as it is paid and holds lines still open
        Held,         // left as it is, with all its lines, as a form at another window or station has it
    };

    // Whether a form at another window or station holds note `n` open, in `held`; one that is not
    // held is taken until the run ends, so no form opens it meanwhile. A held note is named in the
    // result. False when that cannot be told.
    bool noteHeld(const MrDelNHRecord &n, bool *held)
    {
        // Held once found, held for the run: a form closed meanwhile does not let the run take
        // a note the result names as left as it is.
        if (m_heldNotes.count(quint32(n.HAutoNumber))) {
            *held = true;
            return true;
        }
        QString why;
        const zrv01::trade::HoldState hold = m_takenNotes.take(note.file, qint32(n.HAutoNumber), nullptr, &why);
        *held = hold == zrv01::trade::HoldState::Entered;
        const QString number = QString::fromLatin1(n.DNNumber, int(sizeof n.DNNumber)).trimmed();
        if (hold == zrv01::trade::HoldState::Unknown)
            return failedText(rt::inLanguage("Whether delivery note %1 is open in a form at another window or station "
                                             "cannot be told (%2).",
                                             "Of afleweringsbrief %1 in 'n vorm by 'n ander venster of werkstasie oop "
                                             "is, kan nie bepaal word nie (%2).")
                                  .arg(number, why)),
                   false;
        if (*held) {
            m_heldNotes.insert(quint32(n.HAutoNumber));
            if (!r.heldNotes.contains(number))
                r.heldNotes << number;
        }
        return true;
    }

    // Whether note `n` has been paid, in part or whole.
    bool paid(const MrDelNHRecord &n)
    {
        if (n.TotalPaid != 0)
            return true;
        payLines.file.clearBuffer();
        std::memcpy(payLines.rec.DnNumber, n.DNNumber, sizeof n.DNNumber);
        return payLines.file.get(PAYD_DNNUMBERKEY, 1);
    }

    // The fate of the chosen lines of note `n`, decided once per note. A paid note that holds
    // lines of other crops or lands still open (not yet offered to the history) is left whole, so
    // its sales keep agreeing with its payments; it is named in the result. A paid note whose
    // chosen lines are closed off and that holds no line still open loses, here, its lines closed
    // off before (already in the history), so it goes whole. An unpaid note loses only its chosen
    // lines and is re-posted from the rest, kept earlier or not, so what it is owed stays. False
    // on a read or write error.
    bool decide(const MrDelNHRecord &n, Fate *fate)
    {
        if (m_decidedValid && m_decided == n.HAutoNumber) {
            *fate = m_fate;
            return true;
        }
        m_decidedValid = false;
        bool held = false;
        if (!noteHeld(n, &held))
            return false;
        if (held) {
            *fate = Fate::Held;
        } else if (unpaid(n)) {
            *fate = Fate::KeepUnpaid;
        } else {
            const quint32 h = n.HAutoNumber;
            std::vector<Read<MrDelNDRecord>> lines;
            if (!collect(line, DELND_HAUTONUMBERKEY, 1, [h](MrDelNDRecord &l) { l.HAutoNumber = h; },
                         [h](const MrDelNDRecord &l) { return l.HAutoNumber == h; }, lines))
                return false;
            const bool open = std::any_of(lines.begin(), lines.end(),
                                          [this](const auto &x) { return !chosen(x.rec) && x.rec.Posted == 0; });
            const bool isPaid = paid(n);
            if (open && isPaid) {
                *fate = Fate::KeepWhole;
                const QString number = QString::fromLatin1(n.DNNumber, int(sizeof n.DNNumber)).trimmed();
                if (!r.keptWhole.contains(number))
                    r.keptWhole << number;
            } else {
                *fate = Fate::Close;
                if (!open && isPaid)
                    for (const auto &x : lines)
                        if (!chosen(x.rec) && !removeLine(x.rec, x.position))
                            return false;
            }
        }
        m_decided = n.HAutoNumber;
        m_decidedValid = true;
        m_fate = *fate;
        return true;
    }

    // Line `l` at `position`, left in place: marked as offered to the history.
    bool keepLine(const MrDelNDRecord &l, qint64 position)
    {
        if (l.Posted == 1)
            return true;
        if (!line.file.getPosition(position))
            return failed(line.file), false;
        line.rec.Posted = 1;
        if (!line.file.put())
            return failed(line.file), false;
        return true;
    }

    // Whether line `l` is of the crop or land chosen for the run; with neither chosen, every
    // line is.
    bool chosen(const MrDelNDRecord &l) const
    {
        if (o.cropNumber != 0)
            return l.CropNumber == o.cropNumber;
        if (o.landNumber != 0)
            return l.LandNumber == o.landNumber;
        return true;
    }

    // A line of a pack store's delivery, of the note in m_note, closed off as the line pass
    // closes one: into the history, then removed with its advices and its note's payments, or
    // kept with its paid note.
    bool closeStoreLine(const MrDelNDRecord &l, qint64 position, Fate fate)
    {
        if (fate == Fate::KeepUnpaid || fate == Fate::Held)
            return true;
        if (!o.discard && !addToHistory(l, m_note))
            return false;
        if (fate == Fate::KeepWhole)
            return keepLine(l, position);
        return closeLine(l, position);
    }

    // ---- the passes ----

    Outcome linePassRun()
    {
        const bool byCrop = o.cropNumber != 0;
        lineReader.file.set(DELND_HAUTONUMBERKEY);
        std::vector<Read<MrDelNDRecord>> batch;
        for (;;) {
            if (!nextBatch(lineReader, batch))
                return Outcome::Failed;
            if (batch.empty())
                return Outcome::Completed;
            for (const auto &x : batch) {
                if (!step())
                    return Outcome::Cancelled;
                const MrDelNDRecord &l = x.rec;
                if (byCrop ? l.CropNumber != o.cropNumber : l.LandNumber != o.landNumber)
                    continue;
                bool error = false;
                if (!noteOf(l, &error)) {
                    if (error)
                        return Outcome::Failed;
                    if (byCrop)
                        r.notices << QStringLiteral("Cannot find Delivery # ")
                                         + QString::fromLatin1(l.DNNumber, int(sizeof l.DNNumber));
                    continue;
                }
                if (!inSeason(m_note.DNDate))
                    continue;
                Fate fate = Fate::Close;
                if (!decide(m_note, &fate))
                    return Outcome::Failed;
                if (fate == Fate::Held)
                    continue;
                if (!o.discard && !addToHistory(l, m_note))
                    return Outcome::Failed;
                if (fate == Fate::KeepUnpaid)
                    ++r.linesKept;
                if (fate != Fate::Close) {
                    if (!keepLine(l, x.position))
                        return Outcome::Failed;
                    continue;
                }
                if (!closeLine(l, x.position))
                    return Outcome::Failed;
            }
        }
    }

    Outcome packStorePass()
    {
        std::vector<quint32> storeNumbers;
        stores.file.set(PSTORE_STORENUMBERKEY);
        while (stores.file.next())
            storeNumbers.push_back(quint32(stores.rec.StoreNumber));
        if (stores.file.errorCode() != rt::fileerror::NoRecord)
            return failed(stores.file);
        for (const quint32 store : storeNumbers) {
            // The store's notes of the season, by their date.
            noteReader.file.clearBuffer();
            noteReader.rec.StoreNumber = store;
            noteReader.rec.DNDate = o.startDate;
            noteReader.file.setFromBuffer(DELNH_STORENUMBERKEY, 2);
            std::vector<Read<MrDelNHRecord>> notes;
            for (bool more = true; more;) {
                if (!nextBatch(noteReader, notes))
                    return Outcome::Failed;
                more = !notes.empty();
                for (const auto &x : notes) {
                    if (p.cancel)
                        return Outcome::Cancelled;
                    if (x.rec.StoreNumber != store || x.rec.DNDate > o.endDate) {
                        more = false;
                        break;
                    }
                    if (!inSeason(x.rec.DNDate) || unpaid(x.rec))
                        continue;
                    m_note = x.rec;
                    m_noteValid = true;
                    Fate fate = Fate::Close;
                    if (!decide(m_note, &fate))
                        return Outcome::Failed;
                    const quint32 h = x.rec.HAutoNumber;
                    std::vector<Read<MrDelNDRecord>> lines;
                    if (!collect(line, DELND_HAUTONUMBERKEY, 1, [h](MrDelNDRecord &l) { l.HAutoNumber = h; },
                                 [h](const MrDelNDRecord &l) { return l.HAutoNumber == h; }, lines))
                        return Outcome::Failed;
                    // The note goes in the empty-note pass once it has no lines left; lines of
                    // other crops or lands keep it.
                    for (const auto &l : lines)
                        if (chosen(l.rec) && !closeStoreLine(l.rec, l.position, fate))
                            return Outcome::Failed;
                    m_noteValid = false;
                }
            }
            // Lines packed out of the store on notes of other stores or lands.
            lineReader.file.clearBuffer();
            lineReader.rec.StoreNumber = store;
            lineReader.file.setFromBuffer(DELND_STORENUMBERKEY, 1);
            std::vector<Read<MrDelNDRecord>> lines;
            for (bool more = true; more;) {
                if (!nextBatch(lineReader, lines))
                    return Outcome::Failed;
                more = !lines.empty();
                for (const auto &x : lines) {
                    if (p.cancel)
                        return Outcome::Cancelled;
                    if (x.rec.StoreNumber != store) {
                        more = false;
                        break;
                    }
                    bool error = false;
                    if (!noteOf(x.rec, &error)) {
                        if (error)
                            return Outcome::Failed;
                        continue;
                    }
                    if (!chosen(x.rec) || !inSeason(m_note.DNDate) || unpaid(m_note))
                        continue;
                    Fate fate = Fate::Close;
                    if (!decide(m_note, &fate))
                        return Outcome::Failed;
                    if (!closeStoreLine(x.rec, x.position, fate))
                        return Outcome::Failed;
                }
            }
            m_noteValid = false;
        }
        return Outcome::Completed;
    }

    Outcome purchasePass()
    {
        purchases.file.set(PURCH_PURCHASENUMBERKEY);
        std::vector<Read<MrPurcHRecord>> batch;
        for (;;) {
            if (!nextBatch(purchases, batch))
                return Outcome::Failed;
            if (batch.empty())
                return Outcome::Completed;
            for (const auto &x : batch) {
                if (p.cancel)
                    return Outcome::Cancelled;
                if (!inSeason(x.rec.PurchaseDate))
                    continue;
                const qint32 n = x.rec.PurchaseNumber;
                if (!removeAll(purchaseLines, PURCD_PURCHASENUMBERKEY, 1, [n](MrPurcDRecord &d) { d.PurchaseNumber = n; },
                               [n](const MrPurcDRecord &d) { return d.PurchaseNumber == n; }))
                    return Outcome::Failed;
                // The reader's own handle deletes: its key position stays where it read.
                if (!purchaseWriter.file.getPosition(x.position) || !purchaseWriter.file.remove())
                    return failed(purchaseWriter.file);
                ++r.purchasesRemoved;
            }
        }
    }

    Outcome emptyNotePass()
    {
        noteReader.file.set(DELNH_HAUTONUMBERKEY);
        std::vector<Read<MrDelNHRecord>> batch;
        for (;;) {
            if (!nextBatch(noteReader, batch))
                return Outcome::Failed;
            if (batch.empty())
                return Outcome::Completed;
            for (const auto &x : batch) {
                if (!step())
                    return Outcome::Cancelled;
                const quint32 h = x.rec.HAutoNumber;
                if (!inSeason(x.rec.DNDate) && m_emptied.count(h) == 0)
                    continue;
                line.file.clearBuffer();
                line.rec.HAutoNumber = h;
                if (line.file.get(DELND_HAUTONUMBERKEY, 1)) {
                    if (m_emptied.count(h) != 0 && !repostNote(h))
                        return Outcome::Failed;
                    continue;
                }
                if (line.file.errorCode() != rt::fileerror::NotFound)
                    return failed(line.file);
                if (!removeNote(x.rec, x.position))
                    return Outcome::Failed;
            }
        }
    }

    const CloseOffOptions &o;
    CloseOffProgress &p;
    CloseOffResult &r;
    char m_season[4];

    File<MrDelNDRecord> lineReader{FileId::MrDelND};
    File<MrDelNDRecord> line{FileId::MrDelND};
    File<MrDelNHRecord> noteReader{FileId::MrDelNH};
    File<MrDelNHRecord> note{FileId::MrDelNH};
    File<MrHistRecord> history{FileId::MrHist};
    File<MrSAdvRecord> advices{FileId::MrSAdv};
    File<MrPayDRecord> payLines{FileId::MrPayD};
    zrv01::trade::PaymentFileMarks marks;   // which payment lines came from an agent's file
    File<MrPayHRecord> payments{FileId::MrPayH};
    File<MrPayCRecord> costs{FileId::MrPayC};
    File<MrPStoreRecord> stores{FileId::MrPStore};
    File<MrPurcHRecord> purchases{FileId::MrPurcH};
    File<MrPurcHRecord> purchaseWriter{FileId::MrPurcH};
    File<MrPurcDRecord> purchaseLines{FileId::MrPurcD};
    File<MrPalTRecord> movements{FileId::MrPalT};
    File<MrPalletRecord> pallets{FileId::MrPallet};
    File<MrDNNoteRecord> noteNotes{FileId::MrDNNote};
    File<MrReconRecord> reconciliations{FileId::MrRecon};   // in the run's transaction: their amounts due

    MrDelNHRecord m_note{};            // the note of the lines being closed
    bool m_noteValid = false;
    quint32 m_decided = 0;             // the note whose fate m_fate is
    bool m_decidedValid = false;
    Fate m_fate = Fate::Close;
    ThreadFiles m_reposting;           // the calling thread's files the re-posting rule works on
    std::unordered_set<quint32> m_emptied;   // notes this run removed lines of
    std::unordered_set<quint32> m_reconciledNotes;   // notes this run removed a reconciled line of
    std::set<qint32> m_reconciliations;              // the reconciliations of those notes
    zrv01::trade::PaymentTaking m_taken;             // payments the run removes or changes, until it ends
    zrv01::trade::NoteTaking m_takenNotes{zrv01::trade::TakenFor::CloseOff};   // notes likewise
    std::unordered_set<quint32> m_heldNotes;   // notes found open in a form: left for the whole run
    std::set<qint32> m_heldPayments;           // payments found being entered, likewise
};

} // namespace

CloseOffResult closeOffSeason(const CloseOffOptions &options, CloseOffProgress &progress)
{
    CloseOffResult result;
    {
        Run run(options, progress, result);
        result.outcome = run.run();
    }
    if (result.outcome != CloseOffResult::Outcome::Completed) {
        // Nothing of the run was kept.
        result.historyRows = result.linesRemoved = result.linesKept = result.notesRemoved = 0;
        result.paymentsRemoved = result.purchasesRemoved = 0;
        result.keptWhole.clear();
        result.heldPayments.clear();
        result.heldNotes.clear();
    }
    return result;
}

// ---- the lock ----

namespace {

std::mutex &heldMutex()
{
    static std::mutex m;
    return m;
}

std::set<QString> &held()
{
    static std::set<QString> h;
    return h;
}

} // namespace

struct CloseOffLock::Private
{
    QString directory;
    std::unique_ptr<QLockFile> file;
};

CloseOffLock::CloseOffLock() : d(std::make_unique<Private>()) {}

CloseOffLock::~CloseOffLock()
{
    if (d->file)
        d->file->unlock();
    const std::lock_guard lock(heldMutex());
    held().erase(d->directory);
}

std::unique_ptr<CloseOffLock> CloseOffLock::take(const QString &directory)
{
    const QString canonical = QDir(directory).canonicalPath().isEmpty() ? QDir(directory).absolutePath()
                                                                         : QDir(directory).canonicalPath();
    {
        // Within this program: another window's close-off.
        const std::lock_guard lock(heldMutex());
        if (!held().insert(canonical).second)
            return nullptr;
    }
    std::unique_ptr<CloseOffLock> taken(new CloseOffLock);
    taken->d->directory = canonical;
    // Between programs: a lock file in the data set's directory, which a crashed program leaves
    // stale and the next one takes over.
    taken->d->file = std::make_unique<QLockFile>(canonical + QStringLiteral("/orva-closeoff.lock"));
    taken->d->file->setStaleLockTime(0);
    if (!taken->d->file->tryLock(0)) {
        taken->d->file.reset();
        return nullptr;
    }
    return taken;
}

} // namespace zrv04
