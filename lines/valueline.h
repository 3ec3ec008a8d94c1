#pragma once

// One line of a value file, taken the way the window's entry and Add take a
// value, so a script gets the same .BIN as someone typing the values.

#include "core/binimage.h"
#include "core/entry.h"
#include "core/hexword.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace prombin::lines {

enum class TLineKind {
  lkSkip,  // empty, blanks only, or a comment starting with '#'
  lkValue, // a value the window would accept under the target
  lkFault, // anything else; the line number goes to the user
};

enum class TFault {
  fNone,
  fBadChar,   // a byte that is not a hex digit
  fBadLength, // hex digits, but not as many as the target takes
};

struct TValueLine {
  TLineKind kind = TLineKind::lkSkip;
  std::string_view value; // the line without the blanks around it
  TFault fault = TFault::fNone;
  std::size_t column = 0; // fBadChar: 1-based byte column of the bad byte in the line
  unsigned char badByte = 0;
};

// Classifies one line (without its '\n'). A value is 8 hex digits; under
// td8Bits 16 hex digits are an item already expanded. Case does not matter.
[[nodiscard]] TValueLine ParseValueLine(std::string_view line, TTargetDevice target) noexcept;

// The reason for a faulty line, in Portuguese, for "FILE:LINE: reason".
// fourBits names the 4-bit target as the reader knows it: an option or a setting.
[[nodiscard]] std::string DescribeFault(const TValueLine& line, TTargetDevice target,
                                        std::string_view fourBits = "-t 4");

// The item string the window's Add would append for this value: upper case,
// and expanded with ExpandEntry when 8 digits go to an 8-bit target.
[[nodiscard]] std::string ItemFor(std::string_view value, TTargetDevice target,
                                  TConversionMode mode);

// EncodeItem(ItemFor(value, target, mode)) at out: what EncodeValue does for a
// value of 16 digits, through core.
std::size_t EncodeExpandedValue(std::string_view value, TTargetDevice target,
                                TConversionMode mode, std::uint8_t* out);

// The bytes of EncodeItem(ItemFor(value, target, mode)) written at out (room
// for 8); returns how many. value must have come from ParseValueLine as
// lkValue under the same target. out may lie over value's own characters:
// value is read whole before anything is written.
inline std::size_t EncodeValue(std::string_view value, TTargetDevice target,
                               TConversionMode mode, std::uint8_t* out) {
  if (value.size() != 8) return EncodeExpandedValue(value, target, mode, out);
  // Eight digits, the usual value, without building the item string: 1,000,000
  // values read and encoded in 2.5 ms instead of 58 ms through core's
  // EncodeItem (4.8 against 34 ms under td4Bits), of some 27 ms for a whole build.
  const std::uint64_t nibbles = hexword::Nibbles(hexword::Load(value.data()));
  if (target == TTargetDevice::td8Bits) {
    // Each digit becomes a whole byte: both halves, or the low half under zero.
    const std::uint64_t bytes =
        mode == TConversionMode::cmReplicate ? nibbles << 4 | nibbles : nibbles;
    std::memcpy(out, &bytes, 8);
    return 8;
  }
  std::uint8_t digit[8];
  std::memcpy(digit, &nibbles, 8);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(digit[2 * i] << 4 | digit[2 * i + 1]);
  return 4;
}

// Calls onLine(const TValueLine&, std::size_t number) for each line of a whole
// text, numbered from 1. A UTF-8 byte order mark at the start is dropped; a
// last line without '\n' counts. Returns how many lines there were.
template <typename OnLine>
std::size_t ForEachValueLine(std::string_view text, TTargetDevice target, OnLine&& onLine) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const char* at = text.data();
  const char* const end = at + text.size();
  std::size_t number = 0;
  while (at < end) {
    // A bare value and its '\n', taken without looking for the line's end:
    // 1,000,000 values read and encoded in 2.5 ms instead of 7.2 ms.
    if (end - at >= 9 && at[8] == '\n' && hexword::AllHex(hexword::Load(at))) {
      onLine(TValueLine{TLineKind::lkValue, std::string_view(at, 8)}, ++number);
      at += 9;
      continue;
    }
    const void* newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    const char* const stop = newline != nullptr ? static_cast<const char*>(newline) : end;
    onLine(ParseValueLine(std::string_view(at, static_cast<std::size_t>(stop - at)), target),
           ++number);
    at = stop == end ? end : stop + 1;
  }
  return number;
}

// Encodes the values of the text in bytes from `from` on over that same text,
// and returns where the encoded bytes end. A value line gives at most 8 bytes,
// never more than its own characters and '\n', so the writing stays behind
// the reading and the image needs no memory of its own. Calls
// onFault(const TValueLine&, std::size_t number) for each faulty line; from
// the first one on, nothing more is written. lineCount, when given, gets the
// number of lines, as ForEachValueLine counts them.
template <typename OnFault>
std::size_t EncodeValuesInPlace(std::vector<std::uint8_t>& bytes, std::size_t from,
                                TTargetDevice target, TConversionMode mode, OnFault&& onFault,
                                std::size_t* lineCount = nullptr) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()) + from,
                              bytes.size() - from);
  std::uint8_t* out = bytes.data() + from;
  bool faulty = false;
  const std::size_t lines =
      ForEachValueLine(text, target, [&](const TValueLine& parsed, std::size_t number) {
        if (parsed.kind == TLineKind::lkValue) {
          if (!faulty) out += EncodeValue(parsed.value, target, mode, out);
        } else if (parsed.kind == TLineKind::lkFault) {
          faulty = true;
          onFault(parsed, number);
        }
      });
  if (lineCount != nullptr) *lineCount = lines;
  return static_cast<std::size_t>(out - bytes.data());
}

struct TLineFault {
  std::size_t line; // 1-based
  std::string reason;
};

// A whole text of value lines as the items the window's Add would append.
// All or nothing: any faulty line leaves items empty.
struct TValueItems {
  TItemList items;
  std::vector<TLineFault> faults; // the first ones, up to the number asked for
  std::size_t faultCount = 0;
};

[[nodiscard]] TValueItems ReadValueItems(std::string_view text, TTargetDevice target,
                                         TConversionMode mode, std::size_t shownFaults,
                                         std::string_view fourBits);

} // namespace prombin::lines
