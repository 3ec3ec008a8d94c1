// Catalogue look-ups: each name of the table as makers print it, and the
// nearest names for an unknown one.

#include "catalogue/catalogue.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace prombin::catalogue;

namespace {

// Every name bare, with a prefix and a suffix, and lower case with a speed.
std::vector<std::string> Inputs() {
  std::vector<std::string> inputs;
  for (const TDevice& device : Devices()) {
    std::vector<std::string_view> names{device.part};
    names.insert(names.end(), device.also.begin(), device.also.end());
    for (const std::string_view name : names) {
      std::string lower(name);
      for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      inputs.emplace_back(name);
      inputs.push_back("DM" + std::string(name) + "N");
      inputs.push_back("n" + lower + "-15");
    }
  }
  return inputs;
}

void BM_FindDevice(benchmark::State& state) {
  const std::vector<std::string> inputs = Inputs();
  std::size_t found = 0;
  for (auto _ : state) {
    for (const std::string& input : inputs) found += FindDevice(input) ? 1 : 0;
  }
  if (found != state.iterations() * inputs.size()) state.SkipWithError("a name was not found");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * inputs.size()));
  state.counters["ns per look-up"] = benchmark::Counter(
      static_cast<double>(state.iterations() * inputs.size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_FindDevice);

void BM_ClosestNames(benchmark::State& state) {
  for (auto _ : state) {
    const std::vector<std::string_view> names = ClosestNames("N82S192N");
    benchmark::DoNotOptimize(names.data());
  }
}
BENCHMARK(BM_ClosestNames)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
