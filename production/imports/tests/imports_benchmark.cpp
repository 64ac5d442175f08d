// The market-data and pallet imports at a season's size, each beside a floor that does the same
// rows in the same transactions by plain SQLite statements:
//
//   Stage/N        a TechnoFresh sales file of N lines (1,000,000: about 125 MB) read and staged
//                  as its window stages it;
//                  the floor reads the file, splits each line at its commas and inserts the row.
//   Map/N          "Link Imports to Own Data" over N staged rows whose combinations are learned;
//                  the floor looks each row's combination up and writes its numbers.
//   Transfer/N     the sales Transfer of N mapped rows into sales advices, the notes re-posted;
//                  the floor reads each row, its note, lines and deductions, inserts the advices,
//                  sums the note's advices back into its lines and header and marks the row.
//   BrowseOpens/N  the imported sales browse over N rows, until its first page shows.
//   CleanUp/N      the clean-up after a Transfer: N posted rows deleted, a batch to a transaction;
//                  the floor reads each row again and deletes it in the same batches.
//   PaymentMap/N   "Link Imports to Own Data" over N staged payment lines with complete default
//                  accounts; the floor reads each line and the defaults, looks each of the nine
//                  codes up in the accounts and writes the codes, numbers and VAT codes.
//   PaymentTransfer/N  the payment Transfer of N linked lines (25 to a note); the floor reads each
//                  line and its note, numbers and inserts the header, posts the detail to the
//                  note (its paid total, outstanding amount and completion), inserts a cost line
//                  per deduction with its account and marks the line.
//   PaymentSearch/N  the lines of a payment file of N lines imported before, looked for.
//   Pallets/N      a pallet file of N pallets read and placed on delivery notes; the floor writes
//                  the same pallets, contents, notes and lines.
//
// Each run builds its data set afresh in a temporary folder (not timed) with the files of
// seasonfiles.h. The counters give the rows per second, the largest size the database's
// write-ahead log reached during the run (sampled while the window's pass runs), and the work's
// own memory: the most the process's resident memory grew while it ran (its peak reset when the
// work starts) and what it still held above its start when the work had ended. Run one benchmark
// at a time (the set-up of the next is no part of the work measured), at a low priority on a
// shared machine, e.g.
//   nice build/bin/imports_benchmark --benchmark_filter='^Map/100000/'
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/importfiles.h"
#include "production/imports/filereader.h"
#include "production/imports/importwindows.h"
#include "production/imports/salestransfer.h"
#include "production/imports/importprocedures.h"
#include "production/imports/palletprocedures.h"
#include "production/imports/paymentmapping.h"
#include "production/imports/paymentprocedures.h"
#include "production/imports/paymentreader.h"
#include "production/imports/paymenttransfer.h"
#include "production/imports/salesreader.h"
#include "production/imports/stagedfiles.h"
#include "production/imports/stagingbrowse.h"
#include "rawsql.h"
#include "runtime/records/filemanager.h"
#include "runtime/core/workerthread.h"
#include "runtime/records/recordfile.h"
#include "runtime/security/loginsecurity.h"
#include "runtime/testsupport/loggedinuser.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"
#include "seasonfiles.h"

namespace {

using Clock = std::chrono::steady_clock;

// Rows of one transaction in the floors, as the passes write them.
constexpr int MapBatchRows = zrv06::imports::MappingBatchRows;
constexpr int TransferBatchRows = zrv06::imports::TransferBatchRows;

// Gives 0 when the file does not exist, so a write-ahead log that SQLite has not created yet, or
// has deleted again, counts as an empty one.
qint64 fileSize(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_size) : 0;
}

// A data set of its own in a temporary folder, the current directory while it lives.
struct Season
{
    // `previous` takes the current folder while the members are initialised, before the
    // constructor's body changes it. The destructor's body changes it back before `dir` is
    // destroyed, so the process no longer stands in the folder by then.
    rt::test::TempDir dir;
    QString previous = QDir::currentPath();

    Season()
    {
        // This must come before `writeMasters()`, which gets no path, as the other calls that
        // build a data set in the benchmarks get none. They work on whatever folder is current.
        QDir::setCurrent(dir.path());
        seasonfiles::writeMasters();
    }
    ~Season() { QDir::setCurrent(previous); }
    QString database() const { return QDir(dir.path()).filePath(QStringLiteral("orva.vrx")); }
    // SQLite names the log after the database file, with "-wal" behind it.
    QString wal() const { return database() + QStringLiteral("-wal"); }
    // What setting up wrote leaves the log before a run starts.
    void checkpoint() const
    {
        // TRUNCATE copies the whole log into the database file and cuts the log to zero bytes. A
        // checkpoint of the plain kind would leave the log file at its old size, and the peak
        // sampled in the run would then be that of the set-up.
        rt::test::RawDatabase raw(dir.path(), true);
        if (sqlite3_exec(raw.db(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("benchmark: %s", sqlite3_errmsg(raw.db()));
    }
};

// A field of /proc/self/status in bytes ("VmRSS:", "VmHWM:").
qint64 statusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    // Without a readable status file the answer is 0, as it is for a field that is not listed.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line reads like "VmRSS:   123456 kB". With the field's name cut off and the blanks
    // trimmed, the first word is 123456, and times 1024 that is 126,418,944 bytes.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// The memory of the work alone: the process's peak resident size is reset as the work starts.
struct WorkMemory
{
    // The resident size at the start, from which both answers below are counted.
    qint64 before = 0;
    WorkMemory()
    {
        // Writing "5" to this file makes Linux set the process's peak resident size (VmHWM) back
        // to its present size. Without it the peak would still be that of the set-up, or of a
        // benchmark run earlier in the same process.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            qFatal("benchmark: the peak memory cannot be reset");
        // `write` has put the byte into QFile's buffer so far, and closing sends it to the kernel.
        // It has to happen before the resident size is read, so that the peak counts from the same
        // moment as `before`.
        clear.close();
        before = statusBytes("VmRSS:");
    }
    qint64 peak() const { return statusBytes("VmHWM:") - before; }
    // Can be negative, when the work gives back memory that the process held before it started.
    qint64 kept() const { return statusBytes("VmRSS:") - before; }
};

// What one measured run yields. `ended` fills the two memory figures, and whoever ran the work
// sets the time and the log's peak.
struct Run
{
    double seconds = 0;
    qint64 walPeak = 0;
    qint64 memoryPeak = 0;   // the most the work's resident memory grew
    qint64 memoryKept = 0;   // what it still held at its end
    // To be called as soon as the work has ended, since anything allocated between its end and
    // this call is counted as the work's own.
    void ended(const WorkMemory &memory)
    {
        memoryPeak = memory.peak();
        memoryKept = memory.kept();
    }
};

// Runs `procedure` on a procedure thread of its own until it ends, the event loop turning
// meanwhile, and samples the log's size.
Run onProcedureThread(const Season &season, const std::function<void()> &procedure)
{
    Run run;
    // The procedure's thread sets this variable of the present stack frame, so the function must
    // not return before the procedure has ended. The loop below is left when `ended` is set, or by
    // `qFatal`, which ends the process.
    bool ended = false;
    // Made before the clock is read, so that reading and writing under /proc is not timed.
    const WorkMemory memory;
    const auto start = Clock::now();
    (void)rt::ProcedureThreads::start([&] {
        procedure();
        ended = true;
    });
    // A pass that hangs ends the whole program with a message instead of blocking it for good.
    const auto deadline = start + std::chrono::hours(1);
    while (!ended) {
        // Handles the events that are waiting and returns without waiting for more, so the loop
        // runs round continuously and looks at the log once a turn.
        QCoreApplication::processEvents();
        // Sampled while the pass runs and not just after it, because SQLite deletes the log when
        // the last connection to the database closes.
        run.walPeak = std::max(run.walPeak, fileSize(season.wal()));
        if (Clock::now() > deadline)
            qFatal("benchmark: the run did not end within an hour");
        // A message would wait for an answer that never comes.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                qFatal("benchmark: the run showed a message: %s", qPrintable(box->text()));
    }
    // The clock is read first, so neither the last look at the log nor the reading of the memory
    // counts as time of the run.
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Catches what the log grew by between the last turn of the loop and the end of the procedure.
    run.walPeak = std::max(run.walPeak, fileSize(season.wal()));
    run.ended(memory);
    return run;
}

// A reader's work on a worker thread, as its window runs it, the log's size sampled meanwhile.
zrv06::imports::WorkRunner onWorkerThread(const Season &season, qint64 *walPeak)
{
    // The runner keeps a reference to `season` and the pointer `walPeak`, so both must outlive it.
    // The callers pass it on inside the procedure they wait for, with both declared outside.
    return [&season, walPeak](const std::function<void(zrv06::imports::ReaderWork &)> &work) {
        zrv06::imports::ReaderWork shared;
        // The first function does the work, the second takes the larger of the peak so far and the
        // log's present size. `shared` is on this call's stack, so the code depends on the call
        // returning after the work has ended.
        rt::runOnWorkerThread([&] { work(shared); }, [&] { *walPeak = std::max(*walPeak, fileSize(season.wal())); }, {}, 10);
    };
}

void report(benchmark::State &state, const Run &run, qint64 rows)
{
    // The benchmarks are registered with `UseManualTime`, so this figure is the one the library
    // reports, and building the data set stays out of it.
    state.SetIterationTime(run.seconds);
    // 100,000 rows in 4 seconds give 25,000. The rows are those asked for by the benchmark's
    // argument, not a count of what was written.
    state.counters["rows_per_s"] = double(rows) / run.seconds;
    // The megabytes here and below are of 1,048,576 bytes: a log of 131,072,000 bytes shows as
    // 125.
    state.counters["wal_peak_MB"] = double(run.walPeak) / (1 << 20);
    state.counters["work_peak_MB"] = double(run.memoryPeak) / (1 << 20);
    state.counters["kept_MB"] = double(run.memoryKept) / (1 << 20);
}

// Reports a floor's run that began at `start`, its log having reached `walPeak`.
void reportFloor(benchmark::State &state, Clock::time_point start, const WorkMemory &memory, qint64 walPeak, qint64 rows)
{
    // The floors call this while their connection and buffers are still in scope. Closing the
    // database is therefore not timed, and the memory kept includes SQLite's page cache and, where
    // the floor read a file whole, its contents.
    Run run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.ended(memory);
    run.walPeak = walPeak;
    report(state, run, rows);
}

// Opens a connection of its own for the one count. When the query yields no row the answer is -1,
// which equals neither the 0 nor the number of rows its callers expect, so a query that fails
// makes the benchmark fail too.
qint64 count(const Season &season, const char *sql)
{
    rt::test::RawDatabase raw(season.dir.path());
    sqlite3_stmt *q = raw.prepare(sql);
    return sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int64(q, 0) : -1;
}

using rt::test::exec;
using rt::test::step;

// Runs `rows` rows through `row`, `batch` rows to a transaction (0: each row on its own, outside
// any), returning the log's largest size.
qint64 inBatches(const Season &season, sqlite3 *db, qint64 rows, int batch, const std::function<void(qint64)> &row,
                 const std::function<void()> &closeBatch = {})
{
    qint64 walPeak = 0;
    // 250 rows at 100 to a batch start batches at 0, 100 and 200, and the last holds 50. With a
    // batch of 0 the step is still 1, so the loop moves on by one row.
    for (qint64 from = 0; from < rows; from += qMax(batch, 1)) {
        // IMMEDIATE takes the write lock at once, not at the first row written, so a lock held
        // elsewhere shows here and not halfway through a batch.
        if (batch > 0)
            exec(db, "BEGIN IMMEDIATE");
        for (qint64 r = from; r < qMin(rows, from + qMax(batch, 1)); ++r)
            row(r);
        // Runs before the COMMIT, so what it writes belongs to the same transaction as the rows it
        // sums up. With a batch of 0 it runs after each row, outside any transaction.
        if (closeBatch)
            closeBatch();
        if (batch > 0)
            exec(db, "COMMIT");
        // A look after each commit is enough: when SQLite checkpoints by itself it starts the log
        // again from its beginning but leaves the file at its size.
        walPeak = std::max(walPeak, fileSize(season.wal()));
    }
    return walPeak;
}

// One pass of the program over a season that `setUp` writes, on a procedure thread as its window
// runs it; the pass failed when `left` (a count) finds anything.
void procedurePass(benchmark::State &state, const std::function<void(const Season &)> &setUp,
                   const std::function<void()> &pass, const char *left)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        // Made anew in each turn of the loop, because a pass uses its data up: rows once linked,
        // posted or deleted would leave the next run nothing to do.
        Season season;
        setUp(season);
        season.checkpoint();
        const Run run = onProcedureThread(season, pass);
        // The query counts the rows the pass should have dealt with but did not. It runs after the
        // time has been taken, and its text serves as the error shown for the benchmark.
        if (count(season, left) != 0)
            state.SkipWithError(left);
        report(state, run, rows);
    }
}

// ---- staging ----

void Stage(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        Season season;
        // The current folder is the season's temporary one by now, so the sales file lies beside
        // the data set and the season must be made first.
        const QString path = QDir::current().filePath(QStringLiteral("season_sales"));
        seasonfiles::writeSalesFile(path, rows);
        season.checkpoint();
        zrv06::imports::ReaderRun result;
        qint64 walPeak = 0;
        const Run run = onProcedureThread(season, [&] {
            // The reader gets the runner that samples the log itself, because its heavy part runs
            // on a worker thread and not directly in this procedure.
            result = zrv06::imports::importReaderFile(zrv06::imports::salesReader(zrv06::imports::MarketService::TechnoFresh),
                                                      path, onWorkerThread(season, &walPeak));
            // Closed on the thread that ran the import and as part of the pass, so the closing is
            // timed.
            ACCESS_QzA91().file().close();
        });
        // Both are checked: an import can report that it ended well and still have staged fewer
        // lines than the file holds.
        if (result.end != zrv06::imports::ReaderEnd::Imported || result.outcome.staged != rows)
            state.SkipWithError(qPrintable(result.message.left(300)));
        // The log was watched from two places, the event loop in `onProcedureThread` and the
        // runner. The larger figure is the peak.
        Run staged = run;
        staged.walPeak = std::max(run.walPeak, walPeak);
        report(state, staged, rows);
    }
}
// One iteration is fixed because the library would otherwise repeat the run until it had enough
// time measured, building the file and the data set again for each repetition.
BENCHMARK(Stage)->Arg(100000)->Arg(500000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void Stage_Floor(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        Season season;
        const QString path = QDir::current().filePath(QStringLiteral("season_sales"));
        seasonfiles::writeSalesFile(path, rows);
        {
            // The table and its keys as the record driver makes them.
            rt::RecordFile staging(zrv01::fileDecl(zrv01::FileId::QzA91));
            // Opened for its effect on the data set alone. The object goes out of scope before the
            // log is emptied and the clock starts, so making the table is not part of the floor.
            if (!staging.open())
                qFatal("benchmark: no staging file");
        }
        season.checkpoint();
        const WorkMemory memory;
        const auto start = Clock::now();
        rt::test::RawDatabase raw(season.dir.path(), true);
        // Thirteen values come from the file. The other columns get a plain 0 or an empty text,
        // among them the numbers that linking fills in later and the mark for posted rows.
        sqlite3_stmt *insert = raw.prepare(
            "INSERT INTO main.\"QZA91\" (\"Product\", \"Variety\", \"Grade\", \"Packaging\", \"QtyReceived\", \"MarketCode\","
            " \"DelNoteNumber\", \"DateReceived\", \"StdDateRec\", \"RandValue\", \"DateSold\", \"StdDateSold\", \"QtySold\","
            " \"GoodsRecNote\", \"Agent\", \"ProducerCode\", \"QtyDestroyed\", \"MarketNumber\", \"AgentNumber\", \"CropNumber\","
            " \"VarietyNumber\", \"GradeNumber\", \"PackNumber\", \"Count\", \"LineNUmber\", \"Posted\")"
            " VALUES (?1, ?2, ?3, ?4, 0, ?5, ?6, '', 0, ?7, ?8, ?9, ?10, '', ?11, ?12, 0, 0, 0, 0, 0, 0, 0, 0, ?13, 0)");
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("benchmark: no file");
        // The file is held in memory whole, so this floor's peak memory includes the file's size.
        const QByteArray bytes = f.readAll();
        // All rows go into one transaction. SQLite cannot checkpoint pages that are not committed,
        // so the log grows until the last row is in, and its size after the COMMIT is its peak.
        exec(raw.db(), "BEGIN IMMEDIATE");
        qsizetype at = 0;
        while (at < bytes.size()) {
            qsizetype end = bytes.indexOf('\n', at);
            // A last line without a line end runs to the end of the file. `at` then becomes one
            // more than the size, which ends the loop.
            if (end < 0)
                end = bytes.size();
            // Trimming also takes off the carriage return of a line that ends in CR LF.
            const QByteArray line = bytes.mid(at, end - at).trimmed();
            at = end + 1;
            // Quotes are not looked at, so a comma inside a field would move the columns after it
            // by one. The floor relies on generated lines that have none. `value()` gives an empty
            // text for a column that is missing.
            const QList<QByteArray> c = line.split(',');
            // SQLITE_TRANSIENT makes SQLite copy the text at once. Most of the values bound are
            // temporaries that are gone before the statement is stepped.
            const auto text = [&](int param, const QByteArray &value) {
                sqlite3_bind_text(insert, param, value.constData(), int(value.size()), SQLITE_TRANSIENT);
            };
            text(1, c.value(10));
            text(2, c.value(11));
            text(3, c.value(12));
            // Two columns become one text: "A" and "B" are stored as "A - B".
            text(4, c.value(13) + " - " + c.value(14));
            text(5, c.value(8));
            // Column 7 holds two things with one character between them: "ABCD-123" gives the note
            // "123" here and the producer code "ABCD" further down.
            text(6, c.value(7).mid(5));
            sqlite3_bind_double(insert, 7, c.value(6).toDouble());
            // Eight characters from the fourth on: "abc12345678z" gives "12345678".
            text(8, c.value(2).mid(3, 8));
            // The floor stores 0 and does not turn the date text into a number.
            sqlite3_bind_int(insert, 9, 0);
            sqlite3_bind_double(insert, 10, c.value(3).toDouble());
            text(11, c.value(9));
            text(12, c.value(7).left(4));
            // The first and last characters are cut off before the conversion, so a quoted "17"
            // becomes 17. A text that is no number becomes 0.
            sqlite3_bind_int(insert, 13, c.value(0).mid(1, c.value(0).size() - 2).toInt());
            step(raw.db(), insert);
            // A statement that has been stepped takes no new values until it is reset; binding
            // would fail with SQLITE_MISUSE. The old bindings survive the reset, but each of the
            // thirteen is bound again for the next line.
            sqlite3_reset(insert);
        }
        exec(raw.db(), "COMMIT");
        reportFloor(state, start, memory, fileSize(season.wal()), rows);
    }
}
BENCHMARK(Stage_Floor)->Arg(100000)->Arg(500000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// ---- mapping ----

void Map(benchmark::State &state)
{
    // `false` stages the rows without their numbers, which are the work of this pass. A row whose
    // pack number is still 0 afterwards was not linked and fails the run.
    procedurePass(state, [&state](const Season &) { seasonfiles::stageSales(int(state.range(0)), false); }, [] { UPDATEIMPORTS(); },
                  "SELECT COUNT(*) FROM main.\"QZA91\" WHERE \"PackNumber\" = 0");
}
BENCHMARK(Map)->Arg(100000)->Arg(500000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void Map_Floor(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        Season season;
        seasonfiles::stageSales(rows, false);
        season.checkpoint();
        const WorkMemory memory;
        const auto start = Clock::now();
        rt::test::RawDatabase raw(season.dir.path(), true);
        // Each row is fetched by a query of its own, the next one above the rowid last seen, so
        // updating the row cannot disturb a running scan. Columns 1 to 7 stand in the order of the
        // parameters of `learned`.
        sqlite3_stmt *read = raw.prepare("SELECT rowid, \"MarketCode\", \"Product\", \"Variety\", \"Grade\", \"Packaging\","
                                         " \"Agent\", \"Count\" FROM main.\"QZA91\" WHERE rowid > ?1 ORDER BY rowid LIMIT 1");
        // COLLATE BINARY demands the same text to the letter, upper and lower case included. The
        // seven columns selected stand in the order of the first seven parameters of `write`.
        sqlite3_stmt *learned = raw.prepare(
            "SELECT \"MarketNumber\", \"CropNumber\", \"VarietyNumber\", \"GradeNumber\", \"PackNumber\", \"AgentNumber\", \"Count\""
            " FROM main.\"QZA92\" WHERE \"MarketCode\" = ?1 COLLATE BINARY AND \"Product\" = ?2 COLLATE BINARY"
            " AND \"Variety\" = ?3 COLLATE BINARY AND \"Class\" = ?4 COLLATE BINARY AND \"ContainerCode\" = ?5 COLLATE BINARY"
            " AND \"AgentCode\" = ?6 COLLATE BINARY AND \"Count\" = ?7 ORDER BY rowid LIMIT 1");
        sqlite3_stmt *write = raw.prepare("UPDATE main.\"QZA91\" SET \"MarketNumber\" = ?1, \"CropNumber\" = ?2,"
                                          " \"VarietyNumber\" = ?3, \"GradeNumber\" = ?4, \"PackNumber\" = ?5,"
                                          " \"AgentNumber\" = ?6, \"Count\" = ?7 WHERE rowid = ?8");
        qint64 last = 0;
        // The row's index is not used; the lambda goes on from the rowid in `last`.
        const qint64 walPeak = inBatches(season, raw.db(), rows, MapBatchRows, [&](qint64) {
            sqlite3_bind_int64(read, 1, last);
            if (sqlite3_step(read) != SQLITE_ROW)
                qFatal("benchmark: row missing");
            last = sqlite3_column_int64(read, 0);
            // The values are handed over as they are, without converting them. They belong to the
            // current row of `read`, so that statement must not be stepped or reset before they
            // are bound.
            for (int i = 1; i <= 7; ++i)
                sqlite3_bind_value(learned, i, sqlite3_column_value(read, i));
            if (sqlite3_step(learned) != SQLITE_ROW)
                qFatal("benchmark: combination not learned");
            for (int i = 0; i < 7; ++i)
                sqlite3_bind_value(write, i + 1, sqlite3_column_value(learned, i));
            sqlite3_bind_int64(write, 8, last);
            step(raw.db(), write);
            // All three are reset within the row. A SELECT left standing on its row would keep a
            // read transaction open past the COMMIT, and the log could then not start again from
            // its beginning.
            sqlite3_reset(write);
            sqlite3_reset(learned);
            sqlite3_reset(read);
        });
        reportFloor(state, start, memory, walPeak, rows);
    }
}
BENCHMARK(Map_Floor)->Arg(100000)->Arg(500000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// ---- transfer ----

void Transfer(benchmark::State &state)
{
    procedurePass(
        state,
        [&state](const Season &) {
            // The notes that the rows name by number must exist, because the Transfer puts each
            // row onto its delivery note. `true` stages the rows with their numbers already
            // linked.
            seasonfiles::writeSalesNotes(int(state.range(0)));
            seasonfiles::stageSales(int(state.range(0)), true);
        },
        [] { TRANSFERDATA(); }, "SELECT COUNT(*) FROM main.\"QZA91\" WHERE \"Posted\" = 0");
}
BENCHMARK(Transfer)->Arg(100000)->Arg(500000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void Transfer_Floor(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        Season season;
        seasonfiles::writeSalesNotes(rows);
        seasonfiles::stageSales(rows, true);
        {
            // As for the staging floor, the record driver makes the advices table, since the plain
            // INSERT below needs it there.
            rt::RecordFile advices(zrv01::fileDecl(zrv01::FileId::MrSAdv));
            if (!advices.open())
                qFatal("benchmark: no advices file");
        }
        season.checkpoint();
        const WorkMemory memory;
        const auto start = Clock::now();
        rt::test::RawDatabase raw(season.dir.path(), true);
        sqlite3 *db = raw.db();
        // Column numbers used below: 1 note, 2 date sold, 3 quantity, 4 value, 5 crop, 7 grade, 8
        // pack. Changing the list means changing each of them.
        sqlite3_stmt *read = raw.prepare(
            "SELECT rowid, \"DelNoteNumber\", \"StdDateSold\", \"QtySold\", \"RandValue\", \"CropNumber\", \"VarietyNumber\","
            " \"GradeNumber\", \"PackNumber\" FROM main.\"QZA91\" WHERE rowid > ?1 AND \"Posted\" = 0 ORDER BY rowid LIMIT 1");
        // ORVA_NOCASE is not one of SQLite's own collations. The connection must have it
        // registered, or the statement does not compile.
        sqlite3_stmt *note = raw.prepare("SELECT \"HAutoNumber\", \"MarketNumber\", \"DNNumber\" FROM main.\"MRDELNH\""
                                         " WHERE \"DNNumber\" = ?1 COLLATE ORVA_NOCASE ORDER BY rowid LIMIT 1");
        sqlite3_stmt *lines = raw.prepare("SELECT \"ItemAutoNumber\", \"QtyLoaded\", \"CropNumber\", \"GradeNumber\", \"PackNumber\","
                                          " \"VarietyNumber\", \"QtySold\", \"Destroyed\" FROM main.\"MRDELND\""
                                          " WHERE \"HAutoNumber\" = ?1 ORDER BY rowid");
        // The deductions set for a market and a crop, each joined to its account, because the
        // account's type decides how the amount is applied.
        sqlite3_stmt *deductions = raw.prepare(
            "SELECT d.\"Amount\", d.\"DeductType\", a.\"TypeOfDeduction\" FROM main.\"MRMDED\" d JOIN main.\"MRACCS\" a"
            " ON a.\"AccNumber\" = d.\"AccNumber\" WHERE d.\"MarketNumber\" = ?1 AND d.\"CropNumber\" = ?2"
            " ORDER BY d.\"SequenceNumber\"");
        sqlite3_stmt *advice = raw.prepare(
            "INSERT INTO main.\"MRSADV\" (\"DNNumber\", \"ItemAutoNumber\", \"SalesDate\", \"CropNumber\", \"VarietyNumber\","
            " \"GradeNumber\", \"PackNumber\", \"QtySold\", \"Destroyed\", \"ExportRejected\", \"PriceSold\", \"SalesIncome\","
            " \"Deductions\", \"VatCode\", \"VatAmount\", \"Transferred\", \"PalletNo\")"
            " VALUES (?1, ?2, ?3, ?4, 0, ?5, ?6, ?7, 0, 0, ?8, ?9, ?10, '', 0, 0, '')");
        // Sums all advices of the note, those of earlier batches and transfers included. The
        // totals are therefore replaced and not added to, and posting a note again gives the same
        // figures.
        sqlite3_stmt *sums = raw.prepare(
            "SELECT \"ItemAutoNumber\", SUM(\"QtySold\"), SUM(\"SalesIncome\"), SUM(\"Destroyed\"), SUM(\"Deductions\")"
            " FROM main.\"MRSADV\" WHERE \"DNNumber\" = ?1 COLLATE ORVA_NOCASE GROUP BY \"ItemAutoNumber\"");
        // With 100 loaded, 60 sold and 5 destroyed, 35 are short. The values are bound as
        // floating-point numbers, so the average is not cut to a whole number; SQLite gives NULL
        // when nothing was sold.
        sqlite3_stmt *line = raw.prepare("UPDATE main.\"MRDELND\" SET \"QtySold\" = ?1, \"SalesIncome\" = ?2,"
                                         " \"AveIncome\" = ?2 / ?1, \"Destroyed\" = ?3, \"QtyShort\" = \"QtyLoaded\" - ?1 - ?3"
                                         " WHERE \"ItemAutoNumber\" = ?4");
        sqlite3_stmt *header = raw.prepare("UPDATE main.\"MRDELNH\" SET \"TotalSales\" = ?1, \"ProvDeductions\" = ?2,"
                                           " \"UnitsSold\" = ?3, \"TotalOutstanding\" = ?4 WHERE \"HAutoNumber\" = ?5");
        sqlite3_stmt *posted = raw.prepare("UPDATE main.\"QZA91\" SET \"Posted\" = 1 WHERE rowid = ?1");
        qint64 last = 0;
        std::vector<std::pair<qint64, QByteArray>> touched;   // notes of the batch: number, text
        // Brings the lines and headers of the touched notes up to date from their advices. It must
        // run after the batch's advices are inserted and before its COMMIT, so that no committed
        // note disagrees with its advices.
        const auto repost = [&] {
            for (const auto &[number, text] : touched) {
                // SQLITE_STATIC lets SQLite use the text where it lies. It lies in `touched`,
                // which stays unchanged until the loop is over.
                sqlite3_bind_text(sums, 1, text.constData(), int(text.size()), SQLITE_STATIC);
                double sales = 0, deducted = 0, sold = 0;
                // One turn for each line of the note. The line's own sums are written, and added
                // up for the header at the same time.
                while (sqlite3_step(sums) == SQLITE_ROW) {
                    sqlite3_bind_double(line, 1, sqlite3_column_double(sums, 1));
                    sqlite3_bind_double(line, 2, sqlite3_column_double(sums, 2));
                    sqlite3_bind_double(line, 3, sqlite3_column_double(sums, 3));
                    sqlite3_bind_int64(line, 4, sqlite3_column_int64(sums, 0));
                    step(db, line);
                    sqlite3_reset(line);
                    sold += sqlite3_column_double(sums, 1);
                    sales += sqlite3_column_double(sums, 2);
                    deducted += sqlite3_column_double(sums, 4);
                }
                sqlite3_reset(sums);
                sqlite3_bind_double(header, 1, sales);
                sqlite3_bind_double(header, 2, deducted);
                sqlite3_bind_double(header, 3, sold);
                // Stored as a whole number of hundredths: sales of 150.50 less deductions of 20.25
                // leave 130.25, stored as 13025. Further decimals are cut off, not rounded.
                sqlite3_bind_int64(header, 4, qint64((sales - deducted) * 100));
                sqlite3_bind_int64(header, 5, number);
                step(db, header);
                sqlite3_reset(header);
            }
            // The next batch starts with no notes, and a second call before any new row does
            // nothing.
            touched.clear();
        };
        const qint64 walPeak = inBatches(season, db, rows, TransferBatchRows, [&](qint64) {
            sqlite3_bind_int64(read, 1, last);
            if (sqlite3_step(read) != SQLITE_ROW)
                qFatal("benchmark: row missing");
            last = sqlite3_column_int64(read, 0);
            // A copy, because the pointer SQLite gives is valid just until `read` is stepped or
            // reset, while the number is also kept in `touched` for the end of the batch. The
            // static bindings below point at this copy, and each is bound anew for the next row
            // before its statement runs.
            const QByteArray dn(reinterpret_cast<const char *>(sqlite3_column_text(read, 1)));
            const double quantity = sqlite3_column_double(read, 3), value = sqlite3_column_double(read, 4);
            sqlite3_bind_text(note, 1, dn.constData(), int(dn.size()), SQLITE_STATIC);
            if (sqlite3_step(note) != SQLITE_ROW)
                qFatal("benchmark: note missing");
            const qint64 h = sqlite3_column_int64(note, 0), market = sqlite3_column_int64(note, 1);
            sqlite3_bind_int64(lines, 1, h);
            // A line of the note that can take the sale, with the units loaded on it.
            struct Fit { qint64 item; double loaded; };
            std::vector<Fit> fitting;
            double loaded = 0;
            // A line fits when crop, grade and pack agree. The variety is selected as well but not
            // compared.
            while (sqlite3_step(lines) == SQLITE_ROW)
                if (sqlite3_column_int64(lines, 2) == sqlite3_column_int64(read, 5)
                    && sqlite3_column_int64(lines, 3) == sqlite3_column_int64(read, 7)
                    && sqlite3_column_int64(lines, 4) == sqlite3_column_int64(read, 8)) {
                    fitting.push_back({sqlite3_column_int64(lines, 0), sqlite3_column_double(lines, 1)});
                    // The total over the fitting lines, by which each line's share is worked out
                    // below.
                    loaded += fitting.back().loaded;
                }
            sqlite3_reset(lines);
            for (const Fit &fit : fitting) {
                // The sale is shared out by units loaded. A row of 50 units worth 500 on lines of
                // 60 and 40 gives 30 and 20 units at a price of 10, so incomes of 300 and 200.
                // When no line fits, `loaded` stays 0 but this division is never reached.
                const double sold = fit.loaded / loaded * quantity, price = value / quantity, income = sold * price;
                double deducted = 0;
                sqlite3_bind_int64(deductions, 1, market);
                sqlite3_bind_int64(deductions, 2, sqlite3_column_int64(read, 5));
                while (sqlite3_step(deductions) == SQLITE_ROW) {
                    // The amount is stored as a whole number of millionths: 7,500,000 is 7.5.
                    const double amount = double(sqlite3_column_int64(deductions, 0)) / 1e6;
                    // Type 1 adds the amount as it is, once for each advice, type 2 takes it as a
                    // percentage of the income, and type 3 takes it for each unit sold. With an
                    // amount of 5, 30 units and an income of 300 they add 5, 15 and 150. Other
                    // types add nothing.
                    switch (sqlite3_column_int(deductions, 2)) {
                    case 1: deducted += amount; break;
                    case 2: deducted += amount / 100 * income; break;
                    case 3: deducted += sold * amount; break;
                    default: break;
                    }
                }
                sqlite3_reset(deductions);
                sqlite3_bind_text(advice, 1, dn.constData(), int(dn.size()), SQLITE_STATIC);
                sqlite3_bind_int64(advice, 2, fit.item);
                sqlite3_bind_int64(advice, 3, sqlite3_column_int64(read, 2));
                sqlite3_bind_int64(advice, 4, sqlite3_column_int64(read, 5));
                sqlite3_bind_int64(advice, 5, sqlite3_column_int64(read, 7));
                sqlite3_bind_int64(advice, 6, sqlite3_column_int64(read, 8));
                sqlite3_bind_double(advice, 7, sold);
                sqlite3_bind_double(advice, 8, price);
                sqlite3_bind_double(advice, 9, income);
                sqlite3_bind_double(advice, 10, deducted);
                step(db, advice);
                sqlite3_reset(advice);
            }
            sqlite3_reset(note);
            // Marked in the same transaction as its advices, so a row is never committed as posted
            // without them, nor they without the mark.
            sqlite3_bind_int64(posted, 1, last);
            step(db, posted);
            sqlite3_reset(posted);
            sqlite3_reset(read);
            // A note is remembered once however many rows of the batch fall on it, so it is summed
            // once per batch. The list holds no more notes than the batch has rows, which keeps
            // this plain search short.
            if (std::find_if(touched.begin(), touched.end(), [h](const auto &t) { return t.first == h; }) == touched.end())
                touched.emplace_back(h, dn);
            // When the batch size is 1 or less, the note is posted again straight after its row.
            // The call that `inBatches` makes at the end of the batch then finds the list empty.
            if (TransferBatchRows <= 1)
                repost();
        }, repost);
        reportFloor(state, start, memory, walPeak, rows);
    }
}
BENCHMARK(Transfer_Floor)->Arg(100000)->Arg(500000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// ---- the clean-up after a Transfer ----

// `rows` staged sales rows, every one posted, as a Transfer leaves them.
void postedRows(const Season &season, int rows)
{
    seasonfiles::stageSales(rows, true);
    rt::test::RawDatabase raw(season.dir.path(), true);
    // All rows are marked, so the clean-up has to leave the table empty, which is what the
    // benchmark's final count checks.
    exec(raw.db(), "UPDATE main.\"QZA91\" SET \"Posted\" = 1");
}

void CleanUp(benchmark::State &state)
{
    // On a worker thread of its own, as the browse runs it, the windows (and the log's sampling)
    // live meanwhile.
    procedurePass(
        state, [&state](const Season &season) { postedRows(season, int(state.range(0))); },
        [] {
            rt::runOnWorkerThread(
                [] {
                    // The staging file is opened, used and closed inside the one worker thread.
                    // `removePostedRows` is not reached when the file cannot be opened.
                    QString error;
                    if (!ACCESS_QzA91().open() || !zrv06::imports::removePostedRows(ACCESS_QzA91(), "A91:Posted",
                                                                                 zrv06::imports::StagedKind::Sales, &error))
                        qFatal("benchmark: %s", qPrintable(error));
                    ACCESS_QzA91().close();
                },
                {});
        },
        "SELECT COUNT(*) FROM main.\"QZA91\"");
}
BENCHMARK(CleanUp)->Arg(100000)->Arg(500000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void CleanUp_Floor(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        Season season;
        postedRows(season, rows);
        season.checkpoint();
        const WorkMemory memory;
        const auto start = Clock::now();
        rt::test::RawDatabase raw(season.dir.path(), true);
        // The rowids are gathered before the first row is deleted, so the scan never runs over a
        // table that is being changed. The cost is eight bytes of memory a row, which counts in
        // the floor's memory.
        std::vector<qint64> doomed;
        sqlite3_stmt *all = raw.prepare("SELECT rowid, \"Posted\" FROM main.\"QZA91\" ORDER BY rowid");
        // The mark is tested here and not in the query, so each row of the table comes back to the
        // program, posted or not.
        while (sqlite3_step(all) == SQLITE_ROW)
            if (sqlite3_column_int(all, 1) != 0)
                doomed.push_back(sqlite3_column_int64(all, 0));
        sqlite3_reset(all);
        sqlite3_stmt *again = raw.prepare("SELECT * FROM main.\"QZA91\" WHERE rowid = ?1");
        sqlite3_stmt *remove = raw.prepare("DELETE FROM main.\"QZA91\" WHERE rowid = ?1");
        // The batches run over the posted rows found. That equals `rows`, by which the rate is
        // reported, because the set-up marked them all.
        const qint64 walPeak = inBatches(season, raw.db(), qint64(doomed.size()), zrv06::imports::CleanUpBatchRows, [&](qint64 r) {
            sqlite3_bind_int64(again, 1, doomed[size_t(r)]);
            if (sqlite3_step(again) != SQLITE_ROW)
                qFatal("benchmark: row missing");
            sqlite3_reset(again);
            sqlite3_bind_int64(remove, 1, doomed[size_t(r)]);
            step(raw.db(), remove);
            sqlite3_reset(remove);
        });
        reportFloor(state, start, memory, walPeak, rows);
    }
}
BENCHMARK(CleanUp_Floor)->Arg(100000)->Arg(500000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// ---- the payment file's linking and Transfer ----

constexpr int PaymentBatchRows = zrv06::imports::PaymentBatchRows;

// The default accounts of every kind, as the linking form leaves them.
void paymentDefaults(const Season &season)
{
    (void)onProcedureThread(season, [] {
        // The defaults are written on a procedure thread like the passes themselves. The
        // measurements returned are dropped, as this belongs to the set-up.
        if (!ACCESS_QzA94().open())
            qFatal("benchmark: no defaults file");
        QzA94Record defaults = zrv06::imports::readDefaults();
        // The pointers lead into `defaults` itself, so writing through them changes the record
        // that is stored below.
        for (char *code : zrv06::imports::defaultAccounts(defaults)) {
            // A code takes four characters, filled up with blanks and without a closing zero: "12"
            // becomes "12" and two blanks. The account's code must therefore be no longer than
            // four.
            std::memset(code, ' ', 4);
            std::memcpy(code, seasonfiles::PaymentAccount, std::strlen(seasonfiles::PaymentAccount));
        }
        if (!zrv06::imports::writeDefaults(defaults))
            qFatal("benchmark: the defaults were not stored");
        ACCESS_QzA94().close();
    });
}

// The order matters twice: the same index names the matching VAT column in the next table, and it
// is the position of the default code among the first nine columns of QZA94.
const char *const PaymentCodes[] = {"OrvaSalesAcc", "OrvaLevyAcc", "OrvaDuesAcc", "OrvaCommissionAcc", "OrvaBankChargesAcc",
                                    "OrvaFloorChargesAcc", "OrvaColdStorageAcc", "OrvaTransportAcc", "OrvaOtherDeductionsAcc"};
// The last name is spelled as the table's column is, so it must stay that way here and in the
// payment Transfer's floor.
const char *const PaymentVatCodes[] = {"VatCode", "LevyVatCode", "DuesVatCode", "CommissionVatCode", "BankChargesVatCode",
                                       "FloorChargesVatCode", "ColdStorageVatCode", "TransportVatCode", "OtherDeductionsVayCode"};

void PaymentMap(benchmark::State &state)
{
    procedurePass(
        state,
        [&state](const Season &season) {
            // The lines are staged without their links, and the defaults are stored after them. A
            // sales account number still 0 when the pass is over means a line that was not linked.
            seasonfiles::stagePayments(int(state.range(0)), false);
            paymentDefaults(season);
        },
        [] { UPDATEPAYMENTS(); }, "SELECT COUNT(*) FROM main.\"QZA93\" WHERE \"OrvaSalesAccNo\" = 0");
}
BENCHMARK(PaymentMap)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void PaymentMap_Floor(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        Season season;
        seasonfiles::stagePayments(rows, false);
        paymentDefaults(season);
        season.checkpoint();
        const WorkMemory memory;
        const auto start = Clock::now();
        rt::test::RawDatabase raw(season.dir.path(), true);
        QByteArray columns, sets;
        for (int k = 0; k < 9; ++k) {
            columns += QByteArray(", \"") + PaymentCodes[k] + '"';
            // Code k goes to parameter k + 1 and its VAT code to k + 10. The nine pairs use ?1 to
            // ?18, the first pair ?1 and ?10, the last ?9 and ?18. That leaves ?19 for the sales
            // account's number and ?20 for the rowid.
            sets += QByteArray(k ? ", " : "") + '"' + PaymentCodes[k] + "\" = ?" + QByteArray::number(k + 1) + ", \""
                    + PaymentVatCodes[k] + "\" = ?" + QByteArray::number(k + 10);
        }
        sqlite3_stmt *read = raw.prepare("SELECT *, rowid FROM main.\"QZA93\" WHERE rowid > ?1 ORDER BY rowid LIMIT 1");
        // The rowid is selected behind all the table's columns, so it is the last one however many
        // there are.
        const int rowidColumn = sqlite3_column_count(read) - 1;
        int codeColumn[9];
        // The codes are found by name, since their places in the table are not fixed here. An
        // entry is set when its name is met, so each name in `PaymentCodes` must be a column of
        // the table.
        for (int k = 0; k < 9; ++k)
            for (int c = 0; c < rowidColumn; ++c)
                if (qstrcmp(sqlite3_column_name(read, c), PaymentCodes[k]) == 0)
                    codeColumn[k] = c;
        sqlite3_stmt *defaults = raw.prepare("SELECT * FROM main.\"QZA94\" ORDER BY rowid LIMIT 1");
        sqlite3_stmt *account = raw.prepare("SELECT \"AccNumber\", \"VatCode\" FROM main.\"MRACCS\""
                                            " WHERE \"AccCode\" = ?1 COLLATE ORVA_NOCASE ORDER BY rowid LIMIT 1");
        // The joined text is a temporary that lives to the end of this statement, which is long
        // enough for the text to be compiled.
        sqlite3_stmt *write =
            raw.prepare(("UPDATE main.\"QZA93\" SET " + sets + ", \"OrvaSalesAccNo\" = ?19 WHERE rowid = ?20").constData());
        qint64 last = 0;
        QByteArray given[9];
        const qint64 walPeak = inBatches(season, raw.db(), rows, PaymentBatchRows, [&](qint64 r) {
            // The defaults are read afresh for the first line of each batch, inside the
            // transaction that uses them, and serve the rest of that batch.
            if (r % PaymentBatchRows == 0) {
                if (sqlite3_step(defaults) != SQLITE_ROW)
                    qFatal("benchmark: no defaults");
                // Copied, because the texts are no longer valid once the statement is reset.
                for (int k = 0; k < 9; ++k)
                    given[k] = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(defaults, k)));
                sqlite3_reset(defaults);
            }
            sqlite3_bind_int64(read, 1, last);
            if (sqlite3_step(read) != SQLITE_ROW)
                qFatal("benchmark: line missing");
            last = sqlite3_column_int64(read, rowidColumn);
            for (int k = 0; k < 9; ++k) {
                // A code the line already carries is kept. One that is empty or all blanks takes
                // the default for its kind.
                QByteArray code(reinterpret_cast<const char *>(sqlite3_column_text(read, codeColumn[k])));
                if (code.trimmed().isEmpty())
                    code = given[k];
                sqlite3_bind_text(account, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
                const bool found = sqlite3_step(account) == SQLITE_ROW;
                // The code must be copied here: `write` is stepped after the loop, when this
                // `code` no longer exists.
                sqlite3_bind_text(write, k + 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
                // The VAT code comes from the account. When no account has the code, the VAT code
                // is stored empty and the code itself is written all the same.
                if (found)
                    sqlite3_bind_value(write, k + 10, sqlite3_column_value(account, 1));
                else
                    sqlite3_bind_text(write, k + 10, "", 0, SQLITE_STATIC);
                // Of the nine accounts just the sales account has its number stored on the line,
                // and 0 stands for an account not found.
                if (k == 0)
                    sqlite3_bind_int64(write, 19, found ? sqlite3_column_int64(account, 0) : 0);
                sqlite3_reset(account);
            }
            sqlite3_bind_int64(write, 20, last);
            step(raw.db(), write);
            sqlite3_reset(write);
            sqlite3_reset(read);
        });
        reportFloor(state, start, memory, walPeak, rows);
    }
}
BENCHMARK(PaymentMap_Floor)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Linked payment lines, 25 to a note, and their notes.
void linkedPayments(int rows)
{
    // The notes are written for the same number of rows as the payment lines, which then carry
    // their note numbers and accounts (`true`).
    seasonfiles::writeSalesNotes(rows);
    seasonfiles::stagePayments(rows, true);
}

void PaymentTransfer(benchmark::State &state)
{
    // The second half of the condition is the same for every line. With 100,000 lines and 99,999
    // payment headers it holds for all of them, so the count is 100,000 and the run fails. Each
    // line must thus be posted and have a header of its own.
    procedurePass(
        state, [&state](const Season &) { linkedPayments(int(state.range(0))); }, [] { TRANSFERPAYDATA(); },
        "SELECT COUNT(*) FROM main.\"QZA93\" WHERE \"Posted\" = 0 OR (SELECT COUNT(*) FROM main.\"MRPAYH\") != "
        "(SELECT COUNT(*) FROM main.\"QZA93\")");
}
BENCHMARK(PaymentTransfer)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void PaymentTransfer_Floor(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        Season season;
        linkedPayments(rows);
        // The record driver makes the three tables for headers, details and costs, so that the
        // plain INSERTs below find them.
        for (const zrv01::FileId id : {zrv01::FileId::MrPayH, zrv01::FileId::MrPayD, zrv01::FileId::MrPayC}) {
            rt::RecordFile f(zrv01::fileDecl(id));
            if (!f.open())
                qFatal("benchmark: no payment files");
        }
        season.checkpoint();
        const WorkMemory memory;
        const auto start = Clock::now();
        rt::test::RawDatabase raw(season.dir.path(), true);
        sqlite3 *db = raw.db();
        // Each kind gives the columns of its amount, its VAT, its VAT code and its account code,
        // in that order. Kind k begins at column 8 + 4k of the line read, so Dues (k = 1) takes
        // columns 12 to 15. The code below relies on this order.
        static const char *const kinds[][4] = {
            {"Levy", "LevyVat", "LevyVatCode", "OrvaLevyAcc"},
            {"Dues", "DuesVat", "DuesVatCode", "OrvaDuesAcc"},
            {"Commission", "CommissionVat", "CommissionVatCode", "OrvaCommissionAcc"},
            {"BankCharges", "BankChargesVat", "BankChargesVatCode", "OrvaBankChargesAcc"},
            {"FloorCharges", "FloorChargesVat", "FloorChargesVatCode", "OrvaFloorChargesAcc"},
            {"ColdStorage", "ColdStorageVat", "ColdStorageVatCode", "OrvaColdStorageAcc"},
            {"Transport", "TransportVat", "TransportVatCode", "OrvaTransportAcc"},
            {"OtherDeductions", "OtherDeductionsVat", "OtherDeductionsVayCode", "OrvaOtherDeductionsAcc"}};
        QByteArray kindColumns;
        for (const auto &k : kinds)
            for (const char *c : k)
                kindColumns += QByteArray(", \"") + c + '"';
        // Columns 0-7, then four per kind from 8.
        const QByteArray readLine = "SELECT rowid, \"OrvaDeliveryNo\", \"StdDatePay\", \"GrossSales\", \"NettSales\", \"Vat\","
                                    " \"OrvaSalesAccNo\", \"Posted\""
                                    + kindColumns + " FROM main.\"QZA93\" WHERE rowid > ?1 ORDER BY rowid LIMIT 1";
        sqlite3_stmt *read = raw.prepare(readLine.constData());
        sqlite3_stmt *note = raw.prepare("SELECT rowid, \"AgentNumber\", \"TotalSales\", \"TotalPaid\", \"ProvDeductions\","
                                         " \"UnitsLoaded\", \"UnitsDestroyed\", \"UnitsSold\", \"IsExport\" FROM main.\"MRDELNH\""
                                         " WHERE \"DNNumber\" = ?1 COLLATE ORVA_NOCASE ORDER BY rowid LIMIT 1");
        sqlite3_stmt *highest = raw.prepare("SELECT \"PayAutoNumber\" FROM main.\"MRPAYH\" ORDER BY \"PayAutoNumber\" DESC LIMIT 1");
        // ?6 is used twice: the nett amount goes into both the total paid and the nett income.
        sqlite3_stmt *header = raw.prepare(
            "INSERT INTO main.\"MRPAYH\" (\"PayAutoNumber\", \"AgentNumber\", \"DatePaid\", \"Reference\", \"GrossAmount\","
            " \"TotalPaid\", \"NettIncome\", \"AccNumber\", \"VatAmount\", \"VatPaid\", \"TotalAdjustments\")"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7, ?8, ?9, ?10)");
        sqlite3_stmt *paid = raw.prepare("UPDATE main.\"MRDELNH\" SET \"TotalPaid\" = ?1, \"TotalOutstanding\" = ?2,"
                                         " \"Complete\" = ?3 WHERE rowid = ?4");
        sqlite3_stmt *detail = raw.prepare(
            "INSERT INTO main.\"MRPAYD\" (\"PayAutoNumber\", \"DnNumber\", \"AccNumber\", \"AmountPaid\", \"VatAmount\","
            " \"NettAmount\") VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        sqlite3_stmt *account = raw.prepare("SELECT \"AccNumber\" FROM main.\"MRACCS\" WHERE \"AccCode\" = ?1 COLLATE ORVA_NOCASE"
                                            " ORDER BY rowid LIMIT 1");
        sqlite3_stmt *cost = raw.prepare(
            "INSERT INTO main.\"MRPAYC\" (\"PayAutoNumber\", \"DnNumber\", \"AccNumber\", \"CostAmount\", \"VatCode\", \"VatPart\","
            " \"TranDate\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        sqlite3_stmt *posted = raw.prepare("UPDATE main.\"QZA93\" SET \"Posted\" = 1 WHERE rowid = ?1");
        // Turns a stored whole number of hundredths into an amount: 12345 is 123.45.
        const auto money = [](sqlite3_stmt *q, int column) { return double(sqlite3_column_int64(q, column)) / 100; };
        qint64 last = 0;
        const qint64 walPeak = inBatches(season, db, rows, PaymentBatchRows, [&](qint64) {
            sqlite3_bind_int64(read, 1, last);
            // A line already posted stops the floor as a missing one does, since the set-up leaves
            // none.
            if (sqlite3_step(read) != SQLITE_ROW || sqlite3_column_int(read, 7) != 0)
                qFatal("benchmark: line missing");
            last = sqlite3_column_int64(read, 0);
            const QByteArray dn(reinterpret_cast<const char *>(sqlite3_column_text(read, 1)));
            // Leaves the statement standing on the note's row, so that the caller can read its
            // columns. The caller must reset it before the next fetch.
            const auto fetchNote = [&] {
                sqlite3_bind_text(note, 1, dn.constData(), int(dn.size()), SQLITE_STATIC);
                if (sqlite3_step(note) != SQLITE_ROW)
                    qFatal("benchmark: note missing");
            };
            fetchNote();
            const qint64 agent = sqlite3_column_int64(note, 1);
            sqlite3_reset(note);
            // The next number is one above the highest in use, or 1 in an empty table. It is read
            // again for each line, and the write lock taken at the start of the batch keeps
            // another connection from taking the same number.
            const qint64 number = sqlite3_step(highest) == SQLITE_ROW ? sqlite3_column_int64(highest, 0) + 1 : 1;
            sqlite3_reset(highest);
            const double gross = money(read, 3), nett = money(read, 4), vat = money(read, 5);
            // The VAT on the eight deductions together, without the VAT on the sales, which is in
            // `vat`.
            double vatPaid = 0;
            for (int k = 0; k < 8; ++k)
                vatPaid += money(read, 8 + 4 * k + 1);
            // What went off between gross and nett apart from the VAT: a gross of 1000, a nett of
            // 850 and VAT of 20 leave 130.
            const double adjustments = gross - nett - vatPaid;
            sqlite3_bind_int64(header, 1, number);
            sqlite3_bind_int64(header, 2, agent);
            sqlite3_bind_int64(header, 3, sqlite3_column_int64(read, 2));
            sqlite3_bind_text(header, 4, dn.constData(), int(dn.size()), SQLITE_STATIC);
            sqlite3_bind_double(header, 5, gross);
            sqlite3_bind_double(header, 6, nett);
            sqlite3_bind_int64(header, 7, sqlite3_column_int64(read, 6));
            sqlite3_bind_double(header, 8, vat);
            sqlite3_bind_double(header, 9, vatPaid);
            sqlite3_bind_double(header, 10, adjustments);
            step(db, header);
            sqlite3_reset(header);
            // The detail posted to its note: its paid total, outstanding amount and completion.
            fetchNote();
            // Read from the note again for each line, so it includes what the earlier lines of the
            // same note, up to 24 of them, have already paid.
            const double totalPaid = sqlite3_column_double(note, 3) + gross;
            const double outstanding = sqlite3_column_double(note, 2) - totalPaid - sqlite3_column_double(note, 4);
            const double units = sqlite3_column_double(note, 5) - sqlite3_column_double(note, 6) - sqlite3_column_double(note, 7);
            sqlite3_bind_double(paid, 1, totalPaid);
            sqlite3_bind_int64(paid, 2, qint64(outstanding * 100));
            // A note is complete when nothing is outstanding and no loaded unit is unaccounted
            // for. Sales of 5000 with 4000 paid and deductions of 1000 leave 0, and 100 loaded
            // with 10 destroyed and 90 sold leave 0. Both must be exactly zero.
            sqlite3_bind_int(paid, 3, outstanding == 0 && units == 0 ? 1 : 0);
            sqlite3_bind_int64(paid, 4, sqlite3_column_int64(note, 0));
            // The reset comes after the last use of the note's columns, the rowid bound just
            // above, and before the update of the same table.
            sqlite3_reset(note);
            step(db, paid);
            sqlite3_reset(paid);
            sqlite3_bind_int64(detail, 1, number);
            sqlite3_bind_text(detail, 2, dn.constData(), int(dn.size()), SQLITE_STATIC);
            sqlite3_bind_int64(detail, 3, sqlite3_column_int64(read, 6));
            sqlite3_bind_double(detail, 4, gross);
            sqlite3_bind_int64(detail, 5, sqlite3_column_int64(read, 5));
            // This comes back to the nett amount: 1000 less 130 less 20 is 850.
            sqlite3_bind_double(detail, 6, gross - adjustments - vatPaid);
            step(db, detail);
            sqlite3_reset(detail);
            for (int k = 0; k < 8; ++k) {
                // A deduction of zero gets no cost line, so a payment line yields between none and
                // eight of them.
                const double amount = money(read, 8 + 4 * k);
                if (amount == 0)
                    continue;
                sqlite3_bind_value(account, 1, sqlite3_column_value(read, 8 + 4 * k + 3));
                // A cost whose account code is not found is still written, with account number 0.
                const qint64 accountNumber = sqlite3_step(account) == SQLITE_ROW ? sqlite3_column_int64(account, 0) : 0;
                sqlite3_reset(account);
                sqlite3_bind_int64(cost, 1, number);
                sqlite3_bind_text(cost, 2, dn.constData(), int(dn.size()), SQLITE_STATIC);
                sqlite3_bind_int64(cost, 3, accountNumber);
                sqlite3_bind_double(cost, 4, amount);
                sqlite3_bind_value(cost, 5, sqlite3_column_value(read, 8 + 4 * k + 2));
                sqlite3_bind_double(cost, 6, money(read, 8 + 4 * k + 1));
                sqlite3_bind_int64(cost, 7, sqlite3_column_int64(read, 2));
                step(db, cost);
                sqlite3_reset(cost);
            }
            sqlite3_bind_int64(posted, 1, last);
            step(db, posted);
            sqlite3_reset(posted);
            sqlite3_reset(read);
        });
        reportFloor(state, start, memory, walPeak, rows);
    }
}
BENCHMARK(PaymentTransfer_Floor)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// ---- the browse ----

void BrowseOpens(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        Season season;
        seasonfiles::stageSales(rows, true);
        season.checkpoint();
        rt::Window *browse = nullptr;
        // The browse is made on its own thread by the program, so the hook is how the benchmark
        // gets hold of the window. Windows of other procedures are passed over.
        rt::Window::addGlobalAfterOpenHook([&browse](rt::Window &w) {
            if (w.procedureName() == QLatin1String("ImportVuvuVad"))
                browse = &w;
        });
        bool ended = false;
        const WorkMemory memory;
        const auto start = Clock::now();
        (void)rt::ProcedureThreads::start([&] {
            // Returns when the window has been closed. The pointer is cleared straight after, as
            // the window is not to be used any more.
            IMPORTVUVUVAD();
            browse = nullptr;
            ended = true;
        });
        // The measured end: the window is open and its first list holds a row. The event loop has
        // to turn meanwhile for the window to get there.
        while (!(browse && browse->isOpen() && browse->rowCount(1) > 0))
            QCoreApplication::processEvents();
        Run run;
        // Taken before the window is asked to close, so closing it is not timed. The log is not
        // watched in this benchmark, and its peak is reported as 0.
        run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        run.ended(memory);
        // Posted to the window as an event, not called directly, since the window runs on its own
        // procedure thread.
        browse->post(rt::Event::CloseWindow);
        // The procedure refers to variables of this turn of the loop and uses the season's data
        // set, so it must have ended before they go.
        while (!ended)
            QCoreApplication::processEvents();
        report(state, run, rows);
    }
}
BENCHMARK(BrowseOpens)->Arg(100000)->Arg(500000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- payment lines imported before ----

// The search for the lines of a payment file that were imported before (staged, or paid), over
// a file of N lines none of which was: each line is looked for once in the data set and once
// among the lines before it in the file.
void PaymentSearch(benchmark::State &state)
{
    const int lines = int(state.range(0));
    for (auto _ : state) {
        Season season;
        QStringList file;
        // The lines are made in memory, so neither writing nor reading a file is part of the
        // search measured.
        for (int i = 0; i < lines; ++i)
            file << QString::fromLatin1(seasonfiles::paymentLine(i));
        zrv06::imports::KnownLines known;
        const Run run = onProcedureThread(season, [&] {
            known = zrv06::imports::paymentLinesImportedBefore(zrv06::imports::MarketService::TechnoFresh, file);
        });
        // The right answer is known: each line is readable, none was imported before and none
        // repeats another in the file. Anything else means that the search did different work from
        // the one to be measured.
        if (!known.error.isEmpty() || known.readable != lines || !known.lines.isEmpty() || !known.repeated.isEmpty())
            state.SkipWithError("the search went wrong");
        report(state, run, lines);
    }
}
BENCHMARK(PaymentSearch)->Arg(20000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- pallets ----

void Pallets(benchmark::State &state)
{
    const int pallets = int(state.range(0));
    for (auto _ : state) {
        Season season;
        const QString path = QDir::current().filePath(QStringLiteral("pallets.csv"));
        seasonfiles::writePalletFile(path, pallets);
        season.checkpoint();
        zrv06::imports::ReaderRun result;
        qint64 walPeak = 0;
        Run run = onProcedureThread(season, [&] {
            result = zrv06::imports::importReaderFile(zrv06::imports::palletReader(), path, onWorkerThread(season, &walPeak));
        });
        run.walPeak = std::max(run.walPeak, walPeak);
        // One note line is expected for each pallet, so the lines are counted besides asking how
        // the import ended.
        if (result.end != zrv06::imports::ReaderEnd::Imported
            || count(season, "SELECT COUNT(*) FROM main.\"MRDELND\"") != pallets)
            state.SkipWithError(qPrintable(result.message.left(300)));
        report(state, run, pallets);
        // ORVA_PALLETS_KEEP=<file>: the data set as the run left it, for comparing what two
        // builds wrote (e.g. sqlite3 <file> .dump).
        if (const QString keep = qEnvironmentVariable("ORVA_PALLETS_KEEP"); !keep.isEmpty()) {
            // Moves the log into the database file, because the one file copied next would
            // otherwise lack whatever was still in the log.
            season.checkpoint();
            // `QFile::copy` does not replace a file that exists, so the copy of an earlier run
            // goes first.
            QFile::remove(keep);
            if (!QFile::copy(season.database(), keep))
                state.SkipWithError("the data set could not be kept");
        }
    }
}
BENCHMARK(Pallets)->Arg(50000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The pallet floor's work: the pallets, contents, notes and lines of the file at `path` written by
// plain statements in one transaction over `raw` (a function of its own, for counting its
// instructions).
[[gnu::noinline]] void writePalletsByStatements(rt::test::RawDatabase &raw, const QString &path)
{
    // The four tables must exist already. The work takes two passes, as the second links pallets
    // that the first has stored: first each pallet with its contents, then its note, its line and
    // its mark. Both are in one transaction.
    sqlite3 *db = raw.db();
    // Parameters 1 to 7 mean the same here as in `content`, which lets one loop bind both. The
    // pallet starts without note or line numbers and with mark 3; `mark` fills in the numbers and
    // sets 2 once it is placed.
    sqlite3_stmt *pallet = raw.prepare(
        "INSERT INTO main.\"MRPALLET\" (\"PalletNumber\", \"LandCode\", \"FarmNumber\", \"StoreCode\", \"CropCode\","
        " \"VarietyCode\", \"GradeCode\", \"PackCode\", \"CountCode\", \"Cartons\", \"DatePacked\", \"HAutoNumber\","
        " \"ItemAutoNumber\", \"MixedPallet\", \"MarkRecord\", \"DelNNumber\", \"AgentCode\", \"MarkCode\", \"OrderNumber\","
        " \"TransportCode\", \"VehRegistration\") VALUES (?1, ?2, 1, '', ?3, ?4, ?5, ?6, '', ?7, ?8, 0, 0, 0, 3, ?9, ?10, ?11,"
        " ?12, ?13, ?14)");
    sqlite3_stmt *content = raw.prepare(
        "INSERT INTO main.\"MRPALLC\" (\"PalletNumber\", \"LandCode\", \"FarmNumber\", \"StoreCode\", \"CropCode\","
        " \"VarietyCode\", \"GradeCode\", \"PackCode\", \"CountCode\", \"Cartons\") VALUES (?1, ?2, 1, '', ?3, ?4, ?5, ?6, '', ?7)");
    sqlite3_stmt *findNote = raw.prepare("SELECT \"HAutoNumber\" FROM main.\"MRDELNH\" WHERE \"DNNumber\" = ?1"
                                         " COLLATE ORVA_NOCASE ORDER BY rowid LIMIT 1");
    sqlite3_stmt *addNote = raw.prepare("INSERT INTO main.\"MRDELNH\" (\"DNNumber\", \"DNDate\", \"HAutoNumber\", \"IsExport\")"
                                        " VALUES (?1, ?2, ?3, 1)");
    // The transport cost and its VAT are worked out from the cartons in the statement itself: 80
    // cartons give 160 and 24.
    sqlite3_stmt *addLine = raw.prepare(
        "INSERT INTO main.\"MRDELND\" (\"DNNumber\", \"HAutoNumber\", \"ItemAutoNumber\", \"QtyLoaded\", \"PalletNo\","
        " \"TransportCosts\", \"TransportVAT\") VALUES (?1, ?2, ?3, ?4, ?5, ?4 * 2.0, ?4 * 0.3)");
    sqlite3_stmt *mark = raw.prepare("UPDATE main.\"MRPALLET\" SET \"MarkRecord\" = 2, \"HAutoNumber\" = ?1,"
                                     " \"ItemAutoNumber\" = ?2 WHERE \"PalletNumber\" = ?3 COLLATE ORVA_NOCASE");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("benchmark: no file");
    QList<QByteArray> lines = f.readAll().split('\n');
    // The first line holds no pallet. There is one to remove even for an empty file, because
    // splitting an empty text gives one empty piece.
    lines.removeFirst();
    // What the second pass needs of a pallet, kept so that the file is not split twice.
    struct Read { QByteArray number, note; qint64 cartons; };
    std::vector<Read> read;
    exec(db, "BEGIN IMMEDIATE");
    for (const QByteArray &l : lines) {
        const QList<QByteArray> c = l.trimmed().split(',');
        // 67 is the highest column used below. Shorter lines are passed over, among them the empty
        // piece behind the file's last line end.
        if (c.size() < 67)
            continue;
        // Columns are counted from 1 here, and the first and last characters, the quotes, are cut
        // off: "DN1" in quotes in column 4 is `value(4)` and gives DN1.
        const auto value = [&](int column) { return c.value(column - 1).mid(1, c.value(column - 1).size() - 2); };
        const auto text = [](sqlite3_stmt *q, int param, const QByteArray &v) {
            sqlite3_bind_text(q, param, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        };
        // The pallet's number is kept without its first three characters, so "ABC123" becomes
        // "123". Cartons that are no number count as 0.
        Read r{value(1).mid(3), value(4), value(24).toLongLong()};
        for (sqlite3_stmt *q : {pallet, content}) {
            text(q, 1, r.number);
            text(q, 2, value(67));
            text(q, 3, value(12));
            text(q, 4, value(13));
            // The grade comes from column 15 and the pack, bound next, from column 14, so the two
            // are not in the file's order.
            text(q, 5, value(15));
            text(q, 6, value(14));
            sqlite3_bind_int64(q, 7, r.cartons);
        }
        // The date packed is stored as 0; the floor does not convert the file's date.
        sqlite3_bind_int(pallet, 8, 0);
        text(pallet, 9, r.note);
        text(pallet, 10, value(9));
        text(pallet, 11, value(17));
        text(pallet, 12, value(41));
        text(pallet, 13, value(44));
        text(pallet, 14, value(45));
        step(db, pallet);
        sqlite3_reset(pallet);
        step(db, content);
        sqlite3_reset(content);
        read.push_back(std::move(r));
    }
    // Both numberings start at 1, so the function expects tables of notes and lines that are
    // empty.
    qint64 notes = 0, items = 0;
    for (const Read &r : read) {
        sqlite3_bind_text(findNote, 1, r.note.constData(), int(r.note.size()), SQLITE_STATIC);
        // The first pallet of a note adds the note and later ones find it. Pallets on notes A, A
        // and B get the note numbers 1, 1 and 2 and the line numbers 1, 2 and 3.
        qint64 h = 0;
        if (sqlite3_step(findNote) == SQLITE_ROW) {
            h = sqlite3_column_int64(findNote, 0);
        } else {
            h = ++notes;
            sqlite3_bind_text(addNote, 1, r.note.constData(), int(r.note.size()), SQLITE_STATIC);
            sqlite3_bind_int(addNote, 2, 0);
            sqlite3_bind_int64(addNote, 3, h);
            step(db, addNote);
            sqlite3_reset(addNote);
        }
        sqlite3_reset(findNote);
        sqlite3_bind_text(addLine, 1, r.note.constData(), int(r.note.size()), SQLITE_STATIC);
        sqlite3_bind_int64(addLine, 2, h);
        // Raised once for each pallet. The same number goes into the pallet's mark below, which
        // ties the pallet to its line.
        sqlite3_bind_int64(addLine, 3, ++items);
        sqlite3_bind_int64(addLine, 4, r.cartons);
        sqlite3_bind_text(addLine, 5, r.number.constData(), int(r.number.size()), SQLITE_STATIC);
        step(db, addLine);
        sqlite3_reset(addLine);
        sqlite3_bind_int64(mark, 1, h);
        sqlite3_bind_int64(mark, 2, items);
        sqlite3_bind_text(mark, 3, r.number.constData(), int(r.number.size()), SQLITE_STATIC);
        step(db, mark);
        sqlite3_reset(mark);
    }
    exec(db, "COMMIT");
}

void Pallets_Floor(benchmark::State &state)
{
    const int pallets = int(state.range(0));
    for (auto _ : state) {
        Season season;
        const QString path = QDir::current().filePath(QStringLiteral("pallets.csv"));
        seasonfiles::writePalletFile(path, pallets);
        // The record driver makes the four tables, with their keys, before the clock starts.
        for (const zrv01::FileId id : {zrv01::FileId::MrPallet, zrv01::FileId::MrPallC, zrv01::FileId::MrDelNH,
                                       zrv01::FileId::MrDelND}) {
            rt::RecordFile f(zrv01::fileDecl(id));
            if (!f.open())
                qFatal("benchmark: no pallet files");
        }
        season.checkpoint();
        const WorkMemory memory;
        const auto start = Clock::now();
        rt::test::RawDatabase raw(season.dir.path(), true);
        writePalletsByStatements(raw, path);
        reportFloor(state, start, memory, fileSize(season.wal()), pallets);
    }
}
BENCHMARK(Pallets_Floor)->Arg(50000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the QApplication is made, since that is when Qt chooses its platform. The
    // windows then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    rt::ds_CloseTables();
    // Gives the user rights for the two import procedures by name. The object lives to the end of
    // `main`, so the user stays logged in through all runs.
    rt::test::LoggedInUser user({{QStringLiteral("ImportVuvuVad"), QStringLiteral("1111")},
                                 {QStringLiteral("PallTrackImport"), QStringLiteral("1")}});
    // Takes the library's own options out of the arguments, so that whatever is left after it is
    // unknown and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The benchmarks run on this thread, the one that made the application, which is why their
    // waiting loops can turn the event loop themselves.
    benchmark::RunSpecifiedBenchmarks();
    // The procedure threads are ended while the application and the logged-in user still exist.
    rt::ProcedureThreads::shutdown(0);
    return 0;
}
