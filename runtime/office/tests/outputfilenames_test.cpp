/*
 * Checks how a typed or generated report name becomes the path that is written, and which paths
 * are refused as the program's own files. The tests run in a fresh current directory, because
 * names without a folder are resolved against it and the generated names are checked for files
 * already there. The fixture keeps that directory as the process reports it, and the expected
 * paths are built from this value.
 */
#include "runtime/office/outputfilenames.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "runtime/testsupport/tempdir.h"

namespace {

using rt::office::DefaultFolder;

// Runs a test in its own current directory and puts the old one back.
class InTempDir : public testing::Test
{
protected:
    void SetUp() override
    {
        // The old directory has to be read before the change. The new one is read back instead of
        // taken from m_dir, since the two spellings can differ when the temporary folder is
        // reached through a symbolic link.
        m_old = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        m_cwd = QDir::currentPath();
    }
    // Runs before the fixture's members are destroyed, so the process has left the temporary
    // directory by the time m_dir goes.
    void TearDown() override { QDir::setCurrent(m_old); }

    rt::test::TempDir m_dir;
    QString m_old;
    QString m_cwd;  // the current directory as the process reports it
};

using OutputFileNames = InTempDir;

TEST_F(OutputFileNames, CleanFileName)
{
    struct Case
    {
        const char *typed;
        DefaultFolder folder;
        bool allowCommas;
        QString expected;
    };
    const DefaultFolder current;
    // A name without a folder gets the default folder, one with a folder keeps its own. A comma
    // becomes an underscore unless commas are allowed, and each of the nine forbidden characters,
    // the control character included, becomes one underscore. A default folder ending in a slash
    // does not give a double slash. A name that is only a folder comes back unchanged, and
    // hasFilePart is what turns it down.
    const Case cases[] = {
        // The default proposal: the report's name in the current directory.
        {"PrintFarms.pdf", current, false, m_cwd + QStringLiteral("/PrintFarms.pdf")},
        {"Sales, March 2024.pdf", current, false, m_cwd + QStringLiteral("/Sales_ March 2024.pdf")},
        {"Sales, March 2024.pdf", current, true, m_cwd + QStringLiteral("/Sales, March 2024.pdf")},
        // A relative folder is kept, whichever separator was typed.
        {"reports\\x.pdf", current, false, QStringLiteral("reports/x.pdf")},
        {"reports/x.pdf", current, false, QStringLiteral("reports/x.pdf")},
        {"/srv/out/PrintFarms.pdf", current, false, QStringLiteral("/srv/out/PrintFarms.pdf")},
        {"a\"b*c:d;e<f>g?h|i\x01j.pdf", current, false,
         m_cwd + QStringLiteral("/a_b_c_d_e_f_g_h_i_j.pdf")},
        {"PrintFarms.pdf   ", current, false, m_cwd + QStringLiteral("/PrintFarms.pdf")},
        {"x.xlsx", DefaultFolder{-2, QStringLiteral("/srv/out")}, false, QStringLiteral("/srv/out/x.xlsx")},
        {"x.xlsx", DefaultFolder{-2, QStringLiteral("/srv/out/")}, false, QStringLiteral("/srv/out/x.xlsx")},
        {"reports/", current, false, QStringLiteral("reports/")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(rt::office::cleanFileName(QString::fromLatin1(c.typed), c.folder, c.allowCommas),
                  c.expected);
    }
}

// Either separator at the end means that no file is named, and a name of blanks counts as empty.
TEST_F(OutputFileNames, OnlyANameWithAFilePartIsWritten)
{
    EXPECT_TRUE(rt::office::hasFilePart(QStringLiteral("reports/x.pdf")));
    EXPECT_TRUE(rt::office::hasFilePart(QStringLiteral("x")));
    EXPECT_FALSE(rt::office::hasFilePart(QStringLiteral("reports/")));
    EXPECT_FALSE(rt::office::hasFilePart(QStringLiteral("reports\\")));
    EXPECT_FALSE(rt::office::hasFilePart(QStringLiteral("   ")));
}

TEST_F(OutputFileNames, WriterFileName)
{
    struct Case
    {
        const char *name;
        const char *extension;
        QString expected;
    };
    // The extension is added only to a name that has none: a .pdf name stays .pdf even when .docx
    // is asked for. Unlike cleanFileName, a relative folder is made absolute here.
    const Case cases[] = {
        {"March", ".xlsx", m_cwd + QStringLiteral("/March.xlsx")},
        {"March.xlsx", ".xlsx", m_cwd + QStringLiteral("/March.xlsx")},
        {"report-123456.pdf", ".docx", m_cwd + QStringLiteral("/report-123456.pdf")},
        {"/srv/out/March", ".docx", QStringLiteral("/srv/out/March.docx")},
        {"reports\\March", ".pdf", m_cwd + QStringLiteral("/reports/March.pdf")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rt::office::writerFileName(QString::fromLatin1(c.name), QString::fromLatin1(c.extension)),
                  c.expected);
    }
}

TEST_F(OutputFileNames, UniqueReportNameIsNewInTheCurrentDirectory)
{
    // Six digits with no leading zero, so the number lies between 100000 and 999999.
    static const QRegularExpression pattern(QStringLiteral("^verslag-[1-9][0-9]{5}\\.pdf$"));
    // No file is created in the loop, so it checks the form of twenty names and that they are
    // free, not that they differ from one another.
    for (int i = 0; i < 20; ++i) {
        const QString name = rt::office::uniqueReportName(QStringLiteral("verslag"));
        EXPECT_TRUE(pattern.match(name).hasMatch()) << name.toStdString();
        EXPECT_FALSE(QFile::exists(name));
    }
}

// A data set's or the program's own files are never output targets, whatever the case of the
// name or the way the folder is written; other files in those folders, and own-looking names
// elsewhere, are ordinary targets.
TEST_F(OutputFileNames, TheProgramsOwnFilesAreRecognised)
{
    QDir(m_cwd).mkpath(QStringLiteral("set/reports"));
    QDir(m_cwd).mkpath(QStringLiteral("elsewhere"));
    // The folder "program" is never created and is given with a trailing slash: files are
    // recognised in a folder that does not exist, and the slash makes no difference.
    const QStringList own = {m_cwd + QStringLiteral("/set"), m_cwd + QStringLiteral("/program/")};
    // The -wal and -shm names are the side files SQLite keeps next to a database. Ownership covers
    // the folder itself and not its subfolders, and the whole name counts, so orva.vrx.pdf is an
    // ordinary target.
    const struct
    {
        const char *name;
        bool owned;
    } cases[] = {
        {"set/orva.vrx", true},           {"set/ORVA.VRX-wal", true},   {"set/orva.vrx-shm", true},
        {"set/Bramb.Ini", true},          {"set/orva.ini", true},       {"program/ZRVlan.vrx", true},
        {"set/../set/orva.vrx", true},    {"set/report.pdf", false},    {"set/reports/orva.vrx", false},
        {"elsewhere/Bramb.Ini", false},   {"set/orva.vrx.pdf", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rt::office::isProgramFile(m_cwd + QLatin1Char('/') + QString::fromLatin1(c.name), own), c.owned);
    }
    // A folder reached through a symbolic link is the folder itself.
    ASSERT_TRUE(QFile::link(m_cwd + QStringLiteral("/set"), m_cwd + QStringLiteral("/alias")));
    EXPECT_TRUE(rt::office::isProgramFile(m_cwd + QStringLiteral("/alias/orva.vrx"), own));
}

TEST_F(OutputFileNames, UniqueNameBesideAnExistingFile)
{
    QFile existing(m_cwd + QStringLiteral("/report.pdf"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    // Not anchored at the start, because the name comes back with its full folder; the check on
    // m_cwd covers that part.
    static const QRegularExpression pattern(QStringLiteral("/report-[1-9][0-9]{5}\\.pdf$"));
    const QString name = rt::office::uniqueFileNameBeside(existing.fileName());
    EXPECT_TRUE(pattern.match(name).hasMatch()) << name.toStdString();
    EXPECT_TRUE(name.startsWith(m_cwd + QLatin1Char('/')));
    EXPECT_FALSE(QFile::exists(name));
}

} // namespace
