// A payment's figures: its header totalled from its lines and costs on file, and the market
// costs that Auto books for a payment line (see paymentrules.h).
#include "deliveries/payments/paymentrules.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/ownrecord.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/paymenttotals.h"
#include "base/trade/pricingrules.h"
#include "deliveries/payments/paymentfiles.h"
#include "runtime/core/decimal.h"
#include "runtime/core/threadcontext.h"

namespace zrv05 {

using namespace paymentfiles;
using zrv01::trade::cents;

// The totals of payment `payment` from its lines and costs on file, inside the caller's
// transaction, by the one rule of a payment's totals (zrv01::trade::PaymentTotals): each line's
// nett amount := its own amount less its own costs and their VAT (a line from a payment file
// keeps the nett its file gave); the header's gross and item count, costs, their VAT, nett income
// and total mass follow. Every figure is taken in cents. A payment no longer on file is left
// alone. The thread's buffers are kept.
bool paymentfiles::totalHeader(qint32 payment, const std::set<qint64> *fromFile)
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
    // Without them, the lines from a file are told from the payment as it stands now.
    std::set<qint64> told;
    if (!fromFile) {
        if (!linesFromPaymentFile(payment, &told))
            return done(false);
        fromFile = &told;
    }
    zrv01::trade::PaymentTotals totals;
    if (!eachCost(payment, [&] {
            totals.addCost(PAYC());
            return true;
        })
        || readFailed(ACCESS_MrPayC().file()))
        return done(false);
    if (!eachLine(payment, [&] {
            MrPayDRecord &line = PAYD();
            const double nett = totals.addLine(line, fromFile->count(ACCESS_MrPayD().file().position()) > 0);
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

namespace {

// Payment `payment`'s lines as they stand on file, read through a file of their own (so the
// thread's buffers, and the records its files last read, which a write that follows acts on, stay
// as they are): `visit` gets each with its position and whether it came from an agent's payment
// file, as its mark says.
bool tellLines(qint32 payment, const std::function<void(const MrPayDRecord &, qint64, bool)> &visit)
{
    zrv01::OwnRecord<MrPayDRecord> lines(zrv01::FileId::MrPayD);
    if (!lines.file.open())
        return false;
    std::vector<MrPayDRecord> read;
    std::vector<qint64> positions;
    lines.rec.PayAutoNumber = payment;
    lines.file.setFromBuffer(PAYD_KEYAUTONUMBER);
    while (lines.file.next() && lines.rec.PayAutoNumber == payment) {
        read.push_back(lines.rec);
        positions.push_back(lines.file.position());
    }
    if (readFailed(lines.file))
        return false;
    std::vector<bool> fromFile;
    zrv01::trade::PaymentFileMarks marks;
    if (!marks.fromFile(read, &fromFile))
        return false;
    for (size_t i = 0; i < read.size(); ++i)
        visit(read[i], positions[i], fromFile[i]);
    return true;
}

} // namespace

bool paymentfiles::linesFromPaymentFile(qint32 payment, std::set<qint64> *positions)
{
    positions->clear();
    return tellLines(payment, [positions](const MrPayDRecord &, qint64 position, bool fromFile) {
        if (fromFile)
            positions->insert(position);
    });
}

bool keepsFilesNett(const MrPayDRecord &line)
{
    bool keeps = false;
    (void)tellLines(line.PayAutoNumber, [&](const MrPayDRecord &stored, qint64, bool fromFile) {
        if (stored.DetailCostNumber == line.DetailCostNumber
            && textOf(stored.DnNumber).compare(textOf(line.DnNumber), Qt::CaseInsensitive) == 0)
            keeps = fromFile;
    });
    return keeps;
}

bool addPaymentLines(qint32 payment, zrv01::trade::PaymentTotals &totals)
{
    return tellLines(payment, [&totals](const MrPayDRecord &line, qint64, bool fromFile) {
        (void)totals.addLine(line, fromFile);
    });
}

namespace {

constexpr int DeductionAmountWidth = 8;   // MDed:Amount is DECIMAL 8,6
constexpr int DeductionAmountPlaces = 6;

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
            const qint32 account = PAYC().AccNumber;   // a copy: the buffer's field is packed
            auto &[cost, vat] = booked.costs.try_emplace(account, rt::Decimal::fromInt(0), rt::Decimal::fromInt(0))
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

} // namespace zrv05
