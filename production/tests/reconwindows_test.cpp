// The reconciliation windows offscreen, as a user goes through them: Print waits for a row, a new
// reconciliation links a ticked line from the tick list, Cancel is refused once a line is linked,
// OK keeps it with its amount due, and Delete lets the line go; one its thread leaves lets its lines
// go and keeps its number, and a Delete takes only the lines it read before asking.
#include <initializer_list>
#include <utility>

#include <QDir>
#include <QPointer>
#include <QWidget>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/tradefiles.h"
#include "ownrecords.h"
#include "production/productionprocedures.h"
#include "productionfixture.h"
#include "runtime/core/decimal.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/integrity.h"
#include "runtime/testsupport/packed.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"

namespace {

using prodtest::FileId;

// EDITRECON's controls (see editrecon.cpp).
enum FormControl : int { Number = 2, TransportCode = 4, TransporterName = 5, AmountDue = 9, Lines = 14, Notes = 15,
                         Reconcile = 22, Ok = 24, Cancel = 25 };

class ReconWindows : public mdtest::MasterTest
{
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        addTransporterWithNote(1, "T1", "Swift Haulage", "D1", {{1, 100.0}, {2, 40.0}});
        auto note = prodtest::blank<MrDNNoteRecord>(FileId::MrDNNote);
        note.HAutoNumber = 1;
        prodtest::putText(note.NoteCode, "FU");
        prodtest::putMoney(note.Amount, "-20.00");
        prodtest::add(FileId::MrDNNote, note);
        logIn({{"ReconcileTransport", "11111"}});
    }
    // Transporter `number` with a delivery note of the same number, `dn`, and its lines (auto-number,
    // transport), each loaded 10 with 15.00 VAT on its transport.
    static void addTransporterWithNote(quint32 number, const char *code, const char *name, const char *dn,
                                       std::initializer_list<std::pair<int, double>> lines)
    {
        auto t = prodtest::blank<MrTransRecord>(FileId::MrTrans);
        t.TransportNumber = number;
        prodtest::putText(t.TransportCode, code);
        prodtest::putText(t.Name, name);
        prodtest::add(FileId::MrTrans, t);
        auto n = prodtest::blank<MrDelNHRecord>(FileId::MrDelNH);
        n.HAutoNumber = number;
        prodtest::putText(n.DNNumber, dn);
        n.TransportNumber = number;
        prodtest::add(FileId::MrDelNH, n);
        for (const auto &[item, transport] : lines) {
            auto l = prodtest::blank<MrDelNDRecord>(FileId::MrDelND);
            l.ItemAutoNumber = item;
            l.HAutoNumber = number;
            prodtest::putText(l.DNNumber, dn);
            l.QtyLoaded = 10;
            l.TransportCosts = transport;
            l.TransportVAT = 15;
            prodtest::add(FileId::MrDelND, l);
        }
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
    // Opens a new reconciliation of `transporter` from the list, and links the first line its
    // tick list offers when `link`; the form, or nullptr.
    rt::Window *newReconciliation(const QString &transporter, bool link)
    {
        const int before = m_opened;
        m_window->post(rt::Event::Accepted, m_window->number("?Insert:3"));
        if (!nestedOpens(before))
            return nullptr;
        rt::Window *form = m_last;
        put(form, TransportCode, transporter);
        const int opened = m_opened;
        form->post(rt::Event::Accepted, Reconcile);
        if (!nestedOpens(opened))
            return nullptr;
        rt::Window *ticks = m_last;
        if (!waitFor([&] { return ticks->rowCount(1) > 0; }))
            return nullptr;
        if (link) {
            ticks->post(rt::Event::Accepted, button(ticks, QStringLiteral("&Reconcile")));
            settle();
        }
        return closes(ticks, button(ticks, QStringLiteral("Close"))) && back(form) ? form : nullptr;
    }
    static void otherStationWrites(const char *sql)
    {
        EXPECT_EQ(rt::test::runAsAnotherStation(QDir::current().filePath(rt::dataSetDatabaseName()), sql), QString());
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

// The tick list says whose lines it offers: its caption names the reconciliation's transporter, in
// each language.
TEST_F(ReconWindows, TheTickListIsTitledWithItsTransporter)
{
    addTransporterWithNote(2, "T2", "Other Haulage", "D2", {{3, 60.0}});
    const struct { qint16 language; const char *transporter; const char *caption; } cases[] = {
        {1, "t1", "Reconcile Deliveries for (T1) Swift Haulage"},
        {2, "t2", "Stem aflewerings af vir (T2) Other Haulage"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        showIn(c.language);
        m_ended = false;
        start([] { RECONCILETRANSPORT(); });
        ASSERT_TRUE(waitOpen(0));
        rt::Window *list = m_window;
        const int before = m_opened;
        list->post(rt::Event::Accepted, list->number("?Insert:3"));
        ASSERT_TRUE(nestedOpens(before));
        rt::Window *form = m_last;
        put(form, TransportCode, QString::fromLatin1(c.transporter));
        const int opened = m_opened;
        form->post(rt::Event::Accepted, Reconcile);
        ASSERT_TRUE(nestedOpens(opened));
        rt::Window *ticks = m_last;
        ASSERT_TRUE(waitFor([&] { return ticks->rowCount(1) > 0; }));
        EXPECT_EQ(ticks->caption(), QString::fromUtf8(c.caption));
        ticks->post(rt::Event::CloseWindow, 0);
        ASSERT_TRUE(back(form));
        form->post(rt::Event::Accepted, Cancel);
        ASSERT_TRUE(back(list));
        list->post(rt::Event::Accepted, list->number("?Close"));
        ASSERT_TRUE(waitEnded());
    }
}

// A new reconciliation of T1 links line 1; its thread then ends without OK or Cancel (as Exit
// ends it while the form refuses to close). It goes through its delete rule: line 1 is free again,
// and its number is not given again, so the next reconciliation, of T2, is number 2 and holds none
// of the first one's lines.
TEST_F(ReconWindows, AReconciliationLeftByItsThreadLetsItsLinesGoAndKeepsItsNumber)
{
    addTransporterWithNote(2, "T2", "Other Haulage", "D2", {{3, 60.0}});
    mdtest::MessageBoxes boxes(QStringLiteral("&Yes"));
    start([] { RECONCILETRANSPORT(); });
    ASSERT_TRUE(waitOpen(0));
    rt::Window *form = newReconciliation(QStringLiteral("t1"), true);
    ASSERT_TRUE(form);
    ASSERT_TRUE(waitFor([&] { return form->rowCount(Lines) == 1; }));
    EXPECT_EQ(form->value(Number).toLongLong(), 1);
    EXPECT_EQ(links(), (std::vector<qint32>{1, 0, 0}));
    for (const int thread : rt::ProcedureThreads::threadNumbers())
        rt::ProcedureThreads::requestEnd(thread);
    ASSERT_TRUE(waitEnded());
    EXPECT_TRUE(prodtest::all<MrReconRecord>(FileId::MrRecon).empty());
    EXPECT_EQ(links(), (std::vector<qint32>{0, 0, 0}));

    m_ended = false;
    start([] { RECONCILETRANSPORT(); });
    ASSERT_TRUE(waitOpen(0));
    form = newReconciliation(QStringLiteral("t2"), false);
    ASSERT_TRUE(form);
    settle();
    EXPECT_EQ(form->value(Number).toLongLong(), 2);
    EXPECT_EQ(form->rowCount(Lines), 0);
    EXPECT_EQ(links(), (std::vector<qint32>{0, 0, 0}));
    form->post(rt::Event::Accepted, Cancel);
    ASSERT_TRUE(back(m_window));
    EXPECT_TRUE(prodtest::all<MrReconRecord>(FileId::MrRecon).empty());
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// Reconciliation 1 links line 1. Its Delete asks; while the question is up another station links
// line 2 to it too. Yes deletes nothing and says why, naming the lines: both lines stay linked. Asked again, with both
// read, it goes and both are free.
TEST_F(ReconWindows, TheListsDeleteLeavesALineLinkedWhileItWasAsked)
{
    auto r = prodtest::blank<MrReconRecord>(FileId::MrRecon);
    r.ReconNumber = 1;
    r.TransportNumber = 1;
    prodtest::add(FileId::MrRecon, r);
    otherStationWrites("UPDATE MRDELND SET ReconNumber = 1 WHERE ItemAutoNumber = 1");
    mdtest::MessageBoxes boxes(QStringLiteral("&Yes"));
    bool linked = false;
    boxes.setOnShown([&](const QString &box) {
        if (!linked && box.contains(QStringLiteral("DELETE"))) {
            linked = true;
            otherStationWrites("UPDATE MRDELND SET ReconNumber = 1 WHERE ItemAutoNumber = 2");
        }
    });
    start([] { RECONCILETRANSPORT(); });
    ASSERT_TRUE(waitOpen(1));
    m_window->post(rt::Event::Accepted, m_window->number("?Delete:3"));
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 2; }));
    ASSERT_TRUE(drain(m_window));
    EXPECT_TRUE(linked);
    // Said whole in the user's words, naming the lines that hold it, never as a transaction's error.
    EXPECT_EQ(boxes.shown().last(),
              QStringLiteral("Warning!: The records that go with this record (lines of delivery note D1) were changed at "
                             "another window or station since they were read. Nothing was deleted: look at the record "
                             "again and try again."));
    EXPECT_EQ(prodtest::all<MrReconRecord>(FileId::MrRecon).size(), 1u);
    EXPECT_EQ(links(), (std::vector<qint32>{1, 1}));

    m_window->post(rt::Event::Accepted, m_window->number("?Delete:3"));
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(listControl()) == 0; }));
    EXPECT_EQ(links(), (std::vector<qint32>{0, 0}));
    EXPECT_EQ(boxes.count(), 3);
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

} // namespace
