// The dictionary's declarations (built once per process) and each procedure thread's record
// files and managers, kept in the thread's context.
//
// Invariants:
//  (1) the declarations are built once, in FileId order, into storage that never moves: an
//      alias's declaration points at its original's;
//  (2) a thread's managers are created together and destroyed together: relation managers first
//      (they refer to each other and to the file managers), then file managers, then files;
//  (3) every file manager of a thread reports through the GlobalErrors() in force when it was
//      created, or the one ZRV01_INIT gave later.
#include "base/dictionary/dictionary.h"

#include <array>
#include <memory>
#include <vector>

#include <QString>

#include "base/dictionary/datalibrary.h"
#include "base/dictionary/stockfiles.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"

namespace zrv01 {

namespace detail {
void declareFarmFiles(std::vector<rt::FileDecl> &decls);
void declareAgentFiles(std::vector<rt::FileDecl> &decls);
void declareStockFiles(std::vector<rt::FileDecl> &decls);
void declareTradeFiles(std::vector<rt::FileDecl> &decls);
void declareImportFiles(std::vector<rt::FileDecl> &decls);
void declareSystemFiles(std::vector<rt::FileDecl> &decls);
void declareWorkFiles(std::vector<rt::FileDecl> &decls);
void registerAfrikaansDescriptions();
// What each file's records refer to (relations.cpp), checked where every record is written.
void declareReferences();
} // namespace detail

namespace {

const std::vector<rt::FileDecl> &declarations()
{
    static std::vector<rt::FileDecl> decls;
    static const bool built = [] {
        decls.reserve(FileCount); // (1): aliases keep pointers into this storage
        detail::declareFarmFiles(decls);
        detail::declareAgentFiles(decls);
        detail::declareStockFiles(decls);
        detail::declareTradeFiles(decls);
        detail::declareImportFiles(decls);
        detail::declareSystemFiles(decls);
        detail::declareWorkFiles(decls);
        detail::registerAfrikaansDescriptions();
        Q_ASSERT(decls.size() == size_t(FileCount));
        return true;
    }();
    Q_UNUSED(built);
    return decls;
}

// A new purchase starts as a packaging purchase.
class MrPurcHFileManager final : public rt::FileManager
{
public:
    using FileManager::FileManager;

protected:
    void primeFields() override
    {
        reinterpret_cast<MrPurcHRecord *>(file().buffer())->PurchaseType = 0;
    }
};

class ThreadDictionary;

// The relation manager of one file: its relations come from the dictionary's relation table.
class DictionaryRelationManager final : public rt::RelationManager
{
public:
    DictionaryRelationManager(rt::FileManager &files, FileId id, ThreadDictionary &dictionary)
        : RelationManager(files), m_id(id), m_dictionary(dictionary)
    {
    }

protected:
    void addRelations() override;

private:
    FileId m_id;
    ThreadDictionary &m_dictionary;
};

class ThreadDictionary final : public rt::ThreadData
{
public:
    struct Slot
    {
        std::unique_ptr<rt::RecordFile> file;
        std::unique_ptr<rt::FileManager> access;
        std::unique_ptr<DictionaryRelationManager> relate;
    };

    ThreadDictionary()
    {
        detail::declareReferences();
        const auto &decls = declarations();
        for (int i = 0; i < FileCount; ++i) {
            Slot &slot = m_slots[i];
            slot.file = std::make_unique<rt::RecordFile>(decls[i]);
            if (FileId(i) == FileId::MrPurcH)
                slot.access = std::make_unique<MrPurcHFileManager>(*slot.file);
            else
                slot.access = std::make_unique<rt::FileManager>(*slot.file);
            slot.access->setCreate(true);
            slot.access->setLockRecovery(10);
            slot.access->setErrorHandler(GlobalErrors());
            slot.relate =
                std::make_unique<DictionaryRelationManager>(*slot.access, FileId(i), *this);
            slot.relate->setTransactionOption(1);
        }
        relate(FileId::MrItBUp).setAliasOf(&relate(FileId::MrItem));
        relate(FileId::MrAcSale).setAliasOf(&relate(FileId::MrAccs));
        relate(FileId::MrPayDA).setAliasOf(&relate(FileId::MrPayD));
    }

    ~ThreadDictionary() override
    {
        // (2)
        for (Slot &slot : m_slots)
            slot.relate.reset();
        for (Slot &slot : m_slots)
            slot.access.reset();
        for (Slot &slot : m_slots)
            slot.file.reset();
    }

    rt::RecordFile &file(FileId id) { return *m_slots[int(id)].file; }
    rt::FileManager &access(FileId id) { return *m_slots[int(id)].access; }
    DictionaryRelationManager &relate(FileId id) { return *m_slots[int(id)].relate; }

private:
    std::array<Slot, FileCount> m_slots;
};

void DictionaryRelationManager::addRelations()
{
    int count = 0;
    const RelationDecl *all = relations(&count);
    for (int i = 0; i < count; ++i) {
        const RelationDecl &r = all[i];
        if (r.parent != m_id)
            continue;
        addRelation(m_dictionary.relate(r.child), r.onUpdate, r.onDelete,
                    QString::fromLatin1(r.childKey));
        for (int pair = 0; pair < r.linkCount(); ++pair)
            addLinkPair(QString::fromLatin1(r.links[pair].parentField),
                        QString::fromLatin1(r.links[pair].childField));
    }
    const FileId *parents = parentsOf(m_id, &count);
    for (int i = 0; i < count; ++i)
        addParent(m_dictionary.relate(parents[i]));
}

// The address is the key of the dictionary in each thread's context.
const char kThreadDataKey = 0;

ThreadDictionary *find(const rt::ThreadContext &context)
{
    return static_cast<ThreadDictionary *>(context.data(&kThreadDataKey));
}

ThreadDictionary &current()
{
    rt::ThreadContext &context = rt::ThreadContext::current();
    if (ThreadDictionary *dictionary = find(context))
        return *dictionary;
    dictionaryInit(context);
    return *find(context);
}

} // namespace

void dictionaryInit(rt::ThreadContext &context)
{
    if (!find(context))
        context.setData(&kThreadDataKey, std::make_unique<ThreadDictionary>());
}

void dictionaryKill(rt::ThreadContext &context)
{
    context.removeData(&kThreadDataKey);
}

void DictionaryInit()
{
    dictionaryInit(rt::ThreadContext::current());
}

void DictionaryKill()
{
    dictionaryKill(rt::ThreadContext::current());
}

bool hasDictionary(const rt::ThreadContext &context)
{
    return find(context) != nullptr;
}

const rt::FileDecl &fileDecl(FileId id)
{
    return declarations()[int(id)];
}

bool findFile(const char *label, FileId *id)
{
    const QString wanted = QString::fromLatin1(label);
    const auto &decls = declarations();
    for (int i = 0; i < FileCount; ++i) {
        if (decls[i].label.compare(wanted, Qt::CaseInsensitive) == 0) {
            *id = FileId(i);
            return true;
        }
    }
    return false;
}

rt::RecordFile &recordFile(FileId id)
{
    return current().file(id);
}

rt::FileManager &access(FileId id)
{
    return current().access(id);
}

rt::RelationManager &relate(FileId id)
{
    return current().relate(id);
}

unsigned char *recordBuffer(FileId id)
{
    return current().file(id).buffer();
}

} // namespace zrv01
