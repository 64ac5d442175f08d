// Reading a file that the program is named (by a setting or by the user) only as a whole regular
// file within a limit, and replacing a file only by a whole new one: the new content is written under a temporary name
// beside the target, every write checked, flushed to the disk, renamed over the target, and the
// folder's entry flushed too. A full disk, a file-size limit or a power cut leaves the target
// either as it was or whole and new, never empty or half written. On failure the temporary file
// is removed and the reason comes back. The temporary is locked for as long as its writer works
// on it: one that nobody holds was left by a writer that was killed, and only such a one is ever
// removed.
#pragma once

#include <QByteArray>
#include <QString>

#include "runtime_export.h"

namespace rt {

// Why a file named to the program was not read.
enum class ReadRefusal : quint8 {
    None,         // read whole
    Missing,      // no file of that name in its folder
    NotAFile,     // a device, a pipe, a socket or a folder: it may have no end, and its size says nothing
    SystemFile,   // a file the system makes as it is read (under /proc or /sys): its size says
                  // nothing of what it gives
    TooLarge,     // more than the limit
    Changed,      // it changed while it was read (it is still being written)
    Unreadable,   // the system refused to open or read it (`error`), or its name is there but
                  // leads to no file (a link to a name that is gone, or through a file: ENOENT,
                  // ENOTDIR)
};

struct WholeFileRead
{
    ReadRefusal refusal = ReadRefusal::None;
    int error = 0;          // the errno of an Unreadable file
    QByteArray bytes;       // the file's bytes when it was read
    qint64 modified = 0;    // the file read: its time in nanoseconds since the epoch, device and inode
    quint64 device = 0, inode = 0;
    bool ok() const { return refusal == ReadRefusal::None; }
};

// The one way the program reads a file it is named: only a regular file on a disk, no more than
// `limit` bytes and one whatever its size claims, opened without waiting for a writer (a pipe
// named as the file would wait) and read whole, or not at all with the reason. Never hangs on a
// pipe, never reads a device without end.
[[nodiscard]] ORVA_RUNTIME_EXPORT WholeFileRead readWholeFile(const QString &path, qint64 limit);
// Why `path` would be refused before anything of it is read (Missing, NotAFile, SystemFile,
// Unreadable), for what reads a named file its own way (a zip archive); None for a regular file
// on a disk that can be opened.
[[nodiscard]] ORVA_RUNTIME_EXPORT ReadRefusal namedFileRefusal(const QString &path);
// The same file opened for reading, for what reads it its own way and must read the file it
// judged, never one put under its name since: its descriptor (close-on-exec, blocking reads),
// which the caller closes; -1 with the refusal in `*refused`.
[[nodiscard]] ORVA_RUNTIME_EXPORT int openNamedFile(const QString &path, WholeFileRead *refused);
// Why the read of `path` within `limit` was refused, in the user's language ("The file X does
// not exist."); empty when it was read.
ORVA_RUNTIME_EXPORT QString readRefusalText(const WholeFileRead &read, const QString &path, qint64 limit);
// The same as a clause that names no file and asks nothing of the user ("it is a device, a pipe
// or a folder, not a file"), for a sentence about a file the program found rather than one the
// user chose; empty when it was read.
ORVA_RUNTIME_EXPORT QString readRefusalReason(const WholeFileRead &read, qint64 limit);

// Puts `bytes` in place of the file `path` (created when missing; an existing file keeps its
// permissions). False with the reason in `error` ("<path>: No space left on device").
[[nodiscard]] ORVA_RUNTIME_EXPORT bool replaceWholeFile(const QString &path, const QByteArray &bytes,
                                                        QString *error = nullptr);

// Copies the file `from` over `to` the same way.
[[nodiscard]] ORVA_RUNTIME_EXPORT bool copyWholeFile(const QString &from, const QString &to, QString *error = nullptr);

// Writes all `size` bytes of `data` into the open file `fd` at `offset` (at its own offset when
// `offset` is negative), every write checked. False with errno set when one failed (ENOSPC for a
// write that wrote nothing); `fd` then holds part of it.
[[nodiscard]] ORVA_RUNTIME_EXPORT bool writeWhole(int fd, const char *data, qint64 size, qint64 offset = -1);

// Reads all `size` bytes at `offset` of the open file `fd` into `data`, every read checked.
// False with errno set when one failed (EIO for a file that ends before them).
[[nodiscard]] ORVA_RUNTIME_EXPORT bool readWhole(int fd, char *data, qint64 size, qint64 offset);

// Copies the rest of the open file `in` (from its offset) into the open file `out`, every read
// and write checked. 0, or the errno of the read (`*readFailed` set) or the write that failed;
// `out` then holds part of it.
[[nodiscard]] ORVA_RUNTIME_EXPORT int copyOpenFile(int in, int out, bool *readFailed = nullptr);

// Whether a live writer holds the file `path`: the lock a writer takes on its file from the
// moment the file is made until its work on it is done (see above). False for a file that no
// writer holds, that is gone, or that is no plain file.
[[nodiscard]] ORVA_RUNTIME_EXPORT bool heldByAWriter(const QString &path);

// Removes what a writer killed while it replaced `path` left beside it: the temporaries of
// `path` (hidden files named ".<name>.orvatmp-" and six letters or digits, the name in any case)
// that no writer holds. No other file is ever removed, a user's "<name>.bak" or
// "<name>.backup" among them, nor files that an older version named "<name>." and six letters
// or digits: these cannot be told from a user's own copy.
ORVA_RUNTIME_EXPORT void removeLeftTemporaries(const QString &path);
// The same for every file of the folder `folder`.
ORVA_RUNTIME_EXPORT void removeLeftTemporariesIn(const QString &folder);

// Makes a write past the process's file-size limit ("ulimit -f") fail as a write on a full disk
// does ("File too large"), told and with nothing half written, instead of ending the program
// without a word. Each program calls it first thing.
ORVA_RUNTIME_EXPORT void failWritesPastSizeLimit();

} // namespace rt
