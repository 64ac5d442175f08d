// The payment imports' windows: IMPORTPAYDATA and IMPORTAGRITELPAYDATA (the staged payment lines,
// see stagingbrowse.h), PAYIMPORT and PAYIMPORTAGRITEL (the readers, see filereader.h; a file
// whose content was staged before is refused), UPDATEPAYMENTS (every line gets the default
// accounts it lacks, or the form while the defaults are incomplete) and TRANSFERPAYDATA (a batch
// of lines to a transaction, see paymenttransfer.h), both with their progress and Cancel between
// batches, so a pass stopped anywhere leaves whole batches.
#include "production/imports/paymentprocedures.h"

#include <cstring>
#include <optional>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/importfiles.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/tradefiles.h"
#include "production/imports/filereader.h"
#include "production/imports/importwindows.h"
#include "production/imports/paymentmapping.h"
#include "production/imports/paymentreader.h"
#include "production/imports/paymenttransfer.h"
#include "production/imports/rowprogress.h"
#include "production/imports/stagedfiles.h"
#include "production/imports/stagingbrowse.h"
#include "production/imports/transferwarnings.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

using rt::inLanguage;

QVariant amount(double value)
{
    return QVariant::fromValue(rt::Decimal::fromDouble(value, 2));
}

imports::StagingSettings browseSettings(bool technoFresh)
{
    imports::StagingSettings s;
    s.procedure = technoFresh ? "ImportPayData" : "ImportAgritelPayData";
    s.caption = technoFresh ? "Import TechnoFresh Payment Data" : "Import Agritel Payment Data";
    s.format = "44L(2)|M*~DelNote#~@s10@48R(2)|M*~Pay Date~@d17@64R(2)|M*~Gross Sales~@n-15.2@56R(2)|M*~Vat~@n-13.2@"
               "64R(2)|M*~Nett Sales~@n-15.2@64R(2)|M*~Total Cost~@n-15.2@56R(2)|M*~Vat~@n-13.2@"
               "64R(2)|M*~Nett Payment~@n-15.2@";
    s.listTip = "The imported payment lines (those transferred already in grey)";
    s.zapQuestion = "Delete ALL the imported payment lines, posted or not, of every user of this data set?";
    s.zapQuestionAf = "Skrap AL die ingevoerde betalingslyne, oorgedra of nie, van elke gebruiker van hierdie datastel?";
    s.file = &ACCESS_QzA93;
    s.relate = &RELATE_QzA93;
    s.postedField = "A93:Posted";
    s.kind = imports::StagedKind::Payments;
    s.columns = [technoFresh](rt::BrowseView &, rt::Browse &browse) {
        const rt::FileDecl &d = ACCESS_QzA93().file().decl();
        for (const char *name : {"A93:OrvaDeliveryNo", "A93:StdDatePay", "A93:GrossSales", "A93:Vat"})
            browse.addColumn(d.fieldIndex(QString::fromLatin1(name)));
        // The nett sales, the costs, their VAT and the nett payment, worked out from the line.
        using Figure = double imports::PaymentFigures::*;
        for (const Figure figure : {&imports::PaymentFigures::nettSales, &imports::PaymentFigures::totalCost,
                                    &imports::PaymentFigures::costVat, &imports::PaymentFigures::nettPayment})
            browse.addColumnValue([technoFresh, figure](const rt::BrowseRow &row) {
                QzA93Record l;
                std::memcpy(&l, row.record.constData(), sizeof l);
                return amount(imports::paymentFigures(l, technoFresh).*figure);
            });
    };
    s.form = [] { ::EDITIMPORTPAYMENTS(); };
    s.reader = technoFresh ? &::PAYIMPORT : &::PAYIMPORTAGRITEL;
    s.transfer = [] { ::TRANSFERPAYDATA(); };
    return s;
}

imports::ReaderSettings readerSettings(imports::MarketService service)
{
    const bool tf = service == imports::MarketService::TechnoFresh;
    imports::ReaderSettings s;
    s.procedure = tf ? "PayImport" : "PayImportAgritel";
    s.caption = tf ? "Import TechnoFresh Electronic Payment Data" : "Import Agritel Electronic Payment Data";
    s.pattern = "*pay";
    s.startInSubscriberFolder = tf;
    s.stage = imports::lineStage(service, &imports::stagePaymentLines);
    s.stagedKind = imports::StagedKind::Payments;
    s.stagedBefore = "This payment file was imported before; it is not imported again.";
    s.stagedBeforeAf = "Hierdie betalingslêer is al voorheen ingevoer; dit word nie weer ingevoer nie.";
    s.rememberedElsewhere = [](const imports::ImportText &text) { return imports::paymentFileStagedBefore(text.checksum); };
    s.importedBefore = [service](const imports::ImportText &text, imports::ReaderWork &work) {
        work.done = 0;
        work.total = text.lines.size();
        return imports::paymentLinesImportedBefore(service, text.lines, &work.done);
    };
    s.afterwards = [] {
        if (ACCESS_QzA93().useFile() && ACCESS_QzA93().file().records() > 0)
            ::UPDATEPAYMENTS();
        return QString();
    };
    return s;
}

const imports::ReaderSettings &technoFreshReader()
{
    static const imports::ReaderSettings s = readerSettings(imports::MarketService::TechnoFresh);
    return s;
}

const imports::ReaderSettings &agritelReader()
{
    static const imports::ReaderSettings s = readerSettings(imports::MarketService::Agritel);
    return s;
}

} // namespace

const imports::ReaderSettings &imports::paymentReader(MarketService service)
{
    return service == MarketService::TechnoFresh ? technoFreshReader() : agritelReader();
}

std::unique_ptr<rt::Window> importPayDataWindow()
{
    return imports::declareStagingBrowse(browseSettings(true));
}

std::unique_ptr<rt::Window> importAgritelPayDataWindow()
{
    return imports::declareStagingBrowse(browseSettings(false));
}

std::unique_ptr<rt::Window> payImportWindow()
{
    return imports::declareReaderWindow(technoFreshReader());
}

std::unique_ptr<rt::Window> payImportAgritelWindow()
{
    return imports::declareReaderWindow(agritelReader());
}

std::unique_ptr<rt::Window> updatePaymentsWindow()
{
    return imports::declareRowProgress(QStringLiteral("UpdatePayments"), QStringLiteral("Link Imports to Own Data"));
}

std::unique_ptr<rt::Window> transferPayDataWindow()
{
    return imports::declareRowProgress(QStringLiteral("TransferPayData"), QStringLiteral("Transfer Imported data"));
}

} // namespace zrv06

void IMPORTPAYDATA()
{
    zrv06::imports::runStagingBrowse(zrv06::browseSettings(true));
}

void IMPORTAGRITELPAYDATA()
{
    zrv06::imports::runStagingBrowse(zrv06::browseSettings(false));
}

void PAYIMPORT()
{
    zrv06::imports::runReader(zrv06::technoFreshReader());
}

void PAYIMPORTAGRITEL()
{
    zrv06::imports::runReader(zrv06::agritelReader());
}

void UPDATEPAYMENTS()
{
    using namespace zrv06::imports;
    const int request = GLOBALREQUEST();
    GLOBALREQUEST() = 0;
    if (!RELATE_QzA93().open())
        return;
    // The defaults as they stand at the start of each batch: the form may change them between.
    std::optional<QzA94Record> defaults;
    BatchPass pass;
    pass.rows = PaymentBatchRows;
    pass.files = {&ACCESS_QzA93().file()};
    pass.row = [&defaults] {
        if (!defaults)
            defaults = readDefaults();
        if (!defaultsComplete(*defaults))
            return BatchRow::Outside;
        const QzA93Record before = A93();
        stampAccounts(A93(), *defaults);
        // A line stamped as it stands already is left as it is.
        if (std::memcmp(&before, &A93(), sizeof before) == 0)
            return BatchRow::Done;
        return ACCESS_QzA93().file().put() ? BatchRow::Done : BatchRow::Failed;
    };
    // The form's account choices become the defaults of the lines after it.
    pass.outside = [] {
        GLOBALREQUEST() = RequestChange;
        ::EDITIMPORTPAYMENTS();
        GLOBALREQUEST() = 0;
        return true;
    };
    pass.ended = [&defaults](bool) { defaults.reset(); };
    // The accounts every line looks up again are answered from memory while that file is
    // unchanged.
    const bool kept = ACCESS_MrAccs().useFile();
    if (kept)
        ACCESS_MrAccs().file().keepLookups(true);
    const PassEnd end = walkBatches(QStringLiteral("UpdatePayments"), QStringLiteral("Link Imports to Own Data"),
                                    ACCESS_QzA93().file(), pass);
    if (kept)
        ACCESS_MrAccs().file().keepLookups(false);
    if (end.failed)
        zrv01::reportTransactionError(end.error);
    RELATE_QzA93().close();
    GLOBALREQUEST() = request;
}

void TRANSFERPAYDATA()
{
    using namespace zrv06::imports;
    const int request = GLOBALREQUEST();
    GLOBALREQUEST() = 0;
    if (!RELATE_QzA93().open())
        return;
    BatchPass pass;
    pass.rows = PaymentBatchRows;
    pass.files = paymentTransferFiles();
    if (pass.files.empty()) {
        zrv01::reportTransactionError(rt::ThreadContext::current().errorText());
    } else {
        QList<TransferWarning> warnings;
        GatheredWarnings told;
        QString failure;
        pass.row = [&] {
            return transferStagedPayment(&warnings, &failure) == RowTransfer::Failed ? BatchRow::Failed : BatchRow::Done;
        };
        // What went wrong with the lines is told in one message once the Transfer has ended; the
        // lines of a batch rolled back are not transferred, and their warnings not told.
        pass.ended = [&](bool committed) {
            if (committed)
                told.add(warnings);
            warnings.clear();
        };
        // The deductions' accounts every line looks up again are answered from memory while
        // that file is unchanged.
        ACCESS_MrAccs().file().keepLookups(true);
        const PassEnd end = walkBatches(QStringLiteral("TransferPayData"), QStringLiteral("Transfer Imported data"),
                                        ACCESS_QzA93().file(), pass);
        ACCESS_MrAccs().file().keepLookups(false);
        told.show(rt::inLanguage("Transfer Imported data", "Dra ingevoerde data oor"));
        if (end.failed)
            zrv01::reportTransactionError(failure.isEmpty() ? end.error : failure);
    }
    RELATE_QzA93().close();
    GLOBALREQUEST() = request;
}
