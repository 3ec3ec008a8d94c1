#pragma once

// The image as the text programmers and emulators load: Intel HEX and
// Motorola S-records, lines ending in CR LF.

#include "core/binimage.h"

#include <cstdint>

namespace prombin::cli {

// The highest address either format can hold.
inline constexpr std::uint64_t kLastAddress = 0xFFFFFFFF;

// Data records of 16 bytes from address offset, an extended linear address
// record wherever the upper 16 bits of the address change, and the end record.
// offset + image.size() must not pass kLastAddress + 1.
[[nodiscard]] TBinImage IntelHex(const TBinImage& image, std::uint32_t offset);

// A header, data records of 16 bytes (S1, S2 or S3, the narrowest that holds
// the highest address), the count of data records (S5 or S6) and the
// matching termination record (S9, S8 or S7). Same bound as IntelHex.
[[nodiscard]] TBinImage SRecords(const TBinImage& image, std::uint32_t offset);

} // namespace prombin::cli
