// The settings keys of the main program: the language table of the start-up and the names of
// the per-user key and a data set's settings file.
#include "main/settingsfiles.h"

#include <gtest/gtest.h>

#include "runtime/core/inifile.h"
#include "runtime/testsupport/tempdir.h"

namespace {

struct LanguageCase
{
    const char *name;
    std::vector<std::pair<const char *, const char *>> keys;   // [Language] key=value
    int popupAnswer;                                           // for Mode ASK
    int mode;
    int language;
    bool switchEngine;
};

TEST(LanguageChoice, FollowsTheModeTable)
{
    const LanguageCase cases[] = {
        {"no file: English, translate", {}, 0, 1, 1, true},
        {"No=2 and no per-user key: Afrikaans", {{"No", "2"}}, 0, 1, 2, true},
        {"the per-user key decides over No", {{"No", "2"}, {"No_PC1_jan", "1"}}, 0, 1, 1, true},
        {"a per-user key of 0 falls back to No", {{"No", "2"}, {"No_PC1_jan", "0"}}, 0, 1, 2, true},
        {"Mode=save in any case: mode 2, language 1", {{"No", "2"}, {"Mode", "sAvE  "}}, 0, 2, 1, false},
        {"Mode=2", {{"No", "2"}, {"Mode", "2"}}, 0, 2, 1, false},
        {"Mode=translate", {{"No", "2"}, {"Mode", "Translate"}}, 0, 1, 2, true},
        {"Mode=xyz: mode 1, language 1, no switch", {{"No", "2"}, {"Mode", "xyz"}}, 0, 1, 1, false},
        {"ASK closed without a choice: mode 2, language as read", {{"No", "2"}, {"Mode", "ask"}}, 0, 2, 2, false},
        {"ASK, Save Text for translation", {{"No", "2"}, {"Mode", "3"}}, 1, 2, 1, false},
        {"ASK, Translate Text", {{"No", "2"}, {"Mode", "ASK"}}, 2, 1, 2, true},
    };
    for (const LanguageCase &c : cases) {
        SCOPED_TRACE(c.name);
        rt::test::TempDir dir;
        rt::IniFile file(dir.file(QStringLiteral("Bramb.Ini")));
        for (const auto &[key, value] : c.keys)
            ASSERT_TRUE(file.setValue(u"Language", QString::fromLatin1(key), QString::fromLatin1(value)));
        int asked = 0;
        const orva::LanguageChoice choice = orva::readLanguageChoice(
            file, QStringLiteral("PC1"), QStringLiteral("jan"), [&] { ++asked; return c.popupAnswer; });
        EXPECT_EQ(choice.mode, c.mode);
        EXPECT_EQ(choice.language, c.language);
        EXPECT_EQ(choice.switchEngine, c.switchEngine);
    }
}

TEST(SettingsFiles, NamesFollowTheRules)
{
    // Trailing blanks of both names do not count; a missing user name leaves the key ending in "_".
    EXPECT_EQ(orva::perUserLanguageKey(QStringLiteral("PC1  "), QStringLiteral("jan ")), QStringLiteral("No_PC1_jan"));
    EXPECT_EQ(orva::perUserLanguageKey(QStringLiteral("PC1"), QString()), QStringLiteral("No_PC1_"));
    // A set directory ending in a separator gets no doubled separator.
    EXPECT_EQ(orva::dataSetSettingsFile(QStringLiteral("/data/set1/")), QStringLiteral("/data/set1/Bramb.Ini"));
    EXPECT_EQ(orva::dataSetSettingsFile(QStringLiteral("/data/set1")), QStringLiteral("/data/set1/Bramb.Ini"));
}

TEST(SettingsFiles, TwoUsersOnOneComputerKeepTheirOwnLanguage)
{
    rt::test::TempDir dir;
    rt::IniFile file(dir.file(QStringLiteral("Bramb.Ini")));
    orva::writePerUserLanguage(file, QStringLiteral("PC1"), QStringLiteral("jan"), 2);
    EXPECT_EQ(orva::readLanguageChoice(file, QStringLiteral("PC1"), QStringLiteral("jan"), {}).language, 2);
    // A new user starts with key "No" (default 1).
    EXPECT_EQ(orva::readLanguageChoice(file, QStringLiteral("PC1"), QStringLiteral("piet"), {}).language, 1);
}

TEST(SettingsFiles, DataSetSpecsAndVersion)
{
    rt::test::TempDir dir;
    EXPECT_EQ(orva::dataSetVersion(dir.path()), QStringLiteral("1"));
    orva::DataSetSpecs specs;
    specs.programDir = QStringLiteral("/opt/orva  ");
    specs.user = QStringLiteral("Farm A  ");
    specs.postCode = QStringLiteral("7646");
    orva::writeDataSetSpecs(dir.path(), specs);
    orva::writeDataSetVersion(dir.path(), QStringLiteral("6.0c"));
    const rt::IniFile file(dir.file(QStringLiteral("Bramb.Ini")));
    EXPECT_EQ(file.value(u"SPECS", u"Path"), QStringLiteral("/opt/orva"));
    EXPECT_EQ(file.value(u"SPECS", u"User"), QStringLiteral("Farm A"));
    EXPECT_EQ(file.value(u"SPECS", u"PCode"), QStringLiteral("7646"));
    EXPECT_EQ(orva::dataSetVersion(dir.path()), QStringLiteral("6.0c"));

    // Choosing a set writes the program's version only over the version it read: one that a
    // restore put there meanwhile stays, with the backup's data, for the next choice to convert.
    const struct
    {
        const char *read;      // when the set was chosen
        const char *now;       // when its version is written ("": no key)
        const char *after;
    } cases[] = {{"5.2a", "5.2a", "6.0c"}, {"6.0c", "5.2a", "5.2a"}, {"1", "", "6.0c"}, {"1", "5.2a", "5.2a"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.now);
        rt::IniFile set(dir.file(QStringLiteral("Bramb.Ini")));
        ASSERT_TRUE(*c.now ? set.setValue(u"SPECS", u"Version", QString::fromLatin1(c.now)) : set.removeKey(u"SPECS", u"Version"));
        EXPECT_TRUE(orva::writeDataSetVersion(dir.path(), QStringLiteral("6.0c"), QString::fromLatin1(c.read)));
        EXPECT_EQ(orva::dataSetVersion(dir.path()), QString::fromLatin1(c.after));
    }
}

} // namespace
