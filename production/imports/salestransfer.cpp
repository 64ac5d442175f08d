// Transfer of staged sales rows; see salestransfer.h.
#include "production/imports/salestransfer.h"

#include <cstring>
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
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace zrv06::imports {
namespace {

using rt::inLanguage;

template<size_t N>
QString text(const char (&field)[N])
{
    return rt::fromStringField(field, int(N));
}

// The own code of a number, in its 4 characters; blank when the record is missing.
template<typename Record, size_t N>
QString codeOf(rt::FileManager &file, Record &buffer, int key, char (Record::*code)[N])
{
    if (!file.useFile() || !file.fetch(key))
        return QString(4, QLatin1Char(' '));
    return text(buffer.*code);
}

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
                                     "|Gewas - %1|Varieteit - %2|Graad - %3|Verpakking - %4")
                              .arg(crop, variety, grade, pack);
    const QString note = withNote ? inLanguage("|Delivery # - %1", "|Aflewerings # - %1").arg(text(row.DelNoteNumber).trimmed())
                                  : QString();
    return inLanguage("Unable to find a match for the following ...", "Kan nie 'n maat vind vir die volgende ...") + note + codes;
}

struct FittingLine
{
    qint32 itemAutoNumber = 0;
    double loaded = 0;
};

} // namespace

RowTransfer transferSalesRow(qint64 position, QList<TransferWarning> *warnings, QString *error)
{
    rt::FileManager &staging = ACCESS_QzA91();
    for (rt::FileManager *f : {&staging, &ACCESS_MrSAdv(), &ACCESS_MrDelNH(), &ACCESS_MrDelND()})
        if (!f->useFile()) {
            *error = rt::ThreadContext::current().errorText();
            return RowTransfer::Failed;
        }
    if (!staging.file().getPosition(position))
        return RowTransfer::NotPosted;   // another user took the row away meanwhile
    if (A91().Posted != 0)
        return RowTransfer::AlreadyPosted;

    rt::Transaction transaction;
    if (!transaction.begin(1, {&staging.file(), &ACCESS_MrSAdv().file(), &ACCESS_MrDelNH().file(),
                               &ACCESS_MrDelND().file()})) {
        *error = rt::ThreadContext::current().errorText();
        return RowTransfer::Failed;
    }
    // Read again inside the transaction, so that what is written is what was read.
    if (!staging.file().getPosition(position) || A91().Posted != 0)
        return RowTransfer::AlreadyPosted;
    const QzA91Record row = A91();
    const QString dnNumber = text(row.DelNoteNumber).trimmed();

    ACCESS_MrDelNH().file().clearBuffer();
    std::memcpy(DELNH().DNNumber, row.DelNoteNumber, sizeof row.DelNoteNumber);
    if (!ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY)) {
        warnings->append({inLanguage("Warning! Missing data", "Waarskuwing! Data tekort"),
                          inLanguage("Cannot find delivery note # %1", "Kry nie Afleweringsnota # %1").arg(dnNumber)});
        return RowTransfer::NotPosted;
    }
    if (row.QtySold == 0) {
        warnings->append({inLanguage("Warning! Missing Detail", "Waarskuwing! Detail Data tekort"),
                          inLanguage("The sale on Delivery # %1 has no quantity sold and is not transferred.",
                                     "Die verkoping op Aflewering # %1 het geen hoeveelheid verkoop nie en word nie oorgedra nie.")
                              .arg(dnNumber)});
        return RowTransfer::NotPosted;
    }
    const MrDelNHRecord note = DELNH();

    std::vector<FittingLine> fitting;
    double totalLoaded = 0;
    rt::RecordFile &lines = ACCESS_MrDelND().file();
    lines.clearBuffer();
    DELND().HAutoNumber = note.HAutoNumber;
    lines.setFromBuffer(DELND_HAUTONUMBERKEY, 1);
    while (lines.next() && DELND().HAutoNumber == note.HAutoNumber) {
        const MrDelNDRecord &l = DELND();
        if (l.CropNumber == row.CropNumber && l.GradeNumber == row.GradeNumber && l.PackNumber == row.PackNumber
            && (l.VarietyNumber == 0 || l.VarietyNumber == row.VarietyNumber)) {
            fitting.push_back({l.ItemAutoNumber, l.QtyLoaded});
            totalLoaded += l.QtyLoaded;
        }
    }
    if (fitting.empty() || totalLoaded == 0) {
        warnings->append({inLanguage("Warning! Missing Detail", "Waarskuwing! Detail Data tekort"), noMatch(row, true)});
        return RowTransfer::NotPosted;
    }

    const double price = row.RandValue / row.QtySold;
    // The file's amount in cents, shared by what each line loaded; the last line takes what is
    // left of it, so the advices add up to what the agent's file gives.
    double shared = 0;
    for (const FittingLine &f : fitting) {
        lines.clearBuffer();
        DELND().ItemAutoNumber = f.itemAutoNumber;
        if (!ACCESS_MrDelND().fetch(DELND_ITEMAUTONUMBERKEY))
            continue;
        const MrDelNDRecord line = DELND();
        if (line.QtyLoaded < line.QtySold + line.Destroyed + row.QtySold)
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
        advice.QtySold = line.QtyLoaded / totalLoaded * row.QtySold;
        advice.PriceSold = price;
        advice.SalesIncome = &f == &fitting.back() ? zrv01::trade::cents(zrv01::trade::cents(row.RandValue) - shared)
                                                   : zrv01::trade::salesIncome(advice.QtySold, advice.PriceSold);
        shared = zrv01::trade::cents(shared + advice.SalesIncome);
        const zrv01::trade::Deductions d = zrv01::trade::marketDeductions(advice.SalesIncome, advice.QtySold,
                                                                          note.MarketNumber, line.CropNumber, line.PackNumber);
        SADV().Deductions = d.amount;
        for (int i = 0; i < d.missingAccounts; ++i)
            warnings->append({QStringLiteral("Warning! Missing Data"), QStringLiteral("Unable to find Market Account ...")});
        for (int i = 0; i < d.missingPacks; ++i)
            warnings->append({inLanguage("Warning! Missing Data", "Waarskuwing! Data tekort"),
                              inLanguage("The pack of Delivery # %1 is missing: its deduction per mass unit is left out.",
                                         "Die verpakking van Aflewering # %1 ontbreek: sy aftrekking per massa-eenheid word uitgelaat.")
                                  .arg(dnNumber)});
        if (!ACCESS_MrSAdv().tryInsert()) {
            *error = inLanguage("Problems adding the sale on Delivery # %1 ...|Error %2",
                                "Probleme met die bywerk van Afleweringsnota %1 ...|Fout %2")
                         .arg(text(note.DNNumber), rt::ThreadContext::current().errorText());
            return RowTransfer::Failed;
        }
    }

    // The note and its lines follow the advices just added.
    ACCESS_MrDelNH().file().clearBuffer();
    DELNH().HAutoNumber = note.HAutoNumber;
    QStringList leftOut;
    if (!ACCESS_MrDelNH().fetch(DELNH_HAUTONUMBERKEY) || !zrv01::repostNote(leftOut)) {
        *error = rt::ThreadContext::current().errorText();
        return RowTransfer::Failed;
    }
    if (!staging.file().getPosition(position)) {
        *error = rt::ThreadContext::current().errorText();
        return RowTransfer::Failed;
    }
    A91().Posted = 1;
    if (!staging.tryUpdate() || !transaction.commit()) {
        *error = rt::ThreadContext::current().errorText();
        return RowTransfer::Failed;
    }
    if (!leftOut.isEmpty())
        warnings->append({QString(), QStringLiteral("Error posting to DelnD ...|Error = %1").arg(leftOut.join(QLatin1Char('|')))});
    return RowTransfer::Posted;
}

} // namespace zrv06::imports
