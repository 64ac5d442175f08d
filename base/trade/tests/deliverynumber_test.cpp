// Delivery-note numbers from the program settings record: the first number of an empty file,
// prefixes, a number too long for its field, giving a number back, and two processes taking
// numbers at the same time.
#include <set>

#include <sqlite3.h>

#include <QFile>

#include <QFileInfo>
#include <QProcess>

#include "base/dictionary/tests/messageboxes.h"
#include "base/trade/deliverynumber.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/picture.h"
#include "tradefixture.h"
#include "runtime/testsupport/packed.h"
#include "runtime/testsupport/hang.h"

using dicttest::MessageBoxes;

using dicttest::setText;

namespace {

// The tests take delivery-note numbers with NEXTDELIVERYNUMBER and give them back with
// GIVEBACKDELIVERYNUMBER, then compare three places: the returned value, the text in
// DELNH().DNNumber and the counter stored in the settings record. The stored counter is the next
// number to hand out, so a call that writes "10" to the note returns 11 and leaves 11 on file. A
// test plants its settings with setSettings before taking a number, or plants none to see the
// record created. storedSettings reads through the file, because the RSPEC() buffer alone would
// not prove that anything was saved.
class DeliveryNumber : public tradetest::TradeTest
{
protected:
    // Returns a copy, so a later call that refills RSPEC() cannot change what a test is comparing.
    // The read itself overwrites that buffer. EXPECT is used because ASSERT needs a function
    // returning void.
    static MrSpecRecord storedSettings()
    {
        ACCESS_MrSpec().file().set(-1);
        EXPECT_TRUE(ACCESS_MrSpec().next());
        return RSPEC();
    }
    static void setSettings(const char *prefix, quint32 next)
    {
        ACCESS_MrSpec().primeRecord();
        setText(RSPEC().Prefix, prefix);
        RSPEC().DeliveryNumber = next;
        ASSERT_TRUE(ACCESS_MrSpec().insert());
    }
};

TEST_F(DeliveryNumber, AnEmptyFileStartsAtOneWithItsDefaults)
{
    ACCESS_MrDelNH().file().clearBuffer();
    // A value left over from another note: the call has to reset the header, so 0 is expected
    // below.
    DELNH().TranCode = 1;
    const std::optional<quint32> taken = NEXTDELIVERYNUMBER();
    ASSERT_TRUE(taken);
    // The returned value is the counter after taking, 2, while the note itself gets "1".
    EXPECT_EQ(*taken, 2u);
    EXPECT_EQ(dicttest::text(DELNH().DNNumber), QStringLiteral("1"));
    EXPECT_EQ(rt::test::packed(DELNH().DNDate), rt::today());
    EXPECT_EQ(rt::test::packed(DELNH().TranCode), 0);
    const MrSpecRecord spec = storedSettings();
    EXPECT_EQ(rt::test::packed(spec.DeliveryNumber), 2u);
    // No settings were planted, so these defaults can only come from the record that the call
    // itself added.
    EXPECT_EQ(rt::Decimal::fromPackedBcd(spec.PriceEvalUnits, 4, 2), money("0.05"));
    EXPECT_EQ(rt::test::packed(spec.PointsPerPrice), 1u);
    EXPECT_EQ(rt::test::packed(spec.TargetEvalUnits), 100u);
    EXPECT_EQ(rt::test::packed(spec.PointsPerTarget), 1u);
    EXPECT_EQ(ACCESS_MrSpec().file().records(), 1);
}

TEST_F(DeliveryNumber, ThePrefixWithoutItsBlanksComesFirst)
{
    const struct
    {
        const char *prefix;
        quint32 next;
        const char *number;
    } cases[] = {{"AB", 125, "AB125"}, {"", 7, "7"}, {"ABCDE", 12345, "ABCDE12345"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        // The added blanks imitate a prefix padded to its field: "AB" with three blanks and 125
        // must still give "AB125".
        EXPECT_EQ(zrv01::trade::deliveryNumberText(QString::fromLatin1(c.prefix) + QStringLiteral("   "), c.next),
                  QString::fromLatin1(c.number));
    }
    setSettings("AB", 125);
    ASSERT_TRUE(NEXTDELIVERYNUMBER());
    EXPECT_EQ(dicttest::text(DELNH().DNNumber), QStringLiteral("AB125"));
    EXPECT_EQ(rt::test::packed(storedSettings().DeliveryNumber), 126u);
}

TEST_F(DeliveryNumber, ANumberLongerThanItsFieldIsRefusedNotCut)
{
    // Five letters and six digits make 11 characters, one more than the longest number in the
    // table above.
    setSettings("ABCDE", 123456);
    // Has to exist before the call, so that the refusal's message box is recorded.
    MessageBoxes boxes;
    EXPECT_FALSE(NEXTDELIVERYNUMBER());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("ABCDE123456"))) << boxes.shown()[0].text.toStdString();
    EXPECT_EQ(dicttest::text(DELNH().DNNumber), QString());
    // A refusal uses up no number: the counter stays where it was.
    EXPECT_EQ(rt::test::packed(storedSettings().DeliveryNumber), 123456u);
}

TEST_F(DeliveryNumber, ANumberGoesBackOnlyWhileNobodyTookTheNext)
{
    setSettings("", 10);
    const std::optional<quint32> mine = NEXTDELIVERYNUMBER();
    ASSERT_TRUE(mine);
    // The call takes the returned value, 11, not the note's 10; it matches the stored counter,
    // which goes back to 10.
    EXPECT_TRUE(GIVEBACKDELIVERYNUMBER(*mine));
    EXPECT_EQ(rt::test::packed(storedSettings().DeliveryNumber), 10u);
    ASSERT_TRUE(NEXTDELIVERYNUMBER());
    EXPECT_EQ(dicttest::text(DELNH().DNNumber), QStringLiteral("10"));   // the same number again

    // Writes "11" and returns 12; the next call writes "12" and moves the counter to 13. Giving
    // back 12 must then fail, since a counter put back to 11 would hand out "12" a second time.
    const std::optional<quint32> first = NEXTDELIVERYNUMBER();
    ASSERT_TRUE(NEXTDELIVERYNUMBER());   // someone else takes the next one meanwhile
    EXPECT_FALSE(GIVEBACKDELIVERYNUMBER(*first));
    EXPECT_EQ(rt::test::packed(storedSettings().DeliveryNumber), 13u);
}

// Another connection holds a write transaction on the data set: taking a number says to try
// again in the user's language (no "Transaction Error"), takes none, and the next try takes it.
TEST_F(DeliveryNumber, ANumberWantedWhileAnotherStationSavesSaysTryAgainInTheUsersLanguage)
{
    setSettings("", 7);
    const struct
    {
        int language;
        const char *text;
    } cases[] = {
        {1, "Another window or user is saving. Try again."},
        {2, "'n Ander venster of gebruiker is besig om te stoor. Probeer weer."},
    };
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ACCESS_MrSpec().file().databasePath()).constData(), &other), SQLITE_OK);
    // IMMEDIATE takes SQLite's write lock at once; a plain BEGIN would hold nothing until its
    // first write, and the number could still be taken.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
    rt::RecordingErrorSink sink;
    rt::ErrorHandler::setDefaultSink(sink.sink());
    MessageBoxes boxes;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        rt::setPictureLanguage(c.language);
        // Emptied for each language, so that the count of one message belongs to this try alone.
        sink.clear();
        EXPECT_FALSE(NEXTDELIVERYNUMBER().has_value());
        EXPECT_EQ(sink.messages().size(), 1u);
        if (!sink.messages().empty()) {
            EXPECT_EQ(sink.messages()[0].text, c.text);
        }
    }
    rt::setPictureLanguage(1);
    // The language and the sink are process-wide, and the sink is a local object, so both are put
    // back before the test ends.
    rt::ErrorHandler::setDefaultSink({});
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text.toStdString();
    (void)sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(rt::test::packed(storedSettings().DeliveryNumber), 7u);
    EXPECT_TRUE(NEXTDELIVERYNUMBER().has_value());
}

TEST_F(DeliveryNumber, TwoProcessesTakingNumbersAtOnceNeverShareOne)
{
    setSettings("", 1);
    // Closed while the helpers work on the data set, and opened again below to read the final
    // counter.
    ACCESS_MrSpec().close();
    constexpr int perProcess = 150;
    // The helper program is looked for in the directory of the running test binary, whatever the
    // working directory is.
    const QString helper = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/trade_numbers_helper");
    QProcess a, b;
    // Both are started before either is waited for, so that their takings can overlap.
    for (QProcess *p : {&a, &b}) {
        p->setProgram(helper);
        p->setArguments({m_dataSet.path(), QString::number(perProcess)});
        p->start();
    }
    std::set<QString> numbers;
    int taken = 0;
    for (QProcess *p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(rt::test::HangMs));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        for (const QByteArray &line : p->readAllStandardOutput().split('\n')) {
            if (line.isEmpty())
                continue;
            ++taken;
            // insert reports false for a text already in the set, whichever process printed it
            // first.
            EXPECT_TRUE(numbers.insert(QString::fromLatin1(line)).second) << "taken twice: " << line.toStdString();
        }
    }
    EXPECT_EQ(taken, 2 * perProcess);
    ASSERT_TRUE(ACCESS_MrSpec().open());
    // Starting at 1, 300 takings must leave 301: a higher counter would mean a skipped number, a
    // lower one a lost update.
    EXPECT_EQ(rt::test::packed(storedSettings().DeliveryNumber), quint32(2 * perProcess + 1));
}

} // namespace
