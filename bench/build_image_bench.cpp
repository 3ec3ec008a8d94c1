// Image building and saving at EPROM scale and beyond. Throughput is bytes of
// item text per second.

#include "core/binfile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace prombin;

namespace {

TItemList RandomItems(std::size_t count) {
  static const char kHex[] = "0123456789ABCDEF";
  std::mt19937 rng(42);
  TItemList items(count, std::string(16, '0'));
  for (std::string& item : items) {
    for (char& c : item) c = kHex[rng() % 16];
  }
  return items;
}

const TItemList& Items(std::size_t count) {
  static const TItemList eprom = RandomItems(65'536);
  static const TItemList million = RandomItems(1'000'000);
  return count == eprom.size() ? eprom : million;
}

std::string TempPath() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "prombin-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  return (dir / "image.bin").string();
}

void BM_BuildBinImage(benchmark::State& state) {
  const TItemList& items = Items(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    TBinImage image = BuildBinImage(items);
    benchmark::DoNotOptimize(image.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * items.size() * 16));
}
BENCHMARK(BM_BuildBinImage)->Arg(65'536)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The floor under BuildBinImage: each item's characters read, nothing made.
// The rest of BuildBinImage's time is the decoding loop and the image's room;
// on a machine whose memory is slow both take the same time.
void BM_ReadItemsOnly(benchmark::State& state) {
  const TItemList& items = Items(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::uint64_t mix = 0;
    for (const std::string& item : items) {
      std::uint64_t first;
      std::uint64_t second;
      std::memcpy(&first, item.data(), 8);
      std::memcpy(&second, item.data() + 8, 8);
      mix += first ^ second;
    }
    benchmark::DoNotOptimize(mix);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * items.size() * 16));
}
BENCHMARK(BM_ReadItemsOnly)->Arg(65'536)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_SaveBinFile(benchmark::State& state) {
  const TItemList& items = Items(1'000'000);
  const std::string path = TempPath();
  for (auto _ : state) {
    if (SaveBinFile(path, items) != TSaveOutcome::soSaved) state.SkipWithError("not saved");
    state.PauseTiming();
    std::remove(path.c_str());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * items.size() * 16));
}
BENCHMARK(BM_SaveBinFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick for saving: build the image, then one plain write of it,
// with (range 1) or without (range 0) a flush to disk.
void BM_BuildAndPlainWrite(benchmark::State& state) {
  const TItemList& items = Items(1'000'000);
  const std::string path = TempPath();
  const bool flush = state.range(0) != 0;
  for (auto _ : state) {
    const TBinImage image = BuildBinImage(items);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, image.data(), image.size()) != static_cast<ssize_t>(image.size()) ||
        (flush && ::fsync(fd) != 0)) {
      state.SkipWithError("write failed");
    }
    ::close(fd);
    state.PauseTiming();
    std::remove(path.c_str());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * items.size() * 16));
}
BENCHMARK(BM_BuildAndPlainWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
