// EDITIMPORTPAYMENTS: the form of one staged payment line - its delivery note, date, amounts and
// the nine accounts (sales and one per deduction kind) with their descriptions. An account chosen
// in its list also becomes that kind's default for the lines still to be mapped; a typed code must
// be an account of MrAccs. OK sets the line's sales account number and VAT codes from its accounts.
#include "production/imports/paymentprocedures.h"

#include <cstring>

#include <QHash>
#include <QRect>
#include <QSize>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/importfiles.h"
#include "lookups/lookupprocedures.h"
#include "masterdata/masterform.h"
#include "production/imports/importwindows.h"
#include "production/imports/paymentmapping.h"
#include "production/imports/recordcaption.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

using rt::inLanguage;

// The form in rows (dialog units): each kind's amount, its VAT and its account with the lookup
// button and the account's description side by side, so that the whole form fits a small
// screen. The tab order stays the order of declaration.
constexpr int RowHeight = 14;
struct Column
{
    int x, width;
};
constexpr Column PromptColumn{6, 100}, AmountColumn{108, 62}, VatPromptColumn{176, 30}, VatColumn{208, 56},
    AccountColumn{270, 26}, ButtonColumn{298, 14}, DescriptionColumn{314, 114};
constexpr int ButtonsTop = 6 + 12 * RowHeight + 4;

class EDITIMPORTPAYMENTS final : public zrv04::MasterForm
{
public:
    EDITIMPORTPAYMENTS()
        : MasterForm(QStringLiteral("EditImportPayments"), QStringLiteral("Edit Electronic Payment Data"), RELATE_QzA93())
    {
        setTip(amount(0, "Delivery Note Number .:", "A93:OrvaDeliveryNo", "@s10"), QStringLiteral("The delivery note paid"));
        amount(1, "Dat.:", "A93:StdDatePay", "@d17b");
        amount(2, "Gross Amount .:", "A93:GrossSales", "@n-15.2");
        vat(2, "A93:Vat");
        account(2, 0, "A93:OrvaSalesAcc", "The sales account");
        amount(3, "Nett Amount .:", "A93:NettSales", "@n-15.2");
        // Each deduction kind on its row: its amount, its VAT and its account, in the form's order.
        account(4, 1, "A93:OrvaLevyAcc", "The levy account");
        amount(4, "Levy .:", "A93:Levy");
        vat(4, "A93:LevyVat");
        account(5, 2, "A93:OrvaDuesAcc", "The market commission account");
        amount(5, "Market Commission .:", "A93:Dues");
        vat(5, "A93:DuesVat");
        amount(6, "Agent Commission .:", "A93:Commission");
        account(6, 3, "A93:OrvaCommissionAcc", "The agent commission account");
        vat(6, "A93:CommissionVat");
        amount(7, "Bank Charges .:", "A93:BankCharges");
        account(7, 4, "A93:OrvaBankChargesAcc", "The bank charges account");
        vat(7, "A93:BankChargesVat");
        account(8, 5, "A93:OrvaFloorChargesAcc", "The floor charges account");
        amount(8, "Floor Charges .:", "A93:FloorCharges");
        vat(8, "A93:FloorChargesVat");
        amount(9, "Cold Storage .:", "A93:ColdStorage");
        account(9, 6, "A93:OrvaColdStorageAcc", "The cold storage account");
        vat(9, "A93:ColdStorageVat");
        amount(10, "Transport .:", "A93:Transport");
        account(10, 7, "A93:OrvaTransportAcc", "The transport account");
        vat(10, "A93:TransportVat");
        amount(11, "Other Deductions .:", "A93:OtherDeductions");
        account(11, 8, "A93:OrvaOtherDeductionsAcc", "The other deductions account");
        const int last = vat(11, "A93:OtherDeductionsVat");
        addHelpButton();
        openAlso(RELATE_MrAccs());
        openAlso(RELATE_QzA94());
        // OK, Cancel and Help follow the last entry.
        for (int b = 0; b < 3; ++b)
            m_at.insert(last + 1 + b, QRect(270 + b * 54, ButtonsTop, 50, 14));
        setDesign(QSize(434, ButtonsTop + 20), [at = m_at](int control) { return at.value(control); });
    }

private:
    void place(int control, int row, Column column, bool prompt = false)
    {
        const int top = 6 + row * RowHeight;
        m_at.insert(control, prompt ? QRect(column.x, top + 2, column.width, 10) : QRect(column.x, top, column.width, 12));
    }

    // A prompt and its entry at the start of `row`; the entry's number.
    int amount(int row, const char *prompt, const char *field, const char *picture = "@n-13.2")
    {
        const int entry = addEntry(QString::fromLatin1(prompt), QString::fromLatin1(field), QString::fromLatin1(picture));
        place(entry - 1, row, PromptColumn, true);
        place(entry, row, AmountColumn);
        return entry;
    }

    // The VAT of the amount on `row`, beside it; the entry's number.
    int vat(int row, const char *field)
    {
        const int entry = addEntry(QStringLiteral("VAT .:"), QString::fromLatin1(field), QStringLiteral("@n-13.2"));
        place(entry - 1, row, VatPromptColumn, true);
        place(entry, row, VatColumn);
        return entry;
    }

    // The account entry of kind `k` at the end of `row`: its list's choice becomes the kind's
    // default at once.
    void account(int row, int k, const char *field, const char *tip)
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
        // Its prompt is blank and takes no room.
        m_at.insert(entry - 1, QRect(AccountColumn.x, 6 + row * RowHeight + 2, 1, 10));
        place(entry, row, AccountColumn);
        place(entry + 1, row, ButtonColumn);
        place(entry + 2, row, DescriptionColumn, true);
    }

    void prepare(rt::Window &window, rt::UpdateForm &form) override
    {
        const int request = form.request();
        window.addAfterOpenHook([request](rt::Window &w) {
            if (const QString caption = imports::recordCaption(request, ACCESS_QzA93()); !caption.isEmpty())
                w.setCaption(caption);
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
    QHash<int, QRect> m_at;   // each control's place, as declared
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
