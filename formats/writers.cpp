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
std::size_t RoomFor(std::size_t dataBytes, std::size_t perRecord, std::size_t extra) {
  return ((dataBytes + kRecordData - 1) / kRecordData + extra) * perRecord;
}

char* Chars(TBinImage& text) { return reinterpret_cast<char*>(text.data()); }

// The longest step Fill takes: an extended address record and a data record.
constexpr std::size_t kLongestStep = 2 * 48;

// The whole text in one room of the size the writer expects; grown should
// that ever be short.
TBinImage Whole(TRecordPieces& pieces, std::size_t room, TRoomHook prepare) {
  room = std::max(room, kLongestStep);
  TBinImage text;
  text.reserve(room);
  if (prepare != nullptr) prepare(text.data(), room);
  text.resize(room);
  std::size_t used = 0;
  while (!pieces.Done()) {
    if (text.size() - used < kLongestStep) text.resize(text.size() + kLongestStep);
    used = static_cast<std::size_t>(pieces.Fill(Chars(text) + used, Chars(text) + text.size()) -
                                    Chars(text));
  }
  text.resize(used);
  return text;
}

} // namespace

TRecordPieces::TRecordPieces(TRecordKind kind, std::span<const std::uint8_t> image,
                             std::uint32_t offset)
    : kind_(kind), image_(image), offset_(offset), address_(offset) {
  const std::uint64_t last = offset + std::max<std::uint64_t>(image.size(), 1) - 1;
  width_ = last <= 0xFFFF ? 2 : last <= 0xFFFFFF ? 3 : 4;
}

char* TRecordPieces::Fill(char* at, char* end) {
  TRecordText out(at);
  const auto room = [&] { return static_cast<std::size_t>(end - out.At()) >= kLongestStep; };
  if (kind_ == TRecordKind::rkIntelHex) {
    while (room() && at_ < image_.size()) {
      if (address_ >> 16 != upper_) {
        upper_ = address_ >> 16;
        out.Start(':');
        out.Number(0x02000004, 4); // two bytes, address 0, type 4
        out.Number(static_cast<std::uint32_t>(upper_), 2);
        out.End(true);
      }
      // A record never crosses into the next 64 KiB: its address has 16 bits.
      const std::size_t count = std::min<std::uint64_t>(
          {kRecordData, image_.size() - at_, 0x10000 - (address_ & 0xFFFF)});
      out.Start(':');
      out.Byte(static_cast<std::uint8_t>(count));
      out.Number(static_cast<std::uint32_t>(address_ & 0xFFFF), 2);
      out.Byte(0);
      out.Bytes(image_.data() + at_, count);
      out.End(true);
      at_ += count;
      address_ += count;
    }
    if (room() && at_ == image_.size()) {
      out.Start(':');
      out.Number(0x00000001, 4); // no bytes, address 0, type 1
      out.End(true);
      done_ = true;
    }
    return out.At();
  }
  if (!started_ && room()) {
    out.Start('S', '0'); // header without text
    out.Number(0x030000, 3);
    out.End(false);
    started_ = true;
  }
  while (started_ && room() && at_ < image_.size()) {
    const std::size_t count = std::min(kRecordData, image_.size() - at_);
    out.Start('S', static_cast<char>('0' + width_ - 1));
    out.Byte(static_cast<std::uint8_t>(width_ + count + 1));
    out.Number(static_cast<std::uint32_t>(offset_ + at_), width_);
    out.Bytes(image_.data() + at_, count);
    out.End(false);
    at_ += count;
  }
  if (started_ && room() && at_ == image_.size()) {
    // The count is optional; past 24 bits it cannot be given at all.
    const std::size_t records = (image_.size() + kRecordData - 1) / kRecordData;
    if (records <= 0xFFFFFF) {
      const int countWidth = records <= 0xFFFF ? 2 : 3;
      out.Start('S', countWidth == 2 ? '5' : '6');
      out.Byte(static_cast<std::uint8_t>(countWidth + 1));
      out.Number(static_cast<std::uint32_t>(records), countWidth);
      out.End(false);
    }
    out.Start('S', static_cast<char>('0' + 11 - width_));
    out.Byte(static_cast<std::uint8_t>(width_ + 1));
    out.Number(0, width_);
    out.End(false);
    done_ = true;
  }
  return out.At();
}

std::span<const std::uint8_t> TRecordPieces::Next() {
  if (done_) return {};
  if (piece_.empty()) piece_.resize(kPiece);
  char* const start = reinterpret_cast<char*>(piece_.data());
  const char* const end = Fill(start, start + piece_.size());
  return {piece_.data(), static_cast<std::size_t>(end - start)};
}

TBinImage IntelHex(std::span<const std::uint8_t> image, std::uint32_t offset, TRoomHook prepare) {
  // ":LLAAAATT" + 16 bytes + checksum + CR LF = 45; one more record per 64 KiB
  // (and one for a start not on a record boundary) for the upper address.
  TRecordPieces pieces(TRecordKind::rkIntelHex, image, offset);
  return Whole(pieces, RoomFor(image.size(), 45, image.size() / 0x10000 * 2 + 4), prepare);
}

TBinImage SRecords(std::span<const std::uint8_t> image, std::uint32_t offset, TRoomHook prepare) {
  // "S3" + count + 4 address bytes + 16 bytes + checksum + CR LF = 48.
  TRecordPieces pieces(TRecordKind::rkSRecords, image, offset);
  return Whole(pieces, RoomFor(image.size(), 48, 3), prepare);
}

} // namespace prombin::formats
