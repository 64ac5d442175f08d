// What a payment's header totals to from its lines and cost rows, worked the one way every
// re-total of a payment takes (the payment form's steps, the close-off, the deduction-date
// update): each cost and its VAT in cents; a line's nett amount its amount less its own costs
// (those linked to it by note and line number) and their VAT; the header's gross the sum of its
// lines, its adjustments the sum of its costs, its nett the gross less the adjustments and the
// costs' VAT.
//
// A line transferred from an agent's payment file keeps the nett amount the file gave. What the
// file deducted beyond the costs it itemises (its adjustments less the cost rows) stays part of
// the header's adjustments through every re-total, so the payment goes on saying what the agent
// paid, however often it is opened. Such a line is known by its mark, never by its figures: the
// transfer links it 0 (the payment form numbers its lines from 1), and a conversion that numbers
// it like the form's lines keeps its mark in the data set's file of such lines
// (PaymentFileMarks).
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QString>

#include "base/dictionary/tradefiles.h"
#include "zrv01_export.h"

namespace zrv01::trade {

class ORVA_ZRV01_EXPORT PaymentTotals
{
public:
    // Every cost row of the payment first, then its lines.
    void addCost(const MrPayCRecord &cost);
    // Adds the line and gives its nett amount, in cents: the nett it keeps when it came from an
    // agent's payment file (`fromFile`), else its amount less its own costs and their VAT.
    double addLine(const MrPayDRecord &line, bool fromFile);

    double gross() const { return m_gross; }
    double items() const { return m_items; }
    double adjustments() const;   // the costs and what a payment file deducted beyond them
    double vatPaid() const { return m_vat; }
    double nett() const;
    // What the payment costs the notes it pays, as the reports set it against their sales: its
    // adjustments, with the VAT of its costs (`withVat`) or without. A line from an agent's file
    // costs what the file kept back of it, its amount less the nett it keeps, VAT and all: the
    // file does not tell its unitemised deductions from their VAT.
    double noteCosts(bool withVat) const;

private:
    double own(const MrPayDRecord &line) const;   // the line's costs with their VAT, in cents
    // What the line leaves beyond its nett and its own costs, in cents.
    double unitemised(const MrPayDRecord &line) const;

    double m_costs = 0, m_vat = 0, m_gross = 0, m_items = 0, m_unitemised = 0;
    double m_fileVat = 0;   // the VAT of the costs of the lines from agents' files, in cents
    std::map<std::pair<QString, qint32>, double> m_perLine;      // (note, line number): costs with VAT
    std::map<std::pair<QString, qint32>, double> m_perLineVat;   // (note, line number): their VAT
};

// The marks of a data set's payment lines from agents' payment files, read and kept on the calling
// thread (inside its transaction, when one runs). A line linked 0 is the transfer's; a line
// numbered from 1 is a file's only when its payment and number are kept in the data set's file of
// such lines, which only a conversion adds to. A line that goes, or whose number the form gives
// again, loses its mark.
class ORVA_ZRV01_EXPORT PaymentFileMarks
{
public:
    PaymentFileMarks();
    ~PaymentFileMarks();
    PaymentFileMarks(const PaymentFileMarks &) = delete;
    PaymentFileMarks &operator=(const PaymentFileMarks &) = delete;

    // Whether `line` (its payment and number) came from an agent's payment file, in `fromFile`.
    // False when the marks cannot be read (the thread's error status says why).
    [[nodiscard]] bool fromFile(const MrPayDRecord &line, bool *fromFile);
    // The same for each of `lines`, in their order.
    [[nodiscard]] bool fromFile(const std::vector<MrPayDRecord> &lines, std::vector<bool> *fromFile);

    // Keeps the mark of line `link` of payment `payment`, numbered from an agent's file's link 0.
    [[nodiscard]] bool mark(qint32 payment, qint32 link);
    // Drops the mark of line `link` of payment `payment`, or of every line of it when `link` is
    // negative; nothing to drop is no failure.
    [[nodiscard]] bool forget(qint32 payment, qint32 link = -1);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zrv01::trade
