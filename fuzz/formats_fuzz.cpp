// Arbitrary text through the HEX and S-record readers: an image within the
// bound or a fault with its reason, never a crash nor a larger allocation
// (run.sh caps each one); an image read is written by the writers and read
// back the same. And any image at any address the writers write, the readers
// read back, each format told by content.
//
// Input: byte 0 picks the reader and the options, bytes 1-4 an offset, byte 5
// a fill value; the rest is the text, or the image for the round trip.

#include "formats/formats.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace prombin;
using namespace prombin::formats;

namespace {

// Small, so the bound is met often; run.sh refuses any allocation of 64 MiB.
constexpr std::uint64_t kLimit = std::uint64_t{1} << 20;

void Check(bool holds) {
  if (!holds) std::abort();
}

TReadOptions Options(std::optional<std::uint32_t> offset) {
  TReadOptions options;
  options.offset = offset;
  options.limit = kLimit;
  return options;
}

// The writers' text of an image at start, read back by the reader its content names.
void RoundTrip(const TBinImage& image, std::uint32_t start) {
  for (const TBinImage& text : {IntelHex(image, start), SRecords(image, start)}) {
    const TReadResult read = ReadImage(text, DetectFormat(text), Options({}));
    Check(read.ok && read.image == image);
    Check(read.start == (image.empty() ? 0 : start));
    const TReadResult from = ReadImage(text, DetectFormat(text), Options(start));
    Check(from.ok && from.image == image && from.start == start);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const std::uint8_t mode = data[0];
  const std::uint32_t offset = static_cast<std::uint32_t>(data[1]) << 24 |
                               static_cast<std::uint32_t>(data[2]) << 16 |
                               static_cast<std::uint32_t>(data[3]) << 8 | data[4];
  const std::span<const std::uint8_t> rest(data + 6, size - 6);

  if ((mode & 3) == 3) {
    const std::uint64_t room = kLastAddress + 1 - rest.size();
    RoundTrip(TBinImage(rest.begin(), rest.end()),
              static_cast<std::uint32_t>(std::min<std::uint64_t>(offset, room)));
    return 0;
  }

  TReadOptions options = Options({});
  if (mode & 4) options.offset = offset;
  if (mode & 8) options.fill = data[5];
  const TFormat format = (mode & 3) == 0   ? TFormat::fmIntelHex
                         : (mode & 3) == 1 ? TFormat::fmSRecord
                                           : DetectFormat(rest);
  const TReadResult read = ReadImage(rest, format, options);
  if (!read.ok) {
    Check(!read.error.empty() && read.image.empty());
    return 0;
  }
  Check(read.error.empty() && read.line == 0);
  Check(read.image.size() <= kLimit);
  Check(read.start + std::uint64_t{read.image.size()} <= kLastAddress + 1);
  if (options.offset) Check(read.start == *options.offset);
  if (format == TFormat::fmBin) {
    Check(read.image.size() == rest.size() &&
          std::equal(read.image.begin(), read.image.end(), rest.begin()));
  }
  RoundTrip(read.image, read.start);
  return 0;
}
