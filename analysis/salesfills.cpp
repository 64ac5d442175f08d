// The sales windows' fills; see salesfills.h.
#include "analysis/salesfills.h"

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "analysis/salesreports.h"
#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "base/services/workfilewriter.h"
#include "base/trade/notecosts.h"
#include "base/trade/paymenttotals.h"
#include "base/trade/pricingrules.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv03 {

using zrv01::trade::cents;

namespace {

// Codes compare as their key orders them: case folded, trailing blanks not counted.
bool inRange(const QString &code, const QString &from, const QString &to)
{
    // Both ends are included, and a `from` that sorts after `to` matches nothing.
    const QString c = rt::foldedString(rt::clipString(code));
    return c >= rt::foldedString(rt::clipString(from)) && c <= rt::foldedString(rt::clipString(to));
}

// The length comes from the array type, so this takes only real record fields; a plain pointer
// does not compile.
template<size_t N>
QString text(const char (&field)[N])
{
    return rt::fromStringField(field, int(N));
}

// Both fields must have the same size or the call does not compile. The bytes are copied
// unconverted, padding included, which the `memcmp` tests on note numbers further down rely on.
template<size_t N>
void copyField(char (&to)[N], const char (&from)[N])
{
    std::memcpy(to, from, N);
}

// False at the end of the file; a read error other than the end is a failure.
bool nextOf(rt::RecordFile &file, bool &failed)
{
    // `failed` is written only when no record was read, and a normal end sets it to false. A
    // failure noted earlier in the same flag must therefore be checked before the next loop reuses
    // it.
    if (file.next())
        return true;
    failed = file.errorCode() != rt::fileerror::NoRecord;
    return false;
}

// The note and agent of the advice in the SADV buffer; cleared buffers when missing.
void fetchNoteAndAgent()
{
    // The order matters: the agent is found through the note, so the note has to be read first.
    copyField(DELNH().DNNumber, SADV().DNNumber);
    (void)ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY);
    AGENT().AgentNumber = DELNH().AgentNumber;
    // Without the clear, the range test and the row could take the agent left over from an earlier
    // advice.
    if (!ACCESS_MrAgent().fetch(AGENT_AGENTNUMBERKEY))
        ACCESS_MrAgent().file().clearBuffer();
}

void fetchCropOfAdvice()
{
    CROP().CropNumber = SADV().CropNumber;
    (void)ACCESS_MrCrop().fetch(CROP_CROPNUMBERKEY);
}

// Reads the advices from the first dated `start` in date order until one is dated after `end`;
// `take` sees each advice in the buffer.
bool readAdvices(const SalesRange &range, const KeepAlive &keepAlive, const std::function<void()> &take)
{
    // False means either a read error or a `keepAlive` that asked to stop. `take` returns nothing,
    // so a caller whose `take` can fail must carry that in a flag of its own.
    rt::RecordFile &advices = ACCESS_MrSAdv().file();
    const qint64 total = advices.records();
    qint64 read = 0;
    advices.clearBuffer();
    SADV().SalesDate = range.start;
    advices.setFromBuffer(SADV_SALESDATECROPKEY, 1);
    bool failed = false;
    while (nextOf(advices, failed)) {
        ++read;
        // The percentage is of the whole file, not of the period: the 50th advice read out of 200
        // reports 25. An empty `keepAlive` is skipped.
        if (keepAlive && !keepAlive(total > 0 ? int(read * 100 / total) : 100))
            return false;
        if (SADV().SalesDate > range.end)
            break;   // in date order, nothing later belongs to the period
        take();
    }
    return !failed;
}

// Needs the advice in SADV and its agent in AGENT, so `fetchNoteAndAgent` must run first.
// Transdate takes the sale's date, not the note's, and AveIncome the advice's own price.
void fillSaleRow(MrW50Record &row)
{
    copyField(row.DnNumber, SADV().DNNumber);
    row.Transdate = SADV().SalesDate;
    row.AgentNumber = AGENT().AgentNumber;
    copyField(row.AgentCode, AGENT().AgentCode);
    row.CropNumber = SADV().CropNumber;
    row.GradeNumber = SADV().GradeNumber;
    row.VarietyNumber = SADV().VarietyNumber;
    row.QtySold = SADV().QtySold;
    row.QtyDestroyed = SADV().Destroyed;
    row.SalesIncome = cents(SADV().SalesIncome);
    row.AveIncome = SADV().PriceSold;
}

// Clears the shared W50 buffer, losing whatever stood there, and returns a copy, so callers can
// hold many rows at once.
MrW50Record clearedRow()
{
    ACCESS_MrW50().file().clearBuffer();
    return W50();
}

} // namespace

bool fillSalesDates(const SalesRange &range, zrv01::WorkFileWriter &writer, const KeepAlive &keepAlive)
{
    bool failed = false;
    // The agent is tested before the crop is fetched, which saves that read for advices that drop
    // out anyway.
    const bool read = readAdvices(range, keepAlive, [&] {
        fetchNoteAndAgent();
        if (!inRange(text(AGENT().AgentCode), range.fromAgent, range.toAgent))
            return;
        fetchCropOfAdvice();
        if (!inRange(text(CROP().CropCode), range.fromCrop, range.toCrop))
            return;
        MrW50Record row = clearedRow();
        fillSaleRow(row);
        row.ProvDeductions = SADV().Deductions;
        copyField(row.PalletNo, SADV().PalletNo);
        writer.add(row);
        // The first failed flush sticks: later advices are still read, but no further flush is
        // tried and the fill returns false.
        failed = failed || !writer.flushIfFull();
    });
    return read && !failed;
}

// Works in two passes over the same period: first the transferred sales, then the transferred
// payments. Both build SortCodes from agent number and note number, so a note's sales and payments
// sort together.
bool fillSalesPayments(const SalesRange &range, zrv01::WorkFileWriter &writer, const KeepAlive &keepAlive)
{
    bool failed = false;
    const bool read = readAdvices(range, keepAlive, [&] {
        if (SADV().Transferred == 0)
            return;
        fetchNoteAndAgent();
        if (!inRange(text(AGENT().AgentCode), range.fromAgent, range.toAgent))
            return;
        fetchCropOfAdvice();
        if (!inRange(text(CROP().CropCode), range.fromCrop, range.toCrop))
            return;
        MrW50Record row = clearedRow();
        fillSaleRow(row);
        rt::toStringField(numberAndNoteCode(row.AgentNumber, text(SADV().DNNumber)), row.SortCodes,
                          int(sizeof row.SortCodes));
        writer.add(row);
        failed = failed || !writer.flushIfFull();
    });
    // This must come before the payment loop, because `nextOf` would overwrite `failed` there.
    if (!read || failed)
        return false;

    // One row per payment line: a line belongs to one delivery note, and so do the costs of
    // that payment for that note (taken once, on the payment's first line for the note).
    rt::RecordFile &payments = ACCESS_MrPayH().file();
    rt::RecordFile &lines = ACCESS_MrPayD().file();
    rt::RecordFile &costs = ACCESS_MrPayC().file();
    zrv01::trade::PaymentFileMarks marks;
    payments.clearBuffer();
    PAYH().DatePaid = range.start;
    payments.setFromBuffer(PAYH_DATEPAIDKEY, 1);
    while (nextOf(payments, failed)) {
        // This pass has no progress of its own; the call with 100 only gives the caller a chance
        // to stop.
        if (keepAlive && !keepAlive(100))
            return false;
        if (PAYH().DatePaid > range.end)
            break;
        if (PAYH().Transferred == 0)
            continue;
        AGENT().AgentNumber = PAYH().AgentNumber;
        if (!ACCESS_MrAgent().fetch(AGENT_AGENTNUMBERKEY))
            ACCESS_MrAgent().file().clearBuffer();
        if (!inRange(text(AGENT().AgentCode), range.fromAgent, range.toAgent))
            continue;
        const qint32 pay = PAYH().PayAutoNumber;
        // The payment's lines are collected before any cost is worked out, since a note's costs
        // need all its lines in this payment. `rows` goes to the work file; `paid` keeps the full
        // payment lines for the calculation.
        std::vector<MrW50Record> rows;
        std::vector<MrPayDRecord> paid;
        lines.clearBuffer();
        PAYD().PayAutoNumber = pay;
        lines.setFromBuffer(PAYD_PAYAUTONUMBERKEY, 1);
        while (nextOf(lines, failed) && PAYD().PayAutoNumber == pay) {
            MrW50Record row = clearedRow();
            row.AgentNumber = AGENT().AgentNumber;
            copyField(row.AgentCode, AGENT().AgentCode);
            copyField(row.DnNumber, PAYD().DnNumber);
            rt::toStringField(numberAndNoteCode(row.AgentNumber, text(PAYD().DnNumber)), row.SortCodes,
                              int(sizeof row.SortCodes));
            row.Transdate = PAYH().DatePaid;
            row.QtySold = PAYD().QtyPaid;
            row.AveIncome = PAYD().UnitPrice;
            row.TotalPaid = PAYD().NettAmount;
            row.ItemAutoNumber = pay;
            rows.push_back(row);
            paid.push_back(PAYD());
        }
        if (failed)
            return false;
        std::set<QString> costed;
        for (MrW50Record &row : rows) {
            const QString note = text(row.DnNumber);
            // With lines for notes A, A and B, the first and third rows get costs and the second
            // keeps 0, so a total over the rows counts each note's costs once.
            if (!costed.insert(rt::clipString(note)).second)
                continue;
            costs.clearBuffer();
            PAYC().PayAutoNumber = pay;
            copyField(PAYC().DnNumber, row.DnNumber);
            costs.setFromBuffer(PAYC_PAYAUTONUMBERKEY);
            // The note's costs as the payment's form totals them, with their VAT: its cost rows
            // and what an agent's payment file deducted beyond them, in cents.
            std::vector<MrPayCRecord> noteCosts;
            while (nextOf(costs, failed) && PAYC().PayAutoNumber == pay
                   && std::memcmp(PAYC().DnNumber, row.DnNumber, sizeof row.DnNumber) == 0)
                noteCosts.push_back(PAYC());
            if (failed)
                return false;
            // Takes every line of the note in this payment, not just the row that will carry the
            // costs.
            std::vector<MrPayDRecord> noteLines;
            for (const MrPayDRecord &line : paid)
                if (std::memcmp(line.DnNumber, row.DnNumber, sizeof row.DnNumber) == 0)
                    noteLines.push_back(line);
            double deducted = 0;
            if (!zrv01::trade::paymentCostsOfNote(noteCosts, noteLines, true, marks, &deducted))
                return false;
            row.ProvDeductions = deducted;
        }
        // Rows are handed over only now, because their deductions were filled in after they were
        // collected.
        for (const MrW50Record &row : rows)
            writer.add(row);
        if (!writer.flushIfFull())
            return false;
    }
    return !failed;
}

// Selects by date and crop only: the agent range is not applied, and advices not yet transferred
// are included. SortCodes puts the rows by crop number, then note.
bool fillPaymentsPerCrop(const SalesRange &range, zrv01::WorkFileWriter &writer, const KeepAlive &keepAlive)
{
    bool failed = false;
    const bool read = readAdvices(range, keepAlive, [&] {
        fetchCropOfAdvice();
        if (!inRange(text(CROP().CropCode), range.fromCrop, range.toCrop))
            return;
        MrW50Record row = clearedRow();
        const quint32 crop = SADV().CropNumber;
        rt::toStringField(numberAndNoteCode(crop, text(SADV().DNNumber)), row.SortCodes, int(sizeof row.SortCodes));
        copyField(row.DnNumber, SADV().DNNumber);
        row.Transdate = SADV().SalesDate;
        row.CropNumber = crop;
        row.QtySold = SADV().QtySold;
        row.SalesIncome = cents(SADV().SalesIncome);
        row.ProvDeductions = cents(SADV().Deductions);
        // Subtracts the rounded amounts so the three columns agree: 100.004 less 12.346 shows as
        // 100.00, 12.35 and 87.65, where rounding only the difference would give 87.66.
        row.TotalPaid = cents(row.SalesIncome - row.ProvDeductions);
        writer.add(row);
        failed = failed || !writer.flushIfFull();
    });
    return read && !failed;
}

namespace {

// One sales-date group of a line: its sales' income and quantity, and where its last row waits.
struct DateGroup
{
    // Tells a running group from none, so the first sale opens a group whatever its date.
    bool open = false;
    qint32 date = 0;
    double income = 0;
    double quantity = 0;
    // An index rather than a pointer, because `rows` may move in memory as it grows.
    size_t lastRow = 0;
};

// A quantity of 0 gives 0 instead of a division by zero; the result is not rounded.
double average(double income, double quantity)
{
    return quantity != 0 ? income / quantity : 0;
}

} // namespace

// Works on the agent in the AGENT buffer, one agent per call. A line of 100 with sales of 30 for
// 300 and 20 for 250 on one day gives a line row with 100 on hand, a sale row with 70, a sale row
// with 50 and the day's average of 11, then the note's average row.
bool fillSalesAnalysis(const SalesAnalysisFilter &filter, zrv01::WorkFileWriter &writer)
{
    const quint32 agent = AGENT().AgentNumber;
    rt::RecordFile &notes = ACCESS_MrDelNH().file();
    rt::RecordFile &lines = ACCESS_MrDelND().file();
    rt::RecordFile &advices = ACCESS_MrSAdv().file();
    std::vector<MrW50Record> rows;   // the agent's rows, numbered when written
    auto addRow = [&](const MrW50Record &row) {
        rows.push_back(row);
        // Numbering continues over earlier agents: with 10 rows written and 5 waiting, this
        // agent's third row gets 18. It holds only while no row of `rows` has gone to `writer`,
        // which is why they are added at the very end.
        rows.back().CountNumber = qint32(writer.written() + qint64(writer.waiting()) + qint64(rows.size()));
        return rows.size() - 1;
    };
    bool failed = false;
    notes.clearBuffer();
    DELNH().AgentNumber = agent;
    DELNH().DNDate = filter.start;
    notes.setFromBuffer(DELNH_AGENTNUMBERKEY, 2);
    while (nextOf(notes, failed) && DELNH().AgentNumber == agent) {
        if (DELNH().DNDate > filter.end)
            break;
        const MrDelNHRecord note = DELNH();
        double noteIncome = 0;
        double noteQuantity = 0;
        lines.clearBuffer();
        DELND().HAutoNumber = note.HAutoNumber;
        lines.setFromBuffer(DELND_HAUTONUMBERKEY, 1);
        while (nextOf(lines, failed) && DELND().HAutoNumber == note.HAutoNumber) {
            // A filter value of 0 lets everything through. A line skipped here takes its sales
            // with it, so the note's average covers only the selected lines.
            if ((filter.crop && DELND().CropNumber != filter.crop)
                || (filter.variety && DELND().VarietyNumber != filter.variety)
                || (filter.grade && DELND().GradeNumber != filter.grade))
                continue;
            MrW50Record row = clearedRow();
            row.AgentNumber = agent;
            row.Transdate = note.DNDate;
            copyField(row.DnNumber, note.DNNumber);
            row.CropNumber = DELND().CropNumber;
            row.VarietyNumber = DELND().VarietyNumber;
            row.GradeNumber = DELND().GradeNumber;
            row.QtyLoaded = DELND().QtyLoaded;
            row.QtyShort = DELND().QtyLoaded;
            (void)addRow(row);
            double onHand = DELND().QtyLoaded;
            const qint32 item = DELND().ItemAutoNumber;
            DateGroup group;
            // Puts the day's average on that day's last sale row, then resets the group. Days
            // whose income comes to 0 get no average.
            auto closeGroup = [&] {
                if (group.open && group.income != 0)
                    rows[group.lastRow].AveIncome = average(group.income, group.quantity);
                group = DateGroup();
            };
            advices.clearBuffer();
            SADV().ItemAutoNumber = item;
            advices.setFromBuffer(SADV_ITEMAUTONUMBERKEY, 1);
            while (nextOf(advices, failed) && SADV().ItemAutoNumber == item) {
                MrW50Record sale = clearedRow();
                sale.AgentNumber = agent;
                // Only neighbouring sales with the same date form a group, and only the first of
                // them shows the date. The old group must be closed before the new date is set and
                // the new row added, while `lastRow` still points to its own last sale.
                if (!group.open || SADV().SalesDate != group.date) {
                    closeGroup();
                    group.open = true;
                    group.date = SADV().SalesDate;
                    sale.SalesDate = SADV().SalesDate;
                }
                onHand -= SADV().QtySold;
                // Rounding after each addition keeps tiny binary remainders from building up in
                // the income.
                group.income = cents(group.income + cents(SADV().SalesIncome));
                group.quantity += SADV().QtySold;
                noteIncome = cents(noteIncome + cents(SADV().SalesIncome));
                noteQuantity += SADV().QtySold;
                sale.QtySold = SADV().QtySold;
                sale.UnitPrice = SADV().PriceSold;
                sale.QtyShort = onHand;
                group.lastRow = addRow(sale);
            }
            if (failed)
                return false;
            // The last day has no following date to close it, so it is closed here.
            closeGroup();
        }
        if (failed)
            return false;
        // The summary row carries no quantities, so it changes neither the totals nor the on-hand
        // balance.
        if (noteIncome != 0) {
            MrW50Record summary = clearedRow();
            summary.AgentNumber = agent;
            summary.AveIncome = average(noteIncome, noteQuantity);
            (void)addRow(summary);
        }
    }
    if (failed)
        return false;
    // Reached only after all reads succeeded, so a failed read adds none of this agent's rows.
    // Nothing is flushed here; that is left to the caller.
    for (const MrW50Record &row : rows)
        writer.add(row);
    return true;
}

} // namespace zrv03
