// The export journal at two stations: a run removes the record it reserved only while that record
// is still its own, never another run's that took its place in the table.
#include <gtest/gtest.h>

#include "ownrecords.h"
#include "production/export/exportjournal.h"
#include "runtime/core/workerthread.h"

namespace {

using zrv06::accounting::ExportJournal;

using ExportJournalTest = prodtest::DataSetTest;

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
