// Delivery lines from built pallets: pallets of one specification summed into one line, a mixed
// pallet split over lines, a pallet with a bad code skipped and left ticked, the packaging stock
// taken, a pallet claimed by another station meanwhile, and deletes of lines and notes (stock,
// pallets and the amounts due of the reconciliations that held them).
#include <cstring>
#include <map>
#include <tuple>

#include <gtest/gtest.h>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tests/dictionarytestsupport.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/tests/storedreconciliation.h"
#include "base/trade/palletcontent.h"
#include "deliveries/notes/addbuiltpallets.h"
#include "deliveries/notes/deliverydeletes.h"
#include "deliveries/tests/notedelete.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/references.h"
#include "runtime/testsupport/packed.h"

using dicttest::setText;

namespace {

class AddBuiltPallets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (rt::FileManager *f : files())
            ASSERT_TRUE(f->open());
        ACCESS_MrCrop().primeRecord();
        setText(CROP().CropCode, "APL");
        CROP().ThisCropUsesCounts = 1;
        CROP().ThisCropUsesPackCodes = 1;
        ASSERT_TRUE(ACCESS_MrCrop().insert());
        for (const char *v : {"GS", "PL", "RD"}) {
            ACCESS_MrCropV().primeRecord();
            setText(CROPV().VarietyCode, v);
            ASSERT_TRUE(ACCESS_MrCropV().insert());
        }
        ACCESS_MrGrade().primeRecord();
        setText(GRADE().GradeCode, "1A");
        ASSERT_TRUE(ACCESS_MrGrade().insert());
        ACCESS_MrItem().primeRecord();
        setText(ITEM().Description, "Carton");
        ITEM().StockOnHand = 1000;
        ASSERT_TRUE(ACCESS_MrItem().insert());
        m_item = ITEM().ItemNumber;
        ACCESS_MrPack().primeRecord();
        setText(PACK().CropCode, "APL");
        setText(PACK().PackCode, "CT");
        ASSERT_TRUE(ACCESS_MrPack().insert());
        ACCESS_MrPackItem().primeRecord();
        PITEM().PackNumber = PACK().PackNumber;
        PITEM().ItemNumber = m_item;
        PITEM().Quantity = 2;
        ASSERT_TRUE(ACCESS_MrPackItem().insert());
        ACCESS_MrCount().primeRecord();
        setText(CNT().CropCode, "APL");
        setText(CNT().PackCode, "CT");
        setText(CNT().CountCode, "100");
        ASSERT_TRUE(ACCESS_MrCount().insert());

        ACCESS_MrDelNH().primeRecord();
        setText(DELNH().DNNumber, "DN1");
        DELNH().DNDate = 80000;
        ASSERT_TRUE(ACCESS_MrDelNH().insert());
    }
    void TearDown() override
    {
        for (rt::FileManager *f : files())
            f->close();
    }
    static std::vector<rt::FileManager *> files()
    {
        return {&ACCESS_MrCrop(), &ACCESS_MrCropV(), &ACCESS_MrGrade(), &ACCESS_MrPack(), &ACCESS_MrCount(),
                &ACCESS_MrPackItem(), &ACCESS_MrItem(), &ACCESS_MrPallet(), &ACCESS_MrPallC(), &ACCESS_MrDelNH(),
                &ACCESS_MrDelND(), &ACCESS_MrLand(), &ACCESS_MrPStore(), &ACCESS_MrSAdv(), &ACCESS_MrPayD(),
                // opened by the deletes too: closed again, so no later test finds them open
                &ACCESS_MrPalT(), &ACCESS_MrDNNote(), &ACCESS_MrRecon()};
    }

    // Pallets and their rows as the pallet import stores them: their codes as the file gave them,
    // on file or not (a grade ZZ).
    static void addPallet(const char *number, const char *variety, const char *grade, qint32 cartons, bool mixed = false,
                          const char *land = "")
    {
        const rt::ReferencesNotChecked asImported;
        ACCESS_MrPallet().primeRecord();
        setText(PALL().PalletNumber, number);
        setText(PALL().LandCode, land);
        setText(PALL().CropCode, "APL");
        setText(PALL().VarietyCode, variety);
        setText(PALL().GradeCode, grade);
        setText(PALL().PackCode, "CT");
        setText(PALL().CountCode, "100");
        PALL().Cartons = cartons;
        PALL().MixedPallet = mixed ? 1 : 0;
        PALL().MarkRecord = 1;
        ASSERT_TRUE(ACCESS_MrPallet().insert());
    }
    static void addRow(const char *pallet, const char *variety, const char *grade, qint32 cartons, const char *land = "")
    {
        const rt::ReferencesNotChecked asImported;
        ACCESS_MrPallC().primeRecord();
        setText(PALC().PalletNumber, pallet);
        setText(PALC().LandCode, land);
        setText(PALC().CropCode, "APL");
        setText(PALC().VarietyCode, variety);
        setText(PALC().GradeCode, grade);
        setText(PALC().PackCode, "CT");
        setText(PALC().CountCode, "100");
        PALC().Cartons = cartons;
        ASSERT_TRUE(ACCESS_MrPallC().insert());
    }
    static std::vector<MrDelNDRecord> lines()
    {
        std::vector<MrDelNDRecord> all;
        ACCESS_MrDelND().file().set(DELND_ITEMAUTONUMBERKEY);
        while (ACCESS_MrDelND().next())
            all.push_back(DELND());
        return all;
    }
    static MrPalletRecord pallet(const char *number)
    {
        ACCESS_MrPallet().file().clearBuffer();
        setText(PALL().PalletNumber, number);
        EXPECT_TRUE(ACCESS_MrPallet().fetch(PALL_KEYPALLETNUMBER));
        return PALL();
    }
    static void storedNote()
    {
        ACCESS_MrDelNH().file().clearBuffer();
        setText(DELNH().DNNumber, "DN1");
        ASSERT_TRUE(ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY));
    }
    qint32 stock() const
    {
        ACCESS_MrItem().file().clearBuffer();
        ITEM().ItemNumber = m_item;
        EXPECT_TRUE(ACCESS_MrItem().fetch(ITEM_ITEMNUMBERKEY));
        return ITEM().StockOnHand;
    }

    dicttest::DataSet m_dataSet;
    qint32 m_item = 0;
};

TEST_F(AddBuiltPallets, PalletsOfOneSpecificationMakeOneSummedLine)
{
    addPallet("P1", "GS", "1A", 40);
    addPallet("P2", "GS", "1A", 60);
    const zrv05::BuiltPalletsRun run = zrv05::ADDBUILTPALLETS();
    ASSERT_TRUE(run.committed) << run.failure.toStdString();
    EXPECT_TRUE(run.warnings.isEmpty());
    const std::vector<MrDelNDRecord> all = lines();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(rt::test::packed(all[0].QtyLoaded), 100);
    EXPECT_EQ(rt::test::packed(all[0].DNDate), 80000);
    EXPECT_EQ(dicttest::text(all[0].DNNumber), QStringLiteral("DN1"));
    for (const char *p : {"P1", "P2"}) {
        const MrPalletRecord used = pallet(p);
        EXPECT_EQ(rt::test::packed(used.MarkRecord), 2);
        EXPECT_EQ(rt::test::packed(used.ItemAutoNumber), rt::test::packed(all[0].ItemAutoNumber));
        EXPECT_EQ(rt::test::packed(used.HAutoNumber), rt::test::packed(DELNH().HAutoNumber));
    }
    EXPECT_EQ(stock(), 1000 - 100 * 2);
}

TEST_F(AddBuiltPallets, AMixedPalletOfThreeContentsMakesThreeLines)
{
    addPallet("M1", "", "", 0, true);
    addRow("M1", "GS", "1A", 10);
    addRow("M1", "PL", "1A", 20);
    addRow("M1", "RD", "1A", 30);
    const zrv05::BuiltPalletsRun run = zrv05::ADDBUILTPALLETS();
    ASSERT_TRUE(run.committed);
    const std::vector<MrDelNDRecord> all = lines();
    ASSERT_EQ(all.size(), 3u);
    for (const MrDelNDRecord &l : all)
        EXPECT_EQ(dicttest::text(l.PalletNo), QStringLiteral("M1"));
    EXPECT_EQ(all[0].QtyLoaded + all[1].QtyLoaded + all[2].QtyLoaded, 60);
    EXPECT_EQ(rt::test::packed(pallet("M1").MarkRecord), 2);
}

// A mixed pallet is shown as its content when it holds one row, else as mixed: two content rows
// tell, and they are asked for in one read of the contents, not one read and then another.
TEST_F(AddBuiltPallets, AMixedPalletIsShownFromOneReadOfItsContents)
{
    addPallet("M1", "", "", 0, true);
    addRow("M1", "GS", "1A", 10);
    addRow("M1", "PL", "1A", 20);
    addRow("M1", "RD", "1A", 30);
    addPallet("M2", "", "", 0, true);
    addRow("M2", "GS", "1A", 10);
    {
        // A content whose pallet is not on file, as older data may hold: no content of M2.
        const rt::ReferencesNotChecked asStored;
        addRow("M3", "GS", "1A", 10);
    }
    rt::RecordFile &contents = ACCESS_MrPallC().file();
    for (const auto &[number, mixed, pack] : {std::tuple{"M1", true, ""}, {"M2", false, "CT"}}) {
        SCOPED_TRACE(number);
        const MrPalletRecord p = pallet(number);
        const qint64 before = contents.readQueries();
        const zrv01::trade::PalletShown shown = zrv01::trade::palletAsShown(p);
        EXPECT_EQ(contents.readQueries() - before, 1);
        EXPECT_EQ(shown.mixed, mixed);
        if (!mixed)
            EXPECT_EQ(shown.pack, QString::fromLatin1(pack));
    }
}

TEST_F(AddBuiltPallets, APalletWithABadGradeIsSkippedWithAWarningAndStaysTicked)
{
    addPallet("P1", "GS", "ZZ", 40);
    addPallet("M1", "", "", 0, true);
    addRow("M1", "GS", "1A", 10);
    addRow("M1", "PL", "ZZ", 20);
    const zrv05::BuiltPalletsRun run = zrv05::ADDBUILTPALLETS();
    ASSERT_TRUE(run.committed);
    ASSERT_EQ(run.warnings.size(), 2);
    EXPECT_TRUE(run.warnings[0].contains(QStringLiteral("has an invalid Grade code ..."))) << run.warnings[0].toStdString();
    // The pallet is named as it is typed, not padded to the width of its field.
    EXPECT_TRUE(run.warnings[0].startsWith(QStringLiteral("Pallet M1 has ")) || run.warnings[0].startsWith(QStringLiteral("Pallet P1 has ")))
        << run.warnings[0].toStdString();
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(rt::test::packed(pallet("P1").MarkRecord), 1);
    EXPECT_EQ(rt::test::packed(pallet("M1").MarkRecord), 1);
    EXPECT_EQ(stock(), 1000);
}

// A line from a pallet names the farm of the pallet's land, as a line typed for that land does.
TEST_F(AddBuiltPallets, ALineFromAPalletCarriesTheFarmOfItsLand)
{
    ACCESS_MrLand().primeRecord();
    setText(LAND().LandCode, "L7");
    LAND().FarmNumber = 7;
    ASSERT_TRUE(ACCESS_MrLand().insert());
    const quint32 land = LAND().LandNumber;
    addPallet("P1", "GS", "1A", 40, false, "L7");
    addPallet("M1", "", "", 0, true);
    addRow("M1", "PL", "1A", 10, "L7");
    addRow("M1", "RD", "1A", 20);   // no land: no farm
    const zrv05::BuiltPalletsRun run = zrv05::ADDBUILTPALLETS();
    ASSERT_TRUE(run.committed) << run.failure.toStdString();
    const std::vector<MrDelNDRecord> all = lines();
    ASSERT_EQ(all.size(), 3u);
    std::map<double, std::pair<quint32, quint32>> landAndFarm;   // by cartons loaded
    for (const MrDelNDRecord &l : all)
        landAndFarm[rt::test::packed(l.QtyLoaded)] = {rt::test::packed(l.LandNumber), rt::test::packed(l.FarmNumber)};
    EXPECT_EQ(landAndFarm[40], std::make_pair(land, 7u));
    EXPECT_EQ(landAndFarm[10], std::make_pair(land, 7u));
    EXPECT_EQ(landAndFarm[20], std::make_pair(0u, 0u));
}

// Pallets of one specification from two lands make a line per land, each summing its own.
TEST_F(AddBuiltPallets, PalletsOfOneSpecificationJoinOnlyTheLineOfTheirLand)
{
    std::map<QString, quint32> lands;
    for (const char *code : {"L1", "L2"}) {
        ACCESS_MrLand().primeRecord();
        setText(LAND().LandCode, code);
        setText(LAND().Description, code);
        ASSERT_TRUE(ACCESS_MrLand().insert());
        lands[QString::fromLatin1(code)] = LAND().LandNumber;
    }
    addPallet("P1", "GS", "1A", 40, false, "L2");
    addPallet("P2", "GS", "1A", 60, false, "L1");
    addPallet("P3", "GS", "1A", 5, false, "L2");
    const zrv05::BuiltPalletsRun run = zrv05::ADDBUILTPALLETS();
    ASSERT_TRUE(run.committed) << run.failure.toStdString();
    std::map<quint32, double> loaded;   // by land
    for (const MrDelNDRecord &l : lines())
        loaded[rt::test::packed(l.LandNumber)] += rt::test::packed(l.QtyLoaded);
    EXPECT_EQ(loaded, (std::map<quint32, double>{{lands[QStringLiteral("L1")], 60}, {lands[QStringLiteral("L2")], 45}}));
    EXPECT_EQ(lines().size(), 2u);
}

// Plums use no counts: the line form asks none, and neither does a pallet. A pallet built without
// a count and one whose count code is on file both join the plums line typed on the note (count
// 0): 30 + 20 + 10 = 60 loaded, no warning.
TEST_F(AddBuiltPallets, PalletsOfACropWithoutCountsJoinItsTypedLineWhateverTheirCount)
{
    ACCESS_MrCrop().primeRecord();
    setText(CROP().CropCode, "PLM");
    ASSERT_TRUE(ACCESS_MrCrop().insert());
    const quint32 plums = CROP().CropNumber;
    ACCESS_MrPack().primeRecord();
    setText(PACK().CropCode, "PLM");
    setText(PACK().PackCode, "CT");
    ASSERT_TRUE(ACCESS_MrPack().insert());
    const quint32 pack = PACK().PackNumber;
    ACCESS_MrCount().primeRecord();
    setText(CNT().CropCode, "PLM");
    setText(CNT().PackCode, "CT");
    setText(CNT().CountCode, "100");
    ASSERT_TRUE(ACCESS_MrCount().insert());
    ACCESS_MrDelND().primeRecord();
    DELND().HAutoNumber = DELNH().HAutoNumber;
    setText(DELND().DNNumber, "DN1");
    DELND().CropNumber = plums;
    ACCESS_MrCropV().file().clearBuffer();
    setText(CROPV().VarietyCode, "GS");
    ASSERT_TRUE(ACCESS_MrCropV().fetch(CROPV_VARIETYCODEKEY));
    DELND().VarietyNumber = CROPV().VarietyNumber;
    ACCESS_MrGrade().file().clearBuffer();
    setText(GRADE().GradeCode, "1A");
    ASSERT_TRUE(ACCESS_MrGrade().fetch(GRADE_GRADECODEKEY));
    DELND().GradeNumber = GRADE().GradeNumber;
    DELND().PackNumber = pack;
    DELND().QtyLoaded = 30;
    ASSERT_TRUE(ACCESS_MrDelND().insert());
    storedNote();
    for (const char *count : {"", "100"}) {
        ACCESS_MrPallet().primeRecord();
        setText(PALL().PalletNumber, *count ? "P2" : "P1");
        setText(PALL().CropCode, "PLM");
        setText(PALL().VarietyCode, "GS");
        setText(PALL().GradeCode, "1A");
        setText(PALL().PackCode, "CT");
        setText(PALL().CountCode, count);
        PALL().Cartons = *count ? 10 : 20;
        PALL().MarkRecord = 1;
        ASSERT_TRUE(ACCESS_MrPallet().insert());
    }
    const zrv05::BuiltPalletsRun run = zrv05::ADDBUILTPALLETS();
    ASSERT_TRUE(run.committed) << run.failure.toStdString();
    EXPECT_TRUE(run.warnings.isEmpty()) << run.warnings.join(QLatin1Char('|')).toStdString();
    const std::vector<MrDelNDRecord> all = lines();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(rt::test::packed(all[0].QtyLoaded), 60);
    EXPECT_EQ(rt::test::packed(all[0].CountNumber), 0);
    EXPECT_EQ(rt::test::packed(pallet("P1").MarkRecord), 2);
    EXPECT_EQ(rt::test::packed(pallet("P2").MarkRecord), 2);
}

// A pallet added to a line a transport reconciliation links prices the line's transport again (on
// a note without market or transporter: none), and the reconciliation's amount due follows it.
TEST_F(AddBuiltPallets, CartonsAddedToALinkedLineMoveItsReconciliationsAmountDue)
{
    addPallet("P1", "GS", "1A", 40);
    ASSERT_TRUE(tradetest::addReconciliation(1, 11500));
    ACCESS_MrDelND().primeRecord();
    DELND().HAutoNumber = DELNH().HAutoNumber;
    setText(DELND().DNNumber, "DN1");
    zrv01::trade::PalletContent spec;   // the numbers of the pallet's codes
    ASSERT_EQ(zrv01::trade::lookUpPalletContent(pallet("P1"), true, spec), std::nullopt);
    DELND().CropNumber = spec.crop;
    DELND().VarietyNumber = spec.variety;
    DELND().GradeNumber = spec.grade;
    DELND().PackNumber = spec.pack;
    DELND().CountNumber = spec.count;
    DELND().QtyLoaded = 10;
    DELND().TransportCosts = 100.00;
    DELND().TransportVAT = 15.00;
    DELND().ReconNumber = 1;
    ASSERT_TRUE(ACCESS_MrDelND().insert());
    storedNote();

    const zrv05::BuiltPalletsRun run = zrv05::ADDBUILTPALLETS();
    ASSERT_TRUE(run.committed) << run.failure.toStdString();
    const std::vector<MrDelNDRecord> all = lines();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(rt::test::packed(all[0].QtyLoaded), 50);
    EXPECT_EQ(rt::test::packed(all[0].TransportCosts), 0);
    EXPECT_EQ(tradetest::storedAmountDue(1), QStringLiteral("0.00"));
}

// Deleting lines and notes made from pallets: stock and pallets back in one step, refusals.
class DeliveryDeletes : public AddBuiltPallets
{
protected:
    static void readLine(qint32 item)
    {
        ACCESS_MrDelND().file().clearBuffer();
        DELND().ItemAutoNumber = item;
        ASSERT_TRUE(ACCESS_MrDelND().fetch(DELND_ITEMAUTONUMBERKEY));
    }
};

// Lines of two notes held by two transport reconciliations. Deleting a held line, then a whole
// note, writes the amount due of every reconciliation that held them again with the delete, as
// their forms and statements work it out: lines' transport and VAT, plus the notes of a delivery
// note in the reconciliation holding its first linked line.
TEST_F(DeliveryDeletes, DeletingAReconciledLineOrNoteRewritesTheAmountsDue)
{
    const quint32 dn1 = DELNH().HAutoNumber;
    ACCESS_MrDelNH().primeRecord();
    setText(DELNH().DNNumber, "DN2");
    DELNH().DNDate = 80000;
    ASSERT_TRUE(ACCESS_MrDelNH().insert());
    const quint32 dn2 = DELNH().HAutoNumber;
    ASSERT_TRUE(tradetest::addReconciliation(1, 45700));   // 280.00 + 42.00 + 20.00 (DN1's note) + 100.00 + 15.00
    ASSERT_TRUE(tradetest::addReconciliation(2, 14750));   // 130.00 + 17.50
    auto line = [](quint32 h, const char *number, qint32 recon, double transport, double vat) {
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = h;
        setText(DELND().DNNumber, number);
        DELND().ReconNumber = recon;
        DELND().TransportCosts = transport;
        DELND().TransportVAT = vat;
        EXPECT_TRUE(ACCESS_MrDelND().insert());
        return qint32(DELND().ItemAutoNumber);
    };
    const qint32 first = line(dn1, "DN1", 1, 280.00, 42.00);
    line(dn1, "DN1", 2, 130.00, 17.50);
    line(dn2, "DN2", 1, 100.00, 15.00);
    ACCESS_MrDNNote().file().clearBuffer();
    DNNOTE().HAutoNumber = dn1;
    setText(DNNOTE().NoteCode, "FU");
    ASSERT_TRUE(rt::Decimal::fromScaled(2000, 2).toPackedBcd(DNNOTE().Amount, 7, 2));
    ASSERT_TRUE(ACCESS_MrDNNote().insert());
    const auto due = tradetest::storedAmountDue;

    // DN1's first line goes: reconciliation 1 loses it and DN1's note, which moves to 2.
    readLine(first);
    ASSERT_EQ(zrv05::deleteDeliveryLine().outcome, zrv05::DeleteResult::Outcome::Deleted);
    EXPECT_EQ(due(1), QStringLiteral("115.00"));
    EXPECT_EQ(due(2), QStringLiteral("167.50"));

    // DN2 goes whole: nothing is left on reconciliation 1.
    ACCESS_MrDelNH().file().clearBuffer();
    DELNH().HAutoNumber = dn2;
    ASSERT_TRUE(ACCESS_MrDelNH().fetch(DELNH_HAUTONUMBERKEY));
    ASSERT_EQ(deliverytest::deleteNoteAsRead().outcome, zrv05::DeleteResult::Outcome::Deleted);
    EXPECT_EQ(due(1), QStringLiteral("0.00"));
    EXPECT_EQ(due(2), QStringLiteral("167.50"));
}

TEST_F(DeliveryDeletes, DeletingALineGivesItsStockBackAndFreesItsPallets)
{
    addPallet("P1", "GS", "1A", 10);
    ASSERT_TRUE(zrv05::ADDBUILTPALLETS().committed);
    ASSERT_EQ(stock(), 1000 - 20);
    readLine(lines().at(0).ItemAutoNumber);
    ASSERT_EQ(zrv05::deleteDeliveryLine().outcome, zrv05::DeleteResult::Outcome::Deleted);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(stock(), 1000);
    const MrPalletRecord freed = pallet("P1");
    EXPECT_EQ(rt::test::packed(freed.MarkRecord), 0);
    EXPECT_EQ(rt::test::packed(freed.HAutoNumber), 0u);
    EXPECT_EQ(rt::test::packed(freed.ItemAutoNumber), 0);
}

TEST_F(DeliveryDeletes, ALineWithASalesAdviceOrAPaymentIsNotDeleted)
{
    addPallet("P1", "GS", "1A", 10);
    addPallet("P2", "PL", "1A", 10);
    ASSERT_TRUE(zrv05::ADDBUILTPALLETS().committed);
    const std::vector<MrDelNDRecord> before = lines();
    ASSERT_EQ(before.size(), 2u);
    ACCESS_MrSAdv().primeRecord();
    SADV().ItemAutoNumber = before[0].ItemAutoNumber;
    ASSERT_TRUE(ACCESS_MrSAdv().insert());
    ACCESS_MrPayD().primeRecord();
    PAYD().ItemAutoNumber = before[1].ItemAutoNumber;
    setText(PAYD().DnNumber, "DN1");
    ASSERT_TRUE(ACCESS_MrPayD().insert());

    for (const MrDelNDRecord &l : before) {
        readLine(l.ItemAutoNumber);
        EXPECT_EQ(zrv05::deleteDeliveryLine().outcome, zrv05::DeleteResult::Outcome::Refused);
    }
    storedNote();
    const zrv05::DeleteResult note = deliverytest::deleteNoteAsRead();
    EXPECT_EQ(note.outcome, zrv05::DeleteResult::Outcome::Refused);
    // Named as the user knows what holds it, never by its file.
    EXPECT_EQ(note.text, QStringLiteral("This record is referenced from pallet P1. This record cannot be deleted while "
                                        "these references exist."));
    EXPECT_EQ(lines().size(), 2u);
    EXPECT_EQ(stock(), 1000 - 40);
    EXPECT_EQ(rt::test::packed(pallet("P1").MarkRecord), 2);
}

TEST_F(DeliveryDeletes, AMixedPalletSplitOverLinesIsFreedWithItsLastLine)
{
    addPallet("M1", "", "", 0, true);
    addRow("M1", "GS", "1A", 10);
    addRow("M1", "PL", "1A", 20);
    ASSERT_TRUE(zrv05::ADDBUILTPALLETS().committed);
    const std::vector<MrDelNDRecord> split = lines();
    ASSERT_EQ(split.size(), 2u);
    // The pallet points at its last line; deleting that one leaves it on the other.
    readLine(split[1].ItemAutoNumber);
    ASSERT_EQ(zrv05::deleteDeliveryLine().outcome, zrv05::DeleteResult::Outcome::Deleted);
    EXPECT_EQ(rt::test::packed(pallet("M1").MarkRecord), 2);
    EXPECT_EQ(rt::test::packed(pallet("M1").ItemAutoNumber), rt::test::packed(split[0].ItemAutoNumber));
    readLine(split[0].ItemAutoNumber);
    ASSERT_EQ(zrv05::deleteDeliveryLine().outcome, zrv05::DeleteResult::Outcome::Deleted);
    EXPECT_EQ(rt::test::packed(pallet("M1").MarkRecord), 0);
    EXPECT_EQ(stock(), 1000);
}

TEST_F(DeliveryDeletes, DeletingANoteWithoutDependantsRemovesItsLinesAndGivesStockBack)
{
    // Lines typed in the line form, not from pallets: 10 packs of the carton pack.
    for (int i = 0; i < 2; ++i) {
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = DELNH().HAutoNumber;
        DELND().PackNumber = PACK().PackNumber;
        DELND().QtyLoaded = 10;
        ASSERT_TRUE(ACCESS_MrDelND().insert());
    }
    storedNote();
    ASSERT_EQ(deliverytest::deleteNoteAsRead().outcome, zrv05::DeleteResult::Outcome::Deleted);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(stock(), 1000 + 40);
    EXPECT_EQ(ACCESS_MrDelNH().file().records(), 0);
}

} // namespace
