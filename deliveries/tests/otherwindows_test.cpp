// The market average prices offscreen: the market tab opens on the market with the lowest code,
// "Another" saves the price shown before it starts the next, and a price is never saved for a
// market another station replaced after it was chosen.
#include <tuple>

#include <QLineEdit>
#include <QTreeWidget>
#include <QWidget>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "deliveries/other/otherwindows.h"
#include "deliveries/tests/otherstation.h"
#include "masterdata/tests/masterdatafixture.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/window.h"

using namespace mdtest;

namespace {

namespace form {
constexpr int Date = 2, Market = 4, Crop = 8, Price = 20, Another = 22;
}

class AveragePriceWindows : public MasterTest
{
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        logIn({{"AveragePrices", "1111"}});
    }
    // Markets "ZZZ" and "AAA" and a crop "APL".
    static void seed()
    {
        for (rt::FileManager *f : {&ACCESS_MrMark(), &ACCESS_MrCrop()})
            EXPECT_TRUE(f->open());
        for (const char *code : {"ZZZ", "AAA"}) {
            ACCESS_MrMark().primeRecord();
            setText(MARK().MarketCode, code);
            setText(MARK().Description, code);
            EXPECT_TRUE(ACCESS_MrMark().insert());
        }
        ACCESS_MrCrop().primeRecord();
        setText(CROP().CropCode, "APL");
        EXPECT_TRUE(ACCESS_MrCrop().insert());
        for (rt::FileManager *f : {&ACCESS_MrMark(), &ACCESS_MrCrop()})
            f->close();
    }
    void typePrice(rt::Window *f, const char *market, const char *price)
    {
        f->setValue(form::Date, qint64(rt::dayNumber(2026, 4, 1)));
        enter(f, form::Market, QString::fromLatin1(market));
        enter(f, form::Crop, QStringLiteral("APL"));
        f->setValue(form::Price, QVariant::fromValue(*rt::Decimal::fromString(QString::fromLatin1(price))));
    }
    // The list of prices opened over the seeded files, and its form for a new price (nullptr
    // when either did not open).
    rt::Window *newPrice()
    {
        start([] {
            seed();
            AVERAGEPRICES();
        });
        if (!waitOpen(0))
            return nullptr;
        return open(m_window, m_window->number(QStringLiteral("?Insert:3")));
    }
    MessageBoxes m_boxes;
};

TEST_F(AveragePriceWindows, AnotherSavesThePriceShownAndTheMarketTabShowsTheLowestCode)
{
    rt::Window *f = newPrice();
    ASSERT_NE(f, nullptr);
    rt::Window *browse = m_window;
    typePrice(f, "AAA", "12.50");
    f->post(rt::Event::Accepted, form::Another);
    ASSERT_TRUE(waitFor([&] { return records(ACCESS_MrAvePr()) == 1; }));
    ASSERT_TRUE(waitFor([&] { return f->widget() && f->widget()->isEnabled(); }));
    EXPECT_TRUE(f->isOpen());
    // The next price starts afresh: another market's price, saved with OK.
    typePrice(f, "ZZZ", "9.00");
    f->post(rt::Event::Accepted, f->number(QStringLiteral("?OK")));
    ASSERT_TRUE(waitFor([&] { return records(ACCESS_MrAvePr()) == 2; }));
    // The market tab lists only the prices of "AAA", the lowest code.
    ASSERT_TRUE(waitFor([&] { return list()->topLevelItemCount() == 1; })) << list()->topLevelItemCount();
    EXPECT_EQ(shownRow(1).value(0), QStringLiteral("AAA"));
    EXPECT_TRUE(shownRow(1).value(5).contains(u"12.50"));
    EXPECT_EQ(m_boxes.count(), 0) << m_boxes.shown().join(" / ").toStdString();
    settle();
    browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

// A price typed for market AAA while another station (a connection of its own) deletes AAA and
// enters it again, under a number never given before, or makes AAA's number another market (code
// and name): OK saves nothing and says once, in the user's language, that the market chosen is
// gone; the form stays open.
struct MarketReplaced
{
    const char *name;
    const char *sql;
    const char *again;     // the code the user then chooses
    quint32 againNumber;   // its market's number
};

class AveragePriceMarketReplaced : public AveragePriceWindows,
                                   public ::testing::WithParamInterface<std::tuple<MarketReplaced, qint16>>
{
};

TEST_P(AveragePriceMarketReplaced, APriceIsNotSavedForAMarketAnotherStationReplaced)
{
    const auto [c, language] = GetParam();
    GLO_LANGUAGENO() = language;
    rt::Window *f = newPrice();
    ASSERT_NE(f, nullptr);
    rt::Window *browse = m_window;
    typePrice(f, "AAA", "1.00");
    // The price typed, and OK pressed by its letter, as a user does.
    rt::test::typeInto(qobject_cast<QLineEdit *>(f->controlWidget(form::Price)), QStringLiteral("12.50"));
    deliverytest::otherStationWrites(c.sql);
    const int shown = m_boxes.count();
    rt::test::pressIn(f->widget(), Qt::Key_O, Qt::AltModifier);
    const bool told = waitFor([&] { return m_boxes.count() > shown; });
    settle();
    GLO_LANGUAGENO() = 1;
    ASSERT_TRUE(told) << "the price was saved: " << records(ACCESS_MrAvePr());
    EXPECT_EQ(m_boxes.count(), shown + 1) << m_boxes.shown().join(u'/').toStdString();
    EXPECT_TRUE(m_boxes.shown().last().contains(language == 2
                                                    ? QStringLiteral("Die mark AAA is deur 'n ander werkstasie verander of geskrap.")
                                                    : QStringLiteral("The market AAA was changed or deleted by another station.")))
        << m_boxes.shown().last().toStdString();
    EXPECT_TRUE(m_errors.messages().empty());
    EXPECT_EQ(records(ACCESS_MrAvePr()), 0);
    ASSERT_TRUE(f->isOpen());

    // The market chosen again, OK saves the price as the form shows it.
    enter(f, form::Market, QString::fromLatin1(c.again));
    rt::test::pressIn(f->widget(), Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return records(ACCESS_MrAvePr()) == 1; }));
    settle();
    browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
    ASSERT_TRUE(ACCESS_MrAvePr().open());
    ACCESS_MrAvePr().file().set(-1);
    ASSERT_TRUE(ACCESS_MrAvePr().file().next());
    EXPECT_EQ(rt::Decimal::fromPackedBcd(AVEPR().AvePrice, int(sizeof AVEPR().AvePrice), 2).toString(), "12.50");
    EXPECT_EQ(quint32(AVEPR().MarketNumber), c.againNumber);
    ACCESS_MrAvePr().close();
}

INSTANTIATE_TEST_SUITE_P(
    DeletedOrRecoded, AveragePriceMarketReplaced,
    ::testing::Combine(
        ::testing::Values(MarketReplaced{"entered_again", "DELETE FROM MRMARK WHERE MarketCode = 'AAA'; "
                                                          "INSERT INTO MRMARK (MarketNumber, MarketCode, Description) "
                                                          "VALUES (9, 'AAA', 'AAA again')",
                                          "AAA", 9},
                          MarketReplaced{"recoded", "UPDATE MRMARK SET MarketCode = 'BFN', Description = 'Bloemfontein' "
                                                    "WHERE MarketCode = 'AAA'",
                                          "BFN", 2}),
        ::testing::Values(qint16(1), qint16(2))),
    [](const ::testing::TestParamInfo<std::tuple<MarketReplaced, qint16>> &info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == 2 ? "_Afrikaans" : "_English");
    });

} // namespace

namespace {

class MemoWordWindows : public MasterTest
{
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        logIn({{"SelectMemoLands", "1111"}, {"Memowords", "1111"}});
    }
    // A land L1 and a pack store S1; the words "apples" (land), "stored" (store) and "loose"
    // (neither).
    static void seed()
    {
        for (rt::FileManager *f : {&ACCESS_MrLand(), &ACCESS_MrPStore(), &ACCESS_MrMemo()})
            EXPECT_TRUE(f->open());
        ACCESS_MrLand().primeRecord();
        setText(LAND().LandCode, "L1");
        setText(LAND().Description, "Land one");
        EXPECT_TRUE(ACCESS_MrLand().insert());
        ACCESS_MrPStore().primeRecord();
        setText(PSTORE().StoreCode, "S1");
        setText(PSTORE().Description, "Store one");
        EXPECT_TRUE(ACCESS_MrPStore().insert());
        struct W { const char *word; quint32 land, store; };
        for (const W w : {W{"apples", LAND().LandNumber, 0}, W{"stored", 0, PSTORE().StoreNumber}, W{"loose", 0, 0}}) {
            ACCESS_MrMemo().primeRecord();
            setText(MEMO().MemoWord, w.word);
            MEMO().LandNumber = w.land;
            MEMO().StoreNumber = w.store;
            MEMO().CropNumber = 7;
            EXPECT_TRUE(ACCESS_MrMemo().insert());
        }
        for (rt::FileManager *f : {&ACCESS_MrLand(), &ACCESS_MrPStore(), &ACCESS_MrMemo()})
            f->close();
    }
};

TEST_F(MemoWordWindows, TheLandListOffersOnlyWordsOfLandsAndHandsTheChosenOneBack)
{
    int response = 0;
    QString chosen;
    quint32 crop = 0;
    start([&] {
        seed();
        GLOBALREQUEST() = RequestSelect;
        SELECTMEMOLANDS();
        response = GLOBALRESPONSE();
        chosen = text(MEMO().MemoWord);
        crop = MEMO().CropNumber;
    });
    ASSERT_TRUE(waitOpen(1));
    EXPECT_EQ(shownRow(1).value(0), QStringLiteral("apples"));
    EXPECT_EQ(shownRow(1).value(1), QStringLiteral("L1 - Land one"));
    EXPECT_EQ(shownRow(1).value(2), QStringLiteral("-"));   // no pack store
    m_window->post(rt::Event::Accepted, m_window->number(QStringLiteral("?Select:2")));
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(response, ResponseCompleted);
    EXPECT_EQ(chosen, QStringLiteral("apples"));
    EXPECT_EQ(crop, 7u);
}

} // namespace

namespace {

namespace memo {
constexpr int Word = 2, Crop = 12, Pack = 24, PackButton = 25, Count = 28;
}

class MemoWordForm : public MasterTest
{
protected:
    // Crop LOOSE without pack codes, crop BOX with pack codes but no counts, and BOX's pack CT.
    static void seed()
    {
        for (rt::FileManager *f : {&ACCESS_MrCrop(), &ACCESS_MrPack(), &ACCESS_MrMemo()})
            EXPECT_TRUE(f->open());
        for (const char *code : {"LSE", "BOX"}) {
            ACCESS_MrCrop().primeRecord();
            setText(CROP().CropCode, code);
            CROP().ThisCropUsesPackCodes = code[0] == 'B' ? 1 : 0;
            CROP().ThisCropUsesCounts = code[0] == 'B' ? 1 : 0;
            EXPECT_TRUE(ACCESS_MrCrop().insert());
        }
        for (const char *crop : {"BOX", "LSE"}) {
            ACCESS_MrPack().primeRecord();
            setText(PACK().CropCode, crop);
            setText(PACK().PackCode, crop[0] == 'B' ? "CT" : "BG");
            EXPECT_TRUE(ACCESS_MrPack().insert());
        }
        EXPECT_TRUE(ACCESS_MrCount().open());
        ACCESS_MrCount().primeRecord();
        setText(CNT().CropCode, "BOX");
        setText(CNT().PackCode, "CT");
        setText(CNT().CountCode, "100");
        EXPECT_TRUE(ACCESS_MrCount().insert());
        ACCESS_MrCount().close();
        for (rt::FileManager *f : {&ACCESS_MrCrop(), &ACCESS_MrPack(), &ACCESS_MrMemo()})
            f->close();
    }
    void enter(int control, const QString &value)
    {
        m_window->setValue(control, value);
        m_window->post(rt::Event::Accepted, control);
        settle();
    }
};

TEST_F(MemoWordForm, TheCropDecidesWhetherAPackIsRequiredAndItMustBeTheCropsOwn)
{
    start([] {
        seed();
        GLOBALREQUEST() = RequestInsert;
        EDITMEMOWORDS();
    });
    ASSERT_TRUE(waitOpen());
    rt::Window *form = m_window;
    enter(memo::Word, QStringLiteral("boxed"));
    // A crop without pack codes: no pack, no count.
    enter(memo::Crop, QStringLiteral("LSE"));
    EXPECT_FALSE(form->isEnabled(memo::Pack));
    EXPECT_FALSE(form->isEnabled(memo::PackButton));
    // One with pack codes requires the pack again: OK with none goes back to it and saves nothing.
    enter(memo::Crop, QStringLiteral("BOX"));
    EXPECT_TRUE(form->isEnabled(memo::Pack));
    form->post(rt::Event::Accepted, form->number(QStringLiteral("?OK")));
    settle();
    EXPECT_TRUE(form->isOpen());
    EXPECT_EQ(records(ACCESS_MrMemo()), 0);
    // A pack of another crop is found by its code but gives no pack, so OK still wants one.
    enter(memo::Pack, QStringLiteral("BG"));
    EXPECT_EQ(form->value(memo::Pack).toString().trimmed(), QString());
    form->post(rt::Event::Accepted, form->number(QStringLiteral("?OK")));
    settle();
    EXPECT_TRUE(form->isOpen());
    enter(memo::Pack, QStringLiteral("CT"));
    // The crop counts too: OK wants the count, which is read by crop, pack and count code.
    form->post(rt::Event::Accepted, form->number(QStringLiteral("?OK")));
    settle();
    EXPECT_TRUE(form->isOpen());
    enter(memo::Count, QStringLiteral("100"));
    form->post(rt::Event::Accepted, form->number(QStringLiteral("?OK")));
    ASSERT_TRUE(waitEnded());
    ASSERT_TRUE(ACCESS_MrMemo().open());
    ACCESS_MrMemo().file().set(MEMO_MEMONUMBERKEY);
    ASSERT_TRUE(ACCESS_MrMemo().next());
    const quint32 pack = MEMO().PackNumber;
    const qint32 count = MEMO().CountNumber;
    const bool more = ACCESS_MrMemo().next();
    ACCESS_MrMemo().close();
    EXPECT_NE(pack, 0u);
    EXPECT_NE(count, 0);
    EXPECT_FALSE(more);
}

} // namespace
