// The attribute store: defaults never replace stored values, its file's name and layout, and a
// save that has nothing new writes nothing.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include "base/support/proattributeclass.h"
#include "runtime/testsupport/tempdir.h"

// Writes a store to a temporary directory, compares the file character for character and reads it
// back through new objects. INIT comes first, since it gives a store its name and directory and
// reads what is already there. The first object creates the file, the second tells ADD, which
// leaves a stored value alone, from SET, which replaces it, and the third reads what the second
// saved.
TEST(AttributeStore, KeepsStoredValuesAndWritesOnlyChanges)
{
    rt::test::TempDir dir;
    const QString file = dir.file(QStringLiteral("setting_browse.xml"));
    {
        PROATTRIBUTECLASS set;
        set.INIT(QStringLiteral("browse"), dir.path());
        EXPECT_EQ(set.FILENAME(), file);
        set.ADD(QStringLiteral("Width"), QStringLiteral("80"));
        set.ADD(QStringLiteral("Confirm"), QStringLiteral("1"));
        // Three blanks count as no value: the entry is written without a value line and reads back
        // as an empty string.
        set.ADD(QStringLiteral("Blank"), QStringLiteral("   "));
        set.SAVE();
        set.KILL();
    }
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(written.readAll());
    written.close();
    // In name order, one element per line, a blank value without a line.
    EXPECT_EQ(text, QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n"
                                   "<browse>\r\n"
                                   "<Entry>\r\n<attribute>Blank</attribute>\r\n</Entry>\r\n"
                                   "<Entry>\r\n<attribute>Confirm</attribute>\r\n<value>1</value>\r\n</Entry>\r\n"
                                   "<Entry>\r\n<attribute>Width</attribute>\r\n<value>80</value>\r\n</Entry>\r\n"
                                   "</browse>\r\n"));

    PROATTRIBUTECLASS set;
    // The path ends in a slash this time and still has to lead to the same file; otherwise Width
    // would read 120 instead of 80.
    set.INIT(QStringLiteral("browse"), dir.path() + QLatin1Char('/'));
    set.ADD(QStringLiteral("Width"), QStringLiteral("120"));   // the stored value stays
    EXPECT_EQ(set.VALUE(QStringLiteral("Width")), QStringLiteral("80"));
    EXPECT_EQ(set.VALUE(QStringLiteral("Blank")), QString());
    EXPECT_EQ(set.VALUE(QStringLiteral("Missing")), QString());
    // With the file gone, a SAVE that wrote anything would show by bringing it back.
    QFile::remove(file);
    set.SAVE();   // unchanged since it was read: nothing written
    EXPECT_FALSE(QFileInfo::exists(file));
    set.SET(QStringLiteral("Width"), QStringLiteral("90"));
    set.SET(QStringLiteral("Added"), QStringLiteral("yes"));
    set.SAVE();
    ASSERT_TRUE(QFileInfo::exists(file));

    PROATTRIBUTECLASS again;
    again.INIT(QStringLiteral("browse"), dir.path());
    EXPECT_EQ(again.VALUE(QStringLiteral("Width")), QStringLiteral("90"));
    EXPECT_EQ(again.VALUE(QStringLiteral("Added")), QStringLiteral("yes"));
    // The queue is in name order, so "Added" stands before "Blank" although it was set last.
    EXPECT_EQ(again.ATTRIBUTEQ->front().ATTRIBUTE, QStringLiteral("Added"));
}

TEST(AttributeStore, WithoutAPathTheFileLiesBesideTheProgram)
{
    PROATTRIBUTECLASS set;
    set.INIT(QStringLiteral("font_x"));
    EXPECT_EQ(set.FILENAME(), QCoreApplication::applicationDirPath() + QStringLiteral("/setting_font_x.xml"));
    // Holds as long as no file of that name lies beside the test program.
    EXPECT_TRUE(set.ATTRIBUTEQ->empty());
}
