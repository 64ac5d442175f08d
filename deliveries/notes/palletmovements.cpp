// EDITDELIVERYPALETS and PALLETSRECEIVED: one movement of rented pallets of a pallet type, in or
// out, on a date. The first belongs to the delivery note in the MrDelNH buffer and takes its date,
// market and agent; the second, started from the menu, is a movement apart from any note. A
// movement is stored only with its pallet type and its date.
#include "deliveries/deliveryprocedures.h"

#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tradefiles.h"
#include "deliveries/deliverywindows.h"
#include "deliveries/frame/frame.h"
#include "masterdata/masterform.h"
#include "masterdata/masterprocedures.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv05 {
namespace {

class PalletMovementForm final : public zrv04::MasterForm
{
public:
    // `ofNote`: the movement of the note in the MrDelNH buffer; otherwise one apart from notes.
    explicit PalletMovementForm(bool ofNote)
        : MasterForm(ofNote ? QStringLiteral("EditDeliveryPalets") : QStringLiteral("PalletsReceived"),
                     ofNote ? QStringLiteral("Edit Palet Movements") : QStringLiteral("Pallets Received"),
                     RELATE_MrPalT())
    {
        const int code = addLookup(QStringLiteral("Palet &Code .:"),
                                   {ACCESS_MrPalH(), QStringLiteral("PalH:PaletCodeKey"), QStringLiteral("PalH:PaletCode"),
                                    QStringLiteral("PalH:PalNumber"), QStringLiteral("PalH:Description"),
                                    QStringLiteral("PalT:PalNumber"), [] { PALETTYPES(); }});
        setTip(code + 1, QStringLiteral("Look up the Palets"));
        m_date = addEntry(QStringLiteral("D&ate .:"), QStringLiteral("PalT:TranDate"), QStringLiteral("@d17"));
        setTip(m_date, QStringLiteral("The transaction date"));
        setTip(addEntry(QStringLiteral("&Reference .:"), QStringLiteral("PalT:Reference"), QStringLiteral("@s15")),
               QStringLiteral("Any market reference number"));
        setTip(addEntry(QStringLiteral("&Description .:"), QStringLiteral("PalT:Description"), QStringLiteral("@s25")),
               QStringLiteral("A description of the transaction"));
        setTip(addEntry(QStringLiteral("Count &In .:"), QStringLiteral("PalT:CountIn"), QStringLiteral("@n13")),
               QStringLiteral("The # that came in"));
        setTip(addEntry(ofNote ? QStringLiteral("Count O&ut .:") : QStringLiteral("Count Out .:"),
                        QStringLiteral("PalT:CountOut"), QStringLiteral("@n13")),
               QStringLiteral("The number that went out"));
        if (ofNote)
            setPriming([] {
                PALT().HAutoNumber = DELNH().HAutoNumber;
                PALT().MarketNumber = DELNH().MarketNumber;
                PALT().TranDate = DELNH().DNDate;
                PALT().AgentNumber = DELNH().AgentNumber;
            });
    }

private:
    void prepare(rt::Window &window, rt::UpdateForm &form) override
    {
        if (form.request() == RequestView)
            return;
        const int ok = window.number(QStringLiteral("?OK"));
        const int date = m_date;
        window.addEventFilter([ok, date](rt::Window &w, const rt::WindowEvent &e) {
            if (e.event != rt::Event::Accepted || e.control != ok)
                return true;
            if (PALT().PalNumber == 0) {
                rt::message(inLanguage("A pallet movement needs a pallet type: type its code or look it up.",
                                       "'n Paletbeweging moet 'n palettipe hê: tik sy kode of soek dit op."),
                            w.caption(), rt::MessageIcon::Exclamation);
                w.select(2);
                return false;
            }
            if (w.value(date).toLongLong() <= 0) {
                rt::message(inLanguage("A pallet movement needs a date.", "'n Paletbeweging moet 'n datum hê."),
                            w.caption(), rt::MessageIcon::Exclamation);
                w.select(date);
                return false;
            }
            return true;
        });
    }

    int m_date = 0;
};

} // namespace

std::unique_ptr<rt::Window> editDeliveryPaletsWindow()
{
    return PalletMovementForm(true).declareWindow();
}

std::unique_ptr<rt::Window> palletsReceivedWindow()
{
    return PalletMovementForm(false).declareWindow();
}

} // namespace zrv05

void EDITDELIVERYPALETS()
{
    zrv05::PalletMovementForm(true).run();
}

void PALLETSRECEIVED()
{
    // Started from the menu: a new movement apart from any note.
    if (!ACCESS_MrPalT().open())
        return;
    ACCESS_MrPalT().file().clearBuffer();
    GLOBALREQUEST() = RequestInsert;
    zrv05::PalletMovementForm(false).run();
    ACCESS_MrPalT().close();
}
