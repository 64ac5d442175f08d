// What the transaction reports share: the pieces of their sort texts, the ranges of their
// windows, and the delivery-note costs; see transactions.h.
#include <cstring>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "base/trade/notecosts.h"
#include "listings/transactions.h"
#include "lookups/lookupprocedures.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv02 {

// Supplies fixed-width sort pieces, a blank work row, range descriptors for the account, VAT and
// transporter files, and delivery-note costs. The descriptors and the blank row work through the
// files' shared record buffers, so what they return depends on the record held there. Costs are
// worked out on the first request for a note and kept, and share then divides them over the note's
// lines.
QString sortNumber(quint32 number)
{
    // Zero padding makes text order follow number order: 10 gives 0000000A and 16 gives 00000010,
    // whereas unpadded "10" would sort before "A".
    return QStringLiteral("%1").arg(number, 8, 16, QLatin1Char('0')).toUpper();
}

// Clamping keeps the piece at seven characters, since a minus sign or an eighth digit would shift
// the pieces after it: 81234 gives 0081234 and -5 gives 0000000.
QString sortDay(qint32 day)
{
    // Day numbers of real dates have at most 7 digits; none is below 0.
    return QStringLiteral("%1").arg(qBound(0, day, 9999999), 7, 10, QLatin1Char('0'));
}

QString sortCode(const char *field, int width)
{
    // The last argument also cuts a longer text, so the piece has exactly `width` characters.
    return rt::fromStringField(field, width).leftJustified(width, QLatin1Char(' '), true);
}

void setSortCodes(MrW50Record &row, const QString &sort)
{
    // Three number pieces take 24 of the 30 characters; adding a day piece would make 31 and no
    // longer fit.
    Q_ASSERT(sort.size() <= int(sizeof row.SortCodes));
    rt::toStringField(sort, row.SortCodes, int(sizeof row.SortCodes));
}

MrW50Record clearedWorkRow()
{
    rt::RecordFile &work = ACCESS_MrW50().file();
    const MrW50Record kept = W50();
    work.clearBuffer();
    const MrW50Record row = W50();
    // Clearing works only on the file's own buffer, so the row being built there is put back after
    // the blank copy is taken.
    W50() = kept;
    return row;
}

zrv01::RangeMaster accountRange()
{
    // The lambdas read the buffer when called, so code and name belong to the record loaded at
    // that moment.
    return {.file = &ACCESS_MrAccs(),
            .codeKey = ACCS_ACCCODEKEY,
            .code = [] { return rt::fromStringField(ACCS().AccCode, int(sizeof ACCS().AccCode)); },
            .name = [] { return rt::fromStringField(ACCS().Description, int(sizeof ACCS().Description)); },
            .setCode = [](const QString &code) {
                rt::toStringField(code, ACCS().AccCode, int(sizeof ACCS().AccCode));
            },
            .lookup = [] { SELECTACCOUNTS(); },
            .fromPrompt = QStringLiteral("&From Account .:"),
            .fromTip = QStringLiteral("Look up the Accounts table"),
            .toPrompt = QStringLiteral("&To Account .:"),
            .toTip = QStringLiteral("Look up the Accounts table")};
}

zrv01::RangeMaster vatRange()
{
    return {.file = &ACCESS_MrVat(),
            .codeKey = VAT_VATCODEKEY,
            .code = [] { return rt::fromStringField(VAT().VatCode, int(sizeof VAT().VatCode)); },
            .name = [] { return rt::fromStringField(VAT().Description, int(sizeof VAT().Description)); },
            .setCode = [](const QString &code) {
                rt::toStringField(code, VAT().VatCode, int(sizeof VAT().VatCode));
            },
            .lookup = [] { SELECTVATRATES(); },
            .fromPrompt = QStringLiteral("&From VAT Rate .:"),
            .fromTip = QStringLiteral("Look up the VAT Rates table"),
            .toPrompt = QStringLiteral("&To VAT Rate .:"),
            .toTip = QStringLiteral("Look up the VAT Rates table")};
}

zrv01::RangeMaster transporterRange()
{
    return {.file = &ACCESS_MrTrans(),
            .codeKey = TRANS_TRANSPORTCODEKEY,
            .code = [] { return rt::fromStringField(TRANS().TransportCode, int(sizeof TRANS().TransportCode)); },
            .name = [] { return rt::fromStringField(TRANS().Name, int(sizeof TRANS().Name)); },
            .setCode = [](const QString &code) {
                // Only the code field of the buffer changes here; no record is read.
                rt::toStringField(code, TRANS().TransportCode, int(sizeof TRANS().TransportCode));
            },
            .lookup = [] { SELECTTRANSPORTER(); },
            .fromPrompt = QStringLiteral("&From Transporter .:"),
            .fromTip = QStringLiteral("Look up the Transporters table"),
            .toPrompt = QStringLiteral("&To Transporter .:"),
            .toTip = QStringLiteral("Look up the Transporters table"),
            .promptWidth = 70};   // "&Vanaf Vervoerder .:" needs more than the usual column
}

const NoteCosts::Note &NoteCosts::of(const MrDelNHRecord &note)
{
    const QString number = rt::foldedString(rt::clipString(rt::fromStringField(note.DNNumber, int(sizeof note.DNNumber))));
    // One lookup both finds and inserts. References into a std::map survive later insertions, so
    // the returned note stays valid as long as this object.
    auto [it, added] = m_notes.try_emplace(number);
    if (!added)
        return it->second;
    Note &entry = it->second;
    entry.unitsLoaded = rt::Decimal::fromDouble(note.UnitsLoaded, 2).toDouble();
    entry.costs = zrv01::trade::deliveryNoteCosts(note.DNNumber, m_withVat);
    return entry;
}

double NoteCosts::share(const Note &note, double qtyLoaded)
{
    // Costs of 300 over 120 units give a line of 40 units 300 / 120 x 40 = 100.
    return note.unitsLoaded != 0 ? note.costs / note.unitsLoaded * qtyLoaded : 0.0;
}

} // namespace zrv02
