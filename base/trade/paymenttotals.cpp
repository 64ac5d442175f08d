// A payment's totals from its lines and cost rows; see paymenttotals.h.
#include "base/trade/paymenttotals.h"

#include "base/dictionary/keepingfiles.h"
#include "base/trade/pricingrules.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/recordfile.h"

namespace zrv01::trade {
namespace {

// Makes the note half of the map keys. The length is passed because a full field of ten characters
// has no terminator, and blanks and case are evened out so that a cost and its line meet under one
// key.
QString noteOf(const char (&number)[10])
{
    return QString::fromLatin1(number, int(sizeof number)).trimmed().toUpper();
}

} // namespace

void PaymentTotals::addCost(const MrPayCRecord &cost)
{
    const double amount = cents(cost.CostAmount), vat = cents(cost.VatPart);
    m_costs = cents(m_costs + amount);
    m_vat = cents(m_vat + vat);
    // Added unrounded here; own() brings the sum to cents when it is read.
    m_perLine[{noteOf(cost.DnNumber), qint32(cost.DetailCostNumber)}] += amount + vat;
    m_perLineVat[{noteOf(cost.DnNumber), qint32(cost.DetailCostNumber)}] += vat;
}

double PaymentTotals::own(const MrPayDRecord &line) const
{
    const auto it = m_perLine.find({noteOf(line.DnNumber), qint32(line.DetailCostNumber)});
    return it != m_perLine.end() ? cents(it->second) : 0;
}

double PaymentTotals::unitemised(const MrPayDRecord &line) const
{
    // With 100.00 paid, a file nett of 80.00 and own costs of 10.00 plus 1.50 VAT, 8.50 is left.
    return cents(cents(line.AmountPaid) - cents(line.NettAmount) - own(line));
}

// The costs must be in already: own() finds only those added so far, and a cost added after its
// file line would count both in the unitemised part and in the costs.
double PaymentTotals::addLine(const MrPayDRecord &line, bool fromFile)
{
    const double amount = cents(line.AmountPaid);
    m_gross = cents(m_gross + amount);
    m_items += line.QtyPaid;
    if (!fromFile)
        return cents(amount - own(line));
    m_unitemised = cents(m_unitemised + unitemised(line));
    const auto vat = m_perLineVat.find({noteOf(line.DnNumber), qint32(line.DetailCostNumber)});
    if (vat != m_perLineVat.end())
        m_fileVat = cents(m_fileVat + cents(vat->second));
    return cents(line.NettAmount);
}

double PaymentTotals::adjustments() const
{
    return cents(m_costs + m_unitemised);
}

double PaymentTotals::nett() const
{
    // For that same file line, 100.00 - (10.00 + 8.50 + 1.50) gives back the 80.00 of the file.
    return cents(m_gross - (adjustments() + m_vat));
}

double PaymentTotals::noteCosts(bool withVat) const
{
    // m_vat already includes m_fileVat, so only one of them is added.
    return cents(adjustments() + (withVat ? m_vat : m_fileVat));
}

struct PaymentFileMarks::Private
{
    // The file reads and writes through this buffer, so a lookup sets its key fields here first.
    PaymentFileLineRecord record{};
    rt::RecordFile file{paymentFileLinesDecl(), &record};
    bool none = false;   // the data set never kept a mark: its file is not there

    // Opens the marks, creating their file only to add one (a reader of a data set that never
    // kept a mark writes nothing).
    bool open(bool create)
    {
        if (file.isOpen())
            return true;
        // True with the file still closed: readers must test `none` before they use it.
        if (none && !create)
            return true;
        file.setCreate(create);
        if (file.open()) {
            none = false;
            return true;
        }
        // Only a missing file counts as having no marks; another error fails the call.
        none = !create && file.errorCode() == rt::fileerror::FileNotFound;
        return none;
    }
};

PaymentFileMarks::PaymentFileMarks() : d(std::make_unique<Private>()) {}

PaymentFileMarks::~PaymentFileMarks() = default;

bool PaymentFileMarks::fromFile(const MrPayDRecord &line, bool *fromFile)
{
    *fromFile = line.DetailCostNumber == 0;   // linked as the transfer links it
    if (*fromFile)
        return true;
    if (!d->open(false))
        return false;
    if (d->none)
        return true;
    d->file.clearBuffer();
    d->record.PayAutoNumber = line.PayAutoNumber;
    d->record.DetailCostNumber = line.DetailCostNumber;
    *fromFile = d->file.get(0);
    // NotFound is an answer, an unmarked line; other errors make the call fail.
    return *fromFile || d->file.errorCode() == rt::fileerror::NotFound;
}

bool PaymentFileMarks::fromFile(const std::vector<MrPayDRecord> &lines, std::vector<bool> *fromFile)
{
    fromFile->assign(lines.size(), false);
    for (size_t i = 0; i < lines.size(); ++i) {
        bool marked = false;
        // The parameter hides the method's name, hence `this->`.
        if (!this->fromFile(lines[i], &marked))
            return false;
        (*fromFile)[i] = marked;
    }
    return true;
}

bool PaymentFileMarks::mark(qint32 payment, qint32 link)
{
    if (!d->open(true))
        return false;
    d->file.clearBuffer();
    d->record.PayAutoNumber = payment;
    d->record.DetailCostNumber = link;
    // A mark already there is success, so marking twice adds no second row.
    if (d->file.get(0))
        return true;
    return d->file.errorCode() == rt::fileerror::NotFound && d->file.add();
}

bool PaymentFileMarks::forget(qint32 payment, qint32 link)
{
    if (!d->open(false))
        return false;
    if (d->none)
        return true;
    d->file.clearBuffer();
    d->record.PayAutoNumber = payment;
    d->record.DetailCostNumber = link;
    if (link >= 0) {
        if (d->file.get(0))
            return d->file.remove();
        return d->file.errorCode() == rt::fileerror::NotFound;
    }
    // Positions are gathered first, so that removing rows cannot disturb the scan.
    std::vector<qint64> found;
    d->file.setFromBuffer(0, 1);
    while (d->file.next() && d->record.PayAutoNumber == payment)
        found.push_back(d->file.position());
    // NoRecord is the plain end of the rows; after another error nothing is removed, as the list
    // may be incomplete.
    const int code = d->file.errorCode();
    if (code != rt::fileerror::NoError && code != rt::fileerror::NoRecord)
        return false;
    for (const qint64 at : found)
        if (!d->file.getPosition(at) || !d->file.remove())
            return false;
    return true;
}

} // namespace zrv01::trade
