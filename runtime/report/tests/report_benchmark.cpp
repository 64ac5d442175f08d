// Speed of the report engine on a long report: laying out 10,000 detail rows (about 200
// pages) into page files, rendering those pages into one PDF, and both one after the other (as
// a report printed to PDF runs).
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "runtime/report/pagequeue.h"
#include "runtime/report/pagerenderer.h"
#include "runtime/report/reportengine.h"
#include "runtime/report/tests/reportfixture.h"

namespace {

std::vector<QVariantList> longWorkFile()
{
    std::vector<QVariantList> rows;
    rows.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        const QString crop = i < 5000 ? QStringLiteral("Apples") : QStringLiteral("Pears");
        const QString grade = QStringLiteral("Class %1").arg(i % 5000 / 500 + 1);
        rows.push_back({crop, grade, QStringLiteral("Delivery line %1").arg(i + 1), i % 97});
    }
    return rows;
}

rt::PageQueue layOut(const rt::test::CropReport &report, const std::vector<QVariantList> &rows)
{
    auto source = rt::test::cropRows(rows);
    rt::ReportEngine engine(report.structure);
    if (engine.run(*source) != rt::ProcessResult::Completed)
        return {};
    return engine.pageQueue();
}

void BM_LayOutTenThousandRows(benchmark::State &state)
{
    const rt::test::CropReport report = rt::test::cropReport(48);
    const std::vector<QVariantList> rows = longWorkFile();
    qsizetype pages = 0;
    for (auto _ : state) {
        const rt::PageQueue queue = layOut(report, rows);
        pages = queue.count();
        state.PauseTiming();
        rt::deletePageFiles(queue);
        state.ResumeTiming();
    }
    state.counters["pages"] = double(pages);
}
BENCHMARK(BM_LayOutTenThousandRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RenderTenThousandRowsToPdf(benchmark::State &state)
{
    const rt::test::CropReport report = rt::test::cropReport(48);
    const rt::PageQueue queue = layOut(report, longWorkFile());
    QTemporaryDir dir;
    for (auto _ : state) {
        if (!rt::PageRenderer::writePdf(queue, dir.filePath(QStringLiteral("report.pdf"))))
            state.SkipWithError("the PDF could not be written");
    }
    state.counters["pages"] = double(queue.count());
    rt::deletePageFiles(queue);
}
BENCHMARK(BM_RenderTenThousandRowsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LayOutAndRenderTenThousandRowsToPdf(benchmark::State &state)
{
    const rt::test::CropReport report = rt::test::cropReport(48);
    const std::vector<QVariantList> rows = longWorkFile();
    QTemporaryDir dir;
    qsizetype pages = 0;
    for (auto _ : state) {
        const rt::PageQueue queue = layOut(report, rows);
        pages = queue.count();
        if (!rt::PageRenderer::writePdf(queue, dir.filePath(QStringLiteral("report.pdf"))))
            state.SkipWithError("the PDF could not be written");
        rt::deletePageFiles(queue);
    }
    state.counters["pages"] = double(pages);
}
BENCHMARK(BM_LayOutAndRenderTenThousandRowsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
