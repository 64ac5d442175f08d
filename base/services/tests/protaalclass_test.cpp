/*
 * Runs PROTAALCLASS against a real language file, an SQLite database in a temporary directory. The
 * fixture's helpers open single tables beside the engine to plant languages and definitions or to
 * read back what the engine stored. A typical test plants rows, starts the engine with INIT,
 * switches language with STELTAAL and asks VERTAALSTRING for texts; in mode 2 that call records
 * the text, in mode 1 it translates it. Part of the engine's state is reached through static
 * members, so each test has to end with KILL before the next one starts.
 */
#include "base/services/protaalclass.h"

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "base/services/languagefile.h"
#include "base/services/packeddefinition.h"
#include "messagecatcher.h"
#include "runtime/core/language.h"
#include "runtime/core/systemreason.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/restore.h"
#include "runtime/testsupport/packed.h"

using zrv01::PackedDefinition;

namespace {

class PROTAALCLASSTest : public ::testing::Test
{
protected:
    // Runs even after a test that has already called KILL, as the one for damaged files does at
    // the end of each round.
    void TearDown() override { engine.KILL(); }

    // All tables live in one file, so a table is addressed as the file's path, a backslash, an
    // exclamation mark and the table's name.
    QString tableName(LanguageFile::Table table) const
    {
        return languageDir + QStringLiteral("/ZRVlan.vrx\\!") + LanguageFile::tableName(table);
    }

    // A table of the language file opened beside the engine, with a buffer of its own. With
    // `create`, a file not there yet is made whole, with all of its tables, as the engine makes it.
    std::unique_ptr<rt::RecordFile> openTable(LanguageFile::Table table, bool create = true)
    {
        if (create && !QFile::exists(languageDir + QStringLiteral("/ZRVlan.vrx"))) {
            // Making only the requested table would leave a file that the engine reports as
            // damaged, so the whole set is made at once.
            for (int t = 0; t < LanguageFile::TableCount; ++t) {
                rt::RecordFile f(LanguageFile::declaration(LanguageFile::Table(t)));
                f.setDiskName(tableName(LanguageFile::Table(t)));
                f.setCreate(true);
                EXPECT_TRUE(f.open(rt::openmode::Shared));
            }
        }
        auto f = std::make_unique<rt::RecordFile>(LanguageFile::declaration(table));
        f->setDiskName(tableName(table));
        f->setCreate(create);
        // The move is written out because f is only an operand of the conditional, where a local
        // is not moved by itself. Callers get null when the table can't be opened.
        return f->open(rt::openmode::Shared) ? std::move(f) : nullptr;
    }

    // A failed ASSERT here leaves only this helper; the test that called it goes on, with the
    // failure recorded.
    void addLanguage(qint16 number, const QString &name)
    {
        auto f = openTable(LanguageFile::Pro100);
        ASSERT_TRUE(f);
        f->clearBuffer();
        auto *r = reinterpret_cast<PRO100Record *>(f->buffer());
        r->TAALNO = number;
        LanguageFile::setString(r->TAALBESKRYF, 25, name);
        ASSERT_TRUE(f->add());
    }

    // The caller packs the text beforehand. The structure number is not looked up, so it must
    // match the one the engine gave when the text was recorded: 1 for the first text, 2 for the
    // second.
    void addDefinition(qint32 structure, qint16 language, const QByteArray &definition)
    {
        auto f = openTable(LanguageFile::Pro102);
        ASSERT_TRUE(f);
        f->clearBuffer();
        auto *r = reinterpret_cast<PRO102Record *>(f->buffer());
        r->STRUKTUURNO = structure;
        r->TAALNO = language;
        f->setMemo(definition);
        ASSERT_TRUE(f->add());
    }

    // Returns the rows in order of structure number, or none if the table can't be opened.
    QList<PRO101Record> structures()
    {
        QList<PRO101Record> rows;
        auto f = openTable(LanguageFile::Pro101);
        if (!f)
            return rows;
        f->set(LanguageFile::F101_STRUKTUURNOKEY);
        // Each next overwrites the buffer, so the record is copied out before the loop goes on.
        while (f->next())
            rows.append(*reinterpret_cast<const PRO101Record *>(f->buffer()));
        return rows;
    }

    // Puts both key parts in the buffer and reads by key. A missing record and a table that can't
    // be opened both give an empty result.
    QByteArray definition(qint32 structure, qint16 language)
    {
        auto f = openTable(LanguageFile::Pro102);
        if (!f)
            return QByteArray();
        f->clearBuffer();
        auto *r = reinterpret_cast<PRO102Record *>(f->buffer());
        r->STRUKTUURNO = structure;
        r->TAALNO = language;
        return f->get(LanguageFile::F102_STRUKTUURNOKEY) ? f->memo() : QByteArray();
    }

    // One warnings value fills the last two arguments of INIT, so tests switch them on or off
    // together.
    QString open(quint8 mode = 1, qint16 language = 1, quint8 warnings = 0)
    {
        return engine.INIT(QStringLiteral("ZRV"), languageDir, mode, language, warnings, warnings);
    }

    rt::test::TempDir dir;
    // Comes after dir, from which it is initialised. The test for damaged files points it at a new
    // subdirectory for each round.
    QString languageDir = dir.path();   // where the language file is
    // Declared last and therefore destroyed first, while the temporary directory still exists.
    PROTAALCLASS engine;
};

TEST_F(PROTAALCLASSTest, FirstStartCreatesEveryTableAndHasNoLanguage)
{
    EXPECT_EQ(open(), tableName(LanguageFile::Pro100));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("ZRVlan.vrx"))));
    for (int t = 0; t < LanguageFile::TableCount; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(PROTAALCLASS::tableFileName(t), tableName(LanguageFile::Table(t)));
        // With create off the helper can't make the table itself, so success proves that INIT did.
        EXPECT_TRUE(openTable(LanguageFile::Table(t), false));
    }
    // Language 1 was asked for, but the new table has no rows: the number stays 0 and asterisks
    // take the place of a name.
    EXPECT_EQ(engine.GETTAALNO(), 0);
    EXPECT_EQ(engine.GETTAALNAAM(), QStringLiteral("**********"));
}

// A file that lacks one of its tables is damaged: it is told, with the shipped copy as the way
// back, and left as it is; the engine does not open it, so the system runs in English.
TEST_F(PROTAALCLASSTest, AFileLackingATableIsToldAsDamagedAndLeftAsItIs)
{
    for (const LanguageFile::Table table : {LanguageFile::Pro100, LanguageFile::Pro102, LanguageFile::Pro110}) {
        // The table's name also names a subdirectory, which gives each round a language file of
        // its own.
        const QByteArray lost = LanguageFile::tableName(table).toLatin1();
        SCOPED_TRACE(lost.constData());
        languageDir = dir.file(QString::fromLatin1(lost));
        ASSERT_TRUE(QDir().mkpath(languageDir));
        const QString file = languageDir + QStringLiteral("/ZRVlan.vrx");
        // The first call creates the file with all its tables; one of them is then dropped through
        // SQLite directly.
        addLanguage(1, QStringLiteral("English"));
        addLanguage(2, QStringLiteral("Afrikaans"));
        addDefinition(1, 2, PackedDefinition::packText(QStringLiteral("Kliënte")));
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, ("DROP TABLE " + lost).constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        // The connection is closed before the engine opens the same file, so no second handle is
        // left on it.
        sqlite3_close(db);

        MessageCatcher messages;
        EXPECT_EQ(open(1, 2), QString());
        // One message carries everything: the missing table, the way to restore the file and the
        // same news in Afrikaans.
        ASSERT_EQ(messages.messages().size(), 1);
        const CaughtMessage &m = messages.messages()[0];
        EXPECT_EQ(m.title, QStringLiteral("Damaged language file"));
        EXPECT_TRUE(m.text.contains(QStringLiteral("is damaged: tables missing: %1.").arg(QLatin1String(lost))))
            << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QStringLiteral("copy the shipped language file"))) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QStringLiteral("is beskadig"))) << m.text.toStdString();
        // Language 2 was requested and may even stand in the file, yet it must not take effect.
        EXPECT_NE(engine.GETTAALNO(), 2);
        // Create must be off here: turned on, the helper itself could make the table and hide what
        // the engine did.
        EXPECT_FALSE(openTable(table, false));   // not made again empty
        // Ends this round before the next INIT, since a running engine ignores the arguments of a
        // further INIT.
        engine.KILL();
    }
}

TEST_F(PROTAALCLASSTest, ProgramPathIsTheProgramDirectory)
{
    // The lambda limits the changed ORVA_HOME to the INIT call; the old value is back before the
    // result is checked. The directory words are recognised in spite of their trailing blanks.
    const QString name = [&] {
        const rt::test::EnvRestore home("ORVA_HOME", dir.path().toUtf8());
        return engine.INIT(QStringLiteral("ZRV"), QStringLiteral("program path  "), 1, 1, 0, 0);
    }();
    EXPECT_EQ(name, tableName(LanguageFile::Pro100));
}

TEST_F(PROTAALCLASSTest, LanguagesAreSetNamedAndListed)
{
    addLanguage(1, QStringLiteral("English"));
    addLanguage(2, QStringLiteral("Afrikaans"));
    open();
    EXPECT_EQ(engine.GETTAALNO(), 1);

    engine.STELTAAL(2);
    EXPECT_EQ(engine.GETTAALNO(), 2);
    // There is no language 9 in the table, so the call leaves language 2 in force.
    engine.STELTAAL(9);
    EXPECT_EQ(engine.GETTAALNO(), 2);
    EXPECT_EQ(rt::test::packed(PROTAALCLASS::languageRecord().TAALNO), 2);
    EXPECT_EQ(engine.GETTAALNAAM(), QStringLiteral("Afrikaans"));

    // Starts with an old entry to show that GETTAALLYS replaces the list and does not add to it.
    QStringList list{QStringLiteral("old")};
    engine.GETTAALLYS(list);
    EXPECT_EQ(list, QStringList({QStringLiteral("01-English                  "),
                                 QStringLiteral("02-Afrikaans                ")}));
    // Listing passes over every language, yet the shared language record must be back on the
    // current one afterwards.
    EXPECT_EQ(rt::test::packed(PROTAALCLASS::languageRecord().TAALNO), 2);
    EXPECT_EQ(LanguageFile::string(PROTAALCLASS::languageRecord().TAALBESKRYF, 25), QStringLiteral("Afrikaans"));

    auto f = openTable(LanguageFile::Pro100);
    ASSERT_TRUE(f);
    reinterpret_cast<PRO100Record *>(f->buffer())->TAALNO = 2;
    ASSERT_TRUE(f->get(LanguageFile::F100_TAALNOKEY));
    // The row is removed behind the engine's back. That the name turns into asterisks shows that
    // GETTAALNAAM looks in the table again on each call.
    ASSERT_TRUE(f->remove());
    EXPECT_EQ(engine.GETTAALNAAM(), QStringLiteral("**********"));
}

TEST_F(PROTAALCLASSTest, InitAndKillFollowTheirStates)
{
    addLanguage(1, QStringLiteral("English"));
    addLanguage(2, QStringLiteral("Afrikaans"));
    const QString name = open(0, 2);
    EXPECT_EQ(engine.GETTAALNO(), 1);   // mode 0 always starts in the design language
    engine.STELTAAL(2);
    engine.SETTAALMODE(2);

    // A library's INIT: nothing changes.
    EXPECT_EQ(engine.INIT(QString(), QString(), 0, 0, 0, 0), name);
    // The repeated INIT passed mode 0 and language 0, but the values set by STELTAAL and
    // SETTAALMODE remain.
    EXPECT_EQ(engine.GETTAALNO(), 2);
    EXPECT_EQ(engine.GETTAALMODE(), 2);

    engine.KILL();
    engine.KILL();
    EXPECT_EQ(engine.GETTAALNO(), 0);
    EXPECT_EQ(engine.GETTAALMODE(), 0);

    // After KILL the arguments count again, and mode 1, unlike mode 0 above, starts in the
    // language asked for.
    EXPECT_EQ(open(1, 2), name);
    EXPECT_EQ(engine.GETTAALNO(), 2);
}

TEST_F(PROTAALCLASSTest, ControlTypesAreLoadedFromTheFile)
{
    {
        // The surrounding block closes this table before the engine starts and loads it.
        auto f = openTable(LanguageFile::Pro110);
        ASSERT_TRUE(f);
        f->clearBuffer();
        auto *r = reinterpret_cast<PRO110Record *>(f->buffer());
        r->CONTROLEQNO = 14;
        LanguageFile::setString(r->CONTROLNAAM, 15, QStringLiteral("List"));
        r->TEXTTOELAATBAAR = 0;
        r->HLPTOELAATBAAR = 1;
        r->TIPTOELAATBAAR = 1;
        ASSERT_TRUE(f->add());
    }
    open();
    // Only type 14 was planted, so it is found, while type 12 gives an empty optional.
    const std::optional<ControlType> list = PROTAALCLASS::controlType(14);
    ASSERT_TRUE(list);
    EXPECT_EQ(rt::test::packed(list->CONTROLNAAM), QStringLiteral("List"));
    EXPECT_FALSE(list->TEXTTOELAATBAAR);
    EXPECT_TRUE(list->HLPTOELAATBAAR);
    EXPECT_TRUE(list->TIPTOELAATBAAR);
    EXPECT_FALSE(PROTAALCLASS::controlType(12));
}

TEST_F(PROTAALCLASSTest, SavedTextsAreNumberedAndMarkedWhenChanged)
{
    // Mode 2 records: each new name gets the next structure number, and its text is stored as the
    // definition for language 1.
    open(2);
    EXPECT_EQ(engine.VERTAALSTRING(QStringLiteral("orva"), QStringLiteral("Main"), QStringLiteral("LanguageMenu"),
                                   QStringLiteral("Language"), 0),
              QStringLiteral("Language"));
    engine.VERTAALSTRING(QStringLiteral("orva"), QStringLiteral("Main"), QStringLiteral("Other"),
                         QStringLiteral("Other"), 0);
    QList<PRO101Record> rows = structures();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rt::test::packed(rows[0].STRUKTUURNO), 1);
    EXPECT_EQ(LanguageFile::string(rows[0].STRUKTUURNAAM, 32), QStringLiteral("LanguageMenu"));
    EXPECT_EQ(rt::test::packed(rows[0].TIPE), 2);
    EXPECT_EQ(rt::test::packed(rows[1].STRUKTUURNO), 2);
    EXPECT_EQ(definition(1, 1), PackedDefinition::packText(QStringLiteral("Language")));

    // Recorded again unchanged: nothing is marked.
    engine.VERTAALSTRING(QStringLiteral("orva"), QStringLiteral("Main"), QStringLiteral("LanguageMenu"),
                         QStringLiteral("Language"), 0);
    EXPECT_EQ(rt::test::packed(structures()[0].GEWYSIG), 0);

    // Application and procedure differ only in case from the first call, so the same structure is
    // found and the count stays at two. The changed text replaces the definition and sets GEWYSIG
    // to 1.
    engine.VERTAALSTRING(QStringLiteral("ORVA"), QStringLiteral("main"), QStringLiteral("LanguageMenu"),
                         QStringLiteral("Languages"), 0);
    rows = structures();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rt::test::packed(rows[0].GEWYSIG), 1);
    EXPECT_EQ(definition(1, 1), PackedDefinition::packText(QStringLiteral("Languages")));
}

TEST_F(PROTAALCLASSTest, TextsAreTranslatedFromTheirDefinitions)
{
    addLanguage(1, QStringLiteral("English"));
    addLanguage(2, QStringLiteral("Afrikaans"));
    open(2);
    engine.VERTAALSTRING(QStringLiteral("orva"), QStringLiteral("Main"), QStringLiteral("LanguageMenu"),
                         QStringLiteral("Language"), 0);
    // The text just recorded is structure 1, so this becomes its Afrikaans definition.
    addDefinition(1, 2, PackedDefinition::packText(QStringLiteral("Taal")));
    engine.KILL();
    // Translating now, in language 1 and with warnings on; STELTAAL then makes Afrikaans the
    // current language.
    open(1, 1, 1);
    engine.STELTAAL(2);

    // Language 0 means the current one; another number asks for that language whatever is current.
    auto translate = [&](const QString &name, qint16 language) {
        return engine.VERTAALSTRING(QStringLiteral("orva"), QStringLiteral("Main"), name,
                                    QStringLiteral("Language"), language);
    };
    MessageCatcher messages;
    // Translated texts come back filled with blanks to 255 characters, unlike the recorded text in
    // mode 2.
    EXPECT_EQ(translate(QStringLiteral("LanguageMenu"), 0), QStringLiteral("Taal").leftJustified(255));
    EXPECT_EQ(translate(QStringLiteral("LanguageMenu"), 1), QStringLiteral("Language").leftJustified(255));
    EXPECT_TRUE(messages.empty());

    // A name that was never recorded gives back the text passed in, along with a warning that says
    // where it was used.
    EXPECT_EQ(translate(QStringLiteral("Unknown"), 0), QStringLiteral("Language").leftJustified(255));
    EXPECT_TRUE(messages.shownWithTitle(QStringLiteral("Not translated")));
    EXPECT_EQ(messages.messages().last().text, QStringLiteral("App: orva|Proc: Main|Window: Unknown"));

    // Here the structure exists but has no definition for language 3: the passed text comes back
    // again, under a different title.
    EXPECT_EQ(translate(QStringLiteral("LanguageMenu"), 3), QStringLiteral("Language").leftJustified(255));
    EXPECT_EQ(messages.messages().last().title, QStringLiteral("Not Afrikaans"));
}

// The system's reasons for a failed file operation are texts of the language file like any other:
// opening it hands their Afrikaans to the runtime, quietly, and a reason the file lacks stays in
// the C library's English.
TEST_F(PROTAALCLASSTest, TheSystemsReasonsComeInAfrikaansFromTheLanguageFile)
{
    // The runtime's language number and its table of reasons are global to the process, so both
    // are put back on leaving, even after a failed assertion.
    const rt::test::Restore<qint16> language(rt::languageNumber());
    const rt::test::OnExit forget([] { rt::setSystemReasonsInAfrikaans({}); });
    addLanguage(1, QStringLiteral("English"));
    addLanguage(2, QStringLiteral("Afrikaans"));
    open(2);
    engine.VERTAALSTRING(QStringLiteral("zrv01"), QStringLiteral("SystemReason"), QStringLiteral("ENOENT"),
                         QStringLiteral("No such file or directory"), 0);
    engine.VERTAALSTRING(QStringLiteral("zrv01"), QStringLiteral("SystemReason"), QStringLiteral("OtherError"),
                         QStringLiteral("system error %1 (%2)"), 0);
    addDefinition(1, 2, PackedDefinition::packText(QString::fromUtf8("lêer of gids bestaan nie")));
    addDefinition(2, 2, PackedDefinition::packText(QStringLiteral("stelselfout %1 (%2)")));
    engine.KILL();

    MessageCatcher messages;
    // Warnings are on, so a complaint about the many reasons not in the file would show up in
    // messages.
    open(1, 2, 1);
    EXPECT_TRUE(messages.empty());
    // The runtime chooses by its own language number, which the test sets directly.
    rt::languageNumber() = 2;
    EXPECT_EQ(rt::systemReason(ENOENT), QString::fromUtf8("lêer of gids bestaan nie"));
    // EACCES was not recorded and falls back to the C library's text, although OtherError is
    // present.
    EXPECT_EQ(rt::systemReason(EACCES), QString::fromLocal8Bit(std::strerror(EACCES)));
    // EHOSTDOWN goes through the general text instead, with the error number as %1 and the C
    // library's words as %2.
    EXPECT_EQ(rt::systemReason(EHOSTDOWN),
              QStringLiteral("stelselfout %1 (%2)").arg(EHOSTDOWN).arg(QString::fromLocal8Bit(std::strerror(EHOSTDOWN))));
    // The Afrikaans reasons are still loaded, but with language 1 they are not used.
    rt::languageNumber() = 1;
    EXPECT_EQ(rt::systemReason(ENOENT), QString::fromLocal8Bit(std::strerror(ENOENT)));
}

} // namespace
