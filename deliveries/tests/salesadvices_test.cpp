// The sales advices of delivery lines over the real record files: the cap of a row at what the
// line has left beside its other advices, price and income, the complete note that takes no
// change, the product-sales window that re-posts at once, destroyed export produce, and the
// rejected produce carried into the advices and onto a new note in one transaction.
#include <cmath>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/repostonesalesadvice.h"
#include "base/dictionary/tradefiles.h"
#include "deliveries/salesprocedures.h"
#include "deliveries/sales/advicerules.h"
#include "deliveries/tests/typedover.h"
#include "masterdata/tests/masterdatafixture.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/references.h"
#include "runtime/ui/picturetext.h"
#include "runtime/ui/window.h"
#include "runtime/testsupport/desktop.h"
#include "runtime/testsupport/figurecells.h"
#include "runtime/testsupport/packed.h"
#include "runtime/testsupport/hang.h"

using namespace mdtest;
using namespace zrv05;
namespace desktop = rt::test::desktop;

namespace {

struct Advice
{
    double sold = 0, destroyed = 0, rejected = 0, income = 0;
    double price = -1;        // else income / sold
    double deductions = 0;
};

struct Note
{
    const char *number = "D1";
    double loaded = 100;
    std::vector<Advice> advices;
    bool exportNote = false;
    bool complete = false;
    double totalSales = 0;   // as stored before anything re-posts it
    qint32 market = 0;
};

void openFiles()
{
    for (rt::FileManager *f : {&ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv()})
        EXPECT_TRUE(f->open());
}

void closeFiles()
{
    for (rt::FileManager *f : {&ACCESS_MrSAdv(), &ACCESS_MrDelND(), &ACCESS_MrDelNH()})
        f->close();
}

// A note with one line (crop 1, pack 1, land 7) and the line's advices; the note and the line are
// left in their buffers. Files stay open (closeFiles()).
void addNote(const Note &n)
{
    openFiles();
    ACCESS_MrDelNH().primeRecord();
    setText(DELNH().DNNumber, n.number);
    DELNH().DNDate = rt::today();
    DELNH().IsExport = n.exportNote ? 1 : 0;
    DELNH().Complete = n.complete ? 1 : 0;
    DELNH().TotalSales = n.totalSales;
    DELNH().MarketNumber = n.market;
    ASSERT_TRUE(ACCESS_MrDelNH().insert());
    ACCESS_MrDelND().primeRecord();
    setText(DELND().DNNumber, n.number);
    DELND().HAutoNumber = DELNH().HAutoNumber;
    DELND().DNDate = DELNH().DNDate;
    DELND().QtyLoaded = n.loaded;
    DELND().CropNumber = 1;
    DELND().PackNumber = 1;
    DELND().LandNumber = 7;
    {
        // The crop, pack and land the advices are tested without.
        const rt::ReferencesNotChecked unchecked;
        ASSERT_TRUE(ACCESS_MrDelND().insert());
    }
    for (const Advice &a : n.advices) {
        ACCESS_MrSAdv().primeRecord();
        setText(SADV().DNNumber, n.number);
        SADV().ItemAutoNumber = DELND().ItemAutoNumber;
        SADV().QtySold = a.sold;
        SADV().Destroyed = a.destroyed;
        SADV().ExportRejected = a.rejected;
        SADV().SalesIncome = a.income;
        SADV().PriceSold = a.price >= 0 ? a.price : a.sold != 0 ? a.income / a.sold : 0;
        SADV().Deductions = a.deductions;
        ASSERT_TRUE(ACCESS_MrSAdv().insert());
    }
}

// All records of a file in its first key's order, read on the test's own thread.
template<typename Record>
std::vector<Record> stored(rt::FileManager &file, const Record &buffer, int key)
{
    std::vector<Record> all;
    EXPECT_TRUE(file.open());
    file.file().set(key);
    while (file.next())
        all.push_back(buffer);
    file.close();
    return all;
}

std::vector<MrSAdvRecord> advices() { return stored(ACCESS_MrSAdv(), SADV(), SADV_ITEMAUTONUMBERKEY); }
std::vector<MrDelNDRecord> lines() { return stored(ACCESS_MrDelND(), DELND(), DELND_ITEMAUTONUMBERKEY); }
std::vector<MrDelNHRecord> notes() { return stored(ACCESS_MrDelNH(), DELNH(), DELNH_HAUTONUMBERKEY); }

class SalesAdvices : public deliveriestest::TypingTest
{
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        logIn({{"SalesAdvice", "1111"}, {"ProdSalesAdvices", "1111"}, {"ExportDestroyed", "1111"},
               {"ExportRejected", "1111"}});
    }
    // The entry over a cell (0-based column) of the row under edit in list `control`.
    QLineEdit *cell(int control, int column) const
    {
        auto *tree = qobject_cast<QTreeWidget *>(m_window->controlWidget(control));
        const int row = m_window->value(control).toInt();
        if (!tree || row < 1)
            return nullptr;
        return qobject_cast<QLineEdit *>(tree->itemWidget(tree->topLevelItem(row - 1), column));
    }
    void type(int control, int column, const QString &keys)
    {
        QLineEdit *e = cell(control, column);
        ASSERT_TRUE(e) << "no entry in column " << column;
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, keys);
    }
    // Types over the cell of the first list as the user does (a click into it, the keys).
    void typeInCell(int column, const QString &keys) { typeOver(m_window, cell(1, column), keys); }
    void press(int control, int column, Qt::Key key)
    {
        QLineEdit *e = cell(control, column);
        ASSERT_TRUE(e) << "no entry in column " << column;
        QTest::keyClick(e, key);
        settle();
    }
    QString shown(int control, int column) const
    {
        QLineEdit *e = cell(control, column);
        return e ? e->text() : QStringLiteral("<none>");
    }
    // Waits until the cell shows `text` (the thread handles the key and its messages first).
    bool shows(int control, int column, const QString &text)
    {
        return waitFor([&] { return shown(control, column) == text; });
    }
    bool boxShown(const QString &caption)
    {
        return waitFor([&] { return boxSeen(caption); });
    }
    bool boxSeen(const QString &caption) const
    {
        for (const QString &s : m_boxes.shown())
            if (s.startsWith(caption + QStringLiteral(": ")))
                return true;
        return false;
    }

    void expectTypedPriceKept(const char *price, double typed, double income);

    MessageBoxes m_boxes;
};

// SALESADVICE: list 1, Insert 3, Edit 4, Delete 5; columns date 0, sold 2, destroyed 3,
// price 5, income 6, VAT code 8.
TEST_F(SalesAdvices, ANewRowStartsWithWhatTheLineHasLeftIsCappedAndKeepsPriceAndIncomeTogether)
{
    start([] {
        addNote({"D1", 100, {{60, 0, 0, 600}, {0, 5, 0, 0}}});
        SALESADVICE();
        closeFiles();
    });
    ASSERT_TRUE(waitOpen(2));
    EXPECT_TRUE(m_window->caption().endsWith(QStringLiteral("(D1)")));
    m_window->post(rt::Event::Accepted, 3);
    ASSERT_TRUE(waitOpen(3));
    ASSERT_TRUE(waitFor([&] { return shown(1, 2) == "35.000"; })) << shown(1, 2).toStdString();
    EXPECT_EQ(shown(1, 0), rt::picturetext::format(QStringLiteral("@d17"), qint64(rt::today())));

    type(1, 2, "40");
    press(1, 2, Qt::Key_Tab);
    EXPECT_TRUE(boxShown("Quantity Problems!"));
    EXPECT_TRUE(shows(1, 2, QStringLiteral("35.000"))) << shown(1, 2).toStdString();

    type(1, 2, "8");
    press(1, 2, Qt::Key_Tab);
    press(1, 3, Qt::Key_Tab);
    type(1, 5, "12.5");
    press(1, 5, Qt::Key_Tab);
    EXPECT_TRUE(shows(1, 6, QStringLiteral("100.00"))) << shown(1, 6).toStdString();
    type(1, 6, "90");
    press(1, 6, Qt::Key_Tab);
    EXPECT_TRUE(shows(1, 5, QStringLiteral("11.25000"))) << shown(1, 5).toStdString();
    type(1, 6, "0");
    press(1, 6, Qt::Key_Tab);
    EXPECT_TRUE(shows(1, 5, QStringLiteral("11.25000"))) << shown(1, 5).toStdString();   // an income of 0 leaves the price
    type(1, 6, "90");
    press(1, 8, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return advices().size() == 3; }));

    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
    const auto all = advices();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(rt::test::packed(all[2].QtySold), 8);
    EXPECT_EQ(rt::test::packed(all[2].SalesIncome), 90);
    EXPECT_DOUBLE_EQ(rt::test::packed(all[2].PriceSold), 11.25);
    EXPECT_EQ(text(all[2].DNNumber), "D1");
    EXPECT_EQ(rt::test::packed(all[2].CropNumber), 1u);
    // The note and its line were re-posted from the three advices.
    EXPECT_EQ(rt::test::packed(lines()[0].QtySold), 68);
    EXPECT_EQ(rt::test::packed(lines()[0].Destroyed), 5);
    EXPECT_EQ(rt::test::packed(notes()[0].TotalSales), 690);
}

// Two advices of 12.5 at 110.555 stored before incomes were kept in cents (1,381.9375 each) and a
// third entered here: 12.5 x 110.555 = 1,381.9375, stored as 1,381.94 beside its price 110.555.
// The window's total and the re-posted line and note add the incomes as they show them:
// 3 x 1,381.94 = 4,145.82, and the note owes that much.
TEST_F(SalesAdvices, AnIncomeIsKeptInCentsAndEverySumAddsTheCents)
{
    start([] {
        addNote({"D3", 37.5, {{12.5, 0, 0, 1381.9375}, {12.5, 0, 0, 1381.9375}}});
        SALESADVICE();
        closeFiles();
    });
    ASSERT_TRUE(waitOpen(2));
    m_window->post(rt::Event::Accepted, 3);
    ASSERT_TRUE(waitOpen(3));
    ASSERT_TRUE(waitFor([&] { return shown(1, 2) == "12.500"; })) << shown(1, 2).toStdString();
    press(1, 2, Qt::Key_Tab);
    press(1, 3, Qt::Key_Tab);
    type(1, 5, "110.555");
    press(1, 5, Qt::Key_Tab);
    EXPECT_TRUE(shows(1, 6, QStringLiteral("1,381.94"))) << shown(1, 6).toStdString();
    press(1, 8, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return advices().size() == 3; }));
    EXPECT_TRUE(waitFor([&] {
        return m_window->value(13).value<rt::Decimal>() == *rt::Decimal::fromString(QStringLiteral("4145.82"));
    })) << m_window->value(13).value<rt::Decimal>().toString().toStdString();
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());

    const auto all = advices();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(rt::test::packed(all[2].SalesIncome), 1381.94);
    EXPECT_EQ(rt::test::packed(all[2].PriceSold), 110.555);
    EXPECT_EQ(rt::test::packed(lines()[0].SalesIncome), 4145.82);
    const MrDelNHRecord note = notes()[0];
    EXPECT_EQ(rt::test::packed(note.TotalSales), 4145.82);
    EXPECT_EQ(rt::Decimal::fromPackedBcd(note.TotalOutstanding, int(sizeof note.TotalOutstanding), 2).toString().toStdString(),
              "4145.82");
}

// 12.5 sold at a typed price, every cell passed by Tab: the income is 12.5 x 110.55 = 1,381.875,
// 1,381.88 in cents (12.5 x 110.555 = 1,381.9375, 1,381.94), and the price stays as typed, not the
// income worked back (1,381.88 / 12.5 = 110.5504). Opened again and passed through, it stays so.
void SalesAdvices::expectTypedPriceKept(const char *price, double typed, double income)
{
    start([] {
        addNote({"D4", 12.5, {}});
        SALESADVICE();
        closeFiles();
    });
    ASSERT_TRUE(waitOpen(0));
    m_window->post(rt::Event::Accepted, 3);
    ASSERT_TRUE(waitFor([&] { return shown(1, 2) == "12.500"; })) << shown(1, 2).toStdString();
    press(1, 0, Qt::Key_Tab);
    press(1, 2, Qt::Key_Tab);
    press(1, 3, Qt::Key_Tab);
    type(1, 5, QString::fromLatin1(price));
    press(1, 5, Qt::Key_Tab);
    press(1, 6, Qt::Key_Tab);
    press(1, 8, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return advices().size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return cell(1, 2) == nullptr; }));
    EXPECT_DOUBLE_EQ(rt::test::packed(advices()[0].PriceSold), typed);
    EXPECT_DOUBLE_EQ(rt::test::packed(advices()[0].SalesIncome), income);

    m_window->post(rt::Event::Accepted, 4);   // the advice, opened again
    ASSERT_TRUE(waitFor([&] { return cell(1, 2) != nullptr; }));
    for (const int column : {0, 2, 3, 5, 6})
        press(1, column, Qt::Key_Tab);
    press(1, 8, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return cell(1, 2) == nullptr; }));
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
    const auto all = advices();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_DOUBLE_EQ(rt::test::packed(all[0].PriceSold), typed);
    EXPECT_DOUBLE_EQ(rt::test::packed(all[0].SalesIncome), income);
}

TEST_F(SalesAdvices, ATypedPriceOfCentsIsStoredAsTypedWhenTheIncomeCellIsPassed)
{
    expectTypedPriceKept("110.55", 110.55, 1381.88);
}

TEST_F(SalesAdvices, ATypedPriceOfFractionsOfACentIsStoredAsTypedWhenTheIncomeCellIsPassed)
{
    expectTypedPriceKept("110.555", 110.555, 1381.94);
}

// A market of `code` deducting, on crop 1, a fixed 18.50 and 5 % of the income for every sale;
// its number. The files are open.
qint32 addMarket(const char *code)
{
    for (rt::FileManager *f : {&ACCESS_MrAccs(), &ACCESS_MrMark(), &ACCESS_MrMDed()})
        EXPECT_TRUE(f->open());
    ACCESS_MrMark().primeRecord();
    setText(MARK().MarketCode, code);
    setText(MARK().Description, code);
    EXPECT_TRUE(ACCESS_MrMark().insert());
    const qint32 market = MARK().MarketNumber;
    quint16 sequence = 0;
    for (const auto &[type, amount] : std::vector<std::pair<quint16, double>>{{1, 18.50}, {2, 5}}) {
        ACCESS_MrAccs().primeRecord();
        setText(ACCS().AccCode, QStringLiteral("%1%2").arg(QLatin1String(code)).arg(type).toLatin1().constData());
        ACCS().TypeOfDeduction = type;
        EXPECT_TRUE(ACCESS_MrAccs().insert());
        ACCESS_MrMDed().file().clearBuffer();
        MDED().MarketNumber = market;
        MDED().CropNumber = 1;
        MDED().AccNumber = ACCS().AccNumber;
        MDED().SequenceNumber = ++sequence;
        EXPECT_TRUE(rt::Decimal::fromDouble(amount, 6).toPackedBcd(MDED().Amount, 8, 6));
        EXPECT_TRUE(ACCESS_MrMDed().insert());
    }
    for (rt::FileManager *f : {&ACCESS_MrMDed(), &ACCESS_MrMark(), &ACCESS_MrAccs()})
        f->close();
    return market;
}

// A cell runs its rule however it is left, before its row is written. A line of 100 with the
// advices 50 @ 100.00 = 5,000.00 (deductions 18.50 + 5 % = 268.50) and 12.5 @ 110.55 = 1,381.88
// (87.59), at a market deducting 18.50 and 5 % of the income:
// - a new advice of 12.5 @ 110.50: 1,381.25, deducting 18.50 + 69.06 = 87.56;
// - price 120 typed over 12.5 @ 110.55: 1,500.00, deducting 18.50 + 75.00 = 93.50;
// - income 5,200 typed over 50 @ 100.00: price 104.00, deducting 18.50 + 260.00 = 278.50;
// - price 130 typed over 50 @ 100.00: 6,500.00, deducting 18.50 + 325.00 = 343.50.
// The note's sales follow: the other advice's income and the new one's. A window closed over the
// row (its close box, or Close pressed by its key while the focus stays in the row) saves it so
// too. A click on another row leaves the highlight there: Change opens the advice clicked.
TEST_F(SalesAdvices, ACellRunsItsRuleHoweverItIsLeft)
{
    enum class Out { Tab, Enter, OtherRow, OtherCell, OtherWindow, CloseBox, CloseKey };
    constexpr int Sold = 2, Destroyed = 3, Price = 5, Income = 6, Vat = 8;
    const struct
    {
        const char *way;
        Out out;
        int row;             // the advice edited (0 or 1); -1 a new one
        int column;          // the cell typed into and left
        const char *typed;
        double price, income, deductions;
    } cases[] = {
        {"a new advice, a click on another row", Out::OtherRow, -1, Price, "110.50", 110.50, 1381.25, 87.56},
        {"a price, a click on another row", Out::OtherRow, 1, Price, "120", 120, 1500, 93.50},
        {"an income, a click on another row", Out::OtherRow, 0, Income, "5200", 104, 5200, 278.50},
        {"a price, a click on another cell, Tab", Out::OtherCell, 0, Price, "130", 130, 6500, 343.50},
        {"an income, a click on another cell, Tab", Out::OtherCell, 0, Income, "5200", 104, 5200, 278.50},
        {"a price, another window, another row", Out::OtherWindow, 1, Price, "120", 120, 1500, 93.50},
        {"a price, Tab, Enter", Out::Tab, 1, Price, "120", 120, 1500, 93.50},
        {"an income, Enter", Out::Enter, 0, Income, "5200", 104, 5200, 278.50},
        {"a price, the close box", Out::CloseBox, 1, Price, "120", 120, 1500, 93.50},
        {"a price, Close by its key", Out::CloseKey, 1, Price, "120", 120, 1500, 93.50},
        {"a new advice, Close by its key", Out::CloseKey, -1, Price, "110.50", 110.50, 1381.25, 87.56},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        m_ended = false;
        m_window = nullptr;
        const QByteArray number = QStringLiteral("L%1").arg(++n).toLatin1();
        start([&number] {
            const qint32 market = addMarket(number.constData());
            Note note{number.constData(), 100, {{50, 0, 0, 5000, 100, 268.50}, {12.5, 0, 0, 1381.88, 110.55, 87.59}}};
            note.market = market;
            addNote(note);
            SALESADVICE();
            closeFiles();
        });
        ASSERT_TRUE(waitOpen(2));
        QWidget *top = m_window->widget()->window();
        auto *tree = qobject_cast<QTreeWidget *>(m_window->controlWidget(1));
        ASSERT_TRUE(tree);
        auto clickRow = [&](int row) {
            desktop::click(tree->viewport(), tree->visualItemRect(tree->topLevelItem(row)).center());
        };
        if (c.row < 0) {
            m_window->post(rt::Event::Accepted, 3);
            ASSERT_TRUE(waitFor([&] { return shown(1, Sold) == "37.500"; })) << shown(1, Sold).toStdString();
            ASSERT_NO_FATAL_FAILURE(typeInCell(Sold, "12.5"));
            ASSERT_NO_FATAL_FAILURE(pressKey(m_window, Qt::Key_Tab));
            ASSERT_NO_FATAL_FAILURE(pressKey(m_window, Qt::Key_Tab));
        } else {
            clickRow(c.row);
            ASSERT_TRUE(waitFor([&] { return m_window->value(1).toInt() == c.row + 1; }));
            settle();
            m_window->post(rt::Event::Accepted, 4);
            ASSERT_TRUE(waitFor([&] { return cell(1, Sold) != nullptr; }));
        }
        const int edited = m_window->value(1).toInt() - 1;
        ASSERT_NO_FATAL_FAILURE(typeInCell(c.column, QString::fromLatin1(c.typed)));
        switch (c.out) {
        case Out::Tab:
            ASSERT_NO_FATAL_FAILURE(pressKey(m_window, Qt::Key_Tab));
            ASSERT_NO_FATAL_FAILURE(pressKey(m_window, Qt::Key_Return));
            break;
        case Out::Enter: ASSERT_NO_FATAL_FAILURE(pressKey(m_window, Qt::Key_Return)); break;
        case Out::OtherRow: clickRow(edited == 0 ? 1 : 0); break;
        case Out::OtherCell: {
            QWidget *vat = cell(1, Vat);
            ASSERT_TRUE(vat);
            desktop::click(vat);
            ASSERT_TRUE(waitFor([&] { return vat->hasFocus(); }));
            ASSERT_TRUE(drain(m_window));
            ASSERT_NO_FATAL_FAILURE(pressKey(m_window, Qt::Key_Tab));
            break;
        }
        case Out::OtherWindow: {
            // Back from the other program's window by a click on another row.
            desktop::OtherProgram elsewhere(QStringLiteral("Elsewhere"));
            ASSERT_TRUE(elsewhere.toFront());
            ASSERT_TRUE(drain(m_window));
            clickRow(edited == 0 ? 1 : 0);
            break;
        }
        case Out::CloseBox: top->close(); break;
        case Out::CloseKey: m_window->post(rt::Event::Accepted, m_window->number("?Close")); break;
        }
        ASSERT_TRUE(waitFor([&] { return m_ended || cell(1, Sold) == nullptr; }));
        if (c.out == Out::CloseBox || c.out == Out::CloseKey)
            EXPECT_TRUE(waitEnded());
        if (c.out == Out::OtherRow || c.out == Out::OtherWindow) {
            // The row clicked is the other stored advice: 12.5 after a click away from 50, else 50.
            const int clicked = edited == 0 ? 1 : 0;
            ASSERT_TRUE(drain(m_window));
            EXPECT_TRUE(waitFor([&] { return m_window->value(1).toInt() == clicked + 1; }))
                << "highlighted " << m_window->value(1).toInt();
            m_window->post(rt::Event::Accepted, 4);
            ASSERT_TRUE(waitFor([&] { return cell(1, Sold) != nullptr; }));
            EXPECT_EQ(shown(1, Sold), c.row == 0 ? "12.500" : "50.000");
            ASSERT_NO_FATAL_FAILURE(pressKey(m_window, Qt::Key_Escape));
            ASSERT_TRUE(waitFor([&] { return cell(1, Sold) == nullptr; }));
        }
        if (!m_ended) {
            m_window->post(rt::Event::Accepted, m_window->number("?Close"));
            ASSERT_TRUE(waitEnded());
        }
        std::vector<MrSAdvRecord> own;
        for (const MrSAdvRecord &a : advices())
            if (text(a.DNNumber) == number.constData())
                own.push_back(a);
        ASSERT_EQ(own.size(), c.row < 0 ? 3u : 2u);
        const MrSAdvRecord a = own[size_t(c.row < 0 ? 2 : c.row)];
        EXPECT_DOUBLE_EQ(rt::test::packed(a.PriceSold), c.price);
        EXPECT_DOUBLE_EQ(rt::test::packed(a.SalesIncome), c.income);
        EXPECT_DOUBLE_EQ(rt::test::packed(a.Deductions), c.deductions);
        const double others = c.row < 0 ? 5000 + 1381.88 : c.row == 0 ? 1381.88 : 5000;
        for (const MrDelNHRecord &h : notes()) {
            if (text(h.DNNumber) == number.constData()) {
                EXPECT_DOUBLE_EQ(rt::test::packed(h.TotalSales), others + c.income);
            }
        }
    }
}

// A window closed over a row that cannot be saved stays open with the row: destroyed 60 on the
// advice of 12.5 beside one of 50 on a line of 100 is more than the line has left (50), however
// the sold quantity is cut. Esc then drops the row and the window closes with the advice as it was.
TEST_F(SalesAdvices, AWindowClosedOverARowThatCannotBeSavedStaysOpen)
{
    start([] {
        addNote({"D5", 100, {{50, 0, 0, 5000}, {12.5, 0, 0, 1381.88}}});
        SALESADVICE();
        closeFiles();
    });
    ASSERT_TRUE(waitOpen(2));
    QWidget *top = m_window->widget()->window();
    auto *tree = qobject_cast<QTreeWidget *>(m_window->controlWidget(1));
    ASSERT_TRUE(tree);
    desktop::click(tree->viewport(), tree->visualItemRect(tree->topLevelItem(1)).center());
    ASSERT_TRUE(waitFor([&] { return m_window->value(1).toInt() == 2; }));
    ASSERT_TRUE(drain(m_window));
    m_window->post(rt::Event::Accepted, 4);
    ASSERT_TRUE(waitFor([&] { return cell(1, 3) != nullptr; }));
    ASSERT_EQ(shown(1, 2), "12.500");
    ASSERT_NO_FATAL_FAILURE(typeInCell(3, "60"));
    // Each box is answered as the user answers it: Enter, once it is up with the keys.
    m_boxes.setAnswering(false);
    for (const bool closeBox : {true, false}) {
        SCOPED_TRACE(closeBox ? "the close box" : "Close");
        const int boxes = m_boxes.count();
        if (closeBox)
            top->close();
        else
            m_window->post(rt::Event::Accepted, m_window->number("?Close"));
        ASSERT_TRUE(waitFor([&] { return m_boxes.count() > boxes; }));
        EXPECT_TRUE(boxSeen("Quantity Problems!"));
        QPointer<QWidget> box;
        ASSERT_TRUE(waitFor([&] {
            box = qobject_cast<QMessageBox *>(QApplication::activeWindow());
            return box != nullptr && desktop::hasKeys(box);
        })) << "the box never had the keys";
        desktop::key(Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return !box || !box->isVisible(); }));
        ASSERT_TRUE(drain(m_window));
        EXPECT_FALSE(m_ended);
        EXPECT_NE(cell(1, 3), nullptr);
    }
    ASSERT_NO_FATAL_FAILURE(pressKey(m_window, Qt::Key_Escape));
    ASSERT_TRUE(waitFor([&] { return cell(1, 3) == nullptr; }));
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
    const auto all = advices();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(rt::test::packed(all[1].QtySold), 12.5);
    EXPECT_EQ(rt::test::packed(all[1].Destroyed), 0);
}

// Editing a stored advice: the others of the line are counted, the advice itself is not.
TEST_F(SalesAdvices, AChangedAdviceIsCappedAtTheLineLessItsOtherAdvices)
{
    start([] {
        addNote({"D1", 100, {{60, 0, 0, 600}, {20, 0, 10, 200}}});
        SALESADVICE();
        closeFiles();
    });
    ASSERT_TRUE(waitOpen(2));
    m_window->post(rt::Event::Accepted, 4);   // the first advice, sold 60
    ASSERT_TRUE(waitFor([&] { return cell(1, 2) != nullptr; }));
    type(1, 2, "75");   // 100 less the other's 30 leaves 70
    press(1, 2, Qt::Key_Tab);
    EXPECT_TRUE(boxShown("Quantity Problems!"));
    EXPECT_TRUE(shows(1, 2, QStringLiteral("70.000"))) << shown(1, 2).toStdString();
    press(1, 3, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return cell(1, 2) == nullptr; }));
    EXPECT_EQ(rt::test::packed(advices()[0].QtySold), 70);
    EXPECT_EQ(rt::test::packed(advices()[0].SalesIncome), 600);   // the price cell was not passed
    // The line and its note follow the advice as it is written, not when the window closes.
    EXPECT_EQ(rt::test::packed(lines()[0].QtySold), 90);
    EXPECT_EQ(rt::test::packed(notes()[0].TotalSales), 800);
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

TEST_F(SalesAdvices, TheAdvicesOfACompleteNoteAreNeitherAddedChangedNorDeleted)
{
    const struct
    {
        int button;
        const char *note;
    } cases[] = {{3, "C3"}, {4, "C4"}, {5, "C5"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        m_ended = false;
        m_window = nullptr;
        const int before = m_boxes.count();
        const size_t stored = advices().size();
        start([&c] {
            addNote({c.note, 100, {{60, 0, 0, 600}}, false, true, 123});
            SALESADVICE();
            closeFiles();
        });
        ASSERT_TRUE(waitOpen(1));
        m_window->post(rt::Event::Accepted, c.button);
        ASSERT_TRUE(waitEnded());
        ASSERT_EQ(m_boxes.count(), before + 1);
        EXPECT_EQ(m_boxes.shown().back(), "Warning: Delivery completed, cannot edit");
        EXPECT_EQ(advices().size(), stored + 1);   // the one this note was given
        // Nothing changed, so nothing was re-posted.
        EXPECT_EQ(rt::test::packed(notes().back().TotalSales), 123);
    }
}

// PRODSALESADVICES: number 2, lines 7, advices 8, Insert 9, Edit 10, Delete 11.
TEST_F(SalesAdvices, ProductSalesRepostsTheNoteAsSoonAsARowIsSavedAndLeavesExportNotesAlone)
{
    start([] {
        addNote({"D1", 100, {{60, 0, 0, 600}}});
        addNote({"E1", 50, {{50, 0, 0, 500}}, true});
        closeFiles();
        PRODSALESADVICES();
    });
    ASSERT_TRUE(waitOpen(0));
    m_window->setValue(2, QStringLiteral("D1"));
    m_window->post(rt::Event::Accepted, 2);
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(7) == 1 && m_window->rowCount(8) == 1; }));
    EXPECT_TRUE(m_window->isEnabled(9));
    m_window->post(rt::Event::Accepted, 9);
    ASSERT_TRUE(waitFor([&] { return shown(8, 1) == "40.000"; })) << shown(8, 1).toStdString();
    type(8, 1, "10");
    press(8, 1, Qt::Key_Tab);
    press(8, 2, Qt::Key_Tab);
    type(8, 4, "4");
    press(8, 4, Qt::Key_Tab);
    press(8, 5, Qt::Key_Return);
    // The line shows the new advice at once: sold 70, total sales 640.
    ASSERT_TRUE(waitFor([&] { return m_window->displayedRow(7, 1).value(8).trimmed() == "70.000"; }))
        << m_window->displayedRow(7, 1).join('|').toStdString();
    EXPECT_EQ(m_window->displayedRow(7, 1).value(11).trimmed(), "640.00");
    EXPECT_EQ(rt::test::packed(lines()[0].QtySold), 70);

    // An export note is shown and takes no change.
    m_window->setValue(2, QStringLiteral("E1"));
    m_window->post(rt::Event::Accepted, 2);
    ASSERT_TRUE(waitFor([&] { return m_window->displayedRow(7, 1).value(7).trimmed() == "50.000"; }));
    settle();
    for (int c : {9, 10, 11})
        EXPECT_FALSE(m_window->isEnabled(c)) << c;
    m_window->post(rt::Event::Accepted, 9);
    settle();
    EXPECT_EQ(cell(8, 1), nullptr);
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(advices().size(), 3u);
}

// A large farm's year on one line: 10,000,000.500 kg sold for 100,000,005.00. The advices of the
// line and the lines and advices of Product Sales show every figure whole, neither "#" nor cut.
TEST_F(SalesAdvices, TheSalesOfALargeFarmsYearShowWhole)
{
    start([] {
        addNote({"Y1", 10000000.5, {{10000000.5, 0, 0, 100000005.00, 10}}});
        SALESADVICE();
        closeFiles();
    });
    ASSERT_TRUE(waitOpen(1));
    settle();
    EXPECT_EQ(m_window->displayedRow(1, 1).value(2).trimmed(), "10,000,000.500");
    QStringList cut = rt::test::cutCells(*m_window, 1);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());

    m_ended = false;
    m_window = nullptr;
    start([] { PRODSALESADVICES(); });
    ASSERT_TRUE(waitOpen(0));
    m_window->setValue(2, QStringLiteral("Y1"));
    m_window->post(rt::Event::Accepted, 2);
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(7) == 1 && m_window->rowCount(8) == 1; }));
    settle();
    for (const int list : {7, 8}) {
        cut = rt::test::cutCells(*m_window, list);
        EXPECT_TRUE(cut.isEmpty()) << "list " << list << ": " << cut.join(QLatin1Char('\n')).toStdString();
    }
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// EXPORTDESTROYED: list 1, Edit 4; the destroyed column is 2.
TEST_F(SalesAdvices, DestroyedProduceSellsTheRestAtTheIncomesPrice)
{
    start([] {
        addNote({"X1", 100, {{90, 0, 10, 450}}, true});
        EXPORTDESTROYED();
        closeFiles();
    });
    ASSERT_TRUE(waitOpen(1));
    m_window->post(rt::Event::Accepted, 4);
    ASSERT_TRUE(waitFor([&] { return cell(1, 2) != nullptr; }));
    type(1, 2, "95");
    press(1, 2, Qt::Key_Return);
    EXPECT_TRUE(boxShown("Probably a typing error!"));
    EXPECT_TRUE(shows(1, 2, QStringLiteral("90.000"))) << shown(1, 2).toStdString();
    type(1, 2, "20");
    press(1, 2, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return cell(1, 2) == nullptr; }));
    EXPECT_EQ(m_window->displayedRow(1, 1).value(1).trimmed(), "70.000");
    EXPECT_EQ(m_window->displayedRow(1, 1).value(5).trimmed(), "6.43");
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
    const MrSAdvRecord a = advices()[0];
    EXPECT_EQ(rt::test::packed(a.QtySold), 70);
    EXPECT_EQ(rt::test::packed(a.Destroyed), 20);
    EXPECT_DOUBLE_EQ(rt::test::packed(a.PriceSold), 450.0 / 70);
    EXPECT_EQ(rt::test::packed(lines()[0].Destroyed), 20);   // re-posted on closing
}

class RejectedProduce : public SalesAdvices
{
protected:
    // Two lines of an export note: line 1 loaded 100 with rejected 2, line 2 loaded 40 with
    // rejected 5, each with one advice; then line 1 rejects `first` and line 2 `second`, and
    // the change is carried as the window's Close carries it.
    RejectedOutcome carry(double first, double second, const RejectedTransfer *transfer, const char *number = "X1")
    {
        RejectedOutcome outcome = RejectedOutcome::Failed;
        m_ended = false;
        start([&] {
            addNote({number, 100, {{98, 0, 2, 980}}, true});
            const quint32 note = DELNH().HAutoNumber;
            ACCESS_MrDelND().primeRecord();
            setText(DELND().DNNumber, number);
            DELND().HAutoNumber = DELNH().HAutoNumber;
            DELND().QtyLoaded = 40;
            DELND().CropNumber = 2;
            ASSERT_TRUE(ACCESS_MrDelND().insert());
            ACCESS_MrSAdv().primeRecord();
            setText(SADV().DNNumber, number);
            SADV().ItemAutoNumber = DELND().ItemAutoNumber;
            SADV().QtySold = 35;
            SADV().ExportRejected = 5;
            SADV().SalesIncome = 350;
            ASSERT_TRUE(ACCESS_MrSAdv().insert());
            ASSERT_TRUE(REPOSTONESALESADVICE());
            std::vector<RejectedAtOpening> opening;
            ACCESS_MrDelND().file().set(DELND_ITEMAUTONUMBERKEY);
            while (ACCESS_MrDelND().next())
                if (DELND().HAutoNumber == note)
                    opening.push_back({DELND().ItemAutoNumber, DELND().ExportRejected, DELND().LandNumber,
                                   DELND().FarmNumber, DELND().StoreNumber, DELND().CropNumber,
                                   DELND().VarietyNumber, DELND().GradeNumber, DELND().PackNumber});
            for (const RejectedAtOpening &entry : opening) {
                DELND().ItemAutoNumber = entry.itemAutoNumber;
                ASSERT_TRUE(ACCESS_MrDelND().fetch(DELND_ITEMAUTONUMBERKEY));
                DELND().ExportRejected = entry.itemAutoNumber == opening[0].itemAutoNumber ? first : second;
                ASSERT_TRUE(ACCESS_MrDelND().update());
            }
            outcome = carryRejected(opening, transfer);
            closeFiles();
        });
        EXPECT_TRUE(waitEnded());
        return outcome;
    }
};

TEST_F(RejectedProduce, ARiseIsCarriedIntoTheFirstAdviceAndALoweringToo)
{
    ASSERT_EQ(carry(5, 2, nullptr), RejectedOutcome::Done);
    const auto a = advices();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(rt::test::packed(a[0].ExportRejected), 5);   // 2 + 3
    EXPECT_EQ(rt::test::packed(a[0].QtySold), 95);
    EXPECT_DOUBLE_EQ(rt::test::packed(a[0].PriceSold), 980.0 / 95);
    EXPECT_EQ(rt::test::packed(a[1].ExportRejected), 2);   // 5 - 3
    EXPECT_EQ(rt::test::packed(a[1].QtySold), 38);
    EXPECT_EQ(notes().size(), 1u);       // no note without the transfer
    const auto l = lines();
    EXPECT_EQ(rt::test::packed(l[0].QtyLoaded), 100);
    EXPECT_EQ(rt::test::packed(l[0].ExportRejected), 5);   // re-posted from the advices
}

TEST_F(RejectedProduce, TheTransferTakesOnlyTheRiseToANewNote)
{
    RejectedTransfer to;
    to.dnNumber = QStringLiteral("INT9");
    to.date = 80000;
    to.marketNumber = 3;
    to.agentNumber = 4;
    ASSERT_EQ(carry(5, 2, &to), RejectedOutcome::Done);
    const auto l = lines();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(rt::test::packed(l[0].QtyLoaded), 97);   // the rise of 3 went to the new note
    EXPECT_EQ(rt::test::packed(l[1].QtyLoaded), 40);   // a lowering moves nothing
    EXPECT_EQ(text(l[2].DNNumber), "INT9");
    EXPECT_EQ(rt::test::packed(l[2].QtyLoaded), 3);
    EXPECT_EQ(rt::test::packed(l[2].LandNumber), 7u);
    EXPECT_EQ(rt::test::packed(l[2].CropNumber), 1u);
    EXPECT_EQ(rt::test::packed(l[2].PackNumber), 1u);
    EXPECT_EQ(rt::test::packed(l[2].DNDate), 80000);
    const auto n = notes();
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(text(n[1].DNNumber), "INT9");
    EXPECT_EQ(rt::test::packed(n[1].MarketNumber), 3);
    EXPECT_EQ(rt::test::packed(n[1].AgentNumber), 4u);
    EXPECT_EQ(rt::test::packed(l[2].HAutoNumber), rt::test::packed(n[1].HAutoNumber));
    EXPECT_EQ(rt::test::packed(n[1].UnitsLoaded), 3);   // re-posted
    EXPECT_EQ(rt::test::packed(n[0].UnitsLoaded), 137);
    // What moved is counted once: each line's loaded quantity is what it sold and rejected, the
    // rise (2 -> 5) and the lowering (5 -> 2) alike.
    const struct
    {
        double loaded, sold, rejected;
    } stayed[] = {{97, 95, 2}, {40, 38, 2}};
    const auto a = advices();
    ASSERT_EQ(a.size(), 2u);
    for (size_t i = 0; i < std::size(stayed); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rt::test::packed(l[i].QtyLoaded), stayed[i].loaded);
        EXPECT_EQ(rt::test::packed(l[i].QtySold), stayed[i].sold);
        EXPECT_EQ(rt::test::packed(l[i].ExportRejected), stayed[i].rejected);
        EXPECT_EQ(rt::test::packed(l[i].QtyShort), 0);
        EXPECT_EQ(rt::test::packed(a[i].QtySold), stayed[i].sold);
        EXPECT_EQ(rt::test::packed(a[i].ExportRejected), stayed[i].rejected);
    }
    EXPECT_EQ(rt::test::packed(n[0].UnitsSold), 133);
}

TEST_F(RejectedProduce, ATransferToANumberInUseOrNoNumberWritesNothing)
{
    const struct
    {
        const char *note, *transfer;
        RejectedOutcome outcome;
    } cases[] = {{"X1", "X1", RejectedOutcome::NumberTaken}, {"X2", "  ", RejectedOutcome::NumberBlank}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].note);
        RejectedTransfer to;
        to.dnNumber = QString::fromLatin1(cases[i].transfer);
        EXPECT_EQ(carry(5, 5, &to, cases[i].note), cases[i].outcome);
        EXPECT_EQ(notes().size(), i + 1);
        EXPECT_EQ(rt::test::packed(advices()[2 * i].ExportRejected), 2);
        EXPECT_EQ(rt::test::packed(lines()[2 * i].QtyLoaded), 100);
        EXPECT_EQ(rt::test::packed(lines()[2 * i + 1].QtyLoaded), 40);
    }
}

} // namespace
