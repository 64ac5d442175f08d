// The conversion program: settings, versions and which repairs they call for, files of an older
// layout brought to the current one with their values, refusals that change nothing, and the
// repairs on data.
#include <cstdio>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/paymenttotals.h"
#include "companions/conversion/conversion.h"
#include "companions/conversion/conversionwindow.h"
#include "runtime/core/daynumber.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/layoutupgrade.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/references.h"
#include "runtime/core/language.h"
#include "runtime/core/systemreason.h"
#include "runtime/testsupport/restore.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/packed.h"
#include "runtime/testsupport/hang.h"

namespace {

using namespace orvaconv;

template<size_t N>
void setText(char (&field)[N], const char *text)
{
    std::memset(field, ' ', N);
    std::memcpy(field, text, std::min(N, std::strlen(text)));
}

template<size_t N>
QString text(const char (&field)[N])
{
    return QString::fromLatin1(field, int(N)).trimmed();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs one statement on the data set's database outside the record driver.
bool rawSql(const QString &database, const char *sql)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(database).constData(), &db) == SQLITE_OK
              && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

QStringList columnsOf(const QString &database, const QString &table)
{
    QStringList names;
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(database).constData(), &db);
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = "SELECT name FROM pragma_table_info('" + table.toUtf8() + "')";
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        names.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return names;
}

// The declaration of a file as an older layout had it: without its last `dropped` fields and
// without keys.
rt::FileDecl olderLayout(zrv01::FileId id, int dropped)
{
    rt::FileDecl old = zrv01::fileDecl(id);
    old.fields.resize(old.fields.size() - size_t(dropped));
    old.keys.clear();
    old.aliasOf = nullptr;
    return old;
}

// ---- settings, versions, repair plans --------------------------------------------------------

TEST(ConversionVersions, ComparedAsVersionsWithoutRegardToCase)
{
    struct Case { const char *a; const char *b; int expected; };
    const Case cases[] = {
        {"10.0a", "5.0d", 1}, {"5.0m", "5.0d", 1}, {"5.0c", "5.0d", -1}, {"5.0D", "5.0d", 0},
        {"6.0c", "6.0C", 0},  {"1", "5.0d", -1},   {"5.0", "5.0a", -1},  {"", "5.0d", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected) << c.a << " " << c.b;
}

// A version line is a version of this program only in its own form and within an int: a number
// too long for one, a minus sign or words after the version are none, and never count as older.
TEST(ConversionVersions, ALineThatIsNoVersionIsToldApart)
{
    const QString millionNines(1000000, QLatin1Char('9'));
    for (const QString &none : {QStringLiteral("99999999999999999999"), millionNines, QStringLiteral("5.0a junk"),
                                QStringLiteral("-7.0"), QStringLiteral("6.99999999999c"), QString()}) {
        SCOPED_TRACE(none.left(30).toStdString());
        EXPECT_FALSE(isVersion(none));
    }
    for (const char *version : {"1", "6.0c", " 5.0m ", "10.0a", "7.0", "2147483647.0"}) {
        SCOPED_TRACE(version);
        EXPECT_TRUE(isVersion(QString::fromLatin1(version)));
    }
    EXPECT_EQ(versionShown(millionNines), QString(20, QLatin1Char('9')) + QChar(0x2026));
    EXPECT_EQ(versionShown(QStringLiteral("5.0a junk")), QStringLiteral("5.0a junk"));
}

TEST(ConversionVersions, WhichRepairsRunForWhichVersion)
{
    // A set that stored no version counts as version "1"; versions compare as versions, so a set
    // of 10.0a is newer than the repairs and keeps its payments as they are.
    struct Case { std::optional<QString> version; bool a, b, c, d; };
    const Case cases[] = {
        {QStringLiteral("6.0c"), false, true, true, false},
        {QStringLiteral("5.0m"), false, true, true, false},
        {QStringLiteral("5.0l"), true, true, true, false},
        {QStringLiteral("5.0d"), true, true, true, false},
        {QStringLiteral("5.0c"), true, true, true, true},
        {QStringLiteral("1"), true, true, true, true},
        {QStringLiteral("10.0a"), false, true, true, false},
        {std::nullopt, true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version.value_or(QStringLiteral("(none)")).toStdString());
        const RepairPlan p = repairPlan(c.version);
        EXPECT_EQ(p.paymentNettAmounts, c.a);
        EXPECT_EQ(p.palletAgents, c.b);
        EXPECT_EQ(p.transportDates, c.c);
        EXPECT_EQ(p.detailCostNumbers, c.d);
    }
}

// ---- a data set -----------------------------------------------------------------------------------

class ConversionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir().mkpath(dataSet()));
        ASSERT_TRUE(QDir().mkpath(programDir()));
        ASSERT_TRUE(QDir::setCurrent(dataSet()));
        writeFile(dataSet() + QStringLiteral("/Bramb.Ini"),
                  QStringLiteral("[Specs]\nPath=%1\nVersion=5.0a\n").arg(programDir()).toUtf8());
        writeFile(programDir() + QStringLiteral("/Bramb.Ini"), QStringLiteral("[USER]\nDatadrive=%1\n").arg(dataSet()).toUtf8());
        m_settings = readSettings(dataSet());
    }
    void TearDown() override
    {
        for (zrv01::FileId id : {zrv01::FileId::MrItem, zrv01::FileId::MrSeas, zrv01::FileId::MrPayH, zrv01::FileId::MrPayD,
                                 zrv01::FileId::MrPayC, zrv01::FileId::MrPalT, zrv01::FileId::MrDelNH, zrv01::FileId::MrTranCo,
                                 zrv01::FileId::MrItBUp})
            zrv01::recordFile(id).close();
        QDir::setCurrent(m_previous);
    }
    // A payment header with its number and nett income only.
    static void addPaymentHeader(qint32 number, double nett)
    {
        rt::FileManager &heads = ACCESS_MrPayH();
        ASSERT_TRUE(heads.open());
        heads.file().clearBuffer();
        PAYH().PayAutoNumber = number;
        PAYH().NettIncome = nett;
        ASSERT_TRUE(heads.file().add());
        heads.close();
    }
    QString dataSet() const { return m_dir.file(QStringLiteral("DATA001")); }
    QString programDir() const { return m_dir.file(QStringLiteral("prog")); }
    QString database() const { return dataSet() + QStringLiteral("/orva.vrx"); }

    rt::test::TempDir m_dir;
    QString m_previous;
    ConversionSettings m_settings;
};

TEST_F(ConversionTest, SettingsWithoutAProgramDirectoryLookBesideTheDataSet)
{
    EXPECT_EQ(m_settings.programDir, programDir());
    EXPECT_EQ(m_settings.dataDir, dataSet());
    EXPECT_EQ(m_settings.oldVersion, QStringLiteral("5.0a"));
    writeFile(dataSet() + QStringLiteral("/Bramb.Ini"), "[SPECS]\nVersion=6.0c\n");
    const ConversionSettings s = readSettings(dataSet());
    EXPECT_EQ(s.programDir, dataSet());
    EXPECT_EQ(s.dataDir, dataSet());
    EXPECT_EQ(s.oldVersion, QStringLiteral("6.0c"));
}

TEST_F(ConversionTest, AnOlderLayoutIsConvertedWithEveryValueKept)
{
    // Items without their two break-up fields, seasons without their ending date (memo kept).
    const rt::FileDecl oldItems = olderLayout(zrv01::FileId::MrItem, 2);
    const rt::FileDecl oldSeasons = olderLayout(zrv01::FileId::MrSeas, 1);
    {
        MrItemRecord item{};
        rt::RecordFile items(oldItems, &item);
        ASSERT_TRUE(items.open());
        item.ItemNumber = 1;
        setText(item.Description, "Cartons 15 kg");
        item.StockOnHand = 120;
        item.AvePrice = 4.25;
        item.SuppNumber = 3;
        ASSERT_TRUE(items.add());
        item.ItemNumber = 2;
        setText(item.Description, "Labels");
        item.StockOnHand = 5000;
        ASSERT_TRUE(items.add());
        items.close();
        MrSeasRecord season{};
        rt::RecordFile seasons(oldSeasons, &season);
        ASSERT_TRUE(seasons.open());
        setText(season.SeasonCode, "2024");
        setText(season.Description, "Season 2024");
        season.StartDate = rt::dayNumber(2024, 1, 1);
        seasons.setMemo("Plant early");
        ASSERT_TRUE(seasons.add());
        seasons.close();
    }
    ASSERT_FALSE(columnsOf(database(), QStringLiteral("MrItem")).contains(QStringLiteral("BreakUpQuantity")));

    QString error;
    QStringList rebuilt;
    ASSERT_TRUE(convertFiles(m_settings, &error, {}, &rebuilt)) << error.toStdString();
    EXPECT_TRUE(rebuilt.contains(QStringLiteral("MrItem")));
    EXPECT_TRUE(rebuilt.contains(QStringLiteral("MrSeas")));

    rt::FileManager &items = ACCESS_MrItem();
    ASSERT_TRUE(items.open());
    items.file().clearBuffer();
    ITEM().ItemNumber = 1;
    ASSERT_TRUE(items.file().get(ITEM_ITEMNUMBERKEY));
    EXPECT_EQ(text(ITEM().Description), QStringLiteral("Cartons 15 kg"));
    EXPECT_EQ(rt::test::packed(ITEM().StockOnHand), 120);
    EXPECT_EQ(rt::test::packed(ITEM().AvePrice), 4.25);
    EXPECT_EQ(rt::test::packed(ITEM().SuppNumber), 3);
    EXPECT_EQ(text(ITEM().BreakUpItem), QString());
    EXPECT_EQ(rt::test::packed(ITEM().BreakUpQuantity), 0);
    EXPECT_EQ(items.file().records(), 2);
    items.close();
    // The second declaration of the same file reads the converted fields by its own names.
    rt::FileManager &breakUp = ACCESS_MrItBUp();
    ASSERT_TRUE(breakUp.open());
    breakUp.file().set(-1);
    ASSERT_TRUE(breakUp.file().next());
    EXPECT_EQ(text(ITBUP().Description), QStringLiteral("Cartons 15 kg"));
    breakUp.close();

    rt::FileManager &seasons = ACCESS_MrSeas();
    ASSERT_TRUE(seasons.open());
    seasons.file().set(-1);
    ASSERT_TRUE(seasons.file().next());
    EXPECT_EQ(text(SEASON().Description), QStringLiteral("Season 2024"));
    EXPECT_EQ(rt::test::packed(SEASON().StartDate), rt::dayNumber(2024, 1, 1));
    EXPECT_EQ(rt::test::packed(SEASON().EndingDate), 0);
    EXPECT_EQ(seasons.file().memo(), QByteArray("Plant early"));
    seasons.close();

    // A second run finds every file current.
    ASSERT_TRUE(convertFiles(m_settings, &error, {}, &rebuilt)) << error.toStdString();
    EXPECT_TRUE(rebuilt.isEmpty()) << rebuilt.join(QLatin1Char(' ')).toStdString();
}

TEST_F(ConversionTest, BothAccountTypeFilesAreConverted)
{
    const rt::FileDecl oldTypes = olderLayout(zrv01::FileId::MrA01, 1);
    for (const char *name : {"MrA01a", "MrA01e"}) {
        rt::RecordFile types(oldTypes);
        types.setDiskName(programDir() + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(types.open());
        types.close();
    }
    QString error;
    QStringList rebuilt;
    ASSERT_TRUE(convertFiles(m_settings, &error, {}, &rebuilt)) << error.toStdString();
    EXPECT_EQ(rebuilt.count(QStringLiteral("MrA01")), 2);
}

TEST_F(ConversionTest, AConversionThatCannotFinishChangesNothing)
{
    // Two items with one number: the current layout's unique key refuses them.
    const rt::FileDecl oldItems = olderLayout(zrv01::FileId::MrItem, 2);
    {
        MrItemRecord item{};
        rt::RecordFile items(oldItems, &item);
        ASSERT_TRUE(items.open());
        item.ItemNumber = 7;
        setText(item.Description, "First");
        ASSERT_TRUE(items.add());
        setText(item.Description, "Second");
        ASSERT_TRUE(items.add());
        items.close();
    }
    const QStringList before = columnsOf(database(), QStringLiteral("MrItem"));
    QString error;
    EXPECT_FALSE(convertFiles(m_settings, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("MrItem"))) << error.toStdString();
    EXPECT_EQ(columnsOf(database(), QStringLiteral("MrItem")), before);
    EXPECT_TRUE(columnsOf(database(), QStringLiteral("MrItem$old")).isEmpty());
    EXPECT_NE(runConversion(false), 0);
}

TEST_F(ConversionTest, AFileOfANewerLayoutIsRefused)
{
    QString error;
    ASSERT_TRUE(convertFiles(m_settings, &error)) << error.toStdString();
    ASSERT_TRUE(rawSql(database(), "UPDATE OrvaLayouts SET Version = 99 WHERE Label = 'MrLand'"));
    EXPECT_FALSE(convertFiles(m_settings, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("MrLand"))) << error.toStdString();
}

// ---- repairs --------------------------------------------------------------------------------------

class RepairTest : public ConversionTest
{
protected:
    void SetUp() override
    {
        ConversionTest::SetUp();
        QString error;
        ASSERT_TRUE(convertFiles(m_settings, &error)) << error.toStdString();
        // Data of an older version, as it stands: lines of notes and tariffs of transporters not
        // on file, a pallet movement of a note that is gone.
        const rt::ReferencesNotChecked asStored;
        // Payment 1 with three lines (two for DN1), payment 2 with one; costs not yet numbered.
        addPayment(1, 90.0, {"DN1", "DN1", "DN2"});
        addPayment(2, 40.0, {"DN3"});
        addCost(1, "DN1");
        addCost(1, "DN2");
        // A delivery note of agent 7, a pallet movement on it and one on a note that is gone.
        rt::FileManager &notes = ACCESS_MrDelNH();
        ASSERT_TRUE(notes.open());
        notes.file().clearBuffer();
        setText(DELNH().DNNumber, "DN1");
        DELNH().AgentNumber = 7;
        ASSERT_TRUE(notes.tryInsert());
        m_note = DELNH().HAutoNumber;
        notes.close();
        addPalletMove(m_note);
        addPalletMove(m_note + 100);
        // Tariffs: both dates blank, one date blank each, and one with its dates set.
        addTariff(1, 0, 0);
        addTariff(2, rt::dayNumber(2023, 3, 1), rt::dayNumber(2023, 8, 31));
        addTariff(3, rt::dayNumber(2019, 6, 1), 0);
        addTariff(4, 0, rt::dayNumber(2018, 2, 28));
    }
    static void addPayment(qint32 number, double nett, std::initializer_list<const char *> notes)
    {
        addPaymentHeader(number, nett);
        rt::FileManager &lines = ACCESS_MrPayD();
        ASSERT_TRUE(lines.open());
        for (const char *note : notes) {
            lines.file().clearBuffer();
            PAYD().PayAutoNumber = number;
            setText(PAYD().DnNumber, note);
            ASSERT_TRUE(lines.file().add());
        }
        lines.close();
    }
    static void addCost(qint32 payment, const char *note)
    {
        rt::FileManager &costs = ACCESS_MrPayC();
        ASSERT_TRUE(costs.open());
        costs.file().clearBuffer();
        PAYC().PayAutoNumber = payment;
        setText(PAYC().DnNumber, note);
        ASSERT_TRUE(costs.file().add());
        costs.close();
    }
    static void addPalletMove(quint32 note)
    {
        rt::FileManager &moves = ACCESS_MrPalT();
        ASSERT_TRUE(moves.open());
        moves.file().clearBuffer();
        PALT().HAutoNumber = note;
        ASSERT_TRUE(moves.file().add());
        moves.close();
    }
    static void addTariff(quint32 transporter, qint32 from, qint32 to)
    {
        rt::FileManager &tariffs = ACCESS_MrTranCo();
        ASSERT_TRUE(tariffs.open());
        tariffs.file().clearBuffer();
        TRCO().TransportNumber = transporter;
        TRCO().FromDate = from;
        TRCO().ToDate = to;
        ASSERT_TRUE(tariffs.file().add());
        tariffs.close();
    }
    // Nett amount and detail-cost number of each payment line, in key order.
    static std::vector<std::pair<double, qint32>> lines()
    {
        std::vector<std::pair<double, qint32>> all;
        rt::FileManager &f = ACCESS_MrPayD();
        if (!f.open())
            return all;
        f.file().set(PAYD_KEYAUTONUMBER);
        while (f.file().next())
            all.emplace_back(rt::test::packed(PAYD().NettAmount), rt::test::packed(PAYD().DetailCostNumber));
        f.close();
        return all;
    }
    static std::vector<qint32> costNumbers()
    {
        std::vector<qint32> all;
        rt::FileManager &f = ACCESS_MrPayC();
        if (!f.open())
            return all;
        f.file().set(PAYC_PAYAUTONUMBERKEY);
        while (f.file().next())
            all.push_back(rt::test::packed(PAYC().DetailCostNumber));
        f.close();
        return all;
    }
    static std::vector<quint32> palletAgents()
    {
        std::vector<quint32> all;
        rt::FileManager &f = ACCESS_MrPalT();
        if (!f.open())
            return all;
        f.file().set(PALT_HAUTONUMBERKEY);
        while (f.file().next())
            all.push_back(rt::test::packed(PALT().AgentNumber));
        f.close();
        return all;
    }
    static std::vector<std::pair<qint32, qint32>> tariffDates()
    {
        std::vector<std::pair<qint32, qint32>> all;
        rt::FileManager &f = ACCESS_MrTranCo();
        if (!f.open())
            return all;
        f.file().set(TRCO_TRANSPORTNUMBERKEY);
        while (f.file().next())
            all.emplace_back(rt::test::packed(TRCO().FromDate), rt::test::packed(TRCO().ToDate));
        f.close();
        return all;
    }

    static std::vector<std::pair<qint32, qint32>> expectedTariffDates()
    {
        return {{rt::dayNumber(1997, 1, 1), rt::dayNumber(2020, 12, 31)},
                {rt::dayNumber(2023, 3, 1), rt::dayNumber(2023, 8, 31)},
                {rt::dayNumber(2019, 6, 1), rt::dayNumber(2020, 12, 31)},
                {rt::dayNumber(1997, 1, 1), rt::dayNumber(2018, 2, 28)}};
    }

    quint32 m_note = 0;
};

TEST_F(RepairTest, AllFourRepairsOnDataOfAnOldVersion)
{
    QString error;
    ASSERT_TRUE(runRepairs(repairPlan(QStringLiteral("1")), &error)) << error.toStdString();
    // D: lines numbered 1, 2, 3 per payment. A: the lines of a payment share its nett income,
    // which its lines' amounts (all 0 here) and costs do not explain, alike: 30.00 each.
    const std::vector<std::pair<double, qint32>> expected = {{30.0, 1}, {30.0, 2}, {30.0, 3}, {40.0, 1}};
    EXPECT_EQ(lines(), expected);
    // The costs of payment 1: DN1 takes the first DN1 line's number, DN2 the third line's.
    EXPECT_EQ(costNumbers(), (std::vector<qint32>{1, 3}));
    // B: the movement on the note takes its agent; the one on a missing note stays 0.
    EXPECT_EQ(palletAgents(), (std::vector<quint32>{7, 0}));
    // C: a start date of 0 becomes 1 January 1997, an end date of 0 31 December 2020; a date that
    // is set stays.
    EXPECT_EQ(tariffDates(), expectedTariffDates());
}

TEST_F(RepairTest, ACurrentVersionRunsOnlyTheRepairsOfEveryRun)
{
    QString error;
    ASSERT_TRUE(runRepairs(repairPlan(QStringLiteral("6.0c")), &error)) << error.toStdString();
    const std::vector<std::pair<double, qint32>> untouched = {{0.0, 0}, {0.0, 0}, {0.0, 0}, {0.0, 0}};
    EXPECT_EQ(lines(), untouched);
    EXPECT_EQ(palletAgents(), (std::vector<quint32>{7, 0}));
}

TEST_F(RepairTest, AFailureInsideARepairLeavesEveryFileUnchanged)
{
    // The last write of the first pass (a tariff) fails.
    ASSERT_TRUE(rawSql(database(), "CREATE TRIGGER refuse BEFORE UPDATE ON MrTranCo BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QString error;
    EXPECT_FALSE(runRepairs(repairPlan(QStringLiteral("1")), &error));
    EXPECT_FALSE(error.isEmpty());
    const std::vector<std::pair<double, qint32>> untouched = {{0.0, 0}, {0.0, 0}, {0.0, 0}, {0.0, 0}};
    EXPECT_EQ(lines(), untouched);
    EXPECT_EQ(palletAgents(), (std::vector<quint32>{0, 0}));
    EXPECT_EQ(costNumbers(), (std::vector<qint32>{0, 0}));
}

// What a payment's header deducts beyond its cost rows is shared over the lines that may have come
// from an agent's payment file, in proportion to their amounts, and each keeps the nett so worked
// out. Below 5.0d every line may be a file's: payment 10 of 1,500.00 and 500.00, without cost
// rows, paid 1,800.00, deducts 200.00 beyond them: 150.00 and 50.00, netts 1,350.00 and 450.00,
// both marked as a file's. From 5.0d on only the lines still linked 0 are: payment 11's file line
// of 1,000.00 with costs of 60.00 (VAT 8.40) beside a form's line of 500.00, totalled by the old
// closing to 1,431.60, deducts nothing beyond them: 931.60 and 500.00. A second run leaves
// payment 10 as the first left it.
TEST_F(ConversionTest, EachLineTakesItsShareOfWhatItsPaymentDeducts)
{
    QString error;
    ASSERT_TRUE(convertFiles(m_settings, &error)) << error.toStdString();
    auto addPayment = [](qint32 number, double nett, std::initializer_list<std::tuple<const char *, qint32, double>> lines,
                         double cost, double vat) {
        // Payments of an older version, as they stand: their notes are not on file.
        const rt::ReferencesNotChecked asStored;
        addPaymentHeader(number, nett);
        rt::FileManager &f = ACCESS_MrPayD();
        ASSERT_TRUE(f.open());
        for (const auto &[note, link, amount] : lines) {
            f.file().clearBuffer();
            PAYD().PayAutoNumber = number;
            setText(PAYD().DnNumber, note);
            PAYD().DetailCostNumber = link;
            PAYD().AmountPaid = amount;
            ASSERT_TRUE(f.file().add());
        }
        f.close();
        if (cost == 0)
            return;
        rt::FileManager &costs = ACCESS_MrPayC();
        ASSERT_TRUE(costs.open());
        costs.file().clearBuffer();
        PAYC().PayAutoNumber = number;
        setText(PAYC().DnNumber, std::get<0>(*lines.begin()));
        PAYC().CostAmount = cost;
        PAYC().VatPart = vat;
        ASSERT_TRUE(costs.file().add());
        costs.close();
    };
    // Each line's payment, nett and whether it is marked as a file's, in key order.
    auto netts = [] {
        std::vector<std::tuple<qint32, double, bool>> all;
        rt::FileManager &f = ACCESS_MrPayD();
        EXPECT_TRUE(f.open());
        zrv01::trade::PaymentFileMarks marks;
        f.file().set(PAYD_KEYAUTONUMBER);
        while (f.file().next()) {
            bool marked = false;
            EXPECT_TRUE(marks.fromFile(PAYD(), &marked));
            all.emplace_back(rt::test::packed(PAYD().PayAutoNumber), rt::test::packed(PAYD().NettAmount), marked);
        }
        f.close();
        return all;
    };
    addPayment(10, 1800, {{"DN1", 0, 1500}, {"DN2", 0, 500}}, 0, 0);
    ASSERT_TRUE(runRepairs(repairPlan(QStringLiteral("5.0c")), &error)) << error.toStdString();
    using Row = std::tuple<qint32, double, bool>;
    EXPECT_EQ(netts(), (std::vector<Row>{{10, 1350, true}, {10, 450, true}}));

    addPayment(11, 1431.60, {{"DN3", 0, 1000}, {"DN4", 1, 500}}, 60, 8.40);
    ASSERT_TRUE(runRepairs(repairPlan(QStringLiteral("5.0f")), &error)) << error.toStdString();
    EXPECT_EQ(netts(), (std::vector<Row>{{10, 1350, true}, {10, 450, true}, {11, 931.60, true}, {11, 500, false}}));
}

// ---- the program as the main program runs it --------------------------------------------------

// The data set of the repairs with its tariffs stored by an older layout (without their last
// field), converted by the real orvaconv program started in the data set's directory.
class ProgramRunTest : public RepairTest
{
protected:
    void SetUp() override
    {
        RepairTest::SetUp();
        const std::vector<std::pair<qint32, qint32>> dates = tariffDates();
        ACCESS_MrTranCo().file().close();
        ASSERT_TRUE(rawSql(database(), "DROP TABLE MrTranCo"));
        const rt::FileDecl oldTariffs = olderLayout(zrv01::FileId::MrTranCo, 1);
        MrTranCoRecord tariff{};
        rt::RecordFile tariffs(oldTariffs, &tariff);
        ASSERT_TRUE(tariffs.open());
        quint32 transporter = 0;
        for (const auto &[from, to] : dates) {
            tariff.TransportNumber = ++transporter;
            tariff.FromDate = from;
            tariff.ToDate = to;
            ASSERT_TRUE(tariffs.add());
        }
        tariffs.close();
        ASSERT_FALSE(columnsOf(database(), QStringLiteral("MrTranCo")).contains(QStringLiteral("VatStatus")));
    }
    // The program's exit code; -1 when it had not ended after a minute (it waits for somebody).
    int runProgram()
    {
        QProcess program;
        program.setWorkingDirectory(dataSet());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/orvaconv"), {});
        if (!program.waitForFinished(rt::test::HangMs)) {
            program.kill();
            program.waitForFinished();
            return -1;
        }
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2;
    }
};

TEST_F(ProgramRunTest, ASetWithoutAStoredVersionGetsEveryRepairWithoutAQuestion)
{
    writeFile(dataSet() + QStringLiteral("/Bramb.Ini"), QStringLiteral("[Specs]\nPath=%1\n").arg(programDir()).toUtf8());
    ASSERT_EQ(runProgram(), 0);
    EXPECT_TRUE(columnsOf(database(), QStringLiteral("MrTranCo")).contains(QStringLiteral("VatStatus")));
    const std::vector<std::pair<double, qint32>> expected = {{30.0, 1}, {30.0, 2}, {30.0, 3}, {40.0, 1}};
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(costNumbers(), (std::vector<qint32>{1, 3}));
    EXPECT_EQ(palletAgents(), (std::vector<quint32>{7, 0}));
    EXPECT_EQ(tariffDates(), expectedTariffDates());
}

TEST_F(ProgramRunTest, ASetThatNamesNoProgramDirectoryIsConvertedAllTheSame)
{
    writeFile(dataSet() + QStringLiteral("/Bramb.Ini"), "[Specs]\nVersion=6.0c\n");
    ASSERT_EQ(runProgram(), 0);
    EXPECT_TRUE(columnsOf(database(), QStringLiteral("MrTranCo")).contains(QStringLiteral("VatStatus")));
    // 6.0c: only the repairs of every run.
    const std::vector<std::pair<double, qint32>> untouched = {{0.0, 0}, {0.0, 0}, {0.0, 0}, {0.0, 0}};
    EXPECT_EQ(lines(), untouched);
    EXPECT_EQ(palletAgents(), (std::vector<quint32>{7, 0}));
    EXPECT_EQ(tariffDates(), expectedTariffDates());
}

// A set whose settings file is there but cannot be read is of no known version: taken for one of
// the first version, its payments would be "repaired" as an old version's at every run. It is
// neither converted nor repaired, and the program ends with an error.
TEST_F(ProgramRunTest, ASetWhoseSettingsFileCannotBeReadIsNeitherConvertedNorRepaired)
{
    const QString settings = dataSet() + QStringLiteral("/Bramb.Ini");
    const struct
    {
        const char *what;
        void (*make)(const QString &path);
    } cases[] = {
        {"a pipe", [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"a link to a device", [](const QString &path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); }},
        {"a folder", [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); }},
        {"a link to a name that is not there",
         [](const QString &path) { ASSERT_TRUE(QFile::link(QFileInfo(path).dir().filePath(QStringLiteral("share/Bramb.Ini")), path)); }},
        {"a link through a file",
         [](const QString &path) { ASSERT_TRUE(QFile::link(QFileInfo(path).dir().filePath(QStringLiteral("orva.vrx/Bramb.Ini")), path)); }},
        {"over the limit", [](const QString &path) { writeFile(path, "[Specs]\nVersion=5.0a\n" + QByteArray(1 << 20, ';')); }},
    };
    const std::vector<std::pair<double, qint32>> untouched = {{0.0, 0}, {0.0, 0}, {0.0, 0}, {0.0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(settings);
        QDir(settings).removeRecursively();
        c.make(settings);
        EXPECT_FALSE(readSettings(dataSet()).unreadable.isEmpty());
        EXPECT_EQ(runConversion(false), 5);
        EXPECT_FALSE(columnsOf(database(), QStringLiteral("MrTranCo")).contains(QStringLiteral("VatStatus")));
        EXPECT_EQ(lines(), untouched);
        EXPECT_EQ(palletAgents(), (std::vector<quint32>{0, 0}));
    }
}

// What `work` writes to stderr.
QString stderrOf(const std::function<void()> &work)
{
    std::fflush(stderr);
    QTemporaryFile file;
    if (!file.open())
        return QString();
    const int saved = ::dup(2);
    ::dup2(file.handle(), 2);
    work();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    file.seek(0);
    return QString::fromLocal8Bit(file.readAll());
}

// Run by the main program in Afrikaans, the conversion tells the system's reason in Afrikaans, as
// the main program does, from the language file of the main program's directory; in English in
// English.
TEST_F(ProgramRunTest, ItsMessagesGiveTheSystemsReasonInTheUsersLanguage)
{
    rt::test::TempDir home;
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/ZRVlan.vrx"),
                            home.file(QStringLiteral("ZRVlan.vrx"))));
    const rt::test::EnvRestore programDirectory("ORVA_HOME", home.path().toLocal8Bit());
    const rt::test::Restore<qint16> language(rt::languageNumber());
    const rt::test::OnExit english([] { rt::setSystemReasonsInAfrikaans({}); });
    // A settings file that is a link to itself cannot be read: "Too many levels of symbolic links".
    const QString settings = dataSet() + QStringLiteral("/Bramb.Ini");
    QFile::remove(settings);
    ASSERT_TRUE(QFile::link(settings, settings));
    const struct
    {
        const char *language;
        const char *reason;
        const char *sentence;
    } cases[] = {
        {"1", "(Too many levels of symbolic links)", "The data set's settings file"},
        {"2", "(te veel vlakke van simboliese skakels)", "Die datastel se instellingslêer"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        const rt::test::EnvRestore passed("ORVA_LANGUAGE", QByteArray(c.language));
        int exitCode = 0;
        const QString said = stderrOf([&] { exitCode = runConversion(false); });
        EXPECT_EQ(exitCode, 5);
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.sentence))) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.reason))) << said.toStdString();
    }
    EXPECT_FALSE(columnsOf(database(), QStringLiteral("MrTranCo")).contains(QStringLiteral("VatStatus")));
}

} // namespace

namespace {

// Started by hand in a folder that holds no data set, the conversion says so, writes nothing
// there and ends with an error, so that nobody takes the folder for a converted data set.
TEST(ConversionProgram, AFolderWithoutADataSetIsLeftAsItWas)
{
    const QString previous = QDir::currentPath();
    for (const QByteArray &settings : {QByteArray(), QByteArray("[Specs]\nPath=/nowhere\n")}) {
        SCOPED_TRACE(settings.toStdString());
        rt::test::TempDir dir;
        writeFile(dir.file(QStringLiteral("notes.txt")), "the user's own file");
        if (!settings.isEmpty())
            writeFile(dir.file(QStringLiteral("Bramb.Ini")), settings);
        const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        const int exitCode = runConversion(false);
        QDir::setCurrent(previous);
        EXPECT_NE(exitCode, 0);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    }
}

} // namespace
