// The HEX and S-record readers on an 8 MiB image, in order and shuffled, and
// the refusal of a range past the limit. Throughput is bytes of text per second.

#include "formats/formats.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace prombin;
using namespace prombin::formats;

namespace {

constexpr std::size_t kImageSize = std::size_t{8} << 20;

const TBinImage& Image() {
  static const TBinImage image = [] {
    std::mt19937 rng(42);
    TBinImage bytes(kImageSize);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(rng());
    return bytes;
  }();
  return image;
}

// The data records in a random order; the header first and the count and end last.
TBinImage ShuffledSRecords() {
  const TBinImage text = SRecords(Image(), 0);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::find(text.begin() + at, text.end(), '\n') - text.begin();
    lines.emplace_back(text.begin() + at, text.begin() + end + 1);
    at = end + 1;
  }
  std::shuffle(lines.begin() + 1, lines.end() - 2, std::mt19937(7));
  TBinImage shuffled;
  for (const std::string& line : lines) shuffled.insert(shuffled.end(), line.begin(), line.end());
  return shuffled;
}

void Read(benchmark::State& state, const TBinImage& text, TFormat format) {
  for (auto _ : state) {
    const TReadResult result = ReadImage(text, format, {});
    if (!result.ok || result.image != Image()) state.SkipWithError("not read back");
    benchmark::DoNotOptimize(result.image.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ReadIntelHex(benchmark::State& state) {
  static const TBinImage text = IntelHex(Image(), 0);
  Read(state, text, TFormat::fmIntelHex);
}
BENCHMARK(BM_ReadIntelHex)->Unit(benchmark::kMillisecond);

void BM_ReadSRecords(benchmark::State& state) {
  static const TBinImage text = SRecords(Image(), 0);
  Read(state, text, TFormat::fmSRecord);
}
BENCHMARK(BM_ReadSRecords)->Unit(benchmark::kMillisecond);

// Out of order: every byte goes through the map of written addresses.
void BM_ReadShuffledSRecords(benchmark::State& state) {
  static const TBinImage text = ShuffledSRecords();
  Read(state, text, TFormat::fmSRecord);
}
BENCHMARK(BM_ReadShuffledSRecords)->Unit(benchmark::kMillisecond);

void BM_WriteIntelHex(benchmark::State& state) {
  for (auto _ : state) {
    const TBinImage text = IntelHex(Image(), 0);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageSize));
}
BENCHMARK(BM_WriteIntelHex)->Unit(benchmark::kMillisecond);

// Data at 0 and at 0xFFFFFF00: refused from the first pass alone.
void BM_RefuseFourGiB(benchmark::State& state) {
  const std::string end = ":00000001FF\r\n";
  TBinImage both = IntelHex(TBinImage(16, 0x12), 0);
  both.resize(both.size() - end.size());
  const TBinImage high = IntelHex(TBinImage(256, 0xAB), 0xFFFFFF00);
  both.insert(both.end(), high.begin(), high.end());
  for (auto _ : state) {
    const TReadResult result = ReadIntelHex(both, {});
    if (result.ok || result.error.find("4 GiB") == std::string::npos) {
      state.SkipWithError(result.error.c_str());
    }
    benchmark::DoNotOptimize(result.error.data());
  }
}
BENCHMARK(BM_RefuseFourGiB)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
