#pragma once

// Eight hex characters at once, one per byte lane of a 64-bit word. The lane
// arithmetic never carries into the next lane, so the machine's byte order
// does not matter.

#include <bit>
#include <cstdint>
#include <cstring>

namespace prombin::hexword {

inline constexpr std::uint64_t kLanes = 0x0101010101010101;

inline std::uint64_t Load(const char* text) noexcept {
  std::uint64_t word;
  std::memcpy(&word, text, 8);
  return word;
}

// True when all eight are 0-9, A-F or a-f.
inline bool AllHex(std::uint64_t word) noexcept {
  if (word & (kLanes * 0x80)) return false;
  // With the top bit clear, x + (0x80 - k) sets the top bit exactly when x >= k.
  const std::uint64_t digit = (word + kLanes * (0x80 - '0')) & ~(word + kLanes * (0x80 - '9' - 1));
  const std::uint64_t lower = word | kLanes * 0x20; // letters to lower case
  const std::uint64_t letter =
      (lower + kLanes * (0x80 - 'a')) & ~(lower + kLanes * (0x80 - 'f' - 1));
  return ((digit | letter) & kLanes * 0x80) == kLanes * 0x80;
}

// The value of each of eight hex digits, in its own lane. Letters have bit 6
// set and 1 to 6 in their low four bits, so adding 9 gives 10 to 15.
inline std::uint64_t Nibbles(std::uint64_t word) noexcept {
  return (word & kLanes * 0x0F) + ((word >> 6) & kLanes) * 9;
}

// Where lane i is the i-th byte in memory: PairBytes may be used.
inline constexpr bool kLanesInTextOrder = std::endian::native == std::endian::little;

// The four bytes of eight digits' nibbles (from Nibbles), as they lie in
// memory in the word's low half: each even lane takes its pair, then they
// close up. Only where kLanesInTextOrder.
inline std::uint32_t PairBytes(std::uint64_t nibbles) noexcept {
  std::uint64_t pairs = (nibbles << 4 | nibbles >> 8) & 0x00FF00FF00FF00FF;
  pairs = (pairs | pairs >> 8) & 0x0000FFFF0000FFFF;
  return static_cast<std::uint32_t>(pairs | pairs >> 16);
}

} // namespace prombin::hexword
