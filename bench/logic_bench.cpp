// The logic library's costs: a description of 8 equations of 40 terms over 16
// address lines read and built into its 64 KiB image, and the equations of
// images (a decoder over 16 lines, random 512 bytes and 2 KiB).
//   build/dev/bench/logic_bench
// --write-description FILE writes the 8 × 40 description, for timing
// prombin-cli logic end to end (hyperfine, /usr/bin/time).

#include "logic/logic.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace prombin::logic;

namespace {

// 8 outputs, each a sum of 40 products of 6 to 12 literals over A0..A15.
std::string Description() {
  std::mt19937 rng(40);
  std::string text = "ADDRESS";
  for (int i = 0; i < 16; ++i) text += " A" + std::to_string(i);
  text += "\n";
  for (int b = 0; b < 8; ++b) {
    text += "D" + std::to_string(b) + " =";
    for (int t = 0; t < 40; ++t) {
      if (t > 0) text += "\n   +";
      std::vector<int> lines(16);
      for (int i = 0; i < 16; ++i) lines[i] = i;
      std::shuffle(lines.begin(), lines.end(), rng);
      const int count = 6 + static_cast<int>(rng() % 7);
      for (int k = 0; k < count; ++k) {
        text += k ? " * " : " ";
        text += (rng() & 1 ? "/A" : "A") + std::to_string(lines[k]);
      }
    }
    text += "\n";
  }
  return text;
}

void BM_Logic8Equations40Terms16Lines(benchmark::State& state) {
  const std::string text = Description();
  for (auto _ : state) {
    const TReadResult read = ReadDescription(text, std::nullopt, {});
    TImageResult image = BuildImage(read.logic, std::nullopt);
    benchmark::DoNotOptimize(image.image.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Logic8Equations40Terms16Lines)->Unit(benchmark::kMillisecond);

std::vector<std::uint8_t> Random(std::size_t size) {
  std::mt19937 rng(static_cast<unsigned>(size));
  std::vector<std::uint8_t> image(size);
  for (std::uint8_t& byte : image) byte = static_cast<std::uint8_t>(rng());
  return image;
}

// Chip selects of 4 KiB blocks, an I/O strobe and a constant, over 16 lines.
std::vector<std::uint8_t> Decoder() {
  std::vector<std::uint8_t> image(std::size_t{1} << 16);
  for (std::size_t a = 0; a < image.size(); ++a) {
    const unsigned block = static_cast<unsigned>(a >> 12);
    image[a] = static_cast<std::uint8_t>((block < 4 ? ~(1u << block) & 0x0F : 0x0F) |
                                         ((a & 0xFF00) == 0xFF00 && (a & 3) == 2 ? 0x10 : 0) |
                                         0x80);
  }
  return image;
}

void Equations(benchmark::State& state, const std::vector<std::uint8_t>& image) {
  TChipShape shape;
  if (!ShapeOfImage(image.size(), std::nullopt, shape).empty()) state.SkipWithError("shape");
  std::size_t terms = 0;
  for (auto _ : state) {
    const TMinimised minimised = MinimiseImage(image, shape, {});
    terms = 0;
    for (const TOutputCover& output : minimised.outputs) terms += output.cubes.size();
    std::string text = WriteEquations(minimised, {}, TStyle::stPalasm);
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["terms"] = static_cast<double>(terms);
}

void BM_EquationsDecoder16Lines(benchmark::State& state) { Equations(state, Decoder()); }
BENCHMARK(BM_EquationsDecoder16Lines)->Unit(benchmark::kMillisecond);

void BM_EquationsRandom512(benchmark::State& state) { Equations(state, Random(512)); }
BENCHMARK(BM_EquationsRandom512)->Unit(benchmark::kMillisecond);

void BM_EquationsRandom2K(benchmark::State& state) { Equations(state, Random(2048)); }
BENCHMARK(BM_EquationsRandom2K)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-description") == 0) {
    std::FILE* file = std::fopen(argv[2], "wb");
    if (file == nullptr) return 1;
    const std::string text = Description();
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
