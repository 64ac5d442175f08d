// How long a test waits for what must come before it calls it a hang.
#pragma once

namespace rt::test {

// Minutes: a busy machine (every core taken by other work) slows a test many times over, and a
// test that has no fault must pass there all the same. A wait bounds no speed; speed is measured
// by the benchmarks.
inline constexpr int HangMs = 180'000;

} // namespace rt::test
