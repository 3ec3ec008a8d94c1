#include "facts/imagefacts.h"

#include "core/hexdigit.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace prombin {

TImageFacts ImageFacts(const std::uint8_t* data, std::size_t size) {
  TImageFacts facts;
  facts.size = size;
  std::uint64_t sum = 0;
  std::size_t i = 0;
  // Eight bytes at a time, in four 16-bit lanes of two bytes each; 128 words
  // at most before a lane could pass 65,535.
  constexpr std::uint64_t kLanes = 0x00FF00FF00FF00FFull;
  while (size - i >= 8) {
    std::uint64_t lanes = 0;
    for (int n = 0; n < 128 && size - i >= 8; ++n, i += 8) {
      std::uint64_t word;
      std::memcpy(&word, data + i, 8);
      lanes += (word & kLanes) + ((word >> 8) & kLanes);
    }
    sum += (lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) + (lanes >> 48);
  }
  for (; i < size; ++i) sum += data[i];
  facts.sum16 = static_cast<std::uint16_t>(sum);
  facts.sum32 = static_cast<std::uint32_t>(sum);
  // zlib takes a 32-bit length; larger images go in pieces.
  uLong crc = crc32(0L, Z_NULL, 0);
  for (std::size_t at = 0; at < size;) {
    const std::size_t piece = std::min<std::size_t>(size - at, std::size_t{1} << 30);
    crc = crc32(crc, data + at, static_cast<uInt>(piece));
    at += piece;
  }
  facts.crc32 = static_cast<std::uint32_t>(crc);
  return facts;
}

namespace {

// zlib takes the second part's length as a long, 32 bits wide on Windows: a
// longer part shifts the first CRC-32 in pieces (combining with a CRC of 0 is
// that shift alone).
std::uint32_t CombinedCrc(std::uint32_t first, std::uint32_t second, std::uint64_t length) {
  constexpr std::uint64_t kPiece = std::uint64_t{1} << 30;
  uLong crc = first;
  for (; length > kPiece; length -= kPiece)
    crc = crc32_combine(crc, 0, static_cast<z_off_t>(kPiece));
  return static_cast<std::uint32_t>(crc32_combine(crc, second, static_cast<z_off_t>(length)));
}

} // namespace

TImageFacts Joined(const TImageFacts& first, const TImageFacts& second) {
  TImageFacts facts;
  facts.size = first.size + second.size;
  facts.sum16 = static_cast<std::uint16_t>(first.sum16 + second.sum16);
  facts.sum32 = first.sum32 + second.sum32;
  facts.crc32 =
      second.size == 0 ? first.crc32 : CombinedCrc(first.crc32, second.crc32, second.size);
  return facts;
}

TImageFacts RepeatedFacts(std::uint8_t byte, std::uint64_t count) {
  TImageFacts facts; // of no bytes
  facts.crc32 = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
  TImageFacts power = ImageFacts(&byte, 1); // byte repeated 1, 2, 4, ... times
  for (; count != 0; count >>= 1) {
    if ((count & 1) != 0) facts = Joined(facts, power);
    if (count > 1) power = Joined(power, power);
  }
  return facts;
}

std::string FactsText(const TImageFacts& facts) {
  return std::to_string(facts.size) + " bytes (" + Hex(facts.size, 1) + "), soma de 16 bits " +
         Hex(facts.sum16, 4) + ", soma de 32 bits " + Hex(facts.sum32, 8) + ", CRC-32 " +
         Hex(facts.crc32, 8);
}

} // namespace prombin
