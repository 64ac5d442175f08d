// The export run and Unmark (see accountingexport.h). The run gathers its rows in memory, keyed
// by account, row type and the row's numbers and texts at their full width, so that crop 1 of
// note "23" and crop 12 of note "3" stay two rows and the order follows the values; it writes
// the marks by position after the last read, so no write disturbs a read in progress.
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

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/ownrecord.h"
#include "base/dictionary/tradefiles.h"
#include "production/export/exportlines.h"
#include "runtime/core/decimal.h"
#include "runtime/core/filenames.h"
#include "runtime/core/fixedstring.h"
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

using zrv01::FileId;

constexpr int LockSeconds = 5;

template<typename Record>
using File = zrv01::OwnRecord<Record>;

rt::Decimal money(double value)
{
    return rt::Decimal::fromDouble(value, 6);
}

// A failed read other than the end of the file or a key value that no record holds.
bool readError(const rt::RecordFile &file)
{
    const int code = file.errorCode();
    return code != rt::fileerror::NoError && code != rt::fileerror::NoRecord && code != rt::fileerror::NotFound;
}

QString failureOf(const rt::RecordFile &file)
{
    return QStringLiteral("%1: %2").arg(file.decl().description, file.databaseErrorText());
}

// One export row, with the work file's fields that its lines use.
struct Row
{
    RowType type = RowType::Sale;
    bool cost = false;          // a payment's cost line
    qint64 account = 0;         // the agent's or transporter's number
    qint32 date = 0;
    QByteArray dnNumber;        // 10 bytes
    quint32 agent = 0, crop = 0;
    QByteArray landCode;        // 4 bytes
    QByteArray description;     // 40 bytes
    QByteArray vatCode;         // 2 bytes
    double quantity = 0;
    rt::Decimal income, paid, costAmount, vat;
    qint64 palNumber = 0;       // a payment: its number; a cost line: its cost account
    std::pair<quint32, qint64> firstLine;   // transport: note and position of its first line (position 0: none yet)
};

// Account, row type, crop, delivery line, and the note number or payment reference as stored.
using RowKey = std::tuple<qint64, int, quint32, qint64, QByteArray>;

struct CodeAndName
{
    QByteArray code, name;
};

// The master records the lines name, read once: a number not found gives blanks.
struct Masters
{
    std::unordered_map<quint32, CodeAndName> agents, transporters, crops;
    std::unordered_map<qint32, CodeAndName> accounts;
    std::unordered_map<quint32, QByteArray> lands, packs;
    std::unordered_map<QString, float> vatRates;   // by code folded, without trailing blanks

    static CodeAndName blank(int codeWidth) { return {padded({}, codeWidth), padded({}, 25)}; }
    template<typename Map, typename Number>
    static const CodeAndName &find(const Map &map, Number n)
    {
        static const CodeAndName none = blank(4);
        const auto it = map.find(n);
        return it == map.end() ? none : it->second;
    }
    float rate(const QByteArray &code) const
    {
        const auto it = vatRates.find(rt::foldedString(rt::clipString(rt::fromWindows1252(code))));
        return it == vatRates.end() ? 0.0f : it->second;
    }
};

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

        rt::Transaction transaction;
        if (!transaction.begin(LockSeconds, {&advices.file, &payments.file, &lines.file}))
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

        std::vector<QByteArray> text;
        if (const auto outcome = buildLines(text); outcome != Outcome::Written)
            return outcome;
        if (p.cancel)
            return Outcome::Cancelled;

        TemporaryFile temporary;
        if (const auto outcome = writeChecked(text, temporary); outcome != Outcome::Written)
            return outcome;
        if (o.afterCheck)
            o.afterCheck();
        if (const auto outcome = writeMarks(); outcome != Outcome::Written)
            return outcome;
        if (p.cancel)
            return Outcome::Cancelled;
        if (const auto outcome = moveInto(temporary); outcome != Outcome::Written)
            return outcome;
        if (!transaction.commit()) {
            QFile::remove(r.fileName);
            return failedText(rt::ThreadContext::current().errorText());
        }
        r.lines = qint64(text.size());
        return Outcome::Written;
    }

private:
    using Outcome = ExportResult::Outcome;

    // The file written before it takes its name; removed unless it was moved.
    struct TemporaryFile
    {
        QString path;
        bool moved = false;
        ~TemporaryFile()
        {
            if (!path.isEmpty() && !moved)
                QFile::remove(path);
        }
    };

    std::vector<rt::RecordFile *> all()
    {
        return {&advices.file, &adviceMarks.file, &payments.file, &paymentMarks.file, &paymentLines.file,
                &costLines.file, &lines.file, &lineMarks.file, &notes.file};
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

    // A row of `type` for `account`, with its note number (or payment reference) and date.
    static Row startRow(RowType type, qint64 account, const QByteArray &dnNumber, qint32 date)
    {
        Row row;
        row.type = type;
        row.account = account;
        row.dnNumber = dnNumber;
        row.date = date;
        return row;
    }

    // The one row of `key`, made by `start` the first time the key is met.
    template<typename Start>
    Row &rowOf(const RowKey &key, Start start)
    {
        std::vector<Row> &slot = rows[key];
        if (slot.empty())
            slot.push_back(start());
        return slot.front();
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
            const RowKey key{agent, int(RowType::Sale), quint32(a.CropNumber), o.invoiceDetail ? line.ItemAutoNumber : 0,
                             o.invoiceDetail ? QByteArray() : field(line.DNNumber)};
            Row &row = rowOf(key, [&] {
                Row first = startRow(RowType::Sale, agent, field(line.DNNumber), a.SalesDate);
                first.agent = agent;
                first.crop = a.CropNumber;
                const auto land = m.lands.find(quint32(line.LandNumber));
                first.landCode = land == m.lands.end() ? padded({}, 4) : land->second;
                const auto pack = m.packs.find(quint32(a.PackNumber));
                const QByteArray packText = pack == m.packs.end() ? QByteArray() : clipped(pack->second);
                first.description = padded(Masters::find(m.crops, a.CropNumber).name.left(10) + ' ' + packText, 40);
                first.vatCode = field(a.VatCode);
                return first;
            });
            row.quantity += a.QtySold;
            row.income += money(a.SalesIncome);
            row.vat += rt::Decimal::fromPackedBcd(a.VatAmount, int(sizeof a.VatAmount), 2);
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
            while (read.nextChild(0) && paymentLines.rec.PayAutoNumber == number)
                detailVat += rt::Decimal::fromPackedBcd(paymentLines.rec.VatAmount,
                                                        int(sizeof paymentLines.rec.VatAmount), 2);
            if (read.failed())
                return failedAt(paymentLines.file);

            const QByteArray reference = field(h.Reference);
            const RowKey key{qint64(h.AgentNumber), int(RowType::Payment), 0, 0, reference};
            std::vector<Row> &slot = rows[key];
            Row row = startRow(RowType::Payment, h.AgentNumber, reference.left(10), h.DatePaid);
            row.paid = money(h.GrossAmount) - money(h.TotalAdjustments) - money(h.VatPaid) + detailVat;
            row.palNumber = number;
            slot.push_back(row);

            while (read.nextChild(1) && costLines.rec.PayAutoNumber == number) {
                const MrPayCRecord &c = costLines.rec;
                Row cost = startRow(RowType::Payment, h.AgentNumber, reference.left(10), h.DatePaid);
                cost.cost = true;
                cost.costAmount = money(c.CostAmount);
                cost.palNumber = c.AccNumber;
                cost.vatCode = field(c.VatCode);
                cost.vat = money(c.VatPart);
                slot.push_back(cost);
            }
            if (read.failed())
                return failedAt(costLines.file);
            return Gathered::Taken;
        }, withLines);
    }

    // The transport costs of delivery line `l`, into its note's transport row. The row takes its
    // date, agent and VAT code from the note's first line in note order (as a read of the lines by
    // note would meet them), whichever order the lines come in.
    Gathered gatherTransport(const MrDelNDRecord &l)
    {
        const rt::Decimal costs = money(l.TransportCosts);
        if (l.TransportTransferred || costs.roundedTo(2).isZero())
            return Gathered::Skipped;
        if (!fetchNote(l.HAutoNumber))
            return failedAt(notes.file);
        const quint32 transporter = notes.rec.TransportNumber;
        RowKey key{transporter, int(RowType::Transport), 0, 0, field(l.DNNumber)};
        // The lines of a note mostly come one after another: their row is kept at hand.
        if (!lastTransport || key != lastTransportKey) {
            lastTransport = &rowOf(key, [&] { return startRow(RowType::Transport, transporter, field(l.DNNumber), 0); });
            lastTransportKey = std::move(key);
        }
        Row &row = *lastTransport;
        const std::pair<quint32, qint64> at{quint32(l.HAutoNumber), lines.file.position()};
        if (row.firstLine.second == 0 || at < row.firstLine) {
            row.firstLine = at;
            row.date = notes.rec.DNDate;
            row.agent = notes.rec.AgentNumber;
            row.vatCode = field(l.VatCode);
        }
        row.costAmount += costs;
        row.vat += money(l.TransportVAT);
        return Gathered::Taken;
    }

    const char *prefix(const char *english, const char *afrikaans) const
    {
        return o.afrikaans ? afrikaans : english;
    }

    // `prefix` and `name` as one text of `width` columns from `column`.
    static void putJoined(FixedLine &line, int column, int width, QByteArrayView prefix, QByteArrayView name)
    {
        line.put(column, width, prefix);
        const int used = int(qMin(qsizetype(width), prefix.size()));
        line.put(column + used, width - used, name);
    }

    QByteArray accountLine(const Row &row) const
    {
        FixedLine line;
        line.put(1, 1, "1");
        const CodeAndName *who = nullptr;
        const char *type = "";
        switch (row.type) {
        case RowType::Sale:
            who = &Masters::find(m.agents, quint32(row.agent));
            type = "SL";
            break;
        case RowType::Payment:
            who = &Masters::find(m.agents, quint32(row.account));
            type = "PM";
            break;
        case RowType::Transport:
            who = &Masters::find(m.transporters, quint32(row.account));
            type = "TR";
            break;
        }
        putJoined(line, 2, 10, row.type == RowType::Sale ? "Agent " : "", who->code);
        line.put(12, 35, who->name);
        line.put(47, 2, type);
        line.put(49, 6, yearMonthText(row.date));
        return line.bytes();
    }

    // The text of a VAT rate, made once per rate in a run.
    const QByteArray &rateTextOf(float rate)
    {
        quint32 bits;
        std::memcpy(&bits, &rate, sizeof bits);
        const auto it = rateTexts.find(bits);
        if (it != rateTexts.end())
            return it->second;
        return rateTexts.emplace(bits, rateText(rate)).first->second;
    }

    // The row's transaction line; false (with the result's tooWide filled) when a number does
    // not fit its columns.
    bool transactionLine(const Row &row, QByteArray &out)
    {
        FixedLine line;
        line.put(1, 1, "5");
        line.put(2, 8, dateText(row.date));
        line.put(10, 10, row.dnNumber);
        const char *kind = "";
        QByteArray quantity, amount;
        const CodeAndName *account = nullptr;
        QByteArrayView name;
        char side = '1';
        switch (row.type) {
        case RowType::Sale: {
            const CodeAndName &crop = Masters::find(m.crops, row.crop);
            kind = "S/V";
            side = '2';
            // The crop's code and the land's, joined by a dash.
            const QByteArrayView cropCode = clippedView(crop.code);
            line.put(24, 20, cropCode);
            line.put(24 + int(cropCode.size()), 20 - int(cropCode.size()), "-");
            line.put(25 + int(cropCode.size()), 19 - int(cropCode.size()), clippedView(row.landCode));
            putJoined(line, 44, 40, prefix("Sale-", "Verk-"), o.invoiceDetail ? row.description : crop.name);
            quantity = quantityText(row.quantity);
            amount = amountText(row.income);
            break;
        }
        case RowType::Payment:
            if (row.cost) {
                account = &Masters::find(m.accounts, qint32(row.palNumber));
                kind = "E/U";
                name = prefix("Cost-", "Kost-");
                amount = amountText(row.costAmount);
            } else {
                account = &Masters::find(m.agents, quint32(row.account));
                kind = "PMT";
                name = prefix("Pay-", "Betl-");
                amount = amountText(row.paid);
            }
            break;
        case RowType::Transport:
            account = &Masters::find(m.transporters, quint32(row.account));
            kind = "TRN";
            name = prefix("Tran-", "Verv-");
            amount = amountText(row.costAmount);
            break;
        }
        if (account) {
            line.put(24, 20, account->code);
            putJoined(line, 44, 40, name, account->name);
        }
        line.put(20, 3, kind);
        line.put(23, 1, QByteArrayView(&side, 1));
        const bool hasVat = !row.vat.roundedTo(2).isZero();
        line.put(118, 1, hasVat ? "1" : "0");
        const QByteArray vat = amountText(row.vat);
        const struct { int column, width; QByteArrayView text; } numbers[] = {
            {84, 10, row.type == RowType::Sale ? QByteArrayView(quantity) : QByteArrayView("0.00")},
            {94, 12, "0.00"},
            {106, 12, amount},
            {119, 5, rateTextOf(m.rate(row.vatCode))},
            {124, 12, vat}};
        for (const auto &n : numbers)
            if (!line.putNumber(n.column, n.width, n.text)) {
                r.tooWide.value = n.text.toByteArray();
                r.tooWide.width = n.width;
                r.tooWide.document = rt::clipString(rt::fromWindows1252(row.dnNumber));
                const QByteArray accountText = row.type == RowType::Sale
                                                   ? clipped(Masters::find(m.crops, row.crop).code) + '-' + clipped(row.landCode)
                                                   : account->code;
                r.tooWide.account = rt::clipString(rt::fromWindows1252(accountText));
                return false;
            }
        out = line.bytes();
        return true;
    }

    Outcome buildLines(std::vector<QByteArray> &text)
    {
        bool first = true;
        qint64 account = 0;
        RowType type = RowType::Sale;
        for (const auto &[key, slot] : rows)
            for (const Row &row : slot) {
                if (first || row.account != account || row.type != type)
                    text.push_back(accountLine(row));
                first = false;
                account = row.account;
                type = row.type;
                QByteArray line;
                if (!transactionLine(row, line))
                    return Outcome::TooWide;
                text.push_back(line);
            }
        return Outcome::Written;
    }

    // Writes the lines under a temporary name beside the export file and reads them back.
    Outcome writeChecked(const std::vector<QByteArray> &text, TemporaryFile &temporary)
    {
        // A name of its own beside the export file, created as any new file of the user's is.
        const QFileInfo target(r.fileName);
        for (int attempt = 0; attempt < 100 && temporary.path.isEmpty(); ++attempt) {
            const QString candidate = QStringLiteral("%1/.%2.%3")
                                          .arg(target.absolutePath(), target.fileName())
                                          .arg(QRandomGenerator::global()->generate(), 0, 36);
            const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                temporary.path = candidate;
            } else if (errno != EEXIST) {
                return failedText(QStringLiteral("%1: %2").arg(candidate, QString::fromLocal8Bit(std::strerror(errno))));
            }
        }
        if (temporary.path.isEmpty())
            return failedText(QStringLiteral("%1: no free temporary name").arg(target.absolutePath()));
        {
            rt::LineFile out;
            if (!out.open(temporary.path, rt::LineFile::Mode::Truncate))
                return failedText(out.errorText());
            for (const QByteArray &line : text)
                if (!out.writeRaw(line))
                    return failedText(out.errorText());
            if (!out.flush())
                return failedText(out.errorText());
        }
        // Read back whole and compared byte for byte: every line with the CR LF that LineFile ends it with.
        qsizetype size = 0;
        for (const QByteArray &line : text)
            size += line.size() + 2;
        QByteArray expected;
        expected.reserve(size);
        for (const QByteArray &line : text) {
            expected += line;
            expected += "\r\n";
        }
        QFile in(temporary.path);
        if (!in.open(QIODevice::ReadOnly))
            return failedText(QStringLiteral("%1: %2").arg(temporary.path, in.errorString()));
        if (in.readAll() != expected || in.error() != QFileDevice::NoError)
            return failedText(QStringLiteral("%1: the file does not read back as it was written").arg(temporary.path));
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

    // Gives the checked file its name; a file of that name that came meanwhile is never replaced.
    Outcome moveInto(TemporaryFile &temporary)
    {
        if (exists(r.fileName))
            return Outcome::FileExists;
        const QByteArray from = QFile::encodeName(temporary.path), to = QFile::encodeName(r.fileName);
        int done = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (done != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the no-replace rename: a hard link refuses an existing name too.
            done = ::link(from.constData(), to.constData());
            if (done == 0)
                ::unlink(from.constData());
        }
        if (done != 0) {
            if (errno == EEXIST)
                return Outcome::FileExists;
            return failedText(QStringLiteral("%1: %2").arg(r.fileName, QString::fromLocal8Bit(std::strerror(errno))));
        }
        temporary.moved = true;
        // The marks are committed next: the file's name should last as its lines do, or no mark is.
        if (!rt::syncFolderOf(r.fileName))
            return failedText(QStringLiteral("%1: %2").arg(QFileInfo(r.fileName).absolutePath(),
                                                           QString::fromLocal8Bit(std::strerror(errno))));
        return Outcome::Written;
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
    std::map<RowKey, std::vector<Row>> rows;
    Row *lastTransport = nullptr;   // lastTransportKey's row (a transport slot holds one row, which never moves)
    RowKey lastTransportKey;
    std::unordered_map<quint32, QByteArray> rateTexts;   // by the rate's bits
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

// Unmark: each file read to the end for the positions of its marked records, then those written.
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
            total += n;
        }
        p.total = total;
        rt::Transaction transaction;
        if (!transaction.begin(LockSeconds, {&advices.file, &payments.file, &lines.file}))
            return failedText(rt::ThreadContext::current().errorText());
        if (auto o = clear(advices, [](MrSAdvRecord &a) -> quint8 & { return a.Transferred; }, r.advices);
            o != Outcome::Completed)
            return o;
        if (auto o = clear(payments, [](MrPayHRecord &h) -> quint8 & { return h.Transferred; }, r.payments);
            o != Outcome::Completed)
            return o;
        if (auto o = clear(lines, [](MrDelNDRecord &l) -> quint8 & { return l.TransportTransferred; },
                           r.deliveryLines);
            o != Outcome::Completed)
            return o;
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

    template<typename Record, typename Mark>
    Outcome clear(File<Record> &f, Mark mark, qint64 &count)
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
        if (readError(f.file))
            return failed(f.file);
        for (const qint64 at : marked) {
            if (p.cancel)
                return Outcome::Cancelled;
            if (!f.file.getPosition(at))
                return failed(f.file);
            mark(f.rec) = 0;
            if (!f.file.put())
                return failed(f.file);
            ++count;
        }
        return Outcome::Completed;
    }

    ExportProgress &p;
    UnmarkResult &r;
    File<MrSAdvRecord> advices{FileId::MrSAdv};
    File<MrPayHRecord> payments{FileId::MrPayH};
    File<MrDelNDRecord> lines{FileId::MrDelND};
};

} // namespace

ExportResult exportToAccounting(const ExportOptions &options, ExportProgress &progress)
{
    ExportResult result;
    Exporter exporter(options, progress, result);
    result.outcome = exporter.run();
    if (result.outcome != ExportResult::Outcome::Written)
        result.advices = result.payments = result.deliveryLines = 0;
    return result;
}

UnmarkResult unmarkExports(ExportProgress &progress)
{
    UnmarkResult result;
    Unmarker unmarker(progress, result);
    result.outcome = unmarker.run();
    if (result.outcome != UnmarkResult::Outcome::Completed)
        result.advices = result.payments = result.deliveryLines = 0;
    return result;
}

} // namespace zrv06::accounting
