// The writes of pallet content rows with their pallets' totals (see palletrows.h).
#include "production/palletrows.h"

#include <cstring>

#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "runtime/records/fieldvalue.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace zrv06 {

namespace {

constexpr int LockSeconds = 2;   // wait for another station's write of the same pallet
constexpr quint8 MarkOnDeliveryNote = 2;

using Operation = rt::FileManager::Operation;

// The write that failed last on this thread, for reportPalletWriteFailure().
struct Refusal
{
    rt::FileManager *file = nullptr;
    Operation operation = Operation::Insert;
};
thread_local Refusal t_refused;

// One write of `file`'s buffer; a failure is kept for reportPalletWriteFailure().
bool write(rt::FileManager &file, Operation operation)
{
    const bool written = operation == Operation::Insert   ? file.tryInsert()
                         : operation == Operation::Update ? file.tryUpdate()
                                                          : file.tryDelete();
    if (!written)
        t_refused = {&file, operation};
    return written;
}

// Reads the pallet of the row in PALC() into PALL(); false when there is none.
bool readPallet()
{
    ACCESS_MrPallet().file().clearBuffer();
    std::memcpy(PALL().PalletNumber, PALC().PalletNumber, sizeof PALL().PalletNumber);
    return ACCESS_MrPallet().tryFetch(PALL_KEYPALLETNUMBER);
}

// Runs `writes` (the row's own write and the total's) in one transaction; the buffers of the
// row and the pallet stay as `writes` left them.
template<typename Write>
PalletWrite framed(Operation rowOperation, Write writes)
{
    // A failure before any write (the transaction's start, its commit) is the row's.
    t_refused = {&ACCESS_MrPallC(), rowOperation};
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, {&ACCESS_MrPallet().file(), &ACCESS_MrPallC().file()}))
        return PalletWrite::Failed;
    const PalletWrite result = writes();
    if (result != PalletWrite::Written)
        return result;   // rolled back by the guard
    return transaction.commit() ? PalletWrite::Written : PalletWrite::Failed;
}

} // namespace

bool onDeliveryNote()
{
    return PALL().MarkRecord == MarkOnDeliveryNote;
}

QString onDeliveryNoteText(const QString &pallet)
{
    return zrv01::inAfrikaans()
               ? QStringLiteral("Palet %1 is op 'n afleweringsbrief en kan nie hier verander word nie.").arg(pallet)
               : QStringLiteral("Pallet %1 is on a delivery note and cannot be changed here.").arg(pallet);
}

PalletWrite addPalletRow(qint64 datePacked)
{
    const MrPallCRecord row = PALC();
    return framed(Operation::Insert, [&] {
        if (!readPallet()) {
            rt::RecordFile &pallets = ACCESS_MrPallet().file();
            pallets.clearBuffer();
            MrPalletRecord &p = PALL();
            std::memcpy(p.PalletNumber, row.PalletNumber, sizeof p.PalletNumber);
            std::memcpy(p.LandCode, row.LandCode, sizeof p.LandCode);
            std::memcpy(p.StoreCode, row.StoreCode, sizeof p.StoreCode);
            std::memcpy(p.CropCode, row.CropCode, sizeof p.CropCode);
            std::memcpy(p.VarietyCode, row.VarietyCode, sizeof p.VarietyCode);
            std::memcpy(p.GradeCode, row.GradeCode, sizeof p.GradeCode);
            p.MixedPallet = 1;
            const rt::FileDecl &decl = pallets.decl();
            const int date = decl.fieldIndex(QStringLiteral("Pall:DatePacked"));
            (void)rt::setFieldValue(decl.fields[size_t(date)], pallets.buffer(), QVariant(datePacked));
            if (!write(ACCESS_MrPallet(), Operation::Insert))
                return PalletWrite::Failed;
        } else if (onDeliveryNote()) {
            return PalletWrite::OnDeliveryNote;
        }
        PALC() = row;
        // The row goes under the number as the pallet holds it ("a100" adds to "A100").
        std::memcpy(PALC().PalletNumber, PALL().PalletNumber, sizeof PALC().PalletNumber);
        PALC().FarmNumber = 0;
        if (!write(ACCESS_MrPallC(), Operation::Insert))
            return PalletWrite::Failed;
        PALL().Cartons += row.Cartons;
        return write(ACCESS_MrPallet(), Operation::Update) ? PalletWrite::Written : PalletWrite::Failed;
    });
}

PalletWrite changePalletRow(qint32 openingCartons)
{
    return framed(Operation::Update, [&] {
        const MrPallCRecord row = PALC();
        const bool pallet = readPallet();
        if (pallet && onDeliveryNote())
            return PalletWrite::OnDeliveryNote;
        PALC() = row;
        if (!write(ACCESS_MrPallC(), Operation::Update))
            return PalletWrite::Failed;
        if (!pallet || row.Cartons == openingCartons)
            return PalletWrite::Written;
        PALL().Cartons += row.Cartons - openingCartons;
        return write(ACCESS_MrPallet(), Operation::Update) ? PalletWrite::Written : PalletWrite::Failed;
    });
}

PalletWrite removePalletRow()
{
    return framed(Operation::Delete, [&] {
        const MrPallCRecord row = PALC();
        const bool pallet = readPallet();
        if (pallet && onDeliveryNote())
            return PalletWrite::OnDeliveryNote;
        if (!write(ACCESS_MrPallC(), Operation::Delete))
            return PalletWrite::Failed;
        if (!pallet)
            return PalletWrite::Written;
        PALL().Cartons -= row.Cartons;
        return write(ACCESS_MrPallet(), Operation::Update) ? PalletWrite::Written : PalletWrite::Failed;
    });
}

void reportPalletWriteFailure()
{
    if (t_refused.file)
        t_refused.file->reportWriteFailure(t_refused.operation);
}

} // namespace zrv06
