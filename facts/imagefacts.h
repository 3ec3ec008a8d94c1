#pragma once

// What a programmer shows of an image: its size, its byte sums and its CRC-32.
// Shared by prombin-cli's info and the window's status line.

#include <cstddef>
#include <cstdint>
#include <string>

namespace prombin {

struct TImageFacts {
  std::uint64_t size = 0;
  std::uint16_t sum16 = 0; // sum of all bytes modulo 65,536, the usual "checksum"
  std::uint32_t sum32 = 0; // sum of all bytes modulo 2^32
  std::uint32_t crc32 = 0; // zlib's CRC-32
};

[[nodiscard]] TImageFacts ImageFacts(const std::uint8_t* data, std::size_t size);

// A value as "0x" and upper-case hex digits, at least digits of them: Hex(0x1F, 4) is "0x001F".
[[nodiscard]] std::string Hex(std::uint64_t value, int digits);

// The facts in one line, as prombin-cli's info shows them: "9 bytes (0x9),
// soma de 16 bits 0x01DD, soma de 32 bits 0x000001DD, CRC-32 0xCBF43926".
[[nodiscard]] std::string FactsText(const TImageFacts& facts);

} // namespace prombin
