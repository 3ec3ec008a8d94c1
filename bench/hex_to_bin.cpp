// What prombin-cli's convert will do, as a whole process for hyperfine against
// srec_cat: reads IN whole, tells its format by content, writes its image raw
// to OUT.
//   hex_to_bin IN OUT

#include "formats/formats.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include <sys/mman.h>

using namespace prombin::formats;

namespace {

// As prombin-cli's PreferLargePages: page faults are most of the cost of a
// large buffer here.
void LargePages(void* data, std::size_t size) {
  constexpr std::uintptr_t kPage = 4096;
  if (size < (std::size_t{4} << 20)) return;
  const auto start = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kPage - 1);
  ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: hex_to_bin IN OUT\n", stderr);
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) return 1;
  std::fseek(in, 0, SEEK_END);
  std::vector<std::uint8_t> text;
  text.reserve(static_cast<std::size_t>(std::ftell(in)));
  LargePages(text.data(), text.capacity());
  text.resize(text.capacity());
  std::fseek(in, 0, SEEK_SET);
  const bool read = std::fread(text.data(), 1, text.size(), in) == text.size();
  std::fclose(in);
  if (!read) return 1;

  TReadOptions options;
  options.prepare = &LargePages;
  const TReadResult result = ReadImage(text, DetectFormat(text), options);
  if (!result.ok) {
    std::fprintf(stderr, "%s:%zu: %s\n", argv[1], result.line, result.error.c_str());
    return 1;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 1;
  const bool written =
      std::fwrite(result.image.data(), 1, result.image.size(), out) == result.image.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}
