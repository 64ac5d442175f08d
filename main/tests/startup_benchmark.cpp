// How long the program takes from its start to the login dialog: the start-up (settings,
// language, login-security layer, the libraries' INIT entries) and the frame's initialisation
// up to the login, which a test stand-in answers at once with a refusal.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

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

// A first start in an empty program directory, up to the moment the layer's own first-supervisor
// dialog is on the screen (then cancelled): the tables are created on the way.
void FirstStartToDialogShown(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        rt::test::TempDir home;
        qputenv("ORVA_HOME", home.path().toLocal8Bit());
        rt::ds_CloseTables();
        QElapsedTimer clock;
        qint64 shownAfter = -1;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible()) {
                    if (shownAfter < 0)
                        shownAfter = clock.nsecsElapsed();
                    dialog->reject();
                }
        });
        poll.start(0);
        state.ResumeTiming();
        clock.start();
        {
            orva::ProgramStart program;
            program.startUp();
            benchmark::DoNotOptimize(program.openFrame());
            state.PauseTiming();
            program.shutDown();
        }
        poll.stop();
        state.SetIterationTime(double(shownAfter) / 1e9);
        QDir::setCurrent(QDir::tempPath());
        state.ResumeTiming();
    }
}
BENCHMARK(FirstStartToDialogShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
