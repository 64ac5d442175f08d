// The reconciliation windows offscreen, as a user goes through them: Print waits for a row, a new
// reconciliation links a ticked line from the tick list, Cancel is refused once a line is linked,
// OK keeps it with its amount due, and Delete lets the line go.
#include <QPointer>
#include <QWidget>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/tradefiles.h"
#include "ownrecords.h"
#include "production/productionprocedures.h"
#include "productionfixture.h"
#include "runtime/core/decimal.h"
#include "runtime/testsupport/packed.h"
#include "runtime/ui/window.h"

namespace {

using prodtest::FileId;

// EDITRECON's controls (see editrecon.cpp).
enum FormControl : int { TransportCode = 4, TransporterName = 5, AmountDue = 9, Lines = 14, Notes = 15,
                         Reconcile = 22, Ok = 24, Cancel = 25 };

class ReconWindows : public mdtest::MasterTest
{
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        auto t = prodtest::blank<MrTransRecord>(FileId::MrTrans);
        t.TransportNumber = 1;
        prodtest::putText(t.TransportCode, "T1");
        prodtest::putText(t.Name, "Swift Haulage");
        prodtest::add(FileId::MrTrans, t);
        auto n = prodtest::blank<MrDelNHRecord>(FileId::MrDelNH);
        n.HAutoNumber = 1;
        prodtest::putText(n.DNNumber, "D1");
        n.TransportNumber = 1;
        prodtest::add(FileId::MrDelNH, n);
        for (const auto &[item, transport] : {std::pair{1, 100.0}, {2, 40.0}}) {
            auto l = prodtest::blank<MrDelNDRecord>(FileId::MrDelND);
            l.ItemAutoNumber = item;
            l.HAutoNumber = 1;
            prodtest::putText(l.DNNumber, "D1");
            l.QtyLoaded = 10;
            l.TransportCosts = transport;
            l.TransportVAT = 15;
            prodtest::add(FileId::MrDelND, l);
        }
        auto note = prodtest::blank<MrDNNoteRecord>(FileId::MrDNNote);
        note.HAutoNumber = 1;
        prodtest::putText(note.NoteCode, "FU");
        prodtest::putMoney(note.Amount, "-20.00");
        prodtest::add(FileId::MrDNNote, note);
        logIn({{"ReconcileTransport", "11111"}});
    }
    void put(rt::Window *w, int control, const QVariant &value)
    {
        w->setValue(control, value);
        w->post(rt::Event::Selected, control);
        w->post(rt::Event::Accepted, control);
        settle();
    }
    bool nestedOpens(int before) { return waitFor([&] { return m_opened > before && m_last->isOpen(); }); }
    bool closes(rt::Window *window, int control)
    {
        const QPointer<QWidget> widget = window->widget();
        window->post(rt::Event::Accepted, control);
        const bool gone = waitFor([&] { return widget.isNull() || !widget->isVisible(); });
        settle();
        return gone;
    }
    static int button(rt::Window *w, const QString &text)
    {
        for (int c = 1; c <= w->lastControl(); ++c)
            if (w->type(c) == rt::ControlType::Button && w->text(c) == text)
                return c;
        return 0;
    }
    static std::vector<qint32> links()
    {
        std::vector<qint32> out;
        for (const MrDelNDRecord &l : prodtest::all<MrDelNDRecord>(FileId::MrDelND))
            out.push_back(rt::test::packed(l.ReconNumber));
        return out;
    }
};

TEST_F(ReconWindows, ANewReconciliationLinksTheTickedLineAndOnlyOkClosesIt)
{
    mdtest::MessageBoxes boxes(QStringLiteral("&Yes"));
    start([] { RECONCILETRANSPORT(); });
    ASSERT_TRUE(waitOpen(0));
    const int print = button(m_window, QStringLiteral("&Print"));
    ASSERT_NE(print, 0);
    EXPECT_FALSE(m_window->isEnabled(print));

    m_window->post(rt::Event::Accepted, m_window->number("?Insert:3"));
    ASSERT_TRUE(nestedOpens(1));
    rt::Window *form = m_last;
    put(form, TransportCode, QStringLiteral("t1"));
    EXPECT_EQ(form->value(TransporterName).toString(), QStringLiteral("Swift Haulage"));

    int opened = m_opened;
    form->post(rt::Event::Accepted, Reconcile);
    ASSERT_TRUE(nestedOpens(opened));
    rt::Window *ticks = m_last;
    ASSERT_TRUE(waitFor([&] { return ticks->rowCount(1) == 2; }));
    ticks->post(rt::Event::Accepted, button(ticks, QStringLiteral("&Reconcile")));
    settle();
    ASSERT_TRUE(closes(ticks, button(ticks, QStringLiteral("Close"))));
    ASSERT_TRUE(waitFor([&] { return form->rowCount(Lines) == 1; }));
    // 100 + 15 and the note's -20.00.
    EXPECT_EQ(form->value(AmountDue).value<rt::Decimal>().toString(), QStringLiteral("95.00"));
    EXPECT_EQ(form->rowCount(Notes), 1);
    EXPECT_EQ(links(), (std::vector<qint32>{1, 0}));

    // Lines are linked: Cancel says so and the form stays.
    form->post(rt::Event::Accepted, Cancel);
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
    settle();
    EXPECT_TRUE(form->isOpen());
    ASSERT_TRUE(closes(form, Ok));
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(listControl()) == 1; }));
    EXPECT_TRUE(m_window->isEnabled(print));
    const auto stored = prodtest::all<MrReconRecord>(FileId::MrRecon);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(prodtest::money(stored[0].AmountDue), QStringLiteral("95.00"));

    // Delete, confirmed: the line is free again.
    m_window->post(rt::Event::Accepted, m_window->number("?Delete:3"));
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(listControl()) == 0; }));
    EXPECT_EQ(links(), (std::vector<qint32>{0, 0}));
    EXPECT_FALSE(m_window->isEnabled(print));
}

} // namespace
