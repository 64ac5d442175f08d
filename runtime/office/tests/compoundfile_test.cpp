// The compound file writer and the package encryption are internal; their sources are built
// into this test as well so that edge sizes can be tried directly.
#include "runtime/office/compoundfile.h"
#include "runtime/office/officeencryption.h"

#include <gtest/gtest.h>

#include "agiledecryptor.h"
#include "compoundreader.h"

namespace {

using namespace rt::office;
using namespace rt::office::test;

// Byte i is seed + 7 * i, wrapped to a char, so seed 'a' starts "aho". Different seeds give
// different contents, which shows up a stream returned under another's name.
QByteArray pattern(qsizetype size, char seed)
{
    QByteArray b(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        b[i] = static_cast<char>(seed + i * 7);
    return b;
}

// Round trip through a reader that shares no code with the writer. The reader also refuses
// siblings out of directory order, so the names matter as much as the sizes.
TEST(CompoundFile, StreamsReadBackWhateverTheirSize)
{
    struct Case
    {
        const char *name;
        std::vector<CompoundStream> streams;
    };
    // 4095 bytes still go to the mini stream and 4096 to regular sectors; 64 bytes fill one mini
    // sector and 65 need a second. The sibling names mix lengths and cases to exercise the
    // ordering. The 9 MB stream fills 18432 sectors, which take at least 144 FAT sectors, more
    // than the 109 the header can list.
    const Case cases[] = {
        {"one small stream", {{QStringLiteral("EncryptionInfo"), pattern(1000, 'a')}}},
        {"small and large at the cutoff",
         {{QStringLiteral("A"), pattern(4095, 'b')}, {QStringLiteral("B"), pattern(4096, 'c')},
          {QStringLiteral("C"), pattern(64, 'd')}, {QStringLiteral("D"), pattern(65, 'e')}}},
        {"empty stream", {{QStringLiteral("Empty"), QByteArray()}, {QStringLiteral("X"), pattern(10, 'f')}}},
        {"nested storages and many siblings",
         {{QStringLiteral("\x06" "DataSpaces/Version"), pattern(76, 'g')},
          {QStringLiteral("\x06" "DataSpaces/TransformInfo/StrongEncryptionTransform/\x06Primary"), pattern(200, 'h')},
          {QStringLiteral("S1"), pattern(1, 'i')}, {QStringLiteral("s2"), pattern(2, 'j')},
          {QStringLiteral("Zeta"), pattern(3, 'k')}, {QStringLiteral("alpha"), pattern(4, 'l')},
          {QStringLiteral("Longer name"), pattern(5, 'm')}}},
        // Above 109 FAT sectors (about 7 MB) the FAT list continues in DIFAT sectors.
        {"large enough for DIFAT sectors", {{QStringLiteral("EncryptedPackage"), pattern(9 * 1024 * 1024, 'n')}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        const auto streams = readCompoundFile(buildCompoundFile(c.streams), &why);
        ASSERT_TRUE(streams) << why.toStdString();
        // The lookups below find missing streams; the count finds extra ones.
        EXPECT_EQ(streams->size(), c.streams.size());
        for (const CompoundStream &s : c.streams) {
            const auto it = streams->find(s.path);
            ASSERT_NE(it, streams->end()) << s.path.toStdString();
            EXPECT_TRUE(it->second == s.data) << s.path.toStdString();
        }
    }
}

TEST(OfficeEncryption, PackageOfAnySizeDecryptsToItself)
{
    // 1 and 15 are below one AES block, 4095 to 4097 straddle the 4096-byte segment, and 20000
    // runs into a fifth segment.
    for (qsizetype size : {qsizetype(1), qsizetype(15), qsizetype(4095), qsizetype(4096), qsizetype(4097),
                           qsizetype(20000)}) {
        SCOPED_TRACE(size);
        const QByteArray package = pattern(size, 'z');
        const auto file = encryptOfficePackage(package, QStringLiteral("pw"));
        ASSERT_TRUE(file);
        const auto streams = readCompoundFile(*file);
        ASSERT_TRUE(streams);
        // The literal is split after \x06 because D and a are hex digits and would be read as part
        // of the escape.
        EXPECT_TRUE(streams->count(QStringLiteral("\x06" "DataSpaces/DataSpaceMap")));
        QByteArray back;
        QString why;
        ASSERT_EQ(decryptOfficeFile(*file, QStringLiteral("pw"), back, &why), Decrypted::Ok) << why.toStdString();
        EXPECT_TRUE(back == package);
    }
    // An empty password gives no file at all, not one that opens with an empty password.
    EXPECT_FALSE(encryptOfficePackage(QByteArray("zip"), QString()));
}

// One flipped bit in the package leaves the password verifier in EncryptionInfo intact, so the
// result has to be Corrupt and not WrongPassword.
TEST(OfficeEncryption, TamperedPackageFailsItsIntegrityCheck)
{
    // 5000 bytes is above the 4096 cutoff, which keeps the package out of the mini stream.
    const auto file = encryptOfficePackage(pattern(5000, 'q'), QStringLiteral("pw"));
    ASSERT_TRUE(file);
    QByteArray tampered = *file;
    // The package stream (5008 bytes) is a regular stream in the sectors after the header.
    tampered[512 + 100] = static_cast<char>(tampered[512 + 100] ^ 1);
    QByteArray back;
    EXPECT_EQ(decryptOfficeFile(tampered, QStringLiteral("pw"), back), Decrypted::Corrupt);
}

} // namespace
