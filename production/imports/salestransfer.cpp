// Transfer of staged sales rows; see salestransfer.h.
#include "production/imports/salestransfer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/importfiles.h"
#include "base/dictionary/repostonesalesadvice.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/pricingrules.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace zrv06::imports {
namespace {

using rt::inLanguage;

// The width comes from the array type, so a field that fills all its characters without a
// terminator is still read to its exact length.
template<size_t N>
QString text(const char (&field)[N])
{
    return rt::fromStringField(field, int(N));
}

// The own code of a number, in its 4 characters; blank when the record is missing.
template<typename Record, size_t N>
QString codeOf(rt::FileManager &file, Record &buffer, int key, char (Record::*code)[N])
{
    // The caller must have put the number into the buffer's key field first, because fetch looks
    // it up from there. Four blanks for a missing record keep the message's layout.
    if (!file.useFile() || !file.fetch(key))
        return QString(4, QLatin1Char(' '));
    return text(buffer.*code);
}

// Puts the row's own numbers back into readable codes for the warning. It reads through the shared
// crop, variety, grade and pack buffers and leaves them changed, so nothing may rely on their
// contents afterwards.
QString noMatch(const QzA91Record &row, bool withNote)
{
    CROP().CropNumber = row.CropNumber;
    const QString crop = codeOf(ACCESS_MrCrop(), CROP(), CROP_CROPNUMBERKEY, &MrCropRecord::CropCode);
    CROPV().VarietyNumber = row.VarietyNumber;
    const QString variety = codeOf(ACCESS_MrCropV(), CROPV(), CROPV_VARIETYNUMBERKEY, &MrCropVRecord::VarietyCode);
    GRADE().GradeNumber = row.GradeNumber;
    const QString grade = codeOf(ACCESS_MrGrade(), GRADE(), GRADE_GRADENUMBERKEY, &MrGradeRecord::GradeCode);
    PACK().PackNumber = row.PackNumber;
    const QString pack = codeOf(ACCESS_MrPack(), PACK(), PACK_PACKNUMBERKEY, &MrPackRecord::PackCode);
    const QString codes = inLanguage("|Crop - %1|Variety - %2|Grade - %3|Packaging - %4",
                                     "|Gewas - %1|Variëteit - %2|Graad - %3|Verpakking - %4")
                              .arg(crop, variety, grade, pack);
    const QString note = withNote ? inLanguage("|Delivery # - %1", "|Aflewerings # - %1").arg(text(row.DelNoteNumber).trimmed())
                                  : QString();
    return inLanguage("Unable to find a match for the following ...", "Kan nie 'n maat vind vir die volgende ...") + note + codes;
}

} // namespace

std::vector<rt::RecordFile *> salesTransferFiles()
{
    std::vector<rt::RecordFile *> files;
    for (rt::FileManager *f : {&ACCESS_QzA91(), &ACCESS_MrSAdv(), &ACCESS_MrDelNH(), &ACCESS_MrDelND()}) {
        // One file that does not open empties the whole result, so a caller cannot begin a
        // transaction over only some of them.
        if (!f->useFile())
            return {};
        files.push_back(&f->file());
    }
    return files;
}

// The state of one batch. `notes`, `sold` and `posted` are work for close(); `noteLines` and
// `deductionRules` only save repeated reads. The view in `lines` outlives clear(), since its range
// is set anew for each note.
struct TransferBatch::Private
{
    std::unique_ptr<rt::BrowseView> lines;   // a note's lines, read by one query
    int noteField = -1;
    std::vector<quint32> notes;
    // Keyed by the line's ItemAutoNumber, summed over the rows of the batch.
    std::unordered_map<qint32, double> sold;
    std::vector<qint64> posted;
    // The lines of the notes read in this batch: nothing writes them before its end.
    std::unordered_map<quint32, std::vector<MrDelNDRecord>> noteLines;
    std::map<std::pair<qint32, quint32>, std::vector<zrv01::trade::DeductionRule>> deductionRules;
};

TransferBatch::TransferBatch() : d(std::make_unique<Private>()) {}
// Defined here because the unique_ptr can only destroy Private where its full type is known.
TransferBatch::~TransferBatch() = default;

// Answers from the batch's own copy when the note was read before, otherwise reads its lines in
// pages and keeps them. The quantities are those stored before the batch's re-post, which is why
// transferStagedRow adds soldSince() to them.
bool TransferBatch::linesOf(quint32 note, std::vector<MrDelNDRecord> *lines)
{
    if (const auto known = d->noteLines.find(note); known != d->noteLines.end()) {
        *lines = known->second;
        return true;
    }
    lines->clear();
    if (!d->lines) {
        rt::RecordFile &file = ACCESS_MrDelND().file();
        d->lines = std::make_unique<rt::BrowseView>(file);
        d->lines->setOrder(rt::BrowseView::keyOrder(file.decl(), DELND_HAUTONUMBERKEY));
        d->noteField = file.decl().fieldIndex(QStringLiteral("DelND:HAutoNumber"));
    }
    // The view is reused from note to note, so the previous note's range has to go first.
    d->lines->clearRange();
    d->lines->addRangeValue(d->noteField, qint64(note));
    // A note has a few dozen lines at most; read on until all are in.
    std::vector<rt::BrowseRow> rows;
    const rt::BrowseRow *from = nullptr;
    for (;;) {
        std::vector<rt::BrowseRow> page;
        if (!d->lines->read(from, true, 64, &page))
            return false;
        for (rt::BrowseRow &r : page)
            rows.push_back(std::move(r));
        // A short page means the end. 130 lines come as 64, 64 and 2; exactly 64 lines cost one
        // more read that returns an empty page.
        if (page.size() < 64)
            break;
        // Points into `rows`, which may move its elements when it grows. That is harmless because
        // the next read finishes with the pointer before more rows are added, and it is set again
        // before the read after that.
        from = &rows.back();
    }
    for (const rt::BrowseRow &r : rows) {
        MrDelNDRecord &l = lines->emplace_back();
        std::memcpy(&l, r.record.constData(), sizeof l);
    }
    // Kept only after a complete read, so a failed one leaves no partial list to be taken for the
    // whole note.
    d->noteLines.emplace(note, *lines);
    return true;
}

// A pair without rules is remembered as well, so it is not looked up again. The reference stays
// good while other pairs are added, since a map does not move its entries, but clear() ends it.
const std::vector<zrv01::trade::DeductionRule> &TransferBatch::deductionRules(qint32 market, quint32 crop)
{
    const auto key = std::make_pair(market, crop);
    auto known = d->deductionRules.find(key);
    if (known == d->deductionRules.end())
        known = d->deductionRules.emplace(key, zrv01::trade::marketDeductionRules(market, crop)).first;
    return known->second;
}

// Notes are listed once, in the order they were first sold on; quantities add up per line, so
// sales of 10 and 5 on one line give 15.
void TransferBatch::sold(quint32 note, qint32 line, double sold)
{
    if (std::find(d->notes.begin(), d->notes.end(), note) == d->notes.end())
        d->notes.push_back(note);
    d->sold[line] += sold;
}

double TransferBatch::soldSince(qint32 line) const
{
    // Looked up with find, so asking about a line does not create an entry for it.
    const auto it = d->sold.find(line);
    return it == d->sold.end() ? 0 : it->second;
}

void TransferBatch::posted(qint64 position)
{
    d->posted.push_back(position);
}

// Must run inside the transaction that inserted the advices and before its commit, since the notes
// are worked out again from those advices. The first failure stops the loop and leaves the rows
// unmarked; the caller then has to roll back.
bool TransferBatch::close(QList<TransferWarning> *warnings)
{
    bool stored = true;
    for (size_t i = 0; stored && i < d->notes.size(); ++i) {
        ACCESS_MrDelNH().file().clearBuffer();
        DELNH().HAutoNumber = d->notes[i];
        QStringList leftOut;
        // The note has to be in the buffer before repostNote works on it. What it left out becomes
        // a warning and does not by itself fail the batch.
        stored = ACCESS_MrDelNH().fetch(DELNH_HAUTONUMBERKEY) && zrv01::repostNote(leftOut);
        if (!leftOut.isEmpty())
            warnings->append({QString(), QStringLiteral("Error posting to DelnD ...|Error = %1").arg(leftOut.join(QLatin1Char('|')))});
    }
    // The rows' posted marks, by one statement.
    if (stored && !d->posted.empty()) {
        rt::RecordFile &staging = ACCESS_QzA91().file();
        // Sets the value to be written for all the collected positions. The staging buffer stays
        // changed, so a row must be read afresh before the next transferStagedRow, which would
        // otherwise find it posted.
        A91().Posted = 1;
        stored = staging.putField(staging.decl().fieldIndex(QStringLiteral("A91:Posted")), d->posted);
    }
    clear();
    return stored;
}

void TransferBatch::clear()
{
    d->notes.clear();
    d->sold.clear();
    d->posted.clear();
    d->noteLines.clear();
    d->deductionRules.clear();
}

// Runs a batch of a single row. The first read, before the transaction, turns away missing and
// already posted rows without locking out other users; the row is then read again inside it, and
// transferStagedRow tests its mark once more.
RowTransfer transferSalesRow(qint64 position, QList<TransferWarning> *warnings, QString *error)
{
    const std::vector<rt::RecordFile *> files = salesTransferFiles();
    rt::RecordFile &staging = ACCESS_QzA91().file();
    if (files.empty()) {
        *error = rt::ThreadContext::current().errorText();
        return RowTransfer::Failed;
    }
    if (!staging.getPosition(position))
        return RowTransfer::NotPosted;   // another user took the row away meanwhile
    if (A91().Posted != 0)
        return RowTransfer::AlreadyPosted;

    rt::Transaction transaction;
    if (!transaction.begin(1, files)) {
        *error = rt::ThreadContext::current().errorText();
        return RowTransfer::Failed;
    }
    // Read again inside the transaction, so that what is written is what was read.
    if (!staging.getPosition(position))
        return RowTransfer::AlreadyPosted;
    TransferBatch batch;
    const RowTransfer outcome = transferStagedRow(warnings, error, batch);
    if (outcome != RowTransfer::Posted)
        return outcome;   // nothing of the row was stored, or the guard rolls it back
    // The re-post and the posted mark belong to the same transaction as the advices, so close
    // comes before commit and a failure of either keeps nothing.
    if (!batch.close(warnings) || !transaction.commit()) {
        *error = rt::ThreadContext::current().errorText();
        return RowTransfer::Failed;
    }
    return RowTransfer::Posted;
}

// Refusals come before the first insert, so NotPosted leaves nothing to undo. Failed can come
// after some advices were added, and the caller must then roll back. The caller must also call
// close() on the batch, or the notes and the row's mark stay as they were.
RowTransfer transferStagedRow(QList<TransferWarning> *warnings, QString *error, TransferBatch &batch)
{
    if (A91().Posted != 0)
        return RowTransfer::AlreadyPosted;
    const qint64 position = ACCESS_QzA91().file().position();
    // A copy, so the row's values hold whatever later calls do to the shared buffer.
    const QzA91Record row = A91();
    const QString dnNumber = text(row.DelNoteNumber).trimmed();

    ACCESS_MrDelNH().file().clearBuffer();
    // Copied as raw characters with their padding, so the key is compared in the form in which the
    // file stores it.
    std::memcpy(DELNH().DNNumber, row.DelNoteNumber, sizeof row.DelNoteNumber);
    if (!ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY)) {
        warnings->append({inLanguage("Warning! Missing data", "Waarskuwing! Data tekort"),
                          inLanguage("Cannot find delivery note # %1", "Kry nie Afleweringsbrief # %1").arg(dnNumber)});
        return RowTransfer::NotPosted;
    }
    // Also guards the price below, which divides by this quantity.
    if (row.QtySold == 0) {
        warnings->append({inLanguage("Warning! Missing Detail", "Waarskuwing! Detail Data tekort"),
                          inLanguage("The sale on Delivery # %1 has no quantity sold and is not transferred.",
                                     "Die verkoping op Aflewering # %1 het geen hoeveelheid verkoop nie en word nie oorgedra nie.")
                              .arg(dnNumber)});
        return RowTransfer::NotPosted;
    }
    const MrDelNHRecord note = DELNH();

    std::vector<MrDelNDRecord> lines;
    if (!batch.linesOf(note.HAutoNumber, &lines)) {
        *error = rt::ThreadContext::current().errorText();
        return RowTransfer::Failed;
    }
    std::vector<MrDelNDRecord> fitting;
    double totalLoaded = 0;
    // A line without a variety (0) takes a row of any variety; crop, grade and pack must agree
    // exactly.
    for (const MrDelNDRecord &l : lines)
        if (l.CropNumber == row.CropNumber && l.GradeNumber == row.GradeNumber && l.PackNumber == row.PackNumber
            && (l.VarietyNumber == 0 || l.VarietyNumber == row.VarietyNumber)) {
            fitting.push_back(l);
            totalLoaded += l.QtyLoaded;
        }
    // Fitting lines that loaded nothing are refused too, because the shares below divide by the
    // total.
    if (fitting.empty() || totalLoaded == 0) {
        warnings->append({inLanguage("Warning! Missing Detail", "Waarskuwing! Detail Data tekort"), noMatch(row, true)});
        return RowTransfer::NotPosted;
    }

    const double price = row.RandValue / row.QtySold;
    // The file's amount in cents, shared by what each line loaded; the last line takes what is
    // left of it, so the advices add up to what the agent's file gives. The lines were read in
    // this transaction: each is as stored.
    double shared = 0;
    // Iterates by reference on purpose: the last line is recognised further down by its address,
    // which a copy would not have.
    for (const MrDelNDRecord &line : fitting) {
        // The line's sold quantity as the note's re-post will make it, with what earlier rows of
        // this transaction sold on it.
        if (line.QtyLoaded < line.QtySold + batch.soldSince(line.ItemAutoNumber) + line.Destroyed + row.QtySold)
            warnings->append({inLanguage("Warning! Please check on this delivery", "Waarskuwing! Gee asb. aandag hieraan"),
                              inLanguage("Problems on Delivery # %1|More sold and destroyed than was loaded ...",
                                         "Probleme op Aflewerings # %1|Meer verkoop en vernietig as wat gelaai was ...")
                                  .arg(dnNumber)});
        ACCESS_MrSAdv().file().clearBuffer();
        MrSAdvRecord &advice = SADV();
        advice.ItemAutoNumber = line.ItemAutoNumber;
        std::memcpy(advice.DNNumber, note.DNNumber, sizeof note.DNNumber);
        advice.SalesDate = row.StdDateSold;
        advice.CropNumber = row.CropNumber;
        advice.GradeNumber = row.GradeNumber;
        advice.PackNumber = row.PackNumber;
        // Shares by loaded quantity: lines of 30 and 10 loaded split a sale of 20 into 15 and 5.
        advice.QtySold = line.QtyLoaded / totalLoaded * row.QtySold;
        advice.PriceSold = price;
        // If the first two of three lines come to 33.33 each for a row of 100.00, `shared` stands
        // at 66.66 and the last takes 33.34. A single fitting line takes the whole amount.
        advice.SalesIncome = &line == &fitting.back() ? zrv01::trade::cents(zrv01::trade::cents(row.RandValue) - shared)
                                                   : zrv01::trade::salesIncome(advice.QtySold, advice.PriceSold);
        // Rounded after each addition, so that binary remainders do not build up in the sum.
        shared = zrv01::trade::cents(shared + advice.SalesIncome);
        // Comes after SalesIncome is settled, because the deductions are worked out from it. The
        // market is the note's and the crop the line's.
        const zrv01::trade::Deductions d = zrv01::trade::marketDeductions(
            batch.deductionRules(note.MarketNumber, line.CropNumber), advice.SalesIncome, advice.QtySold, line.PackNumber);
        SADV().Deductions = d.amount;
        // Missing accounts and packs only warn, once for each; the advice is still added with the
        // deductions that could be worked out.
        for (int i = 0; i < d.missingAccounts; ++i)
            warnings->append({QStringLiteral("Warning! Missing Data"), QStringLiteral("Unable to find Market Account ...")});
        for (int i = 0; i < d.missingPacks; ++i)
            warnings->append({inLanguage("Warning! Missing Data", "Waarskuwing! Data tekort"),
                              inLanguage("The pack of Delivery # %1 is missing: its deduction per mass unit is left out.",
                                         "Die verpakking van Aflewering # %1 ontbreek: sy aftrekking per massa-eenheid word uitgelaat.")
                                  .arg(dnNumber)});
        if (!ACCESS_MrSAdv().tryInsert()) {
            *error = inLanguage("Problems adding the sale on Delivery # %1 ...|Error %2",
                                "Probleme met die bywerk van Afleweringsbrief %1 ...|Fout %2")
                         .arg(text(note.DNNumber), rt::ThreadContext::current().errorText());
            return RowTransfer::Failed;
        }
        // The note and its lines follow the advices added, once the rows of the transaction are.
        batch.sold(note.HAutoNumber, line.ItemAutoNumber, advice.QtySold);
    }
    // Reached only when every fitting line has its advice. The mark itself is written by close().
    batch.posted(position);
    return RowTransfer::Posted;
}

} // namespace zrv06::imports
