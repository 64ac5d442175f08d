/*
 * Checks how the program's own copy of the language file is first installed and later merged with
 * a newer shipped file. The helpers write small language files from lists of structures and read
 * them back as maps by procedure and language, so a test compares texts and not structure numbers,
 * which differ from file to file. What the merge must keep is the order of preference: texts the
 * user changed win, while missing windows, languages and controls come from the shipped file.
 */
#include "base/services/languagesetup.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include "base/services/languagefile.h"
#include "base/services/packeddefinition.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/tempdir.h"

namespace {

// A file that cannot be opened reads as empty, so a comparison with expected bytes fails for a
// missing file too.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT needs a function returning void and leaves only this helper: after a failure the calling
// test runs on, already marked as failed.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(LanguageSetup, FirstStartCopiesTheShippedFileAndNeverReplacesOne)
{
    rt::test::TempDir share;
    rt::test::TempDir home;
    const QString program = home.path() + QStringLiteral("/orva");
    // Plain bytes are enough for the first install, which copies the file without needing it to be
    // a readable language file.
    write(share.path() + QStringLiteral("/ZRVlan.vrx"), "shipped");

    // The program directory does not exist yet, so the install has to create it as well.
    EXPECT_TRUE(zrv01::languagesetup::installLanguageFile(program, share.path()));
    EXPECT_EQ(contents(program + QStringLiteral("/ZRVlan.vrx")), QByteArray("shipped"));

    // The user's file, whatever the case of its name, is kept.
    QFile::remove(program + QStringLiteral("/ZRVlan.vrx"));
    write(program + QStringLiteral("/zrvLAN.vrx"), "translated here");
    // The result is true although nothing was copied: it says that a language file is in place.
    EXPECT_TRUE(zrv01::languagesetup::installLanguageFile(program, share.path()));
    EXPECT_EQ(contents(program + QStringLiteral("/zrvLAN.vrx")), QByteArray("translated here"));
    // Where file names are case-sensitive, a search for the exact name would miss zrvLAN.vrx and
    // put a second file beside it.
    EXPECT_FALSE(QFile::exists(program + QStringLiteral("/ZRVlan.vrx")));

    // Nothing shipped: nothing to copy.
    rt::test::TempDir empty;
    // Neither a shipped file nor a copy exists here, the case that has to return false.
    EXPECT_FALSE(zrv01::languagesetup::installLanguageFile(empty.path() + QStringLiteral("/p"), empty.path()));
}

} // namespace

namespace languagemerge {

using zrv01::FieldEntry;

// A language file with the shipped languages and control types and the given structures:
// (library, procedure, structure name) → definitions by language.
struct Structure
{
    // The name by which the tests recognise a structure; its number depends on its place in the
    // list.
    QString procedure;
    // Definitions by language number, 1 for English and 2 for Afrikaans in these tests.
    QMap<qint16, QList<FieldEntry>> languages;
};

// A button has type code 9. Message and tip stay empty, so two of these entries differ only in
// number and text.
FieldEntry button(qint32 no, const QString &text)
{
    return FieldEntry{no, 9, text, QString(), QString()};
}

// The two tables of a language file at `path` with their record buffers, not yet opened.
struct LanguageTables
{
    explicit LanguageTables(const QString &path)
    {
        // Both tables live in the one file: the path is followed by the separator and the name of
        // the table.
        const QString base = path + QStringLiteral("\\!");
        f101.setDiskName(base + LanguageFile::tableName(LanguageFile::Pro101));
        f102.setDiskName(base + LanguageFile::tableName(LanguageFile::Pro102));
    }
    // Stops at the first failure: when the first table does not open, the second is not tried.
    bool open() { return f101.open(rt::openmode::Shared) && f102.open(rt::openmode::Shared); }

    // The member order matters twice. The buffers come before the files that are given their
    // addresses, and the structured bindings below take the members in this order, so a swap would
    // give the wrong names.
    PRO101Record r101{};
    PRO102Record r102{};
    rt::RecordFile f101{LanguageFile::declaration(LanguageFile::Pro101), &r101};
    rt::RecordFile f102{LanguageFile::declaration(LanguageFile::Pro102), &r102};
};

void writeFile(const QString &path, const QList<Structure> &structures)
{
    ASSERT_TRUE(zrv01::languagesetup::writeTables(path + QStringLiteral("\\!")));
    LanguageTables tables(path);
    auto &[r101, r102, f101, f102] = tables;
    ASSERT_TRUE(tables.open());
    // Numbers run from 1 in list order, so a window can have another number in another file.
    // OLDWINDOW is 1 in the copy of the first merge test and 2 in its shipped file, which makes
    // that test fail if structures were matched by number.
    qint32 number = 0;
    for (const Structure &s : structures) {
        // Empties the record so that no field of the previous structure is carried into this row.
        f101.clearBuffer();
        r101.STRUKTUURNO = ++number;
        LanguageFile::setString(r101.APPNAAM, 16, QStringLiteral("zrv05"));
        LanguageFile::setString(r101.PROCNAAM, 80, s.procedure);
        LanguageFile::setString(r101.STRUKTUURNAAM, 32, QStringLiteral("Window"));
        r101.TIPE = 25;
        ASSERT_TRUE(f101.add());
        for (auto it = s.languages.cbegin(); it != s.languages.cend(); ++it) {
            // One row for each language of the structure, tied to it by the structure number; the
            // packed entries go into the row's memo.
            f102.clearBuffer();
            r102.STRUKTUURNO = number;
            r102.TAALNO = it.key();
            const std::optional<QByteArray> packed = zrv01::PackedDefinition::pack(it.value());
            ASSERT_TRUE(packed.has_value());
            f102.setMemo(*packed);
            ASSERT_TRUE(f102.add());
        }
    }
}

// The definitions of every structure of a file, by procedure and language.
QMap<QString, QMap<qint16, QList<FieldEntry>>> readFile(const QString &path)
{
    QMap<QString, QMap<qint16, QList<FieldEntry>>> out;
    LanguageTables tables(path);
    auto &[r101, r102, f101, f102] = tables;
    // A file that cannot be opened gives the same empty map as a file without rows.
    if (!tables.open())
        return out;
    // The definition rows hold only the structure number, so a first pass collects the procedure
    // names by number and the second looks them up.
    QMap<qint32, QString> names;
    f101.set(LanguageFile::F101_STRUKTUURNOKEY);
    while (f101.next()) {
        const qint32 number = r101.STRUKTUURNO;   // a copy: the record is packed
        names.insert(number, LanguageFile::string(r101.PROCNAAM, 80));
    }
    f102.set(LanguageFile::F102_STRUKTUURNOKEY);
    while (f102.next()) {
        const qint32 number = r102.STRUKTUURNO;
        const qint16 language = r102.TAALNO;
        // A row whose number has no structure lands under an empty name and raises the number of
        // procedures found; a memo that cannot be unpacked gives an empty list. Either way the
        // comparisons in the tests notice it.
        out[names.value(number)][language] = zrv01::PackedDefinition::unpack(f102.memo()).value_or(QList<FieldEntry>());
    }
    return out;
}

TEST(LanguageMerge, AnUpdateAddsWhatTheCopyLacksAndKeepsTheUsersTranslations)
{
    rt::test::TempDir share;
    rt::test::TempDir home;
    const QString shipped = share.path() + QStringLiteral("/ZRVlan.vrx");
    const QString program = home.path() + QStringLiteral("/orva");
    // The copy is written here directly and not by an install, so its directory has to be made
    // first.
    ASSERT_TRUE(QDir().mkpath(program));
    const QString copy = program + QStringLiteral("/ZRVlan.vrx");

    // The copy: an old window with the user's own Afrikaans, a window opened once in English
    // only, and a window whose design has since gained a button.
    writeFile(copy, {
        {QStringLiteral("OLDWINDOW"), {{1, {button(1, QStringLiteral("&Save"))}},
                                       {2, {button(1, QStringLiteral("&Bewaar"))}}}},
        {QStringLiteral("ENGLISHONLY"), {{1, {button(1, QStringLiteral("&Close"))}}}},
        {QStringLiteral("CHANGED"), {{1, {button(1, QStringLiteral("&OK")), button(2, QStringLiteral("Cancel"))}},
                                     {2, {button(1, QStringLiteral("&Goed")), button(2, QStringLiteral("Kanselleer"))}}}},
    });
    // The shipped file of the update: the same windows, the changed design and a new window.
    writeFile(shipped, {
        {QStringLiteral("NEWWINDOW"), {{1, {button(1, QStringLiteral("&Import"))}},
                                       {2, {button(1, QStringLiteral("&Voer in"))}}}},
        {QStringLiteral("OLDWINDOW"), {{1, {button(1, QStringLiteral("&Save"))}},
                                       {2, {button(1, QStringLiteral("&Stoor"))}}}},
        {QStringLiteral("ENGLISHONLY"), {{1, {button(1, QStringLiteral("&Close"))}},
                                         {2, {button(1, QStringLiteral("&Sluit"))}}}},
        {QStringLiteral("CHANGED"), {{1, {button(1, QStringLiteral("&OK")), button(2, QStringLiteral("Cancel")),
                                          button(3, QStringLiteral("&Print"))}},
                                     {2, {button(1, QStringLiteral("&OK")), button(2, QStringLiteral("Kanselleer")),
                                          button(3, QStringLiteral("&Druk"))}}}},
    });

    EXPECT_TRUE(zrv01::languagesetup::installLanguageFile(program, share.path()));
    const auto merged = readFile(copy);
    // The three windows of the copy and NEWWINDOW; a structure added a second time under a new
    // number would not show in this count, as the map goes by name.
    ASSERT_EQ(merged.size(), 4);
    EXPECT_EQ(merged["NEWWINDOW"][2], QList<FieldEntry>{button(1, QStringLiteral("&Voer in"))});
    // The shipped file says "&Stoor", but the copy already has an Afrikaans text for this button
    // and keeps it.
    EXPECT_EQ(merged["OLDWINDOW"][2], QList<FieldEntry>{button(1, QStringLiteral("&Bewaar"))});
    EXPECT_EQ(merged["ENGLISHONLY"][2], QList<FieldEntry>{button(1, QStringLiteral("&Sluit"))});
    EXPECT_EQ(merged["CHANGED"][1].size(), 3);
    // The texts are merged per control: buttons 1 and 2 keep the user's words, even where the
    // shipped Afrikaans still reads "&OK", and only the new button 3 takes the shipped one.
    EXPECT_EQ(merged["CHANGED"][2], (QList<FieldEntry>{button(1, QStringLiteral("&Goed")), button(2, QStringLiteral("Kanselleer")),
                                                       button(3, QStringLiteral("&Druk"))}));

    // Merged once per shipped file: a row the user removed afterwards stays removed.
    writeFile(copy + QStringLiteral("-again"), {});
    // The copy is replaced by one without rows, as if the user had removed them. It is written
    // under another name and renamed, and the old copy goes first because QFile::rename does not
    // overwrite.
    QFile::remove(copy);
    ASSERT_TRUE(QFile::rename(copy + QStringLiteral("-again"), copy));
    EXPECT_TRUE(zrv01::languagesetup::installLanguageFile(program, share.path()));
    // The shipped file still holds four windows, so an empty copy shows that it was not merged a
    // second time.
    EXPECT_TRUE(readFile(copy).isEmpty());
}

// Replaces the definition of one structure (by procedure) in one language, as a user's edit in
// the program's copy does.
void changeDefinition(const QString &path, const QString &procedure, qint16 language, const QList<FieldEntry> &entries)
{
    LanguageTables tables(path);
    auto &[r101, r102, f101, f102] = tables;
    ASSERT_TRUE(tables.open());
    // Zero stands for not found, as writeFile numbers its structures from 1.
    qint32 number = 0;
    f101.set(LanguageFile::F101_STRUKTUURNOKEY);
    while (f101.next())
        if (LanguageFile::string(r101.PROCNAAM, 80) == procedure)
            number = r101.STRUKTUURNO;
    ASSERT_NE(number, 0);
    // The two key fields are filled in first; get then finds the row by them and makes it the
    // current one, which put rewrites with the new memo.
    r102.STRUKTUURNO = number;
    r102.TAALNO = language;
    ASSERT_TRUE(f102.get(LanguageFile::F102_STRUKTUURNOKEY));
    f102.setMemo(*zrv01::PackedDefinition::pack(entries));
    ASSERT_TRUE(f102.put());
}

TEST(LanguageMerge, ANewerShippedFileBringsNewWindowsAndCorrectionsAndKeepsTheUsersChangedTexts)
{
    rt::test::TempDir share;
    rt::test::TempDir home;
    const QString shipped = share.path() + QStringLiteral("/ZRVlan.vrx");
    const QString program = home.path() + QStringLiteral("/orva");
    const QString copy = program + QStringLiteral("/ZRVlan.vrx");

    // The version first installed: one window the user translates again, one shipped with an
    // English text left in its Afrikaans.
    writeFile(shipped, {
        {QStringLiteral("OLDWINDOW"), {{1, {button(1, QStringLiteral("&Save"))}}, {2, {button(1, QStringLiteral("&Stoor"))}}}},
        {QStringLiteral("HALFENGLISH"), {{1, {button(1, QStringLiteral("&Close"))}}, {2, {button(1, QStringLiteral("&Close"))}}}},
    });
    // This first install lays down the texts that the later one can hold against the user's, so
    // the edit has to come after it.
    ASSERT_TRUE(zrv01::languagesetup::installLanguageFile(program, share.path()));
    changeDefinition(copy, QStringLiteral("OLDWINDOW"), 2, {button(1, QStringLiteral("&Bewaar"))});

    // The upgrade ships corrected texts for both and a new window.
    ASSERT_TRUE(QFile::remove(shipped));
    // The file is written anew under the same name, so the second install has to notice the
    // different contents, not a different path.
    writeFile(shipped, {
        {QStringLiteral("OLDWINDOW"), {{1, {button(1, QStringLiteral("&Save"))}}, {2, {button(1, QStringLiteral("&Berg"))}}}},
        {QStringLiteral("HALFENGLISH"), {{1, {button(1, QStringLiteral("&Close"))}}, {2, {button(1, QStringLiteral("&Sluit"))}}}},
        {QStringLiteral("NEWWINDOW"), {{1, {button(1, QStringLiteral("&Import"))}}, {2, {button(1, QStringLiteral("&Voer in"))}}}},
    });
    ASSERT_TRUE(zrv01::languagesetup::installLanguageFile(program, share.path()));
    const auto merged = readFile(copy);
    EXPECT_EQ(merged["NEWWINDOW"][2], QList<FieldEntry>{button(1, QStringLiteral("&Voer in"))});
    // The user left this window alone, and its Afrikaans was still the English "&Close", so the
    // correction is taken over.
    EXPECT_EQ(merged["HALFENGLISH"][2], QList<FieldEntry>{button(1, QStringLiteral("&Sluit"))});
    // Three texts meet here: "&Stoor" as first shipped, "&Bewaar" from the user and "&Berg" from
    // the upgrade. The user's stays because it is a change of the first one.
    EXPECT_EQ(merged["OLDWINDOW"][2], QList<FieldEntry>{button(1, QStringLiteral("&Bewaar"))});
}

TEST(LanguageMerge, AShippedFileThatCannotBeReadLeavesTheCopyAlone)
{
    rt::test::TempDir dir;
    const QString copy = dir.path() + QStringLiteral("/ZRVlan.vrx");
    writeFile(copy, {{QStringLiteral("OLDWINDOW"), {{1, {button(1, QStringLiteral("&Save"))}}}}});
    write(dir.path() + QStringLiteral("/broken.vrx"), "not a language file");
    // The merge is called directly, without the install around it, so that its own false result is
    // seen.
    EXPECT_FALSE(zrv01::languagesetup::mergeShippedRows(copy, dir.path() + QStringLiteral("/broken.vrx")));
    EXPECT_EQ(readFile(copy).size(), 1);
}

} // namespace languagemerge
