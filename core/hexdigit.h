#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace prombin {

// Value of each byte as one hex digit (0-9, A-F, a-f), -1 for every other
// byte, so one sign test covers both halves of a pair.
inline constexpr std::array<std::int8_t, 256> kHexDigitValue = [] {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<std::int8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<std::int8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<std::int8_t>(c - 'a' + 10);
  return table;
}();

// Upper-case digit of each value 0-15, for writing bytes as text.
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

[[nodiscard]] constexpr int HexDigitValue(char c) noexcept {
  return kHexDigitValue[static_cast<unsigned char>(c)];
}

// value in upper-case hex, at least digits wide: HexDigitsOf(0x1F, 4) is "001F".
[[nodiscard]] inline std::string HexDigitsOf(std::uint64_t value, int digits) {
  std::string text;
  do {
    text.insert(text.begin(), kHexDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0 || static_cast<int>(text.size()) < digits);
  return text;
}

// "0x" and value in upper-case hex, at least digits wide: Hex(0x1F, 4) is "0x001F".
[[nodiscard]] inline std::string Hex(std::uint64_t value, int digits) {
  return "0x" + HexDigitsOf(value, digits);
}

} // namespace prombin
