#pragma once

// One line of a value file, taken the way the window's entry and Add take a
// value, so a script gets the same .BIN as someone typing the values.

#include "lines/hexword.h"
#include "lines/linesplitter.h"
#include "core/binimage.h"
#include "core/entry.h"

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

// ParseValueLine for any line; the inline part below only takes the usual one.
[[nodiscard]] TValueLine ParseAnyValueLine(std::string_view line, TTargetDevice target) noexcept;

// Classifies one line (without its '\n'). A value is 8 hex digits; under
// td8Bits 16 hex digits are an item already expanded. Case does not matter.
[[nodiscard]] inline TValueLine ParseValueLine(std::string_view line,
                                               TTargetDevice target) noexcept {
  // Inline because it runs once per line, and most lines are a bare value.
  if (line.size() == 8 && hexword::AllHex(hexword::Load(line.data()))) {
    return {TLineKind::lkValue, line};
  }
  return ParseAnyValueLine(line, target);
}

// The reason for a faulty line, in Portuguese, for "FILE:LINE: reason".
// fourBits names the 4-bit target as the reader knows it: an option or a setting.
[[nodiscard]] std::string DescribeFault(const TValueLine& line, TTargetDevice target,
                                        std::string_view fourBits = "-t 4");

// The item string the window's Add would append for this value: upper case,
// and expanded with ExpandEntry when 8 digits go to an 8-bit target.
[[nodiscard]] std::string ItemFor(std::string_view value, TTargetDevice target,
                                  TConversionMode mode);

// EncodeValue for any value; the inline part below only takes 8 digits to 8 bits.
std::size_t EncodeAnyValue(std::string_view value, TTargetDevice target, TConversionMode mode,
                           std::uint8_t* out) noexcept;

// The bytes of EncodeItem(ItemFor(value, target, mode)) written at out (room
// for 8) without building the item; returns how many. value must have come
// from ParseValueLine as lkValue under the same target.
inline std::size_t EncodeValue(std::string_view value, TTargetDevice target,
                               TConversionMode mode, std::uint8_t* out) noexcept {
  if (target == TTargetDevice::td8Bits && value.size() == 8) {
    // Each digit becomes a whole byte: both halves, or the low half under zero.
    const std::uint64_t nibbles = hexword::Nibbles(hexword::Load(value.data()));
    const std::uint64_t bytes =
        mode == TConversionMode::cmReplicate ? nibbles << 4 | nibbles : nibbles;
    std::memcpy(out, &bytes, 8);
    return 8;
  }
  return EncodeAnyValue(value, target, mode, out);
}

// The lines of one input as values, fed in chunks of any size. A bare 8-digit
// value and its '\n', the usual line, is taken straight from the chunk; any
// other line goes through the line splitter.
class TValueLineReader {
public:
  explicit TValueLineReader(TTargetDevice target) : target_(target) {}

  // Calls onLine(const TValueLine&, std::size_t number) for each line that
  // ends in this chunk. Numbers start at 1.
  template <typename OnLine>
  void Feed(std::string_view chunk, OnLine&& onLine) {
    const auto parse = [&](std::string_view line, std::size_t number) {
      onLine(ParseValueLine(line, target_), number);
    };
    const char* at = chunk.data();
    const char* const end = at + chunk.size();
    while (at < end) {
      if (splitter_.AtLineStart()) {
        while (end - at >= 9 && at[8] == '\n' && hexword::AllHex(hexword::Load(at))) {
          onLine(TValueLine{TLineKind::lkValue, std::string_view(at, 8)}, splitter_.CountLine());
          at += 9;
        }
        if (at == end) break;
      }
      const void* newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
      const char* const stop = newline != nullptr ? static_cast<const char*>(newline) + 1 : end;
      splitter_.Feed(std::string_view(at, static_cast<std::size_t>(stop - at)), parse);
      at = stop;
    }
  }

  // Hands over the last line when the text does not end in '\n'.
  template <typename OnLine>
  void Finish(OnLine&& onLine) {
    splitter_.Finish([&](std::string_view line, std::size_t number) {
      onLine(ParseValueLine(line, target_), number);
    });
  }

private:
  TTargetDevice target_;
  TLineSplitter splitter_;
};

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
