// The pricing rules. Arithmetic is in doubles, as the 8-byte fields they fill; only the percentage
// of a deduction row is divided in decimal arithmetic, and a sales advice's VAT is rounded to the
// cents of its packed field.
#include "base/trade/pricingrules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/message.h"

namespace {

constexpr int AdviceVatWidth = 5;   // SAdv:VatAmount is DECIMAL 5,2
constexpr int MoneyPlaces = 2;
constexpr int DeductionAmountWidth = 8;   // MDed:Amount is DECIMAL 8,6
constexpr int DeductionAmountPlaces = 6;

template<size_t N>
QString text(const char (&field)[N])
{
    return QString::fromLatin1(field, int(N)).trimmed();
}

// The rate of `vatCode` in MrVat; nullopt when the code is blank or not there.
std::optional<double> rateOf(const QString &vatCode)
{
    if (vatCode.trimmed().isEmpty() || !ACCESS_MrVat().useFile())
        return std::nullopt;
    ACCESS_MrVat().file().clearBuffer();
    const QByteArray code = vatCode.toLatin1();
    std::memcpy(VAT().VatCode, code.constData(), size_t(std::min<qsizetype>(code.size(), sizeof VAT().VatCode)));
    if (!ACCESS_MrVat().fetch(VAT_VATCODEKEY))
        return std::nullopt;
    return double(VAT().VatRate);
}

template<size_t N>
void copyField(char (&to)[N], const char (&from)[N])
{
    std::memcpy(to, from, N);
}

} // namespace

namespace zrv01::trade {

VatPart vatPartAtRate(double amount, double rate, bool inclusive)
{
    VatPart part;
    part.amount = amount;
    if (inclusive) {
        // A rate of -100 % would divide by zero: that quotient counts as 0.
        const double divisor = rate + 100;
        const double without = divisor != 0 ? amount * 100 / divisor : 0;
        part.vat = amount - without;
        part.amount = amount - part.vat;
    } else {
        part.vat = rate / 100 * amount;
    }
    return part;
}

double cents(double amount)
{
    // Away from a half cent the nearest cents are plain (the quotient of whole hundredths by 100 is
    // the double nearest them, as the decimal route gives it); near one, the double's decimal form
    // decides, so that 1.005 stored as 1.00499... rounds as its digits do.
    const double hundredths = amount * 100;
    const double whole = std::nearbyint(hundredths);
    if (std::isfinite(hundredths) && std::fabs(hundredths - whole) < 0.49 && std::fabs(whole) < 1e15)
        return whole == 0 ? 0.0 : whole / 100;
    return rt::Decimal::fromDouble(amount, MoneyPlaces).toDouble();
}

double salesIncome(double quantity, double price)
{
    return (rt::Decimal::fromDouble(quantity, 6) * rt::Decimal::fromDouble(price, 8)).roundedTo(MoneyPlaces).toDouble();
}

VatPart vatPartInCents(double amount, double rate, bool inclusive)
{
    // Worked in decimals: 15 % of 562.50 is 84.375 exactly and rounds up to 84.38, where the
    // double product may fall just below the half cent.
    constexpr int Places = 6;
    const rt::Decimal a = rt::Decimal::fromDouble(amount, Places);
    const rt::Decimal r = rt::Decimal::fromDouble(rate, Places);
    const rt::Decimal hundred = rt::Decimal::fromInt(100);
    rt::Decimal vat;
    if (inclusive) {
        // A rate of -100 % would divide by zero: that quotient counts as 0.
        const rt::Decimal divisor = r + hundred;
        vat = divisor.isZero() ? a : a - a * hundred / divisor;
    } else {
        vat = r * a / hundred;
    }
    VatPart part;
    part.vat = vat.roundedTo(MoneyPlaces).toDouble();
    part.amount = inclusive ? amount - part.vat : amount;
    return part;
}

double vatRate(const QString &vatCode)
{
    return rateOf(vatCode).value_or(0);
}

double salesAdviceVat(double income, const QString &vatCode)
{
    return cents(income * vatRate(vatCode) / 100);
}

std::vector<DeductionRule> marketDeductionRules(qint32 market, quint32 crop)
{
    std::vector<DeductionRule> rules;
    if (!ACCESS_MrMDed().useFile() || !ACCESS_MrAccs().useFile())
        return rules;
    rt::RecordFile &rows = ACCESS_MrMDed().file();
    MrMDedRecord &row = MDED();
    rows.clearBuffer();
    row.MarketNumber = market;
    row.CropNumber = crop;
    row.SequenceNumber = 0;
    rows.setFromBuffer(MDED_MARKETCROPSEQKEY);
    // The key orders a market's rows by crop: the crop's rows end at the first of another.
    while (rows.next() && row.MarketNumber == market && row.CropNumber == crop) {
        DeductionRule &rule = rules.emplace_back();
        rule.account = qint32(row.AccNumber);
        ACCESS_MrAccs().file().clearBuffer();
        ACCS().AccNumber = row.AccNumber;
        if (!ACCESS_MrAccs().fetch(ACCS_ACCNUMBERKEY)) {
            rule.accountMissing = true;
            continue;
        }
        rule.kind = ACCS().TypeOfDeduction;
        rule.deductType = row.DeductType;
        rule.amount = rt::Decimal::fromPackedBcd(row.Amount, DeductionAmountWidth, DeductionAmountPlaces);
        rule.vatCode = text(row.VatCode);
        rule.vatStatus = text(row.VatStatus);
    }
    return rules;
}

std::vector<DeductionRow> marketDeductionRows(const std::vector<DeductionRule> &rules, double income, double quantity,
                                             quint32 pack, Deductions *missing)
{
    std::vector<DeductionRow> result;
    if (!ACCESS_MrPack().useFile())
        return result;
    const rt::Decimal sale = rt::Decimal::fromDouble(income, DeductionAmountPlaces);
    const rt::Decimal units = rt::Decimal::fromDouble(quantity, DeductionAmountPlaces);
    rt::Decimal total = rt::Decimal::fromInt(0);
    rt::Decimal nett = sale;
    for (const DeductionRule &rule : rules) {
        if (rule.accountMissing) {
            if (missing)
                ++missing->missingAccounts;
            result.push_back({rule.account, rt::Decimal::fromInt(0), {}, {}, true});
            continue;
        }
        DeductionRow taken{rule.account, rt::Decimal::fromInt(0), rule.vatCode, rule.vatStatus};
        switch (rule.kind) {
        case 1:
            taken.amount = rule.amount;
            break;
        case 2:
            taken.amount = rule.amount / rt::Decimal::fromInt(100) * (rule.deductType == 2 ? nett : sale);
            break;
        case 3:
            taken.amount = units * rule.amount;
            break;
        case 4:
            ACCESS_MrPack().file().clearBuffer();
            PACK().PackNumber = pack;
            if (ACCESS_MrPack().fetch(PACK_PACKNUMBERKEY))
                taken.amount = units * rt::Decimal::fromDouble(PACK().Units, DeductionAmountPlaces) * rule.amount;
            else if (missing)
                ++missing->missingPacks;
            break;
        default:
            break;
        }
        total += taken.amount;
        nett = sale - total;
        result.push_back(taken);
    }
    return result;
}

std::vector<DeductionRow> marketDeductionRows(double income, double quantity, qint32 market, quint32 crop,
                                             quint32 pack, Deductions *missing)
{
    return marketDeductionRows(marketDeductionRules(market, crop), income, quantity, pack, missing);
}

Deductions marketDeductions(const std::vector<DeductionRule> &rules, double income, double quantity, quint32 pack)
{
    Deductions result;
    // Worked in decimals and rounded once, so that 5 % of 6,999.30 plus 27.00 is 376.965 and
    // shows, stores and sums as 376.97.
    rt::Decimal total = rt::Decimal::fromInt(0);
    for (const DeductionRow &row : marketDeductionRows(rules, income, quantity, pack, &result))
        total += row.amount;
    result.amount = total.roundedTo(MoneyPlaces).toDouble();
    return result;
}

Deductions marketDeductions(double income, double quantity, qint32 market, quint32 crop, quint32 pack)
{
    return marketDeductions(marketDeductionRules(market, crop), income, quantity, pack);
}

} // namespace zrv01::trade

VatPart CALCVATPART(double amount, const QString &vatCode, const QString &vatStatus)
{
    const std::optional<double> rate = rateOf(vatCode);
    if (!rate)
        return {0, amount};
    return zrv01::trade::vatPartAtRate(amount, *rate, vatStatus == QLatin1String("I"));
}

void SALESADVICEVAT()
{
    MrSAdvRecord &advice = SADV();
    const double vat = zrv01::trade::salesAdviceVat(advice.SalesIncome, text(advice.VatCode));
    // Cents of a sale's VAT always fit nine digits; a value that did not would keep the field.
    (void)rt::Decimal::fromDouble(vat, MoneyPlaces).toPackedBcd(advice.VatAmount, AdviceVatWidth, MoneyPlaces);
}

void TRANSPORTTARIFF()
{
    std::vector<MrTranCoRecord> read;
    zrv01::trade::transportTariff([&read]() -> const std::vector<MrTranCoRecord> & {
        const MrDelNHRecord &note = DELNH();
        const MrDelNDRecord &line = DELND();
        read = zrv01::trade::transportTariffs(note.TransportNumber, note.MarketNumber, line.CropNumber, line.PackNumber);
        return read;
    });
}

std::vector<MrTranCoRecord> zrv01::trade::transportTariffs(quint32 transport, qint32 market, quint32 crop, quint32 pack)
{
    std::vector<MrTranCoRecord> found;
    if (!ACCESS_MrTranCo().useFile())
        return found;
    rt::RecordFile &tariffs = ACCESS_MrTranCo().file();
    MrTranCoRecord &tariff = TRCO();
    tariffs.clearBuffer();
    tariff.TransportNumber = transport;
    tariff.MarketNumber = market;
    tariff.CropNumber = crop;
    tariff.PackNumber = pack;
    tariffs.setFromBuffer(TRCO_FULLCODEKEY);
    while (tariffs.next() && tariff.TransportNumber == transport && tariff.MarketNumber == market
           && tariff.CropNumber == crop && tariff.PackNumber == pack)
        found.push_back(tariff);
    return found;
}

void zrv01::trade::transportTariff(const std::function<const std::vector<MrTranCoRecord> &()> &tariffs)
{
    const MrDelNHRecord &note = DELNH();
    MrDelNDRecord &line = DELND();
    if (line.PackNumber == 0)
        return;
    if (note.MarketNumber == 0 || note.TransportNumber == 0) {
        std::memset(line.VatCode, ' ', sizeof line.VatCode);
        line.TransportCosts = 0;
        line.TransportVAT = 0;
        return;
    }
    for (const MrTranCoRecord &held : tariffs()) {
        if (note.DNDate < held.FromDate || note.DNDate > held.ToDate)
            continue;
        const double cost = line.QtyLoaded * rt::Decimal::fromPackedBcd(held.Cost, 7, MoneyPlaces).toDouble();
        const VatPart vat = CALCVATPART(cost, text(held.VatCode), text(held.VatStatus));
        copyField(line.VatCode, held.VatCode);
        line.TransportCosts = vat.amount;
        line.TransportVAT = vat.vat;
    }
}

double CALCMARKETDEDUCTIONS(double income, double quantitySold)
{
    const zrv01::trade::Deductions found =
        zrv01::trade::marketDeductions(income, quantitySold, DELNH().MarketNumber, DELND().CropNumber, DELND().PackNumber);
    // The same English text in both languages.
    for (int i = 0; i < found.missingAccounts; ++i)
        (void)rt::message(QStringLiteral("Unable to find Market Account ..."), QStringLiteral("Warning! Missing Data"),
                          rt::MessageIcon::Exclamation);
    return found.amount;
}
