// Export of a browse: the three formats of a small fixture, an empty file, and failures.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "base/support/browseexport.h"
#include "runtime/testsupport/tempdir.h"

namespace {

using zrv01::browse::ExportFormat;
using zrv01::browse::ExportSpec;

// Code and Name are text, Amount a number; the hidden columns are simply not among them.
ExportSpec spec(ExportFormat format, const QString &file)
{
    // The separator and header stay at their defaults here, which the CSV expectations below show
    // to be a comma and a header line. A test that needs others changes them on the returned spec.
    ExportSpec s;
    s.format = format;
    s.fileName = file;
    s.rootName = QStringLiteral("MrTest");
    // The flag says whether the column is text: a CSV puts quotes around A1 but writes 12.5 bare.
    // Each record must give its values in this same order.
    s.columns = {{QStringLiteral("Code"), true}, {QStringLiteral("Name"), true}, {QStringLiteral("Amount"), false}};
    return s;
}

// Hands the records to the writer one at a time and returns what landed on disk. It expects
// success, so failing exports call writeExport directly. The checks are EXPECT because ASSERT
// cannot be used in a function that returns a value.
QString run(const ExportSpec &s, std::vector<std::vector<QString>> records, int *written = nullptr)
{
    size_t at = 0;
    int count = 0;
    QString error;
    EXPECT_TRUE(zrv01::browse::writeExport(
        s,
        [&](std::vector<QString> &values) {
            // Returning false is the normal end of the data, not an error: the export still
            // succeeds, even when the first call returns it.
            if (at >= records.size())
                return false;
            values = records[at++];
            return true;
        },
        &count, &error))
        << error.toStdString();
    if (written)
        *written = count;
    QFile f(s.fileName);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // A malformed byte would be decoded to a replacement character and encoded again as different
    // bytes, so the comparison would fail.
    EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes);   // valid UTF-8
    return QString::fromUtf8(bytes);
}

// The first record has quotes and a comma to escape. The second has an empty Name and a zero
// Amount: CSV writes both, as "" and 0, while XML and JSON leave both elements out.
const std::vector<std::vector<QString>> kRecords = {{"A1", "Say \"hi\", there", "12.5"}, {"B2", "", "0"}};

} // namespace

TEST(BrowseExport, EachFormatWritesTheFixtureAsGiven)
{
    rt::test::TempDir dir;
    int written = 0;
    EXPECT_EQ(run(spec(ExportFormat::Csv, dir.file("t.csv")), kRecords, &written),
              QStringLiteral("\"Code\",\"Name\",\"Amount\"\r\n"
                             "\"A1\",\"Say \"\"hi\"\", there\",12.5\r\n"
                             "\"B2\",\"\",0\r\n"));
    EXPECT_EQ(written, 2);
    EXPECT_EQ(run(spec(ExportFormat::Xml, dir.file("t.xml")), kRecords),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<MrTest>\r\n"
                             "<Record>\r\n<Code>A1</Code>\r\n<Name>Say &quot;hi&quot;, there</Name>\r\n<Amount>12.5</Amount>\r\n</Record>\r\n"
                             "<Record>\r\n<Code>B2</Code>\r\n</Record>\r\n"
                             "</MrTest>\r\n"));
    // JSON quotes the Amount too, as "12.5", though the column is not text. The comma between
    // records stands on a line of its own, before the second record.
    EXPECT_EQ(run(spec(ExportFormat::Json, dir.file("t.json")), kRecords),
              QStringLiteral("{\r\n\"MrTest\": {\r\n\"Record\": [\r\n"
                             "{\r\n\"Code\": \"A1\",\r\n\"Name\": \"Say \\\"hi\\\", there\",\r\n\"Amount\": \"12.5\"\r\n}\r\n"
                             ",\r\n{\r\n\"Code\": \"B2\"\r\n}\r\n"
                             "]\r\n}\r\n}\r\n"));

    // A separator of several characters, no header.
    ExportSpec semicolons = spec(ExportFormat::Csv, dir.file("s.csv"));
    // The separator ends in a space that the expected line does not have: ";; " is written as
    // ";;".
    semicolons.separator = QStringLiteral(";; ");
    semicolons.header = false;
    EXPECT_EQ(run(semicolons, {{"A", "b", "1"}}), QStringLiteral("\"A\";;\"b\";;1\r\n"));
}

TEST(BrowseExport, AnEmptyFileGivesTheFramesOnly)
{
    rt::test::TempDir dir;
    EXPECT_EQ(run(spec(ExportFormat::Csv, dir.file("e.csv")), {}), QStringLiteral("\"Code\",\"Name\",\"Amount\"\r\n"));
    EXPECT_EQ(run(spec(ExportFormat::Xml, dir.file("e.xml")), {}),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<MrTest>\r\n</MrTest>\r\n"));
    EXPECT_EQ(run(spec(ExportFormat::Json, dir.file("e.json")), {}),
              QStringLiteral("{\r\n\"MrTest\": {\r\n\"Record\": [\r\n]\r\n}\r\n}\r\n"));
}

TEST(BrowseExport, ControlCharactersAndOtherLettersAreWrittenSafely)
{
    rt::test::TempDir dir;
    // The literal is split after \x01 because a hex escape takes every hex digit that follows.
    // Unsplit, the b would join it and give the single character 0x1B.
    const std::vector<std::vector<QString>> odd = {{QStringLiteral("a\x01" "b\tc"), QStringLiteral("Bessie <&> 'ê'"), "3"}};
    EXPECT_EQ(run(spec(ExportFormat::Json, dir.file("o.json")), odd),
              QStringLiteral("{\r\n\"MrTest\": {\r\n\"Record\": [\r\n{\r\n\"Code\": \"a\\u0001b\\tc\",\r\n"
                             "\"Name\": \"Bessie <&> 'ê'\",\r\n\"Amount\": \"3\"\r\n}\r\n]\r\n}\r\n}\r\n"));
    // XML 1.0 has no way to write U+0001, not even as a reference, so U+FFFD takes its place. The
    // tab is allowed and stays.
    const QString xml = run(spec(ExportFormat::Xml, dir.file("o.xml")), odd);
    EXPECT_TRUE(xml.contains(QStringLiteral("<Code>a\uFFFDb\tc</Code>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Name>Bessie &lt;&amp;&gt; &apos;ê&apos;</Name>")));
}

TEST(BrowseExport, AFailedOrStoppedWriteLeavesNoFile)
{
    rt::test::TempDir dir;
    int written = 0;
    QString error;
    const QString missing = dir.file("no/such/dir/t.csv");
    // The source ends at once, and an empty export normally succeeds, so the failure can only come
    // from the directory that does not exist.
    EXPECT_FALSE(zrv01::browse::writeExport(spec(ExportFormat::Csv, missing), [](std::vector<QString> &) { return false; },
                                            &written, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));

    const QString stopped = dir.file("stopped.csv");
    int handed = 0;
    // The last argument is asked with the number of records so far and stops the export by
    // returning false. It accepts 1 and 2 and refuses 3, so three records are counted and the
    // partial file is removed. The source's own limit of 100 only keeps the test from running
    // forever if the stop were ignored.
    EXPECT_FALSE(zrv01::browse::writeExport(
        spec(ExportFormat::Csv, stopped),
        [&](std::vector<QString> &v) {
            v = {"x", "y", "1"};
            return ++handed < 100;
        },
        &written, &error, [](int n) { return n < 3; }));
    EXPECT_EQ(written, 3);
    EXPECT_FALSE(QFile::exists(stopped));

    // The format comes from the extension in either case, and CSV is the fallback for an unknown
    // extension or none.
    EXPECT_EQ(zrv01::browse::exportFormatOf(QStringLiteral("/x/A.JSON")), ExportFormat::Json);
    EXPECT_EQ(zrv01::browse::exportFormatOf(QStringLiteral("/x/a.xml")), ExportFormat::Xml);
    EXPECT_EQ(zrv01::browse::exportFormatOf(QStringLiteral("/x/a.txt")), ExportFormat::Csv);
    EXPECT_EQ(zrv01::browse::exportFormatOf(QStringLiteral("/x/noextension")), ExportFormat::Csv);
}
