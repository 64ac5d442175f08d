// Payments with another station: a station killed after a line's OK and before its payment's
// OK leaves a payment whose header agrees with its lines and costs; a payment held as being
// entered by another program is seen as such until that program dies, and loses nothing to a
// delete here; a line or cost of a payment another station deleted is refused; a save that meets
// another station's transaction says to try again, in the user's language, and writes nothing.
#include <cstring>
#include <functional>
#include <iterator>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "runtime/core/decimal.h"

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/tests/dictionarytestsupport.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/paymententry.h"
#include "base/trade/pricingrules.h"
#include "deliveries/paymentprocedures.h"
#include "deliveries/payments/paymentrules.h"
#include "deliveries/tests/paymentstation.h"
#include "masterdata/tests/masterdatafixture.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/picture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/integrity.h"
#include "runtime/testsupport/restore.h"

using dicttest::setText;

namespace {

std::vector<rt::FileManager *> files()
{
    return {&ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv(), &ACCESS_MrPayH(), &ACCESS_MrPayD(),
            &ACCESS_MrPayC(), &ACCESS_MrMark(), &ACCESS_MrMDed(), &ACCESS_MrAccs(), &ACCESS_MrVat(), &ACCESS_MrPack()};
}

using paytest::Station;

// Runs `write` in English and in Afrikaans: each time it writes nothing, refused for `why` in the
// words given for the language.
void expectRefusedInEachLanguage(const std::function<zrv05::PaymentResult()> &write, zrv05::PaymentRefusal why,
                                 const char *english, const char *afrikaans)
{
    const rt::test::Restore language(GLO_LANGUAGENO());
    for (const auto &[number, text] : {std::pair{qint16(1), english}, std::pair{qint16(2), afrikaans}}) {
        SCOPED_TRACE(testing::Message() << "language " << number);
        GLO_LANGUAGENO() = number;
        const zrv05::PaymentResult r = write();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.refused, why);
        EXPECT_EQ(zrv05::refusalText(r), QString::fromUtf8(text));
    }
}

class PaymentStations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (rt::FileManager *f : files())
            ASSERT_TRUE(f->open());
        ACCESS_MrDelNH().primeRecord();
        setText(DELNH().DNNumber, "N1");
        DELNH().TotalSales = 640;
        DELNH().UnitsSold = 20;
        ASSERT_TRUE(ACCESS_MrDelNH().insert());
        // Account 1, which the costs here are booked to.
        ACCESS_MrAccs().primeRecord();
        setText(ACCS().AccCode, "COST");
        ASSERT_TRUE(ACCESS_MrAccs().insert());
        ASSERT_EQ(ACCS().AccNumber, 1);
        // The payment's form writes its header when the first line is about to be saved.
        ACCESS_MrPayH().primeRecord();
        setText(PAYH().Reference, "EFT9");
        ASSERT_TRUE(ACCESS_MrPayH().insert());
        m_payment = PAYH().PayAutoNumber;
    }
    void TearDown() override
    {
        for (rt::FileManager *f : files())
            f->close();
    }
    MrPayHRecord header() const
    {
        ACCESS_MrPayH().file().clearBuffer();
        PAYH().PayAutoNumber = m_payment;
        EXPECT_TRUE(ACCESS_MrPayH().fetch(PAYH_PAYAUTONUMBERKEY));
        return PAYH();
    }

    // Another station: `sql` run over a connection of its own.
    static void otherStation(const char *sql)
    {
        EXPECT_EQ(rt::test::runAsAnotherStation(ACCESS_MrPayH().file().databasePath(), sql), QString());
    }

    dicttest::DataSet m_dataSet;
    qint32 m_payment = 0;
};

TEST_F(PaymentStations, AStationKilledBeforeItsPaymentsOkLeavesTheHeaderAgreeingWithItsLines)
{
    Station b(m_dataSet.path(), {QStringLiteral("line"), QString::number(m_payment), QStringLiteral("N1"),
                                 QStringLiteral("340"), QStringLiteral("10"), QStringLiteral("20")});
    ASSERT_EQ(b.line(), "SAVED");
    b.kill();

    EXPECT_EQ(rt::test::integrityCheck(m_dataSet.path()), "ok");
    ACCESS_MrDelNH().file().clearBuffer();
    setText(DELNH().DNNumber, "N1");
    ASSERT_TRUE(ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY));
    EXPECT_DOUBLE_EQ(double(DELNH().TotalPaid), 340);
    const MrPayHRecord h = header();
    EXPECT_DOUBLE_EQ(double(h.GrossAmount), 340);
    EXPECT_DOUBLE_EQ(double(h.NoOfItems), 10);
    EXPECT_DOUBLE_EQ(double(h.TotalAdjustments), 20);
    EXPECT_DOUBLE_EQ(double(h.NettIncome), 320);
    ACCESS_MrPayD().file().clearBuffer();
    PAYD().PayAutoNumber = m_payment;
    ACCESS_MrPayD().file().setFromBuffer(PAYD_KEYAUTONUMBER);
    ASSERT_TRUE(ACCESS_MrPayD().next());
    EXPECT_DOUBLE_EQ(double(PAYD().NettAmount), 320);
}

TEST_F(PaymentStations, APaymentIsBeingEnteredWhileAnotherProgramHoldsItAndNotOnceThatProgramDies)
{
    using zrv01::trade::PaymentHold;
    EXPECT_EQ(zrv01::trade::paymentBeingEntered(ACCESS_MrPayH().file(), m_payment), PaymentHold::Free);
    Station b(m_dataSet.path(), {QStringLiteral("enter"), QString::number(m_payment)});
    ASSERT_EQ(b.line(), "HELD");
    EXPECT_EQ(zrv01::trade::paymentBeingEntered(ACCESS_MrPayH().file(), m_payment), PaymentHold::Entered);
    EXPECT_EQ(zrv01::trade::paymentBeingEntered(ACCESS_MrPayH().file(), m_payment + 1), PaymentHold::Free);
    b.kill();
    EXPECT_EQ(zrv01::trade::paymentBeingEntered(ACCESS_MrPayH().file(), m_payment), PaymentHold::Free);

    // Within one program, another window's hold counts as well, and a window's own does not.
    {
        zrv01::trade::PaymentEntry window;
        QString why;
        ASSERT_TRUE(window.hold(ACCESS_MrPayH().file(), m_payment, &why)) << why.toStdString();
        EXPECT_EQ(zrv01::trade::paymentBeingEntered(ACCESS_MrPayH().file(), m_payment), PaymentHold::Entered);
        EXPECT_EQ(zrv01::trade::paymentBeingEntered(ACCESS_MrPayH().file(), m_payment, &window), PaymentHold::Free);
    }
    EXPECT_EQ(zrv01::trade::paymentBeingEntered(ACCESS_MrPayH().file(), m_payment), PaymentHold::Free);
}

// Another station holds a write transaction on the data set while Auto makes a line's costs: the
// user is told to try again in the program's language, and nothing is written.
TEST_F(PaymentStations, ASaveThatMeetsAnotherStationsLockSaysTryAgainInTheUsersLanguage)
{
    const struct
    {
        qint16 language;
        const char *text;
    } cases[] = {
        {1, "Another window or user is saving. Try again."},
        {2, "'n Ander venster of gebruiker is besig om te stoor. Probeer weer."},
    };
    ACCESS_MrMark().primeRecord();
    ASSERT_TRUE(ACCESS_MrMark().insert());
    const qint32 market = MARK().MarketNumber;
    ACCESS_MrDelNH().file().clearBuffer();
    setText(DELNH().DNNumber, "N1");
    ASSERT_TRUE(ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY));
    DELNH().MarketNumber = market;
    ASSERT_TRUE(ACCESS_MrDelNH().update());
    ACCESS_MrAccs().primeRecord();
    setText(ACCS().AccCode, "FIX");
    ACCS().TypeOfDeduction = 1;
    ASSERT_TRUE(ACCESS_MrAccs().insert());
    ACCESS_MrMDed().file().clearBuffer();
    MDED().MarketNumber = market;
    MDED().AccNumber = ACCS().AccNumber;
    ASSERT_TRUE(rt::Decimal::fromInt(25).toPackedBcd(MDED().Amount, 8, 6));
    ASSERT_TRUE(ACCESS_MrMDed().insert());
    ACCESS_MrPayD().file().clearBuffer();
    PAYD().PayAutoNumber = m_payment;
    setText(PAYD().DnNumber, "N1");
    PAYD().AmountPaid = 100;
    QString why;
    ASSERT_EQ(zrv05::savePaymentLine({}, &why), PaymentPosting::Posted) << why.toStdString();
    const MrPayDRecord line = PAYD();
    (void)header();

    Station b(m_dataSet.path(), {QStringLiteral("lock")});
    ASSERT_EQ(b.line(), "LOCKED");
    const rt::test::Restore language(GLO_LANGUAGENO());
    rt::RecordingErrorSink sink;
    rt::ErrorHandler::setDefaultSink(sink.sink());
    mdtest::MessageBoxes boxes;   // no other box may show
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        GLO_LANGUAGENO() = c.language;
        rt::setPictureLanguage(c.language);
        sink.clear();
        PAYD() = line;
        AUTOCOSTS();
        EXPECT_EQ(sink.messages().size(), 1u) << boxes.shown().join(QLatin1Char('/')).toStdString();
        if (!sink.messages().empty()) {
            EXPECT_EQ(sink.messages()[0].text, c.text);
        }
    }
    rt::ErrorHandler::setDefaultSink({});
    rt::setPictureLanguage(1);
    EXPECT_EQ(boxes.count(), 0) << boxes.shown().join(QLatin1Char('/')).toStdString();
    b.kill();
    ACCESS_MrPayC().file().clearBuffer();
    PAYC().PayAutoNumber = m_payment;
    ACCESS_MrPayC().file().setFromBuffer(PAYC_PAYAUTOKEY);
    EXPECT_FALSE(ACCESS_MrPayC().next() && PAYC().PayAutoNumber == m_payment);
}

} // namespace

namespace {

// Station B enters payment EFT9: a line of 340.00 for N1 and a cost of 20.00 saved, its form
// still open. Here, a delete of the whole payment (as from N1's payments), of its line and of its
// cost is each refused with words saying it is being entered there, in English and Afrikaans, and
// changes nothing: N1 still counts 340.00 paid. B's form goes on as before: its next line of
// 340.00 is saved, and N1 counts 680.00.
TEST_F(PaymentStations, APaymentOpenAtAnotherStationLosesNothingToADeleteHereAndGoesOnThere)
{
    Station b(m_dataSet.path(), {QStringLiteral("line"), QString::number(m_payment), QStringLiteral("N1"),
                                 QStringLiteral("340"), QStringLiteral("10"), QStringLiteral("20")});
    ASSERT_EQ(b.line(), "SAVED");
    auto readLine = [this] {
        ACCESS_MrPayD().file().clearBuffer();
        PAYD().PayAutoNumber = m_payment;
        ACCESS_MrPayD().file().setFromBuffer(PAYD_KEYAUTONUMBER);
        return ACCESS_MrPayD().next() && PAYD().PayAutoNumber == m_payment;
    };
    auto readCost = [this] {
        ACCESS_MrPayC().file().clearBuffer();
        PAYC().PayAutoNumber = m_payment;
        ACCESS_MrPayC().file().setFromBuffer(PAYC_PAYAUTOKEY);
        return ACCESS_MrPayC().next() && PAYC().PayAutoNumber == m_payment;
    };
    const std::function<zrv05::PaymentResult()> deletes[] = {
        [this] { return zrv05::deleteWholePayment(m_payment); },
        [&] { return readLine() ? zrv05::deletePaymentLine() : zrv05::PaymentResult{}; },
        [&] { return readCost() ? zrv05::deleteCost() : zrv05::PaymentResult{}; },
    };
    for (size_t i = 0; i < std::size(deletes); ++i) {
        SCOPED_TRACE(testing::Message() << "delete " << i);
        expectRefusedInEachLanguage(deletes[i], zrv05::PaymentRefusal::BeingEntered,
                                    "Payment EFT9 is being entered at another window or station. Nothing was changed.",
                                    "Betaling EFT9 word by 'n ander venster of werkstasie ingevoer. Niks is verander "
                                    "nie.");
    }
    EXPECT_TRUE(readLine());
    EXPECT_TRUE(readCost());
    EXPECT_DOUBLE_EQ(double(header().GrossAmount), 340);
    ACCESS_MrDelNH().file().clearBuffer();
    setText(DELNH().DNNumber, "N1");
    ASSERT_TRUE(ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY));
    EXPECT_DOUBLE_EQ(double(DELNH().TotalPaid), 340);

    b.go();
    EXPECT_EQ(b.line(), "SAVED");
    EXPECT_EQ(b.line(), "DONE");
    ASSERT_TRUE(ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY));
    EXPECT_DOUBLE_EQ(double(DELNH().TotalPaid), 680);
    EXPECT_DOUBLE_EQ(double(header().GrossAmount), 680);
}

// Station B deletes payment EFT9 whole while it has no line yet, and no form holds it. Here its
// form goes on as if it were there: a line of 340.00 for N1 is refused as its payment is gone, and
// so are a cost and Auto's costs, in English and Afrikaans; nothing is written: N1 counts nothing
// paid, and no line or cost names EFT9's number.
TEST_F(PaymentStations, ALineACostOrAutoOfAPaymentNoLongerOnFileIsRefused)
{
    const MrPayHRecord entered = header();
    Station b(m_dataSet.path(), {QStringLiteral("delete"), QString::number(m_payment)});
    ASSERT_EQ(b.line(), "DELETED");

    PAYH() = entered;
    ACCESS_MrPayD().file().clearBuffer();
    PAYD().PayAutoNumber = m_payment;
    setText(PAYD().DnNumber, "N1");
    PAYD().AmountPaid = 340;
    PAYD().QtyPaid = 10;
    PAYD().DetailCostNumber = 1;
    const MrPayDRecord line = PAYD();
    QString why;
    EXPECT_EQ(zrv05::savePaymentLine({}, &why), PaymentPosting::PaymentMissing) << why.toStdString();

    const std::function<zrv05::PaymentResult()> writes[] = {
        [&] {
            ACCESS_MrPayC().file().clearBuffer();
            PAYC().PayAutoNumber = m_payment;
            setText(PAYC().DnNumber, "N1");
            PAYC().DetailCostNumber = 1;
            PAYC().AccNumber = 1;
            PAYC().CostAmount = 20;
            return zrv05::writeCost(true);
        },
        [&] {
            PAYD() = line;
            return zrv05::writeGeneratedCosts({zrv05::GeneratedCost{1, 25, QString(), 0}});
        },
    };
    for (size_t i = 0; i < std::size(writes); ++i) {
        SCOPED_TRACE(testing::Message() << "write " << i);
        expectRefusedInEachLanguage(
            [&] {
                PAYH() = entered;
                return writes[i]();
            },
            zrv05::PaymentRefusal::Gone,
            "Payment EFT9 is no longer on file: another window or station has deleted it. Nothing was changed.",
            "Betaling EFT9 is nie meer op lêer nie: 'n ander venster of werkstasie het dit geskrap. Niks is verander "
            "nie.");
    }

    ACCESS_MrDelNH().file().clearBuffer();
    setText(DELNH().DNNumber, "N1");
    ASSERT_TRUE(ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY));
    EXPECT_DOUBLE_EQ(double(DELNH().TotalPaid), 0);
    ACCESS_MrPayD().file().clearBuffer();
    PAYD().PayAutoNumber = m_payment;
    ACCESS_MrPayD().file().setFromBuffer(PAYD_KEYAUTONUMBER);
    EXPECT_FALSE(ACCESS_MrPayD().next() && PAYD().PayAutoNumber == m_payment);
    ACCESS_MrPayC().file().clearBuffer();
    PAYC().PayAutoNumber = m_payment;
    ACCESS_MrPayC().file().setFromBuffer(PAYC_PAYAUTOKEY);
    EXPECT_FALSE(ACCESS_MrPayC().next() && PAYC().PayAutoNumber == m_payment);
}

} // namespace

namespace {

// Station B's form holds payment EFT9 as being entered. A form here does not open it: one form at
// a time enters a payment, and the user is told in the words of a payment being entered
// elsewhere, in English and Afrikaans. Once B's form has closed, it opens here.
TEST_F(PaymentStations, APaymentAFormHoldsAtAnotherStationDoesNotOpenInAFormHere)
{
    Station b(m_dataSet.path(), {QStringLiteral("enter"), QString::number(m_payment)});
    ASSERT_EQ(b.line(), "HELD");
    zrv01::trade::PaymentEntry form;
    expectRefusedInEachLanguage([&] { return zrv05::holdForEntry(form, m_payment); },
                                zrv05::PaymentRefusal::BeingEntered,
                                "Payment EFT9 is being entered at another window or station. Nothing was changed.",
                                "Betaling EFT9 word by 'n ander venster of werkstasie ingevoer. Niks is verander nie.");
    EXPECT_EQ(form.payment(), 0);
    b.kill();
    zrv01::trade::PaymentEntry here;
    EXPECT_TRUE(zrv05::holdForEntry(here, m_payment).ok);
    // And now B's form is the one that does not open it.
    Station c(m_dataSet.path(), {QStringLiteral("enter"), QString::number(m_payment)});
    EXPECT_EQ(c.line(), "REFUSED");
}

// A second form on payment EFT9, which a form at station B holds, is refused at once: it does not
// try again for a second, which is only for two forms that asked at the same moment.
TEST_F(PaymentStations, AFormOnAPaymentHeldAtAnotherStationIsRefusedAtOnce)
{
    Station b(m_dataSet.path(), {QStringLiteral("enter"), QString::number(m_payment)});
    ASSERT_EQ(b.line(), "HELD");
    for (int time = 0; time < 3; ++time) {
        zrv01::trade::PaymentEntry form;
        EXPECT_FALSE(zrv05::holdForEntry(form, m_payment).ok);
        EXPECT_EQ(form.looks(), 1) << "it tried again";
    }
}

// A cost of EFT9's line for N1 read by its list, then another station moves it to another place
// in its file (as a rebuild of the file does), or changes its amount. Its delete finds the cost by
// what it is, not by the place it was read at: moved, it goes; changed, it stays and nothing is
// deleted.
TEST_F(PaymentStations, ACostsDeleteFindsItsCostByWhatItIs)
{
    ACCESS_MrPayD().file().clearBuffer();
    PAYD().PayAutoNumber = m_payment;
    setText(PAYD().DnNumber, "N1");
    PAYD().AmountPaid = 100;
    QString why;
    ASSERT_EQ(zrv05::savePaymentLine({}, &why), PaymentPosting::Posted) << why.toStdString();
    const MrPayDRecord line = PAYD();
    const struct
    {
        const char *what, *sql;
        bool deleted;
    } cases[] = {
        {"moved", "UPDATE MRPAYC SET rowid = rowid + 100", true},
        {"changed", "UPDATE MRPAYC SET CostAmount = 25", false},
    };
    auto costs = [this] {
        QStringList all;
        ACCESS_MrPayC().file().clearBuffer();
        PAYC().PayAutoNumber = m_payment;
        ACCESS_MrPayC().file().setFromBuffer(PAYC_PAYAUTOKEY);
        while (ACCESS_MrPayC().next() && PAYC().PayAutoNumber == m_payment)
            all << QString::number(PAYC().CostAmount);
        return all;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ACCESS_MrPayC().file().clearBuffer();
        PAYC().PayAutoNumber = m_payment;
        std::memcpy(PAYC().DnNumber, line.DnNumber, sizeof line.DnNumber);
        PAYC().DetailCostNumber = line.DetailCostNumber;
        PAYC().AccNumber = 1;
        PAYC().CostAmount = 20;
        ASSERT_TRUE(zrv05::writeCost(true).ok);
        ASSERT_EQ(costs(), QStringList{"20"});
        // Read as the costs list reads it.
        ACCESS_MrPayC().file().clearBuffer();
        PAYC().PayAutoNumber = m_payment;
        ACCESS_MrPayC().file().setFromBuffer(PAYC_PAYAUTOKEY);
        ASSERT_TRUE(ACCESS_MrPayC().next());
        otherStation(c.sql);
        const zrv05::PaymentResult r = zrv05::deleteCost();
        EXPECT_EQ(r.ok, c.deleted) << r.reason.toStdString();
        EXPECT_EQ(costs(), c.deleted ? QStringList{} : QStringList{"25"});
        if (!c.deleted) {
            EXPECT_EQ(r.reason, QStringLiteral("This record was changed or deleted by another station."));
        }
        otherStation("DELETE FROM MRPAYC");
    }
}

// Note K1's advices sell 10 at 123.45 and 10 at 493.85 (6,173.00) on a market taking 5 %
// commission: 61.73 and 246.93, 308.66 deducted; the market also names an account no longer on
// file, which Auto says it cannot find. EFT9 pays 3,000.00 of it and EFT10 3,173.00, so each line
// completes the note's payment with the other on file. The program's Auto here, on EFT10, has
// worked its costs out (308.66, as EFT9 had booked nothing) and waits on its message; meanwhile
// Auto at station B books EFT9's 308.66. The write here finds that its figures no longer stand,
// writes nothing and says so: the note's payments book 308.66, not 617.32. Auto here once more
// books nothing more.
TEST_F(PaymentStations, TwoStationsAutoOnOneNoteBookItsDeductionsOnce)
{
    ACCESS_MrAccs().primeRecord();
    setText(ACCS().AccCode, "KOMM");
    ACCS().TypeOfDeduction = 2;
    ASSERT_TRUE(ACCESS_MrAccs().insert());
    const qint32 commission = ACCS().AccNumber;
    ACCESS_MrMark().primeRecord();
    setText(MARK().MarketCode, "KM");
    ASSERT_TRUE(ACCESS_MrMark().insert());
    const qint32 market = MARK().MarketNumber;
    ACCESS_MrMDed().file().clearBuffer();
    MDED().MarketNumber = market;
    MDED().CropNumber = 1;
    MDED().AccNumber = commission;
    MDED().SequenceNumber = 1;
    ASSERT_TRUE(rt::Decimal::fromInt(5).toPackedBcd(MDED().Amount, 8, 6));
    ASSERT_TRUE(ACCESS_MrMDed().insert());
    ACCESS_MrDelNH().primeRecord();
    setText(DELNH().DNNumber, "K1");
    DELNH().MarketNumber = market;
    DELNH().TotalSales = 6173;
    ASSERT_TRUE(ACCESS_MrDelNH().insert());
    // An account the market names that another station deleted since.
    ACCESS_MrAccs().primeRecord();
    setText(ACCS().AccCode, "GONE");
    ACCS().TypeOfDeduction = 2;
    ASSERT_TRUE(ACCESS_MrAccs().insert());
    MDED().AccNumber = ACCS().AccNumber;
    MDED().SequenceNumber = 2;
    ASSERT_TRUE(ACCESS_MrMDed().insert());
    const QString gone = QString::number(ACCS().AccNumber);
    otherStation("DELETE FROM MRACCS WHERE AccCode = 'GONE'");
    const MrDelNHRecord note = DELNH();
    for (const double price : {123.45, 493.85}) {
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = note.HAutoNumber;
        std::memcpy(DELND().DNNumber, note.DNNumber, sizeof note.DNNumber);
        DELND().CropNumber = 1;
        DELND().QtyLoaded = 10;
        ASSERT_TRUE(ACCESS_MrDelND().insert());
        ACCESS_MrSAdv().primeRecord();
        std::memcpy(SADV().DNNumber, note.DNNumber, sizeof note.DNNumber);
        SADV().ItemAutoNumber = DELND().ItemAutoNumber;
        SADV().QtySold = 10;
        SADV().PriceSold = price;
        SADV().SalesIncome = 10 * price;
        ASSERT_TRUE(ACCESS_MrSAdv().insert());
    }
    ACCESS_MrPayH().primeRecord();
    setText(PAYH().Reference, "EFT10");
    ASSERT_TRUE(ACCESS_MrPayH().insert());
    const qint32 other = PAYH().PayAutoNumber;
    MrPayDRecord otherLine{};
    for (const auto &[payment, amount] : {std::pair{m_payment, 3000.0}, std::pair{other, 3173.0}}) {
        ACCESS_MrPayD().file().clearBuffer();
        PAYD().PayAutoNumber = payment;
        setText(PAYD().DnNumber, "K1");
        PAYD().AmountPaid = amount;
        QString why;
        ASSERT_EQ(zrv05::savePaymentLine({}, &why), PaymentPosting::Posted) << why.toStdString();
        if (payment == other)
            otherLine = PAYD();
    }
    auto booked = [](qint32 payment) {
        double sum = 0;
        ACCESS_MrPayC().file().clearBuffer();
        PAYC().PayAutoNumber = payment;
        ACCESS_MrPayC().file().setFromBuffer(PAYC_PAYAUTOKEY);
        while (ACCESS_MrPayC().next() && PAYC().PayAutoNumber == payment)
            sum += PAYC().CostAmount;
        return zrv01::trade::cents(sum);
    };

    // B has worked EFT9's costs out (308.66, as EFT10 has booked nothing) and writes them once told.
    Station b(m_dataSet.path(), {QStringLiteral("auto"), QString::number(m_payment)});
    ASSERT_EQ(b.line(), "WORKED");
    // The user here reads each message; while the one about the missing account is up, B writes.
    QStringList shown;
    QString bSaid;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible())
                continue;
            shown << box->text();
            if (bSaid.isEmpty() && box->text().contains(QStringLiteral("Unable to find Account"))) {
                b.go();
                bSaid = b.line();
            }
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    user.start(5);
    auto autoHere = [&] {
        ACCESS_MrPayH().file().clearBuffer();
        PAYH().PayAutoNumber = other;
        ASSERT_TRUE(ACCESS_MrPayH().fetch(PAYH_PAYAUTONUMBERKEY));
        PAYD() = otherLine;
        AUTOCOSTS();
    };
    autoHere();
    EXPECT_EQ(bSaid, "WRITTEN");
    ASSERT_EQ(shown.size(), 2) << shown.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(shown[0], QStringLiteral("Unable to find Account # ") + gone);
    EXPECT_EQ(shown[1], QStringLiteral("Payment EFT10 was changed by another window or station meanwhile. Nothing was "
                                       "changed: look at it again and try again."));
    EXPECT_DOUBLE_EQ(booked(m_payment), 308.66);
    EXPECT_DOUBLE_EQ(booked(other), 0);

    // Once more, with B's costs on file: nothing more to book.
    autoHere();
    user.stop();
    EXPECT_DOUBLE_EQ(booked(m_payment) + booked(other), 308.66);
}

// Payment EFT9, with a line of 340.00 for N1, was not exported when the user at N1's payments was
// asked whether to delete it; meanwhile the export at station B has sent it to the accounting
// package. The delete finds that and leaves it, saying the payment was changed meanwhile, in
// English and Afrikaans: N1 still counts 340.00 paid.
TEST_F(PaymentStations, AWholeDeleteLeavesAPaymentExportedSinceTheUserWasAsked)
{
    ACCESS_MrPayD().file().clearBuffer();
    PAYD().PayAutoNumber = m_payment;
    setText(PAYD().DnNumber, "N1");
    PAYD().AmountPaid = 340;
    QString why;
    ASSERT_EQ(zrv05::savePaymentLine({}, &why), PaymentPosting::Posted) << why.toStdString();
    const MrPayHRecord shown = header();
    ASSERT_EQ(shown.Transferred, 0);

    Station b(m_dataSet.path(), {QStringLiteral("export"), QString::number(m_payment)});
    ASSERT_EQ(b.line(), "EXPORTED");
    expectRefusedInEachLanguage([&] { return zrv05::deleteWholePayment(m_payment, nullptr, &shown, false); },
                                zrv05::PaymentRefusal::Changed,
                                "Payment EFT9 was changed by another window or station meanwhile. Nothing was changed: "
                                "look at it again and try again.",
                                "Betaling EFT9 is intussen deur 'n ander venster of werkstasie verander. Niks is "
                                "verander nie: kyk weer daarna en probeer weer.");
    EXPECT_DOUBLE_EQ(double(header().GrossAmount), 340);
    ACCESS_MrDelNH().file().clearBuffer();
    setText(DELNH().DNNumber, "N1");
    ASSERT_TRUE(ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY));
    EXPECT_DOUBLE_EQ(double(DELNH().TotalPaid), 340);
    // Asked about as exported, it goes.
    EXPECT_TRUE(zrv05::deleteWholePayment(m_payment, nullptr, &shown, true).ok);
}

} // namespace
