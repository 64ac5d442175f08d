// The four related test files (see recordsfixture.h).
#include "recordsfixture.h"

#include <cstring>

#include "runtime/core/fixedstring.h"
#include "runtime/records/transaction.h"

namespace rt::test {

// The static is built on the first call and shared from then on. Its fields must follow FarmRecord
// in order and size: 4 + 4 + 20 + 6 + 5 + 4 = 43 bytes, with the memo having no member in the
// struct. The keys must stay in the order of the farmkey constants, which are plain positions.
const FileDecl &farmDecl()
{
    static const FileDecl decl = FileDeclBuilder("Farm", "Farm", "Test farms")
        .diskName("FARM")
        .field("Farm:FarmNumber", FieldType::ULong, "@n13")
        .string("Farm:FarmCode", 4, "@s4")
        .string("Farm:Description", 20, "@s20")
        .string("Farm:Tag", 6, "@s6")
        .decimal("Farm:Area", 5, 2, "@n11.2")
        .field("Farm:Started", FieldType::Date, "@d17")
        .memo("Farm:Notes", 100)
        .key("Farm:FarmNumberKey", {"Farm:FarmNumber"}, KeyPrimary | KeyAutoNumber)
        .key("Farm:FarmCodeKey", {"Farm:FarmCode"}, KeyUnique)
        .key("Farm:DescriptionKey", {"Farm:Description"})
        .key("Farm:TagKey", {"Farm:Tag"}, KeyUnique | KeyCaseSensitive, "Farm tag")
        .build(sizeof(FarmRecord));
    return decl;
}

const FileDecl &farmAliasDecl()
{
    static const FileDecl decl = FileDeclBuilder::alias(farmDecl(), "FarmB", "FarmB", "Farms again");
    return decl;
}

const FileDecl &landDecl()
{
    // FarmLandKey and LandCodeKey are not unique, so many lands may share a farm or a code;
    // generated files depend on that.
    static const FileDecl decl = FileDeclBuilder("Land", "Land", "Test lands")
        .diskName("LAND")
        .field("Land:LandNumber", FieldType::Long)
        .field("Land:FarmNumber", FieldType::Short)
        .string("Land:LandCode", 4)
        .field("Land:Size", FieldType::Real)
        .key("Land:LandNumberKey", {"Land:LandNumber"}, KeyPrimary | KeyAutoNumber)
        .key("Land:FarmLandKey", {"Land:FarmNumber", "-Land:LandCode"})
        .key("Land:LandCodeKey", {"Land:LandCode"})
        .build(sizeof(LandRecord));
    return decl;
}

const FileDecl &blockDecl()
{
    // LandNumber leads the only key, so the blocks of one land lie together and BlockNo only has
    // to differ within its land.
    static const FileDecl decl = FileDeclBuilder("Block", "Block", "Test blocks")
        .diskName("BLOCK")
        .field("Block:LandNumber", FieldType::ULong)
        .field("Block:BlockNo", FieldType::UShort)
        .string("Block:Description", 10)
        .key("Block:LandBlockKey", {"Block:LandNumber", "Block:BlockNo"}, KeyUnique | KeyAutoNumber)
        .build(sizeof(BlockRecord));
    return decl;
}

const FileDecl &noteDecl()
{
    static const FileDecl decl = FileDeclBuilder("Note", "Note", "Test notes")
        .diskName("NOTE")
        .field("Note:NoteId", FieldType::Long)
        .string("Note:FarmCode", 4)
        .string("Note:Text", 30)
        .key("Note:NoteIdKey", {"Note:NoteId"}, KeyPrimary | KeyAutoNumber)
        .key("Note:FarmCodeKey", {"Note:FarmCode"})
        .build(sizeof(NoteRecord));
    return decl;
}

// Blanks go in first, so a short value ends padded and an empty one leaves the field all blank. A
// long value is cut at the field size: "ABCDE" in a 4-byte field is stored as "ABCD". No
// terminating zero is written.
void setText(char *field, int size, const QString &value)
{
    const QByteArray bytes = toWindows1252(value);
    std::memset(field, ' ', size_t(size));
    std::memcpy(field, bytes.constData(), size_t(qMin<qsizetype>(bytes.size(), size)));
}

QString text(const char *field, int size)
{
    // The view is given its size because a full field has no zero to stop at.
    return clipString(fromWindows1252(QByteArrayView(field, size)));
}

namespace {

// Fixture building must not fail; when it does the test cannot mean anything.
void require(bool ok, const char *what)
{
    if (!ok)
        qFatal("fixture: %s failed: %s", what, qPrintable(ThreadContext::current().errorText()));
}

class RelateFarm : public RelationManager
{
public:
    RelateFarm(FileManager &files, FixtureFiles &f, const Rules &rules)
        : RelationManager(files), m_f(f), m_rules(rules) {}

protected:
    // Must not run before the FixtureFiles constructor has finished: relateLand and relateNote are
    // still null when this object is made. addLinkPair names no relation, so each pair directly
    // follows the addRelation it belongs to. Each key named here starts with the child's linking
    // field.
    void addRelations() override
    {
        addRelation(*m_f.relateLand, m_rules.farmLandUpdate, m_rules.farmLandDelete, "Land:FarmLandKey");
        addLinkPair("Farm:FarmNumber", "Land:FarmNumber");
        addRelation(*m_f.relateNote, m_rules.farmNoteUpdate, m_rules.farmNoteDelete, "Note:FarmCodeKey");
        addLinkPair("Farm:FarmCode", "Note:FarmCode");
    }

private:
    FixtureFiles &m_f;
    // A copy, because the default Rules argument of FixtureFiles is a temporary that is gone once
    // construction ends.
    Rules m_rules;
};

class RelateLand : public RelationManager
{
public:
    RelateLand(FileManager &files, FixtureFiles &f, const Rules &rules)
        : RelationManager(files), m_f(f), m_rules(rules) {}

protected:
    void addRelations() override
    {
        addRelation(*m_f.relateBlock, m_rules.landBlockUpdate, m_rules.landBlockDelete,
                    "Block:LandBlockKey");
        addLinkPair("Land:LandNumber", "Block:LandNumber");
        addParent(*m_f.relateFarm);
    }

private:
    FixtureFiles &m_f;
    Rules m_rules;
};

// Serves the files that have no children of their own, blocks and notes, which only need to know
// their parent.
class RelateChild : public RelationManager
{
public:
    RelateChild(FileManager &files, RelationManager &parent)
        : RelationManager(files), m_parent(parent) {}

protected:
    void addRelations() override { addParent(m_parent); }

private:
    RelationManager &m_parent;
};

} // namespace

FixtureFiles::FixtureFiles(const QString &dir, const Rules &rules)
    : farmFile(farmDecl(), &farm)
    , farmBFile(farmAliasDecl(), &farmB)
    , landFile(landDecl(), &land)
    , blockFile(blockDecl(), &block)
    , noteFile(noteDecl(), &note)
    , accessFarm(farmFile)
    , accessFarmB(farmBFile)
    , accessLand(landFile)
    , accessBlock(blockFile)
    , accessNote(noteFile)
{
    // Both farm files point at the same path, so a record written through one is on disk for the
    // other, while farm and farmB remain separate buffers.
    farmFile.setDiskName(dir + QStringLiteral("/FARM"));
    farmBFile.setDiskName(dir + QStringLiteral("/FARM"));
    landFile.setDiskName(dir + QStringLiteral("/LAND"));
    blockFile.setDiskName(dir + QStringLiteral("/BLOCK"));
    noteFile.setDiskName(dir + QStringLiteral("/NOTE"));
    // The order matters from here: relateFarmB, relateBlock and relateNote each take a manager
    // that must already exist. RelateFarm and RelateLand refer to each other, so they hold the
    // fixture and look the other up later.
    relateFarm = std::make_unique<RelateFarm>(accessFarm, *this, rules);
    relateFarmB = std::make_unique<RelationManager>(accessFarmB);
    relateFarmB->setAliasOf(relateFarm.get());
    relateLand = std::make_unique<RelateLand>(accessLand, *this, rules);
    relateBlock = std::make_unique<RelateChild>(accessBlock, *relateLand);
    relateNote = std::make_unique<RelateChild>(accessNote, *relateFarm);
}

FixtureFiles::~FixtureFiles() = default;

// The code fills both FarmCode and Tag, which have unique keys, so a repeated code stops the
// program. Only four characters reach FarmCode: "ABCD1" and "ABCD2" clash.
quint32 FixtureFiles::addFarm(const QString &code, const QString &description)
{
    accessFarm.primeRecord();
    setText(farm.FarmCode, code);
    setText(farm.Description, description.isEmpty() ? QStringLiteral("Farm ") + code : description);
    setText(farm.Tag, code);
    require(accessFarm.insert(), "farm insert");
    return farm.FarmNumber;
}

qint32 FixtureFiles::addLand(quint32 farmNumber, const QString &code, double size)
{
    accessLand.primeRecord();
    // The link is a SHORT, so farm numbers given here must not exceed 32767.
    land.FarmNumber = qint16(farmNumber);
    setText(land.LandCode, code);
    land.Size = size;
    require(accessLand.insert(), "land insert");
    return land.LandNumber;
}

// Adds through the record file and not the file manager, so it opens the file itself with useFile.
// LandNumber has to be set before add, since BlockNo is numbered within the land; it is read back
// from the buffer afterwards.
quint16 FixtureFiles::addBlock(quint32 landNumber, const QString &description)
{
    std::memset(&block, 0, sizeof block);
    block.LandNumber = landNumber;
    setText(block.Description, description);
    require(accessBlock.useFile(), "block open");
    require(blockFile.add(blockkey::LandBlock), "block insert");
    return block.BlockNo;
}

qint32 FixtureFiles::addNote(const QString &farmCode, const QString &value)
{
    accessNote.primeRecord();
    setText(note.FarmCode, farmCode);
    setText(note.Text, value);
    require(accessNote.insert(), "note insert");
    return note.NoteId;
}

ThreadScope::ThreadScope(int number)
    : m_context(std::make_unique<ThreadContext>(number))
    , m_previous(&ThreadContext::current())
{
    // The previous context was saved in the initialiser list, before this call replaces it. Scopes
    // must therefore end in the reverse order of their creation.
    ThreadContext::setCurrent(m_context.get());
}

ThreadScope::~ThreadScope()
{
    // Runs before m_context is destroyed, as members go after the destructor body, so the current
    // context is not left pointing at a deleted one.
    ThreadContext::setCurrent(m_previous);
}

QString randomCode(std::mt19937 &random)
{
    // 26 letters and 10 digits give indexes 0 to 35; the modulus keeps the terminating zero out.
    // There are 36^4 = 1,679,616 codes, so a million lands will hold duplicates.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString code;
    for (int i = 0; i < 4; ++i)
        code += QLatin1Char(letters[random() % 36]);
    return code;
}

void fillBigLandFile(FixtureFiles &f, qint64 count)
{
    // Only the count is compared. After a change to the generated values below, an existing file
    // of the same size is still reused until it is removed.
    if (f.landFile.records() == count)
        return;
    // Old records must go first, since numbering restarts at 1 and LandNumber is the primary key.
    if (!f.landFile.empty())
        qFatal("benchmark: cannot empty the land file");
    std::mt19937 random(42);
    if (!logout(10, {&f.landFile}))
        qFatal("benchmark: no transaction");
    for (qint64 i = 1; i <= count; ++i) {
        f.landFile.clearBuffer();
        f.land.LandNumber = qint32(i);
        // Farms run from 1 to 1000, which leaves higher numbers free for the cascade benchmark's
        // farm 30000. This draw comes before the four of the code; swapping them would generate a
        // different file.
        f.land.FarmNumber = qint16(1 + random() % 1000);
        setText(f.land.LandCode, randomCode(random));
        // Sizes cycle through 0 to 96: land 96 gets 96, land 97 gets 0 and land 98 gets 1.
        f.land.Size = double(i % 97);
        if (!f.landFile.add())
            qFatal("benchmark: add failed: %s", qPrintable(f.landFile.errorText()));
    }
    if (!commit())
        qFatal("benchmark: commit failed");
}

} // namespace rt::test
