#include "rawsql.h"

#include <sqlite3.h>

#include <QDir>

#include "runtime/core/fixedstring.h"

namespace rt::test {

namespace {

char32_t nextCodePoint(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
    if (extra == 0 || end - p < extra)
        return c;
    char32_t cp = c & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return c;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return cp;
}

// Letters folded as rt::foldCase folds them; trailing blanks never count.
int collateNoCase(void *, int n1, const void *v1, int n2, const void *v2)
{
    auto *a = static_cast<const unsigned char *>(v1);
    auto *b = static_cast<const unsigned char *>(v2);
    while (n1 > 0 && a[n1 - 1] == ' ')
        --n1;
    while (n2 > 0 && b[n2 - 1] == ' ')
        --n2;
    const unsigned char *ea = a + n1;
    const unsigned char *eb = b + n2;
    auto fold = [](char32_t c) { return c < 0x10000 ? char32_t(foldCase(char16_t(c))) : c; };
    while (a < ea && b < eb) {
        const char32_t ca = fold(nextCodePoint(a, ea));
        const char32_t cb = fold(nextCodePoint(b, eb));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a < ea ? 1 : b < eb ? -1 : 0;
}

} // namespace

RawDatabase::RawDatabase(const QString &dir, bool writable)
{
    const QByteArray path = QDir(dir).filePath(QStringLiteral("orva.vrx")).toUtf8();
    if (sqlite3_open_v2(path.constData(), &m_db, (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
        qFatal("benchmark: cannot open %s", path.constData());
    sqlite3_create_collation_v2(m_db, "ORVA_NOCASE", SQLITE_UTF8, nullptr, collateNoCase, nullptr);
    // The page cache the driver gives a data set's database, so the two read alike.
    if (sqlite3_exec(m_db, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("benchmark: cannot size the page cache of %s", path.constData());
}

RawDatabase::~RawDatabase()
{
    for (sqlite3_stmt *s : m_statements)
        sqlite3_finalize(s);
    sqlite3_close_v2(m_db);
}

sqlite3_stmt *RawDatabase::prepare(const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("benchmark: %s: %s", sql, sqlite3_errmsg(m_db));
    m_statements.push_back(stmt);
    return stmt;
}

void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("benchmark: %s: %s", sql, sqlite3_errmsg(db));
}

void step(sqlite3 *db, sqlite3_stmt *q)
{
    const int rc = sqlite3_step(q);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("benchmark: %s", sqlite3_errmsg(db));
}

} // namespace rt::test
