#pragma once

#include <array>
#include <cstdint>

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

} // namespace prombin
