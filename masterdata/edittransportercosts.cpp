// EDITTRANSPORTERCOSTS: the form of one tariff of the transporter in MrTrans's buffer. Market,
// crop, pack and VAT rate are chosen by code; the pack must be one of the tariff's crop, every
// code shown must be the one of the record the tariff stores, and a "from" date after the "to"
// date is refused. New tariffs are added in series, each taking the VAT code and status of the
// one saved before it; a tariff without a from date is stored after a warning.
#include "masterdata/masterprocedures.h"

#include <algorithm>
#include <utility>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "masterdata/masterform.h"
#include "masterdata/masterwindows.h"
#include "masterdata/transportercaption.h"
#include "runtime/core/language.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv04 {

namespace {

using rt::inLanguage;

QString trimmed(const char *text, int size)
{
    return QString::fromLatin1(text, size).trimmed();
}

class EDITTRANSPORTERCOSTS final : public MasterForm
{
public:
    EDITTRANSPORTERCOSTS()
        : MasterForm(QStringLiteral("EditTransporterCosts"), QStringLiteral("Transport Costs for"), RELATE_MrTranCo())
    {
        openAlso(RELATE_MrTrans());
        m_market = addLookup(QStringLiteral("&Market .:"),
                             {ACCESS_MrMark(), QStringLiteral("Mark:MarketCodeKey"), QStringLiteral("Mark:MarketCode"),
                              QStringLiteral("Mark:MarketNumber"), QStringLiteral("Mark:Description"),
                              QStringLiteral("TrCo:MarketNumber"), [] { ::MARKETS(); }, true, true});
        setTip(m_market, QStringLiteral("The user market code"));
        setTip(m_market + 2, QStringLiteral("The market description"));
        m_crop = addLookup(QStringLiteral("&Crop .:"),
                           {ACCESS_MrCrop(), QStringLiteral("Crop:CropCodeKey"), QStringLiteral("Crop:CropCode"),
                            QStringLiteral("Crop:CropNumber"), QStringLiteral("Crop:Description"),
                            QStringLiteral("TrCo:CropNumber"), [] { ::CROPS(); }, true, true});
        setTip(m_crop, QStringLiteral("The Crop Code"));
        setTip(m_crop + 2, QStringLiteral("The description of the crop"));
        // A typed pack code is read under the tariff's crop; the button lists that crop's packs.
        m_pack = addLookup(QStringLiteral("&Packaging .:"),
                           {ACCESS_MrPack(), QStringLiteral("Pack:KeyCropPack"), QStringLiteral("Pack:PackCode"),
                            QStringLiteral("Pack:PackNumber"), QStringLiteral("Pack:Description"),
                            QStringLiteral("TrCo:PackNumber"), [] { ::PACKCODES(); }, true, true});
        setTip(m_pack, QStringLiteral("The packaging code"));
        setTip(m_pack + 2, QStringLiteral("The description"));
        setTip(addEntry(QStringLiteral("Co&st .:"), QStringLiteral("TrCo:Cost"), QStringLiteral("@n13.2")),
               QStringLiteral("The transport cost"));
        m_vat = addLookup(QStringLiteral("&Vat Code .:"),
                          {ACCESS_MrVat(), QStringLiteral("Vat:VatCodeKey"), QStringLiteral("Vat:VatCode"),
                           QStringLiteral("Vat:VatCode"), QStringLiteral("Vat:Description"),
                           QStringLiteral("TrCo:VatCode"), [] { ::VATRATES(); }, true, true});
        setTip(m_vat, QStringLiteral("The vat code"));
        setTip(m_vat + 2, QStringLiteral("The Vat description"));
        m_status = addEntry(QStringLiteral("(I)nclusive or (E)xclusive .:"), QStringLiteral("TrCo:VatStatus"),
                            QStringLiteral("@s1"));
        setTip(m_status, QStringLiteral("Whether Inclusive or Exclusive"));
        m_from = addEntry(QStringLiteral("From date .:"), QStringLiteral("TrCo:FromDate"), QStringLiteral("@d6"));
        m_to = addEntry(QStringLiteral("To date .:"), QStringLiteral("TrCo:ToDate"), QStringLiteral("@d6"));
        setAddsInSeries(true);
        // The next tariff of a batch starts with the VAT code and status saved last.
        setPriming([this] {
            std::copy(std::begin(m_lastVatCode), std::end(m_lastVatCode), TRCO().VatCode);
            TRCO().VatStatus[0] = m_lastVatStatus;
        });
    }

private:
    void prepare(rt::Window &window, rt::UpdateForm &form) override
    {
        window.addAfterOpenHook([](rt::Window &w) { w.setCaption(w.caption() + QLatin1Char(' ') + transporterInCaption()); });
        const int ok = window.number(QStringLiteral("?OK"));
        window.addEventFilter([this, ok, &form](rt::Window &w, const rt::WindowEvent &e) {
            // A typed pack code is read among the packs of the tariff's crop (in MrCrop's buffer).
            if (e.event == rt::Event::Accepted && e.control == m_pack)
                std::copy(std::begin(CROP().CropCode), std::end(CROP().CropCode), PACK().CropCode);
            if (e.event == rt::Event::Selected && e.control != ok)
                m_warned = false;
            if (e.control != ok || form.request() == RequestView)
                return true;
            if (e.event == rt::Event::Selected) {
                // Reached with the mouse, OK gets the focus and then its press: one warning.
                m_warned = warnWithoutFromDate(w);
                return true;
            }
            if (e.event != rt::Event::Accepted)
                return true;
            const bool warned = std::exchange(m_warned, false);
            return accept(w, warned);
        });
    }

    // The checks of OK; false keeps the form open.
    bool accept(rt::Window &w, bool warned)
    {
        const qint64 from = w.value(m_from).toLongLong();
        const qint64 to = w.value(m_to).toLongLong();
        if (from != 0 && to != 0 && from > to) {
            rt::message(inLanguage("The from date is after the to date.", "Die begindatum is na die einddatum."),
                        w.caption(), rt::MessageIcon::Exclamation);
            w.select(m_from);
            return false;
        }
        if (TRCO().PackNumber != 0) {
            // The pack must be one of the tariff's crop (a pack code may exist under several crops).
            PACK().PackNumber = TRCO().PackNumber;
            CROP().CropNumber = TRCO().CropNumber;
            const bool pack = ACCESS_MrPack().tryFetch(ACCESS_MrPack().file().decl().keyIndex(QStringLiteral("Pack:PackNumberKey")));
            const bool crop = ACCESS_MrCrop().tryFetch(ACCESS_MrCrop().file().decl().keyIndex(QStringLiteral("Crop:CropNumberKey")));
            if (!pack || !crop || trimmed(PACK().CropCode, 4).compare(trimmed(CROP().CropCode, 4), Qt::CaseInsensitive) != 0) {
                rt::message(inLanguage("The packaging is not one of the crop's packs.",
                                       "Die verpakking is nie een van die gewas se verpakkings nie."),
                            w.caption(), rt::MessageIcon::Exclamation);
                w.select(m_pack);
                return false;
            }
        }
        if (!warned)
            (void)warnWithoutFromDate(w);
        // The next tariff of this run starts with this one's VAT code and status.
        std::copy(std::begin(TRCO().VatCode), std::end(TRCO().VatCode), m_lastVatCode);
        const QString status = w.value(m_status).toString();
        m_lastVatStatus = status.isEmpty() ? ' ' : status.at(0).toLatin1();
        return true;
    }

    // A tariff without a from date is allowed, but the user is reminded of it.
    bool warnWithoutFromDate(rt::Window &w)
    {
        if (w.value(m_from).toLongLong() != 0)
            return false;
        rt::message(inLanguage("Please supply from and end dates", "Verskaf asb. die begin en einddatums"),
                    inLanguage("Warning", "Waarskuwings"), rt::MessageIcon::Exclamation);
        w.select(m_from);
        return true;
    }

    bool m_warned = false;
    int m_market = 0, m_crop = 0, m_pack = 0, m_vat = 0, m_status = 0, m_from = 0, m_to = 0;
    char m_lastVatCode[2] = {' ', ' '};
    char m_lastVatStatus = ' ';
};

} // namespace

std::unique_ptr<rt::Window> editTransporterCostsWindow()
{
    return EDITTRANSPORTERCOSTS().declareWindow();
}

} // namespace zrv04

void EDITTRANSPORTERCOSTS()
{
    zrv04::EDITTRANSPORTERCOSTS().run();
}
