// What a procedure thread's start and end cost the dictionary (every file's buffer and managers
// made and released), and the first use of a file on a fresh thread in an existing data set.
#include <benchmark/benchmark.h>

#include <QDir>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/testsupport/tempdir.h"

namespace {

void threadStartAndEnd(benchmark::State &state)
{
    for (auto _ : state) {
        rt::ThreadContext context(2);
        rt::ThreadContext::setCurrent(&context);
        context.runStartHooks();
        context.runEndHooks();
        rt::ThreadContext::setCurrent(nullptr);
    }
}
BENCHMARK(threadStartAndEnd);

void firstUseOnANewThread(benchmark::State &state)
{
    rt::test::TempDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    (void)ACCESS_MrLand().useFile(); // the data set exists from here on
    for (auto _ : state) {
        rt::ThreadContext context(2);
        rt::ThreadContext::setCurrent(&context);
        context.runStartHooks();
        benchmark::DoNotOptimize(ACCESS_MrLand().useFile());
        context.runEndHooks();
        rt::ThreadContext::setCurrent(nullptr);
    }
    zrv01::DictionaryKill();
    zrv01::DictionaryInit();
    QDir::setCurrent(previous);
}
BENCHMARK(firstUseOnANewThread);

} // namespace

BENCHMARK_MAIN();
