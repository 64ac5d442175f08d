// The notes' refresh of their outstanding amount and date string, the carry of a note's number
// and date to its lines and their sales advices, and a note's delete with another station: only
// the note and lines read go, and never a note open in a form elsewhere.
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "base/dictionary/tests/dictionarytestsupport.h"
#include "base/trade/tests/storedreconciliation.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/trade/paymententry.h"
#include "deliveries/notes/deliverydeletes.h"
#include "deliveries/notes/noterules.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/failingreads.h"
#include "runtime/testsupport/integrity.h"
#include "runtime/testsupport/packed.h"
#include "runtime/testsupport/restore.h"
#include "deliveries/tests/notedelete.h"
#include "deliveries/tests/paymentstation.h"

using dicttest::setText;

namespace {

class NoteRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rt::test::FailingReads::install();
        for (rt::FileManager *f : files())
            ASSERT_TRUE(f->open());
    }
    void TearDown() override
    {
        for (rt::FileManager *f : files())
            f->close();
    }
    // The files the rules read and write, deletes included, each closed when the test ends.
    static std::vector<rt::FileManager *> files()
    {
        return {&ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv(), &ACCESS_MrPayD(), &ACCESS_MrPallet(),
                &ACCESS_MrPalT(), &ACCESS_MrDNNote(), &ACCESS_MrPackItem(), &ACCESS_MrItem(), &ACCESS_MrRecon()};
    }
    static void addNote(const char *number, qint32 date, double sales, double paid, double deductions, double outstanding)
    {
        ACCESS_MrDelNH().primeRecord();
        setText(DELNH().DNNumber, number);
        DELNH().DNDate = date;
        DELNH().TotalSales = sales;
        DELNH().TotalPaid = paid;
        DELNH().ProvDeductions = deductions;
        ASSERT_TRUE(rt::Decimal::fromDouble(outstanding, 2).toPackedBcd(DELNH().TotalOutstanding, 7, 2));
        ASSERT_TRUE(ACCESS_MrDelNH().insert());
    }
    static MrDelNHRecord note(const char *number)
    {
        ACCESS_MrDelNH().file().clearBuffer();
        setText(DELNH().DNNumber, number);
        EXPECT_TRUE(ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY));
        return DELNH();
    }
    static double outstanding(const MrDelNHRecord &n)
    {
        return rt::Decimal::fromPackedBcd(n.TotalOutstanding, 7, 2).toDouble();
    }

    // Another station: `sql` run over a connection of its own.
    static void otherStation(const char *sql)
    {
        EXPECT_EQ(rt::test::runAsAnotherStation(ACCESS_MrDelNH().file().databasePath(), sql), QString());
    }
    // The quantities loaded of every line on file.
    static QStringList lines()
    {
        ACCESS_MrDelND().file().set(-1);
        QStringList all;
        while (ACCESS_MrDelND().next())
            all << QString::number(rt::test::packed(DELND().QtyLoaded));
        return all;
    }
    dicttest::DataSet m_dataSet;
};

TEST_F(NoteRules, RefreshSetsTheOutstandingOfPaidNotesAndEveryDateString)
{
    const qint32 day = rt::dayNumber(2024, 3, 5);
    addNote("UNPAID", day, 1000, 0, 100, 123.45);   // keeps what it has
    addNote("EQUAL", day, 1000, 400, 600, 0);       // deductions equal to what is owed: 600, not 0
    addNote("BELOW", day, 1000, 400, 100, 0);       // 600 - 100
    addNote("NODATE", 0, 0, 0, 0, 0);
    QString failure;
    ASSERT_TRUE(zrv05::REFRESHOUTSTANDING(&failure)) << failure.toStdString();
    EXPECT_DOUBLE_EQ(outstanding(note("UNPAID")), 123.45);
    EXPECT_DOUBLE_EQ(outstanding(note("EQUAL")), 600);
    EXPECT_DOUBLE_EQ(outstanding(note("BELOW")), 500);
    EXPECT_EQ(QByteArray(note("BELOW").DateString, 8), "20240305");
    EXPECT_EQ(QByteArray(note("NODATE").DateString, 8), "        ");
}

TEST_F(NoteRules, TheNumberAndDateGoToLinesThatCarryAnotherAndToTheirAdvices)
{
    addNote("NEW1", rt::dayNumber(2024, 3, 1), 0, 0, 0, 0);
    const MrDelNHRecord n = note("NEW1");
    EXPECT_FALSE(zrv05::noteHasDependants(n.HAutoNumber, n.DNNumber));
    struct L { const char *number; qint32 date; };
    for (const L l : {L{"OLD1", 1}, L{"NEW1", 2}}) {
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = n.HAutoNumber;
        setText(DELND().DNNumber, l.number);
        DELND().DNDate = l.date;
        ASSERT_TRUE(ACCESS_MrDelND().insert());
        ACCESS_MrSAdv().primeRecord();
        SADV().ItemAutoNumber = DELND().ItemAutoNumber;
        setText(SADV().DNNumber, l.number);
        ASSERT_TRUE(ACCESS_MrSAdv().insert());
    }
    EXPECT_TRUE(zrv05::noteHasDependants(n.HAutoNumber, n.DNNumber));
    DELNH() = n;
    QString failure;
    ASSERT_TRUE(zrv05::carryNoteNumber(&failure)) << failure.toStdString();
    ACCESS_MrDelND().file().set(DELND_ITEMAUTONUMBERKEY);
    std::vector<MrDelNDRecord> lines;
    while (ACCESS_MrDelND().next())
        lines.push_back(DELND());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(dicttest::text(lines[0].DNNumber), "NEW1");
    EXPECT_EQ(rt::test::packed(lines[0].DNDate), rt::test::packed(n.DNDate));
    EXPECT_EQ(rt::test::packed(lines[1].DNDate), 2);   // it already carried the note's number: left as it was
    ACCESS_MrSAdv().file().set(-1);
    while (ACCESS_MrSAdv().next())
        EXPECT_EQ(dicttest::text(SADV().DNNumber), "NEW1");
}

// A note or line read by its list is deleted only while it is still what was read: another station
// (a connection of its own) that changed it while the user was asked keeps its change, and the
// delete says the record is gone (the list then tells the user).
TEST_F(NoteRules, ANoteOrLineAnotherStationChangedAfterItWasReadIsNotDeleted)
{
    addNote("D1", rt::dayNumber(2024, 3, 1), 0, 0, 0, 0);
    const MrDelNHRecord n = note("D1");
    ACCESS_MrDelND().primeRecord();
    DELND().HAutoNumber = n.HAutoNumber;
    setText(DELND().DNNumber, "D1");
    DELND().QtyLoaded = 10;
    ASSERT_TRUE(ACCESS_MrDelND().insert());
    const MrDelNDRecord line = DELND();

    DELND() = line;
    otherStation("UPDATE MRDELND SET QtyLoaded = 7");
    EXPECT_EQ(zrv05::deleteDeliveryLine().outcome, zrv05::DeleteResult::Outcome::Gone);
    EXPECT_EQ(lines(), QStringList{"7"});

    DELNH() = n;
    otherStation("UPDATE MRDELNH SET DeliverTo = 'Theirs'");
    EXPECT_EQ(deliverytest::deleteNoteAsRead().outcome, zrv05::DeleteResult::Outcome::Gone);
    EXPECT_EQ(dicttest::text(note("D1").DeliverTo), "Theirs");
    EXPECT_EQ(lines(), QStringList{"7"});

    // Read again, they go.
    DELNH() = note("D1");
    EXPECT_EQ(deliverytest::deleteNoteAsRead().outcome, zrv05::DeleteResult::Outcome::Deleted);
    EXPECT_TRUE(lines().isEmpty());
}

// Note N5 with a line of 10 is read with its lines and the user is asked. Meanwhile another station
// (a connection of its own) adds a line of 4 to N5, or changes its line to 7: Yes deletes nothing,
// N5 and every line stay, and the user is told why in English and in Afrikaans. Read again with
// its lines, N5 goes whole.
TEST_F(NoteRules, ANotesDeleteTakesOnlyTheLinesItRead)
{
    const struct
    {
        const char *what, *sql;
        QStringList after;
    } cases[] = {
        {"a line added", "INSERT INTO MRDELND (HAutoNumber, ItemAutoNumber, DNNumber, QtyLoaded) "
                         "SELECT HAutoNumber, 99, DNNumber, 4 FROM MRDELNH WHERE DNNumber = 'N5'",
         {"10", "4"}},
        {"its line changed", "UPDATE MRDELND SET QtyLoaded = 7", {"7"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        addNote("N5", rt::dayNumber(2024, 3, 1), 0, 0, 0, 0);
        const MrDelNHRecord n = note("N5");
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = n.HAutoNumber;
        setText(DELND().DNNumber, "N5");
        DELND().QtyLoaded = 10;
        ASSERT_TRUE(ACCESS_MrDelND().insert());
        std::vector<MrDelNDRecord> read;
        ASSERT_TRUE(zrv05::readNoteLines(n.HAutoNumber, &read));
        ASSERT_EQ(read.size(), 1u);
        otherStation(c.sql);
        for (const auto &[language, text] :
             {std::pair{qint16(1), "The lines of delivery note N5 were changed at another window or station since they "
                                   "were read. Nothing was deleted: look at the note again and try again."},
              std::pair{qint16(2), "Die lyne van afleweringsbrief N5 is by 'n ander venster of werkstasie verander "
                                   "nadat hulle gelees is. Niks is geskrap nie: kyk weer na die nota en probeer weer."}}) {
            const rt::test::Restore kept(GLO_LANGUAGENO());
            GLO_LANGUAGENO() = language;
            DELNH() = n;
            const zrv05::DeleteResult r = zrv05::deleteDeliveryNote(read);
            EXPECT_EQ(r.outcome, zrv05::DeleteResult::Outcome::Refused);
            EXPECT_EQ(r.text, QString::fromUtf8(text));
        }
        EXPECT_EQ(dicttest::text(note("N5").DNNumber), "N5");
        EXPECT_EQ(lines(), c.after);
        DELNH() = note("N5");
        EXPECT_EQ(deliverytest::deleteNoteAsRead().outcome, zrv05::DeleteResult::Outcome::Deleted);
        EXPECT_TRUE(lines().isEmpty());
        ACCESS_MrDelNH().file().set(-1);
        EXPECT_FALSE(ACCESS_MrDelNH().next());
    }
}

// Note N6 is open in its form at another station (a program of its own): a delete here, from the
// list or a Cancel, leaves N6 and its line and says why. Once that form has closed, N6 goes.
TEST_F(NoteRules, ANoteOpenInAFormAtAnotherStationIsNotDeleted)
{
    addNote("N6", rt::dayNumber(2024, 3, 1), 0, 0, 0, 0);
    const MrDelNHRecord n = note("N6");
    ACCESS_MrDelND().primeRecord();
    DELND().HAutoNumber = n.HAutoNumber;
    setText(DELND().DNNumber, "N6");
    DELND().QtyLoaded = 10;
    ASSERT_TRUE(ACCESS_MrDelND().insert());
    paytest::Station b(m_dataSet.path(), {QStringLiteral("opennote"), QString::number(n.HAutoNumber)});
    ASSERT_EQ(b.line(), "HELD");
    DELNH() = n;
    const zrv05::DeleteResult r = deliverytest::deleteNoteAsRead();
    EXPECT_EQ(r.outcome, zrv05::DeleteResult::Outcome::Refused);
    EXPECT_EQ(r.text, QStringLiteral("Delivery note N6 is open in a form at another window or station. It was not deleted."));
    EXPECT_EQ(dicttest::text(note("N6").DNNumber), "N6");
    EXPECT_EQ(lines(), QStringList{"10"});
    // Nor does a form here open it meanwhile.
    {
        zrv01::trade::NoteHold here;
        QString why;
        EXPECT_FALSE(here.hold(ACCESS_MrDelNH().file(), qint32(n.HAutoNumber), &why));
    }
    // Once B's form has closed, a form here holds it, and its own delete (its Cancel) is not kept
    // off by its own hold.
    b.kill();
    zrv01::trade::NoteHold own;
    QString why;
    ASSERT_TRUE(own.hold(ACCESS_MrDelNH().file(), qint32(n.HAutoNumber), &why)) << why.toStdString();
    std::vector<MrDelNDRecord> read;
    ASSERT_TRUE(zrv05::readNoteLines(n.HAutoNumber, &read));
    DELNH() = n;
    EXPECT_EQ(zrv05::deleteDeliveryNote(read, nullptr, &own).outcome, zrv05::DeleteResult::Outcome::Deleted);
    EXPECT_TRUE(lines().isEmpty());
}

// Repricing a note's transport when its lines cannot be read (a busy or failing disk): the read of
// the reconciliations that link them, or of the lines themselves, stops it with the reason and
// nothing is kept. It used to go on as if the note had no reconciliation, or no line, and succeed:
// a line repriced under a reconciliation whose amount due stayed as it was.
TEST_F(NoteRules, RepricingTransportStopsWhenTheNotesLinesCannotBeRead)
{
    addNote("T1", rt::dayNumber(2024, 3, 1), 0, 0, 0, 0);
    const MrDelNHRecord n = note("T1");
    ASSERT_TRUE(tradetest::addReconciliation(1, 23000));
    ACCESS_MrDelND().primeRecord();
    DELND().HAutoNumber = n.HAutoNumber;
    setText(DELND().DNNumber, "T1");
    DELND().PackNumber = 1;
    DELND().TransportCosts = 200.00;
    DELND().TransportVAT = 30.00;
    DELND().ReconNumber = 1;
    ASSERT_TRUE(ACCESS_MrDelND().insert());
    // The reconciliations are read first, then the lines to price.
    for (const int nth : {1, 2}) {
        SCOPED_TRACE(nth);
        int reads = 0;
        const rt::test::FailingReads failing([&reads, nth](const QByteArray &sql) {
            return sql.contains("FROM main.\"MRDELND\" WHERE \"HAutoNumber\" >= ") && ++reads == nth;
        });
        DELNH() = n;
        QString failure;
        EXPECT_FALSE(zrv05::repriceTransport(&failure));
        EXPECT_EQ(failing.failed(), 1);
        EXPECT_FALSE(failure.isEmpty());
        ACCESS_MrDelND().file().clearBuffer();
        DELND().HAutoNumber = n.HAutoNumber;
        ASSERT_TRUE(ACCESS_MrDelND().tryFetch(DELND_HAUTONUMBERKEY));
        EXPECT_DOUBLE_EQ(rt::test::packed(DELND().TransportCosts), 200.00);
        EXPECT_EQ(tradetest::storedAmountDue(1), QStringLiteral("230.00"));
    }
}

} // namespace
