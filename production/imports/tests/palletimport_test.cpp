// The pallet-file import over real record files: a pallet file's lines read into pallets and
// their contents (the service's codes translated, a second read changing nothing), and the
// imported pallets placed on delivery notes (a new note and line numbered from 1, the transport
// tariff valid on the note's date, the packaging of every content taken from stock, a pallet with
// a code not on file left waiting with nothing written for it).
#include <cstring>
#include <vector>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/tests/storedreconciliation.h"
#include "masterdatafixture.h"
#include "production/imports/filereader.h"
#include "production/imports/palletimport.h"
#include "production/imports/palletline.h"
#include "production/imports/palletnotes.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/packed.h"
#include "readerfiles.h"

using namespace zrv06::imports;
using mdtest::setText;
using mdtest::text;
using rt::test::packed;

namespace {

// The columns of one line of a pallet file that the tests set; every other column of the 67 is
// an empty quoted text.
struct Line
{
    // The defaults describe a line that imports and can be placed with the records of
    // PalletImport::SetUp, so a test names only the columns it is about.
    const char *pallet = "P1";
    const char *mixed = "";      // column 3, written as it stands
    const char *note = "D1";
    // The date brings its own quotes, unlike the columns that palletLine() quotes, so that a test
    // can leave them off.
    const char *date = "\"07/11/2023\"";
    const char *agent = "AG";
    const char *crop = "AP";
    const char *variety = "GS";
    const char *pack = "CT";
    const char *grade = "CL1";   // the service's grade code
    const char *count = "100";
    const char *market = "JHB";
    const char *cartons = "10";
    const char *farm = "PTF1";   // the service's farm code
    const char *land = "L1";
};

QString quoted(const char *value)
{
    return QStringLiteral("\"%1\"").arg(QString::fromLatin1(value));
}

// Indexes here count from 0 while the refusal messages count columns from 1: c[4] is "column 5"
// and c[23] is "column 24". Values are not escaped, so a quote or a comma in one would shift or
// break the columns.
QString palletLine(const Line &l)
{
    QStringList c;
    for (int i = 0; i < 67; ++i)
        c << QStringLiteral("\"\"");
    // The reader drops the first three characters, so an empty pallet number gives "PLT" and is
    // refused as missing.
    c[0] = QStringLiteral("\"PLT%1\"").arg(QString::fromLatin1(l.pallet));
    c[2] = QString::fromLatin1(l.mixed);
    c[3] = quoted(l.note);
    c[4] = QString::fromLatin1(l.date);
    c[8] = quoted(l.agent);
    c[11] = quoted(l.crop);
    c[12] = quoted(l.variety);
    c[13] = quoted(l.pack);
    c[14] = quoted(l.grade);
    c[15] = quoted(l.count);
    c[16] = quoted(l.market);
    c[23] = quoted(l.cartons);
    c[27] = quoted(l.farm);
    c[40] = quoted("ORD1");
    c[43] = quoted("TR");
    c[44] = quoted("CA 123");
    c[66] = quoted(l.land);
    return c.join(QLatin1Char(','));
}

// The header names just five columns, although the lines below it have 67. Lines are read by
// position, so the names do not have to match.
const QString headerLine = QStringLiteral("\"PalletId\",\"Pack house\",\"Mixed\",\"Note\",\"Date\"");

QStringList palletFile(std::initializer_list<Line> lines)
{
    QStringList file{headerLine};
    for (const Line &l : lines)
        file << palletLine(l);
    return file;
}

TEST(PalletLine, ReadsTheColumnsTheImportUses)
{
    Line l;
    l.pallet = "12345";
    l.agent = "AGENT";   // cut to 4
    PalletLine read;
    QString reason;
    ASSERT_TRUE(parsePalletLine(palletLine(l), &read, &reason)) << qPrintable(reason);
    EXPECT_EQ(read.palletNumber, "12345");   // "PLT12345" loses its first three characters
    EXPECT_EQ(read.datePacked, rt::dayNumber(2023, 11, 7));
    EXPECT_EQ(read.agent, "AGEN");
    EXPECT_EQ(read.crop, "AP");
    EXPECT_EQ(read.palltrackGrade, "CL1");
    EXPECT_EQ(read.cartons, 10);
    EXPECT_EQ(read.palltrackFarm, "PTF1");
    EXPECT_EQ(read.order, "ORD1");
    EXPECT_EQ(read.transporter, "TR");
    EXPECT_EQ(read.vehicle, "CA 123");
    EXPECT_EQ(read.land, "L1");
    EXPECT_EQ(read.columns, 67);

    // An unquoted column reads as empty; a pallet number longer than its field is cut to 18.
    QString unquoted = palletLine(Line{.pallet = "1234567890123456789012"});
    // The same result object is parsed into again. Its agent still holds "AGEN" from the line
    // before, so an empty agent shows that a parse also overwrites the columns it finds no text
    // in.
    unquoted.replace(QStringLiteral("\"AG\""), QStringLiteral("AG"));
    ASSERT_TRUE(parsePalletLine(unquoted, &read, &reason)) << qPrintable(reason);
    EXPECT_EQ(read.agent, "");
    EXPECT_EQ(read.palletNumber, "123456789012345678");

    // A line that ends after the cartons leaves the later columns off.
    const QString shortLine = palletLine(l).section(QLatin1Char(','), 0, 23);
    // Sections 0 to 23 are 24 columns, which makes the cartons the last one. That is the shortest
    // line tried here, and the land "L1" of the previous parse must not survive in it.
    ASSERT_TRUE(parsePalletLine(shortLine, &read, &reason)) << qPrintable(reason);
    EXPECT_EQ(read.columns, 24);
    EXPECT_FALSE(read.has(LandColumn));
    EXPECT_EQ(read.land, "");
}

TEST(PalletLine, AContentIsMixedOnlyWhenColumn3HoldsAValue)
{
    // The quotes do not count as a value, and neither does a blank between them. An unquoted M
    // does count, although an unquoted text column such as the agent reads as empty.
    const struct
    {
        const char *column3;
        bool mixed;
    } cases[] = {{"", false}, {"\"\"", false}, {"\" \"", false}, {"\"Y\"", true}, {"M", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column3);
        PalletLine read;
        QString reason;
        ASSERT_TRUE(parsePalletLine(palletLine(Line{.mixed = c.column3}), &read, &reason)) << qPrintable(reason);
        EXPECT_EQ(read.mixed, c.mixed);
    }
}

TEST(PalletLine, RefusesALineWithoutPalletNumberDateOrWholeCartons)
{
    // Each case spoils one column of an otherwise good line, so the reason can only come from that
    // column. 31/02/2023 has the right form but is no day of the calendar.
    const struct
    {
        Line line;
        const char *reason;
    } cases[] = {
        {Line{.pallet = ""}, "column 1 holds no pallet number"},
        {Line{.date = "\"31/02/2023\""}, "column 5 is not a date"},
        {Line{.date = "07/11/2023"}, "column 5 is not a date"},   // without its opening quote
        {Line{.date = "\"\""}, "column 5 is not a date"},
        {Line{.cartons = "12kg"}, "column 24 is not a whole number of cartons"},
        {Line{.cartons = "-5"}, "column 24 is not a whole number of cartons"},
        {Line{.cartons = ""}, "column 24 is not a whole number of cartons"},
    };
    for (const auto &c : cases) {
        const QString text = palletLine(c.line);
        SCOPED_TRACE(qPrintable(text.left(60)));
        PalletLine read;
        QString reason;
        EXPECT_FALSE(parsePalletLine(text, &read, &reason));
        EXPECT_EQ(reason, QString::fromLatin1(c.reason));
        // Only checked (without its codes), the same answer.
        EXPECT_FALSE(parsePalletLine(text, &read, &reason, false));
        EXPECT_EQ(reason, QString::fromLatin1(c.reason));
    }
    // A good line only checked is good, its codes left blank.
    PalletLine checked;
    QString none;
    // With false as the last argument the line is checked without its text codes being filled in.
    // The cartons are still there, because checking them means converting them.
    ASSERT_TRUE(parsePalletLine(palletLine(Line{}), &checked, &none, false)) << qPrintable(none);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(checked.cartons, 10);
    EXPECT_EQ(checked.agent, "");
    // A blank line between lines is no line at all.
    PalletLine read;
    QString reason;
    // A blank line also returns false, but with an empty reason. A caller has to look at the
    // reason to tell a line to skip from a line to refuse.
    EXPECT_FALSE(parsePalletLine(QStringLiteral("   "), &read, &reason));
    EXPECT_TRUE(reason.isEmpty());
}

// A data set with the master records the pallet lines name.
class PalletImport : public mdtest::MasterTest
{
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        // A file another test left open on this thread would still be that test's data set.
        for (rt::FileManager *f : files()) {
            // Closing first makes the open() that follows attach the file to this test's data set.
            // The records below can be inserted only once every file is open.
            f->file().close();
            ASSERT_TRUE(f->open());
        }
        // Apples use counts and pears do not. That decides whether a pallet's count code is looked
        // up when it is placed on a note.
        m_apples = addCrop("AP", true);
        m_pears = addCrop("PE", false);
        for (const char *v : {"GS", "PL"}) {
            ACCESS_MrCropV().primeRecord();
            setText(CROPV().VarietyCode, v);
            CROPV().CropNumber = m_apples;
            ASSERT_TRUE(ACCESS_MrCropV().insert());
        }
        // CL1 stands for 1A in apples and for 1P in pears, so a grade lookup that ignored the crop
        // could pick the wrong one. CL2 exists for apples only.
        addGrade(m_apples, "1A", "CL1");
        addGrade(m_apples, "2B", "CL2");
        addGrade(m_apples, "3C", "");   // a grade without the service's code
        addGrade(m_pears, "1P", "CL1");
        m_cartonItems = {addItem("Carton"), addItem("Liner")};
        // Every carton in pack CT takes one carton and two liners, so 40 cartons lower the two
        // stocks by 40 and 80.
        addPack("AP", "CT", {{m_cartonItems[0], 1}, {m_cartonItems[1], 2}});
        m_boxItem = addItem("Box");
        addPack("AP", "BX", {{m_boxItem, 1}});
        // The pears' pack has the same code as an apple pack but uses no stock items, so placing
        // pears leaves every stock figure as it was.
        addPack("PE", "CT", {});
        // Counts belong to a crop and a pack together, so count 100 is filed for each apple pack.
        // Pears get none.
        for (const char *pack : {"CT", "BX"}) {
            ACCESS_MrCount().primeRecord();
            setText(CNT().CropCode, "AP");
            setText(CNT().PackCode, pack);
            setText(CNT().CountCode, "100");
            ASSERT_TRUE(ACCESS_MrCount().insert());
        }
        ACCESS_MrFarm().primeRecord();
        setText(FARM().FarmCode, "F1");
        setText(FARM().PallTrackCode, "PTF1");
        ASSERT_TRUE(ACCESS_MrFarm().insert());
        // After insert() the buffer still holds the stored record, and the number it was given is
        // read from there. It has to be copied before the buffer is used for another record.
        m_farm = FARM().FarmNumber;
        ACCESS_MrLand().primeRecord();
        setText(LAND().LandCode, "L1");
        ASSERT_TRUE(ACCESS_MrLand().insert());
        m_land = LAND().LandNumber;

        ACCESS_MrMark().primeRecord();
        setText(MARK().MarketCode, "JHB");
        ASSERT_TRUE(ACCESS_MrMark().insert());
        m_market = MARK().MarketNumber;
        ACCESS_MrAgent().primeRecord();
        setText(AGENT().AgentCode, "AG");
        // The name and address are copied into the deliver-to fields of a new delivery note, where
        // the placing test looks for them.
        setText(AGENT().Name, "Jhb Agents");
        setText(AGENT().Add1, "Market Street 1");
        setText(AGENT().Add2, "Johannesburg");
        ASSERT_TRUE(ACCESS_MrAgent().insert());
        m_agent = AGENT().AgentNumber;
        ACCESS_MrTrans().primeRecord();
        setText(TRANS().TransportCode, "TR");
        ASSERT_TRUE(ACCESS_MrTrans().insert());
        m_transporter = TRANS().TransportNumber;
        ACCESS_MrVat().file().clearBuffer();
        setText(VAT().VatCode, "S");
        // The rate is a percentage: 15 on 110.00 gives 16.50.
        VAT().VatRate = 15;
        ASSERT_TRUE(ACCESS_MrVat().insert());
    }
    void TearDown() override
    {
        // The files are closed before the base class tears down, the reverse of the order in
        // SetUp.
        for (rt::FileManager *f : files())
            f->close();
        MasterTest::TearDown();
    }
    // SetUp opens and TearDown closes exactly the files in this list. A file that a new test needs
    // has to be added here, or it is neither opened for that test nor detached from its data set
    // afterwards.
    static std::vector<rt::FileManager *> files()
    {
        return {&ACCESS_MrPallet(), &ACCESS_MrPallC(), &ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrMark(),
                &ACCESS_MrAgent(),  &ACCESS_MrTrans(), &ACCESS_MrCrop(),  &ACCESS_MrCropV(), &ACCESS_MrGrade(),
                &ACCESS_MrPack(),   &ACCESS_MrCount(), &ACCESS_MrLand(),  &ACCESS_MrPStore(), &ACCESS_MrTranCo(),
                &ACCESS_MrVat(),    &ACCESS_MrPackItem(), &ACCESS_MrItem(), &ACCESS_MrFarm()};
    }

    // This returns a value, and the ASSERT macros compile only in functions that return void, so a
    // failed insert is reported with EXPECT and the number is returned all the same.
    static quint32 addCrop(const char *code, bool counts)
    {
        ACCESS_MrCrop().primeRecord();
        setText(CROP().CropCode, code);
        CROP().ThisCropUsesCounts = counts ? 1 : 0;
        EXPECT_TRUE(ACCESS_MrCrop().insert());
        return CROP().CropNumber;
    }
    static void addGrade(quint32 crop, const char *code, const char *palltrack)
    {
        ACCESS_MrGrade().primeRecord();
        setText(GRADE().GradeCode, code);
        setText(GRADE().PallTrackCode, palltrack);
        GRADE().CropNumber = crop;
        ASSERT_TRUE(ACCESS_MrGrade().insert());
    }
    static qint32 addItem(const char *description)
    {
        ACCESS_MrItem().primeRecord();
        setText(ITEM().Description, description);
        ITEM().StockOnHand = 1000;
        EXPECT_TRUE(ACCESS_MrItem().insert());
        return ITEM().ItemNumber;
    }
    // A pack of a crop with the stock items it uses and how many of each.
    static void addPack(const char *crop, const char *code, std::vector<std::pair<qint32, qint16>> items)
    {
        ACCESS_MrPack().primeRecord();
        setText(PACK().CropCode, crop);
        setText(PACK().PackCode, code);
        // The pack record itself names only its first item, or 0 when there is none. The complete
        // list, with quantities, goes into the pack-item records below.
        PACK().ItemNumber = items.empty() ? 0 : items.front().first;
        ASSERT_TRUE(ACCESS_MrPack().insert());
        // The number is copied out once and links every pack-item record of the loop to this pack.
        const quint32 pack = PACK().PackNumber;
        for (const auto &[item, quantity] : items) {
            ACCESS_MrPackItem().primeRecord();
            PITEM().PackNumber = pack;
            PITEM().ItemNumber = item;
            PITEM().Quantity = quantity;
            ASSERT_TRUE(ACCESS_MrPackItem().insert());
        }
    }
    // A tariff of transporter TR to market JHB for apples in `pack` between two dates.
    void addTariff(const char *pack, qint32 from, qint32 to, const char *cost, const char *status) const
    {
        // The tariff needs the pack's number, which is found by crop and pack code. Clearing the
        // buffer first keeps values of an earlier record out of the search.
        ACCESS_MrPack().file().clearBuffer();
        setText(PACK().CropCode, "AP");
        setText(PACK().PackCode, pack);
        ASSERT_TRUE(ACCESS_MrPack().fetch(PACK_KEYCROPPACK));
        ACCESS_MrTranCo().file().clearBuffer();
        TRCO().TransportNumber = m_transporter;
        TRCO().MarketNumber = m_market;
        TRCO().CropNumber = m_apples;
        TRCO().PackNumber = PACK().PackNumber;
        TRCO().FromDate = from;
        TRCO().ToDate = to;
        // The cost goes from text to packed decimal without passing through a binary fraction, so
        // "2.00" is stored exactly. The text must be a valid number, since the result of
        // fromString() is used unchecked.
        ASSERT_TRUE(rt::Decimal::fromString(QString::fromLatin1(cost))->toPackedBcd(TRCO().Cost, 7, 2));
        setText(TRCO().VatCode, "S");
        // Status "I" means that the cost includes VAT and "E" that VAT comes on top. For 100
        // cartons at 2.00 and 15 %, "I" gives 173.91 plus 26.09, while "E" would give 200.00 plus
        // 30.00.
        setText(TRCO().VatStatus, status);
        ASSERT_TRUE(ACCESS_MrTranCo().file().add());
    }

    // The record is returned as a copy, so later reads through the shared buffer do not change
    // what a test holds. If the pallet is not on file the test fails, but the buffer is still
    // returned.
    static MrPalletRecord pallet(const char *number)
    {
        ACCESS_MrPallet().file().clearBuffer();
        setText(PALL().PalletNumber, number);
        EXPECT_TRUE(ACCESS_MrPallet().fetch(PALL_KEYPALLETNUMBER)) << number;
        return PALL();
    }
    // set() starts at the beginning of the key and next() walks it to the end, so the contents
    // come back in key order, not in the order of the file's lines. Each is copied because next()
    // reuses the one buffer.
    static std::vector<MrPallCRecord> contents()
    {
        std::vector<MrPallCRecord> all;
        ACCESS_MrPallC().file().set(PALC_KEYPALLETNUMBER);
        while (ACCESS_MrPallC().next())
            all.push_back(PALC());
        return all;
    }
    static std::vector<MrDelNHRecord> notes()
    {
        std::vector<MrDelNHRecord> all;
        ACCESS_MrDelNH().file().set(DELNH_HAUTONUMBERKEY);
        while (ACCESS_MrDelNH().next())
            all.push_back(DELNH());
        return all;
    }
    // Lines come back by their automatic number, so the first element is the line that was added
    // first.
    static std::vector<MrDelNDRecord> lines()
    {
        std::vector<MrDelNDRecord> all;
        ACCESS_MrDelND().file().set(DELND_ITEMAUTONUMBERKEY);
        while (ACCESS_MrDelND().next())
            all.push_back(DELND());
        return all;
    }
    static qint32 stock(qint32 item)
    {
        ACCESS_MrItem().file().clearBuffer();
        ITEM().ItemNumber = item;
        EXPECT_TRUE(ACCESS_MrItem().fetch(ITEM_ITEMNUMBERKEY));
        return ITEM().StockOnHand;
    }
    // A read counts as ok even when lines are refused, so tests with bad lines can use this too
    // and look at r.rejected. A cancelled read is not ok and calls readPalletLines() directly.
    static PalletFileRead read(const QStringList &file)
    {
        const PalletFileRead r = readPalletLines(file);
        EXPECT_TRUE(r.ok) << qPrintable(r.error);
        return r;
    }
    // Pallets refused for a bad code do not make the run fail; they are listed in r.refused while
    // ok stays true.
    static PalletNotesRun place()
    {
        const PalletNotesRun r = placeImportedPallets();
        EXPECT_TRUE(r.ok) << qPrintable(r.error);
        return r;
    }

    quint32 m_apples = 0, m_pears = 0, m_farm = 0, m_land = 0, m_agent = 0, m_transporter = 0;
    qint32 m_market = 0;
    std::vector<qint32> m_cartonItems;
    qint32 m_boxItem = 0;
};

TEST_F(PalletImport, LinesOfOnePalletMakeOneMixedPalletAndASecondReadChangesNothing)
{
    // The third line keeps the default grade CL1, which is 1A for apples. The cartons add up to 10
    // + 15 + 5 = 30 on the one pallet, and the second pass must leave that at 30 by counting all
    // three lines as known.
    const QStringList file = palletFile({Line{.mixed = "\"Y\"", .grade = "CL1", .cartons = "10"},
                                         Line{.mixed = "\"Y\"", .grade = "CL2", .cartons = "15"},
                                         Line{.mixed = "\"Y\"", .variety = "PL", .cartons = "5"}});
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        const PalletFileRead r = read(file);
        EXPECT_EQ(r.linesRead, pass == 1 ? 3 : 0);
        EXPECT_EQ(r.linesKnown, pass == 1 ? 0 : 3);
        EXPECT_EQ(r.palletsAdded, pass == 1 ? 1 : 0);
        EXPECT_TRUE(r.rejected.isEmpty());

        const MrPalletRecord p = pallet("P1");
        EXPECT_EQ(packed(p.Cartons), 30);
        EXPECT_EQ(packed(p.MixedPallet), 1);
        EXPECT_EQ(packed(p.MarkRecord), PalletWaitingForNote);
        EXPECT_EQ(rt::dayNumberFromDateField(p.DatePacked), rt::dayNumber(2023, 11, 7));
        EXPECT_EQ(text(p.DelNNumber), "D1");
        EXPECT_EQ(text(p.MarkCode), "JHB");
        EXPECT_EQ(text(p.OrderNumber), "ORD1");
        EXPECT_EQ(text(p.VehRegistration), "CA 123");
        EXPECT_EQ(packed(p.FarmNumber), m_farm);

        const std::vector<MrPallCRecord> all = contents();
        ASSERT_EQ(all.size(), 3u);
        // In key order: grade 1A of GS, grade 2B of GS, grade 1A of PL.
        const struct { const char *variety, *grade; qint32 cartons; } expected[] = {{"GS", "1A", 10}, {"GS", "2B", 15}, {"PL", "1A", 5}};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(text(all[i].PalletNumber), "P1");
            EXPECT_EQ(text(all[i].VarietyCode), expected[i].variety);
            EXPECT_EQ(text(all[i].GradeCode), expected[i].grade);
            EXPECT_EQ(packed(all[i].Cartons), expected[i].cartons);
            EXPECT_EQ(text(all[i].LandCode), "L1");
        }
    }
}

TEST_F(PalletImport, LinesOfOneFileForOneContentAddUpAndAPalletWithoutColumn3IsNotMixed)
{
    // Two lines with the same codes are one content of 10 + 5 = 15. Within a file a repeated line
    // adds its cartons, whereas a content stored by an earlier read is only counted as known.
    read(palletFile({Line{.cartons = "10"}, Line{.cartons = "5"}}));
    const MrPalletRecord p = pallet("P1");
    EXPECT_EQ(packed(p.Cartons), 15);
    EXPECT_EQ(packed(p.MixedPallet), 0);
    const std::vector<MrPallCRecord> all = contents();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(packed(all[0].Cartons), 15);
}

TEST_F(PalletImport, TheServicesGradeAndFarmCodesBecomeTheDataSetsOrBlank)
{
    // P2 shows that a code not on file is no reason to refuse the line: the pallet is stored with
    // a blank grade and farm number 0. A blank grade stops it later, when it is to be placed on a
    // note.
    read(palletFile({Line{.pallet = "P1", .grade = "CL2", .farm = "PTF1"},
                     Line{.pallet = "P2", .grade = "XX", .farm = "NONE"},
                     // A blank code does not match the grade or farm that has no service code.
                     Line{.pallet = "P3", .grade = "", .farm = ""},
                     // The grade's code is looked up within the line's crop.
                     Line{.pallet = "P4", .crop = "PE", .grade = "CL2"},
                     Line{.pallet = "P5", .crop = "PE", .grade = "CL1"}}));
    const struct { const char *pallet, *grade; quint32 farm; } expected[] = {
        {"P1", "2B", m_farm}, {"P2", "", 0}, {"P3", "", 0}, {"P4", "", m_farm}, {"P5", "1P", m_farm}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.pallet);
        const MrPalletRecord p = pallet(e.pallet);
        EXPECT_EQ(text(p.GradeCode), e.grade);
        EXPECT_EQ(packed(p.FarmNumber), e.farm);
    }
}

TEST_F(PalletImport, AFileWithARefusedLineStoresNothingAndACancelledReadKeepsNothing)
{
    read(palletFile({Line{.pallet = "P1"}}));
    // The bad line stands between two good ones, so neither the line before it nor the line after
    // it may be stored. The one pallet left is P1 from the first file.
    const PalletFileRead r = read(palletFile({Line{.pallet = "P2"}, Line{.pallet = "P3", .cartons = "x"}, Line{.pallet = "P4"}}));
    EXPECT_EQ(r.linesRead, 0);
    ASSERT_EQ(r.rejected.size(), 1);
    EXPECT_EQ(r.rejected.at(0).lineNumber, 3);   // the header is line 1
    EXPECT_EQ(records(ACCESS_MrPallet()), 1);

    // The third new content would take P1 past the cartons a pallet can hold: the two before it,
    // already written, go with the rest of the file.
    const PalletFileRead over = read(palletFile({Line{.pallet = "P1", .variety = "PL", .cartons = "999999999"},
                                                 Line{.pallet = "P1", .variety = "PL", .grade = "CL2", .cartons = "999999999"},
                                                 Line{.pallet = "P1", .grade = "CL2", .cartons = "999999999"}}));
    ASSERT_EQ(over.rejected.size(), 1);
    EXPECT_EQ(over.rejected.at(0).lineNumber, 4);
    EXPECT_EQ(over.linesRead, 0);
    EXPECT_EQ(packed(pallet("P1").Cartons), 10);
    EXPECT_EQ(records(ACCESS_MrPallC()), 1);

    // The flag is set before the call, so the read has to notice it without any help from timing.
    const std::atomic<bool> cancel{true};
    const PalletFileRead cancelled = readPalletLines(palletFile({Line{.pallet = "P9"}}), &cancel);
    EXPECT_FALSE(cancelled.ok);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(records(ACCESS_MrPallet()), 1);
    EXPECT_EQ(records(ACCESS_MrPallC()), 1);
}

// Pallet files read whole through the import's settings, as its window reads them: columns
// beyond the line's 67 ignored, later columns a line lacks left blank, four-digit years kept, and
// a file with a line that cannot be read storing nothing and keeping its name.
TEST_F(PalletImport, FilesAreReadWholeOrNotAtAll)
{
    // Files are built as bytes, since these cases go through the whole reader and not through
    // readPalletLines().
    const auto file = [](std::initializer_list<QString> lines) {
        QList<QByteArray> bytes{headerLine.toLatin1()};
        for (const QString &l : lines)
            bytes << l.toLatin1();
        return bytes;
    };
    // This returns a check to be run after its file has been imported. By then the parameters are
    // gone, so they are captured by copy; the texts they point to are literals and stay valid.
    const auto stored = [this](const char *number, const char *land, const char *agent = "AG",
                               qint32 packedOn = rt::dayNumber(2023, 11, 7)) {
        return [=, this] {
            const MrPalletRecord p = pallet(number);
            EXPECT_EQ(text(p.LandCode), land);
            EXPECT_EQ(text(p.AgentCode), agent);
            EXPECT_EQ(packed(p.Cartons), 10);
            EXPECT_EQ(packed(p.FarmNumber), m_farm);
            EXPECT_EQ(rt::dayNumberFromDateField(p.DatePacked), packedOn);
        };
    };
    // The case below cuts this line just after its last comma. Column 67 is then present but empty
    // and unquoted, and the land must come out blank.
    const QString last = palletLine(Line{.pallet = "E3"});
    QString nul = palletLine(Line{.pallet = "E6", .variety = "GS"});
    // The NUL is added as a QChar because a C string would end at it. It sits inside the variety,
    // so the line would otherwise look like a good one.
    nul.replace(QStringLiteral("\"GS\""), QStringLiteral("\"G") + QChar(0) + QStringLiteral("S\""));
    const QList<importtest::FileCase> cases = {
        {"extra column", file({palletLine(Line{.pallet = "E1"}) + QStringLiteral(",\"X\"")}), 0, stored("E1", "L1")},
        {"fewer columns", file({palletLine(Line{.pallet = "E2"}).section(QLatin1Char(','), 0, 27)}), 0, stored("E2", "")},
        {"empty last column", file({last.left(last.lastIndexOf(QLatin1Char(',')) + 1)}), 0, stored("E3", "")},
        {"empty text column", file({palletLine(Line{.pallet = "E4"}).replace(QStringLiteral("\"AG\""), QString())}), 0,
         stored("E4", "L1", "")},
        // A content needs its cartons: a blank count is refused, not stored as none.
        {"empty cartons", file({palletLine(Line{.pallet = "E5", .cartons = ""})}), 2},
        {"four-digit year", file({palletLine(Line{.pallet = "E7", .date = "\"25/03/1979\""})}), 0,
         stored("E7", "L1", "AG", rt::dayNumber(1979, 3, 25))},
        {"NUL byte", file({palletLine(Line{.pallet = "E8"}), nul}), 3},
        {"one bad line", file({palletLine(Line{.pallet = "E9"}), palletLine(Line{.pallet = "E10", .date = "\"31/02/2023\""}),
                               palletLine(Line{.pallet = "E11"})}),
         3},
        // Cut to its 10 characters it would put the pallet on another note.
        {"note number too long", file({palletLine(Line{.pallet = "E12", .note = "PN000001123456"})}), 2, {},
         "column 4 holds the delivery-note number PN000001123456, which is longer than 10 characters"},
    };
    importtest::runFileCases(palletReader(), cases, [] { return records(ACCESS_MrPallet()); }, 1);
    // E8, E9 and E11 are good lines that share a file with a bad one, so finding none of them
    // shows that the whole file was dropped.
    for (const char *refused : {"E5", "E6", "E8", "E9", "E10", "E11", "E12"}) {
        ACCESS_MrPallet().file().clearBuffer();
        setText(PALL().PalletNumber, refused);
        EXPECT_FALSE(ACCESS_MrPallet().fetch(PALL_KEYPALLETNUMBER)) << refused;
    }
}

// The closing message counts one new pallet in the singular, in either language.
TEST_F(PalletImport, OneNewPalletIsCountedInTheSingular)
{
    // The bars at both ends make the text match a whole line of the message. Without them "1 new
    // pallet." could also be found at the end of a longer count.
    const struct
    {
        int language;
        const char *pallet;
        const char *said;
    } cases[] = {{1, "S1", "|1 new pallet.|"}, {2, "S2", "|1 nuwe palet.|"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.said);
        GLO_LANGUAGENO() = c.language;
        const QString path = QDir::current().filePath(QStringLiteral("%1.csv").arg(QString::fromLatin1(c.pallet)));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((headerLine + QStringLiteral("\r\n") + palletLine(Line{.pallet = c.pallet}) + QStringLiteral("\r\n")).toLatin1());
        // The import opens the file by its path, so the buffered line has to be on disk before
        // that.
        f.close();
        const ReaderRun run = importReaderFile(palletReader(), path);
        EXPECT_EQ(run.end, ReaderEnd::Imported);
        EXPECT_TRUE(run.message.contains(QString::fromUtf8(c.said))) << run.message.toStdString();
    }
    GLO_LANGUAGENO() = 1;
}

// A pallet file with no pallet line to read (one line: the header, or a pallet line sent without
// one) is not reported as "0 new pallets": the user is told why nothing was imported, in either
// language, and the file keeps its name. One that changed after it was read (still being
// written) stores nothing and keeps its name.
TEST_F(PalletImport, AFileWithoutPalletLinesOrStillBeingWrittenStoresNothing)
{
    // In the first case the only line is a good pallet line. It is taken for the header, because
    // the first line is never read as a pallet, and so nothing is left to import.
    const struct
    {
        int language;
        QString line;
        const char *said;
    } cases[] = {
        {1, palletLine(Line{.pallet = "N1"}), "Nothing was imported: %1 holds nothing to import.|Its first line names the columns, and no pallet line follows it."},
        {2, headerLine, "Niks is ingevoer nie: %1 bevat niks om in te voer nie.|Sy eerste reël noem die kolomme, en geen paletreël volg nie."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.said);
        GLO_LANGUAGENO() = c.language;
        const QString path = QDir::current().filePath(QStringLiteral("one%1.csv").arg(c.language));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((c.line + QStringLiteral("\r\n")).toLatin1());
        f.close();
        const ReaderRun run = importReaderFile(palletReader(), path);
        EXPECT_EQ(run.end, ReaderEnd::NotRead);
        // The whole message is compared, with the file's path put in for %1. It is decoded as
        // UTF-8 because the Afrikaans text has a letter outside ASCII.
        EXPECT_EQ(run.message, QString::fromUtf8(c.said).arg(path));
        EXPECT_TRUE(QFile::exists(path));
    }
    GLO_LANGUAGENO() = 1;

    const QString path = QDir::current().filePath(QStringLiteral("growing.csv"));
    // WriteOnly starts the file afresh and Append adds to it. The file closes when the lambda
    // returns, so each line is on disk before the next step.
    const auto write = [&path](const QString &line, QIODevice::OpenMode mode) {
        QFile f(path);
        ASSERT_TRUE(f.open(mode));
        f.write((line + QStringLiteral("\r\n")).toLatin1());
    };
    write(headerLine, QIODevice::WriteOnly);
    write(palletLine(Line{.pallet = "G1"}), QIODevice::Append);
    int step = 0;
    // The import hands its work to this runner in separate pieces. The runner does each at once on
    // the same thread, but adds a line to the file just before the second piece, so the file
    // changes at a fixed point and not by chance.
    const WorkRunner writerGoesOn = [&](const std::function<void(ReaderWork &)> &work) {
        if (++step == 2)
            write(palletLine(Line{.pallet = "G2"}), QIODevice::Append);
        ReaderWork here;
        work(here);
    };
    ReaderRun run = importReaderFile(palletReader(), path, writerGoesOn);
    EXPECT_NE(run.end, ReaderEnd::Imported);
    EXPECT_TRUE(run.message.contains(QStringLiteral("changed while it was read (is it still being written?): import it again when it is complete")))
        << run.message.toStdString();
    EXPECT_EQ(records(ACCESS_MrPallet()), 0);
    EXPECT_TRUE(QFile::exists(path));
    // The same file is imported again with nobody writing to it. Both G1 and the line added during
    // the first try are stored, and only now does the file lose its name.
    run = importReaderFile(palletReader(), path);
    EXPECT_EQ(run.end, ReaderEnd::Imported) << run.message.toStdString();
    EXPECT_EQ(records(ACCESS_MrPallet()), 2);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(PalletImport, APalletBecomesLineOneOfNoteOneWithTheTariffValidOnTheNotesDate)
{
    const qint32 packed7Nov = rt::dayNumber(2023, 11, 7);
    // First in key order, but over by the day the pallet was packed.
    addTariff("CT", rt::dayNumber(2023, 1, 1), rt::dayNumber(2023, 10, 31), "5.00", "E");
    addTariff("CT", rt::dayNumber(2023, 11, 1), rt::dayNumber(2023, 12, 31), "2.00", "I");
    // The 100 cartons show which tariff was used: the one that is valid gives 200.00 in all, while
    // the one that ended on 31 October would give 500.00 before VAT.
    read(palletFile({Line{.cartons = "100"}}));
    const PalletNotesRun run = place();
    EXPECT_EQ(run.placed, 1);
    EXPECT_EQ(run.notesAdded, 1);
    EXPECT_EQ(run.linesAdded, 1);
    EXPECT_TRUE(run.refused.isEmpty());

    const std::vector<MrDelNHRecord> headers = notes();
    ASSERT_EQ(headers.size(), 1u);
    const MrDelNHRecord &h = headers[0];
    EXPECT_EQ(packed(h.HAutoNumber), 1u);
    EXPECT_EQ(text(h.DNNumber), "D1");
    EXPECT_EQ(packed(h.DNDate), packed7Nov);
    EXPECT_EQ(packed(h.MarketNumber), m_market);
    EXPECT_EQ(packed(h.AgentNumber), m_agent);
    EXPECT_EQ(text(h.DeliverTo), "Jhb Agents");
    EXPECT_EQ(text(h.DeliverToAdd1), "Market Street 1");
    EXPECT_EQ(text(h.DeliverToAdd2), "Johannesburg");
    EXPECT_EQ(text(h.OrderNumber), "ORD1");
    EXPECT_EQ(packed(h.TransportNumber), m_transporter);
    EXPECT_EQ(text(h.VehRegistration), "CA 123");
    EXPECT_EQ(packed(h.IsExport), 1);

    const std::vector<MrDelNDRecord> all = lines();
    ASSERT_EQ(all.size(), 1u);
    const MrDelNDRecord &l = all[0];
    EXPECT_EQ(packed(l.ItemAutoNumber), 1);
    EXPECT_EQ(packed(l.HAutoNumber), 1u);
    EXPECT_EQ(text(l.DNNumber), "D1");
    EXPECT_EQ(packed(l.DNDate), packed7Nov);
    EXPECT_EQ(text(l.PalletNo), "P1");
    EXPECT_EQ(packed(l.CropNumber), m_apples);
    EXPECT_EQ(packed(l.LandNumber), m_land);
    // Only a number other than 0 is asked for, since SetUp does not keep the numbers of the counts
    // it files.
    EXPECT_NE(packed(l.CountNumber), 0);   // apples use counts
    EXPECT_DOUBLE_EQ(packed(l.QtyLoaded), 100);
    // 200.00 including VAT at 15 %: 173.91 and VAT 26.09.
    EXPECT_NEAR(packed(l.TransportCosts), 173.91, 0.005);
    EXPECT_NEAR(packed(l.TransportVAT), 26.09, 0.005);
    EXPECT_EQ(text(l.VatCode), "S");

    const MrPalletRecord p = pallet("P1");
    // The pallet now points to its note and to its line, and its mark has moved on from waiting.
    // That mark keeps the second run below from placing it again.
    EXPECT_EQ(packed(p.MarkRecord), PalletOnDeliveryNote);
    EXPECT_EQ(packed(p.HAutoNumber), 1u);
    EXPECT_EQ(packed(p.ItemAutoNumber), 1);

    // Placed once: a second run finds nothing waiting.
    EXPECT_EQ(place().placed, 0);
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(PalletImport, APalletsLineCarriesTheLandOfItsLastContentAndThatLandsFarm)
{
    // Land L1 on farm F1 and land L2 on farm F2; the pallet's last content in key order is of L2.
    ACCESS_MrLand().file().clearBuffer();
    // The land is fetched before it is changed, because update() writes the buffer back and the
    // record's other fields have to be in it.
    setText(LAND().LandCode, "L1");
    ASSERT_TRUE(ACCESS_MrLand().fetch(LAND_LANDCODEKEY));
    LAND().FarmNumber = m_farm;
    ASSERT_TRUE(ACCESS_MrLand().update());
    ACCESS_MrFarm().primeRecord();
    setText(FARM().FarmCode, "F2");
    ASSERT_TRUE(ACCESS_MrFarm().insert());
    const quint32 farm2 = FARM().FarmNumber;
    ACCESS_MrLand().primeRecord();
    setText(LAND().LandCode, "L2");
    setText(LAND().Description, "Land two");
    LAND().FarmNumber = farm2;
    ASSERT_TRUE(ACCESS_MrLand().insert());
    const quint32 land2 = LAND().LandNumber;
    read(palletFile({Line{.pallet = "P1", .cartons = "10"},
                     Line{.pallet = "P2", .mixed = "\"Y\"", .grade = "CL1", .cartons = "20", .land = "L1"},
                     Line{.pallet = "P2", .mixed = "\"Y\"", .grade = "CL2", .cartons = "5", .land = "L2"}}));
    // P2's contents sort by grade: 1A with 20 cartons from L1, then 2B with 5 from L2. Its line
    // must name L2 and farm F2 although most of its cartons come from L1, so the order decides and
    // not the quantity.
    EXPECT_EQ(place().linesAdded, 2);
    const std::vector<MrDelNDRecord> all = lines();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(text(all[0].PalletNo), "P1");
    EXPECT_EQ(packed(all[0].LandNumber), m_land);
    EXPECT_EQ(packed(all[0].FarmNumber), m_farm);
    EXPECT_EQ(text(all[1].PalletNo), "P2");
    EXPECT_EQ(packed(all[1].LandNumber), land2);
    EXPECT_EQ(packed(all[1].FarmNumber), farm2);
}

// Note D1 holds pallet P1's line already, linked to transport reconciliation 1. P1 imported again
// with 10 more cartons: the line's transport is priced for all 15 (2.00 plus 15 % VAT) and the
// reconciliation's stored amount due follows it.
TEST_F(PalletImport, CartonsPlacedOnALinkedLineMoveItsReconciliationsAmountDue)
{
    addTariff("CT", rt::dayNumber(2023, 1, 1), rt::dayNumber(2023, 12, 31), "2.00", "E");
    ACCESS_MrDelNH().primeRecord();
    setText(DELNH().DNNumber, "D1");
    DELNH().DNDate = rt::dayNumber(2023, 11, 7);
    DELNH().MarketNumber = m_market;
    DELNH().TransportNumber = m_transporter;
    ASSERT_TRUE(ACCESS_MrDelNH().insert());
    ACCESS_MrPack().file().clearBuffer();
    setText(PACK().CropCode, "AP");
    setText(PACK().PackCode, "CT");
    ASSERT_TRUE(ACCESS_MrPack().fetch(PACK_KEYCROPPACK));
    ACCESS_MrDelND().primeRecord();
    // The buffer still holds the note just inserted, and its number ties the line to it.
    DELND().HAutoNumber = DELNH().HAutoNumber;
    setText(DELND().DNNumber, "D1");
    setText(DELND().PalletNo, "P1");
    DELND().CropNumber = m_apples;
    DELND().PackNumber = PACK().PackNumber;
    // The line starts out consistent with the tariff: 5 cartons at 2.00 are 10.00, and 15 % VAT is
    // 1.50. Together that is 11.50, the 1150 given to the reconciliation below in hundredths.
    DELND().QtyLoaded = 5;
    DELND().TransportCosts = 10.00;
    DELND().TransportVAT = 1.50;
    DELND().ReconNumber = 1;
    ASSERT_TRUE(ACCESS_MrDelND().insert());
    ASSERT_TRUE(tradetest::addReconciliation(1, 1150));

    // This pallet record is new, but note D1 already has a line for P1, so the 10 cartons are
    // added to that line and no second one is made. The new total is 30.00 plus 4.50 VAT, which is
    // 34.50.
    read(palletFile({Line{.cartons = "10"}}));
    EXPECT_EQ(place().placed, 1);
    const std::vector<MrDelNDRecord> all = lines();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_DOUBLE_EQ(packed(all[0].QtyLoaded), 15);
    EXPECT_NEAR(packed(all[0].TransportCosts), 30.00, 0.005);
    EXPECT_EQ(tradetest::storedAmountDue(1), QStringLiteral("34.50"));
}

TEST_F(PalletImport, AMixedPalletIsOneLineAndEveryContentTakesItsPackagingFromStock)
{
    // Only pack CT has a tariff. All 55 cartons are priced with it, including the 15 in boxes,
    // because the line takes its pack from the first content in key order.
    addTariff("CT", rt::dayNumber(2023, 1, 1), rt::dayNumber(2023, 12, 31), "2.00", "E");
    // In key order the grade 1A content in cartons comes first; the 2B one is in boxes.
    read(palletFile({Line{.mixed = "\"Y\"", .pack = "BX", .grade = "CL2", .cartons = "15"},
                     Line{.mixed = "\"Y\"", .pack = "CT", .grade = "CL1", .cartons = "40"}}));
    const PalletNotesRun run = place();
    EXPECT_EQ(run.placed, 1);
    EXPECT_EQ(run.linesAdded, 1);

    const std::vector<MrDelNDRecord> all = lines();
    ASSERT_EQ(all.size(), 1u);
    // The grade's number is not kept by SetUp, so it is looked up here. The line must carry 1A,
    // the first content's grade, although the 2B line comes first in the file.
    ACCESS_MrGrade().file().clearBuffer();
    setText(GRADE().GradeCode, "1A");
    ASSERT_TRUE(ACCESS_MrGrade().fetch(GRADE_GRADECODEKEY));
    EXPECT_EQ(packed(all[0].GradeNumber), packed(GRADE().GradeNumber));
    EXPECT_DOUBLE_EQ(packed(all[0].QtyLoaded), 55);
    // Transport of all 55 cartons at 2.00 plus 15 % VAT.
    EXPECT_NEAR(packed(all[0].TransportCosts), 110.00, 0.005);
    EXPECT_NEAR(packed(all[0].TransportVAT), 16.50, 0.005);
    // 40 cartons use one carton and two liners each; 15 boxes one box each.
    EXPECT_EQ(stock(m_cartonItems[0]), 1000 - 40);
    EXPECT_EQ(stock(m_cartonItems[1]), 1000 - 80);
    EXPECT_EQ(stock(m_boxItem), 1000 - 15);
}

TEST_F(PalletImport, PalletsOfOneNoteShareItsHeaderAndAPalletWithABadCodeWaitsWithNothingWritten)
{
    // No tariff is on file in this test, and the good pallets are placed all the same. P8 also
    // keeps the default variety GS, which SetUp files under apples, and that does not stop a
    // pallet of pears.
    read(palletFile({Line{.pallet = "P1", .note = "D1"},
                     Line{.pallet = "P2", .note = "D1", .cartons = "20"},
                     Line{.pallet = "P3", .note = "D3", .crop = "XX"},
                     Line{.pallet = "P4", .note = "D4", .variety = "ZZ"},
                     Line{.pallet = "P5", .note = "D5", .grade = ""},
                     Line{.pallet = "P6", .note = "D6", .pack = "ZZ"},
                     Line{.pallet = "P7", .note = "D7", .count = "999"},
                     // Pears use no counts: their count code is not checked.
                     Line{.pallet = "P8", .note = "D1", .crop = "PE", .count = "999"}}));
    const PalletNotesRun run = place();
    // P1, P2 and P8 share note D1, which makes three lines on one new note.
    EXPECT_EQ(run.placed, 3);
    EXPECT_EQ(run.notesAdded, 1);
    EXPECT_EQ(run.linesAdded, 3);
    // A pallet is reported once, for the first code that fails: P3's unknown crop also leaves its
    // grade blank, yet only the crop is named. The pallet number is padded to a fixed width, so
    // the blanks are part of the comparison.
    const QStringList expected{
        QStringLiteral("Pallet P3                 has an invalid Crop code ..."),
        QStringLiteral("Pallet P4                 has an invalid Variety code ..."),
        QStringLiteral("Pallet P5                 has an invalid Grade code ..."),
        QStringLiteral("Pallet P6                 has an invalid Pack Code ..."),
        QStringLiteral("Pallet P7                 has an invalid Count Code ..."),
    };
    EXPECT_EQ(run.refused, expected);

    const std::vector<MrDelNHRecord> headers = notes();
    ASSERT_EQ(headers.size(), 1u);   // no note for a pallet left waiting
    EXPECT_EQ(text(headers[0].DNNumber), "D1");
    const std::vector<MrDelNDRecord> all = lines();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(text(all[0].PalletNo), "P1");
    EXPECT_EQ(text(all[1].PalletNo), "P2");
    EXPECT_DOUBLE_EQ(packed(all[1].QtyLoaded), 20);
    EXPECT_EQ(text(all[2].PalletNo), "P8");
    // The count number stays 0 for a crop without counts, and the unknown code 999 is not
    // reported.
    EXPECT_EQ(packed(all[2].CountNumber), 0);
    for (const char *waiting : {"P3", "P4", "P5", "P6", "P7"})
        EXPECT_EQ(packed(pallet(waiting).MarkRecord), PalletWaitingForNote) << waiting;

    // With the variety on file, the next run places its pallet on a note of its own.
    ACCESS_MrCropV().primeRecord();
    setText(CROPV().VarietyCode, "ZZ");
    ASSERT_TRUE(ACCESS_MrCropV().insert());
    // Every waiting pallet is tried again on each run. P4 now goes through and adds note D4 as the
    // second note, while the other four are refused once more.
    const PalletNotesRun again = place();
    EXPECT_EQ(again.placed, 1);
    EXPECT_EQ(again.refused.size(), 4);
    EXPECT_EQ(packed(pallet("P4").MarkRecord), PalletOnDeliveryNote);
    EXPECT_EQ(notes().size(), 2u);
}

TEST_F(PalletImport, ACancelledPlacingKeepsNothingAndThePalletsWait)
{
    read(palletFile({Line{.pallet = "P1"}, Line{.pallet = "P2"}}));
    const std::atomic<bool> cancel{true};
    // This calls placeImportedPallets() directly, since place() would report a run that is not ok
    // as a failure.
    const PalletNotesRun run = placeImportedPallets(&cancel);
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(run.cancelled);
    EXPECT_TRUE(notes().empty());
    EXPECT_TRUE(lines().empty());
    // Stock is checked as well as notes and lines, because placing a pallet changes all three and
    // a cancelled run must leave none of them changed.
    EXPECT_EQ(stock(m_cartonItems[0]), 1000);
    EXPECT_EQ(packed(pallet("P1").MarkRecord), PalletWaitingForNote);
}

} // namespace
