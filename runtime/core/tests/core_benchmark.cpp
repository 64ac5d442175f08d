// How fast the values that every list row and report line goes through are: decimal arithmetic,
// packed BCD, and formatting with pictures.
#include <benchmark/benchmark.h>

#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"

namespace {

// Times decimal arithmetic, packed BCD and pictures, each benchmark on fixed values prepared
// before its loop, so that only the operation itself is measured. DoNotOptimize keeps the compiler
// from dropping results that nothing reads.
void DecimalMultiplyAndRound(benchmark::State &state)
{
    const rt::Decimal price = rt::Decimal::fromScaled(1234567, 2);
    const rt::Decimal quantity = rt::Decimal::fromScaled(12345, 3);
    for (auto _ : state)
        benchmark::DoNotOptimize((price * quantity).roundedTo(2));
}
BENCHMARK(DecimalMultiplyAndRound);

void DecimalPackedBcdRoundTrip(benchmark::State &state)
{
    const rt::Decimal value = rt::Decimal::fromScaled(-123456789012, 2);
    // Seven bytes hold 13 digits and a sign, enough for the 12 digits of -1234567890.12.
    unsigned char buffer[7];
    for (auto _ : state) {
        benchmark::DoNotOptimize(value.toPackedBcd(buffer, 7, 2));
        benchmark::DoNotOptimize(rt::Decimal::fromPackedBcd(buffer, 7, 2));
    }
}
BENCHMARK(DecimalPackedBcdRoundTrip);

void FormatMoney(benchmark::State &state)
{
    // Parsed outside the loop, as ParsePicture times that step. The value shows as
    // "-1,234,567.89", which fills the width of 13 exactly.
    const rt::Picture picture = *rt::Picture::parse(u"@n-13.2b");
    const rt::Decimal value = rt::Decimal::fromScaled(-123456789, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(picture.format(value));
}
BENCHMARK(FormatMoney);

void FormatDate(benchmark::State &state)
{
    // The dereference needs a picture that the grammar accepts, since parse gives nullopt
    // otherwise.
    const rt::Picture picture = *rt::Picture::parse(u"@d17");
    const int day = rt::dayNumber(2024, 3, 5);
    for (auto _ : state)
        benchmark::DoNotOptimize(picture.format(day));
}
BENCHMARK(FormatDate);

void ParsePicture(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rt::Picture::parse(u"@n-13.2b"));
}
BENCHMARK(ParsePicture);

} // namespace

BENCHMARK_MAIN();
