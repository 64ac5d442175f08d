// The export window offscreen, as a user goes through it: it opens on the directory the settings
// keep with sales and payments ticked; Unmark asks first; OK refuses a folder that is not there and
// otherwise writes the file, keeps the directory in the settings, says where the file is and closes;
// it names a payment it left as being entered elsewhere, and says so when there was nothing new.
#include <QDir>
#include <QPointer>
#include <QWidget>

#include "base/dictionary/globals.h"
#include "base/dictionary/systemfiles.h"
#include "deliveries/tests/paymentstation.h"
#include "exportfixture.h"
#include "masterdatafixture.h"
#include "production/export/exportprocedures.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/fixedstring.h"
#include "runtime/testsupport/restore.h"
#include "runtime/ui/window.h"

namespace {

using namespace exptest;

// Each test starts with the window already open over one unmarked sale, and drives it by posting
// events and reading back message boxes, files and stored records. In the figures that marks()
// gives, the first is the sales advice's: setting its Transferred to 1 by hand turns {0, 0} into
// {1, 0}.
class ExportTrimWindow : public mdtest::MasterTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because everything below writes into its data set. The
        // folder, the settings record and the sale must be stored before the window starts, since
        // it takes its directory from the settings as it opens.
        MasterTest::SetUp();
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("simfini")));
        auto spec = prodtest::blank<MrSpecRecord>(FileId::MrSpec);
        rt::toStringField(m_dir.file(QStringLiteral("simfini")), spec.SimFiniDataDirectory,
                          int(sizeof spec.SimFiniDataDirectory));
        prodtest::add(FileId::MrSpec, spec);
        // The line and the advice carry the same 11 and D100, so they make one sale. That sale is
        // what the done message later counts as two lines, and its advice is the record whose mark
        // the tests follow.
        addNote(1, "D100", rt::dayNumber(2024, 3, 1), 1);
        addLine(1, 11, "D100", 1);
        addAdvice(11, "D100", rt::dayNumber(2024, 3, 4), 1, 10, 1500.50);
        logIn({{"ExportTrim", "1"}});
        start([] { EXPORTTRIM(); });
        ASSERT_TRUE(waitOpen());
    }

    // Finds the button's number by its name and posts the event a click would give. What the
    // button sets going may outlast this call, so callers then wait for closed() or for a message
    // box before they check results.
    void press(const char *button)
    {
        m_window->post(rt::Event::Accepted, m_window->number(QString::fromLatin1(button)));
        settle();
    }
    bool closed()
    {
        return waitFor([&] { return m_ended; });
    }
    // Reads the settings record from the file, not the window's field, so it proves that the
    // directory was really saved. Without a record it gives an empty string.
    static QString storedDirectory()
    {
        const auto all = prodtest::all<MrSpecRecord>(FileId::MrSpec);
        return all.empty() ? QString()
                           : rt::fromStringField(all.front().SimFiniDataDirectory,
                                                 int(sizeof all.front().SimFiniDataDirectory))
                                 .trimmed();
    }
    // Only finished export names match, so a temporary file under another name is not counted. A
    // folder that does not exist gives an empty list too.
    QStringList exportFiles(const char *folder) const
    {
        return QDir(m_dir.file(QString::fromLatin1(folder))).entryList({QStringLiteral("OV*.FVL")}, QDir::Files);
    }
};

TEST_F(ExportTrimWindow, OpensOnTheKeptDirectoryAndUnmarkAsksFirst)
{
    EXPECT_EQ(m_window->value(m_window->number(QStringLiteral("?LOC:DATADIR"))).toString(),
              m_dir.file(QStringLiteral("simfini")));
    EXPECT_TRUE(m_window->value(m_window->number(QStringLiteral("?LOC:EXPORTSALES"))).toBool());
    EXPECT_TRUE(m_window->value(m_window->number(QStringLiteral("?LOC:EXPORTPAYMENTS"))).toBool());
    EXPECT_FALSE(m_window->value(m_window->number(QStringLiteral("?LOC:EXPORTTRANSPORT"))).toBool());
    EXPECT_TRUE(m_window->isHidden(m_window->number(QStringLiteral("?LOC:PERCENT"))));

    {
        // Marked by an earlier export; "No" leaves the mark and the window.
        mdtest::MessageBoxes boxes(QStringLiteral("&No"));
        // The advice is read, removed and added again with its mark set, which leaves one record
        // and not a second copy beside the first.
        auto a = prodtest::all<MrSAdvRecord>(FileId::MrSAdv).front();
        prodtest::removeWhere<MrSAdvRecord>(FileId::MrSAdv, [](const MrSAdvRecord &) { return true; });
        a.Transferred = 1;
        prodtest::add(FileId::MrSAdv, a);
        press("?UNMARKALL");
        ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
        // Gives a wrongly started unmarking time to show before the mark is checked.
        settle();
        EXPECT_TRUE(boxes.shown().front().contains(QStringLiteral("Take the export mark off")));
        EXPECT_EQ(marks(), (std::vector<int>{1, 0}));
        EXPECT_FALSE(m_ended);
    }
    // A new collector answers Yes and counts from nought, so the count of 1 below is this press's
    // question alone.
    mdtest::MessageBoxes boxes(QStringLiteral("&Yes"));
    press("?UNMARKALL");
    ASSERT_TRUE(closed());
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(marks(), (std::vector<int>{0, 0}));
}

TEST_F(ExportTrimWindow, OkRefusesAMissingFolderThenWritesTheFileAndKeepsTheDirectory)
{
    const int dataDir = m_window->number(QStringLiteral("?LOC:DATADIR"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("other")));
    {
        mdtest::MessageBoxes boxes;
        // This folder is never created, so OK has to refuse it before a file is written or a mark
        // set.
        m_window->setValue(dataDir, m_dir.file(QStringLiteral("missing")));
        press("?OK");
        ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
        settle();
        EXPECT_TRUE(boxes.shown().front().contains(QStringLiteral("is not an existing folder")));
        EXPECT_FALSE(m_ended);
        EXPECT_EQ(marks(), (std::vector<int>{0, 0}));
    }
    mdtest::MessageBoxes boxes;
    m_window->setValue(dataDir, m_dir.file(QStringLiteral("other")));
    press("?OK");
    ASSERT_TRUE(closed());
    ASSERT_EQ(exportFiles("other").size(), 1);
    // It says that it is done, where the file is and how many lines it holds: the note's account
    // line and its sale.
    ASSERT_EQ(boxes.count(), 1);
    const QString said = boxes.shown().front();
    EXPECT_TRUE(said.contains(QStringLiteral("The export is done."))) << said.toStdString();
    EXPECT_TRUE(said.contains(exportFiles("other").front())) << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(m_dir.file(QStringLiteral("other"))))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("holds 2 lines"))) << said.toStdString();
    // The settings still named simfini when OK was pressed, so an empty simfini shows that the
    // export followed the field as edited.
    EXPECT_TRUE(exportFiles("simfini").isEmpty());
    EXPECT_EQ(marks(), (std::vector<int>{1, 0}));
    EXPECT_EQ(storedDirectory(), m_dir.file(QStringLiteral("other")));
}

TEST_F(ExportTrimWindow, InAfrikaansTheExportSaysWhereItsFileIsInAfrikaans)
{
    // The window was opened by SetUp before the language changes here, so the message has to take
    // its language when it is shown.
    const rt::test::Restore language(GLO_LANGUAGENO(), qint16(2));
    mdtest::MessageBoxes boxes;
    press("?OK");
    ASSERT_TRUE(closed());
    ASSERT_EQ(exportFiles("simfini").size(), 1);
    ASSERT_EQ(boxes.count(), 1);
    const QString said = boxes.shown().front();
    EXPECT_TRUE(said.contains(QStringLiteral("Die uitvoer is klaar."))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Die lêer %1 in die gids %2 bevat 2 reëls.")
                                  .arg(exportFiles("simfini").front(),
                                       QDir::toNativeSeparators(m_dir.file(QStringLiteral("simfini"))))))
        << said.toStdString();
}

// Payment EFT9 of 340.00, being entered at another station.
class ExportTrimBesideAPaymentForm : public ExportTrimWindow
{
protected:
    void SetUp() override
    {
        // The window is open before the payment is stored, so the export can only learn of EFT9
        // when OK is pressed.
        ExportTrimWindow::SetUp();
        add<MrPayHRecord>(FileId::MrPayH, [](MrPayHRecord &h) {
            h.PayAutoNumber = 7;
            h.AgentNumber = 1;
            h.DatePaid = rt::dayNumber(2024, 3, 10);
            prodtest::putText(h.Reference, "EFT9");
            h.GrossAmount = 340;
        });
        // The line belongs to its header through number 7 and carries the whole 340.00.
        add<MrPayDRecord>(FileId::MrPayD, [](MrPayDRecord &d) {
            d.PayAutoNumber = 7;
            d.AmountPaid = 340;
        });
        m_station = std::make_unique<paytest::Station>(m_dir.path(), QStringList{QStringLiteral("enter"), QStringLiteral("7")});
        // Waiting for this word makes sure the other station holds the payment before a test
        // presses OK; otherwise the export might come first and take EFT9 along.
        ASSERT_EQ(m_station->line(), "HELD");
    }
    // Kept as a member so that the hold lasts through the whole test body.
    std::unique_ptr<paytest::Station> m_station;
};

TEST_F(ExportTrimBesideAPaymentForm, TheDoneMessageNamesThePaymentItLeft)
{
    mdtest::MessageBoxes boxes;
    press("?OK");
    ASSERT_TRUE(closed());
    ASSERT_EQ(boxes.count(), 1);
    const QString said = boxes.shown().front();
    EXPECT_TRUE(said.contains(QStringLiteral("The export is done."))) << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral("EFT9 is being entered at another window or station; it goes with the next export.")))
        << said.toStdString();
    // The payment adds a third figure. Only the advice is marked, and EFT9 stays unmarked so that
    // the next export can pick it up.
    EXPECT_EQ(marks(), (std::vector<int>{1, 0, 0}));
}

// With sales left out, there is nothing new to export but EFT9: the window says so, and names
// EFT9, in the user's language, instead of closing without a word.
TEST_F(ExportTrimBesideAPaymentForm, WithNothingElseToExportItSaysSoInTheUsersLanguage)
{
    const struct
    {
        qint16 language;
        const char *nothing, *left;
    } cases[] = {
        {1, "There was nothing new to export.", "EFT9 is being entered at another window or station; it goes with the next export."},
        {2, "Daar was niks nuuts om uit te voer nie.",
         "EFT9 word by 'n ander venster of werkstasie ingevoer; dit gaan saam met die volgende uitvoer."},
    };
    // Given no new value, this only puts the old language back at the end, while the loop sets
    // each case's own.
    const rt::test::Restore language(GLO_LANGUAGENO());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // The first case uses the window from SetUp; the second needs a new one. The flag must be
        // cleared first, or closed() would succeed at once on the previous window's ending.
        if (m_ended) {
            m_ended = false;
            m_window = nullptr;
            start([] { EXPORTTRIM(); });
            ASSERT_TRUE(waitOpen());
        }
        GLO_LANGUAGENO() = c.language;
        // Needed in each case, because a newly opened window has sales ticked again.
        m_window->setValue(m_window->number(QStringLiteral("?LOC:EXPORTSALES")), false);
        mdtest::MessageBoxes boxes;
        press("?OK");
        ASSERT_TRUE(closed());
        ASSERT_EQ(boxes.count(), 1);
        const QString said = boxes.shown().front();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.nothing))) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QString::fromUtf8(c.left))) << said.toStdString();
        // Nothing to export means no file at all, not an empty one.
        EXPECT_TRUE(exportFiles("simfini").isEmpty());
        // The advice stays unmarked because sales were left out, so the second case starts from
        // the same data as the first.
        EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0}));
    }
}

} // namespace
