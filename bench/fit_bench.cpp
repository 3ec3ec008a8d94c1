// Fitting a PROM image into a GAL: minimising its outputs (both polarities,
// on the machine's cores or on one), matching pins, filling the fuses.

#include "fusemap/fit.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace prombin;

// A memory map's selects over the top address bits, a strobe or two below.
std::vector<std::uint8_t> Decoder(int lines, int bits) {
  std::vector<std::uint8_t> image(std::size_t{1} << lines);
  for (std::size_t a = 0; a < image.size(); ++a) {
    const std::size_t top = a >> (lines - 4);
    std::uint8_t d = 0xFF;
    if (top < 8) d &= 0xFE;
    if (top == 8 || top == 9) d &= 0xFD;
    if (top == 0xA) d &= 0xFB;
    if (top == 0xF && (a & 0xF) == 0) d &= 0xF7;
    if ((a & 3) == 3) d &= 0xEF;
    if (top >= 0xC && (a & 1)) d &= 0xDF;
    if (top == 0xB || top == 0xD) d &= 0xBF;
    if ((a >> (lines - 1)) & 1 && !(a & 2)) d &= 0x7F;
    image[a] = static_cast<std::uint8_t>(d & ((1u << bits) - 1));
  }
  return image;
}

void Fit(benchmark::State& state, int lines, int bits, const char* part) {
  const std::vector<std::uint8_t> image = Decoder(lines, bits);
  logic::TChipShape shape;
  shape.addressLines = lines;
  shape.dataBits = bits;
  fusemap::TFitOptions options;
  options.part = part;
  options.threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    fusemap::TFitResult fit = fusemap::FitImage(image, shape, options);
    if (!fit.fits) state.SkipWithError("does not fit");
    benchmark::DoNotOptimize(fit.fuses.data());
  }
}

// A random 4 KiB image does not fit: minimising its 8 outputs is the work.
void FitRandom(benchmark::State& state) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> image(4096);
  for (std::uint8_t& byte : image) byte = static_cast<std::uint8_t>(random());
  logic::TChipShape shape;
  shape.addressLines = 12;
  shape.dataBits = 8;
  fusemap::TFitOptions options;
  options.part = "GAL22V10";
  options.threads = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(fusemap::FitImage(image, shape, options).faults.size());
}

void Prom256x4IntoGal16V8(benchmark::State& state) { Fit(state, 8, 4, "GAL16V8"); }
void Prom4KiBIntoGal22V10(benchmark::State& state) { Fit(state, 12, 8, "GAL22V10"); }

BENCHMARK(Prom256x4IntoGal16V8)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Prom4KiBIntoGal22V10)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FitRandom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
