// Relation manager: the base class of each record file's RELATE:<label>, one per file and
// procedure thread, over the file's FileManager. It knows the file's relations (added on first
// need by addRelations(), which each file's class overrides) and applies their rules when the
// file's record is changed or deleted through it, all inside one transaction:
//
//   rule      change of the parent's linking fields           deletion of the parent
//   None      children left alone                              children left alone
//   Clear     children's linking fields blanked, written back  the same
//   Restrict  refused while children exist; the parent's       refused while children exist
//             linking fields are set back to the stored values
//   Cascade   children take the parent's new values            children deleted, each under its
//                                                              own relations in turn
//
// Every child written by a rule goes through its own relation manager's rules too, to any
// depth. When any rule refuses or any write fails, the transaction is rolled back and nothing of
// the change or deletion remains; the failure is reported through the file manager's error
// handler ("Referential Integrity Delete Error" ...).
//
// The records of other files that the record written next refers to, as the user chose them in
// its form (a look-up) or a rule read them, are checked by insert() and update() inside their
// transaction: each must still be on file as chosen (see choose()).
//
// A file's class declares its relations:
//
//   class RelateMrFarm : public rt::RelationManager {
//       using RelationManager::RelationManager;
//       void addRelations() override {
//           addRelation(relateMrLand, rt::RelationRule::Cascade, rt::RelationRule::Restrict,
//                       "Land:FarmNumberKey");
//           addLinkPair("Farm:FarmNumber", "Land:FarmNumber");
//           ...
//       }
//   };
//   // and on the child's side: addParent(relateMrFarm);
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "runtime_export.h"

namespace rt {

class FileManager;
class RecordFile;

enum class RelationRule : quint8 { None = 0, Clear = 1, Restrict = 2, Cascade = 3 };

class ORVA_RUNTIME_EXPORT RelationManager
{
public:
    explicit RelationManager(FileManager &files);
    virtual ~RelationManager();
    RelationManager(const RelationManager &) = delete;
    RelationManager &operator=(const RelationManager &) = delete;

    FileManager &fileManager() const;
    RecordFile &file() const;

    // An alias's manager records the manager of the file it is an alias of.
    void setAliasOf(RelationManager *original);
    RelationManager *aliasOf() const;
    // 1 (default): writes under rules run in a transaction of their own (time-out 2 s), or in a
    // savepoint of the thread's transaction when one runs; 0: in none.
    void setTransactionOption(int option);

    // Opens the file (through its file manager) and makes the related files reachable; they open
    // at their first use. close() closes what open() opened and, with the file's last close, the
    // related files that were opened only by their use.
    [[nodiscard]] bool open();
    void close();

    // Adds the buffer as a new record (through the file manager, framed like the others).
    [[nodiscard]] bool insert();
    // Writes the buffer over the record read, applying the update rules of every relation whose
    // linking fields changed. `workOut`, when given, runs inside the write's transaction once the
    // record is found still as read, just before it is written: it works out in the buffer the
    // figures that follow from others (a total of the record's lines as they stand on file); false
    // fails the write, with its reason on the thread.
    [[nodiscard]] bool update(const std::function<bool()> &workOut = {});
    // Deletes the record read, applying the delete rules. After readChildren() for that record
    // (the same position and unique keys), the records its rules would touch with it (those a
    // Cascade deletes and those a Clear blanks, with what their own rules touch in turn, to any
    // depth) must be those read, each with every field as read: one added, changed or deleted
    // since (at another window or station) refuses the delete, nothing deleted, with
    // ErrorId::ChildrenChanged said and fileerror::ChangedByOther on the thread.
    [[nodiscard]] bool deleteRecord();
    // A delete that asks the user first (or a form that shows what its Cancel would remove) reads,
    // before the wait, what it would touch with the record read (see deleteRecord()); false,
    // keeping nothing, when they cannot be read (said by the error handler). Kept for that record
    // until the next deleteRecord() or forgetChildren().
    [[nodiscard]] bool readChildren();
    void forgetChildren();
    // For a delete that does its rules' work itself, in a transaction of its own with more than the
    // rules write (a reconciliation's lines let go with the amounts due they move): inside that
    // transaction, whether what deleteRecord() would touch with the record read is still what
    // readChildren() read (true when nothing was read for that record). False, nothing shown,
    // with `why` the text deleteRecord() would show (or the read's failure) and the thread's error
    // status fileerror::ChangedByOther, when they changed or could not be read.
    [[nodiscard]] bool childrenStillAsRead(QString *why);

    // The record now in `other`'s buffer is the one chosen for this file's field `field`, which
    // holds its number (`other`'s field `otherField`, read by `otherKey`); `name` is how the user
    // knows it ("agent A2"), or empty for its file's noun and code in the user's language when the
    // write is refused. While the field holds that number, insert() and update() check
    // inside their transaction that the record on file under it is still the one chosen, by its
    // unique keys as read (sameRecord): one deleted, or another that took its number, fails the
    // write with nothing written and with "The agent A2 was changed or deleted by another
    // station" in choiceRefused() and the thread's error status (fileerror::ChangedByOther), for
    // the caller to show. A choice holds until another is made for the field or it is forgotten.
    void choose(int field, FileManager &other, int otherKey, int otherField, const QString &name = QString());
    void forgetChosen(int field);
    // The check of every choice, for a write whose caller frames it: inside its transaction, which
    // covers chosenFiles().
    [[nodiscard]] bool chosenStillStored();
    std::vector<RecordFile *> chosenFiles() const;
    // Why the last write or check refused (empty: it did not refuse for a choice).
    QString choiceRefused() const;

    // How many relations this manager holds as parent, and as child (after the first need).
    int childRelationCount() const;
    int parentCount() const;

protected:
    // Adds this file's relations; runs once, at the first need (DeferedAddRelations).
    virtual void addRelations() {}

    // A relation in which this file is the parent; `childKey` is a key name of the child file.
    void addRelation(RelationManager &child, RelationRule onUpdate, RelationRule onDelete,
                     const QString &childKey);
    // One pair of linking fields (this file's field, the child's field) of the relation added last.
    void addLinkPair(const QString &parentField, const QString &childField);
    // A relation in which this file is the child: the parent becomes reachable for lookups.
    void addParent(RelationManager &parent);

private:
    struct Private;
    std::unique_ptr<Private> d;
    friend struct RelationWork;
};

} // namespace rt
