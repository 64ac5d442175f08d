// The guarded entry of the support tools: the offered files and their links, the attribute
// defaults, the access codes, and the gate and list windows.
#include <set>

#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "base/dictionary/datalibrary.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/tests/dictionarytestsupport.h"
#include "base/support/browseanytable.h"
#include "runtime/core/inifile.h"
#include "runtime/security/passwordhash.h"
#include "runtime/testsupport/loggedinuser.h"
#include "runtime/testsupport/restore.h"
#include "runtime/testsupport/windowhelpers.h"

namespace {

using namespace rt::test;
using zrv01::anytable::Offered;

const RELATEDBROWSERQTYPE *linkTo(const PROBROWSECLASS &b, const char *file, const char *type)
{
    for (const RELATEDBROWSERQTYPE &r : *b.RELATEDBROWSERQ)
        if (r.RELATEDFILENAME == QLatin1String(file) && r.FILERELATIONTYPE == QLatin1String(type))
            return &r;
    return nullptr;
}

// Points the base library's settings at the data set's own file, and the program directory at
// the data set's "prog", while it lives.
class OwnSettings
{
public:
    explicit OwnSettings(const dicttest::DataSet &data)
        : m_saved(zrv01::INIMgr()->fileName()), m_program(GLO_PROGRAMDIR(), data.programDir())
    {
        zrv01::INIMgr()->setFileName(data.path() + QStringLiteral("/orva.INI"));
    }
    ~OwnSettings() { zrv01::INIMgr()->setFileName(m_saved); }

private:
    QString m_saved;
    Restore<QString> m_program;
};

// Writes the hashes of `codes` as Code1, Code2 ... into `file`.
void setCodes(rt::IniFile &file, std::initializer_list<const char *> codes)
{
    int n = 0;
    for (const char *c : codes) {
        const auto hash = rt::PasswordHash::hash(QString::fromLatin1(c));
        ASSERT_TRUE(hash);
        ASSERT_TRUE(file.setValue(u"CheckPassword", QStringLiteral("Code%1").arg(++n), QString::fromLatin1(*hash)));
    }
}

// The codes of the program directory, where the gate reads them.
void setCodes(std::initializer_list<const char *> codes)
{
    rt::IniFile program(zrv01::anytable::accessCodesFile());
    setCodes(program, codes);
}

} // namespace

TEST(BrowseAnyTable, OffersTheFiftySixFilesWithTheirLinks)
{
    dicttest::DataSet data;
    dicttest::ProcedureThread thread(2);
    EXPECT_EQ(zrv01::anytable::kFileCount, 56);
    EXPECT_EQ(zrv01::anytable::kLinkCount, 145);
    Offered o;
    EXPECT_EQ(o.rows.size(), 60u);     // before the set-up: every file but the three aliases
    o.setUp();
    ASSERT_EQ(o.rows.size(), 56u);
    std::set<QString> names;
    std::set<int> numbers;
    for (const auto &r : o.rows) {
        names.insert(r.FILENAME);
        numbers.insert(r.NO);
    }
    for (const char *never : {"MrItBUp", "MrAcSale", "MrPayDA", "MrSpes", "MrSpec", "QzA90", "QzA94"})
        EXPECT_EQ(names.count(QLatin1String(never)), 0u) << never;
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 60);   // four gaps where the files never offered stood
    EXPECT_EQ(numbers.size(), 56u);
    EXPECT_EQ(o.browsers.size(), 56u);
    EXPECT_TRUE(std::is_sorted(o.browsers.begin(), o.browsers.end(),
                               [](const BROWSERLISTQTYPE &a, const BROWSERLISTQTYPE &b) { return a.BROWSERFILENAME < b.BROWSERFILENAME; }));

    const PROBROWSECLASS *pack = o.browserOf(QStringLiteral("MrPack"));
    ASSERT_TRUE(pack);
    std::set<QString> children, parents;
    for (const RELATEDBROWSERQTYPE &r : *pack->RELATEDBROWSERQ)
        (r.FILERELATIONTYPE.startsWith(QLatin1Char('1')) ? children : parents).insert(r.RELATEDFILENAME);
    EXPECT_EQ(children, (std::set<QString>{"MrPackItem", "MrPallC", "MrPallet", "MrCount", "MrTranCo", "QzA91", "MrW50",
                                            "MrAEval", "MrAvePr", "MrMemo", "MrItSum", "MrTransT", "MrHist", "MrDelND"}));
    EXPECT_EQ(parents, (std::set<QString>{"MrCrop", "MrItem"}));
    const RELATEDBROWSERQTYPE *pallc = linkTo(*pack, "MrPallC", "1:MANY");
    ASSERT_TRUE(pallc);
    EXPECT_EQ(pallc->FILEKEYFIELD, QStringLiteral("Pack:CropCode,Pack:PackCode"));
    EXPECT_EQ(pallc->FILEKEYFIELDLINK, QStringLiteral("PalC:CropCode,PalC:PackCode"));
    EXPECT_EQ(pallc->BROWSER, o.browserOf(QStringLiteral("MrPallC")));

    const RELATEDBROWSERQTYPE *payd = linkTo(*o.browserOf(QStringLiteral("MrDelNH")), "MrPayD", "1:MANY");
    ASSERT_TRUE(payd);
    EXPECT_EQ(payd->FILEKEYFIELD, QStringLiteral("DelnH:DNNumber"));
    EXPECT_EQ(payd->FILEKEYFIELDLINK, QStringLiteral("PayD:DnNumber"));
    const RELATEDBROWSERQTYPE *back = linkTo(*o.browserOf(QStringLiteral("MrPayD")), "MrDelNH", "MANY:1");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->FILEKEYFIELD, QStringLiteral("PayD:DnNumber"));

    for (const auto &b : o.browsers) {
        EXPECT_EQ(b.BROWSER->CONFIRMSAVE, 0) << b.BROWSERFILENAME.toStdString();
        EXPECT_EQ(b.BROWSER->FILELOADEDMAX, 256);
        EXPECT_TRUE(b.BROWSER->BROWSEKEY >= 0) << b.BROWSERFILENAME.toStdString();
    }
}

TEST(BrowseAnyTable, TheAttributeSetIsCompletedWithItsDefaults)
{
    dicttest::DataSet data;
    {
        Offered o;
        EXPECT_EQ(o.attributes.VALUE(QStringLiteral("ArrowAction")), QStringLiteral("24"));
        o.attributes.SET(QStringLiteral("ArrowAction"), QStringLiteral("28"));
        o.attributes.SAVE();
    }
    Offered again;
    EXPECT_EQ(again.attributes.VALUE(QStringLiteral("ArrowAction")), QStringLiteral("28"));
    EXPECT_EQ(again.attributes.VALUE(QStringLiteral("FilterMethod")), QStringLiteral("1"));
    EXPECT_EQ(again.attributes.ATTRIBUTEQ->size(), 10u);
}

TEST(BrowseAnyTable, AccessCodesComeFromTheSettingsAndCompareAsNumbers)
{
    dicttest::DataSet data;
    OwnSettings settings(data);
    EXPECT_FALSE(zrv01::anytable::accessCodeAccepted(QStringLiteral("123456")));   // no codes: nothing opens
    setCodes({"123456", "654321", "111111"});
    const struct
    {
        const char *typed;
        bool accepted;
    } cases[] = {{"0123456", true}, {"654321 ", true}, {"123457", false}, {"", false}, {"12345a", false}};
    for (const auto &c : cases)
        EXPECT_EQ(zrv01::anytable::accessCodeAccepted(QString::fromLatin1(c.typed)), c.accepted) << c.typed;
    const QString ini = rt::IniFile(zrv01::anytable::accessCodesFile()).value(u"CheckPassword", u"Code1");
    EXPECT_FALSE(ini.contains(QStringLiteral("123456")));     // never in the clear
    EXPECT_LT(zrv01::anytable::wrongAnswerDelayMs(1), zrv01::anytable::wrongAnswerDelayMs(2));
    EXPECT_LT(zrv01::anytable::wrongAnswerDelayMs(2), zrv01::anytable::wrongAnswerDelayMs(3));
}

TEST(BrowseAnyTable, AccessCodesLiveInTheProgramDirectoryAndADataSetsCodesAreMovedOnce)
{
    dicttest::DataSet data;
    OwnSettings settings(data);
    const QString codesFile = zrv01::anytable::accessCodesFile();
    EXPECT_TRUE(codesFile.startsWith(data.programDir() + QLatin1Char('/')));
    // Codes that an earlier version kept in a listed data set's file move into the program
    // directory at the first start; the gate asks nothing of the data set.
    setCodes(*zrv01::INIMgr(), {"123456", "654321"});
    const QString setDir = data.path();
    ASSERT_TRUE(zrv01::anytable::moveCodesOutOfDataSets({setDir}));
    EXPECT_TRUE(zrv01::INIMgr()->keys(u"CheckPassword").isEmpty());
    EXPECT_FALSE(rt::IniFile(codesFile).value(u"CheckPassword", u"Code2").isEmpty());
    EXPECT_TRUE(zrv01::anytable::accessCodeAccepted(QStringLiteral("654321")));

    // Once only: a data set's file that holds codes afterwards (a restored archive) sets none,
    // also at the next start: its codes open nothing and are taken out, while the moved ones hold.
    setCodes(*zrv01::INIMgr(), {"999999"});
    ASSERT_TRUE(zrv01::anytable::moveCodesOutOfDataSets({setDir}));
    EXPECT_FALSE(zrv01::anytable::accessCodeAccepted(QStringLiteral("999999")));
    EXPECT_TRUE(zrv01::INIMgr()->keys(u"CheckPassword").isEmpty());
    EXPECT_TRUE(zrv01::anytable::accessCodeAccepted(QStringLiteral("123456")));
}

// A fresh installation whose list names no data set with codes: the first start marks the move
// done, and an archive restored afterwards with codes in its "orva.INI" opens nothing.
TEST(BrowseAnyTable, CodesThatARestoreBringsToAFreshInstallationOpenNothing)
{
    dicttest::DataSet data;
    OwnSettings settings(data);
    const QString setDir = data.path();
    ASSERT_TRUE(zrv01::anytable::moveCodesOutOfDataSets({setDir}));
    EXPECT_EQ(rt::IniFile(zrv01::anytable::accessCodesFile()).value(u"CheckPassword", u"Moved"), QStringLiteral("1"));

    setCodes(*zrv01::INIMgr(), {"222222"});   // as the restored archive's settings file holds them
    EXPECT_FALSE(zrv01::anytable::accessCodeAccepted(QStringLiteral("222222")));
    EXPECT_TRUE(zrv01::INIMgr()->keys(u"CheckPassword").isEmpty());
    EXPECT_TRUE(rt::IniFile(zrv01::anytable::accessCodesFile()).value(u"CheckPassword", u"Code1").isEmpty());

    // With codes in the program directory already, a listed data set's codes never replace them.
    dicttest::DataSet other;
    OwnSettings otherSettings(other);
    setCodes({"111111"});
    setCodes(*zrv01::INIMgr(), {"333333"});
    ASSERT_TRUE(zrv01::anytable::moveCodesOutOfDataSets({other.path()}));
    EXPECT_FALSE(zrv01::anytable::accessCodeAccepted(QStringLiteral("333333")));
    EXPECT_TRUE(zrv01::anytable::accessCodeAccepted(QStringLiteral("111111")));
    EXPECT_TRUE(zrv01::INIMgr()->keys(u"CheckPassword").isEmpty());
}

class GateTest : public WindowTest
{
protected:
    dicttest::DataSet data;
    OwnSettings settings{data};
    LoggedInUser user{{{QStringLiteral("CheckPassword"), QStringLiteral("1")}}};
};

TEST_F(GateTest, AWrongCodeIsRefusedInTheUsersLanguageAndARightOneOpensTheList)
{
    setCodes({"123456"});
    const struct
    {
        qint16 language;
        const char *caption, *text;
    } languages[] = {{1, "Warning!", "The password is incorrect ..."}, {2, "Waarskuwing!", "Die wagwoord is nie reg nie ..."}};
    for (const auto &l : languages) {
        Restore<qint16> language(GLO_LANGUAGENO(), l.language);
        bool ended = false;
        ASSERT_TRUE(rt::ProcedureThreads::start([&] {
            CHECKPASSWORD();
            ended = true;
        }));
        QWidget *gate = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (gate = topLevel(QStringLiteral("Password to protect Browse Any Table"))) != nullptr
                                             || (gate = topLevel(QStringLiteral("Wagwoord wat Blaai deur enige tabel beskerm"))) != nullptr; }));
        auto *entry = gate->findChild<QLineEdit *>();
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
        typeInto(entry, QStringLiteral("999999"));
        pressIn(entry, Qt::Key_Return);
        QMessageBox *box = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (box = messageBox()) != nullptr; }));
        EXPECT_EQ(box->windowTitle(), QLatin1String(l.caption));
        EXPECT_EQ(box->text(), QLatin1String(l.text));
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->buttons().front()->click();
        EXPECT_TRUE(pumpUntil([&] { return ended; }));
    }

    bool ended = false;
    ASSERT_TRUE(rt::ProcedureThreads::start([&] {
        CHECKPASSWORD();
        ended = true;
    }));
    QWidget *gate = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (gate = topLevel(QStringLiteral("Password to protect Browse Any Table"))) != nullptr; }));
    typeInto(gate->findChild<QLineEdit *>(), QStringLiteral("0123456"));
    pressIn(gate->findChild<QLineEdit *>(), Qt::Key_Tab);
    buttonIn(gate, QStringLiteral("&OK"))->click();
    QWidget *list = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (list = topLevel(QStringLiteral("Browse Any Dictionary Table"))) != nullptr; }));
    pump();
    EXPECT_EQ(topLevel(QStringLiteral("Password to protect Browse Any Table")), nullptr) << "the code window stays behind the list";
    auto *tree = list->findChild<QTreeWidget *>();
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->topLevelItemCount(), 56);
    // Typing finds a file by part of its label; Browse opens it; the list remembers it.
    QTest::keyClicks(tree, QStringLiteral("crop"));
    pump(100);
    ASSERT_TRUE(tree->currentItem());
    EXPECT_EQ(tree->currentItem()->text(1), QStringLiteral("MrCrop"));
    buttonIn(list, QStringLiteral("&Browse"))->click();
    QWidget *crops = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (crops = topLevel(QStringLiteral("MrCrop"))) != nullptr; }));
    buttonIn(crops, QStringLiteral("&Close"))->click();
    pump();
    buttonIn(list, QStringLiteral("&Close"))->click();
    EXPECT_TRUE(pumpUntil([&] { return ended; }));
    EXPECT_EQ(zrv01::INIMgr()->value(u"PreviousBrowseTable", u"zrv01_BrowseAnyTable"), QStringLiteral("MrCrop"));
}
