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

// The programs' own files are found by their ASCII letters in any case, and by nothing else: a
// stray file whose name is one of theirs only when letters other than ASCII are folded (the
// Kelvin sign for "K", the long s for "s") is no file of theirs, so what they read and write is
// what a backup, which folds names the same way, carries.
TEST(FileNames, OnlyTheCaseOfASCIILettersIsFolded)
{
    rt::test::TempDir dir;
    touch(dir.file(QStringLiteral("OkaBac\u212A.INI")));
    touch(dir.file(QStringLiteral("import\u017F.INI")));
    EXPECT_EQ(rt::findFileNoCase(dir.file(QStringLiteral("OkaBack.INI"))), dir.file(QStringLiteral("OkaBack.INI")));
    EXPECT_EQ(rt::findFileNoCase(dir.file(QStringLiteral("imports.INI"))), dir.file(QStringLiteral("imports.INI")));
    touch(dir.file(QStringLiteral("okaback.ini")));
    EXPECT_EQ(rt::findFileNoCase(dir.file(QStringLiteral("OkaBack.INI"))), dir.file(QStringLiteral("okaback.ini")));

    EXPECT_TRUE(rt::sameFileName(u"Bramb.Ini", u"BRAMB.INI"));
    EXPECT_FALSE(rt::sameFileName(u"OkaBack.INI", u"OkaBac\u212A.INI"));
    EXPECT_FALSE(rt::sameFileName(u"imports.INI", u"import\u017F.INI"));
    EXPECT_FALSE(rt::sameFileName(u"orva.vrx", u"orva.vrx2"));
    EXPECT_EQ(rt::fileNameKey(u"OkaBac\u212A.INI"), QStringLiteral("okabac\u212A.ini"));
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
