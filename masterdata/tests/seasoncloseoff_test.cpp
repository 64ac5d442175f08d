// The season close-off over small data sets built here: what goes into the history, what is
// kept, removed or released, and that a cancelled run leaves everything as it was.
#include "masterdata/seasoncloseoff.h"

#include <cstring>
#include <vector>

#include <QDir>

#include <gtest/gtest.h>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/paymenttotals.h"
#include "deliveries/tests/paymentstation.h"
#include "runtime/core/decimal.h"
#include "runtime/core/workerthread.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/failingreads.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/packed.h"

namespace {

using zrv01::FileId;
using zrv04::CloseOffOptions;
using zrv04::CloseOffProgress;
using zrv04::CloseOffResult;

constexpr qint32 Start = 80000;   // the season: day 80000 to day 80100
constexpr qint32 End = 80100;
constexpr quint32 Apples = 1, Pears = 2;
constexpr quint32 LandA = 11, LandB = 12;

template<typename Record>
Record blank(FileId id)
{
    Record r;
    rt::RecordFile f(zrv01::fileDecl(id), &r);
    f.clearBuffer();
    return r;
}

template<size_t N>
void setText(char (&field)[N], const char *text)
{
    std::memset(field, ' ', N);
    std::memcpy(field, text, qMin(N, std::strlen(text)));
}

template<size_t N>
void setMoney(unsigned char (&field)[N], const char *amount)
{
    ASSERT_TRUE(rt::Decimal::fromString(QString::fromLatin1(amount))->toPackedBcd(field, N, 2));
}

template<size_t N>
QString money(const unsigned char (&field)[N])
{
    return rt::Decimal::fromPackedBcd(field, N, 2).roundedTo(2).toString();
}

template<typename Record>
void add(FileId id, const Record &record)
{
    Record rec;
    rt::RecordFile f(zrv01::fileDecl(id), &rec);
    ASSERT_TRUE(f.open());
    rec = record;   // opening clears the buffer
    ASSERT_TRUE(f.add()) << f.label().toStdString() << " " << f.duplicateKey() << " " << f.errorText().toStdString();
}

template<typename Record>
std::vector<Record> all(FileId id)
{
    std::vector<Record> out;
    Record rec;
    rt::RecordFile f(zrv01::fileDecl(id), &rec);
    EXPECT_TRUE(f.open());
    f.set(-1);
    while (f.next())
        out.push_back(rec);
    return out;
}

// Every stored record of the files the close-off reads or writes, byte for byte.
QByteArray snapshot()
{
    QByteArray out;
    for (FileId id : {FileId::MrDelND, FileId::MrDelNH, FileId::MrHist, FileId::MrSAdv, FileId::MrPayD,
                      FileId::MrPayH, FileId::MrPayC, FileId::MrPurcH, FileId::MrPurcD, FileId::MrPalT,
                      FileId::MrPallet, FileId::MrDNNote, FileId::MrPStore, FileId::MrRecon}) {
        const rt::FileDecl &decl = zrv01::fileDecl(id);
        QByteArray buffer(decl.recordSize, '\0');
        rt::RecordFile f(decl, buffer.data());
        EXPECT_TRUE(f.open());
        f.set(-1);
        while (f.next())
            out += decl.label.toLatin1() + buffer;
    }
    return out;
}

class SeasonCloseOff : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rt::test::FailingReads::install();
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

    // A note with its number, date, agent and outstanding amount.
    static void note(quint32 h, qint32 date, quint32 agent = 1, const char *outstanding = "0", quint32 store = 0)
    {
        auto n = blank<MrDelNHRecord>(FileId::MrDelNH);
        n.HAutoNumber = h;
        setText(n.DNNumber, QByteArray::number(1000 + h).constData());
        n.DNDate = date;
        n.AgentNumber = agent;
        n.StoreNumber = store;
        setMoney(n.TotalOutstanding, outstanding);
        add(FileId::MrDelNH, n);
    }

    struct Line
    {
        quint32 h;
        qint32 item;
        quint32 crop = Apples, land = LandA, grade = 1, pack = 1;
        double loaded = 0, sold = 0, income = 0, destroyed = 0, shortQty = 0;
        quint32 store = 0;
        qint32 recon = 0;   // the transport reconciliation linking it
        double transport = 0, transportVat = 0;
    };
    static void line(const Line &l)
    {
        auto d = blank<MrDelNDRecord>(FileId::MrDelND);
        d.HAutoNumber = l.h;
        d.ItemAutoNumber = l.item;
        setText(d.DNNumber, QByteArray::number(1000 + l.h).constData());
        d.CropNumber = l.crop;
        d.LandNumber = l.land;
        d.GradeNumber = l.grade;
        d.PackNumber = l.pack;
        d.QtyLoaded = l.loaded;
        d.QtySold = l.sold;
        d.SalesIncome = l.income;
        d.Destroyed = l.destroyed;
        d.QtyShort = l.shortQty;
        d.StoreNumber = l.store;
        d.ReconNumber = l.recon;
        d.TransportCosts = l.transport;
        d.TransportVAT = l.transportVat;
        add(FileId::MrDelND, d);
    }
    static void advice(qint32 item)
    {
        auto a = blank<MrSAdvRecord>(FileId::MrSAdv);
        a.ItemAutoNumber = item;
        add(FileId::MrSAdv, a);
    }
    // Note `h`'s totals as its sales and payments posted them.
    static void posted(quint32 h, double sales, double deductions, double paid)
    {
        MrDelNHRecord n;
        rt::RecordFile f(zrv01::fileDecl(FileId::MrDelNH), &n);
        ASSERT_TRUE(f.open());
        n.HAutoNumber = h;
        ASSERT_TRUE(f.get(DELNH_HAUTONUMBERKEY));
        n.TotalSales = sales;
        n.ProvDeductions = deductions;
        n.TotalPaid = paid;
        ASSERT_TRUE(f.put());
    }
    // A sale on line `item` of note `h`, as its note is re-posted from.
    static void sale(quint32 h, qint32 item, quint32 crop, double sold, double income, double deductions)
    {
        auto a = blank<MrSAdvRecord>(FileId::MrSAdv);
        setText(a.DNNumber, QByteArray::number(1000 + h).constData());
        a.ItemAutoNumber = item;
        a.CropNumber = crop;
        a.QtySold = sold;
        a.SalesIncome = income;
        a.Deductions = deductions;
        add(FileId::MrSAdv, a);
    }
    static void payment(qint32 pay)
    {
        auto h = blank<MrPayHRecord>(FileId::MrPayH);
        h.PayAutoNumber = pay;
        h.GrossAmount = h.TotalPaid = 999;   // stale figures, worked out again when a note goes
        add(FileId::MrPayH, h);
    }
    // A line entered in the payment form, which numbers a payment's lines from 1 (here by the
    // note they pay) and links its costs to it.
    static void payLine(qint32 pay, quint32 noteNumber, double amount, const char *vat = "0")
    {
        auto d = blank<MrPayDRecord>(FileId::MrPayD);
        d.PayAutoNumber = pay;
        d.DetailCostNumber = qint32(noteNumber);
        setText(d.DnNumber, QByteArray::number(1000 + noteNumber).constData());
        d.AmountPaid = amount;
        setMoney(d.VatAmount, vat);
        add(FileId::MrPayD, d);
    }
    static void cost(qint32 pay, quint32 noteNumber, double amount, double vatPart)
    {
        auto c = blank<MrPayCRecord>(FileId::MrPayC);
        c.PayAutoNumber = pay;
        c.DetailCostNumber = qint32(noteNumber);
        setText(c.DnNumber, QByteArray::number(1000 + noteNumber).constData());
        c.CostAmount = amount;
        c.VatPart = vatPart;
        add(FileId::MrPayC, c);
    }
    static void reconciliation(qint32 number, const char *due)
    {
        auto r = blank<MrReconRecord>(FileId::MrRecon);
        r.ReconNumber = number;
        setMoney(r.AmountDue, due);
        add(FileId::MrRecon, r);
    }
    // The apples closed off with their notes' unpaid lines discarded.
    static CloseOffOptions applesDiscarded()
    {
        CloseOffOptions o = crop(Apples);
        o.leaveUnpaid = false;
        o.discard = true;
        return o;
    }
    static void pallet(const char *number, quint32 h, qint32 item)
    {
        auto p = blank<MrPalletRecord>(FileId::MrPallet);
        setText(p.PalletNumber, number);
        p.HAutoNumber = h;
        p.ItemAutoNumber = item;
        p.MarkRecord = 2;
        add(FileId::MrPallet, p);
    }

    static CloseOffOptions crop(quint32 number)
    {
        CloseOffOptions o;
        o.seasonCode = "S25";
        o.startDate = Start;
        o.endDate = End;
        o.cropNumber = number;
        return o;
    }

    static CloseOffResult run(const CloseOffOptions &o)
    {
        CloseOffProgress progress;
        return zrv04::closeOffSeason(o, progress);
    }

    rt::test::TempDir m_dir;
    QString m_previous;
};

TEST_F(SeasonCloseOff, LinesOfOneGroupMakeOneHistoryRowWithTheAverageToTwoDecimals)
{
    note(1, Start, 7);
    line({.h = 1, .item = 1, .loaded = 12, .sold = 10, .income = 100.00, .destroyed = 1, .shortQty = 1});
    line({.h = 1, .item = 2, .loaded = 21, .sold = 20, .income = 150.50, .destroyed = 0.5, .shortQty = 0.5});
    note(2, End, 8);   // the same line data under another agent: a row of its own
    line({.h = 2, .item = 3, .loaded = 5, .sold = 5, .income = 10});
    note(3, End + 1, 7);   // a day after the season
    line({.h = 3, .item = 4, .loaded = 5, .sold = 5, .income = 10});
    line({.h = 1, .item = 5, .crop = Pears, .loaded = 3, .sold = 3, .income = 3});

    // Through a worker thread, as the window runs it.
    CloseOffResult result;
    CloseOffProgress progress;
    rt::runOnWorkerThread([&] { result = zrv04::closeOffSeason(crop(Apples), progress); }, {});
    ASSERT_EQ(result.outcome, CloseOffResult::Outcome::Completed) << result.error.toStdString();

    const auto history = all<MrHistRecord>(FileId::MrHist);
    ASSERT_EQ(history.size(), 2u);
    const MrHistRecord &h = history[0];
    EXPECT_EQ(QByteArray(h.SeasonCode, 4), QByteArray("S25 "));
    EXPECT_EQ(rt::test::packed(h.AgentNumber), 7u);
    EXPECT_EQ(rt::test::packed(h.LandNumber), LandA);
    EXPECT_EQ(rt::test::packed(h.CropNumber), Apples);
    EXPECT_DOUBLE_EQ(rt::test::packed(h.QtyLoaded), 33);
    EXPECT_DOUBLE_EQ(rt::test::packed(h.QtySold), 30);
    EXPECT_DOUBLE_EQ(rt::test::packed(h.Destroyed), 1.5);
    EXPECT_DOUBLE_EQ(rt::test::packed(h.QtyShort), 1.5);
    EXPECT_EQ(money(h.SalesIncome), QStringLiteral("250.50"));
    EXPECT_EQ(money(h.AveIncome), QStringLiteral("8.35"));   // 250.50 / 30 = 8.35
    EXPECT_EQ(rt::test::packed(history[1].AgentNumber), 8u);
    EXPECT_EQ(money(history[1].AveIncome), QStringLiteral("2.00"));

    // The pears line keeps note 1; note 2 went empty; note 3 is outside the season.
    const auto lines = all<MrDelNDRecord>(FileId::MrDelND);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(rt::test::packed(lines[0].ItemAutoNumber), 4);
    EXPECT_EQ(rt::test::packed(lines[1].ItemAutoNumber), 5);
    const auto notes = all<MrDelNHRecord>(FileId::MrDelNH);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(rt::test::packed(notes[0].HAutoNumber), 1u);
    EXPECT_EQ(rt::test::packed(notes[1].HAutoNumber), 3u);
    EXPECT_EQ(progress.percent(), 100);

    // A second run finds nothing more to add.
    const QByteArray before = snapshot();
    const CloseOffResult again = run(crop(Apples));
    EXPECT_EQ(again.outcome, CloseOffResult::Outcome::Completed);
    EXPECT_EQ(again.historyRows, 0);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SeasonCloseOff, UnpaidNotesKeepTheirLinesFromOneHundredOutstanding)
{
    const struct
    {
        const char *name;
        const char *outstanding;
        bool leaveUnpaid;
        bool discard;
        bool kept;
        size_t historyRows;
    } cases[] = {
        {"exactly 100.00 left unpaid", "100.00", true, false, true, 1},
        {"99.99 counts as paid", "99.99", true, false, false, 1},
        {"100.00 closed when unpaid notes are not left", "100.00", false, false, false, 1},
        {"discarded figures: kept line marked, no history", "100.00", true, true, true, 0},
        {"discarded figures: closed line, no history", "0", true, true, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rt::test::TempDir dir;
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        note(1, Start + 5, 1, c.outstanding);
        line({.h = 1, .item = 1, .loaded = 10, .sold = 10, .income = 50});
        advice(1);
        payment(1);
        payLine(1, 1, 40);
        CloseOffOptions o = crop(Apples);
        o.leaveUnpaid = c.leaveUnpaid;
        o.discard = c.discard;
        const CloseOffResult result = run(o);
        ASSERT_EQ(result.outcome, CloseOffResult::Outcome::Completed) << result.error.toStdString();
        EXPECT_EQ(all<MrHistRecord>(FileId::MrHist).size(), c.historyRows);
        const auto lines = all<MrDelNDRecord>(FileId::MrDelND);
        EXPECT_EQ(lines.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_EQ(rt::test::packed(lines[0].Posted), 1);
        }
        EXPECT_EQ(all<MrSAdvRecord>(FileId::MrSAdv).size(), c.kept ? 1u : 0u);
        EXPECT_EQ(all<MrPayDRecord>(FileId::MrPayD).size(), c.kept ? 1u : 0u);
        EXPECT_EQ(all<MrPayHRecord>(FileId::MrPayH).size(), c.kept ? 1u : 0u);
        EXPECT_EQ(all<MrDelNHRecord>(FileId::MrDelNH).size(), c.kept ? 1u : 0u);

        // A kept line is never counted again, whatever a later run does with it.
        if (c.kept && !c.discard) {
            const QByteArray rowBefore = QByteArray(reinterpret_cast<const char *>(&all<MrHistRecord>(FileId::MrHist)[0]),
                                                    sizeof(MrHistRecord));
            o.leaveUnpaid = false;
            ASSERT_EQ(run(o).outcome, CloseOffResult::Outcome::Completed);
            EXPECT_TRUE(all<MrDelNDRecord>(FileId::MrDelND).empty());
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&all<MrHistRecord>(FileId::MrHist)[0]), sizeof(MrHistRecord)),
                      rowBefore);
        }
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    }
}

TEST_F(SeasonCloseOff, WithoutCropOrLandOnlyEmptyNotesOfTheSeasonAndPurchasesGo)
{
    note(1, Start);        // has lines: stays
    line({.h = 1, .item = 1, .loaded = 1, .sold = 1, .income = 1});
    note(2, Start + 1);    // without lines, in the season: goes with its pallet movements
    auto movement = blank<MrPalTRecord>(FileId::MrPalT);
    movement.HAutoNumber = 2;
    add(FileId::MrPalT, movement);
    note(3, Start - 400);  // without lines from an earlier season: not this run's to remove
    note(4, End + 3);      // without lines, just started by another user: stays
    auto purchase = blank<MrPurcHRecord>(FileId::MrPurcH);
    purchase.PurchaseNumber = 1;
    purchase.PurchaseDate = End;
    add(FileId::MrPurcH, purchase);
    purchase.PurchaseNumber = 2;
    purchase.PurchaseDate = End + 1;
    add(FileId::MrPurcH, purchase);
    auto purchaseLine = blank<MrPurcDRecord>(FileId::MrPurcD);
    purchaseLine.PurchaseNumber = 1;
    purchaseLine.TranNumber = 1;
    add(FileId::MrPurcD, purchaseLine);
    purchaseLine.PurchaseNumber = 2;
    purchaseLine.TranNumber = 2;
    add(FileId::MrPurcD, purchaseLine);

    CloseOffOptions o = crop(0);
    const CloseOffResult result = run(o);
    ASSERT_EQ(result.outcome, CloseOffResult::Outcome::Completed) << result.error.toStdString();
    EXPECT_TRUE(all<MrHistRecord>(FileId::MrHist).empty());
    EXPECT_EQ(all<MrDelNDRecord>(FileId::MrDelND).size(), 1u);
    std::vector<quint32> notes;
    for (const auto &n : all<MrDelNHRecord>(FileId::MrDelNH))
        notes.push_back(rt::test::packed(n.HAutoNumber));
    EXPECT_EQ(notes, (std::vector<quint32>{1, 3, 4}));
    EXPECT_TRUE(all<MrPalTRecord>(FileId::MrPalT).empty());
    const auto purchases = all<MrPurcHRecord>(FileId::MrPurcH);
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(rt::test::packed(purchases[0].PurchaseNumber), 2);
    ASSERT_EQ(all<MrPurcDRecord>(FileId::MrPurcD).size(), 1u);

    // Purchases left when asked.
    o.leavePurchases = true;
    purchase.PurchaseNumber = 3;
    purchase.PurchaseDate = Start;
    add(FileId::MrPurcH, purchase);
    ASSERT_EQ(run(o).outcome, CloseOffResult::Outcome::Completed);
    EXPECT_EQ(all<MrPurcHRecord>(FileId::MrPurcH).size(), 2u);
}

TEST_F(SeasonCloseOff, APaymentOfSeveralNotesLosesOnlyTheClosedNotesShare)
{
    note(1, Start);
    line({.h = 1, .item = 1, .crop = Apples, .sold = 10, .income = 100});
    line({.h = 1, .item = 2, .crop = Apples, .sold = 10, .income = 100});
    note(2, Start);
    line({.h = 2, .item = 3, .crop = Pears, .sold = 10, .income = 100});
    payment(1);
    payLine(1, 1, 100.00, "15.00");
    payLine(1, 2, 60.50, "9.00");
    cost(1, 1, 10, 1.5);
    cost(1, 2, 4.25, 0.60);

    ASSERT_EQ(run(crop(Apples)).outcome, CloseOffResult::Outcome::Completed);
    const auto lines = all<MrPayDRecord>(FileId::MrPayD);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(QByteArray(lines[0].DnNumber, 4), QByteArray("1002"));
    const auto costs = all<MrPayCRecord>(FileId::MrPayC);
    ASSERT_EQ(costs.size(), 1u);
    EXPECT_DOUBLE_EQ(rt::test::packed(costs[0].CostAmount), 4.25);
    const auto headers = all<MrPayHRecord>(FileId::MrPayH);
    ASSERT_EQ(headers.size(), 1u);
    const MrPayHRecord &h = headers[0];
    EXPECT_DOUBLE_EQ(rt::test::packed(h.GrossAmount), 60.50);
    EXPECT_DOUBLE_EQ(rt::test::packed(h.TotalPaid), 60.50);
    EXPECT_DOUBLE_EQ(rt::test::packed(h.VatAmount), 9.00);
    EXPECT_DOUBLE_EQ(rt::test::packed(h.TotalAdjustments), 4.25);
    EXPECT_DOUBLE_EQ(rt::test::packed(h.VatPaid), 0.60);
    EXPECT_DOUBLE_EQ(rt::test::packed(h.NettIncome), 55.65);   // 60.50 - (4.25 + 0.60)

    // The last note's close-off takes the payment.
    ASSERT_EQ(run(crop(Pears)).outcome, CloseOffResult::Outcome::Completed);
    EXPECT_TRUE(all<MrPayDRecord>(FileId::MrPayD).empty());
    EXPECT_TRUE(all<MrPayCRecord>(FileId::MrPayC).empty());
    EXPECT_TRUE(all<MrPayHRecord>(FileId::MrPayH).empty());
}

// A payment from an agent's payment file over notes 1001 (apples) and 1002 (pears), as a
// conversion left it: its lines numbered 1 and 2 and marked as the file's. Each line is gross
// 1,000.00 and nett 800.00 with a levy of 10.00 (VAT 1.40) and a commission of 50.00 (VAT 7.00):
// the header's adjustments are 2 x (1,000.00 - 800.00 - 8.40) = 383.20, its VAT paid 16.80, its
// nett 1,600.00. Closing off the apples leaves the pears' line as the agent paid it: nett 800.00,
// adjustments 1,000.00 - 800.00 - 8.40 = 191.60 (of which the cost rows itemise 60.00).
TEST_F(SeasonCloseOff, AConvertedPaymentFromAnAgentsFileKeepsWhatTheAgentPaidOnTheNoteLeft)
{
    note(1, Start);
    line({.h = 1, .item = 1, .crop = Apples, .sold = 10, .income = 1000});
    note(2, Start);
    line({.h = 2, .item = 2, .crop = Pears, .sold = 10, .income = 1000});
    auto h = blank<MrPayHRecord>(FileId::MrPayH);
    h.PayAutoNumber = 1;
    h.GrossAmount = h.TotalPaid = 2000;
    h.TotalAdjustments = 383.20;
    h.VatPaid = 16.80;
    h.NettIncome = 1600;
    add(FileId::MrPayH, h);
    for (const quint32 n : {1u, 2u}) {
        auto d = blank<MrPayDRecord>(FileId::MrPayD);
        d.PayAutoNumber = 1;
        d.DetailCostNumber = qint32(n);
        setText(d.DnNumber, QByteArray::number(1000 + n).constData());
        d.AmountPaid = 1000;
        setMoney(d.VatAmount, "140.00");
        d.NettAmount = 800;
        add(FileId::MrPayD, d);
        cost(1, n, 10, 1.40);
        cost(1, n, 50, 7.00);
    }
    {
        zrv01::trade::PaymentFileMarks marks;
        ASSERT_TRUE(marks.mark(1, 1));
        ASSERT_TRUE(marks.mark(1, 2));
    }

    ASSERT_EQ(run(crop(Apples)).outcome, CloseOffResult::Outcome::Completed);
    const auto lines = all<MrPayDRecord>(FileId::MrPayD);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(QByteArray(lines[0].DnNumber, 4), QByteArray("1002"));
    EXPECT_DOUBLE_EQ(rt::test::packed(lines[0].NettAmount), 800.00);
    EXPECT_EQ(all<MrPayCRecord>(FileId::MrPayC).size(), 2u);
    const auto headers = all<MrPayHRecord>(FileId::MrPayH);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_DOUBLE_EQ(rt::test::packed(headers[0].GrossAmount), 1000.00);
    EXPECT_DOUBLE_EQ(rt::test::packed(headers[0].TotalAdjustments), 191.60);
    EXPECT_DOUBLE_EQ(rt::test::packed(headers[0].VatPaid), 8.40);
    EXPECT_DOUBLE_EQ(rt::test::packed(headers[0].NettIncome), 800.00);
    // The closed note's line lost its mark with it.
    zrv01::trade::PaymentFileMarks marks;
    bool fromFile = true;
    MrPayDRecord gone = lines[0];
    gone.DetailCostNumber = 1;
    ASSERT_TRUE(marks.fromFile(gone, &fromFile));
    EXPECT_FALSE(fromFile);
}

// Note 1 has an apples line sold for 200.00 and a pears line sold for 100.00 and is paid 300.00 by
// one payment with a 30.00 cost; note 2 sold 6,000.00 of apples and 3,600.00 of pears, unpaid.
// Closing off apples leaves both notes with their pears: each keeps its payments while it keeps
// lines and is re-posted from what it keeps; closing off pears takes the payment with note 1.
// Note 1 holds plums and pears and is paid in full, with its commission; note 2 holds plums,
// sold, and pears not yet sold, and is unpaid. Closing off the pears leaves the paid note whole
// and names it, while the unpaid note loses its pears line and is re-posted from its plums: the
// notes still owe 10,450.00 and 0.00. The close-off of the plums then takes the paid note whole.
// Notes 1001 and 1002 of apples are paid by payments 1 (EFT9, with a cost) and 2. A form at
// another station holds EFT9 as being entered. Closing off the apples takes note 1002 with
// payment 2, and leaves EFT9 in place, whole, with note 1001, naming EFT9; once that form has
// gone, the next close-off takes them.
TEST_F(SeasonCloseOff, APaymentBeingEnteredIsLeftInPlaceWithItsNoteAndNamed)
{
    note(1, Start);
    line({.h = 1, .item = 1, .crop = Apples, .sold = 10, .income = 100});
    note(2, Start);
    line({.h = 2, .item = 2, .crop = Apples, .sold = 10, .income = 100});
    auto held = blank<MrPayHRecord>(FileId::MrPayH);
    held.PayAutoNumber = 1;
    setText(held.Reference, "EFT9");
    add(FileId::MrPayH, held);
    payLine(1, 1, 100);
    cost(1, 1, 10, 1.5);
    payment(2);
    payLine(2, 2, 100);
    paytest::Station form(m_dir.path(), {QStringLiteral("enter"), QStringLiteral("1")});
    ASSERT_EQ(form.line(), "HELD");

    CloseOffResult r = run(crop(Apples));
    ASSERT_EQ(r.outcome, CloseOffResult::Outcome::Completed) << r.error.toStdString();
    EXPECT_EQ(r.heldPayments, QStringList{QStringLiteral("EFT9")});
    EXPECT_EQ(r.paymentsRemoved, 1);
    const auto headers = all<MrPayHRecord>(FileId::MrPayH);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].PayAutoNumber, 1);
    EXPECT_EQ(all<MrPayDRecord>(FileId::MrPayD).size(), 1u);
    EXPECT_EQ(all<MrPayCRecord>(FileId::MrPayC).size(), 1u);
    const auto notes = all<MrDelNHRecord>(FileId::MrDelNH);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(rt::test::packed(notes[0].HAutoNumber), 1u);

    form.kill();
    r = run(crop(Apples));
    ASSERT_EQ(r.outcome, CloseOffResult::Outcome::Completed) << r.error.toStdString();
    EXPECT_TRUE(r.heldPayments.isEmpty());
    EXPECT_TRUE(all<MrPayHRecord>(FileId::MrPayH).empty());
    EXPECT_TRUE(all<MrPayDRecord>(FileId::MrPayD).empty());
    EXPECT_TRUE(all<MrPayCRecord>(FileId::MrPayC).empty());
    EXPECT_TRUE(all<MrDelNHRecord>(FileId::MrDelNH).empty());
}

// Notes 1001 and 1002 of apples are paid by payments 1 and 2. A form at another station has note
// 1001 open. Closing off the apples takes note 1002 with payment 2 and leaves note 1001 as it is,
// with its line and payment, naming it; once that form has gone, the next close-off takes it.
TEST_F(SeasonCloseOff, ANoteOpenInAFormAtAnotherStationIsLeftAsItIsAndNamed)
{
    for (const quint32 n : {1u, 2u}) {
        note(n, Start);
        line({.h = n, .item = qint32(n), .crop = Apples, .sold = 10, .income = 100});
        payment(qint32(n));
        payLine(qint32(n), n, 100);
    }
    paytest::Station form(m_dir.path(), {QStringLiteral("opennote"), QStringLiteral("1")});
    ASSERT_EQ(form.line(), "HELD");

    CloseOffResult r = run(crop(Apples));
    ASSERT_EQ(r.outcome, CloseOffResult::Outcome::Completed) << r.error.toStdString();
    EXPECT_EQ(r.heldNotes, QStringList{QStringLiteral("1001")});
    EXPECT_EQ(r.notesRemoved, 1);
    EXPECT_EQ(r.linesRemoved, 1);
    const auto notes = all<MrDelNHRecord>(FileId::MrDelNH);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(rt::test::packed(notes[0].HAutoNumber), 1u);
    const auto lines = all<MrDelNDRecord>(FileId::MrDelND);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(rt::test::packed(lines[0].Posted), 0) << "not offered to the history";
    const auto headers = all<MrPayHRecord>(FileId::MrPayH);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].PayAutoNumber, 1);

    form.kill();
    r = run(crop(Apples));
    ASSERT_EQ(r.outcome, CloseOffResult::Outcome::Completed) << r.error.toStdString();
    EXPECT_TRUE(r.heldNotes.isEmpty());
    EXPECT_TRUE(all<MrDelNHRecord>(FileId::MrDelNH).empty());
    EXPECT_TRUE(all<MrDelNDRecord>(FileId::MrDelND).empty());
    EXPECT_TRUE(all<MrPayHRecord>(FileId::MrPayH).empty());
}

// A note found open in a form at another station stays held for the whole run, though its form
// closes half-way: the pack-store pass, which meets pack store 5's note 1 again, leaves it with its
// line as the result says.
TEST_F(SeasonCloseOff, ANoteFoundOpenInAFormStaysHeldForTheRestOfTheRun)
{
    auto store = blank<MrPStoreRecord>(FileId::MrPStore);
    store.StoreNumber = 5;
    add(FileId::MrPStore, store);
    for (const quint32 n : {1u, 2u}) {
        note(n, Start + 2, 1, "0", 5);
        line({.h = n, .item = qint32(n), .crop = Pears});
    }
    paytest::Station form(m_dir.path(), {QStringLiteral("opennote"), QStringLiteral("1")});
    ASSERT_EQ(form.line(), "HELD");

    CloseOffProgress progress;
    progress.onStep = [&form](qint64 done) {   // the form closes once note 1 was found held
        if (done == 2)
            form.kill();
    };
    const CloseOffResult r = zrv04::closeOffSeason(crop(Pears), progress);
    ASSERT_EQ(r.outcome, CloseOffResult::Outcome::Completed) << r.error.toStdString();
    EXPECT_EQ(r.heldNotes, QStringList{QStringLiteral("1001")});
    const auto notes = all<MrDelNHRecord>(FileId::MrDelNH);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(rt::test::packed(notes[0].HAutoNumber), 1u);
    const auto lines = all<MrDelNDRecord>(FileId::MrDelND);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(rt::test::packed(lines[0].ItemAutoNumber), 1);
    EXPECT_EQ(rt::test::packed(lines[0].Posted), 0) << "not offered to the history";
}

TEST_F(SeasonCloseOff, APaidNoteOfTwoCropsStaysWholeUntilItsLastCropIsClosedOff)
{
    constexpr quint32 Plums = 3;
    note(1, Start, 1, "0");
    line({.h = 1, .item = 1, .crop = Plums, .loaded = 100, .sold = 100, .income = 12000});
    line({.h = 1, .item = 2, .crop = Pears, .loaded = 100, .sold = 100, .income = 12000});
    sale(1, 1, Plums, 100, 12000.00, 0);
    sale(1, 2, Pears, 100, 12000.00, 0);
    payment(1);
    payLine(1, 1, 24000.00);
    cost(1, 1, 1200.00, 0);
    posted(1, 24000.00, 0, 24000.00);
    note(2, Start, 1, "10450.00");
    line({.h = 2, .item = 3, .crop = Plums, .loaded = 95, .sold = 95, .income = 10450});
    line({.h = 2, .item = 4, .crop = Pears, .loaded = 40});
    sale(2, 3, Plums, 95, 10450.00, 0);
    posted(2, 10450.00, 0, 0);

    CloseOffOptions o = crop(Pears);
    o.leaveUnpaid = false;
    CloseOffResult result = run(o);
    ASSERT_EQ(result.outcome, CloseOffResult::Outcome::Completed) << result.error.toStdString();
    EXPECT_EQ(result.keptWhole, QStringList{QStringLiteral("1001")});

    auto notes = all<MrDelNHRecord>(FileId::MrDelNH);
    ASSERT_EQ(notes.size(), 2u);
    const MrDelNHRecord &paid = rt::test::packed(notes[0].HAutoNumber) == 1u ? notes[0] : notes[1];
    const MrDelNHRecord &unpaid = rt::test::packed(notes[0].HAutoNumber) == 1u ? notes[1] : notes[0];
    EXPECT_DOUBLE_EQ(rt::test::packed(paid.TotalSales), 24000.00);
    EXPECT_DOUBLE_EQ(rt::test::packed(paid.TotalPaid), 24000.00);
    EXPECT_EQ(money(paid.TotalOutstanding), QStringLiteral("0.00"));
    EXPECT_DOUBLE_EQ(rt::test::packed(unpaid.TotalSales), 10450.00);
    EXPECT_EQ(money(unpaid.TotalOutstanding), QStringLiteral("10450.00"));
    // Note 1 keeps both lines, the pears one marked as in the history; note 2 only its plums.
    auto lines = all<MrDelNDRecord>(FileId::MrDelND);
    ASSERT_EQ(lines.size(), 3u);
    for (const auto &l : lines) {
        EXPECT_NE(rt::test::packed(l.ItemAutoNumber), 4);
        EXPECT_EQ(rt::test::packed(l.Posted), rt::test::packed(l.ItemAutoNumber) == 2 ? 1 : 0);
    }
    EXPECT_EQ(all<MrSAdvRecord>(FileId::MrSAdv).size(), 3u);
    EXPECT_EQ(all<MrPayHRecord>(FileId::MrPayH).size(), 1u);
    EXPECT_EQ(all<MrPayDRecord>(FileId::MrPayD).size(), 1u);
    ASSERT_EQ(all<MrPayCRecord>(FileId::MrPayC).size(), 1u);
    EXPECT_DOUBLE_EQ(rt::test::packed(all<MrPayCRecord>(FileId::MrPayC)[0].CostAmount), 1200.00);
    auto history = all<MrHistRecord>(FileId::MrHist);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(money(history[0].SalesIncome), QStringLiteral("12000.00"));

    // No crop on note 1 is open any more: it goes whole. Note 2, unpaid, stays this time.
    o.cropNumber = Plums;
    o.leaveUnpaid = true;
    result = run(o);
    ASSERT_EQ(result.outcome, CloseOffResult::Outcome::Completed) << result.error.toStdString();
    EXPECT_TRUE(result.keptWhole.isEmpty());
    notes = all<MrDelNHRecord>(FileId::MrDelNH);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(rt::test::packed(notes[0].HAutoNumber), 2u);
    EXPECT_EQ(money(notes[0].TotalOutstanding), QStringLiteral("10450.00"));
    lines = all<MrDelNDRecord>(FileId::MrDelND);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(rt::test::packed(lines[0].ItemAutoNumber), 3);
    const auto advices = all<MrSAdvRecord>(FileId::MrSAdv);
    ASSERT_EQ(advices.size(), 1u);
    EXPECT_EQ(rt::test::packed(advices[0].ItemAutoNumber), 3);
    EXPECT_TRUE(all<MrPayHRecord>(FileId::MrPayH).empty());
    EXPECT_TRUE(all<MrPayDRecord>(FileId::MrPayD).empty());
    EXPECT_TRUE(all<MrPayCRecord>(FileId::MrPayC).empty());
    // The pears are not counted twice; the plums of both notes are in.
    history = all<MrHistRecord>(FileId::MrHist);
    ASSERT_EQ(history.size(), 2u);
    for (const auto &h : history)
        EXPECT_EQ(money(h.SalesIncome),
                  rt::test::packed(h.CropNumber) == Pears ? QStringLiteral("12000.00") : QStringLiteral("22450.00"));
}

// An unpaid note of two crops loses the closed crop's lines and is re-posted from the rest.
TEST_F(SeasonCloseOff, AnUnpaidNoteOfTwoCropsIsRepostedFromTheLinesItKeeps)
{
    note(2, Start, 1, "9600.00");
    line({.h = 2, .item = 3, .crop = Apples, .loaded = 600, .sold = 600, .income = 6000});
    line({.h = 2, .item = 4, .crop = Pears, .loaded = 360, .sold = 360, .income = 3600});
    sale(2, 3, Apples, 600, 6000.00, 0);
    sale(2, 4, Pears, 360, 3600.00, 0);
    posted(2, 9600.00, 0, 0);
    CloseOffOptions o = crop(Apples);
    o.leaveUnpaid = false;
    const CloseOffResult result = run(o);
    ASSERT_EQ(result.outcome, CloseOffResult::Outcome::Completed) << result.error.toStdString();
    EXPECT_TRUE(result.keptWhole.isEmpty());
    const auto notes = all<MrDelNHRecord>(FileId::MrDelNH);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_DOUBLE_EQ(rt::test::packed(notes[0].TotalSales), 3600.00);
    EXPECT_EQ(money(notes[0].TotalOutstanding), QStringLiteral("3600.00"));
}

// A note of plums (sold for 10,413.00) on land A and pears (not yet sold) on land B, closed off
// for the pears, by crop or by land, with unpaid notes not left. Whether the note goes whole
// depends on whether it is paid and on whether its plums line is still open:
//  - unpaid: it loses the pears line only, kept plums line or not, and is re-posted from its
//    plums: it still owes 10,413.00 (sales 10,413.00 less nothing paid or deducted);
//  - paid in full by one payment of 10,413.00, plums still open: left whole and named, its pears
//    line marked as in the history;
//  - paid, plums kept by an earlier close-off (already in the history): no line on it is open,
//    so it goes whole with its payment.
TEST_F(SeasonCloseOff, ANoteGoesWholeOnlyWhenPaidAndNoLineOnItIsStillOpen)
{
    constexpr quint32 Plums = 3;
    struct Case
    {
        bool byLand, paid, plumsKept;
        bool noteStays;
        std::vector<qint32> linesLeft;
        QString owed;   // the note's outstanding amount, when it stays
    };
    const Case cases[] = {
        {false, false, false, true, {1}, QStringLiteral("10413.00")},
        {false, false, true, true, {1}, QStringLiteral("10413.00")},
        {true, false, false, true, {1}, QStringLiteral("10413.00")},
        {true, false, true, true, {1}, QStringLiteral("10413.00")},
        {false, true, false, true, {1, 2}, QStringLiteral("0.00")},
        {false, true, true, false, {}, {}},
        {true, true, false, true, {1, 2}, QStringLiteral("0.00")},
        {true, true, true, false, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "by land " << c.byLand << ", paid " << c.paid << ", plums kept "
                                        << c.plumsKept);
        for (const FileId id : {FileId::MrDelNH, FileId::MrDelND, FileId::MrSAdv, FileId::MrPayH, FileId::MrPayD,
                                FileId::MrPayC, FileId::MrHist}) {
            rt::RecordFile f(zrv01::fileDecl(id));
            ASSERT_TRUE(f.open());
            ASSERT_TRUE(f.empty());
        }
        note(2, Start, 1, c.paid ? "0.00" : "10413.00");
        line({.h = 2, .item = 1, .crop = Plums, .land = LandA, .loaded = 95, .sold = 95, .income = 10413});
        line({.h = 2, .item = 2, .crop = Pears, .land = LandB, .loaded = 40});
        sale(2, 1, Plums, 95, 10413.00, 0);
        if (c.plumsKept) {
            MrDelNDRecord l;
            rt::RecordFile f(zrv01::fileDecl(FileId::MrDelND), &l);
            ASSERT_TRUE(f.open());
            l.ItemAutoNumber = 1;
            ASSERT_TRUE(f.get(DELND_ITEMAUTONUMBERKEY));
            l.Posted = 1;
            ASSERT_TRUE(f.put());
        }
        if (c.paid) {
            payment(1);
            payLine(1, 2, 10413.00);
        }
        posted(2, 10413.00, 0, c.paid ? 10413.00 : 0);

        CloseOffOptions o = crop(c.byLand ? 0 : Pears);
        o.landNumber = c.byLand ? LandB : 0;
        o.leaveUnpaid = false;
        const CloseOffResult result = run(o);
        ASSERT_EQ(result.outcome, CloseOffResult::Outcome::Completed) << result.error.toStdString();
        EXPECT_EQ(result.keptWhole.size(), c.paid && !c.plumsKept ? 1 : 0);

        const auto notes = all<MrDelNHRecord>(FileId::MrDelNH);
        ASSERT_EQ(notes.size(), c.noteStays ? 1u : 0u);
        if (c.noteStays) {
            EXPECT_EQ(money(notes[0].TotalOutstanding), c.owed);
        }
        std::vector<qint32> left;
        for (const auto &l : all<MrDelNDRecord>(FileId::MrDelND))
            left.push_back(rt::test::packed(l.ItemAutoNumber));
        EXPECT_EQ(left, c.linesLeft);
        // The plums' advice stays with its line.
        EXPECT_EQ(all<MrSAdvRecord>(FileId::MrSAdv).size(), c.noteStays ? 1u : 0u);
        EXPECT_EQ(all<MrPayHRecord>(FileId::MrPayH).size(), c.paid && c.noteStays ? 1u : 0u);
    }
}

// Reconciliation 1 links note 1's apple line and note 2's only line; reconciliation 2 links note
// 1's pear line. Note 1's note counts where its first linked line is. Closing off the apples
// leaves reconciliation 1 nothing, and note 1's note moves to reconciliation 2: each stored
// amount due is what the reconciliation's form works out from what it still holds.
TEST_F(SeasonCloseOff, AReconciliationThatLosesLinesHasItsAmountDueWrittenAgain)
{
    note(1, Start);
    line({.h = 1, .item = 1, .crop = Apples, .loaded = 10, .recon = 1, .transport = 280.00, .transportVat = 42.00});
    line({.h = 1, .item = 2, .crop = Pears, .loaded = 10, .recon = 2, .transport = 130.00, .transportVat = 17.50});
    note(2, Start);
    line({.h = 2, .item = 3, .crop = Apples, .loaded = 10, .recon = 1, .transport = 100.00, .transportVat = 15.00});
    auto n = blank<MrDNNoteRecord>(FileId::MrDNNote);
    n.HAutoNumber = 1;
    setText(n.NoteCode, "FU");
    setMoney(n.Amount, "20.00");
    add(FileId::MrDNNote, n);
    reconciliation(1, "457.00");
    reconciliation(2, "147.50");
    const CloseOffOptions o = applesDiscarded();
    const CloseOffResult result = run(o);
    ASSERT_EQ(result.outcome, CloseOffResult::Outcome::Completed) << result.error.toStdString();
    ASSERT_EQ(all<MrDelNDRecord>(FileId::MrDelND).size(), 1u);
    const auto recons = all<MrReconRecord>(FileId::MrRecon);
    ASSERT_EQ(recons.size(), 2u);
    EXPECT_EQ(money(recons[0].AmountDue), QStringLiteral("0.00"));
    EXPECT_EQ(money(recons[1].AmountDue), QStringLiteral("167.50"));   // 130.00 + 17.50 + 20.00
}

// The same close-off, with the lines of note 1 unreadable when the run looks for the
// reconciliations that link them: it stops with the reason and keeps nothing, where it used to
// end as done with both reconciliations' amounts due left as they were.
TEST_F(SeasonCloseOff, AReconciliationWhoseLinesCannotBeReadStopsTheRun)
{
    note(1, Start);
    line({.h = 1, .item = 1, .crop = Apples, .loaded = 10, .recon = 1, .transport = 280.00, .transportVat = 42.00});
    line({.h = 1, .item = 2, .crop = Pears, .loaded = 10, .recon = 2, .transport = 130.00, .transportVat = 17.50});
    reconciliation(1, "322.00");
    reconciliation(2, "147.50");
    const CloseOffOptions o = applesDiscarded();
    CloseOffResult result;
    {
        // The run reads note 1's lines by note twice: to see whether it keeps lines still open,
        // then, before its apple line goes, for the reconciliations that link them.
        int reads = 0;
        const rt::test::FailingReads failing([&reads](const QByteArray &sql) {
            return sql.contains("FROM main.\"MRDELND\" WHERE \"HAutoNumber\" >= ") && ++reads == 2;
        });
        result = run(o);
        EXPECT_EQ(failing.failed(), 1);
    }
    EXPECT_EQ(result.outcome, CloseOffResult::Outcome::Failed);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(all<MrDelNDRecord>(FileId::MrDelND).size(), 2u);
    const auto recons = all<MrReconRecord>(FileId::MrRecon);
    ASSERT_EQ(recons.size(), 2u);
    EXPECT_EQ(money(recons[0].AmountDue), QStringLiteral("322.00"));
    EXPECT_EQ(money(recons[1].AmountDue), QStringLiteral("147.50"));
}

TEST_F(SeasonCloseOff, PackStoreNotesGoWithWhatHangsOnThemAndTheirPalletsAreFreed)
{
    auto store = blank<MrPStoreRecord>(FileId::MrPStore);
    store.StoreNumber = 5;
    add(FileId::MrPStore, store);
    note(1, Start + 2, 1, "0", 5);
    line({.h = 1, .item = 1, .crop = Pears});
    advice(1);
    pallet("P1", 1, 1);
    pallet("P2", 1, 0);
    auto memo = blank<MrDNNoteRecord>(FileId::MrDNNote);
    memo.HAutoNumber = 1;
    add(FileId::MrDNNote, memo);
    payment(1);
    payLine(1, 1, 10);
    note(2, Start + 2, 1, "0", 5);   // an empty note of the store in the season goes too
    note(3, Start - 50, 1, "0", 5);  // a store's note of another season stays
    line({.h = 3, .item = 3});
    note(4, Start + 3);              // a land's note with one line packed out of the store
    line({.h = 4, .item = 4, .store = 5});
    line({.h = 4, .item = 5});

    CloseOffOptions o = crop(0);
    ASSERT_EQ(run(o).outcome, CloseOffResult::Outcome::Completed);
    std::vector<quint32> notes;
    for (const auto &n : all<MrDelNHRecord>(FileId::MrDelNH))
        notes.push_back(rt::test::packed(n.HAutoNumber));
    EXPECT_EQ(notes, (std::vector<quint32>{3, 4}));
    std::vector<qint32> lines;
    for (const auto &l : all<MrDelNDRecord>(FileId::MrDelND))
        lines.push_back(rt::test::packed(l.ItemAutoNumber));
    EXPECT_EQ(lines, (std::vector<qint32>{3, 5}));
    EXPECT_TRUE(all<MrSAdvRecord>(FileId::MrSAdv).empty());
    EXPECT_TRUE(all<MrDNNoteRecord>(FileId::MrDNNote).empty());
    EXPECT_TRUE(all<MrPayDRecord>(FileId::MrPayD).empty());
    EXPECT_TRUE(all<MrPayHRecord>(FileId::MrPayH).empty());
    for (const auto &p : all<MrPalletRecord>(FileId::MrPallet)) {
        EXPECT_EQ(rt::test::packed(p.HAutoNumber), 0u);
        EXPECT_EQ(rt::test::packed(p.ItemAutoNumber), 0);
        EXPECT_EQ(rt::test::packed(p.MarkRecord), 0);
    }
}

// The pack stores' deliveries of the season are closed off like the chosen crop's own lines:
// only that crop's, each counted into the history once; with no crop or land chosen, every
// crop's, into the history as well.
TEST_F(SeasonCloseOff, PackStoreDeliveriesOfOtherCropsStayAndWhatGoesIsInTheHistory)
{
    auto store = blank<MrPStoreRecord>(FileId::MrPStore);
    store.StoreNumber = 5;
    add(FileId::MrPStore, store);
    note(1, Start + 2, 3, "0", 5);   // a paid pears delivery of the store
    line({.h = 1, .item = 1, .crop = Pears, .land = LandB, .loaded = 8, .sold = 8, .income = 100, .store = 5});
    advice(1);
    payment(1);
    payLine(1, 1, 100);
    note(2, Start + 3, 3, "0", 5);   // an apples delivery of the store
    line({.h = 2, .item = 2, .loaded = 12, .sold = 10, .income = 250, .destroyed = 1, .shortQty = 1, .store = 5});
    advice(2);

    CloseOffOptions o = crop(Apples);
    ASSERT_TRUE(o.closePackStores);
    CloseOffResult result = run(o);
    ASSERT_EQ(result.outcome, CloseOffResult::Outcome::Completed) << result.error.toStdString();
    auto history = all<MrHistRecord>(FileId::MrHist);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(rt::test::packed(history[0].CropNumber), Apples);
    EXPECT_EQ(rt::test::packed(history[0].AgentNumber), 3u);
    EXPECT_DOUBLE_EQ(rt::test::packed(history[0].QtyLoaded), 12);
    EXPECT_DOUBLE_EQ(rt::test::packed(history[0].QtySold), 10);
    EXPECT_DOUBLE_EQ(rt::test::packed(history[0].Destroyed), 1);
    EXPECT_DOUBLE_EQ(rt::test::packed(history[0].QtyShort), 1);
    EXPECT_EQ(money(history[0].SalesIncome), QStringLiteral("250.00"));
    EXPECT_EQ(money(history[0].AveIncome), QStringLiteral("25.00"));
    // The pears note stays whole: its line, advice and payment.
    const auto notes = all<MrDelNHRecord>(FileId::MrDelNH);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(rt::test::packed(notes[0].HAutoNumber), 1u);
    const auto lines = all<MrDelNDRecord>(FileId::MrDelND);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(rt::test::packed(lines[0].ItemAutoNumber), 1);
    const auto advices = all<MrSAdvRecord>(FileId::MrSAdv);
    ASSERT_EQ(advices.size(), 1u);
    EXPECT_EQ(rt::test::packed(advices[0].ItemAutoNumber), 1);
    EXPECT_EQ(all<MrPayDRecord>(FileId::MrPayD).size(), 1u);
    EXPECT_EQ(all<MrPayHRecord>(FileId::MrPayH).size(), 1u);

    // Neither crop nor land: the pears delivery goes, and into the history.
    result = run(crop(0));
    ASSERT_EQ(result.outcome, CloseOffResult::Outcome::Completed) << result.error.toStdString();
    EXPECT_TRUE(all<MrDelNHRecord>(FileId::MrDelNH).empty());
    EXPECT_TRUE(all<MrDelNDRecord>(FileId::MrDelND).empty());
    EXPECT_TRUE(all<MrSAdvRecord>(FileId::MrSAdv).empty());
    EXPECT_TRUE(all<MrPayDRecord>(FileId::MrPayD).empty());
    history = all<MrHistRecord>(FileId::MrHist);
    ASSERT_EQ(history.size(), 2u);
    const MrHistRecord &pears = rt::test::packed(history[0].CropNumber) == Pears ? history[0] : history[1];
    EXPECT_EQ(rt::test::packed(pears.CropNumber), Pears);
    EXPECT_EQ(rt::test::packed(pears.LandNumber), LandB);
    EXPECT_EQ(rt::test::packed(pears.AgentNumber), 3u);
    EXPECT_DOUBLE_EQ(rt::test::packed(pears.QtyLoaded), 8);
    EXPECT_DOUBLE_EQ(rt::test::packed(pears.QtySold), 8);
    EXPECT_EQ(money(pears.SalesIncome), QStringLiteral("100.00"));
    EXPECT_EQ(money(pears.AveIncome), QStringLiteral("12.50"));
}

TEST_F(SeasonCloseOff, AMissingNoteIsNamedInCropModeOnly)
{
    line({.h = 9, .item = 1, .crop = Apples, .land = LandA});
    CloseOffResult result = run(crop(Apples));
    ASSERT_EQ(result.outcome, CloseOffResult::Outcome::Completed) << result.error.toStdString();
    EXPECT_EQ(result.notices, QStringList{QStringLiteral("Cannot find Delivery # 1009      ")});
    CloseOffOptions byLand = crop(0);
    byLand.landNumber = LandA;
    result = run(byLand);
    EXPECT_TRUE(result.notices.isEmpty());
    EXPECT_EQ(all<MrDelNDRecord>(FileId::MrDelND).size(), 1u);
}

TEST_F(SeasonCloseOff, ACancelledRunChangesNothing)
{
    auto store = blank<MrPStoreRecord>(FileId::MrPStore);
    store.StoreNumber = 5;
    add(FileId::MrPStore, store);
    for (quint32 h = 1; h <= 40; ++h) {
        note(h, Start + qint32(h), 1 + h % 3, "0", h % 5 == 0 ? 5 : 0);
        for (qint32 i = 0; i < 3; ++i) {
            const qint32 item = qint32(h) * 10 + i;
            line({.h = h, .item = item, .crop = i == 2 ? Pears : Apples, .land = LandA + h % 2, .sold = 1, .income = 2});
            advice(item);
        }
        payment(qint32(h));
        payLine(qint32(h), h, 6);
    }
    note(99, Start);   // an empty note
    const QByteArray before = snapshot();
    for (const qint64 at : {qint64(1), qint64(60), qint64(150)}) {
        SCOPED_TRACE(at);
        CloseOffProgress progress;
        progress.onStep = [&progress, at](qint64 done) {
            if (done == at)
                progress.cancel = true;
        };
        const CloseOffResult result = zrv04::closeOffSeason(crop(Apples), progress);
        EXPECT_EQ(result.outcome, CloseOffResult::Outcome::Cancelled);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(SeasonCloseOff, OnlyOneCloseOffHoldsADataSet)
{
    auto first = zrv04::CloseOffLock::take(m_dir.path());
    ASSERT_TRUE(first);
    EXPECT_FALSE(zrv04::CloseOffLock::take(m_dir.path()));
    EXPECT_FALSE(zrv04::CloseOffLock::take(m_dir.path() + QStringLiteral("/.")));
    rt::test::TempDir other;
    EXPECT_TRUE(zrv04::CloseOffLock::take(other.path()));
    first.reset();
    EXPECT_TRUE(zrv04::CloseOffLock::take(m_dir.path()));
}

} // namespace
