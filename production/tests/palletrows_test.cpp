// A content row and its pallet's carton total are written together or not at all, whether a row
// is added (creating its pallet), changed or removed; a pallet on a delivery note is left alone;
// a record the row names, deleted by another station since the window looked it up, is named and
// nothing is written.
#include "production/palletrows.h"

#include <functional>

#include <QDir>

#include "base/dictionary/globals.h"
#include "productionfixture.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/relationmanager.h"
#include "runtime/testsupport/integrity.h"

using namespace prodtest;

namespace {

class PalletRows : public mdtest::MasterTest
{
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        ASSERT_TRUE(RELATE_MrPallet().open());
        ASSERT_TRUE(RELATE_MrPallC().open());
    }
    void TearDown() override
    {
        RELATE_MrPallC().close();
        RELATE_MrPallet().close();
        MasterTest::TearDown();
    }

    // The row of the window: number, codes and cartons, then the write.
    static zrv06::PalletWrite add(const char *number, const char *pack, qint32 cartons, qint64 date = 80000)
    {
        ACCESS_MrPallC().file().clearBuffer();
        setText(PALC().PalletNumber, number);
        setText(PALC().LandCode, "L1");
        setText(PALC().CropCode, "AP");
        setText(PALC().VarietyCode, "GS");
        setText(PALC().GradeCode, "X1");
        setText(PALC().PackCode, pack);
        setText(PALC().CountCode, "100");
        PALC().Cartons = cartons;
        return zrv06::addPalletRow(date);
    }

    // Reads the row of `pallet` with pack `pack` into the buffer, as a browse does before a change.
    static bool readRow(const char *number, const char *pack)
    {
        ACCESS_MrPallC().file().clearBuffer();
        setText(PALC().PalletNumber, number);
        setText(PALC().CropCode, "AP");
        setText(PALC().VarietyCode, "GS");
        setText(PALC().GradeCode, "X1");
        setText(PALC().PackCode, pack);
        setText(PALC().CountCode, "100");
        return ACCESS_MrPallC().fetch(PALC_KEYPALLETNUMBER);
    }
};

TEST_F(PalletRows, AddingCreatesThePalletThenRaisesItsTotalAndADuplicateRowChangesNothing)
{
    ASSERT_EQ(add("A100", "A5", 40, 80123), zrv06::PalletWrite::Written);
    StoredPallet p = pallet("A100");
    ASSERT_TRUE(p.found);
    EXPECT_EQ(p.cartons, 40);
    EXPECT_EQ(p.datePacked, 80123);
    EXPECT_EQ(p.mixed, 1);
    EXPECT_EQ(p.mark, 0);
    EXPECT_EQ(p.land, "L1");
    EXPECT_EQ(p.pack, "") << "a pallet built here carries no pack or count";
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].cartons, 40);

    // The number key ignores case: "a100" is the same pallet, which keeps its date and codes.
    ASSERT_EQ(add("a100", "A6", 20, 80200), zrv06::PalletWrite::Written);
    p = pallet("A100");
    EXPECT_EQ(p.cartons, 60);
    EXPECT_EQ(p.datePacked, 80123);
    EXPECT_EQ(rows().size(), 2u);

    // The same five codes again: the row is refused and the total stays.
    EXPECT_EQ(add("A100", "A6", 15), zrv06::PalletWrite::Failed);
    EXPECT_EQ(pallet("A100").cartons, 60);
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(PalletRows, ChangingOrRemovingARowMovesItsPalletsTotalByTheSameCartons)
{
    addPalletWithRows("B1", 0, {{"A5", 20}, {"A6", 100}});

    ASSERT_TRUE(readRow("B1", "A5"));
    PALC().Cartons = 25;
    ASSERT_EQ(zrv06::changePalletRow(20), zrv06::PalletWrite::Written);
    EXPECT_EQ(pallet("B1").cartons, 125);

    // A change of codes alone leaves the total.
    ASSERT_TRUE(readRow("B1", "A5"));
    setText(PALC().CountCode, "120");
    ASSERT_EQ(zrv06::changePalletRow(25), zrv06::PalletWrite::Written);
    EXPECT_EQ(pallet("B1").cartons, 125);

    ASSERT_TRUE(readRow("B1", "A6"));
    ASSERT_EQ(zrv06::removePalletRow(), zrv06::PalletWrite::Written);
    EXPECT_EQ(pallet("B1").cartons, 25);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].count, "120");
}

TEST_F(PalletRows, ARowChangedIntoAnotherRowsCodesIsRefusedWithTheTotalUnchanged)
{
    addPalletWithRows("B2", 0, {{"A5", 20}, {"A6", 30}});
    ASSERT_TRUE(readRow("B2", "A5"));
    setText(PALC().PackCode, "A6");
    PALC().Cartons = 90;
    EXPECT_EQ(zrv06::changePalletRow(20), zrv06::PalletWrite::Failed);
    EXPECT_EQ(pallet("B2").cartons, 50);
}

TEST_F(PalletRows, APalletOnADeliveryNoteIsLeftAlone)
{
    addPalletWithRows("D1", 2, {{"A5", 30}});
    EXPECT_EQ(add("D1", "A6", 10), zrv06::PalletWrite::OnDeliveryNote);
    ASSERT_TRUE(readRow("D1", "A5"));
    PALC().Cartons = 10;
    EXPECT_EQ(zrv06::changePalletRow(30), zrv06::PalletWrite::OnDeliveryNote);
    ASSERT_TRUE(readRow("D1", "A5"));
    EXPECT_EQ(zrv06::removePalletRow(), zrv06::PalletWrite::OnDeliveryNote);
    EXPECT_EQ(pallet("D1").cartons, 30);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].cartons, 30);
}

// The window looked its codes up and found them; another station then deletes one (nothing named
// it yet) before the write. The write names the record gone in the user's language and writes
// nothing, neither row nor pallet; with the record on file again the same write is done.
TEST_F(PalletRows, ARecordItsCodesNameDeletedAfterTheLookUpIsNamedAndNothingIsWritten)
{
    addMasters();
    addPalletWithRows("B1", 0, {{"A5", 20}});
    struct Case
    {
        const char *name;
        qint16 language;
        const char *deleted;   // the other station's delete
        const char *enteredAgain;
        const char *told;
        std::function<zrv06::PalletWrite()> write;
    };
    const Case cases[] = {
        {"a new pallet under a crop gone", 1, "DELETE FROM MrCrop WHERE CropCode = 'AP'",
         "INSERT INTO MrCrop (CropNumber, CropCode, Description) VALUES (1, 'AP', 'Apples')",
         "The crop AP was deleted by another station.", [] { return add("A100", "A5", 40); }},
        {"a row of a count gone on a pallet on file", 2,
         "DELETE FROM MrCount WHERE PackCode = 'A6' AND CountCode = '100'",
         "INSERT INTO MrCount (CountNumber, CropCode, PackCode, CountCode, Description)"
         " VALUES (3, 'AP', 'A6', '100', 'Hundred')",
         "Die telling 100 is deur 'n ander werkstasie geskrap.", [] { return add("B1", "A6", 10); }},
        {"a row changed to a grade gone", 2, "DELETE FROM MrGrade WHERE GradeCode = 'X2'",
         "INSERT INTO MrGrade (GradeNumber, GradeCode, Description, CropNumber) VALUES (2, 'X2', 'Class 2', 1)",
         "Die graad X2 is deur 'n ander werkstasie geskrap.",
         [] {
             if (!readRow("B1", "A5"))
                 return zrv06::PalletWrite::Failed;
             setText(PALC().GradeCode, "X2");
             PALC().Cartons = 25;
             return zrv06::changePalletRow(20);
         }},
    };
    const QString database = QDir::current().filePath(QStringLiteral("orva.vrx"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<StoredRow> before = rows();
        const qint32 total = pallet("B1").cartons;
        const bool a100 = pallet("A100").found;
        ASSERT_EQ(rt::test::runAsAnotherStation(database, c.deleted), QString());
        GLO_LANGUAGENO() = c.language;
        const zrv06::PalletWrite refused = c.write();
        const QString told = rt::ThreadContext::current().errorText();
        GLO_LANGUAGENO() = 1;
        EXPECT_EQ(refused, zrv06::PalletWrite::Failed);
        EXPECT_EQ(told, QString::fromUtf8(c.told));
        EXPECT_EQ(pallet("A100").found, a100);
        EXPECT_EQ(pallet("B1").cartons, total);
        const std::vector<StoredRow> after = rows();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_TRUE(after[i].grade == before[i].grade && after[i].pack == before[i].pack
                        && after[i].cartons == before[i].cartons);

        ASSERT_EQ(rt::test::runAsAnotherStation(database, c.enteredAgain), QString());
        EXPECT_EQ(c.write(), zrv06::PalletWrite::Written);
    }
    EXPECT_EQ(pallet("A100").cartons, 40);
    EXPECT_EQ(pallet("B1").cartons, 35);   // 20 raised to 25, and a row of 10
    EXPECT_EQ(rows().size(), 3u);
}

} // namespace
