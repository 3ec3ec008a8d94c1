// Arbitrary text through the JEDEC reader: a map within the bound or a fault
// with its reason, never a crash. A map read is decoded for every device of its
// size, its source written and, for a part with few inputs, its image made;
// written back as JEDEC it reads back the same with both checksums right.

#include "fusemap/fusemap.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace prombin::fusemap;

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TReadResult read = ReadJedec(text);
  if (!read.ok) {
    Check(!read.fault.message.empty());
    return 0;
  }
  const TFuseMap& map = read.map;
  Check(!map.fuses.empty() && map.fuses.size() <= static_cast<std::size_t>(kMaxFuses));
  Check(map.given.size() == map.fuses.size());
  for (const TDevice* device : DevicesWithFuses(static_cast<int>(map.fuses.size()))) {
    const TDecodeResult decoded = Decode(map, *device);
    if (decoded.ok) {
      Check(!WriteSource(decoded.decoded, TSourceStyle::ssGalasm).empty());
      Check(!WriteSource(decoded.decoded, TSourceStyle::ssCupl).empty());
      int inputs = 0;
      for (const TPin& p : decoded.decoded.pins) inputs += p.role == TPinRole::prInput;
      if (inputs <= 12) {
        const TImageOfMap image = ImageOfMap(decoded.decoded);
        Check(image.ok || !image.fault.empty());
      }
    } else {
      Check(!decoded.fault.empty());
    }
    const TReadResult back = ReadJedec(WriteJedec(map.fuses, *device, {}));
    Check(back.ok && back.map.fuses == map.fuses);
    Check(back.map.fuseChecksum.state == TChecksumState::csRight);
    Check(back.map.transmission.state == TChecksumState::csRight);
  }
  return 0;
}
