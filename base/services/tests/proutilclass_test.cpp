/*
 * Checks the checksum, field-splitting and path helpers of PROUTILCLASS, all called as static
 * functions. Published CRC-32 values pin down the string and byte versions first; the results for
 * files, wildcards and records are then compared with CRC32BYTE over the same bytes, so a fault in
 * that function would show in several tests.
 */
#include "base/services/proutilclass.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "messagecatcher.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/tempdir.h"

namespace {

// The file is closed when f goes out of scope, so its bytes are on disk before a checksum reads
// them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST(PROUTILCLASS, KnownCrcVectors)
{
    // 0xCBF43926 is the standard check value of CRC-32 for these nine digits.
    EXPECT_EQ(PROUTILCLASS::CRC32STR(QByteArrayView("123456789")), 0xCBF43926u);
    EXPECT_EQ(PROUTILCLASS::CRC32STR(QByteArrayView("xyz")), 0xEB8EBA67u);
    // CRC32STR drops trailing blanks first, so a text of blanks counts as empty and gives 0.
    EXPECT_EQ(PROUTILCLASS::CRC32STR(QStringLiteral("xyz   ")), 0xEB8EBA67u);
    EXPECT_EQ(PROUTILCLASS::CRC32STR(QStringLiteral("    ")), 0u);
    EXPECT_EQ(PROUTILCLASS::CRC32BYTE(QByteArrayView("123456789")), 0xCBF43926u);
}

TEST(PROUTILCLASS, ByteBlockCountsTrailingBlanks)
{
    EXPECT_NE(PROUTILCLASS::CRC32BYTE(QByteArrayView("xyz ")), PROUTILCLASS::CRC32STR(QByteArrayView("xyz ")));
}

TEST(PROUTILCLASS, StepwiseRegisterMatchesWholeCrc)
{
    // CALCCRC only advances the register by one byte. The caller starts it with all bits set and
    // inverts it at the end.
    quint32 reg = 0xFFFFFFFFu;
    for (char c : QByteArrayView("123456789"))
        reg = PROUTILCLASS::CALCCRC(quint8(c), reg);
    EXPECT_EQ(~reg, 0xCBF43926u);
}

TEST(PROUTILCLASS, StringCrcCountsOneBytePerCharacter)
{
    // "é" is one Windows-1252 byte, E9.
    EXPECT_EQ(PROUTILCLASS::CRC32STR(QStringLiteral("caf\u00e9")),
              PROUTILCLASS::CRC32STR(QByteArrayView("caf\xe9")));
}

TEST(PROUTILCLASS, NameCrcKeepsOnlyLettersWhateverTheCase)
{
    // Digits, blanks and signs are dropped and case is levelled, but the order of the letters
    // counts. The value differs from what CRC32STR gives for "xyz", so the two results can't be
    // exchanged.
    EXPECT_EQ(PROUTILCLASS::NAMECRC(QStringLiteral("xyz")), 0x1EDE6089u);
    EXPECT_EQ(PROUTILCLASS::NAMECRC(QStringLiteral("X-y z")), 0x1EDE6089u);
    EXPECT_EQ(PROUTILCLASS::NAMECRC(QStringLiteral("x1y2Z!")), 0x1EDE6089u);
    EXPECT_NE(PROUTILCLASS::NAMECRC(QStringLiteral("zyx")), 0x1EDE6089u);
}

TEST(PROUTILCLASS, FileCrcEqualsCrcOfItsBytes)
{
    rt::test::TempDir dir;
    writeFile(dir.file(QStringLiteral("Xyz.txt")), "xyz");
    // A file larger than one read block.
    QByteArray big(100000, '\0');
    // The cast wraps, giving bytes that vary through the file, so a block read twice or left out
    // would change the checksum.
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    writeFile(dir.file(QStringLiteral("big.bin")), big);

    EXPECT_EQ(PROUTILCLASS::CRC32FILE(dir.file(QStringLiteral("Xyz.txt"))), 0xEB8EBA67u);
    // The file is found even though its name is written in another case.
    EXPECT_EQ(PROUTILCLASS::CRC32FILE(dir.file(QStringLiteral("XYZ.TXT"))), 0xEB8EBA67u);
    EXPECT_EQ(PROUTILCLASS::CRC32FILE(dir.file(QStringLiteral("big.bin"))), PROUTILCLASS::CRC32BYTE(big));
}

TEST(PROUTILCLASS, MissingFileIsReportedAndGivesZero)
{
    rt::test::TempDir dir;
    MessageCatcher messages;
    // A recognisable start value shows that a failed read leaves the caller's register untouched.
    quint32 reg = 0x12345678u;
    EXPECT_FALSE(PROUTILCLASS::CALCFILECRC32(dir.file(QStringLiteral("none.bin")), reg));
    EXPECT_EQ(reg, 0x12345678u);
    EXPECT_EQ(PROUTILCLASS::CRC32FILE(dir.file(QStringLiteral("none.bin"))), 0u);
    ASSERT_EQ(messages.messages().size(), 2);
    EXPECT_EQ(messages.messages()[0].title, QStringLiteral("CalcFileCrc32"));
    EXPECT_TRUE(messages.messages()[0].text.startsWith(QStringLiteral("Open ")));
}

TEST(PROUTILCLASS, WildFilesAreOneRegisterAcrossPatternsInOrder)
{
    rt::test::TempDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("b")));
    writeFile(dir.file(QStringLiteral("a2.dat")), "second");
    writeFile(dir.file(QStringLiteral("A1.DAT")), "first");
    writeFile(dir.file(QStringLiteral("skip.txt")), "never");
    writeFile(dir.file(QStringLiteral("b/z.dat")), "third");

    // Patterns are taken in the order given, so b/z.dat comes first although it was written last.
    // Within a pattern the files go by name: A1.DAT before a2.dat, the reverse of their creation.
    const QString patterns = dir.file(QStringLiteral("b/*.dat")) + QLatin1Char(',')
                             + dir.file(QStringLiteral("a?.dat"));
    EXPECT_EQ(PROUTILCLASS::CRC32WILDFILES(patterns), PROUTILCLASS::CRC32BYTE(QByteArrayView("thirdfirstsecond")));
    EXPECT_EQ(PROUTILCLASS::CRC32WILDFILES(dir.file(QStringLiteral("none*.x"))), 0u);
}

TEST(PROUTILCLASS, RecordCrcCoversEveryRecordBufferInRecordOrder)
{
    rt::test::TempDir dir;
    const rt::FileDecl decl = rt::FileDeclBuilder(QStringLiteral("MrCrcTest"), QStringLiteral("CC"), QStringLiteral("Test"))
                                  .diskName(dir.file(QStringLiteral("CRCTEST")))
                                  .field(QStringLiteral("CC:Number"), rt::FieldType::Short)
                                  .string(QStringLiteral("CC:Name"), 4)
                                  .build(6);
    rt::RecordFile file(decl);
    ASSERT_TRUE(file.open());
    EXPECT_EQ(PROUTILCLASS::CRC32FILERECORDS(file), 0u);
    // Number 2 is added first, so a result in order of number would give a different checksum.
    for (const auto &[number, name] : {std::pair{2, "b"}, std::pair{1, "a"}}) {
        file.clearBuffer();
        // Only the low byte of the number and the first letter of the name are set; clearBuffer
        // has left zero in the high byte and blanks in the rest.
        file.buffer()[0] = char(number);
        file.buffer()[2] = *name;
        ASSERT_TRUE(file.add());
    }
    // The length is explicit because the literal holds zero bytes. It is written in pieces so that
    // the hex escape \x00 does not swallow the following b or a.
    EXPECT_EQ(PROUTILCLASS::CRC32FILERECORDS(file), PROUTILCLASS::CRC32BYTE(QByteArrayView("\x02\x00" "b   " "\x01\x00" "a   ", 12)));
}

TEST(PROUTILCLASS, ExtractFieldsSplitsAtEverySeparator)
{
    struct Case
    {
        const char *text;
        const char *separator;
        QStringList expected;
    };
    // Trailing blanks go first, so "a,b   " ends in "b" and a blank text gives no fields. After
    // that every separator splits, also at the start, at the end and twice in a row, each time
    // giving an empty field.
    const Case cases[] = {
        {"a,b,,c,", ",", {"a", "b", "", "c", ""}},
        {"a,b   ", ",", {"a", "b"}},
        {"   ", ",", {}},
        {"one two", " ", {"one", "two"}},
        {"x::y::", "::", {"x", "y", ""}},
        {",a", ",", {"", "a"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The old entry must disappear even when the text gives no fields.
        QStringList queue{QStringLiteral("left over")};
        PROUTILCLASS::EXTRACTFIELDSTOQ(QString::fromLatin1(c.text), QString::fromLatin1(c.separator), queue);
        EXPECT_EQ(queue, c.expected);
    }
}

TEST(PROUTILCLASS, AddSlashCompletesDirectoryPaths)
{
    struct Case
    {
        const char *path;
        const char *expected;
    };
    // An empty or blank path stays exactly as it is, since a slash would turn it into the root
    // directory. A closing backslash counts as a separator, and trailing blanks are cut before the
    // slash is added.
    const Case cases[] = {
        {"", ""},
        {"   ", "   "},
        {"/opt/orva", "/opt/orva/"},
        {"/opt/orva/", "/opt/orva/"},
        {"data\\", "data\\"},
        {"/opt/orva  ", "/opt/orva/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        QString path = QString::fromLatin1(c.path);
        PROUTILCLASS::ADDSLASHTOPATH(path);
        EXPECT_EQ(path, QString::fromLatin1(c.expected));
    }
}

} // namespace
