// The list reports over a small data set: each list's pages written to PDF and read back with
// pdftotext in English and Afrikaans, its default output names, "No Records" for an empty file,
// the stock totals printed once, a pack's total of its items' prices, a farm without lands; the agent choice
// window; and one list through the real previewer's save.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>

#include <gtest/gtest.h>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedfilenames.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/workfile.h"
#include "base/services/previewer/previeweroutput.h"
#include "base/services/protaalclass.h"
#include "base/services/reportprocedure.h"
#include "listings/agentlists.h"
#include "listings/zrv02library.h"
#include "runtime/records/references.h"
#include "runtime/core/decimal.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/picture.h"
#include "runtime/records/filemanager.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/procedurethreads.h"

namespace {

using rt::test::buttonIn;
using rt::test::messageBox;
using rt::test::pump;
using rt::test::pumpUntil;
using rt::test::topLevel;

// The width comes from the array type, so a caller cannot pass a length that disagrees with the
// field. Only char arrays bind here; packed decimal fields go through packed() instead.
template<size_t N>
void put(char (&field)[N], const char *text)
{
    rt::toStringField(QString::fromUtf8(text), field, int(N));
}

// Adds the record that `fill` sets up to `file` (the buffer primed first).
template<typename Fill>
void add(rt::FileManager &file, Fill fill)
{
    // ASSERT_TRUE returns from add() alone. A failure here marks the test failed, but the caller
    // goes on with its next line.
    ASSERT_TRUE(file.open());
    // Fields that `fill` leaves alone keep their primed values: the tray item sets no stock or
    // levels, and its row is expected as "Tray 0 0 0 1.500 0.00".
    file.primeRecord();
    fill();
    // The lists print rows as stored, parents on file or not (a delivery address of no agent).
    const rt::ReferencesNotChecked asStored;
    ASSERT_TRUE(file.insert()) << file.label().toStdString();
    // Closing leaves the record in the file's buffer. fillDataSet() relies on this to read the new
    // record's number straight after add() returns.
    file.close();
}

// Stores a decimal text in a packed field of `width` digits with `places` decimals, so "120.5" at
// 7, 3 is later printed as 120.500. The text must be a well-formed number, because the parsed
// result is dereferenced directly. Width and places must agree with the field's declaration.
void packed(unsigned char *bytes, int width, int places, const char *value)
{
    ASSERT_TRUE(rt::Decimal::fromString(QString::fromLatin1(value))->toPackedBcd(bytes, width, places));
}

// What the tests keep of one preview. The options are held by value because the previewer callback
// gets them only by reference.
struct Preview
{
    PREMIEREPREVIEWEROPTIONS options;
    QString pdf;        // the pages written to PDF
};

class ListingsTest : public rt::test::WindowTest
{
protected:
    // Moves the test into its own temporary directory and replaces the process-wide settings it
    // touches, keeping most of the old values for TearDown(). Each new global setting made here
    // needs its counterpart there, or it leaks into the next test.
    void SetUp() override
    {
        m_previousDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        rt::ErrorHandler::setDefaultSink(m_errors.sink());
        m_language = GLO_LANGUAGENO();
        m_a01 = GLO_A01();
        // This global holds a full path, so changing the current directory would not move it. It
        // is pointed into the temporary directory by hand.
        GLO_A01() = m_dir.file(QStringLiteral("MrA01e"));
        // Stands in for the preview window: the pages are written to PDF while the report still
        // has them, and the report then ends without user input. The callback captures `this`, so
        // it must be taken out before the fixture is destroyed.
        m_previewer = zrv01::ReportProcedure::setPreviewer(
            [this](const PRINTPREVIEWFILEQUEUE &pages, const rt::ReportStructure *, const PREMIEREPREVIEWEROPTIONS &o) {
                Preview p;
                p.options = o;
                // The running index keeps the outputs apart when titles repeat. PrintAgents and
                // PrintAgentsNames share a title, and as the eleventh and twelfth lists of a run
                // they write files beginning out10- and out11-.
                p.pdf = m_dir.file(QStringLiteral("out%1-").arg(m_previews.size()) + o.PDFFILENAME);
                // EXPECT rather than ASSERT, so the preview is recorded even when writing fails
                // and the tests' count of previews stays right.
                EXPECT_TRUE(zrv01::writePagesFile(pages, o, zrv01::SaveFormat::Pdf, p.pdf));
                m_previews.push_back(p);
            });
    }
    void TearDown() override
    {
        // The base class cleans up first, while the fixture's previewer and error sink are still
        // in place.
        rt::test::WindowTest::TearDown();
        zrv01::ReportProcedure::setPreviewer(m_previewer);
        // Runs after every test, and for a language other than 2 it ends in KILL, even where the
        // test never called INIT.
        setLanguage(m_language);
        GLO_A01() = m_a01;
        // The sink belongs to m_errors, which is destroyed with the fixture, so it must not stay
        // installed.
        rt::ErrorHandler::setDefaultSink({});
        // The process has to leave the temporary directory before m_dir is destroyed, since some
        // platforms refuse to delete a current directory.
        QDir::setCurrent(m_previousDir);
    }

    // The language of code-built texts and pictures; Afrikaans opens the shipped language file.
    void setLanguage(qint16 language)
    {
        // Language is held in two places, the program's global and the picture formatter. Both are
        // set together so that texts and formatted values agree.
        GLO_LANGUAGENO() = language;
        rt::setPictureLanguage(language);
        if (language == 2) {
            // The language file the build makes, beside the test program.
            const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/ZRVlan.vrx");
            // QFile::copy does not overwrite, so a copy left by an earlier call in the same test
            // would make the next one fail.
            QFile::remove(m_dir.file(QStringLiteral("ZRVlan.vrx")));
            ASSERT_TRUE(QFile::copy(shipped, m_dir.file(QStringLiteral("ZRVlan.vrx")))) << shipped.toStdString();
            PROTAALCLASS().INIT(QStringLiteral("ZRV"), m_dir.path(), PROTAALCLASS::ModeTranslate, 2, 0, 0);
        } else {
            PROTAALCLASS().KILL();
        }
    }

    // Runs `procedure` on a procedure thread to its end; message boxes are answered and kept.
    void run(void (*procedure)())
    {
        // Set by the procedure's last step and read by the wait below, which is how run() knows
        // that the report is finished and not merely previewed.
        bool ended = false;
        ASSERT_TRUE(rt::ProcedureThreads::start([&] {
            procedure();
            ended = true;
        }));
        // The condition does work as well as testing: on each round it answers an open message
        // box. Without that, a procedure waiting on its box would never reach its end and the wait
        // would run out.
        ASSERT_TRUE(pumpUntil([&] {
            if (QMessageBox *box = messageBox()) {
                // The text is taken before accept(), while the box is certainly still there. The
                // stored form is "title: text", which the tests compare whole.
                m_messages << box->windowTitle() + QStringLiteral(": ") + box->text();
                box->accept();
            }
            return ended;
        }, 20000));
    }

    // The text of the last preview's PDF, laid out as printed.
    QString lastText() const
    {
        // With no preview, or when pdftotext does not start or finish, the result is an empty
        // string, so the caller's text checks fail instead of crashing.
        if (m_previews.empty())
            return QString();
        QProcess p;
        // -layout keeps the cells of a row on one line, which the row checks depend on; the final
        // "-" sends the text to standard output. Pages are separated by form feeds.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), m_previews.back().pdf, QStringLiteral("-")});
        if (!p.waitForFinished(rt::test::HangMs))
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    void fillDataSet();

    // Declared before the other members and so destroyed after them.
    rt::test::TempDir m_dir;
    QString m_previousDir;
    rt::RecordingErrorSink m_errors;
    qint16 m_language = 1;
    QString m_a01;
    zrv01::ReportProcedure::Previewer m_previewer;
    // In the order the reports ran; lastText() reads the last one. A reference into it is good
    // only until the next report adds an entry.
    std::vector<Preview> m_previews;
    // run() only appends, so a test that checks messages in two stages clears the list in between.
    QStringList m_messages;
};

// Parents are added before their children, because the links use numbers read back from the
// buffers. Each number is saved at once, since the next add() to the same file overwrites the
// buffer.
void ListingsTest::fillDataSet()
{
    add(ACCESS_MrA01(), [] { A01().TypeOfDeduction = 2; put(A01().Description, "Percentage of sales"); });
    add(ACCESS_MrAccs(), [] { put(ACCS().AccCode, "COM"); put(ACCS().Description, "Commission"); ACCS().TypeOfDeduction = 2; });
    // Type 9 has no description record in this data set, unlike type 2 above, so this covers an
    // account whose type cannot be looked up.
    add(ACCESS_MrAccs(), [] { put(ACCS().AccCode, "LEV"); put(ACCS().Description, "Levy"); ACCS().TypeOfDeduction = 9; });

    add(ACCESS_MrSupp(), [] { put(SUPP().SuppCode, "KAR"); put(SUPP().Name, "Karton Bpk"); put(SUPP().TeleNumber, "021 555 0101"); put(SUPP().ContactPerson, "Anna Smit"); });
    const qint16 supplier = SUPP().SuppNumber;
    // The price has more decimals than the list prints. The expected value is 1,000 × 1.235 =
    // 1,235.00, not 1,000 × 1.23456 = 1,234.56, so the price is rounded to three places before it
    // is multiplied.
    add(ACCESS_MrItem(), [&] { put(ITEM().Description, "Carton 10kg"); ITEM().StockOnHand = 1000; ITEM().AvePrice = 1.23456; ITEM().MinimumLevel = 50; ITEM().MaximumLevel = 5000; ITEM().SuppNumber = supplier; });
    const qint32 carton = ITEM().ItemNumber;
    // Supplier 0 means the item has none, and its row is expected without a supplier. The stock
    // totals become 1,000 + 200 = 1,200 on hand and 1,235.00 + 450.00 = 1,685.00 in value; the
    // tray added later has no stock.
    add(ACCESS_MrItem(), [] { put(ITEM().Description, "Liner"); ITEM().StockOnHand = 200; ITEM().AvePrice = 2.25; ITEM().SuppNumber = 0; });
    const qint32 liner = ITEM().ItemNumber;

    add(ACCESS_MrVat(), [] { put(VAT().VatCode, "S"); put(VAT().Description, "Standard rate"); VAT().VatRate = 15.0f; });
    add(ACCESS_MrTrans(), [] { put(TRANS().TransportCode, "VRY"); put(TRANS().Name, "Vrystaat Vervoer"); put(TRANS().Add1, "Hoofstraat 1"); put(TRANS().Add2, "Bethlehem"); put(TRANS().PostCode, "9700"); put(TRANS().Tel, "058 303 1234"); put(TRANS().Fax, "058 303 9999"); put(TRANS().ContactPerson, "Piet Botha"); });

    add(ACCESS_MrFarm(), [] { put(FARM().FarmCode, "BOS"); put(FARM().Description, "Bosplaas"); packed(FARM().Units, 7, 3, "120.5"); put(FARM().UnitDescription, "ha"); });
    const quint32 bos = FARM().FarmNumber;
    // A farm without lands must still get its own row.
    add(ACCESS_MrFarm(), [] { put(FARM().FarmCode, "LEE"); put(FARM().Description, "Leegte sonder lande"); packed(FARM().Units, 7, 3, "7"); put(FARM().UnitDescription, "ha"); });
    // The two lands add up to 12.500 + 3.250 = 15.750, the total expected under the farm. The
    // farm's own 120.5 units take no part in it.
    add(ACCESS_MrLand(), [&] { put(LAND().LandCode, "B1"); put(LAND().Description, "Boord een"); LAND().Units = 12.5; LAND().FarmNumber = bos; });
    add(ACCESS_MrLand(), [&] { put(LAND().LandCode, "B2"); put(LAND().Description, "Boord twee"); LAND().Units = 3.25; LAND().FarmNumber = bos; });

    add(ACCESS_MrCrop(), [] { put(CROP().CropCode, "APP"); put(CROP().Description, "Apples"); packed(CROP().Units, 5, 3, "40"); put(CROP().UnitDescription, "kg"); packed(CROP().Moisture, 3, 1, "12.5"); });
    const quint32 apples = CROP().CropNumber;
    add(ACCESS_MrGrade(), [&] { put(GRADE().GradeCode, "C1"); put(GRADE().Description, "Class one"); GRADE().CropNumber = apples; });

    add(ACCESS_MrPack(), [] { put(PACK().PackCode, "P10"); put(PACK().Description, "Export carton"); PACK().Units = 10; put(PACK().UnitDescription, "kg"); });
    const quint32 pack = PACK().PackNumber;
    // Added after P10 but expected before it, which shows that the list follows the pack code and
    // not the order of entry. With no items it still prints a row of zeros and a zero total.
    add(ACCESS_MrPack(), [] { put(PACK().PackCode, "P00"); put(PACK().Description, "Bare bin"); PACK().Units = 400; put(PACK().UnitDescription, "kg"); });
    add(ACCESS_MrPackItem(), [&] { PITEM().PackNumber = pack; PITEM().ItemNumber = liner; PITEM().Quantity = 4; });
    add(ACCESS_MrPackItem(), [&] { PITEM().PackNumber = pack; PITEM().ItemNumber = carton; PITEM().Quantity = 10; });
    // The carton's price as the list prints it, 1.235, with the liner's 2.250 in a second pack.
    add(ACCESS_MrItem(), [] { put(ITEM().Description, "Tray"); ITEM().AvePrice = 1.5; });
    const qint32 tray = ITEM().ItemNumber;
    add(ACCESS_MrPack(), [] { put(PACK().PackCode, "P20"); put(PACK().Description, "Tray pack"); PACK().Units = 5; });
    const quint32 trayPack = PACK().PackNumber;
    add(ACCESS_MrPackItem(), [&] { PITEM().PackNumber = trayPack; PITEM().ItemNumber = tray; PITEM().Quantity = 10; });
    add(ACCESS_MrPackItem(), [&] { PITEM().PackNumber = trayPack; PITEM().ItemNumber = liner; PITEM().Quantity = 4; });

    add(ACCESS_MrMark(), [] { put(MARK().MarketCode, "JHB"); put(MARK().Description, "Johannesburg Market"); });
    const qint32 jhb = MARK().MarketNumber;
    // Added after JHB yet expected first, so the markets too must come in code order.
    add(ACCESS_MrMark(), [] { put(MARK().MarketCode, "CPT"); put(MARK().Description, "Cape Town Market"); });
    // The buffer now holds LEV, the last account added, so COM's number has to be fetched. The
    // code goes into the buffer first because the fetch takes its key value from there.
    ASSERT_TRUE(ACCESS_MrAccs().open());
    put(ACCS().AccCode, "COM");
    ASSERT_TRUE(ACCESS_MrAccs().fetch(ACCS_ACCCODEKEY));
    const qint32 commission = ACCS().AccNumber;
    ACCESS_MrAccs().close();
    add(ACCESS_MrMDed(), [&] { MDED().MarketNumber = jhb; MDED().AccNumber = commission; MDED().CropNumber = apples; packed(MDED().Amount, 8, 6, "7.5"); });

    add(ACCESS_MrActHd(), [] { put(ACTH().ActionTypeCode, "SPR"); put(ACTH().Description, "Spraying"); });
    add(ACCESS_MrActDt(), [] { put(ACTD().ActionTypeCode, "SPR"); put(ACTD().ActionCode, "FUN"); put(ACTD().Description, "Fungicide"); });

    // Codes and names sort in opposite ways: AA comes before ZZ, but Alpha before Zulu. The
    // code-ordered and name-ordered lists therefore cannot pass with each other's order.
    add(ACCESS_MrAgent(), [] { put(AGENT().AgentCode, "ZZ"); put(AGENT().Name, "Alpha Agents"); put(AGENT().Tel, "011 111 1111"); });
    const quint32 alpha = AGENT().AgentNumber;
    add(ACCESS_MrAgent(), [] { put(AGENT().AgentCode, "AA"); put(AGENT().Name, "Zulu Agents"); });
    add(ACCESS_MrAgnDel(), [&] { AGNDEL().AgentNumber = alpha; put(AGNDEL().ToWhom, "Stall 12"); put(AGNDEL().Add1, "Market road"); AGNDEL().MarketNumber = jhb; });
    // The market number is made up rather than taken from an added market. The address must still
    // print, without a market name.
    add(ACCESS_MrAgnDel(), [&] { AGNDEL().AgentNumber = alpha; put(AGNDEL().ToWhom, "Lost market"); AGNDEL().MarketNumber = 999; });
}

struct ListCase
{
    // Compared letter for letter with the report's REPORTNAME, so the unusual capitals in some
    // names matter.
    const char *name;
    void (*procedure)();
    const char *title;
    std::vector<const char *> lines;   // each must stand on one line of the text, in this order
};

// Shared by the test with data and the test on empty files. A list added here needs records in
// fillDataSet(), or the first of them fails.
const std::vector<ListCase> &listCases()
{
    static const std::vector<ListCase> cases = {
        {"PrintAccounts", PRINTACCOUNTS, "List of Accounts",
         {"Code Description Account type", "COM Commission Percentage of sales", "LEV Levy"}},
        {"PrintSuppliers", PRINTSUPPLIERS, "List of Suppliers",
         {"KAR Karton Bpk 021 555 0101 Anna Smit"}},
        {"PrintITems", PRINTITEMS, "List of Inventory Items",
         {"Carton 10kg 50 5,000 KAR Karton Bpk 1,000 1.235 1,235.00", "Liner 0 0 200 2.250 450.00",
          "Tray 0 0 0 1.500 0.00", "1,200 1,685.00"}},
        {"PrintVATRates", PRINTVATRATES, "List of VAT Rates", {"S Standard rate 15.0"}},
        {"PrintTransporters", PRINTTRANSPORTERS, "List of Transporters",
         {"VRY Vrystaat Vervoer Hoofstraat 1 058 303 1234", "Bethlehem 058 303 9999", "9700 Piet Botha"}},
        {"PrintFarms", PRINTFARMS, "List of Farms with Lands",
         {"BOS Bosplaas 120.500 ha", "B1 Boord een 12.500", "B2 Boord twee 3.250", "15.750",
          "LEE Leegte sonder lande 7.000 ha"}},
        {"PrintCrops", PRINTCROPS, "List of Crops with Grades",
         {"APP Apples 40.000 kg 12.5", "C1 Class one"}},
        {"PrintPackaging", PRINTPACKAGING, "List of Packaging",
         {"P00 Bare bin 400.000 kg", "0 0 0.000", "0.000", "P10 Export carton", "4 2.250", "10 1.235", "3.485",
          "P20 Tray pack", "10 1.500", "3.750"}},
        {"PrintMarkets", PRINTMARKETS, "List of Markets with Market Accounts",
         {"CPT Cape Town Market", "Market Accounts", "JHB Johannesburg Market", "Market Accounts",
          "APP Apples COM Commission Percentage of sales 7.50"}},
        {"PrintActions", PRINTACTIONS, "List of Actions with Detail", {"SPR Spraying", "FUN Fungicide"}},
        {"PrintAgents", PRINTAGENTS, "List of Agents with Delivery Addresses",
         {"AA Zulu Agents", "Delivery Addresses", "ZZ Alpha Agents 011 111 1111", "Delivery Addresses",
          "Johannesburg Market Stall 12 Market road", "Lost market"}},
        {"PrintAgentsNames", PRINTAGENTSNAMES, "List of Agents with Delivery Addresses",
         {"ZZ Alpha Agents", "Johannesburg Market Stall 12", "AA Zulu Agents"}},
    };
    return cases;
}

// The text's lines with runs of blanks made one blank.
QStringList simpleLines(const QString &text)
{
    // Column padding varies with the layout, so the expected rows are written with single blanks.
    // simplified() also drops the form feed that starts a new page's first line.
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n')))
        lines << line.simplified();
    return lines;
}

// Whether `wanted` stand in `lines` in that order, each inside one line.
bool inOrder(const QStringList &lines, const std::vector<const char *> &wanted, QString *missing)
{
    // One forward pass that never goes back, so a wanted text found only above the previous match
    // counts as missing.
    int at = 0;
    for (const char *w : wanted) {
        const QString want = QString::fromUtf8(w);
        // A substring is enough, so a line may hold more than the wanted text: "LEV Levy" passes
        // whatever follows it.
        while (at < lines.size() && !lines.at(at).contains(want))
            ++at;
        if (at == lines.size()) {
            *missing = want;
            return false;
        }
        // Moving on makes each wanted text use up a line of its own. After "0 0 0.000", the next
        // wanted "0.000" must stand on a later line and cannot match the same row again.
        ++at;
    }
    return true;
}

TEST_F(ListingsTest, EveryListPrintsItsRowsUnderItsDefaultNames)
{
    fillDataSet();
    for (const ListCase &c : listCases()) {
        SCOPED_TRACE(c.name);
        const size_t before = m_previews.size();
        run(c.procedure);
        // Stops the test here, because the lines below would otherwise read an earlier report's
        // preview, or the back of an empty vector.
        ASSERT_EQ(m_previews.size(), before + 1);
        const PREMIEREPREVIEWEROPTIONS &o = m_previews.back().options;
        EXPECT_EQ(o.REPORTNAME, QString::fromLatin1(c.name));
        // Saving proposes the report's files under its English title, as the user reads it.
        const QString title = QString::fromLatin1(c.title);
        EXPECT_EQ(o.PDFFILENAME, title + QStringLiteral(".pdf"));
        EXPECT_EQ(o.EXCELFILENAME, title + QStringLiteral(".xlsx"));
        EXPECT_EQ(o.WORDFILENAME, title + QStringLiteral(".docx"));
        EXPECT_EQ(o.PDFPERMISSIONS, 2);
        const QStringList lines = simpleLines(lastText());
        QString missing;
        // The title, page number and date heading are looked for ahead of the rows, in this order
        // and on separate lines.
        std::vector<const char *> wanted{c.title, "Page 1", "as at .:"};
        wanted.insert(wanted.end(), c.lines.begin(), c.lines.end());
        EXPECT_TRUE(inOrder(lines, wanted, &missing)) << missing.toStdString() << "\n"
                                                      << lines.join(QLatin1Char('\n')).toStdString();
    }
    // Catches a list that showed a message box as well as its pages, which run() would have
    // answered silently.
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ListingsTest, PackTotalIsTheSumOfItsItemsPricesUnweighted)
{
    fillDataSet();
    run(PRINTPACKAGING);
    // contains() on the list compares whole lines, so each total must stand alone on its line,
    // which is stricter than inOrder().
    const QStringList lines = simpleLines(lastText());
    // Tray 1.500 × 10 and liner 2.250 × 4 total 3.750, the quantities weighing nothing (weighted
    // they would give 1.714); the carton pack's 2.250 and 1.235 total 3.485.
    EXPECT_TRUE(lines.contains(QStringLiteral("3.750"))) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("3.485")));
    // The weighted average would be (10 × 1.500 + 4 × 2.250) / 14 = 24 / 14 = 1.714.
    EXPECT_FALSE(lastText().contains(QStringLiteral("1.714")));
}

TEST_F(ListingsTest, StockTotalsPrintOnceAfterTheLastItemOverSeveralPages)
{
    // Only items are added, without the shared data set, so the totals depend on this loop alone.
    // There are enough rows to pass one page.
    for (int i = 0; i < 120; ++i)
        add(ACCESS_MrItem(), [i] {
            // Padding to three digits makes text order equal number order, so "Item 119" sorts
            // last; unpadded, "Item 99" would come after it.
            rt::toStringField(QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')), ITEM().Description, 25);
            ITEM().StockOnHand = 2;
            ITEM().AvePrice = 0.5;
        });
    run(PRINTITEMS);
    const QString text = lastText();
    // pdftotext ends the last page with a form feed too, so empty parts are skipped; otherwise the
    // last part would be blank.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // On a single page, the checks that the totals stand on the last page would prove nothing.
    ASSERT_GE(pages.size(), 2);
    // 120 items × 2 on hand = 240, worth 120.00.
    EXPECT_EQ(simpleLines(text).count(QStringLiteral("240 120.00")), 1);
    EXPECT_TRUE(simpleLines(pages.last()).contains(QStringLiteral("240 120.00")));
    // The last item is on the page with the totals, so they come with the end of the rows and not
    // on a page by themselves.
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Item 119")));
}

TEST_F(ListingsTest, AnEmptyFileSaysNoRecordsInTheUsersLanguage)
{
    // fillDataSet() is not called, so every list finds its files empty. Each must give exactly one
    // message and no preview.
    for (const ListCase &c : listCases()) {
        SCOPED_TRACE(c.name);
        run(c.procedure);
    }
    EXPECT_TRUE(m_previews.empty());
    ASSERT_EQ(m_messages.size(), qsizetype(listCases().size()));
    for (const QString &m : m_messages)
        EXPECT_EQ(m, QStringLiteral("No Records: There are no records available to process."));

    setLanguage(2);
    // Drops the English messages so that the comparison below sees only the Afrikaans one.
    m_messages.clear();
    run(PRINTFARMS);
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("Geen Rekords: Daar is geen rekords beskikbaar om te verwerk nie.")});
}

TEST_F(ListingsTest, AfrikaansTitlesHeadsAndPageNumbers)
{
    fillDataSet();
    setLanguage(2);
    const struct
    {
        void (*procedure)();
        // The title must stay first: it also names the trace and gives the expected output file
        // names.
        std::vector<const char *> lines;
    } cases[] = {
        {PRINTFARMS, {"Lys van Plase met Lande", "Bls. 1", "soos op .:", "BOS Bosplaas 120.500 ha"}},
        {PRINTITEMS, {"Lys van Voorraaditems", "Bls. 1", "Item Minimum Maksimum Verskafferkode, Naam Op Hand Gem. Koste Waarde"}},
        {PRINTMARKETS, {"Lys van Markte met Markrekeninge", "Kode Mark", "Markrekeninge"}},
        {PRINTAGENTS, {"Lys van Agente met Afleweringsadresse", "Kode Naam Adres Telefoon", "Afleweringsadresse"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines.front());
        run(c.procedure);
        QString missing;
        const QStringList lines = simpleLines(lastText());
        EXPECT_TRUE(inOrder(lines, c.lines, &missing)) << missing.toStdString() << "\n"
                                                       << lines.join(QLatin1Char('\n')).toStdString();
        // Guards against a page number left in English beside the translated one.
        EXPECT_FALSE(lastText().contains(QStringLiteral("Page 1")));
        // Saving proposes the report's files under its Afrikaans title, as the user reads it.
        const PREMIEREPREVIEWEROPTIONS &o = m_previews.back().options;
        const QString title = QString::fromUtf8(c.lines.front());
        EXPECT_EQ(o.PDFFILENAME, title + QStringLiteral(".pdf"));
        EXPECT_EQ(o.EXCELFILENAME, title + QStringLiteral(".xlsx"));
        EXPECT_EQ(o.WORDFILENAME, title + QStringLiteral(".docx"));
        // The report's internal name is not translated, unlike its title and file names.
        EXPECT_TRUE(o.REPORTNAME.startsWith(QStringLiteral("Print")));
    }
}

TEST_F(ListingsTest, AgentChoiceTicksOneOrderAndPrintsItKeepingTheWindowOpen)
{
    fillDataSet();
    zrv02::PrnAgentsWindow *window = nullptr;
    // PRNAGENTS makes its own window and returns nothing, so this hook is how the test gets hold
    // of it. The procedure name is checked before the cast, as the hook is called for other
    // windows too.
    rt::Window::addGlobalAfterOpenHook([&](rt::Window &w) {
        if (w.procedureName() == QLatin1String("PrnAgents"))
            window = static_cast<zrv02::PrnAgentsWindow *>(&w);
    });
    bool ended = false;
    // Started directly and not through run(), because the test has to click in the window while
    // the procedure is still waiting on it.
    ASSERT_TRUE(rt::ProcedureThreads::start([&] {
        PRNAGENTS();
        ended = true;
    }));
    ASSERT_TRUE(pumpUntil([&] { return window && window->isOpen(); }));
    using W = zrv02::PrnAgentsWindow;
    EXPECT_TRUE(window->isEnabled(W::AgentCode));
    EXPECT_TRUE(window->isEnabled(W::AgentName));

    // Print with no box ticked prints nothing and leaves the window open.
    buttonIn(window->widget(), QStringLiteral("&Print"))->click();
    // Nothing marks a print that does not happen, so events are given time to run before the test
    // checks that no preview came.
    pump(50);
    EXPECT_TRUE(m_previews.empty());
    EXPECT_TRUE(window->isOpen());

    auto click = [&](int box) {
        auto *b = qobject_cast<QAbstractButton *>(window->controlWidget(box));
        ASSERT_NE(b, nullptr);
        b->click();
        pump(20);
    };
    // Ticking one order disables the other, and unticking it enables the other again. The last
    // click leaves the code order ticked for the print below.
    click(W::AgentName);
    EXPECT_FALSE(window->isEnabled(W::AgentCode));
    click(W::AgentName);
    EXPECT_TRUE(window->isEnabled(W::AgentCode));
    click(W::AgentCode);
    EXPECT_FALSE(window->isEnabled(W::AgentName));

    buttonIn(window->widget(), QStringLiteral("&Print"))->click();
    ASSERT_TRUE(pumpUntil([&] { return !m_previews.empty(); }));
    // The tick on the code selects PrintAgents; the list in name order reports itself as
    // PrintAgentsNames.
    EXPECT_EQ(m_previews.back().options.REPORTNAME, QStringLiteral("PrintAgents"));
    pump(20);
    EXPECT_TRUE(window->isOpen());
    EXPECT_TRUE(window->value(W::AgentCode).toBool());

    // Cancel ends PRNAGENTS, which a print does not do. The single preview counted afterwards
    // shows that neither the empty print nor Cancel produced one.
    buttonIn(window->widget(), QStringLiteral("&Cancel"))->click();
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    EXPECT_EQ(m_previews.size(), 1u);
}

TEST_F(ListingsTest, ThePreviewerProposesTheListsOwnPdfName)
{
    fillDataSet();
    // The fixture's recorder is out for this test, so m_previews stays empty and lastText() cannot
    // be used. TearDown() puts back the previewer that was set before the test.
    zrv01::ReportProcedure::setPreviewer({});   // the real previewer
    bool ended = false;
    ASSERT_TRUE(rt::ProcedureThreads::start([&] {
        PRINTITEMS();
        ended = true;
    }));
    QWidget *preview = nullptr;
    // The condition also stores the window it finds, so the pointer is set once the wait succeeds.
    // The same pattern is used for the two windows that follow.
    ASSERT_TRUE(pumpUntil([&] { return (preview = topLevel(QStringLiteral("Report Preview"))) != nullptr; }));
    buttonIn(preview, QStringLiteral("SaveAs (PDF)"))->click();
    QWidget *get = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (get = topLevel(QStringLiteral("Get Filename"))) != nullptr; }));
    QLineEdit *name = nullptr;
    // The dialog may hold several line edits, so the file name is recognised by its ending and not
    // by its position.
    for (QLineEdit *e : get->findChildren<QLineEdit *>())
        if (e->text().endsWith(QLatin1String(".pdf")))
            name = e;
    ASSERT_NE(name, nullptr);
    // The proposal is a full path: the report's title as file name, in the current directory that
    // SetUp() chose.
    EXPECT_EQ(name->text(), m_dir.file(QStringLiteral("List of Inventory Items.pdf")));
    buttonIn(get, QStringLiteral("OK"))->click();
    QWidget *writer = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (writer = topLevel(QStringLiteral("Save As PDF File"))) != nullptr; }));
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(m_dir.file(QStringLiteral("List of Inventory Items.pdf"))); }));
    pump(50);
    // The button is looked up first and clicked only if it is there.
    if (QPushButton *close = buttonIn(writer, QStringLiteral("Close")))
        close->click();
    pump(50);
    // PRINTITEMS returns only after its preview is closed, so this click is what lets the wait
    // below finish.
    buttonIn(preview, QStringLiteral("Close"))->click();
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    // The page files are gone once the preview closed.
    QProcess p;
    // Reads the file saved through the dialogs. Only the title is looked for, so the column layout
    // is not needed.
    p.start(QStringLiteral("pdftotext"), {m_dir.file(QStringLiteral("List of Inventory Items.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(rt::test::HangMs));
    EXPECT_TRUE(p.readAllStandardOutput().contains("List of Inventory Items"));
}

// Uses no fixture, since it needs neither windows nor data files.
TEST(ListingsLibrary, InitWithoutArgumentsKeepsItsOwnHandlerAndActsOnce)
{
    rt::ErrorHandler *own = zrv02::GlobalErrors();
    ASSERT_NE(own, nullptr);
    ZRV02_INIT(nullptr, nullptr);
    EXPECT_EQ(zrv02::GlobalErrors(), own);
    // The file managers were given a handler (ZRV01's INIT, called after, gives its own last).
    EXPECT_NE(ACCESS_MrFarm().errorHandler(), nullptr);
    EXPECT_NE(ACCESS_MrW50().errorHandler(), nullptr);
    rt::ErrorHandler other;
    // A real handler on the second call shows that the call is ignored altogether; a null one
    // would only show that null changes nothing.
    ZRV02_INIT(&other, nullptr);
    EXPECT_EQ(zrv02::GlobalErrors(), own);
}

} // namespace
