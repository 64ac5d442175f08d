// Lines from built pallets. The pallets are claimed inside the run's transaction (BEGIN IMMEDIATE),
// so a pallet can be on one line of one note only; what the user ticked is read before it, so
// that a pallet taken by another station in between is told, not silently dropped.
#include "deliveries/notes/addbuiltpallets.h"
#include "deliveries/notes/noterules.h"

#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/packagingstock.h"
#include "base/trade/palletcontent.h"
#include "base/trade/pricingrules.h"
#include "base/trade/reconciliationdue.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace zrv05 {
namespace {

constexpr int LockSeconds = 1;

template<size_t N>
QString text(const char (&field)[N])
{
    return QString::fromLatin1(field, int(N)).trimmed();
}

using rt::inLanguage;

using zrv01::trade::PalletCode;
using zrv01::trade::PalletContent;

// Reads into the line buffer the note's line of `c`'s specification and land; false when the
// note has none (the land reports count a line's cartons under its land, so lines of other lands
// are never joined).
bool fetchLineOf(const PalletContent &c)
{
    const quint32 note = DELNH().HAutoNumber;
    MrDelNDRecord &line = DELND();
    rt::RecordFile &lines = ACCESS_MrDelND().file();
    lines.clearBuffer();
    line.HAutoNumber = note;
    line.CropNumber = c.crop;
    line.VarietyNumber = c.variety;
    line.GradeNumber = c.grade;
    line.PackNumber = c.pack;
    line.CountNumber = c.count;
    lines.setFromBuffer(DELND_KEYFRUITSPEC, 6);
    while (lines.next()) {
        if (line.HAutoNumber != note || line.CropNumber != c.crop || line.VarietyNumber != c.variety
            || line.GradeNumber != c.grade || line.PackNumber != c.pack || line.CountNumber != c.count)
            return false;
        if (line.LandNumber == c.land)
            return true;
    }
    return false;
}

// Adds `c` to the note's line of its specification and land, or makes that line; the line's
// number. 0 when a write failed (thread's error status). A line added to that a transport
// reconciliation links puts the reconciliation into `reconciled`.
qint32 addToLine(const PalletContent &c, const QString &mixedPallet, std::set<qint32> &reconciled)
{
    const MrDelNHRecord &note = DELNH();
    MrDelNDRecord &line = DELND();
    rt::RecordFile &lines = ACCESS_MrDelND().file();
    if (fetchLineOf(c)) {
        line.QtyLoaded += c.cartons;
        TRANSPORTTARIFF();
        if (!zrv01::trade::movePackagingStock(c.pack, c.cartons, -1) || !ACCESS_MrDelND().tryUpdate())
            return 0;
        if (line.ReconNumber != 0)
            reconciled.insert(qint32(line.ReconNumber));   // a copy: the record is packed
        return line.ItemAutoNumber;
    }
    lines.clearBuffer();
    line.HAutoNumber = note.HAutoNumber;
    std::memcpy(line.DNNumber, note.DNNumber, sizeof line.DNNumber);
    line.DNDate = note.DNDate;
    line.LandNumber = c.land;
    line.FarmNumber = c.farm;
    line.StoreNumber = c.store;
    line.CropNumber = c.crop;
    line.VarietyNumber = c.variety;
    line.GradeNumber = c.grade;
    line.PackNumber = c.pack;
    line.CountNumber = c.count;
    line.ItemNumber = c.item;
    if (c.item != 0) {
        ACCESS_MrItem().file().clearBuffer();
        ITEM().ItemNumber = c.item;
        if (ACCESS_MrItem().fetch(ITEM_ITEMNUMBERKEY)) {
            line.BreakUpNumber = ITEM().BreakUpNumber;
            line.BreakUpQuantity = ITEM().BreakUpQuantity;
        }
    }
    std::memset(line.PalletNo, ' ', sizeof line.PalletNo);
    const QByteArray number = mixedPallet.toLatin1();
    std::memcpy(line.PalletNo, number.constData(), size_t(std::min<qsizetype>(number.size(), sizeof line.PalletNo)));
    line.QtyLoaded = c.cartons;
    TRANSPORTTARIFF();
    if (!zrv01::trade::movePackagingStock(c.pack, c.cartons, -1) || !ACCESS_MrDelND().tryInsert())
        return 0;
    return line.ItemAutoNumber;
}

bool openFiles()
{
    for (rt::FileManager *f : {&ACCESS_MrPallet(), &ACCESS_MrPallC(), &ACCESS_MrCrop(), &ACCESS_MrCropV(),
                               &ACCESS_MrGrade(), &ACCESS_MrPack(), &ACCESS_MrCount(), &ACCESS_MrLand(),
                               &ACCESS_MrPStore(), &ACCESS_MrDelND(), &ACCESS_MrItem()}) {
        if (!f->useFile())
            return false;
    }
    return true;
}

// The numbers of the pallets marked 1 now, in pallet-number order.
std::vector<QByteArray> tickedPallets()
{
    std::vector<QByteArray> ticked;
    rt::RecordFile &pallets = ACCESS_MrPallet().file();
    pallets.set(PALL_KEYPALLETNUMBER);
    while (pallets.next()) {
        if (PALL().MarkRecord == 1)
            ticked.emplace_back(PALL().PalletNumber, int(sizeof PALL().PalletNumber));
    }
    return ticked;
}

} // namespace

BuiltPalletsRun ADDBUILTPALLETS()
{
    BuiltPalletsRun run;
    if (!openFiles()) {
        run.failure = rt::ThreadContext::current().errorText();
        return run;
    }
    const std::vector<QByteArray> ticked = tickedPallets();
    const quint32 note = DELNH().HAutoNumber;
    std::set<qint32> reconciled;   // reconciliations whose lines took cartons
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, {&ACCESS_MrDelND().file(), &ACCESS_MrPallet().file(), &ACCESS_MrItem().file()})) {
        run.failure = rt::ThreadContext::current().errorText();
        return run;
    }
    const auto fail = [&run](const QString &why = rt::ThreadContext::current().errorText()) {
        run.failure = why;
        run.linesAdded = 0;
        run.palletsUsed = 0;
        return run;
    };
    // The lines go only under the note as its form has it on file.
    if (QString refusal, failure; !lineNoteOnFile(&refusal, &failure)) {
        transaction.rollback();
        return fail(failure.isEmpty() ? refusal : failure);
    }
    for (const QByteArray &number : ticked) {
        MrPalletRecord &pallet = PALL();
        ACCESS_MrPallet().file().clearBuffer();
        std::memcpy(pallet.PalletNumber, number.constData(), sizeof pallet.PalletNumber);
        const QString shown = QString::fromLatin1(number).trimmed();
        if (!ACCESS_MrPallet().fetch(PALL_KEYPALLETNUMBER) || pallet.MarkRecord != 1) {
            run.warnings << inLanguage(QStringLiteral("Pallet %1 was taken by another user meanwhile and is not included ..."),
                                       QStringLiteral("Palet %1 is intussen deur 'n ander gebruiker geneem en word nie bygetel nie ..."))
                                .arg(shown);
            continue;
        }
        std::vector<PalletContent> contents;
        std::optional<PalletCode> invalid;
        if (pallet.MixedPallet == 0) {
            PalletContent c;
            // A crop without counts asks no count of its pallets, as its lines have none.
            invalid = zrv01::trade::lookUpPalletContent(pallet, false, c);
            contents.push_back(c);
        } else {
            rt::RecordFile &rows = ACCESS_MrPallC().file();
            rows.clearBuffer();
            std::memcpy(PALC().PalletNumber, pallet.PalletNumber, sizeof pallet.PalletNumber);
            rows.setFromBuffer(PALC_KEYPALLETNUMBER, 1);
            while (!invalid && rows.next() && std::memcmp(PALC().PalletNumber, pallet.PalletNumber, sizeof pallet.PalletNumber) == 0) {
                PalletContent c;
                invalid = zrv01::trade::lookUpPalletContent(PALC(), false, c);
                contents.push_back(c);
            }
        }
        if (invalid) {
            run.warnings << zrv01::trade::invalidPalletCode(shown, *invalid);
            continue;
        }
        const MrPalletRecord claimed = pallet;
        qint32 lastLine = 0;
        for (const PalletContent &c : contents) {
            lastLine = addToLine(c, claimed.MixedPallet != 0 ? text(claimed.PalletNumber) : QString(), reconciled);
            if (lastLine == 0) {
                transaction.rollback();
                return fail();
            }
            ++run.linesAdded;
        }
        PALL() = claimed;
        PALL().HAutoNumber = note;
        PALL().ItemAutoNumber = lastLine;
        PALL().MarkRecord = 2;
        if (!ACCESS_MrPallet().tryUpdate()) {
            transaction.rollback();
            return fail();
        }
        ++run.palletsUsed;
    }
    // What those lines' transport now comes to, in the reconciliations' amounts due.
    if (QString why; !zrv01::trade::rewriteAmountsDue(reconciled, &why)) {
        transaction.rollback();
        return fail(why);
    }
    if (!transaction.commit())
        return fail();
    run.committed = true;
    return run;
}

} // namespace zrv05
