// SQLite connections per procedure thread and database, their statement cache, the collation of
// case-insensitive keys and the BEGIN IMMEDIATE / COMMIT / ROLLBACK primitives.
#include "runtime/records/connection.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>

#include <sqlite3.h>

#include "runtime/core/fixedstring.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fieldcodec.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/writecheck.h"

namespace rt::records {

namespace {

const int s_threadConnectionsKey = 0;

// Case-insensitive order of key text: letters fold as rt::foldCase folds them, Latin-1 as well as
// ASCII ("ê" equals "Ê"), and trailing blanks never count. Text is UTF-8; a byte that does not start a
// valid sequence counts as itself, so any stored value still has a place in the order.
char32_t nextCodePoint(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return c;
    }
    if (end - p < extra)
        return c;
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return c;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return cp;
}

char32_t folded(char32_t c)
{
    return c < 0x10000 ? char32_t(foldCase(char16_t(c))) : c;
}

// ORVA_SCALED_SUM (see connection.h): the running total in the aggregate's context.
struct ScaledSum
{
    qint64 total;
    bool overflow;
};

void scaledSumStep(sqlite3_context *context, int, sqlite3_value **args)
{
    auto *sum = static_cast<ScaledSum *>(sqlite3_aggregate_context(context, sizeof(ScaledSum)));
    if (!sum || sum->overflow)
        return;
    Value v;
    switch (sqlite3_value_type(args[0])) {
    case SQLITE_INTEGER: v.i = sqlite3_value_int64(args[0]); break;
    case SQLITE_FLOAT:
        v.kind = Value::Kind::Real;
        v.r = sqlite3_value_double(args[0]);
        break;
    default: return;
    }
    const int places = sqlite3_value_int(args[2]);
    const std::optional<Decimal> d = storedDecimal(v, sqlite3_value_int(args[1]), places);
    bool ok = d.has_value();
    const qint64 scaled = ok ? d->scaledTo(places, &ok) : 0;
    if (!ok || __builtin_add_overflow(sum->total, scaled, &sum->total))
        sum->overflow = true;
}

void scaledSumFinal(sqlite3_context *context)
{
    const auto *sum = static_cast<ScaledSum *>(sqlite3_aggregate_context(context, 0));
    if (sum && sum->overflow)
        sqlite3_result_error(context, "The total is too large to add up.", -1);
    else
        sqlite3_result_int64(context, sum ? sum->total : 0);
}

// collateNoCase() character by character, from the start.
int collateDecoding(const unsigned char *a, const unsigned char *ea, const unsigned char *b, const unsigned char *eb)
{
    while (a < ea && b < eb) {
        const char32_t ca = folded(nextCodePoint(a, ea));
        const char32_t cb = folded(nextCodePoint(b, eb));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a < ea)
        return 1;
    if (b < eb)
        return -1;
    return 0;
}

int collateNoCase(void *, int n1, const void *v1, int n2, const void *v2)
{
    const auto *a = static_cast<const unsigned char *>(v1);
    const auto *b = static_cast<const unsigned char *>(v2);
    while (n1 > 0 && a[n1 - 1] == ' ')
        --n1;
    while (n2 > 0 && b[n2 - 1] == ' ')
        --n2;
    // Equal bytes are equal characters, folded alike: they are passed over, eight at a time where
    // they can be. Where the two differ in ASCII (which always starts a character, whatever came
    // before) the letters are folded; a difference beyond ASCII, or a longer text going on within
    // a character, is told by decoding both from the start.
    const int n = qMin(n1, n2);
    int i = 0;
    while (true) {
        for (quint64 x, y; i + 8 <= n; i += 8) {
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y)
                break;
        }
        while (i < n && a[i] == b[i])
            ++i;
        if (i == n)
            break;
        if (a[i] >= 0x80 || b[i] >= 0x80)
            return collateDecoding(a, a + n1, b, b + n2);
        const unsigned char ca = a[i] >= 'A' && a[i] <= 'Z' ? a[i] + ('a' - 'A') : a[i];
        const unsigned char cb = b[i] >= 'A' && b[i] <= 'Z' ? b[i] + ('a' - 'A') : b[i];
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
    }
    if (n1 == n2)
        return 0;
    const unsigned char next = n1 > n2 ? a[n] : b[n];
    if ((next & 0xC0) == 0x80)
        return collateDecoding(a, a + n1, b, b + n2);
    return n1 > n2 ? 1 : -1;
}

// A thread's connections. A connection lives while a file of the thread has it open, so a
// database that another program replaces (a restore) is opened afresh once its files are
// closed; one that holds thread-private tables lives as long as the thread, with its rows.
struct ThreadConnections : ThreadData
{
    struct Entry
    {
        std::weak_ptr<Connection> connection;
        std::shared_ptr<Connection> pinned;
    };
    std::map<QString, Entry> byPath;
};

ThreadConnections &threadConnections()
{
    ThreadContext &context = ThreadContext::current();
    auto *set = static_cast<ThreadConnections *>(context.data(&s_threadConnectionsKey));
    if (!set) {
        auto fresh = std::make_unique<ThreadConnections>();
        set = fresh.get();
        context.setData(&s_threadConnectionsKey, std::move(fresh));
    }
    return *set;
}

} // namespace

Statement::~Statement()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

QByteArray quoteIdentifier(const QString &name)
{
    QByteArray q = name.toUtf8();
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

std::shared_ptr<Connection> Connection::forPath(const QString &path, int busyMs, int *rc,
                                                QString *error)
{
    ThreadConnections &set = threadConnections();
    ThreadConnections::Entry &entry = set.byPath[path];
    if (auto alive = entry.connection.lock())
        return alive;
    std::shared_ptr<Connection> connection(new Connection);
    if (!connection->open(path, busyMs, rc, error))
        return nullptr;
    entry.connection = connection;
    return connection;
}

void Connection::keepForThread(const std::shared_ptr<Connection> &connection)
{
    threadConnections().byPath[connection->path()].pinned = connection;
}

bool Connection::open(const QString &path, int busyMs, int *rc, QString *error)
{
    m_path = path;
    const QByteArray name = path.toUtf8();
    *rc = sqlite3_open_v2(name.constData(), &m_db,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                          nullptr);
    if (*rc != SQLITE_OK) {
        // A database that the user may read but not write is still opened, for reading only.
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
        if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                            nullptr)
            != SQLITE_OK) {
            *error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                          : QString::fromUtf8(sqlite3_errstr(*rc));
            if (m_db)
                sqlite3_close_v2(m_db);
            m_db = nullptr;
            return false;
        }
    }
    sqlite3_extended_result_codes(m_db, 1);
    // An unknown double-quoted name must be an error, not a string literal: otherwise a column
    // that a stored table lacks reads back as its own name.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    setBusyTimeout(busyMs);
    // Keys and totals need the database's own collation and function: a connection without
    // them is refused now, not at its first key ("no such collation sequence").
    int registered = registerNoCaseCollation(m_db);
    if (registered == SQLITE_OK)
        registered = sqlite3_create_function_v2(m_db, ScaledSumFunction, 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                nullptr, scaledSumStep, scaledSumFinal, nullptr);
    if (registered != SQLITE_OK) {
        *rc = SQLITE_ERROR;   // whatever SQLite answered, no lock to wait for
        *error = QStringLiteral("The database's own collation and functions could not be set up: %1")
                     .arg(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return false;
    }
    m_readOnly = sqlite3_db_readonly(m_db, "main") == 1;
    // WAL lets readers of other processes go on while one writes; FULL makes every commit
    // durable, not only consistent, when the machine loses power.
    bool ok = m_readOnly || exec("PRAGMA journal_mode=WAL");
    ok = ok && exec("PRAGMA synchronous=FULL");
    // What a write removes is overwritten with zeros, whatever the SQLite library was built to do:
    // a data set's free pages hold nothing, as a backup of it is judged to.
    ok = ok && exec("PRAGMA secure_delete=ON");
    // The data set's database holds every record file a pass or report reads: a page cache of
    // 32 MiB (taken as used) keeps its indexes' upper levels and recent pages in memory.
    if (ok && QFileInfo(path).fileName().compare(dataSetDatabaseName(), Qt::CaseInsensitive) == 0)
        ok = exec("PRAGMA cache_size=-32768");
    // The thread's work files are temporary tables of its connection, gone with it: their
    // rollback journal is kept in memory, since a journal file would outlive nothing, and a
    // report writing its rows in short transactions no longer copies each page it changes out
    // to a file first.
    ok = ok && exec("PRAGMA temp.journal_mode=MEMORY");
    // The first real read shows whether the file is a database at all.
    ok = ok && exec("SELECT count(*) FROM sqlite_schema");
    if (!ok && !m_readOnly && (sqlite3_errcode(m_db) & 0xFF) == SQLITE_READONLY) {
        m_readOnly = true;
        ok = exec("SELECT count(*) FROM sqlite_schema");
    }
    if (!ok) {
        *rc = sqlite3_errcode(m_db);
        *error = errorText();
        return false;
    }
    setBusyTimeout(DefaultBusyMs);
    mapWalIndex();
    *rc = SQLITE_OK;
    return true;
}

namespace {

// Read-only views of WAL-index files, one per file (by inode) for the whole process. The file
// is opened once and not closed while it may be in use: closing any descriptor of a file drops
// every POSIX lock the process holds on it, SQLite's own locks on the WAL index included. A WAL
// index is made afresh (a new inode under the name) only after the last connection to its
// database, in any process, closed and removed it; the old one's view and descriptor then go
// once no connection here reads them, so opening and closing a database again and again holds
// no more of them.
struct WalIndexView
{
    dev_t device;
    ino_t inode;
    const volatile unsigned char *view;
    int fd;
    size_t bytes;
    int users; // connections of this process that read it
};

// Never destroyed: a connection may close while the program exits.
struct WalIndexViews
{
    std::mutex mutex;
    std::map<QByteArray, WalIndexView> byName;
};
WalIndexViews &walIndexViews()
{
    static auto *views = new WalIndexViews;
    return *views;
}

const volatile unsigned char *walIndexView(const QByteArray &shm, size_t bytes)
{
    struct stat st;
    if (::stat(shm.constData(), &st) != 0 || st.st_size < off_t(bytes))
        return nullptr;
    WalIndexViews &views = walIndexViews();
    std::lock_guard<std::mutex> lock(views.mutex);
    const auto found = views.byName.find(shm);
    if (found != views.byName.end()) {
        WalIndexView &old = found->second;
        if (old.device == st.st_dev && old.inode == st.st_ino) {
            ++old.users;
            return old.view;
        }
        // Made afresh since. Should a connection here still read the old one (its file was
        // removed under it), the old view stays as it is for that connection.
        if (old.users == 0) {
            ::munmap(const_cast<unsigned char *>(old.view), old.bytes);
            ::close(old.fd);
        }
        views.byName.erase(found);
    }
    // A view of the file as it is now.
    const int fd = ::open(shm.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat opened;
    void *view = MAP_FAILED;
    if (::fstat(fd, &opened) == 0 && opened.st_size >= off_t(bytes))
        view = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED)
        return nullptr; // the descriptor stays open, for the reason above
    auto *v = static_cast<const volatile unsigned char *>(view);
    views.byName[shm] = WalIndexView{opened.st_dev, opened.st_ino, v, fd, bytes, 1};
    return v;
}

void releaseWalIndexView(const volatile unsigned char *view)
{
    WalIndexViews &views = walIndexViews();
    std::lock_guard<std::mutex> lock(views.mutex);
    for (auto &entry : views.byName) {
        if (entry.second.view == view) {
            --entry.second.users;
            return;
        }
    }
}

} // namespace

void Connection::mapWalIndex()
{
    // The first read above opened the WAL index; while this connection is open it holds a
    // shared lock that keeps anyone from removing or truncating the file.
    sqlite3_stmt *mode = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(m_db, "PRAGMA main.journal_mode", -1, &mode, nullptr) == SQLITE_OK
        && sqlite3_step(mode) == SQLITE_ROW)
        wal = qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(mode, 0)), "wal") == 0;
    sqlite3_finalize(mode);
    const char *file = sqlite3_db_filename(m_db, "main");
    if (!wal || !file || !*file)
        return;
    m_walIndex = walIndexView(QByteArray(file) + "-shm", size_t(2 * WalHeaderBytes));
}

bool Connection::Stamp::operator==(const Stamp &other) const
{
    return writes == other.writes && std::memcmp(wal, other.wal, sizeof wal) == 0;
}

bool Connection::stamp(Stamp *stamp) const
{
    if (!m_walIndex)
        return false;
    stamp->writes = m_writes;
    stamp->undone = m_undone;
    // The header as the last committer left it (a torn read only makes the stamp differ), read
    // a word at a time: the view starts on a page, so its words are aligned.
    static_assert(WalHeaderBytes % sizeof(quint64) == 0);
    const auto *words = reinterpret_cast<const volatile quint64 *>(m_walIndex);
    for (size_t i = 0; i < WalHeaderBytes / sizeof(quint64); ++i) {
        const quint64 word = words[i];
        std::memcpy(stamp->wal + i * sizeof(quint64), &word, sizeof word);
    }
    return true;
}

Connection::Connection()
{
    static std::atomic<quint64> made{0};
    m_number = ++made;
}

Connection::~Connection()
{
    if (m_walIndex)
        releaseWalIndexView(m_walIndex);
    for (sqlite3_stmt *stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
    if (m_db) {
        if (m_inTransaction)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
}

Statement Connection::prepare(const QByteArray &sql)
{
    m_refusal.clear();
    auto found = m_statements.constFind(sql);
    if (found != m_statements.constEnd())
        return Statement(found.value());
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &stmt, nullptr)
        != SQLITE_OK)
        return Statement();
    m_statements.insert(sql, stmt);
    return Statement(stmt);
}

bool Connection::exec(const char *sql)
{
    m_refusal.clear();
    // Savepoints, rollbacks and schema changes all change what reads see.
    ++m_writes;
    if (qstrncmp(sql, "ROLLBACK", 8) == 0)
        ++m_undone;
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int compareNoCase(const QByteArray &a, const QByteArray &b)
{
    return collateNoCase(nullptr, int(a.size()), a.constData(), int(b.size()), b.constData());
}

int registerNoCaseCollation(sqlite3 *db)
{
    return sqlite3_create_collation_v2(db, NoCaseCollation, SQLITE_UTF8, nullptr, collateNoCase, nullptr);
}

int Connection::lastResult() const
{
    return sqlite3_extended_errcode(m_db);
}

QString Connection::errorText() const
{
    if (!m_refusal.isEmpty())
        return m_refusal;
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

void Connection::setBusyTimeout(int ms)
{
    if (ms == m_busyMs)
        return;
    m_busyMs = ms;
    sqlite3_busy_timeout(m_db, ms);
}

namespace {

std::atomic<rt::WriteCheck> s_writeCheck{nullptr};

// How many UndoingOwnWrites a procedure thread holds.
struct Undoing : rt::ThreadData
{
    int depth = 0;
};

const char undoingKey = 0;

} // namespace

bool undoingOwnWrites()
{
    const auto *undoing = static_cast<const Undoing *>(rt::ThreadContext::current().data(&undoingKey));
    return undoing && undoing->depth > 0;
}

bool Connection::mayWrite()
{
    m_refusal.clear();
    if (undoingOwnWrites())
        return true;
    if (const rt::WriteCheck check = s_writeCheck.load(std::memory_order_acquire)) {
        QString why;
        if (!check(&why)) {
            m_refusal = why.isEmpty() ? QStringLiteral("write refused") : why;
            return false;
        }
    }
    return true;
}

bool Connection::begin(int timeoutMs)
{
    Q_ASSERT(!m_inTransaction);
    if (!mayWrite())
        return false;
    setBusyTimeout(timeoutMs);
    ++m_transactions;
    const bool ok = exec("BEGIN IMMEDIATE");
    setBusyTimeout(DefaultBusyMs);
    m_inTransaction = ok;
    return ok;
}

bool Connection::commit(QString *error)
{
    Q_ASSERT(m_inTransaction);
    if (!exec("COMMIT")) {
        // A commit that cannot finish (disk full, I/O error) leaves nothing half-done.
        *error = errorText();
        exec("ROLLBACK");
        m_inTransaction = false;
        return false;
    }
    m_inTransaction = false;
    return true;
}

void Connection::rollback()
{
    if (m_inTransaction)
        exec("ROLLBACK");
    m_inTransaction = false;
}

} // namespace rt::records

namespace rt {

void setWriteCheck(WriteCheck check)
{
    records::s_writeCheck.store(check, std::memory_order_release);
}

WriteCheck writeCheck()
{
    return records::s_writeCheck.load(std::memory_order_acquire);
}

UndoingOwnWrites::UndoingOwnWrites()
    : m_context(&ThreadContext::current())
{
    auto &context = *static_cast<ThreadContext *>(m_context);
    auto *undoing = static_cast<records::Undoing *>(context.data(&records::undoingKey));
    if (!undoing) {
        auto fresh = std::make_unique<records::Undoing>();
        undoing = fresh.get();
        context.setData(&records::undoingKey, std::move(fresh));
    }
    ++undoing->depth;
}

UndoingOwnWrites::~UndoingOwnWrites()
{
    auto &context = *static_cast<ThreadContext *>(m_context);
    if (auto *undoing = static_cast<records::Undoing *>(context.data(&records::undoingKey)))
        --undoing->depth;
}

} // namespace rt
