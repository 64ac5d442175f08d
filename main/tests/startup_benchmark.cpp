// How long the program takes from its start to the login dialog: the start-up (settings,
// language, login-security layer, the libraries' INIT entries) and the frame's initialisation
// up to the login, which a test stand-in answers at once with a refusal.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include "main/programstart.h"
#include "runtime/security/loginsecurity.h"
#include "runtime/testsupport/fakesecurityui.h"
#include "runtime/testsupport/tempdir.h"

namespace {

void StartUpToLogin(benchmark::State &state)
{
    rt::test::TempDir home;
    qputenv("ORVA_HOME", home.path().toLocal8Bit());
    rt::test::FakeSecurityUi ui;
    ui.cancelFirstSupervisor = true;
    rt::LoginSecurity::setUi(&ui);
    for (auto _ : state) {
        rt::ds_CloseTables();
        orva::ProgramStart program;
        program.startUp();
        benchmark::DoNotOptimize(program.openFrame());
        state.PauseTiming();
        program.shutDown();
        state.ResumeTiming();
    }
    rt::LoginSecurity::setUi(nullptr);
    QDir::setCurrent(QDir::tempPath());
}
BENCHMARK(StartUpToLogin)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
