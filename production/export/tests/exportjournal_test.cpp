// The export journal at two stations: a run removes the record it reserved only while that record
// is still its own, never another run's that took its place in the table.
#include <QDir>

#include <gtest/gtest.h>

#include "production/export/exportjournal.h"
#include "runtime/core/workerthread.h"
#include "runtime/testsupport/tempdir.h"

namespace {

using zrv06::accounting::ExportJournal;

class ExportJournalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

    rt::test::TempDir m_dir;
    QString m_previous;
};

// Station A reserves; station B (a connection of its own) settles A's record as a recovery may,
// and its own run reserves the next record, which takes the same place. A's removal then leaves
// B's record alone.
TEST_F(ExportJournalTest, ARunRemovesOnlyTheRecordItReserved)
{
    ExportJournal a;
    ASSERT_TRUE(a.open());
    QString error;
    ASSERT_TRUE(a.reserve(m_dir.file(QStringLiteral("A.tmp")), QStringLiteral("OV2435.FVL"), &error)) << error.toStdString();
    const qint64 reserved = a.file().position();

    QByteArray theirs;
    rt::runOnWorkerThread(
        [&] {
            ExportJournal b;
            ASSERT_TRUE(b.open());
            ASSERT_TRUE(b.file().getPosition(reserved));
            ASSERT_TRUE(b.file().remove());
            QString error;
            ASSERT_TRUE(b.reserve(m_dir.file(QStringLiteral("B.tmp")), QStringLiteral("OV2436.FVL"), &error))
                << error.toStdString();
            ASSERT_EQ(b.file().position(), reserved);
            theirs = b.file().memo();
        },
        {});
    ASSERT_FALSE(theirs.isEmpty());

    EXPECT_FALSE(a.removeReserved());
    EXPECT_EQ(a.file().records(), 1);
    ASSERT_TRUE(a.file().getPosition(reserved));
    EXPECT_EQ(a.file().memo(), theirs);
}

} // namespace
