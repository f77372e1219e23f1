// How isADate grows with the length of the year text, from 8 bytes to 128 KiB
// (about the longest argument Linux passes): it must stay linear.

#include <benchmark/benchmark.h>

#include <string>

#include "date_validation.h"

namespace {

// A valid date whose year text of `length` bytes is "-", zeros, then "1":
// every byte has to be read before the date is accepted.
void isADateOverYearLength(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  const std::string dateText = "12/31/-" + std::string(length - 2, '0') + "1";
  for (auto _ : state) {
    benchmark::DoNotOptimize(isADate(dateText));
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(isADateOverYearLength)->RangeMultiplier(4)->Range(8, 128 << 10)->Complexity();

}  // namespace

BENCHMARK_MAIN();
