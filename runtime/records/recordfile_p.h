// The inside of RecordFile, shared by its open/write part (recordfile.cpp), its keyset reads
// (keysetread.cpp) and its text-line backend (textlinebackend.cpp).
//
// Invariants:
//  (1) `current` is the position of the record last read or written, 0 when none; `saved` and
//      `savedMemo` hold that record exactly as stored, so put() can tell whether another station
//      changed it;
//  (2) the cursor's values are stored values (as bound to statements), never re-encoded from the
//      buffer after a read, so a value the buffer cannot represent still positions exactly;
//  (3) a keyed file that is open has `connection` and `table`; a text-line file has `lines`.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <QHash>

#include "runtime/records/connection.h"
#include "runtime/records/fieldcodec.h"
#include "runtime/records/linefile.h"
#include "runtime/records/recordfile.h"

namespace rt {

struct RecordFile::State
{
    QByteArray buffer;
    QByteArray memo;
    qint64 current = 0;
    QByteArray saved;
    QByteArray savedMemo;
    int cursorKey = -1;
    int cursorMode = 0;
    std::vector<records::Value> cursorValues;
    qint64 cursorRowid = 0;
};

// The record files of one thread, held by the thread's context and by each of its files, so
// that either may go first.
struct ThreadRecordFiles
{
    std::mutex lock;
    std::vector<RecordFile *> files;
};

struct RecordFile::Private
{
    std::shared_ptr<ThreadRecordFiles> threadFiles;   // the list this file stands in
    // Where next()/previous() go from.
    enum CursorMode : int {
        Unset,      // nothing chosen: record order from the start
        Start,      // before the first (or after the last) in the key's order
        AtValues,   // at values (a partial key when fewer than the key's components), inclusive
        AtRecord,   // at a record read: values of all components and its rowid, exclusive
        AtPosition, // at a record chosen by position: values and rowid, inclusive
    };

    const FileDecl *decl = nullptr;
    unsigned char *buf = nullptr;
    QByteArray ownBuffer;
    // The record as clearBuffer() leaves it, copied in one go; empty when some byte of the
    // record belongs to no field (clearing leaves such bytes as they are).
    QByteArray clearedRecord;
    QByteArray memo;

    QString diskNameOverride;
    bool create = true;
    int lockRecoverySeconds = 0;

    bool isOpen = false;
    int mode = 0;
    bool readOnly = false;
    bool streaming = false;
    std::shared_ptr<records::Connection> connection;
    QString tableName;
    // How many writes this process made to the file's table (writeGeneration()), while open.
    std::atomic<quint64> *generation = nullptr;
    QByteArray table; // schema-qualified and quoted: main."MRLAND"
    QByteArray selectList; // rowid, then every column, then the memo
    std::unique_ptr<LineFile> lines;

    qint64 current = 0;
    QByteArray saved;
    QByteArray savedMemo;

    // Where the connection's transaction stands for the file's table: which transaction (BEGIN
    // IMMEDIATE: no other connection writes the database until it ends), how many rollbacks
    // (savepoints too) and how many writes this process made to the table. While a mark still
    // holds, the table holds what it held when the mark was taken but for nothing.
    struct TableMark
    {
        quint64 connection = 0;   // 0: taken outside a transaction, holds for nothing
        quint64 transaction = 0;
        quint64 rollbacks = 0;
        quint64 generation = 0;
    };
    TableMark tableMark() const;
    bool stillMarked(const TableMark &mark) const;

    // The record last read from or written to the table inside a transaction, as it was then:
    // while its mark holds, the stored record at that position is still that one, so put() need
    // not read it again to know the record it acts on is stored as read.
    struct Verified
    {
        qint64 rowid = 0;   // 0: none
        TableMark mark;
        QByteArray record;
        QByteArray memo;
    };
    Verified verified;
    // The own number this file last gave by add() inside a transaction: while its mark holds, it
    // is the highest on file and given, so the next is one more without asking the data set.
    struct LastGiven
    {
        qint64 number = 0;   // 0: none
        TableMark mark;
    };
    LastGiven lastGiven;
    // Notes the current record (saved, savedMemo) as read or written now.
    void noteVerified();
    // Whether the current record's saved copy is one noted by noteVerified() that still holds.
    bool savedStillStored() const;

    int cursorKey = -1;
    CursorMode cursorMode = Unset;
    std::vector<records::Value> cursorValues;
    qint64 cursorRowid = 0;

    // Rows read ahead of the cursor by one range query, handed out by next()/previous() while
    // the stored data is as it was when they were read (see keysetread.cpp).
    struct ReadAhead
    {
        static constexpr int FirstLimit = 1;   // a single read (a lookup) reads one row
        static constexpr int MaxLimit = 1024;  // then twice as many each time, up to this
        int key = -2;
        bool forward = true;
        int count = 0;
        int next = 0;
        int limit = FirstLimit;
        records::Connection::Stamp stamp;
        std::vector<qint64> rowids;
        int keyParts = 0;                       // key values per row
        std::vector<records::Value> keyValues;  // keyParts per row, row after row
        std::vector<QByteArray> memos;
        QByteArray records; // count records of recordSize bytes
        qint64 queries = 0; // queries run by next() and previous() so far
    };
    ReadAhead ahead;
    // Forgets the rows read ahead; the next read starts again with one row.
    void dropReadAhead()
    {
        ahead.count = ahead.next = 0;
        ahead.limit = ReadAhead::FirstLimit;
    }

    // The answers of get() kept by keepLookups(): by key, components and key values (as bound),
    // valid while no connection committed (the stamp's log header), this connection rolled
    // nothing back and this process wrote nothing to the file (its write generation); a
    // not-found answer has rowid 0.
    struct KeptLookups
    {
        static constexpr int MaxAnswers = 4096;
        struct Answer
        {
            qint64 rowid = 0;
            QByteArray record;
            QByteArray memo;
        };
        bool on = false;
        records::Connection::Stamp stamp;
        quint64 generation = 0;   // the file's write generation when they were found
        QHash<QByteArray, Answer> answers;
    };
    KeptLookups lookups;

    // Statements of this file, by what they do (see sqlCode()); they stay valid while the file
    // holds its connection and are forgotten when it closes.
    QHash<quint32, sqlite3_stmt *> statements;
    // The statements of put() that write some fields only, by those fields (their numbers as
    // bytes, and a 1 after them for the memo); forgotten with the others.
    QHash<QByteArray, sqlite3_stmt *> partialUpdates;
    enum SqlKind : quint32 { SelectRowid = 1, Insert, Update, Delete, Count, AutoNumber, KeysetStep, KeysetFirst, Get, Duplicate, KeysetRange, SelectLinked, ChildSet, InsertMany, NumberGiven, NoteGiven, ReferenceFound, FieldOverRange };
    // The kind takes the low five bits (there are more than fifteen kinds), the key the next eight.
    static quint32 sqlCode(SqlKind kind, int key = -1, quint32 extra = 0)
    {
        return quint32(kind) | (quint32(key + 1) << 5) | (extra << 13);
    }
    template<typename Build>
    records::Statement cached(quint32 code, Build build)
    {
        const auto found = statements.constFind(code);
        if (found != statements.constEnd())
            return records::Statement(found.value());
        records::Statement statement = connection->prepare(build());
        if (statement)
            statements.insert(code, statement.get());
        return statement;
    }

    // ---- linked records, for the relation rules (keysetread.cpp) ----
    // The records whose fields `fields` equal fields `values` of `source` (see
    // RecordFile::findLinked()), with the records themselves, read by the same query. Inside a
    // transaction (no other station can change them) up to Kept records are kept as read and
    // the rest are read a chunk at a time as they are taken; outside one each record is read
    // again when it is taken.
    struct LinkedRecords
    {
        static constexpr size_t Kept = 1024;
        static constexpr size_t Chunk = 256;
        std::vector<qint64> positions;
        bool kept = false;
        size_t from = 0; // the records read are those of positions[from, to) that were there
        size_t to = 0;
        std::vector<qint64> rowids;
        QByteArray records;
        std::vector<QByteArray> memos;
    };
    bool findLinked(int key, const std::vector<int> &fields, const FileDecl &sourceDecl,
                    const unsigned char *source, const std::vector<int> &values,
                    LinkedRecords *found);
    // Makes found record `i` the current record as RecordFile::getPosition() does (NotFound when
    // it is gone). `written`: it may have been written since it was found, so it is read again.
    bool takeLinked(RecordFile &file, LinkedRecords &found, size_t i, bool written);

    int error = 0;
    QString errorText;
    QString databaseText;
    bool creationFailed = false; // the last open failed while creating the table or an index
    int duplicate = -1;
    int referenceGone = -1; // the reference (referencesOf(*decl)) the last write found gone

    // ---- errors ----
    bool fail(int code, const QString &dbText = QString());
    bool failDatabase(); // SystemError (or FileLocked when busy) from the connection
    void succeed();
    bool requireOpen();
    bool requireWritable();

    // ---- SQL pieces ----
    QByteArray column(int field) const;                  // "LandCode"
    QByteArray keyExpr(int key, int component) const;    // "LandCode" COLLATE ORVA_NOCASE
    QByteArray orderBy(int key, bool forward) const;
    QByteArray equalities(int key, int count, int firstParam) const;
    int columnCount() const;                             // the fields, and the memo if any
    QByteArray insertSql(int rows) const;                // INSERT of `rows` records, ? each

    // ---- rows ----
    // Decodes the current row of `stmt` (from the select list) into the buffer and memo and
    // makes it the current record.
    void takeRow(sqlite3_stmt *stmt);
    // Keeps the stored key values of the row for the cursor.
    void keepCursorAt(int key, sqlite3_stmt *stmt);
    int bindKeyValues(sqlite3_stmt *stmt, int key, int count, int firstParam) const;

    // ---- keyset reads (keysetread.cpp) ----
    bool read(bool forward);
    // Each reads up to `limit` rows in reading order into the read-ahead.
    // One level: `eq` leading components equal to the cursor's, then either the rowid beyond
    // (`rowidLevel`) or component `eq` beyond (`inclusive`: at or beyond, so the levels of the
    // values' equal keys and of the last value's successors are one query).
    enum class Step : quint8 { Found, None, Error };
    Step readStep(int key, bool forward, int eq, bool rowidLevel, bool inclusive, int limit);
    // Every level at once where the key's components (and, with `withRowid`, the rowid) run
    // one way: the row values (c1..cm[, rowid]) beyond (or at, `inclusive`) the cursor's.
    Step readRange(int key, bool forward, int m, bool withRowid, bool inclusive, int limit);
    Step readFirst(int key, bool forward, int limit);
    Step fill(sqlite3_stmt *stmt, int key, bool forward);
    void takeAhead();

    // ---- text-line backend (textlinebackend.cpp) ----
    bool openLines();
    bool nextLine();
    bool addLine();
    qint64 countLines();
};

namespace records {
// Where a keyed file with `diskName` is stored: the database file and the table in it. False when
// the name cannot be a table.
bool storageLocation(const QString &diskName, QString *databaseFile, QString *table);
// The statements that make the table `table` of `decl` in the database `schema` ("main"), when
// `withTable`, and the index of each key not among `haveIndexes`, as a file's open makes them.
std::vector<QByteArray> creationStatements(const FileDecl &decl, const QByteArray &schema, const QString &table,
                                           bool withTable, const std::vector<QString> &haveIndexes);
// The table of the highest number each file's own auto-number gave (by table name), kept in the
// data set's database, and the statement that makes it.
QByteArray numbersTableStatement();
// The key whose one component numbers the file's records, or -1.
int ownNumberKey(const FileDecl &decl);
// The count of the writes this process made to `table` of the database file `database`, the same
// for every file and thread over it; it lasts as long as the process.
std::atomic<quint64> *writeCounter(const QString &database, const QString &table);
} // namespace records

} // namespace rt
