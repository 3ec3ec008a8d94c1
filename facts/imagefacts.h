#pragma once

// What a programmer shows of an image: its size, its byte sums and its CRC-32.
// Shared by prombin-cli's info and the window's status line.

#include "core/hexdigit.h" // Hex, which callers of these facts use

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

// The facts of first's bytes followed by second's, from the two alone: the
// sums added, the CRC-32s combined (zlib's crc32_combine). A change to a part
// of an image then costs that part, not the image.
[[nodiscard]] TImageFacts Joined(const TImageFacts& first, const TImageFacts& second);

// The facts of count bytes all equal to byte, without going over them (a
// chip's blank padding): the sum is a product, the CRC-32 built by doubling.
[[nodiscard]] TImageFacts RepeatedFacts(std::uint8_t byte, std::uint64_t count);

// The facts in one line, as prombin-cli's info shows them: "9 bytes (0x9),
// soma de 16 bits 0x01DD, soma de 32 bits 0x000001DD, CRC-32 0xCBF43926".
[[nodiscard]] std::string FactsText(const TImageFacts& facts);

} // namespace prombin
