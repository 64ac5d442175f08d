// The internal deliveries and the stock purchases offscreen, over the real record files: loads
// typed in series and paid by their pay mass, a new delivery cancelled with its loads, purchase
// lines received into their item's stock (an unchanged save changing nothing), the VAT split
// from the amount as entered, and a purchase's date reaching its lines only on OK.
#include <algorithm>
#include <cstring>
#include <ostream>
#include <string_view>
#include <tuple>

#include <QTest>
#include <QWidget>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/agentfiles.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tradefiles.h"
#include "deliveries/other/otherwindows.h"
#include "deliveries/tests/otherstation.h"
#include "deliveries/tests/recordgone.h"
#include "masterdata/tests/masterdatafixture.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/testsupport/integrity.h"
#include "runtime/testsupport/packed.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/window.h"

using namespace mdtest;
using deliverytest::otherStationWrites;
using rt::test::packed;

namespace {

namespace internal {
constexpr int Deliveries = 1, Insert = 4;
constexpr int Number = 2, Store = 6, Lines = 9, LineInsert = 10, MassTotal = 18, Ok = 19, Cancel = 20;
constexpr int Pick = 2, Land = 6, Crop = 10, Grade = 14, Pack = 18, Delivered = 22, Moisture = 24, Cost = 26,
              PayMass = 28, LoadOk = 29, LoadCancel = 30;
}
namespace purchase {
constexpr int Insert = 4, Change = 5;
constexpr int Supplier = 2, Date = 6, Amount = 10, Lines = 11, LineInsert = 12, LineChange = 13, LineDelete = 14,
              Ok = 21, Cancel = 22;
constexpr int Item = 2, Quantity = 5, Cost = 7, UnitPrice = 9, VatCode = 11, VatStatus = 14, VatPart = 18,
              LineOk = 19, LineCancel = 20;
}

double number(const QVariant &v)
{
    return v.canConvert<rt::Decimal>() ? v.value<rt::Decimal>().toDouble() : v.toDouble();
}

template<typename Record>
std::vector<Record> stored(rt::FileManager &file, int key, Record &(*buffer)())
{
    std::vector<Record> all;
    EXPECT_TRUE(file.open());
    file.file().set(key);
    while (file.next())
        all.push_back(buffer());
    file.close();
    return all;
}

class WindowsTest : public MasterTest
{
protected:
    MessageBoxes m_boxes{QStringLiteral("&Yes")};
};

// ---------------------------------------------------------------- internal deliveries

class InternalDeliveryWindows : public WindowsTest
{
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        logIn({{"InternalDeliveries", "1111"}});
    }
    // Crop MLS (standard moisture 12.5) and NOM (none), grade G1, pack BAG (piece-work unit 20,
    // 50 a unit), harvester H1 at 0.30, land L1 of farm 4, store S1, and a delivery note to a
    // market, which the list never shows.
    static void seed()
    {
        std::vector<rt::FileManager *> files{&ACCESS_MrCrop(), &ACCESS_MrGrade(), &ACCESS_MrPack(), &ACCESS_MrPick(),
                                             &ACCESS_MrLand(), &ACCESS_MrPStore(), &ACCESS_MrDelNH()};
        for (rt::FileManager *f : files)
            EXPECT_TRUE(f->open());
        for (const char *code : {"NOM", "MLS"}) {
            ACCESS_MrCrop().primeRecord();
            setText(CROP().CropCode, code);
            setText(CROP().Description, code);
            const int moisture = code[0] == 'M' ? 125 : 0;
            EXPECT_TRUE(rt::Decimal::fromScaled(moisture, 1).toPackedBcd(CROP().Moisture, int(sizeof CROP().Moisture), 1));
            EXPECT_TRUE(ACCESS_MrCrop().insert());
        }
        ACCESS_MrGrade().primeRecord();
        setText(GRADE().GradeCode, "G1");
        GRADE().CropNumber = CROP().CropNumber;
        EXPECT_TRUE(ACCESS_MrGrade().insert());
        ACCESS_MrPack().primeRecord();
        setText(PACK().CropCode, "MLS");
        setText(PACK().PackCode, "BAG");
        PACK().PieceWorkUnit = 20;
        PACK().Units = 50;
        EXPECT_TRUE(ACCESS_MrPack().insert());
        ACCESS_MrPick().primeRecord();
        setText(RPICK().PickCode, "H1");
        setText(RPICK().Name, "Harvester one");
        RPICK().PieceWorkPayment = 0.30;
        EXPECT_TRUE(ACCESS_MrPick().insert());
        ACCESS_MrLand().primeRecord();
        setText(LAND().LandCode, "L1");
        LAND().FarmNumber = 4;
        EXPECT_TRUE(ACCESS_MrLand().insert());
        ACCESS_MrPStore().primeRecord();
        setText(PSTORE().StoreCode, "S1");
        setText(PSTORE().Description, "Silo one");
        EXPECT_TRUE(ACCESS_MrPStore().insert());
        ACCESS_MrDelNH().primeRecord();
        setText(DELNH().DNNumber, "M100");
        EXPECT_TRUE(ACCESS_MrDelNH().insert());
        for (rt::FileManager *f : files)
            f->close();
    }
    void typeCodes(rt::Window *load, const char *crop)
    {
        enter(load, internal::Pick, QStringLiteral("H1"));
        enter(load, internal::Land, QStringLiteral("L1"));
        enter(load, internal::Crop, QString::fromLatin1(crop));
        enter(load, internal::Grade, QStringLiteral("G1"));
        enter(load, internal::Pack, QStringLiteral("BAG"));
    }
    // The delivery stored as `number` is open in its form with a load's form over it (a first load
    // of 10 saved there when `firstLoad`); another station deletes it with its loads. The load's
    // OK names it by `number` and writes nothing.
    void loadUnderADeliveryDeletedMeanwhile(const char *number, bool firstLoad)
    {
        start([number] {
            seed();
            EXPECT_TRUE(ACCESS_MrDelNH().open());
            ACCESS_MrDelNH().primeRecord();
            DELNH().DeliveryType = 1;
            setText(DELNH().DNNumber, number);
            EXPECT_TRUE(ACCESS_MrDelNH().insert());
            ACCESS_MrDelNH().close();
            INTERNALDELIVERIES();
        });
        ASSERT_TRUE(waitOpen(1));
        rt::Window *browse = m_window;
        ASSERT_TRUE(waitFor([&] { return browse->rowCount(internal::Deliveries) == 1; }));
        ASSERT_EQ(browse->displayedRow(internal::Deliveries, 1).value(0).trimmed(), QString::fromLatin1(number));
        constexpr int Change = 5;
        rt::Window *form = open(browse, Change);
        ASSERT_TRUE(form);
        rt::Window *load = open(form, internal::LineInsert);
        ASSERT_TRUE(load);
        typeCodes(load, "NOM");
        enter(load, internal::Delivered, QVariant::fromValue(rt::Decimal::fromDouble(10, 3)));
        if (firstLoad) {
            load->post(rt::Event::Accepted, internal::LoadOk);
            ASSERT_TRUE(waitFor([] { return stored(ACCESS_MrDelND(), DELND_HAUTONUMBERKEY, DELND).size() == 1; }))
                << m_boxes.shown().join(QStringLiteral(" / ")).toStdString();
            ASSERT_TRUE(back(load));
        }
        otherStationWrites("DELETE FROM MRDELND; DELETE FROM MRDELNH WHERE DeliveryType = 1");
        const int shown = m_boxes.count();
        load->post(rt::Event::Accepted, internal::LoadOk);
        ASSERT_TRUE(waitFor([&] { return m_boxes.count() > shown; }));
        ASSERT_TRUE(drain(load));
        EXPECT_EQ(m_boxes.count(), shown + 1) << m_boxes.shown().join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(m_boxes.shown().last().endsWith(
            QStringLiteral("The delivery %1 was changed or deleted by another station.").arg(QString::fromLatin1(number))))
            << m_boxes.shown().last().toStdString();
        EXPECT_TRUE(stored(ACCESS_MrDelND(), DELND_HAUTONUMBERKEY, DELND).empty());
        ASSERT_TRUE(load->isOpen());
        load->post(rt::Event::Accepted, internal::LoadCancel);
        ASSERT_TRUE(back(form));
        form->post(rt::Event::Accepted, internal::Cancel);
        ASSERT_TRUE(back(browse));
        browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Close")));
        ASSERT_TRUE(waitEnded());
    }
    // The refusal of a delete that found what goes with its record changed since it was read.
    void expectChildrenChangedSaid() const
    {
        ASSERT_FALSE(m_errors.messages().empty());
        EXPECT_TRUE(m_errors.messages()[0].text.endsWith(
            QStringLiteral("were changed at another window or station since they were read. Nothing was deleted: "
                           "look at the record again and try again.")))
            << m_errors.messages()[0].text.toStdString();
    }
};

TEST_F(InternalDeliveryWindows, LoadsArePaidByTheirPayMassAndEachStartsFromTheOneBefore)
{
    start([] {
        seed();
        INTERNALDELIVERIES();
    });
    ASSERT_TRUE(waitOpen(0));   // the delivery note to a market is not listed
    rt::Window *browse = m_window;
    rt::Window *form = open(browse, internal::Insert);
    ASSERT_TRUE(form);
    // The number stands before anything is typed.
    const QString shownNumber = form->value(internal::Number).toString().trimmed();
    EXPECT_TRUE(shownNumber.startsWith(u"INT")) << shownNumber.toStdString();
    enter(form, internal::Store, QStringLiteral("S1"));

    rt::Window *load = open(form, internal::LineInsert);
    ASSERT_TRUE(load);
    typeCodes(load, "MLS");
    // 50 at a piece-work unit of 20, standard 12.5 and measured 14.0.
    load->setValue(internal::Moisture, QVariant::fromValue(rt::Decimal::fromDouble(14.0, 1)));
    enter(load, internal::Delivered, QVariant::fromValue(rt::Decimal::fromDouble(50, 3)));
    EXPECT_NEAR(number(load->value(internal::PayMass)), 982.857, 0.001);
    EXPECT_NEAR(number(load->value(internal::Cost)), 294.86, 0.005);
    load->post(rt::Event::Accepted, internal::LoadOk);
    ASSERT_TRUE(waitFor([] { return stored(ACCESS_MrDelND(), DELND_HAUTONUMBERKEY, DELND).size() == 1; }));
    // The next load starts with the codes, quantity and moisture of the one saved.
    ASSERT_TRUE(back(load));
    EXPECT_EQ(load->value(internal::Pick).toString().trimmed(), "H1");
    EXPECT_EQ(load->value(internal::Pack).toString().trimmed(), "BAG");
    EXPECT_NEAR(number(load->value(internal::Delivered)), 50, 1e-9);
    EXPECT_NEAR(number(load->value(internal::Moisture)), 14.0, 1e-6);
    // At the standard moisture the full mass is paid.
    enter(load, internal::Moisture, QVariant::fromValue(rt::Decimal::fromDouble(12.5, 1)));
    load->post(rt::Event::Accepted, internal::LoadOk);
    ASSERT_TRUE(waitFor([] { return stored(ACCESS_MrDelND(), DELND_HAUTONUMBERKEY, DELND).size() == 2; }));
    ASSERT_TRUE(back(load));
    load->post(rt::Event::Accepted, internal::LoadCancel);
    ASSERT_TRUE(back(form));
    ASSERT_TRUE(waitFor([&] { return form->rowCount(internal::Lines) == 2; }));
    EXPECT_NEAR(number(form->value(internal::MassTotal)), 1982.857, 0.001);
    form->post(rt::Event::Accepted, internal::Ok);
    ASSERT_TRUE(back(browse));
    ASSERT_TRUE(waitFor([&] { return browse->rowCount(internal::Deliveries) == 1; }));

    const auto headers = stored(ACCESS_MrDelNH(), DELNH_HAUTONUMBERKEY, DELNH);
    ASSERT_EQ(headers.size(), 2u);
    const MrDelNHRecord &delivery = headers[1];
    EXPECT_EQ(packed(delivery.DeliveryType), 1);
    EXPECT_EQ(text(delivery.DNNumber), QStringLiteral("INT%1").arg(packed(delivery.HAutoNumber)));
    EXPECT_EQ(text(delivery.DNNumber), shownNumber);
    EXPECT_NE(packed(delivery.StoreNumber), 0u);
    EXPECT_EQ(packed(delivery.MarketNumber), 0);
    const auto lines = stored(ACCESS_MrDelND(), DELND_HAUTONUMBERKEY, DELND);
    ASSERT_EQ(lines.size(), 2u);
    const double payMass = 86.0 / 87.5 * 1000;   // 982.857...
    EXPECT_NEAR(packed(lines[0].ConvMass), payMass, 1e-9);
    EXPECT_NEAR(packed(lines[0].QtyLoaded), payMass / 50, 1e-9);
    EXPECT_NEAR(packed(lines[0].PieceAmount), payMass * 0.30, 1e-9);
    EXPECT_NEAR(packed(lines[1].ConvMass), 1000, 1e-9);
    for (const MrDelNDRecord &l : lines) {
        EXPECT_EQ(text(l.DNNumber), shownNumber);
        EXPECT_EQ(packed(l.HAutoNumber), packed(delivery.HAutoNumber));
        EXPECT_EQ(packed(l.FarmNumber), 4u);
    }
    EXPECT_EQ(m_boxes.count(), 0) << m_boxes.shown().join(" / ").toStdString();
    browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

// A new delivery cancelled with a load on file asks first, as Esc does; Yes takes the delivery
// with its loads.
TEST_F(InternalDeliveryWindows, ACropWithoutStandardMoistureTakesNoneAndACancelledDeliveryGoesWithItsLoads)
{
    start([] {
        seed();
        INTERNALDELIVERIES();
    });
    ASSERT_TRUE(waitOpen(0));
    rt::Window *browse = m_window;
    rt::Window *form = open(browse, internal::Insert);
    ASSERT_TRUE(form);
    rt::Window *load = open(form, internal::LineInsert);
    ASSERT_TRUE(load);
    load->setValue(internal::Moisture, QVariant::fromValue(rt::Decimal::fromDouble(14.0, 1)));
    typeCodes(load, "NOM");
    EXPECT_FALSE(load->isEnabled(internal::Moisture));
    EXPECT_NEAR(number(load->value(internal::Moisture)), 0, 1e-9);
    enter(load, internal::Delivered, QVariant::fromValue(rt::Decimal::fromDouble(10, 3)));
    EXPECT_NEAR(number(load->value(internal::PayMass)), 200, 1e-9);   // 10 x 20, uncorrected
    load->post(rt::Event::Accepted, internal::LoadOk);
    ASSERT_TRUE(waitFor([] { return stored(ACCESS_MrDelND(), DELND_HAUTONUMBERKEY, DELND).size() == 1; }));
    ASSERT_TRUE(back(load));
    load->post(rt::Event::Accepted, internal::LoadCancel);
    ASSERT_TRUE(back(form));
    size_t loadsWhileAsked = 0;
    m_boxes.setOnShown([&](const QString &) { loadsWhileAsked = stored(ACCESS_MrDelND(), DELND_HAUTONUMBERKEY, DELND).size(); });
    form->post(rt::Event::Accepted, internal::Cancel);
    ASSERT_TRUE(back(browse));
    ASSERT_EQ(m_boxes.count(), 1) << m_boxes.shown().join(" / ").toStdString();
    EXPECT_TRUE(m_boxes.shown()[0].endsWith(QStringLiteral("You have changed this form. Discard your changes and close?")))
        << m_boxes.shown()[0].toStdString();
    EXPECT_EQ(loadsWhileAsked, 1u);
    EXPECT_EQ(stored(ACCESS_MrDelNH(), DELNH_HAUTONUMBERKEY, DELNH).size(), 1u);   // the market's note alone
    EXPECT_TRUE(stored(ACCESS_MrDelND(), DELND_HAUTONUMBERKEY, DELND).empty());
    browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

// A new delivery written for its first load is found again by what it is, never by its place or
// its auto-number alone: station B deletes it with its load and saves its own delivery, which
// takes its auto-number, its place and so its number too. A's next load and A's OK say the
// delivery was deleted, keeping the entries, and A's Cancel closes; B's delivery stays as B
// saved it.
TEST_F(InternalDeliveryWindows, ADeliveryAnotherStationReplacedIsNeitherWrittenOverNorDeleted)
{
    const qint32 theirDate = qint32(rt::dayNumber(2024, 2, 1));
    start([] {
        seed();
        INTERNALDELIVERIES();
    });
    ASSERT_TRUE(waitOpen(0));
    rt::Window *browse = m_window;
    enum class Then { Load, Ok, Cancel };
    struct Case { const char *name; Then then; };
    for (const Case c : {Case{"a load, then Cancel", Then::Load}, Case{"OK, then Cancel", Then::Ok},
                         Case{"Cancel", Then::Cancel}}) {
        SCOPED_TRACE(c.name);
        rt::Window *form = open(browse, internal::Insert);
        ASSERT_TRUE(form);
        rt::Window *load = open(form, internal::LineInsert);
        ASSERT_TRUE(load);
        typeCodes(load, "NOM");
        enter(load, internal::Delivered, QVariant::fromValue(rt::Decimal::fromDouble(10, 3)));
        load->post(rt::Event::Accepted, internal::LoadOk);
        ASSERT_TRUE(waitFor([] { return stored(ACCESS_MrDelND(), DELND_HAUTONUMBERKEY, DELND).size() == 1; }));
        ASSERT_TRUE(back(load));
        load->post(rt::Event::Accepted, internal::LoadCancel);
        ASSERT_TRUE(back(form));

        // Station B, on a procedure thread with a connection of its own.
        bool replaced = false;
        ASSERT_TRUE(rt::ProcedureThreads::start([&] {
            EXPECT_TRUE(ACCESS_MrDelNH().open());
            ACCESS_MrDelNH().file().set(DELNH_HAUTONUMBERKEY);
            EXPECT_TRUE(ACCESS_MrDelNH().previous());   // the newest: A's delivery
            const MrDelNHRecord mine = DELNH();
            const qint64 place = ACCESS_MrDelNH().file().position();
            EXPECT_TRUE(RELATE_MrDelNH().deleteRecord());
            ACCESS_MrDelNH().primeRecord();
            DELNH().DeliveryType = 1;
            DELNH().DNDate = theirDate;
            std::memcpy(DELNH().DNNumber, mine.DNNumber, sizeof mine.DNNumber);   // made from the number
            // Under its number, as a program that heeds no numbering writes it.
            DELNH().HAutoNumber = mine.HAutoNumber;
            EXPECT_TRUE(ACCESS_MrDelNH().file().add());
            EXPECT_EQ(packed(DELNH().HAutoNumber), packed(mine.HAutoNumber));
            EXPECT_EQ(ACCESS_MrDelNH().file().position(), place);
            ACCESS_MrDelNH().close();
            replaced = true;
        }));
        ASSERT_TRUE(waitFor([&] { return replaced; }));
        ASSERT_TRUE(stored(ACCESS_MrDelND(), DELND_HAUTONUMBERKEY, DELND).empty());

        const int shown = m_boxes.count();
        if (c.then != Then::Cancel) {
            form->post(rt::Event::Accepted, c.then == Then::Ok ? internal::Ok : internal::LineInsert);
            form = deliverytest::formToldRecordGone(form, m_boxes, shown, internal::LoadCancel);
        }
        if (form)
            form->post(rt::Event::Accepted, internal::Cancel);
        ASSERT_TRUE(back(browse));
        const auto headers = stored(ACCESS_MrDelNH(), DELNH_HAUTONUMBERKEY, DELNH);
        ASSERT_EQ(headers.size(), 2u);   // the market's note and B's delivery
        EXPECT_EQ(packed(headers[1].DNDate), theirDate);
        EXPECT_EQ(packed(headers[1].StoreNumber), 0u);
        EXPECT_TRUE(stored(ACCESS_MrDelND(), DELND_HAUTONUMBERKEY, DELND).empty());
        EXPECT_TRUE(m_errors.messages().empty()) << m_errors.messages().front().text.toStdString();

        // B's delivery goes again, for the next case.
        bool removed = false;
        ASSERT_TRUE(rt::ProcedureThreads::start([&] {
            EXPECT_TRUE(ACCESS_MrDelNH().open());
            ACCESS_MrDelNH().file().set(DELNH_HAUTONUMBERKEY);
            EXPECT_TRUE(ACCESS_MrDelNH().previous());
            EXPECT_TRUE(RELATE_MrDelNH().deleteRecord());
            ACCESS_MrDelNH().close();
            removed = true;
        }));
        ASSERT_TRUE(waitFor([&] { return removed; }));
    }
    browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

// Delivery INT2 with one load of 10, in the list. The list's Delete asks; while the question is up
// another station adds a load of 4 to INT2. Yes deletes nothing and says why: INT2 and both loads
// stay. Asked again, with both loads read, INT2 goes with them.
TEST_F(InternalDeliveryWindows, TheListsDeleteLeavesALoadAddedWhileItWasAsked)
{
    start([] {
        seed();
        EXPECT_TRUE(ACCESS_MrDelNH().open());
        EXPECT_TRUE(ACCESS_MrDelND().open());
        ACCESS_MrDelNH().primeRecord();
        DELNH().DeliveryType = 1;
        setText(DELNH().DNNumber, "INT2");
        EXPECT_TRUE(ACCESS_MrDelNH().insert());
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = DELNH().HAutoNumber;
        DELND().OwnQty = 10;
        EXPECT_TRUE(ACCESS_MrDelND().insert());
        ACCESS_MrDelND().close();
        ACCESS_MrDelNH().close();
        INTERNALDELIVERIES();
    });
    ASSERT_TRUE(waitOpen(1));
    rt::Window *browse = m_window;
    ASSERT_TRUE(waitFor([&] { return browse->rowCount(internal::Deliveries) == 1; }));
    bool added = false;
    m_boxes.setOnShown([&](const QString &box) {
        if (!added && box.contains(QStringLiteral("Are you sure"))) {
            added = true;
            otherStationWrites("INSERT INTO MRDELND (HAutoNumber, ItemAutoNumber, OwnQty) "
                               "SELECT HAutoNumber, 99, 4 FROM MRDELNH WHERE DeliveryType = 1");
        }
    });
    constexpr int Delete = 6;
    browse->post(rt::Event::Accepted, Delete);
    ASSERT_TRUE(waitFor([&] { return !m_errors.messages().empty(); }));
    EXPECT_TRUE(added);
    expectChildrenChangedSaid();
    EXPECT_EQ(stored(ACCESS_MrDelNH(), DELNH_HAUTONUMBERKEY, DELNH).size(), 2u);
    EXPECT_EQ(stored(ACCESS_MrDelND(), DELND_HAUTONUMBERKEY, DELND).size(), 2u);

    browse->post(rt::Event::Accepted, Delete);
    ASSERT_TRUE(waitFor([] { return stored(ACCESS_MrDelNH(), DELNH_HAUTONUMBERKEY, DELNH).size() == 1; }));
    EXPECT_TRUE(stored(ACCESS_MrDelND(), DELND_HAUTONUMBERKEY, DELND).empty());
    EXPECT_EQ(m_errors.messages().size(), 1u);
    browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

// A new delivery, written for its first load of 10, is left with Esc; while "Discard your changes
// and close?" is up another station adds a load of 4 to it. Yes removes nothing and says why: the
// delivery and both loads stay, and so does the form. Left again, with both loads read, it goes
// with them.
TEST_F(InternalDeliveryWindows, LeavingANewDeliveryKeepsALoadAddedWhileItWasAsked)
{
    start([] {
        seed();
        INTERNALDELIVERIES();
    });
    ASSERT_TRUE(waitOpen(0));
    rt::Window *browse = m_window;
    rt::Window *form = open(browse, internal::Insert);
    ASSERT_TRUE(form);
    rt::Window *load = open(form, internal::LineInsert);
    ASSERT_TRUE(load);
    typeCodes(load, "NOM");
    enter(load, internal::Delivered, QVariant::fromValue(rt::Decimal::fromDouble(10, 3)));
    load->post(rt::Event::Accepted, internal::LoadOk);
    ASSERT_TRUE(waitFor([] { return stored(ACCESS_MrDelND(), DELND_HAUTONUMBERKEY, DELND).size() == 1; }));
    ASSERT_TRUE(back(load));
    load->post(rt::Event::Accepted, internal::LoadCancel);
    ASSERT_TRUE(back(form));
    ASSERT_TRUE(waitFor([&] { return form->rowCount(internal::Lines) == 1; }));
    bool added = false;
    m_boxes.setOnShown([&](const QString &box) {
        if (!added && box.contains(QStringLiteral("Discard your changes"))) {
            added = true;
            otherStationWrites("INSERT INTO MRDELND (HAutoNumber, ItemAutoNumber, OwnQty) "
                               "SELECT HAutoNumber, 99, 4 FROM MRDELNH WHERE DeliveryType = 1");
        }
    });
    QTest::keyClick(form->widget(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !m_errors.messages().empty(); }));
    ASSERT_TRUE(drain(form));
    EXPECT_TRUE(added);
    expectChildrenChangedSaid();
    EXPECT_TRUE(form->isOpen());
    EXPECT_EQ(stored(ACCESS_MrDelNH(), DELNH_HAUTONUMBERKEY, DELNH).size(), 2u);
    EXPECT_EQ(stored(ACCESS_MrDelND(), DELND_HAUTONUMBERKEY, DELND).size(), 2u);

    ASSERT_TRUE(waitFor([&] { return form->rowCount(internal::Lines) == 2; }));
    QTest::keyClick(form->widget(), Qt::Key_Escape);
    ASSERT_TRUE(back(browse));
    EXPECT_EQ(stored(ACCESS_MrDelNH(), DELNH_HAUTONUMBERKEY, DELNH).size(), 1u);   // the market's note alone
    EXPECT_TRUE(stored(ACCESS_MrDelND(), DELND_HAUTONUMBERKEY, DELND).empty());
    EXPECT_EQ(m_errors.messages().size(), 1u);
    browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

// A delivery open in its form that another station deletes (with its loads) takes no new load:
// the load's OK names the delivery and writes nothing.
TEST_F(InternalDeliveryWindows, ALoadIsNotWrittenUnderADeliveryAnotherStationDeleted)
{
    loadUnderADeliveryDeletedMeanwhile("INT2", false);
}

// A delivery the list shows as I2 (its number on file, where its form shows the one its
// auto-number makes) takes a load; deleted by another station while the next load's form is open,
// that load's OK names it as the list does.
TEST_F(InternalDeliveryWindows, ALoadsRefusalNamesTheDeliveryAsTheListShowsIt)
{
    loadUnderADeliveryDeletedMeanwhile("I2", true);
}

// Alt+O is the OK of the load form and of the delivery form: each saves as its button does.
TEST_F(InternalDeliveryWindows, AltOSavesTheLoadAndTheDelivery)
{
    start([] {
        seed();
        INTERNALDELIVERIES();
    });
    ASSERT_TRUE(waitOpen(0));
    rt::Window *browse = m_window;
    rt::Window *form = open(browse, internal::Insert);
    ASSERT_TRUE(form);
    enter(form, internal::Store, QStringLiteral("S1"));
    rt::Window *load = open(form, internal::LineInsert);
    ASSERT_TRUE(load);
    typeCodes(load, "NOM");
    enter(load, internal::Delivered, QVariant::fromValue(rt::Decimal::fromDouble(10, 3)));
    rt::test::pressIn(load->widget(), Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return stored(ACCESS_MrDelND(), DELND_HAUTONUMBERKEY, DELND).size() == 1; }));
    ASSERT_TRUE(back(load));
    load->post(rt::Event::Accepted, internal::LoadCancel);
    ASSERT_TRUE(back(form));
    rt::test::pressIn(form->widget(), Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(back(browse));
    ASSERT_TRUE(waitFor([&] { return browse->rowCount(internal::Deliveries) == 1; }));
    EXPECT_EQ(stored(ACCESS_MrDelNH(), DELNH_HAUTONUMBERKEY, DELNH).size(), 2u);
    EXPECT_EQ(m_boxes.count(), 0) << m_boxes.shown().join(" / ").toStdString();
    browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

// ---------------------------------------------------------------- stock purchases

class PurchaseWindows : public WindowsTest
{
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        logIn({{"ItemPurchases", "1111"}});
    }
    // The item "Carton", 20 in stock at 2.00; supplier SP1; VAT rate "15" of 15 %.
    static void seed()
    {
        std::vector<rt::FileManager *> files{&ACCESS_MrItem(), &ACCESS_MrSupp(), &ACCESS_MrVat()};
        for (rt::FileManager *f : files)
            EXPECT_TRUE(f->open());
        ACCESS_MrItem().primeRecord();
        setText(ITEM().Description, "Carton");
        ITEM().StockOnHand = 20;
        ITEM().AvePrice = 2.00;
        EXPECT_TRUE(ACCESS_MrItem().insert());
        ACCESS_MrSupp().primeRecord();
        setText(SUPP().SuppCode, "SP1");
        setText(SUPP().Name, "Box Makers");
        EXPECT_TRUE(ACCESS_MrSupp().insert());
        ACCESS_MrVat().primeRecord();
        setText(VAT().VatCode, "15");
        setText(VAT().Description, "Standard");
        VAT().VatRate = 15;
        EXPECT_TRUE(ACCESS_MrVat().insert());
        for (rt::FileManager *f : files)
            f->close();
    }
    static std::pair<qint32, double> carton()
    {
        const auto items = stored(ACCESS_MrItem(), ITEM_ITEMNUMBERKEY, ITEM);
        EXPECT_EQ(items.size(), 1u);
        return items.empty() ? std::pair<qint32, double>{} : std::pair{packed(items[0].StockOnHand), packed(items[0].AvePrice)};
    }
    static std::vector<MrPurcDRecord> lines() { return stored(ACCESS_MrPurcD(), PURCD_TRANNUMBERKEY, PURCD); }
    // The purchases list over the seeded files, a new purchase from SP1 (dated `date` when given)
    // open over it, and its line form over that; a window that did not open stays null.
    struct NewPurchase
    {
        rt::Window *browse = nullptr, *form = nullptr, *line = nullptr;
    };
    NewPurchase newPurchaseLine(qint64 date = 0)
    {
        NewPurchase p;
        start([] {
            seed();
            ITEMPURCHASES();
        });
        if (!waitOpen(0))
            return p;
        p.browse = m_window;
        p.form = open(p.browse, purchase::Insert);
        if (!p.form)
            return p;
        enter(p.form, purchase::Supplier, QStringLiteral("SP1"));
        if (date != 0)
            enter(p.form, purchase::Date, date);
        p.line = open(p.form, purchase::LineInsert);
        return p;
    }
    // A new purchase whose line form holds 10 cartons for 50.00, without VAT, not yet saved.
    NewPurchase newPurchaseWithLineTyped()
    {
        NewPurchase p = newPurchaseLine();
        if (p.line)
            typeLine(p.line, 10, 50.00, "", false);
        return p;
    }
    // A line of the carton: `quantity`, the amount `cost` as entered, VAT code and status, saved.
    void typeLine(rt::Window *line, int quantity, double cost, const char *vatCode, bool inclusive)
    {
        enter(line, purchase::Item, QStringLiteral("Carton"));
        enter(line, purchase::Quantity, qint64(quantity));
        enter(line, purchase::Cost, QVariant::fromValue(rt::Decimal::fromDouble(cost, 2)));
        enter(line, purchase::VatCode, QString::fromLatin1(vatCode));
        enter(line, purchase::VatStatus, inclusive ? 1 : 2);
        line->post(rt::Event::Selected, purchase::VatPart);
        settle();
    }
};

TEST_F(PurchaseWindows, ReceiptsAverageTheStockAnUnchangedSaveKeepsItAndADeleteTakesItOut)
{
    const NewPurchase p = newPurchaseLine();
    ASSERT_TRUE(p.line);
    rt::Window *browse = p.browse, *form = p.form, *line = p.line;
    typeLine(line, 10, 50.00, "", false);   // 10 at 5.00
    EXPECT_NEAR(number(line->value(purchase::UnitPrice)), 5.00, 1e-9);
    line->post(rt::Event::Accepted, purchase::LineOk);
    ASSERT_TRUE(back(form));
    EXPECT_EQ(carton(), std::pair(qint32(30), 3.00));
    ASSERT_TRUE(waitFor([&] { return form->rowCount(purchase::Lines) == 1; }));
    EXPECT_NEAR(number(form->value(purchase::Amount)), 50.00, 1e-9);

    // Saved again unchanged: the line's share comes out before it goes back in.
    line = open(form, purchase::LineChange);
    ASSERT_TRUE(line);
    line->post(rt::Event::Accepted, purchase::LineOk);
    ASSERT_TRUE(back(form));
    EXPECT_EQ(carton(), std::pair(qint32(30), 3.00));

    // Deleted: back to 20 at 2.00.
    form->post(rt::Event::Accepted, purchase::LineDelete);
    ASSERT_TRUE(waitFor([&] { return lines().empty(); }));
    ASSERT_TRUE(back(form));
    EXPECT_EQ(carton(), std::pair(qint32(20), 2.00));
    form->post(rt::Event::Accepted, purchase::Ok);
    ASSERT_TRUE(back(browse));
    browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

// A new purchase written for its first line is found again by what it is: when station B deleted
// it and saved its own purchase, which took its number and its place, A's Cancel closes and B's
// purchase stays.
TEST_F(PurchaseWindows, CancelOfANewPurchaseLeavesThePurchaseAnotherStationSavedInItsPlace)
{
    const qint32 theirDate = qint32(rt::dayNumber(2024, 2, 1));
    const NewPurchase p = newPurchaseLine();
    ASSERT_TRUE(p.line);
    rt::Window *browse = p.browse, *form = p.form, *line = p.line;
    typeLine(line, 10, 50.00, "", false);
    line->post(rt::Event::Accepted, purchase::LineOk);
    ASSERT_TRUE(back(form));
    form->post(rt::Event::Accepted, purchase::LineDelete);   // the purchase stays written, without lines
    ASSERT_TRUE(waitFor([&] { return lines().empty(); }));
    ASSERT_TRUE(back(form));

    // Station B, on a procedure thread with a connection of its own.
    bool replaced = false;
    ASSERT_TRUE(rt::ProcedureThreads::start([&] {
        EXPECT_TRUE(ACCESS_MrPurcH().open());
        ACCESS_MrPurcH().file().set(PURCH_PURCHASENUMBERKEY);
        EXPECT_TRUE(ACCESS_MrPurcH().previous());
        const qint32 mine = packed(PURCH().PurchaseNumber);
        const qint64 place = ACCESS_MrPurcH().file().position();
        EXPECT_TRUE(RELATE_MrPurcH().deleteRecord());
        ACCESS_MrPurcH().primeRecord();
        PURCH().PurchaseDate = theirDate;
        // Under its number, as a program that heeds no numbering writes it.
        const qint32 number = mine;
        std::memcpy(&PURCH().PurchaseNumber, &number, sizeof number);
        EXPECT_TRUE(ACCESS_MrPurcH().file().add());
        EXPECT_EQ(packed(PURCH().PurchaseNumber), mine);
        EXPECT_EQ(ACCESS_MrPurcH().file().position(), place);
        ACCESS_MrPurcH().close();
        replaced = true;
    }));
    ASSERT_TRUE(waitFor([&] { return replaced; }));

    form->post(rt::Event::Accepted, purchase::Cancel);
    ASSERT_TRUE(back(browse));
    const auto purchases = stored(ACCESS_MrPurcH(), PURCH_PURCHASENUMBERKEY, PURCH);
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(packed(purchases[0].PurchaseDate), theirDate);
    EXPECT_EQ(packed(purchases[0].SuppNumber), 0u);
    EXPECT_TRUE(m_errors.messages().empty()) << m_errors.messages().front().text.toStdString();
    browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

// A new purchase with a line of 50.00; before its OK another station adds a line of 20.00 to it.
// The purchase's amount is its lines' as they stand when it is written, 70.00, not the 50.00 its
// list last showed.
TEST_F(PurchaseWindows, APurchasesAmountIsItsLinesAsTheyStandWhenItIsWritten)
{
    const NewPurchase p = newPurchaseWithLineTyped();
    ASSERT_TRUE(p.line);
    rt::Window *browse = p.browse, *form = p.form, *line = p.line;
    line->post(rt::Event::Accepted, purchase::LineOk);
    ASSERT_TRUE(back(form));
    ASSERT_TRUE(waitFor([&] { return form->rowCount(purchase::Lines) == 1; }));
    EXPECT_NEAR(number(form->value(purchase::Amount)), 50.00, 1e-9);
    otherStationWrites("INSERT INTO MRPURCD (PurchaseNumber, TranNumber, Quantity, CostPrice, VatPart) "
                       "SELECT PurchaseNumber, 99, 1, 20, 0 FROM MRPURCH");
    form->post(rt::Event::Accepted, purchase::Ok);
    ASSERT_TRUE(back(browse));
    const auto purchases = stored(ACCESS_MrPurcH(), PURCH_PURCHASENUMBERKEY, PURCH);
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_NEAR(packed(purchases[0].PurchaseAmount), 70.00, 1e-9);
    EXPECT_TRUE(m_errors.messages().empty()) << m_errors.messages().front().text.toStdString();
    browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

// The line's item is deleted at another station and entered again (a new record, under a new
// number) before the line's OK: the refusal names it in a box titled as the line's form, in the
// user's language, and nothing is saved. The item's entry then shows nothing, so that the next
// OK opens the items' list rather than saying the same again; the item typed again is taken.
TEST_F(PurchaseWindows, ALinesRefusalIsTitledAsItsForm)
{
    logIn({{"ItemPurchases", "1111"}, {"Items", "1111"}});
    const NewPurchase p = newPurchaseWithLineTyped();
    ASSERT_TRUE(p.line);
    rt::Window *browse = p.browse, *form = p.form, *line = p.line;
    for (const qint16 language : {1, 2}) {
        SCOPED_TRACE(language);
        otherStationWrites(language == 1 ? "DELETE FROM MrItem; INSERT INTO MrItem (ItemNumber, Description) VALUES (7, 'Carton')"
                                         : "DELETE FROM MrItem; INSERT INTO MrItem (ItemNumber, Description) VALUES (8, 'Carton')");
        GLO_LANGUAGENO() = language;
        const int shown = m_boxes.count();
        line->post(rt::Event::Accepted, purchase::LineOk);
        const bool refused = waitFor([&] { return m_boxes.count() == shown + 1; });
        ASSERT_TRUE(drain(line));
        GLO_LANGUAGENO() = 1;
        ASSERT_TRUE(refused);
        const QString box = m_boxes.shown().last();
        EXPECT_TRUE(box.startsWith(line->caption() + QStringLiteral(": "))) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("Carton"))) << box.toStdString();
        EXPECT_TRUE(lines().empty());
        EXPECT_TRUE(line->isOpen());
        EXPECT_EQ(line->value(purchase::Item).toString().trimmed(), "");
        if (language == 1)
            enter(line, purchase::Item, QStringLiteral("Carton"));
    }
    const int opened = m_opened, boxes = m_boxes.count();
    line->post(rt::Event::Accepted, purchase::LineOk);
    ASSERT_TRUE(waitFor([&] { return m_opened > opened && m_last != line && m_last->isOpen(); }));
    EXPECT_EQ(m_boxes.count(), boxes);
    m_last->post(rt::Event::Accepted, m_last->number(QStringLiteral("?Close")));
    ASSERT_TRUE(back(line));
    EXPECT_TRUE(lines().empty());
    line->post(rt::Event::Accepted, purchase::LineCancel);
    ASSERT_TRUE(back(form));
    form->post(rt::Event::Accepted, purchase::Cancel);
    ASSERT_TRUE(back(browse));
    browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

TEST_F(PurchaseWindows, TheVatSplitStartsFromTheAmountEnteredAndTheDateReachesTheLinesOnlyOnOk)
{
    const qint64 first = rt::dayNumber(2026, 3, 2);
    const NewPurchase p = newPurchaseLine(first);
    ASSERT_TRUE(p.line);
    rt::Window *browse = p.browse, *form = p.form, *line = p.line;
    // 115.00 including 15 %: entering the VAT part twice splits the amount entered both times.
    typeLine(line, 10, 115.00, "15", true);
    line->post(rt::Event::Selected, purchase::VatPart);
    settle();
    EXPECT_NEAR(number(line->value(purchase::VatPart)), 15.00, 1e-9);
    EXPECT_NEAR(number(line->value(purchase::Cost)), 100.00, 1e-9);
    EXPECT_NEAR(number(line->value(purchase::UnitPrice)), 10.00, 1e-9);
    line->post(rt::Event::Accepted, purchase::LineOk);
    ASSERT_TRUE(back(form));
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_NEAR(packed(lines()[0].CostPrice), 100.00, 1e-9);
    EXPECT_NEAR(packed(lines()[0].VatPart), 15.00, 1e-9);
    EXPECT_NEAR(packed(lines()[0].PurchaseAmount), 115.00, 1e-9);
    EXPECT_EQ(packed(lines()[0].PurchaseDate), first);
    form->post(rt::Event::Accepted, purchase::Ok);
    ASSERT_TRUE(back(browse));
    const auto headers = stored(ACCESS_MrPurcH(), PURCH_PURCHASENUMBERKEY, PURCH);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_NEAR(packed(headers[0].PurchaseAmount), 115.00, 1e-9);

    // Another date, cancelled: the line keeps the first; saved with OK: the line takes it.
    const qint64 second = rt::dayNumber(2026, 3, 9);
    for (const bool save : {false, true}) {
        form = open(browse, purchase::Change);
        ASSERT_TRUE(form);
        enter(form, purchase::Date, second);
        form->post(rt::Event::Accepted, save ? purchase::Ok : purchase::Cancel);
        ASSERT_TRUE(back(browse));
        EXPECT_EQ(packed(lines()[0].PurchaseDate), save ? second : first) << save;
    }
    EXPECT_EQ(m_boxes.count(), 0) << m_boxes.shown().join(" / ").toStdString();
    browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

// Alt+O is the OK of the line form and of the purchase form: each saves as its button does.
TEST_F(PurchaseWindows, AltOSavesTheLineAndThePurchase)
{
    const NewPurchase p = newPurchaseLine();
    ASSERT_TRUE(p.line);
    rt::Window *browse = p.browse, *form = p.form, *line = p.line;
    typeLine(line, 10, 50.00, "", false);
    rt::test::pressIn(line->widget(), Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(back(form));
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(carton(), std::pair(qint32(30), 3.00));
    ASSERT_TRUE(waitFor([&] { return form->rowCount(purchase::Lines) == 1; }));
    rt::test::pressIn(form->widget(), Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(back(browse));
    const auto headers = stored(ACCESS_MrPurcH(), PURCH_PURCHASENUMBERKEY, PURCH);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_NEAR(packed(headers[0].PurchaseAmount), 50.00, 1e-9);
    EXPECT_EQ(m_boxes.count(), 0) << m_boxes.shown().join(" / ").toStdString();
    browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

// ---------------------------------------------------------------- the rights of the two lists

// Each of the Insert, Change and Delete rights guards its own button on the list of internal
// deliveries and on the list of purchases; a user without it finds that button, and only that
// one, disabled.
struct ListRights
{
    const char *rightsName;
    const char *flags;   // Access, Insert, Change, Delete
    bool insert, change, del;
};

void PrintTo(const ListRights &c, std::ostream *os)
{
    *os << c.rightsName << " " << c.flags;
}

class HeaderListRights : public WindowsTest, public ::testing::WithParamInterface<ListRights>
{
};

TEST_P(HeaderListRights, EachRightGuardsItsOwnButton)
{
    const ListRights c = GetParam();
    logIn({{QString::fromLatin1(c.rightsName), QString::fromLatin1(c.flags)}});
    const bool purchases = std::string_view(c.rightsName) == "ItemPurchases";
    start([purchases] {
        // One header, so that Edit and Delete have a row to act on.
        rt::FileManager &headers = purchases ? ACCESS_MrPurcH() : ACCESS_MrDelNH();
        EXPECT_TRUE(headers.open());
        headers.primeRecord();
        if (purchases) {
            PURCH().PurchaseDate = rt::today();
        } else {
            DELNH().DeliveryType = 1;
            setText(DELNH().DNNumber, "INT1");
        }
        EXPECT_TRUE(headers.insert());
        headers.close();
        if (purchases)
            ITEMPURCHASES();
        else
            INTERNALDELIVERIES();
    });
    ASSERT_TRUE(waitOpen(1));
    rt::Window *browse = m_window;
    constexpr int Insert = 4, Change = 5, Delete = 6;   // alike on both lists
    const auto shown = [&] {
        return std::tuple(browse->isEnabled(Insert), browse->isEnabled(Change), browse->isEnabled(Delete));
    };
    EXPECT_TRUE(waitFor([&] { return shown() == std::tuple(c.insert, c.change, c.del); }))
        << c.rightsName << " " << c.flags << ": " << std::get<0>(shown()) << std::get<1>(shown())
        << std::get<2>(shown());
    browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

INSTANTIATE_TEST_SUITE_P(BothLists, HeaderListRights,
                         ::testing::Values(ListRights{"InternalDeliveries", "1011", false, true, true},
                                           ListRights{"InternalDeliveries", "1101", true, false, true},
                                           ListRights{"InternalDeliveries", "1110", true, true, false},
                                           ListRights{"ItemPurchases", "1011", false, true, true},
                                           ListRights{"ItemPurchases", "1101", true, false, true},
                                           ListRights{"ItemPurchases", "1110", true, true, false}));

} // namespace
