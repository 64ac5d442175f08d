// The transporters and their tariffs over the real files: the tariff captions, the Cost right on
// its button, a transporter kept while a tariff names it, and the tariff form's batch (VAT code
// and status carried on), its pack under the tariff's crop and its refused date range.
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QTreeWidget>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "masterdata/masterprocedures.h"
#include "masterdatafixture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/window.h"

using mdtest::setText;
using mdtest::text;

namespace {

constexpr int Delete = 5, TransportCosts = 6;

void addTransporter()
{
    ASSERT_TRUE(RELATE_MrTrans().open());
    ACCESS_MrTrans().primeRecord();
    setText(TRANS().TransportCode, "T1");
    setText(TRANS().Name, "Trucks");
    ASSERT_TRUE(RELATE_MrTrans().insert());
    RELATE_MrTrans().close();
}

struct StoredTariff
{
    quint32 pack;
    QString vat, status;
};

std::vector<StoredTariff> tariffs()
{
    std::vector<StoredTariff> t;
    if (!ACCESS_MrTranCo().open())
        return t;
    ACCESS_MrTranCo().file().set(-1);
    while (ACCESS_MrTranCo().file().next())
        t.push_back({TRCO().PackNumber, text(TRCO().VatCode), text(TRCO().VatStatus)});
    ACCESS_MrTranCo().close();
    return t;
}

class Transporters : public mdtest::MasterTest
{
protected:
    // Presses the button of a nested window and waits until that window has gone (the window
    // object goes with it, so only its widget is watched).
    bool closeNested(rt::Window *window, const char *button = "?Close")
    {
        const QPointer<QWidget> widget = window->widget();
        window->post(rt::Event::Accepted, window->number(QString::fromLatin1(button)));
        const bool gone = waitFor([&] { return widget.isNull() || !widget->isVisible(); });
        settle();
        return gone;
    }
    void type(int control, const QString &value)
    {
        m_window->setValue(control, value);
        m_window->post(rt::Event::Accepted, control);
        settle();
    }
};

// "Transport Costs for (T1) Trucks" over the tariffs; the form's "Transport Costs for (T1) Trucks";
// the transporter's number on a new tariff.
TEST_F(Transporters, TariffCaptionsNameTheTransporter)
{
    logIn({{"Transporters", "111111"}, {"TransporterCosts", "11111"}});
    start([] {
        addTransporter();
        TRANSPORTERS();
    });
    ASSERT_TRUE(waitOpen(1));
    EXPECT_EQ(m_window->caption(), "Transporters");
    EXPECT_TRUE(m_window->isEnabled(TransportCosts));
    m_window->post(rt::Event::Accepted, TransportCosts);
    ASSERT_TRUE(waitFor([&] { return m_opened == 2 && m_last->isOpen(); }));
    EXPECT_EQ(m_last->caption(), "Transport Costs for (T1) Trucks");
    rt::Window *costs = m_last;
    costs->post(rt::Event::Accepted, 3);   // Insert
    ASSERT_TRUE(waitFor([&] { return m_opened == 3 && m_last->isOpen(); }));
    EXPECT_EQ(m_last->caption(), "Transport Costs for (T1) Trucks");
    ASSERT_TRUE(closeNested(m_last, "?Cancel"));
    ASSERT_TRUE(closeNested(costs));
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// Without the Cost right the button stays disabled; a transporter with a tariff is not deleted.
TEST_F(Transporters, CostRightGuardsTheButtonAndATariffKeepsItsTransporter)
{
    logIn({{"Transporters", "11110"}});
    start([] {
        addTransporter();
        ASSERT_TRUE(RELATE_MrTranCo().open());
        ACCESS_MrTranCo().file().clearBuffer();
        TRCO().TransportNumber = 1;
        ASSERT_TRUE(RELATE_MrTranCo().insert());
        RELATE_MrTranCo().close();
        TRANSPORTERS();
    });
    ASSERT_TRUE(waitOpen(1));
    EXPECT_FALSE(m_window->isEnabled(TransportCosts));
    mdtest::MessageBoxes boxes(QStringLiteral("&Yes"));
    m_window->post(rt::Event::Accepted, Delete);
    ASSERT_TRUE(waitFor([&] { return !m_errors.messages().empty(); }));
    settle();
    EXPECT_EQ(m_errors.messages().back().title, "Referential Integrity Delete Error");
    EXPECT_EQ(m_window->rowCount(1), 1);
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// Three tariffs in one run: each takes the VAT code and status saved before it; a pack code
// typed under the crop PE stores PE's pack, not AP's; "from" after "to" is refused.
TEST_F(Transporters, TariffBatchCarriesVatAndTakesTheCropsPack)
{
    logIn({{"TransporterCosts", "11111"}});
    quint32 pePack = 0;
    start([&pePack] {
        addTransporter();
        for (const char *crop : {"AP", "PE"}) {
            ASSERT_TRUE(RELATE_MrCrop().open());
            ACCESS_MrCrop().primeRecord();
            setText(CROP().CropCode, crop);
            ASSERT_TRUE(RELATE_MrCrop().insert());
            RELATE_MrCrop().close();
            ASSERT_TRUE(RELATE_MrPack().open());
            ACCESS_MrPack().primeRecord();
            setText(PACK().CropCode, crop);
            setText(PACK().PackCode, "C1");
            ASSERT_TRUE(RELATE_MrPack().insert());
            pePack = PACK().PackNumber;
            RELATE_MrPack().close();
        }
        ASSERT_TRUE(RELATE_MrVat().open());
        ACCESS_MrVat().file().clearBuffer();
        setText(VAT().VatCode, "S");
        ASSERT_TRUE(RELATE_MrVat().insert());
        RELATE_MrVat().close();
        ACCESS_MrTrans().file().clearBuffer();
        TRANS().TransportNumber = 1;
        setText(TRANS().TransportCode, "T1");
        setText(TRANS().Name, "Trucks");
        ACCESS_MrTranCo().file().clearBuffer();
        TRCO().TransportNumber = 1;
        GLOBALREQUEST() = RequestInsert;
        EDITTRANSPORTERCOSTS();
    });
    ASSERT_TRUE(waitOpen());
    mdtest::MessageBoxes boxes;
    rt::Window *w = m_window;
    // The form's entries in their order: market, crop, pack, cost, VAT code, status, from, to.
    std::vector<int> entries;
    for (int c = 1; c <= w->lastControl(); ++c)
        if (w->type(c) == rt::ControlType::Entry && !w->isReadOnly(c))
            entries.push_back(c);
    ASSERT_GE(entries.size(), 8u);
    const int crop = entries[1], pack = entries[2], vat = entries[4], status = entries[5], from = entries[6],
              to = entries[7];
    EXPECT_EQ(w->caption(), "Transport Costs for (T1) Trucks");
    type(crop, "PE");
    type(pack, "C1");
    EXPECT_EQ(w->value(pack).toString(), "C1");
    type(vat, "S");
    w->setValue(status, "I");
    w->setValue(from, qint64(80000));
    w->setValue(to, qint64(70000));
    w->post(rt::Event::Accepted, w->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
    settle();
    EXPECT_TRUE(tariffs().empty()) << "from after to is refused";
    EXPECT_EQ(boxes.shown().back(), "Transport Costs for (T1) Trucks: The from date is after the to date.");
    w->setValue(to, qint64(90000));
    w->post(rt::Event::Accepted, w->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return tariffs().size() == 1; }));
    settle();
    // The next tariff starts with the VAT code and status; its market, crop and pack are
    // chosen again, so no code shows over a number the tariff does not hold.
    EXPECT_EQ(w->value(vat).toString(), "S");
    EXPECT_EQ(w->value(status).toString(), "I");
    EXPECT_EQ(w->value(crop).toString(), "");
    EXPECT_EQ(w->value(pack).toString(), "");
    // Two more: the third without a from date is stored after the warning.
    for (const qint64 day : {qint64(80000), qint64(0)}) {
        w->setValue(from, day);
        w->setValue(to, qint64(0));
        w->post(rt::Event::Accepted, w->number("?OK"));
        ASSERT_TRUE(waitFor([&] { return tariffs().size() == (day ? 2u : 3u); }));
        settle();
    }
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 2; }));
    EXPECT_EQ(boxes.shown().back(), "Warning: Please supply from and end dates");
    w->post(rt::Event::Accepted, w->number("?Cancel"));
    ASSERT_TRUE(waitEnded());
    const auto stored = tariffs();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].pack, pePack);
    EXPECT_EQ(stored[1].pack, 0u);
    for (const auto &t : stored) {
        EXPECT_EQ(t.vat, "S");
        EXPECT_EQ(t.status, "I");
    }
}

// A pack of another crop is refused; a code whose lookup was cancelled leaves the tariff as it
// was.
TEST_F(Transporters, ATariffsPackBelongsToItsCrop)
{
    logIn({{"PackCodes", "1111111"}});
    quint32 apPack = 0;
    start([&apPack] {
        addTransporter();
        for (const char *crop : {"AP", "PE"}) {
            ASSERT_TRUE(RELATE_MrCrop().open());
            ACCESS_MrCrop().primeRecord();
            setText(CROP().CropCode, crop);
            ASSERT_TRUE(RELATE_MrCrop().insert());
            RELATE_MrCrop().close();
        }
        ASSERT_TRUE(RELATE_MrPack().open());
        ACCESS_MrPack().primeRecord();
        setText(PACK().CropCode, "AP");
        setText(PACK().PackCode, "C1");
        ASSERT_TRUE(RELATE_MrPack().insert());
        apPack = PACK().PackNumber;
        RELATE_MrPack().close();
        ACCESS_MrTrans().file().clearBuffer();
        TRANS().TransportNumber = 1;
        setText(TRANS().TransportCode, "T1");
        setText(TRANS().Name, "Trucks");
        ACCESS_MrTranCo().file().clearBuffer();
        TRCO().TransportNumber = 1;
        GLOBALREQUEST() = RequestInsert;
        EDITTRANSPORTERCOSTS();
    });
    ASSERT_TRUE(waitOpen());
    mdtest::MessageBoxes boxes;
    rt::Window *w = m_window;
    std::vector<int> entries;
    for (int c = 1; c <= w->lastControl(); ++c)
        if (w->type(c) == rt::ControlType::Entry && !w->isReadOnly(c))
            entries.push_back(c);
    const int crop = entries[1], pack = entries[2], from = entries[6];
    // AP's pack chosen under AP, then the crop changed to PE: OK refuses the pack.
    type(crop, "AP");
    type(pack, "C1");
    type(crop, "PE");
    w->setValue(from, qint64(80000));
    w->post(rt::Event::Accepted, w->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return boxes.count() >= 1; }));
    settle();
    EXPECT_TRUE(tariffs().empty());
    EXPECT_EQ(boxes.shown().back(), "Transport Costs for (T1) Trucks: The packaging is not one of the crop's packs.");
    // Under PE the code C1 is not found: the pack list opens for PE and is closed; the tariff
    // keeps AP's pack, whose code shows again.
    const int before = m_opened;
    w->setValue(pack, "C1");
    w->post(rt::Event::Accepted, pack);
    ASSERT_TRUE(waitFor([&] { return m_opened > before && m_last->isOpen(); }));
    EXPECT_EQ(m_last->rowCount(1), 0);
    ASSERT_TRUE(closeNested(m_last));
    EXPECT_EQ(w->value(pack).toString(), "C1");
    type(crop, "AP");
    w->post(rt::Event::Accepted, w->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return tariffs().size() == 1; }));
    w->post(rt::Event::Accepted, w->number("?Cancel"));
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(tariffs().front().pack, apPack);
}

} // namespace
