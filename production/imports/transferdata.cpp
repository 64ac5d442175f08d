// TRANSFERDATA: every unposted staged sales row into sales advices, a batch of rows to a
// transaction (see salestransfer.h), with its progress and Cancel between batches. Rows a stopped
// or killed linking left without their codes are linked first. What went wrong with the rows is
// told in one message at the end (see transferwarnings.h), and a batch that cannot be stored
// stops the Transfer with the reason, its rows left as they were.
#include "production/imports/importprocedures.h"

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/importfiles.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/tradefiles.h"
#include "production/imports/importwindows.h"
#include "production/imports/rowprogress.h"
#include "production/imports/salestransfer.h"
#include "production/imports/transferwarnings.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv06 {

std::unique_ptr<rt::Window> transferDataWindow()
{
    return imports::declareRowProgress(QStringLiteral("TransferData"), QStringLiteral("Transfer Imported data"));
}

} // namespace zrv06

void TRANSFERDATA()
{
    using namespace zrv06::imports;
    const QString caption = rt::inLanguage("Transfer Imported data", "Dra ingevoerde data oor");
    if (stagedRowsLackingCodes() > 0) {
        const MappingRun linked = mapStagedRows();
        if (linked.cancelled || linked.failed) {
            (void)rt::message(mappingReport(linked), caption, rt::MessageIcon::Exclamation);
            return;
        }
    }
    const int request = GLOBALREQUEST();
    GLOBALREQUEST() = 0;
    if (!RELATE_QzA91().open())
        return;
    BatchPass pass;
    pass.rows = TransferBatchRows;
    pass.files = salesTransferFiles();
    QString failure;
    if (pass.files.empty()) {
        zrv01::reportTransactionError(rt::ThreadContext::current().errorText());
    } else {
        TransferBatch batch;
        QList<TransferWarning> warnings;
        GatheredWarnings told;
        pass.row = [&] {
            return transferStagedRow(&warnings, &failure, batch) == RowTransfer::Failed ? BatchRow::Failed : BatchRow::Done;
        };
        pass.close = [&] { return batch.close(&warnings); };
        // What went wrong with the rows is told once the Transfer has ended; the rows of a batch
        // rolled back are not transferred, and their warnings not told.
        pass.ended = [&](bool committed) {
            batch.clear();
            if (committed)
                told.add(warnings);
            warnings.clear();
        };
        // What every row looks up again - its note, the deductions' accounts, the pack - is
        // answered from memory while those files are unchanged.
        std::vector<rt::RecordFile *> kept;
        for (rt::FileManager *f : {&ACCESS_MrDelNH(), &ACCESS_MrAccs(), &ACCESS_MrPack()})
            if (f->useFile()) {
                f->file().keepLookups(true);
                kept.push_back(&f->file());
            }
        const PassEnd end = walkBatches(QStringLiteral("TransferData"), QStringLiteral("Transfer Imported data"),
                                        ACCESS_QzA91().file(), pass);
        for (rt::RecordFile *f : kept)
            f->keepLookups(false);
        told.show(caption);
        if (end.failed)
            zrv01::reportTransactionError(failure.isEmpty() ? end.error : failure);
    }
    RELATE_QzA91().close();
    GLOBALREQUEST() = request;
}
