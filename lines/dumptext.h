#pragma once

// A .BIN shown as items, one per line, in the form build reads back.

#include "core/binimage.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace prombin::lines {

// Bytes per item: 8 for td8Bits, 4 for td4Bits.
[[nodiscard]] std::size_t ItemBytes(TTargetDevice target) noexcept;

// Appends one line of upper-case hex per item of size bytes at data; size
// must be a multiple of ItemBytes(target).
void AppendDumpText(const std::uint8_t* data, std::size_t size, TTargetDevice target,
                    std::string& out);

} // namespace prombin::lines
