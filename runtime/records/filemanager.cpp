// FileManager: lazy initialisation, opening with read-only fallback, keyed reads and single-file
// writes with the standard messages.
#include "runtime/records/filemanager.h"

#include <cstring>

#include "runtime/core/errorhandler.h"
#include "runtime/core/filedescription.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/recordfile_p.h"

namespace rt {

namespace {

ErrorHandler &fallbackHandler()
{
    // Built on the first call that needs it and kept until the process ends; every manager without
    // a handler of its own gets this same object, in whichever thread it runs.
    static ErrorHandler handler;
    return handler;
}

// What a message names a key by: its own description, else what its fields hold (their
// descriptions), else its dictionary name.
QString keyForUser(const FileDecl &decl, const KeyDecl &key)
{
    // A key declared without a description carries its dictionary name there, so equal texts mean
    // there is nothing better to show yet.
    if (key.description != key.name)
        return descriptionForUser(key.description);
    QStringList fields;
    for (const KeyComponent &c : key.components) {
        // An index outside the declaration counts as a field without description. One such field
        // drops the whole list in favour of the dictionary name, so a message never names just
        // part of a key.
        const QString described = c.field >= 0 && size_t(c.field) < decl.fields.size()
                                      ? decl.fields[size_t(c.field)].description : QString();
        if (described.isEmpty())
            return key.name;
        fields << descriptionForUser(described);
    }
    return fields.join(QStringLiteral(", "));
}

} // namespace

// State of one manager. The file and the handler are borrowed, not owned, and must outlive their
// use here.
struct FileManager::Private
{
    RecordFile *file = nullptr;
    ErrorHandler *errors = nullptr;
    int openMode = -1; // -1: not set by a caller
    bool create = true;
    int lockRecovery = 10;
    bool initialised = false;
    int initialisations = 0;
    int openCount = 0;
    std::vector<Key> keys;
    // A stack: restoreBuffer() takes the newest entry first, so saves and restores nest.
    std::vector<std::unique_ptr<RecordFile::State>> savedBuffers;
    // -1 means no number is waiting to be kept.
    qint64 primedNumber = -1; // number primeRecord() showed, while the buffer still holds it

    ErrorHandler &handler() const { return errors ? *errors : fallbackHandler(); }
    ErrorArgs args(const QString &message = QString(), const QString &key = QString()) const
    {
        ErrorArgs a;
        a.file = file->label();
        setFileDescription(a.file, file->decl().description);
        // Text and code are read from the file at this moment, so a failure has to be reported
        // before another call on the file can replace them.
        a.errorText = file->databaseErrorText();
        a.errorCode = file->errorCode();
        a.message = message;
        a.key = key;
        return a;
    }
    ErrorAnswer report(ErrorId id, const QString &message = QString(), const QString &key = QString()) const
    {
        return handler().report(id, args(message, key));
    }
};

FileManager::FileManager(RecordFile &file)
    : d(std::make_unique<Private>())
{
    d->file = &file;
}

// Defined here because the unique_ptr needs the complete Private to delete it. The file is not
// closed by it.
FileManager::~FileManager() = default;

RecordFile &FileManager::file() const
{
    return *d->file;
}

const QString &FileManager::label() const
{
    return d->file->label();
}

void FileManager::setOpenMode(int mode)
{
    d->openMode = mode;
}

int FileManager::openMode() const
{
    if (d->openMode >= 0)
        return d->openMode;
    return d->file->decl().threadPrivate ? openmode::Exclusive : openmode::Shared;
}

void FileManager::setCreate(bool create)
{
    d->create = create;
}

void FileManager::setLockRecovery(int seconds)
{
    d->lockRecovery = seconds;
}

void FileManager::setErrorHandler(ErrorHandler *handler)
{
    d->errors = handler;
}

ErrorHandler *FileManager::errorHandler() const
{
    return d->errors;
}

ErrorHandler &FileManager::errors() const
{
    return d->handler();
}

int FileManager::openCount() const
{
    return d->openCount;
}

bool FileManager::isInitialised() const
{
    return d->initialised;
}

int FileManager::initialisationCount() const
{
    return d->initialisations;
}

const std::vector<FileManager::Key> &FileManager::keys() const
{
    return d->keys;
}

int FileManager::autoNumberKey() const
{
    // Before the first use registers the keys, the declaration's.
    if (!d->initialised) {
        // The position in the declaration is the key's index, the same value useFile() stores in
        // Key::index, so the answer does not change with initialisation.
        const FileDecl &decl = d->file->decl();
        for (size_t k = 0; k < decl.keys.size(); ++k)
            if (decl.keys[k].autoNumber)
                return int(k);
        return -1;
    }
    for (const Key &k : d->keys) {
        if (k.autoNumber)
            return k.index;
    }
    return -1;
}

bool FileManager::useFile()
{
    if (!d->initialised) {
        // Set before the open is tried and not taken back if that fails, so a later attempt does
        // not register the keys a second time.
        d->initialised = true;
        ++d->initialisations;
        // Replaces the -1 by the default, so that the mask tests below work on a real mode.
        d->openMode = openMode();
        const FileDecl &decl = d->file->decl();
        for (size_t k = 0; k < decl.keys.size(); ++k)
            d->keys.push_back(Key{int(k), decl.keys[k].description, decl.keys[k].autoNumber});
    }
    RecordFile &f = *d->file;
    if (f.isOpen())
        return true;
    // Handed over before each actual open, not just the first, since the file may have been closed
    // in between.
    f.setCreate(d->create);
    f.setLockRecovery(d->lockRecovery);
    if (f.open(d->openMode))
        return true;
    // The low two bits hold the kind of access. Only they are exchanged for the second try: 0x42
    // keeps its 0x40 and gets the read-only bits. The stored mode is left alone, so the next open
    // asks for write access again.
    if (f.errorCode() == fileerror::AccessDenied && (d->openMode & 0x03) != openmode::ReadOnly) {
        d->report(ErrorId::AccessDenied);
        if (f.open((d->openMode & ~0x03) | openmode::ReadOnly))
            return true;
    }
    d->report(f.internals().creationFailed ? ErrorId::FileCreation : ErrorId::FileAccess);
    return false;
}

bool FileManager::open()
{
    // A failed open is not counted, so it must not be paired with close().
    if (!useFile())
        return false;
    ++d->openCount;
    return true;
}

void FileManager::close()
{
    // After two open() calls the first close() leaves 1 and the second closes the file. At 0 the
    // call does nothing, so a file opened only by useFile() stays open.
    if (d->openCount > 0 && --d->openCount == 0)
        d->file->close();
}

bool FileManager::fetch(int key)
{
    if (tryFetch(key))
        return true;
    // Also reached when the file could not be opened, so after false the caller never sees the
    // previous record's values.
    d->file->clearBuffer();
    return false;
}

bool FileManager::tryFetch(int key)
{
    return useFile() && d->file->get(key);
}

bool FileManager::next()
{
    return useFile() && d->file->next();
}

bool FileManager::previous()
{
    return useFile() && d->file->previous();
}

void FileManager::primeRecord()
{
    d->file->clearBuffer();
    // Runs before the numbering, so that values it gives to the key's leading components are
    // already in the buffer.
    primeFields();
    d->primedNumber = -1;
    const int key = autoNumberKey();
    // On each of these exits the number stays -1 and tryInsert() lets the write draw one.
    if (key < 0 || !useFile() || !d->file->primeAutoNumber(key))
        return;
    const KeyDecl &k = d->file->decl().keys[size_t(key)];
    // The numbered field is the key's last component.
    const FieldDecl &f = d->file->decl().fields[size_t(k.components.back().field)];
    // Zeroed first because a shorter field fills only the low bytes: a ULONG of 300 copies 2C 01
    // 00 00 and the upper four bytes must be 0.
    d->primedNumber = 0;
    std::memcpy(&d->primedNumber, d->file->buffer() + f.offset, size_t(qMin(f.size, 8)));
}

void FileManager::keepNumber()
{
    // The number must be in the buffer before this call; a later primeRecord() replaces what is
    // noted here.
    d->primedNumber = -1;
    const int key = autoNumberKey();
    if (key < 0)
        return;
    const KeyDecl &k = d->file->decl().keys[size_t(key)];
    const FieldDecl &f = d->file->decl().fields[size_t(k.components.back().field)];
    d->primedNumber = 0;
    std::memcpy(&d->primedNumber, d->file->buffer() + f.offset, size_t(qMin(f.size, 8)));
}

bool FileManager::tryInsert()
{
    if (!useFile())
        return false;
    RecordFile &f = *d->file;
    const int key = autoNumberKey();
    if (key < 0)
        return f.add();
    // A number shown at priming is kept while it was never given, so records already linked to
    // it stay linked; when another station took it meanwhile the record takes the next.
    if (d->primedNumber >= 0) {
        d->primedNumber = -1;
        return f.addKeepingNumber(key);
    }
    return f.add(key);
}

bool FileManager::insert()
{
    for (;;) {
        if (tryInsert())
            return true;
        RecordFile &f = *d->file;
        const int code = f.errorCode();
        const int key = autoNumberKey();
        // Numbering fails when another station holds the file past the wait; the user may try
        // again, asked in the words every write that meets a lock uses. Refusals of the record
        // itself are reported as such.
        if (key < 0 || !f.isOpen()
            || (code != fileerror::FileLocked && code != fileerror::SystemError))
            break;
        const KeyDecl &k = f.decl().keys[size_t(key)];
        const ErrorAnswer again = code == fileerror::FileLocked
                                      ? d->handler().ask(ErrorId::SavingElsewhere, d->args())
                                      : d->report(ErrorId::AutoIncrement, keyForUser(f.decl(), k), k.name);
        // The user has been told already, so this leaves without reportWriteFailure().
        if (again != ErrorAnswer::Yes)
            return false;
    }
    reportWriteFailure(Operation::Insert);
    return false;
}

bool FileManager::tryUpdate()
{
    return useFile() && d->file->put();
}

bool FileManager::update()
{
    if (tryUpdate())
        return true;
    reportWriteFailure(Operation::Update);
    return false;
}

bool FileManager::tryDelete()
{
    return useFile() && d->file->remove();
}

bool FileManager::deleteRecord()
{
    if (tryDelete())
        return true;
    reportWriteFailure(Operation::Delete);
    return false;
}

void FileManager::reportWriteFailure(Operation operation)
{
    if (!d->file->isOpen())
        return; // the open failure was reported already
    RecordFile &f = *d->file;
    // Lock, missing reference and duplicate key come before the switch because their messages are
    // the same for all three operations.
    if (f.errorCode() == fileerror::FileLocked) {
        d->report(ErrorId::SavingElsewhere);
        return;
    }
    if (f.errorCode() == fileerror::ReferenceGone) {
        // What the record refers to is gone: said once, naming it as its user knows it.
        d->report(ErrorId::ReferenceGone, f.errorText());
        return;
    }
    if (f.errorCode() == fileerror::DuplicateKey) {
        // Negative when the key is not known; the message then goes out with both key texts empty.
        const int key = f.duplicateKey();
        d->report(ErrorId::DuplicateKey,
                  key >= 0 ? keyForUser(f.decl(), f.decl().keys[size_t(key)]) : QString(),
                  key >= 0 ? f.decl().keys[size_t(key)].name : QString());
        return;
    }
    switch (operation) {
    case Operation::Insert: d->report(ErrorId::RecordInsert); break;
    case Operation::Update:
        d->report(f.errorCode() == fileerror::ChangedByOther ? ErrorId::ChangedByAnotherStation
                                                             : ErrorId::RecordNotUpdated);
        break;
    case Operation::Delete:
        d->report(f.errorCode() == fileerror::ChangedByOther ? ErrorId::DeletedElsewhere
                                                             : ErrorId::RecordNotDeleted);
        break;
    }
}

void FileManager::saveBuffer()
{
    d->savedBuffers.push_back(d->file->saveState());
}

void FileManager::restoreBuffer()
{
    if (d->savedBuffers.empty())
        return;
    // The state is used by reference and owned by the stack, so it is popped only after the
    // restore.
    d->file->restoreState(*d->savedBuffers.back());
    d->savedBuffers.pop_back();
}

} // namespace rt
