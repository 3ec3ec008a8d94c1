#include "formats/formats.h"

#include "core/hexdigit.h"

#include <algorithm>

namespace prombin::formats {

namespace {

constexpr std::size_t kRecordData = 16;

// Writes one record's bytes as hex digits and keeps their sum for the checksum.
class TRecordText {
public:
  explicit TRecordText(char* at) : at_(at) {}

  void Start(char mark, char type = 0) {
    *at_++ = mark;
    if (type != 0) *at_++ = type;
    sum_ = 0;
  }

  void Byte(std::uint8_t byte) {
    *at_++ = kHexDigits[byte >> 4];
    *at_++ = kHexDigits[byte & 0xF];
    sum_ = static_cast<std::uint8_t>(sum_ + byte);
  }

  void Bytes(const std::uint8_t* data, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Byte(data[i]);
  }

  // count big-endian bytes of value.
  void Number(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) Byte(static_cast<std::uint8_t>(value >> (8 * i)));
  }

  // Intel: the two's complement of the sum; Motorola: the ones' complement.
  void End(bool twos) {
    Byte(static_cast<std::uint8_t>(twos ? -sum_ : ~sum_));
    *at_++ = '\r';
    *at_++ = '\n';
  }

  [[nodiscard]] char* At() const { return at_; }

private:
  char* at_;
  std::uint8_t sum_ = 0;
};

// Room for records of at most perRecord characters: one per kRecordData bytes,
// and extra more for headers and ends.
TBinImage TextRoom(std::size_t dataBytes, std::size_t perRecord, std::size_t extra,
                   TRoomHook prepare) {
  const std::size_t size = ((dataBytes + kRecordData - 1) / kRecordData + extra) * perRecord;
  TBinImage text;
  text.reserve(size);
  if (prepare != nullptr) prepare(text.data(), size);
  text.resize(size);
  return text;
}

char* Chars(TBinImage& text) { return reinterpret_cast<char*>(text.data()); }

} // namespace

TBinImage IntelHex(std::span<const std::uint8_t> image, std::uint32_t offset, TRoomHook prepare) {
  // ":LLAAAATT" + 16 bytes + checksum + CR LF = 45; one more record per 64 KiB
  // (and one for a start not on a record boundary) for the upper address.
  TBinImage text = TextRoom(image.size(), 45, image.size() / 0x10000 * 2 + 4, prepare);
  TRecordText out(Chars(text));
  std::uint64_t address = offset;
  std::uint64_t upper = 0;
  for (std::size_t at = 0; at < image.size();) {
    if (address >> 16 != upper) {
      upper = address >> 16;
      out.Start(':');
      out.Number(0x02000004, 4); // two bytes, address 0, type 4
      out.Number(static_cast<std::uint32_t>(upper), 2);
      out.End(true);
    }
    // A record never crosses into the next 64 KiB: its address has 16 bits.
    const std::size_t count = std::min<std::uint64_t>(
        {kRecordData, image.size() - at, 0x10000 - (address & 0xFFFF)});
    out.Start(':');
    out.Byte(static_cast<std::uint8_t>(count));
    out.Number(static_cast<std::uint32_t>(address & 0xFFFF), 2);
    out.Byte(0);
    out.Bytes(image.data() + at, count);
    out.End(true);
    at += count;
    address += count;
  }
  out.Start(':');
  out.Number(0x00000001, 4); // no bytes, address 0, type 1
  out.End(true);
  text.resize(static_cast<std::size_t>(out.At() - Chars(text)));
  return text;
}

TBinImage SRecords(std::span<const std::uint8_t> image, std::uint32_t offset, TRoomHook prepare) {
  const std::uint64_t last = offset + std::max<std::uint64_t>(image.size(), 1) - 1;
  const int width = last <= 0xFFFF ? 2 : last <= 0xFFFFFF ? 3 : 4;
  const std::size_t records = (image.size() + kRecordData - 1) / kRecordData;
  // "S3" + count + 4 address bytes + 16 bytes + checksum + CR LF = 48.
  TBinImage text = TextRoom(image.size(), 48, 3, prepare);
  TRecordText out(Chars(text));
  out.Start('S', '0'); // header without text
  out.Number(0x030000, 3);
  out.End(false);
  for (std::size_t at = 0; at < image.size(); at += kRecordData) {
    const std::size_t count = std::min(kRecordData, image.size() - at);
    out.Start('S', static_cast<char>('0' + width - 1));
    out.Byte(static_cast<std::uint8_t>(width + count + 1));
    out.Number(static_cast<std::uint32_t>(offset + at), width);
    out.Bytes(image.data() + at, count);
    out.End(false);
  }
  // The count is optional; past 24 bits it cannot be given at all.
  if (records <= 0xFFFFFF) {
    const int countWidth = records <= 0xFFFF ? 2 : 3;
    out.Start('S', countWidth == 2 ? '5' : '6');
    out.Byte(static_cast<std::uint8_t>(countWidth + 1));
    out.Number(static_cast<std::uint32_t>(records), countWidth);
    out.End(false);
  }
  out.Start('S', static_cast<char>('0' + 11 - width));
  out.Byte(static_cast<std::uint8_t>(width + 1));
  out.Number(0, width);
  out.End(false);
  text.resize(static_cast<std::size_t>(out.At() - Chars(text)));
  return text;
}

} // namespace prombin::formats
