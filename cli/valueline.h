#pragma once

// One line of a value file, taken the way the window's entry and Add take a
// value, so a script gets the same .BIN as someone typing the values.

#include "core/binimage.h"
#include "core/entry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace prombin::cli {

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
[[nodiscard]] std::string DescribeFault(const TValueLine& line, TTargetDevice target);

// The item string the window's Add would append for this value: upper case,
// and expanded with ExpandEntry when 8 digits go to an 8-bit target.
[[nodiscard]] std::string ItemFor(std::string_view value, TTargetDevice target,
                                  TConversionMode mode);

// The bytes of EncodeItem(ItemFor(value, target, mode)) written at out (room
// for 8) without building the item; returns how many. value must have come
// from ParseValueLine as lkValue under the same target.
std::size_t EncodeValue(std::string_view value, TTargetDevice target, TConversionMode mode,
                        std::uint8_t* out) noexcept;

} // namespace prombin::cli
