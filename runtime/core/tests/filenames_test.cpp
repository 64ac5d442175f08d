#include "runtime/core/filenames.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "runtime/testsupport/tempdir.h"

namespace {

void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(FileNames, BackslashesAndDotPrefixBecomePosix)
{
    EXPECT_EQ(rt::posixName(QStringLiteral(".\\orva.INI")), QStringLiteral("orva.INI"));
    EXPECT_EQ(rt::posixName(QStringLiteral("DATA001\\Bramb.Ini")), QStringLiteral("DATA001/Bramb.Ini"));
}

TEST(FileNames, ExistingFileIsFoundWhateverTheCase)
{
    rt::test::TempDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data001")));
    touch(dir.file(QStringLiteral("data001/bramb.ini")));

    EXPECT_EQ(rt::findFileNoCase(dir.file(QStringLiteral("DATA001/Bramb.Ini"))),
              dir.file(QStringLiteral("data001/bramb.ini")));
}

TEST(FileNames, MissingFileKeepsTheCallersSpelling)
{
    rt::test::TempDir dir;
    EXPECT_EQ(rt::findFileNoCase(dir.file(QStringLiteral("Bramb.Ini"))), dir.file(QStringLiteral("Bramb.Ini")));
}

TEST(FileNames, RelativeNameResolvesAgainstCurrentDirectory)
{
    rt::test::TempDir dir;
    touch(dir.file(QStringLiteral("orva.ini")));
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString found = rt::findFileNoCase(QStringLiteral(".\\orva.INI"));
    QDir::setCurrent(old);
    EXPECT_EQ(found, dir.file(QStringLiteral("orva.ini")));
}

} // namespace
