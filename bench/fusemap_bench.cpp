// Reading a GAL22V10 JEDEC map and writing its equations: the text parsed,
// the map decoded, the GALasm source written. With --write FILE it writes the
// map it measures, for fusemap_vs_jedutil.sh to time jedutil on the same map.

#include "fusemap/fusemap.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace prombin::fusemap;

namespace {

// Every output registered or not by turns, each row a term of a few literals, every row used.
std::string Map22V10() {
  const TDevice& d = *FindDevice("GAL22V10");
  std::vector<std::uint8_t> f(static_cast<std::size_t>(d.fuses), 1);
  std::uint32_t x = 12345;
  for (int r = 0; r < d.rows; ++r)
    for (int k = 0; k < 3; ++k) {
      x = x * 1103515245u + 12345u;
      int column = static_cast<int>((x >> 8) % 44u);
      f[static_cast<std::size_t>(r * 44 + column)] = 0;
    }
  for (int k = 0; k < 10; ++k) f[static_cast<std::size_t>(5809 + 2 * k)] = k % 2;
  // Every output enabled: its OE row intact.
  for (const TBlock& b : d.layouts[0].blocks)
    for (int c = 0; c < 44; ++c) f[static_cast<std::size_t>(b.firstRow * 44 + c)] = 1;
  return WriteJedec(f, d, {});
}

void ReadAndEquations(benchmark::State& state) {
  const std::string text = Map22V10();
  for (auto _ : state) {
    TReadResult read = ReadJedec(text);
    TDeviceChoice choice = ChooseDevice(read.map, "");
    TDecodeResult decoded = Decode(read.map, *choice.device);
    std::string source = WriteSource(decoded.decoded, TSourceStyle::ssGalasm);
    benchmark::DoNotOptimize(source.data());
  }
}
BENCHMARK(ReadAndEquations)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
    const std::string text = Map22V10();
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) return 1;
    std::fwrite(text.data(), 1, text.size(), out);
    return std::fclose(out) == 0 ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
