/*
 * Runs the imports, exports and text helpers of PROQCLASS, the file ones against real files in a
 * temporary directory. Import tests write exact bytes, read them into a FieldQueue and compare its
 * columns; export tests fill a queue record by record and compare the bytes on disk or import them
 * again. A MessageCatcher must exist before the call whose messages a test checks. Failure tests
 * also look at the message shown and at what the queue or the target file still holds.
 */
#include "base/services/proqclass.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "base/services/fieldqueue.h"
#include "messagecatcher.h"
#include "runtime/core/threadcontext.h"
#include "runtime/testsupport/tempdir.h"

using zrv01::FieldQueue;
using zrv01::QueueFieldKind;

namespace {

// The ASSERT macros return from this helper only: after a failed write the calling test goes on,
// already marked as failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty, so a test that must tell a missing file from an
// empty one has to ask QFile::exists().
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// get() makes a record current and value() reads from it, so they must run in this order for each
// record.
QStringList column(FieldQueue q, int field)
{
    QStringList values;
    for (qsizetype i = 0; i < q.records(); ++i) {
        q.get(i);
        values.append(q.value(field));
    }
    return values;
}

// Values go to the fields in order; group fields are passed over without using up a value. Fields
// left without a value stay as clearRecord() set them, as with {"Existing"} on a three-field
// queue. The row is added to the parameter, so the caller must take the returned queue.
FieldQueue addRow(FieldQueue q, const QStringList &values)
{
    q.clearRecord();
    for (int f = 0, v = 0; f < q.fieldCount() && v < values.size(); ++f) {
        if (!q.isGroup(f))
            q.setValue(f, values[v++]);
    }
    q.add();
    return q;
}

// Agents as the support tools export them: a text, a number and a text.
FieldQueue agentQueue()
{
    // The part of a name after the colon, in lower case, becomes the CSV heading and the XML tag:
    // AGQ:Crates is written as crates.
    return FieldQueue({{QStringLiteral("AGQ:Name"), QueueFieldKind::Text, 30, 0},
                       {QStringLiteral("AGQ:Crates"), QueueFieldKind::Number, 0, 0},
                       {QStringLiteral("AGQ:Note"), QueueFieldKind::Text, 40, 0}});
}

TEST(PROQCLASS, TextLinesSplitAtTheChosenLineEnd)
{
    rt::test::TempDir dir;
    struct Case
    {
        int code;
        QByteArray bytes;
        QStringList expected;
    };
    // Codes 1 to 6 stand for CR LF, LF CR, CR, LF, tab and the two characters \|. Only the exact
    // sequence splits: with code 1 a lone LF stays in the text. An end after the last line adds no
    // empty record, but two ends in a row give an empty one between them.
    const Case cases[] = {
        {4, "x\ny", {"x", "y"}},
        {1, "x\ny", {"x\ny"}},
        {1, "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {2, "a\n\rb", {"a", "b"}},
        {3, "a\rb\r", {"a", "b"}},
        {5, "a\tb", {"a", "b"}},
        {6, "a\\|b", {"a", "b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        writeFile(dir.file(QStringLiteral("lines.txt")), c.bytes);
        FieldQueue q = FieldQueue::lineQueue();
        PROQCLASS util;
        ASSERT_TRUE(util.IMPORTFROMASC(dir.file(QStringLiteral("lines.txt")), q, c.code));
        EXPECT_EQ(column(q, 0), c.expected);
    }
}

TEST(PROQCLASS, LineEndAcrossChunksIsFoundWhole)
{
    rt::test::TempDir dir;
    writeFile(dir.file(QStringLiteral("lines.txt")), "ab\r\ncde\r\n\r\nf");
    // The file has 12 bytes, so the sizes run from one byte at a time to more than the whole file.
    // A chunk of 3 ends after "ab" and CR, leaving the LF to the next read; a search within single
    // chunks would miss that line end.
    for (int chunk = 1; chunk <= 14; ++chunk) {
        SCOPED_TRACE(chunk);
        PROQCLASS util;
        util.MAXBUFSIZE = chunk;
        FieldQueue q = FieldQueue::lineQueue();
        ASSERT_TRUE(util.IMPORTFROMASC(dir.file(QStringLiteral("lines.txt")), q, 1));
        EXPECT_EQ(column(q, 0), QStringList({"ab", "cde", "", "f"}));
    }
}

TEST(PROQCLASS, TextLinesAreReadAsUtf8OrWindows1252)
{
    rt::test::TempDir dir;
    // 0xEA followed by "er" is not valid UTF-8, so the first line must be taken as Windows-1252,
    // while C3 AA in the second is UTF-8 for the same letter. The choice is therefore made per
    // line. The literals are split because the e would otherwise be read as another hex digit.
    writeFile(dir.file(QStringLiteral("lines.txt")), "l\xea" "er\r\nl\xc3\xaa" "er\r\n");
    FieldQueue q = FieldQueue::lineQueue();
    PROQCLASS util;
    ASSERT_TRUE(util.IMPORTFROMASC(dir.file(QStringLiteral("lines.txt")), q, 1));
    EXPECT_EQ(column(q, 0), QStringList({QStringLiteral("l\u00eaer"), QStringLiteral("l\u00eaer")}));
}

TEST(PROQCLASS, MissingTextFileFailsAndLeavesTheQueue)
{
    rt::test::TempDir dir;
    FieldQueue q = addRow(FieldQueue::lineQueue(), {"kept"});
    PROQCLASS util;
    // An error left by earlier work could otherwise be mistaken for the result of this import.
    rt::ThreadContext::current().clearError();
    EXPECT_FALSE(util.IMPORTFROMASC(dir.file(QStringLiteral("none.txt")), q, 1));
    EXPECT_EQ(rt::ThreadContext::current().errorCode(), 2);
    // IMPORTFROMCSV with false as its last argument differs here: it empties the queue even when
    // the file is missing.
    EXPECT_EQ(column(q, 0), QStringList({"kept"}));
}

TEST(PROQCLASS, LineLongerThanTheFieldIsReportedNotCut)
{
    rt::test::TempDir dir;
    writeFile(dir.file(QStringLiteral("lines.txt")), "short\r\n" + QByteArray(11, 'x') + "\r\nafter\r\n");
    MessageCatcher messages;
    FieldQueue q = FieldQueue::lineQueue(10);
    PROQCLASS util;
    EXPECT_FALSE(util.IMPORTFROMASC(dir.file(QStringLiteral("lines.txt")), q, 1));
    EXPECT_TRUE(messages.shownWithTitle(QStringLiteral("Line too long")));
    // The import stops at the 11-character line: the line before it stays and "after" is not read.
    EXPECT_EQ(column(q, 0), QStringList({"short"}));
}

TEST(PROQCLASS, ExtractColumnsHonoursQuotes)
{
    struct Case
    {
        const char *line;
        QStringList expected;
        bool uneven;
    };
    // A comma splits only after an even number of quotes. In a"b,"c,d" the first comma follows one
    // quote and stays, the second follows two and splits; the quotes stay because neither value is
    // enclosed in a pair. A comma at the end adds no empty value, and an empty line gives no
    // values at all.
    const Case cases[] = {
        {"a,\"b,c\",d", {"a", "b,c", "d"}, false},
        {"\"say \"\"hi\"\", then go\",7", {"say \"hi\", then go", "7"}, false},
        {"a,,b,", {"a", "", "b"}, false},
        {"\"\",x", {"", "x"}, false},
        {"", {}, false},
        {"a\"b,\"c,d\"", {"a\"b,\"c", "d\""}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        MessageCatcher messages;
        // The leftover value shows that the list is replaced, not added to.
        QStringList values{QStringLiteral("old")};
        // An odd number of quotes is reported with its count, yet the call still returns true and
        // fills the list.
        EXPECT_TRUE(PROQCLASS::EXTRACTCOLUMNS(QString::fromLatin1(c.line), values));
        EXPECT_EQ(values, c.expected);
        EXPECT_EQ(!messages.empty() && messages.messages()[0].text.startsWith(QStringLiteral("Un-even number of \" in record: 3")),
                  c.uneven);
    }
}

TEST(PROQCLASS, ExtractColumnsReportsItsLimits)
{
    {
        // The first 255 commas give 255 empty values, and value 256 takes all the rest, comma
        // included. The list keeps these values although the call fails.
        MessageCatcher messages;
        QStringList values;
        EXPECT_FALSE(PROQCLASS::EXTRACTCOLUMNS(QString(256, QLatin1Char(',')) + QStringLiteral("z"), values));
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.messages()[0].text, QStringLiteral("Max number of commas: 256"));
        EXPECT_EQ(values.size(), 256);
        EXPECT_EQ(values.last(), QStringLiteral(",z"));
    }
    {
        MessageCatcher messages;
        QStringList values;
        EXPECT_FALSE(PROQCLASS::EXTRACTCOLUMNS(QStringLiteral("a,") + QString(513, QLatin1Char('v')), values));
        EXPECT_FALSE(messages.empty());
    }
    {
        // Both limits are just met here: 255 commas make 256 values, and the last has 512
        // characters. One more of either fails, as the blocks above show.
        MessageCatcher messages;
        QStringList values;
        EXPECT_TRUE(PROQCLASS::EXTRACTCOLUMNS(QString(255, QLatin1Char(',')) + QString(512, QLatin1Char('v')), values));
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(values.size(), 256);
    }
}

TEST(PROQCLASS, CsvRoundTripKeepsQuotesAndCommas)
{
    rt::test::TempDir dir;
    FieldQueue q = agentQueue();
    q = addRow(q, {"Fresh \"A\" Agents", "12", "Paarl, Wellington"});
    q = addRow(q, {"Bo-Berg", "-3.5", ""});
    const QString file = dir.file(QStringLiteral("agents.csv"));
    PROQCLASS util;
    ASSERT_TRUE(util.EXPORTTOCSV(q, QStringLiteral("Agents"), file, true));
    // The title and the column names take a line each, hence the 2 lines dropped on import below.
    // Texts are quoted even when empty, inner quotes are doubled and numbers stand bare.
    EXPECT_EQ(readFile(file), QByteArray("Agents\r\n"
                                         "\"name\",\"crates\",\"note\"\r\n"
                                         "\"Fresh \"\"A\"\" Agents\",12,\"Paarl, Wellington\"\r\n"
                                         "\"Bo-Berg\",-3.5,\"\"\r\n"));

    FieldQueue back = agentQueue();
    ASSERT_TRUE(util.IMPORTFROMCSV(file, back, 2, false));
    ASSERT_EQ(back.records(), 2);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(column(back, f), column(q, f));
}

TEST(PROQCLASS, CsvLinesToDropAreTheFilesNotTheQueues)
{
    rt::test::TempDir dir;
    const QString file = dir.file(QStringLiteral("agents.csv"));
    writeFile(file, "\"name\",\"crates\"\r\n\"Karoo\",4\r\n");
    // With a record already in the queue, dropping by queue position would lose "Existing" and
    // keep the heading line of the file.
    FieldQueue q = addRow(agentQueue(), {"Existing", "1"});
    PROQCLASS util;
    ASSERT_TRUE(util.IMPORTFROMCSV(file, q, 1, true));
    EXPECT_EQ(column(q, 0), QStringList({"Existing", "Karoo"}));
    EXPECT_EQ(column(q, 1), QStringList({"1", "4"}));

    // With false the earlier records go, including the "Karoo" of the first import, so one record
    // is left and not two.
    ASSERT_TRUE(util.IMPORTFROMCSV(file, q, 1, false));
    EXPECT_EQ(column(q, 0), QStringList({"Karoo"}));
}

// Text keeps every character in memory, but a record's text field stores Windows-1252: the import
// goes on and names the lines whose characters would be stored as "?".
TEST(PROQCLASS, ImportedLinesWithCharactersThatCannotBeStoredAreReported)
{
    rt::test::TempDir dir;
    const QString file = dir.file(QStringLiteral("agents.csv"));
    writeFile(file, QStringLiteral("\"Karoo €\",4\r\n\"Plaas 漢字\",2\r\n\"Ω\",1\r\n").toUtf8());
    FieldQueue q = agentQueue();
    PROQCLASS util;
    MessageCatcher messages;
    ASSERT_TRUE(util.IMPORTFROMCSV(file, q, 0, false));
    EXPECT_EQ(column(q, 0), QStringList({QString::fromUtf8("Karoo €"), QString::fromUtf8("Plaas 漢字"), QString::fromUtf8("Ω")}));
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages()[0].text,
              QString::fromUtf8("Lines 2, 3 of %1 hold characters that cannot be stored (漢字Ω).|They are stored as \"?\".")
                  .arg(file));

    // A file whose every character can be stored says nothing.
    writeFile(file, "\"Karoo\",4\r\n");
    // This catcher takes over while the first is still alive. Declared later, it is destroyed
    // first, which puts the handlers back in the right order.
    MessageCatcher quiet;
    ASSERT_TRUE(util.IMPORTFROMCSV(file, q, 0, false));
    EXPECT_TRUE(quiet.empty());
}

TEST(PROQCLASS, CsvFailuresAreReported)
{
    rt::test::TempDir dir;
    PROQCLASS util;
    FieldQueue q = addRow(agentQueue(), {"Existing"});
    EXPECT_FALSE(util.IMPORTFROMCSV(dir.file(QStringLiteral("none.csv")), q, 0, false));
    EXPECT_EQ(q.records(), 0);

    const QString file = dir.file(QStringLiteral("long.csv"));
    writeFile(file, "\"a\",1\r\n\"" + QByteArray(30, 'b') + "\",2\r\n\"c\",3\r\n");
    util.MAXLINESIZE = 20;
    MessageCatcher messages;
    EXPECT_FALSE(util.IMPORTFROMCSV(file, q, 0, false));
    EXPECT_TRUE(messages.shownWithTitle(QStringLiteral("Line too long")));
    EXPECT_EQ(column(q, 0), QStringList({"a"}));
}

TEST(PROQCLASS, CsvLineOverTheLimitIsNotWritten)
{
    rt::test::TempDir dir;
    FieldQueue q({{QStringLiteral("Q:Text"), QueueFieldKind::Text, 0, 0}});
    // The line to write has 1025 characters: 1023 of text and two quotes.
    q = addRow(q, {QString(1023, QLatin1Char('t'))});
    MessageCatcher messages;
    PROQCLASS util;
    EXPECT_FALSE(util.EXPORTTOCSV(q, QString(), dir.file(QStringLiteral("out.csv")), false));
    EXPECT_TRUE(messages.shownWithTitle(QStringLiteral("Line too long")));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("out.csv"))));
}

TEST(PROQCLASS, XmlRoundTripEscapesEntitiesOnce)
{
    rt::test::TempDir dir;
    FieldQueue q = agentQueue();
    // The dash lies outside ISO-8859-1 and is written as a numeric reference, while the accented e
    // takes its single byte EA. The second row already looks escaped: its ampersand must be
    // escaped once and undone once, or the import would give back a less-than sign.
    q = addRow(q, {"A&B <\"Vrugte\"> \u2013 l\u00eaer", "5", ""});
    q = addRow(q, {"&lt; as text", "0", "it's"});
    const QString file = dir.file(QStringLiteral("agents.xml"));
    PROQCLASS util;
    ASSERT_TRUE(util.EXPORTTOXML(q, QStringLiteral("Agents"), file));
    const QByteArray bytes = readFile(file);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n<Agents>\r\n<Entry>\r\n"));
    EXPECT_TRUE(bytes.contains("<name>A&amp;B &lt;&quot;Vrugte&quot;&gt; &#8211; l\xea" "er</name>\r\n<crates>5</crates>\r\n</Entry>"));
    EXPECT_TRUE(bytes.contains("<name>&amp;lt; as text</name>"));
    EXPECT_TRUE(bytes.contains("<note>it&apos;s</note>"));
    // An empty value gets no element, yet the field must still come back empty.
    EXPECT_FALSE(bytes.contains("<note></note>"));
    EXPECT_TRUE(bytes.endsWith("</Entry>\r\n</Agents>\r\n"));

    FieldQueue back = agentQueue();
    ASSERT_TRUE(util.IMPORTFROMXML(file, back, QStringLiteral("Agents"), false));
    ASSERT_EQ(back.records(), 2);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(column(back, f), column(q, f));
}

// Every character a value can hold comes back exactly: from this program's reader, and from a
// conforming XML parser too, except the characters XML cannot carry, which it reads in their
// escaped form (U+E000 and four hex digits).
TEST(PROQCLASS, XmlKeepsEveryCharacterOfAValue)
{
    QString everyLatin1;
    QString asParsed;
    // XML 1.0 allows tab, LF and CR but no other character below 0x20. The parser is therefore
    // expected to return 0x01 as U+E000 and 0001, while 0x20 to 0xFF arrive unchanged.
    for (char16_t c = 0; c <= 0xFF; ++c) {
        everyLatin1 += QChar(c);
        const bool carried = c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r';
        asParsed += carried ? QString(QChar(c)) : QChar(0xE000) + QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    }
    // An XML parser turns a bare CR LF into LF, so the CR survives only if the file holds it as a
    // character reference.
    const QString crLf = QStringLiteral("Line one\r\nLine two\r\n\tend");
    // The escape mark can itself occur in a value and is then escaped too, as U+E000 and e000.
    // Without that, the mark followed by 0041 would be read back as the letter A.
    const QString marks = QString::fromUtf8("\u20ac\u2019 \U0001F34E ") + QChar(0xE000) + QStringLiteral("0041");
    const QString marksAsParsed =
        QString::fromUtf8("\u20ac\u2019 \U0001F34E ") + QChar(0xE000) + QStringLiteral("e0000041");

    FieldQueue q({{QStringLiteral("TQ:Value"), QueueFieldKind::Text, 0, 0}});
    for (const QString &v : {crLf, everyLatin1, marks}) {
        q.clearRecord();
        q.setValue(0, v);
        q.add();
    }
    rt::test::TempDir dir;
    const QString file = dir.file(QStringLiteral("values.xml"));
    PROQCLASS util;
    ASSERT_TRUE(util.EXPORTTOXML(q, QStringLiteral("Values"), file));

    FieldQueue back({{QStringLiteral("TQ:Value"), QueueFieldKind::Text, 0, 0}});
    ASSERT_TRUE(util.IMPORTFROMXML(file, back, QStringLiteral("Values"), false));
    EXPECT_EQ(column(back, 0), QStringList({crLf, everyLatin1, marks}));

    QXmlStreamReader xml(readFile(file));
    QStringList parsed;
    // atEnd() is also true after an error, so the loop ends on broken XML and hasError() has to be
    // asked afterwards.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("value"))
            parsed << xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    EXPECT_EQ(parsed, QStringList({crLf, asParsed, marksAsParsed}));
}

TEST(PROQCLASS, XmlWithOwnRecordTagAndIndentedLines)
{
    rt::test::TempDir dir;
    const QString file = dir.file(QStringLiteral("settings.xml"));
    writeFile(file, "<?xml version=\"1.0\"?>\r\n<Settings>\r\n  <Agent>\r\n    <NAME>Ceres</NAME>\r\n"
                    "    <unknown>x</unknown>\r\n  </Agent>\r\n</Settings>\r\n");
    FieldQueue q = agentQueue();
    PROQCLASS util;
    // "Agent" takes the place of the record tag "Entry" that the shorter call expects. The
    // upper-case NAME still finds its field, leading spaces are skipped, and a tag without a field
    // is ignored.
    ASSERT_TRUE(util.IMPORTFROMXML(file, q, QStringLiteral("Settings"), QStringLiteral("Agent"), false));
    EXPECT_EQ(column(q, 0), QStringList({"Ceres"}));
}

TEST(PROQCLASS, XmlOutOfOrderOrIllegalLinesFail)
{
    rt::test::TempDir dir;
    const QString file = dir.file(QStringLiteral("bad.xml"));
    struct Case
    {
        const char *name;
        QByteArray body;
        const char *title;
        qsizetype records;
    };
    // A record closed before the bad line is kept, as the fourth case shows. A blank line is
    // illegal here, though the CSV import takes one as an empty entry.
    const Case cases[] = {
        {"entry outside the root", "<Entry>\r\n", "Err 3", 0},
        {"root twice", "<Agents>\r\n<Agents>\r\n", "Err 1", 0},
        {"field outside an entry", "<Agents>\r\n<name>x</name>\r\n", "Err 5", 0},
        {"line without a tag", "<Agents>\r\n<Entry>\r\n<name>a</name>\r\n</Entry>\r\nplain text\r\n", "Illegal", 1},
        {"blank line", "<Agents>\r\n\r\n</Agents>\r\n", "Illegal", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, c.body);
        MessageCatcher messages;
        FieldQueue q = agentQueue();
        PROQCLASS util;
        EXPECT_FALSE(util.IMPORTFROMXML(file, q, QStringLiteral("Agents"), false));
        EXPECT_TRUE(messages.shownWithTitle(QString::fromLatin1(c.title)));
        EXPECT_EQ(q.records(), c.records);
    }
    FieldQueue q = agentQueue();
    PROQCLASS util;
    EXPECT_FALSE(util.IMPORTFROMXML(dir.file(QStringLiteral("none.xml")), q, QStringLiteral("Agents"), false));
}

TEST(PROQCLASS, TextExportClipsOrPads)
{
    rt::test::TempDir dir;
    FieldQueue q = FieldQueue::lineQueue(6);
    q = addRow(q, {"ab  "});
    q = addRow(q, {""});
    PROQCLASS util;
    // With true, trailing spaces are cut and the empty record becomes a bare line end; with false,
    // each line is filled up to the 6 characters of the field.
    ASSERT_TRUE(util.EXPORTTOASC(q, dir.file(QStringLiteral("c.txt")), true));
    EXPECT_EQ(readFile(dir.file(QStringLiteral("c.txt"))), QByteArray("ab\r\n\r\n"));
    ASSERT_TRUE(util.EXPORTTOASC(q, dir.file(QStringLiteral("p.txt")), false));
    EXPECT_EQ(readFile(dir.file(QStringLiteral("p.txt"))), QByteArray("ab    \r\n      \r\n"));

    MessageCatcher messages;
    EXPECT_FALSE(util.EXPORTTOASC(q, dir.file(QStringLiteral("no/such/dir/x.txt")), true));
    EXPECT_TRUE(messages.shownWithTitle(QStringLiteral("Error Open")));
}

TEST(PROQCLASS, QuotesAndFileNames)
{
    struct Case
    {
        const char *in;
        const char *unquoted;
    };
    // Quotes go only as a pair: a lone quote, or one only at the end, stays. Spaces after the
    // closing quote are dropped with it, but a space before the opening quote leaves the text as
    // it is.
    const Case cases[] = {{"\"abc\"  ", "abc"}, {"\"\"", ""}, {"\"", "\""}, {"abc\"", "abc\""}, {" \"a\"", " \"a\""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        QString text = QString::fromLatin1(c.in);
        PROQCLASS::REMOVEQUOTES(text);
        EXPECT_EQ(text, QString::fromLatin1(c.unquoted));
    }
    QString name = QStringLiteral("a|b>c<d\"e?f*g:h/i\\j.csv");
    // Slash, backslash and colon are replaced as well, so this needs a bare file name: a full path
    // would become one long name.
    PROQCLASS::LEGALIZEFILENAME(name);
    EXPECT_EQ(name, QStringLiteral("a_b_c_d_e_f_g_h_i_j.csv"));
}

} // namespace

namespace {

// CSV files of other programs end their lines in LF or CR alone; every kind gives the same
// entries, also when a chunk ends between the CR and the LF of a line end.
TEST(PROQCLASS, CsvLinesEndInCrLfLfOrCr)
{
    rt::test::TempDir dir;
    const QString file = dir.file(QStringLiteral("agents.csv"));
    // The fourth name stands for the blank line at the end of the first three cases. The last case
    // has none, and its final record must be read without a line end.
    const QStringList names = {"Karoo", "Ceres", "Bo-Berg", ""};
    const QStringList crates = {"4", "7", "12"};
    const struct { const char *name; QByteArray body; qsizetype lines; } cases[] = {
        {"CR LF", "\"Karoo\",4\r\n\"Ceres\",7\r\n\"Bo-Berg\",12\r\n\r\n", 4},
        {"LF", "\"Karoo\",4\n\"Ceres\",7\n\"Bo-Berg\",12\n\n", 4},
        {"CR", "\"Karoo\",4\r\"Ceres\",7\r\"Bo-Berg\",12\r\r", 4},
        {"mixed, no end after the last line", "\"Karoo\",4\n\"Ceres\",7\r\n\"Bo-Berg\",12", 3},
    };
    for (const auto &c : cases) {
        // In the CR LF case the first CR is byte 10, so chunks of 1, 2 and 10 end between it and
        // its LF. Taking the two as separate line ends would give an extra empty entry.
        for (qint32 chunk : {32768, 1, 2, 3, 10}) {
            SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
            writeFile(file, c.body);
            FieldQueue q = agentQueue();
            PROQCLASS util;
            util.MAXBUFSIZE = chunk;
            MessageCatcher messages;
            EXPECT_TRUE(util.IMPORTFROMCSV(file, q, 0, false));
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(column(q, 0), names.mid(0, c.lines));   // an empty line is an empty entry
            EXPECT_EQ(column(q, 1).mid(0, 3), crates);
        }
    }
}

// A cut-off or broken file fails, naming the line; the entries of the lines before it stay and
// nothing after it is read.
TEST(PROQCLASS, CsvWithAnOpenQuoteFailsAtItsLineAndKeepsTheLinesBefore)
{
    rt::test::TempDir dir;
    const QString file = dir.file(QStringLiteral("cut.csv"));
    const struct { const char *name; QByteArray body; int line; QStringList kept; } cases[] = {
        {"cut off inside a value", "\"Karoo\",4\n\"Ceres\",7\n\"Bo-Be", 3, {"Karoo", "Ceres"}},
        {"odd quote in the middle", "\"Karoo\",4\r\n\"Ce\"res\",7\r\n\"Bo-Berg\",12\r\n", 2, {"Karoo"}},
        {"first line", "\"Karoo,4\r\n\"Ceres\",7\r\n", 1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, c.body);
        FieldQueue q = agentQueue();
        PROQCLASS util;
        MessageCatcher messages;
        EXPECT_FALSE(util.IMPORTFROMCSV(file, q, 0, false));
        EXPECT_EQ(column(q, 0), c.kept);
        // One message in all: the import must stop at the bad line, not go on to report later
        // ones.
        ASSERT_EQ(messages.messages().size(), 1);
        EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("Line %1 of %2").arg(c.line).arg(file)))
            << messages.messages()[0].text.toStdString();
    }
}

TEST(PROQCLASS, XmlCutOffFailsAndKeepsTheRecordsBefore)
{
    rt::test::TempDir dir;
    const QString file = dir.file(QStringLiteral("cut.xml"));
    const QByteArray whole = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n<Agents>\r\n"
                             "<Entry>\r\n<name>Karoo</name>\r\n</Entry>\r\n<Entry>\r\n<name>Ceres</name>\r\n"
                             "</Entry>\r\n</Agents>\r\n";
    // A record is added only when its closing tag is read, so the second case loses Ceres although
    // its field is complete. The third case keeps both records and still fails, because the root
    // is never closed.
    const struct { const char *name; qsizetype cut; QStringList kept; } cases[] = {
        {"inside the second record's value", whole.indexOf("Ceres") + 2, {"Karoo"}},
        {"after the second record's field", whole.indexOf("</Entry>", whole.indexOf("Ceres")), {"Karoo"}},
        {"before the root is closed", whole.indexOf("</Agents>"), {"Karoo", "Ceres"}},
        {"inside the declaration", 20, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, whole.left(c.cut));
        FieldQueue q = agentQueue();
        PROQCLASS util;
        MessageCatcher messages;
        EXPECT_FALSE(util.IMPORTFROMXML(file, q, QStringLiteral("Agents"), false));
        EXPECT_EQ(column(q, 0), c.kept);
        EXPECT_FALSE(messages.empty());
    }
    // The uncut file must pass, which shows that the failures above come from the cuts and not
    // from the sample.
    writeFile(file, whole);
    FieldQueue q = agentQueue();
    PROQCLASS util;
    EXPECT_TRUE(util.IMPORTFROMXML(file, q, QStringLiteral("Agents"), false));
    EXPECT_EQ(column(q, 0), QStringList({"Karoo", "Ceres"}));
}

} // namespace

// An export far larger than what is held at once: written whole, or, when a line late in it is
// too long, not at all, with the file that was there kept as it was and nothing else left behind.
TEST(PROQCLASS, LargeExportsAreWrittenWholeOrNotAtAll)
{
    rt::test::TempDir dir;
    FieldQueue q({{QStringLiteral("Q:Code"), QueueFieldKind::Text, 0, 0},
                  {QStringLiteral("Q:Count"), QueueFieldKind::Number, 0, 0}});
    QByteArray expected = "\"code\",\"count\"\r\n";
    // Rows of 54 to 60 bytes add up to nearly 178,000 bytes; expected grows in step with the
    // queue.
    for (int i = 0; i < 3000; ++i) {
        const QString code = QStringLiteral("Block %1 ").arg(i) + QString(40, QLatin1Char('x'));
        q = addRow(q, {code, QString::number(i)});
        expected += '"' + code.toUtf8() + "\"," + QByteArray::number(i) + "\r\n";
    }
    const QString file = dir.file(QStringLiteral("blocks.csv"));
    PROQCLASS util;
    ASSERT_TRUE(util.EXPORTTOCSV(q, QString(), file, true));
    EXPECT_EQ(readFile(file), expected);

    for (const bool xml : {false, true}) {
        SCOPED_TRACE(xml);
        writeFile(file, "old");
        // The overlong row comes after 3000 good ones, so a failure found this late must still
        // leave the target file alone.
        FieldQueue longer = addRow(q, {QString(1100, QLatin1Char('y')), QStringLiteral("1")});
        MessageCatcher messages;
        EXPECT_FALSE(xml ? util.EXPORTTOXML(longer, QStringLiteral("Blocks"), file)
                         : util.EXPORTTOCSV(longer, QString(), file, true));
        EXPECT_TRUE(messages.shownWithTitle(QStringLiteral("Line too long")));
        EXPECT_EQ(readFile(file), QByteArray("old"));
        // The old file must be the only one listed, so a work file made during the export may not
        // remain beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"blocks.csv"}));
    }
}
