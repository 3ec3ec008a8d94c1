#pragma once

// An image as the text programmers and emulators load, both ways: Intel HEX
// and Motorola S-records written and read, and raw binary told from them by
// content. Shared by prombin-cli and the window; standard library only.

#include "core/binimage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace prombin::formats {

// The highest address either format can hold.
inline constexpr std::uint64_t kLastAddress = 0xFFFFFFFF;

// Called once with the writer's output room before anything is written into
// it, e.g. to ask the system for large pages.
using TRoomHook = void (*)(void* data, std::size_t size);

// Data records of 16 bytes from address offset, an extended linear address
// record wherever the upper 16 bits of the address change, and the end record;
// lines end in CR LF. offset + image.size() must not pass kLastAddress + 1.
[[nodiscard]] TBinImage IntelHex(std::span<const std::uint8_t> image, std::uint32_t offset,
                                 TRoomHook prepare = nullptr);

// A header, data records of 16 bytes (S1, S2 or S3, the narrowest that holds
// the highest address), the count of data records (S5 or S6) and the
// matching termination record (S9, S8 or S7); CR LF. Same bound as IntelHex.
[[nodiscard]] TBinImage SRecords(std::span<const std::uint8_t> image, std::uint32_t offset,
                                 TRoomHook prepare = nullptr);

enum class TRecordKind { rkIntelHex, rkSRecords };

// The text IntelHex or SRecords gives, made a piece at a time: written out
// piece by piece it never needs room of its own beyond one piece (the whole
// text is some 2.8 times the image). image must outlive the pieces.
class TRecordPieces {
public:
  TRecordPieces(TRecordKind kind, std::span<const std::uint8_t> image, std::uint32_t offset);

  // The next piece, whole records of up to kPiece bytes; empty after the last.
  // Valid until the next call.
  [[nodiscard]] std::span<const std::uint8_t> Next();

  // Whole records from at up to end, while 96 characters are left; returns
  // where they end.
  char* Fill(char* at, char* end);
  [[nodiscard]] bool Done() const { return done_; }

  static constexpr std::size_t kPiece = std::size_t{64} << 10;

private:
  TRecordKind kind_;
  std::span<const std::uint8_t> image_;
  std::uint32_t offset_;
  std::size_t at_ = 0;       // the next image byte to write
  std::uint64_t address_;    // its address (Intel HEX)
  std::uint64_t upper_ = 0;  // the upper address in force (Intel HEX)
  int width_ = 2;            // address bytes of every data record (S-records)
  bool started_ = false;     // the header is written (S-records)
  bool done_ = false;
  TBinImage piece_;
};

enum class TFormat { fmBin, fmIntelHex, fmSRecord };

// By content: after any blanks, line ends and a UTF-8 byte order mark, ':' is
// Intel HEX, 'S' and a digit S-records; anything else (and nothing) raw binary.
[[nodiscard]] TFormat DetectFormat(std::span<const std::uint8_t> bytes) noexcept;

struct TReadOptions {
  std::optional<std::uint32_t> offset; // address of the image's first byte; none: the lowest given
  std::optional<std::uint8_t> fill;    // for addresses no record gives; none: such a gap is a fault
  std::uint64_t limit = std::uint64_t{256} << 20; // the largest image (address range) taken
  TRoomHook prepare = nullptr; // called on the image's room (and large scratch) before it is filled
};

struct TReadResult {
  bool ok = false;
  TBinImage image;                    // empty unless ok
  std::uint32_t start = 0;            // the address of image[0]
  std::optional<std::uint32_t> entry; // a start address record's address (HEX 03/05, S7/S8/S9)
  std::size_t line = 0;               // the faulty line from 1; 0 for a fault of the whole file
  std::string error;                  // the fault in Portuguese, for "FILE:LINE: error"
};

// Both readers take a file as a person or a tool leaves it:
// - lines end in LF or CR LF; blank lines, blanks around a record, a UTF-8 byte
//   order mark and a DOS end-of-file mark (Ctrl-Z) are skipped; hex digits in
//   either case; every record's length and checksum are checked;
// - records come in any order with up to 255 bytes each; a gap is filled with
//   options.fill; one address given two different bytes is a fault, the same
//   byte twice is not;
// - the image runs from options.offset (data below it is a fault), or from the
//   lowest address given, to the highest; a range past options.limit is refused
//   before anything of its size is allocated;
// - nothing may follow the end record (a second file pasted in is a mistake).
// Faults name the line and the cause: not hex, short or long record, bad
// checksum, unknown type, address past 0xFFFFFFFF or below the offset.

// Intel HEX, record types 00 to 05. The end record (01) is required: without
// it the file may have been cut short. After an extended segment address (02)
// a record's offset wraps within its 64 KiB segment; after an extended linear
// address (04), or with neither, a record runs on across 64 KiB boundaries.
[[nodiscard]] TReadResult ReadIntelHex(std::span<const std::uint8_t> text,
                                       const TReadOptions& options);

// S-records S0 to S9 (S4 is reserved: a fault). S0 is skipped; the count in S5
// or S6 must match the data records before it. The termination record (S7, S8
// or S9) is optional, as many tools leave it out.
[[nodiscard]] TReadResult ReadSRecords(std::span<const std::uint8_t> text,
                                       const TReadOptions& options);

// The image of bytes read as format; raw binary is the bytes themselves, from
// options.offset or 0, within options.limit and the 32-bit address range.
[[nodiscard]] TReadResult ReadImage(std::span<const std::uint8_t> bytes, TFormat format,
                                    const TReadOptions& options);

} // namespace prombin::formats
