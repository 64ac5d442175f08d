/*
 * Checks how deletePageFiles clears up after a report: it removes the queued page files and then
 * their folder, provided nothing else is in it. The queue holds file names, and its entries stay
 * after the files are gone, so a second call meets names without files and has to cope with them.
 * Real page files are written first, so that there is something on disk to delete.
 */
#include "runtime/report/pagequeue.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "runtime/report/pagefile.h"
#include "runtime/testsupport/tempdir.h"

namespace rt {
namespace {

Page samplePage()
{
    Page page;
    page.number = 1;
    PageItem text;
    text.text = QStringLiteral("Report Totals .:");
    page.items.push_back(text);
    return page;
}

TEST(PageQueue, DeletingSkipsFilesAlreadyGoneAndKeepsTheEntries)
{
    test::TempDir dir;
    const QString folder = dir.file("pages");
    ASSERT_TRUE(QDir().mkpath(folder));
    PageQueue queue;
    queue.setFolder(folder);
    for (const char *name : {"/page00001.opg", "/page00002.opg", "/page00003.opg"}) {
        ASSERT_TRUE(PageFile::write(folder + QLatin1String(name), samplePage()));
        queue.append(folder + QLatin1String(name));
    }
    // Leaves a gap in the middle, so the third file is deleted only if the missing second one does
    // not end the loop.
    ASSERT_TRUE(QFile::remove(queue.at(1)));

    deletePageFiles(queue);
    EXPECT_EQ(queue.count(), 3);
    for (const QString &name : queue.fileNames())
        EXPECT_FALSE(QFile::exists(name)) << name.toStdString();
    EXPECT_FALSE(QDir(folder).exists());
    deletePageFiles(queue);   // again: nothing left to delete, no harm done
}

TEST(PageQueue, DeletingLeavesAFolderThatHoldsOtherFiles)
{
    test::TempDir dir;
    PageQueue queue;
    // The queue's folder is the temporary folder itself, which also holds keep.txt and so must
    // survive.
    queue.setFolder(dir.path());
    ASSERT_TRUE(PageFile::write(dir.file("page00001.opg"), samplePage()));
    queue.append(dir.file("page00001.opg"));
    QFile other(dir.file("keep.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    deletePageFiles(queue);
    EXPECT_FALSE(QFile::exists(dir.file("page00001.opg")));
    EXPECT_TRUE(QFile::exists(dir.file("keep.txt")));
}

} // namespace
} // namespace rt
