#include "runtime/core/wholefile.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include "runtime/core/language.h"
#include "runtime/testsupport/filesizelimit.h"
#include "runtime/testsupport/printers.h"
#include "runtime/testsupport/smallfilesystem.h"
#include "runtime/testsupport/tempdir.h"

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Both ways of replacing a file, on a full disk and under a file-size limit: the target keeps
// its old bytes, no temporary file is left, and the reason names the disk's complaint.
TEST(WholeFile, NoRoomKeepsTheOldFileAndSaysWhy)
{
    rt::test::SmallFileSystem disk(64);
    if (!disk.isMounted())
        GTEST_SKIP() << "a small file system cannot be mounted here";
    rt::test::TempDir elsewhere;
    const QByteArray old = "old settings\n";
    const QByteArray bigger(8192, 'n');
    const QString target = disk.file(QStringLiteral("orva.INI"));
    const QString source = elsewhere.file(QStringLiteral("new.INI"));
    ASSERT_TRUE(writeFile(source, bigger));

    const struct
    {
        const char *what;
        bool copy;
        bool filled;   // else: a file-size limit below the new size
    } cases[] = {
        {"replace on a full disk", false, true},
        {"copy on a full disk", true, true},
        {"replace over the size limit", false, false},
        {"copy over the size limit", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFile(target, old));
        QString error;
        bool done = true;
        if (c.filled) {
            disk.fill();
            done = c.copy ? rt::copyWholeFile(source, target, &error) : rt::replaceWholeFile(target, bigger, &error);
            ASSERT_TRUE(QFile::remove(disk.file(QStringLiteral("filler"))));
            EXPECT_TRUE(error.contains(QStringLiteral("No space left on device"))) << error.toStdString();
        } else {
            rt::test::FileSizeLimit limit;
            limit.set(4096);
            done = c.copy ? rt::copyWholeFile(source, target, &error) : rt::replaceWholeFile(target, bigger, &error);
            EXPECT_TRUE(error.contains(QStringLiteral("File too large"))) << error.toStdString();
        }
        EXPECT_FALSE(done);
        EXPECT_TRUE(error.startsWith(target)) << error.toStdString();
        EXPECT_EQ(readFile(target), old);
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files), QStringList{QStringLiteral("orva.INI")});
    }

    // With room both go through, and a copy keeps the source's bytes.
    EXPECT_TRUE(rt::replaceWholeFile(target, "replaced\n"));
    EXPECT_EQ(readFile(target), QByteArray("replaced\n"));
    EXPECT_TRUE(rt::copyWholeFile(source, target));
    EXPECT_EQ(readFile(target), bigger);

    // A source that cannot be read leaves the target alone.
    QString error;
    EXPECT_FALSE(rt::copyWholeFile(elsewhere.file(QStringLiteral("missing")), target, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing")));
    EXPECT_EQ(readFile(target), bigger);
}

// A replaced file keeps the permissions of the one it replaces.
TEST(WholeFile, TheNewFileKeepsTheOldPermissions)
{
    rt::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("Bramb.Ini"));
    ASSERT_TRUE(writeFile(path, "a"));
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup;
    ASSERT_TRUE(QFile::setPermissions(path, mode));
    ASSERT_TRUE(rt::replaceWholeFile(path, "b"));
    const int ownerGroupOther = 0x7077;
    EXPECT_EQ(int(QFile::permissions(path)) & ownerGroupOther, int(mode) & ownerGroupOther);
}

// A program past its file-size limit goes on: the write fails and the old file stays, where the
// limit's signal would otherwise end the process on the spot.
TEST(WholeFile, AProgramPastItsSizeLimitGoesOnAndKeepsTheOldFile)
{
    rt::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("Bramb.Ini"));
    ASSERT_TRUE(writeFile(path, "[SPECS]\nVersion=6.0c\n"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rt::failWritesPastSizeLimit();
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool written = rt::replaceWholeFile(path, QByteArray(4096, 'x'));
        ::_exit(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(path), QByteArray("[SPECS]\nVersion=6.0c\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Bramb.Ini")});
}


// A writer of `target` held in the middle of its work in another process: it copies a pipe
// over the target and waits for the rest of the pipe's bytes, its temporary open.
class WriterAtWork
{
public:
    WriterAtWork(const QString &target, const QString &pipe)
    {
        const QStringList before = QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        m_pid = ::fork();
        if (m_pid == 0)
            ::_exit(rt::copyWholeFile(pipe, target) ? 0 : 1);
        m_pipe = ::open(QFile::encodeName(pipe).constData(), O_WRONLY);
        EXPECT_EQ(::write(m_pipe, "[Main]\n", 7), 7);
        // Its temporary is the file that was not there before.
        for (int wait = 0; wait < 1000 && m_temporary.isEmpty(); ++wait) {
            for (const QString &name : QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
                if (!before.contains(name))
                    m_temporary = name;
            if (m_temporary.isEmpty())
                ::usleep(2000);
        }
        EXPECT_FALSE(m_temporary.isEmpty()) << "no temporary seen";
    }
    ~WriterAtWork()
    {
        if (m_pid > 0)
            kill();
    }
    const QString &temporary() const { return m_temporary; }
    void kill()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        ::close(m_pipe);
        m_pid = 0;
    }
    // Gives it the rest of its bytes; true when its copy went through.
    bool finish()
    {
        EXPECT_EQ(::write(m_pipe, "X=1\n", 4), 4);
        ::close(m_pipe);
        int status = 0;
        EXPECT_EQ(::waitpid(m_pid, &status, 0), m_pid);
        m_pid = 0;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t m_pid = 0;
    int m_pipe = -1;
    QString m_temporary;
};

// What a writer killed before its rename left beside a file goes with the next replacement of
// that file. A user's own copies beside it stay whatever they are called, also those named like
// "<name>." and six letters or digits (as an older version named its temporaries: such a file
// cannot be told from a user's copy, so it stays too), and so does the temporary of a writer
// still at work in another process.
TEST(WholeFile, TheNextWriteRemovesWhatAKilledWriterLeftAndNothingElse)
{
    rt::test::TempDir dir;
    rt::test::TempDir pipes;
    const QString target = dir.file(QStringLiteral("orva.INI"));
    ASSERT_TRUE(writeFile(target, "[Main]\nX=0\n"));
    const QStringList users{QStringLiteral("orva.INI.backup"), QStringLiteral("orva.INI.before"),
                            QStringLiteral("orva.INI.2024v1"), QStringLiteral("ORVA.ini.x1Y2z3"),
                            QStringLiteral("orva.INI.bak"),    QStringLiteral(".orva.INI"),
                            QStringLiteral("Bramb.Ini.Qq11ww")};
    for (const QString &name : users)
        ASSERT_TRUE(writeFile(dir.file(name), "the user's own " + name.toUtf8()));

    WriterAtWork live(target, pipes.file(QStringLiteral("live")));
    WriterAtWork killed(target, pipes.file(QStringLiteral("killed")));
    killed.kill();
    // The program's temporaries are hidden, so that no user picks their names.
    EXPECT_TRUE(killed.temporary().startsWith(QLatin1Char('.'))) << killed.temporary().toStdString();
    ASSERT_TRUE(QFileInfo::exists(dir.file(killed.temporary())));

    QString error;
    ASSERT_TRUE(rt::replaceWholeFile(target, "[Main]\nX=2\n", &error)) << error.toStdString();
    EXPECT_EQ(readFile(target), "[Main]\nX=2\n");
    EXPECT_FALSE(QFileInfo::exists(dir.file(killed.temporary())));
    EXPECT_TRUE(QFileInfo::exists(dir.file(live.temporary())));
    for (const QString &name : users)
        EXPECT_EQ(readFile(dir.file(name)), "the user's own " + name.toUtf8()) << name.toStdString();

    // The writer at work goes on to its end.
    EXPECT_TRUE(live.finish());
    EXPECT_EQ(readFile(target), "[Main]\nX=1\n");
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.removeOne(QStringLiteral("orva.INI"));
    EXPECT_EQ(QSet<QString>(left.begin(), left.end()), QSet<QString>(users.begin(), users.end()));
}

// Four processes replacing one file as fast as they can: every write goes through, none finds
// its temporary taken from under it by another's sweep for what killed writers left.
TEST(WholeFile, FourProcessesReplacingOneFileAtOnceAllSucceed)
{
    rt::test::TempDir dir;
    const QString target = dir.file(QStringLiteral("okaback.restore"));
    constexpr int Writers = 4;
    constexpr int Writes = 400;
    pid_t writers[Writers];
    for (int w = 0; w < Writers; ++w) {
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            int failed = 0;
            for (int n = 0; n < Writes; ++n)
                if (!rt::replaceWholeFile(target, QByteArray("writer ") + QByteArray::number(w) + '\n'))
                    ++failed;
            ::_exit(std::min(failed, 255));
        }
    }
    int failed = 0;
    for (const pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFEXITED(status));
        failed += WEXITSTATUS(status);
    }
    EXPECT_EQ(failed, 0) << "of " << Writers * Writes << " writes";
    EXPECT_TRUE(readFile(target).startsWith("writer "));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("okaback.restore")});
}

// The temporary file is private to this program: a program started while it is open (qpdf, the
// companions) does not inherit it, and making it never changes the process's umask, which a
// thread creating a file at the same moment would otherwise see as 0 (a file open to everyone).
TEST(WholeFile, TheTemporaryIsClosedOnExecAndTheUmaskNeverChanges)
{
    rt::test::TempDir dir;
    const QString target = dir.file(QStringLiteral("Bramb.Ini"));
    const QString source = dir.file(QStringLiteral("source"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);

    // The copy waits on the pipe with its temporary open.
    std::thread copy([&] { EXPECT_TRUE(rt::copyWholeFile(source, target)); });
    const int pipe = ::open(QFile::encodeName(source).constData(), O_WRONLY);
    ASSERT_GE(pipe, 0);
    QString flags;
    for (int wait = 0; wait < 500 && flags.isEmpty(); ++wait) {
        for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System)) {
            if (!fd.symLinkTarget().startsWith(dir.file(QStringLiteral(".Bramb.Ini."))))
                continue;
            QFile info(QStringLiteral("/proc/self/fdinfo/") + fd.fileName());
            if (info.open(QIODevice::ReadOnly))
                for (const QByteArray &line : info.readAll().split('\n'))
                    if (line.startsWith("flags:"))
                        flags = QString::fromLatin1(line.mid(6).trimmed());
        }
        if (flags.isEmpty())
            ::usleep(2000);
    }
    ASSERT_EQ(::write(pipe, "copied\n", 7), 7);
    ::close(pipe);
    copy.join();
    ASSERT_FALSE(flags.isEmpty()) << "the temporary was not seen open";
    EXPECT_NE(flags.toUInt(nullptr, 8) & O_CLOEXEC, 0u) << flags.toStdString();
    EXPECT_EQ(readFile(target), QByteArray("copied\n"));

    // Files made by another thread while new settings files are written get the umask's mode.
    const mode_t previous = ::umask(022);
    std::atomic<bool> writing = true;
    std::thread writer([&] {
        for (int n = 0; n < 120; ++n) {
            const QString path = dir.file(QStringLiteral("new%1.INI").arg(n));
            EXPECT_TRUE(rt::replaceWholeFile(path, "x"));
            QFile::remove(path);
        }
        writing = false;
    });
    int openToEveryone = 0;
    for (int n = 0; writing; ++n) {
        const QByteArray path = QFile::encodeName(dir.file(QStringLiteral("other%1").arg(n % 8)));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && (st.st_mode & 0777) != 0644)
            ++openToEveryone;
        if (fd >= 0)
            ::close(fd);
        ::unlink(path.constData());
    }
    writer.join();
    ::umask(previous);
    EXPECT_EQ(openToEveryone, 0);
}

} // namespace

namespace {

// A FIFO, a link and a folder made where a file is expected.
QString fifo(const rt::test::TempDir &dir, const char *name)
{
    const QString path = dir.file(QString::fromLatin1(name));
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
}

QString link(const rt::test::TempDir &dir, const char *name, const char *target)
{
    const QString path = dir.file(QString::fromLatin1(name));
    return QFile::link(QString::fromLatin1(target), path) ? path : QString();
}

} // namespace

// The one way a file named to the program is read: a regular file within the limit is read whole;
// a device (also through a link), a pipe (which would wait for a writer without end), a folder,
// a file the system makes up as it is read and a file beyond the limit are refused at once, each
// with a reason of its own in both languages.
TEST(WholeFile, OnlyARegularFileWithinTheLimitIsRead)
{
    rt::test::TempDir dir;
    ASSERT_TRUE(writeFile(dir.file("ten"), "0123456789"));
    ASSERT_TRUE(writeFile(dir.file("eleven"), "0123456789A"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const QString pipe = fifo(dir, "pipe");
    const QString zero = link(dir, "zero.ini", "/dev/zero");
    const QString nowhere = link(dir, "nowhere.ini", "/nonexistent/orva.ini");
    const QString throughAFile = dir.file("through.ini");
    ASSERT_TRUE(QFile::link(dir.file("ten") + QStringLiteral("/orva.ini"), throughAFile));
    ASSERT_FALSE(pipe.isEmpty());
    ASSERT_FALSE(zero.isEmpty());
    ASSERT_FALSE(nowhere.isEmpty());

    const rt::WholeFileRead ten = rt::readWholeFile(dir.file("ten"), 10);
    EXPECT_EQ(ten.refusal, rt::ReadRefusal::None);
    EXPECT_EQ(ten.bytes, QByteArray("0123456789"));
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(dir.file("ten")).constData(), &st), 0);
    EXPECT_EQ(ten.inode, quint64(st.st_ino));
    EXPECT_TRUE(rt::readRefusalText(ten, dir.file("ten"), 10).isEmpty());

    struct Case
    {
        QString path;
        rt::ReadRefusal refusal;
    };
    QList<Case> cases{
        {dir.file("absent"), rt::ReadRefusal::Missing},
        {nowhere, rt::ReadRefusal::Unreadable},
        {throughAFile, rt::ReadRefusal::Unreadable},
        {dir.file("eleven"), rt::ReadRefusal::TooLarge},
        {dir.file("folder"), rt::ReadRefusal::NotAFile},
        {pipe, rt::ReadRefusal::NotAFile},
        {zero, rt::ReadRefusal::NotAFile},
        {QStringLiteral("/dev/zero"), rt::ReadRefusal::NotAFile},
        {QStringLiteral("/proc/self/status"), rt::ReadRefusal::SystemFile},
    };
    // A sysfs file claims 4096 bytes and gives fewer.
    for (const char *sys : {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/devices/system/cpu/online"})
        if (QFileInfo(QString::fromLatin1(sys)).isFile())
            cases.append({QString::fromLatin1(sys), rt::ReadRefusal::SystemFile});
    for (const int language : {1, 2}) {
        rt::languageNumber() = qint16(language);
        QSet<QString> reasons;
        for (const Case &c : cases) {
            const rt::WholeFileRead read = rt::readWholeFile(c.path, 10);
            EXPECT_EQ(read.refusal, c.refusal) << c.path.toStdString();
            EXPECT_TRUE(read.bytes.isEmpty()) << c.path.toStdString();
            const QString reason = rt::readRefusalText(read, QStringLiteral("X"), 10);
            EXPECT_TRUE(reason.contains(QLatin1Char('X'))) << reason.toStdString();
            reasons.insert(reason);
        }
        // One reason per kind of refusal: a pipe is not told it changed, a /proc file not that
        // it is a device, a link that leads nowhere not that it is missing.
        EXPECT_EQ(reasons.size(), 5) << language;
    }
    EXPECT_EQ(rt::readRefusalText(rt::readWholeFile(dir.file("eleven"), 10), QStringLiteral("X"), 10),
              QStringLiteral("Die lêer X is te groot om gelees te word: dit bevat meer as 10 grepe."));
    // What reads a file its own way opens only a regular file: a pipe is never waited on, a device
    // never read. The reasons name no file and ask nothing.
    for (const Case &c : cases) {
        if (c.refusal == rt::ReadRefusal::TooLarge)
            continue;
        rt::WholeFileRead refused;
        EXPECT_EQ(rt::openNamedFile(c.path, &refused), -1) << c.path.toStdString();
        EXPECT_EQ(refused.refusal, c.refusal) << c.path.toStdString();
    }
    EXPECT_EQ(rt::readRefusalReason(rt::readWholeFile(pipe, 10), 10), QStringLiteral("dit is 'n toestel, 'n pyp of 'n vouer, nie 'n lêer nie"));
    rt::WholeFileRead opened;
    const int fd = rt::openNamedFile(dir.file("eleven"), &opened);
    ASSERT_GE(fd, 0);
    char first = 0;
    EXPECT_EQ(::read(fd, &first, 1), 1);
    EXPECT_EQ(first, '0');
    ::close(fd);
    EXPECT_EQ(rt::readRefusalReason(rt::readWholeFile(throughAFile, 10), 10),
              QStringLiteral("dit is 'n skakel na 'n lêer wat nie daar is nie, soos wanneer 'n skyf of gedeelde gids nie "
                             "gekoppel is nie"));
    rt::languageNumber() = 1;
    EXPECT_EQ(rt::readRefusalText(rt::readWholeFile(pipe, 10), QStringLiteral("X"), 10),
              QStringLiteral("X is not a file that can be read (it is a device, a pipe or a folder): choose a file."));
    EXPECT_EQ(rt::readRefusalText(rt::readWholeFile(nowhere, 10), QStringLiteral("X"), 10),
              QStringLiteral("The file X cannot be read: it is a link to a file that is not there, as when a drive or "
                             "share is not connected."));
}
