#include "lines/dumptext.h"

#include "core/hexdigit.h"

namespace prombin::lines {

std::size_t ItemBytes(TTargetDevice target) noexcept {
  return target == TTargetDevice::td8Bits ? 8 : 4;
}

void AppendDumpText(const std::uint8_t* data, std::size_t size, TTargetDevice target,
                    std::string& out) {
  const std::size_t perItem = ItemBytes(target);
  const std::size_t start = out.size();
  out.resize(start + size * 2 + size / perItem);
  char* text = out.data() + start;
  for (std::size_t i = 0; i < size; ++i) {
    *text++ = kHexDigits[data[i] >> 4];
    *text++ = kHexDigits[data[i] & 0xF];
    if ((i + 1) % perItem == 0) *text++ = '\n';
  }
}

} // namespace prombin::lines
