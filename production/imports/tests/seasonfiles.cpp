// A season's import files and their data set; see seasonfiles.h.
#include "seasonfiles.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include <QFile>
#include <QStringList>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/importfiles.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tradefiles.h"
#include "production/imports/paymentmapping.h"
#include "production/imports/paymentreader.h"
#include "production/imports/salesreader.h"
#include "runtime/records/references.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace seasonfiles {
namespace {

using zrv01::FileId;

// Equals Crops * Markets * Agents, 5 * 10 * 24, so one cycle meets each triple of crop, market and
// agent exactly once. Keep it in step when one of those counts changes.
constexpr int Combinations = 1200;
// The per-crop counts also set the numbering: varieties run from 1 to 20 over all crops, grades
// from 1 to 15 and packs from 1 to 20.
constexpr int Crops = 5, Markets = 10, Agents = 24, VarietiesPerCrop = 4, GradesPerCrop = 3, PacksPerCrop = 4;

// The size is deduced from the array, so a field cannot be written with the length of another. A
// plain char pointer does not match and will not compile.
template<size_t N>
void put(char (&field)[N], const QString &text)
{
    rt::toStringField(text, field, int(N));
}

// Records of one file written through the record driver, many at a time.
template<typename Record>
struct Writer
{
    // rec is declared before file and so exists when its address is handed over as the record
    // buffer. The driver works on that address, so a Writer must stay where it was built.
    explicit Writer(FileId id) : file(zrv01::fileDecl(id), &rec)
    {
        if (!file.open())
            qFatal("seasonfiles: cannot open %s", qPrintable(file.label()));
        // The blank record is what the driver makes of an empty buffer, not the zeroes of the
        // initialiser, so fields a caller leaves unset hold the driver's own empty values.
        file.clearBuffer();
        blank = rec;
    }
    // Copies the record as raw bytes and resets the buffer. Nothing carries over from one record
    // to the next, so callers set each field they need every time.
    void add()
    {
        rows.append(reinterpret_cast<const char *>(&rec), sizeof rec);
        rec = blank;
        // Writes in batches of 5000 records, which bounds the memory held for a large season.
        if (rows.size() >= qsizetype(sizeof rec) * 5000)
            flush();
    }
    void flush()
    {
        if (rows.isEmpty())
            return;
        // The season is written file by file as a stored data set stands, not parents first.
        const rt::ReferencesNotChecked asStored;
        // The batch goes out in one call; the record count is the byte length divided by the
        // record size, which is exact because add() appends whole records only.
        if (!file.addRecords(reinterpret_cast<const unsigned char *>(rows.constData()), size_t(rows.size()) / sizeof rec))
            qFatal("seasonfiles: cannot write %s: %s", qPrintable(file.label()), qPrintable(file.errorText()));
        rows.clear();
    }
    // A last resort for rows still held. Functions that run a transaction flush by hand before
    // commit, since a flush from here would come after it; the destructor then finds nothing left.
    ~Writer() { flush(); }

    Record rec{};
    Record blank{};
    rt::RecordFile file;
    QByteArray rows;
};

// Zero-based indexes. The numbers stored in the records are one higher.
struct Combination
{
    int crop, market, agent, variety, grade, pack;
};

// Turns a running number into a fixed choice of masters, so that each writer can work out the same
// choice without sharing state. k = 57 gives crop 2, market 1, agent 1, variety 0, grade 1 and
// pack 1, and k = 1257 gives the same again.
Combination combination(int k)
{
    k %= Combinations;
    return {k % Crops, (k / Crops) % Markets, (k / (Crops * Markets)) % Agents, (k / 7) % VarietiesPerCrop,
            (k / 3) % GradesPerCrop, (k / 11) % PacksPerCrop};
}

// Numbers run on across crops: crop 2 with variety 0 gives 2 * 4 + 0 + 1 = 9. The loops in
// writeMasters build these numbers with the same formulas, and the two must agree or rows will
// point at masters of another crop.
quint32 varietyNumber(const Combination &c) { return quint32(c.crop * VarietiesPerCrop + c.variety + 1); }
quint32 gradeNumber(const Combination &c) { return quint32(c.crop * GradesPerCrop + c.grade + 1); }
quint32 packNumber(const Combination &c) { return quint32(c.crop * PacksPerCrop + c.pack + 1); }

// The own numbers a combination maps to, into a learned mapping or a staged row.
template<typename Record>
void ownNumbers(const Combination &c, Record &r)
{
    // Works for any record with these field names; here the learned mapping and the staged sales
    // row. The variety number is narrowed to 16 bits, which its highest value of 20 fits easily.
    r.MarketNumber = quint32(c.market + 1);
    r.AgentNumber = quint32(c.agent + 1);
    r.CropNumber = quint32(c.crop + 1);
    r.VarietyNumber = quint16(varietyNumber(c));
    r.GradeNumber = gradeNumber(c);
    r.PackNumber = packNumber(c);
}

// The spelling used in the sales file, deliberately different from the master's own code: market
// index 1 is "MK02" here and "M02" in the market master. Only the learned mapping ties the two
// together.
QString marketText(int m) { return QStringLiteral("MK%1").arg(m + 1, 2, 10, QLatin1Char('0')); }
QString agentText(int a) { return QStringLiteral("AGENT %1 FRESH").arg(a + 1, 2, 10, QLatin1Char('0')); }
QString productText(int c) { return QStringLiteral("PRODUCT%1").arg(c + 1); }
QString varietyText(const Combination &c) { return QStringLiteral("VARIETY %1-%2").arg(c.crop + 1).arg(c.variety + 1); }
QString gradeText(const Combination &c) { return QStringLiteral("CLASS %1").arg(c.grade + 1); }
QString packText(const Combination &c) { return QStringLiteral("CARTON %1 12.5KG").arg(c.pack + 1); }
// Pads to six digits, so ("DN", 3) gives "DN000003". Notes, sales lines and payment lines all
// build their note numbers here and therefore match.
QString noteNumber(const char *prefix, int n) { return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(n, 6, 10, QLatin1Char('0')); }

} // namespace

// Fills sixteen master files in one transaction, so the data set has all its masters or none. The
// codes and texts must stay in step with salesLine and palletLine, which name these same records.
void writeMasters()
{
    rt::Transaction t;
    Writer<MrMarkRecord> markets(FileId::MrMark);
    Writer<MrAgentRecord> agents(FileId::MrAgent);
    Writer<MrCropRecord> crops(FileId::MrCrop);
    Writer<MrCropVRecord> varieties(FileId::MrCropV);
    Writer<MrGradeRecord> grades(FileId::MrGrade);
    Writer<MrPackRecord> packs(FileId::MrPack);
    Writer<MrAccsRecord> accounts(FileId::MrAccs);
    Writer<MrMDedRecord> deductions(FileId::MrMDed);
    Writer<QzA92Record> learned(FileId::QzA92);
    Writer<MrTransRecord> transporters(FileId::MrTrans);
    Writer<MrTranCoRecord> tariffs(FileId::MrTranCo);
    Writer<MrVatRecord> vat(FileId::MrVat);
    Writer<MrItemRecord> items(FileId::MrItem);
    Writer<MrPackItemRecord> packItems(FileId::MrPackItem);
    Writer<MrFarmRecord> farms(FileId::MrFarm);
    Writer<MrLandRecord> lands(FileId::MrLand);
    // Every file written below has to be listed here and again in the flushes before the commit; a
    // new Writer needs both.
    if (!t.begin(5, {&markets.file, &agents.file, &crops.file, &varieties.file, &grades.file, &packs.file, &accounts.file,
                     &deductions.file, &learned.file, &transporters.file, &tariffs.file, &vat.file, &items.file,
                     &packItems.file, &farms.file, &lands.file}))
        qFatal("seasonfiles: no transaction");
    for (int m = 0; m < Markets; ++m) {
        markets.rec.MarketNumber = m + 1;
        put(markets.rec.MarketCode, QStringLiteral("M%1").arg(m + 1, 2, 10, QLatin1Char('0')));
        put(markets.rec.Description, QStringLiteral("Market %1").arg(m + 1));
        markets.add();
    }
    for (int a = 0; a < Agents; ++a) {
        agents.rec.AgentNumber = quint32(a + 1);
        put(agents.rec.AgentCode, QStringLiteral("A%1").arg(a + 1, 2, 10, QLatin1Char('0')));
        put(agents.rec.Name, QStringLiteral("Agent %1").arg(a + 1));
        agents.add();
    }
    // Deductions of every market and crop: a percentage of the income, an amount per unit sold
    // and a fixed amount.
    const struct { quint16 type; const char *amount; } kinds[] = {{2, "5"}, {3, "0.35"}, {1, "1.50"}};
    // Account 1 is the percentage, account 2 the amount per unit and account 3 the fixed amount.
    // The deduction loop further down uses the same index, which keeps each amount with its
    // account's type.
    for (int k = 0; k < 3; ++k) {
        accounts.rec.AccNumber = k + 1;
        put(accounts.rec.AccCode, QStringLiteral("D%1").arg(k + 1));
        put(accounts.rec.Description, QStringLiteral("Deduction %1").arg(k + 1));
        accounts.rec.TypeOfDeduction = kinds[k].type;
        accounts.add();
    }
    for (int c = 0; c < Crops; ++c) {
        const QString cropCode = QStringLiteral("C%1").arg(c + 1);
        crops.rec.CropNumber = quint32(c + 1);
        put(crops.rec.CropCode, cropCode);
        put(crops.rec.Description, QStringLiteral("Crop %1").arg(c + 1));
        crops.add();
        for (int v = 0; v < VarietiesPerCrop; ++v) {
            // Continues over the crops, as varietyNumber does: the first variety of the second
            // crop is 5.
            varieties.rec.VarietyNumber = quint16(c * VarietiesPerCrop + v + 1);
            varieties.rec.CropNumber = quint32(c + 1);
            put(varieties.rec.VarietyCode, QStringLiteral("V%1").arg(c * VarietiesPerCrop + v + 1, 2, 10, QLatin1Char('0')));
            varieties.add();
        }
        for (int g = 0; g < GradesPerCrop; ++g) {
            grades.rec.GradeNumber = quint32(c * GradesPerCrop + g + 1);
            grades.rec.CropNumber = quint32(c + 1);
            put(grades.rec.GradeCode, QStringLiteral("G%1").arg(c * GradesPerCrop + g + 1, 2, 10, QLatin1Char('0')));
            // Repeats for each crop, "CL1" to "CL3", unlike GradeCode, which is unique. A pallet
            // line carries only this code, so its crop is needed to tell which grade is meant.
            put(grades.rec.PallTrackCode, QStringLiteral("CL%1").arg(g + 1));
            grades.add();
        }
        for (int p = 0; p < PacksPerCrop; ++p) {
            // One number serves the pack, its stock item and the link between them, so each pack
            // uses exactly one carton of its own.
            const int number = c * PacksPerCrop + p + 1;
            packs.rec.PackNumber = quint32(number);
            put(packs.rec.PackCode, QStringLiteral("P%1").arg(number, 2, 10, QLatin1Char('0')));
            put(packs.rec.CropCode, cropCode);
            packs.rec.Units = 12.5;
            packs.rec.ItemNumber = number;
            packs.add();
            items.rec.ItemNumber = number;
            put(items.rec.Description, QStringLiteral("Carton %1").arg(number));
            items.rec.StockOnHand = 100000000;
            items.add();
            packItems.rec.PackNumber = quint32(number);
            packItems.rec.ItemNumber = number;
            packItems.rec.Quantity = 1;
            packItems.add();
        }
        // Three deductions for each of the ten markets, so 30 records per crop and 150 in all.
        for (int m = 0; m < Markets; ++m)
            for (int k = 0; k < 3; ++k) {
                deductions.rec.MarketNumber = m + 1;
                deductions.rec.CropNumber = quint32(c + 1);
                deductions.rec.AccNumber = k + 1;
                deductions.rec.SequenceNumber = quint16(k + 1);
                deductions.rec.DeductType = 1;
                (void)rt::Decimal::fromString(QString::fromLatin1(kinds[k].amount))->toPackedBcd(deductions.rec.Amount, 8, 6);
                deductions.add();
            }
    }
    // Guards against learning the same mapping twice. With the present counts the first three
    // indexes already differ for each k, so nothing is skipped; it matters once the constants no
    // longer fit together.
    std::set<std::tuple<int, int, int, int, int, int>> seen;
    for (int k = 0; k < Combinations; ++k) {
        const Combination c = combination(k);
        if (!seen.insert({c.crop, c.market, c.agent, c.variety, c.grade, c.pack}).second)
            continue;
        put(learned.rec.MarketCode, marketText(c.market));
        put(learned.rec.Product, productText(c.crop));
        put(learned.rec.Variety, varietyText(c));
        put(learned.rec.Class, gradeText(c));
        // The sales reader joins the last two columns of a line with " - ", so the learned text
        // needs the joined form. Without the suffix it would not equal the packaging of a staged
        // row.
        put(learned.rec.ContainerCode, packText(c) + QStringLiteral(" - LOOSE"));
        put(learned.rec.AgentCode, agentText(c.agent));
        put(learned.rec.GoodsRecNumber, QString());
        // The other half of the mapping: the texts above are what a sales line says, these numbers
        // are what they stand for in the masters.
        ownNumbers(c, learned.rec);
        (void)rt::Decimal::fromInt(0).toPackedBcd(learned.rec.Count, 4, 0);
        learned.add();
    }
    // The pallets' transporter, its tariff for every market, crop and pack, and the farm and land.
    transporters.rec.TransportNumber = 1;
    put(transporters.rec.TransportCode, QStringLiteral("TR"));
    transporters.add();
    // The tariffs below refer to this code, so the two must be the same text.
    put(vat.rec.VatCode, QStringLiteral("1"));
    vat.rec.VatRate = 15;
    vat.add();
    // One tariff for each market, crop and pack of that crop, 10 * 5 * 4 = 200 records. The period
    // from 2000 to 2099 covers the 2023 and 2024 dates used in the generated files.
    for (int m = 0; m < Markets; ++m)
        for (int c = 0; c < Crops; ++c)
            for (int p = 0; p < PacksPerCrop; ++p) {
                tariffs.rec.TransportNumber = 1;
                tariffs.rec.FromDate = rt::dayNumber(2000, 1, 1);
                tariffs.rec.ToDate = rt::dayNumber(2099, 12, 31);
                tariffs.rec.MarketNumber = m + 1;
                tariffs.rec.CropNumber = quint32(c + 1);
                tariffs.rec.PackNumber = quint32(c * PacksPerCrop + p + 1);
                (void)rt::Decimal::fromString(QStringLiteral("2.00"))->toPackedBcd(tariffs.rec.Cost, 7, 2);
                put(tariffs.rec.VatCode, QStringLiteral("1"));
                put(tariffs.rec.VatStatus, QStringLiteral("E"));
                tariffs.add();
            }
    farms.rec.FarmNumber = 1;
    put(farms.rec.FarmCode, QStringLiteral("F1"));
    // palletLine names the farm by this code and not by FarmCode; the land code "L1" and the
    // transporter "TR" are repeated there too.
    put(farms.rec.PallTrackCode, QStringLiteral("PTF1"));
    farms.add();
    lands.rec.LandNumber = 1;
    lands.rec.FarmNumber = 1;
    put(lands.rec.LandCode, QStringLiteral("L1"));
    lands.add();
    // Rows still held in memory must reach the files before the commit; the destructors would
    // write them too late to be part of it.
    markets.flush(); agents.flush(); crops.flush(); varieties.flush(); grades.flush(); packs.flush(); accounts.flush();
    deductions.flush(); learned.flush(); transporters.flush(); tariffs.flush(); vat.flush(); items.flush();
    packItems.flush(); farms.flush(); lands.flush();
    if (!t.commit())
        qFatal("seasonfiles: the masters were not stored");
}

// Writes the delivery notes that the lines of salesLine refer to. Call it with the same row count
// as the sales file, or the last rows will name notes that do not exist.
void writeSalesNotes(int rows)
{
    // Rounds up, so a last, partly used note is written as well: RowsPerNote + 1 rows need two
    // notes, and zero rows need none.
    const int notes = (rows + RowsPerNote - 1) / RowsPerNote;
    Writer<MrDelNHRecord> headers(FileId::MrDelNH);
    Writer<MrDelNDRecord> lines(FileId::MrDelND);
    rt::Transaction t;
    if (!t.begin(5, {&headers.file, &lines.file}))
        qFatal("seasonfiles: no transaction");
    for (int n = 0; n < notes; ++n) {
        // A header holds one market and one agent, taken from the note's first combination. The
        // market moves on after every five values of k: 0 to 4 share market number 1, and 5 starts
        // number 2.
        const Combination first = combination(n * LinesPerNote);
        put(headers.rec.DNNumber, noteNumber("DN", n));
        headers.rec.DNDate = rt::dayNumber(2024, 1, 1);
        // The header's automatic number is repeated in each of its lines and links them, alongside
        // the note number.
        headers.rec.HAutoNumber = quint32(n + 1);
        headers.rec.MarketNumber = first.market + 1;
        headers.rec.AgentNumber = quint32(first.agent + 1);
        headers.add();
        for (int l = 0; l < LinesPerNote; ++l) {
            // The same index as in salesLine, so each combination sold from a note is also a line
            // of that note.
            const Combination c = combination(n * LinesPerNote + l);
            put(lines.rec.DNNumber, noteNumber("DN", n));
            lines.rec.HAutoNumber = quint32(n + 1);
            // Runs on through all notes instead of restarting, which makes it unique in the file.
            lines.rec.ItemAutoNumber = n * LinesPerNote + l + 1;
            lines.rec.DNDate = rt::dayNumber(2024, 1, 1);
            lines.rec.QtyLoaded = 10000;
            lines.rec.CropNumber = quint32(c.crop + 1);
            lines.rec.GradeNumber = gradeNumber(c);
            lines.rec.PackNumber = packNumber(c);
            lines.add();
        }
    }
    headers.flush();
    lines.flush();
    if (!t.commit())
        qFatal("seasonfiles: the notes were not stored");
}

// Builds row i from i alone, so the file on disk and the rows staged directly are identical.
// RowsPerNote consecutive rows share a note and cycle through its LinesPerNote combinations.
QByteArray salesLine(int i)
{
    const int note = i / RowsPerNote;
    const Combination c = combination(note * LinesPerNote + i % LinesPerNote);
    const int quantity = 1 + i % 50;
    // The price per unit is a whole number of cents from 10.00 to 16.99, so no rounding is
    // involved. Row 57 sells 8 units at 10.57, which gives 8456 cents, written as 84.56.
    const int cents = quantity * (1000 + i % 700);
    // Sales run from 2 January 2024 over 300 days, to 27 October, so none falls before its note's
    // date of 1 January.
    const int day = rt::dayNumber(2024, 1, 2) + i % 300;
    const rt::Ymd ymd = rt::fromDayNumber(day);
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", ymd.year, ymd.month, ymd.day);
    return QStringLiteral("\"%1\",%2,\"%3\",%4,KG,%5,%6.%7,PR01 %8,%9,%10,%11,%12,%13,%14,LOOSE")
        .arg(i % 65536)
        .arg(i % 9)
        .arg(QLatin1String(date))
        .arg(quantity)
        .arg(i % 97)
        .arg(cents / 100)
        .arg(cents % 100, 2, 10, QLatin1Char('0'))
        .arg(noteNumber("DN", note), marketText(c.market), agentText(c.agent), productText(c.crop), varietyText(c),
             gradeText(c), packText(c))
        .toLatin1();
}

void writeSalesFile(const QString &path, int rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("seasonfiles: cannot write %s", qPrintable(path));
    QByteArray chunk;
    for (int i = 0; i < rows; ++i) {
        chunk += salesLine(i);
        chunk += "\r\n";
        // Writes about a mebibyte at a time, so a large season is never held in memory whole. The
        // write after the loop stores the remainder.
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
}

// Stages the rows as reading the sales file would, without the file. With mapped set, the rows
// also carry the own numbers, as they would once the learned mapping has been applied.
void stageSales(int rows, bool mapped)
{
    Writer<QzA91Record> staging(FileId::QzA91);
    rt::Transaction t;
    if (!t.begin(5, {&staging.file}))
        qFatal("seasonfiles: no transaction");
    QString reason;
    for (int i = 0; i < rows; ++i) {
        // Parses straight into the writer's buffer. A refused line ends the program, because it
        // means that salesLine and the reader no longer agree on the format.
        if (!zrv06::imports::parseSalesLine(zrv06::imports::MarketService::TechnoFresh, QString::fromLatin1(salesLine(i)),
                                            &staging.rec, &reason))
            qFatal("seasonfiles: line %d refused: %s", i + 1, qPrintable(reason));
        if (mapped) {
            // Must repeat the index used in salesLine, or a row's numbers would contradict its
            // texts. The numbers are set after parsing, since the parser leaves the crop number at
            // zero.
            const Combination c = combination((i / RowsPerNote) * LinesPerNote + i % LinesPerNote);
            ownNumbers(c, staging.rec);
        }
        staging.add();
    }
    staging.flush();
    if (!t.commit())
        qFatal("seasonfiles: the rows were not staged");
}

QByteArray paymentLine(int i)
{
    const int cents = 100000 + i % 9000;
    return QStringLiteral("%1,x,\"2024-%2-%3\",EFT,%4.%5,0,%4.%5,10.00,1.50,0,0,50.00,7.50,0,0,0,0,0,0,0,0,0,0,PR01 %6")
        .arg(i)
        .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
        .arg(cents / 100)
        .arg(cents % 100, 2, 10, QLatin1Char('0'))
        .arg(noteNumber("DN", i))
        .toLatin1();
}

QByteArray seasonPaymentLine(int i)
{
    // Swaps the line's own note for the one that sales row i belongs to, so RowsPerNote payment
    // lines in a row pay the same note. The prefix "DN" occurs only in the last column, so nothing
    // else is touched.
    return paymentLine(i).replace(noteNumber("DN", i).toLatin1(), noteNumber("DN", i / RowsPerNote).toLatin1());
}

void writePaymentFile(const QString &path, int lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("seasonfiles: cannot write %s", qPrintable(path));
    for (int i = 0; i < lines; ++i)
        f.write(seasonPaymentLine(i) + "\r\n");
}

// Stages the lines of writePaymentFile directly, through the same reader. With stamped set, the
// account codes are filled in too.
void stagePayments(int lines, bool stamped)
{
    Writer<QzA93Record> staging(FileId::QzA93);
    rt::Transaction t;
    if (!t.begin(5, {&staging.file}))
        qFatal("seasonfiles: no transaction");
    QString reason;
    for (int i = 0; i < lines; ++i) {
        const QString line = QString::fromLatin1(seasonPaymentLine(i));
        if (!zrv06::imports::parsePaymentLine(zrv06::imports::MarketService::TechnoFresh, line, &staging.rec, &reason))
            qFatal("seasonfiles: payment line %d refused: %s", i + 1, qPrintable(reason));
        if (stamped) {
            // The loop receives pointers into staging.rec, so the codes are changed in the record
            // itself before add() copies it.
            for (char *code : zrv06::imports::lineAccounts(staging.rec)) {
                // The code fields are four characters, padded with blanks and without a
                // terminator. PaymentAccount must therefore not be longer than four, or the copy
                // would run into the next field.
                std::memset(code, ' ', 4);
                std::memcpy(code, PaymentAccount, std::strlen(PaymentAccount));
            }
            staging.rec.OrvaSalesAccNo = 1;
        }
        staging.add();
    }
    staging.flush();
    if (!t.commit())
        qFatal("seasonfiles: the payment lines were not staged");
}

// Names the masters by their own codes, not by the texts of the sales file, so these need no
// learned mapping.
QByteArray palletLine(int pallet)
{
    const Combination c = combination(pallet);
    QStringList columns;
    // All 67 columns are present, empty but quoted, so that those filled below keep their
    // position. The indexes count from zero, and the last is 66.
    for (int i = 0; i < 67; ++i)
        columns << QStringLiteral("\"\"");
    const auto quoted = [](const QString &value) { return QStringLiteral("\"%1\"").arg(value); };
    columns[0] = quoted(QStringLiteral("PLTP%1").arg(pallet, 8, 10, QLatin1Char('0')));
    // The prefix "PN" keeps the pallets' notes apart from the "DN" notes of writeSalesNotes. The
    // order number below uses the same division, so each note has one order.
    columns[3] = quoted(noteNumber("PN", pallet / PalletsPerNote));
    columns[4] = quoted(QStringLiteral("07/11/2023"));
    columns[8] = quoted(QStringLiteral("A%1").arg(c.agent + 1, 2, 10, QLatin1Char('0')));
    columns[11] = quoted(QStringLiteral("C%1").arg(c.crop + 1));
    columns[12] = quoted(QStringLiteral("V%1").arg(varietyNumber(c), 2, 10, QLatin1Char('0')));
    columns[13] = quoted(QStringLiteral("P%1").arg(packNumber(c), 2, 10, QLatin1Char('0')));
    // This is the grade's PallTrackCode, which is numbered within the crop, whereas variety and
    // pack use codes that run on across crops.
    columns[14] = quoted(QStringLiteral("CL%1").arg(c.grade + 1));
    columns[16] = quoted(QStringLiteral("M%1").arg(c.market + 1, 2, 10, QLatin1Char('0')));
    columns[23] = quoted(QString::number(40 + pallet % 20));
    columns[27] = quoted(QStringLiteral("PTF1"));
    columns[40] = quoted(QStringLiteral("ORD%1").arg(pallet / PalletsPerNote));
    columns[43] = quoted(QStringLiteral("TR"));
    columns[44] = quoted(QStringLiteral("CA 123"));
    columns[66] = quoted(QStringLiteral("L1"));
    return columns.join(QLatin1Char(',')).toLatin1();
}

void writePalletFile(const QString &path, int pallets)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("seasonfiles: cannot write %s", qPrintable(path));
    // A heading line comes first, so pallet 0 is on the second line of the file. It names only the
    // first five of the 67 columns.
    f.write("\"PalletId\",\"Pack house\",\"Mixed\",\"Note\",\"Date\"\r\n");
    for (int p = 0; p < pallets; ++p)
        f.write(palletLine(p) + "\r\n");
}

} // namespace seasonfiles
