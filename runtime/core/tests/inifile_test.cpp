#include "runtime/core/inifile.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "runtime/testsupport/filesizelimit.h"
#include "runtime/testsupport/printers.h"
#include "runtime/testsupport/smallfilesystem.h"
#include "runtime/testsupport/ordinaryaccount.h"
#include "runtime/testsupport/tempdir.h"

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(IniFile, SectionsAndKeysMatchWithoutCase)
{
    rt::test::TempDir dir;
    rt::IniFile ini(dir.file(QStringLiteral("Bramb.Ini")));
    ASSERT_TRUE(ini.setValue(u"SPECS", u"VATNo", QStringLiteral("4123456789")));
    EXPECT_EQ(ini.value(u"specs", u"VatNo"), QStringLiteral("4123456789"));

    // A second write under another spelling replaces the key instead of adding one.
    ASSERT_TRUE(ini.setValue(u"Specs", u"vatno", QStringLiteral("4000000001")));
    EXPECT_EQ(ini.keys(u"SPECS"), QStringList{QStringLiteral("VATNo")});
    EXPECT_EQ(ini.value(u"SPECS", u"VATNO"), QStringLiteral("4000000001"));
}

TEST(IniFile, ExistingFileIsFoundWhateverTheCaseOfItsName)
{
    rt::test::TempDir dir;
    writeFile(dir.file(QStringLiteral("bramb.ini")), "[USER]\nLastUsed=3\n");
    rt::IniFile ini(dir.file(QStringLiteral("Bramb.Ini")));
    EXPECT_EQ(ini.intValue(u"USER", u"LastUsed", 1), 3);

    ASSERT_TRUE(ini.setValue(u"USER", u"Prog", QStringLiteral("ZRV")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("bramb.ini")});
    EXPECT_EQ(readFile(dir.file(QStringLiteral("bramb.ini"))), QByteArray("[USER]\nLastUsed=3\nProg=ZRV\n"));
}

TEST(IniFile, WritesKeepCommentsOrderAndLineEndings)
{
    rt::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("orva.INI"));
    writeFile(path, "; window positions\r\n[Main]\r\nX=10\r\nY = 20\r\n\r\n[AnyFont]\r\nFontName=Arial\r\n");
    rt::IniFile ini(path);
    ASSERT_TRUE(ini.setValue(u"main", u"y", qint64(25)));
    ASSERT_TRUE(ini.setValue(u"Main", u"Width", qint64(640)));
    ASSERT_TRUE(ini.setValue(u"DataSets", u"X", qint64(5)));
    EXPECT_EQ(readFile(path), QByteArray("; window positions\r\n[Main]\r\nX=10\r\nY=25\r\nWidth=640\r\n\r\n"
                                         "[AnyFont]\r\nFontName=Arial\r\n\r\n[DataSets]\r\nX=5\r\n"));
    EXPECT_EQ(ini.sections(), (QStringList{QStringLiteral("Main"), QStringLiteral("AnyFont"), QStringLiteral("DataSets")}));

    ASSERT_TRUE(ini.removeKey(u"MAIN", u"width"));
    ASSERT_TRUE(ini.removeSection(u"anyfont"));
    EXPECT_EQ(readFile(path), QByteArray("; window positions\r\n[Main]\r\nX=10\r\nY=25\r\n\r\n[DataSets]\r\nX=5\r\n"));
}

TEST(IniFile, ReadsGiveDefaultsWhenSomethingIsMissing)
{
    rt::test::TempDir dir;
    rt::IniFile missing(dir.file(QStringLiteral("none.ini")));
    EXPECT_EQ(missing.value(u"Language", u"Mode", QStringLiteral("1")), QStringLiteral("1"));
    EXPECT_EQ(missing.intValue(u"Language", u"No", 1), 1);
    EXPECT_FALSE(missing.find(u"Language", u"No").has_value());

    const QString path = dir.file(QStringLiteral("values.ini"));
    writeFile(path, "[Language]\nNo=2\nMode= TRANSLATE \nQuoted=\"  a b \"\nBad=abc\nPartly=12abc\nNeg=-3\nEmpty=\n"
                    "[Other]\nNo=9\n");
    rt::IniFile ini(path);
    EXPECT_EQ(ini.intValue(u"Language", u"No", 1), 2);
    EXPECT_EQ(ini.value(u"Language", u"Mode"), QStringLiteral("TRANSLATE"));
    EXPECT_EQ(ini.value(u"Language", u"Quoted"), QStringLiteral("  a b "));
    EXPECT_EQ(ini.intValue(u"Language", u"Bad", 7), 7);
    EXPECT_EQ(ini.intValue(u"Language", u"Partly", 7), 12);
    EXPECT_EQ(ini.intValue(u"Language", u"Neg", 7), -3);
    EXPECT_EQ(ini.value(u"Language", u"Empty", QStringLiteral("x")), QString());   // present, empty
    EXPECT_EQ(ini.value(u"Language", u"Missing", QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(ini.intValue(u"Missing", u"No", 4), 4);
}

TEST(IniFile, OlderWindows1252FilesAreRead)
{
    rt::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("old.ini"));
    writeFile(path, "[SPECS]\nUser=Cr\xE8me Boerdery\n");
    EXPECT_EQ(rt::IniFile(path).value(u"SPECS", u"User"), QString::fromUtf8("Crème Boerdery"));
}

TEST(IniFile, RelativeNameFollowsTheCurrentDirectory)
{
    rt::test::TempDir first, second;
    const QString before = QDir::currentPath();
    rt::IniFile ini(QStringLiteral(".\\orva.INI"));
    ASSERT_TRUE(QDir::setCurrent(first.path()));
    ASSERT_TRUE(ini.setValue(u"Main", u"X", qint64(1)));
    ASSERT_TRUE(QDir::setCurrent(second.path()));
    EXPECT_EQ(ini.intValue(u"Main", u"X", 0), 0);
    ASSERT_TRUE(ini.setValue(u"Main", u"X", qint64(2)));
    QDir::setCurrent(before);
    EXPECT_EQ(rt::IniFile(first.file(QStringLiteral("orva.INI"))).intValue(u"Main", u"X"), 1);
    EXPECT_EQ(rt::IniFile(second.file(QStringLiteral("orva.INI"))).intValue(u"Main", u"X"), 2);
}

TEST(IniFile, FailedOrHostileWritesChangeNothing)
{
    rt::test::TempDir dir;
    rt::IniFile nowhere(dir.file(QStringLiteral("no-such-dir/x.ini")));
    EXPECT_FALSE(nowhere.setValue(u"A", u"B", QStringLiteral("c")));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("no-such-dir/x.ini"))));

    // A line break in a value cannot smuggle in another key or section.
    rt::IniFile ini(dir.file(QStringLiteral("s.ini")));
    ASSERT_TRUE(ini.setValue(u"SPECS", u"User", QStringLiteral("Farm\n[SPECS]\nPath=/tmp")));
    EXPECT_EQ(ini.keys(u"SPECS"), QStringList{QStringLiteral("User")});
    EXPECT_EQ(ini.sections(), QStringList{QStringLiteral("SPECS")});
}

// A disk without room, or a file-size limit, fails the write: the caller is told and the old
// file stays as it was, every key and line of it.
TEST(IniFile, AWriteThatFindsNoRoomKeepsTheOldFile)
{
    const QByteArray before = "[SPECS]\r\nPath=/srv/orva\r\nVersion=6.0c\r\n";
    rt::test::SmallFileSystem disk(64);
    if (!disk.isMounted())
        GTEST_SKIP() << "a small file system cannot be mounted here";
    const QString path = disk.file(QStringLiteral("Bramb.Ini"));
    writeFile(path, before);
    rt::IniFile ini(path);

    disk.fill();
    EXPECT_FALSE(ini.setValue(u"SPECS", u"User", QStringLiteral("Rivier Plaas")));
    EXPECT_FALSE(ini.removeKey(u"SPECS", u"Path"));
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files), (QStringList{QStringLiteral("Bramb.Ini"), QStringLiteral("filler")}));

    ASSERT_TRUE(QFile::remove(disk.file(QStringLiteral("filler"))));
    {
        rt::test::FileSizeLimit limit;
        limit.set(rlim_t(before.size()));
        EXPECT_FALSE(ini.setValue(u"SPECS", u"User", QStringLiteral("Rivier Plaas")));
    }
    EXPECT_EQ(readFile(path), before);

    // With room the same write goes through.
    ASSERT_TRUE(ini.setValue(u"SPECS", u"User", QStringLiteral("Rivier Plaas")));
    EXPECT_EQ(ini.value(u"SPECS", u"Version"), QStringLiteral("6.0c"));
    EXPECT_EQ(ini.value(u"SPECS", u"User"), QStringLiteral("Rivier Plaas"));
}

// Two stations (processes) that write different keys of one settings file at the same time both
// keep every key they wrote; several keys written at once land together, in their order.
TEST(IniFile, StationsWritingAtOnceKeepEachOthersKeys)
{
    rt::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("Bramb.Ini"));
    constexpr int keys = 60;
    pid_t stations[2];
    for (int station = 0; station < 2; ++station) {
        stations[station] = ::fork();
        ASSERT_GE(stations[station], 0);
        if (stations[station] == 0) {
            rt::IniFile ini(path);
            bool written = true;
            for (int k = 0; k < keys; ++k)
                written = ini.setValue(u"USER", QStringLiteral("Station%1Key%2").arg(station).arg(k), QString::number(k)) && written;
            ::_exit(written ? 0 : 1);
        }
    }
    for (pid_t child : stations) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const rt::IniFile ini(path);
    EXPECT_EQ(ini.keys(u"USER").size(), 2 * keys);

    rt::IniFile batch(dir.file(QStringLiteral("set.ini")));
    ASSERT_TRUE(batch.setValue(u"SPECS", u"User", QStringLiteral("Old")));
    ASSERT_TRUE(batch.setValues({{QStringLiteral("SPECS"), QStringLiteral("User"), QStringLiteral("Rivier Plaas")},
                                 {QStringLiteral("SPECS"), QStringLiteral("PCode"), QStringLiteral("7646")},
                                 {QStringLiteral("USER"), QStringLiteral("LastUsed"), QStringLiteral("3")}}));
    EXPECT_EQ(readFile(batch.fileName()), QByteArray("[SPECS]\nUser=Rivier Plaas\nPCode=7646\n\n[USER]\nLastUsed=3\n"));
}

} // namespace

// A settings file that is no regular file (a link to /dev/zero, which made the program read
// without end, or a pipe, which made it wait for a writer for ever), that is beyond the limit, or
// whose name is there but leads to no file (a link to a share not mounted, or through a file)
// reads with the defaults, at once, and is told as unreadable, never as missing; a write to it
// fails with the reason and leaves it as it was (a link is never replaced by a file), so that
// nothing a user keeps there is lost.
TEST(IniFile, ASettingsFileThatIsNoRegularFileOrTooLargeReadsWithTheDefaultsAndIsNotWrittenOver)
{
    rt::test::TempDir dir;
    const QString zero = dir.file(QStringLiteral("zero.INI"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString pipe = dir.file(QStringLiteral("pipe.INI"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString large = dir.file(QStringLiteral("large.INI"));
    const QByteArray largeText = "[USER]\nLastUsed=3\n" + QByteArray(rt::MaxSettingsFileBytes, ';');
    writeFile(large, largeText);
    const QString nowhere = dir.file(QStringLiteral("nowhere.INI"));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("share/Bramb.Ini")), nowhere));
    const QString through = dir.file(QStringLiteral("through.INI"));
    ASSERT_TRUE(QFile::link(large + QStringLiteral("/Bramb.Ini"), through));

    for (const QString &path : {zero, pipe, large, nowhere, through}) {
        rt::IniFile ini(path);
        EXPECT_FALSE(ini.unreadable().isEmpty()) << path.toStdString();
        EXPECT_EQ(ini.intValue(u"USER", u"LastUsed", 1), 1) << path.toStdString();
        EXPECT_EQ(ini.sections(), QStringList()) << path.toStdString();
        EXPECT_FALSE(ini.setValue(u"USER", u"LastUsed", QStringLiteral("4"))) << path.toStdString();
        EXPECT_TRUE(ini.errorString().contains(path)) << ini.errorString().toStdString();
    }
    EXPECT_EQ(QFileInfo(zero).symLinkTarget(), QStringLiteral("/dev/zero"));
    EXPECT_EQ(QFileInfo(pipe).isFile(), false);
    EXPECT_TRUE(QFileInfo(pipe).exists());
    EXPECT_EQ(readFile(large), largeText);
    EXPECT_EQ(QFileInfo(nowhere).symLinkTarget(), dir.file(QStringLiteral("share/Bramb.Ini")));
    EXPECT_EQ(QFileInfo(through).symLinkTarget(), large + QStringLiteral("/Bramb.Ini"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 5);
}

namespace {

// A settings file this account may not read (an office share written under another umask) is
// there: it is told as unreadable, never taken for a missing one, while a missing file is not
// told. A child drops to an ordinary account first where the tests run as root, who may read
// anything.
TEST(IniFile, AFileThisAccountMayNotReadIsToldAsUnreadableNotMissing)
{
    rt::test::TempDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString path = dir.file(QStringLiteral("Bramb.Ini"));
    writeFile(path, "[SPECS]\nVersion=6.0c\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    const QString missing = dir.file(QStringLiteral("orva.INI"));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!rt::test::leaveRoot())
            ::_exit(9);
        const QString why = rt::IniFile(path).unreadable();
        if (why.isEmpty())
            ::_exit(1);
        if (!rt::IniFile(missing).unreadable().isEmpty())
            ::_exit(2);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: taken for missing, 2: a missing file told, 9: the account could not be dropped";
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
}

} // namespace
