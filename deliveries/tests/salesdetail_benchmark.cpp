// The sales detail report of one delivery note with 10,000, 100,000 and 1,000,000 lines (one sales
// advice each): the work file filled, the report laid out and its pages written to PDF. The
// process's peak memory is reported after each size (it should not grow with the lines).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "base/dictionary/tradefiles.h"
#include "base/services/previewer/previeweroutput.h"
#include "base/services/reportprocedure.h"
#include "deliveries/printouts/printouts.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/security/loginsecurity.h"
#include "runtime/ui/procedurethreads.h"

namespace {

void setText(char *field, int size, const QByteArray &text)
{
    for (int i = 0; i < size; ++i)
        field[i] = i < text.size() ? text[i] : ' ';
}

// A data set holding note "SD1" with `lines` lines, each with one sales advice.
void dataSet(QTemporaryDir &dir, qint64 lines)
{
    QDir::setCurrent(dir.path());
    rt::RecordFile &notes = ACCESS_MrDelNH().file();
    rt::RecordFile &detail = ACCESS_MrDelND().file();
    rt::RecordFile &advices = ACCESS_MrSAdv().file();
    if (!ACCESS_MrDelNH().open() || !ACCESS_MrDelND().open() || !ACCESS_MrSAdv().open())
        qFatal("cannot open the delivery files");
    rt::Transaction t;
    if (!t.begin(5, {&notes, &detail, &advices}))
        qFatal("no transaction");
    notes.clearBuffer();
    DELNH().HAutoNumber = 1;
    setText(DELNH().DNNumber, 10, "SD1");
    DELNH().DNDate = 80000;
    DELNH().UnitsLoaded = double(lines) * 10;
    if (!notes.add())
        qFatal("add failed");
    for (qint64 l = 1; l <= lines; ++l) {
        detail.clearBuffer();
        DELND().HAutoNumber = 1;
        DELND().ItemAutoNumber = qint32(l);
        DELND().QtyLoaded = 10;
        DELND().QtySold = 9.5;
        DELND().SalesIncome = 95;
        if (!detail.add())
            qFatal("add failed");
        advices.clearBuffer();
        SADV().ItemAutoNumber = qint32(l);
        SADV().SalesDate = 80001;
        SADV().QtySold = 9.5;
        SADV().PriceSold = 10;
        SADV().SalesIncome = 95;
        if (!advices.add())
            qFatal("add failed");
    }
    if (!t.commit())
        qFatal("commit failed");
    ACCESS_MrSAdv().close();
    ACCESS_MrDelND().close();
    ACCESS_MrDelNH().close();
}

qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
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
    state.counters["peak_MiB"] = double(peakKiB()) / 1024;
    state.counters["pdf_MiB"] = double(QFileInfo(pdf).size()) / (1024 * 1024);
}
BENCHMARK(PrintsTheSalesDetailToPdf)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1);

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
