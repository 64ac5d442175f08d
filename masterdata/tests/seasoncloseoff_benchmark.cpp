// The season close-off over a large data set: notes with ten lines each, an advice per line, and
// a payment with a line and a cost per note, all closed off for their crop. Reports the run's
// time and the growth of the process's resident memory during the run (its peak is reset before
// the run), which must not follow the number of lines.
#include <cstring>
#include <fstream>
#include <string>

#include <QDir>

#include <benchmark/benchmark.h>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "masterdata/seasoncloseoff.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/testsupport/tempdir.h"

namespace {

using zrv01::FileId;

// kB of the process's resident set: now ("VmRSS") or its peak ("VmHWM").
long statusKb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field) + 1));
    return -1;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

template<typename Record>
struct Writer
{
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
    qint32 item = 0;
    for (int n = 1; n <= notes; ++n) {
        char dn[11];
        std::snprintf(dn, sizeof dn, "%-10d", n);
        h.rec = h.blank;
        h.rec.HAutoNumber = quint32(n);
        std::memcpy(h.rec.DNNumber, dn, 10);
        h.rec.DNDate = 80000 + n % 100;
        h.rec.AgentNumber = quint32(n % 50 + 1);
        h.add();
        for (int l = 0; l < linesPerNote; ++l) {
            d.rec = d.blank;
            d.rec.HAutoNumber = quint32(n);
            d.rec.ItemAutoNumber = ++item;
            d.rec.CropNumber = 1;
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

void CloseOffByCrop(benchmark::State &state)
{
    const int notes = int(state.range(0));
    const int linesPerNote = 10;
    rt::test::TempDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    build(notes, linesPerNote);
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
        before = statusKb("VmRSS:");
        result = zrv04::closeOffSeason(o, progress);
        peak = statusKb("VmHWM:");
    }
    QDir::setCurrent(previous);
    state.counters["lines"] = double(notes) * linesPerNote;
    state.counters["lines_removed"] = double(result.linesRemoved);
    state.counters["notes_removed"] = double(result.notesRemoved);
    state.counters["history_rows"] = double(result.historyRows);
    state.counters["rss_before_MB"] = double(before) / 1024;
    state.counters["peak_growth_MB"] = double(peak - before) / 1024;
    if (result.outcome != zrv04::CloseOffResult::Outcome::Completed)
        state.SkipWithError(result.error.toUtf8().constData());
}
BENCHMARK(CloseOffByCrop)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
