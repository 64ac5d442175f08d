// What the pallet and land-action tests share: the master records they name, written straight
// into the test's data set, and the pallets and rows as stored.
#pragma once

#include <vector>

#include <QString>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/stockfiles.h"
#include "cropdata.h"
#include "masterdatafixture.h"
#include "runtime/records/fieldvalue.h"
#include "runtime/records/filedecl.h"

namespace prodtest {

using mdtest::setText;
using mdtest::text;

// Returns the farm's number so that lands can be linked to it. The number is not set here: it is
// read from the shared FARM() buffer after the insert and before the file is closed. The checks
// are EXPECT because ASSERT returns without a value and would not compile in this function, so the
// code runs on after a failure.
inline quint32 addFarm(const char *code, const char *description)
{
    EXPECT_TRUE(RELATE_MrFarm().open());
    ACCESS_MrFarm().primeRecord();
    setText(FARM().FarmCode, code);
    setText(FARM().Description, description);
    EXPECT_TRUE(RELATE_MrFarm().insert());
    const quint32 number = FARM().FarmNumber;
    RELATE_MrFarm().close();
    return number;
}

// `farm` is the number addFarm returned, not the farm's code. A failed ASSERT leaves just this
// helper; the caller goes on with its next record.
inline void addLand(const char *code, const char *description, quint32 farm)
{
    ASSERT_TRUE(RELATE_MrLand().open());
    ACCESS_MrLand().primeRecord();
    setText(LAND().LandCode, code);
    setText(LAND().Description, description);
    LAND().FarmNumber = farm;
    ASSERT_TRUE(RELATE_MrLand().insert());
    RELATE_MrLand().close();
}

inline void addStore(const char *code, const char *description)
{
    ASSERT_TRUE(RELATE_MrPStore().open());
    ACCESS_MrPStore().primeRecord();
    setText(PSTORE().StoreCode, code);
    setText(PSTORE().Description, description);
    ASSERT_TRUE(RELATE_MrPStore().insert());
    RELATE_MrPStore().close();
}

// Apples (varieties GS, RD; grades X1, X2; packs A5, A6 with counts 100, 120) and pears
// (variety PK, grade P1, pack A5), lands L1 and L2 of farm HF, land R1 of farm RF, store S1.
inline void addMasters()
{
    // Crops come first because varieties and grades take the crop's number, while packs and counts
    // name the crop by its code.
    const quint32 apples = mdtest::addCrop("AP", "Apples");
    const quint32 pears = mdtest::addCrop("PE", "Pears");
    mdtest::addVariety("GS", "Golden", apples);
    mdtest::addVariety("RD", "Red", apples);
    mdtest::addVariety("PK", "Packham", pears);
    mdtest::addGrade("X1", "Extra", apples);
    mdtest::addGrade("X2", "Class 2", apples);
    mdtest::addGrade("P1", "Pear one", pears);
    mdtest::addPack("AP", "A5", "Carton 5");
    mdtest::addPack("AP", "A6", "Carton 6");
    // A5 exists under both crops, so a pack is identified by crop and code together.
    mdtest::addPack("PE", "A5", "Pear carton");
    mdtest::addCount("AP", "A5", "100", "Hundred");
    mdtest::addCount("AP", "A5", "120", "Hundred and twenty");
    mdtest::addCount("AP", "A6", "100", "Hundred");
    // Farms must be stored before their lands, which need the numbers returned here.
    const quint32 home = addFarm("HF", "Home Farm");
    const quint32 river = addFarm("RF", "River Farm");
    addLand("L1", "Top block", home);
    addLand("L2", "Low block", home);
    addLand("R1", "River block", river);
    addStore("S1", "Cold store");
}

// Values copied out of the record buffer, to be compared after the file is closed. `found` stays
// false, and the rest zero or empty, when the file does not open or no pallet has the number.
struct StoredPallet
{
    bool found = false;
    qint32 cartons = 0;
    qint64 datePacked = 0;
    int mixed = 0, mark = 0;
    QString land, store, crop, variety, grade, pack, count;
};

inline StoredPallet pallet(const char *number)
{
    StoredPallet p;
    if (!ACCESS_MrPallet().open())
        return p;
    rt::RecordFile &f = ACCESS_MrPallet().file();
    // PALL() is shared with whatever used it before, so it is emptied and then given just the key
    // to fetch by.
    f.clearBuffer();
    setText(PALL().PalletNumber, number);
    if (ACCESS_MrPallet().fetch(PALL_KEYPALLETNUMBER)) {
        const MrPalletRecord &r = PALL();
        // The values match StoredPallet's members by position, so both orders must change
        // together.
        p = {true, r.Cartons,
             rt::fieldValue(f.decl().fields[size_t(f.decl().fieldIndex(QStringLiteral("Pall:DatePacked")))], f.buffer())
                 .toLongLong(),
             r.MixedPallet, r.MarkRecord, text(r.LandCode), text(r.StoreCode), text(r.CropCode), text(r.VarietyCode),
             text(r.GradeCode), text(r.PackCode), text(r.CountCode)};
    }
    ACCESS_MrPallet().close();
    return p;
}

// rows() fills this by position too: the pallet number comes first and the cartons last.
struct StoredRow
{
    QString pallet, land, store, crop, variety, grade, pack, count;
    qint32 cartons = 0;
};

// Every content row, in key order.
inline std::vector<StoredRow> rows()
{
    std::vector<StoredRow> all;
    if (!ACCESS_MrPallC().open())
        return all;
    // The walk starts before the first row of this key. With no rows stored the result is empty,
    // as it also is when the file does not open.
    ACCESS_MrPallC().file().set(PALC_KEYPALLETNUMBER);
    while (ACCESS_MrPallC().file().next()) {
        const MrPallCRecord &r = PALC();
        all.push_back({text(r.PalletNumber), text(r.LandCode), text(r.StoreCode), text(r.CropCode), text(r.VarietyCode),
                       text(r.GradeCode), text(r.PackCode), text(r.CountCode), r.Cartons});
    }
    ACCESS_MrPallC().close();
    return all;
}

// A pallet and its rows as a delivery note leaves it (mark 2) or free (mark 0), written straight.
inline void addPalletWithRows(const char *number, quint8 mark, std::initializer_list<std::pair<const char *, qint32>> packs)
{
    ASSERT_TRUE(RELATE_MrPallet().open());
    ASSERT_TRUE(RELATE_MrPallC().open());
    // Emptying the buffer also sets Cartons to zero, which the sum below starts from.
    ACCESS_MrPallet().file().clearBuffer();
    setText(PALL().PalletNumber, number);
    setText(PALL().CropCode, "AP");
    PALL().MixedPallet = 1;
    PALL().MarkRecord = mark;
    // A pallet with mark 2 belongs to note 1; with another mark it belongs to none.
    PALL().HAutoNumber = mark == 2 ? 1 : 0;
    // The pallet holds the sum of its rows: {A5, 60} and {A6, 40} store 100.
    for (const auto &[pack, cartons] : packs)
        PALL().Cartons += cartons;
    ASSERT_TRUE(ACCESS_MrPallet().insert());
    for (const auto &[pack, cartons] : packs) {
        // Nothing carries over from the row before, so the fixed codes are set again each time.
        // Count 100 is one that addMasters gives to both A5 and A6 of AP.
        ACCESS_MrPallC().file().clearBuffer();
        setText(PALC().PalletNumber, number);
        setText(PALC().CropCode, "AP");
        setText(PALC().VarietyCode, "GS");
        setText(PALC().GradeCode, "X1");
        setText(PALC().PackCode, pack);
        setText(PALC().CountCode, "100");
        PALC().Cartons = cartons;
        ASSERT_TRUE(ACCESS_MrPallC().insert());
    }
    RELATE_MrPallC().close();
    RELATE_MrPallet().close();
}

} // namespace prodtest
