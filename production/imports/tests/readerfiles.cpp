// The reader tests' shared file cases; see readerfiles.h.
#include "readerfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include "production/imports/filereader.h"
#include "runtime/testsupport/hang.h"

namespace importtest {

// Writes each case to a numbered CSV file, imports it with the given settings, then compares the
// staged count, the run's result and which file names exist. startStation stands apart from this:
// it launches a helper process that tests use as a second importer.
void runFileCases(const zrv06::imports::ReaderSettings &settings, const QList<FileCase> &cases,
                  const std::function<qint64()> &staged, qint64 perFile)
{
    using zrv06::imports::ReaderEnd;
    int n = 0;
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir::current().filePath(QStringLiteral("case%1.csv").arg(++n));
        const QString history = zrv06::imports::historyName(path);
        {
            // The inner scope closes the file, which flushes its buffered lines before the
            // importer opens it by name.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            for (const QByteArray &line : c.lines)
                f.write(line + "\r\n");
        }
        // Rows of earlier cases stay staged, so counts are relative: with 2 rows before and
        // perFile 1, a whole file must give 3.
        const qint64 before = staged();
        const zrv06::imports::ReaderRun run = zrv06::imports::importReaderFile(settings, path);
        if (c.refusedLine == 0) {
            EXPECT_EQ(run.end, ReaderEnd::Imported) << run.message.toStdString();
            EXPECT_EQ(staged(), before + perFile);
            EXPECT_TRUE(run.moved);
            EXPECT_FALSE(QFile::exists(path));
            EXPECT_TRUE(QFile::exists(history));
            if (c.check)
                c.check();
        } else {
            EXPECT_EQ(run.end, ReaderEnd::LinesRefused) << run.message.toStdString();
            EXPECT_EQ(staged(), before);
            EXPECT_FALSE(run.moved);
            EXPECT_TRUE(QFile::exists(path));
            EXPECT_FALSE(QFile::exists(history));
            // A fatal check, because constFirst below needs a non-empty list; failing here also
            // skips the remaining cases.
            ASSERT_EQ(run.outcome.rejected.size(), 1);
            const zrv06::imports::RejectedLine refused = run.outcome.rejected.constFirst();
            EXPECT_EQ(refused.lineNumber, c.refusedLine);
            if (c.reason) {
                EXPECT_EQ(refused.reason, QString::fromLatin1(c.reason));
            }
            EXPECT_TRUE(run.message.contains(QStringLiteral("Line %1: %2").arg(refused.lineNumber).arg(refused.reason)))
                << run.message.toStdString();
        }
    }
}

bool startStation(QProcess &helper, const QStringList &arguments)
{
    // Resolving the link to the running executable finds the helper whatever the current directory
    // is.
    helper.setProgram(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/imports_stage_helper"));
    helper.setArguments(QStringList{QDir::currentPath()} + arguments);
    helper.start();
    // Waits only for the start; the caller still handles output and exit.
    return helper.waitForStarted(rt::test::HangMs);
}

} // namespace importtest
