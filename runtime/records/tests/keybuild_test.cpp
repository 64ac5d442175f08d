// Key rebuilds: progress key by key, a stop that leaves the file exactly as it was, a finished
// rebuild that keeps every order, and the refusal while another connection writes.
#include <vector>

#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "rawsql.h"
#include "recordsfixture.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/keybuild.h"
#include "runtime/testsupport/tempdir.h"

using namespace rt;
using namespace rt::test;

namespace {

// What another program sees of the data set's database (read-only, with the key collation).
class Observer
{
public:
    explicit Observer(const QString &dir) : m_raw(dir) {}
    // Changes whenever another connection commits to the database.
    qint64 dataVersion() { return value("PRAGMA data_version").toLongLong(); }
    QString integrity() { return value("PRAGMA integrity_check"); }

private:
    QString value(const char *sql)
    {
        sqlite3_stmt *q = nullptr;
        QString result = QStringLiteral("<error>");
        if (sqlite3_prepare_v2(m_raw.db(), sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
        sqlite3_finalize(q);
        return result;
    }
    RawDatabase m_raw;
};

class KeyBuildTest : public ::testing::Test
{
protected:
    static constexpr int Lands = 3000;

    void SetUp() override
    {
        ASSERT_TRUE(f.landFile.open());
        fillBigLandFile(f, Lands);
    }
    // The land numbers in the order of every key and in record order.
    std::vector<std::vector<qint32>> orders()
    {
        std::vector<std::vector<qint32>> all;
        for (const int key : {-1, landkey::Number, landkey::FarmLand, landkey::Code}) {
            std::vector<qint32> numbers;
            f.landFile.set(key);
            while (f.landFile.next()) {
                const qint32 number = f.land.LandNumber;
                numbers.push_back(number);
            }
            all.push_back(numbers);
        }
        return all;
    }

    TempDir dir;
    ThreadScope thread;
    FixtureFiles f{dir.path()};
};

} // namespace

// Every key is told as it begins, in the order of the declaration, and often while it is built;
// the share done only grows and stays below 100 until the end.
TEST_F(KeyBuildTest, AFinishedRebuildTellsEachKeyAndKeepsEveryOrder)
{
    const auto before = orders();
    Observer other(dir.path());
    const qint64 version = other.dataVersion();
    QStringList begun;
    int calls = 0;
    int last = 0;
    bool grows = true;
    const KeyBuildResult result = buildAllKeys(f.landFile, [&](const KeyBuildProgress &p) {
        ++calls;
        if (begun.isEmpty() || begun.last() != p.label)
            begun << p.label;
        EXPECT_EQ(p.keys, 3);
        grows = grows && p.percent >= last && p.percent < 100;
        last = p.percent;
        return true;
    });
    ASSERT_EQ(result, KeyBuildResult::Built) << qPrintable(f.landFile.errorText());
    EXPECT_EQ(begun, QStringList({"Land:LandNumberKey", "Land:FarmLandKey", "Land:LandCodeKey"}));
    EXPECT_GT(calls, 3 * 3);   // more than the start of each key: within the keys as well
    EXPECT_TRUE(grows);
    EXPECT_GT(last, 66);
    EXPECT_NE(other.dataVersion(), version);   // committed
    EXPECT_EQ(other.integrity(), "ok");
    EXPECT_EQ(orders(), before);
    EXPECT_TRUE(f.landFile.rebuildKeys());
}

// A stop at the start of a key, or in the middle of one after another key was rebuilt, rolls
// everything back: nothing is committed, every order and record is as before, and the file goes
// on working as it did (no transaction and no progress handler left behind).
TEST_F(KeyBuildTest, AStoppedRebuildLeavesEveryKeyAndRecordAsItWas)
{
    struct Case
    {
        const char *name;
        int stopAtKey;
        int stopAtCall;   // within that key: 1 at its start
    };
    for (const Case c : {Case{"at the first call", 0, 1}, Case{"inside the first key", 0, 3}, Case{"inside the second key", 1, 4},
                         Case{"at the start of the last key", 2, 1}}) {
        SCOPED_TRACE(c.name);
        const auto before = orders();
        Observer other(dir.path());
        const qint64 version = other.dataVersion();
        int callsInKey = 0;
        int key = -1;
        const KeyBuildResult result = buildAllKeys(f.landFile, [&](const KeyBuildProgress &p) {
            callsInKey = p.key == key ? callsInKey + 1 : 1;
            key = p.key;
            return !(key == c.stopAtKey && callsInKey == c.stopAtCall);
        });
        EXPECT_EQ(result, KeyBuildResult::Stopped);
        EXPECT_EQ(f.landFile.errorCode(), fileerror::NoError);
        EXPECT_EQ(key, c.stopAtKey);
        EXPECT_EQ(other.dataVersion(), version);   // nothing committed
        EXPECT_EQ(other.integrity(), "ok");
        EXPECT_EQ(orders(), before);
        EXPECT_EQ(f.landFile.records(), Lands);
    }
    // A long write afterwards is neither inside a left-over transaction nor interrupted.
    f.landFile.clearBuffer();
    f.land.LandNumber = Lands + 1;
    ASSERT_TRUE(f.landFile.add()) << qPrintable(f.landFile.errorText());
    ASSERT_TRUE(f.landFile.empty()) << qPrintable(f.landFile.errorText());
    EXPECT_EQ(f.landFile.records(), 0);
}

// While another connection writes, the rebuild is refused after its short wait, before any key
// is begun; once the other has finished it runs.
TEST_F(KeyBuildTest, ARebuildIsRefusedWhileAnotherConnectionWrites)
{
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QString(dir.path() + QStringLiteral("/orva.vrx")).toUtf8().constData(), &other,
                              SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    int calls = 0;
    EXPECT_EQ(buildAllKeys(f.landFile, [&](const KeyBuildProgress &) { return ++calls > 0; }), KeyBuildResult::Failed);
    EXPECT_EQ(f.landFile.errorCode(), fileerror::FileLocked);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(f.landFile.rebuildKeys());
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(buildAllKeys(f.landFile, {}), KeyBuildResult::Built);
}

// A file opened for reading only is refused.
TEST_F(KeyBuildTest, AReadOnlyFileIsRefused)
{
    f.landFile.close();
    ASSERT_TRUE(f.landFile.open(openmode::ReadOnly | openmode::DenyNone));
    EXPECT_EQ(buildAllKeys(f.landFile, {}), KeyBuildResult::Failed);
    EXPECT_EQ(f.landFile.errorCode(), fileerror::AccessDenied);
}
