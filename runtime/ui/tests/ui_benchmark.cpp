// What a yield of a procedure thread costs (a fiber switch there and back plus one turn of the
// event loop), which bounds how small a batch of long work may be; and how long a list of a
// page of rows takes to fill through the list format and pictures.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "runtime/core/decimal.h"
#include "runtime/core/yield.h"
#include "runtime/ui/listformat.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"

namespace {

void YieldRoundTrip(benchmark::State &state)
{
    const int perRun = 1000;
    for (auto _ : state) {
        bool done = false;
        (void)rt::ProcedureThreads::start([&] {
            for (int i = 0; i < perRun; ++i)
                rt::yieldProcedureThread();
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * perRun);
}
BENCHMARK(YieldRoundTrip)->Unit(benchmark::kMillisecond);

void FormatListPage(benchmark::State &state)
{
    const auto format = rt::ListFormat::parse(QStringLiteral(
        "46L(2)|~DelN #~@s10@50R(2)|~Date~@d17@22L(2)|~Crop~@s4@22L(2)|~Varty~@s4@36R(2)|M~Loaded~@n13.3b@40R(2)|~Transport~@n-13.2b@"));
    QVariantList row{QStringLiteral("DN000123"), qint64(81000), QStringLiteral("ORA"), QStringLiteral("NAV"),
                     QVariant::fromValue(rt::Decimal::fromScaled(1234567, 3)),
                     QVariant::fromValue(rt::Decimal::fromScaled(-98765, 2))};
    for (auto _ : state)
        for (int i = 0; i < 40; ++i)
            benchmark::DoNotOptimize(format->formatRow(row));
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(FormatListPage);

void FillListControl(benchmark::State &state)
{
    rt::Window w(QStringLiteral("QuickWindow"), QStringLiteral("Deliveries"));
    const int list = w.add({.type = rt::ControlType::List,
                            .format = QStringLiteral("46L(2)|~DelN #~@s10@50R(2)|~Date~@d17@22L(2)|~Crop~@s4@36R(2)|M~Loaded~@n13.3b@")});
    (void)w.init();
    std::vector<QVariantList> rows(40, QVariantList{QStringLiteral("DN000123"), qint64(81000), QStringLiteral("ORA"),
                                                    QVariant::fromValue(rt::Decimal::fromScaled(1234567, 3))});
    for (auto _ : state)
        w.setRows(list, rows);
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(FillListControl);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    rt::ProcedureThreads::shutdown(0);
    return 0;
}
