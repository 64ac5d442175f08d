// Two stations on one data set, each a procedure thread with its own connection: a file's own
// number is never given twice, and a record whose reference another station deleted (or deleted
// and entered again under its code) is refused wherever it is written, naming what is gone.
#include <cstring>
#include <functional>

#include <QDir>
#include <QStringList>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "dictionarytestsupport.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/language.h"
#include "runtime/records/databasecopy.h"
#include "runtime/core/filedescription.h"
#include "runtime/records/fieldvalue.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/references.h"
#include "runtime/records/relationmanager.h"
#include "runtime/records/transaction.h"
#include "runtime/testsupport/integrity.h"

using dicttest::setText;

namespace {

class ReferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (dicttest::ProcedureThread *station : {&m_other, &m_thread}) {
            station->enter();
            for (int i = 0; i < zrv01::FileCount; ++i)
                zrv01::access(zrv01::FileId(i)).setErrorHandler(&m_handler);
        }
        m_handler.setSink(m_sink.sink());
    }
    void TearDown() override { rt::languageNumber() = m_language; }

    // On the station now current.
    static quint32 addCrop(const char *code)
    {
        EXPECT_TRUE(ACCESS_MrCrop().useFile());
        ACCESS_MrCrop().primeRecord();
        setText(CROP().CropCode, code);
        EXPECT_TRUE(ACCESS_MrCrop().insert());
        return CROP().CropNumber;
    }
    static quint32 addGrade(const char *code, quint32 crop)
    {
        EXPECT_TRUE(ACCESS_MrGrade().useFile());
        ACCESS_MrGrade().primeRecord();
        setText(GRADE().GradeCode, code);
        GRADE().CropNumber = crop;
        EXPECT_TRUE(ACCESS_MrGrade().insert());
        return GRADE().GradeNumber;
    }
    static quint32 addAgent(const char *code, const char *name)
    {
        EXPECT_TRUE(ACCESS_MrAgent().useFile());
        ACCESS_MrAgent().primeRecord();
        setText(AGENT().AgentCode, code);
        setText(AGENT().Name, name);
        EXPECT_TRUE(ACCESS_MrAgent().insert());
        return AGENT().AgentNumber;
    }
    static qint32 addMarket(const char *code)
    {
        EXPECT_TRUE(ACCESS_MrMark().useFile());
        ACCESS_MrMark().primeRecord();
        setText(MARK().MarketCode, code);
        setText(MARK().Description, code);
        EXPECT_TRUE(ACCESS_MrMark().insert());
        return MARK().MarketNumber;
    }
    template<typename Record>
    static bool deleteWhere(rt::RelationManager &relate, Record &buffer, int key, const Record &values)
    {
        buffer = values;
        return relate.open() && relate.fileManager().fetch(key) && relate.deleteRecord();
    }
    static int count(rt::FileManager &files)
    {
        EXPECT_TRUE(files.useFile());
        return int(files.file().records());
    }

    rt::RecordingErrorSink m_sink;
    rt::ErrorHandler m_handler;
    dicttest::DataSet m_dataSet;
    dicttest::ProcedureThread m_other{3};   // the other station
    dicttest::ProcedureThread m_thread{2};  // this station, current
    qint16 m_language = rt::languageNumber();
};

// Every relation of the dictionary is checked where its child is written, or named with the
// reason a flow writes its child as the data stands; never neither, never both. A relation that
// one flow lifts (it writes under rt::ReferencesNotChecked) is checked wherever else its child is
// written, and named with that flow's reason.
TEST_F(ReferencesTest, EveryRelationIsCheckedOrWrittenAsStoredForAReason)
{
    int count = 0;
    const zrv01::RelationDecl *relations = zrv01::relations(&count);
    ASSERT_EQ(count, 147);
    int asStored = 0;
    QStringList lifted;
    for (int i = 0; i < count; ++i) {
        const zrv01::RelationDecl &r = relations[i];
        const rt::FileDecl &parent = zrv01::fileDecl(r.parent);
        const rt::FileDecl &child = zrv01::fileDecl(r.child);
        const QString name = parent.label + QStringLiteral(" -> ") + child.label;
        SCOPED_TRACE(name.toStdString());
        const char *why = nullptr;
        const zrv01::ReferenceCheck check = zrv01::referenceCheck(r, &why);
        ASSERT_TRUE(check == zrv01::ReferenceCheck::Checked || check == zrv01::ReferenceCheck::CheckedButLifted
                    || check == zrv01::ReferenceCheck::AsStored);
        bool declared = false;
        for (const rt::Reference &reference : rt::referencesOf(child))
            declared = declared || reference.parent == &parent;
        if (check == zrv01::ReferenceCheck::Checked) {
            EXPECT_TRUE(declared);
            continue;
        }
        EXPECT_TRUE(why && std::strlen(why) > 20);
        if (check == zrv01::ReferenceCheck::AsStored) {
            ++asStored;
            EXPECT_FALSE(declared);
        } else {
            lifted << name;
            EXPECT_TRUE(declared);
            EXPECT_TRUE(std::strstr(why, "pallet import")) << why;
        }
    }
    // The work file's, the shared account types', the season history's, the staged sales rows'
    // and the evaluations' relations.
    EXPECT_EQ(asStored, 34);
    // The pallet's and its content rows' land, store, crop, variety, grade, pack and count, which
    // the pallet windows' writes check and the pallet import stores as its file gives them.
    QStringList pallets;
    for (const char *parent : {"MrLand", "MrCrop", "MrCropV", "MrGrade", "MrPack", "MrCount", "MrPStore"})
        for (const char *child : {"MrPallet", "MrPallC"})
            pallets << QString::fromLatin1(parent) + QStringLiteral(" -> ") + QString::fromLatin1(child);
    lifted.sort();
    pallets.sort();
    EXPECT_EQ(lifted, pallets);
}

// A delete a relation's rule refuses names the records that hold the parent as the user knows
// them, in each language: every child of a relation with a rule has its words, never its file's.
TEST_F(ReferencesTest, EveryRecordThatCanHoldAnotherIsNamedAsItsUserKnowsIt)
{
    int count = 0;
    const zrv01::RelationDecl *relations = zrv01::relations(&count);
    for (int i = 0; i < count; ++i) {
        const zrv01::RelationDecl &r = relations[i];
        if (r.onUpdate == rt::RelationRule::None && r.onDelete == rt::RelationRule::None)
            continue;
        const rt::FileDecl &child = zrv01::fileDecl(r.child);
        SCOPED_TRACE(child.label.toStdString());
        QByteArray record(child.recordSize, '\0');
        auto *bytes = reinterpret_cast<unsigned char *>(record.data());
        for (const rt::FieldDecl &f : child.fields)
            (void)rt::setFieldValue(f, bytes, f.type == rt::FieldType::String ? QVariant(QStringLiteral("N7")) : QVariant(7));
        const qint16 was = rt::languageNumber();
        for (const qint16 language : {1, 2}) {
            rt::languageNumber() = language;
            const QString name = rt::holdersNameForUser(child, bytes);
            EXPECT_FALSE(name.isEmpty());
            EXPECT_FALSE(name.contains(QLatin1Char('%'))) << name.toStdString();
            EXPECT_NE(name, rt::descriptionForUser(child.description));
        }
        rt::languageNumber() = was;
    }
}

TEST_F(ReferencesTest, AFilesOwnNumberIsNeverGivenTwice)
{
    const quint32 crop = addCrop("C1");
    EXPECT_EQ(addGrade("G1", crop), 1u);
    EXPECT_EQ(addGrade("G2", crop), 2u);
    MrGradeRecord g2{};
    g2.GradeNumber = 2;
    ASSERT_TRUE(deleteWhere(RELATE_MrGrade(), GRADE(), GRADE_GRADENUMBERKEY, g2));
    // Shown and given: one more than the highest ever given, not the highest on file.
    ACCESS_MrGrade().primeRecord();
    EXPECT_EQ(GRADE().GradeNumber, 3u);
    EXPECT_EQ(addGrade("G3", crop), 3u);

    // The other station deletes its highest agent; this one's next agent does not take its number.
    m_other.enter();
    EXPECT_EQ(addAgent("A1", "Agent One"), 1u);
    EXPECT_EQ(addAgent("A2", "Agent Two"), 2u);
    m_thread.enter();
    ACCESS_MrAgent().primeRecord();   // shown while the other station deletes and adds
    EXPECT_EQ(AGENT().AgentNumber, 3u);
    m_other.enter();
    MrAgentRecord a2{};
    a2.AgentNumber = 2;
    ASSERT_TRUE(deleteWhere(RELATE_MrAgent(), AGENT(), AGENT_AGENTNUMBERKEY, a2));
    EXPECT_EQ(addAgent("A3", "Agent Three"), 3u);
    m_thread.enter();
    // The number shown was given meanwhile: the record takes the next, never 2 again.
    setText(AGENT().AgentCode, "A4");
    ASSERT_TRUE(ACCESS_MrAgent().insert());
    EXPECT_EQ(AGENT().AgentNumber, 4u);
    EXPECT_TRUE(m_sink.messages().empty());
}

TEST_F(ReferencesTest, ASetWithoutItsNumbersStartsFromItsHighestOnFileAndARestoreKeepsThem)
{
    const quint32 crop = addCrop("C1");
    for (const char *code : {"G1", "G2", "G3"})
        addGrade(code, crop);
    const QString database = m_dataSet.path() + QStringLiteral("/") + rt::dataSetDatabaseName();
    const QString backup = m_dataSet.path() + QStringLiteral("/backup.db");
    QString error;
    ASSERT_TRUE(rt::snapshotDatabase(database, backup, &error)) << error.toStdString();

    // Grade 3 goes, and grade 4 is given and goes too: the set has given 4.
    for (quint32 number : {3u, 0u}) {
        MrGradeRecord g{};
        g.GradeNumber = number ? number : addGrade("G4", crop);
        ASSERT_TRUE(deleteWhere(RELATE_MrGrade(), GRADE(), GRADE_GRADENUMBERKEY, g));
    }
    const QString given = m_dataSet.path() + QStringLiteral("/given.db");
    ASSERT_TRUE(rt::snapshotDatabase(database, given, &error)) << error.toStdString();

    // The backup taken before: restored, it gives 4 (its highest, 3, was given and is on file).
    ASSERT_TRUE(rt::replaceDatabaseContent(backup, database, 2000, &error)) << error.toStdString();
    ACCESS_MrGrade().primeRecord();
    EXPECT_EQ(GRADE().GradeNumber, 4u);
    // The backup taken after: restored, it keeps what it had given (4), though only 2 are on file.
    ASSERT_TRUE(rt::replaceDatabaseContent(given, database, 2000, &error)) << error.toStdString();
    ACCESS_MrGrade().primeRecord();
    EXPECT_EQ(GRADE().GradeNumber, 5u);

    // A set from before, without the table of numbers given: from its highest on file.
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(database.toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "DROP TABLE OrvaNumbers", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    ACCESS_MrGrade().file().close();
    EXPECT_EQ(addGrade("G5", crop), 3u);
    EXPECT_EQ(addGrade("G6", crop), 4u);
}

TEST_F(ReferencesTest, ARecordWhoseReferenceIsGoneIsNotWritten)
{
    // A delivery line of grade G1 (crop C1), begun while the other station deletes grade G1 and
    // adds G9, which once would have taken its number.
    const quint32 crop = addCrop("C1");
    const quint32 g1 = addGrade("G1", crop);
    addGrade("G0", crop);
    m_other.enter();
    MrGradeRecord g{};
    g.GradeNumber = g1;
    ASSERT_TRUE(deleteWhere(RELATE_MrGrade(), GRADE(), GRADE_GRADENUMBERKEY, g));
    addGrade("G9", 1);
    m_thread.enter();

    struct Writer
    {
        const char *name;
        std::function<bool()> write;
    };
    const std::vector<Writer> writers{
        {"file manager", [] { return ACCESS_MrDelND().insert(); }},
        {"relation manager", [] { return RELATE_MrDelND().insert(); }},
        {"record file", [] { return ACCESS_MrDelND().file().add(); }},
        {"bulk write", [] {
             MrDelNDRecord line = DELND();
             return ACCESS_MrDelND().file().addRecords(reinterpret_cast<const unsigned char *>(&line), 1);
         }},
    };
    for (const qint16 language : {1, 2}) {
        rt::languageNumber() = language;
        for (const Writer &w : writers) {
            SCOPED_TRACE(w.name);
            m_sink.clear();
            ASSERT_TRUE(ACCESS_MrDelND().useFile());
            ACCESS_MrDelND().primeRecord();
            setText(DELND().DNNumber, "D1");
            DELND().CropNumber = crop;
            DELND().GradeNumber = g1;
            // The grade as this station read it for the line's form.
            GRADE().GradeNumber = g1;
            setText(GRADE().GradeCode, "G1");
            EXPECT_FALSE(w.write());
            const QString words = language == 1 ? QStringLiteral("The grade G1 was deleted by another station.")
                                                : QStringLiteral("Die graad G1 is deur 'n ander werkstasie geskrap.");
            EXPECT_EQ(ACCESS_MrDelND().file().errorCode(), rt::fileerror::ReferenceGone);
            EXPECT_EQ(ACCESS_MrDelND().file().errorText(), words);
            const bool reports = std::string(w.name) != "record file" && std::string(w.name) != "bulk write";
            ASSERT_EQ(m_sink.messages().size(), reports ? 1u : 0u);
            if (reports)
                EXPECT_EQ(m_sink.messages()[0].text, words);
            EXPECT_EQ(count(ACCESS_MrDelND()), 0);
        }
    }

    // With the grade on file the same line is written; a 0 reference is none.
    DELND().GradeNumber = 2;
    DELND().CropNumber = 0;
    ASSERT_TRUE(ACCESS_MrDelND().insert());
    // A change that leaves its references is written; one that names a record gone is not.
    setText(DELND().DNNumber, "D2");
    EXPECT_TRUE(ACCESS_MrDelND().update());
    DELND().GradeNumber = g1;
    EXPECT_FALSE(ACCESS_MrDelND().tryUpdate());
    EXPECT_EQ(ACCESS_MrDelND().file().errorCode(), rt::fileerror::ReferenceGone);
}

TEST_F(ReferencesTest, ARecordDeletedAndEnteredAgainUnderItsCodeIsNotTheOneChosen)
{
    // An agent's delivery address for market KM, typed while the other station deletes agent A2
    // and market KM and enters both again under their codes, with other names.
    const quint32 agent = addAgent("A2", "Agent Two");
    const qint32 market = addMarket("KM");
    m_other.enter();
    MrAgentRecord a{};
    a.AgentNumber = agent;
    ASSERT_TRUE(deleteWhere(RELATE_MrAgent(), AGENT(), AGENT_AGENTNUMBERKEY, a));
    addAgent("A2", "Another Agent");
    MrMarkRecord m{};
    m.MarketNumber = market;
    ASSERT_TRUE(deleteWhere(RELATE_MrMark(), MARK(), MARK_MARKETNUMBERKEY, m));
    addMarket("KM");
    m_thread.enter();

    ASSERT_TRUE(ACCESS_MrAgnDel().useFile());
    ACCESS_MrAgnDel().primeRecord();
    AGNDEL().AgentNumber = agent;
    AGNDEL().MarketNumber = market;
    setText(AGNDEL().ToWhom, "Depot");
    EXPECT_FALSE(RELATE_MrAgnDel().insert());
    ASSERT_EQ(m_sink.messages().size(), 1u);
    EXPECT_EQ(m_sink.messages()[0].text, QStringLiteral("The agent A2 was deleted by another station."));
    EXPECT_EQ(count(ACCESS_MrAgnDel()), 0);

    // Inside one transaction: refused there too, and the transaction's other writes are the
    // caller's to roll back.
    ASSERT_TRUE(rt::logout(1, {&ACCESS_MrAgnDel().file(), &ACCESS_MrAgent().file(), &ACCESS_MrMark().file()}));
    AGNDEL().AgentNumber = agent + 1;
    EXPECT_FALSE(ACCESS_MrAgnDel().file().add());
    EXPECT_EQ(ACCESS_MrAgnDel().file().errorText(), QStringLiteral("The market KM was deleted by another station."));
    AGNDEL().MarketNumber = market + 1;
    EXPECT_TRUE(ACCESS_MrAgnDel().file().add());
    EXPECT_TRUE(rt::commit());
    EXPECT_EQ(count(ACCESS_MrAgnDel()), 1);
}

// A record that names several records is written while each is on file, and refused naming the
// one another station deleted: a market deduction of crop C2, market KM, account A2 and VAT code S
// (numbers that differ from file to file, so that a look-up of one parent in another's file
// would not find it).
TEST_F(ReferencesTest, ARecordNamingSeveralRecordsIsWrittenOnlyWhileEachIsOnFile)
{
    addCrop("C1");
    const quint32 crop = addCrop("C2");
    const qint32 market = addMarket("KM");
    ASSERT_TRUE(ACCESS_MrAccs().useFile());
    qint32 account = 0;
    for (const char *code : {"A1", "A2"}) {
        ACCESS_MrAccs().primeRecord();
        setText(ACCS().AccCode, code);
        setText(ACCS().Description, code);
        ASSERT_TRUE(ACCESS_MrAccs().insert());
        account = ACCS().AccNumber;
    }
    ASSERT_TRUE(ACCESS_MrVat().useFile());
    ACCESS_MrVat().file().clearBuffer();
    setText(VAT().VatCode, "S");
    ASSERT_TRUE(ACCESS_MrVat().insert());
    ASSERT_EQ(crop, 2u);
    ASSERT_EQ(market, 1);
    ASSERT_EQ(account, 2);

    quint16 sequence = 0;
    auto deduction = [&] {
        EXPECT_TRUE(ACCESS_MrMDed().useFile());
        ACCESS_MrMDed().file().clearBuffer();
        MDED().CropNumber = crop;
        MDED().MarketNumber = market;
        MDED().AccNumber = account;
        setText(MDED().VatCode, "S");
        MDED().SequenceNumber = ++sequence;
        return RELATE_MrMDed().insert();
    };
    ASSERT_TRUE(deduction());
    EXPECT_EQ(count(ACCESS_MrMDed()), 1);

    // The crop goes (its deductions are left to the market's rules).
    m_other.enter();
    MrCropRecord c{};
    c.CropNumber = crop;
    ASSERT_TRUE(deleteWhere(RELATE_MrCrop(), CROP(), CROP_CROPNUMBERKEY, c));
    m_thread.enter();
    m_sink.clear();
    EXPECT_FALSE(deduction());
    ASSERT_EQ(m_sink.messages().size(), 1u);
    EXPECT_EQ(m_sink.messages()[0].text, QStringLiteral("The crop C2 was deleted by another station."));
    EXPECT_EQ(count(ACCESS_MrMDed()), 1);
}

// Inside one transaction a parent found once is not read again, unless the transaction itself
// deleted it or changed what finds it: a second grade under a crop the transaction deleted is
// refused, as is a delivery note's note under a note code it changed; a grade under a crop it
// left, and a note under the code as changed, are written.
TEST_F(ReferencesTest, ARecordTheTransactionDeletedIsNotFoundAgainInIt)
{
    const quint32 kept = addCrop("C1");
    const quint32 gone = addCrop("C2");
    ASSERT_TRUE(ACCESS_MrNotes().useFile());
    ACCESS_MrNotes().primeRecord();
    setText(NOTES().NoteCode, "N1");
    ASSERT_TRUE(ACCESS_MrNotes().insert());
    ASSERT_TRUE(ACCESS_MrDNNote().useFile());
    ASSERT_TRUE(ACCESS_MrGrade().useFile());
    ASSERT_TRUE(rt::logout(1, {&ACCESS_MrGrade().file(), &ACCESS_MrCrop().file(), &ACCESS_MrNotes().file(),
                               &ACCESS_MrDNNote().file()}));
    const int numbered = ACCESS_MrGrade().autoNumberKey();
    auto grade = [numbered](const char *code, quint32 crop) {
        ACCESS_MrGrade().file().clearBuffer();
        setText(GRADE().GradeCode, code);
        GRADE().CropNumber = crop;
        return ACCESS_MrGrade().file().add(numbered);
    };
    // Of no delivery note (0 names none), to show the note code's reference alone.
    auto note = [](quint32 delivery, const char *code) {
        ACCESS_MrDNNote().file().clearBuffer();
        DNNOTE().HAutoNumber = delivery;
        setText(DNNOTE().NoteCode, code);
        return ACCESS_MrDNNote().file().add();
    };
    ASSERT_TRUE(grade("G1", kept));
    ASSERT_TRUE(grade("G2", gone));
    ASSERT_TRUE(note(0, "N1"));

    CROP().CropNumber = gone;
    ASSERT_TRUE(ACCESS_MrCrop().file().get(CROP_CROPNUMBERKEY));
    ASSERT_TRUE(ACCESS_MrCrop().file().remove());
    setText(NOTES().NoteCode, "N1");
    ASSERT_TRUE(ACCESS_MrNotes().file().get(NOTES_KEYNOTECODE));
    setText(NOTES().NoteCode, "N9");
    ASSERT_TRUE(ACCESS_MrNotes().file().put());

    EXPECT_FALSE(grade("G3", gone));
    EXPECT_EQ(ACCESS_MrGrade().file().errorCode(), rt::fileerror::ReferenceGone);
    EXPECT_FALSE(note(0, "N1"));
    EXPECT_EQ(ACCESS_MrDNNote().file().errorCode(), rt::fileerror::ReferenceGone);
    EXPECT_EQ(ACCESS_MrDNNote().file().errorText(), QStringLiteral("The note N1 was deleted by another station."));
    EXPECT_TRUE(grade("G4", kept));
    EXPECT_TRUE(note(0, "N9"));
    rt::rollback();
}

// What a transaction found on file is kept for that transaction of that connection only. A grade
// of a crop is written in a transaction and every file closed, so that the connection goes;
// another station deletes the crop; the next transaction, on a connection made in its place
// (wherever it lies in memory, the old one's place too), is refused a grade of that crop every
// time.
TEST_F(ReferencesTest, WhatAClosedConnectionFoundIsNotTakenAsFoundOnTheNextOne)
{
    rt::FileManager &grades = ACCESS_MrGrade();
    rt::FileManager &crops = ACCESS_MrCrop();
    const QString database = m_dataSet.path() + QStringLiteral("/") + rt::dataSetDatabaseName();
    // A grade of `crop`, added in a transaction of its own.
    auto grade = [&](const QByteArray &code, quint32 crop) {
        EXPECT_TRUE(crops.useFile());
        EXPECT_TRUE(grades.useFile());
        if (!rt::logout(1, {&grades.file(), &crops.file()}))
            return false;
        grades.file().clearBuffer();
        setText(GRADE().GradeCode, code.constData());
        GRADE().CropNumber = crop;
        const bool added = grades.file().add(grades.autoNumberKey());
        return (added && rt::commit()) || (rt::rollback(), false);
    };
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const QByteArray code = "G" + QByteArray::number(round);
        const quint32 crop = addCrop(("C" + QByteArray::number(round)).constData());
        grades.file().close();
        crops.file().close();
        ASSERT_TRUE(grade(code + "A", crop));
        grades.file().close();
        crops.file().close();
        // Another station deletes the crop: nothing this thread's connections do tells them so.
        const QByteArray deleteCrop = "DELETE FROM MRCROP WHERE CropNumber = " + QByteArray::number(crop);
        ASSERT_EQ(rt::test::runAsAnotherStation(database, deleteCrop.constData()), QString());
        EXPECT_FALSE(grade(code + "B", crop));
        EXPECT_EQ(grades.file().errorCode(), rt::fileerror::ReferenceGone);
        grades.file().close();
        crops.file().close();
    }
}

} // namespace

// The grids and forms that take a record's parent from their list: a market deduction's account
// ("AC2", deleted while "Levies" is typed in its place), a grade's and a variety's crop, a
// transport cost's transporter, a land's farm (F1, deleted and entered again). The
// other station deletes the parent after this one read it; the child is refused naming the
// parent by its own file's noun, in the user's language, and nothing is written.
TEST_F(ReferencesTest, AChildWhoseListedParentAnotherStationDeletedIsNotWritten)
{
    const quint32 crop = addCrop("C1");
    ASSERT_TRUE(ACCESS_MrAccs().useFile());
    ACCESS_MrAccs().primeRecord();
    setText(ACCS().AccCode, "AC2");
    setText(ACCS().Description, "Commission");
    ASSERT_TRUE(ACCESS_MrAccs().insert());
    const qint32 account = ACCS().AccNumber;
    const MrAccsRecord accountAsRead = ACCS();
    const MrCropRecord cropAsRead = CROP();
    ASSERT_TRUE(ACCESS_MrTrans().useFile());
    ACCESS_MrTrans().primeRecord();
    setText(TRANS().TransportCode, "T1");
    ASSERT_TRUE(ACCESS_MrTrans().insert());
    const MrTransRecord transporterAsRead = TRANS();
    ASSERT_TRUE(ACCESS_MrFarm().useFile());
    ACCESS_MrFarm().primeRecord();
    setText(FARM().FarmCode, "F1");
    ASSERT_TRUE(ACCESS_MrFarm().insert());
    const MrFarmRecord farmAsRead = FARM();

    m_other.enter();
    MrAccsRecord a{};
    a.AccNumber = account;
    ASSERT_TRUE(deleteWhere(RELATE_MrAccs(), ACCS(), ACCS_ACCNUMBERKEY, a));
    ASSERT_TRUE(ACCESS_MrAccs().useFile());
    ACCESS_MrAccs().primeRecord();
    setText(ACCS().AccCode, "LEV");
    setText(ACCS().Description, "Levies");
    ASSERT_TRUE(ACCESS_MrAccs().insert());
    MrCropRecord c{};
    c.CropNumber = crop;
    ASSERT_TRUE(deleteWhere(RELATE_MrCrop(), CROP(), CROP_CROPNUMBERKEY, c));
    MrTransRecord t{};
    t.TransportNumber = transporterAsRead.TransportNumber;
    ASSERT_TRUE(deleteWhere(RELATE_MrTrans(), TRANS(), TRANS_TRANSPORTNUMBERKEY, t));
    // Farm F1 gives way to another F1, under the next number.
    MrFarmRecord f{};
    f.FarmNumber = farmAsRead.FarmNumber;
    ASSERT_TRUE(deleteWhere(RELATE_MrFarm(), FARM(), FARM_FARMNUMBERKEY, f));
    ASSERT_TRUE(ACCESS_MrFarm().useFile());
    ACCESS_MrFarm().primeRecord();
    setText(FARM().FarmCode, "F1");
    ASSERT_TRUE(ACCESS_MrFarm().insert());
    m_thread.enter();

    struct Case
    {
        const char *child;
        rt::RelationManager &relate;
        std::function<void()> fill;
        const char *english;
        const char *afrikaans;
    };
    const std::vector<Case> cases{
        {"market deduction", RELATE_MrMDed(), [&] {
             MDED().AccNumber = account;
             ACCS() = accountAsRead;
         }, "The account AC2 was deleted by another station.", "Die rekening AC2 is deur 'n ander werkstasie geskrap."},
        // No copy of the account at hand: it is named by the number the deduction holds.
        {"market deduction of an account not read", RELATE_MrMDed(), [&] {
             MDED().AccNumber = 9999;
             ACCS() = MrAccsRecord{};
         }, "The account number 9999 was deleted by another station.",
         "Die rekening nommer 9999 is deur 'n ander werkstasie geskrap."},
        {"grade", RELATE_MrGrade(), [&] {
             setText(GRADE().GradeCode, "G1");
             GRADE().CropNumber = crop;
             CROP() = cropAsRead;
         }, "The crop C1 was deleted by another station.", "Die gewas C1 is deur 'n ander werkstasie geskrap."},
        {"variety", RELATE_MrCropV(), [&] {
             setText(CROPV().VarietyCode, "V1");
             CROPV().CropNumber = crop;
             CROP() = cropAsRead;
         }, "The crop C1 was deleted by another station.", "Die gewas C1 is deur 'n ander werkstasie geskrap."},
        {"transport cost", RELATE_MrTranCo(), [&] {
             TRCO().TransportNumber = transporterAsRead.TransportNumber;
             TRANS() = transporterAsRead;
         }, "The transporter T1 was deleted by another station.", "Die vervoerder T1 is deur 'n ander werkstasie geskrap."},
        // A land saved under the farm its grid read, which another F1 has replaced.
        {"land", RELATE_MrLand(), [&] {
             setText(LAND().LandCode, "L1");
             LAND().FarmNumber = farmAsRead.FarmNumber;
             FARM() = farmAsRead;
         }, "The farm F1 was deleted by another station.", "Die plaas F1 is deur 'n ander werkstasie geskrap."},
    };
    for (const qint16 language : {1, 2}) {
        rt::languageNumber() = language;
        for (const Case &k : cases) {
            SCOPED_TRACE(k.child);
            m_sink.clear();
            ASSERT_TRUE(k.relate.open());
            k.relate.fileManager().primeRecord();
            k.fill();
            EXPECT_FALSE(k.relate.insert());
            const QString words = QString::fromUtf8(language == 1 ? k.english : k.afrikaans);
            EXPECT_EQ(k.relate.fileManager().file().errorCode(), rt::fileerror::ReferenceGone);
            EXPECT_EQ(k.relate.fileManager().file().errorText(), words);
            ASSERT_EQ(m_sink.messages().size(), 1u);
            EXPECT_EQ(m_sink.messages()[0].text, words);
            EXPECT_EQ(count(k.relate.fileManager()), 0);
        }
    }
}
