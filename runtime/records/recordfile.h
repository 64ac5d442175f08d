// The record driver: one declared file as one procedure thread sees it, with its record buffer,
// open state, key position and memo. Keyed files are tables in SQLite; a text-line file is a
// plain text file (see LineFile). Each thread has its own RecordFile per file; they share the
// rows on disk with every other thread and process.
//
// What a write checks. Every writer (a form, a grid, a rule, an import, the table tools) writes
// through this driver, so these hold whoever writes; each refuses with nothing written (inside a
// caller's transaction, what the transaction wrote before stays for it to roll back). Where each
// lives, and what lifts it:
//
//   1. The session may write: the write check (writecheck.h), which the login layer sets so that
//      a session whose user was removed at another station writes nothing more. Asked as a
//      transaction begins (transaction.h) or a single write outside one does; AccessDenied with
//      the check's words. Lifted by rt::UndoingOwnWrites, held while a Cancel takes back what its
//      own window wrote early.
//   2. The file is open for writing: NotOpen; AccessDenied on a database opened read-only. None.
//   3. put() and remove() act on the record as read: the stored record still equals, field by
//      field and memo, the one last read or written here, else ChangedByOther (checked inside the
//      write, recordwrite.cpp; stillAsRead() and getUnchanged() ask it ahead). None: a form that
//      takes another station's change reads the record again and merges (runtime/ui/updateform.h).
//   4. Unique keys: DuplicateKey, duplicateKey() naming the key. None.
//   5. What the record refers to is on file (references.h): add(), addRecords() and, for the
//      fields it changes, put() find every record the written one names through a reference the
//      dictionary declares (base/dictionary/relations.cpp: its checked relations) inside the
//      write's transaction; one gone is ReferenceGone, named as its user knows it, in the user's
//      language. A record found once in a transaction is not looked for again in it (the "found
//      once" memory, recordwrite.cpp: kept per connection and transaction, forgotten on a rollback
//      and when the transaction changes or deletes a record of the parent's file, and bounded).
//      Lifted by never being declared (the dictionary's as-stored relations, each with its reason:
//      the work file's, the close-off's history ...) and, for one thread's writes while it lives,
//      by rt::ReferencesNotChecked: the children a relation rule moves with their parent, the
//      conversion of an older data set, the pallet import's codes (the dictionary's lifted list).
//      putField() writes a mark into many records and looks for no reference: it is for a field
//      no reference uses.
//   6. A file's own number comes from the data set's one number source (below): add() sets it,
//      addKeepingNumber() keeps the buffer's only while it was never given. None.
//
// Above the driver, the relation manager (relationmanager.h) adds, for the writes it frames:
//   7. The records a form or rule chose (RelationManager::choose) are still those chosen, by
//      their unique keys as read, inside the write's transaction: ChangedByOther with
//      choiceRefused(). Lifted by forgetChosen().
//   8. The relations' rules on a parent's change or delete (Restrict refuses; Cascade and Clear
//      write the children, each checked as above but for item 5, see ReferencesNotChecked); a
//      delete after readChildren() takes only the children read (ChildrenChanged). A relation
//      whose rule is None has none.
// A delivery note or payment held by a form (base/trade/paymententry.h) is held by the flows that
// write them, not by a write.
//
// Where a file lives: a disk name without a directory ("MRLAND") is a table of the database
// "orva.vrx" in the current directory (the chosen data set); "dir/QzS90" is table QzS90 of
// dir/orva.vrx; "dir/ZRVlan.vrx\!pro100" is table pro100 of the database file dir/ZRVlan.vrx.
// An existing database is found whatever the case of its name.
//
// Open/close states:
//
//     CLOSED --open()--> OPEN --close()--> CLOSED
//       |                  \__ set*/next/previous/get/add/put/remove (failures leave it OPEN)
//       \__ any other call fails with fileerror::NotOpen
//
// Reading in key order: set*() chooses a key and a starting point; next() and previous() read
// the record after or before the last one read. Each read is a query from the last key values
// read (a keyset read), so nothing is held open between calls and records that others add or
// change meanwhile are seen in their place. Records with equal keys come in the order they were
// added. Record order (key -1) is the order of the records' positions.
//
// A record's identities: its position is the row's place in its table (SQLite's rowid; see
// position()), and an auto-number is the number a file with an auto-number key gives each new
// record. A file's own number (a key of one component: a farm's, a crop's, a note's, a
// payment's ...) comes from the data set's one number source: one more than the highest ever given
// in the data set, kept with it (a backup, a restore and the close-off keep it; a set without it
// starts from its highest on file). It is never given twice, not even once its record is deleted
// or a Cancel takes back a record its window wrote early, so a record that names another by it
// names the one chosen, or one gone. A number of a key with leading components (a line's number
// within its payment) is one more than the highest on file under those components, and a
// position is given as SQLite gives it: both are given again once the newest record is deleted,
// to the next record added here or at another station. So neither of those tells that a record
// is still the one read or written earlier once the thread has yielded or another station may
// have committed: the record at that position, or under that number, may be another. Code that
// comes back to a record after such a gap (a form on its record written early, a Cancel removing
// it, a rule on a payment being entered) finds it by what it is: its unique keys' values as
// written (sameRecord, getPosition(position, record)), and treats it as gone when they differ. A
// position is trusted only within one transaction, where no other station can delete or add a
// record.
//
// Every call that fails returns false (or -1) and leaves its error in errorCode()/errorText() and
// in the thread's error status (ThreadContext::setError with the file's label); a successful call
// clears the file's own error. No call throws.
//
// Typical use (procedure code goes through the file and relation managers, which add the
// messages and the relation rules; generic code may use the driver directly):
//
//   MrLandRecord rec;                       // the thread's packed buffer
//   rt::RecordFile land(mrLand(), &rec);
//   if (!land.open()) ...                   // creates table and indexes when missing
//   rec.FarmNumber = 7;
//   land.setFromBuffer(LandFarmNumberKey, 1);   // partial key: the farm's lands
//   while (land.next() && rec.FarmNumber == 7) { ... }
//   rec.LandNumber = 12;
//   if (land.get(LandNumberKey)) { rec.Units = 3.5; if (!land.put()) ... }
//
// Invariants: (1) the buffer is decl().recordSize bytes laid out as the declaration's fields;
// (2) the record a put() or remove() acts on is the one last read or written (position());
// (3) reads never change the stored data, writes never move the key position.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "runtime/records/filedecl.h"
#include "runtime_export.h"

namespace rt {

// Open modes: access | sharing, as the managers pass them (0x42 shared read-write, 0x12
// exclusive read-write, 0x40 shared read-only).
namespace openmode {
constexpr int ReadOnly = 0x00;
constexpr int WriteOnly = 0x01;
constexpr int ReadWrite = 0x02;
constexpr int DenyAll = 0x10;
constexpr int DenyWrite = 0x20;
constexpr int DenyRead = 0x30;
constexpr int DenyNone = 0x40;
constexpr int Shared = ReadWrite | DenyNone;   // 0x42
constexpr int Exclusive = ReadWrite | DenyAll; // 0x12
} // namespace openmode

// The file of the database that holds a directory's keyed files.
ORVA_RUNTIME_EXPORT QString dataSetDatabaseName(); // "orva.vrx"

class ORVA_RUNTIME_EXPORT RecordFile
{
public:
    // `buffer` is the record buffer (decl.recordSize bytes) that this file reads into and writes
    // from; it must outlive the file. Null: the file keeps a buffer of its own.
    explicit RecordFile(const FileDecl &decl, void *buffer = nullptr);
    ~RecordFile();
    RecordFile(const RecordFile &) = delete;
    RecordFile &operator=(const RecordFile &) = delete;

    const FileDecl &decl() const;
    const QString &label() const;
    unsigned char *buffer();
    const unsigned char *buffer() const;

    // ---- name and open state ----
    // The disk name for the next open; overrides the declaration's (the name variable of a line
    // file, a name global). Empty: the declaration's.
    void setDiskName(const QString &name);
    QString diskName() const;
    // Create the file when it does not exist (default true).
    void setCreate(bool create);
    // Seconds to wait at open for a database that another process holds (lock recovery); the
    // open is tried once more with this wait after a first short wait fails.
    void setLockRecovery(int seconds);

    // Opens in `mode` (openmode::). Creates a missing table and any missing index when create is
    // on, else fails with FileNotFound. Asking for write access to a database that cannot be
    // written fails with AccessDenied (the file stays closed; open it read-only instead). Fails
    // with AlreadyOpen when open. A thread-private file is created empty in the thread's own
    // connection at its first open and keeps its rows until the thread ends.
    [[nodiscard]] bool open(int mode = openmode::Shared);
    void close();
    bool isOpen() const;
    bool isReadOnly() const;
    int openMode() const;

    // ---- buffer ----
    void clearBuffer();               // numbers 0, strings blank, memo empty
    const QByteArray &memo() const;   // the memo: Windows-1252 text or raw bytes
    void setMemo(const QByteArray &bytes);

    // ---- positioning and reading ----
    // Before the first record in the order of `key` (-1: record order); next() then reads the
    // first, previous() the last.
    void set(int key);
    // At the key values in the buffer: next() reads the first record whose key is equal or after
    // them, previous() the last one equal or before. `components` limits the values to the first
    // n components of the key (a partial key; -1 all).
    void setFromBuffer(int key, int components = -1);
    // At the record at `position` in the order of `key`: next() reads that record first.
    [[nodiscard]] bool setPosition(int key, qint64 position);
    // The loop that follows wants about `rows` records: its first read asks for them at once
    // instead of one and then twice as many at each read (a page of a list, a known count). The
    // next positioning forgets it.
    void readAhead(int rows);
    // The queries next() and previous() have run so far (each reads a batch of rows).
    qint64 readQueries() const;
    [[nodiscard]] bool next();     // NoRecord past the end
    [[nodiscard]] bool previous(); // NoRecord before the start
    // The first record (in key order) whose first `components` key components equal the buffer's
    // (-1: all); NotFound when there is none, with the buffer unchanged.
    [[nodiscard]] bool get(int key, int components = -1);
    // While on, get() remembers what it found (or did not find) for the key values asked, and
    // answers the same question again from memory while the stored data is unchanged (no write
    // to this file by this process, no commit by anyone), so a look-up repeated over a run costs
    // no query, also while the run writes other files. At most a few thousand answers are kept.
    // Off when the file is made and at close().
    void keepLookups(bool on);
    // The record at `position`; NotFound when it is gone.
    [[nodiscard]] bool getPosition(qint64 position);
    // The record at `position` when it is still the record `record` (the buffer as read earlier,
    // or as written with `asWritten`) by what identifies it (sameRecord); NotFound, with the
    // buffer and the current record as they were, when it is gone or another record took its
    // position.
    [[nodiscard]] bool getPosition(qint64 position, const QByteArray &record, bool asWritten = false);
    // The record at `position` when every field still holds what `record` held when it was read
    // (a row of a list read earlier); NotFound when it is gone, ChangedByOther when it changed or
    // another record took its position, with the buffer and the current record as they were.
    // Inside the caller's transaction the answer holds for its writes.
    [[nodiscard]] bool getUnchanged(qint64 position, const QByteArray &record);
    // The position of the record last read or written (its place, given again once the newest
    // record is deleted: see the top of this file); 0 when none.
    qint64 position() const;
    // The number of records; -1 on error.
    qint64 records();

    // ---- writing ----
    // Adds the buffer as a new record. With `autoNumberKey` >= 0 that key's last component is
    // first set, inside the same write, to one more than the highest stored for the buffer's
    // leading components (1 when none); a file's own number (a key of one component) is one
    // more than the highest it ever gave in the data set, so a number is never given twice.
    // Every record the buffer refers to (references.h) must be on file, else it fails with
    // ReferenceGone. Fails with DuplicateKey (see duplicateKey()).
    [[nodiscard]] bool add(int autoNumberKey = -1);
    // add(autoNumberKey), keeping the number in the buffer when it was never given (one a form
    // showed): else the record takes the next.
    [[nodiscard]] bool addKeepingNumber(int autoNumberKey);
    // Adds `count` records laid out one after another in `records` (each a record buffer, its
    // memo empty) in one write, for filling a file with many rows at once. Fails with
    // DuplicateKey or a database error: what was added stays for the caller's transaction to
    // roll back; without one, nothing stays. The buffer and the current record are left as
    // they were.
    [[nodiscard]] bool addRecords(const unsigned char *records, size_t count);
    // Writes the buffer over the record last read. Fails with ChangedByOther when the stored
    // record no longer equals the one read (another station changed or deleted it), with
    // DuplicateKey, or NoRecord when no record was read.
    [[nodiscard]] bool put();
    // Writes the buffer's value of `field` into every record at `positions` (each once, in any
    // order: runs of consecutive positions by a statement over each range, the others by a
    // statement per fixed number of them), for marking many records read earlier in the caller's
    // transaction; `field` is one no reference uses (no reference is looked for). NotFound when
    // a record is gone (what was written stays for the caller's transaction to roll back;
    // without one, nothing stays); DuplicateKey when the value is refused by a unique key. The
    // buffer and the current record are left as they were.
    [[nodiscard]] bool putField(int field, const std::vector<qint64> &positions);
    // Deletes the record last read. Fails, deleting nothing, with ChangedByOther when the stored
    // record no longer equals the one read (another station changed or deleted it, or added
    // another that took its position), as put() does; NoRecord when no record was read.
    [[nodiscard]] bool remove();
    // Whether the stored record is still the one last read or written, by every field and the
    // memo (what put() and remove() check); ChangedByOther when not, NoRecord when none was read.
    // For a write that checks first and then works on other files before it writes this one, in
    // one transaction.
    [[nodiscard]] bool stillAsRead();
    // Sets the last component of `key` in the buffer to its next number (see add()); for showing
    // the number a new record will probably get. Fails only on a database error.
    [[nodiscard]] bool primeAutoNumber(int key);
    // The key whose duplicate refused the last add() or put(); -1 when none.
    int duplicateKey() const;
    // The buffer as it was when the current record was last read or written (what put() checks
    // against) and its memo.
    const QByteArray &savedRecord() const;

    // How many writes this process made to this file (through any RecordFile over the same
    // table of the same database, on any thread) since it started; 0 while the file is not open.
    // A list that read its page at one count reads it again when the count moved.
    quint64 writeGeneration() const;
    // What the stored data of the file looked like at one moment, for a list and its totals that
    // read again when someone wrote: two marks are equal only while this process wrote nothing to
    // the file and no connection (another thread's, another station's) committed to its
    // database in between.
    QByteArray dataMark() const;

    // Bulk writing: until flush(), writes are made durable at the next flush only (they are
    // still atomic and visible to others at once).
    void stream();
    [[nodiscard]] bool flush();

    // Deletes every record (inside the caller's transaction when one runs).
    [[nodiscard]] bool empty();
    // Rebuilds every key (index) of the file from its records, holding the database exclusively
    // meanwhile. Fails with FileLocked, changing nothing, when another connection holds the
    // database (or this thread runs a transaction).
    [[nodiscard]] bool rebuildKeys();

    // ---- errors ----
    int errorCode() const;
    const QString &errorText() const;   // fileErrorText(errorCode()), or the database's own text
    QString databaseErrorText() const;  // the database's text for SystemError, else errorText()

    // ---- used by transactions and the managers ----
    // Snapshot of buffer, memo, current record and key position, for code that must borrow the
    // buffer (cascades) and give it back as it was.
    struct State;
    std::unique_ptr<State> saveState() const;
    void restoreState(const State &state);
    // Identity of the database this file lives in, for transactions over several files; empty
    // when the file is not open or is a text-line file.
    QString databasePath() const;
    // Positions of every record whose fields `fields` equal the values of fields `values` of
    // another record (`source`, laid out as `sourceDecl`), compared as key `key` compares them
    // (case-insensitive text unless the key is case-sensitive); in record order.
    [[nodiscard]] bool findLinked(int key, const std::vector<int> &fields,
                                  const FileDecl &sourceDecl, const unsigned char *source,
                                  const std::vector<int> &values, std::vector<qint64> *positions);
    // Whether findLinked() would find any record: 1 or 0; -1 on error.
    int anyLinked(int key, const std::vector<int> &fields, const FileDecl &sourceDecl,
                  const unsigned char *source, const std::vector<int> &values);
    // Copies field `from` of `source`'s buffer into field `to` of this buffer, converting by
    // value between integer types; blanks/zeroes it when `source` is null.
    void assignField(int to, const RecordFile *source, int from);
    // Whether field `a` of this buffer equals field `b` of `other`'s buffer, by value.
    bool fieldEquals(int a, const RecordFile &other, int b) const;

    // The driver's own state, for the rest of runtime/records only.
    struct Private;
    Private &internals() const { return *d; }

private:
    std::unique_ptr<Private> d;
};

} // namespace rt
