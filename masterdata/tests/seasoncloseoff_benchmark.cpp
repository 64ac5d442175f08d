// The season close-off over a large data set: notes with ten lines each, an advice per line, and
// a payment with a line and a cost per note, all closed off for their crop. Reports the run's
// time and the growth of the process's resident memory during the run (its peak is reset before
// the run), which must not follow the number of lines. Its floor does the same work through
// plain SQLite: a statement per record as the run writes them.
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>
#include <fstream>
#include <string>

#include <QDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "masterdata/seasoncloseoff.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/testsupport/tempdir.h"
#include "rawsql.h"

namespace {

using zrv01::FileId;

// kB of the process's resident set: now ("VmRSS") or its peak ("VmHWM").
long statusKb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // A line holds the field name with a colon, blanks, the number and "kB". rfind(field, 0)
    // matches at the start of the line only; the substring skips the name and one character more,
    // and std::stol passes over leading blanks and stops before the unit. Without such a line the
    // result is -1.
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field) + 1));
    return -1;
}

void resetPeak()
{
    // Writing 5 to clear_refs makes Linux set the peak resident size back to the present size. The
    // temporary stream closes at the end of the statement, so the write is done before the caller
    // reads the status.
    std::ofstream("/proc/self/clear_refs") << "5";
}

template<typename Record>
struct Writer
{
    // clearBuffer() puts rec into the file's empty state, which blank keeps; build() copies it
    // back before filling a record, so nothing carries over from the one before. rec is declared
    // ahead of file, so it exists before file is given its address and outlives it.
    explicit Writer(FileId id) : file(zrv01::fileDecl(id), &rec) { (void)file.open(); file.clearBuffer(); blank = rec; }
    Record rec{};
    Record blank{};
    rt::RecordFile file;
    void add() { (void)file.add(); }
};

void build(int notes, int linesPerNote)
{
    Writer<MrDelNHRecord> h(FileId::MrDelNH);
    Writer<MrDelNDRecord> d(FileId::MrDelND);
    Writer<MrSAdvRecord> a(FileId::MrSAdv);
    Writer<MrPayHRecord> ph(FileId::MrPayH);
    Writer<MrPayDRecord> pd(FileId::MrPayD);
    Writer<MrPayCRecord> pc(FileId::MrPayC);
    rt::Transaction t;
    (void)t.begin(5, {&h.file, &d.file, &a.file, &ph.file, &pd.file, &pc.file});
    // Runs on over all the notes instead of starting again for a new one: it ties an advice to its
    // line, and the deletes by ItemAutoNumber would otherwise reach other notes' lines. 100,000
    // notes of ten lines end at 1,000,000.
    qint32 item = 0;
    for (int n = 1; n <= notes; ++n) {
        char dn[11];
        // Ten characters, padded with blanks on the right: note 42 gives "42" and eight blanks.
        // The eleventh byte is the terminator, which the ten-byte copies below leave out.
        std::snprintf(dn, sizeof dn, "%-10d", n);
        h.rec = h.blank;
        h.rec.HAutoNumber = quint32(n);
        std::memcpy(h.rec.DNNumber, dn, 10);
        // Gives days 80000 to 80099, all within the 80000 to 80100 that both benchmarks select, so
        // no note falls outside the season.
        h.rec.DNDate = 80000 + n % 100;
        h.rec.AgentNumber = quint32(n % 50 + 1);
        h.add();
        for (int l = 0; l < linesPerNote; ++l) {
            d.rec = d.blank;
            d.rec.HAutoNumber = quint32(n);
            d.rec.ItemAutoNumber = ++item;
            d.rec.CropNumber = 1;
            // The remainders by 5 and by 3 give a note's ten lines ten different pairs of land and
            // grade. With 50 agents, one crop and one pack, the lines fall into 500 history groups
            // for 10,000 notes and for 100,000 alike, so the lines grow and the groups do not.
            d.rec.LandNumber = quint32(11 + l % 5);
            d.rec.GradeNumber = quint32(1 + l % 3);
            d.rec.PackNumber = 1;
            d.rec.QtyLoaded = d.rec.QtySold = 10;
            d.rec.SalesIncome = 25.5;
            d.add();
            a.rec = a.blank;
            a.rec.ItemAutoNumber = item;
            a.add();
        }
        ph.rec = ph.blank;
        ph.rec.PayAutoNumber = n;
        ph.add();
        pd.rec = pd.blank;
        pd.rec.PayAutoNumber = n;
        std::memcpy(pd.rec.DnNumber, dn, 10);
        // Ten lines of 25.50 come to 255, so the payment equals the note's sales income.
        pd.rec.AmountPaid = 255;
        pd.add();
        pc.rec = pc.blank;
        pc.rec.PayAutoNumber = n;
        std::memcpy(pc.rec.DnNumber, dn, 10);
        pc.rec.CostAmount = 12;
        pc.add();
    }
    (void)t.commit();
}

constexpr int LinesPerNote = 10;

// The benchmark's data set of `notes` notes in a folder of its own, the current folder while it
// lives.
struct CloseOffSet
{
    explicit CloseOffSet(int notes)
    {
        // The record files are opened from their declarations with no folder given, so the current
        // folder must change before build() runs. The initialiser of previous has already run by
        // then and holds the folder to go back to.
        QDir::setCurrent(dir.path());
        build(notes, LinesPerNote);
    }
    ~CloseOffSet() { QDir::setCurrent(previous); }
    CloseOffSet(const CloseOffSet &) = delete;
    CloseOffSet &operator=(const CloseOffSet &) = delete;
    rt::test::TempDir dir;
    const QString previous = QDir::currentPath();
};

void CloseOffByCrop(benchmark::State &state)
{
    const int notes = int(state.range(0));
    const CloseOffSet set(notes);
    long before = 0, peak = 0;
    zrv04::CloseOffResult result;
    for (auto _ : state) {
        zrv04::CloseOffOptions o;
        o.seasonCode = "S25";
        o.startDate = 80000;
        o.endDate = 80100;
        o.cropNumber = 1;
        zrv04::CloseOffProgress progress;
        resetPeak();
        // Read after the reset and just before the run, so that the peak less this figure is the
        // run's own growth and leaves out what building the data set took.
        before = statusKb("VmRSS:");
        result = zrv04::closeOffSeason(o, progress);
        peak = statusKb("VmHWM:");
    }
    state.counters["lines"] = double(notes) * LinesPerNote;
    state.counters["lines_removed"] = double(result.linesRemoved);
    state.counters["notes_removed"] = double(result.notesRemoved);
    state.counters["history_rows"] = double(result.historyRows);
    state.counters["rss_before_MB"] = double(before) / 1024;
    state.counters["peak_growth_MB"] = double(peak - before) / 1024;
    if (result.outcome != zrv04::CloseOffResult::Outcome::Completed)
        state.SkipWithError(result.error.toUtf8().constData());
}
// One iteration, because the run removes the data it works on and a second would find it gone. The
// sizes make 100,000 and 1,000,000 lines; comparing peak_growth_MB between them shows whether
// memory follows the data.
BENCHMARK(CloseOffByCrop)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

using rt::test::exec;

// One step of a statement that writes, ready to be bound again.
void step(sqlite3 *db, sqlite3_stmt *q)
{
    // A statement has to be reset before new values can be bound. Its old bindings survive the
    // reset, so the callers bind all its parameters again before the next step.
    rt::test::step(db, q);
    sqlite3_reset(q);
}

// The close-off's work on the same data by plain statements, in one transaction: each note of
// the season read in date order with its lines of the crop; each line summed into its history row
// (found by its key, added when new, written back), its advices and the line removed; then the
// note's payment costs, lines and payments and the note itself. A note's lines are read by its
// number (not by the crop's index, which holds nearly every line).
void CloseOffByCrop_Floor(benchmark::State &state)
{
    const CloseOffSet set(int(state.range(0)));
    {
        // The history file as the run finds it: made, empty.
        rt::RecordFile history(zrv01::fileDecl(FileId::MrHist));
        (void)history.open();
    }
    qint64 lines = 0;
    for (auto _ : state) {
        rt::test::RawDatabase raw(set.dir.path(), true);
        sqlite3 *db = raw.db();
        sqlite3_stmt *readNotes = raw.prepare("SELECT \"HAutoNumber\", \"DNNumber\", \"AgentNumber\" FROM main.\"MRDELNH\""
                                              " WHERE \"DNDate\" BETWEEN ?1 AND ?2 ORDER BY \"DNDate\", \"HAutoNumber\"");
        // The unary plus keeps SQLite from using an index on CropNumber without changing the value
        // compared. Posted = 0 passes over lines already counted into the history.
        sqlite3_stmt *readLines = raw.prepare(
            "SELECT \"ItemAutoNumber\", \"LandNumber\", \"CropNumber\", \"GradeNumber\", \"PackNumber\", \"QtyLoaded\","
            " \"QtySold\", \"Destroyed\", \"QtyShort\", \"SalesIncome\" FROM main.\"MRDELND\""
            " WHERE \"HAutoNumber\" = ?1 AND +\"CropNumber\" = ?2 AND \"Posted\" = 0 ORDER BY \"ItemAutoNumber\"");
        sqlite3_stmt *findHistory = raw.prepare(
            "SELECT rowid, \"QtySold\", \"SalesIncome\" FROM main.\"MRHIST\" WHERE \"SeasonCode\" = ?1 COLLATE ORVA_NOCASE"
            " AND \"AgentNumber\" = ?2 AND \"LandNumber\" = ?3 AND \"CropNumber\" = ?4 AND \"GradeNumber\" = ?5"
            " AND \"PackNumber\" = ?6");
        sqlite3_stmt *addHistory = raw.prepare(
            "INSERT INTO main.\"MRHIST\" (\"SeasonCode\", \"AgentNumber\", \"LandNumber\", \"CropNumber\", \"GradeNumber\","
            " \"PackNumber\") VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        // The quantities are added inside the statement, but income and average are set outright:
        // the average needs the new totals, which the loop works out from the row it has just
        // read.
        sqlite3_stmt *putHistory = raw.prepare(
            "UPDATE main.\"MRHIST\" SET \"QtyLoaded\" = \"QtyLoaded\" + ?2, \"QtySold\" = \"QtySold\" + ?3,"
            " \"Destroyed\" = \"Destroyed\" + ?4, \"QtyShort\" = \"QtyShort\" + ?5, \"SalesIncome\" = ?6,"
            " \"AveIncome\" = ?7 WHERE rowid = ?1");
        sqlite3_stmt *removeAdvices = raw.prepare("DELETE FROM main.\"MRSADV\" WHERE \"ItemAutoNumber\" = ?1");
        sqlite3_stmt *removeLine = raw.prepare("DELETE FROM main.\"MRDELND\" WHERE \"ItemAutoNumber\" = ?1");
        sqlite3_stmt *removeCosts = raw.prepare("DELETE FROM main.\"MRPAYC\" WHERE \"DnNumber\" = ?1 COLLATE ORVA_NOCASE");
        sqlite3_stmt *readPayments = raw.prepare(
            "SELECT DISTINCT \"PayAutoNumber\" FROM main.\"MRPAYD\" WHERE \"DnNumber\" = ?1 COLLATE ORVA_NOCASE");
        sqlite3_stmt *removePayLines = raw.prepare("DELETE FROM main.\"MRPAYD\" WHERE \"DnNumber\" = ?1 COLLATE ORVA_NOCASE");
        sqlite3_stmt *removePayment = raw.prepare(
            "DELETE FROM main.\"MRPAYH\" WHERE \"PayAutoNumber\" = ?1 AND NOT EXISTS (SELECT 1 FROM main.\"MRPAYD\""
            " WHERE \"PayAutoNumber\" = ?1)");
        sqlite3_stmt *removeNote = raw.prepare("DELETE FROM main.\"MRDELNH\" WHERE \"HAutoNumber\" = ?1");
        // Building the data and preparing the statements lie before this point, so the reported
        // time covers the transaction from BEGIN to COMMIT.
        const auto start = std::chrono::steady_clock::now();
        exec(db, "BEGIN IMMEDIATE");
        sqlite3_bind_int64(readNotes, 1, 80000);
        sqlite3_bind_int64(readNotes, 2, 80100);
        struct Note { qint64 number, agent; QByteArray dn; };
        // The notes are collected first, so their table is no longer being read when the loop
        // below deletes from it. QByteArray copies the text, because SQLite's pointer to it lasts
        // only until the next step.
        std::vector<Note> chosen;
        while (sqlite3_step(readNotes) == SQLITE_ROW)
            chosen.push_back({sqlite3_column_int64(readNotes, 0), sqlite3_column_int64(readNotes, 2),
                              QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(readNotes, 1)))});
        sqlite3_reset(readNotes);
        for (const Note &n : chosen) {
            sqlite3_bind_int64(readLines, 1, n.number);
            sqlite3_bind_int64(readLines, 2, 1);
            std::vector<qint64> items;
            while (sqlite3_step(readLines) == SQLITE_ROW) {
                items.push_back(sqlite3_column_int64(readLines, 0));
                sqlite3_bind_text(findHistory, 1, "S25", 3, SQLITE_STATIC);
                sqlite3_bind_int64(findHistory, 2, n.agent);
                // Columns 1 to 4, land to pack, go to parameters 3 to 6, behind the season and the
                // agent.
                for (int c = 1; c <= 4; ++c)
                    sqlite3_bind_int64(findHistory, c + 2, sqlite3_column_int64(readLines, c));
                qint64 row = 0;
                double sold = 0;
                qint64 cents = 0;
                if (sqlite3_step(findHistory) == SQLITE_ROW) {
                    row = sqlite3_column_int64(findHistory, 0);
                    sold = sqlite3_column_double(findHistory, 1);
                    cents = sqlite3_column_int64(findHistory, 2);
                }
                sqlite3_reset(findHistory);
                if (row == 0) {
                    sqlite3_bind_text(addHistory, 1, "S25", 3, SQLITE_STATIC);
                    sqlite3_bind_int64(addHistory, 2, n.agent);
                    for (int c = 1; c <= 4; ++c)
                        sqlite3_bind_int64(addHistory, c + 2, sqlite3_column_int64(readLines, c));
                    step(db, addHistory);
                    row = sqlite3_last_insert_rowid(db);
                }
                sold += sqlite3_column_double(readLines, 6);
                // Income is summed in whole cents, 25.50 becoming 2550, so that no binary
                // fractions build up over many lines.
                cents += std::llround(sqlite3_column_double(readLines, 9) * 100);
                sqlite3_bind_int64(putHistory, 1, row);
                for (int c = 5; c <= 8; ++c)
                    sqlite3_bind_double(putHistory, c - 3, sqlite3_column_double(readLines, c));
                sqlite3_bind_int64(putHistory, 6, cents);
                // The average is in cents too and takes in the present line: after two lines of 10
                // sold at 25.50 it is 5100 / 20 = 255, or 2.55. With nothing sold it is 0, which
                // avoids a division by zero.
                sqlite3_bind_int64(putHistory, 7, sold == 0 ? 0 : std::llround(double(cents) / sold));
                step(db, putHistory);
            }
            sqlite3_reset(readLines);
            // Deleting waits until the statement that reads the lines has been reset, so no line
            // is taken from under it.
            for (const qint64 item : items) {
                sqlite3_bind_int64(removeAdvices, 1, item);
                step(db, removeAdvices);
                sqlite3_bind_int64(removeLine, 1, item);
                step(db, removeLine);
                ++lines;
            }
            sqlite3_bind_text(removeCosts, 1, n.dn.constData(), int(n.dn.size()), SQLITE_STATIC);
            step(db, removeCosts);
            // The payment numbers are read before the payment lines that hold them are deleted.
            // removePayment then drops a payment only when no line is left on it, so one that also
            // pays another note stays.
            std::vector<qint64> payments;
            sqlite3_bind_text(readPayments, 1, n.dn.constData(), int(n.dn.size()), SQLITE_STATIC);
            while (sqlite3_step(readPayments) == SQLITE_ROW)
                payments.push_back(sqlite3_column_int64(readPayments, 0));
            sqlite3_reset(readPayments);
            sqlite3_bind_text(removePayLines, 1, n.dn.constData(), int(n.dn.size()), SQLITE_STATIC);
            step(db, removePayLines);
            for (const qint64 payment : payments) {
                sqlite3_bind_int64(removePayment, 1, payment);
                step(db, removePayment);
            }
            sqlite3_bind_int64(removeNote, 1, n.number);
            step(db, removeNote);
        }
        exec(db, "COMMIT");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["lines_removed"] = double(lines);
}
BENCHMARK(CloseOffByCrop_Floor)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
