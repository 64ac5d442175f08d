// The pack store, harvester and packaging-used gatherers on real record files: which delivery
// lines count, the rows they fall in, the moisture weighted by received mass, and the sort codes
// of the packs; then their windows printing each report.
#include <gtest/gtest.h>

#include "analysis/analysisaccumulation.h"
#include "analysis/receivedanalysis.h"
#include "analysis/storereports.h"
#include "analysis/storewindows.h"
#include "analysis/zrv03library.h"
#include "base/services/workfilewriter.h"
#include "reportfixture.h"
#include "runtime/core/daynumber.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/packed.h"

namespace {

using antest::copied;
using antest::Line;
using rt::test::buttonIn;
using rt::test::pumpUntil;

// Checks the gatherers against figures worked out by hand, first on bare record rows, then on
// records written through the fixture. The gatherer tests drive the reading themselves: they step
// through or fetch records, call the add method for the record just read, and look the rows up by
// a key of four numbers whose unused parts are 0. The window tests share one path: fill() writes
// notes dated m_day, print() opens a window, sets its fields, prints and waits for the end, and
// the test then reads the captured previews or messages. Figures in the printed lines follow from
// the amounts in fill(), so a change there moves the expected texts.
constexpr qint32 Day = 80000;

// The mean must not be a plain average of the lines: (1000 x 12 + 500 x 15) / 1500 = 19500 / 1500
// = 13, where the unweighted mean would be 13.5. The other cases cover a total mass of 0, where
// the division has no answer.
TEST(ReceivedLine, MoistureIsTheMeanWeightedByReceivedMass)
{
    const struct
    {
        const char *name;
        std::vector<std::pair<double, float>> lines;   // received mass, moisture
        double moisture;
        double received;
    } cases[] = {
        {"1000 at 12 plus 500 at 15", {{1000, 12}, {500, 15}}, 13, 1500},
        {"a line without mass on a row without mass keeps it", {{0, 40}}, 0, 0},
        {"a line without mass keeps the row's", {{200, 10}, {0, 30}}, 10, 200},
        {"masses that cancel out give 0", {{100, 10}, {-100, 20}}, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a cleared row means the first line is weighed against a mass of 0, so its
        // own moisture becomes the mean.
        MrW50Record row = zrv03::clearedWorkRow();
        for (const auto &[mass, moisture] : c.lines) {
            // The braces zero every field, so only the values set below can reach the row.
            MrDelNDRecord line{};
            line.OwnQty = mass;
            line.OwnMoisture = moisture;
            // These three amounts are the same on each line, including those without mass, so the
            // sums below show whether a line was skipped.
            line.QtyLoaded = 2;
            line.ConvMass = 3;
            line.PieceAmount = 1.5;
            zrv03::addReceivedLine(row, line);
        }
        // A received row keeps its running moisture mean in QtyDestroyed, a field that holds
        // destroyed units in the sales analyses. The tolerance allows for rounding in the repeated
        // weighting.
        EXPECT_NEAR(copied(row.QtyDestroyed), c.moisture, 1e-9);
        EXPECT_DOUBLE_EQ(copied(row.ProdReceived), c.received);
        // Loaded units, converted mass and piece amount are plain sums that ignore the received
        // mass. Two lines give 4, 6 and 3 even when one of them has mass 0 and leaves the moisture
        // alone.
        const double lines = double(c.lines.size());
        EXPECT_DOUBLE_EQ(copied(row.QtyLoaded), 2 * lines);
        EXPECT_DOUBLE_EQ(copied(row.ConvMass), 3 * lines);
        EXPECT_DOUBLE_EQ(copied(row.CostAmount), 1.5 * lines);
    }
}

// Reads the stores from the data set into a store analysis of `choice`.
zrv03::StoreAnalysis storeAnalysis(int choice, qint32 start, qint32 end)
{
    // The choice and the period are fixed when the analysis is built; both ends of the period
    // belong to it.
    zrv03::StoreAnalysis a(choice, start, end);
    rt::RecordFile &stores = ACCESS_MrPStore().file();
    // Goes to the start in store code order, so that the loop visits the whole store file.
    stores.set(PSTORE_STORECODEKEY);
    // addStore() takes no argument and works on the store next() has just read, so nothing may
    // move the store file between the two. EXPECT is used because gtest's ASSERT macros return
    // without a value, which a function returning an analysis does not allow.
    while (stores.next())
        EXPECT_TRUE(a.addStore());
    return a;
}

// Choice 1 files a line under the store on the line, choice 3 under the store on the note's
// header. The records below make the two differ, so a mix-up of header and line shows as a wrong
// row.
TEST(StoreAnalysis, SalesCountEveryNoteOfTheStoreReceivedOnlyInternalDeliveriesIntoIt)
{
    antest::DataSet data;
    const quint32 s1 = data.store("S1", "Store one");
    const quint32 s2 = data.store("S2", "Store two");
    const quint32 crop = data.crop("MA", "Maize");
    const quint32 agent = data.agent("A1", "Agent");
    const quint32 pack = data.pack("B50", 50);
    // A market note with a line out of store 1; an internal delivery into store 1 whose line
    // carries store 2's number; one into store 2 dated outside the period though its line is in it.
    data.line(data.note(agent, "N1", Day), {.crop = crop, .pack = pack, .loaded = 10, .sold = 8, .destroyed = 1,
                                            .income = 90, .store = s1, .shortQty = 1});
    // The header names store 1 and the line store 2: choice 1 must put these 4 units under store
    // 2, choice 3 under store 1.
    data.line(data.internalNote(s1, "I1", Day + 5),
              {.crop = crop, .loaded = 4, .store = s2, .ownQty = 1000, .moisture = 12, .convMass = 900,
               .pieceAmount = 20});
    // The header is dated Day + 6 and the line Day. A gatherer that tested the line's date would
    // count these 7 units in the first period and give store 2 a total of 11 instead of 4.
    data.line(data.internalNote(s2, "I2", Day + 6),
              {.crop = crop, .loaded = 7, .store = s2, .ownQty = 500, .moisture = 15, .lineDate = Day});

    {
        const zrv03::StoreAnalysis a = storeAnalysis(1, Day, Day + 5);
        ASSERT_EQ(a.rows().size(), 2u);
        // The sales row is keyed by store and crop; the last two parts stay 0 for this choice. The
        // record is copied out of the result.
        const MrW50Record one = *a.rows().find({s1, crop, 0, 0});
        EXPECT_DOUBLE_EQ(copied(one.QtyLoaded), 10);
        EXPECT_DOUBLE_EQ(copied(one.QtySold), 8);
        EXPECT_DOUBLE_EQ(copied(one.QtyDestroyed), 1);
        EXPECT_DOUBLE_EQ(copied(one.QtyShort), 1);
        EXPECT_DOUBLE_EQ(copied(one.ConvMass), 450);   // (8 + 1) x 50
        EXPECT_DOUBLE_EQ(copied(one.AveIncome), 10);   // 90 / 9
        // Income over converted mass: 90 / 450.
        EXPECT_DOUBLE_EQ(copied(one.AveMassUnit), 0.2);
        // The internal delivery's line counts for the store on the line; nothing sold or converted.
        const MrW50Record two = *a.rows().find({s2, crop, 0, 0});
        EXPECT_DOUBLE_EQ(copied(two.QtyLoaded), 4);
        // Nothing was sold or destroyed here, so the divisors of both averages are 0; the averages
        // must come out as 0 and not as an invalid number.
        EXPECT_DOUBLE_EQ(copied(two.AveIncome), 0);
        EXPECT_DOUBLE_EQ(copied(two.AveMassUnit), 0);
        EXPECT_EQ(copied(two.StoreNumber), s2);
        // A row sums over the whole period, so it carries no date of its own.
        EXPECT_EQ(copied(two.Transdate), 0);
    }
    {
        // Received: the header's store and date decide; both ends of the period included.
        const zrv03::StoreAnalysis a = storeAnalysis(3, Day + 5, Day + 5);
        // Only I1 has a header dated Day + 5. Its row stands under store 1 although its line says
        // store 2.
        ASSERT_EQ(a.rows().size(), 1u);
        const MrW50Record r = *a.rows().find({s1, crop, 0, 0});
        EXPECT_DOUBLE_EQ(copied(r.ProdReceived), 1000);
        // The moisture again, kept in QtyDestroyed; with a single line the mean is that line's own
        // 12.
        EXPECT_DOUBLE_EQ(copied(r.QtyDestroyed), 12);
        // The received analysis takes the converted mass from the line, 900, and does not work it
        // out from units and pack mass as the sales analysis does.
        EXPECT_DOUBLE_EQ(copied(r.ConvMass), 900);
        EXPECT_DOUBLE_EQ(copied(r.CostAmount), 20);
        EXPECT_DOUBLE_EQ(copied(r.QtyLoaded), 4);
    }
    // I2 is found through its header date, although its line is dated six days earlier.
    EXPECT_EQ(storeAnalysis(3, Day + 6, Day + 6).rows().size(), 1u);
    // This period holds the market note N1 and the date on I2's line. Neither makes a row: the
    // note is not an internal delivery, and the line's date is not consulted.
    EXPECT_EQ(storeAnalysis(3, Day - 10, Day + 4).rows().size(), 0u);
}

// Written one after the other, store 1 with land 12 and store 11 with land 2 both read 112. Only a
// key that keeps its numbers apart gives them separate rows.
TEST(StoreAnalysis, RowsPerHarvesterAndPerLandCropAndGradeNeverMergeAcrossNumbers)
{
    antest::DataSet data;
    const quint32 crop = data.crop("MA", "Maize");
    const quint32 grade = data.grade(crop, "G1");
    // Store 1 with land 12 and store 11 with land 2: numbers that run together alike.
    std::vector<quint32> stores;
    std::vector<quint32> lands;
    // Twelve of each are needed to reach store 11 and land 12.
    for (int i = 1; i <= 12; ++i) {
        stores.push_back(data.store(QByteArray("S").append(QByteArray::number(i)).constData()));
        const QByteArray land = QByteArray("L").append(QByteArray::number(i));
        lands.push_back(data.land(land.constData(), 0, 0, land.constData()));
    }
    // The notes and keys below use the literals 1, 2, 11 and 12, which rely on numbers being given
    // out in order of creation. Stopping here keeps a change in that from showing as a puzzling
    // row mismatch.
    ASSERT_EQ(stores[10], 11u);
    ASSERT_EQ(lands[11], 12u);
    const qint16 h1 = data.harvester("H1", "Harvester one");
    const qint16 h2 = data.harvester("H2", "Harvester two");
    data.line(data.internalNote(1, "I1", Day), {.crop = crop, .grade = grade, .land = 12, .harvester = h1, .ownQty = 10});
    data.line(data.internalNote(11, "I2", Day), {.crop = crop, .grade = grade, .land = 2, .harvester = h1, .ownQty = 20});
    // Same store, land, crop and grade as I1 but another harvester, so it must join I1's row by
    // land and stand apart by harvester.
    const quint32 i3 = data.internalNote(1, "I3", Day);
    data.line(i3, {.crop = crop, .grade = grade, .land = 12, .harvester = h2, .ownQty = 5});

    // Choice 5 uses all four key parts: store, land, crop and grade. The first row holds 10 from
    // harvester one and 5 from harvester two.
    const zrv03::StoreAnalysis byLand = storeAnalysis(5, Day, Day);
    ASSERT_EQ(byLand.rows().size(), 2u);
    // Whichever harvester brought them in, one row per store, land, crop and grade.
    EXPECT_DOUBLE_EQ(copied(byLand.rows().find({1, 12, crop, grade})->ProdReceived), 15);
    EXPECT_DOUBLE_EQ(copied(byLand.rows().find({11, 2, crop, grade})->ProdReceived), 20);
    EXPECT_EQ(copied(byLand.rows().find({11, 2, crop, grade})->LandNumber), 2u);

    // Choice 4 is keyed by store, harvester and crop, and the grade is left at 0.
    const zrv03::StoreAnalysis byHarvester = storeAnalysis(4, Day, Day);
    // The three rows are store 1 with each of the two harvesters, and store 11 with harvester one.
    ASSERT_EQ(byHarvester.rows().size(), 3u);
    EXPECT_DOUBLE_EQ(copied(byHarvester.rows().find({1, h2, crop, 0})->ProdReceived), 5);
    EXPECT_EQ(copied(byHarvester.rows().find({1, h2, crop, 0})->PickByCode), h2);
}

// Each excluded note carries a mass or crop that would be noticed: 9999 from the market note would
// swell the maize row, and wheat from a note outside the period would add a second row.
TEST(HarvesterAnalysis, CountsInternalDeliveriesInThePeriodByTheirHeaderDate)
{
    antest::DataSet data;
    const quint32 maize = data.crop("MA", "Maize");
    const quint32 wheat = data.crop("WH", "Wheat");
    const quint32 s1 = data.store("S1", "One");
    const quint32 s2 = data.store("S2", "Two");
    const qint16 h = data.harvester("H1", "Harvester one");
    const qint16 other = data.harvester("H2", "Harvester two");
    // One crop into two stores gives one row; a market note never counts; nor a header dated
    // outside the period whose line is dated in it.
    data.line(data.internalNote(s1, "I1", Day), {.crop = maize, .loaded = 1, .harvester = h, .ownQty = 1000, .moisture = 12});
    data.line(data.internalNote(s2, "I2", Day + 1),
              {.crop = maize, .loaded = 2, .harvester = h, .ownQty = 500, .moisture = 15, .pieceAmount = 7.5});
    data.line(data.note(data.agent("A1", "Agent"), "N1", Day), {.crop = maize, .harvester = h, .ownQty = 9999});
    data.line(data.internalNote(s1, "I3", Day + 9), {.crop = wheat, .harvester = h, .ownQty = 50, .lineDate = Day});
    data.line(data.internalNote(s1, "I4", Day + 9), {.crop = wheat, .harvester = other, .ownQty = 50});

    // Both arrangements must gather the same figures. The row is looked up through keyOf(), so the
    // check does not depend on how either one orders the parts of its key.
    for (bool byCrop : {true, false}) {
        SCOPED_TRACE(byCrop);
        zrv03::HarvesterAnalysis a(byCrop, Day, Day + 1);
        for (qint16 code : {h, other}) {
            // The code is put in the record buffer as the search key and fetch() reads the
            // harvester it belongs to. addHarvester() takes no argument, so the fetch has to
            // succeed first.
            RPICK().PickByCode = code;
            ASSERT_TRUE(ACCESS_MrPick().fetch(RPICK_PICKBYCODEKEY));
            ASSERT_TRUE(a.addHarvester());
        }
        // The second harvester's only note falls outside the period, and a harvester without
        // counted lines gets no row.
        ASSERT_EQ(a.rows().size(), 1u);
        const MrW50Record r = *a.rows().find(a.keyOf(h, maize));
        // 1000 into the first store plus 500 into the second, with moisture (1000 x 12 + 500 x 15)
        // / 1500 = 13.
        EXPECT_DOUBLE_EQ(copied(r.ProdReceived), 1500);
        EXPECT_NEAR(copied(r.QtyDestroyed), 13, 1e-9);
        EXPECT_DOUBLE_EQ(copied(r.QtyLoaded), 3);
        EXPECT_DOUBLE_EQ(copied(r.CostAmount), 7.5);
        // The row joins deliveries into two stores, so it names neither.
        EXPECT_EQ(copied(r.StoreNumber), 0u);
    }
}

// A row is keyed by the pack alone, and its crop is the one on the first line that used the pack.
// Notes to agents and internal deliveries both count.
TEST(PackagingUsed, OneRowPerPackUnderTheFirstCropWithFixedWidthSortCodes)
{
    antest::DataSet data;
    const quint32 a = data.crop("A", "Crop A");
    // One code is the beginning of the other, which is the case the fixed width of the crop part
    // is for.
    const quint32 ap = data.crop("AP", "Crop AP");
    const quint32 px = data.pack("PX", 1);
    const quint32 b = data.pack("B", 1);
    const quint32 c = data.pack("C", 1);
    const quint32 agent = data.agent("A1", "Agent");
    data.line(data.note(agent, "N1", Day), {.crop = a, .pack = px, .loaded = 10});
    data.line(data.note(agent, "N2", Day + 2), {.crop = ap, .pack = b, .loaded = 4});
    const quint32 n3 = data.internalNote(0, "N3", Day + 2);
    data.line(n3, {.crop = ap, .pack = px, .loaded = 5});     // the pack's row keeps crop A
    data.line(n3, {.crop = a, .pack = 999, .loaded = 100});   // no such pack: left out
    data.line(n3, {.crop = 999, .pack = c, .loaded = 0.5});   // no such crop: counted under a blank code
    // One day after the period; the large quantity would be plain to see in the row of PX.
    data.line(data.note(agent, "N4", Day + 3), {.crop = a, .pack = px, .loaded = 1000});

    zrv03::PackagingUsed used(Day, Day + 2);
    // Notes are read in number order, which makes N1 the first to use PX and so settles the crop
    // of that row. addNote() works on the note next() has just read.
    rt::RecordFile &notes = ACCESS_MrDelNH().file();
    notes.set(DELNH_DNNUMBERKEY);
    while (notes.next())
        ASSERT_TRUE(used.addNote());
    // Rows for PX, B and C; pack 999 adds none, although its line has the largest quantity in the
    // period.
    ASSERT_EQ(used.rows().size(), 3u);
    const MrW50Record pxRow = *used.rows().find({px, 0, 0, 0});
    // 10 from N1 plus 5 from N3.
    EXPECT_DOUBLE_EQ(copied(pxRow.QtyLoaded), 15);
    // The codes are fixed-width fields padded with blanks, so the length is passed rather than
    // relying on an end mark.
    EXPECT_EQ(QString::fromLatin1(pxRow.CropCode, 4), QStringLiteral("A   "));
    // The crop code fills four characters and the pack code follows. Without the padding the codes
    // would run together as APX and APB, and the row of crop AP would sort before that of crop A.
    EXPECT_EQ(QString::fromLatin1(pxRow.SortCodes, 30), QStringLiteral("A   PX").leftJustified(30));
    const MrW50Record bRow = *used.rows().find({b, 0, 0, 0});
    EXPECT_DOUBLE_EQ(copied(bRow.QtyLoaded), 4);
    EXPECT_EQ(QString::fromLatin1(bRow.SortCodes, 30), QStringLiteral("AP  B").leftJustified(30));
    const MrW50Record cRow = *used.rows().find({c, 0, 0, 0});
    // Fractions are kept while gathering; whole units are a matter for the printed report.
    EXPECT_DOUBLE_EQ(copied(cRow.QtyLoaded), 0.5);
    // An unknown crop still takes up its four characters, as blanks, so the pack code starts in
    // the same place as in the other rows.
    EXPECT_EQ(QString::fromLatin1(cRow.SortCodes, 30), QStringLiteral("    C").leftJustified(30));
    // Crop A's rows sort before all of crop AP's.
    EXPECT_LT(QString::fromLatin1(pxRow.SortCodes, 30), QString::fromLatin1(bRow.SortCodes, 30));
}

// The windows, driven offscreen: each prints its report over what it gathered.
class StoreWindowTest : public antest::ReportTest
{
protected:
    // The base fixture is set up first, then the hook that lets print() reach a window opened
    // inside the procedure under test.
    void SetUp() override
    {
        antest::ReportTest::SetUp();
        rt::Window::addGlobalAfterOpenHook([this](rt::Window &w) {
            // The names of the report structures begin with Print, which does not match Prn, so
            // only the parameter windows are kept. The cast is unchecked: a procedure started
            // through print() must open a ParameterWindow.
            if (w.procedureName().startsWith(QLatin1String("Prn")))
                m_window = static_cast<zrv01::ParameterWindow *>(&w);
        });
        // The day is read once, so that the records and the period agree even if midnight passes
        // during a test.
        m_day = rt::today();
    }
    // Runs `procedure`'s window with the code range (when given), the day as period and `choice`.
    void print(void (*procedure)(), const char *from, const char *to, int choice = 0)
    {
        // Cleared so that the wait below cannot be satisfied by the window of an earlier call.
        m_window = nullptr;
        m_ended = false;
        start(procedure, m_ended);
        // The fields can be set only when the hook has delivered the window and it is open. A
        // failed ASSERT in this helper leaves print() alone; the calling test carries on.
        ASSERT_TRUE(pumpUntil([&] { return m_window && m_window->isOpen(); }));
        // PRNPACKAGINGUSED is started without a code range, and null leaves both fields untouched.
        if (from) {
            m_window->setValue(W::From, QString::fromLatin1(from));
            m_window->setValue(W::To, QString::fromLatin1(to));
        }
        // Start and end are the same day, so the notes count only because both ends of the period
        // are included.
        m_window->setValue(W::Start, qint64(m_day));
        m_window->setValue(W::End, qint64(m_day));
        // 0 means the window has no choice to set. The store window's field number is used for the
        // harvester window too, so the two windows must keep the same number for it.
        if (choice)
            m_window->setValue(zrv03::PrnStoreAnalysisWindow::WhichAnalysis, choice);
        buttonIn(m_window->widget(), QStringLiteral("Print"))->click();
        ASSERT_TRUE(finish(m_ended));
        // The report's rows pass through MrW50, which must be empty again once the procedure has
        // ended, whether it printed or found nothing.
        EXPECT_EQ(ACCESS_MrW50().file().records(), 0);
    }
    // Two stores, a crop with a grade, a land and two harvesters: a sale out of each store and
    // two internal deliveries into the first.
    void fill()
    {
        const quint32 s1 = data().store("S1", "Store one");
        const quint32 s2 = data().store("S2", "Store two");
        const quint32 crop = data().crop("MA", "Maize");
        const quint32 grade = data().grade(crop, "G1");
        const quint32 land = data().land("L1", 0, 4, "Long land");
        const qint16 h1 = data().harvester("H1", "Harvester one");
        const qint16 h2 = data().harvester("H2", "Harvester two");
        const quint32 agent = data().agent("A1", "Agent");
        const quint32 pack = data().pack("B50", 50);
        data().line(data().note(agent, "N1", m_day), {.crop = crop, .grade = grade, .pack = pack, .loaded = 10,
                                                      .sold = 10, .income = 250, .store = s1});
        data().line(data().note(agent, "N2", m_day), {.crop = crop, .grade = grade, .pack = pack, .loaded = 2.5,
                                                      .sold = 2.5, .income = 50, .store = s2});
        // Two lines on one note for harvester one: mass 1500, moisture 13, converted mass 950 +
        // 470 = 1420, 30 units and piece amount 150.
        const quint32 in = data().internalNote(s1, "I1", m_day);
        data().line(in, {.crop = crop, .grade = grade, .land = land, .loaded = 20, .harvester = h1, .ownQty = 1000,
                         .moisture = 12, .convMass = 950, .pieceAmount = 100});
        data().line(in, {.crop = crop, .grade = grade, .land = land, .loaded = 10, .harvester = h1, .ownQty = 500,
                         .moisture = 15, .convMass = 470, .pieceAmount = 50});
        // The second harvester adds mass only. His 7 at moisture 1 draws the store's mean down
        // from 13 to (19500 + 7) / 1507 = 12.944.
        data().line(data().internalNote(s1, "I2", m_day),
                    {.crop = crop, .grade = grade, .land = land, .harvester = h2, .ownQty = 7, .moisture = 1});
    }

    using W = zrv01::ParameterWindow;
    W *m_window = nullptr;
    bool m_ended = false;
    qint32 m_day = 0;
};

// In the sales reports the averages are income per unit and per converted mass. Store 1 gives 250
// / 10 = 25.00 and 250 / (10 x 50) = 0.500; store 2 gives 50 / 2.5 = 20.00 and 50 / 125 = 0.400.
TEST_F(StoreWindowTest, EachPackStoreAnalysisPrintsItsReport)
{
    fill();
    const struct
    {
        int choice;
        const char *title;
        const char *range;
        std::vector<const char *> lines;   // printed lines, blanks squeezed
        // A text that must not be printed, or null when there is nothing to rule out.
        const char *absent;
    } cases[] = {
        {1, "Pack Store / Silo Crop Analysis Report", "From Pack Store /Silo S1 to S2 For period",
         {"S1 Store one", "MA 10 10 250.00 25.00 0.500", "Store Totals .: 10 10 0 0 250.00",
          "MA 2.500 2.500 50.00 20.00 0.400", "Report Totals .: 12.500 12.500 0 0 300.00"},
         nullptr},
        {2, "Pack Store / Silo Crop / Grade Analysis Report", "From Pack Store / Silo S1 to S2 For period",
         {"S2 Store two", "MA Maize", "G1 2.500 2.500 50.00 20.00 0.400", "Crop Totals .: 2.500 2.500 0 0 50.00",
          "Store Totals .: 2.500 2.500 0 0 50.00"},
         nullptr},
        {3, "Pack Store / Silo Crop Received Analysis Report", "From Pack Store /Silo S1 to S2 For period",
         {"S1 Store one", "MA Maize", "1,507 12.944 1,420.000 30.000 150.00", "Crop Totals .: 1,507 1,420.000 30.000 150.00"},
         "Store Totals"},
        {4, "Pack Store / Silo Received Harvest Analysis", "From Pack Store /Silo",
         {"H1 Harvester one", "MA 1,500 13.000 1,420.000 30.000 150.00", "Harvester Totals .: 1,500 1,420.000 30.000 150.00",
          "H2 Harvester two", "MA 7 1.000"},
         "Store Totals"},
        {5, "Pack Store / Silo Land Crop Received Analysis Report", "From Pack Store /Silo",
         {"L1 Long land", "Maize 1,507.000", "Land Totals .: 1,507.000", "Report Totals .: 1,507.000"},
         "Store Totals"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.choice);
        // Previews pile up over the cases, so each case must add exactly one to the count it
        // started with.
        const size_t before = m_previews.size();
        print(PRNSTOREANALYSIS, "S1", "S2", c.choice);
        ASSERT_EQ(m_previews.size(), before + 1);
        EXPECT_EQ(rt::test::packed(m_previews.back().options.REPORTNAME), zrv03::storeReportName(c.choice));
        const QString text = lastText();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.title))) << text.toStdString();
        // The range is looked for as part of a line, because the period printed after it changes
        // with the day.
        EXPECT_FALSE(lineWith(QString::fromLatin1(c.range)).isEmpty()) << text.toStdString();
        for (const char *line : c.lines)
            EXPECT_FALSE(lineWith(QString::fromLatin1(line)).isEmpty()) << line << "\n" << text.toStdString();
        if (c.absent) {
            EXPECT_FALSE(text.contains(QString::fromLatin1(c.absent))) << text.toStdString();
        }
    }
}

// Each run must end without a preview. The windows with a code range say so in one message in the
// current language, while the packaging report says nothing.
TEST_F(StoreWindowTest, AnEmptyRangeOrPeriodPrintsNothingAndSaysSo)
{
    fill();
    const struct
    {
        void (*procedure)();
        const char *from, *to;   // From after To: nothing in range
        int choice;
        qint32 dayShift;         // a period without a note
        qint16 language;
        const char *said;
    } cases[] = {
        {PRNSTOREANALYSIS, "S2", "S1", 1, 0, 1, "No Records: There are no records available to process."},
        {PRNPICKANALYSIS, "H2", "H1", 1, 0, 1, "No Records: There are no records available to process."},
        {PRNSALESDATES, "Z", "A", 0, 0, 1, "No Records: There are no records available to process."},
        {PRNPICKANALYSIS, "H2", "H1", 2, 0, 2, "Geen Rekords: Daar is geen rekords beskikbaar om te verwerk nie."},
    };
    // The loop overwrites m_day, which print() uses for the period, so each shift is counted from
    // this saved day and not from the previous case's.
    const qint32 day = m_day;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        setLanguage(c.language);
        // Emptied for each case, so the comparison below demands exactly one message, not just a
        // last one that fits.
        m_messages.clear();
        m_day = day + c.dayShift;
        print(c.procedure, c.from, c.to, c.choice);
        EXPECT_EQ(m_messages, QStringList{QString::fromUtf8(c.said)});
    }
    m_messages.clear();
    // The notes are all dated m_day, so the day before has none.
    m_day = day - 1;
    print(PRNPACKAGINGUSED, nullptr, nullptr);   // its report stays silent
    EXPECT_TRUE(m_messages.isEmpty());
    // The list is not cleared in this test, so this covers the runs in the loop as well.
    EXPECT_TRUE(m_previews.empty());
}

// Choice 1 groups harvesters under their crop and choice 2 crops under their harvester, each with
// a report of its own.
TEST_F(StoreWindowTest, HarvesterAnalysisByCropOrByHarvester)
{
    fill();
    // H1 alone: reading ends after the To harvester.
    print(PRNPICKANALYSIS, "H1", "H1", 1);
    ASSERT_EQ(m_previews.size(), 1u);
    EXPECT_EQ(rt::test::packed(m_previews.back().options.REPORTNAME), QStringLiteral("PrintPickCropAnalysis"));
    QString text = lastText();
    EXPECT_TRUE(text.contains(QStringLiteral("Harvesters Crop Analysis Report"))) << text.toStdString();
    EXPECT_FALSE(lineWith(QStringLiteral("From Harvester H1 to H1 For period")).isEmpty()) << text.toStdString();
    EXPECT_FALSE(lineWith(QStringLiteral("MA Maize")).isEmpty()) << text.toStdString();
    // Harvester one's two lines joined: 1000 + 500 at moisture 13, 950 + 470 converted, 20 + 10
    // units, 100 + 50 piece amount.
    EXPECT_FALSE(lineWith(QStringLiteral("H1 1,500.000 13.000 1,420.000 30.000 150.00")).isEmpty()) << text.toStdString();
    EXPECT_FALSE(lineWith(QStringLiteral("Crop Totals .: 1,500.000 1,420.000 30.000 150.00")).isEmpty());
    // Harvester two delivered the same crop on the same day, so only the code range can keep him
    // out.
    EXPECT_FALSE(text.contains(QStringLiteral("H2")));

    print(PRNPICKANALYSIS, "H1", "H2", 2);
    ASSERT_EQ(m_previews.size(), 2u);
    EXPECT_EQ(rt::test::packed(m_previews.back().options.REPORTNAME), QStringLiteral("PrintPickAnalysis"));
    text = lastText();
    EXPECT_TRUE(text.contains(QStringLiteral("Harvesters Analysis Report"))) << text.toStdString();
    EXPECT_FALSE(lineWith(QStringLiteral("H2 Harvester two")).isEmpty()) << text.toStdString();
    EXPECT_FALSE(lineWith(QStringLiteral("MA 7.000 1.000")).isEmpty()) << text.toStdString();
    EXPECT_FALSE(lineWith(QStringLiteral("Harvester Totals .: 7.000")).isEmpty()) << text.toStdString();
    // Harvester two brings the mass to 1507, but has no converted mass, units or piece amount to
    // add to the other totals.
    EXPECT_FALSE(lineWith(QStringLiteral("Report Totals .: 1,507.000 1,420.000 30.000 150.00")).isEmpty())
        << text.toStdString();
}

// The codes are again A with PX and AP with B, an order that would be reversed if crop and pack
// code were joined without padding.
TEST_F(StoreWindowTest, PackagingUsedPrintsWholeUnitsCropByCrop)
{
    const quint32 a = data().crop("A", "Apples");
    const quint32 ap = data().crop("AP", "Apricots");
    const quint32 px = data().pack("PX", 1);
    ACCESS_MrPack().file().clearBuffer();
    const quint32 b = data().pack("B", 1);
    const quint32 agent = data().agent("A1", "Agent");
    // The fraction shows the rounding: 10.4 prints as 10, and the report total of 14.4 prints as
    // 14.
    data().line(data().note(agent, "N1", m_day), {.crop = a, .pack = px, .loaded = 10.4});
    data().line(data().note(agent, "N2", m_day), {.crop = ap, .pack = b, .loaded = 4});
    print(PRNPACKAGINGUSED, nullptr, nullptr);
    ASSERT_EQ(m_previews.size(), 1u);
    EXPECT_EQ(rt::test::packed(m_previews.back().options.REPORTNAME), QStringLiteral("PrintPackagingUsed"));
    const QString text = lastText();
    EXPECT_TRUE(text.contains(QStringLiteral("Packing Material Used"))) << text.toStdString();
    EXPECT_FALSE(lineWith(QStringLiteral("For period")).isEmpty());
    // Apples, its pack and its total, then Apricots: the crops never interleave.
    const QStringList expected = {QStringLiteral("Apples"), QStringLiteral("10 PX"), QStringLiteral("10"),
                                  QStringLiteral("Apricots"), QStringLiteral("4 B"), QStringLiteral("4"),
                                  QStringLiteral("Report Totals .: 14")};
    QStringList lines;
    bool started = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Once set the flag stays set, so headings before the first crop are dropped and the later
        // lines are kept.
        started = started || line.contains(QStringLiteral("Apples"));
        if (started && !line.simplified().isEmpty())
            lines << line.simplified();
    }
    // Only the first seven lines are compared. Whatever the page prints after the report total is
    // not part of the check.
    ASSERT_GE(lines.size(), expected.size()) << text.toStdString();
    EXPECT_EQ(lines.mid(0, int(expected.size())), expected) << text.toStdString();
}

TEST_F(StoreWindowTest, PrintsInAfrikaans)
{
    // Set before the window opens, so that both the window and its report are made in this
    // language.
    setLanguage(2);
    fill();
    print(PRNSTOREANALYSIS, "S1", "S2", 3);
    ASSERT_EQ(m_previews.size(), 1u);
    const QString text = lastText();
    EXPECT_FALSE(lineWith(QStringLiteral("Vanaf Pakstoor / Silo S1 tot S2 Vir periode")).isEmpty()) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Pakstoor / Silo Gewas Ontvang Ontleding Verslag"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Vog%"))) << text.toStdString();
    // Saving proposes the report's Afrikaans title, its "/" no folder.
    EXPECT_EQ(m_previews.back().options.PDFFILENAME, QStringLiteral("Pakstoor - Silo Gewas Ontvang Ontleding Verslag.pdf"));
}

} // namespace
