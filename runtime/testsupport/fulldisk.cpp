// The full-disk file layer of the tests (see fulldisk.h): a VFS that hands every call to the
// default one and refuses writes under the armed directory.
#include "runtime/testsupport/fulldisk.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include <QDir>

#include <sqlite3.h>

namespace rt::test {

namespace {

// Guards g_directory, which a test thread sets and clears while connections on other threads may
// be writing. xOpen takes it too while it fills the shared method tables.
std::mutex g_mutex;
QByteArray g_directory;            // armed: the directory's clean path and "/"; empty: not armed
// Counts for the whole process and is not set back when a FullDisk goes, so a later object goes on
// from the earlier count.
std::atomic_int g_refused{0};
sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_vfs;

// SQLite allocates szOsFile raw bytes for each open file and runs no constructor. This struct
// takes the front of them and the default layer's own file object the rest, so `path` has to be
// built in xOpen and destroyed in xClose by hand.
struct File
{
    sqlite3_file base;             // must come first: SQLite sees a File as an sqlite3_file
    sqlite3_file *real;            // the default layer's file, in the bytes that follow
    QByteArray path;
};

File *wrapped(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f);
}

// Decides whether a growing call is refused, and counts it if so; callers therefore ask only when
// they will return SQLITE_FULL on true. The "/" at the end of g_directory keeps the match to whole
// folder names: "/tmp/a/" covers "/tmp/a/x.db" but not "/tmp/ab/x.db". A file opened without a
// name has an empty path and does not match.
bool full(const File *f)
{
    const std::lock_guard lock(g_mutex);
    if (g_directory.isEmpty() || !f->path.startsWith(g_directory))
        return false;
    ++g_refused;
    return true;
}

int xClose(sqlite3_file *f)
{
    File *w = wrapped(f);
    // The real file has no methods if the default layer set none; then there is nothing to close.
    const int rc = w->real->pMethods ? w->real->pMethods->xClose(w->real) : SQLITE_OK;
    // Ends the string that xOpen built in place; SQLite frees the bytes without running
    // destructors, so its heap data would leak otherwise.
    w->path.~QByteArray();
    return rc;
}
// Like the other forwarding methods, this hands on `real` and not `f`: the default layer expects
// its own structure at that address.
int xRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return wrapped(f)->real->pMethods->xRead(wrapped(f)->real, b, n, o); }
int xWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o)
{
    if (full(wrapped(f)))
        return SQLITE_FULL;
    return wrapped(f)->real->pMethods->xWrite(wrapped(f)->real, b, n, o);
}
// Only a truncate that lengthens the file needs disk space. With 8192 bytes now, a cut to 4096
// goes through, while a change to 12288 under the armed directory gives SQLITE_FULL. full() stands
// last in the condition so that a shrinking call is not counted as refused.
int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    sqlite3_int64 now = 0;
    if (wrapped(f)->real->pMethods->xFileSize(wrapped(f)->real, &now) == SQLITE_OK && size > now && full(wrapped(f)))
        return SQLITE_FULL;
    return wrapped(f)->real->pMethods->xTruncate(wrapped(f)->real, size);
}
int xSync(sqlite3_file *f, int flags) { return wrapped(f)->real->pMethods->xSync(wrapped(f)->real, flags); }
int xFileSize(sqlite3_file *f, sqlite3_int64 *s) { return wrapped(f)->real->pMethods->xFileSize(wrapped(f)->real, s); }
int xLock(sqlite3_file *f, int l) { return wrapped(f)->real->pMethods->xLock(wrapped(f)->real, l); }
int xUnlock(sqlite3_file *f, int l) { return wrapped(f)->real->pMethods->xUnlock(wrapped(f)->real, l); }
int xCheckReservedLock(sqlite3_file *f, int *r) { return wrapped(f)->real->pMethods->xCheckReservedLock(wrapped(f)->real, r); }
int xFileControl(sqlite3_file *f, int op, void *a)
{
    // A size hint grows the file ahead of the writes.
    if (op == SQLITE_FCNTL_SIZE_HINT && full(wrapped(f)))
        return SQLITE_FULL;
    return wrapped(f)->real->pMethods->xFileControl(wrapped(f)->real, op, a);
}
int xSectorSize(sqlite3_file *f) { return wrapped(f)->real->pMethods->xSectorSize(wrapped(f)->real); }
int xDeviceCharacteristics(sqlite3_file *f) { return wrapped(f)->real->pMethods->xDeviceCharacteristics(wrapped(f)->real); }
int xShmMap(sqlite3_file *f, int p, int s, int e, void volatile **m) { return wrapped(f)->real->pMethods->xShmMap(wrapped(f)->real, p, s, e, m); }
int xShmLock(sqlite3_file *f, int o, int n, int fl) { return wrapped(f)->real->pMethods->xShmLock(wrapped(f)->real, o, n, fl); }
void xShmBarrier(sqlite3_file *f) { wrapped(f)->real->pMethods->xShmBarrier(wrapped(f)->real); }
int xShmUnmap(sqlite3_file *f, int d) { return wrapped(f)->real->pMethods->xShmUnmap(wrapped(f)->real, d); }
int xFetch(sqlite3_file *f, sqlite3_int64 o, int n, void **p) { return wrapped(f)->real->pMethods->xFetch(wrapped(f)->real, o, n, p); }
int xUnfetch(sqlite3_file *f, sqlite3_int64 o, void *p) { return wrapped(f)->real->pMethods->xUnfetch(wrapped(f)->real, o, p); }

// The template for the tables in xOpen, in the order SQLite's structure lays down. Version 1 ends
// with xDeviceCharacteristics, version 2 adds the four shared-memory methods and version 3 adds
// xFetch and xUnfetch.
sqlite3_io_methods g_methods = {3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
                                xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics,
                                xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch};

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    File *w = wrapped(f);
    // SQLite calls xClose only on a file whose pMethods is set. Null until the end means that a
    // failed open never reaches xClose, which would destroy a `path` not yet built.
    w->base.pMethods = nullptr;
    // The bytes right behind this File, which install() reserved by adding both sizes.
    w->real = reinterpret_cast<sqlite3_file *>(w + 1);
    // Makes the real file's pMethods null until the default layer sets it, which is what xClose
    // tests.
    std::memset(w->real, 0, size_t(g_real->szOsFile));
    const int rc = g_real->xOpen(g_real, name, w->real, flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    // Built in place because the memory is raw. The path is cleaned as g_directory is, so the two
    // compare byte by byte; a temporary file has no name and gets an empty path.
    new (&w->path) QByteArray(name ? QDir::cleanPath(QString::fromUtf8(name)).toUtf8() : QByteArray());
    // The methods' version is the real file's, so SQLite asks for nothing the file lacks.
    static sqlite3_io_methods byVersion[4];
    // Indexes byVersion, whose four slots cover versions 1 to 3. A real file of version 1, say,
    // gets a table marked 1, and SQLite then does not call the shared-memory methods that would go
    // through missing pointers.
    const int version = w->real->pMethods->iVersion;
    {
        const std::lock_guard lock(g_mutex);
        byVersion[version] = g_methods;
        byVersion[version].iVersion = version;
    }
    w->base.pMethods = &byVersion[version];
    return SQLITE_OK;
}

// These calls go to the default layer with g_real in place of the wrapper, as its functions may
// look into their own structure. Deleting is not refused: a full disk still lets files go.
int xDelete(sqlite3_vfs *, const char *n, int s) { return g_real->xDelete(g_real, n, s); }
int xAccess(sqlite3_vfs *, const char *n, int fl, int *r) { return g_real->xAccess(g_real, n, fl, r); }
int xFullPathname(sqlite3_vfs *, const char *n, int s, char *o) { return g_real->xFullPathname(g_real, n, s, o); }
void *xDlOpen(sqlite3_vfs *, const char *n) { return g_real->xDlOpen(g_real, n); }
void xDlError(sqlite3_vfs *, int n, char *m) { g_real->xDlError(g_real, n, m); }
void (*xDlSym(sqlite3_vfs *, void *h, const char *s))(void) { return g_real->xDlSym(g_real, h, s); }
void xDlClose(sqlite3_vfs *, void *h) { g_real->xDlClose(g_real, h); }
int xRandomness(sqlite3_vfs *, int n, char *o) { return g_real->xRandomness(g_real, n, o); }
int xSleep(sqlite3_vfs *, int us) { return g_real->xSleep(g_real, us); }
int xCurrentTime(sqlite3_vfs *, double *t) { return g_real->xCurrentTime(g_real, t); }
int xGetLastError(sqlite3_vfs *, int n, char *m) { return g_real->xGetLastError(g_real, n, m); }
int xCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *t) { return g_real->xCurrentTimeInt64(g_real, t); }
int xSetSystemCall(sqlite3_vfs *, const char *n, sqlite3_syscall_ptr p) { return g_real->xSetSystemCall(g_real, n, p); }
sqlite3_syscall_ptr xGetSystemCall(sqlite3_vfs *, const char *n) { return g_real->xGetSystemCall(g_real, n); }
const char *xNextSystemCall(sqlite3_vfs *, const char *n) { return g_real->xNextSystemCall(g_real, n); }

} // namespace

// call_once lets tests and the constructor call this from any thread; wrapping a second time would
// make g_real the wrapper itself and every call would recurse.
void FullDisk::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_real = sqlite3_vfs_find(nullptr);
        // The copy takes over what is not replaced below, such as the structure's version and the
        // longest path name.
        g_vfs = *g_real;
        g_vfs.zName = "orva-test-fulldisk";
        // Room for both objects in one allocation, this File first and the real file behind it.
        g_vfs.szOsFile = int(sizeof(File)) + g_real->szOsFile;
        g_vfs.pNext = nullptr;
        g_vfs.xOpen = xOpen;
        g_vfs.xDelete = xDelete;
        g_vfs.xAccess = xAccess;
        g_vfs.xFullPathname = xFullPathname;
        g_vfs.xDlOpen = xDlOpen;
        g_vfs.xDlError = xDlError;
        g_vfs.xDlSym = xDlSym;
        g_vfs.xDlClose = xDlClose;
        g_vfs.xRandomness = xRandomness;
        g_vfs.xSleep = xSleep;
        g_vfs.xCurrentTime = xCurrentTime;
        g_vfs.xGetLastError = xGetLastError;
        g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        g_vfs.xSetSystemCall = xSetSystemCall;
        g_vfs.xGetSystemCall = xGetSystemCall;
        g_vfs.xNextSystemCall = xNextSystemCall;
        // The 1 makes it the default, so connections opened without naming a layer use it. It
        // comes last, when g_real and all functions are in place.
        sqlite3_vfs_register(&g_vfs, 1);
    });
}

// Arms one directory for the whole process: the path replaces whichever was armed before.
FullDisk::FullDisk(const QString &directory)
{
    install();
    const std::lock_guard lock(g_mutex);
    // SQLite names files by their paths with symbolic links resolved.
    const QString canonical = QDir(directory).canonicalPath();
    // canonicalPath() is empty for a directory that does not exist; the absolute path stands in
    // then.
    g_directory = QDir::cleanPath(canonical.isEmpty() ? QDir(directory).absolutePath() : canonical).toUtf8() + '/';
}

// Disarms only; the wrapper stays registered, since open connections still use it.
FullDisk::~FullDisk()
{
    const std::lock_guard lock(g_mutex);
    g_directory.clear();
}

// Includes refused size hints and lengthening truncates, not just writes.
int FullDisk::refused() const
{
    return g_refused.load();
}

} // namespace rt::test
