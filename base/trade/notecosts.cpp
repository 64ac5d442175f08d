// The market costs of a delivery note; see notecosts.h.
#include "base/trade/notecosts.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include <QString>

#include "base/dictionary/tradefiles.h"
#include "base/trade/paymenttotals.h"
#include "base/trade/pricingrules.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv01::trade {
namespace {

// Adds up what its payments cost a delivery note. deliveryNoteCosts first gathers the note's lines
// from MrPayD by payment, then reads each payment's cost rows for the note from MrPayC and has
// paymentCostsOfNote work out the amount. Both walks use the shared PAYD and PAYC buffers, which
// are copied beforehand and put back at the end. Note numbers are compared in the form folded
// gives them.
QString folded(const char (&number)[10])
{
    return rt::foldedString(rt::clipString(rt::fromStringField(number, 10)));
}

} // namespace

bool paymentCostsOfNote(const std::vector<MrPayCRecord> &costs, const std::vector<MrPayDRecord> &lines, bool withVat,
                        PaymentFileMarks &marks, double *result)
{
    PaymentTotals totals;
    for (const MrPayCRecord &cost : costs)
        totals.addCost(cost);
    bool read = true;
    for (const MrPayDRecord &line : lines) {
        bool fromFile = false;
        // fromFile stands before the && so that it still runs for the remaining lines after one
        // mark could not be read.
        read = marks.fromFile(line, &fromFile) && read;
        (void)totals.addLine(line, fromFile);
    }
    *result = totals.noteCosts(withVat);
    return read;
}

double deliveryNoteCosts(const char (&number)[10], bool withVat)
{
    const QString wanted = folded(number);
    rt::RecordFile &lines = ACCESS_MrPayD().file();
    rt::RecordFile &costs = ACCESS_MrPayC().file();
    const MrPayDRecord keptLine = PAYD();
    const MrPayCRecord keptCost = PAYC();

    // The payments that pay the note, each once, in the order of their lines, with those lines.
    std::vector<qint32> payments;
    std::map<qint32, std::vector<MrPayDRecord>> paying;
    lines.clearBuffer();
    std::memcpy(PAYD().DnNumber, number, sizeof number);
    lines.setFromBuffer(PAYD_DNNUMBERKEY);
    // Lines of payments 7, 9 and 7 give the list 7, 9, with two lines kept under 7.
    while (lines.next() && folded(PAYD().DnNumber) == wanted) {
        const qint32 payment = PAYD().PayAutoNumber;
        if (std::find(payments.begin(), payments.end(), payment) == payments.end())
            payments.push_back(payment);
        paying[payment].push_back(PAYD());
    }

    PaymentFileMarks marks;
    double sum = 0;
    for (const qint32 payment : payments) {
        std::vector<MrPayCRecord> rows;
        costs.clearBuffer();
        PAYC().PayAutoNumber = payment;
        std::memcpy(PAYC().DnNumber, number, sizeof number);
        costs.setFromBuffer(PAYC_PAYAUTONUMBERKEY);
        // Both parts are tested, because the next row may belong to the same payment but another
        // note.
        while (costs.next() && PAYC().PayAutoNumber == payment && folded(PAYC().DnNumber) == wanted)
            rows.push_back(PAYC());
        double cost = 0;
        (void)paymentCostsOfNote(rows, paying[payment], withVat, marks, &cost);
        sum = cents(sum + cost);
    }
    // Only the buffers are restored; the read positions of both files have moved, so a caller
    // walking either file must position it again.
    PAYD() = keptLine;
    PAYC() = keptCost;
    return sum;
}

} // namespace zrv01::trade
