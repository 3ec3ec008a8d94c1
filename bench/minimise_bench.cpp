// The minimiser on the images of the logic benchmarks: random 512 B (9 inputs)
// and 2 KiB (11 inputs), a decoder over 16 inputs, random 64 KiB (16 inputs),
// each as its 8 single-output functions.
//   minimise_bench [benchmark flags]     google benchmark runs
//   minimise_bench --image FILE          one run over FILE's 8 bits: terms and time
//                                        per bit, as bench/minimise_vs_espresso.sh prints
//   minimise_bench --write random SIZE SEED OUT | decoder OUT    the benchmarks' images
//   minimise_bench --pla IMAGE BIT       one bit of IMAGE as a single-output PLA

#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "logic/minimise.h"

using namespace prombin::logic;

namespace {

using TImage = std::vector<std::uint8_t>;

std::vector<std::uint64_t> Bit(const TImage& image, int bit) {
  const int inputs = std::countr_zero(image.size());
  std::vector<std::uint64_t> on(TruthWords(inputs), 0);
  for (std::size_t a = 0; a < image.size(); ++a)
    if (image[a] >> bit & 1) on[a / 64] |= std::uint64_t{1} << (a % 64);
  return on;
}

TImage Random(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  TImage image(size);
  for (auto& byte : image) byte = static_cast<std::uint8_t>(rng());
  return image;
}

// A decoder over 16 inputs: each output low on a few address ranges.
TImage Decoder() {
  TImage image(std::size_t{1} << 16, 0xFF);
  for (std::size_t a = 0; a < image.size(); ++a) {
    auto& d = image[a];
    if ((a >> 12) == 0x0) d &= ~1;                      // 0000-0FFF
    if ((a >> 13) == 0x1 || (a >> 8) == 0xF7) d &= ~2;  // 2000-3FFF, F700-F7FF
    if ((a >> 4) == 0xFF0) d &= ~4;                     // FF00-FF0F
    if ((a & 0xC003) == 0x8001) d &= ~8;                // every fourth byte of 8000-BFFF
    if ((a >> 14) == 1 && (a & 0xFF) < 0x80) d &= ~16;
    if ((a >> 11) == 0x1F) d &= ~32;
    if ((a >> 15) == 1 && (a >> 10 & 3) != 3) d &= ~64;
    if ((a & 0xF0F0) == 0x1010) d &= ~128;
  }
  return image;
}

int AllBits(const TImage& image, std::size_t& terms) {
  const int inputs = std::countr_zero(image.size());
  int exact = 0;
  terms = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const auto on = Bit(image, bit);
    const TCover cover = Minimise(on, {}, inputs);
    terms += cover.cubes.size();
    exact += cover.exact;
  }
  return exact;
}

void Run(benchmark::State& state, const TImage& image) {
  std::size_t terms = 0;
  int exact = 0;
  for (auto _ : state) exact = AllBits(image, terms);
  state.counters["terms"] = static_cast<double>(terms);
  state.counters["exact"] = exact;
}

void Random512(benchmark::State& state) { Run(state, Random(512, 1)); }
void Random2K(benchmark::State& state) { Run(state, Random(2048, 1)); }
void Decoder64K(benchmark::State& state) { Run(state, Decoder()); }
void Random64K(benchmark::State& state) { Run(state, Random(65536, 1)); }

BENCHMARK(Random512)->Unit(benchmark::kMillisecond);
BENCHMARK(Random2K)->Unit(benchmark::kMillisecond);
BENCHMARK(Decoder64K)->Unit(benchmark::kMillisecond);
BENCHMARK(Random64K)->Unit(benchmark::kMillisecond)->Iterations(1);

TImage Read(const char* path);

int OneImage(const char* path) {
  const TImage image = Read(path);
  if (image.empty() || !std::has_single_bit(image.size()) || image.size() > (1u << kMaxInputs)) {
    std::fprintf(stderr, "%s: not an image of 2^n bytes\n", path);
    return 2;
  }
  const int inputs = std::countr_zero(image.size());
  const auto start = std::chrono::steady_clock::now();
  std::size_t terms = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const auto t0 = std::chrono::steady_clock::now();
    const TCover cover = Minimise(Bit(image, bit), {}, inputs);
    const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - t0;
    std::size_t literals = 0;
    for (const TCube c : cover.cubes) literals += static_cast<std::size_t>(std::popcount(c.care));
    std::printf("bit %d: %zu terms, %zu literals, %s, %.2f ms\n", bit, cover.cubes.size(), literals,
                cover.exact ? "exact" : "heuristic", ms.count());
    terms += cover.cubes.size();
  }
  const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
  std::printf("total: %zu terms, %.2f ms\n", terms, ms.count());
  return 0;
}

TImage Read(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return TImage((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

int Write(const TImage& image, const char* path) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
  return file ? 0 : 1;
}

// Column j of an input is input j; minterms only, as espresso reads them.
int Pla(const char* path, int bit) {
  const TImage image = Read(path);
  const int inputs = std::countr_zero(image.size());
  std::printf(".i %d\n.o 1\n.type f\n", inputs);
  std::string line(static_cast<std::size_t>(inputs), '0');
  for (std::size_t a = 0; a < image.size(); ++a) {
    if (!(image[a] >> bit & 1)) continue;
    for (int i = 0; i < inputs; ++i) line[static_cast<std::size_t>(i)] = (a >> i & 1) ? '1' : '0';
    std::printf("%s 1\n", line.c_str());
  }
  std::printf(".e\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--image") == 0) return OneImage(argv[2]);
  if (argc == 6 && std::strcmp(argv[1], "--write") == 0 && std::strcmp(argv[2], "random") == 0)
    return Write(Random(std::stoul(argv[3]), static_cast<unsigned>(std::stoul(argv[4]))), argv[5]);
  if (argc == 4 && std::strcmp(argv[1], "--write") == 0 && std::strcmp(argv[2], "decoder") == 0)
    return Write(Decoder(), argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "--pla") == 0) return Pla(argv[2], std::stoi(argv[3]));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
