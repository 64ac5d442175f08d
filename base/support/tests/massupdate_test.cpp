// Mass update over a real file: the view's records change in one transaction, refused records
// are listed while the rest change, Stop changes nothing, and a process killed in the middle of
// the update leaves the file as it was.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tests/dictionarytestsupport.h"
#include "base/support/browsewindow_p.h"
#include "base/support/probrowseclass.h"
#include "runtime/core/decimal.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/testsupport/integrity.h"
#include "runtime/testsupport/hang.h"

namespace {

// The environment variable that makes this program the child of the kill test: the data set.
constexpr char ChildDataSet[] = "ORVA_TEST_MASS_UPDATE_CHILD";
// Records of the killed update, and the record after which the child stops to be killed.
constexpr int KillRecords = 3000;
constexpr int KilledAfter = 2600;

// Lands 1..count with the description "old" in their units' description.
void addLands(int count)
{
    rt::FileManager &lands = ACCESS_MrLand();
    ASSERT_TRUE(lands.open());
    rt::Transaction t;
    ASSERT_TRUE(t.begin(3, {&lands.file()}));
    for (int i = 1; i <= count; ++i) {
        lands.primeRecord();
        LAND().LandNumber = quint32(i);
        dicttest::setText(LAND().LandCode, QByteArray::number(i).constData());
        dicttest::setText(LAND().Description, QByteArray::number(i).constData());
        dicttest::setText(LAND().UnitDescription, "old");
        ASSERT_TRUE(lands.file().add());
    }
    ASSERT_TRUE(t.commit());
    lands.close();
}

// "number=units description" of every land, in number order.
QStringList lands()
{
    rt::FileManager &lands = ACCESS_MrLand();
    EXPECT_TRUE(lands.open());
    const rt::FileDecl &decl = lands.file().decl();
    lands.file().set(decl.keyIndex(QStringLiteral("Land:LandNumberKey")));
    QStringList seen;
    while (lands.file().next())
        seen << QString::number(LAND().LandNumber) + QLatin1Char('=') + dicttest::text(LAND().UnitDescription);
    lands.close();
    return seen;
}

// A browse session over a file in the order of `key`, with `filter`: the lands by default.
class BrowseSession
{
public:
    explicit BrowseSession(const QString &filter = QString(), zrv01::FileId id = zrv01::FileId::MrLand,
                           const QString &key = QStringLiteral("Land:LandNumberKey"))
        : decl(zrv01::fileDecl(id)), manager(zrv01::access(id)), id(id)
    {
        EXPECT_TRUE(manager.open());
        object.INIT(decl.label, zrv01::relate(id), decl.keyIndex(key), -1, nullptr, QString(), nullptr, nullptr, nullptr, nullptr);
        s.object = &object;
        s.file = &manager.file();
        s.decl = &decl;
        s.record = std::make_unique<RecordGroup>(RecordGroup::ofFile(decl, s.file->buffer()));
        view = std::make_unique<rt::BrowseView>(*s.file);
        view->setOrder(rt::BrowseView::keyOrder(decl, decl.keyIndex(key)));
        EXPECT_TRUE(view->setFilter(filter));
        s.view = view.get();
    }
    ~BrowseSession() { manager.close(); }
    int field(const char *name) const { return decl.fieldIndex(QString::fromLatin1(name)); }

    const rt::FileDecl &decl;
    rt::FileManager &manager;
    zrv01::FileId id;
    PROBROWSECLASS object;
    zrv01::browse::Session s;
    std::unique_ptr<rt::BrowseView> view;
};

// Puts the record hook back when the test ends.
struct RecordHook
{
    explicit RecordHook(std::function<void(int)> hook) { zrv01::browse::setMassUpdateRecordHook(std::move(hook)); }
    ~RecordHook() { zrv01::browse::setMassUpdateRecordHook({}); }
};

} // namespace

TEST(MassUpdate, AFilteredUpdateChangesItsRowsAndListsTheRecordsThatCannotTakeTheValue)
{
    dicttest::DataSet data;
    dicttest::ProcedureThread thread(2);
    addLands(7);
    {
        BrowseSession land(QStringLiteral("Land:LandNumber > 2"));
        std::vector<int> asked;
        const auto result = zrv01::browse::applyMassUpdate(
            land.s, {{land.field("Land:UnitDescription"), QStringLiteral("new"), false, true}}, [&](int done, int total) {
                EXPECT_EQ(total, 5);
                asked.push_back(done);
                return true;
            });
        EXPECT_EQ(result.updated, 5);
        EXPECT_TRUE(result.committed);
        EXPECT_TRUE(result.refused.empty());
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back(), 5);
    }
    EXPECT_EQ(lands(), QStringList({"1=old", "2=old", "3=new", "4=new", "5=new", "6=new", "7=new"}));

    // An expression whose result is no number is refused for a number field, record by record;
    // the text column of the same records still changes.
    {
        BrowseSession land(QStringLiteral("Land:LandNumber >= 6"));
        const auto result = zrv01::browse::applyMassUpdate(
            land.s, {{land.field("Land:UnitDescription"), QStringLiteral("'ha'"), true, true}}, {});
        EXPECT_EQ(result.updated, 2);
        const auto refused = zrv01::browse::applyMassUpdate(
            land.s, {{land.field("Land:Units"), QStringLiteral("'abc'"), true, false}}, {});
        EXPECT_EQ(refused.updated, 0);
        ASSERT_EQ(refused.refused.size(), 2u);
        EXPECT_EQ(refused.refused.front().second, QStringLiteral("Result is not a numeric value"));
    }
    EXPECT_EQ(lands(), QStringList({"1=old", "2=old", "3=new", "4=new", "5=new", "6=ha", "7=ha"}));
}

// Between the view's read and the update's write (while it waits for the write lock) another station
// changes one viewed land and deletes another, whose place in the table a land of its own outside
// the view's filter takes. Both are left as that station stored them and counted as not changed.
TEST(MassUpdate, ARecordAnotherStationChangedOrPutInAViewedRecordsPlaceIsLeft)
{
    dicttest::DataSet data;
    dicttest::ProcedureThread thread(2);
    addLands(7);
    auto otherStation = [] {
        std::thread station([] {
            dicttest::ProcedureThread other(3);
            rt::FileManager &lands = ACCESS_MrLand();
            ASSERT_TRUE(lands.open());
            const int numberKey = lands.file().decl().keyIndex(QStringLiteral("Land:LandNumberKey"));
            LAND().LandNumber = 6;
            ASSERT_TRUE(lands.fetch(numberKey));
            dicttest::setText(LAND().Description, "B's six");
            ASSERT_TRUE(lands.update());
            LAND().LandNumber = 7;
            ASSERT_TRUE(lands.fetch(numberKey));
            const qint64 place = lands.file().position();
            ASSERT_TRUE(lands.deleteRecord());
            lands.primeRecord();
            LAND().LandNumber = 9;
            dicttest::setText(LAND().LandCode, "9");
            dicttest::setText(LAND().Description, "9");
            dicttest::setText(LAND().UnitDescription, "old");
            ASSERT_TRUE(lands.insert());
            EXPECT_EQ(lands.file().position(), place);
            lands.close();
        });
        station.join();
    };
    BrowseSession land(QStringLiteral("Land:LandNumber < 8"));
    bool replaced = false;
    const auto result = zrv01::browse::applyMassUpdate(
        land.s, {{land.field("Land:UnitDescription"), QStringLiteral("new"), false, true}}, [&](int done, int total) {
            if (done == 0 && !replaced) {
                EXPECT_EQ(total, 7);
                otherStation();
                replaced = true;
            }
            return true;
        });
    EXPECT_TRUE(replaced);
    EXPECT_TRUE(result.committed);
    EXPECT_EQ(result.updated, 5);
    ASSERT_EQ(result.refused.size(), 2u);
    for (const auto &r : result.refused)
        EXPECT_EQ(r.second, QStringLiteral("This record was changed or deleted by another station."));
    EXPECT_EQ(lands(), QStringList({"1=new", "2=new", "3=new", "4=new", "5=new", "6=old", "9=old"}));
}

// A number worked out by an expression reaches the field as the decimal it stands for, rounded
// half away from zero to the field's places, and a text field never gets it in exponent form.
TEST(MassUpdate, ANumberResultIsRoundedInDecimalAndWrittenWithoutExponent)
{
    dicttest::DataSet data;
    dicttest::ProcedureThread thread(2);
    rt::FileManager &crops = ACCESS_MrCrop();
    ASSERT_TRUE(crops.open());
    crops.primeRecord();
    CROP().CropNumber = 1;
    dicttest::setText(CROP().CropCode, "C");
    ASSERT_TRUE(crops.file().add());
    crops.close();

    struct Case
    {
        const char *field;
        const char *expression;
        QString stored;
    };
    const Case cases[] = {
        {"Crop:SalesIncome", "1.005", "1.01"},
        {"Crop:SalesIncome", "-1.005", "-1.01"},
        {"Crop:SalesIncome", "2.675", "2.68"},
        {"Crop:SalesIncome", "1.004", "1.00"},
        {"Crop:UnitDescription", "0.00001", "0.00001"},
        {"Crop:UnitDescription", "100000000000000000000", "100000000000000000000"},
        {"Crop:UnitDescription", "21", "21"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression);
        const bool text = QByteArray(c.field) == "Crop:UnitDescription";
        {
            BrowseSession crop({}, zrv01::FileId::MrCrop, QStringLiteral("Crop:CropNumberKey"));
            const auto result = zrv01::browse::applyMassUpdate(crop.s, {{crop.field(c.field), QString::fromLatin1(c.expression), true, text}}, {});
            EXPECT_EQ(result.updated, 1);
            EXPECT_TRUE(result.refused.empty()) << (result.refused.empty() ? QString() : result.refused.front().second).toStdString();
        }
        ASSERT_TRUE(crops.open());
        CROP().CropNumber = 1;
        ASSERT_TRUE(crops.fetch(crops.file().decl().keyIndex(QStringLiteral("Crop:CropNumberKey"))));
        EXPECT_EQ(text ? dicttest::text(CROP().UnitDescription) : rt::Decimal::fromPackedBcd(CROP().SalesIncome, 7, 2).toString(), c.stored);
        crops.close();
    }
}

TEST(MassUpdate, StopChangesNothing)
{
    dicttest::DataSet data;
    dicttest::ProcedureThread thread(2);
    addLands(50);
    const QStringList before = lands();
    // The worker waits after its tenth record until Stop has been asked for.
    std::atomic<bool> stopAsked{false};
    RecordHook hook([&](int done) {
        if (done != 10)
            return;
        for (int waited = 0; !stopAsked.load() && waited < 5000; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    BrowseSession land;
    const auto result = zrv01::browse::applyMassUpdate(
        land.s, {{land.field("Land:UnitDescription"), QStringLiteral("new"), false, true}}, [&](int done, int) {
            if (done < 10)
                return true;
            stopAsked = true;
            return false;
        });
    EXPECT_TRUE(stopAsked.load());
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.committed);
    EXPECT_EQ(result.updated, 0);
    EXPECT_EQ(lands(), before);
}

// The child of the kill test: updates every land and stops for good after KilledAfter records,
// in the middle of its work, for the parent to kill it.
TEST(MassUpdate, KilledChild)
{
    const QString dir = qEnvironmentVariable(ChildDataSet);
    if (dir.isEmpty())
        GTEST_SKIP() << "run by KillInTheMiddleLeavesEveryRecordAsItWas";
    QDir::setCurrent(dir);
    dicttest::ProcedureThread thread(2);
    RecordHook hook([](int done) {
        if (done != KilledAfter)
            return;
        std::puts("HALFWAY");
        std::fflush(stdout);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    BrowseSession land;
    (void)zrv01::browse::applyMassUpdate(land.s, {{land.field("Land:UnitDescription"), QStringLiteral("new"), false, true}}, {});
    ADD_FAILURE() << "the update ended before it could be killed";
}

TEST(MassUpdate, KillInTheMiddleLeavesEveryRecordAsItWas)
{
    dicttest::DataSet data;
    {
        dicttest::ProcedureThread thread(2);
        addLands(KillRecords);
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildDataSet), data.path());
    child.setProcessEnvironment(env);
    child.setProgram(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    child.setArguments({QStringLiteral("--gtest_filter=MassUpdate.KilledChild")});
    child.start();
    ASSERT_TRUE(child.waitForStarted(rt::test::HangMs));
    bool halfway = false;
    while (!halfway && child.waitForReadyRead(rt::test::HangMs))
        while (child.canReadLine())
            halfway = halfway || child.readLine().trimmed() == "HALFWAY";
    ASSERT_TRUE(halfway) << child.readAllStandardError().toStdString();
    child.kill();   // SIGKILL, in the middle of the update
    ASSERT_TRUE(child.waitForFinished(10000));

    EXPECT_EQ(rt::test::integrityCheck(data.path()), QStringLiteral("ok"));
    dicttest::ProcedureThread thread(2);
    const QStringList after = lands();
    ASSERT_EQ(after.size(), KillRecords);
    EXPECT_EQ(after.filter(QStringLiteral("=old")).size(), KillRecords);
}
