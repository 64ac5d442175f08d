// The full-disk file system layer of the tests (see failingwrites.h): a shim over the default
// SQLite VFS whose files answer writes and every growth (a larger truncation, a size hint) with
// SQLITE_FULL while a DiskFull guard lives.
#include "runtime/testsupport/failingwrites.h"

#include <atomic>
#include <cstring>

#include <QDir>

#include <sqlite3.h>

#include "runtime/core/fixedstring.h"

namespace rt::test {
namespace {

// A count, not a flag: with two DiskFull guards alive it is 2, and the disk stays full until the
// second one goes too. Atomic, since SQLite may write on another thread than the guard's.
std::atomic<int> g_full{0};
// The default VFS as it was before the shim took its place. Null until installFailingWrites() has
// run, which is also how that function knows its work is done.
sqlite3_vfs *g_real = nullptr;
// Static, because SQLite keeps the pointer it is given at registration, and each open file points
// to g_methods in the same way.
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

// Our file: the real one follows it in the same allocation (szOsFile covers both).
struct ShimFile
{
    // Must stay the first member: SQLite knows the file only as an sqlite3_file, and shim() casts
    // that pointer straight back.
    sqlite3_file base;
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

ShimFile *shim(sqlite3_file *f) { return reinterpret_cast<ShimFile *>(f); }

// Closes the real file only; the memory of both belongs to SQLite, so nothing is freed here.
int shimClose(sqlite3_file *f) { return shim(f)->real()->pMethods->xClose(shim(f)->real()); }
int shimRead(sqlite3_file *f, void *p, int n, sqlite3_int64 at)
{
    return shim(f)->real()->pMethods->xRead(shim(f)->real(), p, n, at);
}
int shimWrite(sqlite3_file *f, const void *p, int n, sqlite3_int64 at)
{
    // Refused before the real file is touched, so a failed write leaves no part of its bytes
    // behind.
    if (g_full.load())
        return SQLITE_FULL;
    return shim(f)->real()->pMethods->xWrite(shim(f)->real(), p, n, at);
}
int shimTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    // Shrinking needs no room and still works on a full disk. With a file of 8192 bytes,
    // truncating to 4096 goes through, while 12288 gives SQLITE_FULL.
    sqlite3_int64 now = 0;
    if (g_full.load() && shim(f)->real()->pMethods->xFileSize(shim(f)->real(), &now) == SQLITE_OK && size > now)
        return SQLITE_FULL;
    return shim(f)->real()->pMethods->xTruncate(shim(f)->real(), size);
}
int shimSync(sqlite3_file *f, int flags) { return shim(f)->real()->pMethods->xSync(shim(f)->real(), flags); }
int shimFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return shim(f)->real()->pMethods->xFileSize(shim(f)->real(), size);
}
int shimLock(sqlite3_file *f, int level) { return shim(f)->real()->pMethods->xLock(shim(f)->real(), level); }
int shimUnlock(sqlite3_file *f, int level) { return shim(f)->real()->pMethods->xUnlock(shim(f)->real(), level); }
int shimCheckReservedLock(sqlite3_file *f, int *out)
{
    return shim(f)->real()->pMethods->xCheckReservedLock(shim(f)->real(), out);
}
int shimFileControl(sqlite3_file *f, int op, void *arg)
{
    // A size hint grows the file; on a full disk it cannot.
    if (g_full.load() && op == SQLITE_FCNTL_SIZE_HINT)
        return SQLITE_FULL;
    return shim(f)->real()->pMethods->xFileControl(shim(f)->real(), op, arg);
}
int shimSectorSize(sqlite3_file *f) { return shim(f)->real()->pMethods->xSectorSize(shim(f)->real()); }
int shimDeviceCharacteristics(sqlite3_file *f)
{
    return shim(f)->real()->pMethods->xDeviceCharacteristics(shim(f)->real());
}
int shimShmMap(sqlite3_file *f, int page, int size, int extend, void volatile **p)
{
    return shim(f)->real()->pMethods->xShmMap(shim(f)->real(), page, size, extend, p);
}
int shimShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return shim(f)->real()->pMethods->xShmLock(shim(f)->real(), offset, n, flags);
}
void shimShmBarrier(sqlite3_file *f) { shim(f)->real()->pMethods->xShmBarrier(shim(f)->real()); }
int shimShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return shim(f)->real()->pMethods->xShmUnmap(shim(f)->real(), deleteFlag);
}

int shimOpen(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    ShimFile *s = shim(f);
    std::memset(s, 0, sizeof(ShimFile));
    // The real VFS gets itself as first argument, not the shim, as it may keep data of its own
    // there; the calls below do the same.
    const int rc = g_real->xOpen(g_real, name, s->real(), flags, outFlags);
    // A file the real layer did not open has nothing to close.
    s->base.pMethods = s->real()->pMethods ? &g_methods : nullptr;
    return rc;
}

int shimDelete(sqlite3_vfs *, const char *name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int shimAccess(sqlite3_vfs *, const char *name, int flags, int *out) { return g_real->xAccess(g_real, name, flags, out); }
int shimFullPathname(sqlite3_vfs *, const char *name, int n, char *out)
{
    return g_real->xFullPathname(g_real, name, n, out);
}
void *shimDlOpen(sqlite3_vfs *, const char *name) { return g_real->xDlOpen(g_real, name); }
void shimDlError(sqlite3_vfs *, int n, char *out) { g_real->xDlError(g_real, n, out); }
void (*shimDlSym(sqlite3_vfs *, void *h, const char *sym))(void) { return g_real->xDlSym(g_real, h, sym); }
void shimDlClose(sqlite3_vfs *, void *h) { g_real->xDlClose(g_real, h); }
int shimRandomness(sqlite3_vfs *, int n, char *out) { return g_real->xRandomness(g_real, n, out); }
int shimSleep(sqlite3_vfs *, int us) { return g_real->xSleep(g_real, us); }
int shimCurrentTime(sqlite3_vfs *, double *t) { return g_real->xCurrentTime(g_real, t); }
int shimGetLastError(sqlite3_vfs *, int n, char *out) { return g_real->xGetLastError(g_real, n, out); }
// SQLite may call this because g_vfs declares version 2, so the real VFS must be of version 2 or
// later as well.
int shimCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *t) { return g_real->xCurrentTimeInt64(g_real, t); }

} // namespace

void installFailingWrites()
{
    // Without this a second call would find the shim itself as the default, and every forwarded
    // call would then call itself without end.
    if (g_real)
        return;
    sqlite3_initialize();
    g_real = sqlite3_vfs_find(nullptr);
    g_methods = sqlite3_io_methods{};
    g_methods.iVersion = 2;   // with shared memory (WAL), without memory mapping
    g_methods.xClose = shimClose;
    g_methods.xRead = shimRead;
    g_methods.xWrite = shimWrite;
    g_methods.xTruncate = shimTruncate;
    g_methods.xSync = shimSync;
    g_methods.xFileSize = shimFileSize;
    g_methods.xLock = shimLock;
    g_methods.xUnlock = shimUnlock;
    g_methods.xCheckReservedLock = shimCheckReservedLock;
    g_methods.xFileControl = shimFileControl;
    g_methods.xSectorSize = shimSectorSize;
    g_methods.xDeviceCharacteristics = shimDeviceCharacteristics;
    g_methods.xShmMap = shimShmMap;
    g_methods.xShmLock = shimShmLock;
    g_methods.xShmBarrier = shimShmBarrier;
    g_methods.xShmUnmap = shimShmUnmap;

    g_vfs = sqlite3_vfs{};
    g_vfs.iVersion = 2;
    // SQLite allocates this many bytes per file. If ShimFile takes 8 and the real file 120, it
    // allocates 128, and real() points at byte 8.
    g_vfs.szOsFile = int(sizeof(ShimFile)) + g_real->szOsFile;
    // SQLite sizes the buffer for full path names by this, and the real VFS is what fills it.
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "orva-test-full-disk";
    g_vfs.xOpen = shimOpen;
    g_vfs.xDelete = shimDelete;
    g_vfs.xAccess = shimAccess;
    g_vfs.xFullPathname = shimFullPathname;
    g_vfs.xDlOpen = shimDlOpen;
    g_vfs.xDlError = shimDlError;
    g_vfs.xDlSym = shimDlSym;
    g_vfs.xDlClose = shimDlClose;
    g_vfs.xRandomness = shimRandomness;
    g_vfs.xSleep = shimSleep;
    g_vfs.xCurrentTime = shimCurrentTime;
    g_vfs.xGetLastError = shimGetLastError;
    g_vfs.xCurrentTimeInt64 = shimCurrentTimeInt64;
    // Comes last, as SQLite may use the table as soon as it is registered; the 1 makes it the
    // default.
    sqlite3_vfs_register(&g_vfs, 1);
}

DiskFull::DiskFull()
{
    installFailingWrites();
    // Files already open through the shim are affected too, from their next write on.
    g_full.fetch_add(1);
}

// The shim stays registered and merely passes everything on again once the count is back at 0.
DiskFull::~DiskFull() { g_full.fetch_sub(1); }

bool diskFull() { return g_full.load() > 0; }

// Opens each database in turn and gathers what the check reports. The list is also empty when the
// directory holds no *.vrx file.
QStringList integrityProblems(const QString &directory)
{
    QStringList problems;
    const QDir dir(directory);
    for (const QString &name : dir.entryList({QStringLiteral("*.vrx")}, QDir::Files)) {
        sqlite3 *db = nullptr;
        const QByteArray path = dir.absoluteFilePath(name).toUtf8();
        // Opened by the real VFS's name, the check goes round the shim. Before any install the
        // null name picks the default, which is then the real one.
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, g_real ? g_real->zName : nullptr) != SQLITE_OK) {
            problems << name + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db));
            // SQLite usually hands out a handle even when opening fails; it holds the message read
            // above and must still be closed.
            sqlite3_close(db);
            continue;
        }
        // Case-insensitive keys are ordered by the runtime's own comparison.
        sqlite3_create_collation(db, "ORVA_NOCASE", SQLITE_UTF8, nullptr,
                                 [](void *, int n1, const void *a, int n2, const void *b) {
                                     // The lengths are in bytes and the texts need not end in a
                                     // null, so both are passed on.
                                     return compareNoCase(QString::fromUtf8(static_cast<const char *>(a), n1),
                                                          QString::fromUtf8(static_cast<const char *>(b), n2));
                                 });
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
            // A sound database answers with the single row "ok"; otherwise each row describes a
            // problem.
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const QString line = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
                if (line != QLatin1String("ok"))
                    problems << name + QStringLiteral(": ") + line;
            }
        } else {
            problems << name + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db));
        }
        // The statement must go first, since sqlite3_close() refuses to close a connection that
        // still has one. After a failed prepare it is null, which finalize ignores.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    return problems;
}

} // namespace rt::test
