// TRANSFERDATA: every unposted staged sales row into sales advices, a row at a time (each row one
// transaction, see salestransfer.h), with its progress and Cancel between rows; what went wrong
// with a row is shown once its transaction has ended.
#include "production/imports/importprocedures.h"

#include "base/dictionary/globals.h"
#include "base/dictionary/importfiles.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/tradefiles.h"
#include "production/imports/importwindows.h"
#include "production/imports/rowprogress.h"
#include "production/imports/salestransfer.h"
#include "runtime/core/yield.h"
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
    const int request = GLOBALREQUEST();
    GLOBALREQUEST() = 0;
    if (!RELATE_QzA91().open())
        return;
    {
        (void)zrv06::imports::walkRows(QStringLiteral("TransferData"), QStringLiteral("Transfer Imported data"),
                                       ACCESS_QzA91().file(), [] {
                                           const qint64 position = ACCESS_QzA91().file().position();
                                           QList<zrv06::imports::TransferWarning> warnings;
                                           QString error;
                                           const auto outcome = zrv06::imports::transferSalesRow(position, &warnings, &error);
                                           // Shown once the row's transaction has ended.
                                           for (const zrv06::imports::TransferWarning &warning : warnings)
                                               (void)rt::message(warning.text, warning.title, rt::MessageIcon::Exclamation);
                                           if (outcome == zrv06::imports::RowTransfer::Failed)
                                               zrv01::reportTransactionError(error);
                                           return true;
                                       });
    }
    RELATE_QzA91().close();
    GLOBALREQUEST() = request;
}
