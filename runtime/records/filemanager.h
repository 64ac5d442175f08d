// File manager: the base class of each record file's manager (ACCESS:<label>), one per file and
// procedure thread. It opens the file lazily on first use with the file's settings (open mode,
// create, lock recovery), registers the file's keys once, reads by key, and inserts, changes and
// deletes single records, reporting failures through the error handler with the messages users
// know ("Duplicate Key Error", "Record Was Not Updated" ...). Related files follow only when the
// write goes through the file's RelationManager.
//
// States (per file and thread):
//
//     CREATED --first useFile()/open()--> IN USE (keys registered, settings in force)
//        IN USE: file opened by useFile() (stays open) or open() (counted; close() closes at 0)
//
// A dictionary derives one small class per file when it needs a hook (primeFields(), e.g. a
// field that a new record starts with); otherwise FileManager is used as it is:
//
//   rt::RecordFile landFile(mrLand(), &threadBuffers.land);   // the thread's buffer
//   rt::FileManager accessLand(landFile);
//   if (accessLand.open()) { ... accessLand.fetch(key) ... accessLand.close(); }
//
// Per thread: a dictionary keeps each thread's buffers, RecordFiles, FileManagers and
// RelationManagers together in one rt::ThreadData object in a ThreadContext slot, built by a
// thread-start hook (ThreadContext::addThreadHooks) and released by the end hook; code reaches
// them through ThreadContext::current(). Nothing here is shared between threads.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "runtime_export.h"

namespace rt {

class ErrorHandler;
class RecordFile;

class ORVA_RUNTIME_EXPORT FileManager
{
public:
    // One registered key: its index in the declaration, what messages call it, and whether
    // insert() numbers it.
    struct Key
    {
        int index = 0;
        QString description;
        bool autoNumber = false;
    };

    explicit FileManager(RecordFile &file);
    virtual ~FileManager();
    FileManager(const FileManager &) = delete;
    FileManager &operator=(const FileManager &) = delete;

    RecordFile &file() const;
    const QString &label() const;

    // ---- settings (before the first use; a mode set here stays) ----
    // Default: openmode::Shared, or openmode::Exclusive for a thread-private (work) file.
    void setOpenMode(int mode);
    int openMode() const;
    void setCreate(bool create);          // default true
    void setLockRecovery(int seconds);    // default 10
    // The handler messages go to (GlobalErrors); null: a process-wide handler of the runtime's.
    void setErrorHandler(ErrorHandler *handler);
    ErrorHandler *errorHandler() const;
    // The handler in force: the one set, else the runtime's own.
    ErrorHandler &errors() const;

    // ---- lifecycle ----
    // Initialises on the first call (keys registered, settings in force), then opens the file
    // unless it is open. False (with the message reported) when the file cannot be opened.
    [[nodiscard]] bool useFile();
    // useFile() and counts the open; close() closes the file when the count returns to 0.
    [[nodiscard]] bool open();
    void close();
    // Opens counted by open() and not yet closed (a file opened only by useFile() has 0).
    int openCount() const;
    bool isInitialised() const;
    // How many times this manager has initialised (1 after any number of uses).
    int initialisationCount() const;
    const std::vector<Key> &keys() const;

    // ---- reading (no messages) ----
    // The record with the key values in the buffer. A miss clears the buffer (fetch) or leaves it
    // as it was (tryFetch) and answers false.
    [[nodiscard]] bool fetch(int key);
    [[nodiscard]] bool tryFetch(int key);
    // The next/previous record in the order the file was set to; false at the end.
    [[nodiscard]] bool next();
    [[nodiscard]] bool previous();

    // ---- writing ----
    // Clears the buffer for a new record, runs primeFields(), and shows the number the
    // auto-number key will give.
    void primeRecord();
    // Adds the buffer; the auto-number key gets its next number inside the write (a number shown
    // by primeRecord() is kept when still free). insert() reports failures, tryInsert() only
    // leaves them in the thread's error status.
    [[nodiscard]] bool insert();
    [[nodiscard]] bool tryInsert();
    // The auto-number now in the buffer is kept by the next insert while it is free, as a number
    // primeRecord() showed (for a form that checked or drew the number itself).
    void keepNumber();
    // Writes the buffer over the record read ("This record was changed by another station."
    // when someone else changed it since).
    [[nodiscard]] bool update();
    [[nodiscard]] bool tryUpdate();
    // Deletes the record read.
    [[nodiscard]] bool deleteRecord();
    [[nodiscard]] bool tryDelete();

    // Saves a copy of the buffer (and memo and position) and restores the latest one saved.
    void saveBuffer();
    void restoreBuffer();

    // The auto-number key, or -1.
    int autoNumberKey() const;

    // Reports the failure of the last write of `operation` as the messages above do (used by
    // the relation managers for writes they make on this file).
    enum class Operation : quint8 { Insert, Update, Delete };
    void reportWriteFailure(Operation operation);

protected:
    // Sets the fields a new record starts with; runs after the buffer is cleared.
    virtual void primeFields() {}

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rt
