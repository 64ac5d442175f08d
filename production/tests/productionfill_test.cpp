// The production views' fill over a small data set built here: which lines count in which view,
// how destroyed units and the average income differ between the views, the mass received by a
// pack store, and the totals beside the list.
#include "production/productionfill.h"

#include <cstring>
#include <functional>
#include <vector>

#include <QDir>

#include <gtest/gtest.h>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/tempdir.h"

namespace {

using zrv01::FileId;
using zrv06::ProductionView;

template<typename Record>
void add(FileId id, const std::function<void(Record &)> &fill)
{
    Record rec;
    rt::RecordFile f(zrv01::fileDecl(id), &rec);
    ASSERT_TRUE(f.open());
    f.clearBuffer();
    fill(rec);
    ASSERT_TRUE(f.add()) << f.label().toStdString() << " " << f.errorText().toStdString();
}

// A work row as the test compares it: its group and figures, averages to two decimals.
struct Row
{
    quint32 first, crop, grade;
    double loaded, sold, destroyed, shortQty, income, average, mass, extra;
    bool operator==(const Row &) const = default;
};

void PrintTo(const Row &r, std::ostream *os)
{
    *os << "{" << r.first << "," << r.crop << "," << r.grade << " loaded " << r.loaded << " sold " << r.sold
        << " destroyed " << r.destroyed << " short " << r.shortQty << " income " << r.income << " ave " << r.average
        << " mass " << r.mass << " extra " << r.extra << "}";
}

double twoDecimals(double v)
{
    return std::round(v * 100) / 100;
}

struct Line
{
    quint32 note, crop, land, grade;
    double loaded, sold, destroyed, rejected, shortQty, income;
    quint16 posted = 0;
    quint32 store = 0;
    double convMass = 0;
};

class ProductionFill : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        for (quint32 c : {1u, 2u})
            add<MrCropRecord>(FileId::MrCrop, [c](MrCropRecord &r) {
                r.CropNumber = c;
                std::memcpy(r.CropCode, c == 1 ? "AP" : "PE", 2);
            });
        const struct { quint32 number; double units; } lands[] = {{11, 5}, {12, 0}};
        for (const auto &l : lands)
            add<MrLandRecord>(FileId::MrLand, [l](MrLandRecord &r) {
                r.LandNumber = l.number;
                std::memcpy(r.LandCode, l.number == 11 ? "L11" : "L12", 3);
                std::memcpy(r.Description, l.number == 11 ? "Block 11" : "Block 12", 8);
                r.Units = l.units;
            });
        add<MrPStoreRecord>(FileId::MrPStore, [](MrPStoreRecord &r) {
            r.StoreNumber = 3;
            std::memcpy(r.StoreCode, "S3", 2);
        });
        add<MrPackRecord>(FileId::MrPack, [](MrPackRecord &r) {
            r.PackNumber = 1;
            std::memcpy(r.PackCode, "P1", 2);
            r.Units = 12.5;
        });
        // Note 1: agent 1 to market; note 2: agent 1, internal; note 3: agent 2 to market,
        // from store 3.
        const struct { quint32 h, agent; quint8 type; quint32 store; } notes[] = {
            {1, 1, 0, 0}, {2, 1, 1, 0}, {3, 2, 0, 3}};
        for (const auto &n : notes)
            add<MrDelNHRecord>(FileId::MrDelNH, [n](MrDelNHRecord &r) {
                r.HAutoNumber = n.h;
                r.DNNumber[0] = char('0' + n.h);
                r.AgentNumber = n.agent;
                r.DeliveryType = n.type;
                r.StoreNumber = n.store;
            });
        const Line lines[] = {
            // loaded 100, sold 80, destroyed 10, rejected 5, short 5, income 800.00
            {1, 1, 11, 1, 100, 80, 10, 5, 5, 800},
            // posted after a close-off: counts nowhere
            {1, 1, 11, 1, 50, 50, 0, 0, 0, 500, 1},
            // an internal delivery of pears: the land view only
            {2, 2, 12, 2, 10, 10, 0, 0, 0, 50},
            // from store 3 on a note that names it; the line itself names the store too
            {3, 1, 0, 1, 4, 4, 0, 0, 0, 40, 0, 3, 2},
        };
        qint32 item = 0;
        for (const Line &l : lines)
            add<MrDelNDRecord>(FileId::MrDelND, [&l, &item](MrDelNDRecord &r) {
                r.HAutoNumber = l.note;
                r.ItemAutoNumber = ++item;
                r.CropNumber = l.crop;
                r.LandNumber = l.land;
                r.GradeNumber = l.grade;
                r.PackNumber = 1;
                r.QtyLoaded = l.loaded;
                r.QtySold = l.sold;
                r.Destroyed = l.destroyed;
                r.ExportRejected = l.rejected;
                r.QtyShort = l.shortQty;
                r.SalesIncome = l.income;
                r.Posted = l.posted;
                r.StoreNumber = l.store;
                r.ConvMass = l.convMass;
            });
        ASSERT_TRUE(ACCESS_MrW50().open());
        ASSERT_TRUE(FCCLEARWORK());
    }
    void TearDown() override
    {
        ACCESS_MrW50().close();
        QDir::setCurrent(m_previous);
    }

    // The rows of a fill in W50:FULLCODEKEY order; `extra` is the yield (land) or what was
    // received (pack store).
    static std::vector<Row> fill(ProductionView view)
    {
        EXPECT_TRUE(FCCLEARWORK());
        std::vector<int> percents;
        EXPECT_EQ(zrv06::fillProduction(view, [&percents](int p) { percents.push_back(p); return true; }),
                  zrv06::FillOutcome::Completed);
        EXPECT_EQ(percents.empty() ? -1 : percents.back(), 100);
        std::vector<Row> rows;
        rt::RecordFile &work = ACCESS_MrW50().file();
        work.set(W50_FULLCODEKEY);
        while (work.next()) {
            const MrW50Record r = W50();
            const quint32 first = view == ProductionView::Crop ? r.AgentNumber
                                  : view == ProductionView::Land ? r.LandNumber
                                                                 : r.StoreNumber;
            const double extra = view == ProductionView::Land ? r.AveYield
                                 : view == ProductionView::PackStore ? r.ProdReceived
                                                                     : r.AveMassUnit;
            rows.push_back({first, r.CropNumber, r.GradeNumber, r.QtyLoaded, r.QtySold, r.QtyDestroyed, r.QtyShort,
                            r.SalesIncome, twoDecimals(r.AveIncome), r.ConvMass, twoDecimals(extra)});
        }
        return rows;
    }

    rt::test::TempDir m_dir;
    QString m_previous;
};

TEST_F(ProductionFill, EachViewCountsItsOwnLinesAndFigures)
{
    // Crop view: per agent, crop and grade; rejects are destroyed, the average is over sold plus
    // destroyed (800 / 95), the mass is loaded × 12.5 and "extra" the income per mass unit.
    EXPECT_EQ(fill(ProductionView::Crop), (std::vector<Row>{
                                              {1, 1, 1, 100, 80, 15, 5, 800, 8.42, 1250, 0.64},
                                              {2, 1, 1, 4, 4, 0, 0, 40, 10.00, 50, 0.80},
                                          }));
    // Land view: every unposted line of a land; destroyed without rejects, the average over
    // loaded units, the yield per hectare (none for a land without area).
    EXPECT_EQ(fill(ProductionView::Land), (std::vector<Row>{
                                              {11, 1, 1, 100, 80, 10, 5, 800, 8.00, 1250, 250},
                                              {12, 2, 2, 10, 10, 0, 0, 50, 5.00, 125, 0},
                                          }));
    // Pack-store view: the sold mass (4 × 12.5), the average over sold units, and as received
    // the converted mass of the lines of the notes naming the store, times the pack's mass.
    EXPECT_EQ(fill(ProductionView::PackStore), (std::vector<Row>{
                                                   {3, 1, 1, 4, 4, 0, 0, 40, 10.00, 50, 25},
                                               }));
}

TEST_F(ProductionFill, TotalsSumTheListedRowsAndTruncateTheProducedMass)
{
    for (const double mass : {10.6, 20.7})
        add<MrW50Record>(FileId::MrW50, [mass](MrW50Record &r) {
            r.CropNumber = 7;
            r.GradeNumber = mass < 15 ? 1 : 2;
            r.ConvMass = mass;
            r.SalesIncome = -5;
        });
    const zrv06::ProductionTotals crop = zrv06::sumWorkRows(W50_CROPNUMBERKEY, 7);
    EXPECT_EQ(crop.produced, 31);
    EXPECT_DOUBLE_EQ(crop.income, -10);
    const zrv06::ProductionTotals grade = zrv06::sumWorkRows(W50_GRADENUMBERKEY, 2);
    EXPECT_EQ(grade.produced, 20);
    EXPECT_EQ(zrv06::sumWorkRows(W50_CROPNUMBERKEY, 8).produced, 0);
}

TEST_F(ProductionFill, ACancelStopsTheFill)
{
    EXPECT_EQ(zrv06::fillProduction(ProductionView::Land, [](int) { return false; }), zrv06::FillOutcome::Cancelled);
}

} // namespace
