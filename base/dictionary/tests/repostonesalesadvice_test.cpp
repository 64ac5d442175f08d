// Re-posting one delivery note from its sales advices: the note's outstanding amount, each line's
// sold, income, average and short figures, advices that cannot be posted, and all or nothing when
// a write fails.
#include <cmath>
#include <cstring>
#include <ostream>

#include <QByteArray>

#include <gtest/gtest.h>

#include "base/dictionary/repostonesalesadvice.h"
#include "base/dictionary/tradefiles.h"
#include "dictionarytestsupport.h"
#include "messageboxes.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/references.h"
#include "runtime/testsupport/packed.h"

namespace rt {
// Decimals in failure messages as numbers.
void PrintTo(const Decimal &value, std::ostream *os)
{
    *os << value.toString().toStdString();
}
} // namespace rt

using dicttest::MessageBoxes;
using dicttest::setText;

namespace {

// The figures of one sales advice, filled in by position. The first three must be given and the
// rest default to zero, so {line, 0, 0, 0, 6, 4} means nothing sold, no deductions, 6 destroyed
// and 4 rejected. A new field belongs at the end, or those lists would shift.
struct Advice
{
    // The ItemAutoNumber of the line the advice is for. The tests use 999 for a line that is not
    // stored.
    qint32 line;
    double qty;
    double income;
    double deductions = 0;
    double destroyed = 0;
    double rejected = 0;
};

// gtest makes a new fixture for each test, so m_dataSet exists before SetUp() opens the files and
// outlasts TearDown(), which closes them. The helpers work through the shared buffers DELNH(),
// DELND() and SADV(), so a helper call overwrites what an earlier one left there.
class Repost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed open is fatal: gtest then skips the test body but still runs TearDown().
        ASSERT_TRUE(ACCESS_MrDelNH().open());
        ASSERT_TRUE(ACCESS_MrDelND().open());
        ASSERT_TRUE(ACCESS_MrSAdv().open());
    }
    void TearDown() override
    {
        ACCESS_MrSAdv().close();
        ACCESS_MrDelND().close();
        ACCESS_MrDelNH().close();
    }

    // A stored note; returns its header number.
    quint32 addNote(const char *number, double paid)
    {
        ACCESS_MrDelNH().primeRecord();
        setText(DELNH().DNNumber, number);
        DELNH().TotalPaid = paid;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot stand
        // in a function that has a result.
        EXPECT_TRUE(ACCESS_MrDelNH().insert());
        // The number is read back from the record buffer after the insert, so nothing may touch
        // DELNH() in between.
        return DELNH().HAutoNumber;
    }

    // A stored line of the note; returns its line number. `stale` stands for figures of an
    // earlier posting.
    qint32 addLine(quint32 note, const char *number, double loaded, double stale = 0)
    {
        ACCESS_MrDelND().primeRecord();
        setText(DELND().DNNumber, number);
        // The line is tied to its note by the header number, and it carries the note's printed
        // number as well.
        DELND().HAutoNumber = note;
        DELND().QtyLoaded = loaded;
        // One value goes into both quantity and income. A test can then tell replaced figures from
        // added ones: with 4 stored and 2.5 advised, 2.5 must result and not 6.5.
        DELND().QtySold = stale;
        DELND().SalesIncome = stale;
        EXPECT_TRUE(ACCESS_MrDelND().insert());
        return DELND().ItemAutoNumber;
    }

    // Stored as data from before may hold them: an advice may name a line that is gone.
    void addAdvice(const char *number, const Advice &a)
    {
        // Lives until the end of the function, so it covers the insert below, which may name a
        // line such as 999.
        const rt::ReferencesNotChecked fromBefore;
        ACCESS_MrSAdv().primeRecord();
        setText(SADV().DNNumber, number);
        SADV().ItemAutoNumber = a.line;
        SADV().QtySold = a.qty;
        SADV().SalesIncome = a.income;
        SADV().Deductions = a.deductions;
        SADV().Destroyed = a.destroyed;
        SADV().ExportRejected = a.rejected;
        EXPECT_TRUE(ACCESS_MrSAdv().insert());
    }

    // Reads the note into the header buffer, as the callers have it.
    void readNote(quint32 note)
    {
        // Cleared first, so that nothing but the key set on the next line is left in the buffer
        // when the fetch starts.
        ACCESS_MrDelNH().file().clearBuffer();
        DELNH().HAutoNumber = note;
        // A failure here ends this helper only; the calling test carries on with whatever the
        // buffer holds.
        ASSERT_TRUE(ACCESS_MrDelNH().fetch(DELNH_HAUTONUMBERKEY));
    }

    // Returns a copy, so the result stays as it is when the buffer changes later. The call itself
    // reloads DELNH(), so checks of what the procedure left in the buffer must come before it.
    MrDelNHRecord storedNote(quint32 note)
    {
        readNote(note);
        return DELNH();
    }

    // As with the note, a copy is returned and DELND() is left holding the line just read.
    MrDelNDRecord storedLine(qint32 item)
    {
        ACCESS_MrDelND().file().clearBuffer();
        DELND().ItemAutoNumber = item;
        EXPECT_TRUE(ACCESS_MrDelND().fetch(DELND_ITEMAUTONUMBERKEY));
        return DELND();
    }

    // The 7 and 2 must match the declaration of TotalOutstanding. Decoding to Decimal lets amounts
    // be compared exactly, without the rounding of a double.
    static rt::Decimal outstanding(const MrDelNHRecord &h) { return rt::Decimal::fromPackedBcd(h.TotalOutstanding, 7, 2); }
    // The text has to be a valid number, as the parsed result is dereferenced without a check.
    static rt::Decimal money(const char *text) { return *rt::Decimal::fromString(QString::fromLatin1(text)); }

    dicttest::DataSet m_dataSet;
};

// With 1000.00 sold, 50.00 deducted and 200.00 paid, 1000 - 200 - 50 = 750.00 is outstanding. Once
// payments reach or pass sales, the deductions are left out: 1200.00 paid gives -200.00 and not
// -250.00. In the last case 1000.10 + 0.20 must count as equal to 1000.30; if it counted as more,
// the result would be -50.00.
TEST_F(Repost, OutstandingTakesDeductionsOffOnlyWhileSalesExceedPayments)
{
    const struct
    {
        const char *name;
        std::vector<std::pair<double, double>> advices;   // income, deductions
        double paid;
        const char *expected;
    } cases[] = {
        {"part paid", {{1000.00, 50.00}}, 200.00, "750.00"},
        {"paid in full", {{1000.00, 50.00}}, 1000.00, "0.00"},
        {"overpaid", {{1000.00, 50.00}}, 1200.00, "-200.00"},
        {"nothing sold", {}, 300.00, "-300.00"},
        {"paid in full, compared at cents", {{1000.10, 25.00}, {0.20, 25.00}}, 1000.30, "0.00"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new number for each case, since the notes pile up in one data set and the key on
        // DNNumber is unique.
        const QByteArray number = "DN" + QByteArray::number(++n);
        const quint32 note = addNote(number, c.paid);
        const qint32 line = addLine(note, number, 100);
        for (const auto &[income, deductions] : c.advices)
            addAdvice(number, {line, 1, income, deductions});
        // The procedure takes no arguments and works on the note in the header buffer, so the note
        // has to be read just before the call.
        readNote(note);
        ASSERT_TRUE(REPOSTONESALESADVICE());
        // The buffer is checked before storedNote() reloads it, so that both the caller's copy and
        // the stored record are covered.
        EXPECT_EQ(outstanding(DELNH()), money(c.expected));
        EXPECT_EQ(outstanding(storedNote(note)), money(c.expected));
        EXPECT_EQ(rt::test::packed(DELNH().TotalPaid), c.paid);   // never changed here
    }
}

// The first line sells 10 + 5 = 15 of 20 for 100.00 + 60.00 = 160.00, which leaves 5 short. The
// second has no advices, and its old figures must go back to zero.
TEST_F(Repost, LinesAddUpTheirAdvicesAndASecondRunChangesNothing)
{
    const quint32 note = addNote("DN1", 0);
    const qint32 sold = addLine(note, "DN1", 20);
    // DELND() still holds the line that addLine() has just inserted. These changes must be stored
    // before the next addLine() primes the buffer again.
    DELND().QtyPaid = 7;   // figures the re-posting must leave alone
    DELND().Deductions = 3;
    DELND().Posted = 1;
    ASSERT_TRUE(ACCESS_MrDelND().update());
    const qint32 unsold = addLine(note, "DN1", 8, 4);   // stale figures, no advices any more
    addAdvice("DN1", {sold, 10, 100.00, 5.00});
    addAdvice("DN1", {sold, 5, 60.00, 2.50, 0, 0});

    readNote(note);
    ASSERT_TRUE(REPOSTONESALESADVICE());
    const MrDelNDRecord a = storedLine(sold);
    EXPECT_EQ(rt::test::packed(a.QtySold), 15);
    EXPECT_EQ(rt::test::packed(a.SalesIncome), 160.00);
    // 160 / 15 runs on as 10.66666..., so it is compared within half of the fourth decimal.
    EXPECT_NEAR(rt::test::packed(a.AveIncome), 10.6667, 0.00005);
    EXPECT_EQ(rt::test::packed(a.QtyShort), 5);
    EXPECT_EQ(rt::test::packed(a.QtyPaid), 7);
    EXPECT_EQ(rt::test::packed(a.Deductions), 3);
    EXPECT_EQ(rt::test::packed(a.Posted), 1);
    const MrDelNDRecord b = storedLine(unsold);
    EXPECT_EQ(rt::test::packed(b.QtySold), 0);
    EXPECT_EQ(rt::test::packed(b.SalesIncome), 0);
    EXPECT_EQ(rt::test::packed(b.AveIncome), 0);
    // A line without advices ends with nothing short, although 8 were loaded and none sold.
    EXPECT_EQ(rt::test::packed(b.QtyShort), 0);
    const MrDelNHRecord h = storedNote(note);
    // 20 + 8: the line without advices still counts towards the units loaded.
    EXPECT_EQ(rt::test::packed(h.UnitsLoaded), 28);
    EXPECT_EQ(rt::test::packed(h.UnitsSold), 15);
    EXPECT_EQ(rt::test::packed(h.TotalSales), 160.00);
    EXPECT_EQ(rt::test::packed(h.ProvDeductions), 7.50);

    // The second run finds its note in DELNH(), where storedNote() has just put it.
    ASSERT_TRUE(REPOSTONESALESADVICE());
    const MrDelNHRecord h2 = storedNote(note);
    const MrDelNDRecord a2 = storedLine(sold), b2 = storedLine(unsold);
    // Comparing bytes covers the whole record, including fields that this test does not name.
    EXPECT_EQ(std::memcmp(&h, &h2, sizeof h), 0);
    EXPECT_EQ(std::memcmp(&a, &a2, sizeof a), 0);
    EXPECT_EQ(std::memcmp(&b, &b2, sizeof b), 0);
}

// Advices of two lines interleaved, with two that cannot be posted between them; each line adds
// up its own advices in their order, incomes in cents (10.005 counts 10.01, 2.675 counts 2.68):
//   line A (20 loaded): 3 + 1.5 + 0.25 = 4.75 sold; 10.01 + 0.20 + 2.68 = 12.89; short 15.25
//   line B (10 loaded, 4 of an earlier posting): 2 + 0.5 = 2.5 sold; 0.10 + 0.20 = 0.30;
//           1 destroyed, 0.5 rejected; short 10 - 2.5 - 1 - 0.5 = 6; average 0.30 / 2.5 = 0.12
//   the note: 13.19 of sales, 7.25 sold, 30 loaded, 1 destroyed, 13.19 outstanding
TEST_F(Repost, InterleavedAdvicesAddUpOnTheirOwnLinesInTheirOrder)
{
    const quint32 note = addNote("DN1", 0);
    const qint32 a = addLine(note, "DN1", 20);
    const qint32 b = addLine(note, "DN1", 10, 4);
    // This line belongs to DN2, yet an advice below names it under DN1.
    const qint32 elsewhere = addLine(addNote("DN2", 0), "DN2", 10);
    for (const Advice &advice : {Advice{a, 3, 10.005}, Advice{b, 2, 0.10, 0, 1}, Advice{999, 5, 50.00}, Advice{a, 1.5, 0.20},
                                 Advice{elsewhere, 3, 30.00}, Advice{b, 0.5, 0.20, 0, 0, 0.5}, Advice{a, 0.25, 2.675}})
        addAdvice("DN1", advice);
    readNote(note);
    MessageBoxes boxes;
    ASSERT_TRUE(REPOSTONESALESADVICE());
    // Two advices cannot be posted, but they share one message.
    EXPECT_EQ(boxes.shown().size(), 1u);

    const struct
    {
        qint32 line;
        double sold, income, average, destroyed, rejected, shortBy;
    } lines[] = {
        {a, 4.75, 12.89, 12.89 / 4.75, 0, 0, 15.25},
        {b, 2.5, 0.30, 0.30 / 2.5, 1, 0.5, 6},
        {elsewhere, 0, 0, 0, 0, 0, 0},
    };
    for (const auto &expected : lines) {
        SCOPED_TRACE(expected.line);
        const MrDelNDRecord l = storedLine(expected.line);
        EXPECT_EQ(rt::test::packed(l.QtySold), expected.sold);
        EXPECT_EQ(rt::test::packed(l.SalesIncome), expected.income);
        // The quotient may differ from the stored one in its last bits, so this check allows for
        // that where the others are exact.
        EXPECT_DOUBLE_EQ(rt::test::packed(l.AveIncome), expected.average);
        EXPECT_EQ(rt::test::packed(l.Destroyed), expected.destroyed);
        EXPECT_EQ(rt::test::packed(l.ExportRejected), expected.rejected);
        EXPECT_EQ(rt::test::packed(l.QtyShort), expected.shortBy);
    }
    const MrDelNHRecord h = storedNote(note);
    // 12.89 + 0.30; the 50.00 and 30.00 of the two advices left out are not in it.
    EXPECT_EQ(rt::test::packed(h.TotalSales), 13.19);
    EXPECT_EQ(rt::test::packed(h.UnitsSold), 7.25);
    EXPECT_EQ(rt::test::packed(h.UnitsLoaded), 30);
    EXPECT_EQ(rt::test::packed(h.UnitsDestroyed), 1);
    EXPECT_EQ(outstanding(h), money("13.19"));
}

// Nothing sold means no divisor for the average, which must come out as 0. The 6 destroyed and 4
// rejected account for the 10 loaded, so nothing is short.
TEST_F(Repost, ALineWithNothingSoldAveragesZero)
{
    const quint32 note = addNote("DN1", 0);
    const qint32 line = addLine(note, "DN1", 10);
    addAdvice("DN1", {line, 0, 0, 0, 6, 4});   // all destroyed or rejected
    readNote(note);
    ASSERT_TRUE(REPOSTONESALESADVICE());
    const MrDelNDRecord l = storedLine(line);
    EXPECT_EQ(rt::test::packed(l.AveIncome), 0);
    EXPECT_EQ(rt::test::packed(l.QtyShort), 0);
    EXPECT_EQ(rt::test::packed(l.Destroyed), 6);
    EXPECT_EQ(rt::test::packed(l.ExportRejected), 4);
    EXPECT_EQ(rt::test::packed(storedNote(note).UnitsDestroyed), 6);
}

TEST_F(Repost, AdvicesWithoutALineOfTheNoteAreLeftOutAndReportedOnce)
{
    const quint32 note = addNote("DN1", 0);
    const qint32 line = addLine(note, "DN1", 10);
    const quint32 other = addNote("DN2", 0);
    const qint32 otherLine = addLine(other, "DN2", 10);
    addAdvice("DN1", {line, 2, 20.00});
    addAdvice("DN1", {999, 5, 50.00});         // its line is gone
    addAdvice("DN1", {otherLine, 3, 30.00});   // points into another note

    readNote(note);
    MessageBoxes boxes;
    ASSERT_TRUE(REPOSTONESALESADVICE());
    // Fatal when the count is wrong, because the next line reads the first box.
    ASSERT_EQ(boxes.shown().size(), 1u);
    const QString text = boxes.shown()[0].text;
    EXPECT_TRUE(text.startsWith("Error posting to DelnD ...\nError = ")) << text.toStdString();
    // A missing line is named by its number, and a line of another note by that note's number.
    EXPECT_TRUE(text.contains("999"));
    EXPECT_TRUE(text.contains("DN2"));

    const MrDelNHRecord h = storedNote(note);
    EXPECT_EQ(rt::test::packed(h.TotalSales), 20.00);
    EXPECT_EQ(rt::test::packed(h.UnitsSold), 2);
    EXPECT_EQ(outstanding(h), money("20.00"));
    EXPECT_EQ(rt::test::packed(storedLine(line).QtySold), 2);
    EXPECT_EQ(rt::test::packed(storedLine(otherLine).QtySold), 0);
}

TEST_F(Repost, AFailedWriteStoresNothingAndIsReported)
{
    const quint32 note = addNote("DN1", 100.00);
    const qint32 line = addLine(note, "DN1", 10, 99);
    addAdvice("DN1", {line, 5, 50.00});
    readNote(note);
    // A copy, taken because DELNH() itself is the buffer the procedure works on.
    const MrDelNHRecord asRead = DELNH();
    {
        // Another station records a payment after this thread read the note.
        dicttest::ProcedureThread station(2);
        // The files are opened and the note read again for this station, which works with buffers
        // of its own. After the block DELNH() is once more the buffer read before the payment.
        ASSERT_TRUE(ACCESS_MrDelNH().open());
        readNote(note);
        DELNH().TotalPaid = 150.00;
        ASSERT_TRUE(ACCESS_MrDelNH().update());
        ACCESS_MrDelNH().close();
    }

    MessageBoxes boxes;
    EXPECT_FALSE(REPOSTONESALESADVICE());
    ASSERT_EQ(boxes.shown().size(), 1u);
    // Refused for another station's change: the case's words whole, as a warning.
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Warning!"));
    EXPECT_FALSE(boxes.shown()[0].text.contains(QStringLiteral("Transaction Error"))) << boxes.shown()[0].text.toStdString();
    EXPECT_EQ(boxes.shown()[0].text, rt::ThreadContext::current().errorText());
    // The caller's buffer must come back as it was read. This has to be checked before
    // storedNote() below loads the stored note over it.
    EXPECT_EQ(std::memcmp(&DELNH(), &asRead, sizeof asRead), 0);
    EXPECT_NE(rt::ThreadContext::current().errorCode(), 0);

    const MrDelNDRecord l = storedLine(line);   // the line's rewrite went back with the rest
    EXPECT_EQ(rt::test::packed(l.QtySold), 99);
    EXPECT_EQ(rt::test::packed(l.SalesIncome), 99);
    const MrDelNHRecord h = storedNote(note);
    // The other station's 150.00 stays and is not overwritten by the 100.00 read earlier.
    EXPECT_EQ(rt::test::packed(h.TotalPaid), 150.00);
    EXPECT_EQ(rt::test::packed(h.TotalSales), 0);
}

} // namespace
