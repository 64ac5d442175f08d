// The deduction-date update over a small data set built here: cost lines dated, payment totals
// worked out again from the lines, advices given their line's codes; a second run changes
// nothing and a cancelled run nothing at all.
#include "production/deductiondates.h"

#include <cstring>
#include <functional>
#include <vector>

#include <QDir>

#include <gtest/gtest.h>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/tradefiles.h"
#include "runtime/records/references.h"
#include "runtime/core/workerthread.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/tempdir.h"

namespace {

using zrv01::FileId;
using zrv06::DeductDatesProgress;
using zrv06::DeductDatesResult;

constexpr qint32 June14 = 80250;

template<typename Record>
void add(FileId id, const std::function<void(Record &)> &fill)
{
    Record rec;
    rt::RecordFile f(zrv01::fileDecl(id), &rec);
    ASSERT_TRUE(f.open());
    f.clearBuffer();
    fill(rec);
    // Advices and costs are stored as they stand, their delivery lines on file or not.
    const rt::ReferencesNotChecked asStored;
    ASSERT_TRUE(f.add()) << f.label().toStdString() << " " << f.errorText().toStdString();
}

template<typename Record>
std::vector<Record> all(FileId id, int key)
{
    std::vector<Record> out;
    Record rec;
    rt::RecordFile f(zrv01::fileDecl(id), &rec);
    EXPECT_TRUE(f.open());
    f.set(key);
    while (f.next())
        out.push_back(rec);
    return out;
}

QByteArray snapshot()
{
    QByteArray out;
    for (FileId id : {FileId::MrPayH, FileId::MrPayC, FileId::MrPayD, FileId::MrDelND, FileId::MrSAdv}) {
        const rt::FileDecl &decl = zrv01::fileDecl(id);
        QByteArray buffer(decl.recordSize, '\0');
        rt::RecordFile f(decl, buffer.data());
        EXPECT_TRUE(f.open());
        f.set(-1);
        while (f.next())
            out += buffer;
    }
    return out;
}

class DeductionDates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        // Payment 1 of June 14: lines of 1000.00 and 500.00, costs 80.00 (VAT 12.00) and 20.00
        // (VAT 3.00). Payment 2: a line of 300.00 and no costs. Payment 3: a cost of 50.00 (VAT
        // 7.50) and no lines. Every stored total is stale.
        const struct { qint32 pay, date; } payments[] = {{1, June14}, {2, June14 + 1}, {3, June14 + 2}};
        for (const auto &p : payments)
            add<MrPayHRecord>(FileId::MrPayH, [p](MrPayHRecord &h) {
                h.PayAutoNumber = p.pay;
                h.DatePaid = p.date;
                h.TotalPaid = h.TotalAdjustments = h.VatPaid = h.NettIncome = 999;
            });
        // Lines as the payment form numbers them, from 1, with their costs linked to them.
        const struct { qint32 pay; const char *note; qint32 link; double amount; } lines[] = {
            {1, "D1", 1, 1000}, {1, "D2", 2, 500}, {2, "D3", 1, 300}};
        for (const auto &l : lines)
            add<MrPayDRecord>(FileId::MrPayD, [l](MrPayDRecord &d) {
                d.PayAutoNumber = l.pay;
                std::memcpy(d.DnNumber, l.note, 2);
                d.DetailCostNumber = l.link;
                d.AmountPaid = l.amount;
            });
        const struct { qint32 pay; const char *note; qint32 link; double cost, vat; } costs[] = {
            {1, "D1", 1, 80, 12}, {1, "D2", 2, 20, 3}, {3, "D4", 1, 50, 7.5}};
        for (const auto &c : costs)
            add<MrPayCRecord>(FileId::MrPayC, [c](MrPayCRecord &r) {
                r.PayAutoNumber = c.pay;
                std::memcpy(r.DnNumber, c.note, 2);
                r.DetailCostNumber = c.link;
                r.CostAmount = c.cost;
                r.VatPart = c.vat;
                r.TranDate = 1;
            });
        // Line 5 is apples (crop 2), grade 3, pack 4; its advice still names nothing. The advice
        // of item 9 has no line and keeps its codes.
        add<MrDelNDRecord>(FileId::MrDelND, [](MrDelNDRecord &d) {
            d.ItemAutoNumber = 5;
            d.CropNumber = 2;
            d.GradeNumber = 3;
            d.PackNumber = 4;
        });
        for (qint32 item : {5, 9})
            add<MrSAdvRecord>(FileId::MrSAdv, [item](MrSAdvRecord &a) {
                a.ItemAutoNumber = item;
                if (item == 9)
                    a.CropNumber = a.GradeNumber = a.PackNumber = 7;
            });
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

    rt::test::TempDir m_dir;
    QString m_previous;
};

TEST_F(DeductionDates, CostsTakeThePaymentDateAndTotalsComeFromTheLines)
{
    DeductDatesProgress progress;
    DeductDatesResult result;
    // As the window runs it: on a worker thread of its own.
    rt::runOnWorkerThread([&] { result = zrv06::updateDeductionDates(progress); }, {});
    ASSERT_EQ(result.outcome, DeductDatesResult::Outcome::Completed) << result.error.toStdString();
    EXPECT_EQ(progress.percent(), 100);

    const struct { double paid, adjustments, vat, nett; } expected[] = {
        {1500.00, 100.00, 15.00, 1385.00}, {300.00, 0, 0, 300.00}, {0, 50.00, 7.50, -57.50}};
    const auto payments = all<MrPayHRecord>(FileId::MrPayH, PAYH_PAYAUTONUMBERKEY);
    ASSERT_EQ(payments.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const MrPayHRecord h = payments[i];
        const double paid = h.TotalPaid, adjustments = h.TotalAdjustments, vat = h.VatPaid, nett = h.NettIncome;
        EXPECT_DOUBLE_EQ(paid, expected[i].paid);
        EXPECT_DOUBLE_EQ(adjustments, expected[i].adjustments);
        EXPECT_DOUBLE_EQ(vat, expected[i].vat);
        EXPECT_DOUBLE_EQ(nett, expected[i].nett);
    }
    std::vector<qint32> dates;
    for (const MrPayCRecord &c : all<MrPayCRecord>(FileId::MrPayC, PAYC_PAYAUTONUMBERKEY))
        dates.push_back(qint32(c.TranDate));
    EXPECT_EQ(dates, (std::vector<qint32>{June14, June14, June14 + 2}));

    std::vector<std::vector<quint32>> codes;
    for (const MrSAdvRecord &a : all<MrSAdvRecord>(FileId::MrSAdv, SADV_ITEMAUTONUMBERKEY))
        codes.push_back({a.CropNumber, a.GradeNumber, a.PackNumber});
    EXPECT_EQ(codes, (std::vector<std::vector<quint32>>{{2, 3, 4}, {7, 7, 7}}));

    // A second run works out the same figures again.
    const QByteArray once = snapshot();
    DeductDatesProgress again;
    EXPECT_EQ(zrv06::updateDeductionDates(again).outcome, DeductDatesResult::Outcome::Completed);
    EXPECT_EQ(snapshot(), once);
}

TEST_F(DeductionDates, ACancelledRunChangesNothing)
{
    const QByteArray before = snapshot();
    DeductDatesProgress progress;
    progress.cancel = true;
    const DeductDatesResult result = zrv06::updateDeductionDates(progress);
    EXPECT_EQ(result.outcome, DeductDatesResult::Outcome::Cancelled);
    EXPECT_EQ(result.payments, 0);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(DeductionDates, ADataSetWithoutPaymentsStillGivesTheAdvicesTheirCodes)
{
    {
        MrPayHRecord rec;
        rt::RecordFile f(zrv01::fileDecl(FileId::MrPayH), &rec);
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.empty());
    }
    DeductDatesProgress progress;
    const DeductDatesResult result = zrv06::updateDeductionDates(progress);
    ASSERT_EQ(result.outcome, DeductDatesResult::Outcome::Completed);
    EXPECT_EQ(result.payments, 0);
    EXPECT_EQ(result.advices, 1);
}

} // namespace
