// A sales advice and the re-post of its note are one write: a helper process writes an advice
// and is killed before its note is re-posted, or left to finish; either way the data set is whole
// and every line and note totals exactly the advices stored.
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include "base/dictionary/repostonesalesadvice.h"
#include "base/dictionary/tests/dictionarytestsupport.h"
#include "base/dictionary/tradefiles.h"
#include "deliveries/sales/advicerules.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/language.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/testsupport/integrity.h"
#include "runtime/testsupport/hang.h"

using dicttest::setText;

namespace {

// Keeps the three delivery files open around each test, on a data set that belongs to the fixture.
// The helpers work through the shared record buffers, so each call to note() or line() replaces
// what DELNH() or DELND() held.
class AdviceWrites : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (rt::FileManager *f : {&ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv()})
            ASSERT_TRUE(f->open());
    }
    void TearDown() override
    {
        // Runs before m_dataSet is destroyed, so the files are closed while their data set still
        // exists.
        for (rt::FileManager *f : {&ACCESS_MrSAdv(), &ACCESS_MrDelND(), &ACCESS_MrDelNH()})
            f->close();
    }
    // Returns a copy, which later reads into the buffer do not change, and also leaves the note in
    // DELNH(). A number not on file fails the test without stopping it.
    static MrDelNHRecord note(const char *number)
    {
        ACCESS_MrDelNH().file().clearBuffer();
        setText(DELNH().DNNumber, number);
        EXPECT_TRUE(ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY)) << number;
        return DELNH();
    }
    static MrDelNDRecord line(qint32 item)
    {
        ACCESS_MrDelND().file().clearBuffer();
        DELND().ItemAutoNumber = item;
        EXPECT_TRUE(ACCESS_MrDelND().fetch(DELND_ITEMAUTONUMBERKEY)) << item;
        return DELND();
    }
    dicttest::DataSet m_dataSet;
};

TEST_F(AdviceWrites, AnAdviceAndItsNotesTotalsAreStoredTogetherOrNotAtAll)
{
    // K1 is killed and must show zeros everywhere; K2 finishes and must show 70 sold for 640 from
    // one advice.
    const struct
    {
        const char *note;
        bool killed;
        double sold, income;   // what the line and the note show afterwards
        int advices;
    } cases[] = {{"K1", true, 0, 0, 0}, {"K2", false, 70, 640, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.note);
        ACCESS_MrDelNH().primeRecord();
        setText(DELNH().DNNumber, c.note);
        ASSERT_TRUE(ACCESS_MrDelNH().insert());
        // Read after the insert and kept in a local, since the helper needs this number and the
        // buffer is used again.
        const quint32 header = DELNH().HAutoNumber;
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = header;
        setText(DELND().DNNumber, c.note);
        DELND().QtyLoaded = 100;
        ASSERT_TRUE(ACCESS_MrDelND().insert());
        const qint32 item = DELND().ItemAutoNumber;
        (void)note(c.note);
        // The note() call above is made only to load the note into DELNH(). No advice exists for
        // the line yet.
        ASSERT_TRUE(REPOSTONESALESADVICE());

        QProcess helper;
        // Resolves the link to the running test program, so the helper is found beside it whatever
        // the current directory is.
        helper.setProgram(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()
                          + QStringLiteral("/deliveries_advice_helper"));
        helper.setArguments({m_dataSet.path(), QString::number(header), QString::number(item)});
        helper.start();
        ASSERT_TRUE(helper.waitForStarted(rt::test::HangMs));
        // Output can arrive in pieces, so this waits until a whole line is there. If the helper
        // exits early the wait fails and its error output is shown.
        while (!helper.canReadLine())
            ASSERT_TRUE(helper.waitForReadyRead(rt::test::HangMs)) << helper.readAllStandardError().toStdString();
        // From here the helper is blocked on its input, still inside the callback that inserts the
        // advice.
        ASSERT_EQ(helper.readLine().trimmed(), "WRITTEN");
        if (c.killed) {
            helper.kill();   // SIGKILL, between the advice and the re-post of its note
            // The process must be gone before the data set is examined.
            ASSERT_TRUE(helper.waitForFinished(10000));
        } else {
            // The newline completes the line the helper is waiting for.
            helper.write("go\n");
            ASSERT_TRUE(helper.waitForFinished(rt::test::HangMs));
            // The helper returns 0 only when the outcome was Written; any other outcome gives 4.
            ASSERT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
        }

        EXPECT_EQ(rt::test::integrityCheck(m_dataSet.path()), "ok");
        zrv05::AdviceTotals advices;
        // Sums the stored advices of this line alone, so K1 cannot affect K2. The line and the
        // note are then compared with these sums.
        ASSERT_TRUE(zrv05::sumAdvices(item, &advices));
        EXPECT_EQ(advices.count, c.advices);
        EXPECT_DOUBLE_EQ(advices.sold, c.sold);
        EXPECT_DOUBLE_EQ(advices.sales, c.income);
        const MrDelNDRecord l = line(item);
        EXPECT_DOUBLE_EQ(double(l.QtySold), advices.sold);
        EXPECT_DOUBLE_EQ(double(l.SalesIncome), advices.sales);
        // The note has a single line, so its totals must equal that line's.
        const MrDelNHRecord n = note(c.note);
        EXPECT_DOUBLE_EQ(double(n.UnitsSold), advices.sold);
        EXPECT_DOUBLE_EQ(double(n.TotalSales), advices.sales);
    }
}

// Line of note D1 open in the sales advices at this station; another station, a connection of its
// own, deletes the line. The advice's save writes nothing and says which line is gone, once, in
// the user's language; no advice is left under no line.
TEST_F(AdviceWrites, AnAdviceForALineAnotherStationDeletedIsNotWritten)
{
    rt::RecordingErrorSink sink;
    rt::ErrorHandler handler;
    handler.setSink(sink.sink());
    rt::ErrorHandler *before = ACCESS_MrSAdv().errorHandler();
    ACCESS_MrSAdv().setErrorHandler(&handler);
    const qint16 language = rt::languageNumber();
    for (const auto &[number, words] :
         {std::pair{"D1", "The line of delivery note D1 was deleted by another station."},
          std::pair{"D2", "Die reël van afleweringsbrief D2 is deur 'n ander werkstasie geskrap."}}) {
        SCOPED_TRACE(number);
        sink.clear();
        ACCESS_MrDelNH().primeRecord();
        setText(DELNH().DNNumber, number);
        ASSERT_TRUE(ACCESS_MrDelNH().insert());
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = DELNH().HAutoNumber;
        setText(DELND().DNNumber, number);
        DELND().QtyLoaded = 100;
        ASSERT_TRUE(ACCESS_MrDelND().insert());
        // The line as this station last saw it, copied before the other station deletes it.
        const MrDelNDRecord shown = DELND();
        {
            dicttest::ProcedureThread other(3);
            ASSERT_TRUE(RELATE_MrDelND().open());
            ACCESS_MrDelND().file().clearBuffer();
            DELND().ItemAutoNumber = shown.ItemAutoNumber;
            ASSERT_TRUE(ACCESS_MrDelND().fetch(DELND_ITEMAUTONUMBERKEY));
            ASSERT_TRUE(RELATE_MrDelND().deleteRecord());
            RELATE_MrDelND().close();
        }
        // Set just before the write and put back right after it, ahead of the checks.
        rt::languageNumber() = qint16(std::string(number) == "D1" ? 1 : 2);
        ACCESS_MrSAdv().primeRecord();
        std::memcpy(SADV().DNNumber, shown.DNNumber, sizeof SADV().DNNumber);
        SADV().ItemAutoNumber = shown.ItemAutoNumber;
        SADV().QtySold = 70;
        SADV().SalesIncome = 640;
        // Puts the deleted line back in the buffer, as if it were still open here.
        DELND() = shown;
        const bool written = zrv05::writeAdviceRow(0);
        rt::languageNumber() = language;
        EXPECT_FALSE(written);
        // Asserted, because the next check reads the first message.
        ASSERT_EQ(sink.messages().size(), 1u);
        EXPECT_EQ(sink.messages()[0].text, QString::fromUtf8(words));
        zrv05::AdviceTotals advices;
        ASSERT_TRUE(zrv05::sumAdvices(shown.ItemAutoNumber, &advices));
        EXPECT_EQ(advices.count, 0);
        // Counts the whole file, so an advice stored under some other line would show too.
        EXPECT_EQ(ACCESS_MrSAdv().file().records(), 0);
    }
    ACCESS_MrSAdv().setErrorHandler(before);
}

} // namespace
