#pragma once

// What the logic fuzzers share: a broken property aborts (libFuzzer keeps the
// input), the two parts a CHIP line may name, and the part byte 0 picks.

#include "logic/logic.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace prombin::logic::fuzz {

inline void Check(bool holds) {
  if (!holds) std::abort();
}

inline std::optional<TChipShape> Lookup(std::string_view part) {
  if (part == "P4") return TChipShape{"P4", 5, 4, 0xFF};
  if (part == "P8") return TChipShape{"P8", 9, 8, std::nullopt};
  return std::nullopt;
}

// Bit 7: a part at all; bits 0-3: its address lines (0 to 10); bit 4: 4-bit
// words; bit 5: a blank value (0) known.
inline std::optional<TChipShape> PartOf(std::uint8_t mode) {
  if (!(mode & 0x80)) return std::nullopt;
  return TChipShape{"T", (mode & 0x0F) % 11, mode & 0x10 ? 4 : 8,
                    mode & 0x20 ? std::optional<std::uint8_t>(0) : std::nullopt};
}

} // namespace prombin::logic::fuzz
