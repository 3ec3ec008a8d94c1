#include "facts/imagefacts.h"

#include "core/hexdigit.h"

#include <zlib.h>

#include <algorithm>

namespace prombin {

TImageFacts ImageFacts(const std::uint8_t* data, std::size_t size) {
  TImageFacts facts;
  facts.size = size;
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < size; ++i) sum += data[i];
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

std::string FactsText(const TImageFacts& facts) {
  return std::to_string(facts.size) + " bytes (" + Hex(facts.size, 1) + "), soma de 16 bits " +
         Hex(facts.sum16, 4) + ", soma de 32 bits " + Hex(facts.sum32, 8) + ", CRC-32 " +
         Hex(facts.crc32, 8);
}

} // namespace prombin
