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
#include "runtime/records/recordfile.h"
#include "runtime/ui/window.h"

namespace {

using zrv01::FileId;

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
    for (quint32 h : {1u, 2u})
        add<MrDelNHRecord>(FileId::MrDelNH, [h](MrDelNHRecord &r) {
            r.HAutoNumber = h;
            mdtest::setText(r.DNNumber, h == 1 ? "N1" : "N2");
            r.AgentNumber = h;
        });
    const struct { quint32 note, grade; double loaded, sold, destroyed, rejected, shortQty, income; } lines[] = {
        {1, g1, 100, 80, 10, 5, 5, 800}, {2, g1, 4, 4, 0, 0, 0, 40}, {1, g2, 2, 2, 0, 0, 0, 30}};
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
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(work) == 2; }));
    settle();
    // Grade G1: AG1's line counts its rejects as destroyed and averages over sold plus
    // destroyed (800 / 95); the mass is the units loaded times 12.5.
    EXPECT_EQ(m_window->displayedRow(work, 1),
              (QStringList{"AG1", "1,250", "0.640", "100.000", "80.000", "15.000", "5.000", "8.42", "800.00"}));
    EXPECT_EQ(m_window->displayedRow(work, 2),
              (QStringList{"AG2", "50", "0.800", "4.000", "4.000", "", "", "10.00", "40.00"}));
    // Produced, Sales / Unit (no units planted), Sales, Loaded, Sold, Destroyed, Short.
    const QStringList grade{total(1), total(2), total(3), total(4), total(5), total(6), total(7)};
    EXPECT_EQ(grade, (QStringList{"1,300", "", "840.00", "104.000", "84.000", "15.000", "5.000"}));

    // The tab "All": every row of the crop.
    m_window->setValue(m_window->number(QStringLiteral("?CurrentTab")), 2);
    m_window->post(rt::Event::NewSelection, m_window->number(QStringLiteral("?CurrentTab")));
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(work) == 3; }));
    settle();
    EXPECT_EQ(total(1), "1,325");
    EXPECT_EQ(total(3), "870.00");

    m_window->post(rt::Event::Accepted, m_window->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

} // namespace
