// File managers: lazy initialisation, reads without messages, write failures with the standard
// messages, name globals read at each open, priming; and the text-line files.
#include <QFile>

#include <gtest/gtest.h>

#include "recordsfixture.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/linefile.h"
#include "runtime/records/transaction.h"
#include "runtime/testsupport/tempdir.h"

using namespace rt;
using namespace rt::test;

namespace {

class FileManagerTest : public ::testing::Test
{
protected:
    TempDir dir;
    ThreadScope thread;
    RecordingErrorSink sink;
    ErrorHandler handler;
    FixtureFiles f{dir.path()};

    void SetUp() override
    {
        handler.setSink(sink.sink());
        f.accessFarm.setErrorHandler(&handler);
    }
};

QString shared; // a name global, as the shared files' names are

} // namespace

TEST_F(FileManagerTest, FirstUseInitialisesOnceAndRegistersTheKeysInOrder)
{
    EXPECT_FALSE(f.accessFarm.isInitialised());
    ASSERT_TRUE(f.accessFarm.useFile());
    ASSERT_TRUE(f.accessFarm.useFile());
    ASSERT_TRUE(f.accessFarm.open());
    EXPECT_EQ(f.accessFarm.initialisationCount(), 1);
    const auto &keys = f.accessFarm.keys();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].description, "Farm:FarmNumberKey");
    EXPECT_TRUE(keys[0].autoNumber);
    EXPECT_EQ(keys[1].description, "Farm:FarmCodeKey");
    EXPECT_FALSE(keys[1].autoNumber);
    EXPECT_EQ(keys[3].description, "Farm tag");
    EXPECT_EQ(f.accessFarm.openMode(), openmode::Shared);
    // Opens are counted; the file closes with the last close.
    ASSERT_TRUE(f.accessFarm.open());
    f.accessFarm.close();
    EXPECT_TRUE(f.farmFile.isOpen());
    f.accessFarm.close();
    EXPECT_FALSE(f.farmFile.isOpen());
}

TEST_F(FileManagerTest, FetchMissClearsTheBufferAndTryFetchKeepsIt)
{
    ASSERT_TRUE(f.accessFarm.open());
    f.addFarm("F1", "Kept");
    f.farm.FarmNumber = 99;
    EXPECT_FALSE(f.accessFarm.tryFetch(farmkey::Number));
    EXPECT_EQ(text(f.farm.Description), "Kept");
    EXPECT_FALSE(f.accessFarm.fetch(farmkey::Number));
    EXPECT_EQ(text(f.farm.Description), "");
    EXPECT_EQ(f.farm.FarmNumber, 0u);
    EXPECT_TRUE(sink.messages().empty());
}

TEST_F(FileManagerTest, WriteFailuresAreReportedWithTheStandardMessages)
{
    ASSERT_TRUE(f.accessFarm.open());
    f.addFarm("AB12");
    struct Case
    {
        const char *name;
        QString code;
        QString tag;
        QString text;
    };
    const Case cases[] = {
        {"code key", "ab12", "t1", "Adding this record creates a duplicate entry for the key: Farm:FarmCodeKey"},
        {"key with its own description", "CD34", "AB12", "Adding this record creates a duplicate entry for the key: Farm tag"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        f.accessFarm.primeRecord();
        setText(f.farm.FarmCode, c.code);
        setText(f.farm.Tag, c.tag);
        EXPECT_FALSE(f.accessFarm.insert());
        ASSERT_EQ(sink.messages().size(), 1u);
        EXPECT_EQ(sink.messages()[0].title, "Duplicate Key Error");
        EXPECT_EQ(sink.messages()[0].text, c.text);
        EXPECT_EQ(ThreadContext::current().errorCode(), fileerror::DuplicateKey);
    }
    // The try- forms only leave the error status.
    sink.clear();
    EXPECT_FALSE(f.accessFarm.tryInsert());
    EXPECT_TRUE(sink.messages().empty());
    EXPECT_EQ(ThreadContext::current().errorCode(), fileerror::DuplicateKey);
    EXPECT_EQ(f.farmFile.records(), 1);
}

TEST_F(FileManagerTest, NameGlobalIsReadAtEachOpen)
{
    static const FileDecl decl = FileDeclBuilder("Shared", "Sh", "A shared file")
        .diskNameFrom([] { return shared; })
        .field("Sh:Number", FieldType::Long)
        .build(4);
    TempDir other;
    qint32 buffer = 0;
    RecordFile file(decl, &buffer);
    FileManager access(file);
    shared = dir.file("QZS90");
    ASSERT_TRUE(access.open());
    buffer = 1;
    ASSERT_TRUE(file.add());
    access.close();
    shared = other.file("QZS90");
    ASSERT_TRUE(access.open());
    EXPECT_EQ(file.records(), 0); // a new file in the other directory
    access.close();
    EXPECT_TRUE(QFile::exists(other.file("orva.vrx")));
}

// A database the program may read but not write (its header marks it read-only, which holds
// even for root, who may write any file): the manager says once that it tries read-only, opens
// the file for reading, and a write is refused.
TEST_F(FileManagerTest, WithoutWriteAccessTheFileOpensForReadingOnly)
{
    ASSERT_TRUE(f.accessFarm.open());
    const quint32 kept = f.addFarm("F1", "Kept");
    f.accessFarm.close();
    ASSERT_FALSE(f.farmFile.isOpen());
    {
        QFile database(dir.file(QStringLiteral("orva.vrx")));
        ASSERT_TRUE(database.open(QIODevice::ReadWrite));
        // Bytes 18 and 19: the versions needed to write and to read; above 2, no writing.
        ASSERT_TRUE(database.seek(18));
        ASSERT_EQ(database.write("\x03\x01", 2), 2);
    }

    ASSERT_TRUE(f.accessFarm.open());
    ASSERT_EQ(sink.messages().size(), 1u);
    EXPECT_EQ(sink.messages().front().title, "Access Denied");
    EXPECT_TRUE(sink.messages().front().text.startsWith("Could not get write access to "));
    f.farm.FarmNumber = kept;
    ASSERT_TRUE(f.accessFarm.fetch(farmkey::Number));
    EXPECT_EQ(text(f.farm.Description), "Kept");
    f.farm.FarmNumber = kept + 1;
    setText(f.farm.FarmCode, "F2");
    EXPECT_FALSE(f.accessFarm.tryInsert());
    EXPECT_EQ(f.farmFile.records(), 1);
    f.accessFarm.close();
}

TEST_F(FileManagerTest, PrimingSetsTheNewRecordsFieldsAndKeepsAFreeNumber)
{
    class AccessFarm : public FileManager
    {
    public:
        using FileManager::FileManager;

    protected:
        void primeFields() override { setText(reinterpret_cast<FarmRecord *>(file().buffer())->Tag, "new"); }
    };
    AccessFarm access(f.farmFile);
    access.setErrorHandler(&handler);
    ASSERT_TRUE(access.open());
    access.primeRecord();
    EXPECT_EQ(text(f.farm.Tag), "new");
    EXPECT_EQ(f.farm.FarmNumber, 1u);
    setText(f.farm.FarmCode, "A1");
    ASSERT_TRUE(access.insert());
    EXPECT_EQ(f.farm.FarmNumber, 1u);

    // Another station takes the number shown meanwhile: the record gets the next one.
    access.primeRecord();
    EXPECT_EQ(f.farm.FarmNumber, 2u);
    setText(f.farm.FarmCode, "A2");
    setText(f.farm.Tag, "t2");
    {
        ThreadScope other(3);
        FixtureFiles g(dir.path());
        ASSERT_TRUE(g.accessFarm.open());
        EXPECT_EQ(g.addFarm("B2"), 2u);
    }
    ASSERT_TRUE(access.insert());
    EXPECT_EQ(f.farm.FarmNumber, 3u);
    EXPECT_TRUE(sink.messages().empty());
}

TEST(TextLineFile, ReadsOneLinePerRecordAndWritesWindows1252Lines)
{
    TempDir dir;
    static const FileDecl decl = FileDeclBuilder("Lines", "L", "Text lines")
        .textLine()
        .string("L:TxtLine", 8)
        .build(8);
    QFile raw(dir.file("import.txt"));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write("Plaas \xc3\xaa\r\n"                       // UTF-8
              "Caf\xe9\n"                                // Windows-1252
              "0123456789ABC\r\n"                        // longer than the field
              "last");                                   // no line end
    raw.close();

    char buffer[8];
    RecordFile lines(decl, buffer);
    lines.setDiskName(dir.file("IMPORT.TXT")); // found whatever the case
    ASSERT_TRUE(lines.open());
    EXPECT_EQ(lines.records(), 4);
    QStringList read;
    lines.set(-1);
    while (lines.next())
        read << fromWindows1252(QByteArrayView(buffer, 8));
    EXPECT_EQ(read, QStringList({QStringLiteral("Plaas ê "), QStringLiteral("Café    "),
                                 "01234567", "last    "}));
    EXPECT_EQ(lines.errorCode(), fileerror::NoRecord);
    lines.close();

    RecordFile out(decl, buffer);
    out.setDiskName(dir.file("export.txt"));
    ASSERT_TRUE(out.open());
    setText(buffer, 8, QStringLiteral("Café"));
    ASSERT_TRUE(out.add());
    setText(buffer, 8, "x y");
    ASSERT_TRUE(out.add());
    out.close();
    QFile written(dir.file("export.txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("Caf\xe9\r\nx y\r\n"));
}

TEST(TextLineFile, PlainLineFileReadsTextInEitherEncoding)
{
    TempDir dir;
    {
        LineFile out;
        ASSERT_TRUE(out.open(dir.file("plain.csv"), LineFile::Mode::Truncate));
        ASSERT_TRUE(out.writeText(QStringLiteral("één,2")));
        ASSERT_TRUE(out.writeRaw("\xe9\xe9n,3"));
    }
    LineFile in;
    ASSERT_TRUE(in.open(dir.file("plain.csv"), LineFile::Mode::Read));
    QString line;
    ASSERT_TRUE(in.readText(&line));
    EXPECT_EQ(line, QStringLiteral("één,2"));
    ASSERT_TRUE(in.readText(&line));
    EXPECT_EQ(line, QStringLiteral("één,3"));
    EXPECT_FALSE(in.readText(&line));
    EXPECT_FALSE(LineFile().open(dir.file("missing.txt"), LineFile::Mode::Read));
}

TEST_F(FileManagerTest, NumberingThatCannotGetTheFileAsksWhetherToTryAgain)
{
    ASSERT_TRUE(f.accessFarm.open());
    f.addFarm("F1");
    ThreadContext &first = ThreadContext::current();
    ThreadScope other(3);
    FixtureFiles g(dir.path());
    ASSERT_TRUE(g.accessFarm.open());
    ASSERT_TRUE(logout(0, {&g.farmFile}));
    ThreadContext::setCurrent(&first);

    f.farmFile.clearBuffer(); // not primed: numbered inside the write, which must wait
    setText(f.farm.FarmCode, "F2");
    setText(f.farm.Tag, "F2");
    // The lock is said in the words every write that meets one uses (standard message 17), not
    // the database's, and asked as a question: Yes tries again.
    EXPECT_FALSE(f.accessFarm.insert()); // the recording sink answers No
    ASSERT_EQ(sink.messages().size(), 1u);
    EXPECT_EQ(sink.messages()[0].id, ErrorId::SavingElsewhere);
    EXPECT_EQ(sink.messages()[0].title, "Not saved");
    EXPECT_EQ(sink.messages()[0].text, "Another window or user is saving. Try again.");
    EXPECT_EQ(sink.messages()[0].kind, ErrorKind::Question);
}
