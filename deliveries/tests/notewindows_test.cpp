// The notes of a delivery note typed through their list and form offscreen (in series, listed in
// code order, one per code, never under a delivery note or note another station deleted), and the
// read-only view of the note's built pallets.
#include <algorithm>
#include <optional>
#include <tuple>

#include <QTreeWidget>

#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/tests/storedreconciliation.h"
#include "deliveries/printouts/notewindows.h"
#include "deliveries/tests/otherstation.h"
#include "masterdata/tests/masterdatafixture.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/references.h"
#include "runtime/testsupport/integrity.h"
#include "runtime/ui/window.h"

using namespace mdtest;

namespace {

namespace form {
constexpr int Code = 2, Qty = 6, Amount = 8, Ok = 10;
}

class NoteWindows : public MasterTest
{
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        logIn({{"DeliveryNoteNotes", "1111"}});
    }
    // A delivery note "N1" and the standard notes A, B and C; the note stays in the buffer.
    static quint32 seed()
    {
        for (rt::FileManager *f : {&ACCESS_MrDelNH(), &ACCESS_MrNotes()})
            EXPECT_TRUE(f->open());
        for (const char *code : {"A", "B", "C"}) {
            ACCESS_MrNotes().primeRecord();
            setText(NOTES().NoteCode, code);
            setText(NOTES().Description, (QByteArray("Note ") + code).constData());
            EXPECT_TRUE(ACCESS_MrNotes().insert());
        }
        ACCESS_MrDelNH().primeRecord();
        setText(DELNH().DNNumber, "N1");
        EXPECT_TRUE(ACCESS_MrDelNH().insert());
        const quint32 note = DELNH().HAutoNumber;
        for (rt::FileManager *f : {&ACCESS_MrDelNH(), &ACCESS_MrNotes()})
            f->close();
        return note;
    }
    // Delivery note N1 with a line linked to transport reconciliation 1 (transport 100.00, VAT
    // 15.00, amount due 115.00).
    static void seedLinkedToReconciliation()
    {
        const quint32 note = seed();
        EXPECT_TRUE(tradetest::addReconciliation(1, 11500));
        EXPECT_TRUE(ACCESS_MrDelND().open());
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = note;
        setText(DELND().DNNumber, "N1");
        DELND().TransportCosts = 100.00;
        DELND().TransportVAT = 15.00;
        DELND().ReconNumber = 1;
        EXPECT_TRUE(ACCESS_MrDelND().insert());
        ACCESS_MrDelND().close();
    }
    // One note typed into the form and saved with OK; the form stays open for the next.
    void typeNote(rt::Window *f, const char *code, const char *amount)
    {
        enter(f, form::Code, QString::fromLatin1(code));
        f->setValue(form::Qty, QVariant::fromValue(rt::Decimal::fromInt(1)));
        f->setValue(form::Amount, QVariant::fromValue(*rt::Decimal::fromString(QString::fromLatin1(amount))));
        f->post(rt::Event::Accepted, form::Ok);
        settle();
    }

    MessageBoxes m_boxes;
};

// A note typed for delivery note N1 while another station (a connection of its own) deletes N1,
// or the standard note A the row names: OK saves nothing and says once, in the user's language,
// which record is gone; the form stays open for another note.
struct NoteParentGone
{
    const char *name;
    const char *sql;
    const char *english;
    const char *afrikaans;
};

class NoteParentDeleted : public NoteWindows, public ::testing::WithParamInterface<std::tuple<NoteParentGone, qint16>>
{
};

TEST_P(NoteParentDeleted, ANoteIsNotSavedUnderARecordAnotherStationDeleted)
{
    const auto [c, language] = GetParam();
    GLO_LANGUAGENO() = language;
    start([] {
        seed();
        DELIVERYNOTENOTES();
    });
    ASSERT_TRUE(waitOpen(0));
    rt::Window *browse = m_window;
    rt::Window *f = open(browse, browse->number(QStringLiteral("?Insert:3")));
    ASSERT_NE(f, nullptr);
    enter(f, form::Code, QStringLiteral("A"));
    f->setValue(form::Amount, QVariant::fromValue(rt::Decimal::fromInt(20)));
    deliverytest::otherStationWrites(c.sql);
    f->post(rt::Event::Accepted, form::Ok);
    const bool told = waitFor([&] { return !m_errors.messages().empty(); });
    settle();
    GLO_LANGUAGENO() = 1;
    ASSERT_TRUE(told) << "the note was saved: " << records(ACCESS_MrDNNote());
    ASSERT_EQ(m_errors.messages().size(), 1u);
    EXPECT_EQ(m_errors.messages()[0].text, QString::fromUtf8(language == 2 ? c.afrikaans : c.english));
    EXPECT_EQ(m_boxes.count(), 0) << m_boxes.shown().join(u'/').toStdString();
    EXPECT_EQ(records(ACCESS_MrDNNote()), 0);
    ASSERT_TRUE(f->isOpen());
    f->post(rt::Event::Accepted, f->number(QStringLiteral("?Cancel")));
    settle();
    browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

INSTANTIATE_TEST_SUITE_P(
    DeliveryNoteOrNote, NoteParentDeleted,
    ::testing::Combine(
        ::testing::Values(NoteParentGone{"delivery_note", "DELETE FROM MRDELNH WHERE DNNumber = 'N1'",
                                         "The delivery note N1 was deleted by another station.",
                                         "Die afleweringsbrief N1 is deur 'n ander werkstasie geskrap."},
                          NoteParentGone{"note", "DELETE FROM MRNOTES WHERE NoteCode = 'A'",
                                         "The note A was deleted by another station.",
                                         "Die nota A is deur 'n ander werkstasie geskrap."}),
        ::testing::Values(qint16(1), qint16(2))),
    [](const ::testing::TestParamInfo<std::tuple<NoteParentGone, qint16>> &info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == 2 ? "_Afrikaans" : "_English");
    });

TEST_F(NoteWindows, NotesAreTypedInSeriesAndListedByCode)
{
    start([] {
        seed();
        DELIVERYNOTENOTES();
    });
    ASSERT_TRUE(waitOpen(0));
    rt::Window *browse = m_window;
    EXPECT_EQ(browse->caption(), QStringLiteral("Notes for Delivery N1        "));
    rt::Window *f = open(browse, browse->number(QStringLiteral("?Insert:3")));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->caption().startsWith(u"Update Notes for Delivery N1"));
    int saved = 0;
    for (const auto &[code, amount] : {std::pair{"C", "-700"}, std::pair{"A", "15.5"}, std::pair{"B", "0"}}) {
        typeNote(f, code, amount);
        ++saved;
        ASSERT_TRUE(waitFor([&] { return records(ACCESS_MrDNNote()) == saved; })) << code;
        ASSERT_TRUE(waitFor([&] { return f->widget() && f->widget()->isEnabled(); }));
    }
    ASSERT_TRUE(f->isOpen());          // in series until Cancel
    f->post(rt::Event::Accepted, f->number(QStringLiteral("?Cancel")));
    // The list shows them in code order once the form has closed.
    ASSERT_TRUE(waitFor([&] { return list()->topLevelItemCount() == 3; }));
    EXPECT_EQ(shownRow(1).value(0), QStringLiteral("A"));
    EXPECT_EQ(shownRow(1).value(1), QStringLiteral("Note A"));
    EXPECT_EQ(shownRow(2).value(0), QStringLiteral("B"));
    EXPECT_EQ(shownRow(3).value(0), QStringLiteral("C"));
    EXPECT_TRUE(shownRow(3).value(3).contains(u"-700.00")) << shownRow(3).join(u'|').toStdString();
    settle();
    browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

// Delivery note N1's line is linked to transport reconciliation 1 (transport 100.00, VAT 15.00),
// which counts N1's notes: each note typed, and each deleted from the list, moves the
// reconciliation's stored amount due with it.
TEST_F(NoteWindows, NotesTypedOrDeletedMoveTheAmountDueOfTheReconciliationCountingThem)
{
    start([] {
        seedLinkedToReconciliation();
        DELIVERYNOTENOTES();
    });
    ASSERT_TRUE(waitOpen(0));
    rt::Window *browse = m_window;
    const auto due = [] { return tradetest::storedAmountDue(1); };
    rt::Window *f = open(browse, browse->number(QStringLiteral("?Insert:3")));
    ASSERT_NE(f, nullptr);
    typeNote(f, "A", "20");
    ASSERT_TRUE(waitFor([&] { return records(ACCESS_MrDNNote()) == 1; }));
    EXPECT_EQ(due(), QStringLiteral("135.00"));
    ASSERT_TRUE(waitFor([&] { return f->widget() && f->widget()->isEnabled(); }));
    typeNote(f, "C", "-50");
    ASSERT_TRUE(waitFor([&] { return records(ACCESS_MrDNNote()) == 2; }));
    EXPECT_EQ(due(), QStringLiteral("85.00"));
    // A code the note has already is refused, and nothing moves.
    ASSERT_TRUE(waitFor([&] { return f->widget() && f->widget()->isEnabled(); }));
    typeNote(f, "A", "7");
    settle();
    EXPECT_EQ(records(ACCESS_MrDNNote()), 2);
    EXPECT_EQ(due(), QStringLiteral("85.00"));
    ASSERT_TRUE(waitFor([&] { return f->widget() && f->widget()->isEnabled(); }));
    f->post(rt::Event::Accepted, f->number(QStringLiteral("?Cancel")));
    ASSERT_TRUE(waitFor([&] { return list()->topLevelItemCount() == 2; }));
    settle();
    m_boxes.setClick(QStringLiteral("&Yes"));
    // The list stands on the note added last, C.
    browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Delete:3")));
    ASSERT_TRUE(waitFor([&] { return records(ACCESS_MrDNNote()) == 1; }));
    EXPECT_EQ(due(), QStringLiteral("135.00"));
    settle();
    browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

// The lines of the delivery note cannot be read when a note is typed (their table's stored layout
// lacks the columns they need): the note is not saved, since the reconciliations it moves are
// not known, and the user is told.
TEST_F(NoteWindows, ANoteIsNotSavedWhenTheReconciliationsItMovesCannotBeRead)
{
    start([] {
        seedLinkedToReconciliation();
        DELIVERYNOTENOTES();
    });
    ASSERT_TRUE(waitOpen(0));
    rt::Window *browse = m_window;
    rt::Window *f = open(browse, browse->number(QStringLiteral("?Insert:3")));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(rt::test::makeTableUnreadable(m_dir.path(), QStringLiteral("MRDELND")), QString());
    m_boxes.setClick(QStringLiteral("OK"));
    const int before = m_boxes.count();
    typeNote(f, "A", "20");
    ASSERT_TRUE(waitFor([&] { return m_boxes.count() > before; }));
    EXPECT_EQ(records(ACCESS_MrDNNote()), 0);
    EXPECT_EQ(tradetest::storedAmountDue(1), QStringLiteral("115.00"));
    ASSERT_TRUE(waitFor([&] { return f->widget() && f->widget()->isEnabled(); }));
    f->post(rt::Event::Accepted, f->number(QStringLiteral("?Cancel")));
    settle();
    browse->post(rt::Event::Accepted, browse->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

TEST_F(NoteWindows, TheBuiltPalletsShowWholeNumbersTheMixedMarkAndTheHighlightedContents)
{
    start([] {
        const quint32 note = seed();
        EXPECT_TRUE(ACCESS_MrPallet().open());
        EXPECT_TRUE(ACCESS_MrPallC().open());
        struct P { const char *number; quint8 mixed; quint32 note; };
        for (const P p : {P{"MIXEDPALLET0000001", 1, note}, P{"MIXEDPALLET0000002", 0, note},
                          P{"MIXEDPALLET0000003", 1, note}, P{"OTHER", 0, note + 1}}) {
            ACCESS_MrPallet().primeRecord();
            setText(PALL().PalletNumber, p.number);
            PALL().MixedPallet = p.mixed;
            PALL().HAutoNumber = p.note;
            PALL().Cartons = 50;
            // OTHER is on a note not on file, as older data may hold: no pallet of N1.
            std::optional<rt::ReferencesNotChecked> asStored;
            if (p.note != note)
                asStored.emplace();
            EXPECT_TRUE(ACCESS_MrPallet().insert());
        }
        for (const char *grade : {"G1", "G2"}) {
            ACCESS_MrPallC().primeRecord();
            setText(PALC().PalletNumber, "MIXEDPALLET0000001");
            setText(PALC().GradeCode, grade);
            PALC().Cartons = 25;
            EXPECT_TRUE(ACCESS_MrPallC().insert());
        }
        // A pallet marked mixed that holds one content row is that row.
        ACCESS_MrPallC().primeRecord();
        setText(PALC().PalletNumber, "MIXEDPALLET0000003");
        setText(PALC().GradeCode, "G3");
        setText(PALC().PackCode, "P1");
        setText(PALC().CountCode, "C1");
        PALC().Cartons = 50;
        EXPECT_TRUE(ACCESS_MrPallC().insert());
        ACCESS_MrPallC().close();
        ACCESS_MrPallet().close();
        VIEWDNBUILTPALLETS();
    });
    ASSERT_TRUE(waitOpen(3));
    EXPECT_EQ(m_window->caption(), QStringLiteral("View Built Pallets for DN N1        "));
    const QStringList first = shownRow(1), second = shownRow(2);
    EXPECT_EQ(first.value(0), QStringLiteral("MIXEDPALLET0000001"));
    EXPECT_EQ(first.value(4), QStringLiteral("x"));
    EXPECT_EQ(second.value(0), QStringLiteral("MIXEDPALLET0000002"));
    EXPECT_TRUE(second.value(4).isEmpty());
    const QStringList oneRow = shownRow(3);
    EXPECT_EQ(oneRow.value(0), QStringLiteral("MIXEDPALLET0000003"));
    EXPECT_TRUE(oneRow.value(4).isEmpty()) << oneRow.join(u'|').toStdString();
    EXPECT_EQ(oneRow.value(5), QStringLiteral("P1"));
    EXPECT_EQ(oneRow.value(6), QStringLiteral("C1"));
    auto *contents = qobject_cast<QTreeWidget *>(m_window->controlWidget(2));
    ASSERT_NE(contents, nullptr);
    EXPECT_TRUE(waitFor([&] { return contents->topLevelItemCount() == 2; }));
    m_window->post(rt::Event::Accepted, m_window->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

} // namespace
