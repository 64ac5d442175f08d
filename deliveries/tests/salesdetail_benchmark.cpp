// The sales detail report of one delivery note with 10,000, 100,000 and 1,000,000 lines (one sales
// advice each): the work file filled, the report laid out and its pages written to PDF. The
// peak memory of the report (the data set made before it does not count) is reported for the
// whole and for each of its steps; it should not grow with the lines. Run each size in its own
// process (--benchmark_filter=/10000$ and so on), as a peak never falls.
#include <benchmark/benchmark.h>

#include <fstream>

#include <malloc.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "base/dictionary/tests/largenote.h"
#include "base/dictionary/tradefiles.h"
#include "base/services/previewer/previeweroutput.h"
#include "base/services/reportprocedure.h"
#include "deliveries/printouts/printouts.h"
#include "runtime/office/pdfprotection.h"
#include "runtime/report/pagerenderer.h"
#include "runtime/security/loginsecurity.h"
#include "runtime/ui/procedurethreads.h"

namespace {

// A data set holding note "SD1" with `lines` lines, each with one sales advice.
void dataSet(QTemporaryDir &dir, qint64 lines)
{
    QDir::setCurrent(dir.path());
    dicttest::writeLargeNote("SD1", lines, [lines] { DELNH().UnitsLoaded = double(lines) * 10; }, [](qint64) {
        DELND().QtyLoaded = 10;
        DELND().QtySold = 9.5;
        DELND().SalesIncome = 95;
        SADV().SalesDate = 80001;
        SADV().QtySold = 9.5;
        SADV().PriceSold = 10;
        SADV().SalesIncome = 95;
    });
}

// kB of the process's resident set: now ("VmRSS:") or its peak ("VmHWM:").
qint64 statusKiB(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(int(qstrlen(name))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

double peakMiB()
{
    return double(statusKiB("VmHWM:")) / 1024;
}

// Lets the peak start again from the present resident set.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The data set is made before the report: what its writing left in the heap is given back, so
// that every size starts the report from the same resident set.
void afterDataSet()
{
    malloc_trim(0);
    resetPeak();
}

void PrintsTheSalesDetailToPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    dataSet(dir, state.range(0));
    qint64 pages = 0;
    const QString pdf = dir.filePath(QStringLiteral("detail.pdf"));
    const auto previous = zrv01::ReportProcedure::setPreviewer(
        [&](const PRINTPREVIEWFILEQUEUE &queue, const rt::ReportStructure *, const PREMIEREPREVIEWEROPTIONS &o) {
            pages = queue.count();
            if (!zrv01::writePagesFile(queue, o, zrv01::SaveFormat::Pdf, pdf))
                qFatal("the PDF was not written");
        });
    afterDataSet();
    const double before = double(statusKiB("VmRSS:")) / 1024;
    for (auto _ : state) {
        bool ended = false;
        (void)rt::ProcedureThreads::start([&] {
            PRNSALESDETAIL1(QStringLiteral("SD1"));
            ended = true;
        });
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    zrv01::ReportProcedure::setPreviewer(previous);
    state.counters["pages"] = double(pages);
    state.counters["start_MiB"] = before;
    state.counters["peak_MiB"] = peakMiB();
    state.counters["pdf_MiB"] = double(QFileInfo(pdf).size()) / (1024 * 1024);
}
BENCHMARK(PrintsTheSalesDetailToPdf)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1);

// The same report step by step, with the peak of each step: the work file's fill, the layout
// into page files, the PDF writer and the protection pass over its file; and the most the
// database's caches held meanwhile.
void SplitsThePeakByStep(benchmark::State &state)
{
    QTemporaryDir dir;
    dataSet(dir, state.range(0));
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    const QString pdf = dir.filePath(QStringLiteral("detail.pdf"));
    double fill = 0, layout = 0, writer = 0, protection = 0;
    const auto previous = zrv01::ReportProcedure::setPreviewer(
        [&](const PRINTPREVIEWFILEQUEUE &queue, const rt::ReportStructure *, const PREMIEREPREVIEWEROPTIONS &) {
            layout = peakMiB();
            resetPeak();
            if (!rt::PageRenderer::writePdf(queue, plain))
                qFatal("the PDF was not written");
            writer = peakMiB();
            resetPeak();
            if (!rt::office::protectPdf(plain, pdf, QString(), 4))
                qFatal("the PDF was not protected");
            protection = peakMiB();
        });
    afterDataSet();
    (void)sqlite3_memory_highwater(1);
    for (auto _ : state) {
        bool ended = false;
        (void)rt::ProcedureThreads::start([&] {
            if (zrv05::fillSalesDetail(QStringLiteral("SD1")) <= 0)
                qFatal("the work file was not filled");
            fill = peakMiB();
            resetPeak();
            PRINTSALESDETAIL1(QStringLiteral("SD1"), QStringLiteral("SD1"));
            ended = true;
        });
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    zrv01::ReportProcedure::setPreviewer(previous);
    state.counters["fill_MiB"] = fill;
    state.counters["layout_MiB"] = layout;
    state.counters["writer_MiB"] = writer;
    state.counters["protect_MiB"] = protection;
    state.counters["sqlite_MiB"] = double(sqlite3_memory_highwater(0)) / (1024 * 1024);
}
BENCHMARK(SplitsThePeakByStep)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    rt::ds_CloseTables();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    rt::ProcedureThreads::shutdown(0);
    return 0;
}
