// Payment rules. Every writing rule checks and writes inside one transaction over the files it
// changes and leaves its messages to the caller, after the transaction has ended.
#include "deliveries/payments/paymentrules.h"

#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/repostonesalesadvice.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/outstanding.h"
#include "base/trade/paymententry.h"
#include "base/trade/paymenttotals.h"
#include "base/trade/pricingrules.h"
#include "runtime/core/decimal.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace zrv05 {
namespace {

constexpr int LockSeconds = 1;
constexpr int DeductionAmountWidth = 8;   // MDed:Amount is DECIMAL 8,6
constexpr int DeductionAmountPlaces = 6;

template<size_t N>
QString textOf(const char (&field)[N])
{
    return QString::fromLatin1(field, int(N)).trimmed();
}

template<size_t N>
void putText(char (&field)[N], const QString &text)
{
    const QByteArray bytes = text.toLatin1().left(int(N));
    std::memset(field, ' ', N);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

QString reason()
{
    return rt::ThreadContext::current().errorText();
}

PaymentResult failed()
{
    PaymentResult r;
    r.reason = reason();
    return r;
}

bool useFiles(std::initializer_list<rt::FileManager *> files)
{
    for (rt::FileManager *f : files)
        if (!f->useFile())
            return false;
    return true;
}

// The files a payment's writes touch; one transaction covers their database.
std::vector<rt::RecordFile *> paymentFiles()
{
    return {&ACCESS_MrDelNH().file(), &ACCESS_MrDelND().file(), &ACCESS_MrSAdv().file(),
            &ACCESS_MrPayH().file(), &ACCESS_MrPayD().file(), &ACCESS_MrPayC().file()};
}

bool openPaymentFiles()
{
    return useFiles({&ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv(), &ACCESS_MrPayH(), &ACCESS_MrPayD(),
                     &ACCESS_MrPayC()});
}

bool fetchNote(const QString &number)
{
    ACCESS_MrDelNH().file().clearBuffer();
    putText(DELNH().DNNumber, number);
    return ACCESS_MrDelNH().tryFetch(DELNH_DNNUMBERKEY);
}

// Reads payment `payment`'s header into PAYH(); false when it is not on file or cannot be read.
bool fetchHeader(qint32 payment)
{
    ACCESS_MrPayH().file().clearBuffer();
    PAYH().PayAutoNumber = payment;
    return ACCESS_MrPayH().tryFetch(PAYH_PAYAUTONUMBERKEY);
}

using zrv01::trade::cents;
using zrv01::trade::PaymentEntry;
using zrv01::trade::PaymentHold;

// Payment `payment` as a refusal names it: its reference, or its number when it has none; taken
// from `header` when that is the payment, else from file. The thread's buffers are kept.
QString labelOf(qint32 payment, const MrPayHRecord *header = nullptr)
{
    MrPayHRecord h{};
    if (header && header->PayAutoNumber == payment) {
        h = *header;
    } else {
        const MrPayHRecord kept = PAYH();
        if (fetchHeader(payment))
            h = PAYH();
        PAYH() = kept;
    }
    const QString reference = textOf(h.Reference);
    return reference.isEmpty() ? QString::number(payment) : reference;
}

PaymentResult refused(PaymentRefusal why, const QString &payment, const QString &reason = QString())
{
    PaymentResult r;
    r.refused = why;
    r.payment = payment;
    r.reason = reason;
    return r;
}

// A refusal for a payment a form holds, or that cannot be told to be free; None when it is.
PaymentResult refusalOf(PaymentHold hold, qint32 payment, const QString &reason)
{
    switch (hold) {
    case PaymentHold::Free: break;
    case PaymentHold::Entered: return refused(PaymentRefusal::BeingEntered, labelOf(payment));
    case PaymentHold::Unknown: return refused(PaymentRefusal::Unknown, labelOf(payment), reason);
    }
    return PaymentResult{};
}

// Whether payment `payment`'s header is on file, in `onFile`; false (the thread's error status
// set) when it cannot be read. PAYH() is kept.
bool headerOnFile(qint32 payment, bool *onFile)
{
    const MrPayHRecord kept = PAYH();
    *onFile = fetchHeader(payment);
    const bool read = *onFile || ACCESS_MrPayH().file().errorCode() == rt::fileerror::NotFound;
    PAYH() = kept;
    return read;
}

// Visits the costs of payment `payment` (PAYC:PAYAUTOKEY order) while `visit` answers true.
template<typename Visit>
bool eachCost(qint32 payment, Visit visit)
{
    rt::RecordFile &file = ACCESS_MrPayC().file();
    file.clearBuffer();
    PAYC().PayAutoNumber = payment;
    file.setFromBuffer(PAYC_PAYAUTOKEY);
    while (ACCESS_MrPayC().next() && PAYC().PayAutoNumber == payment)
        if (!visit())
            return false;
    return true;
}

template<typename Visit>
bool eachLine(qint32 payment, Visit visit)
{
    rt::RecordFile &file = ACCESS_MrPayD().file();
    file.clearBuffer();
    PAYD().PayAutoNumber = payment;
    file.setFromBuffer(PAYD_KEYAUTONUMBER);
    while (ACCESS_MrPayD().next() && PAYD().PayAutoNumber == payment)
        if (!visit())
            return false;
    return true;
}

// Whether the last read of `file` failed rather than ran past the end.
bool readFailed(const rt::RecordFile &file)
{
    const int code = file.errorCode();
    return code != 0 && code != rt::fileerror::NoRecord && code != rt::fileerror::NotFound;
}

bool sameCostLine(const MrPayCRecord &cost, qint32 payment, const char (&dn)[10], qint32 link)
{
    return cost.PayAutoNumber == payment && cost.DetailCostNumber == link
           && textOf(cost.DnNumber).compare(textOf(dn), Qt::CaseInsensitive) == 0;
}

// The totals of payment `payment` from its lines and costs on file, inside the caller's
// transaction, by the one rule of a payment's totals (zrv01::trade::PaymentTotals): each line's
// nett amount := its own amount less its own costs and their VAT (a line from a payment file
// keeps the nett its file gave); the header's gross and item count, costs, their VAT, nett income
// and total mass follow. Every figure is taken in cents. A payment no longer on file is left
// alone. The thread's buffers are kept.
bool totalHeader(qint32 payment)
{
    const MrPayHRecord keptHeader = PAYH();
    const MrPayDRecord keptLine = PAYD();
    const MrPayCRecord keptCost = PAYC();
    auto done = [&](bool ok) {
        PAYH() = keptHeader;
        PAYD() = keptLine;
        PAYC() = keptCost;
        return ok;
    };
    zrv01::trade::PaymentTotals totals;
    if (!eachCost(payment, [&] {
            totals.addCost(PAYC());
            return true;
        })
        || readFailed(ACCESS_MrPayC().file()))
        return done(false);
    if (!eachLine(payment, [&] {
            MrPayDRecord &line = PAYD();
            const double nett = totals.addLine(line);
            if (line.NettAmount == nett)
                return true;
            line.NettAmount = nett;
            return ACCESS_MrPayD().tryUpdate();
        })
        || readFailed(ACCESS_MrPayD().file()))
        return done(false);
    const double mass = paymentMass(payment);
    if (!fetchHeader(payment))
        return done(ACCESS_MrPayH().file().errorCode() == rt::fileerror::NotFound);
    MrPayHRecord &header = PAYH();
    if (header.GrossAmount == totals.gross() && header.NoOfItems == totals.items()
        && header.TotalAdjustments == totals.adjustments() && header.VatPaid == totals.vatPaid()
        && header.NettIncome == totals.nett() && header.TotalMass == mass)
        return done(true);
    header.GrossAmount = totals.gross();
    header.NoOfItems = totals.items();
    header.TotalAdjustments = totals.adjustments();
    header.VatPaid = totals.vatPaid();
    header.NettIncome = totals.nett();
    header.TotalMass = mass;
    return done(ACCESS_MrPayH().tryUpdate());
}

} // namespace

double quantityPaidOnNote(const QString &dnNumber)
{
    if (!ACCESS_MrPayD().useFile())
        return 0;
    const MrPayDRecord kept = PAYD();
    rt::RecordFile &file = ACCESS_MrPayD().file();
    file.clearBuffer();
    putText(PAYD().DnNumber, dnNumber);
    const QByteArray number(PAYD().DnNumber, sizeof PAYD().DnNumber);
    file.setFromBuffer(PAYD_DNNUMBERKEY);
    rt::Decimal sum = rt::Decimal::fromInt(0);
    while (ACCESS_MrPayD().next() && QByteArray(PAYD().DnNumber, sizeof PAYD().DnNumber) == number)
        sum = sum + rt::Decimal::fromDouble(PAYD().QtyPaid, 3);
    PAYD() = kept;
    return sum.toDouble();
}

bool proposePaymentLine()
{
    if (!useFiles({&ACCESS_MrDelNH(), &ACCESS_MrPayD()}) || !fetchNote(textOf(PAYD().DnNumber)))
        return false;
    MrPayDRecord &line = PAYD();
    if (cents(line.AmountPaid) != 0)
        return true;
    const MrDelNHRecord note = DELNH();
    const double q = quantityPaidOnNote(textOf(line.DnNumber));
    line.QtyPaid = std::max(0.0, note.UnitsSold - q);
    line.UnitPrice = note.UnitsSold != 0 ? note.TotalSales / note.UnitsSold : 0;
    line.AmountPaid = std::max(0.0, note.TotalSales - note.TotalPaid);
    DELNH() = note;
    return true;
}

bool deliveryLinePaidOnPayment(qint32 payment, qint32 item, qint32 exceptLink)
{
    if (!ACCESS_MrPayDA().useFile())
        return false;
    rt::RecordFile &file = ACCESS_MrPayDA().file();
    file.clearBuffer();
    PAYDA().PayAutoNumber = payment;
    PAYDA().ItemAutoNumber = item;
    file.setFromBuffer(PAYDA_KEYPAYAUTOITEMAUTO);
    while (ACCESS_MrPayDA().next() && PAYDA().PayAutoNumber == payment && PAYDA().ItemAutoNumber == item)
        if (exceptLink == 0 || PAYDA().DetailCostNumber != exceptLink)
            return true;
    return false;
}

qint32 highestCostLink(qint32 payment)
{
    const MrPayDRecord kept = PAYD();
    qint32 highest = 0;
    (void)eachLine(payment, [&highest] {
        highest = std::max(highest, qint32(PAYD().DetailCostNumber));
        return true;
    });
    PAYD() = kept;
    return highest;
}

PaymentPosting savePaymentLine(const PaymentLineBefore &before, QString *why)
{
    if (!openPaymentFiles()) {
        if (why)
            *why = reason();
        return PaymentPosting::Failed;
    }
    const MrPayDRecord asCalled = PAYD();
    PaymentPosting result = PaymentPosting::Failed;
    {
        rt::Transaction transaction;
        if (!transaction.begin(LockSeconds, paymentFiles())) {
            if (why)
                *why = reason();
            return PaymentPosting::Failed;
        }
        bool onFile = false;
        if (!headerOnFile(asCalled.PayAutoNumber, &onFile)) {
            if (why)
                *why = reason();
            return PaymentPosting::Failed;
        }
        if (!onFile)
            return PaymentPosting::PaymentMissing;
        if (!before.stored)
            PAYD().DetailCostNumber = highestCostLink(asCalled.PayAutoNumber) + 1;
        const MrPayDRecord line = PAYD();
        result = POSTPAYMENT(before);
        // The costs of a line moved to another note go with it.
        const QString paid = textOf(line.DnNumber);
        if (result == PaymentPosting::Posted && before.stored
            && before.dnNumber.trimmed().compare(paid, Qt::CaseInsensitive) != 0) {
            const MrPayDRecord saved = PAYD();
            char oldNumber[10];
            putText(oldNumber, before.dnNumber.trimmed());
            const bool walked = eachCost(line.PayAutoNumber, [&] {
                if (!sameCostLine(PAYC(), line.PayAutoNumber, oldNumber, line.DetailCostNumber))
                    return true;
                putText(PAYC().DnNumber, paid);
                return ACCESS_MrPayC().tryUpdate();
            });
            PAYD() = saved;
            if (!walked)
                result = PaymentPosting::Failed;
        }
        // The header follows its lines at every step, so a station that stops here leaves it whole.
        if (result == PaymentPosting::Posted && (!totalHeader(line.PayAutoNumber) || !transaction.commit()))
            result = PaymentPosting::Failed;
        if (result != PaymentPosting::Posted && why)
            *why = reason();
    }
    if (result != PaymentPosting::Posted)
        PAYD() = asCalled;
    return result;
}

PaymentResult deletePaymentLine(const PaymentEntry *own)
{
    const MrPayDRecord line = PAYD();
    if (!openPaymentFiles())
        return failed();
    PaymentResult r;
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, paymentFiles()))
        return failed();
    QString why;
    if (const PaymentHold hold = zrv01::trade::paymentBeingEntered(ACCESS_MrPayH().file(), line.PayAutoNumber, own, &why);
        hold != PaymentHold::Free)
        return refusalOf(hold, line.PayAutoNumber, why);
    std::vector<qint64> costs;
    if (!eachCost(line.PayAutoNumber, [&] {
            if (sameCostLine(PAYC(), line.PayAutoNumber, line.DnNumber, line.DetailCostNumber))
                return ACCESS_MrPayC().tryDelete();
            return true;
        }))
        return failed();
    // The line is read again: the reversal deletes the record read.
    ACCESS_MrPayD().file().clearBuffer();
    PAYD().PayAutoNumber = line.PayAutoNumber;
    std::memcpy(PAYD().DnNumber, line.DnNumber, sizeof line.DnNumber);
    PAYD().DetailCostNumber = line.DetailCostNumber;
    if (!ACCESS_MrPayD().tryFetch(PAYD_PAYAUTODNDETAILCOSTKEY))
        return failed();
    const PaymentPosting posted = REVERSEPAYMENT();
    if (posted == PaymentPosting::Failed || !totalHeader(line.PayAutoNumber) || !transaction.commit())
        return failed();
    if (posted == PaymentPosting::NoteMissing)
        r.notesMissing << textOf(line.DnNumber);
    r.ok = true;
    return r;
}

namespace {

// What the note's other payment lines than `line` paid it, and the costs they booked against it
// per account (cost and VAT part apart).
struct BookedBefore
{
    rt::Decimal paid = rt::Decimal::fromInt(0);
    std::map<qint32, std::pair<rt::Decimal, rt::Decimal>> costs;
};

BookedBefore bookedBefore(const MrPayDRecord &line)
{
    const MrPayDRecord keptLine = PAYD();
    const MrPayCRecord keptCost = PAYC();
    BookedBefore booked;
    const QString note = textOf(line.DnNumber);
    std::set<qint32> payments;
    rt::RecordFile &lines = ACCESS_MrPayD().file();
    lines.clearBuffer();
    std::memcpy(PAYD().DnNumber, line.DnNumber, sizeof line.DnNumber);
    lines.setFromBuffer(PAYD_DNNUMBERKEY, 1);
    while (ACCESS_MrPayD().next() && textOf(PAYD().DnNumber).compare(note, Qt::CaseInsensitive) == 0) {
        if (PAYD().PayAutoNumber == line.PayAutoNumber && PAYD().DetailCostNumber == line.DetailCostNumber)
            continue;
        booked.paid += rt::Decimal::fromDouble(PAYD().AmountPaid, 2);
        payments.insert(PAYD().PayAutoNumber);
    }
    for (const qint32 payment : payments) {
        rt::RecordFile &costs = ACCESS_MrPayC().file();
        costs.clearBuffer();
        PAYC().PayAutoNumber = payment;
        std::memcpy(PAYC().DnNumber, line.DnNumber, sizeof line.DnNumber);
        costs.setFromBuffer(PAYC_PAYAUTONUMBERKEY, 2);
        while (ACCESS_MrPayC().next() && PAYC().PayAutoNumber == payment
               && textOf(PAYC().DnNumber).compare(note, Qt::CaseInsensitive) == 0) {
            if (sameCostLine(PAYC(), line.PayAutoNumber, line.DnNumber, line.DetailCostNumber))
                continue;
            auto &[cost, vat] = booked.costs.try_emplace(PAYC().AccNumber, rt::Decimal::fromInt(0), rt::Decimal::fromInt(0))
                                    .first->second;
            cost += rt::Decimal::fromDouble(PAYC().CostAmount, 2);
            vat += rt::Decimal::fromDouble(PAYC().VatPart, 2);
        }
    }
    PAYD() = keptLine;
    PAYC() = keptCost;
    return booked;
}

// The market's costs of payment line `line` on the note in the MrDelNH buffer worked as the
// note's sales advices have them: each advice's deduction rows for its own line's crop and pack,
// each advice's deductions in cents as it stores them (shared over its accounts, the rounding cent
// going to its largest), summed per account and taken in the part the line's amount is of the
// advices' sales. The line that completes the note's payment (with the note's other payment
// lines it pays the advices' sales or more) takes per account what the advices deduct less what
// the note's other payment lines booked, so a note's payments book what its advices deducted, to
// the cent. False when the note has no sales advices with sales.
bool costsFromAdvices(qint32 market, const MrPayDRecord &payLine, std::map<qint32, GeneratedCost> &byAccount,
                      std::set<qint32> &missingAccounts)
{
    const double amount = payLine.AmountPaid;
    const quint32 note = DELNH().HAutoNumber;
    std::vector<MrDelNDRecord> lines;
    rt::RecordFile &noteLines = ACCESS_MrDelND().file();
    noteLines.clearBuffer();
    DELND().HAutoNumber = note;
    noteLines.setFromBuffer(DELND_HAUTONUMBERKEY);
    while (ACCESS_MrDelND().next() && DELND().HAutoNumber == note)
        lines.push_back(DELND());
    struct Account
    {
        rt::Decimal cents;
        QString vatCode, vatStatus;
    };
    std::map<qint32, Account> accounts;
    rt::Decimal sales = rt::Decimal::fromInt(0);
    for (const MrDelNDRecord &line : lines) {
        std::vector<MrSAdvRecord> advices;
        rt::RecordFile &file = ACCESS_MrSAdv().file();
        file.clearBuffer();
        SADV().ItemAutoNumber = line.ItemAutoNumber;
        file.setFromBuffer(SADV_ITEMAUTONUMBERKEY);
        while (ACCESS_MrSAdv().next() && SADV().ItemAutoNumber == line.ItemAutoNumber)
            advices.push_back(SADV());
        for (const MrSAdvRecord &advice : advices) {
            sales += rt::Decimal::fromDouble(advice.SalesIncome, 2);
            std::map<qint32, rt::Decimal> exact;
            rt::Decimal total = rt::Decimal::fromInt(0);
            for (const zrv01::trade::DeductionRow &row : zrv01::trade::marketDeductionRows(advice.SalesIncome, advice.QtySold, market,
                                                                             line.CropNumber, line.PackNumber)) {
                if (row.accountMissing) {
                    missingAccounts.insert(row.account);
                    continue;
                }
                auto [it, first] = accounts.try_emplace(row.account);
                if (first) {
                    it->second.cents = rt::Decimal::fromInt(0);
                    it->second.vatCode = row.vatCode;
                    it->second.vatStatus = row.vatStatus;
                }
                auto [e, firstHere] = exact.try_emplace(row.account, rt::Decimal::fromInt(0));
                e->second += row.amount;
                total += row.amount;
            }
            if (exact.empty())
                continue;
            const rt::Decimal adviceCents = total.roundedTo(2);
            rt::Decimal shared = rt::Decimal::fromInt(0);
            qint32 largest = exact.begin()->first;
            for (const auto &[account, value] : exact) {
                shared += value.roundedTo(2);
                if (value.abs() > exact[largest].abs())
                    largest = account;
            }
            for (const auto &[account, value] : exact)
                accounts[account].cents += value.roundedTo(2) + (account == largest ? adviceCents - shared : rt::Decimal::fromInt(0));
        }
    }
    if (sales.isZero())
        return false;
    const rt::Decimal paid = rt::Decimal::fromDouble(amount, 2);
    const BookedBefore before = bookedBefore(payLine);
    const bool completes = before.paid + paid >= sales;
    for (const auto &[account, a] : accounts) {
        const bool inclusive = a.vatStatus == QLatin1String("I");
        double part = cents(a.cents.toDouble() * paid.toDouble() / sales.toDouble());
        if (completes) {
            // What the others booked of this account's deductions: an inclusive cost was stored
            // without its VAT.
            rt::Decimal rest = a.cents;
            if (const auto it = before.costs.find(account); it != before.costs.end())
                rest -= it->second.first + (inclusive ? it->second.second : rt::Decimal::fromInt(0));
            part = rest.toDouble();
        }
        VatPart vat{0, part};
        if (!a.vatCode.isEmpty())
            vat = zrv01::trade::vatPartInCents(part, zrv01::trade::vatRate(a.vatCode), inclusive);
        GeneratedCost &cost = byAccount[account];
        cost.account = account;
        cost.vatCode = a.vatCode;
        cost.amount = cents(vat.amount);
        cost.vatPart = cents(vat.vat);
    }
    return true;
}

} // namespace

std::vector<GeneratedCost> marketCostsOfLine(QStringList &messages)
{
    std::vector<GeneratedCost> costs;
    if (!useFiles({&ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv(), &ACCESS_MrMark(), &ACCESS_MrMDed(),
                   &ACCESS_MrAccs(), &ACCESS_MrVat(), &ACCESS_MrPack(), &ACCESS_MrPayD(), &ACCESS_MrPayC()}))
        return costs;
    const MrPayDRecord line = PAYD();
    // Per-mass rows are priced on the mass of what the payment's lines pay as it stands now.
    const double mass = paymentMass(PAYH().PayAutoNumber);
    const QString number = textOf(line.DnNumber);
    if (!fetchNote(number)) {
        messages << QStringLiteral("Unable to find Delivery Note # ") + number;
        return costs;
    }
    ACCESS_MrMark().file().clearBuffer();
    MARK().MarketNumber = DELNH().MarketNumber;
    if (!ACCESS_MrMark().tryFetch(MARK_MARKETNUMBERKEY)) {
        messages << QStringLiteral("Unable to find Market for Delivery Note # ") + number;
        return costs;
    }
    const qint32 market = DELNH().MarketNumber;
    std::map<qint32, GeneratedCost> byAccount;
    std::set<qint32> missingAccounts;
    auto missingAccount = [&](qint32 account) {
        if (missingAccounts.insert(account).second)
            messages << QStringLiteral("Unable to find Account # ") + QString::number(account);
    };
    // A note with sales advices: the costs its advices deduct, each line's crop on its own sales.
    std::set<qint32> fromAdvices;
    if (costsFromAdvices(market, line, byAccount, fromAdvices)) {
        for (const qint32 account : fromAdvices)
            missingAccount(account);
        for (const auto &[account, cost] : byAccount)
            costs.push_back(cost);
        return costs;
    }
    // Without sales: the crop of the note's first line on the whole amount.
    quint32 crop = 0;
    ACCESS_MrDelND().file().clearBuffer();
    DELND().HAutoNumber = DELNH().HAutoNumber;
    ACCESS_MrDelND().file().setFromBuffer(DELND_HAUTONUMBERKEY);
    if (ACCESS_MrDelND().next() && DELND().HAutoNumber == DELNH().HAutoNumber)
        crop = DELND().CropNumber;

    double nett = line.AmountPaid;
    rt::RecordFile &rows = ACCESS_MrMDed().file();
    rows.clearBuffer();
    MDED().MarketNumber = market;
    MDED().CropNumber = crop;
    MDED().SequenceNumber = 0;
    rows.setFromBuffer(MDED_MARKETCROPSEQKEY);
    while (ACCESS_MrMDed().next() && MDED().MarketNumber == market) {
        const MrMDedRecord row = MDED();
        if (row.CropNumber != crop)
            continue;
        ACCESS_MrAccs().file().clearBuffer();
        ACCS().AccNumber = row.AccNumber;
        if (!ACCESS_MrAccs().tryFetch(ACCS_ACCNUMBERKEY)) {
            missingAccount(row.AccNumber);
            continue;
        }
        const rt::Decimal a = rt::Decimal::fromPackedBcd(row.Amount, DeductionAmountWidth, DeductionAmountPlaces);
        double amount = 0;
        switch (ACCS().TypeOfDeduction) {
        case 1: amount = a.toDouble(); break;
        case 2:
            amount = (a / rt::Decimal::fromInt(100)).toDouble() * (row.DeductType == 2 ? nett : line.AmountPaid);
            break;
        case 3: amount = line.QtyPaid * a.toDouble(); break;
        case 4: amount = mass * a.toDouble(); break;
        default: break;
        }
        amount = cents(amount);
        nett -= amount;
        const QString code = textOf(row.VatCode);
        VatPart vat{0, amount};
        if (!code.isEmpty())
            vat = zrv01::trade::vatPartInCents(amount, zrv01::trade::vatRate(code), textOf(row.VatStatus) == QLatin1String("I"));
        auto [it, first] = byAccount.try_emplace(qint32(row.AccNumber));
        GeneratedCost &cost = it->second;
        if (first) {
            cost.account = row.AccNumber;
            cost.vatCode = code;
        }
        cost.amount = cents(cost.amount + vat.amount);
        cost.vatPart = cents(cost.vatPart + vat.vat);
    }
    for (const auto &[account, cost] : byAccount)
        costs.push_back(cost);
    return costs;
}

double paymentMass(qint32 payment, QStringList *missing)
{
    if (!useFiles({&ACCESS_MrPayD(), &ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrPack()}))
        return 0;
    const MrPayDRecord keptLine = PAYD();
    const MrDelNHRecord keptNote = DELNH();
    const MrDelNDRecord keptDetail = DELND();
    const MrPackRecord keptPack = PACK();
    std::vector<MrPayDRecord> paid;
    (void)eachLine(payment, [&paid] {
        paid.push_back(PAYD());
        return true;
    });
    double mass = 0;
    for (const MrPayDRecord &line : paid) {
        if (!fetchNote(textOf(line.DnNumber))) {
            if (missing)
                *missing << rt::ThreadContext::current().errorText();
            continue;
        }
        const quint32 note = DELNH().HAutoNumber;
        rt::RecordFile &noteLines = ACCESS_MrDelND().file();
        noteLines.clearBuffer();
        DELND().HAutoNumber = note;
        noteLines.setFromBuffer(DELND_HAUTONUMBERKEY);
        while (ACCESS_MrDelND().next() && DELND().HAutoNumber == note) {
            ACCESS_MrPack().file().clearBuffer();
            PACK().PackNumber = DELND().PackNumber;
            if (!ACCESS_MrPack().tryFetch(PACK_PACKNUMBERKEY))
                continue;
            mass += DELND().QtyLoaded * (PACK().Units != 0 ? PACK().Units : double(PACK().ProdCount));
        }
    }
    PAYD() = keptLine;
    DELNH() = keptNote;
    DELND() = keptDetail;
    PACK() = keptPack;
    return mass;
}

PaymentResult writeGeneratedCosts(const std::vector<GeneratedCost> &costs)
{
    PaymentResult r;
    if (costs.empty()) {
        r.ok = true;
        return r;
    }
    const MrPayDRecord line = PAYD();
    const qint32 payment = PAYH().PayAutoNumber;
    if (!openPaymentFiles())
        return failed();
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, paymentFiles()))
        return failed();
    bool onFile = false;
    if (!headerOnFile(payment, &onFile))
        return failed();
    if (!onFile)
        return refused(PaymentRefusal::Gone, labelOf(payment, &PAYH()));
    if (!eachCost(payment, [&] {
            if (!sameCostLine(PAYC(), payment, line.DnNumber, line.DetailCostNumber))
                return true;
            for (const GeneratedCost &c : costs)
                if (c.account == PAYC().AccNumber)
                    return ACCESS_MrPayC().tryDelete();
            return true;
        }))
        return failed();
    for (const GeneratedCost &c : costs) {
        ACCESS_MrPayC().file().clearBuffer();
        MrPayCRecord &cost = PAYC();
        cost.PayAutoNumber = payment;
        cost.AccNumber = c.account;
        cost.CostAmount = c.amount;
        putText(cost.VatCode, c.vatCode);
        cost.VatPart = c.vatPart;
        std::memcpy(cost.DnNumber, line.DnNumber, sizeof line.DnNumber);
        cost.DetailCostNumber = line.DetailCostNumber;
        if (!ACCESS_MrPayC().tryInsert())
            return failed();
    }
    if (!totalHeader(payment) || !transaction.commit())
        return failed();
    r.ok = true;
    return r;
}

PaymentResult writeCost(bool insert)
{
    const MrPayCRecord cost = PAYC();
    if (!openPaymentFiles())
        return failed();
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, paymentFiles()))
        return failed();
    bool onFile = false;
    if (!headerOnFile(cost.PayAutoNumber, &onFile))
        return failed();
    if (!onFile)
        return refused(PaymentRefusal::Gone, labelOf(cost.PayAutoNumber, &PAYH()));
    PAYC() = cost;
    if (!(insert ? ACCESS_MrPayC().tryInsert() : ACCESS_MrPayC().tryUpdate()))
        return failed();
    const MrPayCRecord written = PAYC();
    if (!totalHeader(cost.PayAutoNumber) || !transaction.commit())
        return failed();
    PAYC() = written;
    PaymentResult r;
    r.ok = true;
    return r;
}

PaymentResult deleteCost(const PaymentEntry *own)
{
    const MrPayCRecord cost = PAYC();
    const qint64 position = ACCESS_MrPayC().file().position();
    if (!openPaymentFiles())
        return failed();
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, paymentFiles()))
        return failed();
    QString why;
    if (const PaymentHold hold = zrv01::trade::paymentBeingEntered(ACCESS_MrPayH().file(), cost.PayAutoNumber, own, &why);
        hold != PaymentHold::Free)
        return refusalOf(hold, cost.PayAutoNumber, why);
    // The cost is read again inside the transaction: the delete takes the record read.
    if (!ACCESS_MrPayC().file().getPosition(position) || !ACCESS_MrPayC().tryDelete() || !totalHeader(cost.PayAutoNumber) || !transaction.commit())
        return failed();
    PaymentResult r;
    r.ok = true;
    return r;
}

PaymentResult saveHeaderEntries(const MrPayHRecord &entries)
{
    if (!openPaymentFiles())
        return failed();
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, paymentFiles()))
        return failed();
    if (!fetchHeader(entries.PayAutoNumber))
        return failed();
    PAYH().DatePaid = entries.DatePaid;
    PAYH().AgentNumber = entries.AgentNumber;
    std::memcpy(PAYH().Reference, entries.Reference, sizeof entries.Reference);
    if (!ACCESS_MrPayH().tryUpdate() || !totalHeader(entries.PayAutoNumber))
        return failed();
    if (!fetchHeader(entries.PayAutoNumber))
        return failed();
    const MrPayHRecord stored = PAYH();
    if (!transaction.commit())
        return failed();
    PAYH() = stored;
    PaymentResult r;
    r.ok = true;
    return r;
}

bool paymentAsWritten(const MrPayHRecord &asWritten, bool *same)
{
    const MrPayHRecord kept = PAYH();
    const bool found = ACCESS_MrPayH().useFile() && fetchHeader(asWritten.PayAutoNumber);
    const bool read = found || ACCESS_MrPayH().file().errorCode() == rt::fileerror::NotFound;
    const MrPayHRecord &h = PAYH();
    *same = found && h.AgentNumber == asWritten.AgentNumber && h.DatePaid == asWritten.DatePaid
            && std::memcmp(h.Reference, asWritten.Reference, sizeof h.Reference) == 0;
    PAYH() = kept;
    return read;
}

int costsWithoutNote(qint32 payment)
{
    if (!ACCESS_MrPayC().useFile())
        return 0;
    const MrPayCRecord kept = PAYC();
    int n = 0;
    (void)eachCost(payment, [&n] {
        if (textOf(PAYC().DnNumber).isEmpty())
            ++n;
        return true;
    });
    PAYC() = kept;
    return n;
}

PaymentResult settlePayment(qint32 payment, bool dropCostsWithoutNote)
{
    PaymentResult r;
    if (!openPaymentFiles())
        return failed();
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, paymentFiles()))
        return failed();
    ACCESS_MrPayH().file().clearBuffer();
    PAYH().PayAutoNumber = payment;
    if (payment == 0 || !ACCESS_MrPayH().tryFetch(PAYH_PAYAUTONUMBERKEY)) {
        r.ok = true;
        return r;
    }
    const MrPayHRecord header = PAYH();
    // Costs: dated with the payment; a cost stored before its figures were kept in cents is
    // stored in cents now.
    if (!eachCost(payment, [&] {
            MrPayCRecord &cost = PAYC();
            if (textOf(cost.DnNumber).isEmpty() && dropCostsWithoutNote)
                return ACCESS_MrPayC().tryDelete();
            const double amount = cents(cost.CostAmount), vat = cents(cost.VatPart);
            if (cost.TranDate == header.DatePaid && cost.CostAmount == amount && cost.VatPart == vat)
                return true;
            cost.TranDate = header.DatePaid;
            cost.CostAmount = amount;
            cost.VatPart = vat;
            return ACCESS_MrPayC().tryUpdate();
        }))
        return failed();
    // Lines and header: their totals as they stand on file, so a form left by Cancel or its
    // close box after a line changed still totals what it holds.
    if (!totalHeader(payment))
        return failed();
    if (!fetchHeader(payment))
        return failed();
    const MrPayHRecord totalled = PAYH();
    if (!transaction.commit())
        return failed();
    PAYH() = totalled;
    r.ok = true;
    return r;
}

PaymentResult deleteWholePayment(qint32 payment, const PaymentEntry *own, const MrPayHRecord *asWritten)
{
    PaymentResult r;
    if (!openPaymentFiles())
        return failed();
    // Taken until the transaction has ended, so no form opens the payment while it goes.
    zrv01::trade::PaymentTaking taking;
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, paymentFiles()))
        return failed();
    if (PaymentResult taken = takePayment(taking, payment, own); !taken.ok)
        return taken;
    // A form's own payment goes only while it is the one the form wrote: its number may have been
    // given again to another station's payment.
    if (asWritten) {
        bool same = false;
        if (!paymentAsWritten(*asWritten, &same))
            return failed();
        if (!same)
            return refused(PaymentRefusal::Gone, labelOf(payment, asWritten));
    }
    // Each line leaves its note by the one reversal every delete uses, which leaves the sales
    // advices alone: posting never added to them.
    std::vector<qint64> lines;
    if (!eachLine(payment, [&lines] {
            lines.push_back(ACCESS_MrPayD().file().position());
            return true;
        }))
        return failed();
    for (const qint64 position : lines) {
        if (!ACCESS_MrPayD().file().getPosition(position))
            return failed();
        const QString number = textOf(PAYD().DnNumber);
        const PaymentPosting reversed = REVERSEPAYMENT();
        if (reversed == PaymentPosting::Failed)
            return failed();
        if (reversed == PaymentPosting::NoteMissing && !r.notesMissing.contains(number))
            r.notesMissing << number;
    }
    if (!eachCost(payment, [] { return ACCESS_MrPayC().tryDelete(); }))
        return failed();
    if (fetchHeader(payment) && !ACCESS_MrPayH().tryDelete())
        return failed();
    if (!transaction.commit())
        return failed();
    r.ok = true;
    return r;
}

PaymentResult takePayment(zrv01::trade::PaymentTaking &taking, qint32 payment, const PaymentEntry *own)
{
    QString why;
    const PaymentHold hold = taking.take(ACCESS_MrPayH().file(), payment, own, &why);
    PaymentResult r = refusalOf(hold, payment, why);
    r.ok = hold == PaymentHold::Free;
    return r;
}

QString refusalText(const PaymentResult &result)
{
    switch (result.refused) {
    case PaymentRefusal::None: break;
    case PaymentRefusal::BeingEntered:
        return rt::inLanguage("Payment %1 is being entered at another window or station. Nothing was changed.",
                              "Betaling %1 word by 'n ander venster of werkstasie ingevoer. Niks is verander nie.")
            .arg(result.payment);
    case PaymentRefusal::Gone:
        return rt::inLanguage("Payment %1 is no longer on file: another window or station has deleted it. Nothing "
                              "was changed.",
                              "Betaling %1 is nie meer op lêer nie: 'n ander venster of werkstasie het dit geskrap. "
                              "Niks is verander nie.")
            .arg(result.payment);
    case PaymentRefusal::Unknown:
        return rt::inLanguage("Whether payment %1 is being entered at another window or station cannot be told (%2). "
                              "Nothing was changed.",
                              "Of betaling %1 by 'n ander venster of werkstasie ingevoer word, kan nie bepaal word nie "
                              "(%2). Niks is verander nie.")
            .arg(result.payment, result.reason);
    }
    return QString();
}

bool reconcileNotePaid(double paidOnLines)
{
    const MrDelNHRecord before = DELNH();
    // The note as it stands on file now, so that the write goes over what is stored.
    if (!fetchNote(textOf(before.DNNumber))) {
        DELNH() = before;
        return ACCESS_MrDelNH().file().errorCode() == rt::fileerror::NotFound;
    }
    MrDelNHRecord &note = DELNH();
    const double storedPaid = note.TotalPaid;
    if (cents(note.TotalPaid) != cents(paidOnLines))
        note.TotalPaid = paidOnLines;
    const rt::Decimal stored = rt::Decimal::fromPackedBcd(note.TotalOutstanding, int(sizeof note.TotalOutstanding), 2);
    const rt::Decimal wanted =
        zrv01::trade::outstandingAmount(note.TotalSales, note.TotalPaid, note.ProvDeductions, OutstandingVariant::B);
    // A stored outstanding amount of 0 is left alone unless the paid total moved.
    if (note.TotalPaid == storedPaid && (stored == rt::Decimal::fromInt(0) || stored == wanted))
        return true;
    if (!CALCOUTSTANDING(OutstandingVariant::B) || !ACCESS_MrDelNH().tryUpdate()) {
        note = before;
        return false;
    }
    return true;
}

} // namespace zrv05
