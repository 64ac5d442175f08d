// RelationManager: relations, the frame (transaction or savepoint) around a write under rules,
// and the recursive application of the update and delete rules.
#include "runtime/records/relationmanager.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "runtime/core/errorhandler.h"
#include "runtime/core/filedescription.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/recordfile_p.h"
#include "runtime/records/references.h"
#include "runtime/records/transaction.h"

namespace rt {

namespace {

struct Relation
{
    RelationManager *child = nullptr;
    RelationRule onUpdate = RelationRule::None;
    RelationRule onDelete = RelationRule::None;
    int childKey = -1;
    std::vector<int> parentFields; // fields of the parent file
    std::vector<int> childFields;  // the matching fields of the child file
};

constexpr int RelationFrameSeconds = 2;

// A record chosen for a field of the record written next (RelationManager::choose).
struct Choice
{
    int field = -1;
    FileManager *other = nullptr;
    int otherKey = 0;
    int otherField = 0;
    QByteArray record;   // as it was read when chosen
    QString name;        // empty: named by its file's noun and code
};

} // namespace

struct RelationManager::Private
{
    FileManager *files = nullptr;
    RelationManager *aliasOf = nullptr;
    int transactionOption = 1;
    bool relationsAdded = false;
    int opened = 0;
    std::vector<Relation> children;
    std::vector<RelationManager *> parents;
    std::vector<Choice> choices;
    QString refusal;   // why the last write or check refused for a choice
    // What a delete asked about would touch with the record (readChildren()): the record as read
    // (empty: nothing kept), its position, and every record its delete rules reach (deleted or
    // blanked), in the order found.
    QByteArray childrenOf;
    qint64 childrenAt = 0;
    std::vector<std::pair<const RecordFile *, QByteArray>> childrenRead;
};

// One write under rules: what was touched, and the first failure.
struct RelationWork
{
    enum class Failure : quint8 { None, Rule, Write, Open, Choice, Children };
    std::set<std::pair<const RecordFile *, qint64>> deleting; // records being deleted (cycles)
    std::set<std::pair<const RecordFile *, qint64>> reading;  // records read for a delete (cycles)
    Failure failure = Failure::None;
    ErrorId rule = ErrorId::RestrictDelete; // the rule's message
    QString ruleFile;                       // the child file that refused
    QString ruleFileDescription;            // and how the user knows it
    QString ruleRecords;                    // the child records that refused, as the user knows them
    RelationManager *failedManager = nullptr;
    FileManager::Operation failedOperation = FileManager::Operation::Update;

    // Records written (or about to be) by this work, by database connection, table and
    // position: a child read with its siblings before one of them was written is read again.
    std::set<std::tuple<const records::Connection *, QByteArray, qint64>> written;

    void noteWritten(const RecordFile &file, qint64 position)
    {
        const RecordFile::Private &p = file.internals();
        written.insert({p.connection.get(), p.table, position});
    }

    bool wasWritten(const RecordFile &file, qint64 position) const
    {
        const RecordFile::Private &p = file.internals();
        return written.count({p.connection.get(), p.table, position}) > 0;
    }

    static void ensureRelations(RelationManager &rm)
    {
        if (!rm.d->relationsAdded) {
            rm.d->relationsAdded = true;
            rm.addRelations();
        }
    }

    // Every manager a write under rules may reach from `rm`, `rm` first.
    static void collect(RelationManager &rm, std::vector<RelationManager *> &out)
    {
        for (RelationManager *have : out) {
            if (have == &rm)
                return;
        }
        out.push_back(&rm);
        ensureRelations(rm);
        for (const Relation &r : rm.d->children) {
            if (r.onUpdate != RelationRule::None || r.onDelete != RelationRule::None)
                collect(*r.child, out);
        }
    }

    // Visits the records of `r`'s child file that link to the parent record `old`, in the order
    // they are found, each made the child's current record in turn and the child's state put back
    // after it. `written(position)` says whether this write already wrote the record there
    // (nothing: pass it over); `step(position)` does the work on it. A record gone between the
    // find and its read is passed over. False when the find or a read fails (noted as `op`) or
    // a step does.
    template <typename Written, typename Step>
    bool eachLinked(const Relation &r, const FileDecl &parent, const unsigned char *old, FileManager::Operation op,
                    Written &&written, Step &&step)
    {
        RecordFile &child = r.child->file();
        RecordFile::Private::LinkedRecords found;
        if (!child.internals().findLinked(r.childKey, r.childFields, parent, old, r.parentFields, &found))
            return writeFailed(*r.child, op);
        for (size_t i = 0; i < found.positions.size(); ++i) {
            const qint64 position = found.positions[i];
            const std::optional<bool> wrote = written(position);
            if (!wrote)
                continue;
            const auto state = child.saveState();
            bool ok = child.internals().takeLinked(child, found, i, *wrote);
            if (ok)
                ok = step(position);
            else if (child.errorCode() == fileerror::NotFound)
                ok = true;
            else
                writeFailed(*r.child, op);
            child.restoreState(*state);
            if (!ok)
                return false;
        }
        return true;
    }

    // Every record the delete rules of `rm`'s saved record touch, to any depth, appended to `out`
    // in the order the delete finds them: those a Cascade deletes, and those a Clear blanks with
    // what their own update rules touch in turn. Writes nothing. False on a read error (the
    // failing manager noted).
    bool readTouched(RelationManager &rm, std::vector<std::pair<const RecordFile *, QByteArray>> &out)
    {
        ensureRelations(rm);
        RecordFile &parent = rm.file();
        const QByteArray old = parent.savedRecord();
        for (const Relation &r : rm.d->children) {
            if (r.onDelete != RelationRule::Cascade && r.onDelete != RelationRule::Clear)
                continue;
            if (!readLinked(r, parent.decl(), old, FileManager::Operation::Delete, [&] {
                    return r.onDelete == RelationRule::Cascade ? readTouched(*r.child, out)
                                                               : readUpdated(*r.child, r.childFields, out);
                }, out))
                return false;
        }
        return true;
    }

    // The records the update rules of `rm`'s saved record touch when its fields `fields` change
    // (Cascade and Clear, to any depth), appended to `out` as readTouched() does.
    bool readUpdated(RelationManager &rm, const std::vector<int> &fields,
                     std::vector<std::pair<const RecordFile *, QByteArray>> &out)
    {
        ensureRelations(rm);
        RecordFile &parent = rm.file();
        const QByteArray old = parent.savedRecord();
        for (const Relation &r : rm.d->children) {
            if (r.onUpdate != RelationRule::Cascade && r.onUpdate != RelationRule::Clear)
                continue;
            if (std::none_of(r.parentFields.begin(), r.parentFields.end(),
                             [&fields](int f) { return std::find(fields.begin(), fields.end(), f) != fields.end(); }))
                continue;
            if (!readLinked(r, parent.decl(), old, FileManager::Operation::Update,
                            [&] { return readUpdated(*r.child, r.childFields, out); }, out))
                return false;
        }
        return true;
    }

    // Reads each record of `r`'s child file linked to the parent record `old` into `out` (once:
    // a record reached again by a cycle of rules is passed over), then `deeper` on it.
    template <typename Deeper>
    bool readLinked(const Relation &r, const FileDecl &parent, const QByteArray &old, FileManager::Operation op,
                    Deeper &&deeper, std::vector<std::pair<const RecordFile *, QByteArray>> &out)
    {
        RecordFile &child = r.child->file();
        if (!r.child->fileManager().useFile())
            return writeFailed(*r.child, op);
        return eachLinked(r, parent, reinterpret_cast<const unsigned char *>(old.constData()), op,
                          [&](qint64 position) {
                              return reading.insert({&child, position}).second ? std::optional(false) : std::nullopt;
                          },
                          [&](qint64) {
                              out.emplace_back(&child, child.savedRecord() + child.memo());
                              return deeper();
                          });
    }

    // Whether what `rm`'s delete would touch is what readChildren() read before the user was asked
    // (true when nothing was read for that record); else the refusal is noted.
    bool childrenAsRead(RelationManager &rm)
    {
        const RecordFile &file = rm.file();
        const QByteArray &read = rm.d->childrenOf;
        if (read.isEmpty() || rm.d->childrenAt != file.position() || read.size() != file.savedRecord().size()
            || !sameRecord(file.decl(), reinterpret_cast<const unsigned char *>(read.constData()),
                           reinterpret_cast<const unsigned char *>(file.savedRecord().constData())))
            return true;
        std::vector<std::pair<const RecordFile *, QByteArray>> now;
        reading.clear();
        if (!readTouched(rm, now))
            return false;
        const auto &before = rm.d->childrenRead;
        if (now == before)
            return true;
        size_t i = 0;
        while (i < now.size() && i < before.size() && now[i] == before[i])
            ++i;
        const auto &changed = i < now.size() ? now[i] : before[i];
        (void)refused(ErrorId::ChildrenChanged, *changed.first,
                      holdersNameForUser(changed.first->decl(),
                                         reinterpret_cast<const unsigned char *>(changed.second.constData())));
        failure = Failure::Children;
        return false;
    }

    bool writeFailed(RelationManager &rm, FileManager::Operation operation)
    {
        failure = Failure::Write;
        failedManager = &rm;
        failedOperation = operation;
        return false;
    }

    bool refused(ErrorId id, const RecordFile &child, const QString &records)
    {
        failure = Failure::Rule;
        rule = id;
        ruleFile = child.label();
        ruleFileDescription = child.decl().description;
        ruleRecords = records;
        return false;
    }

    // The first record of `r`'s child file linked to the parent record `old`, as the user knows
    // the records that hold the parent ("lines of delivery note 3"); empty when the child file has
    // no such name or the record cannot be read (the message then names the file).
    static QString holdersOf(const Relation &r, const FileDecl &parent, const unsigned char *old)
    {
        RecordFile &child = r.child->file();
        RecordFile::Private::LinkedRecords found;
        if (!child.internals().findLinked(r.childKey, r.childFields, parent, old, r.parentFields, &found)
            || found.positions.empty())
            return QString();
        const auto state = child.saveState();
        const QString name = child.internals().takeLinked(child, found, 0, false)
                                 ? holdersNameForUser(child.decl(), child.buffer())
                                 : QString();
        child.restoreState(*state);
        return name;
    }

    static bool changed(const RecordFile &file, int field)
    {
        const FieldDecl &f = file.decl().fields[size_t(field)];
        const QByteArray &saved = file.savedRecord();
        if (saved.size() < f.offset + f.size)
            return true;
        return std::memcmp(file.buffer() + f.offset, saved.constData() + f.offset, size_t(f.size)) != 0;
    }

    // Applies the update rules of `rm`'s relations for the change from its saved record to its
    // buffer; the caller writes `rm`'s record afterwards.
    bool applyUpdate(RelationManager &rm)
    {
        ensureRelations(rm);
        RecordFile &parent = rm.file();
        const auto *old = reinterpret_cast<const unsigned char *>(parent.savedRecord().constData());
        for (const Relation &r : rm.d->children) {
            if (r.onUpdate == RelationRule::None)
                continue;
            bool linkChanged = false;
            for (int f : r.parentFields)
                linkChanged = linkChanged || changed(parent, f);
            if (!linkChanged)
                continue;
            RecordFile &child = r.child->file();
            if (r.onUpdate == RelationRule::Restrict) {
                const int any = child.anyLinked(r.childKey, r.childFields, parent.decl(), old,
                                                r.parentFields);
                if (any < 0)
                    return writeFailed(*r.child, FileManager::Operation::Update);
                if (any > 0) {
                    for (int f : r.parentFields) {
                        const FieldDecl &fd = parent.decl().fields[size_t(f)];
                        std::memcpy(parent.buffer() + fd.offset, old + fd.offset, size_t(fd.size));
                    }
                    return refused(ErrorId::RestrictUpdate, child, holdersOf(r, parent.decl(), old));
                }
                continue;
            }
            const bool ok = eachLinked(r, parent.decl(), old, FileManager::Operation::Update,
                                       [&](qint64 position) { return std::optional(wasWritten(child, position)); },
                                       [&](qint64 position) {
                                           noteWritten(child, position);
                                           for (size_t i = 0; i < r.childFields.size(); ++i)
                                               child.assignField(r.childFields[i],
                                                                 r.onUpdate == RelationRule::Cascade ? &parent : nullptr,
                                                                 r.parentFields[i]);
                                           return applyUpdate(*r.child)
                                                  && (child.put()
                                                      || writeFailed(*r.child, FileManager::Operation::Update));
                                       });
            if (!ok)
                return false;
        }
        return true;
    }

    // Applies the delete rules of `rm`'s relations to the children of its saved record; the
    // caller deletes `rm`'s record afterwards.
    bool applyDelete(RelationManager &rm)
    {
        ensureRelations(rm);
        RecordFile &parent = rm.file();
        const auto *old = reinterpret_cast<const unsigned char *>(parent.savedRecord().constData());
        for (const Relation &r : rm.d->children) {
            if (r.onDelete == RelationRule::None)
                continue;
            RecordFile &child = r.child->file();
            if (r.onDelete == RelationRule::Restrict) {
                const int any = child.anyLinked(r.childKey, r.childFields, parent.decl(), old,
                                                r.parentFields);
                if (any < 0)
                    return writeFailed(*r.child, FileManager::Operation::Delete);
                if (any > 0)
                    return refused(ErrorId::RestrictDelete, child, holdersOf(r, parent.decl(), old));
                continue;
            }
            const bool ok = eachLinked(
                r, parent.decl(), old, FileManager::Operation::Delete,
                [&](qint64 position) {
                    // A record this delete already takes (a cycle of rules) is passed over.
                    return deleting.count({&child, position}) ? std::nullopt
                                                               : std::optional(wasWritten(child, position));
                },
                [&](qint64 position) {
                    noteWritten(child, position);
                    if (r.onDelete == RelationRule::Cascade) {
                        deleting.insert({&child, position});
                        return applyDelete(*r.child)
                               && (child.remove() || writeFailed(*r.child, FileManager::Operation::Delete));
                    }
                    for (int f : r.childFields)
                        child.assignField(f, nullptr, 0);
                    return applyUpdate(*r.child)
                           && (child.put() || writeFailed(*r.child, FileManager::Operation::Update));
                });
            if (!ok)
                return false;
        }
        return true;
    }
};

namespace {

// The frame of one write under rules: the thread's own transaction over every file the rules
// may reach, or a savepoint of each database when the thread already runs a transaction.
class Frame
{
public:
    ~Frame() { end(false); }

    bool begin(const std::vector<RelationManager *> &managers, int option,
               const std::vector<RecordFile *> &alsoRead = {})
    {
        if (option == 0)
            return true;
        std::vector<RecordFile *> files;
        for (RelationManager *m : managers) {
            if (m->file().decl().kind == FileKind::Keyed)
                files.push_back(&m->file());
        }
        for (RecordFile *f : alsoRead) {
            if (f->decl().kind == FileKind::Keyed)
                files.push_back(f);
        }
        if (!inTransaction()) {
            m_own = logout(RelationFrameSeconds, files);
            return m_own;
        }
        for (RecordFile *f : files) {
            auto c = f->internals().connection;
            bool seen = false;
            for (const auto &have : m_savepoints)
                seen = seen || have == c;
            if (seen)
                continue;
            if (!c->exec("SAVEPOINT orva_relation")) {
                ThreadContext::current().setError(fileerror::SystemError, c->errorText(), f->label());
                return false;
            }
            m_savepoints.push_back(c);
        }
        return true;
    }

    // Ends the frame keeping (ok) or undoing the writes; false when keeping them failed.
    bool end(bool ok)
    {
        bool kept = true;
        if (m_own) {
            m_own = false;
            if (ok)
                kept = commit();
            else
                rollback();
        }
        for (auto &c : m_savepoints) {
            if (!ok)
                c->exec("ROLLBACK TO orva_relation");
            c->exec("RELEASE orva_relation");
        }
        m_savepoints.clear();
        return kept;
    }

private:
    bool m_own = false;
    std::vector<std::shared_ptr<records::Connection>> m_savepoints;
};

} // namespace

RelationManager::RelationManager(FileManager &files)
    : d(std::make_unique<Private>())
{
    d->files = &files;
}

RelationManager::~RelationManager() = default;

FileManager &RelationManager::fileManager() const
{
    return *d->files;
}

RecordFile &RelationManager::file() const
{
    return d->files->file();
}

void RelationManager::setAliasOf(RelationManager *original)
{
    d->aliasOf = original;
}

RelationManager *RelationManager::aliasOf() const
{
    return d->aliasOf;
}

void RelationManager::setTransactionOption(int option)
{
    d->transactionOption = option;
}

int RelationManager::childRelationCount() const
{
    return int(d->children.size());
}

int RelationManager::parentCount() const
{
    return int(d->parents.size());
}

void RelationManager::addRelation(RelationManager &child, RelationRule onUpdate,
                                  RelationRule onDelete, const QString &childKey)
{
    Relation r;
    r.child = &child;
    r.onUpdate = onUpdate;
    r.onDelete = onDelete;
    r.childKey = child.file().decl().keyIndex(childKey);
    Q_ASSERT_X(r.childKey >= 0, "RelationManager::addRelation", "unknown child key");
    d->children.push_back(std::move(r));
}

void RelationManager::addLinkPair(const QString &parentField, const QString &childField)
{
    Q_ASSERT(!d->children.empty());
    Relation &r = d->children.back();
    const int p = file().decl().fieldIndex(parentField);
    const int c = r.child->file().decl().fieldIndex(childField);
    Q_ASSERT_X(p >= 0 && c >= 0, "RelationManager::addLinkPair", "unknown linking field");
    r.parentFields.push_back(p);
    r.childFields.push_back(c);
}

void RelationManager::addParent(RelationManager &parent)
{
    d->parents.push_back(&parent);
}

bool RelationManager::open()
{
    if (!d->files->open())
        return false;
    ++d->opened;
    RelationWork::ensureRelations(*this);
    return true;
}

void RelationManager::close()
{
    if (d->opened == 0)
        return;
    --d->opened;
    d->files->close();
    if (file().isOpen())
        return;
    // Related files that the rules opened at their first use close with the file that made them
    // reachable, unless a caller opened them itself.
    std::vector<RelationManager *> related;
    RelationWork::collect(*this, related);
    for (RelationManager *parent : d->parents)
        related.push_back(parent);
    for (RelationManager *m : related) {
        if (m != this && m->fileManager().openCount() == 0 && m->file().isOpen())
            m->file().close();
    }
}

void RelationManager::choose(int field, FileManager &other, int otherKey, int otherField, const QString &name)
{
    const RecordFile &chosen = other.file();
    Choice c;
    c.field = field;
    c.other = &other;
    c.otherKey = otherKey;
    c.otherField = otherField;
    c.record = QByteArray(reinterpret_cast<const char *>(chosen.buffer()), chosen.decl().recordSize);
    c.name = name;
    forgetChosen(field);
    d->refusal.clear();
    d->choices.push_back(std::move(c));
}

void RelationManager::forgetChosen(int field)
{
    std::erase_if(d->choices, [field](const Choice &c) { return c.field == field; });
}

std::vector<RecordFile *> RelationManager::chosenFiles() const
{
    std::vector<RecordFile *> files;
    for (const Choice &c : d->choices) {
        if (c.other->file().isOpen())
            files.push_back(&c.other->file());
    }
    return files;
}

QString RelationManager::choiceRefused() const
{
    return d->refusal;
}

bool RelationManager::chosenStillStored()
{
    d->refusal.clear();
    const RecordFile &own = file();
    for (const Choice &c : d->choices) {
        RecordFile &other = c.other->file();
        if (!c.other->useFile())
            return false;
        const auto state = other.saveState();
        std::memcpy(other.buffer(), c.record.constData(), size_t(c.record.size()));
        other.assignField(c.otherField, &own, c.field);
        // A field that no longer holds the chosen record's number was not set by this choice.
        const bool numberChosen =
            std::memcmp(other.buffer(), c.record.constData(), size_t(c.record.size())) == 0;
        const bool still = !numberChosen
                           || (c.other->tryFetch(c.otherKey)
                               && sameRecord(other.decl(), other.buffer(),
                                             reinterpret_cast<const unsigned char *>(c.record.constData())));
        const QString label = other.label();
        other.restoreState(*state);
        if (!still) {
            d->refusal = inLanguage("The %1 was changed or deleted by another station.",
                                    "Die %1 is deur 'n ander werkstasie verander of geskrap.")
                             .arg(!c.name.isEmpty() ? c.name
                                                     : recordNameForUser(other.decl(), reinterpret_cast<const unsigned char *>(
                                                                                           c.record.constData())));
            ThreadContext::current().setError(fileerror::ChangedByOther, d->refusal, label);
            return false;
        }
    }
    return true;
}

bool RelationManager::insert()
{
    d->refusal.clear();
    if (d->choices.empty())
        return d->files->insert();
    // The records chosen for it are checked in the insert's own transaction.
    if (!d->files->useFile())
        return false;
    std::vector<RelationManager *> managers{this};
    Frame frame;
    while (!frame.begin(managers, d->transactionOption, chosenFiles())) {
        ErrorArgs args;
        args.file = file().label();
        args.errorText = ThreadContext::current().errorText();
        args.errorCode = ThreadContext::current().errorCode();
        // Another station's write lock: the user may try again, as for any insert that meets one.
        if (args.errorCode == fileerror::FileLocked) {
            if (d->files->errors().ask(ErrorId::SavingElsewhere, args) == ErrorAnswer::Yes)
                continue;
            return false;
        }
        d->files->errors().report(ErrorId::TransactionCancelled, args);
        return false;
    }
    if (!chosenStillStored())
        return false;   // the frame undoes nothing; the caller shows why
    if (!d->files->insert())
        return false;
    if (frame.end(true))
        return true;
    d->files->reportWriteFailure(FileManager::Operation::Insert);
    return false;
}

namespace {

enum class Write : quint8 { Update, Delete };

bool runUnderRules(RelationManager &rm, Write kind, int option, const std::function<bool()> &workOut = {})
{
    FileManager &files = rm.fileManager();
    RecordFile &file = rm.file();
    if (!files.useFile())
        return false;
    const auto operation = kind == Write::Update ? FileManager::Operation::Update
                                                 : FileManager::Operation::Delete;
    if (file.position() == 0) {
        // Nothing read: the driver's refusal, reported like any failed write.
        (void)(kind == Write::Update ? file.put() : file.remove());
        files.reportWriteFailure(operation);
        return false;
    }
    std::vector<RelationManager *> managers;
    RelationWork::collect(rm, managers);
    for (RelationManager *m : managers) {
        if (!m->fileManager().useFile())
            return false;
    }
    Frame frame;
    if (!frame.begin(managers, option, rm.chosenFiles())) {
        ErrorArgs args;
        args.file = file.label();
        args.errorText = ThreadContext::current().errorText();
        args.errorCode = ThreadContext::current().errorCode();
        // Waiting out the lock time is no fault of the data: the user is told to try again.
        files.errors().report(args.errorCode == fileerror::FileLocked ? ErrorId::SavingElsewhere
                                                                      : ErrorId::TransactionCancelled,
                              args);
        return false;
    }
    RelationWork work;
    // The record must still be the one read before its relations' rules act on its children: one
    // that another station changed or deleted meanwhile is left, with all that hangs on it.
    bool ok = file.stillAsRead() || work.writeFailed(rm, operation);
    // A delete asked about takes only what the user was shown would go with the record.
    if (ok && kind == Write::Delete)
        ok = work.childrenAsRead(rm);
    if (kind == Write::Delete)
        rm.forgetChildren();
    // What the record refers to must still be what the user chose for it.
    if (ok && kind == Write::Update && !rm.chosenStillStored()) {
        ok = false;
        work.failure = RelationWork::Failure::Choice;
    }
    // Figures that follow from others are worked out from what this transaction reads.
    if (ok && workOut && !workOut())
        ok = work.writeFailed(rm, operation);
    // The children the rules write follow the record, which is written after them in the frame:
    // what they refer to is the record's business, not theirs.
    if (ok && kind == Write::Update) {
        {
            const ReferencesNotChecked rules;
            ok = work.applyUpdate(rm);
        }
        ok = ok && (file.put() || work.writeFailed(rm, operation));
    } else if (ok) {
        work.deleting.insert({&file, file.position()});
        {
            const ReferencesNotChecked rules;
            ok = work.applyDelete(rm);
        }
        ok = ok && (file.remove() || work.writeFailed(rm, operation));
    }
    if (ok && frame.end(true))
        return true;
    frame.end(false);
    if (work.failure == RelationWork::Failure::Choice) {
        // Said by the caller, which knows the window (choiceRefused()).
    } else if (work.failure == RelationWork::Failure::Children) {
        ThreadContext::current().setError(fileerror::ChangedByOther, fileErrorText(fileerror::ChangedByOther));
        ErrorArgs args;
        args.file = work.ruleFile;
        args.records = work.ruleRecords;
        setFileDescription(args.file, work.ruleFileDescription);
        files.errors().report(ErrorId::ChildrenChanged, args);
    } else if (work.failure == RelationWork::Failure::Rule) {
        ErrorArgs args;
        args.file = work.ruleFile;
        args.records = work.ruleRecords;
        setFileDescription(args.file, work.ruleFileDescription);
        files.errors().report(work.rule, args);
    } else if (work.failedManager) {
        work.failedManager->fileManager().reportWriteFailure(work.failedOperation);
    } else {
        ErrorArgs args;
        args.file = file.label();
        setFileDescription(args.file, file.decl().description);
        args.errorText = ThreadContext::current().errorText();
        files.errors().report(kind == Write::Update ? ErrorId::RecordNotUpdated
                                                    : ErrorId::RecordNotDeleted,
                              args);
    }
    return false;
}

} // namespace

bool RelationManager::update(const std::function<bool()> &workOut)
{
    d->refusal.clear();
    return runUnderRules(*this, Write::Update, d->transactionOption, workOut);
}

bool RelationManager::deleteRecord()
{
    return runUnderRules(*this, Write::Delete, d->transactionOption);
}

bool RelationManager::readChildren()
{
    forgetChildren();
    RecordFile &f = file();
    if (f.position() == 0 || !d->files->useFile())
        return true;   // nothing read: the delete says so itself
    RelationWork work;
    std::vector<std::pair<const RecordFile *, QByteArray>> read;
    if (!work.readTouched(*this, read)) {
        if (work.failedManager)
            work.failedManager->fileManager().reportWriteFailure(work.failedOperation);
        return false;
    }
    d->childrenOf = f.savedRecord();
    d->childrenAt = f.position();
    d->childrenRead = std::move(read);
    return true;
}

bool RelationManager::childrenStillAsRead(QString *why)
{
    RelationWork work;
    if (work.childrenAsRead(*this))
        return true;
    if (work.failure == RelationWork::Failure::Children) {
        ErrorArgs args;
        args.file = work.ruleFile;
        args.records = work.ruleRecords;
        setFileDescription(args.file, work.ruleFileDescription);
        *why = d->files->errors().message(ErrorId::ChildrenChanged, args).displayText();
    } else {
        *why = ThreadContext::current().errorText();
    }
    ThreadContext::current().setError(fileerror::ChangedByOther, *why, file().label());
    return false;
}

void RelationManager::forgetChildren()
{
    d->childrenOf.clear();
    d->childrenAt = 0;
    d->childrenRead.clear();
}

} // namespace rt
