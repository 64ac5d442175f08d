/*
 * Opens the trade record files around each test and fills them through small builders. Each
 * builder primes its file's shared record buffer, sets fields there and inserts the record; the
 * builders that return a number read it from that buffer after the insert. A later call on the
 * same file overwrites the buffer, so tests keep the returned number.
 */
#include "tradefixture.h"

#include <vector>

#include "runtime/records/references.h"

namespace tradetest {

namespace {

// The files the rules read and write, on the calling thread.
std::vector<rt::FileManager *> usedFiles()
{
    return {&ACCESS_MrVat(), &ACCESS_MrAccs(), &ACCESS_MrMDed(), &ACCESS_MrPack(), &ACCESS_MrTranCo(),
            &ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv(), &ACCESS_MrPayD(), &ACCESS_MrSpec()};
}

} // namespace

void TradeTest::SetUp()
{
    // A failed open ends SetUp at once; GoogleTest then skips the test body but still runs
    // TearDown, which closes the whole list.
    for (rt::FileManager *file : usedFiles())
        ASSERT_TRUE(file->open());
}

void TradeTest::TearDown()
{
    for (rt::FileManager *file : usedFiles())
        file->close();
}

void TradeTest::addVat(const char *code, float rate)
{
    ACCESS_MrVat().primeRecord();
    setText(VAT().VatCode, code);
    VAT().VatRate = rate;
    // ASSERT leaves only this builder: the failure is recorded, but the calling test goes on.
    ASSERT_TRUE(ACCESS_MrVat().insert());
}

qint32 TradeTest::addAccount(const char *code, quint16 type)
{
    ACCESS_MrAccs().primeRecord();
    setText(ACCS().AccCode, code);
    setText(ACCS().Description, code);
    ACCS().TypeOfDeduction = type;
    // EXPECT, because ASSERT's bare return does not compile in a function that returns a value.
    EXPECT_TRUE(ACCESS_MrAccs().insert());
    return ACCS().AccNumber;
}

void TradeTest::addDeduction(qint32 market, quint32 crop, quint16 sequence, qint32 account, const char *amount,
                             quint8 deductType)
{
    ACCESS_MrMDed().primeRecord();
    MDED().MarketNumber = market;
    MDED().CropNumber = crop;
    MDED().SequenceNumber = sequence;
    MDED().AccNumber = account;
    MDED().DeductType = deductType;
    // Kept to six decimals, so "1.5" is stored as 1.500000; a failed conversion returns before the
    // insert.
    ASSERT_TRUE(money(amount).toPackedBcd(MDED().Amount, 8, 6));
    // Markets, crops and accounts the rules are tested without (a deduction of an account gone
    // among them, as older data may hold).
    const rt::ReferencesNotChecked unchecked;
    ASSERT_TRUE(ACCESS_MrMDed().insert());
}

quint32 TradeTest::addPack(double units)
{
    ACCESS_MrPack().primeRecord();
    PACK().Units = units;
    EXPECT_TRUE(ACCESS_MrPack().insert());
    return PACK().PackNumber;
}

void TradeTest::addTariff(quint32 transporter, qint32 market, quint32 crop, quint32 pack, int from, int to,
                          const char *cost, const char *vatCode, const char *vatStatus)
{
    ACCESS_MrTranCo().primeRecord();
    MrTranCoRecord &t = TRCO();
    t.TransportNumber = transporter;
    t.MarketNumber = market;
    t.CropNumber = crop;
    t.PackNumber = pack;
    t.FromDate = from;
    t.ToDate = to;
    ASSERT_TRUE(money(cost).toPackedBcd(t.Cost, 7, 2));
    setText(t.VatCode, vatCode);
    setText(t.VatStatus, vatStatus);
    // The tariffs name transporters, markets and packs the pricing tests never store.
    const rt::ReferencesNotChecked unchecked;
    // The guard must be declared before this insert and lasts until the function returns.
    ASSERT_TRUE(ACCESS_MrTranCo().insert());
}

quint32 TradeTest::addNote(const char *number, double sales, double deductions, double paid)
{
    ACCESS_MrDelNH().primeRecord();
    setText(DELNH().DNNumber, number);
    DELNH().TotalSales = sales;
    DELNH().ProvDeductions = deductions;
    // TotalOutstanding is not worked out here from the three amounts.
    DELNH().TotalPaid = paid;
    EXPECT_TRUE(ACCESS_MrDelNH().insert());
    return DELNH().HAutoNumber;
}

MrDelNHRecord TradeTest::storedNote(const char *number)
{
    // Only the key field is filled before the fetch looks the note up by it.
    ACCESS_MrDelNH().file().clearBuffer();
    setText(DELNH().DNNumber, number);
    EXPECT_TRUE(ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY)) << number;
    // Returned by value, so the caller's copy survives later changes to the buffer.
    return DELNH();
}

rt::Decimal TradeTest::outstanding(const MrDelNHRecord &note)
{
    return rt::Decimal::fromPackedBcd(note.TotalOutstanding, 7, 2);
}

rt::Decimal TradeTest::money(const char *text)
{
    // The text must parse as a decimal, since the result is dereferenced directly.
    return *rt::Decimal::fromString(QString::fromLatin1(text));
}

} // namespace tradetest
