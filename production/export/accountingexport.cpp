// The export run (see accountingexport.h). The run reads the delivery lines (with
// their advices) and the payments once, gathering rows into SortedRows, which hands them out in
// the file's order (account, row type and the row's numbers and texts at their full width, so
// that crop 1 of note "23" and crop 12 of note "3" stay two rows and the order follows the
// values) with memory for one batch of rows; the lines are written as they are made. The marks
// are written by position after the last read, so no write disturbs a read in progress, and the
// file is put in place through the journal (exportjournal.h).
#include "production/export/accountingexport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <unistd.h>
#include <fcntl.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <zlib.h>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/ownrecord.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/paymententry.h"
#include "base/trade/pricingrules.h"
#include "production/export/exportfiles.h"
#include "production/export/exportformat.h"
#include "production/export/exportjournal.h"
#include "production/export/exportlines.h"
#include "production/export/exportrows.h"
#include "runtime/core/decimal.h"
#include "runtime/core/filenames.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/linefile.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/setread.h"
#include "runtime/records/transaction.h"

namespace zrv06::accounting {

int ExportProgress::percent() const
{
    const qint64 t = total.load();
    if (t <= 0)
        return 0;
    const qint64 p = done.load() * 100 / t;
    return int(p < 0 ? 0 : p > 100 ? 100 : p);
}

namespace {

// What a stream of bytes comes to: their number and CRC-32, for telling that a file reads back as
// it was written (an accidental change of its bytes changes them).
struct ByteTally
{
    uLong crc = crc32_z(0, nullptr, 0);
    qint64 size = 0;

    void add(QByteArrayView bytes)
    {
        crc = crc32_z(crc, reinterpret_cast<const Bytef *>(bytes.data()), z_size_t(bytes.size()));
        size += bytes.size();
    }
};

using zrv01::FileId;

rt::Decimal money(double value)
{
    return rt::Decimal::fromDouble(value, 6);
}

// An amount in cents as the reports take it (a sale stored before its income was kept in cents
// included), so the rows add what every list and report adds.
rt::Decimal inCents(double value)
{
    return money(zrv01::trade::cents(value));
}

class Exporter
{
public:
    Exporter(const ExportOptions &options, ExportProgress &progress, ExportResult &result)
        : o(options), p(progress), r(result)
    {
    }

    ExportResult::Outcome run()
    {
        r.fileName = exportFileName(o.directory, o.today);
        if (!QFileInfo(o.directory.trimmed()).isDir())
            return Outcome::NoDirectory;
        r.recovered = recoverCutShortExports();
        if (!r.recovered.error.isEmpty())
            return failedText(r.recovered.error);
        if (!o.sales && !o.payments && !o.transport)
            return Outcome::NothingToExport;

        for (rt::RecordFile *f : all())
            if (!f->open())
                return failed(*f);
        // A step per delivery line (sales and transport are gathered in one read of the lines)
        // and per payment.
        qint64 total = 0;
        for (rt::RecordFile *f : {&payments.file, &lines.file}) {
            const bool used = f == &payments.file ? o.payments : o.sales || o.transport;
            const qint64 n = used ? f->records() : 0;
            if (n < 0)
                return failed(*f);
            total += n;
        }
        p.total = total;

        // The file's names are in the journal before the file is made; whatever way the run ends
        // short of its commit (a kill while it waits for the database included), they are settled
        // from there.
        QString error;
        if (!pending.choose(r.fileName, &error))
            return failedText(error);
        reached(ExportStep::Reserving);
        {
            rt::Transaction reservation;
            if (!reservation.begin(LockSeconds, {&journal.file()}))
                return failedText(rt::ThreadContext::current().errorText());
            if (!journal.reserve(pending.path(), r.fileName, &error))
                return failedText(error);
            if (!reservation.commit())
                return failedText(rt::ThreadContext::current().errorText());
        }
        reserved = true;
        reached(ExportStep::Reserved);
        if (!pending.create(&error)) {
            // Nothing of the run's is in the folder: its record goes without a file action.
            rt::Transaction transaction;
            if (transaction.begin(LockSeconds, {&journal.file()}) && journal.removeReserved())
                (void)transaction.commit();
            reserved = false;
            return failedText(error);
        }
        const Outcome outcome = exportInto();
        taken.release();
        if (outcome != Outcome::Written)
            return outcome;
        // Left when it cannot go: the next run finds the file in place and takes the name away.
        if (pending.release())
            (void)journal.removeReserved();
        return Outcome::Written;
    }

    // Settles this run's names when it ended short of its commit (its transaction rolled back):
    // the export file goes when the run made it, and what could not go is said.
    void settleUnfinished()
    {
        if (!reserved)
            return;
        pending.letGo();
        Recovery settled;
        rt::Transaction transaction;
        if (transaction.begin(LockSeconds, {&journal.file()}) && journal.settleReserved(settled))
            (void)transaction.commit();
        r.notRemoved = settled.notRemoved;
    }

private:
    using Outcome = ExportResult::Outcome;

    // Gathers, writes and names the file, and commits its marks, in one transaction.
    Outcome exportInto()
    {
        rt::Transaction transaction;
        if (!transaction.begin(LockSeconds, {&advices.file, &payments.file, &lines.file, &journal.file()}))
            return failedText(rt::ThreadContext::current().errorText());
        if (const auto outcome = readMasters(); outcome != Outcome::Written)
            return outcome;
        if (o.sales || o.transport)
            if (const auto outcome = gatherDeliveries(); outcome != Outcome::Written)
                return outcome;
        if (o.payments)
            if (const auto outcome = gatherPayments(); outcome != Outcome::Written)
                return outcome;
        if (rows.empty())
            return Outcome::NothingToExport;
        if (exists(r.fileName))
            return Outcome::FileExists;

        if (const auto outcome = writeChecked(pending); outcome != Outcome::Written)
            return outcome;
        if (p.cancel)
            return Outcome::Cancelled;
        reached(ExportStep::Checked);
        if (o.afterCheck)
            o.afterCheck();
        if (const auto outcome = writeMarks(); outcome != Outcome::Written)
            return outcome;
        if (!journal.markCommitted())
            return failed(journal.file());
        reached(ExportStep::Marked);
        if (p.cancel)
            return Outcome::Cancelled;
        if (const auto outcome = name(pending); outcome != Outcome::Written)
            return outcome;
        reached(ExportStep::Named);
        if (!transaction.commit())
            return failedText(rt::ThreadContext::current().errorText());
        reached(ExportStep::Committed);
        return Outcome::Written;
    }

    std::vector<rt::RecordFile *> all()
    {
        return {&advices.file, &adviceMarks.file, &payments.file, &paymentMarks.file, &paymentLines.file,
                &costLines.file, &lines.file, &lineMarks.file, &notes.file, &journal.file()};
    }

    Outcome failed(const rt::RecordFile &file) { return failedText(failureOf(file)); }
    Outcome failedText(const QString &text)
    {
        r.error = text;
        return Outcome::Failed;
    }

    static bool exists(const QString &path) { return QFileInfo::exists(rt::findFileNoCase(path)); }

    bool step()
    {
        ++p.done;
        return !p.cancel;
    }

    // Reads every record of a master file into `store`.
    template<typename Record, typename Store>
    bool readAll(FileId id, Store store)
    {
        File<Record> f(id);
        if (!f.file.open()) {
            r.error = failureOf(f.file);
            return false;
        }
        f.file.set(-1);
        while (f.file.next())
            store(f.rec);
        if (readError(f.file)) {
            r.error = failureOf(f.file);
            return false;
        }
        return true;
    }

    Outcome readMasters()
    {
        const bool ok =
            readAll<MrAgentRecord>(FileId::MrAgent,
                                   [this](const MrAgentRecord &a) {
                                       m.agents[quint32(a.AgentNumber)] = {field(a.AgentCode), field(a.Name)};
                                   })
            && readAll<MrTransRecord>(FileId::MrTrans,
                                      [this](const MrTransRecord &t) {
                                          m.transporters[quint32(t.TransportNumber)] = {field(t.TransportCode), field(t.Name)};
                                      })
            && readAll<MrCropRecord>(FileId::MrCrop,
                                     [this](const MrCropRecord &c) {
                                         m.crops[quint32(c.CropNumber)] = {field(c.CropCode), field(c.Description)};
                                     })
            && readAll<MrAccsRecord>(FileId::MrAccs,
                                     [this](const MrAccsRecord &a) {
                                         m.accounts[qint32(a.AccNumber)] = {field(a.AccCode), field(a.Description)};
                                     })
            && readAll<MrLandRecord>(FileId::MrLand,
                                     [this](const MrLandRecord &l) { m.lands[quint32(l.LandNumber)] = field(l.LandCode); })
            && readAll<MrPackRecord>(FileId::MrPack,
                                     [this](const MrPackRecord &k) { m.packs[quint32(k.PackNumber)] = field(k.Description); })
            && readAll<MrVatRecord>(FileId::MrVat, [this](const MrVatRecord &v) {
                   const QString code = rt::foldedString(rt::clipString(rt::fromStringField(v.VatCode, 2)));
                   m.vatRates.emplace(code, float(v.VatRate));
               });
        return ok ? Outcome::Written : Outcome::Failed;
    }

    // The delivery-note header `number`, read once for a run of lines of one note; a number not
    // found leaves the header cleared.
    bool fetchNote(quint32 number)
    {
        if (noteRead && notes.rec.HAutoNumber == number)
            return true;
        notes.file.clearBuffer();
        notes.rec.HAutoNumber = number;
        if (!notes.file.get(DELNH_HAUTONUMBERKEY)) {
            if (readError(notes.file))
                return false;
            notes.file.clearBuffer();
            notes.rec.HAutoNumber = number;
        }
        noteRead = true;
        return true;
    }

    // What became of one record read for the export: left out, taken into the rows (it is marked
    // as exported with the run), or its reading failed (`r.error` says why).
    enum class Gathered { Skipped, Taken, Failed };

    Gathered failedWith(const QString &text)
    {
        (void)failedText(text);
        return Gathered::Failed;
    }

    Gathered failedAt(const rt::RecordFile &file)
    {
        (void)failed(file);
        return Gathered::Failed;
    }

    // Reads `f` in the order of `key`, each record a step of the progress, and gives each record to
    // `gather`; the positions of the records it takes go to `marks`. `children` names the files
    // whose records under each one `gather` reads (by set, see rt::SetRead).
    template<typename Record, typename Marks, typename Gather>
    Outcome gatherFrom(File<Record> &f, int key, Marks &marks, Gather gather,
                       const std::function<void(rt::SetRead &)> &children = {})
    {
        f.file.set(key);
        rt::SetRead read(f.file);
        if (children)
            children(read);
        while (read.nextMaster()) {
            if (!step())
                return Outcome::Cancelled;
            const Gathered g = gather(f.rec, read);
            if (g == Gathered::Failed)
                return Outcome::Failed;
            if (g == Gathered::Taken)
                marks.positions.push_back(f.file.position());
        }
        return readError(f.file) ? failed(f.file) : Outcome::Written;
    }

    // A row of `type` for `account` under the key's crop, line and text, with its note number
    // (or payment reference) and date.
    static Row startRow(RowType type, qint64 account, quint32 crop, qint64 item, QByteArrayView text,
                        QByteArrayView dnNumber, qint32 date)
    {
        Row row;
        row.type = type;
        row.account = account;
        row.crop = crop;
        row.item = item;
        row.textSize = quint8(qMin(text.size(), qsizetype(sizeof row.text)));
        if (row.textSize != 0)   // an empty view may hold no data at all
            std::memcpy(row.text, text.data(), row.textSize);
        copyPadded(row.dnNumber, dnNumber);
        row.date = date;
        return row;
    }

    // `text` into a fixed field, padded with blanks.
    template<size_t N>
    static void copyPadded(char (&to)[N], QByteArrayView text)
    {
        const size_t n = qMin(N, size_t(text.size()));
        if (n != 0)   // an empty view may hold no data at all
            std::memcpy(to, text.data(), n);
        std::memset(to + n, ' ', N - n);
    }

    // The one row of `key`'s key, made from `key` the first time the key is met; null when a
    // full batch of rows could not be written away (r.error says why).
    Row *rowOf(const Row &key)
    {
        if (Row *row = rows.joined(key))
            return row;
        Row *row = rows.add(key);
        if (!row)
            (void)failedText(rows.error());
        return row;
    }

    // Sales and transport costs from one read of the delivery lines in item-number order: each
    // line's sales advices come by set with it (the advices' own order, so the advices are met in
    // their item-number order as before), and the line's transport costs are taken from the line.
    Outcome gatherDeliveries()
    {
        auto withAdvices = [this](rt::SetRead &read) {
            (void)read.addChildren(advices.file, SADV_ITEMAUTONUMBERKEY,
                                   [this] { advices.rec.ItemAutoNumber = lines.rec.ItemAutoNumber; });
        };
        return gatherFrom(lines, DELND_ITEMAUTONUMBERKEY, lineMarks, [this](const MrDelNDRecord &l, rt::SetRead &read) {
            if (o.sales && !gatherSales(l, read))
                return Gathered::Failed;
            return o.transport ? gatherTransport(l) : Gathered::Skipped;
        }, o.sales ? std::function<void(rt::SetRead &)>(withAdvices) : std::function<void(rt::SetRead &)>());
    }

    // The advices of delivery line `line` not exported yet, into the sales rows; an advice whose
    // line is gone is never met, and stays for a later export. False when a read failed.
    bool gatherSales(const MrDelNDRecord &line, rt::SetRead &read)
    {
        while (read.nextChild(0) && advices.rec.ItemAutoNumber == line.ItemAutoNumber) {
            const MrSAdvRecord &a = advices.rec;
            if (a.Transferred)
                continue;
            if (!fetchNote(line.HAutoNumber)) {
                (void)failed(notes.file);
                return false;
            }
            const quint32 agent = notes.rec.AgentNumber;
            Row first = startRow(RowType::Sale, agent, quint32(a.CropNumber), o.invoiceDetail ? line.ItemAutoNumber : 0,
                                 o.invoiceDetail ? QByteArrayView() : QByteArrayView(line.DNNumber),
                                 line.DNNumber, a.SalesDate);
            Row *row = rows.joined(first);
            if (!row) {
                first.agent = agent;
                const auto land = m.lands.find(quint32(line.LandNumber));
                copyPadded(first.landCode, land == m.lands.end() ? QByteArray() : land->second);
                const auto pack = m.packs.find(quint32(a.PackNumber));
                const QByteArray packText = pack == m.packs.end() ? QByteArray() : clipped(pack->second);
                copyPadded(first.description, Masters::find(m.crops, a.CropNumber).name.left(10) + ' ' + packText);
                copyPadded(first.vatCode, a.VatCode);
                if (!(row = rowOf(first)))
                    return false;
            }
            row->quantity += a.QtySold;
            row->income += inCents(a.SalesIncome);
            row->vat += rt::Decimal::fromPackedBcd(a.VatAmount, int(sizeof a.VatAmount), 2);
            adviceMarks.positions.push_back(advices.file.position());
        }
        if (read.failed()) {
            (void)failed(advices.file);
            return false;
        }
        return true;
    }

    Outcome gatherPayments()
    {
        auto withLines = [this](rt::SetRead &read) {
            (void)read.addChildren(paymentLines.file, PAYD_PAYAUTONUMBERKEY,
                                   [this] { paymentLines.rec.PayAutoNumber = payments.rec.PayAutoNumber; });
            (void)read.addChildren(costLines.file, PAYC_PAYAUTONUMBERKEY,
                                   [this] { costLines.rec.PayAutoNumber = payments.rec.PayAutoNumber; });
        };
        return gatherFrom(payments, PAYH_PAYAUTONUMBERKEY, paymentMarks, [this](const MrPayHRecord &h, rt::SetRead &read) {
            if (h.Transferred)
                return Gathered::Skipped;
            const qint32 number = h.PayAutoNumber;
            rt::Decimal detailVat;
            int lineCount = 0;
            while (read.nextChild(0) && paymentLines.rec.PayAutoNumber == number) {
                detailVat += rt::Decimal::fromPackedBcd(paymentLines.rec.VatAmount,
                                                        int(sizeof paymentLines.rec.VatAmount), 2);
                ++lineCount;
            }
            if (read.failed())
                return failedAt(paymentLines.file);

            const QByteArrayView reference(h.Reference);
            std::vector<Row> costs;
            while (read.nextChild(1) && costLines.rec.PayAutoNumber == number) {
                const MrPayCRecord &c = costLines.rec;
                Row cost = startRow(RowType::Payment, h.AgentNumber, 0, 0, reference, reference.first(10), h.DatePaid);
                cost.cost = true;
                cost.costAmount = money(c.CostAmount);
                cost.palNumber = c.AccNumber;
                copyPadded(cost.vatCode, c.VatCode);
                cost.vat = money(c.VatPart);
                costs.push_back(cost);
            }
            if (read.failed())
                return failedAt(costLines.file);
            // A payment with neither lines nor costs holds nothing yet: its form has only just
            // written it.
            if (lineCount == 0 && costs.empty())
                return Gathered::Skipped;
            // A payment still being entered, here or at another station, waits for a later run;
            // one taken stays so until the marks' commit, so no form opens it meanwhile.
            QString why;
            const QString referenceText = rt::clipString(rt::fromWindows1252(reference.toByteArray()));
            switch (taken.take(payments.file, number, nullptr, &why)) {
            case zrv01::trade::PaymentHold::Free:
                break;
            case zrv01::trade::PaymentHold::Entered:
                r.beingEntered.push_back({number, referenceText});
                return Gathered::Skipped;
            case zrv01::trade::PaymentHold::Unknown:
                return failedWith(rt::inLanguage("Whether payment %1 is being entered at another window or station "
                                                  "cannot be told (%2).",
                                                  "Of betaling %1 by 'n ander venster of werkstasie ingevoer word, kan "
                                                  "nie bepaal word nie (%2).")
                                      .arg(referenceText.isEmpty() ? QString::number(number) : referenceText, why));
            }

            Row row = startRow(RowType::Payment, h.AgentNumber, 0, 0, reference, reference.first(10), h.DatePaid);
            row.paid = money(h.GrossAmount) - money(h.TotalAdjustments) - money(h.VatPaid) + detailVat;
            row.palNumber = number;
            if (!rows.add(row))
                return failedWith(rows.error());
            for (const Row &cost : costs)
                if (!rows.add(cost))
                    return failedWith(rows.error());
            return Gathered::Taken;
        }, withLines);
    }

    // The transport costs of delivery line `l`, into its note's transport row. The row takes its
    // date, agent and VAT code from the note's first line in note order (as a read of the lines by
    // note would meet them), whichever order the lines come in.
    Gathered gatherTransport(const MrDelNDRecord &l)
    {
        const rt::Decimal costs = inCents(l.TransportCosts);
        if (l.TransportTransferred || costs.roundedTo(2).isZero())
            return Gathered::Skipped;
        if (!fetchNote(l.HAutoNumber))
            return failedAt(notes.file);
        const quint32 transporter = notes.rec.TransportNumber;
        Row *row = rowOf(startRow(RowType::Transport, transporter, 0, 0, l.DNNumber, l.DNNumber, 0));
        if (!row)
            return Gathered::Failed;
        const std::pair<quint32, qint64> at{quint32(l.HAutoNumber), lines.file.position()};
        if (row->firstPosition == 0 || at < std::pair(row->firstNote, row->firstPosition)) {
            row->firstNote = at.first;
            row->firstPosition = at.second;
            row->date = notes.rec.DNDate;
            row->agent = notes.rec.AgentNumber;
            copyPadded(row->vatCode, l.VatCode);
        }
        row->costAmount += costs;
        row->vat += inCents(l.TransportVAT);
        return Gathered::Taken;
    }


    // Writes the rows' lines into `pending` as they are made, then reads the file back in pieces
    // and compares it with what was written.
    Outcome writeChecked(PendingFile &pending)
    {
        ByteTally written;
        {
            rt::LineFile out;
            if (!out.open(pending.path(), rt::LineFile::Mode::Truncate))
                return failedText(out.errorText());
            auto write = [&](const QByteArray &line) {
                if (!out.writeRaw(line))
                    return false;
                // Every line with the CR LF that LineFile ends it with.
                written.add(line);
                written.add("\r\n");
                ++r.lines;
                return true;
            };
            Outcome outcome = Outcome::Written;
            bool first = true;
            qint64 account = 0;
            RowType type = RowType::Sale;
            QByteArray line;
            const bool all = rows.giveOut([&](const Row &row) {
                if (p.cancel) {
                    outcome = Outcome::Cancelled;
                    return false;
                }
                if (first || row.account != account || row.type != type) {
                    if (!write(format.accountLine(row))) {
                        outcome = failedText(out.errorText());
                        return false;
                    }
                }
                first = false;
                account = row.account;
                type = row.type;
                if (!format.transactionLine(row, line, r.tooWide)) {
                    outcome = Outcome::TooWide;
                    return false;
                }
                if (!write(line)) {
                    outcome = failedText(out.errorText());
                    return false;
                }
                return true;
            });
            if (outcome != Outcome::Written)
                return outcome;
            if (!all)
                return failedText(rows.error());
            if (!out.flush())
                return failedText(out.errorText());
        }
        QFile in(pending.path());
        if (!in.open(QIODevice::ReadOnly))
            return failedText(QStringLiteral("%1: %2").arg(pending.path(), in.errorString()));
        ByteTally read;
        QByteArray piece(1 << 16, Qt::Uninitialized);
        for (qint64 n; (n = in.read(piece.data(), piece.size())) > 0;)
            read.add(QByteArrayView(piece.constData(), n));
        if (in.error() != QFileDevice::NoError || read.size != written.size || read.crc != written.crc)
            return failedText(QStringLiteral("%1: the file does not read back as it was written").arg(pending.path()));
        return Outcome::Written;
    }

    // Marks the records at `positions` by one write of `field` (set in the buffer by `mark`).
    template<typename Record, typename Mark>
    Outcome markAll(File<Record> &f, const std::vector<qint64> &positions, const char *field, Mark mark, qint64 &count)
    {
        f.file.clearBuffer();
        mark(f.rec);
        if (!f.file.putField(f.file.decl().fieldIndex(QString::fromLatin1(field)), positions))
            return failed(f.file);
        count += qint64(positions.size());
        return Outcome::Written;
    }

    Outcome writeMarks()
    {
        if (const auto o1 = markAll(adviceMarks, adviceMarks.positions, "SAdv:Transferred",
                                    [](MrSAdvRecord &a) { a.Transferred = 1; }, r.advices);
            o1 != Outcome::Written)
            return o1;
        if (const auto o2 = markAll(paymentMarks, paymentMarks.positions, "PayH:Transferred",
                                    [](MrPayHRecord &h) { h.Transferred = 1; }, r.payments);
            o2 != Outcome::Written)
            return o2;
        return markAll(lineMarks, lineMarks.positions, "DelND:TransportTransferred",
                       [](MrDelNDRecord &l) { l.TransportTransferred = 1; }, r.deliveryLines);
    }

    // Gives the checked file its name as well; a file of that name that came meanwhile is never
    // replaced.
    Outcome name(PendingFile &pending)
    {
        if (exists(r.fileName))
            return Outcome::FileExists;
        if (const int error = pending.linkTo(r.fileName); error != 0) {
            if (error == EEXIST)
                return Outcome::FileExists;
            return failedText(QStringLiteral("%1: %2").arg(r.fileName, QString::fromLocal8Bit(std::strerror(error))));
        }
        // The marks are committed next: the file's name should last as its lines do, or no mark is.
        if (!rt::syncFolderOf(r.fileName))
            return failedText(QStringLiteral("%1: %2").arg(QFileInfo(r.fileName).absolutePath(),
                                                           QString::fromLocal8Bit(std::strerror(errno))));
        return Outcome::Written;
    }

    void reached(ExportStep step) const
    {
        if (o.atStep)
            o.atStep(step);
    }

    template<typename Record>
    struct MarkFile : File<Record>
    {
        using File<Record>::File;
        std::vector<qint64> positions;
    };

    const ExportOptions &o;
    ExportProgress &p;
    ExportResult &r;
    Masters m;
    LineFormat format{m, o.afrikaans, o.invoiceDetail};
    SortedRows rows{o.batchRows > 0 ? size_t(o.batchRows) : size_t(1) << 16};
    ExportJournal journal;
    PendingFile pending;
    bool reserved = false;
    zrv01::trade::PaymentTaking taken;   // the payments gathered, until the marks' commit
    bool noteRead = false;

    File<MrSAdvRecord> advices{FileId::MrSAdv};
    MarkFile<MrSAdvRecord> adviceMarks{FileId::MrSAdv};
    File<MrPayHRecord> payments{FileId::MrPayH};
    MarkFile<MrPayHRecord> paymentMarks{FileId::MrPayH};
    File<MrPayDRecord> paymentLines{FileId::MrPayD};
    File<MrPayCRecord> costLines{FileId::MrPayC};
    File<MrDelNDRecord> lines{FileId::MrDelND};
    MarkFile<MrDelNDRecord> lineMarks{FileId::MrDelND};
    File<MrDelNHRecord> notes{FileId::MrDelNH};
};


} // namespace

Recovery recoverCutShortExports()
{
    Recovery recovery;
    ExportJournal journal;
    rt::Transaction transaction;
    if (!journal.open())
        recovery.error = failureOf(journal.file());
    else if (!transaction.begin(LockSeconds, {&journal.file()}))
        recovery.error = rt::ThreadContext::current().errorText();
    else if (journal.recover(recovery) && !transaction.commit())
        recovery.error = rt::ThreadContext::current().errorText();
    return recovery;
}

ExportResult exportToAccounting(const ExportOptions &options, ExportProgress &progress)
{
    ExportResult result;
    Exporter exporter(options, progress, result);
    result.outcome = exporter.run();
    if (result.outcome != ExportResult::Outcome::Written)
        exporter.settleUnfinished();
    if (result.outcome != ExportResult::Outcome::Written)
        result.advices = result.payments = result.deliveryLines = 0;
    return result;
}


} // namespace zrv06::accounting
