// EDITIMPORTPAYMENTS: the form of one staged payment line - its delivery note, date, amounts and
// the nine accounts (sales and one per deduction kind) with their descriptions. An account chosen
// in its list also becomes that kind's default for the lines still to be mapped; a typed code must
// be an account of MrAccs. OK sets the line's sales account number and VAT codes from its accounts.
#include "production/imports/paymentprocedures.h"

#include <cstring>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/importfiles.h"
#include "lookups/lookupprocedures.h"
#include "masterdata/masterform.h"
#include "production/imports/importwindows.h"
#include "production/imports/paymentmapping.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

QString inLanguage(const char *english, const char *afrikaans)
{
    return QString::fromUtf8(zrv01::inAfrikaans() ? afrikaans : english);
}

class EDITIMPORTPAYMENTS final : public zrv04::MasterForm
{
public:
    EDITIMPORTPAYMENTS()
        : MasterForm(QStringLiteral("EditImportPayments"), QStringLiteral("Edit Electronic Payment Data"), RELATE_QzA93())
    {
        setTip(addEntry(QStringLiteral("Delivery Note Number .:"), QStringLiteral("A93:OrvaDeliveryNo"), QStringLiteral("@s10")),
               QStringLiteral("The delivery note paid"));
        addEntry(QStringLiteral("Dat.:"), QStringLiteral("A93:StdDatePay"), QStringLiteral("@d17b"));
        addEntry(QStringLiteral("Gross Amount .:"), QStringLiteral("A93:GrossSales"), QStringLiteral("@n-15.2"));
        addEntry(QStringLiteral("VAT .:"), QStringLiteral("A93:Vat"), QStringLiteral("@n-13.2"));
        account(0, "A93:OrvaSalesAcc", "The sales account");
        addEntry(QStringLiteral("Nett Amount .:"), QStringLiteral("A93:NettSales"), QStringLiteral("@n-15.2"));
        // Each deduction kind: its prompt and amount, its account, its VAT - in the form's order.
        account(1, "A93:OrvaLevyAcc", "The levy account");
        kind("Levy .:", "A93:Levy", "A93:LevyVat");
        account(2, "A93:OrvaDuesAcc", "The market commission account");
        kind("Market Commission .:", "A93:Dues", "A93:DuesVat");
        addEntry(QStringLiteral("Agent Commission .:"), QStringLiteral("A93:Commission"), QStringLiteral("@n-13.2"));
        account(3, "A93:OrvaCommissionAcc", "The agent commission account");
        addEntry(QStringLiteral("VAT .:"), QStringLiteral("A93:CommissionVat"), QStringLiteral("@n-13.2"));
        addEntry(QStringLiteral("Bank Charges .:"), QStringLiteral("A93:BankCharges"), QStringLiteral("@n-13.2"));
        account(4, "A93:OrvaBankChargesAcc", "The bank charges account");
        addEntry(QStringLiteral("VAT .:"), QStringLiteral("A93:BankChargesVat"), QStringLiteral("@n-13.2"));
        account(5, "A93:OrvaFloorChargesAcc", "The floor charges account");
        kind("Floor Charges .:", "A93:FloorCharges", "A93:FloorChargesVat");
        addEntry(QStringLiteral("Cold Storage .:"), QStringLiteral("A93:ColdStorage"), QStringLiteral("@n-13.2"));
        account(6, "A93:OrvaColdStorageAcc", "The cold storage account");
        addEntry(QStringLiteral("VAT .:"), QStringLiteral("A93:ColdStorageVat"), QStringLiteral("@n-13.2"));
        addEntry(QStringLiteral("Transport .:"), QStringLiteral("A93:Transport"), QStringLiteral("@n-13.2"));
        account(7, "A93:OrvaTransportAcc", "The transport account");
        addEntry(QStringLiteral("VAT .:"), QStringLiteral("A93:TransportVat"), QStringLiteral("@n-13.2"));
        addEntry(QStringLiteral("Other Deductions .:"), QStringLiteral("A93:OtherDeductions"), QStringLiteral("@n-13.2"));
        account(8, "A93:OrvaOtherDeductionsAcc", "The other deductions account");
        addEntry(QStringLiteral("VAT .:"), QStringLiteral("A93:OtherDeductionsVat"), QStringLiteral("@n-13.2"));
        addHelpButton();
        openAlso(RELATE_MrAccs());
        openAlso(RELATE_QzA94());
    }

private:
    void kind(const char *prompt, const char *amount, const char *vat)
    {
        addEntry(QString::fromLatin1(prompt), QString::fromLatin1(amount), QStringLiteral("@n-13.2"));
        addEntry(QStringLiteral("VAT .:"), QString::fromLatin1(vat), QStringLiteral("@n-13.2"));
    }

    // The account entry of kind `k`: its list's choice becomes the kind's default at once.
    void account(int k, const char *field, const char *tip)
    {
        const int entry = addLookup(QString(), {ACCESS_MrAccs(), QStringLiteral("Accs:AccCodeKey"), QStringLiteral("Accs:AccCode"),
                                                QStringLiteral("Accs:AccCode"), QStringLiteral("Accs:Description"),
                                                QString::fromLatin1(field),
                                                [k] {
                                                    ::SELECTACCOUNTS();
                                                    if (GLOBALRESPONSE() != ResponseCompleted)
                                                        return;
                                                    QzA94Record defaults = imports::readDefaults();
                                                    std::memcpy(imports::defaultAccounts(defaults)[size_t(k)], ACCS().AccCode, 4);
                                                    (void)imports::writeDefaults(defaults);
                                                },
                                                true, true});
        setTip(entry, QString::fromLatin1(tip));
        setTip(entry + 2, QStringLiteral("The account's description"));
        m_accounts[size_t(k)] = entry;
    }

    void prepare(rt::Window &window, rt::UpdateForm &form) override
    {
        const int request = form.request();
        window.addAfterOpenHook([request](rt::Window &w) {
            if (request == RequestInsert)
                w.setCaption(inLanguage("Adding a QzA93 Record", "Voeg 'n QzA93-rekord by"));
            else if (request == RequestChange)
                w.setCaption(inLanguage("Changing a QzA93 Record", "Verander 'n QzA93-rekord"));
            else if (request == RequestView)
                w.setCaption(inLanguage("View Record", "Bekyk rekord"));
        });
        // Every account code shown must be an account; the line then takes their number and VAT codes.
        form.setWrite([this, request, &window] {
            for (const int entry : m_accounts) {
                const QString code = window.value(entry).toString().trimmed();
                if (!code.isEmpty() && !imports::accountExists(code)) {
                    (void)rt::message(inLanguage("There is no account %1.", "Daar is geen rekening %1 nie.").arg(code),
                                      window.caption(), rt::MessageIcon::Exclamation);
                    window.select(entry);
                    return false;
                }
            }
            imports::refreshAccounts(A93());
            return request == RequestInsert ? RELATE_QzA93().insert() : RELATE_QzA93().update();
        });
    }

    std::array<int, imports::AccountKinds> m_accounts{};
};

} // namespace

std::unique_ptr<rt::Window> editImportPaymentsWindow()
{
    return EDITIMPORTPAYMENTS().declareWindow();
}

} // namespace zrv06

void EDITIMPORTPAYMENTS()
{
    zrv06::EDITIMPORTPAYMENTS().run();
}
