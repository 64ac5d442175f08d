// The program settings form: the record made with its defaults, Cancel that writes nothing, OK
// that keeps a delivery number advanced meanwhile, and the checks of values that later divide
// or form file names.
#include <QDir>

#include "base/dictionary/globals.h"
#include "base/dictionary/systemfiles.h"
#include "masterdata/masterprocedures.h"
#include "masterdatafixture.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/window.h"
#include "runtime/testsupport/packed.h"

using mdtest::setText;
using mdtest::text;

namespace {

// Fixture for tests that drive the form through m_window while it runs under start(), and look at
// its file separately through ACCESS_MrSpec. A test usually opens the form, sets controls, posts a
// button and waits for the form to end before reading the record back, so that it sees what was
// finally written.
class ProgramSpecs : public mdtest::MasterTest
{
protected:
    // The window knows a field's control by the field name behind a question mark, so
    // "RSpec:Prefix" is looked up as "?RSpec:Prefix".
    int control(const char *field) const { return m_window->number(QLatin1Char('?') + QString::fromLatin1(field)); }
    void set(const char *field, const QVariant &value) { m_window->setValue(control(field), value); }
    void ok()
    {
        // Posting the press says nothing of its outcome: a caller that expects success goes on
        // with waitEnded(), one that expects a refusal waits for the message box.
        m_window->post(rt::Event::Accepted, m_window->number("?OK"));
        settle();
    }
    // The stored record, read on the test's own thread.
    static MrSpecRecord stored()
    {
        // Zeroed first, so a file that cannot be opened or holds no record gives an all-zero
        // record, and a comparison with a non-zero value fails. The fatal ASSERT macros cannot be
        // used here because the function returns a value.
        MrSpecRecord r{};
        if (ACCESS_MrSpec().open()) {
            ACCESS_MrSpec().file().set(-1);
            if (ACCESS_MrSpec().file().next())
                r = RSPEC();
            ACCESS_MrSpec().close();
        }
        return r;
    }
    static void store(const std::function<void(MrSpecRecord &)> &change)
    {
        ASSERT_TRUE(ACCESS_MrSpec().open());
        ACCESS_MrSpec().file().set(-1);
        ASSERT_TRUE(ACCESS_MrSpec().file().next());
        // The callback edits the record buffer itself, which update() then writes over the record
        // that next() read; fields it leaves alone go back as they were read.
        change(RSPEC());
        ASSERT_TRUE(ACCESS_MrSpec().update());
        ACCESS_MrSpec().close();
    }
    void startForm()
    {
        start([] { PROGRAMSPECS(); });
        ASSERT_TRUE(waitOpen());
    }
};

TEST_F(ProgramSpecs, OpensWithTheDefaultsOnAnEmptyFileAndCancelWritesNothing)
{
    startForm();
    EXPECT_EQ(m_window->value(control("RSpec:PriceEvalUnits")).value<rt::Decimal>().toString(), "5.00");
    EXPECT_EQ(m_window->value(control("RSpec:PointsPerPrice")).value<rt::Decimal>().toString(), "1");
    EXPECT_EQ(m_window->value(control("RSpec:TargetEvalUnits")).value<rt::Decimal>().toString(), "100");
    EXPECT_EQ(m_window->value(control("RSpec:PointsPerTarget")).value<rt::Decimal>().toString(), "1");
    EXPECT_EQ(m_window->value(control("RSpec:Prefix")).toString(), "");
    // The record is already in the file while the form is still open, before any button is
    // pressed. Cancel therefore has to leave this one record with its defaults, rather than leave
    // the file empty.
    EXPECT_EQ(records(ACCESS_MrSpec()), 1);

    set("RSpec:Prefix", QString("XX"));
    set("RSpec:PointsPerPrice", QVariant::fromValue(rt::Decimal::fromInt(9)));
    m_window->post(rt::Event::Accepted, m_window->number("?Cancel"));
    ASSERT_TRUE(waitEnded());
    const MrSpecRecord r = stored();
    EXPECT_EQ(text(r.Prefix), "");
    EXPECT_EQ(rt::test::packed(r.PointsPerPrice), 1u);
    EXPECT_EQ(rt::Decimal::fromPackedBcd(r.PriceEvalUnits, 4, 2).toString(), "5.00");
    EXPECT_EQ(rt::test::packed(r.TargetEvalUnits), 100u);
    EXPECT_EQ(records(ACCESS_MrSpec()), 1);
}

TEST_F(ProgramSpecs, OkKeepsADeliveryNumberAdvancedWhileTheFormWasOpen)
{
    startForm();
    // The form has read 0 before the number moves to 42. If OK wrote back all that it showed, the
    // stored 42 would become 0 again; the expected end is the typed prefix together with 42.
    EXPECT_EQ(m_window->value(control("RSpec:DeliveryNumber")).value<rt::Decimal>().toString(), "0");
    // A delivery note on another thread takes numbers meanwhile.
    store([](MrSpecRecord &r) { r.DeliveryNumber = 42; });
    set("RSpec:Prefix", QString("DN"));
    ok();
    ASSERT_TRUE(waitEnded());
    const MrSpecRecord r = stored();
    EXPECT_EQ(text(r.Prefix), "DN");
    EXPECT_EQ(rt::test::packed(r.DeliveryNumber), 42u);
}

// Another station writes the settings record again (a new record in another place, the old one
// gone) while the form is open: OK writes the user's change into the record the file holds, keeping
// the other station's own change.
TEST_F(ProgramSpecs, OkWritesTheSettingsRecordTheFileHoldsNowWhereverItIs)
{
    startForm();
    ASSERT_TRUE(ACCESS_MrSpec().open());
    rt::RecordFile &f = ACCESS_MrSpec().file();
    f.set(-1);
    ASSERT_TRUE(f.next());
    const qint64 first = f.position();
    MrSpecRecord again = RSPEC();
    again.DeliveryNumber = 42;
    RSPEC() = again;
    // The copy is added while the first record is still there, so the two must lie at different
    // positions. The insert leaves the file at the new record, so the first has to be fetched
    // again by its position before the delete, or the new one would go instead.
    ASSERT_TRUE(ACCESS_MrSpec().insert());
    ASSERT_NE(f.position(), first);
    ASSERT_TRUE(f.getPosition(first));
    ASSERT_TRUE(ACCESS_MrSpec().deleteRecord());
    ACCESS_MrSpec().close();

    set("RSpec:Prefix", QString("DN"));
    ok();
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(records(ACCESS_MrSpec()), 1);
    const MrSpecRecord r = stored();
    EXPECT_EQ(text(r.Prefix), "DN");
    EXPECT_EQ(rt::test::packed(r.DeliveryNumber), 42u);
}

TEST_F(ProgramSpecs, OkWritesTheNumberTheUserTyped)
{
    startForm();
    // The stored number moves to 42 here too, but this time the user types 1000 in place of the 0
    // shown at opening, and a typed number wins over the stored one.
    store([](MrSpecRecord &r) { r.DeliveryNumber = 42; });
    set("RSpec:DeliveryNumber", QVariant::fromValue(rt::Decimal::fromInt(1000)));
    ok();
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(rt::test::packed(stored().DeliveryNumber), 1000u);
}

TEST_F(ProgramSpecs, RefusesValuesThatLaterDivideOrFormFileNames)
{
    const QString existing = QDir::currentPath();
    const struct
    {
        const char *name;
        const char *field;
        QVariant value;
        const char *message;
    } refused[] = {
        {"price units 0", "RSpec:PriceEvalUnits", QVariant::fromValue(rt::Decimal::fromInt(0)),
         "The price evaluation units may not be 0."},
        {"target units 0", "RSpec:TargetEvalUnits", QVariant::fromValue(rt::Decimal::fromInt(0)),
         "The target evaluation units may not be 0."},
        {"id with a path", "RSpec:VuvuVadDataDirectory", QString("../etc/x"),
         "The TechnoFresh subscriber ID may hold only letters, digits, \"-\" and \"_\"."},
        {"id with a blank", "RSpec:VuvuVadDataDirectory", QString("AB 12"),
         "The TechnoFresh subscriber ID may hold only letters, digits, \"-\" and \"_\"."},
        {"relative folder", "RSpec:SimFiniDataDirectory", QString("simfini"),
         "The SimFini data directory \"simfini\" is not an existing folder"},
        {"missing folder", "RSpec:SimFiniDataDirectory", QString("/no/such/folder"),
         "The SimFini data directory \"/no/such/folder\" is not an existing folder"},
    };
    startForm();
    mdtest::MessageBoxes boxes;
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        // One form serves all the cases, so the field's good value is kept and put back at the end
        // of the turn; a refused value left in place could stop the next case with the wrong
        // message.
        const QVariant before = m_window->value(control(c.field));
        set(c.field, c.value);
        // The boxes add up over the cases, so the wait is for one more than before the press: with
        // two already shown, the third case waits for three.
        const int shown = boxes.count();
        ok();
        ASSERT_TRUE(waitFor([&] { return boxes.count() == shown + 1; }));
        settle();
        EXPECT_TRUE(boxes.shown().back().contains(QString::fromUtf8(c.message))) << qPrintable(boxes.shown().back());
        EXPECT_TRUE(m_window && m_window->isOpen());
        set(c.field, before);
    }
    // Read while the form is still open: six refused presses of OK have left the stored values as
    // they were.
    const MrSpecRecord unchanged = stored();
    EXPECT_EQ(rt::test::packed(unchanged.TargetEvalUnits), 100u);
    EXPECT_EQ(text(unchanged.VuvuVadDataDirectory), "");

    set("RSpec:VuvuVadDataDirectory", QString("Farm-01_b"));
    set("RSpec:SimFiniDataDirectory", existing);
    ok();
    ASSERT_TRUE(waitEnded());
    const MrSpecRecord r = stored();
    EXPECT_EQ(text(r.VuvuVadDataDirectory), "Farm-01_b");
    EXPECT_EQ(text(r.SimFiniDataDirectory), existing);
}

// Whatever a caller leaves in GLOBALREQUEST, the form shows the record and deletes nothing; its
// messages follow the user's language.
TEST_F(ProgramSpecs, AnyRequestOpensTheSameFormAndMessagesFollowTheLanguage)
{
    // The language is set before the form starts. The refusal expected below is the Afrikaans
    // wording of the target evaluation units message checked in the test above.
    GLO_LANGUAGENO() = 2;
    start([] {
        GLOBALREQUEST() = RequestDelete;
        PROGRAMSPECS();
    });
    ASSERT_TRUE(waitOpen());
    EXPECT_EQ(records(ACCESS_MrSpec()), 1);
    {
        mdtest::MessageBoxes boxes;
        set("RSpec:TargetEvalUnits", QVariant::fromValue(rt::Decimal::fromInt(0)));
        ok();
        ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
        EXPECT_TRUE(boxes.shown().front().contains("Die teikenevalueringseenhede mag nie 0 wees nie."))
            << qPrintable(boxes.shown().front());
    }
    m_window->post(rt::Event::Accepted, m_window->number("?Cancel"));
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(records(ACCESS_MrSpec()), 1);
    EXPECT_EQ(rt::test::packed(stored().TargetEvalUnits), 100u);
}

} // namespace
