// The delivery-note windows over the real record files, offscreen: a note entered from the browse
// with lines typed in series (the number taken, the moisture converted once, the packaging taken
// whole), a new note cancelled (its number and its lines' packaging given back), the lists of the
// browse, pallet movements that need a pallet type and a date, and Enter in a line's code entries.
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <tuple>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <sqlite3.h>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/systemfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/tests/storedreconciliation.h"
#include "deliveries/deliveryprocedures.h"
#include "deliveries/notes/deliverydeletes.h"
#include "deliveries/sales/advicerules.h"
#include "deliveries/tests/notedelete.h"
#include "deliveries/tests/otherstation.h"
#include "deliveries/tests/paymentstation.h"
#include "deliveries/tests/recordgone.h"
#include "deliveries/tests/typedover.h"
#include "masterdata/tests/masterdatafixture.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/picture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/references.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"
#include "runtime/testsupport/desktop.h"
#include "runtime/testsupport/figurecells.h"
#include "runtime/testsupport/fulldisk.h"
#include "runtime/testsupport/integrity.h"
#include "runtime/testsupport/packed.h"
#include "runtime/testsupport/windowhelpers.h"

using namespace mdtest;
using deliverytest::otherStationWrites;

namespace {

// Controls of the browse, the note form and the line form.
namespace browse {
constexpr int Notes = 1, Lines = 2, Insert = 4, Change = 5, Delete = 6, SalesAdvice = 7, Payments = 8, Print = 9,
              Export = 11, Additions = 12, Sheet = 13;
}
namespace note {
constexpr int Number = 2, Date = 4, Market = 6, Agent = 10, Transporter = 22, Lines = 36, LineInsert = 37, LineChange = 38,
              PalletAdd = 44, BuildPallets = 47, SelectPallets = 48, Ok = 49, Cancel = 50;
}
namespace line {
constexpr int Store = 9, Crop = 13, Variety = 17, VarietyName = 19, Grade = 21, Pack = 25, Count = 29, CountName = 31, Loaded = 34, Moisture = 36, Ok = 37,
              Cancel = 38;
}

struct Seeded
{
    quint32 itemOne = 0, itemTwo = 0;
};

// Transporter TR, whose tariff for the crop, pack and market in their buffers is 2.00 a unit plus
// 15 % VAT (VAT code S); the transporter stays in its buffer. The files are open.
void addTariff()
{
    ACCESS_MrTrans().primeRecord();
    setText(TRANS().TransportCode, "TR");
    EXPECT_TRUE(ACCESS_MrTrans().insert());
    ACCESS_MrVat().file().clearBuffer();
    setText(VAT().VatCode, "S");
    VAT().VatRate = 15;
    EXPECT_TRUE(ACCESS_MrVat().insert());
    ACCESS_MrTranCo().file().clearBuffer();
    TRCO().TransportNumber = TRANS().TransportNumber;
    TRCO().MarketNumber = MARK().MarketNumber;
    TRCO().CropNumber = CROP().CropNumber;
    TRCO().PackNumber = PACK().PackNumber;
    TRCO().FromDate = rt::dayNumber(2020, 1, 1);
    TRCO().ToDate = rt::dayNumber(2030, 12, 31);
    EXPECT_TRUE(rt::Decimal::fromScaled(200, 2).toPackedBcd(TRCO().Cost, 7, 2));
    setText(TRCO().VatCode, "S");
    setText(TRCO().VatStatus, "E");
    EXPECT_TRUE(ACCESS_MrTranCo().file().add());
}

// A crop with a standard moisture of 12.0, its grade, a pack of two packaging items (one and two
// per pack, 2000 of each in stock), a count, a market, an agent and a pallet type.
Seeded seed()
{
    Seeded s;
    for (rt::FileManager *f : {&ACCESS_MrCrop(), &ACCESS_MrCropV(), &ACCESS_MrGrade(), &ACCESS_MrPack(),
                               &ACCESS_MrPackItem(), &ACCESS_MrItem(), &ACCESS_MrCount(), &ACCESS_MrMark(),
                               &ACCESS_MrAgent(), &ACCESS_MrPalH()})
        EXPECT_TRUE(f->open());
    ACCESS_MrCrop().primeRecord();
    setText(CROP().CropCode, "APL");
    setText(CROP().Description, "Apples");
    CROP().ThisCropUsesPackCodes = 1;
    CROP().ThisCropUsesCounts = 1;
    EXPECT_TRUE(rt::Decimal::fromScaled(120, 1).toPackedBcd(CROP().Moisture, int(sizeof CROP().Moisture), 1));
    EXPECT_TRUE(ACCESS_MrCrop().insert());
    ACCESS_MrCropV().primeRecord();
    CROPV().CropNumber = CROP().CropNumber;
    setText(CROPV().VarietyCode, "TS");
    setText(CROPV().Description, "Top Red");
    EXPECT_TRUE(ACCESS_MrCropV().insert());
    ACCESS_MrGrade().primeRecord();
    setText(GRADE().GradeCode, "1A");
    GRADE().CropNumber = CROP().CropNumber;
    EXPECT_TRUE(ACCESS_MrGrade().insert());
    ACCESS_MrPack().primeRecord();
    setText(PACK().CropCode, "APL");
    setText(PACK().PackCode, "CT");
    EXPECT_TRUE(ACCESS_MrPack().insert());
    for (int perPack : {1, 2}) {
        ACCESS_MrItem().primeRecord();
        setText(ITEM().Description, perPack == 1 ? "Carton" : "Liner");
        ITEM().StockOnHand = 2000;
        EXPECT_TRUE(ACCESS_MrItem().insert());
        (perPack == 1 ? s.itemOne : s.itemTwo) = ITEM().ItemNumber;
        ACCESS_MrPackItem().primeRecord();
        PITEM().PackNumber = PACK().PackNumber;
        PITEM().ItemNumber = ITEM().ItemNumber;
        PITEM().Quantity = quint16(perPack);
        EXPECT_TRUE(ACCESS_MrPackItem().insert());
    }
    ACCESS_MrCount().primeRecord();
    setText(CNT().CropCode, "APL");
    setText(CNT().PackCode, "CT");
    setText(CNT().CountCode, "100");
    setText(CNT().Description, "Hundred a carton");
    EXPECT_TRUE(ACCESS_MrCount().insert());
    ACCESS_MrMark().primeRecord();
    setText(MARK().MarketCode, "JHB");
    setText(MARK().Description, "Johannesburg");
    EXPECT_TRUE(ACCESS_MrMark().insert());
    ACCESS_MrAgent().primeRecord();
    setText(AGENT().AgentCode, "AG1");
    setText(AGENT().Name, "First Agent");
    EXPECT_TRUE(ACCESS_MrAgent().insert());
    ACCESS_MrPalH().primeRecord();
    setText(PALH().PaletCode, "EU");
    setText(PALH().Description, "Euro pallet");
    EXPECT_TRUE(ACCESS_MrPalH().insert());
    for (rt::FileManager *f : {&ACCESS_MrCrop(), &ACCESS_MrCropV(), &ACCESS_MrGrade(), &ACCESS_MrPack(),
                               &ACCESS_MrPackItem(), &ACCESS_MrItem(), &ACCESS_MrCount(), &ACCESS_MrMark(),
                               &ACCESS_MrAgent(), &ACCESS_MrPalH()})
        f->close();
    return s;
}

// Built pallets of the seeded crop, pack and count in variety GS, grade 1A: P1 (30 cartons) and
// P2 (20) ticked for the next note, P3 (40) free.
void seedPallets()
{
    for (rt::FileManager *f : {&ACCESS_MrCrop(), &ACCESS_MrCropV(), &ACCESS_MrPallet()})
        EXPECT_TRUE(f->open());
    ACCESS_MrCrop().file().clearBuffer();
    setText(CROP().CropCode, "APL");
    EXPECT_TRUE(ACCESS_MrCrop().tryFetch(CROP_CROPCODEKEY));
    ACCESS_MrCropV().primeRecord();
    CROPV().CropNumber = CROP().CropNumber;
    setText(CROPV().VarietyCode, "GS");
    EXPECT_TRUE(ACCESS_MrCropV().insert());
    const struct { const char *number; qint32 cartons; quint8 mark; } pallets[] = {
        {"P1", 30, 1}, {"P2", 20, 1}, {"P3", 40, 0}};
    for (const auto &p : pallets) {
        ACCESS_MrPallet().primeRecord();
        setText(PALL().PalletNumber, p.number);
        setText(PALL().CropCode, "APL");
        setText(PALL().VarietyCode, "GS");
        setText(PALL().GradeCode, "1A");
        setText(PALL().PackCode, "CT");
        setText(PALL().CountCode, "100");
        PALL().Cartons = p.cartons;
        PALL().MarkRecord = p.mark;
        EXPECT_TRUE(ACCESS_MrPallet().insert());
    }
    for (rt::FileManager *f : {&ACCESS_MrCrop(), &ACCESS_MrCropV(), &ACCESS_MrPallet()})
        f->close();
}

class DeliveryWindows : public deliveriestest::TypingTest
{
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        logIn({{"DeliveryNotes", "1111111111"}, {"BuildPallets", "1111111"}});
    }
    static std::vector<MrDelNDRecord> storedLines()
    {
        std::vector<MrDelNDRecord> all;
        EXPECT_TRUE(ACCESS_MrDelND().open());
        ACCESS_MrDelND().file().set(DELND_ITEMAUTONUMBERKEY);
        while (ACCESS_MrDelND().next())
            all.push_back(DELND());
        ACCESS_MrDelND().close();
        return all;
    }
    // A line of a note as the lines' totals add it.
    struct TotalledLine
    {
        double loaded, sold, destroyed, rejected, shortQty, sales;
    };
    // The notes window on a note D1 of `lines`: its lines' totals (loaded, sold, destroyed and
    // rejected, short, sales) come to show `expected`.
    void expectLinesTotals(const std::vector<TotalledLine> &lines, const QStringList &expected);

    // The notes window's highlighted note opened in its form, its first line in the line form with
    // `loaded` typed and OK pressed; the note's form once it is back in front, or null.
    rt::Window *loadFirstLine(rt::Window *notes, int loaded)
    {
        rt::Window *form = open(notes, browse::Change);
        if (!form || !waitFor([&] { return form->rowCount(note::Lines) == 1; }))
            return nullptr;
        rt::Window *lineForm = open(form, note::LineChange);
        if (!lineForm)
            return nullptr;
        lineForm->setValue(line::Loaded, QVariant::fromValue(rt::Decimal::fromInt(loaded)));
        lineForm->post(rt::Event::Accepted, line::Ok);
        return back(form) ? form : nullptr;
    }
    static std::vector<MrDelNHRecord> storedNotes()
    {
        std::vector<MrDelNHRecord> all;
        EXPECT_TRUE(ACCESS_MrDelNH().open());
        ACCESS_MrDelNH().file().set(DELNH_HAUTONUMBERKEY);
        while (ACCESS_MrDelNH().next())
            all.push_back(DELNH());
        ACCESS_MrDelNH().close();
        return all;
    }
    static qint32 stock(quint32 item)
    {
        EXPECT_TRUE(ACCESS_MrItem().open());
        ACCESS_MrItem().file().clearBuffer();
        ITEM().ItemNumber = item;
        EXPECT_TRUE(ACCESS_MrItem().tryFetch(ITEM_ITEMNUMBERKEY));
        const qint32 s = ITEM().StockOnHand;
        ACCESS_MrItem().close();
        return s;
    }
    static quint32 nextNumber()
    {
        EXPECT_TRUE(ACCESS_MrSpec().open());
        ACCESS_MrSpec().file().set(-1);
        const quint32 n = ACCESS_MrSpec().next() ? RSPEC().DeliveryNumber : 0;
        ACCESS_MrSpec().close();
        return n;
    }
    // The delivery notes list over the seeded master data and what `more` adds on the list's
    // thread; null when it did not open.
    rt::Window *openNotes(const std::function<void()> &more = {})
    {
        start([this, more] {
            m_seeded = seed();
            if (more)
                more();
            DELIVERYNOTES();
        });
        return waitOpen(0) ? m_window : nullptr;
    }
    // A new note's header typed over the notes list (market JHB, agent AG1) and its line form
    // opened; null when a form did not open. The note's form goes to `noteForm` when asked.
    rt::Window *newNoteLine(rt::Window *notes, rt::Window **noteForm = nullptr)
    {
        rt::Window *form = open(notes, browse::Insert);
        if (noteForm)
            *noteForm = form;
        if (!form)
            return nullptr;
        enter(form, note::Market, QStringLiteral("JHB"));
        enter(form, note::Agent, QStringLiteral("AG1"));
        return open(form, note::LineInsert);
    }
    // Another station (a procedure thread with a connection of its own) deletes grade 1A and
    // enters grade `code` of the same crop; the numbers of the grade deleted and the one entered.
    std::pair<quint32, quint32> anotherStationReplacesGrade1A(const char *code)
    {
        quint32 gone = 0, entered = 0;
        bool done = false;
        EXPECT_TRUE(rt::ProcedureThreads::start([&] {
            EXPECT_TRUE(RELATE_MrGrade().open());
            ACCESS_MrGrade().file().clearBuffer();
            setText(GRADE().GradeCode, "1A");
            EXPECT_TRUE(ACCESS_MrGrade().tryFetch(GRADE_GRADECODEKEY));
            gone = GRADE().GradeNumber;
            const quint32 crop = GRADE().CropNumber;
            EXPECT_TRUE(RELATE_MrGrade().deleteRecord());
            ACCESS_MrGrade().primeRecord();
            setText(GRADE().GradeCode, code);
            GRADE().CropNumber = crop;
            EXPECT_TRUE(ACCESS_MrGrade().insert());
            entered = GRADE().GradeNumber;
            RELATE_MrGrade().close();
            done = true;
        }));
        EXPECT_TRUE(waitFor([&] { return done; }));
        return {gone, entered};
    }
    // Cancel in the line form, then in the note's form, each window back before the next.
    bool cancelLineAndNote(rt::Window *lineForm, rt::Window *form, rt::Window *notes)
    {
        lineForm->post(rt::Event::Accepted, line::Cancel);
        if (!back(form))
            return false;
        form->post(rt::Event::Accepted, note::Cancel);
        return back(notes);
    }
    // A line of APL 1A CT 100 typed into the line form, saved with OK.
    void typeLine(rt::Window *form, double loaded, double moisture)
    {
        enter(form, line::Crop, QStringLiteral("APL"));
        enter(form, line::Grade, QStringLiteral("1A"));
        enter(form, line::Pack, QStringLiteral("CT"));
        enter(form, line::Count, QStringLiteral("100"));
        form->setValue(line::Loaded, QVariant::fromValue(rt::Decimal::fromDouble(loaded, 3)));
        form->setValue(line::Moisture, QVariant::fromValue(rt::Decimal::fromDouble(moisture, 1)));
        form->post(rt::Event::Accepted, line::Ok);
        settle();
    }

    // Opens the delivery notes over note N6 with `lines` lines of 5 (APL 1A CT 100), N6
    // highlighted; nullptr when the list did not show it.
    rt::Window *notesOverN6(int lines = 1);

    MessageBoxes m_boxes;
    // What another station does to a line while its change form is open here.
    enum class Meanwhile { AdviceWrittenStraight, AdviceEntered, LineDeleted, SecondAdvice };
    void lineChangedMeanwhile(Meanwhile meanwhile);
    Seeded m_seeded;
};

TEST_F(DeliveryWindows, ANoteWithLinesTypedInSeriesIsNumberedConvertedAndTakesItsPackaging)
{
    rt::Window *notes = openNotes();
    ASSERT_TRUE(notes);
    // With no note, nothing a note needs can be pressed.
    for (int c : {browse::SalesAdvice, browse::Payments, browse::Print, browse::Additions, browse::Export})
        EXPECT_FALSE(notes->isEnabled(c)) << c;

    rt::Window *form = open(notes, browse::Insert);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->value(note::Number).toString().trimmed(), "1");   // a blank prefix and the first number
    enter(form, note::Market, QStringLiteral("JHB"));
    enter(form, note::Agent, QStringLiteral("AG1"));
    // Nothing stands in the file for the new note while only its header is typed.
    EXPECT_TRUE(storedNotes().empty());

    rt::Window *lineForm = open(form, note::LineInsert);
    ASSERT_TRUE(lineForm);
    // The line needs the note's number, so the note is written as it stands; the line itself
    // only at its OK.
    ASSERT_EQ(storedNotes().size(), 1u);
    EXPECT_EQ(text(storedNotes()[0].DNNumber), "1");
    EXPECT_NE(rt::test::packed(storedNotes()[0].MarketNumber), 0);
    EXPECT_TRUE(storedLines().empty());
    enter(lineForm, line::Crop, QStringLiteral("APL"));
    enter(lineForm, line::Variety, QStringLiteral("TS"));
    typeLine(lineForm, 10, 0);
    ASSERT_TRUE(waitFor([&] { return storedLines().size() == 1; }));
    // The next line keeps the variety with its description.
    EXPECT_EQ(lineForm->value(line::Variety).toString().trimmed(), "TS");
    EXPECT_EQ(lineForm->value(line::VarietyName).toString().trimmed(), "Top Red");
    EXPECT_EQ(rt::test::packed(storedLines()[0].HAutoNumber), rt::test::packed(storedNotes()[0].HAutoNumber));
    // 12.0 standard, 15.0 measured: 1000 is saved as (100 - 15) x 1000 / (100 - 12).
    typeLine(lineForm, 1000, 15);
    ASSERT_TRUE(waitFor([&] { return storedLines().size() == 2; }));
    EXPECT_EQ(lineForm->value(line::Loaded).value<rt::Decimal>().toDouble(), 1000);   // the next line starts from 1000
    EXPECT_EQ(lineForm->value(line::Moisture).value<rt::Decimal>().toDouble(), 0);
    lineForm->post(rt::Event::Accepted, line::Cancel);
    ASSERT_TRUE(back(form));
    ASSERT_TRUE(waitFor([&] { return form->rowCount(note::Lines) == 2; }));
    // The line added last is the one highlighted: a Delete next removes that one.
    settle();
    EXPECT_EQ(form->value(note::Lines).toInt(), 2);
    // Each new line of the series said that it is saved and the form stays open for more.
    EXPECT_EQ(m_boxes.shown().filter(QStringLiteral("Information: This record is now going to be saved")).size(), 2)
        << m_boxes.shown().join(QLatin1Char('/')).toStdString();
    form->post(rt::Event::Accepted, note::Ok);
    ASSERT_TRUE(back(notes));
    ASSERT_TRUE(waitFor([&] { return notes->rowCount(browse::Notes) == 1; }));
    ASSERT_EQ(storedNotes().size(), 1u);   // OK wrote over the note written for its lines

    const std::vector<MrDelNDRecord> lines = storedLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(rt::test::packed(lines[0].QtyLoaded), 10);
    const double converted = 85.0 * 1000 / 88;   // 965.909...
    EXPECT_NEAR(rt::test::packed(lines[1].QtyLoaded), converted, 1e-9);
    EXPECT_NEAR(rt::test::packed(lines[1].ConvMass), converted, 1e-9);
    for (const MrDelNDRecord &l : lines)
        EXPECT_EQ(text(l.DNNumber), "1");
    EXPECT_NE(rt::test::packed(lines[0].VarietyNumber), 0);
    EXPECT_EQ(rt::test::packed(lines[1].VarietyNumber), rt::test::packed(lines[0].VarietyNumber));
    // 10 + 966 of the item used once per pack, 20 + 1932 of the one used twice.
    EXPECT_EQ(stock(m_seeded.itemOne), 2000 - 10 - 966);
    EXPECT_EQ(stock(m_seeded.itemTwo), 2000 - 20 - 1932);
    EXPECT_EQ(nextNumber(), 2u);

    // The converted line opened again and saved unchanged is neither converted nor taken again.
    form = open(notes, browse::Change);
    ASSERT_TRUE(form);
    ASSERT_TRUE(waitFor([&] { return form->rowCount(note::Lines) == 2; }));
    QTest::keyClick(form->controlWidget(note::Lines), Qt::Key_End);
    settle();
    lineForm = open(form, note::LineChange);
    ASSERT_TRUE(lineForm);
    EXPECT_NEAR(lineForm->value(line::Loaded).value<rt::Decimal>().toDouble(), converted, 0.001);
    lineForm->post(rt::Event::Accepted, line::Ok);
    ASSERT_TRUE(back(form));
    form->post(rt::Event::Accepted, note::Ok);
    ASSERT_TRUE(back(notes));
    EXPECT_NEAR(rt::test::packed(storedLines()[1].QtyLoaded), converted, 1e-9);
    EXPECT_EQ(stock(m_seeded.itemTwo), 2000 - 20 - 1932);
    EXPECT_TRUE(notes->isEnabled(browse::Additions));

    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

TEST_F(DeliveryWindows, ACancelledNewNoteGivesItsNumberAndItsLinesPackagingBack)
{
    rt::Window *notes = openNotes();
    ASSERT_TRUE(notes);
    // A new note cancelled before anything was written for it leaves nothing and gives its
    // number back.
    rt::Window *form = open(notes, browse::Insert);
    ASSERT_TRUE(form);
    EXPECT_EQ(nextNumber(), 2u);
    form->post(rt::Event::Accepted, note::Cancel);
    ASSERT_TRUE(back(notes));
    EXPECT_TRUE(storedNotes().empty());
    EXPECT_EQ(nextNumber(), 1u);

    form = open(notes, browse::Insert);
    ASSERT_TRUE(form);
    rt::Window *lineForm = open(form, note::LineInsert);
    ASSERT_TRUE(lineForm);
    typeLine(lineForm, 10, 0);
    ASSERT_TRUE(waitFor([&] { return stock(m_seeded.itemTwo) == 1980; }));
    ASSERT_TRUE(cancelLineAndNote(lineForm, form, notes));
    EXPECT_EQ(notes->rowCount(browse::Notes), 0);
    EXPECT_TRUE(storedLines().empty());
    EXPECT_EQ(stock(m_seeded.itemOne), 2000);
    EXPECT_EQ(stock(m_seeded.itemTwo), 2000);
    EXPECT_EQ(nextNumber(), 1u);   // the next note gets the same number

    // A pallet movement ties a new note to OK; the movement needs a pallet type and a date.
    form = open(notes, browse::Insert);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->value(note::Number).toString().trimmed(), "1");
    const qint64 noteDate = form->value(note::Date).toLongLong();
    rt::Window *move = open(form, note::PalletAdd);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->caption(), "Edit Palet Movements");
    EXPECT_EQ(move->value(6).toLongLong(), noteDate);   // the note's date
    const int shownBefore = m_boxes.count();
    move->post(rt::Event::Accepted, move->number("?OK"));
    settle();
    ASSERT_TRUE(waitFor([&] { return m_boxes.count() == shownBefore + 1; }));
    EXPECT_TRUE(m_boxes.shown().last().contains("needs a pallet type")) << m_boxes.shown().last().toStdString();
    EXPECT_TRUE(move->isOpen());
    enter(move, 2, QStringLiteral("EU"));
    move->setValue(12, QVariant::fromValue(rt::Decimal::fromInt(12)));
    move->post(rt::Event::Accepted, move->number("?OK"));
    ASSERT_TRUE(back(form));
    form->post(rt::Event::Accepted, note::Cancel);
    ASSERT_TRUE(waitFor([&] { return m_boxes.count() == shownBefore + 2; }));
    EXPECT_TRUE(m_boxes.shown().last().contains("you must use OK")) << m_boxes.shown().last().toStdString();
    settle();
    EXPECT_TRUE(form->isOpen());
    form->post(rt::Event::Accepted, note::Ok);
    ASSERT_TRUE(back(notes));
    ASSERT_TRUE(ACCESS_MrPalT().open());
    ACCESS_MrPalT().file().set(-1);
    ASSERT_TRUE(ACCESS_MrPalT().next());
    EXPECT_EQ(rt::test::packed(PALT().TranDate), noteDate);
    EXPECT_EQ(rt::test::packed(PALT().CountIn), 12u);
    EXPECT_NE(rt::test::packed(PALT().HAutoNumber), 0u);
    ACCESS_MrPalT().close();
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// A line without the count its crop needs is refused with a word naming the field, and the
// count's description goes when its code is cleared.
TEST_F(DeliveryWindows, ALineWithoutTheCountItsCropNeedsIsRefusedNamingTheField)
{
    rt::Window *notes = openNotes();
    ASSERT_TRUE(notes);
    rt::Window *form = open(notes, browse::Insert);
    ASSERT_TRUE(form);
    rt::Window *lineForm = open(form, note::LineInsert);
    ASSERT_TRUE(lineForm);
    enter(lineForm, line::Crop, QStringLiteral("APL"));
    enter(lineForm, line::Grade, QStringLiteral("1A"));
    enter(lineForm, line::Pack, QStringLiteral("CT"));
    enter(lineForm, line::Count, QStringLiteral("100"));
    EXPECT_EQ(lineForm->value(line::CountName).toString().trimmed(), "Hundred a carton");
    enter(lineForm, line::Count, QString());
    EXPECT_EQ(lineForm->value(line::CountName).toString().trimmed(), "");
    lineForm->setValue(line::Loaded, QVariant::fromValue(rt::Decimal::fromInt(10)));
    const int shown = m_boxes.count();
    lineForm->post(rt::Event::Accepted, line::Ok);
    ASSERT_TRUE(waitFor([&] { return m_boxes.count() == shown + 1; }));
    EXPECT_TRUE(m_boxes.shown().last().contains("Count Code")) << m_boxes.shown().last().toStdString();
    settle();
    EXPECT_TRUE(lineForm->isOpen());
    EXPECT_TRUE(storedLines().empty());
    ASSERT_TRUE(cancelLineAndNote(lineForm, form, notes));
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// Reads into `f`'s buffer the record that `set` names by `key` (the file open).
void readByKey(rt::FileManager &f, int key, const std::function<void()> &set)
{
    f.file().clearBuffer();
    set();
    EXPECT_TRUE(f.tryFetch(key));
}

// The seeded crop APL, its grade 1A, its pack CT and its count 100 read into their buffers (their
// files open), as a typed line names them.
void readSeededLineCodes()
{
    readByKey(ACCESS_MrCrop(), CROP_CROPCODEKEY, [] { setText(CROP().CropCode, "APL"); });
    readByKey(ACCESS_MrGrade(), GRADE_GRADECODEKEY, [] { setText(GRADE().GradeCode, "1A"); });
    readByKey(ACCESS_MrPack(), PACK_KEYCROPPACK, [] {
        setText(PACK().CropCode, "APL");
        setText(PACK().PackCode, "CT");
    });
    readByKey(ACCESS_MrCount(), CNT_KEYCROPPACKCOUNT, [] {
        setText(CNT().CropCode, "APL");
        setText(CNT().PackCode, "CT");
        setText(CNT().CountCode, "100");
    });
}

// A line a transport reconciliation links, opened in its form and loaded with more: its transport
// is priced again by the tariff (2.00 a unit plus 15 % VAT), and the reconciliation's stored
// amount due follows it in the same write.
TEST_F(DeliveryWindows, ALinkedLineChangedInItsFormWritesItsReconciliationsAmountDue)
{
    start([this] {
        m_seeded = seed();
        for (rt::FileManager *f : {&ACCESS_MrCrop(), &ACCESS_MrGrade(), &ACCESS_MrPack(), &ACCESS_MrCount(),
                                   &ACCESS_MrMark(), &ACCESS_MrAgent(), &ACCESS_MrTrans(), &ACCESS_MrTranCo(),
                                   &ACCESS_MrVat(), &ACCESS_MrDelNH(), &ACCESS_MrDelND()})
            EXPECT_TRUE(f->open());
        readSeededLineCodes();
        readByKey(ACCESS_MrMark(), MARK_MARKETCODEKEY, [] { setText(MARK().MarketCode, "JHB"); });
        readByKey(ACCESS_MrAgent(), AGENT_AGENTCODEKEY, [] { setText(AGENT().AgentCode, "AG1"); });
        addTariff();
        ACCESS_MrDelNH().primeRecord();
        setText(DELNH().DNNumber, "7");
        DELNH().DNDate = rt::dayNumber(2025, 3, 4);
        DELNH().MarketNumber = MARK().MarketNumber;
        DELNH().AgentNumber = AGENT().AgentNumber;
        DELNH().TransportNumber = TRANS().TransportNumber;
        EXPECT_TRUE(ACCESS_MrDelNH().insert());
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = DELNH().HAutoNumber;
        setText(DELND().DNNumber, "7");
        DELND().DNDate = DELNH().DNDate;
        DELND().CropNumber = CROP().CropNumber;
        DELND().GradeNumber = GRADE().GradeNumber;
        DELND().PackNumber = PACK().PackNumber;
        DELND().CountNumber = CNT().CountNumber;
        DELND().QtyLoaded = 100;
        DELND().TransportCosts = 200.00;
        DELND().TransportVAT = 30.00;
        setText(DELND().VatCode, "S");
        DELND().ReconNumber = 1;
        EXPECT_TRUE(ACCESS_MrDelND().insert());
        EXPECT_TRUE(tradetest::addReconciliation(1, 23000));
        for (rt::FileManager *f : {&ACCESS_MrCrop(), &ACCESS_MrGrade(), &ACCESS_MrPack(), &ACCESS_MrCount(),
                                   &ACCESS_MrMark(), &ACCESS_MrAgent(), &ACCESS_MrTrans(), &ACCESS_MrTranCo(),
                                   &ACCESS_MrVat(), &ACCESS_MrDelNH(), &ACCESS_MrDelND()})
            f->close();
        DELIVERYNOTES();
    });
    ASSERT_TRUE(waitOpen(1));
    rt::Window *notes = m_window;
    rt::Window *form = loadFirstLine(notes, 150);
    ASSERT_TRUE(form);
    form->post(rt::Event::Accepted, note::Ok);
    ASSERT_TRUE(back(notes));
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());

    const std::vector<MrDelNDRecord> lines = storedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(rt::test::packed(lines[0].TransportCosts), 300.00, 0.005);
    EXPECT_NEAR(rt::test::packed(lines[0].TransportVAT), 45.00, 0.005);
    EXPECT_EQ(tradetest::storedAmountDue(1), QStringLiteral("345.00"));
}

// A transporter chosen after the note's line was typed prices the line's transport on OK: 10
// units at 2.00 plus 15 % VAT.
TEST_F(DeliveryWindows, ATransporterChosenAfterTheLinesPricesTheirTransport)
{
    rt::Window *notes = openNotes([] {
        for (rt::FileManager *f : {&ACCESS_MrCrop(), &ACCESS_MrPack(), &ACCESS_MrMark(), &ACCESS_MrTrans(),
                                   &ACCESS_MrTranCo(), &ACCESS_MrVat()})
            EXPECT_TRUE(f->open());
        ACCESS_MrCrop().file().clearBuffer();
        setText(CROP().CropCode, "APL");
        EXPECT_TRUE(ACCESS_MrCrop().tryFetch(CROP_CROPCODEKEY));
        ACCESS_MrPack().file().clearBuffer();
        setText(PACK().CropCode, "APL");
        setText(PACK().PackCode, "CT");
        EXPECT_TRUE(ACCESS_MrPack().tryFetch(PACK_KEYCROPPACK));
        ACCESS_MrMark().file().clearBuffer();
        setText(MARK().MarketCode, "JHB");
        EXPECT_TRUE(ACCESS_MrMark().tryFetch(MARK_MARKETCODEKEY));
        addTariff();
        for (rt::FileManager *f : {&ACCESS_MrCrop(), &ACCESS_MrPack(), &ACCESS_MrMark(), &ACCESS_MrTrans(),
                                   &ACCESS_MrTranCo(), &ACCESS_MrVat()})
            f->close();
    });
    ASSERT_TRUE(notes);
    rt::Window *form = nullptr;
    rt::Window *lineForm = newNoteLine(notes, &form);
    ASSERT_TRUE(lineForm);
    typeLine(lineForm, 10, 0);
    ASSERT_TRUE(waitFor([&] { return storedLines().size() == 1; }));
    lineForm->post(rt::Event::Accepted, line::Cancel);
    ASSERT_TRUE(back(form));
    EXPECT_EQ(rt::test::packed(storedLines()[0].TransportCosts), 0);
    enter(form, note::Transporter, QStringLiteral("TR"));
    form->post(rt::Event::Accepted, note::Ok);
    ASSERT_TRUE(back(notes));
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());

    const std::vector<MrDelNDRecord> lines = storedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(rt::test::packed(lines[0].TransportCosts), 20.00, 0.005);
    EXPECT_NEAR(rt::test::packed(lines[0].TransportVAT), 3.00, 0.005);
}

// A line holds its grade to the rule a pallet holds it to: a grade of another crop is refused with
// the pallet's warning and its entry blanked, and the crop's own grade is taken.
TEST_F(DeliveryWindows, ALineRefusesAGradeOfAnotherCropAsAPalletDoes)
{
    rt::Window *notes = openNotes([] {
        for (rt::FileManager *f : {&ACCESS_MrCrop(), &ACCESS_MrGrade()})
            EXPECT_TRUE(f->open());
        ACCESS_MrCrop().primeRecord();
        setText(CROP().CropCode, "PER");
        EXPECT_TRUE(ACCESS_MrCrop().insert());
        ACCESS_MrGrade().primeRecord();
        setText(GRADE().GradeCode, "2B");
        GRADE().CropNumber = CROP().CropNumber;
        EXPECT_TRUE(ACCESS_MrGrade().insert());
        for (rt::FileManager *f : {&ACCESS_MrCrop(), &ACCESS_MrGrade()})
            f->close();
    });
    ASSERT_TRUE(notes);
    rt::Window *form = open(notes, browse::Insert);
    ASSERT_TRUE(form);
    rt::Window *lineForm = open(form, note::LineInsert);
    ASSERT_TRUE(lineForm);
    enter(lineForm, line::Crop, QStringLiteral("APL"));
    const int shown = m_boxes.count();
    enter(lineForm, line::Grade, QStringLiteral("2B"));
    ASSERT_TRUE(waitFor([&] { return m_boxes.count() == shown + 1; }));
    EXPECT_TRUE(m_boxes.shown().last().contains("That grade is not for that crop ...")) << m_boxes.shown().last().toStdString();
    settle();
    EXPECT_EQ(lineForm->value(line::Grade).toString().trimmed(), "");
    // The crop's own grade is taken without a word.
    typeLine(lineForm, 10, 0);
    ASSERT_TRUE(waitFor([&] { return storedLines().size() == 1; }));
    EXPECT_NE(rt::test::packed(storedLines()[0].GradeNumber), 0u);
    EXPECT_EQ(m_boxes.shown().filter(QStringLiteral("grade is not")).size(), 1)
        << m_boxes.shown().join(QStringLiteral(" / ")).toStdString();
    ASSERT_TRUE(cancelLineAndNote(lineForm, form, notes));
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// Enter in a line's code entry looks the code up, as leaving the entry does, and presses no OK:
// an unknown code opens its list, a known one is taken, and the line stays open either way, with
// no line saved and no refusal shown.
TEST_F(DeliveryWindows, EnterInALinesCodeEntryLooksTheCodeUpAndKeepsTheLineOpen)
{
    m_user.reset();   // the lists of the codes too
    logIn({{"DeliveryNotes", "1111111111"}, {"Crops", "11111"}, {"Grades", "11111"}, {"PackCodes", "11111"}});
    rt::Window *notes = openNotes();
    ASSERT_TRUE(notes);
    rt::Window *form = nullptr;
    rt::Window *lineForm = newNoteLine(notes, &form);
    ASSERT_TRUE(lineForm);
    const int shown = m_boxes.count();
    const struct { int entry; const char *known; } codes[] = {
        {line::Crop, "APL"}, {line::Grade, "1A"}, {line::Pack, "CT"}, {line::Count, "100"}};
    for (const auto &c : codes) {
        SCOPED_TRACE(c.known);
        const QPointer<QLineEdit> entry = qobject_cast<QLineEdit *>(lineForm->controlWidget(c.entry));
        ASSERT_TRUE(entry);
        const int before = m_opened;
        ASSERT_NO_FATAL_FAILURE(typeOver(lineForm, entry, QStringLiteral("ZZ")));
        rt::test::desktop::key(Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return m_opened > before && m_last != lineForm && m_last->isOpen(); }))
            << "no list opened";
        m_last->post(rt::Event::CloseWindow);
        ASSERT_TRUE(back(lineForm));

        ASSERT_NO_FATAL_FAILURE(typeOver(lineForm, entry, QString::fromLatin1(c.known)));
        ASSERT_NO_FATAL_FAILURE(pressKey(lineForm, Qt::Key_Return));
        ASSERT_TRUE(entry) << "the line closed";
        EXPECT_FALSE(form->widget()->isEnabled()) << "the line closed";
        EXPECT_EQ(lineForm->value(c.entry).toString().trimmed(), c.known);
        EXPECT_EQ(m_boxes.count(), shown) << m_boxes.shown().join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(storedLines().empty());
    }
    ASSERT_TRUE(cancelLineAndNote(lineForm, form, notes));
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// A note whose save fails on a full disk says why and stays open with what was typed; what the
// user does next keeps the note and its lines together: a Cancel that cannot write either leaves
// both, a Cancel once there is room removes both with their packaging given back, and an OK once
// there is room saves both.
TEST_F(DeliveryWindows, ANoteThatCannotBeSavedOnAFullDiskSaysWhyAndKeepsItsLines)
{
    rt::test::FullDisk::install();   // before the window's thread opens the data set
    rt::Window *notes = openNotes();
    ASSERT_TRUE(notes);
    auto newNoteWithALine = [&] {
        rt::Window *form = nullptr;
        rt::Window *lineForm = newNoteLine(notes, &form);
        EXPECT_TRUE(lineForm);
        if (!lineForm)
            return lineForm;
        typeLine(lineForm, 10, 0);
        lineForm->post(rt::Event::Accepted, line::Cancel);
        EXPECT_TRUE(back(form));
        return form;
    };
    // Pressing `control` on a full disk: a message says why (a box, or the managers' standard
    // message) and the form stays as typed.
    auto told = [&] { return m_boxes.count() + int(m_errors.messages().size()); };
    auto refusedOnFullDisk = [&](rt::Window *form, int control) {
        const int shown = told();
        rt::test::FullDisk full(QDir::currentPath());
        form->post(rt::Event::Accepted, control);
        EXPECT_TRUE(waitFor([&] { return told() > shown; })) << control;
        settle();
        EXPECT_TRUE(form->isOpen());
        EXPECT_EQ(form->value(note::Market).toString().trimmed(), "JHB");
    };

    rt::Window *form = newNoteWithALine();
    ASSERT_TRUE(form);
    ASSERT_EQ(storedLines().size(), 1u);
    EXPECT_EQ(stock(m_seeded.itemOne), 1990);
    refusedOnFullDisk(form, note::Ok);
    refusedOnFullDisk(form, note::Cancel);
    EXPECT_EQ(storedNotes().size(), 1u);
    EXPECT_EQ(storedLines().size(), 1u);
    form->post(rt::Event::Accepted, note::Cancel);
    ASSERT_TRUE(back(notes));
    EXPECT_TRUE(storedNotes().empty());
    EXPECT_TRUE(storedLines().empty());
    EXPECT_EQ(stock(m_seeded.itemOne), 2000);
    EXPECT_EQ(stock(m_seeded.itemTwo), 2000);

    form = newNoteWithALine();
    ASSERT_TRUE(form);
    refusedOnFullDisk(form, note::Ok);
    form->post(rt::Event::Accepted, note::Ok);
    ASSERT_TRUE(back(notes));
    ASSERT_TRUE(waitFor([&] { return notes->rowCount(browse::Notes) == 1; }));
    const std::vector<MrDelNHRecord> stored = storedNotes();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_NE(rt::test::packed(stored[0].MarketNumber), 0);
    for (const MrDelNDRecord &l : storedLines())
        EXPECT_EQ(rt::test::packed(l.HAutoNumber), rt::test::packed(stored[0].HAutoNumber));
    EXPECT_EQ(storedLines().size(), 1u);
    EXPECT_EQ(stock(m_seeded.itemOne), 1990);

    // The program ends while a third note that could not be saved is open: it goes with its
    // line and the line's packaging, never the note alone.
    form = newNoteWithALine();
    ASSERT_TRUE(form);
    refusedOnFullDisk(form, note::Ok);
    rt::ProcedureThreads::requestEnd(form->threadNumber());
    ASSERT_TRUE(waitEnded());
    const std::vector<MrDelNHRecord> left = storedNotes();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(rt::test::packed(left[0].HAutoNumber), rt::test::packed(stored[0].HAutoNumber));
    const std::vector<MrDelNDRecord> lines = storedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(rt::test::packed(lines[0].HAutoNumber), rt::test::packed(left[0].HAutoNumber));
    EXPECT_EQ(stock(m_seeded.itemOne), 1990);
    EXPECT_EQ(rt::test::integrityCheck(QDir::currentPath()), QStringLiteral("ok"));
}

// Select Pallets on a new note: the list of built pallets opens, and the ticked pallets of one
// specification become one line of their summed cartons on the note, written with the note; the
// pallets are then on the note, their packaging taken, and the note must be finished with OK.
TEST_F(DeliveryWindows, SelectPalletsMakesTheTickedPalletsOneLineOfTheNewNote)
{
    start([this] {
        m_seeded = seed();
        seedPallets();
        DELIVERYNOTES();
    });
    ASSERT_TRUE(waitOpen(0));
    rt::Window *notes = m_window;
    rt::Window *form = open(notes, browse::Insert);
    ASSERT_TRUE(form);
    enter(form, note::Market, QStringLiteral("JHB"));
    rt::Window *list = open(form, note::SelectPallets);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rowCount(1), 3);
    EXPECT_TRUE(storedNotes().empty());
    list->post(rt::Event::Accepted, 2);   // Select
    ASSERT_TRUE(back(form));
    ASSERT_TRUE(waitFor([&] { return form->rowCount(note::Lines) == 1; }));

    const std::vector<MrDelNHRecord> stored = storedNotes();
    ASSERT_EQ(stored.size(), 1u);
    const std::vector<MrDelNDRecord> lines = storedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(rt::test::packed(lines[0].QtyLoaded), 50);
    EXPECT_EQ(rt::test::packed(lines[0].HAutoNumber), rt::test::packed(stored[0].HAutoNumber));
    EXPECT_EQ(stock(m_seeded.itemOne), 2000 - 50);
    EXPECT_EQ(stock(m_seeded.itemTwo), 2000 - 100);
    EXPECT_TRUE(ACCESS_MrPallet().open());
    for (const char *p : {"P1", "P2", "P3"}) {
        ACCESS_MrPallet().file().clearBuffer();
        setText(PALL().PalletNumber, p);
        EXPECT_TRUE(ACCESS_MrPallet().tryFetch(PALL_KEYPALLETNUMBER)) << p;
        const bool onNote = std::string(p) != "P3";
        const int mark = PALL().MarkRecord;
        const quint32 noteNumber = PALL().HAutoNumber;
        EXPECT_EQ(mark, onNote ? 2 : 0) << p;
        EXPECT_EQ(noteNumber, onNote ? stored[0].HAutoNumber : 0u) << p;
    }
    ACCESS_MrPallet().close();

    const int shownBefore = m_boxes.count();
    form->post(rt::Event::Accepted, note::Cancel);
    ASSERT_TRUE(waitFor([&] { return m_boxes.count() == shownBefore + 1; }));
    EXPECT_TRUE(m_boxes.shown().last().contains("you must use OK")) << m_boxes.shown().last().toStdString();
    settle();
    form->post(rt::Event::Accepted, note::Ok);
    ASSERT_TRUE(back(notes));
    ASSERT_TRUE(waitFor([&] { return notes->rowCount(browse::Notes) == 1; }));
    EXPECT_EQ(storedNotes().size(), 1u);
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// Select Pallets that adds nothing (the one ticked pallet has a grade that is not on file): the
// pallet is skipped with a warning and stays ticked, and Cancel of the new note is still allowed,
// taking the note that the selection wrote away again.
TEST_F(DeliveryWindows, APalletSkippedForABadGradeLeavesTheNewNoteFreeToCancel)
{
    start([this] {
        m_seeded = seed();
        EXPECT_TRUE(ACCESS_MrPallet().open());
        ACCESS_MrPallet().primeRecord();
        setText(PALL().PalletNumber, "PX");
        setText(PALL().CropCode, "APL");
        setText(PALL().GradeCode, "ZZ");
        setText(PALL().PackCode, "CT");
        setText(PALL().CountCode, "100");
        PALL().Cartons = 10;
        PALL().MarkRecord = 1;
        {
            // The grade not on file, as the pallet import stores a file's codes.
            const rt::ReferencesNotChecked asImported;
            EXPECT_TRUE(ACCESS_MrPallet().insert());
        }
        ACCESS_MrPallet().close();
        DELIVERYNOTES();
    });
    ASSERT_TRUE(waitOpen(0));
    rt::Window *notes = m_window;
    rt::Window *form = open(notes, browse::Insert);
    ASSERT_TRUE(form);
    enter(form, note::Market, QStringLiteral("JHB"));
    rt::Window *list = open(form, note::SelectPallets);
    ASSERT_TRUE(list);
    const int shownBefore = m_boxes.count();
    list->post(rt::Event::Accepted, 2);   // Select
    ASSERT_TRUE(waitFor([&] { return m_boxes.count() > shownBefore; }));
    ASSERT_TRUE(back(form));
    settle();
    EXPECT_EQ(form->rowCount(note::Lines), 0);
    EXPECT_EQ(storedNotes().size(), 1u);
    const int warned = m_boxes.count();
    form->post(rt::Event::Accepted, note::Cancel);
    ASSERT_TRUE(back(notes));
    settle();
    EXPECT_EQ(m_boxes.count(), warned);   // no "you must use OK"
    EXPECT_TRUE(storedNotes().empty());
    EXPECT_TRUE(ACCESS_MrPallet().open());
    ACCESS_MrPallet().file().clearBuffer();
    setText(PALL().PalletNumber, "PX");
    EXPECT_TRUE(ACCESS_MrPallet().tryFetch(PALL_KEYPALLETNUMBER));
    const int mark = PALL().MarkRecord;
    ACCESS_MrPallet().close();
    EXPECT_EQ(mark, 1);
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// Build Pallets on a new note: the note is written with its header as typed before the pallets
// window opens, and OK afterwards writes over it: one note, not two.
TEST_F(DeliveryWindows, BuildPalletsWritesTheNewNoteFirstAndTiesItToOk)
{
    rt::Window *notes = openNotes();
    ASSERT_TRUE(notes);
    rt::Window *form = open(notes, browse::Insert);
    ASSERT_TRUE(form);
    enter(form, note::Market, QStringLiteral("JHB"));
    ASSERT_TRUE(form->isEnabled(note::BuildPallets));
    EXPECT_TRUE(storedNotes().empty());
    rt::Window *pallets = open(form, note::BuildPallets);
    ASSERT_TRUE(pallets);
    std::vector<MrDelNHRecord> stored = storedNotes();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(text(stored[0].DNNumber), "1");
    EXPECT_NE(qint32(stored[0].MarketNumber), 0);
    pallets->post(rt::Event::Accepted, pallets->number("?Close"));
    ASSERT_TRUE(back(form));
    form->post(rt::Event::Accepted, note::Ok);
    ASSERT_TRUE(back(notes));
    ASSERT_TRUE(waitFor([&] { return notes->rowCount(browse::Notes) == 1; }));
    stored = storedNotes();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(text(stored[0].DNNumber), "1");
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

TEST_F(DeliveryWindows, TheTabsListNotesToMarketsAndTheLinesShowDestroyedAndRejectedTogether)
{
    start([] {
        (void)seed();
        EXPECT_TRUE(ACCESS_MrDelNH().open());
        EXPECT_TRUE(ACCESS_MrDelND().open());
        struct N { const char *number; quint8 type; quint8 isExport; };
        for (const N n : {N{"D1", 0, 0}, N{"D2", 0, 1}, N{"INT1", 1, 0}, N{"INT2", 1, 1}}) {
            ACCESS_MrDelNH().primeRecord();
            setText(DELNH().DNNumber, n.number);
            DELNH().DeliveryType = n.type;
            DELNH().IsExport = n.isExport;
            DELNH().TotalPaid = 10;
            EXPECT_TRUE(ACCESS_MrDelNH().insert());
        }
        ACCESS_MrDelNH().file().clearBuffer();
        setText(DELNH().DNNumber, "D1");
        EXPECT_TRUE(ACCESS_MrDelNH().tryFetch(DELNH_DNNUMBERKEY));
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = DELNH().HAutoNumber;
        DELND().QtyLoaded = 10;
        DELND().Destroyed = 3;
        DELND().ExportRejected = 2;
        EXPECT_TRUE(ACCESS_MrDelND().insert());
        ACCESS_MrDelND().close();
        ACCESS_MrDelNH().close();
        DELIVERYNOTES();
    });
    ASSERT_TRUE(waitOpen(2));
    rt::Window *notes = m_window;
    EXPECT_EQ(notes->displayedRow(browse::Notes, 1).value(0).trimmed(), "D1");
    EXPECT_EQ(notes->displayedRow(browse::Notes, 2).value(0).trimmed(), "D2");
    ASSERT_TRUE(waitFor([&] { return notes->rowCount(browse::Lines) == 1; }));
    EXPECT_EQ(notes->displayedRow(browse::Lines, 1).value(9).trimmed(), "5");   // Destr/Rej
    EXPECT_EQ(notes->value(34).toString().trimmed(), "5");                      // its total
    EXPECT_TRUE(notes->isEnabled(browse::Additions));
    EXPECT_FALSE(notes->isEnabled(browse::Export));   // D1 is not an export note
    // Paid over the notes of the tab: the two notes to markets, not the internal ones.
    EXPECT_TRUE(waitFor([&] { return notes->value(26).toString().trimmed() == "20.00"; }))
        << notes->value(26).toString().toStdString();

    // Exported: export notes of both kinds; Agent: empty until an agent is chosen.
    notes->setValue(browse::Sheet, 7);
    notes->post(rt::Event::NewSelection, browse::Sheet);
    ASSERT_TRUE(waitFor([&] { return notes->displayedRow(browse::Notes, 2).value(0).trimmed() == "INT2"; }));
    EXPECT_TRUE(waitFor([&] { return notes->value(26).toString().trimmed() == "20.00"; }));   // D2 and INT2
    EXPECT_EQ(notes->displayedRow(browse::Notes, 1).value(0).trimmed(), "D2");
    EXPECT_EQ(notes->rowCount(browse::Notes), 2);
    notes->setValue(browse::Sheet, 2);
    notes->post(rt::Event::NewSelection, browse::Sheet);
    ASSERT_TRUE(waitFor([&] { return notes->rowCount(browse::Notes) == 0; }));
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

TEST_F(DeliveryWindows, PalletsReceivedStoresOneMovementApartFromNotesOnlyWithATypeAndADate)
{
    start([] {
        (void)seed();
        PALLETSRECEIVED();
    });
    ASSERT_TRUE(waitFor([&] { return m_window && m_window->isOpen(); }));
    rt::Window *form = m_window;
    EXPECT_EQ(form->caption(), "Pallets Received");
    enter(form, 2, QStringLiteral("EU"));
    form->post(rt::Event::Accepted, form->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return m_boxes.count() == 1; }));
    EXPECT_TRUE(m_boxes.shown().last().contains("needs a date")) << m_boxes.shown().last().toStdString();
    const int day = rt::dayNumber(2026, 3, 1);
    form->setValue(6, qint64(day));
    form->post(rt::Event::Accepted, form->number("?OK"));
    ASSERT_TRUE(waitEnded());
    ASSERT_TRUE(ACCESS_MrPalT().open());
    EXPECT_EQ(ACCESS_MrPalT().file().records(), 1) << m_boxes.shown().join(" / ").toStdString();
    ACCESS_MrPalT().file().set(-1);
    ASSERT_TRUE(ACCESS_MrPalT().next());
    EXPECT_EQ(rt::test::packed(PALT().TranDate), day);
    EXPECT_NE(rt::test::packed(PALT().PalNumber), 0u);
    EXPECT_EQ(rt::test::packed(PALT().HAutoNumber), 0u);
    EXPECT_EQ(rt::test::packed(PALT().MarketNumber), 0);
    ACCESS_MrPalT().close();
}

} // namespace

namespace {

// Inserts a delivery note numbered `number` that is `dueCents` due, with what `fill` sets; the
// notes file is open.
void insertNote(const char *number, qint64 dueCents, const std::function<void()> &fill)
{
    ACCESS_MrDelNH().primeRecord();
    setText(DELNH().DNNumber, number);
    fill();
    EXPECT_TRUE(rt::Decimal::fromScaled(dueCents, 2).toPackedBcd(DELNH().TotalOutstanding,
                                                                int(sizeof DELNH().TotalOutstanding), 2));
    EXPECT_TRUE(ACCESS_MrDelNH().insert());
}

void DeliveryWindows::expectLinesTotals(const std::vector<TotalledLine> &lines, const QStringList &expected)
{
    constexpr int LoadedTotal = 30, SoldTotal = 32, DestroyedTotal = 34, ShortTotal = 36, SalesTotal = 38;
    start([this, lines] {
        m_seeded = seed();
        EXPECT_TRUE(ACCESS_MrDelNH().open());
        EXPECT_TRUE(ACCESS_MrDelND().open());
        insertNote("D1", 0, [] {});
        const quint32 head = DELNH().HAutoNumber;
        for (const TotalledLine &l : lines) {
            ACCESS_MrDelND().primeRecord();
            DELND().HAutoNumber = head;
            DELND().QtyLoaded = l.loaded;
            DELND().QtySold = l.sold;
            DELND().Destroyed = l.destroyed;
            DELND().ExportRejected = l.rejected;
            DELND().QtyShort = l.shortQty;
            DELND().SalesIncome = l.sales;
            EXPECT_TRUE(ACCESS_MrDelND().insert());
        }
        ACCESS_MrDelND().close();
        ACCESS_MrDelNH().close();
        DELIVERYNOTES();
    });
    ASSERT_TRUE(waitOpen(1));
    rt::Window *notes = m_window;
    auto shown = [&] {
        QStringList all;
        for (const int c : {LoadedTotal, SoldTotal, DestroyedTotal, ShortTotal, SalesTotal})
            all << notes->value(c).toString().trimmed();
        return all;
    };
    EXPECT_TRUE(waitFor([&] { return shown() == expected; })) << shown().join(QLatin1Char('/')).toStdString();
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// The lines' totals under the lines list add each line as the list shows it: quantities to three
// places, sales to the cent (two lines of 0.005 show 0.01 each and add up to 0.02).
TEST_F(DeliveryWindows, TheLinesTotalsAddEachLineAsTheListShowsIt)
{
    expectLinesTotals({{10.0004, 5, 1.0004, 0.25, 2.5, 0.005}, {10.0004, 4.5, 1.0004, 0, 0, 0.005}},
                      {"20", "9.500", "2.250", "2.500", "0.02"});
}

// A note of a year's deliveries of a large farm: lines of 9,900,000 and 100,000.5 loaded, of which
// 100,000 and 37.5 sold, for 50,000,000.00 each. The totals show 10,000,000.500 loaded, 100,037.500
// sold (which showed "##########") and 100,000,000.00 of sales, whole.
TEST_F(DeliveryWindows, TheLinesTotalsHoldAYearOfALargeFarm)
{
    expectLinesTotals({{9900000, 100000, 0, 0, 0, 50000000.00}, {100000.5, 37.5, 0, 0, 0, 50000000.00}},
                      {"10,000,000.500", "100,037.500", "0", "0", "100,000,000.00"});
}

// A large farm's year on one note: a line of 10,000,000.500 kg loaded and sold for 100,000,000.00,
// paid in full. The notes list, the lines list and the note form's lines show every figure whole,
// neither as "#" signs nor cut short: Loaded and Sold 10,000,000.500.
TEST_F(DeliveryWindows, ANoteOfALargeFarmsYearShowsEveryFigureWhole)
{
    start([this] {
        m_seeded = seed();
        EXPECT_TRUE(ACCESS_MrDelNH().open());
        EXPECT_TRUE(ACCESS_MrDelND().open());
        insertNote("Y1", 0, [] {
            DELNH().TotalSales = 100000000.00;
            DELNH().TotalPaid = 100000000.00;
        });
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = DELNH().HAutoNumber;
        setText(DELND().DNNumber, "Y1");
        DELND().QtyLoaded = 10000000.5;
        DELND().QtySold = 10000000.5;
        DELND().SalesIncome = 100000000.00;
        DELND().AveIncome = 9.99;
        EXPECT_TRUE(ACCESS_MrDelND().insert());
        ACCESS_MrDelND().close();
        ACCESS_MrDelNH().close();
        DELIVERYNOTES();
    });
    ASSERT_TRUE(waitOpen(1));
    rt::Window *notes = m_window;
    ASSERT_TRUE(waitFor([&] { return notes->rowCount(browse::Lines) == 1; }));
    settle();
    auto trimmed = [](QStringList texts) {
        for (QString &t : texts)
            t = t.trimmed();
        return texts;
    };
    const QStringList line = trimmed(notes->displayedRow(browse::Lines, 1));
    EXPECT_EQ(line.count(QStringLiteral("10,000,000.500")), 2) << line.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("100,000,000.00"))) << line.join(QLatin1Char('|')).toStdString();
    for (const int list : {browse::Notes, browse::Lines}) {
        const QStringList cut = rt::test::cutCells(*notes, list);
        EXPECT_TRUE(cut.isEmpty()) << "list " << list << ": " << cut.join(QLatin1Char('\n')).toStdString();
    }
    rt::Window *form = open(notes, browse::Change);
    ASSERT_TRUE(form);
    ASSERT_TRUE(waitFor([&] { return form->rowCount(note::Lines) == 1; }));
    settle();
    EXPECT_TRUE(trimmed(form->displayedRow(note::Lines, 1)).contains(QStringLiteral("10,000,000.500")))
        << form->displayedRow(note::Lines, 1).join(QLatin1Char('|')).toStdString();
    const QStringList cut = rt::test::cutCells(*form, note::Lines);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    form->post(rt::Event::Accepted, note::Cancel);
    ASSERT_TRUE(back(notes));
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// A line of 12.5 loaded and 12.5 sold by its advice, changed to 15 loaded in its form: it is short
// 15 - 12.5 = 2.5 at once, as its advice's re-posting would make it, beside Sold 12.5; the notes'
// Short total shows it as soon as the note's form closes.
TEST_F(DeliveryWindows, ALinesShortFollowsTheQuantityLoadedChangedInItsForm)
{
    constexpr int ShortTotal = 36;
    start([this] {
        m_seeded = seed();
        for (rt::FileManager *f : {&ACCESS_MrCrop(), &ACCESS_MrGrade(), &ACCESS_MrPack(), &ACCESS_MrCount(),
                                   &ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv()})
            EXPECT_TRUE(f->open());
        readSeededLineCodes();
        insertNote("D2", 0, [] {});
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = DELNH().HAutoNumber;
        setText(DELND().DNNumber, "D2");
        DELND().CropNumber = CROP().CropNumber;
        DELND().GradeNumber = GRADE().GradeNumber;
        DELND().PackNumber = PACK().PackNumber;
        DELND().CountNumber = CNT().CountNumber;
        DELND().QtyLoaded = 12.5;
        DELND().QtySold = 12.5;
        EXPECT_TRUE(ACCESS_MrDelND().insert());
        ACCESS_MrSAdv().primeRecord();
        setText(SADV().DNNumber, "D2");
        SADV().ItemAutoNumber = DELND().ItemAutoNumber;
        SADV().QtySold = 12.5;
        EXPECT_TRUE(ACCESS_MrSAdv().insert());
        for (rt::FileManager *f : {&ACCESS_MrCrop(), &ACCESS_MrGrade(), &ACCESS_MrPack(), &ACCESS_MrCount(),
                                   &ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv()})
            f->close();
        DELIVERYNOTES();
    });
    ASSERT_TRUE(waitOpen(1));
    rt::Window *notes = m_window;
    rt::Window *form = loadFirstLine(notes, 15);
    ASSERT_TRUE(form);
    const std::vector<MrDelNDRecord> lines = storedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(rt::test::packed(lines[0].QtyLoaded), 15);
    EXPECT_DOUBLE_EQ(rt::test::packed(lines[0].QtySold), 12.5);
    EXPECT_DOUBLE_EQ(rt::test::packed(lines[0].QtyShort), 2.5);
    form->post(rt::Event::Accepted, note::Ok);
    ASSERT_TRUE(back(notes));
    EXPECT_TRUE(waitFor([&] { return notes->value(ShortTotal).toString().trimmed() == "2.500"; }))
        << notes->value(ShortTotal).toString().toStdString();
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// A memorised word typed into the line form fills the line's land, pack store, crop, variety,
// grade, pack and count at once.
TEST_F(DeliveryWindows, AMemorisedWordFillsAllSevenNumbersOfTheLine)
{
    MrMemoRecord word{};
    start([this, &word] {
        m_seeded = seed();
        std::vector<rt::FileManager *> files{&ACCESS_MrLand(), &ACCESS_MrCrop(), &ACCESS_MrCropV(), &ACCESS_MrGrade(),
                                             &ACCESS_MrPack(), &ACCESS_MrCount(), &ACCESS_MrMemo()};
        for (rt::FileManager *f : files)
            EXPECT_TRUE(f->open());
        ACCESS_MrLand().primeRecord();
        setText(LAND().LandCode, "L1");
        EXPECT_TRUE(ACCESS_MrLand().insert());
        ACCESS_MrCrop().file().set(CROP_CROPCODEKEY);
        EXPECT_TRUE(ACCESS_MrCrop().next());
        ACCESS_MrCropV().primeRecord();
        CROPV().CropNumber = CROP().CropNumber;
        setText(CROPV().VarietyCode, "GS");
        EXPECT_TRUE(ACCESS_MrCropV().insert());
        ACCESS_MrGrade().file().set(GRADE_GRADECODEKEY);
        EXPECT_TRUE(ACCESS_MrGrade().next());
        ACCESS_MrPack().file().set(PACK_PACKCODEKEY);
        EXPECT_TRUE(ACCESS_MrPack().next());
        ACCESS_MrCount().file().set(CNT_KEYCOUNTNUMBER);
        EXPECT_TRUE(ACCESS_MrCount().next());
        ACCESS_MrMemo().primeRecord();
        setText(MEMO().MemoWord, "Apples");
        MEMO().LandNumber = LAND().LandNumber;
        MEMO().CropNumber = CROP().CropNumber;
        MEMO().VarietyNumber = CROPV().VarietyNumber;
        MEMO().GradeNumber = GRADE().GradeNumber;
        MEMO().PackNumber = PACK().PackNumber;
        MEMO().CountNumber = CNT().CountNumber;
        EXPECT_TRUE(ACCESS_MrMemo().insert());
        word = MEMO();
        for (rt::FileManager *f : files)
            f->close();
        DELIVERYNOTES();
    });
    ASSERT_TRUE(waitOpen(0));
    rt::Window *notes = m_window;
    rt::Window *form = nullptr;
    rt::Window *lineForm = newNoteLine(notes, &form);
    ASSERT_TRUE(lineForm);
    enter(lineForm, 2, QStringLiteral("APPLES"));   // the word, in another case
    const struct { int entry; const char *code; } shown[] = {
        {5, "L1"}, {9, ""}, {line::Crop, "APL"}, {17, "GS"}, {line::Grade, "1A"}, {line::Pack, "CT"}, {line::Count, "100"}};
    for (const auto &s : shown)
        EXPECT_EQ(lineForm->value(s.entry).toString().trimmed(), QString::fromLatin1(s.code)) << s.entry;
    // On a land line the store's entry is off and its look-up button with it: from the land's
    // code Tab goes to the land's button, then the crop's code.
    EXPECT_FALSE(lineForm->isEnabled(9));
    EXPECT_FALSE(lineForm->isEnabled(10));
    lineForm->controlWidget(5)->window()->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == lineForm->controlWidget(5); }));
    for (int next : {6, line::Crop}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == lineForm->controlWidget(next); })) << next;
    }
    lineForm->setValue(line::Loaded, QVariant::fromValue(rt::Decimal::fromDouble(10, 3)));
    lineForm->post(rt::Event::Accepted, line::Ok);
    ASSERT_TRUE(waitFor([&] { return storedLines().size() == 1; }));
    lineForm->post(rt::Event::Accepted, line::Cancel);
    ASSERT_TRUE(back(form));
    form->post(rt::Event::Accepted, note::Ok);
    ASSERT_TRUE(back(notes));
    const MrDelNDRecord saved = storedLines()[0];
    EXPECT_EQ(rt::test::packed(saved.LandNumber), rt::test::packed(word.LandNumber));
    EXPECT_EQ(rt::test::packed(saved.StoreNumber), 0u);
    EXPECT_EQ(rt::test::packed(saved.CropNumber), rt::test::packed(word.CropNumber));
    EXPECT_EQ(rt::test::packed(saved.VarietyNumber), rt::test::packed(word.VarietyNumber));
    EXPECT_EQ(rt::test::packed(saved.GradeNumber), rt::test::packed(word.GradeNumber));
    EXPECT_EQ(rt::test::packed(saved.PackNumber), rt::test::packed(word.PackNumber));
    EXPECT_EQ(rt::test::packed(saved.CountNumber), rt::test::packed(word.CountNumber));
    EXPECT_EQ(rt::test::packed(saved.MemoNumber), 0);   // the line keeps no link to the word
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

} // namespace

namespace {

// A payment posted from another window changes the notes' paid and due: the notes list and its
// totals show them within two seconds, without the window coming to the front, and the line the
// user is on in the lines of the highlighted note stays highlighted.
TEST_F(DeliveryWindows, TheNotesTotalsFollowAPaymentPostedFromAnotherWindow)
{
    constexpr int PaidTotal = 26, DueTotal = 28;
    start([this] {
        m_seeded = seed();
        EXPECT_TRUE(ACCESS_MrDelNH().open());
        EXPECT_TRUE(ACCESS_MrDelND().open());
        insertNote("7", 1275000, [] {});
        const quint32 head = DELNH().HAutoNumber;
        for (int line = 0; line < 3; ++line) {
            ACCESS_MrDelND().primeRecord();
            DELND().HAutoNumber = head;
            DELND().QtyLoaded = 10 + line;
            EXPECT_TRUE(ACCESS_MrDelND().insert());
        }
        ACCESS_MrDelND().close();
        ACCESS_MrDelNH().close();
        DELIVERYNOTES();
    });
    ASSERT_TRUE(waitOpen(1));
    rt::Window *notes = m_window;
    ASSERT_TRUE(waitFor([&] { return notes->value(DueTotal).toString().trimmed() == "12,750.00"; }))
        << notes->value(DueTotal).toString().toStdString();
    EXPECT_EQ(notes->value(PaidTotal).toString().trimmed().toStdString(), "0.00");
    ASSERT_TRUE(waitFor([&] { return notes->rowCount(browse::Lines) == 3; }));
    QTreeWidget *lines = qobject_cast<QTreeWidget *>(notes->controlWidget(browse::Lines));
    ASSERT_TRUE(lines);
    lines->setFocus();
    QTest::keyClick(lines, Qt::Key_Down);
    ASSERT_TRUE(waitFor([&] { return notes->value(browse::Lines).toInt() == 2; }));

    bool posted = false;
    ASSERT_TRUE(rt::ProcedureThreads::start([&posted] {
        EXPECT_TRUE(ACCESS_MrDelNH().open());
        ACCESS_MrDelNH().file().set(DELNH_HAUTONUMBERKEY);
        EXPECT_TRUE(ACCESS_MrDelNH().next());
        DELNH().TotalPaid = 12750;
        EXPECT_TRUE(rt::Decimal::fromInt(0).toPackedBcd(DELNH().TotalOutstanding, int(sizeof DELNH().TotalOutstanding), 2));
        EXPECT_TRUE(ACCESS_MrDelNH().update());
        ACCESS_MrDelNH().close();
        posted = true;
    }));
    ASSERT_TRUE(waitFor([&] { return posted; }));
    EXPECT_TRUE(rt::test::pumpUntil([&] { return notes->value(PaidTotal).toString().trimmed() == "12,750.00"; }))
        << notes->value(PaidTotal).toString().toStdString();
    EXPECT_EQ(notes->value(DueTotal).toString().trimmed().toStdString(), "0.00");
    EXPECT_TRUE(notes->displayedRow(browse::Notes, 1).contains(QStringLiteral("12,750.00")))
        << notes->displayedRow(browse::Notes, 1).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(notes->value(browse::Lines).toInt(), 2) << "the user's line stays";
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

} // namespace

namespace {

// The notes' totals are those of the notes the tab shows: each note's paid and due amount to the
// cent as its row shows it (0.005 shows 0.01), added over the notes to markets of the tab and,
// on the Agent tab, of the chosen agent only.
TEST_F(DeliveryWindows, TheNotesTotalsAddTheRowsOfTheTabAndItsLimitToTheCent)
{
    constexpr int ChooseAgent = 22, PaidTotal = 26, DueTotal = 28;
    logIn({{"DeliveryNotes", "1111111111"}, {"Agents", "11111"}});
    start([this] {
        m_seeded = seed();
        const quint32 agent = AGENT().AgentNumber;
        EXPECT_TRUE(ACCESS_MrDelNH().open());
        struct N { const char *number; quint32 agent; quint8 type; double paid; qint64 dueCents; };
        for (const N n : {N{"D1", agent, 0, 0.005, 100}, N{"D2", agent, 0, 2.675, 350}, N{"D3", agent + 1, 0, 0.125, 1000},
                          N{"INT1", agent, 1, 1000, 100000}}) {
            // D3's agent is not on file, as a note of older data may name.
            std::optional<rt::ReferencesNotChecked> asStored;
            if (n.agent != agent)
                asStored.emplace();
            insertNote(n.number, n.dueCents, [&n] {
                DELNH().AgentNumber = n.agent;
                DELNH().DeliveryType = n.type;
                DELNH().TotalPaid = n.paid;
            });
        }
        ACCESS_MrDelNH().close();
        DELIVERYNOTES();
    });
    ASSERT_TRUE(waitOpen(3));
    rt::Window *notes = m_window;
    auto totals = [&](const char *paid, const char *due) {
        return waitFor([&] {
            return notes->value(PaidTotal).toString().trimmed() == paid && notes->value(DueTotal).toString().trimmed() == due;
        });
    };
    auto shown = [&] {
        return (notes->value(PaidTotal).toString() + " / " + notes->value(DueTotal).toString()).toStdString();
    };
    // D1, D2 and D3: 0.01 + 2.68 + 0.13, and 1.00 + 3.50 + 10.00.
    EXPECT_TRUE(totals("2.82", "14.50")) << shown();

    notes->setValue(browse::Sheet, 2);
    notes->post(rt::Event::NewSelection, browse::Sheet);
    ASSERT_TRUE(waitFor([&] { return notes->rowCount(browse::Notes) == 0; }));
    EXPECT_TRUE(totals("0.00", "0.00")) << shown();   // no agent chosen yet
    rt::Window *agents = open(notes, ChooseAgent);
    ASSERT_TRUE(agents);
    ASSERT_TRUE(waitFor([&] { return agents->rowCount(1) == 1; }));
    agents->post(rt::Event::Accepted, 2);   // Select
    ASSERT_TRUE(back(notes));
    ASSERT_TRUE(waitFor([&] { return notes->rowCount(browse::Notes) == 2; }));
    EXPECT_TRUE(totals("2.69", "4.50")) << shown();   // D1 and D2

    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

} // namespace

namespace {

// Line of D3 (loaded 100) open in its form; meanwhile another station's sales advice posts 70 sold
// for 640.00 to it, written straight into the data set or entered through the advice rule, which
// re-posts the line and its note. OK with 12 loaded writes 12 and leaves the advice's sold and
// income on the line.
TEST_F(DeliveryWindows, ALineChangedInItsFormKeepsWhatAnAdviceAtAnotherStationPostedToIt)
{
    lineChangedMeanwhile(Meanwhile::AdviceWrittenStraight);
}

TEST_F(DeliveryWindows, ALineChangedInItsFormKeepsWhatAnAdviceEnteredAtAnotherStationPostedToIt)
{
    lineChangedMeanwhile(Meanwhile::AdviceEntered);
}

// The line deleted meanwhile: OK says so once, whole, as a warning, and the form stays for Cancel.
TEST_F(DeliveryWindows, ALineChangedInItsFormThatAnotherStationDeletedSaysSoWhole)
{
    lineChangedMeanwhile(Meanwhile::LineDeleted);
}

// Line of D3 loaded 100 with an advice of 30 sold (short 70) open in its form; meanwhile another
// station posts a second advice of 10 (sold 40, short 60). OK with 110 loaded: the line keeps the
// 40 sold and is short 110 less 40, 70, worked out after the merge, not the other station's 60.
TEST_F(DeliveryWindows, ALineChangedInItsFormWorksItsShortOutFromWhatAnotherStationPosted)
{
    lineChangedMeanwhile(Meanwhile::SecondAdvice);
}

void DeliveryWindows::lineChangedMeanwhile(Meanwhile meanwhile)
{
    start([this] {
        m_seeded = seed();
        for (rt::FileManager *f : {&ACCESS_MrCrop(), &ACCESS_MrGrade(), &ACCESS_MrPack(), &ACCESS_MrCount(),
                                   &ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv()})
            EXPECT_TRUE(f->open());
        readSeededLineCodes();
        insertNote("D3", 0, [] {});
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = DELNH().HAutoNumber;
        setText(DELND().DNNumber, "D3");
        DELND().CropNumber = CROP().CropNumber;
        DELND().GradeNumber = GRADE().GradeNumber;
        DELND().PackNumber = PACK().PackNumber;
        DELND().CountNumber = CNT().CountNumber;
        DELND().QtyLoaded = 100;
        EXPECT_TRUE(ACCESS_MrDelND().insert());
        for (rt::FileManager *f : {&ACCESS_MrCrop(), &ACCESS_MrGrade(), &ACCESS_MrPack(), &ACCESS_MrCount(),
                                   &ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv()})
            f->close();
        DELIVERYNOTES();
    });
    ASSERT_TRUE(waitOpen(1));
    if (meanwhile == Meanwhile::SecondAdvice) {
        otherStationWrites("INSERT INTO MRSADV (DNNumber, ItemAutoNumber, QtySold, SalesIncome) "
                           "SELECT DNNumber, ItemAutoNumber, 30, 300 FROM MRDELND");
        otherStationWrites("UPDATE MRDELND SET QtySold = 30, SalesIncome = 300, QtyShort = 70");
    }
    rt::Window *notes = m_window;
    rt::Window *form = open(notes, browse::Change);
    ASSERT_TRUE(form);
    ASSERT_TRUE(waitFor([&] { return form->rowCount(note::Lines) == 1; }));
    rt::Window *lineForm = open(form, note::LineChange);
    ASSERT_TRUE(lineForm);
    if (meanwhile == Meanwhile::SecondAdvice) {
        otherStationWrites("INSERT INTO MRSADV (DNNumber, ItemAutoNumber, QtySold, SalesIncome) "
                           "SELECT DNNumber, ItemAutoNumber, 10, 100 FROM MRDELND");
        otherStationWrites("UPDATE MRDELND SET QtySold = 40, SalesIncome = 400, QtyShort = 60");
        const int shown = m_boxes.count();
        lineForm->setValue(line::Loaded, QVariant::fromValue(rt::Decimal::fromInt(110)));
        lineForm->post(rt::Event::Accepted, line::Ok);
        ASSERT_TRUE(back(form));
        const std::vector<MrDelNDRecord> lines = storedLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_DOUBLE_EQ(rt::test::packed(lines[0].QtyLoaded), 110);
        EXPECT_DOUBLE_EQ(rt::test::packed(lines[0].QtySold), 40);
        EXPECT_DOUBLE_EQ(rt::test::packed(lines[0].SalesIncome), 400);
        EXPECT_DOUBLE_EQ(rt::test::packed(lines[0].QtyShort), 70);
        EXPECT_EQ(m_boxes.count(), shown) << m_boxes.shown().join(QLatin1Char('/')).toStdString();
        form->post(rt::Event::Accepted, note::Cancel);
        ASSERT_TRUE(back(notes));
        notes->post(rt::Event::Accepted, notes->number("?Close"));
        ASSERT_TRUE(waitEnded());
        return;
    }
    if (meanwhile == Meanwhile::LineDeleted) {
        otherStationWrites("DELETE FROM MRDELND");
    } else if (meanwhile == Meanwhile::AdviceWrittenStraight) {
        otherStationWrites("INSERT INTO MRSADV (DNNumber, ItemAutoNumber, QtySold, SalesIncome) "
                           "SELECT DNNumber, ItemAutoNumber, 70, 640 FROM MRDELND");
        otherStationWrites("UPDATE MRDELND SET QtySold = 70, SalesIncome = 640, QtyShort = 30");
    } else {
        // Station B, a procedure thread with a connection of its own, adds the advice in its
        // sales advices on the line.
        bool posted = false;
        ASSERT_TRUE(rt::ProcedureThreads::start([&posted] {
            for (rt::FileManager *f : {&ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv()})
                EXPECT_TRUE(f->open());
            ACCESS_MrDelND().file().set(DELND_ITEMAUTONUMBERKEY);
            EXPECT_TRUE(ACCESS_MrDelND().next());
            ACCESS_MrSAdv().primeRecord();
            std::memcpy(SADV().DNNumber, DELND().DNNumber, sizeof SADV().DNNumber);
            SADV().ItemAutoNumber = DELND().ItemAutoNumber;
            SADV().QtySold = 70;
            SADV().SalesIncome = 640;
            SADV().PriceSold = 640.0 / 70;
            EXPECT_TRUE(zrv05::writeAdviceRow(0));
            for (rt::FileManager *f : {&ACCESS_MrSAdv(), &ACCESS_MrDelND(), &ACCESS_MrDelNH()})
                f->close();
            posted = true;
        }));
        ASSERT_TRUE(waitFor([&] { return posted; }));
    }
    const int shown = m_boxes.count();
    lineForm->setValue(line::Loaded, QVariant::fromValue(rt::Decimal::fromInt(12)));
    lineForm->post(rt::Event::Accepted, line::Ok);
    if (meanwhile == Meanwhile::LineDeleted) {
        ASSERT_TRUE(waitFor([&] { return m_boxes.count() == shown + 1; }));
        EXPECT_EQ(m_boxes.shown().last().toStdString(),
                  "Warning!: Another station deleted this line, so your entries cannot be saved to it. Choose "
                  "Cancel to close the form.");
        lineForm->post(rt::Event::Accepted, line::Cancel);
        ASSERT_TRUE(back(form));
        EXPECT_EQ(m_boxes.count(), shown + 1) << m_boxes.shown().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(storedLines().empty());
        form->post(rt::Event::Accepted, note::Cancel);
        ASSERT_TRUE(back(notes));
        notes->post(rt::Event::Accepted, notes->number("?Close"));
        ASSERT_TRUE(waitEnded());
        return;
    }
    ASSERT_TRUE(back(form));
    const std::vector<MrDelNDRecord> lines = storedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(rt::test::packed(lines[0].QtyLoaded), 12);
    EXPECT_DOUBLE_EQ(rt::test::packed(lines[0].QtySold), 70);
    EXPECT_DOUBLE_EQ(rt::test::packed(lines[0].SalesIncome), 640);
    EXPECT_DOUBLE_EQ(rt::test::packed(lines[0].QtyShort), -58);   // loaded less what the advice accounts for
    EXPECT_EQ(m_boxes.count(), shown) << m_boxes.shown().join(QLatin1Char('/')).toStdString();
    form->post(rt::Event::Accepted, note::Cancel);
    ASSERT_TRUE(back(notes));
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// A payment another station posts to a new note while its line form is open stays when the
// note's OK writes the header typed.
TEST_F(DeliveryWindows, OkOnANewNoteKeepsAPaymentAnotherStationPostedToItMeanwhile)
{
    rt::Window *notes = openNotes();
    ASSERT_TRUE(notes);
    rt::Window *form = nullptr;
    rt::Window *lineForm = newNoteLine(notes, &form);
    ASSERT_TRUE(lineForm);
    ASSERT_EQ(storedNotes().size(), 1u);
    otherStationWrites("UPDATE MRDELNH SET TotalPaid = 100, TotalOutstanding = -10000");
    lineForm->post(rt::Event::Accepted, line::Cancel);
    ASSERT_TRUE(back(form));
    form->setValue(note::Date, qint64(rt::dayNumber(2024, 3, 1)));
    form->post(rt::Event::Accepted, note::Ok);
    ASSERT_TRUE(back(notes));
    ASSERT_EQ(storedNotes().size(), 1u);
    const MrDelNHRecord stored = storedNotes()[0];
    EXPECT_DOUBLE_EQ(rt::test::packed(stored.TotalPaid), 100);
    EXPECT_EQ(rt::Decimal::fromPackedBcd(stored.TotalOutstanding, int(sizeof stored.TotalOutstanding), 2).toDouble(), -100);
    EXPECT_EQ(rt::test::packed(stored.DNDate), rt::dayNumber(2024, 3, 1)) << "the user's entry is saved";
    EXPECT_NE(rt::test::packed(stored.AgentNumber), 0);
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// A new note written early for its lines is found again by every key as written, never by its
// place in the table: station B, a program that heeds no hold, deletes it under A's form and
// saves its own note B-0099, or one under A's own number (the number the counter gives again),
// which takes its auto-number and its place. A's OK says the note was deleted and keeps the
// entries, a line is not written under B's note, and A's Cancel closes; B's note stays as B saved
// it.
TEST_F(DeliveryWindows, ANewNoteAnotherStationDeletedIsFoundGoneAndTheNoteInItsPlaceStays)
{
    const qint64 theirDate = rt::dayNumber(2024, 2, 1), myDate = rt::dayNumber(2024, 3, 1);
    rt::Window *notes = openNotes();
    ASSERT_TRUE(notes);
    enum class Then { Ok, Line, Cancel };
    struct Case { const char *name; Then then; bool sameNumber = false; };
    for (const Case c : {Case{"OK, then Cancel", Then::Ok}, Case{"a line, then Cancel", Then::Line},
                         Case{"Cancel", Then::Cancel}, Case{"the same number, Cancel", Then::Cancel, true},
                         Case{"the same number, OK, then Cancel", Then::Ok, true}}) {
        SCOPED_TRACE(c.name);
        rt::Window *form = nullptr;
        rt::Window *lineForm = newNoteLine(notes, &form);
        ASSERT_TRUE(lineForm);
        lineForm->post(rt::Event::Accepted, line::Cancel);
        ASSERT_TRUE(back(form));
        ASSERT_EQ(storedNotes().size(), 1u);
        const quint32 mine = storedNotes()[0].HAutoNumber;
        const QString theirNumber = c.sameNumber ? text(storedNotes()[0].DNNumber) : QStringLiteral("B-0099");
        ASSERT_FALSE(theirNumber.isEmpty());
        // Station B, on a procedure thread with a connection of its own, deletes the note (its
        // notes list would leave it, as A's form holds it) and saves its own, which draws the
        // auto-number after the highest.
        bool replaced = false;
        ASSERT_TRUE(rt::ProcedureThreads::start([&] {
            EXPECT_TRUE(ACCESS_MrDelNH().open());
            ACCESS_MrDelNH().file().set(-1);
            EXPECT_TRUE(ACCESS_MrDelNH().next());
            const qint64 place = ACCESS_MrDelNH().file().position();
            EXPECT_EQ(deliverytest::deleteNoteAsRead().outcome, zrv05::DeleteResult::Outcome::Refused);
            EXPECT_TRUE(ACCESS_MrDelNH().tryDelete());
            ACCESS_MrDelNH().primeRecord();
            setText(DELNH().DNNumber, theirNumber.toLatin1().constData());
            setText(DELNH().DeliverTo, "Theirs");
            DELNH().DNDate = qint32(theirDate);
            // Under its number, as a program that heeds no numbering writes it.
            DELNH().HAutoNumber = mine;
            EXPECT_TRUE(ACCESS_MrDelNH().file().add());
            EXPECT_EQ(ACCESS_MrDelNH().file().position(), place) << "B's note took the place";
            ACCESS_MrDelNH().close();
            replaced = true;
        }));
        ASSERT_TRUE(waitFor([&] { return replaced; }));
        ASSERT_EQ(storedNotes().size(), 1u);
        ASSERT_EQ(rt::test::packed(storedNotes()[0].HAutoNumber), mine) << "B's note took the auto-number";

        form->setValue(note::Date, myDate);
        const int shown = m_boxes.count();
        if (c.then != Then::Cancel) {
            form->post(rt::Event::Accepted, c.then == Then::Ok ? note::Ok : note::LineInsert);
            form = deliverytest::formToldRecordGone(form, m_boxes, shown, line::Cancel);
            if (form) {
                EXPECT_EQ(form->value(note::Date).toLongLong(), myDate);
            }
        }
        if (form)
            form->post(rt::Event::Accepted, note::Cancel);
        ASSERT_TRUE(back(notes));
        const std::vector<MrDelNHRecord> stored = storedNotes();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(text(stored[0].DNNumber), theirNumber);
        EXPECT_EQ(rt::test::packed(stored[0].DNDate), theirDate);
        EXPECT_EQ(text(stored[0].DeliverTo), "Theirs");
        EXPECT_TRUE(storedLines().empty());
        EXPECT_TRUE(m_errors.messages().empty()) << m_errors.messages().front().text.toStdString();
        otherStationWrites("DELETE FROM MRDELNH");
    }
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// The agent typed into a new note is checked again as the note is saved: station B deletes it
// (no note names it yet) and, in one case, adds an agent that takes its number. A's OK saves
// nothing and names the agent, in the user's language; the form keeps its other entries and
// shows the agent's code emptied, so that the next OK opens the agents' list rather than saying
// the same again, and Cancel leaves no note.
TEST_F(DeliveryWindows, ANoteIsNotSavedForAnAgentAnotherStationDeletedOrReplacedMeanwhile)
{
    logIn({{"DeliveryNotes", "1111111111"}, {"Agents", "11111"}});
    rt::Window *notes = openNotes();
    ASSERT_TRUE(notes);
    struct Case { const char *agent; bool replaced; int language; const char *told; };
    for (const Case c : {Case{"AG1", true, 1, "The agent AG1 was changed or deleted by another station."},
                         Case{"AG2", false, 2, "Die agent AG2 is deur 'n ander werkstasie verander of geskrap."}}) {
        SCOPED_TRACE(c.agent);
        rt::Window *form = open(notes, browse::Insert);
        ASSERT_TRUE(form);
        enter(form, note::Market, QStringLiteral("JHB"));
        enter(form, note::Agent, QString::fromLatin1(c.agent));
        ASSERT_EQ(form->displayText(note::Agent).trimmed(), c.agent);
        // Station B, on a procedure thread with a connection of its own.
        bool done = false;
        quint32 chosen = 0, theirs = 0;
        ASSERT_TRUE(rt::ProcedureThreads::start([&] {
            EXPECT_TRUE(ACCESS_MrAgent().open());
            ACCESS_MrAgent().file().clearBuffer();
            setText(AGENT().AgentCode, c.agent);
            EXPECT_TRUE(ACCESS_MrAgent().tryFetch(AGENT_AGENTCODEKEY));
            chosen = AGENT().AgentNumber;
            EXPECT_TRUE(RELATE_MrAgent().deleteRecord());
            if (c.replaced) {
                ACCESS_MrAgent().primeRecord();
                setText(AGENT().AgentCode, "AG2");
                setText(AGENT().Name, "Second Agent");
                EXPECT_TRUE(ACCESS_MrAgent().insert());
                theirs = AGENT().AgentNumber;
            }
            ACCESS_MrAgent().close();
            done = true;
        }));
        ASSERT_TRUE(waitFor([&] { return done; }));
        if (c.replaced) {
            ASSERT_NE(theirs, chosen) << "B's agent took the number of the agent deleted";
        }

        GLO_LANGUAGENO() = c.language;
        rt::setPictureLanguage(c.language);
        const int shown = m_boxes.count();
        form->post(rt::Event::Accepted, note::Ok);
        const bool told = waitFor([&] { return m_boxes.count() > shown; });
        settle();
        GLO_LANGUAGENO() = 1;
        rt::setPictureLanguage(1);
        ASSERT_TRUE(told) << "OK said nothing";
        EXPECT_TRUE(m_boxes.shown().last().endsWith(QString::fromUtf8(c.told))) << m_boxes.shown().last().toStdString();
        EXPECT_TRUE(storedNotes().empty()) << "saved for agent " << rt::test::packed(storedNotes()[0].AgentNumber);
        ASSERT_EQ(rt::Window::openWindows().back(), form);
        EXPECT_EQ(form->displayText(note::Agent).trimmed(), "");
        EXPECT_EQ(form->displayText(note::Market).trimmed(), "JHB");
        const int opened = m_opened, boxes = m_boxes.count();
        form->post(rt::Event::Accepted, note::Ok);
        ASSERT_TRUE(waitFor([&] { return m_opened > opened && m_last != form && m_last->isOpen(); }));
        EXPECT_EQ(m_boxes.count(), boxes);
        m_last->post(rt::Event::Accepted, m_last->number("?Close"));
        ASSERT_TRUE(back(form));
        EXPECT_TRUE(storedNotes().empty());
        form->post(rt::Event::Accepted, note::Cancel);
        ASSERT_TRUE(back(notes));
        EXPECT_TRUE(storedNotes().empty());
        EXPECT_TRUE(m_errors.messages().empty()) << m_errors.messages().front().text.toStdString();
    }
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// Note N6 with `lines` lines of 5 (APL 1A CT 100).
void insertNoteN6(int lines)
{
    EXPECT_TRUE(ACCESS_MrDelNH().open());
    EXPECT_TRUE(ACCESS_MrDelND().open());
    insertNote("N6", 0, [] {});
    for (int i = 0; i < lines; ++i) {
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = DELNH().HAutoNumber;
        std::memcpy(DELND().DNNumber, DELNH().DNNumber, sizeof DELND().DNNumber);
        DELND().QtyLoaded = 5;
        EXPECT_TRUE(ACCESS_MrDelND().insert());
    }
    ACCESS_MrDelND().close();
    ACCESS_MrDelNH().close();
}

rt::Window *DeliveryWindows::notesOverN6(int lines)
{
    start([this, lines] {
        m_seeded = seed();
        insertNoteN6(lines);
        DELIVERYNOTES();
    });
    if (!waitOpen(1))
        return nullptr;
    rt::Window *notes = m_window;
    return waitFor([&] { return notes->rowCount(browse::Notes) == 1 && notes->isEnabled(browse::Delete); }) ? notes
                                                                                                          : nullptr;
}

// Lines added in series to a note of more lines than its list shows: the line added last is the
// highlighted one once the series ends, so a Delete next removes that line, not one the list
// showed first.
TEST_F(DeliveryWindows, AfterLinesAddedInSeriesToALongNoteDeleteRemovesTheLastAdded)
{
    rt::Window *notes = notesOverN6(15);
    ASSERT_TRUE(notes);
    rt::Window *form = open(notes, browse::Change);
    ASSERT_TRUE(form);
    ASSERT_TRUE(waitFor([&] { return form->rowCount(note::Lines) > 0; }));
    rt::Window *lineForm = open(form, note::LineInsert);
    ASSERT_TRUE(lineForm);
    typeLine(lineForm, 1, 0);
    ASSERT_TRUE(waitFor([&] { return storedLines().size() == 16; }));
    typeLine(lineForm, 2, 0);
    ASSERT_TRUE(waitFor([&] { return storedLines().size() == 17; }));
    lineForm->post(rt::Event::Accepted, line::Cancel);
    ASSERT_TRUE(back(form));
    settle();

    constexpr int LineDelete = note::LineChange + 1;
    m_boxes.setClick(QStringLiteral("&Yes"));
    form->post(rt::Event::Accepted, LineDelete);
    ASSERT_TRUE(waitFor([&] { return storedLines().size() == 16; }));
    std::vector<double> loaded;
    for (const MrDelNDRecord &l : storedLines())
        loaded.push_back(rt::test::packed(l.QtyLoaded));
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), 2.0), 0) << "the line added last is still on file";
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), 1.0), 1);
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), 5.0), 15);
    form->post(rt::Event::Accepted, note::Cancel);
    ASSERT_TRUE(back(notes));
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// Note N6 is open in its form at station A; station B deletes it with its line, as a program that
// heeds no hold does (a connection of its own). A's new line for N6 is refused at its OK, saying
// the note is gone, and nothing is written: no line on file under no note, no packaging moved.
// A's Cancel closes the form.
TEST_F(DeliveryWindows, ALineIsNotWrittenUnderANoteAnotherStationDeleted)
{
    rt::Window *notes = notesOverN6();
    ASSERT_TRUE(notes);
    rt::Window *form = open(notes, browse::Change);
    ASSERT_TRUE(form);
    ASSERT_TRUE(waitFor([&] { return form->rowCount(note::Lines) == 1; }));
    otherStationWrites("DELETE FROM MRDELND");
    otherStationWrites("DELETE FROM MRDELNH");
    rt::Window *lineForm = open(form, note::LineInsert);
    ASSERT_TRUE(lineForm);
    const qint32 before = stock(m_seeded.itemOne);
    typeLine(lineForm, 10, 0);
    ASSERT_TRUE(waitFor([&] { return !m_boxes.shown().filter(QStringLiteral("Delivery note N6")).isEmpty(); }))
        << m_boxes.shown().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(m_boxes.shown().filter(QStringLiteral("Delivery note N6")),
              QStringList{QStringLiteral("Warning!: Delivery note N6 is no longer on file: another window or station "
                                         "has deleted it. The line was not saved.")});
    EXPECT_TRUE(storedLines().empty());
    EXPECT_EQ(stock(m_seeded.itemOne), before);
    EXPECT_TRUE(lineForm->isOpen());
    ASSERT_TRUE(cancelLineAndNote(lineForm, form, notes));
    EXPECT_TRUE(storedLines().empty());
    EXPECT_TRUE(storedNotes().empty());
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// A new line of crop APL, grade 1A, pack CT (and variety TS or pack store ST) is typed; while
// "This record is now going to be saved" is up, another station (a procedure thread with a
// connection of its own) deletes one of the records the line names and enters it again under its
// code (grade 1A gives way to 2B, which once would have taken its number). The line is not saved:
// the user is told, once and in Afrikaans, that the record chosen is gone; the form stays open.
struct ParentReplaced
{
    const char *name;
    const char *english;     // the refusal in each language
    const char *afrikaans;
};

class LineParentReplaced : public DeliveryWindows, public ::testing::WithParamInterface<std::tuple<ParentReplaced, qint16>>
{
protected:
    // The other station deletes the record the case names and enters it again under its code.
    void replaceParent(const std::string &name)
    {
        if (name == "grade") {
            (void)anotherStationReplacesGrade1A("2B");
            return;
        }
        // Read by `codeKey` with the code `setCode` puts in its buffer and deleted under its
        // relations' rules.
        auto remove = [](rt::RelationManager &relate, int codeKey, auto setCode) {
            ASSERT_TRUE(relate.open());
            relate.fileManager().file().clearBuffer();
            setCode();
            ASSERT_TRUE(relate.fileManager().tryFetch(codeKey));
            EXPECT_TRUE(relate.deleteRecord());
            relate.close();
        };
        // The same, then added again as it was, under the next number (`takeNumber` puts it into
        // the copy).
        auto again = [remove](rt::RelationManager &relate, int codeKey, auto &buffer, auto setCode, auto takeNumber) {
            remove(relate, codeKey, setCode);
            auto was = buffer;
            ASSERT_TRUE(relate.fileManager().open());
            relate.fileManager().primeRecord();
            takeNumber(was);
            buffer = was;
            EXPECT_TRUE(relate.fileManager().insert());
            relate.fileManager().close();
        };
        const auto crop = [] { setText(CROP().CropCode, "APL"); };
        const auto pack = [] {
            setText(PACK().CropCode, "APL");
            setText(PACK().PackCode, "CT");
        };
        bool done = false;
        EXPECT_TRUE(rt::ProcedureThreads::start([&] {
            // A pack, and a crop, goes only once nothing of it is left: its count, and the crop's
            // grade, variety and pack.
            if (name == "crop" || name == "pack")
                remove(RELATE_MrCount(), CNT_KEYCROPPACKCOUNT, [] {
                    setText(CNT().CropCode, "APL");
                    setText(CNT().PackCode, "CT");
                    setText(CNT().CountCode, "100");
                });
            if (name == "crop") {
                remove(RELATE_MrPack(), PACK_KEYCROPPACK, pack);
                remove(RELATE_MrGrade(), GRADE_GRADECODEKEY, [] { setText(GRADE().GradeCode, "1A"); });
                remove(RELATE_MrCropV(), CROPV_VARIETYCODEKEY, [] { setText(CROPV().VarietyCode, "TS"); });
                again(RELATE_MrCrop(), CROP_CROPCODEKEY, CROP(), crop, [](MrCropRecord &r) { r.CropNumber = CROP().CropNumber; });
            } else if (name == "pack") {
                again(RELATE_MrPack(), PACK_KEYCROPPACK, PACK(), pack, [](MrPackRecord &r) { r.PackNumber = PACK().PackNumber; });
            } else if (name == "variety") {
                again(RELATE_MrCropV(), CROPV_VARIETYCODEKEY, CROPV(), [] { setText(CROPV().VarietyCode, "TS"); },
                      [](MrCropVRecord &r) { r.VarietyNumber = CROPV().VarietyNumber; });
            } else {
                again(RELATE_MrPStore(), PSTORE_STORECODEKEY, PSTORE(), [] { setText(PSTORE().StoreCode, "ST"); },
                      [](MrPStoreRecord &r) { r.StoreNumber = PSTORE().StoreNumber; });
            }
            done = true;
        }));
        EXPECT_TRUE(waitFor([&] { return done; }));
    }
};

TEST_P(LineParentReplaced, ALineIsNotSavedWithARecordAnotherStationReplacedWhileItsSaveWasAnnounced)
{
    const auto [c, language] = GetParam();
    const std::string name = c.name;
    rt::Window *notes = openNotes([] {
        EXPECT_TRUE(ACCESS_MrPStore().open());
        ACCESS_MrPStore().primeRecord();
        setText(PSTORE().StoreCode, "ST");
        setText(PSTORE().Description, "Pack store");
        EXPECT_TRUE(ACCESS_MrPStore().insert());
        ACCESS_MrPStore().close();
    });
    ASSERT_TRUE(notes);
    rt::Window *form = nullptr;
    rt::Window *lineForm = newNoteLine(notes, &form);
    ASSERT_TRUE(lineForm);
    if (name == "variety")
        enter(lineForm, line::Variety, QStringLiteral("TS"));
    if (name == "store")
        enter(lineForm, line::Store, QStringLiteral("ST"));
    bool replaced = false;
    m_boxes.setOnShown([&](const QString &box) {
        if (replaced || !box.contains(language == 2 ? QStringLiteral("gestoor word") : QStringLiteral("going to be saved")))
            return;
        replaced = true;
        replaceParent(name);
    });
    GLO_LANGUAGENO() = language;
    rt::setPictureLanguage(language);
    const int shown = m_boxes.count();
    typeLine(lineForm, 10, 0);
    // The refusal is the record layer's standard message (a box in the program).
    const bool told = waitFor([&] { return !m_errors.messages().empty(); });
    ASSERT_TRUE(drain(lineForm));
    GLO_LANGUAGENO() = 1;
    rt::setPictureLanguage(1);
    m_boxes.setOnShown({});
    ASSERT_TRUE(replaced);
    ASSERT_TRUE(told) << "the line was saved: " << storedLines().size();
    ASSERT_EQ(m_errors.messages().size(), 1u);
    EXPECT_EQ(m_errors.messages()[0].title,
              language == 2 ? QStringLiteral("Rekord is nie gestoor nie") : QStringLiteral("Record was not saved"));
    EXPECT_EQ(m_errors.messages()[0].text, QString::fromUtf8(language == 2 ? c.afrikaans : c.english));
    EXPECT_EQ(m_boxes.count(), shown + 1) << m_boxes.shown().join(QLatin1Char('/')).toStdString();
    m_errors.clear();
    EXPECT_TRUE(storedLines().empty());
    EXPECT_TRUE(lineForm->isOpen());
    ASSERT_TRUE(cancelLineAndNote(lineForm, form, notes));
    EXPECT_TRUE(storedLines().empty());
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

INSTANTIATE_TEST_SUITE_P(
    EachRecordItNames, LineParentReplaced,
    ::testing::Combine(
        ::testing::Values(ParentReplaced{"grade", "The grade 1A was deleted by another station.",
                                         "Die graad 1A is deur 'n ander werkstasie geskrap."},
                          ParentReplaced{"crop", "The crop APL was deleted by another station.",
                                         "Die gewas APL is deur 'n ander werkstasie geskrap."},
                          ParentReplaced{"pack", "The packaging CT was deleted by another station.",
                                         "Die verpakking CT is deur 'n ander werkstasie geskrap."},
                          ParentReplaced{"variety", "The variety TS was deleted by another station.",
                                         "Die variëteit TS is deur 'n ander werkstasie geskrap."},
                          ParentReplaced{"store", "The pack store ST was deleted by another station.",
                                         "Die pakstoor ST is deur 'n ander werkstasie geskrap."}),
        ::testing::Values(qint16(1), qint16(2))),
    [](const ::testing::TestParamInfo<std::tuple<ParentReplaced, qint16>> &info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == 2 ? "_Afrikaans" : "_English");
    });

// The line form's codes are typed; before its OK another station deletes grade 1A and enters 1A
// again (a new record, under a new number). OK does not take the new 1A in place of the one chosen:
// it says the grade chosen is gone, in Afrikaans, and saves nothing; the form then shows the grade
// 1A names now, and a second OK saves the line with it.
TEST_F(DeliveryWindows, ALineIsNotSavedWithAGradeEnteredAgainUnderItsCodeAfterItWasChosen)
{
    rt::Window *notes = openNotes();
    ASSERT_TRUE(notes);
    rt::Window *form = nullptr;
    rt::Window *lineForm = newNoteLine(notes, &form);
    ASSERT_TRUE(lineForm);
    enter(lineForm, line::Crop, QStringLiteral("APL"));
    enter(lineForm, line::Grade, QStringLiteral("1A"));
    enter(lineForm, line::Pack, QStringLiteral("CT"));
    enter(lineForm, line::Count, QStringLiteral("100"));
    lineForm->setValue(line::Loaded, QVariant::fromValue(rt::Decimal::fromDouble(10, 3)));
    const auto [first, again] = anotherStationReplacesGrade1A("1A");
    ASSERT_NE(first, again);
    GLO_LANGUAGENO() = 2;
    rt::setPictureLanguage(2);
    const int shown = m_boxes.count();
    lineForm->post(rt::Event::Accepted, line::Ok);
    const bool told = waitFor([&] { return m_boxes.count() > shown; });
    // The form handled the OK whole, every box it showed for it answered.
    ASSERT_TRUE(drain(lineForm));
    GLO_LANGUAGENO() = 1;
    rt::setPictureLanguage(1);
    ASSERT_TRUE(told) << "the line was saved: " << storedLines().size();
    EXPECT_TRUE(m_boxes.shown().last().contains(QStringLiteral("Die graad 1A is deur 'n ander werkstasie geskrap.")))
        << m_boxes.shown().last().toStdString();
    EXPECT_EQ(m_boxes.count(), shown + 1) << m_boxes.shown().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(storedLines().empty());
    ASSERT_TRUE(lineForm->isOpen());
    // Told, the user sees the grade 1A names now; OK again saves the line with it.
    lineForm->post(rt::Event::Accepted, line::Ok);
    ASSERT_TRUE(waitFor([&] { return storedLines().size() == 1; }));
    EXPECT_EQ(quint32(storedLines()[0].GradeNumber), again);
    ASSERT_TRUE(cancelLineAndNote(lineForm, form, notes));
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// Note N6 with its line, highlighted in the notes list. Delete asks; while the question is up
// another station adds a line of 4 to N6 through a connection of its own. Yes deletes nothing:
// N6 and both lines stay, and the user is told why. Asked again, with both lines read, N6 goes.
TEST_F(DeliveryWindows, ANotesDeleteLeavesALineAddedWhileItWasAsked)
{
    rt::Window *notes = notesOverN6();
    ASSERT_TRUE(notes);
    m_boxes.setClick(QStringLiteral("&Yes"));
    bool added = false;
    m_boxes.setOnShown([&](const QString &box) {
        if (!added && box.startsWith(QStringLiteral("Confirm Delete!"))) {
            added = true;
            otherStationWrites("INSERT INTO MRDELND (HAutoNumber, ItemAutoNumber, DNNumber, QtyLoaded) "
                               "SELECT HAutoNumber, 99, DNNumber, 4 FROM MRDELNH");
        }
    });
    const int before = m_boxes.count();
    notes->post(rt::Event::Accepted, browse::Delete);
    ASSERT_TRUE(waitFor([&] { return m_boxes.count() == before + 2; }))
        << m_boxes.shown().join(QLatin1Char('/')).toStdString();
    settle();
    EXPECT_TRUE(added);
    EXPECT_TRUE(m_boxes.shown().last().endsWith(
        QStringLiteral("The lines of delivery note N6 were changed at another window or station since they were "
                       "read. Nothing was deleted: look at the note again and try again.")))
        << m_boxes.shown().last().toStdString();
    EXPECT_EQ(storedNotes().size(), 1u);
    EXPECT_EQ(storedLines().size(), 2u);

    notes->post(rt::Event::Accepted, browse::Delete);
    ASSERT_TRUE(waitFor([&] { return storedNotes().empty(); }));
    EXPECT_TRUE(storedLines().empty());
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// Note N6 is open in its form at station B (a program of its own). Here it does not open in its
// form, and the user is told why; Delete leaves it with its line and says why. Once B's form has
// closed, it opens here, and while it is open here B's form does not open it.
TEST_F(DeliveryWindows, ANoteOpenInAFormAtAnotherStationNeitherOpensNorGoesHere)
{
    rt::Window *notes = notesOverN6();
    ASSERT_TRUE(notes);
    const quint32 n6 = storedNotes().at(0).HAutoNumber;
    paytest::Station b(m_dir.path(), {QStringLiteral("opennote"), QString::number(n6)});
    ASSERT_EQ(b.line(), "HELD");

    const int opened = m_opened, before = m_boxes.count();
    notes->post(rt::Event::Accepted, browse::Change);
    ASSERT_TRUE(waitFor([&] { return m_boxes.count() == before + 1; }));
    ASSERT_TRUE(back(notes));
    settle();
    EXPECT_EQ(m_opened, opened);
    EXPECT_EQ(m_boxes.shown().last(), QStringLiteral("Edit Delivery Notes: This delivery note is open in a form at "
                                                     "another window or station."));

    m_boxes.setClick(QStringLiteral("&Yes"));
    notes->post(rt::Event::Accepted, browse::Delete);
    ASSERT_TRUE(waitFor([&] { return m_boxes.count() == before + 3; }))
        << m_boxes.shown().join(QLatin1Char('/')).toStdString();
    settle();
    EXPECT_TRUE(m_boxes.shown().last().endsWith(
        QStringLiteral("Delivery note N6 is open in a form at another window or station. It was not deleted.")))
        << m_boxes.shown().last().toStdString();
    EXPECT_EQ(storedNotes().size(), 1u);
    EXPECT_EQ(storedLines().size(), 1u);

    b.kill();
    rt::Window *form = open(notes, browse::Change);
    ASSERT_TRUE(form);
    paytest::Station c(m_dir.path(), {QStringLiteral("opennote"), QString::number(n6)});
    EXPECT_EQ(c.line(), "REFUSED");
    form->post(rt::Event::Accepted, note::Cancel);
    ASSERT_TRUE(back(notes));
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// A new note written for its first line meets another station's write lock: the user is asked in
// standard message 17's words, in the program's language, whether to try again, never with the
// database's own words; No writes nothing and keeps the form and its entries, and once the lock
// is gone the line opens.
TEST_F(DeliveryWindows, ANewNoteThatMeetsAnotherStationsLockAsksToTryAgainInTheUsersLanguage)
{
    rt::Window *notes = openNotes();
    ASSERT_TRUE(notes);
    rt::Window *form = open(notes, browse::Insert);
    ASSERT_TRUE(form);
    enter(form, note::Market, QStringLiteral("JHB"));
    ASSERT_TRUE(ACCESS_MrDelNH().open());
    const QString path = ACCESS_MrDelNH().file().databasePath();
    ACCESS_MrDelNH().close();
    sqlite3 *other = nullptr;   // station B, holding its write open
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    GLO_LANGUAGENO() = 2;
    rt::setPictureLanguage(2);
    m_errors.clear();
    form->post(rt::Event::Accepted, note::LineInsert);
    // The write waits out its lock time before it asks.
    ASSERT_TRUE(waitFor([&] { return !m_errors.messages().empty(); }) || waitFor([&] { return !m_errors.messages().empty(); }));
    settle();
    GLO_LANGUAGENO() = 1;
    rt::setPictureLanguage(1);
    ASSERT_EQ(m_errors.messages().size(), 1u);
    const rt::ErrorMessage &asked = m_errors.messages()[0];
    EXPECT_EQ(asked.id, rt::ErrorId::SavingElsewhere);
    EXPECT_EQ(asked.kind, rt::ErrorKind::Question);
    EXPECT_EQ(asked.title.toStdString(), "Nie gestoor nie");
    EXPECT_EQ(asked.text.toStdString(), "'n Ander venster of gebruiker is besig om te stoor. Probeer weer.");
    EXPECT_EQ(rt::Window::openWindows().back(), form) << "no line form opened";
    EXPECT_EQ(form->displayText(note::Market).trimmed(), "JHB");
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_TRUE(storedNotes().empty());

    rt::Window *lineForm = open(form, note::LineInsert);
    ASSERT_TRUE(lineForm);
    EXPECT_EQ(storedNotes().size(), 1u);
    ASSERT_TRUE(cancelLineAndNote(lineForm, form, notes));
    EXPECT_TRUE(storedNotes().empty());
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// A payment another station saved shows in the list's Paid and Due and in its totals when the
// window comes back to the front; totals that cannot be worked out say so, once.
TEST_F(DeliveryWindows, TheNotesListAndTotalsShowAnotherStationsPaymentWhenTheWindowComesBack)
{
    constexpr int PaidTotal = 26, DueTotal = 28;
    start([this] {
        m_seeded = seed();
        EXPECT_TRUE(ACCESS_MrDelNH().open());
        insertNote("7", 34000, [] {});
        ACCESS_MrDelNH().close();
        DELIVERYNOTES();
    });
    ASSERT_TRUE(waitOpen(1));
    rt::Window *notes = m_window;
    auto totals = [&](const QString &paid, const QString &due) {
        return waitFor([&] {
            return notes->value(PaidTotal).toString().trimmed() == paid && notes->value(DueTotal).toString().trimmed() == due;
        });
    };
    auto shown = [&] {
        return (notes->value(PaidTotal).toString() + " / " + notes->value(DueTotal).toString() + " / "
                + notes->displayedRow(browse::Notes, 1).join(QLatin1Char('|')))
            .toStdString();
    };
    ASSERT_TRUE(totals("0.00", "340.00")) << shown();

    otherStationWrites("UPDATE MRDELNH SET TotalPaid = 340, TotalOutstanding = 0");
    notes->post(rt::Event::GainFocus);
    EXPECT_TRUE(totals("340.00", "0.00")) << shown();
    EXPECT_TRUE(notes->displayedRow(browse::Notes, 1).contains(QStringLiteral("340.00"))) << shown();

    const int before = m_boxes.count();
    otherStationWrites("UPDATE MRDELNH SET TotalPaid = 1e300");
    notes->post(rt::Event::GainFocus);
    EXPECT_TRUE(totals(QStringLiteral("Not worked out"), QStringLiteral("Not worked out"))) << shown();
    ASSERT_TRUE(waitFor([&] { return m_boxes.count() == before + 1; }));
    EXPECT_TRUE(m_boxes.shown().back().contains(
        QStringLiteral("The total paid and total due of these delivery notes could not be worked out: ")))
        << m_boxes.shown().back().toStdString();
    // Told once: the totals read again for the same failure say nothing more.
    otherStationWrites("UPDATE MRDELNH SET TotalOutstanding = 1");
    notes->post(rt::Event::GainFocus);
    ASSERT_TRUE(drain(notes));
    EXPECT_EQ(m_boxes.count(), before + 1);
    EXPECT_TRUE(totals(QStringLiteral("Not worked out"), QStringLiteral("Not worked out"))) << shown();
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// The note form's letters as each language gives them: the market's, the agent's and the order
// number's.
struct LetterWalk
{
    const char *name;
    qint16 language;
    Qt::Key market, agent, order;
};

class NoteFormLetters : public DeliveryWindows, public ::testing::WithParamInterface<LetterWalk>
{
};

// A looked-up code left for another control by that control's letter or by a click keeps the
// focus where the user put it, as the user types on: the market JHB typed after its letter, then
// the order number's letter and 77; the agent AG1 after its letter, then the order number's letter
// and 55; the agent again, then a click at the end of the order number and 12. The order number
// takes every digit (before: the focus went to the agent's code, which took "77", and to the
// address button, where "55" went nowhere), and OK saves it with the market and the agent.
TEST_P(NoteFormLetters, ACodeLeftForAnotherControlKeepsTheFocusThere)
{
    namespace desktop = rt::test::desktop;
    constexpr int MarketName = 8, AgentName = 12, Order = 20;
    const LetterWalk c = GetParam();
    showIn(c.language);
    rt::Window *notes = openNotes();
    ASSERT_TRUE(notes);
    rt::Window *form = open(notes, browse::Insert);
    ASSERT_TRUE(form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->widget()->window()));
    ASSERT_TRUE(waitFor([&] { return desktop::hasKeys(form->widget()); }));
    auto *order = qobject_cast<QLineEdit *>(form->controlWidget(Order));
    ASSERT_TRUE(order);

    // The code typed after its letter, the entry left by `leave`; what the form does with the code
    // is done before the user types on (digits typed ahead of it are another matter).
    auto walk = [&](Qt::Key letter, const char *code, const std::function<void()> &leave, const char *typed) {
        QWidget *const entry = form->controlWidget(letter == c.market ? note::Market : note::Agent);
        desktop::key(letter, Qt::AltModifier);
        ASSERT_TRUE(waitFor([&] { return entry->hasFocus(); }));
        desktop::type(QString::fromLatin1(code));
        ASSERT_TRUE(waitFor([&] { return qobject_cast<QLineEdit *>(entry)->text() == QLatin1String(code); }));
        leave();
        ASSERT_TRUE(waitFor([&] { return order->hasFocus(); }));
        ASSERT_TRUE(drain(form));
        desktop::type(QString::fromLatin1(typed));
        ASSERT_TRUE(waitFor([&] { return order->text().endsWith(QLatin1String(typed)); })) << order->text().toStdString();
        ASSERT_TRUE(drain(form));
        EXPECT_EQ(QApplication::focusWidget(), order);
    };
    const auto orderLetter = [&] { desktop::key(c.order, Qt::AltModifier); };
    ASSERT_NO_FATAL_FAILURE(walk(c.market, "JHB", orderLetter, "77"));
    EXPECT_EQ(order->text(), "77");
    EXPECT_EQ(form->value(MarketName).toString().trimmed(), "Johannesburg");
    EXPECT_EQ(form->displayText(note::Agent).trimmed(), "");

    ASSERT_NO_FATAL_FAILURE(walk(c.agent, "AG1", orderLetter, "55"));
    EXPECT_EQ(order->text(), "55");
    EXPECT_EQ(form->value(AgentName).toString().trimmed(), "First Agent");

    ASSERT_NO_FATAL_FAILURE(walk(c.agent, "AG1", [&] { desktop::click(order, QPoint(order->width() - 4, order->height() / 2)); },
                                 "12"));
    EXPECT_EQ(order->text(), "5512");
    EXPECT_EQ(form->displayText(note::Agent).trimmed(), "AG1");

    desktop::key(Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(back(notes));
    const std::vector<MrDelNHRecord> stored = storedNotes();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(text(stored[0].OrderNumber), "5512");
    EXPECT_TRUE(rt::test::packed(stored[0].AgentNumber) != 0);
    EXPECT_TRUE(rt::test::packed(stored[0].MarketNumber) != 0);
    notes->post(rt::Event::Accepted, notes->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

INSTANTIATE_TEST_SUITE_P(InEachLanguage, NoteFormLetters,
                         ::testing::Values(LetterWalk{"English", 1, Qt::Key_K, Qt::Key_G, Qt::Key_M},
                                           LetterWalk{"Afrikaans", 2, Qt::Key_M, Qt::Key_G, Qt::Key_S}),
                         [](const ::testing::TestParamInfo<LetterWalk> &info) { return std::string(info.param.name); });

} // namespace
