/*
 * Feeds small translation texts and pieces of program code to LanguageSource and checks what it
 * translates and what it objects to. A text line holds English and Afrikaans separated by a tab,
 * with a control number in front when it is meant for one control, and stands either for the whole
 * library or under a "[Procedure Structure]" heading. translate runs a captured field queue
 * through these lines and lists what is missing or outdated, while conflicts gathers as lines are
 * read. Conflicts stay with the object, so each case starts with a new one.
 */
#include "base/services/languagesource.h"

#include <gtest/gtest.h>

using zrv01::FieldEntry;
using zrv01::LanguageSource;

namespace {

// A window as captured: caption, a prompt with a tip, two buttons both reading "&Print" and a
// two-column list.
const QList<FieldEntry> captured{
    {0, 25, QStringLiteral("Agents"), {}, {}},
    {1, 10, QStringLiteral("&Code:"), {}, QStringLiteral("The agent's code")},
    {2, 9, QStringLiteral("&Print"), {}, {}},
    {3, 9, QStringLiteral("&Print"), {}, {}},
    {4, 14, QStringLiteral("~Code~Name~"), {}, {}},
    {5, 8, {}, {}, {}},
};

// The narrowest line wins: first one with the control's number, then one of the section, then one
// of the library.
TEST(LanguageSource, TranslatesBySectionNumberThenSectionThenLibrary)
{
    LanguageSource source;
    QString error;
    // Library-wide lines in the plain "English<TAB>Afrikaans" form, then a section.
    ASSERT_TRUE(source.parse(QStringLiteral("zrv04"),
                             QStringLiteral("# glossary\nCode\tKode\n&Print\t&Druk\n\n"
                                            "[Agents Window]\nAgents\tAgente\n&Code:\t&Kode:\n"
                                            "The agent's code\tDie agent se kode\nName\tNaam\n"
                                            "3\t&Print\t&Druk lys\n"),
                             QStringLiteral("masterdata.af.txt"), &error))
        << error.toStdString();
    QStringList problems;
    // Procedure "Agents" and structure "Window" together pick the section "[Agents Window]"; the
    // library name reaches the lines above the section.
    const QList<FieldEntry> af = source.translate(QStringLiteral("zrv04"), QStringLiteral("Agents"),
                                                  QStringLiteral("Window"), captured, &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(af.size(), captured.size());
    EXPECT_EQ(af[0].TEKS, QStringLiteral("Agente"));
    EXPECT_EQ(af[1].TEKS, QStringLiteral("&Kode:"));
    EXPECT_EQ(af[1].TIP, QStringLiteral("Die agent se kode"));
    // Neither a numbered nor a section line fits control 2, so it takes the library's "&Druk".
    // Control 3 has the same English text but a line of its own, which gives "&Druk lys".
    EXPECT_EQ(af[2].TEKS, QStringLiteral("&Druk"));
    EXPECT_EQ(af[3].TEKS, QStringLiteral("&Druk lys"));
    // Each column header is looked up by itself, "Code" in the library lines and "Name" in the
    // section, and the "~" marks stay where they were.
    EXPECT_EQ(af[4].TEKS, QStringLiteral("~Kode~Naam~"));
}

TEST(LanguageSource, ReportsMissingAndOutdatedTexts)
{
    LanguageSource source;
    QString error;
    // The line is for control 2, which was captured as "&Print" and not "&Save". It is therefore
    // not used, and is reported as outdated in addition to the missing translation.
    ASSERT_TRUE(source.parse(QStringLiteral("zrv04"), QStringLiteral("[Agents Window]\n2\t&Save\t&Stoor\n"),
                             QStringLiteral("a.af.txt"), &error));
    QStringList problems;
    const QList<FieldEntry> af = source.translate(QStringLiteral("zrv04"), QStringLiteral("Agents"),
                                                  QStringLiteral("Window"), captured, &problems);
    // Caption, prompt, its tip, two buttons, two headers; plus the outdated line for control 2.
    EXPECT_EQ(problems.size(), 8) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(problems.join(QLatin1Char('\n')).contains(QStringLiteral("expects \"&Save\"")));
    EXPECT_EQ(af[2].TEKS, QStringLiteral("&Print"));   // untranslated texts stay English
}

TEST(LanguageSource, NotesATextTranslatedTwoWays)
{
    LanguageSource source;
    QString error;
    ASSERT_TRUE(source.parse(QStringLiteral("zrv01"), QStringLiteral("Close\tSluit\nClose\tSluit\nClose\tKlaar\n"),
                             QStringLiteral("a.af.txt"), &error));
    ASSERT_EQ(source.conflicts().size(), 1);
    EXPECT_TRUE(source.conflicts()[0].startsWith(QStringLiteral("a.af.txt:3:")));
}

// A thing has one Afrikaans word in every window: another word for it is reported as a conflict.
TEST(LanguageSource, NotesAThingCalledByAnotherWord)
{
    LanguageSource source;
    QString error;
    ASSERT_TRUE(source.parse(QStringLiteral("zrv05"),
                             QString::fromUtf8("Variety\tVariëteit\n&Variety .:\tVar&iëteit .:\nVarty\tVar\n"
                                               "Variety Code\tKultivarkode\nVart\tVars\n3\tVariety\tVarieteit\n"
                                               "Delivery Notes\tAfleweringsnotas\n&Deliveries Sent\t&Aflewerings Gestuur\n"
                                               "Fresh fruit\tVars vrugte\n"),
                             QStringLiteral("a.af.txt"), &error));
    const QStringList conflicts = source.conflicts();
    ASSERT_EQ(conflicts.size(), 5) << conflicts.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(conflicts[i].startsWith(QStringLiteral("a.af.txt:%1:").arg(i + 4))) << conflicts[i].toStdString();
    EXPECT_TRUE(conflicts[0].contains(QString::fromUtf8("where the system says \"Variëteit\"")));
    EXPECT_TRUE(conflicts[1].contains(QStringLiteral("where the system says \"Var\"")));
    // The suggestion follows the number of the English text: for "Delivery Notes" it is the plural
    // of the system's word.
    EXPECT_TRUE(conflicts[3].contains(QStringLiteral("where the system says \"Afleweringsbriewe\"")));
}

// One thing, one Afrikaans word in every library and window: each line that calls a thing by
// another word than the system's is reported, wherever it stands; the system's word is not.
TEST(LanguageSource, NotesAThingGivenTwoWordsAcrossTheTree)
{
    // Many cases come in pairs that differ in one point: the same English with a wrong and a right
    // word, an access key inside the word, a heading above the line, or just a capital, as in
    // "Rekords" and "rekords". A new rule needs both sides, since the passing line shows that it
    // does not reach too far.
    const struct
    {
        // The library the line is read for, as the same English text may stand in several of them.
        const char *library;
        const char *line;
        bool conflict;
    } cases[] = {
        {"zrv05", "DelNote#\tAflNota#", true},
        {"zrv05", "Del No&te# .:\tAfl No&ta# .:", true},
        {"zrv05", "Del No&te# .:\tAfl.b&rief# .:", false},
        {"zrv06", "DelNote#\tAfl.brief#", false},
        {"zrv05", "[DeliveryNotes QuickWindow]\nDelNote# .:\tAflBrief# .:", true},
        {"zrv05", "Delivery Note\tAfleweringsnota", true},
        {"zrv06", "1\tDelivery Note Number .:\tAfleweringsbriefnommer .:", false},
        {"zrv01", "Report Preview\tDrukvoorskou", true},
        {"zrv01", "Report Preview\tVerslagvoorskou", false},
        {"zrv05", "(I)ncl / (E)&xcl .:\t(I)nsl / (E)ks&l .:", true},
        {"zrv04", "(I)ncl/(E)xcl .:\t(I)ngesl./(E)ksl. .:", false},
        {"zrv06", "Import Agritel Sales Data\tVoer Agritel-verkoopdata in", true},
        {"zrv06", "Import Agritel Sales Data\tVoer Agritel-verkoopsdata in", false},
        {"zrv05", "Pack\tPak", true},
        {"zrv05", "&Pack\tVer&pak", true},
        {"zrv05", "Pack\tVerp", false},
        {"zrv05", "&Pack .:\tVer&pakking .:", false},
        {"zrv05", "[SelectSalesAccounts QuickWindow]\nAccounts\tRekeninge", true},
        {"zrv04", "[MarketAccounts QuickWindow]\nAccounts\tMarkrekeninge", false},
        {"orva", "&Accounts\t&Rekeninge", true},
        {"orva", "&Accounts\tMark&rekeninge", false},
        {"orva", "&Items\t&Items", true},
        {"orva", "&Items\tVoorraad&items", false},
        {"orva", "Browsing Records\tBlaai deur Rekords", true},
        {"zrv04", "Browsing Records\tBlaai deur rekords", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        LanguageSource source;
        QString error;
        ASSERT_TRUE(source.parse(QString::fromLatin1(c.library), QString::fromUtf8(c.line), QStringLiteral("a.af.txt"), &error))
            << error.toStdString();
        // Exactly one conflict is expected for a wrong line, so a word caught by two rules at once
        // would fail here as well.
        EXPECT_EQ(source.conflicts().size(), c.conflict ? 1 : 0) << source.conflicts().join(QLatin1Char('\n')).toStdString();
    }
}

// The Afrikaans the program builds in code is held to the same words: every pair given to the
// pair helper as literals (split over lines, inside QStringLiteral, with escapes) is read, and
// its conflict named by the line of the call; a commented-out call, a text built from a variable
// and the words of other code are not read.
TEST(LanguageSource, NotesAThingCalledByAnotherWordInCode)
{
    const struct
    {
        const char *name;
        const char *code;
        int line;   // of the conflict; 0: none
    } cases[] = {
        {"plain literals",
         "void f()\n{\n    rt::message(inLanguage(\"Type the number of the new delivery note.\",\n"
         "                           \"Tik die nommer van die nuwe afleweringsnota in.\"), caption);\n}\n", 3},
        {"the system's word", "x = inLanguage(\"Type the number of the new delivery note.\", \"Tik die nommer van die nuwe "
                              "afleweringsbrief in.\");\n", 0},
        {"split over lines in QStringLiteral",
         "// leading comment\n/* a block\n   comment */\nreturn refused(inLanguage(QStringLiteral(\"Whether delivery note %1 \"\n"
         "    \"is open.\"),\n    QStringLiteral(\"Of afleweringsnota %1 \"\n    \"oop is.\")).arg(n));\n", 4},
        {"an escaped quote", "inLanguage(\"The \\\"report preview\\\"\", \"Die \\\"drukvoorskou\\\"\")", 1},
        {"a word only the window texts use", "inLanguage(\"Edit Delivery Notes\", \"Wysig afleweringsnotas\");", 1},
        {"commented out", "// inLanguage(\"Delivery Note\", \"Afleweringsnota\")\n", 0},
        {"a variable", "inLanguage(english, \"Afleweringsnota\");\nconst char *w = \"afleweringsnota\";\n", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LanguageSource source;
        // Code is read without a library name, and its pairs are judged by the same words as the
        // text lines.
        source.parseCode(QString::fromUtf8(c.code), QStringLiteral("notes.cpp"));
        if (c.line == 0) {
            EXPECT_TRUE(source.conflicts().isEmpty()) << source.conflicts().join(QLatin1Char('\n')).toStdString();
            continue;
        }
        ASSERT_EQ(source.conflicts().size(), 1) << source.conflicts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(source.conflicts()[0].startsWith(QStringLiteral("notes.cpp:%1: ").arg(c.line)))
            << source.conflicts()[0].toStdString();
    }
}

TEST(LanguageSource, RefusesMalformedLines)
{
    const struct
    {
        const char *name;
        const char *text;
    } cases[] = {
        {"one column", "Close\n"},
        {"section without structure", "[Agents]\n"},
        {"four columns", "1\tA\tB\tC\n"},
        {"three columns without number", "x\tA\tB\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LanguageSource source;
        QString error;
        // A refused line makes parse return false and fill in the error, unlike a conflict, which
        // is noted while parse still returns true.
        EXPECT_FALSE(source.parse(QStringLiteral("zrv01"), QString::fromUtf8(c.text), QStringLiteral("f.af.txt"), &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("f.af.txt:1:"))) << error.toStdString();
    }
}

} // namespace
