// How long the program takes from its start to the login dialog: in this process, the start-up
// (settings, language, login-security layer, the libraries' INIT entries) and the frame's
// initialisation up to the login, which a test stand-in answers at once with a refusal; and, as
// separate processes, a first start up to its first dialog against a bare Qt dialog program.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <vector>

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

// A first start, measured as the user meets it: the program is started as a process of its own
// (offscreen) in an empty program directory, and the time runs from the start of the process to
// its first dialog painted (the first-supervisor dialog; the tables are created on the way). The
// floors are Qt programs started the same way that only show a dialog: an empty one, and one
// holding what the first-supervisor dialog holds. Run them together, e.g.
// --benchmark_filter=FirstStart --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// (a shared machine's load then falls on all of them alike), and compare the medians.
void firstStartToDialogShown(benchmark::State &state, const char *program, const char *argument)
{
    const QByteArray path = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(program)).toLocal8Bit();
    for (auto _ : state) {
        rt::test::TempDir home;
        qputenv("ORVA_HOME", home.path().toLocal8Bit());
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char *> argv{const_cast<char *>(path.constData())};
        if (argument)
            argv.push_back(const_cast<char *>(argument));
        argv.push_back(nullptr);
        timespec started{};
        timespec shown{};
        pid_t child = -1;
        clock_gettime(CLOCK_MONOTONIC, &started);
        const int spawned = posix_spawn(&child, path.constData(), &actions, nullptr, argv.data(), environ);
        ::close(pipeEnds[1]);
        posix_spawn_file_actions_destroy(&actions);
        QByteArray line;
        char c = 0;
        while (spawned == 0 && ::read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            line += c;
        clock_gettime(CLOCK_MONOTONIC, &shown);
        ::close(pipeEnds[0]);
        if (spawned == 0)
            ::waitpid(child, nullptr, 0);
        if (!line.startsWith("shown ")) {
            state.SkipWithError("the program ended without showing a dialog");
            return;
        }
        state.SetLabel(line.mid(6).toStdString());
        state.SetIterationTime(double(shown.tv_sec - started.tv_sec) + double(shown.tv_nsec - started.tv_nsec) / 1e9);
    }
    QDir::setCurrent(QDir::tempPath());
}

void FirstStart_Orva(benchmark::State &state) { firstStartToDialogShown(state, "orva_start_probe", nullptr); }
void FirstStart_BareDialog(benchmark::State &state) { firstStartToDialogShown(state, "orva_bare_dialog_probe", nullptr); }
void FirstStart_BareForm(benchmark::State &state) { firstStartToDialogShown(state, "orva_bare_dialog_probe", "--form"); }
BENCHMARK(FirstStart_Orva)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(FirstStart_BareDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(FirstStart_BareForm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
