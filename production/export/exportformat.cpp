// The export file's account and transaction lines (see exportformat.h).
#include "production/export/exportformat.h"

#include <cstring>

#include "runtime/core/fixedstring.h"

namespace zrv06::accounting {

// Looks a VAT code up under the same decoding, clipping and folding that the keys of vatRates must
// have had, or no code would match. A code that is not in the table gives 0 rather than an error,
// so its line shows a zero rate beside whatever VAT amount the row carries.
float Masters::rate(const QByteArray &code) const
{
    const auto it = vatRates.find(rt::foldedString(rt::clipString(rt::fromWindows1252(code))));
    return it == vatRates.end() ? 0.0f : it->second;
}

const char *LineFormat::prefix(const char *english, const char *afrikaans) const
{
    return m_afrikaans ? afrikaans : english;
}

// The prefix takes its columns first and the name gets what is left: "Agent " in a width of 10
// uses 6, so a code put at column 2 starts at column 8 with 4 columns. A prefix as wide as the
// field leaves the name none.
void LineFormat::putJoined(FixedLine &line, int column, int width, QByteArrayView prefix, QByteArrayView name)
{
    line.put(column, width, prefix);
    const int used = int(qMin(qsizetype(width), prefix.size()));
    line.put(column + used, width - used, name);
}

// A sale finds its agent through row.agent, while payments and transport use row.account. Each row
// type must set who, because it is dereferenced after the switch.
QByteArray LineFormat::accountLine(const Row &row) const
{
    FixedLine line;
    line.put(1, 1, "1");
    const CodeAndName *who = nullptr;
    const char *type = "";
    switch (row.type) {
    case RowType::Sale:
        who = &Masters::find(m_masters.agents, quint32(row.agent));
        type = "SL";
        break;
    case RowType::Payment:
        who = &Masters::find(m_masters.agents, quint32(row.account));
        type = "PM";
        break;
    case RowType::Transport:
        who = &Masters::find(m_masters.transporters, quint32(row.account));
        type = "TR";
        break;
    }
    putJoined(line, 2, 10, row.type == RowType::Sale ? "Agent " : "", who->code);
    line.put(12, 35, who->name);
    line.put(47, 2, type);
    line.put(49, 6, yearMonthText(row.date));
    return line.bytes();
}

// Formats each distinct rate once and keeps the text. The key is the float's bit pattern, so
// lookups compare exactly and need no tolerance.
const QByteArray &LineFormat::rateTextOf(float rate)
{
    quint32 bits;
    std::memcpy(&bits, &rate, sizeof bits);
    const auto it = m_rateTexts.find(bits);
    if (it != m_rateTexts.end())
        return it->second;
    return m_rateTexts.emplace(bits, rateText(rate)).first->second;
}

// Returns true with the finished line in out. When a number does not fit, it returns false with
// tooWide filled and out untouched.
bool LineFormat::transactionLine(const Row &row, QByteArray &out, ExportResult::TooWide &tooWide)
{
    FixedLine line;
    line.put(1, 1, "5");
    line.put(2, 8, dateText(row.date));
    line.put(10, 10, QByteArrayView(row.dnNumber, sizeof row.dnNumber));
    const char *kind = "";
    QByteArray quantity, amount;
    const CodeAndName *account = nullptr;
    QByteArrayView name;
    char side = '1';
    switch (row.type) {
    case RowType::Sale: {
        const CodeAndName &crop = Masters::find(m_masters.crops, row.crop);
        kind = "S/V";
        side = '2';
        // The crop's code and the land's, joined by a dash.
        const QByteArrayView cropCode = clippedView(crop.code);
        // With a two-character crop code, the code fills columns 24 and 25, the dash 26, and the
        // land code has the 17 columns from 27 to 43.
        line.put(24, 20, cropCode);
        line.put(24 + int(cropCode.size()), 20 - int(cropCode.size()), "-");
        line.put(25 + int(cropCode.size()), 19 - int(cropCode.size()),
                 clippedView(QByteArrayView(row.landCode, sizeof row.landCode)));
        putJoined(line, 44, 40, prefix("Sale-", "Verk-"), m_invoiceDetail ? QByteArrayView(row.description, sizeof row.description) : QByteArrayView(crop.name));
        quantity = quantityText(row.quantity);
        amount = amountText(row.income);
        break;
    }
    case RowType::Payment:
        // A cost line is booked against the ledger account in palNumber with its own amount; the
        // payment itself goes against the agent with the amount paid.
        if (row.cost) {
            account = &Masters::find(m_masters.accounts, qint32(row.palNumber));
            kind = "E/U";
            name = prefix("Cost-", "Kost-");
            amount = amountText(row.costAmount);
        } else {
            account = &Masters::find(m_masters.agents, quint32(row.account));
            kind = "PMT";
            name = prefix("Pay-", "Betl-");
            amount = amountText(row.paid);
        }
        break;
    case RowType::Transport:
        account = &Masters::find(m_masters.transporters, quint32(row.account));
        kind = "TRN";
        name = prefix("Tran-", "Verv-");
        amount = amountText(row.costAmount);
        break;
    }
    // Only a sale leaves account null, having filled columns 24 to 83 itself.
    if (account) {
        line.put(24, 20, account->code);
        putJoined(line, 44, 40, name, account->name);
    }
    line.put(20, 3, kind);
    line.put(23, 1, QByteArrayView(&side, 1));
    // The flag follows the amount rounded to two decimals, so VAT of 0.004 counts as none.
    const bool hasVat = !row.vat.roundedTo(2).isZero();
    line.put(118, 1, hasVat ? "1" : "0");
    const QByteArray vat = amountText(row.vat);
    // The texts are views, so quantity, amount and vat must stay alive until the loop ends.
    const struct { int column, width; QByteArrayView text; } numbers[] = {
        {84, 10, row.type == RowType::Sale ? QByteArrayView(quantity) : QByteArrayView("0.00")},
        {94, 12, "0.00"},
        {106, 12, amount},
        {119, 5, rateTextOf(m_masters.rate(QByteArray(row.vatCode, sizeof row.vatCode)))},
        {124, 12, vat}};
    for (const auto &n : numbers)
        if (!line.putNumber(n.column, n.width, n.text)) {
            tooWide.value = n.text.toByteArray();
            tooWide.width = n.width;
            tooWide.document = rt::clipString(rt::fromWindows1252(QByteArray(row.dnNumber, sizeof row.dnNumber)));
            // A sale has no account record, so its crop and land codes are joined again to name
            // the line.
            const QByteArray accountText = row.type == RowType::Sale
                                               ? clipped(Masters::find(m_masters.crops, row.crop).code) + '-'
                                                     + clipped(QByteArray(row.landCode, sizeof row.landCode))
                                               : account->code;
            tooWide.account = rt::clipString(rt::fromWindows1252(accountText));
            return false;
        }
    out = line.bytes();
    return true;
}

} // namespace zrv06::accounting
