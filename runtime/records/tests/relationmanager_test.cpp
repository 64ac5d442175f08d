// Relation rules: restrict, cascade and clear on delete and on change, through grandchildren, in
// one transaction that leaves nothing behind when any step fails.
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "recordsfixture.h"
#include "runtime/core/errorhandler.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/transaction.h"
#include "runtime/testsupport/integrity.h"
#include "runtime/testsupport/packed.h"
#include "runtime/testsupport/tempdir.h"

using namespace rt;
using namespace rt::test;

namespace {

// Every row of every fixture table as another program reads them.
QStringList dumpAll(const QString &dir)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QString(dir + QStringLiteral("/orva.vrx")).toUtf8().constData(), &db,
                    SQLITE_OPEN_READONLY, nullptr);
    QStringList rows;
    for (const char *table : {"FARM", "LAND", "BLOCK", "NOTE"}) {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = QByteArray("SELECT * FROM ") + table + " ORDER BY rowid";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            rows << QStringLiteral("%1: missing").arg(table);
            continue;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList cells{QString::fromLatin1(table)};
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                cells << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)));
            rows << cells.join(QLatin1Char('|'));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

QStringList landCodesOfFarm(FixtureFiles &f, quint32 farm)
{
    QStringList codes;
    f.land.FarmNumber = qint16(farm);
    f.landFile.setFromBuffer(landkey::FarmLand, 1);
    while (f.landFile.next() && quint32(f.land.FarmNumber) == farm)
        codes << text(f.land.LandCode);
    return codes;
}

class RelationManagerTest : public ::testing::Test
{
protected:
    TempDir dir;
    ThreadScope thread;
    RecordingErrorSink sink;
    ErrorHandler handler;
    std::unique_ptr<FixtureFiles> f;
    quint32 farm1 = 0, farm2 = 0;
    qint32 land1 = 0, land2 = 0, land3 = 0;

    // Farm F1 with lands L1 (two blocks) and L2 (one block) and two notes; farm F2 with land L3
    // and one note.
    void build(const Rules &rules, bool blocksOnFirstLand = true)
    {
        handler.setSink(sink.sink());
        f = std::make_unique<FixtureFiles>(dir.path(), rules);
        for (FileManager *m : {&f->accessFarm, &f->accessLand, &f->accessBlock, &f->accessNote})
            m->setErrorHandler(&handler);
        ASSERT_TRUE(f->relateFarm->open());
        farm1 = f->addFarm("F1");
        farm2 = f->addFarm("F2");
        land1 = f->addLand(farm1, "L1");
        land2 = f->addLand(farm1, "L2");
        land3 = f->addLand(farm2, "L3");
        if (blocksOnFirstLand) {
            f->addBlock(land1, "b11");
            f->addBlock(land1, "b12");
        }
        f->addBlock(land2, "b21");
        f->addBlock(land3, "b31");
        f->addNote("F1", "first");
        f->addNote("f1", "second, other case");
        f->addNote("F2", "third");
    }

    // A farm's delete takes its lands and their blocks, and blanks its notes' code.
    static Rules cascadeAndClear()
    {
        Rules rules;
        rules.farmLandDelete = RelationRule::Cascade;
        rules.landBlockDelete = RelationRule::Cascade;
        rules.farmNoteDelete = RelationRule::Clear;
        return rules;
    }

    bool fetchFarm(quint32 number)
    {
        f->farm.FarmNumber = number;
        return f->accessFarm.fetch(farmkey::Number);
    }
};

} // namespace

TEST_F(RelationManagerTest, RestrictedDeleteLeavesEveryFileUnchangedAndSaysWhy)
{
    build(Rules());
    const QStringList before = dumpAll(dir.path());
    ASSERT_TRUE(fetchFarm(farm1));
    EXPECT_FALSE(f->relateFarm->deleteRecord());
    EXPECT_EQ(dumpAll(dir.path()), before);
    ASSERT_EQ(sink.messages().size(), 1u);
    EXPECT_EQ(sink.messages()[0].title, "Referential Integrity Delete Error");
    EXPECT_EQ(sink.messages()[0].text, "This record is referenced from the file Test lands. This record "
                                       "cannot be deleted while these references exist.");
    // The buffer still holds the farm, and with no children it goes.
    EXPECT_EQ(text(f->farm.FarmCode), "F1");
}

TEST_F(RelationManagerTest, CascadeDeleteReachesGrandchildrenAndClearBlanksLinks)
{
    build(cascadeAndClear());
    ASSERT_TRUE(fetchFarm(farm1));
    ASSERT_TRUE(f->relateFarm->deleteRecord());
    EXPECT_TRUE(sink.messages().empty());

    EXPECT_EQ(f->farmFile.records(), 1);
    EXPECT_EQ(landCodesOfFarm(*f, farm1), QStringList());
    EXPECT_EQ(landCodesOfFarm(*f, farm2), QStringList({"L3"}));
    EXPECT_EQ(f->blockFile.records(), 1); // only L3's block is left
    f->blockFile.set(blockkey::LandBlock);
    ASSERT_TRUE(f->blockFile.next());
    EXPECT_EQ(qint32(f->block.LandNumber), land3);
    // Both notes of F1 (whatever the case of the code) stay, with the code blanked.
    QStringList notes;
    f->noteFile.set(notekey::Id);
    while (f->noteFile.next())
        notes << text(f->note.FarmCode) + "/" + text(f->note.Text);
    EXPECT_EQ(notes, QStringList({"/first", "/second, other case", "F2/third"}));
}

// What another station writes while a delete of F1 is asked about (its lands and their blocks go
// with it, its notes' code is blanked); empty: nothing.
struct WrittenMeanwhile
{
    const char *name;
    const char *sql;
    const char *file;   // the file the refusal names
};

class DeleteReadTest : public RelationManagerTest, public ::testing::WithParamInterface<WrittenMeanwhile>
{
};

// F1 is read with what its delete touches, then another station writes one of those: the delete
// refuses and changes nothing; read again, it goes. Nothing written meanwhile, it goes at once.
TEST_P(DeleteReadTest, TakesOnlyTheChildrenItReadWhetherItDeletesOrBlanksThem)
{
    const WrittenMeanwhile &c = GetParam();
    build(cascadeAndClear());
    ASSERT_TRUE(fetchFarm(farm1));
    ASSERT_TRUE(f->relateFarm->readChildren());
    if (*c.sql) {
        ASSERT_EQ(runAsAnotherStation(dir.path() + QStringLiteral("/orva.vrx"), c.sql), QString());
        const QString before = dumpAll(dir.path()).join(QLatin1Char('\n'));
        EXPECT_FALSE(f->relateFarm->deleteRecord());
        EXPECT_EQ(dumpAll(dir.path()).join(QLatin1Char('\n')).toStdString(), before.toStdString());
        ASSERT_EQ(sink.messages().size(), 1u);
        EXPECT_EQ(sink.messages()[0].title, "Record was not deleted");
        EXPECT_TRUE(sink.messages()[0].text.contains(QLatin1String(c.file))) << sink.messages()[0].text.toStdString();
        sink.clear();
        ASSERT_TRUE(fetchFarm(farm1));
        ASSERT_TRUE(f->relateFarm->readChildren());
    }
    EXPECT_TRUE(f->relateFarm->deleteRecord());
    EXPECT_TRUE(sink.messages().empty());
    EXPECT_EQ(f->farmFile.records(), 1);
    EXPECT_EQ(landCodesOfFarm(*f, farm1), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    RelationManagerTest, DeleteReadTest,
    ::testing::Values(
        WrittenMeanwhile{"ANoteAddedUnderAClearRule",
                         "INSERT INTO NOTE (NoteId, FarmCode, Text) VALUES (9, 'F1', 'new')", "Test notes"},
        WrittenMeanwhile{"ANoteChangedUnderAClearRule", "UPDATE NOTE SET Text = 'changed' WHERE Text = 'first'",
                         "Test notes"},
        WrittenMeanwhile{"ABlockAddedUnderACascade",
                         "INSERT INTO BLOCK (LandNumber, BlockNo, Description) "
                         "SELECT LandNumber, 9, 'b19' FROM LAND WHERE LandCode = 'L1'",
                         "Test blocks"},
        WrittenMeanwhile{"Nothing", "", ""}),
    [](const ::testing::TestParamInfo<WrittenMeanwhile> &info) { return std::string(info.param.name); });

TEST_F(RelationManagerTest, FailureHalfWayThroughACascadeLeavesNothingChanged)
{
    // L1 has no blocks and goes first; L2's block then refuses, after L1 was deleted.
    Rules rules;
    rules.farmLandDelete = RelationRule::Cascade;
    rules.landBlockDelete = RelationRule::Restrict;
    build(rules, false);
    const QStringList before = dumpAll(dir.path());
    ASSERT_TRUE(fetchFarm(farm1));
    EXPECT_FALSE(f->relateFarm->deleteRecord());
    EXPECT_EQ(dumpAll(dir.path()), before);
    ASSERT_EQ(sink.messages().size(), 1u);
    EXPECT_EQ(sink.messages()[0].title, "Referential Integrity Delete Error");
    EXPECT_EQ(sink.messages()[0].text, "This record is referenced from the file Test blocks. This record "
                                       "cannot be deleted while these references exist.");
}

TEST_F(RelationManagerTest, CascadeUpdateCarriesNewValuesAcrossIntegerTypesAndDown)
{
    Rules rules;
    rules.farmNoteUpdate = RelationRule::Clear;
    build(rules);
    ASSERT_TRUE(fetchFarm(farm1));
    f->farm.FarmNumber = 300; // ULONG parent, SHORT child
    setText(f->farm.FarmCode, "F9");
    ASSERT_TRUE(f->relateFarm->update());
    EXPECT_EQ(landCodesOfFarm(*f, 300), QStringList({"L2", "L1"}));
    EXPECT_EQ(landCodesOfFarm(*f, farm1), QStringList());
    // The notes' code was cleared (F1 and f1 alike), F2's kept.
    int blank = 0;
    f->noteFile.set(notekey::Id);
    while (f->noteFile.next())
        blank += text(f->note.FarmCode).isEmpty() ? 1 : 0;
    EXPECT_EQ(blank, 2);

    // A land's new number reaches its blocks.
    f->land.LandNumber = land1;
    ASSERT_TRUE(f->accessLand.fetch(landkey::Number));
    f->land.LandNumber = 77;
    ASSERT_TRUE(f->relateLand->update());
    f->block.LandNumber = 77;
    f->block.BlockNo = 2;
    ASSERT_TRUE(f->blockFile.get(blockkey::LandBlock));
    EXPECT_EQ(text(f->block.Description), "b12");
    EXPECT_TRUE(sink.messages().empty());
}

TEST_F(RelationManagerTest, RestrictedUpdateResetsTheLinkingFieldsAndWritesNothing)
{
    Rules rules;
    rules.farmLandUpdate = RelationRule::Restrict;
    build(rules);
    const QStringList before = dumpAll(dir.path());
    ASSERT_TRUE(fetchFarm(farm1));
    f->farm.FarmNumber = 300;
    setText(f->farm.Description, "New description");
    EXPECT_FALSE(f->relateFarm->update());
    EXPECT_EQ(dumpAll(dir.path()), before);
    EXPECT_EQ(rt::test::packed(f->farm.FarmNumber), farm1);                           // reset
    EXPECT_EQ(text(f->farm.Description), "New description");       // the rest stays
    ASSERT_EQ(sink.messages().size(), 1u);
    EXPECT_EQ(sink.messages()[0].title, "Referential Integrity Update Error");
    EXPECT_EQ(sink.messages()[0].text,
              "This record is referenced from the file Test lands. Linking field(s) have been "
              "restricted from change and have been reset to original values.");
    // Saved again with the number back, the other change goes through.
    EXPECT_TRUE(f->relateFarm->update());
}

TEST_F(RelationManagerTest, InsideTheThreadsTransactionAFailedRuleUndoesOnlyItsOwnPart)
{
    build(Rules());
    ASSERT_TRUE(logout(1, {&f->farmFile, &f->landFile, &f->blockFile, &f->noteFile}));
    const quint32 farm3 = f->addFarm("F3");
    ASSERT_TRUE(fetchFarm(farm1));
    EXPECT_FALSE(f->relateFarm->deleteRecord()); // restricted by its lands
    ASSERT_TRUE(commit());
    EXPECT_TRUE(fetchFarm(farm3));
    EXPECT_TRUE(fetchFarm(farm1));
}

TEST_F(RelationManagerTest, AnotherThreadsWriterMakesTheFrameFailAskingToTryAgain)
{
    build(Rules());
    ASSERT_TRUE(fetchFarm(farm2));
    ThreadContext &first = ThreadContext::current();
    {
        ThreadScope other(3);
        ThreadContext &otherContext = ThreadContext::current();
        FixtureFiles g(dir.path());
        ASSERT_TRUE(g.accessFarm.open());
        ASSERT_TRUE(logout(0, {&g.farmFile}));
        // Back on the first thread while the other holds its transaction, as fibers interleave.
        ThreadContext::setCurrent(&first);
        setText(f->farm.Description, "Blocked");
        // The relation manager's frame waits its 2 seconds, then gives up.
        EXPECT_FALSE(f->relateFarm->update());
        ThreadContext::setCurrent(&otherContext);
        rollback();
    }
    ASSERT_EQ(sink.messages().size(), 1u);
    // Waiting out the lock is told in the user's words, not the database's.
    EXPECT_EQ(sink.messages()[0].title, "Not saved");
    EXPECT_EQ(sink.messages()[0].text, "Another window or user is saving. Try again.");
}

TEST_F(RelationManagerTest, ClosingTheFileClosesRelatedFilesOpenedOnlyByTheirUse)
{
    build(Rules()); // the farm opened through its relation manager, the rest by their use
    ASSERT_TRUE(f->accessNote.open()); // opened by the caller itself
    f->relateFarm->close();
    EXPECT_FALSE(f->farmFile.isOpen());
    EXPECT_FALSE(f->landFile.isOpen());
    EXPECT_FALSE(f->blockFile.isOpen());
    EXPECT_TRUE(f->noteFile.isOpen());
}

namespace {

// A file related to itself: a node's children link to it by ParentId (cleared when it goes), and
// a node's peers link to its ParentId by PeerId (cleared when that changes).
struct NodeRecord
{
    qint32 Id;
    qint32 ParentId;
    qint32 PeerId;
};

const FileDecl &nodeDecl()
{
    static const FileDecl decl = FileDeclBuilder("Node", "Node", "Test nodes")
        .diskName("NODE")
        .field("Node:Id", FieldType::Long)
        .field("Node:ParentId", FieldType::Long)
        .field("Node:PeerId", FieldType::Long)
        .key("Node:IdKey", {"Node:Id"}, KeyPrimary)
        .key("Node:ParentKey", {"Node:ParentId"})
        .key("Node:PeerKey", {"Node:PeerId"})
        .build(sizeof(NodeRecord));
    return decl;
}

class RelateNode : public RelationManager
{
public:
    using RelationManager::RelationManager;

protected:
    void addRelations() override
    {
        addRelation(*this, RelationRule::None, RelationRule::Clear, "Node:ParentKey");
        addLinkPair("Node:Id", "Node:ParentId");
        addRelation(*this, RelationRule::Clear, RelationRule::None, "Node:PeerKey");
        addLinkPair("Node:ParentId", "Node:PeerId");
    }
};

} // namespace

TEST_F(RelationManagerTest, AChildWrittenByAnEarlierSiblingsRulesIsReadAgainBeforeItsOwn)
{
    // Deleting A clears the parent of B and C; clearing B's parent clears the peer of C (whose
    // peer is B's old parent) before C's own turn comes.
    handler.setSink(sink.sink());
    NodeRecord node{};
    RecordFile nodeFile(nodeDecl(), &node);
    nodeFile.setDiskName(dir.path() + QStringLiteral("/NODE"));
    FileManager access(nodeFile);
    access.setErrorHandler(&handler);
    RelateNode relate(access);
    ASSERT_TRUE(relate.open());
    for (const NodeRecord &n : {NodeRecord{1, 0, 0}, NodeRecord{2, 1, 0}, NodeRecord{3, 1, 1}}) {
        node = n;
        ASSERT_TRUE(nodeFile.add());
    }
    node.Id = 1;
    ASSERT_TRUE(nodeFile.get(0));
    ASSERT_TRUE(relate.deleteRecord());
    EXPECT_TRUE(sink.messages().empty());

    QStringList nodes;
    nodeFile.set(0);
    while (nodeFile.next())
        nodes << QStringLiteral("%1/%2/%3").arg(node.Id).arg(node.ParentId).arg(node.PeerId);
    EXPECT_EQ(nodes, QStringList({"2/0/0", "3/0/0"}));
}

TEST_F(RelationManagerTest, CascadesReachEveryOneOfMoreChildrenThanAreReadAtOnce)
{
    // 1300 blocks on one land: more than one read keeps, over two further chunks; with and
    // without the rules' own transaction.
    for (const int option : {1, 0}) {
        SCOPED_TRACE(option);
        const TempDir here;
        Rules rules;
        rules.farmLandDelete = RelationRule::Cascade;
        rules.landBlockDelete = RelationRule::Cascade;
        f = std::make_unique<FixtureFiles>(here.path(), rules);
        f->relateFarm->setTransactionOption(option);
        f->relateLand->setTransactionOption(option);
        ASSERT_TRUE(f->relateFarm->open());
        const quint32 farm = f->addFarm("F1");
        const qint32 land = f->addLand(farm, "L1");
        const qint32 other = f->addLand(f->addFarm("F2"), "L2");
        f->addBlock(other, "kept");
        ASSERT_TRUE(logout(5, {&f->blockFile}));
        for (int i = 0; i < 1300; ++i)
            f->addBlock(land, QString::number(i));
        ASSERT_TRUE(commit());

        // A new land number reaches every block, in order.
        f->land.LandNumber = land;
        ASSERT_TRUE(f->accessLand.fetch(landkey::Number));
        f->land.LandNumber = 5000;
        ASSERT_TRUE(f->relateLand->update());
        f->block.LandNumber = 5000;
        f->blockFile.setFromBuffer(blockkey::LandBlock, 1);
        int seen = 0;
        bool inOrder = true;
        while (f->blockFile.next() && f->block.LandNumber == 5000) {
            inOrder = inOrder && text(f->block.Description) == QString::number(seen)
                      && f->block.BlockNo == seen + 1;
            ++seen;
        }
        EXPECT_EQ(seen, 1300);
        EXPECT_TRUE(inOrder);

        // Deleting the farm takes its land and every block with it, and nothing else.
        ASSERT_TRUE(fetchFarm(farm));
        ASSERT_TRUE(f->relateFarm->deleteRecord());
        EXPECT_EQ(f->landFile.records(), 1);
        EXPECT_EQ(f->blockFile.records(), 1);
        f->blockFile.set(blockkey::LandBlock);
        ASSERT_TRUE(f->blockFile.next());
        EXPECT_EQ(text(f->block.Description), "kept");
        f.reset();
    }
}

// A record a form looked up (the farm of a land) is checked inside the write's transaction: when
// another station deleted it, or deleted it and wrote another under its number, the land is
// neither added nor changed, and the caller learns which record it was.
TEST_F(RelationManagerTest, ARecordChosenForTheWriteIsCheckedAgainInsideIt)
{
    build(Rules());
    const int landFarm = landDecl().fieldIndex(QStringLiteral("Land:FarmNumber"));
    const int farmNumber = farmDecl().fieldIndex(QStringLiteral("Farm:FarmNumber"));
    ASSERT_TRUE(f->accessLand.open());
    struct Case
    {
        const char *what;
        bool replaced;     // another farm takes the chosen farm's number
        bool insert;       // a new land, or a land changed to the farm
    };
    const Case cases[] = {
        {"deleted, new land", false, true},
        {"replaced, new land", true, true},
        {"deleted, land changed", false, false},
        {"replaced, land changed", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The highest farm, without lands, is the one chosen: its number is the next one given.
        const quint32 chosen = f->addFarm("F9");
        ASSERT_TRUE(fetchFarm(chosen));
        if (c.insert) {
            f->accessLand.primeRecord();
            setText(f->land.LandCode, "LN");
        } else {
            f->land.LandNumber = land3;
            ASSERT_TRUE(f->accessLand.fetch(landkey::Number));
        }
        f->land.FarmNumber = qint16(chosen);
        f->relateLand->choose(landFarm, f->accessFarm, farmkey::Number, farmNumber, QStringLiteral("farm F9"));
        {
            // The other station: its own connection to the data set.
            ThreadScope other(3);
            FixtureFiles g(dir.path());
            ASSERT_TRUE(g.accessFarm.open());
            g.farm.FarmNumber = chosen;
            ASSERT_TRUE(g.accessFarm.fetch(farmkey::Number));
            ASSERT_TRUE(g.accessFarm.deleteRecord());
            if (c.replaced) {
                // Numbers are never given twice: another farm under the number is one written
                // with it, as a program that heeds no numbering would.
                g.farmFile.clearBuffer();
                g.farm.FarmNumber = chosen;
                setText(g.farm.FarmCode, "F7");
                EXPECT_TRUE(g.farmFile.add());
            }
        }
        const QStringList before = dumpAll(dir.path());
        EXPECT_FALSE(c.insert ? f->relateLand->insert() : f->relateLand->update());
        EXPECT_EQ(f->relateLand->choiceRefused(), "The farm F9 was changed or deleted by another station.");
        EXPECT_EQ(dumpAll(dir.path()), before);
        EXPECT_EQ(ThreadContext::current().errorCode(), fileerror::ChangedByOther);
        EXPECT_TRUE(sink.messages().empty());   // the caller tells, in its window
        f->relateLand->forgetChosen(landFarm);
        // The farm it now names, chosen as it stands, is written.
        if (c.replaced) {
            ASSERT_TRUE(fetchFarm(chosen));
            f->relateLand->choose(landFarm, f->accessFarm, farmkey::Number, farmNumber, QStringLiteral("farm F7"));
            EXPECT_TRUE(c.insert ? f->relateLand->insert() : f->relateLand->update());
            EXPECT_TRUE(f->relateLand->choiceRefused().isEmpty());
            f->relateLand->forgetChosen(landFarm);
            // Back as the case began: the land on F2, no farm F7.
            if (!c.insert) {
                f->land.FarmNumber = qint16(farm2);
                ASSERT_TRUE(f->relateLand->update());
            } else {
                ASSERT_TRUE(f->relateLand->deleteRecord());
            }
            ASSERT_TRUE(fetchFarm(chosen));
            ASSERT_TRUE(f->relateFarm->deleteRecord());
        }
    }
}
