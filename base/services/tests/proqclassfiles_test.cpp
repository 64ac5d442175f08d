/*
 * Moves rows between queues and a disk file through PROQCLASS and checks what arrives, what is
 * refused and what a filter lets through. The fixture declares a small file in a temporary
 * directory; queueOf turns rows of strings into a queue with that layout, and rowsOf and fileRows
 * bring queue and file back to strings, so most comparisons are made on text. Copies start from a
 * closed file and leave it closed, which lets one RecordFile serve several calls. MessageCatcher
 * collects the error messages that refused copies raise.
 */
#include "base/services/proqclass.h"

#include <cstring>

#include <gtest/gtest.h>

#include "base/services/fieldqueue.h"
#include "messagecatcher.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/packed.h"

using zrv01::FieldQueue;

namespace {

#pragma pack(push, 1)
// Mirrors the record buffer byte for byte, so order and sizes must match the fields declared in
// RecordCopies. Packed, it takes 4 + 10 + 7 + 4 + 8 = 33 bytes; with normal alignment the double
// would move to offset 32 and the size would grow to 40.
struct CropRow
{
    qint32 number;
    char name[10];
    unsigned char price[7];     // DECIMAL(13,2)
    unsigned char planted[4];   // DATE: day, month, 16-bit year
    // Lies at offset 25, so an ordinary reference to it would be misaligned. That is why it is
    // read through rt::test::packed.
    double area;
};
#pragma pack(pop)

class RecordCopies : public ::testing::Test
{
protected:
    RecordCopies()
        : decl(rt::FileDeclBuilder(QStringLiteral("MrCropTest"), QStringLiteral("CT"), QStringLiteral("Crops"))
                   .diskName(dir.file(QStringLiteral("CROPTEST")))
                   .field(QStringLiteral("CT:Number"), rt::FieldType::Long)
                   .string(QStringLiteral("CT:Name"), 10)
                   .decimal(QStringLiteral("CT:Price"), 7, 2)
                   .field(QStringLiteral("CT:Planted"), rt::FieldType::Date)
                   .field(QStringLiteral("CT:Area"), rt::FieldType::Real)
                   .key(QStringLiteral("CT:NumberKey"), {"CT:Number"}, rt::KeyPrimary | rt::KeyUnique)
                   .build(sizeof(CropRow)))
    {
    }

    // A row may be shorter than the field list: {"1", "Apples"} sets fields 0 and 1 only.
    FieldQueue queueOf(const QList<QStringList> &rows) const
    {
        FieldQueue q = FieldQueue::fromRecordLayout(decl);
        for (const QStringList &row : rows) {
            // Clearing before each row keeps values of the previous row out of the fields that a
            // short row leaves unset.
            q.clearRecord();
            for (int f = 0; f < row.size(); ++f)
                q.setValue(f, row[f]);
            q.add();
        }
        return q;
    }

    QList<QStringList> rowsOf(FieldQueue q) const
    {
        QList<QStringList> rows;
        for (qsizetype i = 0; i < q.records(); ++i) {
            // get loads the record that value then reads, so it has to come first for each
            // position.
            q.get(i);
            QStringList row;
            for (int f = 0; f < q.fieldCount(); ++f)
                row.append(q.value(f));
            rows.append(row);
        }
        return rows;
    }

    QList<QStringList> fileRows()
    {
        rt::RecordFile file(decl);
        FieldQueue q = FieldQueue::fromRecordLayout(decl);
        PROQCLASS util;
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(util.COPYFROMFILE(file, q, false));
        return rowsOf(q);
    }

    // Must stay above decl: members are initialised in declaration order, and the constructor
    // calls dir.file while building decl.
    rt::test::TempDir dir;
    rt::FileDecl decl;
    // Dates pass through the queue as day numbers written as text, so this is the form a DATE
    // field is both given and expected in.
    const QString march1 = QString::number(rt::dayNumber(2024, 3, 1));
};

TEST_F(RecordCopies, EveryFieldRoundTripsThroughTheFile)
{
    // The second row covers the awkward values: a letter outside ASCII, a negative price and a
    // zero date.
    const QList<QStringList> rows = {{"1", "Apples", "12.50", march1, "2.5"},
                                     {"2", QStringLiteral("P\u00eare"), "-0.75", "0", "0"}};
    FieldQueue q = queueOf(rows);
    rt::RecordFile file(decl);
    PROQCLASS util;
    ASSERT_TRUE(util.COPYTOFILE(file, q, true));
    EXPECT_FALSE(file.isOpen());

    // The stored record holds the fields in their packed forms.
    rt::RecordFile check(decl);
    ASSERT_TRUE(check.open());
    check.set(0);
    ASSERT_TRUE(check.next());
    const auto *row = reinterpret_cast<const CropRow *>(check.buffer());
    // Names are padded with blanks to their full width: six letters and four blanks.
    EXPECT_EQ(QByteArray(row->name, 10), QByteArray("Apples    "));
    // Seven packed bytes hold 13 digits and a sign; with two decimals, 12.50 is the scaled number
    // 1250.
    EXPECT_EQ(rt::Decimal::fromPackedBcd(row->price, 7, 2), rt::Decimal::fromScaled(1250, 2));
    // Day 1, month 3, then 2024 = 0x07E8 with its low byte first.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(row->planted), 4), QByteArray("\x01\x03\xe8\x07", 4));
    EXPECT_EQ(rt::test::packed(row->area), 2.5);
    check.close();

    EXPECT_EQ(fileRows(), rows);
}

TEST_F(RecordCopies, EmptyingFirstReplacesOtherwiseAdds)
{
    rt::RecordFile file(decl);
    PROQCLASS util;
    FieldQueue first = queueOf({{"1", "Apples"}});
    FieldQueue second = queueOf({{"2", "Pears"}});
    // With false the rows are added, so two copies give two records. The later copy with true
    // brings number 2 again, which the unique key would refuse if the old records were not removed
    // first.
    ASSERT_TRUE(util.COPYTOFILE(file, first, false));
    ASSERT_TRUE(util.COPYTOFILE(file, second, false));
    EXPECT_EQ(fileRows().size(), 2);
    ASSERT_TRUE(util.COPYTOFILE(file, second, true));
    const QList<QStringList> rows = fileRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][1], QStringLiteral("Pears"));
}

TEST_F(RecordCopies, RefusedEntryLeavesTheFileAsItWas)
{
    rt::RecordFile file(decl);
    PROQCLASS util;
    FieldQueue before = queueOf({{"7", "Plums"}});
    ASSERT_TRUE(util.COPYTOFILE(file, before, false));

    MessageCatcher messages;
    // Both rows carry number 1, so the unique key accepts the first and refuses the second. By
    // then the file has been emptied and one row added, and both steps must be undone for Plums to
    // be the only record left.
    FieldQueue clash = queueOf({{"1", "Apples"}, {"1", "Again"}});
    EXPECT_FALSE(util.COPYTOFILE(file, clash, true));
    EXPECT_TRUE(messages.shownWithTitle(QStringLiteral("#2 Add File MrCropTest - ")));
    const QList<QStringList> rows = fileRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][1], QStringLiteral("Plums"));
}

TEST_F(RecordCopies, FailuresAreReported)
{
    rt::RecordFile file(decl);
    PROQCLASS util;
    MessageCatcher messages;
    // A queue of one number is smaller than the 33-byte record, so the copy is refused in both
    // directions.
    FieldQueue tooShort({{QStringLiteral("Q:Number"), zrv01::QueueFieldKind::Number, 0, 0}});
    EXPECT_FALSE(util.COPYTOFILE(file, tooShort, false));
    EXPECT_FALSE(util.COPYFROMFILE(file, tooShort, false));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("FileQ Size less than %1").arg(sizeof(CropRow)));

    // A file that does not exist yet copies nothing and empties the queue.
    FieldQueue q = queueOf({{"3", "Kept?"}});
    // The refused copies above must not have created the file, or this would no longer be the case
    // of a missing one.
    EXPECT_TRUE(util.COPYFROMFILE(file, q, false));
    EXPECT_EQ(q.records(), 0);
}

TEST_F(RecordCopies, FilterKeepsOnlyTheRecordsItLetsThrough)
{
    rt::RecordFile file(decl);
    PROQCLASS util;
    FieldQueue rows = queueOf({{"1", "Apples", "12.50"},
                               {"2", "O'Brien", "3.00"},
                               {"3", "Pears", "0.75"},
                               {"4", "x'; --", "9.00"}});
    ASSERT_TRUE(util.COPYTOFILE(file, rows, true));

    // Case one drops record 1 by number and record 4 by price. The rows give no area, so it is
    // zero and its negation holds for all four. Case three shows that a field is also known
    // without its prefix: record 3 passes by name, record 1 by price. Inside a literal a doubled
    // quote stands for one quote, so the last filter compares against a single odd name and finds
    // nothing.
    const struct
    {
        const char *filter;
        QStringList numbers;
    } cases[] = {
        {"CT:Number > 1 AND CT:Price < 5", {"2", "3"}},
        {"(~CT:Area)", {"1", "2", "3", "4"}},
        {"Name = 'Pears' OR CT:Price = 12.5", {"1", "3"}},
        // Literals are values: quotes, ";" and "--" match only the text they spell.
        {"CT:Name = 'O''Brien'", {"2"}},
        {"CT:Name = 'x''; --'", {"4"}},
        {"CT:Name = 'x'' OR ''1''=''1'", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        // The stale row must be gone after a copy that does not append; otherwise 9 would head the
        // numbers.
        FieldQueue q = queueOf({{"9", "Stale"}});
        ASSERT_TRUE(util.COPYFROMFILE(file, q, false, QString::fromUtf8(c.filter)));
        QStringList numbers;
        for (const QStringList &row : rowsOf(q))
            numbers.append(row[0]);
        EXPECT_EQ(numbers, c.numbers);
    }

    // Appending keeps what the queue held.
    FieldQueue q = queueOf({{"9", "Kept"}});
    ASSERT_TRUE(util.COPYFROMFILE(file, q, true, QStringLiteral("CT:Number = 3")));
    EXPECT_EQ(rowsOf(q).size(), 2);
}

TEST_F(RecordCopies, FilterThatDoesNotCompileCopiesNothing)
{
    rt::RecordFile file(decl);
    PROQCLASS util;
    FieldQueue rows = queueOf({{"1", "Apples"}, {"2", "Pears"}});
    ASSERT_TRUE(util.COPYTOFILE(file, rows, true));

    // An unknown field, an unclosed parenthesis, and a MATCH mode too large for 32 bits.
    for (const char *filter : {"CT:Colour = 'Red'", "CT:Number > (1", "MATCH('a', 'a', 99999999999)"}) {
        SCOPED_TRACE(filter);
        // A fresh catcher for each filter, so that the count of one message below belongs to this
        // filter alone.
        MessageCatcher messages;
        FieldQueue q = queueOf({{"9", "Kept"}});
        EXPECT_FALSE(util.COPYFROMFILE(file, q, true, QString::fromUtf8(filter)));
        // The copy appends, so the row already there must survive the refusal.
        EXPECT_EQ(q.records(), 1);
        ASSERT_EQ(messages.messages().size(), 1);
        EXPECT_EQ(messages.messages()[0].title, QStringLiteral("Evaluate Error"));
        EXPECT_TRUE(messages.messages()[0].text.endsWith(QLatin1Char('|') + QString::fromUtf8(filter)));
        // The text is the reason, a bar and the filter; being longer than filter plus bar proves
        // that the reason is not empty.
        EXPECT_GT(messages.messages()[0].text.size(), qsizetype(std::strlen(filter)) + 1);   // the reason first
    }
    MessageCatcher messages;
    FieldQueue q = FieldQueue::fromRecordLayout(decl);
    EXPECT_FALSE(util.COPYFROMFILE(file, q, false, QStringLiteral("CT:Colour = 'Red'")));
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("CT:Colour")));
    EXPECT_FALSE(file.isOpen());
}

// Filters over more records than one read holds: numbers and texts (compared in the query), a
// regular expression and a floating-point field (compared record by record) keep record order.
TEST_F(RecordCopies, FilterOverManyRecordsKeepsTheirOrder)
{
    rt::RecordFile file(decl);
    PROQCLASS util;
    QList<QStringList> rows;
    QStringList all, apples;
    // Numbers are added from high to low, so record order is the reverse of key order and a result
    // sorted by the key would fail.
    for (int n = 1300; n >= 1; --n) {
        const QString name = n % 3 == 0 ? QStringLiteral("Appel %1").arg(n) : QStringLiteral("Peer %1").arg(n);
        // Area is 1 for odd numbers and 0 for even ones, which lets a filter use the field itself
        // as a condition.
        rows.append({QString::number(n), name, QStringLiteral("1.00"), QString(), QString::number(n % 2)});
        all.append(QString::number(n));
        if (n % 3 == 0)
            apples.append(QString::number(n));
    }
    FieldQueue source = queueOf(rows);
    ASSERT_TRUE(util.COPYTOFILE(file, source, true));

    // The expected lists are picked from all and so keep its falling order: middle runs from 1250
    // to 101, firstOdd is 9, 7, 5, 3, 1.
    QStringList middle, firstOdd;
    for (const QString &n : std::as_const(all)) {
        if (n.toInt() > 100 && n.toInt() <= 1250)
            middle.append(n);
        if (n.toInt() < 10 && n.toInt() % 2 == 1)
            firstOdd.append(n);
    }
    // The pattern 'appel*' finds names beginning with a capital A, so that mode ignores case. In
    // the last case the trailing blank of the literal does not count, and the comparison is with
    // the whole name: Peer 10 stays out.
    const struct
    {
        const char *filter;
        QStringList numbers;
    } cases[] = {
        {"CT:Number > 100 AND CT:Number <= 1250", middle},
        {"MATCH(CT:Name, 'appel*', 10)", apples},
        {"MATCH(CT:Name, '^Appel [0-9]+$', 1)", apples},
        {"CT:Area AND CT:Number < 10", firstOdd},
        {"CT:Price = 1", all},
        {"CT:Name = 'Peer 1 '", {"1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        FieldQueue q = FieldQueue::fromRecordLayout(decl);
        ASSERT_TRUE(util.COPYFROMFILE(file, q, false, QString::fromUtf8(c.filter)));
        QStringList numbers;
        for (const QStringList &row : rowsOf(q))
            numbers.append(row[0]);
        EXPECT_EQ(numbers, c.numbers);
    }
}

// The memo of the file is known to the filter by its name; a filter nested too deep is refused
// like any other that does not compile.
TEST(RecordCopiesWithMemo, FilterReadsTheMemoAndRefusesDeepNesting)
{
    rt::test::TempDir dir;
    const rt::FileDecl decl = rt::FileDeclBuilder(QStringLiteral("MrSeasTest"), QStringLiteral("SeaT"), QStringLiteral("Seasons"))
                                  .diskName(dir.file(QStringLiteral("SEASTEST")))
                                  .field(QStringLiteral("SeaT:Number"), rt::FieldType::Long)
                                  .memo(QStringLiteral("SeaT:ManagementNotes"), 200)
                                  .key(QStringLiteral("SeaT:NumberKey"), {"SeaT:Number"}, rt::KeyPrimary | rt::KeyUnique)
                                  .build(sizeof(qint32));
    // Serves as the record buffer itself: assigning to it fills the only field in the record. It
    // is declared before file so that it outlives it.
    qint32 number = 0;
    rt::RecordFile file(decl, &number);
    file.setCreate(true);
    ASSERT_TRUE(file.open());
    for (const auto &[n, notes] : {std::pair{1, "Sny laat"}, {2, "Spuit in Oktober"}, {3, ""}}) {
        // Clearing comes first because it also resets number, which is the buffer.
        file.clearBuffer();
        number = n;
        file.setMemo(QByteArray(notes));
        ASSERT_TRUE(file.add());
    }
    file.close();

    PROQCLASS util;
    // The memo is tested by the filter although only the number is read from the queue. Record 3
    // has an empty memo and so fails the <> '' test.
    const struct { const char *filter; QStringList numbers; } cases[] = {
        {"SeaT:ManagementNotes = 'Spuit in Oktober'", {"2"}},
        {"ManagementNotes <> ''", {"1", "2"}},
        {"MATCH(SeaT:ManagementNotes, '*laat', 10)", {"1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        MessageCatcher messages;
        FieldQueue q = FieldQueue::fromRecordLayout(decl);
        ASSERT_TRUE(util.COPYFROMFILE(file, q, false, QString::fromLatin1(c.filter)));
        EXPECT_TRUE(messages.empty());
        QStringList numbers;
        for (qsizetype i = 0; i < q.records(); ++i) {
            q.get(i);
            numbers << q.value(0);
        }
        EXPECT_EQ(numbers, c.numbers);
    }

    const QString deep = QStringLiteral("(").repeated(20000) + QStringLiteral("SeaT:Number = 1")
                         + QStringLiteral(")").repeated(20000);
    MessageCatcher messages;
    FieldQueue q = FieldQueue::fromRecordLayout(decl);
    EXPECT_FALSE(util.COPYFROMFILE(file, q, false, deep));
    EXPECT_EQ(q.records(), 0);
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages()[0].title, QStringLiteral("Evaluate Error"));
    // The complaint comes at character 65, far before the 20000 parentheses end, so nesting is
    // stopped by a limit and not by running out of stack.
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("at character 65:")));
}

} // namespace
