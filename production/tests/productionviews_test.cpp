// The crop production view over the real files, offscreen: the work rows of the highlighted grade
// with the crop view's figures, the totals beside them, and the tab that shows the whole crop.
#include <QTest>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "cropdata.h"
#include "masterdatafixture.h"
#include "production/productionprocedures.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/window.h"

namespace {

using zrv01::FileId;

// Adds one record through a file object bound to a local record, so shared buffers such as GRADE()
// are not used. `fill` has to run after clearBuffer, which would wipe what it sets. A failure is
// reported with the file's label and error text, and ends this helper but not its caller.
template<typename Record, typename Fill>
void add(FileId id, Fill fill)
{
    Record rec;
    rt::RecordFile f(zrv01::fileDecl(id), &rec);
    ASSERT_TRUE(f.open());
    f.clearBuffer();
    fill(rec);
    ASSERT_TRUE(f.add()) << f.label().toStdString() << " " << f.errorText().toStdString();
}

// Apples with grades G1 and G2; agents AG1 and AG2 deliver G1 to market, AG1 also G2.
void addData()
{
    const quint32 apples = mdtest::addCrop("AP", "Apples");
    mdtest::addGrade("G1", "Grade one", apples);
    // Read at once, because the next addGrade puts G2 into the same shared buffer.
    const quint32 g1 = GRADE().GradeNumber;
    mdtest::addGrade("G2", "Grade two", apples);
    const quint32 g2 = GRADE().GradeNumber;
    for (quint32 a : {1u, 2u})
        add<MrAgentRecord>(FileId::MrAgent, [a](MrAgentRecord &r) {
            r.AgentNumber = a;
            mdtest::setText(r.AgentCode, a == 1 ? "AG1" : "AG2");
        });
    add<MrPackRecord>(FileId::MrPack, [](MrPackRecord &r) {
        r.PackNumber = 1;
        mdtest::setText(r.PackCode, "P1");
        r.Units = 12.5;
    });
    // Note h goes to agent h, so a delivery line reaches its agent through its note number.
    for (quint32 h : {1u, 2u})
        add<MrDelNHRecord>(FileId::MrDelNH, [h](MrDelNHRecord &r) {
            r.HAutoNumber = h;
            mdtest::setText(r.DNNumber, h == 1 ? "N1" : "N2");
            r.AgentNumber = h;
        });
    // In the first line the parts add up to the load: 80 sold + 10 destroyed + 5 rejected + 5
    // short = 100. The other two lines are sold in full.
    const struct { quint32 note, grade; double loaded, sold, destroyed, rejected, shortQty, income; } lines[] = {
        {1, g1, 100, 80, 10, 5, 5, 800}, {2, g1, 4, 4, 0, 0, 0, 40}, {1, g2, 2, 2, 0, 0, 0, 30}};
    // Item numbers run on from 1 to 3 over all the notes and do not restart for each one.
    qint32 item = 0;
    for (const auto &l : lines)
        add<MrDelNDRecord>(FileId::MrDelND, [&](MrDelNDRecord &r) {
            r.HAutoNumber = l.note;
            r.ItemAutoNumber = ++item;
            r.CropNumber = apples;
            r.GradeNumber = l.grade;
            r.PackNumber = 1;
            r.QtyLoaded = l.loaded;
            r.QtySold = l.sold;
            r.Destroyed = l.destroyed;
            r.ExportRejected = l.rejected;
            r.QtyShort = l.shortQty;
            r.SalesIncome = l.income;
        });
}

class ProductionViews : public mdtest::MasterTest
{
protected:
    // Reads the window's text for the control ?Total1, ?Total2 and so on, so it needs an open
    // window. Trimming lets a blank total compare equal to an empty string.
    QString total(int n) const { return m_window->text(m_window->number(QStringLiteral("?Total%1").arg(n))).trimmed(); }
};

TEST_F(ProductionViews, TheCropViewShowsTheRowsOfTheGradeOrOfTheWholeCropWithTheirTotals)
{
    logIn({});
    start([] {
        addData();
        CROPPRODUCTION();
    });
    ASSERT_TRUE(waitOpen(1));
    const int work = m_window->number(QStringLiteral("?List:3"));
    // The rows are waited for, since an open window need not have filled its list yet.
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(work) == 2; }));
    settle();
    // Grade G1: AG1's line counts its rejects as destroyed and averages over sold plus
    // destroyed (800 / 95); the mass is the units loaded times 12.5.
    EXPECT_EQ(m_window->displayedRow(work, 1),
              (QStringList{"AG1", "1,250", "0.640", "100.000", "80.000", "15.000", "5.000", "8.42", "800.00"}));
    // The mass is 4 x 12.5 = 50, the income per mass 40 / 50 = 0.800 and the average 40 / 4 =
    // 10.00; in the row above, 800 / 1,250 gives 0.640. Zero quantities show as empty cells, not
    // as 0.000.
    EXPECT_EQ(m_window->displayedRow(work, 2),
              (QStringList{"AG2", "50", "0.800", "4.000", "4.000", "", "", "10.00", "40.00"}));
    // Produced, Sales / Unit (no units planted), Sales, Loaded, Sold, Destroyed, Short.
    const QStringList grade{total(1), total(2), total(3), total(4), total(5), total(6), total(7)};
    // Both agents' rows summed: 1,250 + 50 produced, 800 + 40 sales, 100 + 4 loaded, 80 + 4 sold.
    // The line of grade G2 is not in them yet.
    EXPECT_EQ(grade, (QStringList{"1,300", "", "840.00", "104.000", "84.000", "15.000", "5.000"}));

    // The tab "All": every row of the crop.
    m_window->setValue(m_window->number(QStringLiteral("?CurrentTab")), 2);
    // The tab's value is set before the event is posted, so that whoever handles the event finds
    // the new choice.
    m_window->post(rt::Event::NewSelection, m_window->number(QStringLiteral("?CurrentTab")));
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(work) == 3; }));
    settle();
    // G2's line adds 2 x 12.5 = 25 to the 1,300 produced, and its 30.00 income to the 840.00
    // sales.
    EXPECT_EQ(total(1), "1,325");
    EXPECT_EQ(total(3), "870.00");

    m_window->post(rt::Event::Accepted, m_window->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

// Notes dated 31 and 30 days ago and today; the one of today is owed 50.00 more than its sales.
void addNotes()
{
    // The dates are counted back from the current day because the view's opening period is too;
    // fixed dates would drop out of it as time passes.
    const qint32 today = rt::today();
    const struct { quint32 h; qint32 date; double sales; const char *outstanding; } notes[] = {
        {1, today - 31, 100, "100.00"}, {2, today - 30, 200, "150.00"}, {3, today, 300, "-350.00"}};
    for (const auto &n : notes)
        add<MrDelNHRecord>(FileId::MrDelNH, [&n](MrDelNHRecord &r) {
            r.HAutoNumber = n.h;
            mdtest::setText(r.DNNumber, QByteArray::number(1000 + int(n.h)).constData());
            r.DNDate = n.date;
            r.TotalSales = n.sales;
            // The outstanding amount is a packed decimal field, so the text is parsed and packed
            // with 2 decimals into the field's full size. The text must be a valid number, as the
            // result is dereferenced at once.
            ASSERT_TRUE(rt::Decimal::fromString(QString::fromLatin1(n.outstanding))
                            ->toPackedBcd(r.TotalOutstanding, int(sizeof r.TotalOutstanding), 2));
        });
    // Both lines belong to note 2: 10 and 20 loaded, 5 and 10 sold. Notes 1 and 3 have no lines.
    for (qint32 item : {1, 2})
        add<MrDelNDRecord>(FileId::MrDelND, [item](MrDelNDRecord &r) {
            r.HAutoNumber = 2;
            r.ItemAutoNumber = item;
            r.QtyLoaded = 10 * item;
            r.QtySold = 5 * item;
        });
}

TEST_F(ProductionViews, DeliveriesBetweenDatesListTheLast30DaysWithTheirTotals)
{
    logIn({});
    start([] {
        addNotes();
        VIEWDELIVERIESDATES();
    });
    ASSERT_TRUE(waitOpen());
    const int notes = m_window->number(QStringLiteral("?List"));
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(notes) == 2; }));
    settle();
    // Both ends of the period count; the note of 31 days ago does not.
    EXPECT_EQ(m_window->displayedRow(notes, 1).value(0), "1002");
    EXPECT_EQ(m_window->displayedRow(notes, 2).value(0), "1003");
    auto shown = [this](const char *name) {
        return m_window->text(m_window->number(QString::fromLatin1(name))).trimmed();
    };
    // Notes 1002 and 1003: sales 200 + 300, and outstanding 150 - 350 below.
    EXPECT_EQ(shown("?List:Total1"), "500.00");
    EXPECT_EQ(shown("?List:Total3"), "-200.00");   // a negative sum keeps its sign
    // The lines of the highlighted note (the first) and their sums.
    const int lines = m_window->number(QStringLiteral("?List:2"));
    // Nothing is selected here: the list follows the first note, 1002, which is the one with
    // lines.
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(lines) == 2; }));
    settle();
    EXPECT_EQ(shown("?List:2:Total1"), "30.000");
    EXPECT_EQ(shown("?List:2:Total2"), "15.000");

    // A period that ends 31 days ago: only the first note.
    const int end = m_window->number(QStringLiteral("?LOC:ENDDATE"));
    // The start date is set without an event of its own; the Accepted posted for the end date
    // applies both.
    m_window->setValue(m_window->number(QStringLiteral("?LOC:STARTDATE")), qint64(rt::today() - 40));
    m_window->setValue(end, qint64(rt::today() - 31));
    m_window->post(rt::Event::Accepted, end);
    // The old list had two rows, so this wait cannot be met before the new period is applied.
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(notes) == 1; }));
    settle();
    EXPECT_EQ(m_window->displayedRow(notes, 1).value(0), "1001");
    EXPECT_EQ(shown("?List:Total1"), "100.00");
    // Note 1001 has no lines, so the list must lose those of note 1002, and the total turns blank
    // instead of showing zero.
    EXPECT_EQ(m_window->rowCount(lines), 0);
    EXPECT_EQ(shown("?List:2:Total1"), "");

    m_window->post(rt::Event::Accepted, m_window->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

TEST_F(ProductionViews, TheAccountViewLeavesOutSalesAccounts)
{
    logIn({});
    start([] {
        // The accounts differ in type as well as number and code; the one of type 5 is the one the
        // view must leave out.
        const struct { qint32 number; const char *code; quint16 type; } accounts[] = {{1, "COM", 2}, {2, "SAL", 5}};
        for (const auto &a : accounts)
            add<MrAccsRecord>(FileId::MrAccs, [&a](MrAccsRecord &r) {
                r.AccNumber = a.number;
                mdtest::setText(r.AccCode, a.code);
                mdtest::setText(r.Description, a.code);
                r.TypeOfDeduction = a.type;
            });
        // Each account gets a payment, so that one slipping through from SAL would show in the
        // costs and their totals.
        for (qint32 acc : {1, 2})
            add<MrPayCRecord>(FileId::MrPayC, [acc](MrPayCRecord &r) {
                r.PayAutoNumber = acc;
                r.AccNumber = acc;
                r.CostAmount = 10 * acc;
                r.VatPart = 1.5 * acc;
                r.TranDate = rt::today();
            });
        VIEWACCOUNTSDATES();
    });
    ASSERT_TRUE(waitOpen());
    const int accounts = m_window->number(QStringLiteral("?List"));
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(accounts) == 1; }));
    settle();
    EXPECT_EQ(m_window->displayedRow(accounts, 1).value(0), "COM");
    const int costs = m_window->number(QStringLiteral("?List:3"));
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(costs) == 1; }));
    // COM's payment alone: 10.00 and 1.50. With SAL's 20.00 and 3.00 counted in, the totals would
    // be 30.00 and 4.50.
    EXPECT_EQ(m_window->text(m_window->number(QStringLiteral("?List:3:Total1"))).trimmed(), "10.00");
    EXPECT_EQ(m_window->text(m_window->number(QStringLiteral("?List:3:Total2"))).trimmed(), "1.50");
    m_window->post(rt::Event::Accepted, m_window->number(QStringLiteral("?Close")));
    // Posting the event does not wait for it to be handled; this waits until the procedure has
    // ended.
    ASSERT_TRUE(waitEnded());
}

} // namespace
