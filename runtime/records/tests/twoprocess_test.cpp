// Two processes on one data set: reading side by side, a writer waiting for the other's
// transaction and giving up, a record changed by the other process, and a writer killed in the
// middle of a transaction over two files.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include "recordsfixture.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/transaction.h"
#include "runtime/testsupport/integrity.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/hang.h"

using namespace rt;
using namespace rt::test;

namespace {

// The helper program beside this test program.
class Helper
{
public:
    Helper(const QString &dir, const QStringList &args)
    {
        m_process.setProgram(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()
                             + QStringLiteral("/records_helper"));
        m_process.setArguments(QStringList{dir} + args);
        m_process.start();
    }
    ~Helper()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // The next line the helper says; empty when it says nothing before the hang time.
    QString line()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(rt::test::HangMs))
                return QString();
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    void go() { m_process.write("go\n"); m_process.waitForBytesWritten(rt::test::HangMs); }
    void kill()
    {
        m_process.kill(); // SIGKILL
        m_process.waitForFinished(5000);
    }
    bool finish() { return m_process.waitForFinished(rt::test::HangMs) && m_process.exitCode() == 0; }

private:
    QProcess m_process;
};

class TwoProcessTest : public ::testing::Test
{
protected:
    TempDir dir;
    ThreadScope thread;
    RecordingErrorSink sink;
    ErrorHandler handler;
    std::unique_ptr<FixtureFiles> f;

    void SetUp() override
    {
        handler.setSink(sink.sink());
        f = std::make_unique<FixtureFiles>(dir.path());
        f->accessFarm.setErrorHandler(&handler);
        ASSERT_TRUE(f->relateFarm->open());
        ASSERT_TRUE(f->accessLand.open());
        ASSERT_TRUE(f->accessBlock.open());
        ASSERT_TRUE(f->accessNote.open());
        f->addFarm("F1");
    }
};

} // namespace

TEST_F(TwoProcessTest, BothReadWhileOneWritesAndTheOtherWriterIsCancelledAfterItsWait)
{
    Helper holder(dir.path(), {"hold"});
    ASSERT_EQ(holder.line(), "HOLDING");

    // Reading goes on beside the other's open transaction, in both processes.
    EXPECT_EQ(f->farmFile.records(), 1);
    Helper reader(dir.path(), {"read"});
    EXPECT_EQ(reader.line(), "READ 1 F1");

    f->farm.FarmNumber = 1;
    ASSERT_TRUE(f->accessFarm.fetch(farmkey::Number));
    setText(f->farm.Description, "Mine");
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(f->relateFarm->update());
    EXPECT_GE(clock.elapsed(), 1900); // the relation manager's time-out of 2 seconds
    ASSERT_EQ(sink.messages().size(), 1u);
    // Waiting out the lock is told in the user's words, not the database's.
    EXPECT_EQ(sink.messages()[0].title, "Not saved");
    EXPECT_EQ(sink.messages()[0].text, "Another window or user is saving. Try again.");

    holder.go();
    EXPECT_EQ(holder.line(), "COMMITTED");
    EXPECT_TRUE(holder.finish());
    EXPECT_EQ(f->farmFile.records(), 2);
    // Once the other has committed the same write goes through.
    EXPECT_TRUE(f->relateFarm->update());
}

TEST_F(TwoProcessTest, RecordChangedByTheOtherProcessIsRefused)
{
    f->farm.FarmNumber = 1;
    ASSERT_TRUE(f->accessFarm.fetch(farmkey::Number));
    Helper changer(dir.path(), {"change", "F1", "Theirs"});
    EXPECT_EQ(changer.line(), "CHANGED");
    EXPECT_TRUE(changer.finish());

    setText(f->farm.Description, "Mine");
    EXPECT_FALSE(f->accessFarm.update());
    ASSERT_EQ(sink.messages().size(), 1u);
    EXPECT_EQ(sink.messages()[0].title, "Record Was Not Updated");
    EXPECT_EQ(sink.messages()[0].text, "This record was changed by another station.");
    ASSERT_TRUE(f->accessFarm.fetch(farmkey::Number));
    EXPECT_EQ(text(f->farm.Description), "Theirs");
}

// A record read or written in one transaction is known stored as it was in that one only: in the
// next, after the other process changed it, a write over it is refused.
TEST_F(TwoProcessTest, RecordKnownInOneTransactionIsCheckedAgainInTheNext)
{
    f->farm.FarmNumber = 1;
    {
        Transaction t;
        ASSERT_TRUE(t.begin(1, {&f->farmFile}));
        ASSERT_TRUE(f->accessFarm.fetch(farmkey::Number));
        setText(f->farm.Description, "Mine");
        ASSERT_TRUE(f->accessFarm.tryUpdate());
        ASSERT_TRUE(t.commit());
    }
    Helper changer(dir.path(), {"change", "F1", "Theirs"});
    EXPECT_EQ(changer.line(), "CHANGED");
    EXPECT_TRUE(changer.finish());

    Transaction t;
    ASSERT_TRUE(t.begin(1, {&f->farmFile}));
    setText(f->farm.Description, "Mine again");
    EXPECT_FALSE(f->accessFarm.tryUpdate());
    EXPECT_EQ(f->farmFile.errorCode(), fileerror::ChangedByOther);
    ASSERT_TRUE(f->accessFarm.fetch(farmkey::Number));
    EXPECT_EQ(text(f->farm.Description), "Theirs");
}

// A record read, then changed or replaced by the other process before the delete (the user was
// asked "Are you sure?" meanwhile), is not deleted, through either manager: the other's record
// stays, and the user is told.
TEST_F(TwoProcessTest, RecordChangedOrReplacedByTheOtherProcessIsNotDeleted)
{
    const struct
    {
        const char *name;
        QStringList other;          // what the other process does
        const char *otherSaid;
        bool relation;              // deleted through the relation manager (else the file manager)
        const char *codeAfter;      // the farm on file afterwards
        const char *descriptionAfter;
    } cases[] = {
        {"replaced, relation manager", {"replace", "F1", "F2"}, "REPLACED", true, "F2", "Farm F2"},
        {"replaced, file manager", {"replace", "F1", "F2"}, "REPLACED", false, "F2", "Farm F2"},
        {"changed, relation manager", {"change", "F1", "Theirs"}, "CHANGED", true, "F1", "Theirs"},
        {"changed, file manager", {"change", "F1", "Theirs"}, "CHANGED", false, "F1", "Theirs"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        ASSERT_TRUE(f->farmFile.empty());
        const quint32 number = f->addFarm("F1");
        f->farm.FarmNumber = number;
        ASSERT_TRUE(f->accessFarm.fetch(farmkey::Number));
        const qint64 position = f->farmFile.position();

        Helper other(dir.path(), c.other);
        EXPECT_EQ(other.line(), c.otherSaid);
        EXPECT_TRUE(other.finish());

        EXPECT_FALSE(c.relation ? f->relateFarm->deleteRecord() : f->accessFarm.deleteRecord());
        ASSERT_EQ(sink.messages().size(), 1u);
        EXPECT_EQ(sink.messages()[0].title, "Record was not deleted");
        EXPECT_EQ(sink.messages()[0].text, "This record was changed or deleted by another station.");
        EXPECT_EQ(f->farmFile.records(), 1);
        ASSERT_TRUE(f->farmFile.getPosition(position));
        EXPECT_EQ(text(f->farm.FarmCode), c.codeAfter);
        EXPECT_EQ(text(f->farm.Description), c.descriptionAfter);
    }
}

TEST_F(TwoProcessTest, WriterKilledInATransactionLeavesAllOrNothing)
{
    constexpr int Writes = 3;
    // Kill after each write, before the commit, and after it.
    const QStringList killPoints = {"WROTE 1", "WROTE 2", "WROTE 3", "READY", "COMMITTED"};
    for (const QString &point : killPoints) {
        SCOPED_TRACE(point.toStdString());
        TempDir data;
        Helper writer(data.path(), {"killable", QString::number(Writes)});
        for (;;) {
            const QString said = writer.line();
            ASSERT_FALSE(said.isEmpty());
            if (said == point)
                break;
            writer.go();
        }
        writer.kill();

        ThreadScope reader(5);
        FixtureFiles g(data.path());
        ASSERT_TRUE(g.accessLand.open());
        ASSERT_TRUE(g.accessBlock.open());
        const qint64 expected = point == "COMMITTED" ? Writes : 0;
        EXPECT_EQ(g.landFile.records(), expected);
        EXPECT_EQ(g.blockFile.records(), expected);
        g.accessLand.close();
        g.accessBlock.close();
        EXPECT_EQ(integrityCheck(data.path()), "ok");
    }
}
