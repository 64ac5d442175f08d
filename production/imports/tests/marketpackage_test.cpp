// The market-data package: section routing, the subscriber id, reading only the expected entry
// of the zip, the result files and the package moved aside.
#include "production/imports/marketpackage.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "runtime/core/language.h"
#include "runtime/zip/ziparchive.h"

using namespace zrv06::imports;

namespace {

// A section opens on any line that starts with its START marker, whatever follows, so "=== START
// _payments" opens the pay section. In the unterminated case the pay START line arrives while
// sales is still open: it is kept as a sales line and also switches the routing, so p1 lands in
// payments alone.
TEST(MarketPackage, RoutesSectionsByTheirMarkers)
{
    const struct
    {
        const char *name;
        QStringList lines, sales, payments;
    } cases[] = {
        {"sales and pay sections",
         {"before", "=== START _sales", "s1", "s2", "=== END _sales", "between", "=== START _pay", "p1", "=== END _pay",
          "after"},
         {"s1", "s2"},
         {"p1"}},
        {"unterminated sales section",
         {"=== START _sales", "s1", "=== START _pay", "p1"},
         {"s1", "=== START _pay"},
         {"p1"}},
        {"no markers", {"s1", "p1"}, {}, {}},
        {"markers with text behind them",
         {"=== START _sales 2023-03-25", "s1", "=== END _sales now", "=== START _payments", "p1"},
         {"s1"},
         {"p1"}},
        {"a sales section only", {"=== START _sales", "s1", "=== END _sales"}, {"s1"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists begin with a leftover value, so the cases that expect an empty list also show
        // that the routing replaces what the caller passed in instead of appending to it.
        QStringList sales{"old"}, payments{"old"};
        routePackageLines(c.lines, &sales, &payments);
        EXPECT_EQ(sales, c.sales);
        EXPECT_EQ(payments, c.payments);
    }
}

// The id becomes part of a file name, "<id>.zip", and of the entry name inside it. Dots, slashes,
// backslashes, colons and blanks are therefore refused, and so is an empty id.
TEST(MarketPackage, SubscriberIdsHoldOnlyLettersDigitsDashAndUnderscore)
{
    for (const char *good : {"ID1", "farm-7_x", "0"})
        EXPECT_TRUE(validSubscriberId(QString::fromLatin1(good))) << good;
    for (const char *bad : {"", "../x", "a b", "a/b", "a.b", "x;rm", "C:\\x"})
        EXPECT_FALSE(validSubscriberId(QString::fromLatin1(bad))) << bad;
}

class Package : public ::testing::Test
{
protected:
    // Each test gets its own fixture object, so it starts with an empty folder that is removed
    // with its contents when the test ends.
    QTemporaryDir dir;

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    void write(const char *name, const QByteArray &content) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // A file that cannot be opened reads as empty, so this cannot tell an absent file from an
    // empty one; the tests check existence separately where that matters.
    QByteArray read(const char *name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A zip "<id>.zip" holding the entries given as name and content.
    void makeZip(const char *id, const std::vector<std::pair<QString, QByteArray>> &entries) const
    {
        QTemporaryDir sources;
        std::vector<rt::zip::ArchiveEntry> list;
        int n = 0;
        for (const auto &[name, content] : entries) {
            // The sources are named 1, 2 and so on, apart from their entry names, so an entry such
            // as "dir/_ID2" needs no folder on disk.
            const QString source = sources.filePath(QString::number(++n));
            QFile f(source);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
            // Closing flushes the buffered bytes; the archive writer opens the source by its path
            // and could otherwise find it short.
            f.close();
            list.push_back({name, source});
        }
        QString error;
        ASSERT_TRUE(rt::zip::writeArchive(path(id) + QStringLiteral(".zip"), list, &error)) << qPrintable(error);
    }
};

TEST_F(Package, UnpacksTheExpectedEntryIntoSalesAndPayFilesAndMovesTheZipAside)
{
    // The second entry also holds a sales section, so a count of 2 sales lines shows that it was
    // not read. The expected entry is the id with an underscore before it.
    makeZip("ID1", {{"_ID1", "=== START _sales\r\ns1\r\ns2\r\n=== END _sales\r\n=== START _pay\r\np1\r\n=== END _pay\r\n"},
                    {"other", "=== START _sales\r\nnot me\r\n"}});
    const UnpackedPackage result = unpackMarketPackage(dir.path(), QStringLiteral("ID1"));
    EXPECT_EQ(result.outcome, UnpackedPackage::Outcome::Unpacked) << qPrintable(result.message);
    EXPECT_EQ(result.salesLines, 2);
    EXPECT_EQ(result.paymentLines, 1);
    EXPECT_EQ(read("_Sales"), "s1\r\ns2\r\n");
    EXPECT_EQ(read("_Pay"), "p1\r\n");
    EXPECT_FALSE(QFile::exists(path("ID1.zip")));
    // Only the start and the end of the new name are fixed here, hence the pattern.
    const QStringList old = QDir(dir.path()).entryList({QStringLiteral("ID1*.old")});
    EXPECT_EQ(old.size(), 1);
}

TEST_F(Package, APackageWithoutAPaySectionLeavesTheEarlierPayFileAlone)
{
    write("_Pay", "earlier\r\n");
    // The entry ends its lines with a bare LF and never closes the section, yet the line is
    // stored, with CRLF.
    makeZip("ID1", {{"_ID1", "=== START _sales\ns1\n"}});
    const UnpackedPackage result = unpackMarketPackage(dir.path(), QStringLiteral("ID1"));
    EXPECT_EQ(result.outcome, UnpackedPackage::Outcome::Unpacked);
    EXPECT_EQ(read("_Sales"), "s1\r\n");
    EXPECT_EQ(read("_Pay"), "earlier\r\n");
}

TEST_F(Package, RefusesBadIdsAndPackagesWithoutTheirEntryChangingNothing)
{
    write("_Sales", "earlier\r\n");
    // Neither entry may pass for "_ID2": one belongs to another id, and the other has the right
    // name but sits in a folder.
    makeZip("ID2", {{"_ID1", "=== START _sales\ns1\n"}, {"dir/_ID2", "=== START _sales\ns1\n"}});
    const UnpackedPackage missingEntry = unpackMarketPackage(dir.path(), QStringLiteral("ID2"));
    EXPECT_EQ(missingEntry.outcome, UnpackedPackage::Outcome::Refused);
    EXPECT_TRUE(QFile::exists(path("ID2.zip")));
    EXPECT_EQ(read("_Sales"), "earlier\r\n");

    const UnpackedPackage badId = unpackMarketPackage(dir.path(), QStringLiteral("../ID2"));
    EXPECT_EQ(badId.outcome, UnpackedPackage::Outcome::Refused);
    EXPECT_FALSE(badId.message.isEmpty());

    // A package that is not there is an outcome of its own, apart from a refusal.
    const UnpackedPackage none = unpackMarketPackage(dir.path(), QStringLiteral("ID3"));
    EXPECT_EQ(none.outcome, UnpackedPackage::Outcome::NoPackage);
    EXPECT_EQ(read("_Sales"), "earlier\r\n");
}

// A pipe or a device named as the package is refused in words of its own case, in the user's
// language, before the zip library opens it (it waited on a pipe without end, and told a device
// in its own English); nothing is written.
TEST_F(Package, APipeOrADeviceNamedAsThePackageIsRefusedInWords)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("ID4.zip")).constData(), 0600), 0);
    // This makes a symbolic link, so the refusal has to rest on what the link leads to, not on the
    // link itself.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("ID5.zip")));
    for (const int language : {1, 2}) {
        rt::languageNumber() = qint16(language);
        for (const char *id : {"ID4", "ID5"}) {
            const UnpackedPackage result = unpackMarketPackage(dir.path(), QString::fromLatin1(id));
            EXPECT_EQ(result.outcome, UnpackedPackage::Outcome::Refused) << id;
            EXPECT_TRUE(result.message.contains(language == 1 ? QStringLiteral("(it is a device, a pipe or a folder)")
                                                              : QStringLiteral("(dit is 'n toestel, 'n pyp of 'n vouer)")))
                << qPrintable(result.message);
        }
    }
    // The language number is shared by the whole test program, so it goes back to 1 for the tests
    // that follow.
    rt::languageNumber() = 1;
    EXPECT_FALSE(QFile::exists(path("_Sales")));
}

} // namespace
