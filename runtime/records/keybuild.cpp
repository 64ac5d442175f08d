// Key rebuilds: one REINDEX per stored index of the file's table inside one exclusive
// transaction. SQLite's progress handler gives control back every few hundred records during a
// REINDEX, which is where the progress is told and a stop asked for; a stop interrupts the
// statement and the transaction is rolled back.
#include "runtime/records/keybuild.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "runtime/records/fileerrors.h"
#include "runtime/records/recordfile_p.h"

namespace rt {

namespace {

// Virtual machine steps between two calls of the progress handler.
constexpr int StepsPerCall = 1000;
// Rebuilding an index takes about this many steps per record (a scan into the sorter, then the
// sorted entries into the index); the share of a key done is estimated from it.
constexpr double StepsPerRecord = 11.5;

struct Index
{
    QByteArray name;  // as stored
    QString label;
};

struct Run
{
    const std::function<bool(const KeyBuildProgress &)> *progress = nullptr;
    KeyBuildProgress at;
    qint64 records = 0;
    qint64 steps = 0;     // steps of the current key so far
    bool stopped = false;

    int percent() const
    {
        double share = 0;
        if (records > 0)
            share = std::min(0.99, double(steps) / (double(records) * StepsPerRecord));
        return int((at.key + share) * 100.0 / at.keys);
    }
    bool tell()
    {
        at.percent = percent();
        if (*progress && !(*progress)(at))
            stopped = true;
        return !stopped;
    }
};

int onProgress(void *context)
{
    Run &run = *static_cast<Run *>(context);
    run.steps += StepsPerCall;
    return run.tell() ? 0 : 1;
}

// Removes the progress handler whatever way the rebuild ends.
class HandlerGuard
{
public:
    HandlerGuard(sqlite3 *db, Run *run) : m_db(db) { sqlite3_progress_handler(db, StepsPerCall, onProgress, run); }
    ~HandlerGuard() { sqlite3_progress_handler(m_db, 0, nullptr, nullptr); }
    HandlerGuard(const HandlerGuard &) = delete;
    HandlerGuard &operator=(const HandlerGuard &) = delete;

private:
    sqlite3 *m_db;
};

} // namespace

KeyBuildResult buildAllKeys(RecordFile &file, const std::function<bool(const KeyBuildProgress &)> &progress)
{
    RecordFile::Private &d = file.internals();
    if (!d.requireWritable())
        return KeyBuildResult::Failed;
    if (d.decl->kind == FileKind::TextLine) {
        d.succeed();
        return KeyBuildResult::Built;
    }
    records::Connection &c = *d.connection;
    if (c.inTransaction()) {
        d.fail(fileerror::FileLocked, QStringLiteral("database is locked"));
        return KeyBuildResult::Failed;
    }
    c.setBusyTimeout(1000);
    const bool locked = c.exec("BEGIN EXCLUSIVE");
    c.setBusyTimeout(records::DefaultBusyMs);
    if (!locked) {
        d.fail(fileerror::FileLocked, c.errorText());
        return KeyBuildResult::Failed;
    }
    auto failed = [&] {
        const QString text = c.errorText();
        c.exec("ROLLBACK");
        d.fail(fileerror::SystemError, text);
        return KeyBuildResult::Failed;
    };

    // The stored indexes of the table, declared keys first in their order.
    const bool temp = d.decl->threadPrivate;
    std::vector<Index> indexes;
    {
        records::Statement q = c.prepare(QByteArray("SELECT name FROM ") + (temp ? "temp" : "main")
                                         + ".sqlite_schema WHERE tbl_name = ?1 COLLATE NOCASE AND type = 'index'");
        if (!q)
            return failed();
        const QByteArray t = d.tableName.toUtf8();
        sqlite3_bind_text(q.get(), 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(q.get()) == SQLITE_ROW) {
            const QByteArray name(reinterpret_cast<const char *>(sqlite3_column_text(q.get(), 0)));
            indexes.push_back({name, QString::fromUtf8(name)});
        }
    }
    auto declared = [&](const Index &index) {
        for (size_t k = 0; k < d.decl->keys.size(); ++k) {
            const QString &key = d.decl->keys[k].name;
            const QString stored = d.tableName + QLatin1Char('$') + key.mid(key.indexOf(QLatin1Char(':')) + 1);
            if (stored.compare(index.label, Qt::CaseInsensitive) == 0)
                return int(k);
        }
        return int(d.decl->keys.size());
    };
    std::vector<std::pair<int, Index>> ordered;
    for (const Index &index : indexes)
        ordered.push_back({declared(index), index});
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &[k, index] : ordered)
        if (k < int(d.decl->keys.size()))
            index.label = d.decl->keys[size_t(k)].name;

    Run run;
    run.progress = &progress;
    run.at.keys = int(ordered.size());
    {
        records::Statement q = c.prepare("SELECT count(*) FROM " + d.table);
        if (!q || sqlite3_step(q.get()) != SQLITE_ROW)
            return failed();
        run.records = sqlite3_column_int64(q.get(), 0);
    }
    for (size_t i = 0; i < ordered.size(); ++i) {
        run.at.key = int(i);
        run.at.label = ordered[i].second.label;
        run.steps = 0;
        if (!run.tell())
            break;
        const QByteArray sql = QByteArray("REINDEX ") + (temp ? "temp." : "main.")
                               + records::quoteIdentifier(QString::fromUtf8(ordered[i].second.name));
        bool done = false;
        {
            const HandlerGuard guard(c.db(), &run);
            done = c.exec(sql.constData());
        }
        if (run.stopped)
            break;
        if (!done)
            return failed();
    }
    if (run.stopped) {
        c.exec("ROLLBACK");
        d.succeed();
        return KeyBuildResult::Stopped;
    }
    if (!c.exec("COMMIT"))
        return failed();
    d.succeed();
    return KeyBuildResult::Built;
}

} // namespace rt
